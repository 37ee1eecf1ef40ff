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

#include <string>
#include <vector>

using namespace JobFixture;
namespace fs = std::filesystem;

namespace {

class FrameCommands : public ShellTest {
protected:
    // The five rows of the job fixture, opened as a job file.
    void OpenFiveRowJob()
    {
        JobList saved;
        AppendFiveRows(saved);
        std::string message;
        ASSERT_TRUE(JobFile::Write(JobPath().string(), saved.JobLines(), message));
        ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    }

    fs::path JobPath() const { return Documents() / "Jobs" / "part.job"; }

    // The circles' X origins from row 2 down, which tell the operations apart.
    std::vector<double> CircleOrder()
    {
        std::vector<double> xs;
        for (int r = 2; r < frame->Jobs().Count(); ++r)
            xs.push_back(static_cast<const CircleParams*>(frame->Jobs().FindOp(r)->GetData())->Xorign);
        return xs;
    }

    std::vector<long> SelectedRows()
    {
        std::vector<long> rows;
        for (long r = -1; (r = frame->operationList->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
            rows.push_back(r);
        return rows;
    }

    void ListEvent(wxEventType type, int row)
    {
        wxListEvent event(type, FrameId::OperationList);
        event.SetIndex(row);
        event.SetEventObject(frame->operationList);
        frame->ProcessWindowEvent(event);
    }

    // The exit question the close button, the Exit item or the Exit button asks; answered No.
    std::string ExitQuestion(int route)
    {
        boxes.Queue(wxNO);
        if (route == 0) frame->Close();
        else if (route == 1) Command(wxID_EXIT);
        else Command(FrameId::ExitButton, wxEVT_BUTTON);
        toolkit->Yield();
        EXPECT_TRUE(frame) << "No must keep the frame open";
        EXPECT_EQ(boxes.Shown().back().caption, "Exit DevIzev");
        return boxes.Shown().back().message;
    }

    // Answers the file dialogs with the queued paths (empty: cancelled) and records what they asked.
    struct FileRequest {
        wxString message, folder, name, wildcard;
        long style;
    };
    void AnswerFileDialogs(std::vector<wxString> paths)
    {
        fileAnswers = std::move(paths);
        frame->SetFileChooser([this](const wxString& message, const wxString& folder, const wxString& name,
                                     const wxString& wildcard, long style) {
            fileRequests.push_back({message, folder, name, wildcard, style});
            if (fileAnswers.empty()) {
                ADD_FAILURE() << "unexpected file dialog " << message;
                return wxString();
            }
            const wxString path = fileAnswers.front();
            fileAnswers.erase(fileAnswers.begin());
            return path;
        });
    }

    std::vector<wxString> fileAnswers;
    std::vector<FileRequest> fileRequests;
};

TEST_F(FrameCommands, ExitAsksAboutWhatIsUnsavedSinceTheLastChange)
{
    OpenFiveRowJob();
    const std::string neither = "You have not saved Job file or gcode, do you really want to exit?";
    for (int route = 0; route < 3; ++route) EXPECT_EQ(ExitQuestion(route), neither) << route;

    ASSERT_TRUE(frame->WriteGcodeFile((Documents() / "Gcode" / "part.tap").string()));
    EXPECT_EQ(ExitQuestion(1), "You have not saved Job file, do you really want to exit?");
    ASSERT_TRUE(frame->SaveJob(JobPath().string()));
    EXPECT_EQ(ExitQuestion(2), "Are you sure?");

    // A change after both saves leaves both unsaved again.
    frame->SelectRow(4);
    Command(FrameId::PopupEnable);
    EXPECT_EQ(ExitQuestion(0), neither);
    ASSERT_TRUE(frame->SaveJob(JobPath().string()));
    EXPECT_EQ(ExitQuestion(0), "You have not saved Gcode, do you really want to exit?");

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
    auto with = [&](Ids tail) {
        Ids ids = rowCommands;
        ids.insert(ids.end(), tail.begin(), tail.end());
        return ids;
    };
    const struct {
        int row;
        Ids items;
    } cases[] = {
        {0, {FrameId::PopupEdit}},  // only the job settings have their dialog yet
        {1, rowCommands},
        {2, with({wxID_SEPARATOR, FrameId::PopupMoveDown})},
        {3, with({wxID_SEPARATOR, FrameId::PopupMoveUp, FrameId::PopupMoveDown})},
        {4, with({wxID_SEPARATOR, FrameId::PopupMoveUp})},
    };
    for (const auto& c : cases) {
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
        ListEvent(wxEVT_LIST_ITEM_SELECTED, row);
        for (int id : {FrameId::PopupDelete, FrameId::PopupCopy, FrameId::PopupEnable, FrameId::PopupMoveUp,
                       FrameId::PopupMoveDown})
            Command(id);
        EXPECT_EQ(jobs.Count(), 5);
        EXPECT_TRUE(jobs.FindOp(row)->IsEnabled());
    }
    EXPECT_TRUE(boxes.Shown().empty());

    ListEvent(wxEVT_LIST_ITEM_SELECTED, 3);
    EXPECT_EQ(frame->SelectedRow(), 3);
    Command(FrameId::PopupEnable);
    EXPECT_TRUE(jobs.FindOp(3)->IsEnabled());
    EXPECT_EQ(frame->operationList->GetItemTextColour(3), *wxBLACK);
    EXPECT_FALSE(jobs.FindOp(3)->GetGcodeText().empty());
    EXPECT_EQ(SelectedRows(), std::vector<long>{3});

    Command(FrameId::PopupCopy);  // the copy stands before the original, which is selected
    EXPECT_EQ(CircleOrder(), (std::vector<double>{1, 2, 2, 3}));
    EXPECT_EQ(frame->SelectedRow(), 4);
    EXPECT_EQ(SelectedRows(), std::vector<long>{4});

    Command(FrameId::PopupMoveDown);  // the selection stays on the row
    EXPECT_EQ(CircleOrder(), (std::vector<double>{1, 2, 3, 2}));
    EXPECT_EQ(SelectedRows(), std::vector<long>{4});
    Command(FrameId::PopupMoveUp);
    EXPECT_EQ(CircleOrder(), (std::vector<double>{1, 3, 2, 2}));

    ListEvent(wxEVT_LIST_ITEM_SELECTED, 5);
    boxes.Queue(wxNO);
    Command(FrameId::PopupDelete);
    EXPECT_EQ(jobs.Count(), 6);
    EXPECT_EQ(boxes.Shown().back().message, "Delete");
    EXPECT_EQ(boxes.Shown().back().caption, "Would you like to delete the operation?");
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

TEST_F(FrameCommands, MoveButtonsTakeTheSelectionAlong)
{
    OpenFiveRowJob();
    ListEvent(wxEVT_LIST_ITEM_SELECTED, 2);
    EXPECT_FALSE(frame->moveUpButton->IsEnabled());
    EXPECT_TRUE(frame->moveDownButton->IsEnabled());
    Command(FrameId::MoveUpButton, wxEVT_BUTTON);  // nothing moves into row 1
    EXPECT_EQ(CircleOrder(), (std::vector<double>{1, 2, 3}));

    Command(FrameId::MoveDownButton, wxEVT_BUTTON);
    EXPECT_EQ(CircleOrder(), (std::vector<double>{2, 1, 3}));
    EXPECT_EQ(frame->SelectedRow(), 3);
    EXPECT_EQ(SelectedRows(), std::vector<long>{3});
    EXPECT_TRUE(frame->moveUpButton->IsEnabled());
    EXPECT_TRUE(frame->moveDownButton->IsEnabled());

    Command(FrameId::MoveDownButton, wxEVT_BUTTON);
    EXPECT_EQ(CircleOrder(), (std::vector<double>{2, 3, 1}));
    EXPECT_EQ(frame->SelectedRow(), 4);
    EXPECT_TRUE(frame->moveUpButton->IsEnabled());
    EXPECT_FALSE(frame->moveDownButton->IsEnabled());
    Command(FrameId::MoveDownButton, wxEVT_BUTTON);  // nothing below the last row
    EXPECT_EQ(CircleOrder(), (std::vector<double>{2, 3, 1}));

    Command(FrameId::MoveUpButton, wxEVT_BUTTON);
    EXPECT_EQ(CircleOrder(), (std::vector<double>{2, 1, 3}));
    EXPECT_EQ(frame->SelectedRow(), 3);
}

TEST_F(FrameCommands, NewJobFromAMaterialFillsTheJobAndTheLabels)
{
    WhenModalOpens([](wxDialog& dialog) {
        auto* newJob = dynamic_cast<NewJob*>(&dialog);
        ASSERT_NE(newJob, nullptr);
        EXPECT_EQ(dialog.GetTitle(), "New Job Setup");
        EXPECT_TRUE(newJob->commentsCheck->GetValue());  // a fresh job starts with comments
        newJob->materialList->SetSelection(3);              // "Cast Iron"
        newJob->unitsRadio->SetSelection(1);
        newJob->customCodeText->SetValue("G17");
        newJob->rapidHeightText->SetValue("1.5");
        Press(dialog, wxID_OK);
    });
    Command(FrameId::NewJobButton, wxEVT_BUTTON);

    JobList& jobs = frame->Jobs();
    ASSERT_EQ(jobs.Count(), 1);
    EXPECT_EQ(frame->operationList->GetItemText(0), "Job Settings");
    const JobSetup* job = jobs.CurrentJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job, jobs.FindOp(0)->GetData());
    EXPECT_EQ(job->Material, "Cast Iron");
    EXPECT_EQ(job->MatNum, 4);
    EXPECT_EQ(job->SfmHss, 95);
    EXPECT_EQ(job->PlungeFactor, 0.5);
    EXPECT_EQ(job->Units, 1);
    EXPECT_TRUE(job->UseGcodeComments);
    EXPECT_EQ(job->Rapid, 1.5);
    EXPECT_EQ(job->MaxRPM, frame->Maxima().MaxRPM);
    EXPECT_EQ(job->MaxFeed, frame->Maxima().MaxFeed);
    // The program header, comments included.
    const std::string program = jobs.BuildProgramText();
    EXPECT_EQ(program.rfind("(***New File Started***)\r\n", 0), 0u) << program;
    for (const char* line : {"(posted for Cast Iron )\r\n", "(Strategy: Equal )\r\n",
                             "(Rapid height: 1.5000  Clearance height: 0.0000 )\r\n",
                             "G98 G80 G17 G90 G54 G64 G91.1\r\nG17\r\nG21 G90\r\n"})
        EXPECT_NE(program.find(line), std::string::npos) << line;
    EXPECT_EQ(frame->materialLabel->GetLabel(), "Cast Iron");
    EXPECT_EQ(frame->unitsLabel->GetLabel(), "METRIC");
    EXPECT_EQ(frame->zStrategyLabel->GetLabel(), "Equal ");
    EXPECT_EQ(frame->rapidHeightLabel->GetLabel(), "1.5000");
    EXPECT_EQ(frame->clearanceHeightLabel->GetLabel(), "0.0000");

    // The next New Job opens with the values accepted.
    wxFileConfig& settings = *frame->Settings();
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
    Command(FrameId::MenuNewJob);
    toolkit->Yield();
    EXPECT_EQ(jobs.Count(), 0);  // the old job was cleared before the dialog
    EXPECT_EQ(frame->operationList->GetItemCount(), 0);
}

TEST_F(FrameCommands, NewJobWithoutMaterialIsRefusedAndCancelChangesNothing)
{
    OpenFiveRowJob();
    boxes.Queue(wxNO);  // " Save Job"
    WhenModalOpens([](wxDialog& dialog) {
        auto& newJob = dynamic_cast<NewJob&>(dialog);
        EXPECT_EQ(newJob.materialList->GetSelection(), wxNOT_FOUND);
        Press(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal()) << "OK without a material closed the dialog";
        Press(dialog, wxID_CANCEL);
    });
    Command(FrameId::MenuNewJob);
    toolkit->Yield();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].caption, " Save Job");
    EXPECT_EQ(boxes.Shown()[1].message, "You must select a material");
    EXPECT_EQ(frame->Jobs().Count(), 0);
    EXPECT_EQ(frame->operationList->GetItemCount(), 0);
    EXPECT_EQ(frame->jobFileText->GetValue(), "");
    EXPECT_EQ(frame->materialLabel->GetLabel(), "");  // the labels went with the job
    EXPECT_FALSE(frame->Settings()->HasEntry("/JobSetup/Units"));  // nothing remembered
}

TEST_F(FrameCommands, EditingTheJobSettingsRowRewritesTheWholeJob)
{
    OpenFiveRowJob();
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
    EXPECT_NE(after.find("Z2.0000"), std::string::npos);

    // A row without a dialog yet is refused without one.
    EXPECT_EQ(frame->EditOp(2), QuorlaneCorvane::kNoDialog);
    EXPECT_EQ(frame->EditOp(9), JobList::kNoRow);
}

TEST_F(FrameCommands, SaveGcodeNeedsAJobAndReportsWhereItSaved)
{
    AnswerFileDialogs({});
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Error Saving Gcode");
    EXPECT_TRUE(fileRequests.empty());
    EXPECT_FALSE(frame->GcodeSaved());

    OpenFiveRowJob();
    const fs::path tap = Documents() / "Gcode" / "part.tap";
    AnswerFileDialogs({wxString(tap.string()), wxString()});
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    EXPECT_EQ(boxes.Shown().back().message, "Saved :" + tap.string());
    EXPECT_EQ(boxes.Shown().back().caption, "File saved...");
    EXPECT_EQ(FileBytes(tap.string()), ProgramListing(frame->Jobs().BuildProgramText()) + "\r\n");
    EXPECT_TRUE(frame->GcodeSaved());
    EXPECT_EQ(fileRequests[0].wildcard, "Gcode files (*.tap)|*.tap");
    EXPECT_EQ(fileRequests[0].folder, (Documents() / "Gcode").string());

    // Cancelled: the error box names the file as it was; the dialog proposed it.
    Command(FrameId::SaveGcodeButton, wxEVT_BUTTON);
    EXPECT_EQ(fileRequests[1].name, "part.tap");
    EXPECT_EQ(boxes.Shown().back().message, "Unable to Save :" + tap.string());
    EXPECT_EQ(boxes.Shown().back().caption, "File ERROR...");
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
    EXPECT_EQ(FileBytes(copy.string()), FileBytes(JobPath().string()));
    EXPECT_EQ(frame->jobFileText->GetValue(), copy.string());
    EXPECT_TRUE(frame->JobSaved());

    Command(FrameId::SaveJobButton, wxEVT_BUTTON);  // to the file shown: no dialog
    EXPECT_EQ(fileRequests.size(), 1u);

    AnswerFileDialogs({wxString()});  // cancelled
    Command(FrameId::MenuSaveJobAs);
    EXPECT_EQ(boxes.Shown().back().message, "File was not saved");

    frame->ClearJob();
    AnswerFileDialogs({wxString(copy.string())});
    Command(FrameId::LoadJobButton, wxEVT_BUTTON);
    EXPECT_EQ(fileRequests.back().style, wxFD_OPEN);
    EXPECT_EQ(frame->Jobs().Count(), 5);
    EXPECT_EQ(frame->jobFileText->GetValue(), copy.string());
}

TEST_F(FrameCommands, ConfigAndHelpCommandsOpenTheirDialogs)
{
    OpenFiveRowJob();
    // Machine limits: Cancel writes nothing; OK goes to the frame, the settings and the job.
    WhenModalOpens([](wxDialog& dialog) {
        auto& limits = dynamic_cast<MachineSettings&>(dialog);
        EXPECT_EQ(limits.maxRpmText->GetValue(), "4500.0");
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
    EXPECT_EQ(frame->Settings()->Read("/MachineSettings/MaxRPM"), "3000.6");
    EXPECT_EQ(frame->Settings()->Read("/MachineSettings/MaxFeed"), "80.00");
    EXPECT_EQ(frame->Jobs().CurrentJob()->MaxRPM, 3000.55);
    EXPECT_EQ(frame->Jobs().CurrentJob()->MaxFeed, 80);

    WhenModalOpens([](wxDialog& dialog) {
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
        EXPECT_EQ(listing.listingText->GetValue().utf8_string(), ProgramListing(frame->Jobs().BuildProgramText()));
        Press(dialog, wxID_OK);
    });
    Command(FrameId::ShowGcodeButton, wxEVT_BUTTON);

    // Both Help commands open the book's contents through the application's help seam.
    std::vector<std::string> topics;
    const DialogHelp::Handler app = DialogHelp::SetHandler([&](const std::string& t) { topics.push_back(t); });
    EXPECT_TRUE(app) << "the application installed no help handler";
    Command(FrameId::MenuHelpContents);
    Command(FrameId::HelpButton, wxEVT_BUTTON);
    DialogHelp::SetHandler(app);
    EXPECT_EQ(topics, (std::vector<std::string>{"contents.htm", "contents.htm"}));
    toolkit->Yield();
}

}  // namespace
