// Preview of a 200,000-line program: the generation worker runs it through the mill into
// display records, then the vertex-array builder turns the records into what the canvases
// draw. Reports the time of each pass and the peak resident memory of the process.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/toolpath/ToolPath.h"
#include "core/toolpath/ToolPathArrays.h"
#include "core/tvApi.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

namespace {

constexpr int kInstance = 0;
constexpr int kLines = 200000;

// Rapids, feeds and clockwise half circles in turn, marching along Y.
std::string MakeProgram()
{
    std::string program = "G90 G17 G21 F500\n";
    for (int i = 1; i < kLines; ++i) {
        const double y = i * 0.01;
        const std::string ys = std::to_string(y);
        switch (i % 3) {
        case 0: program += "G0 X0 Y" + ys + " Z1\n"; break;
        case 1: program += "G1 X50 Y" + ys + " Z-1\n"; break;
        default: program += "G2 X50 Y" + std::to_string(y + 10.0) + " I0 J5\n"; break;
        }
    }
    return program;
}

double PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

void BM_PreviewGeneration(benchmark::State& state)
{
    char home[] = "/tmp/devizev-bench-XXXXXX";
    if (!mkdtemp(home)) {
        state.SkipWithError("no temporary home");
        return;
    }
    setenv("HOME", home, 1);
    if (tvCntlInit((std::string(home) + "/Qls").c_str(), kInstance) != kInstance) {
        state.SkipWithError("controller did not start");
        return;
    }
    ToolPath* path = ControllerTable::Find(kInstance)->GetToolPath();
    const std::string program = MakeProgram();
    ToolPathArraySettings settings;
    settings.container_line_counts = {kLines};

    int records = 0;
    std::size_t vertices = 0;
    for (auto _ : state) {
        tvCntlLoadGcodeString(kInstance, program.c_str());
        tvToolPathGenerate(kInstance);
        path->WaitForGeneration();
        records = path->GetRecordCount();
        const ToolPathDisplayRecord* first = path->GetExecutionRecord(0);
        if (!first) {
            state.SkipWithError("no display records");
            break;
        }
        ToolPathArrays arrays;
        ToolPathArrayBuilder(settings).Build(std::span(first, static_cast<std::size_t>(records)), arrays);
        vertices = arrays.vertices.size();
        benchmark::DoNotOptimize(arrays.vertices.data());
    }
    state.counters["records"] = records;
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["peak_rss_kB"] = PeakResidentKilobytes();
    state.SetItemsProcessed(state.iterations() * kLines);
    tvCntlCleanup(kInstance);
    std::filesystem::remove_all(home);
}

}  // namespace

BENCHMARK(BM_PreviewGeneration)->Unit(benchmark::kMillisecond)->Iterations(3);
