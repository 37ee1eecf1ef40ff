// The preview of the running application with large jobs: opening a job of 100 or 1000
// operations until its toolpath is drawn, and the longest time the GUI thread is kept from
// its events while the application idles with such a job shown. Run under
// xvfb-run with LIBGL_ALWAYS_SOFTWARE=1: Mesa's software renderer draws on the GUI thread.
#include "app/JobFile.h"
#include "bench/BenchJobs.h"
#include "bench/BenchShell.h"
#include "common/MessageBox.h"
#include "core/tvApi.h"

#include <benchmark/benchmark.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGiveUp = std::chrono::seconds(120);

// The core has generated the program and the preview has drawn it (or given up on it).
bool PreviewSettled()
{
    int generating = 1;
    double percent = 0;
    return tvToolPathGetGenerating(0, &generating) == 0 && generating == 0 &&
           tvToolPathGeneratedPercent(0, &percent) == 0 && percent >= 100;
}

// Runs the main loop, idling a millisecond between rounds, until the preview has settled.
bool WaitUntilDrawn()
{
    const auto start = Clock::now();
    while (!PreviewSettled()) {
        if (Clock::now() - start > kGiveUp) return false;
        BenchShell::RunMainLoopOnce();
        wxMilliSleep(1);
    }
    return true;
}

// The shell started in a fresh home with a job file of the given size beside it; the save
// question of a replaced job is answered No.
class PreviewBench {
public:
    explicit PreviewBench(int operations)
        : home(BenchShell::MakeHome()),
          previous(MessageBox::SetHandler([](const std::string&, const std::string&, int) { return wxNO; }))
    {
        jobPath = home + "/bench.job";
        std::string message;
        if (home.empty() || !JobFile::Write(jobPath, BenchJobs::JobLines(operations), message)) return;
        frame = BenchShell::Start();
        // A few timer ticks: the preview's canvas has its context and has drawn the empty job.
        for (int i = 0; i < 10 && frame; ++i) {
            BenchShell::RunMainLoopOnce();
            wxMilliSleep(50);
        }
    }
    ~PreviewBench()
    {
        if (frame) BenchShell::Stop(frame, home);
        MessageBox::SetHandler(previous);
    }

    std::string home;
    std::string jobPath;
    QuorlaneCorvane* frame = nullptr;

private:
    MessageBox::Handler previous;
};

void BM_OpenJobUntilDrawn(benchmark::State& state)
{
    PreviewBench bench(static_cast<int>(state.range(0)));
    if (!bench.frame) {
        state.SkipWithError("the application did not start (is a display available?)");
        return;
    }
    for (auto _ : state) {
        if (!bench.frame->LoadJob(bench.jobPath) || !WaitUntilDrawn()) {
            state.SkipWithError("the job was not drawn");
            return;
        }
    }
}
BENCHMARK(BM_OpenJobUntilDrawn)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The longest single round of the main loop over two seconds of idling with a job of that
// many operations shown, in milliseconds.
void BM_IdleStall(benchmark::State& state)
{
    PreviewBench bench(static_cast<int>(state.range(0)));
    if (!bench.frame || !bench.frame->LoadJob(bench.jobPath) || !WaitUntilDrawn()) {
        state.SkipWithError("the job was not drawn");
        return;
    }
    double longest = 0;
    for (auto _ : state) {
        const auto end = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < end) {
            const auto start = Clock::now();
            BenchShell::RunMainLoopOnce();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            wxMilliSleep(1);
        }
    }
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_IdleStall)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
