// The recorder's vertex arrays: rebuilt from the display records, the vertices written straight
// into a vertex buffer object where the driver offers one.
#include "core/toolpath/ToolPathHost.h"
#include "core/exec/TrajectoryControl.h"
#include "core/toolpath/ToolPath.h"
#include "core/toolpath/ToolPathGl.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Marks the recorder as rebuilding for the life of the object.
class BuildingScope {
public:
    explicit BuildingScope(std::atomic<bool>& flag) : flag(flag) { flag = true; }
    // Lowers the flag on every way out of the scope, early returns included; the flag must outlive
    // this object.
    ~BuildingScope() { flag = false; }
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;

private:
    std::atomic<bool>& flag;
};

}  // namespace

// Without a controller only the line counts are set: the colours stay 0, no rotary axis wraps,
// arcs take the fixed points per radian and no frame shifts are passed on.
ToolPathArraySettings ToolPath::ArraySettings(const std::vector<int>& containerLineCounts, bool inViews) const
{
    ToolPathArraySettings settings;
    settings.container_line_counts = containerLineCounts;
    if (!controller) return settings;
    settings.rapid_colour = static_cast<std::uint32_t>(controller->GetColors().rapid);
    settings.line_colour = static_cast<std::uint32_t>(controller->GetColors().line);
    settings.arc_colour = static_cast<std::uint32_t>(controller->GetColors().arc);
    settings.rotary_orientation = controller->GetPreferences().rotation_about;
    settings.rotary_centre = controller->GetPreferences().RotaryAxisPosition();
    ArcDetail arcs = WantedArcDetail(inViews);
    settings.arc_tolerance = arcs.tolerance;
    settings.arc_views = std::move(arcs.views);
    settings.frame_shifts = frame_shifts;
    return settings;
}

// Rebuilds in two passes over the records: the first counts the vertices, so that a buffer of the
// exact size can be mapped, and the second writes them. The arrays in use are replaced only at the
// end, by InstallArrays, so a failed build leaves them as they were. Returns 0 on success and -11
// otherwise. The buffer calls need a current GL context.
int ToolPath::BuildGLArrays(const std::vector<int>& containerLineCounts)
{
    qlMutexLocker lock(&mutex);
    BuildingScope buildingScope(building);
    // Whatever the outcome, the path on its way to the screen has arrived or will not come.
    struct GeneratingDone {
        // Declared last, so it is destroyed first: the controller is told while the mutex is still
        // held and `building` is still true.
        ToolPathHost* controller;
        ~GeneratingDone()
        {
            if (controller) controller->SetToolPathGenerating(false);
        }
    } generatingDone{controller};

    if (containerLineCounts.empty()) return -11;  // no program: path-ready stays up for a retry
    path_ready = false;
    CountedRecords counted = CountRecords(ArraySettings(containerLineCounts), RecordReader());
    // Zero stands both for a path without vertices and for a count that failed, since CountRecords
    // resets it then.
    if (counted.vertices == 0) return -11;
    unsigned int built_buffer = 0;
    ToolPathVertex* mapped = MapNewBuffer(counted.vertices, built_buffer);
    std::optional<ToolPathArrays> built = FillArrays(counted, mapped);
    // Unmapping comes before the check of `built`, so that the buffer is unmapped even when the
    // fill failed. When it returns false the buffer is already deleted, which is why the name is
    // zeroed and not deleted again.
    if (mapped && !UnmapBuffer(built_buffer)) {
        // The driver lost the vertices: they are made again, for the arrays themselves.
        built_buffer = 0;
        // A fresh reader goes over the same records, and the counts are carried over; should the
        // records no longer make that many vertices, Fill fails and so does the build.
        CountedRecords again{counted.settings, RecordReader(), counted.vertices, counted.strips, {}};
        built = FillArrays(again, nullptr);
    }
    if (!built) {
        if (built_buffer != 0) glDeleteBuffersARB(1, &built_buffer);
        return -11;
    }
    InstallArrays(std::move(*built), built_buffer, counted.vertices);
    return 0;
}

// Takes the reader over into the result, because FillArrays later reads the same records through
// it. A failed count is reported as zero vertices.
ToolPath::CountedRecords ToolPath::CountRecords(ToolPathArraySettings settings, ToolPathRecordReader reader)
{
    CountedRecords counted{std::move(settings), std::move(reader), 0, 0, {}};
    const auto chunks = [&counted](std::size_t first) { return counted.reader.Read(first); };
    if (!ToolPathArrayBuilder(counted.settings)
             .CountVertices(counted.reader.Count(), chunks, counted.vertices, counted.strips))
        counted.vertices = 0;
    return counted;
}

// Fills the mapped memory when there is some, else a vector that ends up in the result. Empty when
// the records or the followed pieces could not fill the counted vertices.
std::optional<ToolPathArrays> ToolPath::FillArrays(CountedRecords& counted, ToolPathVertex* mapped)
{
    std::optional<ToolPathArrays> built(std::in_place);
    std::vector<ToolPathVertex> own;
    if (!mapped) own.resize(static_cast<std::size_t>(counted.vertices));
    const std::span<ToolPathVertex> into =
        mapped ? std::span(mapped, static_cast<std::size_t>(counted.vertices)) : std::span(own);
    if (counted.followed) {
        // Built while the generation ran: the pieces go into place one by one.
        if (!counted.followed->MoveVerticesInto(into)) return {};
        *built = std::move(counted.followed->arrays);
        // The followed build has been moved from and cannot be used a second time.
        counted.followed.reset();
    } else {
        const auto chunks = [&counted](std::size_t first) { return counted.reader.Read(first); };
        if (!ToolPathArrayBuilder(counted.settings).Fill(counted.reader.Count(), chunks, into, counted.strips, *built))
            return {};
    }
    // Has to come after the branches, because the followed one replaces *built as a whole. With
    // mapped memory `own` is empty, so the arrays then hold no vertices themselves.
    built->vertices = std::move(own);
    return built;
}

// Gives write-only memory for exactly this many vertices and the buffer's name, or null with name
// 0, on which the caller fills ordinary memory instead. The buffer stays mapped after it is
// unbound; UnmapBuffer must be called before anything draws from it.
ToolPathVertex* ToolPath::MapNewBuffer(int vertices, unsigned int& name)
{
    name = 0;
    if (!buffer_wanted) return nullptr;
    if (!ToolPathGl::HasVertexBuffers()) {
        if (controller) {
            // Lowered first: while a path is on its way the error list keeps no text.
            controller->SetToolPathGenerating(false);
            controller->SetLastError("Vertex Buffer Objects requested but not available.");
        }
        // Later builds go straight to ordinary memory and do not repeat the message.
        buffer_wanted = false;
        return nullptr;
    }
    // Takes off an error left by earlier calls, which the check after the allocation would
    // otherwise blame on this buffer.
    CheckGLError();
    glGenBuffersARB(1, &name);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    const std::size_t bytes = static_cast<std::size_t>(vertices) * sizeof(ToolPathVertex);
    // The null pointer reserves storage without contents; they are written through the mapping.
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(bytes), nullptr, GL_STATIC_DRAW_ARB);
    void* mapped = CheckGLError() == GL_NO_ERROR ? glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB) : nullptr;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (!mapped) {
        // The driver could not take the vertices: they stay in the arrays themselves.
        glDeleteBuffersARB(1, &name);
        name = 0;
        CheckGLError();
    }
    return static_cast<ToolPathVertex*>(mapped);
}

// GL may report on unmapping that the contents were lost. The buffer is then deleted here, but the
// name came by value, so the caller must forget its own copy.
bool ToolPath::UnmapBuffer(unsigned int name)
{
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    const bool kept = glUnmapBufferARB(GL_ARRAY_BUFFER_ARB) == GL_TRUE;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (!kept) glDeleteBuffersARB(1, &name);
    CheckGLError();
    return kept;
}

// Gives up the single buffer and the pieces alike. The arrays stay as they are, so a caller has to
// install new ones or accept that nothing is drawn from a buffer.
void ToolPath::DeleteBuffer()
{
    if (buffer_name != 0) glDeleteBuffersARB(1, &buffer_name);
    buffer_name = 0;
    for (const ToolPathBufferPiece& piece : buffer_pieces) RetireBuffer(piece.buffer);
    buffer_pieces.clear();
    DeleteRetiredBuffers();
    buffer_in_use = false;
}

// Only queues the name and makes no GL call; the deletion waits for DeleteRetiredBuffers. Zero
// marks a piece that has no buffer.
void ToolPath::RetireBuffer(unsigned int name)
{
    if (name != 0) retired_buffers.push_back(name);
}

void ToolPath::RetirePieces(std::vector<UploadedPiece>& pieces)
{
    for (const UploadedPiece& piece : pieces) RetireBuffer(piece.buffer);
    pieces.clear();
}

void ToolPath::DeleteRetiredBuffers()
{
    if (!retired_buffers.empty())
        glDeleteBuffersARB(static_cast<GLsizei>(retired_buffers.size()), retired_buffers.data());
    retired_buffers.clear();
}

// Uploads the pieces the follower has finished while the path is still growing. InstallPieces can
// later take over these buffers without sending their vertices again. `follower` must be set.
void ToolPath::UploadSealedPieces()
{
    DeleteRetiredBuffers();
    for (ToolPathSealedPiece& sealed : follower->TakeSealed()) {
        const std::span<const ToolPathVertex> vertices = sealed.block.Vertices();
        UploadedPiece uploaded;
        uploaded.vertices = vertices.size();
        // Copied, since the next piece needs it as its joint and must not depend on this block
        // still being there.
        if (!vertices.empty()) uploaded.last = vertices.back();
        // Pieces come in order; one that does not follow the last has lost its joint.
        if (sealed.index == uploaded_pieces.size() && !vertices.empty()) {
            const ToolPathVertex* joint = sealed.index > 0 ? &uploaded_pieces.back().last : nullptr;
            uploaded.buffer = UploadPiece(vertices, joint);
        }
        // Added even without a buffer, so that an entry's position keeps standing for one piece;
        // InstallPieces does not reuse an entry whose buffer is 0.
        uploaded_pieces.push_back(uploaded);
    }
}

// Lays out the buffer as the joint, if any, followed by the vertices: 100 vertices with a joint
// take 101 places. The joint repeats the last vertex of the piece before, without which the line
// strip would show a gap between two buffers. Returns 0 when GL reports an error, with the buffer
// deleted.
unsigned int ToolPath::UploadPiece(std::span<const ToolPathVertex> vertices, const ToolPathVertex* joint)
{
    const GLsizeiptrARB vertexBytes = sizeof(ToolPathVertex);
    const GLsizeiptrARB jointBytes = joint ? vertexBytes : 0;
    CheckGLError();
    unsigned int name = 0;
    glGenBuffersARB(1, &name);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, jointBytes + static_cast<GLsizeiptrARB>(vertices.size_bytes()), nullptr,
                    GL_STATIC_DRAW_ARB);
    if (joint) glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, jointBytes, joint);
    glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, jointBytes, static_cast<GLsizeiptrARB>(vertices.size_bytes()),
                       vertices.data());
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (CheckGLError() == GL_NO_ERROR) return name;
    glDeleteBuffersARB(1, &name);
    CheckGLError();
    return 0;
}

// Makes the finished path drawable from one buffer per piece. A piece that carries vertices is
// uploaded now; one without them must have a matching buffer in build_pieces. If any piece has
// neither, the new buffers are deleted and false is returned, with the installed arrays and the
// list of build_pieces untouched.
bool ToolPath::InstallPieces(ToolPathArrayPieces& built)
{
    DeleteRetiredBuffers();
    std::vector<ToolPathBufferPiece> drawn;
    std::vector<unsigned int> made;  // buffers uploaded now, deleted again if the path is not whole
    const ToolPathVertex* last = nullptr;
    bool whole = true;
    bool jointMoved = false;  // the piece before was filled again: its last vertex may differ
    for (std::size_t i = 0; i < built.pieces.size() && whole; ++i) {
        ToolPathArrayPieces::Piece& piece = built.pieces[i];
        const UploadedPiece* uploaded = i < build_pieces.size() ? &build_pieces[i] : nullptr;
        unsigned int name = 0;
        const std::span<const ToolPathVertex> vertices = piece.block.Vertices();
        if (!vertices.empty()) {
            name = UploadPiece(vertices, last);
            if (name != 0) made.push_back(name);
            jointMoved = true;
            // Points into the block, or further down into build_pieces, so neither may be released
            // before the loop ends.
            last = &vertices.back();
        } else if (uploaded && uploaded->buffer != 0 && uploaded->vertices == piece.vertex_count) {
            name = uploaded->buffer;
            // `last` is set only from the second piece on, so place 0 of this buffer holds its
            // joint and not a vertex of its own. It is rewritten because the piece before was
            // filled again and may now end elsewhere.
            if (jointMoved && last) {
                glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
                glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, sizeof(ToolPathVertex), last);
                glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
            }
            // A reused piece ends where it did before, so a reused piece after it already has the
            // right joint.
            jointMoved = false;
            last = &uploaded->last;
        }
        whole = name != 0 && piece.vertex_count > 0;
        const int joint = i > 0 ? 1 : 0;
        // The range takes in the joint, in terms of the whole path: a later piece with first
        // vertex 100 and 50 vertices becomes first 99, count 51.
        drawn.push_back({name, static_cast<int>(piece.first_vertex) - joint, static_cast<int>(piece.vertex_count) + joint});
    }
    if (!whole || drawn.empty()) {
        for (unsigned int name : made) glDeleteBuffersARB(1, &name);
        CheckGLError();
        return false;
    }
    // The uploaded pieces that were filled again are not drawn.
    for (std::size_t i = 0; i < build_pieces.size(); ++i)
        if (i >= drawn.size() || drawn[i].buffer != build_pieces[i].buffer) RetireBuffer(build_pieces[i].buffer);
    build_pieces.clear();
    // Deletes the old path's buffers together with those just retired. It must run before `drawn`
    // is moved into buffer_pieces, or it would delete the new path's buffers too.
    DeleteBuffer();
    arrays = std::move(built.arrays);
    vertex_count = static_cast<int>(built.vertices);
    buffer_pieces = std::move(drawn);
    buffer_in_use = true;
    ResetTrail();
    return true;
}

// The count is passed separately because the arrays hold no vertices when these are in a buffer. A
// name of 0 means that drawing uses the arrays' own vertices.
void ToolPath::InstallArrays(ToolPathArrays&& built, unsigned int builtBuffer, int builtVertices)
{
    if (buffer_name != builtBuffer || !buffer_pieces.empty()) DeleteBuffer();
    arrays = std::move(built);
    vertex_count = builtVertices;
    buffer_name = builtBuffer;
    buffer_in_use = builtBuffer != 0;
    ResetTrail();
}

int ToolPath::CheckGLError()
{
    // glGetError also clears the flag it returns, so some callers use this just to discard an
    // error.
    return static_cast<int>(glGetError());
}

// The pointers are borrowed from the arrays, the piece list and the row tables, so they go stale
// once a build is installed or the buffers are deleted; this has to run again before the next
// drawing. Empty tables are passed as null.
void ToolPath::FillRenderData()
{
    auto orNull = [](const auto& v) { return v.empty() ? nullptr : v.data(); };
    render.trajectory = trajectory;
    render.vertices = orNull(arrays.vertices);
    // A path in pieces has name 0 here even with buffer_in_use set; its buffers are found through
    // buffer_pieces.
    render.buffer_name = buffer_in_use ? buffer_name : 0;
    render.buffer_pieces = buffer_in_use ? orNull(buffer_pieces) : nullptr;
    render.buffer_piece_count = buffer_in_use ? static_cast<int>(buffer_pieces.size()) : 0;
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
    // Taken only after the loop, since adding rows may move the vector's storage.
    render.line_tables = orNull(line_table_rows);
    render.line_table_lengths = orNull(line_table_lengths);
    render.line_table_count = static_cast<int>(line_table_rows.size());
    render.buffer_in_use = buffer_in_use;
    std::copy(arrays.maxima.begin(), arrays.maxima.end(), render.maxima);
    std::copy(arrays.minima.begin(), arrays.minima.end(), render.minima);
    render.display_index = display_index;
}

// Both installs call this, so a trail recorded over the old path does not carry on over the new
// one.
void ToolPath::ResetTrail()
{
    render.trail_count = 0;
    render.trail_wrapped = false;
}
