// The recorder's tool-path windows: created in host windows, updated from the host's timer,
// and the view, zoom and mouse-click requests that reach them through the exported functions.
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/program/GcodeContainer.h"
#include "core/toolpath/ToolPath.h"
#include "core/toolpath/ToolPathWindow.h"

#include <GL/glew.h>
#include <wx/glcanvas.h>
#include <wx/window.h>

#include <chrono>

namespace {

// How long an update waits for a rebuild of the arrays: a small path is drawn by the update
// that started it, a large one by a later update while the GUI thread goes on.
constexpr auto kArrayBuildWait = std::chrono::milliseconds(20);

// Asks the windows in order until one answers 0; that answer, or the last one (0 with none).
template <typename Ask>
int FirstAnswer(const ToolPathWindowArray& windows, Ask&& ask)
{
    int result = ApiResult::Ok;
    for (const auto& window : windows.windows)
        if ((result = ask(*window)) == ApiResult::Ok) break;
    return result;
}

}  // namespace

std::vector<int> ToolPath::ContainerLineCounts() const
{
    std::vector<int> counts;
    const GcodeContainer* program = controller ? controller->GetCurrentSource() : nullptr;
    if (!program || !program->IsLoaded()) return counts;
    for (int i = 0; i < program->GetContainerCount(); ++i) counts.push_back(program->GetContainerLineCount(i));
    return counts;
}

int ToolPath::CreateToolPathWindow(int hostId)
{
    wxWindow* host = wxWindow::FindWindowById(hostId);
    if (!host) return ApiResult::NoToolPathWindow;
    auto window = std::make_unique<ToolPathWindow>(controller, host, controller ? controller->LockCurrentState()->machine_mode : 0);
    if (!windows.context) {
        auto context = std::make_unique<wxGLContext>(window->GetCanvas());
        if (!context->IsOK()) {
            if (controller) controller->SetLastError("The tool path window has no context!");
            return ApiResult::Refused;
        }
        windows.context = std::move(context);
    }
    window->SetContext(windows.context.get());
    window->MakeContextCurrent();
    windows.windows.push_back(std::move(window));
    return ApiResult::Ok;
}

void ToolPath::FreeArrays()
{
    arrays = {};
    vertex_count = 0;
    buffer_in_use = false;
    buffer_name = 0;  // the buffer object went with the context
    FillRenderData();
}

int ToolPath::DeleteToolPathWindow(int hostId)
{
    auto& list = windows.windows;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->GetParentHandle() != hostId) continue;
        list.erase(it);
        break;
    }
    if (list.empty() && windows.context) {
        qlMutexLocker lock(&mutex);
        FreeArrays();
        windows.context.reset();
    }
    return ApiResult::Ok;
}

void ToolPath::DiscardPath()
{
    path_ready = false;
    ++discards;
    path_discarded = true;
}

void ToolPath::DropPath()
{
    arrays = {};
    vertex_count = 0;
    buffer_in_use = false;  // the buffer object is deleted by the next upload, in a context
    ResetTrail();
    for (const auto& window : windows.windows) window->MarkReset();
}

bool ToolPath::MakeAnyContextCurrent()
{
    for (const auto& window : windows.windows)
        if (window->MakeContextCurrent()) return true;
    return false;
}

int ToolPath::StartArrayBuild()
{
    const std::vector<int> counts = ContainerLineCounts();
    if (counts.empty()) {
        if (controller) controller->SetToolPathGenerating(false);
        return ApiResult::NothingThere;
    }
    path_ready = false;
    // The builder reads the records through a descriptor of its own: the next generation
    // replaces the display file, not the records it reads.
    array_build = std::async(std::launch::async, [settings = ArraySettings(counts), reader = RecordReader()]() mutable {
        return BuildArrays(settings, reader);
    });
    array_build_discards = discards;
    return ApiResult::Ok;
}

int ToolPath::FinishArrayBuild()
{
    std::optional<ToolPathArrays> built = array_build.get();
    if (array_build_discards != discards) return ApiResult::Ok;
    if (controller) controller->SetToolPathGenerating(false);  // the path has arrived, or will not
    if (!built) return ApiResult::NothingThere;
    InstallArrays(std::move(*built));
    for (const auto& window : windows.windows) window->MarkReset();
    return ApiResult::Ok;
}

int ToolPath::UpdateToolPathWindow(int hostId)
{
    if (building) return ApiResult::Ok;
    qlMutexLocker lock(&mutex);
    if (path_discarded.exchange(false)) DropPath();
    // Drawing a path reads the current line, which a running worker moves.
    if (busy && vertex_count > 0) return ApiResult::Ok;
    int result = ApiResult::Ok;
    if (!busy && path_ready && !array_build.valid()) result = StartArrayBuild();
    // The arrays go into the shared context: they wait until a shown canvas can take it.
    if (array_build.valid() && array_build.wait_for(kArrayBuildWait) == std::future_status::ready &&
        MakeAnyContextCurrent())
        result = FinishArrayBuild();
    FillRenderData();
    if (controller) {
        render.instance = controller->GetInstance();
        render.program = controller->GetCurrentSource();
        render.file_running = controller->IsFileRunning();
        render.motion_busy = controller->IsMotionBusy();
    }
    render.follow_mode = follow_mode;
    if (ToolPathWindow* window = windows.Find(hostId)) {
        window->Update(render);
        if (window->TakeReset()) ResetTrail();
    }
    return result;
}

// The view lives in the canvases, on the GUI thread: a running generation does not touch it.
int ToolPath::SetView(int hostId, int view)
{
    ToolPathWindow* window = windows.Find(hostId);
    return window ? window->SetView(view) : ApiResult::NoToolPathWindow;
}

int ToolPath::SetZoom(int hostId, double zoom)
{
    ToolPathWindow* window = windows.Find(hostId);
    return window ? window->SetZoom(zoom) : ApiResult::NoToolPathWindow;
}

int ToolPath::ResetView(int hostId, int view)
{
    ToolPathWindow* window = windows.Find(hostId);
    return window ? window->ResetView(view) : ApiResult::NoToolPathWindow;
}

int ToolPath::SetSignalMouseClicks(bool on)
{
    int result = ApiResult::Ok;
    for (const auto& window : windows.windows) result = window->SetSignalMouseClicks(on);
    return result;
}

int ToolPath::IsSignalMouseClicks(bool& on) const
{
    return FirstAnswer(windows, [&](const ToolPathWindow& window) { return window.IsSignalMouseClicks(on); });
}

int ToolPath::GetLeftMouseDn(double& x, double& y, double& z) const
{
    return FirstAnswer(windows, [&](const ToolPathWindow& window) { return window.GetLeftMouseDn(x, y, z); });
}

int ToolPath::GetLeftMouseUp(double& x, double& y, double& z) const
{
    return FirstAnswer(windows, [&](const ToolPathWindow& window) { return window.GetLeftMouseUp(x, y, z); });
}
