// The tool commands of the main frame: a new job's first tool, the Tool Change button, tool
// rows edited again, tool strategies, the tool table editor and the toolpath colours, each
// answered inside its dialog's modal run, down to the program saved.
#include "app/FrameIds.h"
#include "app/JobFile.h"
#include "app/NewJob.h"
#include "core/tvApi.h"
#include "dialogs/holes_tools/ToolSelect.h"
#include "dialogs/holes_tools/ToolStrategy.h"
#include "dialogs/holes_tools/ToolTable.h"
#include "dialogs/holes_tools/ToolpathColors.h"
#include "dialogs/shapes/CutCircle.h"
#include "operations/base/UnitSystem.h"
#include "tests/app/JobFixture.h"
#include "tests/app_gui/ShellFixture.h"
#include "tests/support/DialogDriver.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/fileconf.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <regex>
#include <string>
#include <tuple>

using namespace JobFixture;
namespace fs = std::filesystem;

namespace {

// Drives the tool commands of the running frame and checks the job rows, the G-code, the settings
// and the files they leave. A test queues its answers in a DialogScript, in the order the dialogs
// will open, and then sends the command, because a modal dialog holds the command until it is
// answered. Done() afterwards shows whether the expected dialogs came up. Tests share the frame,
// the queued message box answers and the file name returned in place of a file dialog, and most
// open a saved fixture job first.
class ToolCommands : public ShellTest {
protected:
    void SetUp() override
    {
        // The base creates the frame, so it has to run before the chooser can be replaced.
        ShellTest::SetUp();
        // The function reads fileAnswer when it is called, not now, so a test can set the name
        // just before it sends a save command. Until then the answer is an empty name.
        frame->SetFileChooser([this](const wxString&, const wxString&, const wxString&, const wxString&, long) {
            return fileAnswer;
        });
    }

    // Looked up on each call, so it follows rows added since. It needs a job with at least one
    // row, because the result is dereferenced without a check.
    Operation& Last() { return *frame->Jobs().FindOp(frame->Jobs().Count() - 1); }

    // A job of the fixture's settings in those units alone, saved and opened in place of the open one.
    void OpenJobOfUnits(int units)
    {
        // A failed ASSERT returns from this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        JobList saved;
        JobSetup job = Job();
        job.Units = units;
        saved.Append(std::make_unique<opJobSettings>(job));
        std::string message;
        ASSERT_TRUE(JobFile::Write(JobPath().string(), saved.JobLines(), message));
        if (frame->Jobs().Count() > 0) boxes.Queue(wxNO);  // should the job open before be saved
        ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    }

    void Send(int id, wxEventType type = wxEVT_BUTTON)
    {
        // The event is processed at once, dialogs included, and the Yield then lets through the
        // events they left pending, so a test can check the frame as soon as Send returns.
        Command(id, type);
        toolkit->Yield();
    }

    // SetValue sends a text event as typing does, so the dialog's own handlers run; ChangeValue
    // would set the text silently.
    static void Type(wxTextCtrl* field, const char* text) { field->SetValue(text); }

    // Cutting data the fixture's job accepts, typed over what the dialog shows.
    static void EnterMillValues(ToolSelect& d)
    {
        // Speed, feed and plunge are typed last, so whatever the dialog may work out from the
        // first two fields is overwritten and the program carries these numbers.
        Type(d.sfmText, "100");
        Type(d.chipLoadText, "0.001");
        Type(d.rpmText, "1200");
        Type(d.feedText, "10");
        Type(d.plungeText, "5");
    }

    // New Job Setup in aluminium, inch, with comments.
    static void AcceptAluminium(NewJob& d)
    {
        // The first material is the aluminium named in the program header. The two heights come
        // back in the programs as the Z1.0000 rapids and the Z0.1000 approach.
        d.materialList->SetSelection(0);
        d.rapidHeightText->SetValue("1");
        d.clearanceHeightText->SetValue("0.1");
        Press(d, wxID_OK);
    }

    wxString fileAnswer;
};

// The program header's date changes from run to run.
std::string WithoutDate(const std::string& program)
{
    // Matches that one comment, digits and slashes for the date and digits and colons for the
    // time. In any other format the text stays as it was and the comparison fails.
    return std::regex_replace(program, std::regex("\\(New File Started [0-9/]+ [0-9:]+\\)"),
                              "(New File Started DATE)");
}

TEST_F(ToolCommands, ANewUserGoesFromNewJobThroughATableToolToASavedProgram)
{
    // One command opens both dialogs, the job setup and then the tool, so both steps are queued
    // before it is sent.
    DialogScript script;
    script.Then<NewJob>(AcceptAluminium)
        .Then<ToolSelect>([](ToolSelect& d) {
            EXPECT_EQ(d.GetTitle(), "Select a New Tool");
            // The shipped inch table: tool 2 is a quarter-inch two-flute carbide end mill.
            Choose(d.toolChoice, 2);
            EXPECT_EQ(d.rpmText->GetValue(), "4500");  // 12,987 rpm held to the machine
            d.floodCheck->SetValue(true);
            Press(d, wxID_OK);
        });
    Send(FrameId::NewJobButton);
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(frame->Jobs().Count(), 2);
    EXPECT_EQ(frame->operationList->GetItemText(1), "Tool Change");
    EXPECT_EQ(frame->Jobs().CurrentTool().Speed, 4500);

    script.Then<CutCircle>([](CutCircle& d) {
        // The 1 inch circle about X1 Y1 is cut at 0.5 + 0.125 = 0.625, which starts it at X1.6250.
        // With the spiral off, an arc of a little under half a turn still ramps from Z0 to Z-0.1
        // at the plunge feed, and two half turns at 22.50 then go once round at full depth.
        Type(d.xText, "1");
        Type(d.yText, "1");
        Type(d.diameterText, "1");
        Choose(d.typeRadio, 1);
        Type(d.zTopText, "0");
        Type(d.zDepthText, "-0.1");
        Type(d.zStepText, "0.1");
        d.spiralCheck->SetValue(false);
        Press(d, wxID_OK);
    });
    Send(FrameId::CircleButton);
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(frame->Jobs().Count(), 3);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].message;

    const fs::path tap = Documents() / "Gcode" / "first.tap";
    // Set before the command, which asks for the name while it runs. No box was shown up to here,
    // so the one counted below is the save message.
    fileAnswer = tap.string();
    Send(FrameId::SaveGcodeButton);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, "Saved :" + tap.string());
    // The tool's speed held to the machine's 4500 rpm; feed 4500 x 2 flutes x 0.0025, plunge half
    // of it; the circle's outside cut at the tool's radius from it.
    EXPECT_EQ(WithoutDate(FileBytes(tap.string())),
              "(***New File Started***)\r\n"
              "(created by Qls Dizi, V4)\r\n"
              "(New File Started DATE)\r\n"
              "(posted for Aluminum )\r\n"
              "(Strategy: Equal )\r\n"
              "(Rapid height: 1.0000  Clearance height: 0.1000 )\r\n"
              "G98 G80 G17 G90 G54 G64 G91.1\r\n"
              "\r\n"
              "G20 G90\r\n"
              "(***New Tool Selected***)\r\n"
              "(ToolNum: 02  Diameter: 0.2500  )\r\n"
              "(Feed: 22.5000  SFM: 850.0000  Plunge: 11.2500  ChipLoad: 0.0025  )\r\n"
              "M06 T2 (1/4 end mill)\r\n"
              "G43 H2\r\n"
              "M03 S4500\r\n"
              "M8\r\n"
              "(***Cut Circle***)\r\n"
              "(Outside)\r\n"
              "(Xorign: 1.0000  Yorign: 1.0000  Dia: 1.0000 Dir: 00  )\r\n"
              "(Ztop: 0.0000  Zdepth: -0.1000  Zstep: 0.1000 )\r\n"
              "(will make  1.0000  cuts of:  0.1000 )\r\n"
              "G00 Z1.0000 \r\n"
              "X1.6250 Y1.0000 \r\n"
              "Z0.1000 \r\n"
              "G01 Z0.0000 F11.25 \r\n"
              "G02 X0.3772 Y0.9473 Z-0.1000 I-0.6250 \r\n"
              "X1.6228 Y1.0527 I0.6228 J0.0527 F22.50 \r\n"
              "X0.3772 Y0.9473 I-0.6228 J-0.0527 \r\n"
              "G00 Z1.0000 \r\n"
              "M09 \r\n"
              "M05 \r\n"
              "M30 (end of file)\r\n"
              "\r\n");
    // The tool's values are remembered for the next tool.
    EXPECT_EQ(frame->Settings()->Read("/Tool/ToolNum"), "2");
    // What is stored is the speed held to the machine's limit, not the 12,987 rpm the surface
    // speed would give.
    EXPECT_EQ(frame->Settings()->Read("/Tool/Speed"), "4500.0000");
}

TEST_F(ToolCommands, CancellingTheFirstToolLeavesTheJobRowAndTheNextCommandAsksAgain)
{
    DialogScript script;
    // With no job open, the circle command first asks for the job and the tool. Cancelling the
    // tool must end the command there, so no CutCircle step is queued.
    script.Then<NewJob>(AcceptAluminium).Then<ToolSelect>([](ToolSelect& d) { Press(d, wxID_CANCEL); });
    Send(FrameId::CircleButton);
    ASSERT_TRUE(script.Done());
    // The job row was added before the tool was asked for, and it stays when the tool is
    // cancelled.
    EXPECT_EQ(frame->Jobs().Count(), 1);
    EXPECT_FALSE(frame->Settings()->HasGroup("/Tool"));  // Cancel remembers nothing

    // A job of its settings alone asks for its tool before the operation.
    script.Then<ToolSelect>([](ToolSelect& d) {
        // NewJob is not in this script because the settings row from the first attempt already
        // counts as a job.
        Choose(d.toolChoice, 1);
        Press(d, wxID_OK);
    })
        .Then<CutCircle>([](CutCircle& d) { Press(d, wxID_CANCEL); });
    Send(FrameId::CircleButton);
    ASSERT_TRUE(script.Done());
    // The tool accepted on the way stays in the job although the circle that asked for it was
    // cancelled: two rows, settings and tool.
    ASSERT_EQ(frame->Jobs().Count(), 2);
    EXPECT_EQ(frame->Jobs().FindOp(1)->Type(), opTool::kType);
}

TEST_F(ToolCommands, ToolChangeNeedsAJobAndAppendsTheToolAsTheCurrentOne)
{
    // Nothing is queued for a dialog, since without a job the command must stop at its message.
    Send(FrameId::ToolChangeButton);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, "New Job must be started to add operations\n\ror open an existing file");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error Adding Operation");
    // Called directly, it gives 0 when there is no job. That differs from the wxID_CANCEL it
    // returns when its dialog was opened and cancelled.
    EXPECT_EQ(frame->AddTool(false), 0);
    EXPECT_EQ(frame->Jobs().Count(), 0);

    JobList saved;
    AppendFiveRows(saved);
    std::string message;
    ASSERT_TRUE(JobFile::Write(JobPath().string(), saved.JobLines(), message));
    ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    DialogScript script;
    script.Then<ToolSelect>([](ToolSelect& d) {
        // The tool is entered by hand in the grid's single row instead of being picked from the
        // table. Number 9 makes the new tool easy to tell from the fixture's own.
        d.toolGrid->SetCellValue(0, ToolSelect::kToolNumber, "9");
        d.toolGrid->SetCellValue(0, ToolSelect::kDiameter, "0.5");
        EnterMillValues(d);
        Press(d, wxID_OK);
    });
    Send(FrameId::ToolChangeButton);
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(frame->Jobs().Count(), 6);
    EXPECT_EQ(Last().Type(), opTool::kType);
    // The current tool is taken from the row just appended, so operations added next are cut with
    // tool 9.
    EXPECT_EQ(frame->Jobs().CurrentTool().ToolNum, 9);
    EXPECT_NE(Last().GetGcodeText().find("M06 T9"), std::string::npos);
    EXPECT_NE(Last().GetGcodeText().find("M03 S1200"), std::string::npos);
}

// The commands of every milling operation and of the tool strategy, button and menu item; the
// drill patterns and "User Gcode" stay.
const std::pair<int, int> kMillingCommands[] = {
    {FrameId::SurfaceButton, FrameId::MenuSurface},       {FrameId::RectangleButton, FrameId::MenuRectangle},
    {FrameId::CircleButton, FrameId::MenuCircle},         {FrameId::PolygonButton, FrameId::MenuPolygon},
    {FrameId::PolylineButton, FrameId::MenuPolyline},     {FrameId::KeywaySlotButton, FrameId::MenuKeywaySlot},
    {FrameId::ArcSlotButton, FrameId::MenuArcSlot},       {FrameId::LinkButton, FrameId::MenuLink},
    {FrameId::ThreadMillButton, FrameId::MenuThreadMill}, {FrameId::EngraveButton, FrameId::MenuEngrave},
    {FrameId::GearButton, FrameId::MenuGear},             {FrameId::SplineButton, FrameId::MenuSpline},
    {FrameId::ToolStrategyButton, FrameId::MenuToolStrategy},
};
// Button first, then menu item, as in the table above. These stay enabled whichever tool is
// current. A new command has to be put in one of the two tables, or no test here looks at its
// state.
const std::pair<int, int> kOtherCommands[] = {
    {FrameId::HoleCircleButton, FrameId::MenuHoleCircle}, {FrameId::HoleLineButton, FrameId::MenuHoleLine},
    {FrameId::HoleRectangleButton, FrameId::MenuHoleRectangle}, {FrameId::HoleListButton, FrameId::MenuHoleList},
    {FrameId::UserGcodeButton, FrameId::MenuUserGcode},
};

// Whether each milling command is enabled as `mill` says, and the others all are.
void ExpectMillingCommands(QuorlaneCorvane& frame, bool mill)
{
    // Button and menu item are separate controls for one command and can drift apart, so both are
    // checked; the id printed on failure tells which one did.
    for (auto [button, item] : kMillingCommands) {
        EXPECT_EQ(frame.operationButtons.at(button)->IsEnabled(), mill) << button;
        EXPECT_EQ(frame.GetMenuBar()->IsEnabled(item), mill) << item;
    }
    for (auto [button, item] : kOtherCommands) {
        EXPECT_TRUE(frame.operationButtons.at(button)->IsEnabled()) << button;
        EXPECT_TRUE(frame.GetMenuBar()->IsEnabled(item)) << item;
    }
}

TEST_F(ToolCommands, ATapDisablesTheMillingCommandsUntilAMillToolComesBack)
{
    JobList saved;
    AppendFiveRows(saved);
    std::string message;
    ASSERT_TRUE(JobFile::Write(JobPath().string(), saved.JobLines(), message));
    ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    // Turns to the tap page or the mill page and cancels. The flag is captured by value because
    // the step runs after this function has returned.
    const auto chooseTap = [](bool tap) {
        return [tap](ToolSelect& d) {
            d.notebook->SetSelection(tap ? 1 : 0);
            Press(d, wxID_CANCEL);
        };
    };
    DialogScript script;
    script.Then<ToolSelect>(chooseTap(true));
    Send(FrameId::ToolChangeButton);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(frame->Jobs().Count(), 5);
    // Cancelled: the current tool is still the mill.
    ExpectMillingCommands(*frame, true);

    // Page 1 holds the tap. Accepting it, unlike the cancelled visit before, must switch the
    // milling commands off.
    script.Then<ToolSelect>([](ToolSelect& d) {
        d.notebook->SetSelection(1);
        Type(d.tapRpmText, "300");
        Press(d, wxID_OK);
    });
    Send(FrameId::ToolChangeButton);
    ASSERT_TRUE(script.Done());
    ExpectMillingCommands(*frame, false);
    EXPECT_NE(Last().GetGcodeText().find("M03 S300"), std::string::npos);

    // Reopened, the job's last tool is still the tap.
    ASSERT_TRUE(frame->SaveJob(JobPath().string()));
    // Loading builds the rows anew from the file, so the disabled state has to come from the saved
    // tap row and not from what the last dialog left behind.
    ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    ExpectMillingCommands(*frame, false);

    // The page is chosen explicitly, so the step does not depend on which one the dialog opens
    // with while a tap is current.
    script.Then<ToolSelect>([](ToolSelect& d) {
        d.notebook->SetSelection(0);
        d.toolGrid->SetCellValue(0, ToolSelect::kDiameter, "0.5");
        EnterMillValues(d);
        Press(d, wxID_OK);
    });
    Send(FrameId::ToolChangeButton);
    ASSERT_TRUE(script.Done());
    ExpectMillingCommands(*frame, true);

    // Deleting that mill makes the tap current again.
    frame->Jobs().DeleteOp(frame->Jobs().Count() - 1);
    // The row was deleted in the job list itself and not by a frame command, so the frame is
    // refreshed by hand before its buttons and menu are read.
    frame->RefreshList(true);
    ExpectMillingCommands(*frame, false);
}

TEST_F(ToolCommands, EditingAToolRowWritesTheWholeJobAgain)
{
    JobList saved;
    AppendFiveRows(saved);
    std::string message;
    ASSERT_TRUE(JobFile::Write(JobPath().string(), saved.JobLines(), message));
    ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    // Row 1 is the fixture's tool. Its feed of 10 becomes 7, and the other fields are accepted as
    // shown.
    WhenModalOpens([](wxDialog& dialog) {
        auto& d = dynamic_cast<ToolSelect&>(dialog);
        EXPECT_EQ(d.feedText->GetValue(), "10.00");
        Type(d.feedText, "7");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(frame->EditOp(1), 0);
    EXPECT_EQ(static_cast<const ToolRecord*>(frame->Jobs().FindOp(1)->GetData())->Feed, 7);
    // Row 4 was not edited, but its feed words come from the tool above it. F7.00 there shows that
    // the rows after the tool were written again, not the tool row alone.
    EXPECT_NE(frame->Jobs().FindOp(4)->GetGcodeText().find("F7.00"), std::string::npos)
        << frame->Jobs().FindOp(4)->GetGcodeText();
}

TEST_F(ToolCommands, AToolStrategyStartsFromTheLastToolValuesAndChangesTheOperationsAfterIt)
{
    JobList saved;
    AppendFiveRows(saved);
    std::string message;
    ASSERT_TRUE(JobFile::Write(JobPath().string(), saved.JobLines(), message));
    ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    frame->Settings()->Write("/Tool/Speed", "2000.0000");  // as a tool accepted earlier left it
    frame->Settings()->Write("/Tool/Feed", "12.0000");
    DialogScript script;
    script.Then<ToolStrategy>([](ToolStrategy& d) {
        EXPECT_EQ(d.GetTitle(), "Tool Strategy");
        EXPECT_EQ(d.rpmText->GetValue(), "2000");
        EXPECT_EQ(d.feedText->GetValue(), "12.000");
        // The speed is not typed. The S2000 expected further down shows that the remembered value
        // outlasts the new surface speed and chip load.
        Type(d.sfmText, "100");
        Type(d.chipLoadText, "0.001");
        Type(d.plungeText, "3");
        Type(d.feedText, "6");
        Press(d, wxID_OK);
    });
    Send(FrameId::ToolStrategyButton);
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(frame->Jobs().Count(), 6);
    EXPECT_EQ(Last().Type(), opToolStrategy::kType);
    EXPECT_NE(Last().GetGcodeText().find("S2000"), std::string::npos) << Last().GetGcodeText();
    // Accepting a strategy updates the values kept for tools, so the 12 written at the start is
    // now 6.
    EXPECT_EQ(frame->Settings()->Read("/Tool/Feed"), "6.0000");

    // This circle comes after the strategy row and must take its feed of 6 from there, not the 10
    // of the fixture's tool.
    script.Then<CutCircle>([](CutCircle& d) {
        Type(d.diameterText, "2");
        Type(d.zDepthText, "-0.1");
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    Send(FrameId::CircleButton);
    ASSERT_TRUE(script.Done());
    EXPECT_NE(Last().GetGcodeText().find("F6.00"), std::string::npos) << Last().GetGcodeText();
}

TEST_F(ToolCommands, TheToolDialogExpandsTheWorkingFolderInTheJobsTableName)
{
    JobList saved;
    JobSetup job = Job();
    // The placeholder is written to the job file as it stands and must be replaced by the working
    // folder before the table can be opened.
    job.ToolTableName = "%WORKING_DIR%/ToolTable/DefaultINCH.wtl";
    saved.Append(std::make_unique<opJobSettings>(job));
    std::string message;
    ASSERT_TRUE(JobFile::Write(JobPath().string(), saved.JobLines(), message));
    ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    WhenModalOpens([](wxDialog& dialog) {
        // Nine entries are the eight tools and a first one that stands for no table tool, which is
        // why the index of an entry matches its tool number elsewhere in these tests.
        EXPECT_EQ(dynamic_cast<ToolSelect&>(dialog).toolChoice->GetCount(), 9u);  // the shipped eight tools
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(frame->AddTool(false), wxID_CANCEL);
    // After the dialog the open job holds the full path, although the dialog was cancelled.
    EXPECT_EQ(frame->Jobs().CurrentJob()->ToolTableName, frame->WorkingDir() + "/ToolTable/DefaultINCH.wtl");
}

// Without a table of its own a job uses the default one of its units: the editor opens that
// one, and OK leaves the job without a name of its own. Without a job it opens the one a new
// job would use.
TEST_F(ToolCommands, TheToolTableEditorOpensTheTableInUse)
{
    const fs::path tables = fs::path(app->Folders().userData) / "ToolTable";
    // Opens the editor, checks the file and the first tool's name and units, and accepts without a
    // change. The references it captures stay valid because the script runs to its end inside this
    // call.
    const auto expectTable = [&](const fs::path& table, const char* firstTool, const char* units) {
        DialogScript script;
        script.Then<ToolTable>([&](ToolTable& d) {
            EXPECT_EQ(d.fileText->GetValue(), table.string());
            EXPECT_EQ(d.toolGrid->GetCellValue(0, ToolTable::kDescription), firstTool);
            EXPECT_EQ(d.toolGrid->GetCellValue(0, ToolTable::kUnits), units);
            Press(d, wxID_OK);
        });
        Send(FrameId::MenuToolTable, wxEVT_MENU);
        ASSERT_TRUE(script.Done());
    };
    // No job is open yet, so the remembered units decide, and 1 selects the metric table.
    frame->Settings()->Write("/JobSetup/Units", "1");  // as a metric New Job left it
    expectTable(tables / "DefaultMM.wtl", "3 mm end mill", "MM");

    // The first pass opens a job where there was none; the second replaces it, which raises the
    // save question that OpenJobOfUnits answers with No. The inch pass expects the inch table
    // although metric was remembered above, so an open job's own units come first.
    for (const int units : {UnitSystem::kMetric, UnitSystem::kInch}) {
        ASSERT_NO_FATAL_FAILURE(OpenJobOfUnits(units));
        if (units == UnitSystem::kMetric)
            expectTable(tables / "DefaultMM.wtl", "3 mm end mill", "MM");
        else
            expectTable(tables / "DefaultINCH.wtl", "1/8 end mill", "Inch");
        // OK in the default table leaves the job following its units' default.
        EXPECT_EQ(frame->Jobs().CurrentJob()->ToolTableName, "");
        EXPECT_EQ(frame->Settings()->Read("/JobSetup/ToolTableName"), "");
    }
}

TEST_F(ToolCommands, TheToolTableChosenInTheEditorBecomesTheJobsAndIsOffered)
{
    JobList saved;
    AppendFiveRows(saved);
    std::string message;
    ASSERT_TRUE(JobFile::Write(JobPath().string(), saved.JobLines(), message));
    ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    const fs::path shipped = fs::path(app->Folders().userData) / "ToolTable" / "DefaultINCH.wtl";
    // Read before the editor opens, to compare byte for byte once the edited table has been saved
    // under another name.
    const std::string shippedBytes = FileBytes(shipped.string());
    const fs::path table = fs::path(app->Folders().userData) / "ToolTable" / "Shop.wtl";
    DialogScript script;
    script.Then<ToolTable>([&](ToolTable& d) {
        EXPECT_EQ(d.GetTitle(), "Edit Tool table");
        EXPECT_EQ(d.fileText->GetValue(), shipped.string());  // the job names no table yet
        // Row 2 counts from 0, so this is tool 3, the 3/8 end mill.
        d.toolGrid->SetCellValue(2, ToolTable::kDiameter, "0.5");
        // Saved to a new file, the shipped table left as it was.
        d.fileText->ChangeValue(table.string());
        // Queued ahead of the event, because the question is asked while the save is being
        // processed.
        boxes.Queue(wxYES);  // "Save to New File"
        wxCommandEvent save(wxEVT_BUTTON, ToolTable::ID_SAVE);
        // A command event sent to the button travels up to its dialog, so the dialog's handler for
        // this id receives it as from a click.
        d.saveButton->ProcessWindowEvent(save);
        Press(d, wxID_OK);
    });
    Send(FrameId::MenuToolTable, wxEVT_MENU);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(FileBytes(shipped.string()), shippedBytes);
    // The 0.5 typed in the grid is written with four decimals, and the line ends in CR LF.
    EXPECT_NE(FileBytes(table.string()).find("3|3/8 end mill|0.5000|3|2|3.0000|0\r\n"), std::string::npos)
        << FileBytes(table.string());
    // OK makes the table in the file field the job's own. The settings get the same name.
    EXPECT_EQ(frame->Jobs().CurrentJob()->ToolTableName, table.string());
    EXPECT_EQ(frame->Settings()->Read("/JobSetup/ToolTableName"), table.string());

    script.Then<ToolSelect>([](ToolSelect& d) {
        ASSERT_EQ(d.toolChoice->GetCount(), 9u);
        // Entry 3 is tool 3, with the diameter just edited: the tool dialog reads the new table
        // and not the shipped one, though the description still says 3/8.
        EXPECT_EQ(d.toolChoice->GetString(3), "Tool#:3 Dia:0.5000 Units:Inch Carb  Dec:3/8 end mill");
        Press(d, wxID_CANCEL);
    });
    Send(FrameId::ToolChangeButton);
    ASSERT_TRUE(script.Done());

    // Cancel keeps the job's table and writes nothing.
    const std::string savedBytes = FileBytes(table.string());
    script.Then<ToolTable>([&](ToolTable& d) {
        EXPECT_EQ(d.fileText->GetValue(), table.string());
        EXPECT_EQ(d.toolGrid->GetCellValue(2, ToolTable::kDiameter), "0.5000");
        // Changed and then cancelled, so a file still equal to the bytes read before shows that
        // the edit stayed in the grid.
        d.toolGrid->SetCellValue(2, ToolTable::kDiameter, "0.75");
        Press(d, wxID_CANCEL);
    });
    Send(FrameId::MenuToolTable, wxEVT_MENU);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(FileBytes(table.string()), savedBytes);
}

// A new tool starts in the job's units, its surface speed named in them.
TEST_F(ToolCommands, ANewToolShowsTheJobsUnits)
{
    // The lambda below captures these structured bindings by reference, which the language allows
    // from C++20 on. The script finishes within the same pass, so the references stay valid.
    for (const auto& [units, unitsText, speed] :
         {std::tuple{UnitSystem::kMetric, "MM", "SMM"}, std::tuple{UnitSystem::kInch, "Inch", "SFM"}}) {
        ASSERT_NO_FATAL_FAILURE(OpenJobOfUnits(units));
        DialogScript script;
        script.Then<ToolSelect>([&](ToolSelect& d) {
            EXPECT_EQ(d.toolGrid->GetCellValue(0, ToolSelect::kUnits), unitsText);
            EXPECT_EQ(d.sfmLabel->GetLabel(), speed);
            Press(d, wxID_CANCEL);
        });
        Send(FrameId::ToolChangeButton);
        ASSERT_TRUE(script.Done());
    }
}

TEST_F(ToolCommands, PickedToolpathColoursReachThePreviewAndOkSavesThem)
{
    unsigned rapid = 0, line = 0, arc = 0, highlight = 0;
    // The arc colour read here is the reference for the cancelled run, so later reads put theirs
    // into other variables.
    tvToolPathGetPathColor(0, &rapid, &line, &arc, &highlight);
    // Stands in for the user's pick: the picker is given the colour, and the event a real choice
    // would send is then built and processed by hand so that the dialog reacts.
    const auto pick = [](ToolpathColors& d, const wxColour& colour) {
        wxColourPickerCtrl* picker = d.pickers[ToolpathColors::kArc];
        picker->SetColour(colour);
        wxColourPickerEvent event(picker, picker->GetId(), colour);
        picker->GetEventHandler()->ProcessEvent(event);
    };
    DialogScript script;
    script.Then<ToolpathColors>([&](ToolpathColors& d) {
        EXPECT_EQ(d.GetParent(), frame.get());
        pick(d, *wxBLUE);
        unsigned r = 0, l = 0, a = 0, h = 0;
        tvToolPathGetPathColor(0, &r, &l, &a, &h);
        // Blue sits in the third byte and red in the lowest: full blue is 255 x 65536, and the red
        // picked later is plain 255. The preview takes the colour while the dialog is still open.
        EXPECT_EQ(a, 255u * 65536);
        EXPECT_EQ(r, rapid);
        Press(d, wxID_CANCEL);
    });
    Send(FrameId::MenuToolPathColors, wxEVT_MENU);
    ASSERT_TRUE(script.Done());
    unsigned after = 0;
    tvToolPathGetPathColor(0, &rapid, &line, &after, &highlight);
    // Cancel has to undo the colour already passed to the preview, not merely leave it unsaved.
    EXPECT_EQ(after, arc);
    // The default of -1 is no colour value, so a missing key fails the test instead of passing for
    // the old colour.
    EXPECT_EQ(frame->Settings()->ReadLong("/Colors/TParcColor", -1), static_cast<long>(arc));

    script.Then<ToolpathColors>([&](ToolpathColors& d) {
        // Red differs from the blue tried before, so a value left over from the cancelled run
        // could not satisfy the checks below.
        pick(d, *wxRED);
        Press(d, wxID_OK);
    });
    Send(FrameId::MenuToolPathColors, wxEVT_MENU);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(frame->Settings()->ReadLong("/Colors/TParcColor", -1), 255);
    // Looks in the file itself, since the settings object could answer from memory before anything
    // was written.
    EXPECT_NE(FileBytes(app->Folders().SettingsFile()).find("TParcColor=255"), std::string::npos);
}

}  // namespace
