// The frame's link to the external controller: the Output Settings command with the post
// button, and Save and Load to Torvo4 against the stand-in controller library.
#include "app/FrameIds.h"
#include "app/OutputSettings.h"
#include "tests/app/ControllerStandIn.h"
#include "tests/app_gui/ShellFixture.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/TempDir.h"

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include <string>

using namespace JobFixture;
namespace fs = std::filesystem;

namespace {

// The program keeps the controller library it loaded for the rest of the run, so every test
// of this program posts to one copy, in one folder.
const fs::path& ControllerCopy()
{
    static const TempDir folder;
    static const fs::path copy = ControllerStandIn::CopyTo(fs::canonical(folder.Path()) / "ctl");
    return copy;
}

class ControllerLink : public ShellTest {
protected:
    // Runs Output Settings: the actions get the dialog, then OK or Cancel ends it.
    void RunOutputSettings(const std::function<void(OutputSettings&)>& actions, int button)
    {
        WhenModalOpens([&](wxDialog& dialog) {
            auto& settings = dynamic_cast<OutputSettings&>(dialog);
            actions(settings);
            Press(dialog, button);
        });
        Command(FrameId::MenuOutputSettings);
    }

    // Types the folder into the picker's field, as the user does.
    static void TypeFolder(OutputSettings& dialog, const fs::path& folder)
    {
        dialog.dirPicker->GetTextCtrl()->SetValue(folder.string());
    }

    std::string SettingsText() { return FileBytes(app->Folders().SettingsFile()); }

    // Sets the controller folder below the stand-in's, opens a job and answers the save
    // dialog with the path (empty: cancelled).
    void PrepareToPost(const wxString& tapPath, const std::function<void(Operation&)>& editJob = {})
    {
        const fs::path profiles = ControllerCopy().parent_path() / "profiles" / "mill";
        fs::create_directories(profiles);
        RunOutputSettings([&](OutputSettings& d) { TypeFolder(d, profiles); }, wxID_OK);
        ASSERT_EQ(frame->ControllerDir(), profiles.string());
        OpenFiveRowJob(editJob);
        frame->SetFileChooser([tapPath](const wxString&, const wxString&, const wxString&, const wxString&, long) {
            return tapPath;
        });
    }

    std::string Post(ControllerStandIn::Controls& controller)
    {
        controller.ClearCalls();
        Command(FrameId::PostButton, wxEVT_BUTTON);
        return controller.Calls();
    }

    fs::path Tap() const { return Documents() / "Gcode" / "part.tap"; }
};

TEST_F(ControllerLink, OutputSettingsOkStoresTheFolderAndShowsThePostButton)
{
    ASSERT_FALSE(frame->postButton->IsShown());
    TempDir controller;
    RunOutputSettings(
        [&](OutputSettings& d) {
            EXPECT_EQ(d.GetPath(), "");
            TypeFolder(d, controller.Path());
            EXPECT_EQ(d.GetPath(), controller.Path().string());
        },
        wxID_OK);
    EXPECT_EQ(frame->ControllerDir(), controller.Path().string());
    EXPECT_TRUE(frame->postButton->IsShown());
    EXPECT_NE(SettingsText().find("[OutpuSettings]\nTorvo4Dir=" + controller.Path().string() + "\n"),
              std::string::npos)
        << SettingsText();

    // The dialog opens on the stored folder; Clear Path and OK store an empty one.
    RunOutputSettings(
        [&](OutputSettings& d) {
            EXPECT_EQ(d.GetPath(), controller.Path().string());
            EXPECT_EQ(d.dirPicker->GetPath(), controller.Path().string());
            Press(d, OutputSettings::ID_CLEAR_PATH);
            EXPECT_EQ(d.dirPicker->GetPath(), "");
        },
        wxID_OK);
    EXPECT_EQ(frame->ControllerDir(), "");
    EXPECT_FALSE(frame->postButton->IsShown());
    EXPECT_NE(SettingsText().find("Torvo4Dir=\n"), std::string::npos) << SettingsText();
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ControllerLink, OutputSettingsCancelChangesNothing)
{
    TempDir first, second;
    RunOutputSettings([&](OutputSettings& d) { TypeFolder(d, first.Path()); }, wxID_OK);
    const std::string stored = SettingsText();
    for (bool clear : {false, true})
        RunOutputSettings(
            [&](OutputSettings& d) {
                if (clear)
                    Press(d, OutputSettings::ID_CLEAR_PATH);
                else
                    TypeFolder(d, second.Path());
            },
            wxID_CANCEL);
    EXPECT_EQ(frame->ControllerDir(), first.Path().string());
    EXPECT_TRUE(frame->postButton->IsShown());
    EXPECT_EQ(SettingsText(), stored);
}

TEST_F(ControllerLink, AnIdleControllerLoadsTheSavedProgram)
{
    PrepareToPost(Tap().string());
    ControllerStandIn::Controls controller(ControllerCopy());
    ASSERT_TRUE(controller.IsOpen());
    controller.AnswerState(0);
    EXPECT_EQ(Post(controller), "close 0\nstate 0\nload 0 " + Tap().string() + "\n");
    EXPECT_EQ(FileBytes(Tap().string()), ProgramListing(frame->Jobs().BuildProgramText()) + "\r\n");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ControllerLink, ABusyControllerGetsNothingAndTheProgramStaysSaved)
{
    PrepareToPost(Tap().string());
    ControllerStandIn::Controls controller(ControllerCopy());
    ASSERT_TRUE(controller.IsOpen());
    // A state other than idle, and a state query that fails.
    const struct {
        int state, result;
    } answers[] = {{2, 0}, {0, -5}};
    for (auto [state, result] : answers) {
        controller.AnswerState(state, result);
        fs::remove(Tap());
        EXPECT_EQ(Post(controller), "close 0\nstate 0\n");
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().message, "Torvo4 is busy and unable to load the file at this time");
        EXPECT_EQ(boxes.Shown().back().caption, "Unable to load to Torvo4");
        EXPECT_TRUE(fs::exists(Tap()));
    }
}

TEST_F(ControllerLink, ACancelledSavePostsNothing)
{
    PrepareToPost(wxString());
    ControllerStandIn::Controls controller(ControllerCopy());
    ASSERT_TRUE(controller.IsOpen());
    controller.AnswerState(0);
    EXPECT_EQ(Post(controller), "close 0\n");  // the controller's program is closed all the same
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(fs::exists(Tap()));
}

TEST_F(ControllerLink, AJobWhoseSettingsAreRefusedPostsNothingAndSaysWhy)
{
    PrepareToPost(Tap().string(), [](Operation& op) { static_cast<JobSetup*>(op.GetData())->MatNum = -1; });
    ControllerStandIn::Controls controller(ControllerCopy());
    ASSERT_TRUE(controller.IsOpen());
    controller.AnswerState(0);
    const size_t before = boxes.Shown().size();  // the refusal on opening
    EXPECT_EQ(Post(controller), "close 0\n");
    ASSERT_EQ(boxes.Shown().size(), before + 1);
    EXPECT_EQ(boxes.Shown().back().message,
              "The Job Settings were refused: You must select a material\rNo program is written without its header");
    EXPECT_EQ(boxes.Shown().back().caption, "Error Saving Gcode");
    EXPECT_FALSE(fs::exists(Tap()));
}

TEST_F(ControllerLink, WithoutAJobThePostSaysOneMustBeStarted)
{
    frame->SetFileChooser([](const wxString&, const wxString&, const wxString&, const wxString&, long) {
        ADD_FAILURE() << "no file dialog without a job";
        return wxString();
    });
    Command(FrameId::PostButton, wxEVT_BUTTON);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Error Saving Gcode");
}

}  // namespace
