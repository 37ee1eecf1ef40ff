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
    wxApp::SetInstance(application);
    int argc = 1;
    static char name[] = "devizev-tests";
    char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        throw std::runtime_error("cannot start the toolkit (is a display available?)");
}

WxTestApp::~WxTestApp()
{
    wxTheApp->OnExit();
    wxEntryCleanup();
}

void WxTestApp::Yield()
{
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}
