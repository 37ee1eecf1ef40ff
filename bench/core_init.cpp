// Time and memory of bringing a controller up: tvCntlInit followed by tvCntlCleanup on a
// profile in a temporary folder.
#include "core/tvApi.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A profile inside a fresh temporary folder, removed afterwards.
class TempProfile {
public:
    TempProfile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "devizev-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
    }
    ~TempProfile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Base() const { return (folder / "Qls").string(); }

private:
    std::filesystem::path folder;
};

void InitAndCleanup(benchmark::State& state)
{
    TempProfile profile;
    const std::string base = profile.Base();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tvCntlInit(base.c_str(), 0));
        tvCntlCleanup(0);
    }
}
BENCHMARK(InitAndCleanup)->Unit(benchmark::kMicrosecond);

// The heap a live controller holds, reported as a counter.
void InitHeldMemory(benchmark::State& state)
{
    TempProfile profile;
    const std::string base = profile.Base();
    double held = 0.0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        benchmark::DoNotOptimize(tvCntlInit(base.c_str(), 0));
        held = double(mallinfo2().uordblks - before);
        state.PauseTiming();
        tvCntlCleanup(0);
        state.ResumeTiming();
    }
    state.counters["heap_bytes"] = held;
}
BENCHMARK(InitHeldMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
