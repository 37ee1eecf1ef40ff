// Regenerating a job in the shell: every change that involves a tool validates and rewrites
// the whole list, then joins the program the preview is handed.
#include "app/JobList.h"
#include "bench/BenchJobs.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The benchmark job of that many operations.
JobList MakeJob(int operations)
{
    JobList jobs;
    for (const std::string& line : BenchJobs::JobLines(operations)) jobs.Append(CreateOperationFromJobLine(line));
    return jobs;
}

void BM_RegenerateAll(benchmark::State& state)
{
    JobList jobs = MakeJob(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        jobs.RegenerateAll();
        benchmark::DoNotOptimize(jobs.BuildProgramText());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegenerateAll)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// What an edit of an ordinary operation near the end of the list rewrites.
void BM_GenerateOne(benchmark::State& state)
{
    JobList jobs = MakeJob(100);
    jobs.RegenerateAll();
    for (auto _ : state) {
        jobs.GenerateAt(jobs.Count() - 2);
        benchmark::DoNotOptimize(jobs.BuildProgramText());
    }
}
BENCHMARK(BM_GenerateOne)->Unit(benchmark::kMicrosecond);

}  // namespace
