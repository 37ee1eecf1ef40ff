/*
 * Drives the main frame as a user would and checks its controls, its sizes, the way of a job from
 * file to saved program, and the G-code listing window. Most tests use the ShellTest fixture,
 * which supplies the frame, the toolkit that runs pending events, and a record of the message
 * boxes with queued answers. A job is built in a separate list, written to a file and loaded, so
 * the frame's program can be compared with that of the list. Answers must be queued before the
 * call that asks, and a closed frame is gone only after events have run or the toolkit has ended.
 */
#include "app/DevIzevApp.h"
#include "app/FrameIds.h"
#include "app/JobFile.h"
#include "app/ListOps.h"
#include "app/QuorlaneCorvane.h"
#include "operations/records/opEnterGcode.h"
#include "tests/app/JobFixture.h"
#include "tests/app_gui/ShellFixture.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace JobFixture;
namespace fs = std::filesystem;

namespace {

// Goes through the fresh shell by window id, in the order of layout, buttons, empty job labels and
// menus. The button and menu tables must be kept in step with the frame when a command is added or
// renamed.
TEST_F(ShellTest, StartsWithEveryControlAtTheMinimumSize)
{
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Quorlane Corvane");
    // The minimum fits a 1280 x 720 screen with a panel and a title bar.
    const wxSize minimum = frame->GetMinSize();
    EXPECT_LE(minimum.x, 1200);
    EXPECT_LE(minimum.y, 650);
    // Asks for less than the minimum on purpose: the window must stop at the minimum, and the
    // positions below are then checked in the tightest layout.
    frame->SetSize(wxSize(400, 300));
    toolkit->Yield();
    EXPECT_EQ(frame->GetSize(), minimum);

    const std::pair<int, const char*> buttons[] = {
        {FrameId::NewJobButton, "New Job"},         {FrameId::LoadJobButton, "Load Job"},
        {FrameId::SaveJobButton, "Save Job"},       {FrameId::ToolChangeButton, "Tool Change"},
        {FrameId::SaveGcodeButton, "Save Gcode"},   {FrameId::ShowGcodeButton, "Show Gcode"},
        {FrameId::PostButton, "Save and Load to Torvo4"},
        {FrameId::SurfaceButton, "Surface"},        {FrameId::RectangleButton, "Rectangle"},
        {FrameId::CircleButton, "Circle"},          {FrameId::PolygonButton, "Polygon"},
        {FrameId::PolylineButton, "Polyline"},      {FrameId::KeywaySlotButton, "Keyway Slot"},
        {FrameId::ArcSlotButton, "Arc Slot"},       {FrameId::LinkButton, "Link"},
        {FrameId::ThreadMillButton, "Thread Dizi"}, {FrameId::EngraveButton, "Engrave"},
        {FrameId::HoleCircleButton, "Bolt Circle"}, {FrameId::HoleLineButton, "Line of Holes"},
        {FrameId::HoleRectangleButton, "Rectangle"}, {FrameId::HoleListButton, "List of Holes"},
        {FrameId::GearButton, "Gear"},              {FrameId::SplineButton, "Spline"},
        {FrameId::UserGcodeButton, "User Gcode"},   {FrameId::ToolStrategyButton, "Tool Strategy"},
        {FrameId::ExitButton, "Exit"},              {FrameId::HelpButton, "Help"},
    };
    // A button's rectangle is relative to its parent, so it can be held against the client area
    // directly. The post button is left out because it starts hidden.
    const wxRect client = frame->GetClientRect();
    for (auto [id, label] : buttons) {
        auto* button = Find<wxButton>(id);
        ASSERT_NE(button, nullptr) << label;
        EXPECT_EQ(button->GetLabel(), label);
        // Buttons whose commands are still to come stand disabled in their places.
        EXPECT_EQ(button->IsEnabled(), QuorlaneCorvane::HasCommand(id)) << label;
        if (id != FrameId::PostButton) {
            EXPECT_TRUE(client.Contains(button->GetRect())) << label;
        }
    }
    // The loop below names these same 18 buttons, and at() throws for an id that is not in the
    // map. Together they leave no room for a missing or an extra button.
    EXPECT_EQ(frame->operationButtons.size(), 18u);
    for (int id : {FrameId::SurfaceButton, FrameId::RectangleButton, FrameId::CircleButton, FrameId::HoleCircleButton,
                   FrameId::HoleLineButton, FrameId::HoleRectangleButton, FrameId::HoleListButton, FrameId::PolygonButton,
                   FrameId::PolylineButton, FrameId::KeywaySlotButton, FrameId::ArcSlotButton, FrameId::LinkButton, FrameId::ThreadMillButton,
                   FrameId::EngraveButton, FrameId::GearButton, FrameId::SplineButton, FrameId::UserGcodeButton,
                   FrameId::ToolStrategyButton})
        EXPECT_TRUE(frame->operationButtons.at(id)->IsEnabled()) << id;
    EXPECT_TRUE(Find<wxButton>(FrameId::ToolChangeButton)->IsEnabled());
    EXPECT_TRUE(frame->postButton->IsEnabled());
    EXPECT_FALSE(frame->postButton->IsShown());  // the shipped settings name no controller

    // With the post button shown too, no two controls of the job column overlap.
    frame->postButton->Show();
    frame->Layout();
    // Rectangles can be compared only within one parent, so the file name is represented by the
    // box around it. With the 9 buttons that are not operation buttons this makes 11 windows, and
    // the loops below compare each of the 55 pairs once.
    std::vector<wxWindow*> column = {frame->jobFileText->GetParent(), frame->operationList};
    for (auto [id, label] : buttons)
        if (!frame->operationButtons.count(id)) column.push_back(Find<wxWindow>(id));
    for (size_t i = 0; i < column.size(); ++i)
        for (size_t j = i + 1; j < column.size(); ++j)
            EXPECT_FALSE(column[i]->GetRect().Intersects(column[j]->GetRect()))
                << column[i]->GetLabel() << " / " << column[j]->GetLabel();

    // No job yet: the job labels are empty.
    EXPECT_EQ(Find<wxStaticText>(FrameId::UnitsLabel), frame->unitsLabel);
    for (wxStaticText* label : {frame->unitsLabel, frame->materialLabel, frame->zStrategyLabel,
                                frame->rapidHeightLabel, frame->clearanceHeightLabel})
        EXPECT_EQ(label->GetLabel(), "");
    EXPECT_EQ(Find<wxTextCtrl>(FrameId::JobFileText)->GetValue(), "");
    EXPECT_EQ(Find<wxListCtrl>(FrameId::OperationList)->GetItemCount(), 0);
    EXPECT_NE(Find<wxWindow>(FrameId::PreviewPanel), nullptr);
    EXPECT_FALSE(Find<wxBitmapButton>(FrameId::MoveUpButton)->IsEnabled());
    EXPECT_FALSE(Find<wxBitmapButton>(FrameId::MoveDownButton)->IsEnabled());

    // The menus hold the commands there are so far; the operation menus come with their dialogs.
    wxMenuBar* bar = frame->GetMenuBar();
    const std::vector<std::string> titles = {"File", "2D Milling", "Drill", "4th Axis", "Code Control", "Config", "Help"};
    // The count has to match before the loop, which asks the menu bar for a title at each of these
    // positions.
    ASSERT_EQ(bar->GetMenuCount(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(bar->GetMenuLabelText(i), titles[i]);
    const std::pair<int, const char*> items[] = {
        {FrameId::MenuNewJob, "New Job"},         {FrameId::MenuOpenJob, "Open Job"},
        {FrameId::MenuSaveJob, "Save Job"},       {FrameId::MenuSaveJobAs, "SaveAs"},
        {wxID_EXIT, "Exit"},                      {FrameId::MenuSurface, "Surface"},
        {FrameId::MenuRectangle, "Rectangle"},    {FrameId::MenuCircle, "Circle"},
        {FrameId::MenuHoleLine, "Line of Holes"}, {FrameId::MenuHoleRectangle, "Rectangle of Holes"},
        {FrameId::MenuHoleList, "List of Holes"}, {FrameId::MenuHoleCircle, "Circle of Holes"},
        {FrameId::MenuPolygon, "PolygonW"},       {FrameId::MenuPolyline, "Polyline"},
        {FrameId::MenuKeywaySlot, "Keyway Slot"},
        {FrameId::MenuArcSlot, "Arc Slot"},       {FrameId::MenuLink, "Link"},
        {FrameId::MenuThreadMill, "Thread Dizi"}, {FrameId::MenuEngrave, "Engrave"},
        {FrameId::MenuGear, "Gear"},              {FrameId::MenuSpline, "Spline"},
        {FrameId::MenuUserGcode, "User Gcode"},
        {FrameId::MenuMaterials, "Materials"},
        {FrameId::MenuMachineSettings, "Machine Max Settings"},
        {FrameId::MenuToolStrategy, "Tool Strategy"},
        {FrameId::MenuToolTable, "Tool Table"},
        {FrameId::MenuToolPathColors, "Tool Path Colors"},
        {FrameId::MenuOutputSettings, "Output Settings"},
        {FrameId::MenuHelpContents, "Help Contents"}, {FrameId::MenuAbout, "About"},
    };
    for (auto [id, label] : items) {
        // Searches all the menus of the bar, so the table checks that an item exists and what it
        // says, not which menu it is in.
        wxMenuItem* item = bar->FindItem(id);
        ASSERT_NE(item, nullptr) << label;
        EXPECT_EQ(item->GetItemLabelText(), label);
    }
}

// Needs no frame, because the size is worked out from the two arguments alone. The roomy size of
// 1200 x 800 is first cut to the work area, then raised to the minimum: 1280 x 690 gives 1200 x
// 690, while 640 x 480 gives 760 x 580, although that is larger than the screen.
TEST(QuorlaneCorvaneStartSize, IsRoomyWhereTheScreenAllowsAndNeverBelowTheMinimum)
{
    const wxSize minimum(760, 580);
    const struct {
        wxSize workArea, expected;
    } cases[] = {
        {{1920, 1050}, {1200, 800}},
        {{1280, 690}, {1200, 690}},
        {{1024, 740}, {1024, 740}},
        {{640, 480}, minimum},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuorlaneCorvane::StartSize(c.workArea, minimum), c.expected) << c.workArea.x << "x" << c.workArea.y;
}

// A larger window gives the room to the preview and to the list, and the job labels widen for
// a long material name.
TEST_F(ShellTest, TheListAndThePreviewShareTheGrowth)
{
    // Starts from the minimum so that the growth measured below is the 600 x 300 added and nothing
    // else.
    frame->SetSize(frame->GetMinSize());
    frame->Layout();
    const wxSize list = frame->operationList->GetSize(), preview = frame->previewPanel->GetSize();
    EXPECT_GE(preview.x, 200);
    EXPECT_GE(preview.y, 200);
    frame->SetSize(frame->GetMinSize() + wxSize(600, 300));
    frame->Layout();
    // The list takes all of the added height; its width is left unchecked. The preview takes the
    // whole growth in both directions.
    EXPECT_EQ(frame->operationList->GetSize().y, list.y + 300);
    EXPECT_EQ(frame->previewPanel->GetSize(), preview + wxSize(600, 300));

    JobSetup job;
    job.Material = "Aluminium bronze, cast and annealed";
    frame->ShowJobLabels(job);
    const wxRect box = frame->materialLabel->GetParent()->GetRect();
    const wxRect label = frame->materialLabel->GetRect();
    EXPECT_GE(label.GetWidth(), frame->materialLabel->GetBestSize().x);
    // The label's rectangle is relative to the box that holds it, so its right edge is compared
    // with the width of the box and not with the box's own right edge.
    EXPECT_LE(label.GetRight(), box.GetWidth());
}

// One session from start to end, in which the steps build on each other: the job that is loaded is
// then changed, fails to save, is written as G-code, holds up the exit, and is saved before the
// frame closes.
TEST_F(ShellTest, OpensAJobRegeneratesSavesTheProgramAndExits)
{
    JobList saved;
    AppendFiveRows(saved);
    // The list needs its own G-code, because its program is the reference for what the frame and
    // the listing show later.
    saved.RegenerateAll();
    const fs::path jobPath = Documents() / "Jobs" / "part.job";
    std::string message;
    ASSERT_TRUE(JobFile::Write(jobPath.string(), saved.JobLines(), message));

    ASSERT_TRUE(frame->LoadJob(jobPath.string()));
    EXPECT_TRUE(boxes.Shown().empty());
    wxListCtrl* list = frame->operationList;
    ASSERT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->GetItemText(0), "Job Settings");
    EXPECT_EQ(list->GetItemText(1), "Tool Change");
    EXPECT_EQ(list->GetItemText(2), "Circle");
    EXPECT_EQ(list->GetItemTextColour(3), *wxLIGHT_GREY);
    EXPECT_EQ(frame->unitsLabel->GetLabel(), "INCH");
    EXPECT_EQ(frame->materialLabel->GetLabel(), "Aluminum");
    EXPECT_EQ(frame->rapidHeightLabel->GetLabel(), "1.0000");
    EXPECT_EQ(frame->clearanceHeightLabel->GetLabel(), "0.1000");
    EXPECT_EQ(frame->jobFileText->GetValue(), jobPath.string());
    EXPECT_EQ(frame->Jobs().BuildProgramText(), saved.BuildProgramText());

    // Rows 0 and 1 are the settings and the tool change, so row 2 is the first that could move,
    // and it may not go above the tool. Row 4 is the last and may only go up.
    frame->SelectRow(2);
    EXPECT_FALSE(frame->moveUpButton->IsEnabled());
    EXPECT_TRUE(frame->moveDownButton->IsEnabled());
    frame->SelectRow(4);
    EXPECT_TRUE(frame->moveUpButton->IsEnabled());
    EXPECT_FALSE(frame->moveDownButton->IsEnabled());

    // A file that is no job is refused before the job is touched, dropped or opened.
    wxArrayString dropped;
    // The drop carries a text file and a job together. Only one box may appear, for the text file,
    // and the handler still returns true.
    dropped.Add((home.Path() / "notes.txt").string());
    dropped.Add(jobPath.string());
    EXPECT_TRUE(frame->OnDropFiles(0, 0, dropped));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, "Unknown file type error");
    EXPECT_EQ(boxes.Shown()[0].caption, "File Error...");
    EXPECT_FALSE(frame->LoadJob((Documents() / "missing.job").string()));
    EXPECT_EQ(boxes.Shown().back().message, "File could not be found");
    EXPECT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(frame->jobFileText->GetValue(), jobPath.string());

    ListOps* listing = frame->CreateGcodeListing();
    EXPECT_EQ(listing->GetTitle(), "Gcode");
    EXPECT_FALSE(listing->listingText->IsEditable());
    EXPECT_EQ(listing->listingText->GetValue().utf8_string(), ProgramListing(saved.BuildProgramText()));
    // The listing was created without being shown, and the test that asked for it also has to
    // destroy it.
    listing->Destroy();

    // A failed write is reported and leaves the job as it was: unsaved after a change.
    frame->Jobs().ToggleEnable(4);
    frame->RefreshList(true);
    // Taken as a copy, so that a file name changed by the failed writes would show in the
    // comparison below.
    const std::string fileName = frame->Jobs().CurrentJob()->FileName;
    // Neither folder exists, so both writes fail while opening the file.
    const fs::path nowhere = home.Path() / "no" / "such";
    EXPECT_FALSE(frame->WriteGcodeFile((nowhere / "part.tap").string()));
    EXPECT_EQ(boxes.Shown().back().caption, "File ERROR...");
    EXPECT_FALSE(frame->SaveJob((nowhere / "part.job").string()));
    EXPECT_EQ(boxes.Shown().back().message, "Unable to Save :" + (nowhere / "part.job").string());
    EXPECT_FALSE(frame->GcodeSaved());
    EXPECT_FALSE(frame->JobSaved());
    EXPECT_EQ(frame->Jobs().CurrentJob()->FileName, fileName);

    const fs::path tap = Documents() / "Gcode" / "part.tap";
    ASSERT_TRUE(frame->WriteGcodeFile(tap.string()));
    // The file holds the listing plus one closing line end. The program is built again here
    // because row 4 was toggled after the first comparison.
    EXPECT_EQ(FileBytes(tap.string()), ProgramListing(frame->Jobs().BuildProgramText()) + "\r\n");
    // A successful write makes the G-code path the job's file name, which the failed write above
    // was not allowed to do.
    EXPECT_EQ(frame->Jobs().CurrentJob()->FileName, tap.string());
    EXPECT_TRUE(frame->GcodeSaved());

    // The frame asks while it is closing, so the answer has to be waiting already. wxNO refuses
    // the close, and Close() returns false.
    boxes.Queue(wxNO);
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(boxes.Shown().back().message, "You have not saved Job file, do you really want to exit?");
    EXPECT_EQ(boxes.Shown().back().caption, "Exit DevIzev");
    toolkit->Yield();
    // Events have run since the refused close, so a frame that had been marked for deletion after
    // all would be gone by now.
    ASSERT_TRUE(frame);

    // Saving changes the question: with nothing left unsaved the frame asks only whether the user
    // is sure.
    ASSERT_TRUE(frame->SaveJob(jobPath.string()));
    boxes.Queue(wxYES);
    EXPECT_TRUE(frame->Close());
    EXPECT_EQ(boxes.Shown().back().message, "Are you sure?");
    // Close() leaves the frame waiting for deletion. Running the events deletes it, and the frame
    // reference then tests false.
    toolkit->Yield();
    EXPECT_FALSE(frame);
}

// The listing is read like a printout: from its first line, in a fixed-width font, in a window
// that can be made larger.
TEST_F(ShellTest, TheGcodeListingOpensAtTheTopInAFixedWidthFontAndResizes)
{
    OpenFiveRowJob();
    ListOps* listing = frame->CreateGcodeListing();
    wxTextCtrl* text = listing->listingText;
    listing->Show();
    // Showing the window sets off size and scroll events over several rounds, and the positions
    // are read only after these have settled.
    for (int i = 0; i < 20; ++i) toolkit->Yield();
    const wxSize shown = text->GetClientSize();
    // Without this the checks below would prove nothing: in a listing that fits the window the
    // first line is visible wherever the insertion point is.
    ASSERT_GT(text->GetNumberOfLines() * text->GetCharHeight(), shown.y) << "the listing must need scrolling";
    EXPECT_EQ(text->GetInsertionPoint(), 0);
    // The position is in client coordinates, so a listing scrolled down would give a negative y
    // here.
    const wxPoint first = text->PositionToCoords(0);
    EXPECT_GE(first.y, 0);
    EXPECT_LT(first.y, shown.y);
    EXPECT_TRUE(text->GetFont().IsFixedWidth());

    EXPECT_TRUE(listing->HasFlag(wxRESIZE_BORDER));
    listing->SetSize(listing->GetSize() + wxSize(200, 100));
    listing->Layout();
    // The whole growth must go to the text, with none of it lost to the margins around it.
    EXPECT_EQ(text->GetClientSize(), shown + wxSize(200, 100));
    listing->Destroy();
}

// The program's loop ends as soon as its last window is closed: the frame, still waiting for
// deletion then, flushes the settings the application is about to release.
TEST_F(ShellTest, EndsRightAfterTheFrameIsClosed)
{
    boxes.Queue(wxYES);
    ASSERT_TRUE(frame->Close());
    // Called straight after Close(), with no events run in between. That is what keeps the frame
    // waiting for deletion while the toolkit shuts down.
    toolkit.reset();
    EXPECT_FALSE(frame);
}

// The listing opens wide enough for its longest line, comments and all, and on the screen.
TEST_F(ShellTest, TheGcodeListingShowsItsLongestLineWhole)
{
    OpenFiveRowJob();
    // With its brackets the line is 92 characters long, which is meant to be wider than the lines
    // of the five-row job.
    const std::string comment = "(" + std::string(90, 'c') + ")";
    frame->Jobs().Append(std::make_unique<opEnterGcode>(UserGCodeParams{comment}));
    // The new row has index 5, after the five that were opened. Only this row needs generating
    // before the listing is made.
    frame->Jobs().GenerateAt(5);
    ListOps* listing = frame->CreateGcodeListing();
    wxTextCtrl* text = listing->listingText;
    listing->Show();
    for (int i = 0; i < 20; ++i) toolkit->Yield();
    // The width of the comment is measured by the text control itself, so it is compared in the
    // font that the listing uses.
    EXPECT_GE(text->GetClientSize().x, text->GetTextExtent(comment).x);
    // The suffix in 0u selects the constructor that takes a display number, as a plain 0 could
    // also be read as a window pointer.
    EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(listing->GetScreenRect()));
    listing->Destroy();
}

}  // namespace
