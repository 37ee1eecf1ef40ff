// The main frame's commands, each sent to the frame as its menu item, button or list event
// would send it, with the dialogs it opens answered inside their modal runs.
#include "app/About.h"
#include "app/DialogHelp.h"
#include "app/FrameIds.h"
#include "app/JobFile.h"
#include "app/ListOps.h"
#include "app/MachineSettings.h"
#include "app/MaterialTable.h"
#include "app/NewJob.h"
#include "common/ConfigFile.h"
#include "dialogs/holes_tools/ToolSelect.h"
#include "operations/records/opEngrave.h"
#include "operations/records/opPocketCircle.h"
#include "tests/app/JobFixture.h"
#include "tests/app_gui/ShellFixture.h"
#include "tests/support/DialogDriver.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>
#include <string>
#include <vector>

using namespace JobFixture;
namespace fs = std::filesystem;

namespace {

// These tests drive the real frame through its event handlers and then check the job list, the
// list control, the files on disk and the boxes shown. A dialog or message box blocks inside the
// command that opens it, so its answer has to be queued or scripted before the command is sent.
class FrameCommands : public ShellTest {
protected:
    // The circles' X origins from row 2 down, which tell the operations apart.
    std::vector<double> CircleOrder()
    {
        // Rows 0 and 1 hold the job settings and the tool, so the circles start at row 2. The cast
        // to CircleParams is unchecked: call this only while every row from 2 down is a circle.
        // With fewer than three rows it returns an empty vector.
        std::vector<double> xs;
        for (int r = 2; r < frame->Jobs().Count(); ++r)
            xs.push_back(static_cast<const CircleParams*>(frame->Jobs().FindOp(r)->GetData())->Xorign);
        return xs;
    }

    std::vector<long> SelectedRows()
    {
        // Reads the selection from the list control itself, while frame->SelectedRow() gives the
        // frame's own idea of it. The tests compare both, since the two could drift apart when
        // rows move.
        std::vector<long> rows;
        // GetNextItem looks below the row it is given, so -1 starts at the top, each hit becomes
        // the next start, and the -1 returned after the last selected row ends the loop. The rows
        // come out in ascending order.
        for (long r = -1; (r = frame->operationList->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
            rows.push_back(r);
        return rows;
    }

    void ListEvent(wxEventType type, int row)
    {
        // The event only reports a row to the frame's handlers; sending it does not select
        // anything in the control. A selection seen there afterwards was therefore made by the
        // frame.
        wxListEvent event(type, FrameId::OperationList);
        event.SetIndex(row);
        event.SetEventObject(frame->operationList);
        // Processed synchronously: the handlers, along with a dialog they run modally, are
        // finished when this returns.
        frame->ProcessWindowEvent(event);
    }

    // The exit question the close button, the Exit item or the Exit button asks; answered No.
    std::string ExitQuestion(int route)
    {
        // Queued before the route is taken, because the question is asked and answered inside the
        // close itself.
        boxes.Queue(wxNO);
        if (route == 0) frame->Close();
        else if (route == 1) Command(wxID_EXIT);
        else Command(FrameId::ExitButton, wxEVT_BUTTON);
        // wxWidgets destroys a top-level window later, from the event loop, not inside Close.
        // Without this turn of the loop a frame that had wrongly accepted the close would still
        // look alive in the next check.
        toolkit->Yield();
        EXPECT_TRUE(frame) << "No must keep the frame open";
        EXPECT_EQ(boxes.Shown().back().caption, "Exit DevIzev");
        return boxes.Shown().back().message;
    }

    // Answers the file dialogs with the queued paths (empty: cancelled) and records what they asked.
    struct FileRequest {
        // The arguments of one file dialog as the frame passed them, so a test can check the
        // proposed name, the starting folder and the filter without a real dialog.
        wxString message, folder, name, wildcard;
        long style;
    };
    void AnswerFileDialogs(std::vector<wxString> paths)
    {
        // Each call replaces the answers left over from the last one, while fileRequests keeps
        // growing through the whole test. An index such as fileRequests[1] therefore counts
        // dialogs since the test began, not since this call.
        fileAnswers = std::move(paths);
        // The chooser stays installed until the next call and reads the members through this, so
        // answers are taken in the order the dialogs open.
        frame->SetFileChooser([this](const wxString& message, const wxString& folder, const wxString& name,
                                     const wxString& wildcard, long style) {
            // Recorded before the queue is checked, so a dialog nobody expected still shows up in
            // fileRequests.
            fileRequests.push_back({message, folder, name, wildcard, style});
            // An exhausted queue is a test failure, unlike a queued empty string, which is a
            // deliberate cancel. AnswerFileDialogs({}) thus states that no file dialog may open.
            // The empty return lets the command finish as if cancelled, so the test does not hang.
            if (fileAnswers.empty()) {
                ADD_FAILURE() << "unexpected file dialog " << message;
                return wxString();
            }
            // Copied out first, since erasing the front element would leave a reference to it
            // dangling.
            const wxString path = fileAnswers.front();
            fileAnswers.erase(fileAnswers.begin());
            return path;
        });
    }

    // Answers still to be given, front first; an empty string cancels its dialog.
    std::vector<wxString> fileAnswers;
    std::vector<FileRequest> fileRequests;
};

// Changes the X of the circle at row 2 as an edit would, so the job has unsaved work.
void EditFirstCircle(QuorlaneCorvane& frame, double x)
{
    // Writes straight into the operation's data, with no dialog involved. The circle
    // OpenFiveRowJob puts there has X 1, so the 4 to 7 the tests pass are real changes.
    static_cast<CircleParams*>(frame.Jobs().FindOp(2)->GetData())->Xorign = x;
    // The row's G-code was made from the old X, so it is generated again before the list is
    // redrawn.
    frame.Jobs().GenerateAt(2);
    frame.RefreshList(true);
}

// Walks through the four wordings of the exit question: nothing unsaved, both files unsaved, only
// the job unsaved, only the G-code unsaved. Each "No" keeps the frame, so a single frame can serve
// for all of them until the last question is answered Yes.
TEST_F(FrameCommands, ExitAsksAboutWhatIsUnsavedSinceTheLastChange)
{
    // Nothing to lose before a job, and none after one was only opened and looked at.
    EXPECT_EQ(ExitQuestion(0), "Are you sure?");
    OpenFiveRowJob();
    // Selecting a row and refreshing the list are not changes, so the plain question must still
    // come, by each of the three routes.
    frame->SelectRow(2);
    frame->RefreshList(true);
    for (int route = 0; route < 3; ++route) EXPECT_EQ(ExitQuestion(route), "Are you sure?") << route;

    const std::string neither = "You have not saved Job file or gcode, do you really want to exit?";
    frame->SelectRow(4);
    // Row 4 is enabled in the fixture's job, so this switches it off, which alters both the job
    // file and the program.
    Command(FrameId::PopupEnable);
    EXPECT_EQ(ExitQuestion(0), neither);
    // Saving the program settles only the G-code half of the question; the job half stays until
    // SaveJob below.
    ASSERT_TRUE(frame->WriteGcodeFile((Documents() / "Gcode" / "part.tap").string()));
    EXPECT_EQ(ExitQuestion(1), "You have not saved Job file, do you really want to exit?");
    ASSERT_TRUE(frame->SaveJob(JobPath().string()));
    EXPECT_EQ(ExitQuestion(2), "Are you sure?");

    // A change after both saves leaves both unsaved again.
    Command(FrameId::PopupEnable);
    EXPECT_EQ(ExitQuestion(0), neither);
    // Saved in the opposite order from above, job first, which reaches the one wording not seen
    // yet.
    ASSERT_TRUE(frame->SaveJob(JobPath().string()));
    EXPECT_EQ(ExitQuestion(0), "You have not saved Gcode, do you really want to exit?");

    // With Yes the frame goes away for good, so this has to be the last step; the yield lets the
    // deferred destruction happen, after which frame reads as null.
    boxes.Queue(wxYES);
    Command(FrameId::ExitButton, wxEVT_BUTTON);
    toolkit->Yield();
    EXPECT_FALSE(frame);
}

TEST_F(FrameCommands, TheRowMenuOffersWhatTheRowAllows)
{
    OpenFiveRowJob();
    using Ids = std::vector<int>;
    const Ids rowCommands = {FrameId::PopupDelete, FrameId::PopupCopy, FrameId::PopupEnable};
    // Builds an expected menu as head, then the three row commands, then tail. Row 3, for example,
    // becomes Edit, Delete, Copy, Enable, separator, Move Up, Move Down.
    auto with = [&](Ids head, Ids tail) {
        Ids ids = head;
        ids.insert(ids.end(), rowCommands.begin(), rowCommands.end());
        ids.insert(ids.end(), tail.begin(), tail.end());
        return ids;
    };
    // The move items follow from the neighbours: row 2 has the tool above it and cannot go up, row
    // 4 is the last and cannot go down, and row 3 between them can do both.
    const struct {
        int row;
        Ids items;
    } cases[] = {
        {0, {FrameId::PopupEdit}},
        {1, with({FrameId::PopupEdit}, {})},
        {2, with({FrameId::PopupEdit}, {wxID_SEPARATOR, FrameId::PopupMoveDown})},
        {3, with({FrameId::PopupEdit}, {wxID_SEPARATOR, FrameId::PopupMoveUp, FrameId::PopupMoveDown})},
        {4, with({FrameId::PopupEdit}, {wxID_SEPARATOR, FrameId::PopupMoveUp})},
    };
    for (const auto& c : cases) {
        // The menu is built but never popped up, so nothing blocks. Comparing the ids in sequence
        // checks the order and the separator as well as the presence of each item.
        const std::unique_ptr<wxMenu> menu = frame->CreateListMenu(c.row);
        Ids ids;
        for (const wxMenuItem* item : menu->GetMenuItems()) ids.push_back(item->GetId());
        EXPECT_EQ(ids, c.items) << "row " << c.row;
    }
}

TEST_F(FrameCommands, RowMenuItemsWorkOnTheSelectedRow)
{
    OpenFiveRowJob();
    JobList& jobs = frame->Jobs();

    // Rows 0 and 1 are never deleted, copied, switched or moved.
    for (int row : {0, 1}) {
        // The commands act on the frame's selected row, so the selection event has to come before
        // them.
        ListEvent(wxEVT_LIST_ITEM_SELECTED, row);
        // Edit is left out because it would open a dialog. The commands are sent directly, so the
        // handlers themselves have to leave these rows alone, whatever a menu offers.
        for (int id : {FrameId::PopupDelete, FrameId::PopupCopy, FrameId::PopupEnable, FrameId::PopupMoveUp,
                       FrameId::PopupMoveDown})
            Command(id);
        EXPECT_EQ(jobs.Count(), 5);
        EXPECT_TRUE(jobs.FindOp(row)->IsEnabled());
    }
    // No box at all means that Delete did not even ask its question on these two rows.
    EXPECT_TRUE(boxes.Shown().empty());

    // Row 3 is the one row that starts disabled, so here the Enable command switches it on: black
    // text, and G-code where a disabled row has none.
    ListEvent(wxEVT_LIST_ITEM_SELECTED, 3);
    EXPECT_EQ(frame->SelectedRow(), 3);
    Command(FrameId::PopupEnable);
    EXPECT_TRUE(jobs.FindOp(3)->IsEnabled());
    EXPECT_EQ(frame->operationList->GetItemTextColour(3), *wxBLACK);
    EXPECT_FALSE(jobs.FindOp(3)->GetGcodeText().empty());
    EXPECT_EQ(SelectedRows(), std::vector<long>{3});

    Command(FrameId::PopupCopy);  // the copy stands before the original, which is selected
    // The job now has six rows: the copy took row 3 and pushed the original to row 4, so X 2
    // appears twice.
    EXPECT_EQ(CircleOrder(), (std::vector<double>{1, 2, 2, 3}));
    EXPECT_EQ(frame->SelectedRow(), 4);
    EXPECT_EQ(SelectedRows(), std::vector<long>{4});

    Command(FrameId::PopupMoveDown);  // the selection stays on the row
    // Row 4 (X 2) changed places with row 5 (X 3). The selection stays on row 4 and so now marks
    // the X 3 circle, which is the one the Move Up below carries to row 3. The move buttons behave
    // differently and follow the operation.
    EXPECT_EQ(CircleOrder(), (std::vector<double>{1, 2, 3, 2}));
    EXPECT_EQ(SelectedRows(), std::vector<long>{4});
    Command(FrameId::PopupMoveUp);
    EXPECT_EQ(CircleOrder(), (std::vector<double>{1, 3, 2, 2}));

    // Row 5 is the last of six, so deleting it also shows what happens when the selected row
    // number ceases to exist: the selection falls back to row 4, the new last row.
    ListEvent(wxEVT_LIST_ITEM_SELECTED, 5);
    boxes.Queue(wxNO);
    Command(FrameId::PopupDelete);
    // Checked between the two answers, as a "No" must leave all six rows in place.
    EXPECT_EQ(jobs.Count(), 6);
    EXPECT_EQ(boxes.Shown().back().message, "Would you like to delete the operation?");
    EXPECT_EQ(boxes.Shown().back().caption, "Delete");
    boxes.Queue(wxYES);
    Command(FrameId::PopupDelete);
    EXPECT_EQ(CircleOrder(), (std::vector<double>{1, 3, 2}));
    EXPECT_EQ(frame->operationList->GetItemCount(), 5);
    EXPECT_EQ(frame->SelectedRow(), 4);
    EXPECT_EQ(SelectedRows(), std::vector<long>{4});

    Command(FrameId::PopupEnable);  // disabling drops the text and greys the row
    EXPECT_FALSE(jobs.FindOp(4)->IsEnabled());
    EXPECT_EQ(frame->operationList->GetItemTextColour(4), *wxLIGHT_GREY);
}

// Follows the X 1 circle from row 2 down to row 4 and one step back. The selection travels with
// the circle, and the two buttons are enabled or disabled to match the row it has reached.
TEST_F(FrameCommands, MoveButtonsTakeTheSelectionAlong)
{
    OpenFiveRowJob();
    ListEvent(wxEVT_LIST_ITEM_SELECTED, 2);
    EXPECT_FALSE(frame->moveUpButton->IsEnabled());
    EXPECT_TRUE(frame->moveDownButton->IsEnabled());
    // Command sends the event whether or not the button is enabled, so this tests the handler's
    // own limit and not just the greyed button.
    Command(FrameId::MoveUpButton, wxEVT_BUTTON);  // nothing moves into row 1
    EXPECT_EQ(CircleOrder(), (std::vector<double>{1, 2, 3}));

    Command(FrameId::MoveDownButton, wxEVT_BUTTON);
    EXPECT_EQ(CircleOrder(), (std::vector<double>{2, 1, 3}));
    EXPECT_EQ(frame->SelectedRow(), 3);
    EXPECT_EQ(SelectedRows(), std::vector<long>{3});
    // In row 3 the circle has a circle on either side, so both directions are open.
    EXPECT_TRUE(frame->moveUpButton->IsEnabled());
    EXPECT_TRUE(frame->moveDownButton->IsEnabled());

    Command(FrameId::MoveDownButton, wxEVT_BUTTON);
    EXPECT_EQ(CircleOrder(), (std::vector<double>{2, 3, 1}));
    EXPECT_EQ(frame->SelectedRow(), 4);
    EXPECT_TRUE(frame->moveUpButton->IsEnabled());
    EXPECT_FALSE(frame->moveDownButton->IsEnabled());
    // As with Move Up at row 2, the event arrives although the button is disabled, and the order
    // must not change.
    Command(FrameId::MoveDownButton, wxEVT_BUTTON);  // nothing below the last row
    EXPECT_EQ(CircleOrder(), (std::vector<double>{2, 3, 1}));

    Command(FrameId::MoveUpButton, wxEVT_BUTTON);
    EXPECT_EQ(CircleOrder(), (std::vector<double>{2, 1, 3}));
    EXPECT_EQ(frame->SelectedRow(), 3);
}

TEST_F(FrameCommands, NewJobFromAMaterialFillsTheJobAndTheLabels)
{
    // The New Job button leads to two dialogs in a row, so a script holds one step for each, in
    // the order they open. Done() below fails the test if a step was never reached.
    DialogScript script;
    script.Then<NewJob>([](NewJob& dialog) {
        NewJob* newJob = &dialog;
        EXPECT_EQ(dialog.GetTitle(), "New Job Setup");
        EXPECT_TRUE(newJob->commentsCheck->GetValue());  // a fresh job starts with comments
        // First use offers heights that keep rapid moves clear of the work.
        EXPECT_EQ(newJob->rapidHeightText->GetValue(), "1.0000");
        EXPECT_EQ(newJob->clearanceHeightText->GetValue(), "0.1000");
        // The list counts from 0 and the stored material number from 1, so selection 3 becomes
        // MatNum 4 in the job.
        newJob->materialList->SetSelection(3);              // "Cast Iron"
        newJob->unitsRadio->SetSelection(1);
        // The custom code gets a line of its own in the program header, after the fixed modes line
        // and before the units line, as the header check below shows.
        newJob->customCodeText->SetValue("G17");
        newJob->rapidHeightText->SetValue("1.5");
        Press(dialog, wxID_OK);
    });
    // The job goes on to its first tool, which this test declines.
    script.Then<ToolSelect>([](ToolSelect& dialog) { Press(dialog, wxID_CANCEL); });
    Command(FrameId::NewJobButton, wxEVT_BUTTON);
    toolkit->Yield();
    EXPECT_TRUE(script.Done());

    JobList& jobs = frame->Jobs();
    // One row only: declining the tool keeps the new job's settings and adds no tool row.
    ASSERT_EQ(jobs.Count(), 1);
    EXPECT_EQ(frame->operationList->GetItemText(0), "Job Settings");
    const JobSetup* job = jobs.CurrentJob();
    ASSERT_NE(job, nullptr);
    // CurrentJob points at row 0's own data and not at a copy, so a change made through either one
    // is seen through both.
    EXPECT_EQ(job, jobs.FindOp(0)->GetData());
    EXPECT_EQ(job->Material, "Cast Iron");
    EXPECT_EQ(job->MatNum, 4);
    // The cutting speed and plunge factor were not typed in; they come with the chosen material.
    EXPECT_EQ(job->SfmHss, 95);
    EXPECT_EQ(job->PlungeFactor, 0.5);
    EXPECT_EQ(job->Units, 1);
    EXPECT_TRUE(job->UseGcodeComments);
    EXPECT_EQ(job->Rapid, 1.5);
    EXPECT_EQ(job->MaxRPM, frame->Maxima().MaxRPM);
    // The machine's feed limits reach the metric job in millimetres a minute.
    EXPECT_EQ(job->MaxFeed, UnitSystem::Convert(frame->Maxima().MaxFeed, frame->Maxima().FeedUnits, 1));
    // Convert takes the value, the units it is in and the units wanted; 1 is metric, the same
    // number that the units radio stores in the job.
    EXPECT_EQ(job->MaxPlunge, UnitSystem::Convert(frame->Maxima().MaxPlunge, frame->Maxima().FeedUnits, 1));
    // The program header, comments included.
    const std::string program = jobs.BuildProgramText();
    // Searching backwards with a start limit of 0 can match only at the very beginning, so this
    // asserts that the program starts with that line.
    EXPECT_EQ(program.rfind("(***New File Started***)\r\n", 0), 0u) << program;
    for (const char* line : {"(posted for Cast Iron )\r\n", "(Strategy: Equal )\r\n",
                             "(Rapid height: 1.5000  Clearance height: 0.1000 )\r\n",
                             "G98 G80 G17 G90 G54 G64 G91.1\r\nG17\r\nG21 G90\r\n"})
        EXPECT_NE(program.find(line), std::string::npos) << line;
    EXPECT_EQ(frame->materialLabel->GetLabel(), "Cast Iron");
    EXPECT_EQ(frame->unitsLabel->GetLabel(), "METRIC");
    EXPECT_EQ(frame->zStrategyLabel->GetLabel(), "Equal ");
    EXPECT_EQ(frame->rapidHeightLabel->GetLabel(), "1.5000");
    EXPECT_EQ(frame->clearanceHeightLabel->GetLabel(), "0.1000");

    // The next New Job opens with the values accepted.
    wxFileConfig& settings = *frame->Settings();
    // Accepted values go to the settings in their displayed form: the "1.5" typed above is kept as
    // "1.5000", and the next dialog shows it that way.
    EXPECT_EQ(settings.Read("/JobSetup/Material"), "Cast Iron");
    EXPECT_EQ(settings.Read("/JobSetup/Rapid"), "1.5000");
    WhenModalOpens([](wxDialog& dialog) {
        auto& newJob = dynamic_cast<NewJob&>(dialog);
        EXPECT_EQ(newJob.materialList->GetSelection(), 3);
        EXPECT_EQ(newJob.unitsRadio->GetSelection(), 1);
        EXPECT_EQ(newJob.customCodeText->GetValue(), "G17");
        EXPECT_EQ(newJob.rapidHeightText->GetValue(), "1.5000");
        Press(dialog, wxID_CANCEL);
    });
    // The menu item this time, where the first job came from the button; both open the same
    // dialog.
    Command(FrameId::MenuNewJob);
    toolkit->Yield();
    EXPECT_EQ(jobs.Count(), 1);  // Cancel leaves the job as it was
    EXPECT_EQ(frame->operationList->GetItemCount(), 1);
}

TEST_F(FrameCommands, NewJobWithoutMaterialIsRefusedAndCancelChangesNothing)
{
    OpenFiveRowJob();
    frame->Jobs().ToggleEnable(4);  // unsaved work, so that New Job offers to save it
    frame->RefreshList(false);
    // Taken after the toggle, so that the comparison at the end proves the unsaved edit itself
    // survived, not merely the job as it was opened.
    const std::vector<std::string> edited = frame->Jobs().JobLines();
    // The answer goes to the first box, the offer to save. The later box about the material
    // appears without a queued answer.
    boxes.Queue(wxNO);  // " Save Job"
    WhenModalOpens([](wxDialog& dialog) {
        auto& newJob = dynamic_cast<NewJob&>(dialog);
        // The open job is in Aluminum, yet New Job starts with no material: it proposes what the
        // settings remember, and nothing has been accepted yet. Editing the settings row, in
        // contrast, starts from the job's own material.
        EXPECT_EQ(newJob.materialList->GetSelection(), wxNOT_FOUND);
        Press(dialog, wxID_OK);
        // A refused OK must leave the dialog running so the user can correct the entry; the Cancel
        // after it is what ends the modal run.
        EXPECT_TRUE(dialog.IsModal()) << "OK without a material closed the dialog";
        Press(dialog, wxID_CANCEL);
    });
    Command(FrameId::MenuNewJob);
    toolkit->Yield();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].caption, " Save Job");
    EXPECT_EQ(boxes.Shown()[1].message, "You must select a material");
    // "No" declined the save, not the job: Cancel leaves it as it was, edits and file included.
    EXPECT_EQ(frame->Jobs().JobLines(), edited);
    EXPECT_EQ(frame->operationList->GetItemCount(), 5);
    EXPECT_EQ(frame->jobFileText->GetValue(), JobPath().string());
    EXPECT_EQ(frame->materialLabel->GetLabel(), "Aluminum");  // the labels stay
    EXPECT_FALSE(frame->Settings()->HasEntry("/JobSetup/Units"));  // nothing remembered
}

TEST_F(FrameCommands, EditingTheJobSettingsRowRewritesTheWholeJob)
{
    OpenFiveRowJob();
    // The whole program is compared because the rapid height belongs to the settings row but is
    // used by the moves of the other operations.
    const std::string before = frame->Jobs().BuildProgramText();
    WhenModalOpens([](wxDialog& dialog) {
        auto& newJob = dynamic_cast<NewJob&>(dialog);
        EXPECT_EQ(newJob.materialList->GetStringSelection(), "Aluminum");
        newJob.rapidHeightText->SetValue("2");
        Press(dialog, wxID_OK);
    });
    ListEvent(wxEVT_LIST_ITEM_ACTIVATED, 0);  // a double click on the row
    toolkit->Yield();
    EXPECT_EQ(frame->Jobs().CurrentJob()->Rapid, 2);
    EXPECT_EQ(frame->rapidHeightLabel->GetLabel(), "2.0000");
    const std::string after = frame->Jobs().BuildProgramText();
    EXPECT_NE(after, before);
    // The new height has to appear in the generated moves, which shows that the operations were
    // generated again and not just the settings row.
    EXPECT_NE(after.find("Z2.0000"), std::string::npos);

    // A row whose type has no dialog (a circle pocket comes only from job files) is refused
    // without one.
    frame->Jobs().Append(std::make_unique<opPocketCircle>(CirclePocketParams{}));
    // The pocket appended to the five rows is row 5, so it exists but has no dialog. Row 9 is past
    // the end and gets a different result, which lets a caller tell the two cases apart.
    EXPECT_EQ(frame->EditOp(5), QuorlaneCorvane::kNoDialog);
    EXPECT_EQ(frame->EditOp(9), JobList::kNoRow);
}

// Heights under which every operation would be refused keep New Job Setup open, and the next
// New Job does not offer them again; in Job Settings they leave the job as it was.
TEST_F(FrameCommands, TheJobDialogsRefuseARapidHeightUnderTheClearance)
{
    // Used for both a new job and the settings of an open one. The rapid height 0.05 lies below
    // the clearance 0.1, so OK has to be refused; the material is chosen so that the heights are
    // the only reason for it.
    auto enterHeights = [](wxDialog& dialog) {
        auto& job = dynamic_cast<NewJob&>(dialog);
        job.materialList->SetSelection(0);
        job.unitsRadio->SetSelection(0);
        job.rapidHeightText->SetValue("0.05");
        job.clearanceHeightText->SetValue("0.1");
        Press(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal()) << "refused heights closed the dialog";
        Press(dialog, wxID_CANCEL);
    };
    WhenModalOpens(enterHeights);
    EXPECT_EQ(frame->AddNewJob(), wxID_CANCEL);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, "Rapid Height must be above the Clearance Height");
    EXPECT_EQ(frame->Jobs().Count(), 0);
    WhenModalOpens([](wxDialog& dialog) {
        // Values are remembered only when the dialog is accepted, so the refused 0.05 must not
        // come back as the next proposal.
        EXPECT_NE(dynamic_cast<NewJob&>(dialog).rapidHeightText->GetValue(), "0.0500");
        Press(dialog, wxID_CANCEL);
    });
    frame->AddNewJob();

    OpenFiveRowJob();
    WhenModalOpens(enterHeights);
    ListEvent(wxEVT_LIST_ITEM_ACTIVATED, 0);
    toolkit->Yield();
    // One box for each refusal: the first from New Job, the second from the settings row.
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(frame->Jobs().CurrentJob()->Rapid, 1);
    // Row 3 was disabled from the start. That it is still the only one shows that the refused
    // height never reached the operations.
    for (int row = 0; row < frame->Jobs().Count(); ++row)
        EXPECT_EQ(frame->Jobs().FindOp(row)->IsEnabled(), row != 3) << row;
}

TEST_F(FrameCommands, ChangingTheUnitsOfAJobWithOperationsWarnsThatNothingIsConverted)
{
    // Opens the settings by activating row 0 and accepts them with only the units touched: 0 for
    // inches, 1 for millimetres.
    auto editUnits = [&](int units) {
        WhenModalOpens([units](wxDialog& dialog) {
            dynamic_cast<NewJob&>(dialog).unitsRadio->SetSelection(units);
            Press(dialog, wxID_OK);
        });
        ListEvent(wxEVT_LIST_ITEM_ACTIVATED, 0);
        toolkit->Yield();
    };
    OpenFiveRowJob();
    // Kept to show that the number itself stays the same through the change; only the unit it is
    // read in differs.
    const double diameter = static_cast<const CircleParams*>(frame->Jobs().FindOp(2)->GetData())->Dia;
    editUnits(0);  // unchanged
    EXPECT_TRUE(boxes.Shown().empty());
    editUnits(1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Units Changed");
    EXPECT_NE(boxes.Shown()[0].message.find("now read in millimetres"), std::string::npos);
    EXPECT_EQ(static_cast<const CircleParams*>(frame->Jobs().FindOp(2)->GetData())->Dia, diameter);
    // Only the machine's feed limits follow, as they are the machine's, not the job's.
    EXPECT_DOUBLE_EQ(frame->Jobs().CurrentJob()->MaxFeed, 2540);
    // The limits are 100 and 60 inches a minute, and times 25.4 they give 2540 and 1524. The
    // comparison allows for the rounding of the conversion.
    EXPECT_DOUBLE_EQ(frame->Jobs().CurrentJob()->MaxPlunge, 1524);
    editUnits(0);
    // Exactly the old limit again after going to metric and back, so no conversion is left over in
    // the job.
    EXPECT_DOUBLE_EQ(frame->Jobs().CurrentJob()->MaxFeed, 100);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[1].message.find("now read in inches"), std::string::npos);

    // A job of the settings alone has nothing to convert.
    WhenModalOpens([](wxDialog& dialog) {
        dynamic_cast<NewJob&>(dialog).materialList->SetSelection(0);
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(frame->AddNewJob(), wxID_OK);
    ASSERT_EQ(frame->Jobs().Count(), 1);
    editUnits(1);
    // Still the two earlier warnings: with row 0 alone there are no dimensions whose meaning could
    // change.
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(FrameCommands, SaveGcodeNeedsAJobAndReportsWhereItSaved)
{
    // With no job the command has to stop at its error box; a file dialog would fail the test
    // here.
    AnswerFileDialogs({});
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Error Saving Gcode");
    EXPECT_TRUE(fileRequests.empty());

    OpenFiveRowJob();
    EditFirstCircle(*frame, 7);
    EXPECT_FALSE(frame->GcodeSaved());
    const fs::path tap = Documents() / "Gcode" / "part.tap";
    // Two answers for the two saves below: a path for the first and a cancel for the second.
    AnswerFileDialogs({wxString(tap.string()), wxString()});
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    EXPECT_EQ(boxes.Shown().back().message, "Saved :" + tap.string());
    EXPECT_EQ(boxes.Shown().back().caption, "File saved...");
    // The file holds the program in its listing form plus one closing line end, so the expected
    // bytes are built in the same way and not taken from the raw program text.
    EXPECT_EQ(FileBytes(tap.string()), ProgramListing(frame->Jobs().BuildProgramText()) + "\r\n");
    EXPECT_TRUE(frame->GcodeSaved());
    EXPECT_EQ(fileRequests[0].wildcard, "Gcode files (*.tap)|*.tap");
    EXPECT_EQ(fileRequests[0].folder, (Documents() / "Gcode").string());

    // Cancelled: the error box names the file as it was; the dialog proposed it.
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    // Just the file name is proposed, with the folder passed separately. This is the second
    // request, since the save without a job opened no dialog.
    EXPECT_EQ(fileRequests[1].name, "part.tap");
    EXPECT_EQ(boxes.Shown().back().message, "Unable to Save :" + tap.string());
    EXPECT_EQ(boxes.Shown().back().caption, "File ERROR...");
}

// The job settings write the program's header: its units and modes. Without them the
// operations' moves would run in whatever units the machine was left in, so no program is
// written, and Save Gcode says why before it asks for a file.
TEST_F(FrameCommands, SaveGcodeWritesNoProgramWhileTheJobSettingsAreRefusedOrDisabled)
{
    // Each case spoils the settings row in its own way, and OpenFiveRowJob applies the edit while
    // it prepares the job.
    struct Case {
        const char* name;
        std::function<void(Operation&)> edit;
        std::string message;
    };
    const Case cases[] = {
        {"refused", [](Operation& op) { static_cast<JobSetup*>(op.GetData())->MatNum = -1; },
         "The Job Settings were refused: You must select a material\rNo program is written without its header"},
        {"disabled", [](Operation& op) { op.SetEnabled(false); },
         "The Job Settings are disabled\rNo program is written without its header"}};
    for (const Case& c : cases) {
        // Adds the case's name to the failure messages, as both cases run through the same lines.
        SCOPED_TRACE(c.name);
        OpenFiveRowJob(c.edit);
        EXPECT_EQ(frame->Jobs().BuildProgramText(), "");
        AnswerFileDialogs({});
        // Boxes add up over both cases, and opening a spoilt job may itself show some, so just the
        // one that Save Gcode adds is counted.
        const size_t before = boxes.Shown().size();
        Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_EQ(boxes.Shown().back().message, c.message);
        EXPECT_EQ(boxes.Shown().back().caption, "Error Saving Gcode");
        EXPECT_TRUE(fileRequests.empty());
        EXPECT_FALSE(fs::exists(Documents() / "Gcode" / "part.tap"));
    }
}

TEST_F(FrameCommands, JobFilesAreSavedAndOpenedThroughTheFileDialog)
{
    OpenFiveRowJob();
    const fs::path copy = Documents() / "Jobs" / "copy.job";
    AnswerFileDialogs({wxString(copy.string())});
    Command(FrameId::MenuSaveJobAs);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].style, wxFD_SAVE);
    EXPECT_EQ(fileRequests[0].wildcard, "JOB files (*.job)|*.job");
    // Saving under another name must give the same bytes; only the file shown as the job's own
    // changes.
    EXPECT_EQ(FileBytes(copy.string()), FileBytes(JobPath().string()));
    EXPECT_EQ(frame->jobFileText->GetValue(), copy.string());
    EXPECT_TRUE(frame->JobSaved());

    Command(FrameId::SaveJobButton, wxEVT_BUTTON);  // to the file shown: no dialog
    // The count is still 1, so Save Job wrote to the file that Save As had just made current and
    // did not ask.
    EXPECT_EQ(fileRequests.size(), 1u);

    AnswerFileDialogs({wxString()});  // cancelled
    Command(FrameId::MenuSaveJobAs);
    EXPECT_EQ(boxes.Shown().back().message, "File was not saved");

    // Emptied first, so the five rows below can only have come from the file.
    frame->ClearJob();
    AnswerFileDialogs({wxString(copy.string())});
    Command(FrameId::LoadJobButton, wxEVT_BUTTON);
    EXPECT_EQ(fileRequests.back().style, wxFD_OPEN);
    EXPECT_EQ(frame->Jobs().Count(), 5);
    EXPECT_EQ(frame->jobFileText->GetValue(), copy.string());
}

// A program that cannot be written leaves the job naming the file it had, as saved as it was,
// and says so once.
TEST_F(FrameCommands, AFailedProgramSaveChangesNothingAndSaysSoOnce)
{
    OpenFiveRowJob();
    const std::string before = frame->Jobs().CurrentJob()->FileName;
    // The folders do not exist, so creating the file fails whatever the program contains.
    const fs::path tap = home.Path() / "no" / "such" / "part.tap";
    AnswerFileDialogs({wxString(tap.string())});
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, "Unable to Create :" + tap.string());
    EXPECT_EQ(boxes.Shown()[0].caption, "File ERROR...");
    // The job remembers its program's file name, and that name may change only once the file has
    // really been written.
    EXPECT_EQ(frame->Jobs().CurrentJob()->FileName, before);
    EXPECT_FALSE(fs::exists(tap));

    // After a change the failure leaves the job unsaved: the question comes.
    EditFirstCircle(*frame, 7);
    // The first save used up the queued path, so the same one has to be queued again.
    AnswerFileDialogs({wxString(tap.string())});
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    EXPECT_EQ(frame->Jobs().CurrentJob()->FileName, before);
    EXPECT_FALSE(frame->JobSaved());
    EXPECT_FALSE(frame->GcodeSaved());
    boxes.Queue(wxNO);
    // Called directly to show the consequence: the failed save did not make the edited job count
    // as saved.
    frame->OfferToSaveJob();
    EXPECT_EQ(boxes.Shown().back().message, "Would you like to save Job?");
}

// An empty file is no job: it is refused, and the job that was open stays, its program too.
TEST_F(FrameCommands, AnEmptyJobFileIsRefusedAndTheOpenJobKept)
{
    OpenFiveRowJob();
    const fs::path empty = Documents() / "Jobs" / "empty.job";
    // Opening the stream creates the file, and nothing is written to it, so it has zero bytes.
    std::ofstream(empty).flush();
    EXPECT_FALSE(frame->LoadJob(empty.string()));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, "The file holds no job");
    EXPECT_EQ(boxes.Shown()[0].caption, JobFile::kFileError);
    EXPECT_EQ(frame->Jobs().Count(), 5);
    EXPECT_EQ(frame->operationList->GetItemCount(), 5);
    EXPECT_EQ(frame->jobFileText->GetValue(), JobPath().string());
    const fs::path tap = Documents() / "Gcode" / "part.tap";
    AnswerFileDialogs({wxString(tap.string())});
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    // A program can still be saved, so the refused load left the old job's settings row and
    // operations usable and not just visible.
    EXPECT_EQ(boxes.Shown().back().message, "Saved :" + tap.string());
}

TEST_F(FrameCommands, ReopeningTheJobAsksFirstThenShowsTheFileAsSaved)
{
    OpenFiveRowJob();
    EditFirstCircle(*frame, 7);
    // The expected state is the edited one. Were the file read before the save, the list would
    // return to the circle at X 1 and this comparison would fail.
    const std::vector<std::string> edited = frame->Jobs().JobLines();
    boxes.Queue(wxYES);  // " Save Job": the edits go to the file being reopened
    AnswerFileDialogs({wxString(JobPath().string())});
    Command(FrameId::MenuOpenJob);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, " Save Job");
    EXPECT_EQ(frame->Jobs().JobLines(), edited) << "the list shows what was just saved";
    EXPECT_EQ(CircleOrder()[0], 7);

    // A later save keeps the edits too.
    Command(FrameId::SaveJobButton, wxEVT_BUTTON);
    // Reads the file into a separate list, independent of the frame, to check what is on disk and
    // not what the frame remembers. The frame's own maxima are used so that both lists are loaded
    // under the same limits.
    JobList reread;
    std::vector<std::unique_ptr<Operation>> ops;
    std::string message;
    ASSERT_TRUE(JobFile::Read(JobPath().string(), ops, message));
    reread.Load(std::move(ops), frame->Maxima());
    EXPECT_EQ(reread.JobLines(), edited);
}

TEST_F(FrameCommands, TheSaveQuestionComesOnlyWithUnsavedWork)
{
    OpenFiveRowJob();
    // New Job asks about unsaved work before its dialog opens, so a cancelled New Job serves as a
    // probe: it may ask the question but leaves the job alone.
    auto newJobCancelled = [&] {
        WhenModalOpens([](wxDialog& dialog) { Press(dialog, wxID_CANCEL); });
        Command(FrameId::MenuNewJob);
        toolkit->Yield();
    };
    newJobCancelled();  // just opened
    EXPECT_TRUE(boxes.Shown().empty());

    EditFirstCircle(*frame, 6);
    boxes.Queue(wxNO);
    newJobCancelled();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, "Would you like to save Job?");

    ASSERT_TRUE(frame->SaveJob(JobPath().string()));
    newJobCancelled();  // just saved
    frame->ClearJob();
    // The single box is the one from the edited job; neither the saved job nor clearing it has
    // added another.
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(frame->Jobs().Count(), 0);
}

TEST_F(FrameCommands, SavingTheProgramAfterTheJobLeavesNothingToAskAbout)
{
    OpenFiveRowJob();
    const fs::path tap = Documents() / "Gcode" / "part2.tap";
    // The order matters here: the job is saved first and the program second, and the second save
    // must not turn the job into unsaved work again.
    Command(FrameId::SaveJobButton, wxEVT_BUTTON);
    AnswerFileDialogs({wxString(tap.string())});
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    ASSERT_TRUE(frame->GcodeSaved());
    const size_t afterSaves = boxes.Shown().size();  // only "File saved..."
    // Every load takes one path from the queue, so a fresh answer is given each time. Loading
    // repeatedly would also show a job that counts as unsaved because it was loaded.
    for (int i = 0; i < 3; ++i) {
        AnswerFileDialogs({wxString(JobPath().string())});
        Command(FrameId::LoadJobButton, wxEVT_BUTTON);
    }
    EXPECT_EQ(boxes.Shown().size(), afterSaves) << boxes.Shown().back().message;

    // Work done before the program was saved is still unsaved after it.
    EditFirstCircle(*frame, 4);
    AnswerFileDialogs({wxString(tap.string())});
    // part2.tap exists from the first half, so the save asks before replacing it and takes this
    // Yes. The "No" is queued only afterwards, for the question that the load asks.
    boxes.Queue(wxYES);  // replace the program
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    boxes.Queue(wxNO);
    AnswerFileDialogs({wxString(JobPath().string())});
    Command(FrameId::LoadJobButton, wxEVT_BUTTON);
    EXPECT_EQ(boxes.Shown().back().message, "Would you like to save Job?");
}

TEST_F(FrameCommands, SaveAsAddsTheJobExtensionAndAsksBeforeReplacingThatFile)
{
    OpenFiveRowJob();
    // A name without an extension; the file actually written is bracket.job, and nothing may
    // appear under the bare name.
    const fs::path bare = Documents() / "Jobs" / "bracket";
    AnswerFileDialogs({wxString(bare.string())});
    Command(FrameId::MenuSaveJobAs);
    EXPECT_EQ(frame->jobFileText->GetValue(), bare.string() + ".job");
    EXPECT_EQ(FileBytes(bare.string() + ".job"), FileBytes(JobPath().string()));
    EXPECT_FALSE(fs::exists(bare));
    EXPECT_TRUE(boxes.Shown().empty());

    // "bracket" again: "bracket.job" now exists, and No keeps it.
    EditFirstCircle(*frame, 5);
    const std::string before = FileBytes(bare.string() + ".job");
    boxes.Queue(wxNO);
    // The check for an existing file has to use the completed name. No file called "bracket"
    // exists, so a check on the typed name would find nothing to replace and bracket.job would be
    // overwritten unasked.
    AnswerFileDialogs({wxString(bare.string())});
    Command(FrameId::MenuSaveJobAs);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Confirm Save");
    EXPECT_EQ(boxes.Shown()[1].message, "File was not saved");
    // The circle was edited in between, so an accidental save would show up as different bytes.
    EXPECT_EQ(FileBytes(bare.string() + ".job"), before);
}

TEST_F(FrameCommands, TheJobFileFieldShowsTheFileAndCannotBeTypedIn)
{
    OpenFiveRowJob();
    EXPECT_FALSE(frame->jobFileText->IsEditable());
    EXPECT_EQ(frame->jobFileText->GetValue(), JobPath().string());
}

TEST_F(FrameCommands, SaveGcodeProposesTheJobsNameAndAsksBeforeReplacing)
{
    OpenFiveRowJob();
    // With no program name stored in the job, the proposal cannot come from an earlier save and
    // has to be derived.
    frame->Jobs().CurrentJob()->FileName.clear();
    const fs::path tap = Documents() / "Gcode" / "part.tap";
    std::ofstream(tap) << "kept";
    // Refused for its "|", asked again; then No to replacing, asked again; then cancelled.
    boxes.Queue(wxOK);
    // Answers are used in the order of the boxes, so the "|" refusal needs its own OK queued
    // first; otherwise this No would go to that box and the replace question would be left without
    // it.
    boxes.Queue(wxNO);
    AnswerFileDialogs({wxString((Documents() / "Gcode" / "a|b.tap").string()), wxString(tap.string()), wxString()});
    EXPECT_EQ(frame->SaveGcode(), QuorlaneCorvane::GcodeSave::kCancelled);
    ASSERT_EQ(fileRequests.size(), 3u);
    EXPECT_EQ(fileRequests[0].name, "part.tap");
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].message, "File names cannot contain the character |");
    EXPECT_EQ(boxes.Shown()[1].caption, "Confirm Save");
    // The file put there beforehand is untouched after a refused name, a declined replacement and
    // a cancel, and the job has not taken on any of the names tried.
    EXPECT_EQ(FileBytes(tap.string()), "kept");
    EXPECT_EQ(frame->Jobs().CurrentJob()->FileName, "");

    boxes.Queue(wxYES);
    AnswerFileDialogs({wxString(tap.string())});
    EXPECT_EQ(frame->SaveGcode(), QuorlaneCorvane::GcodeSave::kSaved);
    EXPECT_EQ(FileBytes(tap.string()), ProgramListing(frame->Jobs().BuildProgramText()) + "\r\n");
    EXPECT_TRUE(frame->Jobs().FindOp(0)->IsEnabled());
}

TEST_F(FrameCommands, UnreadJobLinesAreNamedOnOpenAndSavedBack)
{
    JobList saved;
    AppendFiveRows(saved);
    std::vector<std::string> lines = saved.JobLines();
    lines.insert(lines.begin() + 3, "22|1|POLYLINE|0|0|3");
    std::string message;
    ASSERT_TRUE(JobFile::Write(JobPath().string(), lines, message));
    // Taken before the load, since the save at the end writes over the same file.
    const std::string bytes = FileBytes(JobPath().string());

    ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message.rfind("1 line of \"" + JobPath().string() +
                                                 "\" could not be read as an operation (line 4).",
                                             0),
              0u)
        << boxes.Shown()[0].message;
    // Six lines but five rows: the unread line is not shown as an operation.
    EXPECT_EQ(frame->Jobs().Count(), 5);
    ASSERT_TRUE(frame->SaveJob(JobPath().string()));
    // Equal bytes mean that the unread line went back to its old place among the others; opening
    // and saving a job must not lose what could not be read.
    EXPECT_EQ(FileBytes(JobPath().string()), bytes);
}

TEST_F(FrameCommands, ABrokenJobIsOnScreenBeforeItsMessagesWhichNameListRowsAndSayWhy)
{
    OpenFiveRowJob();  // the job on screen before: five rows
    // File lines 3 and 5 give no operation; the engraving of file line 4 and the circle of file
    // line 6 are the list's rows 3 and 4.
    CircleParams tooSmall = Circle(5);
    tooSmall.Dia = 0.1;  // inside cut with a 0.25 tool
    EngraveParams engraving;
    engraving.Height = 1;
    engraving.Text = "A";
    engraving.Zdepth = -0.1;
    // No such file exists in the temporary home, so the engraving is read as an operation but
    // refused for its font.
    engraving.FontFile = (home.Path() / "gone.chr").string();
    const std::vector<std::string> lines = {"1|1|" + opJobSettings(Job()).GetJobLine(),
                                            "2|1|" + opTool(Tool(1, 10)).GetJobLine(),
                                            "77|1|NO SUCH OPERATION",
                                            "9|1|" + opEngrave(engraving).GetJobLine(),
                                            "22|1|POLYLINE|0|0|3",
                                            "5|1|" + opCircle(tooSmall).GetJobLine()};
    std::string message;
    ASSERT_TRUE(JobFile::Write(JobPath().string(), lines, message));

    std::vector<std::vector<std::string>> listBehindBoxes;
    // Runs while each box is on screen and notes the item texts at that moment. If the messages
    // came before the list was refreshed, the five rows of the old job would be captured here.
    boxes.WhenShown([&](const MessageBoxAnswerer::Box&) {
        std::vector<std::string> rows;
        for (int i = 0; i < frame->operationList->GetItemCount(); ++i)
            rows.push_back(frame->operationList->GetItemText(i).utf8_string());
        listBehindBoxes.push_back(rows);
    });
    // Kept in a variable, not asserted at once: a failing ASSERT returns from the test, and the
    // callback would then outlive the vector it refers to.
    const bool loaded = frame->LoadJob(JobPath().string());
    boxes.WhenShown({});  // the list it fills ends with this test, before the frame closes
    ASSERT_TRUE(loaded);
    ASSERT_EQ(frame->Jobs().Count(), 4);
    const std::vector<std::string> newRows = {"Job Settings", "Tool Change", "Engrave Text", "Circle"};
    ASSERT_FALSE(listBehindBoxes.empty());
    for (const auto& rows : listBehindBoxes) EXPECT_EQ(rows, newRows);

    // The two messages are found by caption, so the test does not depend on which box comes first.
    std::string invalid, fileError;
    for (const auto& box : boxes.Shown()) {
        if (box.caption == "Invalid Entry") invalid = box.message;
        if (box.caption == JobFile::kFileError) fileError = box.message;
    }
    EXPECT_EQ(invalid.rfind("Row 3, Engrave Text: Cannot find font file", 0), 0u) << invalid;
    EXPECT_NE(invalid.find("\rRow 4, Circle: "), std::string::npos) << invalid;
    EXPECT_NE(fileError.find("(lines 3, 5)"), std::string::npos) << fileError;
    EXPECT_NE(fileError.find("\rLine 3: \"77\" is no operation type."), std::string::npos) << fileError;
    EXPECT_NE(fileError.find("\rLine 5: "), std::string::npos) << fileError;
}

TEST_F(FrameCommands, MachineLimitsReachTheSettingsFileAtOnceAndAFailedWriteIsReported)
{
    const std::string ini = app->Folders().SettingsFile();
    WhenModalOpens([](wxDialog& dialog) {
        dynamic_cast<MachineSettings&>(dialog).maxRpmText->SetValue("2500");
        Press(dialog, wxID_OK);
    });
    Command(FrameId::MenuMachineSettings);
    // Reads the file itself, not the settings object, which would hold the new value even if
    // nothing had been flushed. The typed "2500" is stored with one decimal.
    EXPECT_NE(FileBytes(ini).find("MaxRPM=2500.0"), std::string::npos) << "not on disk";
    EXPECT_TRUE(boxes.Shown().empty());

    // A folder where the file should be: the write fails and says so.
    fs::remove(ini);
    // A folder under the file's name makes the write fail without depending on file permissions.
    fs::create_directory(ini);
    WhenModalOpens([](wxDialog& dialog) {
        dynamic_cast<MachineSettings&>(dialog).maxRpmText->SetValue("2000");
        Press(dialog, wxID_OK);
    });
    Command(FrameId::MenuMachineSettings);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message.rfind("The settings could not be saved to \"" + ini + "\": ", 0), 0u)
        << boxes.Shown()[0].message;
    // Also deletes an empty folder, which leaves the path free again.
    fs::remove(ini);
}

// A settings file that could not be read is named once, as it is loaded, and kept as it was:
// the saves after each dialog neither replace it nor ask again.
TEST_F(FrameCommands, ASettingsFileThatCannotBeReadIsNamedOnceAndKept)
{
    const std::string ini = app->Folders().SettingsFile();
    // The length is given because a plain C string would end at the first zero byte. The 20
    // characters are the 10 of the section line with its line end, the 7 of "MaxRPM=" and the
    // three zero bytes.
    const std::string unreadable("[Machine]\nMaxRPM=\0\0\0\n", 20);
    {
        // Binary mode keeps the bytes exactly as given for the comparison below, and the block
        // closes the stream so that everything is on disk before ConfigFile reads it.
        std::ofstream out(ini, std::ios::binary | std::ios::trunc);
        out << unreadable;
    }
    ConfigFile refused(ini);
    // The frame is lent a settings object local to this test, so its own is remembered and handed
    // back at the end, before the local one is destroyed.
    wxFileConfig* own = frame->Settings();
    frame->LoadSettings(&refused);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].message.find(ini), std::string::npos) << boxes.Shown()[0].message;
    EXPECT_NE(boxes.Shown()[0].message.find("will not be saved"), std::string::npos) << boxes.Shown()[0].message;

    WhenModalOpens([](wxDialog& dialog) {
        dynamic_cast<MachineSettings&>(dialog).maxRpmText->SetValue("2500");
        Press(dialog, wxID_OK);
    });
    Command(FrameId::MenuMachineSettings);
    // The dialog's OK brought no second box, and the bytes below show that the new 2500 was not
    // written over the unreadable file.
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(FileBytes(ini), unreadable);
    frame->LoadSettings(own);
}

// A metric job whose tool feeds 540 mm/min, on a machine lowered to 400 mm/min: the tool is
// refused at once, and the rows that would cut with it for want of a tool; no program asks for
// the feed, and the saved job reopens as it was left. Raised again, the rows come back.
TEST_F(FrameCommands, LoweredMachineMaximaRefuseTheRowsOverThemAtOnce)
{
    JobSetup metric = Job();
    metric.Units = 1;
    JobList saved;
    saved.Append(std::make_unique<opJobSettings>(metric));
    saved.Append(std::make_unique<opTool>(Tool(2, 540)));
    saved.Append(std::make_unique<opCircle>(Circle(1)));
    saved.Append(std::make_unique<opCircle>(Circle(3)));
    std::string message;
    ASSERT_TRUE(JobFile::Write(JobPath().string(), saved.JobLines(), message));
    ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    // At first 540 mm/min is allowed: the fixture's limit of 100 inches a minute is 2540 mm/min.
    // The feed also has to be in the program now, or its absence later would prove nothing.
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].message;
    ASSERT_NE(frame->Jobs().BuildProgramText().find("F540.00"), std::string::npos);

    auto setMaximumFeed = [&](const char* feed) {
        WhenModalOpens([feed](wxDialog& dialog) {
            auto& limits = dynamic_cast<MachineSettings&>(dialog);
            limits.maxFeedText->SetValue(feed);
            // Millimetres a minute. Read as inches, 400 would be 10160 mm/min and the tool's 540
            // would pass.
            limits.feedUnitsRadio->SetSelection(1);
            Press(dialog, wxID_OK);
        });
        Command(FrameId::MenuMachineSettings);
    };
    // Rows are counted from 1, so the tool at index 1 is Row 2. The circles are not over a limit
    // themselves; they are refused because no accepted tool stands before them.
    const std::string refusals = "Row 2, Tool Change: Requested feed greater than Machine maximum\r"
                                 "Row 3, Circle: " + std::string(JobList::kNoToolMessage) + "\r"
                                 "Row 4, Circle: " + JobList::kNoToolMessage + "\r"
                                 "These operations will be disabled";
    // One box more, naming the rows; the rows grey, the feed in no program.
    auto expectRefused = [&](size_t boxesBefore) {
        // Takes the count from before as an argument, since the boxes add up over the test: 0 for
        // the lowered limit, 1 for the reopened job.
        ASSERT_EQ(boxes.Shown().size(), boxesBefore + 1);
        EXPECT_EQ(boxes.Shown().back().message, refusals);
        EXPECT_EQ(boxes.Shown().back().caption, "Invalid Entry");
        for (int row = 1; row < 4; ++row) EXPECT_EQ(frame->operationList->GetItemTextColour(row), *wxLIGHT_GREY);
        EXPECT_EQ(frame->Jobs().BuildProgramText().find("F540"), std::string::npos);
    };
    setMaximumFeed("400");
    expectRefused(0);
    const fs::path tap = Documents() / "Gcode" / "part.tap";
    // The program can still be written because the settings row is not refused and supplies the
    // header; the file just leaves out the refused rows.
    ASSERT_TRUE(frame->WriteGcodeFile(tap.string()));
    EXPECT_EQ(FileBytes(tap.string()).find("F540"), std::string::npos);
    ASSERT_TRUE(frame->SaveJob(JobPath().string()));

    ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    // Reopening checks the rows against the lowered limit again, so the same rows are refused with
    // the same message.
    expectRefused(1);

    setMaximumFeed("600");
    EXPECT_EQ(boxes.Shown().size(), 2u);
    // These rows came from the saved file, so it must have kept them as wanted operations. Had the
    // save recorded the refusal as the user's own switching off, raising the limit could not bring
    // them back.
    for (int row = 1; row < 4; ++row) EXPECT_TRUE(frame->Jobs().FindOp(row)->IsEnabled()) << row;
    EXPECT_NE(frame->Jobs().BuildProgramText().find("F540.00"), std::string::npos);
}

TEST_F(FrameCommands, AMachineProfileThatCannotBeSavedAtExitIsReported)
{
    const std::string profile = app->Folders().ProfileName() + ".ini";
    fs::remove(profile);
    // As the profile cannot be written over a folder, the save at exit is bound to fail.
    fs::create_directory(profile);
    boxes.Queue(wxYES);  // "Exit DevIzev"
    // Close has to succeed all the same: a profile that cannot be saved is reported but does not
    // hold the window open.
    ASSERT_TRUE(frame->Close());
    toolkit->Yield();
    EXPECT_FALSE(frame);
    // The exit question first, then the error; the recorded boxes can still be read although the
    // frame is gone.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].message, "The machine settings could not be saved to \"" + profile + "\"");
    EXPECT_EQ(boxes.Shown()[1].caption, "File ERROR...");
}

TEST_F(FrameCommands, ConfigAndHelpCommandsOpenTheirDialogs)
{
    OpenFiveRowJob();
    // Machine limits: Cancel writes nothing; OK goes to the frame, the settings and the job.
    WhenModalOpens([](wxDialog& dialog) {
        auto& limits = dynamic_cast<MachineSettings&>(dialog);
        EXPECT_EQ(limits.maxRpmText->GetValue(), "4500.0");
        // A value far from the current one, so that a Cancel which still took it over would be
        // noticed.
        limits.maxRpmText->SetValue("1");
        Press(dialog, wxID_CANCEL);
    });
    Command(FrameId::MenuMachineSettings);
    EXPECT_EQ(frame->Maxima().MaxRPM, 4500);
    WhenModalOpens([](wxDialog& dialog) {
        auto& limits = dynamic_cast<MachineSettings&>(dialog);
        limits.maxRpmText->SetValue("3000.55");
        limits.maxFeedText->SetValue("80");
        Press(dialog, wxID_OK);
    });
    Command(FrameId::MenuMachineSettings);
    EXPECT_EQ(frame->Maxima().MaxRPM, 3000.55);
    // The settings text is rounded to one decimal, while the frame and the job keep the 3000.55 as
    // entered. The feed is written with two decimals.
    EXPECT_EQ(frame->Settings()->Read("/MachineSettings/MaxRPM"), "3000.6");
    EXPECT_EQ(frame->Settings()->Read("/MachineSettings/MaxFeed"), "80.00");
    EXPECT_EQ(frame->Jobs().CurrentJob()->MaxRPM, 3000.55);
    // The job is in inches like the machine's limit, so 80 arrives without conversion.
    EXPECT_EQ(frame->Jobs().CurrentJob()->MaxFeed, 80);

    WhenModalOpens([](wxDialog& dialog) {
        // The pointer form of the cast gives null for another kind of dialog, so a wrong one is
        // reported as a failed check where the reference casts elsewhere would throw.
        EXPECT_NE(dynamic_cast<MaterialTable*>(&dialog), nullptr);
        EXPECT_EQ(dialog.GetTitle(), "Edit Material table");
        Press(dialog, wxID_CANCEL);
    });
    Command(FrameId::MenuMaterials);

    WhenModalOpens([](wxDialog& dialog) {
        auto& about = dynamic_cast<About&>(dialog);
        EXPECT_EQ(about.versionLabel->GetLabel(), "Corvane Version 2.0.4x");
        Press(dialog, wxID_OK);
    });
    Command(FrameId::MenuAbout);

    WhenModalOpens([this](wxDialog& dialog) {
        auto& listing = dynamic_cast<ListOps&>(dialog);
        EXPECT_EQ(dialog.GetTitle(), "Gcode");
        // The same listing that Save Gcode writes, without the line end added to the file, so the
        // user sees what would be saved.
        EXPECT_EQ(listing.listingText->GetValue().utf8_string(), ProgramListing(frame->Jobs().BuildProgramText()));
        Press(dialog, wxID_OK);
    });
    Command(FrameId::ShowGcodeButton, wxEVT_BUTTON);

    // Both Help commands open the book's contents through the application's help seam.
    std::vector<std::string> topics;
    // SetHandler returns the handler it replaces. That one is kept both to show that the
    // application had installed one and to put it back, as the replacement refers to the local
    // topics vector.
    const DialogHelp::Handler app = DialogHelp::SetHandler([&](const std::string& t) { topics.push_back(t); });
    EXPECT_TRUE(app) << "the application installed no help handler";
    Command(FrameId::MenuHelpContents);
    Command(FrameId::HelpButton, wxEVT_BUTTON);
    // Restored before the check and before the loop runs again, so a later help request cannot
    // reach the vector of a finished test.
    DialogHelp::SetHandler(app);
    EXPECT_EQ(topics, (std::vector<std::string>{"contents.htm", "contents.htm"}));
    toolkit->Yield();
}

}  // namespace
