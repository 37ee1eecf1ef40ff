#pragma once
// The application started as the program starts it, in a temporary home, with its message
// boxes answered by the test.
#include "app/DevIzevApp.h"
#include "app/JobFile.h"
#include "app/QuorlaneCorvane.h"
#include "tests/app/JobFixture.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TempHome.h"
#include "tests/support/WxApp.h"

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/log.h>
#include <wx/weakref.h>

#include <filesystem>
#include <functional>
#include <memory>

class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        app = new DevIzevApp(DEVIZEV_RESOURCES_DIR);
        toolkit = std::make_unique<WxTestApp>(app);
        delete wxLog::SetActiveTarget(new wxLogStderr);  // no modal log windows in a test
        frame = app->Frame();
        ASSERT_NE(frame, nullptr);
        toolkit->Yield();
    }

    void TearDown() override
    {
        if (frame) {
            boxes.Queue(wxYES);
            frame->Close();
        }
        if (toolkit) toolkit->Yield();
        toolkit.reset();
    }

    std::filesystem::path Documents() const { return home.Path() / "QLS_Mill"; }
    std::filesystem::path JobPath() const { return Documents() / "Jobs" / "part.job"; }

    // The five rows of the job fixture, written to JobPath and opened; the job settings row
    // as the edit leaves it.
    void OpenFiveRowJob(const std::function<void(Operation& jobSettings)>& edit = {})
    {
        JobList saved;
        JobFixture::AppendFiveRows(saved);
        if (edit) edit(*saved.FindOp(0));
        std::string message;
        ASSERT_TRUE(JobFile::Write(JobPath().string(), saved.JobLines(), message));
        ASSERT_TRUE(frame->LoadJob(JobPath().string()));
    }

    template <class Control>
    Control* Find(int id)
    {
        return dynamic_cast<Control*>(wxWindow::FindWindowById(id, frame));
    }

    // Sends the frame the command of a menu item (or, with wxEVT_BUTTON, of a button), as
    // choosing it does.
    void Command(int id, wxEventType type = wxEVT_MENU)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    TempHome home;
    MessageBoxAnswerer boxes;
    DevIzevApp* app = nullptr;
    std::unique_ptr<WxTestApp> toolkit;
    wxWeakRef<QuorlaneCorvane> frame;
};

