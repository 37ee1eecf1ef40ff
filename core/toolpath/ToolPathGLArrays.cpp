// The recorder's vertex arrays: rebuilt from the display records on the GUI thread and moved
// into a vertex buffer object where the driver offers one.
#include "core/controller/Controller.h"
#include "core/exec/TrajectoryControl.h"
#include "core/toolpath/ToolPath.h"
#include "core/toolpath/ToolPathGl.h"

#include <GL/glew.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Arcs are subdivided to chords within this fraction of the whole path's size: a view of the
// whole path spans at most a few thousand pixels, where such a chord strays a tenth of a
// pixel, so a zoom of ten still shows no corner on an arc.
constexpr double kArcResolution = 20000.0;
// Bytes of vertices a buffer upload hands over at a time.
constexpr std::size_t kUploadChunk = std::size_t{1} << 20;

// Hands the whole pages inside the bytes back to the system: they read as zeros afterwards.
void ReleasePages(std::byte* bytes, std::size_t size)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(bytes) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(bytes) + size) / page * page;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

// Marks the recorder as rebuilding for the life of the object.
class BuildingScope {
public:
    explicit BuildingScope(std::atomic<bool>& flag) : flag(flag) { flag = true; }
    ~BuildingScope() { flag = false; }
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;

private:
    std::atomic<bool>& flag;
};

}  // namespace

ToolPathArraySettings ToolPath::ArraySettings(const std::vector<int>& containerLineCounts) const
{
    ToolPathArraySettings settings;
    settings.container_line_counts = containerLineCounts;
    if (!controller) return settings;
    settings.rapid_colour = static_cast<std::uint32_t>(controller->colors.rapid);
    settings.line_colour = static_cast<std::uint32_t>(controller->colors.line);
    settings.arc_colour = static_cast<std::uint32_t>(controller->colors.arc);
    settings.rotary_orientation = controller->preferences.rotation_about;
    settings.rotary_centre = controller->preferences.rotary_axis_position;
    if (trajectory) {
        // The generation's extents (arcs included) give the scale of the whole path.
        double extent = 0.0;
        for (int axis = 0; axis < 3; ++axis)
            extent = std::max(extent, trajectory->path_maxima[axis] - trajectory->path_minima[axis]);
        if (std::isfinite(extent)) settings.arc_tolerance = extent / kArcResolution;
    }
    return settings;
}

int ToolPath::BuildGLArrays(const std::vector<int>& containerLineCounts)
{
    qlMutexLocker lock(&mutex);
    BuildingScope buildingScope(building);
    // Whatever the outcome, the path on its way to the screen has arrived or will not come.
    struct GeneratingDone {
        Controller* controller;
        ~GeneratingDone()
        {
            if (controller) controller->SetToolPathGenerating(false);
        }
    } generatingDone{controller};

    if (containerLineCounts.empty()) return -11;  // no program: path-ready stays up for a retry
    path_ready = false;
    ToolPathRecordReader reader = RecordReader();
    std::optional<ToolPathArrays> built = BuildArrays(ArraySettings(containerLineCounts), reader);
    if (!built) return -11;

    InstallArrays(std::move(*built));
    return 0;
}

std::optional<ToolPathArrays> ToolPath::BuildArrays(const ToolPathArraySettings& settings,
                                                    ToolPathRecordReader& reader)
{
    std::optional<ToolPathArrays> built(std::in_place);
    const auto chunks = [&reader](std::size_t first) { return reader.Read(first); };
    if (!ToolPathArrayBuilder(settings).Build(reader.Count(), chunks, *built)) built.reset();
    return built;
}

void ToolPath::InstallArrays(ToolPathArrays&& built)
{
    arrays = std::move(built);
    vertex_count = static_cast<int>(arrays.vertices.size());
    UploadVertices();
    ResetTrail();
}

void ToolPath::UploadVertices()
{
    buffer_in_use = false;
    if (!buffer_wanted) return;
    if (!ToolPathGl::HasVertexBuffers()) {
        if (controller) {
            // Lowered first: while a path is on its way the error list keeps no text.
            controller->SetToolPathGenerating(false);
            controller->SetLastError("Vertex Buffer Objects requested but not available.");
        }
        buffer_wanted = false;
        return;
    }
    CheckGLError();
    if (buffer_name != 0) glDeleteBuffersARB(1, &buffer_name);
    glGenBuffersARB(1, &buffer_name);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer_name);
    const std::size_t bytes = arrays.vertices.size() * sizeof(ToolPathVertex);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(bytes), nullptr, GL_STATIC_DRAW_ARB);
    bool uploaded = CheckGLError() == GL_NO_ERROR;
    // By chunks, each chunk's client pages handed back once the buffer holds it, so that the
    // vertices are never held twice.
    auto* client = reinterpret_cast<std::byte*>(arrays.vertices.data());
    std::size_t done = 0;
    while (uploaded && done < bytes) {
        const std::size_t size = std::min(kUploadChunk, bytes - done);
        glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLintptrARB>(done), static_cast<GLsizeiptrARB>(size),
                           client + done);
        uploaded = CheckGLError() == GL_NO_ERROR;
        if (!uploaded) break;
        ReleasePages(client + done, size);
        done += size;
    }
    if (!uploaded) {
        // The driver could not take the vertices: draw them from the client copy instead,
        // read back where it was handed over already.
        if (done > 0) glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(done), client);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glDeleteBuffersARB(1, &buffer_name);
        buffer_name = 0;
        return;
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    arrays.vertices.clear();
    arrays.vertices.shrink_to_fit();
    buffer_in_use = true;
}

int ToolPath::CheckGLError()
{
    return static_cast<int>(glGetError());
}

void ToolPath::FillRenderData()
{
    auto orNull = [](const auto& v) { return v.empty() ? nullptr : v.data(); };
    render.trajectory = trajectory;
    render.vertices = orNull(arrays.vertices);
    render.buffer_name = buffer_in_use ? buffer_name : 0;
    render.strips = orNull(arrays.strips);
    render.strip_count = static_cast<int>(arrays.strips.size());
    render.vertex_count = vertex_count;
    render.first_vertex = orNull(arrays.first_vertex);
    render.visited_count = arrays.visited_count;
    line_table_rows.clear();
    line_table_lengths.clear();
    for (const auto& table : arrays.line_tables) {
        line_table_rows.push_back(table.data());
        line_table_lengths.push_back(static_cast<int>(table.size()));
    }
    render.line_tables = orNull(line_table_rows);
    render.line_table_lengths = orNull(line_table_lengths);
    render.line_table_count = static_cast<int>(line_table_rows.size());
    render.buffer_in_use = buffer_in_use;
    std::copy(arrays.maxima.begin(), arrays.maxima.end(), render.maxima);
    std::copy(arrays.minima.begin(), arrays.minima.end(), render.minima);
    render.display_index = display_index;
}

void ToolPath::ResetTrail()
{
    render.trail_count = 0;
    render.trail_wrapped = false;
}
