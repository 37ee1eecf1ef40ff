// The recorder's tool-path windows: created in host windows, updated from the host's timer,
// and the view, zoom and mouse-click requests that reach them through the exported functions.
#include "core/ApiResult.h"
#include "core/toolpath/ToolPathHost.h"
#include "core/exec/TrajectoryControl.h"
#include "core/program/GcodeContainer.h"
#include "core/toolpath/ToolPath.h"
#include "core/toolpath/ToolPathGl.h"
#include "core/toolpath/ToolPathWindow.h"

#include <GL/glew.h>
#include <wx/glcanvas.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>

namespace {

// How long an update waits for a rebuild of the arrays: a small path is drawn by the update
// that started it, a large one by a later update while the GUI thread goes on.
constexpr auto kArrayBuildWait = std::chrono::milliseconds(20);
// Past the first tenth of the program the picture waits for the whole path: a partial path held
// until then would cost a good part of the whole one's memory.
constexpr int kLastPartialPercent = 10;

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
    has_windows = true;
    return ApiResult::Ok;
}

void ToolPath::FreeArrays()
{
    AbandonArrayBuild(false);
    arrays = {};
    vertex_count = 0;
    buffer_in_use = false;
    buffer_name = 0;  // the buffer objects went with the context
    buffer_pieces.clear();
    follower.reset();
    uploaded_pieces.clear();
    build_pieces.clear();
    retired_buffers.clear();
    partial_shown = false;
    holding_picture = false;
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
    has_windows = !list.empty();
    // No window is left to take in a finished path: the generation is over (a running one
    // lowers the flag at its end).
    if (!has_windows && !busy && controller) controller->SetToolPathGenerating(false);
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
    buffer_in_use = false;  // the buffer objects are deleted by the next upload, in a context
    for (const ToolPathBufferPiece& piece : buffer_pieces) RetireBuffer(piece.buffer);
    buffer_pieces.clear();
    partial_shown = false;
    holding_picture = false;
    ForgetFollower();
    ResetTrail();
    for (const auto& window : windows.windows) window->MarkReset();
}

void ToolPath::ReleasePartialPath()
{
    if (!MakeAnyContextCurrent()) return;
    DeleteBuffer();
    arrays = {};
    vertex_count = 0;
    partial_shown = false;
    holding_picture = true;
}

bool ToolPath::MakeAnyContextCurrent()
{
    for (const auto& window : windows.windows)
        if (window->MakeContextCurrent()) return true;
    return false;
}

bool ToolPath::WantsPartialPath() const
{
    // The first records are drawn at once; later, the path is drawn anew each time it has
    // grown fourfold, so that all the partial rebuilds together cost about a third of the
    // whole one.
    constexpr std::size_t kFirstRecords = 1;
    constexpr std::size_t kGrowth = 4;
    if (progress >= kLastPartialPercent) return false;
    if (vertex_count > 0 && !partial_shown) return false;  // an earlier program's whole path
    const std::size_t shown = partial_shown && partial_generation == generations ? partial_records : 0;
    const std::size_t written = std::min<std::size_t>(display_file.Written(), std::max(record_count.load(), 0));
    return written >= std::max(kFirstRecords, kGrowth * shown);
}

bool ToolPath::FollowerServes() const
{
    return follower && follower_generation == generations && follower_discards == discards;
}

void ToolPath::ForgetFollower()
{
    follower.reset();
    RetirePieces(uploaded_pieces);
}

void ToolPath::FollowGeneration()
{
    if (follower && !FollowerServes()) ForgetFollower();
    // Only once the generation has written records is the display file its own.
    const std::size_t written = std::min<std::size_t>(display_file.Written(), std::max(record_count.load(), 0));
    if (written == 0) return;
    if (!follower) {
        const std::vector<int> counts = ContainerLineCounts();
        if (counts.empty()) return;
        // Its pieces go into buffer objects as they are sealed, where a window can take them.
        const bool handOut = buffer_wanted && MakeAnyContextCurrent() && ToolPathGl::HasVertexBuffers();
        follower = std::make_unique<ToolPathArrayFollower>(ArraySettings(counts), display_file.Path(),
                                                           static_cast<std::size_t>(std::max(counts.front(), 0)),
                                                           handOut);
        follower_generation = generations;
        follower_discards = discards;
        follower_hands_out = handOut;
    }
    follower->Offer(written, frame_shifts, WantedArcDetail(false).tolerance);
    if (follower_hands_out && MakeAnyContextCurrent()) UploadSealedPieces();
}

ToolPath::ArcDetail ToolPath::WantedArcDetail(bool inViews) const
{
    ArcDetail wanted;
    if (!trajectory) return wanted;
    float maxima[3];
    float minima[3];
    double extent = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        maxima[axis] = static_cast<float>(trajectory->path_maxima[axis]);
        minima[axis] = static_cast<float>(trajectory->path_minima[axis]);
        extent = std::max(extent, trajectory->path_maxima[axis] - trajectory->path_minima[axis]);
    }
    double pixel = 0.0;
    for (const auto& window : windows.windows) {
        const tvGLCanvas* canvas = window->GetCanvas();
        if (!canvas) continue;
        const double size = canvas->PixelSize(maxima, minima, tvGLCanvas::kWholePathZoom);
        if (size > 0.0 && (pixel == 0.0 || size < pixel)) pixel = size;
        const ToolPathView::WindowMap map = canvas->GetWindowMap();
        if (inViews && map.scale > 0.0) wanted.views.push_back({map, ToolPathView::ArcTolerance(extent, 1.0 / map.scale)});
    }
    wanted.tolerance = ToolPathView::ArcTolerance(extent, pixel);
    return wanted;
}

bool ToolPath::ArcsServe(const ArcDetail& wanted) const
{
    const std::vector<ToolPathArcView>& built = arrays.arc_views;
    if (!built.empty() && built.size() != wanted.views.size()) return false;
    for (std::size_t i = 0; i < wanted.views.size(); ++i) {
        const ToolPathArcView& view = wanted.views[i];
        // Without windows every arc took the tolerance of none; else those this window shows
        // took its own, unless some lay beyond where it was near.
        if (built.empty()) {
            if (ToolPathView::ArcsWantRebuilding(arrays.arc_tolerance, view.tolerance)) return false;
            continue;
        }
        if (arrays.has_distant_arcs && !ToolPathView::IsWithinNearRegion(built[i].window, view.window)) return false;
        if (ToolPathView::ArcsWantRebuilding(built[i].tolerance, view.tolerance)) return false;
    }
    return true;
}

bool ToolPath::WantsArcsRebuilt()
{
    if (vertex_count == 0 || partial_shown || holding_picture || !arrays.has_arcs) return false;
    ArcDetail wanted = WantedArcDetail(true);
    if (wanted == arcs_asked || ArcsServe(wanted)) return false;
    arcs_asked = std::move(wanted);
    return true;
}

int ToolPath::StartArrayBuild(bool partial, bool inViews)
{
    const std::vector<int> counts = ContainerLineCounts();
    if (counts.empty()) {
        if (!partial && controller) controller->SetToolPathGenerating(false);
        return ApiResult::NothingThere;
    }
    // A partial path has no line tables: the line a running generation has reached is no
    // line of the program to highlight.
    ToolPathArraySettings settings = ArraySettings(partial ? std::vector<int>{} : counts, inViews);
    if (partial) {
        build_records = std::min<std::size_t>(display_file.Written(), std::max(record_count.load(), 0));
    } else {
        path_ready = false;
        // A new path has its arcs made for the view anew, whatever was asked of the last one.
        if (!inViews) arcs_asked = {};
    }
    // The builder reads the records through a descriptor of its own: the next generation
    // replaces the display file, not the records it reads; a running one only appends to it.
    ToolPathRecordReader reader = partial ? display_file.Reader(build_records) : RecordReader();
    // The whole path of the generation just ended has been built as it ran: it is finished.
    std::unique_ptr<ToolPathArrayFollower> followed;
    if (!partial) {
        if (!inViews && FollowerServes()) {
            followed = std::move(follower);
            build_pieces = std::exchange(uploaded_pieces, {});
        }
        ForgetFollower();
    }
    array_count = std::async(std::launch::async, [settings = std::move(settings), reader = std::move(reader),
                                                  followed = std::move(followed)]() mutable {
        if (followed) {
            std::optional<ToolPathArrayPieces> pieces = followed->Finish(reader.Count(), settings.frame_shifts, settings);
            followed.reset();
            if (pieces) {
                const int vertices = static_cast<int>(pieces->vertices);
                const int strips = static_cast<int>(pieces->arrays.strips.size());
                return CountedRecords{std::move(settings), std::move(reader), vertices, strips, std::move(pieces)};
            }
        }
        return CountRecords(std::move(settings), std::move(reader));
    });
    build_partial = partial;
    array_build_discards = discards;
    array_build_generation = generations;
    return ApiResult::Ok;
}

void ToolPath::AbandonArrayBuild(bool inContext)
{
    if (array_count.valid()) array_count.get();
    if (array_fill.valid()) array_fill.get();
    if (inContext && fill_buffer != 0 && UnmapBuffer(fill_buffer)) glDeleteBuffersARB(1, &fill_buffer);
    fill_buffer = 0;
    RetirePieces(build_pieces);  // what the follower handed out goes with the build it was for
    if (inContext) DeleteRetiredBuffers();
}

int ToolPath::AdvanceArrayBuild()
{
    // The worker takes the recorder's lock for each record: while it runs, no update waits.
    const auto wait = busy ? std::chrono::milliseconds(0) : kArrayBuildWait;
    auto ready = [wait](const auto& future) {
        return future.valid() && future.wait_for(wait) == std::future_status::ready;
    };
    if (!ready(array_count) && !ready(array_fill)) return ApiResult::Ok;
    // The buffer objects live in the shared context: the rebuild waits until a shown canvas
    // can take it.
    if (!MakeAnyContextCurrent()) return ApiResult::Ok;
    const bool stale =
        array_build_discards != discards || (build_partial && (array_build_generation != generations || !busy));
    if (stale) {
        AbandonArrayBuild(true);
        return ApiResult::Ok;
    }
    if (array_count.valid()) {
        CountedRecords records = array_count.get();
        if (records.vertices == 0) {
            if (!build_partial && controller) controller->SetToolPathGenerating(false);
            return build_partial ? ApiResult::Ok : ApiResult::NothingThere;
        }
        if (!build_partial && partial_shown) {
            // The partial path makes room for the whole one; the windows keep their picture.
            DeleteBuffer();
            arrays = {};
            vertex_count = 0;
            partial_shown = false;
            holding_picture = true;
        }
        if (records.followed && !build_pieces.empty()) {
            // Uploaded while the generation ran: only the pieces filled since go up now.
            if (controller) controller->SetToolPathGenerating(false);
            if (!InstallPieces(*records.followed)) {
                RetirePieces(build_pieces);
                if (holding_picture) DropPath();
                path_ready = true;  // the next update builds the path anew
                return ApiResult::Ok;
            }
            partial_shown = false;
            holding_picture = false;
            for (const auto& window : windows.windows) window->MarkReset();
            return ApiResult::Ok;
        }
        RetirePieces(build_pieces);  // a build that did not follow takes none of them
        ToolPathVertex* mapped = MapNewBuffer(records.vertices, fill_buffer);
        fill_vertices = records.vertices;
        array_fill = std::async(std::launch::async, [records = std::move(records), mapped]() mutable {
            return FillArrays(records, mapped);
        });
        // A small path is drawn by the update that counted it.
        if (!ready(array_fill)) return ApiResult::Ok;
    }
    std::optional<ToolPathArrays> built = array_fill.get();
    const unsigned int filled = std::exchange(fill_buffer, 0);
    if (filled != 0 && !UnmapBuffer(filled)) {
        // The driver lost the vertices: the next update builds them again, for the arrays.
        buffer_wanted = false;
        if (!build_partial) path_ready = true;
        return ApiResult::Ok;
    }
    if (!build_partial && controller) controller->SetToolPathGenerating(false);  // the path has arrived, or will not
    if (!built) {
        if (filled != 0) glDeleteBuffersARB(1, &filled);
        if (holding_picture) DropPath();  // the partial path went, and no whole one came
        return build_partial ? ApiResult::Ok : ApiResult::NothingThere;
    }
    InstallArrays(std::move(*built), filled, fill_vertices);
    partial_shown = build_partial;
    partial_records = build_records;
    partial_generation = array_build_generation;
    holding_picture = false;
    for (const auto& window : windows.windows) window->MarkReset();
    return ApiResult::Ok;
}

int ToolPath::UpdateToolPathWindow(int hostId)
{
    if (building) return ApiResult::Ok;
    qlMutexLocker lock(&mutex);
    if (path_discarded.exchange(false)) DropPath();
    if (busy) FollowGeneration();
    else if (!path_ready && follower) ForgetFollower();  // the generation ended without a path
    int result = ApiResult::Ok;
    if (!IsRebuilding()) {
        if (busy && WantsPartialPath()) {
            StartArrayBuild(true);
        } else if (!busy && path_ready) {
            result = StartArrayBuild(false);
        } else if (busy && partial_shown && progress >= kLastPartialPercent && !uploaded_pieces.empty()) {
            // The whole path is on its way in pieces: the partial one makes room for it, and the
            // windows keep their picture.
            ReleasePartialPath();
        } else if (!busy && IsPathPartial()) {
            DropPath();  // the generation ended without a path: what it had drawn goes too
        } else if (!busy && WantsArcsRebuilt()) {
            // Zoomed, panned or turned: the arcs again to half a pixel where the windows look, the
            // old path shown until then.
            result = StartArrayBuild(false, true);
        }
    }
    if (const int advanced = AdvanceArrayBuild(); advanced != ApiResult::Ok) result = advanced;
    // Drawing a whole path reads the current line, which a running worker moves; a partial
    // path has no line tables. While the whole path replaces a partial one, nothing is drawn.
    if ((busy && vertex_count > 0 && !partial_shown) || holding_picture) return result;
    FillRenderData();
    if (controller) {
        render.instance = controller->GetInstance();
        render.program = controller->GetCurrentSource();
        render.file_running = controller->IsFileRunning();
        render.motion_busy = controller->Hooks().IsMotionBusy();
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
