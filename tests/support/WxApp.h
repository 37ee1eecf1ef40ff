#pragma once
// A wxWidgets application for tests that need the toolkit: construct one per test (or per
// suite) before creating windows; GUI tests run under xvfb-run.
#include <wx/app.h>

class WxTestApp {
public:
    WxTestApp();
    // Starts the toolkit with the given application (owned by the toolkit from here on); its
    // OnInit runs as the program's would.
    explicit WxTestApp(wxApp* application);
    ~WxTestApp();
    WxTestApp(const WxTestApp&) = delete;
    WxTestApp& operator=(const WxTestApp&) = delete;

    // Runs pending events until none is left.
    void Yield();
};
