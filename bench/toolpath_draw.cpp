// Frames per second of a mill tool-path window drawing a 200,000-move path: the records are
// made directly, the window renders through tvToolPathUpdate. Needs a display (xvfb-run).
#include "bench/BenchToolkit.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/toolpath/ToolPath.h"
#include "core/tvApi.h"

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kInstance = 0;
constexpr int kMoves = 200000;

void BM_ToolPathDraw(benchmark::State& state)
{
    char home[] = "/tmp/devizev-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X's, hence a writable array rather than a pointer to
    // a literal.
    if (!mkdtemp(home)) {
        state.SkipWithError("no temporary home");
        return;
    }
    setenv("HOME", home, 1);
    // The application object must be set before wxEntryStart, which then uses it; the toolkit owns
    // it from here and deletes it during cleanup.
    wxApp::SetInstance(new BenchToolkit::BenchApp);
    int argc = 1;
    char name[] = "bench_toolpath_draw";
    char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        state.SkipWithError("no display");
        return;
    }
    tvCntlInit((std::string(home) + "/Qls").c_str(), kInstance);
    Controller* controller = ControllerTable::Find(kInstance);
    ToolPath* path = controller->GetToolPath();

    // A zig-zag of kMoves feed moves, one program line each.
    std::string program;
    // The text only supplies a line for each move: the moves themselves come from AppendSegment
    // below, where move i carries line number i.
    for (int i = 0; i < kMoves; ++i) program += "G1\n";
    controller->GetStringSource().SetText(program);
    controller->SetCurrentSource(&controller->GetStringSource());
    path->BeginGeneration();
    for (int i = 0; i < kMoves; ++i) {
        controller->CurrentState().line_number = i;
        // Move 0 ends at (0, 0), move 1 at (100, 0.001) and move 199,999 at (100, 199.999), so
        // each move after the first crosses the full width.
        const double x = (i % 2) * 100.0;
        const double y = i * 0.001;
        path->AppendSegment(1, x, y, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 63, 0);
    }
    path->SetPathReady(true);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(700, 700));
    auto* board = new wxPanel(frame);
    auto* host = new wxPanel(board, wxID_ANY, wxPoint(0, 0), wxSize(600, 600));
    frame->Show();
    BenchToolkit::Settle();
    tvToolPathCreate(kInstance, host->GetId());
    BenchToolkit::Settle();
    // These calls run before the timed loop, which keeps the one-off work of the first draws out
    // of the frame rate.
    for (int i = 0; i < 3; ++i) tvToolPathUpdate(kInstance, host->GetId());  // rebuild and first frames

    for (auto _ : state) benchmark::DoNotOptimize(tvToolPathUpdate(kInstance, host->GetId()));
    // A rate counter is divided by the measured seconds, processor time here as real time is not
    // asked for: 50 frames in 2 s give 25.
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
    state.counters["vertices"] = path->GetRenderData().vertex_count;

    // The controller goes first, while the window and toolkit still exist, so path must not be
    // used after this; the home folder is removed last.
    tvCntlCleanup(kInstance);
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::filesystem::remove_all(home);
}

}  // namespace

// With the iteration count fixed, the library makes no trial runs to find one, so the toolkit
// start and the 200,000 records are not repeated for that.
BENCHMARK(BM_ToolPathDraw)->Unit(benchmark::kMillisecond)->Iterations(50);
