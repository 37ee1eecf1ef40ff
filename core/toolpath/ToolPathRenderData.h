#pragma once
// What the tool-path recorder hands the OpenGL canvases: the vertex layout of its vertex
// array and the render block that every window update fills before drawing.
#include <cstddef>
#include <cstdint>

class GcodeContainer;
class TrajectoryControl;

// One vertex, 16 bytes: the position, then the packed colour red | green << 8 | blue << 16,
// so red, green and blue are bytes 12, 13 and 14 of the vertex.
struct ToolPathVertex {
    float x;
    float y;
    float z;
    std::uint32_t colour;
};
static_assert(sizeof(ToolPathVertex) == 16);
static_assert(offsetof(ToolPathVertex, colour) == 12);

// Motion modes of the strip table.
enum ToolPathMode : std::int16_t { kModeRapid = 0, kModeLine = 1, kModeArc = 2 };

// One run of records of one mode: where it starts in the vertex array.
struct ToolPathStrip {
    int first_vertex;
    std::int16_t mode;  // ToolPathMode
    bool operator==(const ToolPathStrip&) const = default;
};

// A piece of the path in a buffer object of its own: its vertex 0 is vertex `first_vertex` of the
// path, the last of the piece before (so that the line strip runs on), and it holds
// `vertex_count` vertices.
struct ToolPathBufferPiece {
    unsigned int buffer = 0;
    int first_vertex = 0;
    int vertex_count = 0;
};

struct ToolPathRenderData {
    static constexpr int kTrailCapacity = 52428;  // floats: X, Y, Z triples

    int instance = 0;
    const GcodeContainer* program = nullptr;
    TrajectoryControl* trajectory = nullptr;
    // Copies of the recorder's arrays, made at each update. The vertices are null once they
    // live in the buffer object, or in the buffer pieces, in path order, where the path was
    // uploaded in pieces while it was generated (the buffer name is 0 then).
    const ToolPathVertex* vertices = nullptr;
    unsigned int buffer_name = 0;
    const ToolPathBufferPiece* buffer_pieces = nullptr;
    int buffer_piece_count = 0;
    const ToolPathStrip* strips = nullptr;
    int strip_count = 0;
    int vertex_count = 0;
    const int* first_vertex = nullptr;  // per display record
    int visited_count = 0;
    // Per program container, indexed by line: the number of vertices drawn through that line.
    const int* const* line_tables = nullptr;
    int line_table_count = 0;
    const int* line_table_lengths = nullptr;  // lines of each table
    bool buffer_in_use = false;
    // Path extents X, Y, Z, A; each rebuild resets them and widens X, Y and Z.
    float maxima[4] = {-999999.0f, -999999.0f, -999999.0f, -999999.0f};
    float minima[4] = {999999.0f, 999999.0f, 999999.0f, 999999.0f};
    bool follow_mode = false;
    int display_index = 0;
    bool file_running = false;
    bool motion_busy = false;
    // The trail ring of recent points: the newest part runs from the start of the buffer to
    // the count; once wrapped, the older part runs from the count to the capacity.
    float* trail = nullptr;
    int trail_capacity = kTrailCapacity;
    int trail_count = 0;
    bool trail_wrapped = false;
};
