// Starting the application as the program does, up to its first frame on the screen: the
// toolkit, first-run set-up in a fresh home, the settings, the main frame, the core and its
// preview window, and the main loop until the frame is shown and the preview has drawn once.
// Needs a display (xvfb-run).
#include "app/DevIzevApp.h"
#include "app/FrameIds.h"
#include "app/QuorlaneCorvane.h"
#include "core/tvApi.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs the main loop's pending work once, as the program's loop would between events.
void RunMainLoopOnce()
{
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

void BM_StartToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        char home[] = "/tmp/devizev-bench-XXXXXX";
        if (!mkdtemp(home)) {
            state.SkipWithError("no temporary home");
            return;
        }
        setenv("HOME", home, 1);
        setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
        state.ResumeTiming();

        wxApp::SetInstance(new DevIzevApp(DEVIZEV_RESOURCES_DIR));
        int argc = 1;
        char name[] = "bench_app_start";
        char* argv[] = {name, nullptr};
        if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
            state.SkipWithError("the application did not start (is a display available?)");
            return;
        }
        QuorlaneCorvane* frame = static_cast<DevIzevApp*>(wxTheApp)->Frame();
        // Mapped on the screen, then the preview timer's call: its first binds the canvas's
        // context, the second draws.
        while (!gtk_widget_get_mapped(frame->GetHandle())) RunMainLoopOnce();
        for (int call = 0; call < 2; ++call) tvToolPathUpdate(0, FrameId::PreviewPanel);
        RunMainLoopOnce();

        state.PauseTiming();
        frame->Destroy();  // no question asked: nothing was changed
        RunMainLoopOnce();
        wxTheApp->OnExit();
        wxEntryCleanup();
        std::filesystem::remove_all(home);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
