/*
 * Runs wxWidgets without its main loop: the constructor does the start-up and OnInit, events are
 * handled when a test calls Yield, and the destructor shuts the toolkit down.
 */
#include "tests/support/WxApp.h"

#include <wx/init.h>

#include <stdexcept>

namespace {
class TestApplication : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

WxTestApp::WxTestApp() : WxTestApp(new TestApplication) {}

WxTestApp::WxTestApp(wxApp* application)
{
    // Must come before wxEntryStart, which would otherwise create an application object of its
    // own.
    wxApp::SetInstance(application);
    int argc = 1;
    static char name[] = "devizev-tests";
    char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        throw std::runtime_error("cannot start the toolkit (is a display available?)");
}

WxTestApp::~WxTestApp()
{
    // Has to precede wxEntryCleanup, which deletes the application object.
    wxTheApp->OnExit();
    wxEntryCleanup();
}

void WxTestApp::Yield()
{
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

void ToolkitEnvironment::SetUp()
{
    app = std::make_unique<WxTestApp>();
    if (!name.empty()) wxTheApp->SetAppName(name);
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
            // ADD_FAILURE is not fatal: the test is marked failed but runs on.
            ADD_FAILURE() << "toolkit assertion " << cond << " in " << func << " (" << file << ":" << line
                          << "): " << msg;
        });
}
