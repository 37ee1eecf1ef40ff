#pragma once
// The application started as the program starts it, in a fresh temporary home, for the
// benchmarks that time it on the screen. Needs a display (xvfb-run).
#include "app/DevIzevApp.h"
#include "app/QuorlaneCorvane.h"

#include <gtk/gtk.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace BenchShell {

// Runs the main loop's pending work once, as the program's loop would between events; a
// bounded number of rounds, since a GUI thread that cannot keep up always has more.
inline void RunMainLoopOnce()
{
    constexpr int kMostRounds = 100;
    for (int i = 0; i < kMostRounds && wxTheApp->Pending(); ++i) wxTheApp->Dispatch();
    for (int i = 0; i < kMostRounds && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

// Points HOME and the configuration folder at a new temporary folder; empty when none could
// be made.
inline std::string MakeHome()
{
    char home[] = "/tmp/devizev-bench-XXXXXX";
    if (!mkdtemp(home)) return {};
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    return home;
}

// Starts the toolkit with the application and waits until its frame is mapped on the screen;
// null when the application did not start.
inline QuorlaneCorvane* Start()
{
    wxApp::SetInstance(new DevIzevApp(DEVIZEV_RESOURCES_DIR));
    int argc = 1;
    char name[] = "devizev-bench";
    char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return nullptr;
    QuorlaneCorvane* frame = static_cast<DevIzevApp*>(wxTheApp)->Frame();
    while (!gtk_widget_get_mapped(frame->GetHandle())) RunMainLoopOnce();
    return frame;
}

// Destroys the frame without a question, ends the toolkit and removes the home.
inline void Stop(QuorlaneCorvane* frame, const std::string& home)
{
    frame->Destroy();
    RunMainLoopOnce();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::filesystem::remove_all(home);
}

}  // namespace BenchShell
