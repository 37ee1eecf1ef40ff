// Starting the application as the program does, up to its first frame on the screen: the
// toolkit, first-run set-up in a fresh home, the settings, the main frame, the core and its
// preview window, and the main loop until the frame is shown and the preview has drawn once.
// Needs a display (xvfb-run).
#include "app/FrameIds.h"
#include "bench/BenchShell.h"
#include "core/tvApi.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StartToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::string home = BenchShell::MakeHome();
        if (home.empty()) {
            state.SkipWithError("no temporary home");
            return;
        }
        state.ResumeTiming();

        QuorlaneCorvane* frame = BenchShell::Start();
        if (!frame) {
            state.SkipWithError("the application did not start (is a display available?)");
            return;
        }
        // The preview timer's call: its first binds the canvas's context, the second draws.
        for (int call = 0; call < 2; ++call) tvToolPathUpdate(0, FrameId::PreviewPanel);
        BenchShell::RunMainLoopOnce();

        state.PauseTiming();
        BenchShell::Stop(frame, home);  // no question asked: nothing was changed
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
