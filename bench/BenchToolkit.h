#pragma once
// The toolkit started without the application, for the benchmarks that draw into windows of
// their own. Needs a display (xvfb-run).
#include <glib.h>
#include <wx/app.h>
#include <wx/utils.h>

namespace BenchToolkit {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Lets GTK give the windows their sizes (its layout runs in the main loop's iterations).
inline void Settle(int rounds = 10, int pauseMs = 5)
{
    for (int i = 0; i < rounds; ++i) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        wxMilliSleep(pauseMs);
    }
}

}  // namespace BenchToolkit
