// A 200,000-line program of G0, G1 and G2 moves made into display records, the way a preview
// generation makes them: the mill interpreter executes each line, the canonical runner runs
// its commands in display mode and the toolpath recorder writes every motion to the display
// file. The same program then goes through rs274 -g, an independent RS274NGC interpreter
// printing its canonical calls. Both sides are timed in processor time (user and system, so a
// loaded machine does not tilt the comparison); the counter "ratio" is ours over rs274's
// (below 1 is faster). Without rs274 (Debian package linuxcnc-uspace) only our side is timed.
#include "bench/BenchRs274.h"
#include "common/Numbers.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/program/GcodeString.h"
#include "core/toolpath/ToolPath.h"
#include "core/interp/Canon.h"
#include "core/interp/MillInterpreter.h"
#include "core/tvApi.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 200000;

// Squares of a rapid in, a plunge, a feed and a clockwise half circle, wandering over a grid.
std::vector<std::string> GenerateProgram()
{
    std::vector<std::string> lines{"G21 G90 G17 F500"};
    for (int i = 0; lines.size() + 1 < kLines; ++i) {
        const int square = i / 4;
        const double left = (square % 200) * 0.5;
        const std::string x = Numbers::Fixed(left, 1), y = Numbers::Fixed((square / 200 % 200) * 0.25, 2);
        const std::string x5 = Numbers::Fixed(left + 5, 1), x10 = Numbers::Fixed(left + 10, 1);
        switch (i % 4) {
        case 0: lines.push_back("G0 X" + x + " Y" + y + " Z1"); break;
        case 1: lines.push_back("G1 Z-1"); break;
        case 2: lines.push_back("G1 X" + x5 + " Y" + y); break;
        default: lines.push_back("G2 X" + x10 + " Y" + y + " I2.5 J0"); break;
        }
    }
    lines.push_back("M2");
    return lines;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Our generation: interpreter and display runner on instance 0, records into its display file;
// the processor time it took, or -1 when a line failed.
double GenerateDisplayRecords(const std::vector<std::string>& program, int& records)
{
    Controller& controller = *ControllerTable::Find(0);
    MachineState& state = controller.CurrentState();
    GcodeString source{&controller};
    Canon canon{&controller, &state};
    MillInterpreter interp{&canon, &source, &state};
    interp.init_modal_state(210, 10.0, 0, 0, 0);
    ToolPath& recorder = *controller.GetToolPath();

    const double start = ThreadSeconds();
    recorder.BeginGeneration();
    for (int line = 0; line < int(program.size()); ++line) {
        const int result = interp.rs274ngc_execute(program[std::size_t(line)].c_str(), line, false, 0);
        if (!IsLineResultSuccess(result)) return -1;
        controller.RunCanon(&canon, controller.GetTrajectoryControl(), true, &line, &state, -1, nullptr);
        if (result == 1) break;
    }
    records = recorder.GetRecordCount();
    return ThreadSeconds() - start;
}

void BM_DisplayRecordsAgainstRs274(benchmark::State& bench)
{
    const TempHome home;  // the display file goes to the user data folder
    const TempDir folder;
    const std::vector<std::string> program = GenerateProgram();
    std::string text;
    for (const std::string& line : program) text += line + "\n";
    const std::string programFile = folder.Write("program.ngc", text);
    if (tvCntlInit((home.Path() / "Qls").c_str(), 0) != 0) {
        bench.SkipWithError("the controller did not start");
        return;
    }
    const std::string rs274 = BenchRs274::Find(bench);

    double ours = 0, reference = 0;
    int records = 0;
    for (auto _ : bench) {
        const double seconds = GenerateDisplayRecords(program, records);
        if (seconds < 0) {
            bench.SkipWithError("a line of the program failed");
            break;
        }
        bench.SetIterationTime(seconds);
        ours += seconds;
        if (!BenchRs274::AddSeconds(bench, rs274, folder.Path(), programFile, reference)) break;
    }
    tvCntlCleanup(0);
    bench.counters["records"] = records;
    bench.counters["lines_per_s"] = benchmark::Counter(double(program.size()) * double(bench.iterations()) / ours);
    if (reference > 0) {
        bench.counters["rs274_ms"] = reference * 1000 / double(bench.iterations());
        bench.counters["ratio"] = ours / reference;
    }
}
BENCHMARK(BM_DisplayRecordsAgainstRs274)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
