// Large programs through the exported functions, beside rs274 -g on the same file.
//
// BM_GenerationAgainstRs274: a 1,000,000-line program of G0, G1, G2 and G3 moves (44 % arcs)
// is loaded as a program text, generated to 100 % and every record read; the processor time of
// the whole process (user and system, every thread) is set against rs274's on the same file.
// "ratio" is ours over rs274's: the goal is at most 0.25.
//
// BM_PreviewPeakMemory/<lines>: the whole preview in a child process of its own: load, generate,
// then a tool-path window under the toolkit draws the path (records, vertex arrays and buffer
// object). "bytes_per_line" is the child's peak resident memory (VmHWM) beyond what it held once
// the program's text was made, over the program's lines; the text itself is held once, by the
// core once the caller's copy is gone. "first_frame_s" is the time from the load to the first
// frame that shows the path. Run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1.
#include "bench/BenchRs274.h"
#include "bench/BenchToolkit.h"
#include "common/Numbers.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/toolpath/ToolPath.h"
#include "core/tvApi.h"
// The reference harness of the differential tests, and its temporary folders.
#include "tests/core/interp/Rs274Reference.cpp"
#include "tests/support/TempDir.cpp"
#include "tests/support/TempHome.cpp"

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kInstance = 0;
constexpr int kMillion = 1000000;

// Cells of nine lines wandering over a 100 x 50 grid: a rapid in, a plunge, a feed, two half
// circles there and back, a step, two more half circles and a retract; four lines in nine arc.
std::string MakeProgram(int lines)
{
    std::string program = "G21 G90 G17 F500\n";
    program.reserve(static_cast<std::size_t>(lines) * 24);
    int written = 1;
    for (int cell = 0; written < lines - 1; ++cell) {
        const double x = (cell % 100) * 12.0;
        const double y = (cell / 100 % 50) * 8.0;
        const std::string x0 = Numbers::Fixed(x, 1), x5 = Numbers::Fixed(x + 5, 1), x10 = Numbers::Fixed(x + 10, 1);
        const std::string y0 = Numbers::Fixed(y, 1), y3 = Numbers::Fixed(y + 3, 1);
        const std::string cellLines[] = {
            "G0 X" + x0 + " Y" + y0 + " Z1", "G1 Z-1",           "G1 X" + x5,
            "G2 X" + x10 + " I2.5 J0",       "G3 X" + x5 + " I-2.5 J0", "G1 Y" + y3,
            "G2 X" + x10 + " I2.5 J0",       "G3 X" + x5 + " I-2.5 J0", "G0 Z1",
        };
        for (const std::string& line : cellLines) {
            if (written == lines - 1) break;
            program += line + "\n";
            ++written;
        }
    }
    return program + "M2\n";
}

double ProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A figure of this process's /proc status in bytes: "VmHWM:" the peak resident memory, "VmRSS:"
// the resident memory now.
double StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) * 1024.0;
    return 0;
}

// Starts the peak anew from the resident memory now (a forked child inherits its parent's).
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

bool WaitGenerated()
{
    ControllerTable::Find(kInstance)->GetToolPath()->WaitForGeneration();
    double percent = 0;
    return tvToolPathGeneratedPercent(kInstance, &percent) == 0 && percent >= 100;
}

// Reads every record through the exported reader; the number read.
int ReadEveryRecord()
{
    int count = 0;
    void* record = nullptr;
    int size = 0;
    while (tvToolPathGetExecution(kInstance, count, &record, &size) == 0 && record) {
        benchmark::DoNotOptimize(static_cast<const char*>(record)[0]);
        ++count;
    }
    return count;
}

void BM_GenerationAgainstRs274(benchmark::State& bench)
{
    const TempHome home;
    const TempDir folder;
    const std::string program = MakeProgram(kMillion);
    const std::string programFile = folder.Write("program.ngc", program);
    if (tvCntlInit((home.Path() / "Qls").c_str(), kInstance) != kInstance) {
        bench.SkipWithError("the controller did not start");
        return;
    }
    const std::string rs274 = BenchRs274::Find(bench);

    double ours = 0, reference = 0;
    int records = 0;
    for (auto _ : bench) {
        const double start = ProcessSeconds();
        if (tvCntlLoadGcodeString(kInstance, program.c_str()) != 0 || tvToolPathGenerate(kInstance) != 0 ||
            !WaitGenerated()) {
            bench.SkipWithError("the program was not generated");
            break;
        }
        records = ReadEveryRecord();
        const double seconds = ProcessSeconds() - start;
        bench.SetIterationTime(seconds);
        ours += seconds;
        if (!BenchRs274::AddSeconds(bench, rs274, folder.Path(), programFile, reference)) break;
    }
    tvCntlCleanup(kInstance);
    const double runs = double(bench.iterations());
    bench.counters["records"] = records;
    bench.counters["ours_s"] = ours / runs;
    if (reference > 0) {
        bench.counters["rs274_s"] = reference / runs;
        bench.counters["ratio"] = ours / reference;
    }
}
BENCHMARK(BM_GenerationAgainstRs274)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// What the child reports to its parent.
struct PreviewFigures {
    double bytes_per_line = -1;
    double first_frame_s = -1;
    double vertices = 0;
};

// The child's whole preview; the figures stay at -1 where it failed.
PreviewFigures MeasurePreview(int lines)
{
    PreviewFigures figures;
    const TempHome home;
    wxApp::SetInstance(new BenchToolkit::BenchApp);
    int argc = 1;
    char name[] = "bench_preview_scale";
    char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return figures;
    if (tvCntlInit((home.Path() / "Qls").c_str(), kInstance) != kInstance) return figures;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(700, 700));
    auto* host = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(600, 600));
    frame->Show();
    BenchToolkit::Settle();
    tvToolPathCreate(kInstance, host->GetId());
    BenchToolkit::Settle();
    tvToolPathUpdate(kInstance, host->GetId());

    std::string program = MakeProgram(lines);
    ResetPeak();
    const double baseline = StatusBytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    tvCntlLoadGcodeString(kInstance, program.c_str());
    std::string().swap(program);  // from here on the core holds the only copy of the text
    tvToolPathGenerate(kInstance);
    ToolPath& path = *ControllerTable::Find(kInstance)->GetToolPath();
    const auto giveUp = start + std::chrono::seconds(300);
    while (std::chrono::steady_clock::now() < giveUp) {
        tvToolPathUpdate(kInstance, host->GetId());
        if (!path.IsGenerating() && path.GetRenderData().vertex_count > 0) break;
        BenchToolkit::Settle(1, 1);
    }
    if (path.GetRenderData().vertex_count > 0) {
        figures.first_frame_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        figures.vertices = path.GetRenderData().vertex_count;
        figures.bytes_per_line = (StatusBytes("VmHWM:") - baseline) / lines;
    }
    tvCntlCleanup(kInstance);
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return figures;
}

void BM_PreviewPeakMemory(benchmark::State& bench)
{
    const int lines = static_cast<int>(bench.range(0));
    PreviewFigures figures;
    for (auto _ : bench) {
        int channel[2];
        if (pipe(channel) != 0) {
            bench.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            const PreviewFigures measured = MeasurePreview(lines);
            const ssize_t written = write(channel[1], &measured, sizeof measured);
            _exit(written == sizeof measured ? 0 : 1);
        }
        close(channel[1]);
        const ssize_t got = child > 0 ? read(channel[0], &figures, sizeof figures) : -1;
        close(channel[0]);
        if (child > 0) waitpid(child, nullptr, 0);
        if (got != sizeof figures || figures.bytes_per_line < 0) {
            bench.SkipWithError("the child drew no path (is a display available?)");
            return;
        }
        bench.SetIterationTime(figures.first_frame_s);
    }
    bench.counters["bytes_per_line"] = figures.bytes_per_line;
    bench.counters["first_frame_s"] = figures.first_frame_s;
    bench.counters["vertices"] = figures.vertices;
}
BENCHMARK(BM_PreviewPeakMemory)
    ->Arg(200000)
    ->Arg(kMillion)
    ->Arg(2 * kMillion)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
