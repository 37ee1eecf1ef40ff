// The recorder's tool-path windows: created in host windows, updated from the host's timer,
// and the view, zoom and mouse-click requests that reach them through the exported functions.
#include "core/ApiResult.h"
#include "core/Controller.h"
#include "core/GcodeContainer.h"
#include "core/ToolPath.h"
#include "core/toolpath/ToolPathWindow.h"

#include <GL/glew.h>
#include <wx/glcanvas.h>
#include <wx/window.h>

namespace {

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

// While the worker writes records or the arrays are rebuilt, the windows keep their old picture.
bool ToolPath::IsDrawingBlocked() const
{
    return building || busy;
}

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

int ToolPath::UpdateToolPathWindow(int hostId)
{
    if (IsDrawingBlocked()) return ApiResult::Ok;
    qlMutexLocker lock(&mutex);
    if (path_ready) {
        // The arrays go into the shared context: wait until a shown canvas can take it.
        bool current = false;
        for (const auto& window : windows.windows)
            if ((current = window->MakeContextCurrent())) break;
        if (!current) return ApiResult::Ok;
        const int built = BuildGLArrays(ContainerLineCounts());
        for (const auto& window : windows.windows) window->MarkReset();
        if (built != ApiResult::Ok) return built;
    }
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
    return ApiResult::Ok;
}

int ToolPath::SetView(int hostId, int view)
{
    if (IsDrawingBlocked()) return ApiResult::Ok;
    qlMutexLocker lock(&mutex);
    ToolPathWindow* window = windows.Find(hostId);
    return window ? window->SetView(view) : ApiResult::NoToolPathWindow;
}

int ToolPath::SetZoom(int hostId, double zoom)
{
    if (IsDrawingBlocked()) return ApiResult::Ok;
    qlMutexLocker lock(&mutex);
    ToolPathWindow* window = windows.Find(hostId);
    return window ? window->SetZoom(zoom) : ApiResult::NoToolPathWindow;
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
