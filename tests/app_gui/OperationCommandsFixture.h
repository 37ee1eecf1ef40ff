#pragma once
// The operation commands' tests: the shell with a job opened from a file, and a command run with
// the dialog it opens answered inside the dialog's modal run.
#include "app/JobFile.h"
#include "tests/app/JobFixture.h"
#include "tests/app_gui/ShellFixture.h"
#include "tests/support/DialogDriver.h"

#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

class OperationCommands : public ShellTest {
protected:
    // A job of its settings and one tool, opened as a job file.
    void OpenJobWithTool()
    {
        JobList saved;
        saved.Append(std::make_unique<opJobSettings>(JobFixture::Job()));
        saved.Append(std::make_unique<opTool>(JobFixture::Tool(1, 10)));
        Open(saved);
    }

    void OpenFiveRowJob()
    {
        JobList saved;
        JobFixture::AppendFiveRows(saved);
        Open(saved);
    }

    void Open(const JobList& saved)
    {
        const std::string path = (Documents() / "Jobs" / "part.job").string();
        std::string message;
        ASSERT_TRUE(JobFile::Write(path, saved.JobLines(), message)) << message;
        ASSERT_TRUE(frame->LoadJob(path));
    }

    Operation& Last() { return *frame->Jobs().FindOp(frame->Jobs().Count() - 1); }

    // The settings file as it is on disk.
    std::string SettingsOnDisk() const { return JobFixture::FileBytes(app->Folders().SettingsFile()); }

    // The actions on a dialog, which must be of type D.
    template <class D>
    static std::function<void(wxDialog&)> On(std::function<void(D&)> actions)
    {
        return [actions](wxDialog& dialog) {
            auto* d = dynamic_cast<D*>(&dialog);
            ASSERT_NE(d, nullptr) << "opened: " << dialog.GetTitle();
            actions(*d);
        };
    }

    // The next modal dialog, which must be of type D, is answered by the actions.
    template <class D>
    static void Answer(std::function<void(D&)> actions)
    {
        WhenModalOpens(On<D>(std::move(actions)));
    }

    // Runs the command with the dialog it opens answered by the actions.
    void WithDialog(int id, wxEventType type, std::function<void(wxDialog&)> actions)
    {
        WhenModalOpens(actions);
        Command(id, type);
        toolkit->Yield();
    }

    template <class D>
    void WithDialog(int id, wxEventType type, std::function<void(D&)> actions)
    {
        WithDialog(id, type, On<D>(std::move(actions)));
    }

    static void Type(wxTextCtrl* field, const char* text) { field->SetValue(text); }
};
