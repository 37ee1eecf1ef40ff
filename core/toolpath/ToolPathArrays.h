#pragma once
// Turns display records into what the canvases draw: one array of coloured vertices for a
// single line strip (arcs and rotary moves subdivided), the table of mode runs, the first
// vertex of every record, per-container line tables and the path extents. A pure function of
// the records and the settings below; the recorder swaps a finished build in whole.
#include "core/machine/ToolPathDisplayRecord.h"
#include "core/toolpath/ToolPathRenderData.h"
#include "core/toolpath/ToolPathView.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A record whose motion is in machine coordinates (a home or G53 move, coordinate system 0):
// the work offset in force when it was made, which brings it into the frame of the program's
// other moves. The record itself keeps its machine coordinates.
struct ToolPathFrameShift {
    std::size_t record = 0;          // the record's index
    std::array<float, 4> offset{};   // X, Y, Z, A
};

// A window that shows the path, and how far the chords of the arcs near it may stray.
struct ToolPathArcView {
    ToolPathView::WindowMap window;
    double tolerance = 0.0;
    bool operator==(const ToolPathArcView&) const = default;
};

// The settings a build reads.
struct ToolPathArraySettings {
    // Packed colours red | green << 8 | blue << 16.
    std::uint32_t rapid_colour = 0;
    std::uint32_t line_colour = 0;
    std::uint32_t arc_colour = 0;
    // The rotary axis: 0 turns about X, 1 about Y, 2 about Z; anything else: no wrap.
    int rotary_orientation = -1;
    std::array<double, 3> rotary_centre{};
    // The line count of each program container (0 the main program).
    std::vector<int> container_line_counts;
    // How far a chord of a subdivided arc may stray from the arc where no window below is near
    // it (every arc, without windows); 0 for no bound: the fixed nine points a radian. An arc
    // within the tolerance of its chord is drawn as that chord.
    double arc_tolerance = 0.0;
    // The windows showing the path: an arc near some (ToolPathView::IsNearWindow) takes the
    // finest of their tolerances, so that a zoomed view costs vertices only where it looks.
    std::vector<ToolPathArcView> arc_views;
    // The records in machine coordinates, in record order.
    std::vector<ToolPathFrameShift> frame_shifts;
};

struct ToolPathArrays {
    std::vector<ToolPathVertex> vertices;
    std::vector<ToolPathStrip> strips;
    std::vector<int> first_vertex;             // per record
    std::vector<std::vector<int>> line_tables;  // per container, per line
    int visited_count = 0;
    // The chord tolerances and windows of the build; whether any record is an arc (whose points
    // they set), and whether an arc near none of the windows took the tolerance of no window.
    double arc_tolerance = 0.0;
    std::vector<ToolPathArcView> arc_views;
    bool has_arcs = false;
    bool has_distant_arcs = false;
    std::array<float, 4> maxima{-999999.0f, -999999.0f, -999999.0f, -999999.0f};
    std::array<float, 4> minima{999999.0f, 999999.0f, 999999.0f, 999999.0f};
};

class ToolPathArrayBuilder {
public:
    // Records beyond this many are not drawn.
    static constexpr int kMaxRecords = 100000000;

    explicit ToolPathArrayBuilder(const ToolPathArraySettings& settings);

    // Builds from the records; false (out untouched) when there are none or the path needs
    // more vertices than an int counts. The first motion is drawn from the work origin; when
    // it is straight, only its end widens the extents, so the view frames the program's moves.
    bool Build(std::span<const ToolPathDisplayRecord> records, ToolPathArrays& out);
    // The same for `count` records handed over by chunks: chunks(first) gives the records
    // from `first` on (at least one, valid until the next call); false (out untouched) also
    // when a chunk comes back empty.
    using RecordChunks = std::function<std::span<const ToolPathDisplayRecord>(std::size_t first)>;
    bool Build(std::size_t count, const RecordChunks& chunks, ToolPathArrays& out);
    // Build in two halves, so that the vertices can go straight into memory the caller owns
    // (a mapped buffer object) and are never held twice. CountVertices: the number of
    // vertices the records make, and of the strips; false when a chunk comes back empty or the
    // path needs more vertices than an int counts. Fill: the arrays with their vertices written
    // into `vertices` (out.vertices stays empty), which must hold exactly the counted number,
    // the strip table allocated once for the counted strips; false (out untouched) when a chunk
    // comes back empty or the records no longer make that many vertices.
    bool CountVertices(std::size_t count, const RecordChunks& chunks, int& vertices, int& strips);
    bool Fill(std::size_t count, const RecordChunks& chunks, std::span<ToolPathVertex> vertices, int strips,
              ToolPathArrays& out);

    // Points SubdivideSegment makes for the record from start (X, Y, Z, A): 1 for a straight
    // move without rotary change, 5..150 for a rotary move; for an arc 9 per radian (at least
    // 5) without a tolerance, else as many as chords within its tolerance need (at least 2:
    // one chord; at most 1,000 a radian, which keep half a pixel on arcs up to four million
    // pixels in radius).
    int CountSubdivisions(const float start[4], const ToolPathDisplayRecord& record) const;
    // The chord tolerance of the arc from start: the finest of the windows near it, else the
    // arc tolerance; `near` tells whether some window is.
    double ArcTolerance(const float start[4], const ToolPathDisplayRecord& record, bool& near) const;
    // Fills n points (x, y, z each) and widens the extents. A straight move's points leave
    // out the start; an arc's run from its start to its end (the arrays leave out its start,
    // where the path already is).
    void SubdivideSegment(float* points, int n, const float start[4], const ToolPathDisplayRecord& record);
    // Wraps the point about the rotary axis by the angle (radians).
    void RotateAboutRotaryAxis(double angle, double point[3]) const;
    // With the rotary axis about X, turns the point's Y and Z about it by the point's own A
    // (degrees); otherwise leaves it.
    void RotateAboutXDegrees(double point[4]) const;
    void ExtendBounds(double x, double y, double z);

    const std::array<float, 4>& Maxima() const { return maxima; }
    const std::array<float, 4>& Minima() const { return minima; }

private:
    ToolPathArraySettings settings;
    std::array<float, 4> maxima{};
    std::array<float, 4> minima{};
};
