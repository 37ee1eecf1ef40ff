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
#include <optional>
#include <span>
#include <vector>

// A record whose motion is in machine coordinates (a home or G53 move, coordinate system 0):
// the work offset in force when it was made, which brings it into the frame of the program's
// other moves. The record itself keeps its machine coordinates. Also the first record after the
// program's frame changed (another coordinate system, or a new work offset of the one in force):
// the path before it is drawn in the old frame.
struct ToolPathFrameShift {
    std::size_t record = 0;          // the record's index
    std::array<float, 4> offset{};   // X, Y, Z, A
    // Where the machine was when the record began, in the program's frame: the axes the record
    // leaves out (a home move moves only those it names) stay there.
    std::array<float, 4> held{};
    // The frame changed: the record is drawn from `held`, with a jump from where the path was.
    bool jump = false;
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

// Where a fill stands between two records, so that it can go on from there: the point the path
// has reached (X, Y, Z, A; the first motion starts at the work origin), the mode of the record
// before, the frame shifts passed and the last line each container's records have reached.
struct ToolPathFillCursor {
    std::array<float, 4> current{};
    int previous_mode = -1;
    std::size_t next_shift = 0;
    std::vector<int> last_line;
};

// Where a fill writes its vertices.
class ToolPathVertexSink {
public:
    // Room for n more vertices after those written, or null when there is none.
    virtual ToolPathVertex* Take(std::size_t n) = 0;
    // The vertices written so far: the index in the whole path that the next one takes.
    virtual std::size_t Written() const = 0;

protected:
    ~ToolPathVertexSink() = default;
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

    // A fill in steps, for records that arrive while it goes on. BeginFill: the arrays' line
    // tables for the settings' containers and a cursor at the path's start. FillRecords: the
    // records first .. end - 1 from the cursor on, their vertices into the sink and their
    // entries into the arrays (the first-vertex table grown to hold them); the index of the
    // first record not filled: `end`, or the one whose vertices found no room in the sink (the
    // cursor left before it); nullopt when a chunk comes back empty. EndFill, once every record
    // is filled: the line tables as vertex indices, the lines after each container's last record
    // ending with the path's `vertices`. The extents are the builder's (Maxima, Minima).
    void BeginFill(ToolPathArrays& built, ToolPathFillCursor& cursor) const;
    std::optional<std::size_t> FillRecords(std::size_t first, std::size_t end, const RecordChunks& chunks,
                                           ToolPathFillCursor& cursor, ToolPathArrays& built, ToolPathVertexSink& sink);
    static void EndFill(ToolPathArrays& built, const ToolPathFillCursor& cursor, std::size_t vertices);
    // The tolerance of the arcs filled from here on, and frame shifts of records still to come.
    void SetArcTolerance(double tolerance) { settings.arc_tolerance = tolerance; }
    void AddFrameShifts(std::span<const ToolPathFrameShift> shifts)
    {
        settings.frame_shifts.insert(settings.frame_shifts.end(), shifts.begin(), shifts.end());
    }
    const ToolPathArraySettings& Settings() const { return settings; }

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
    // Extents that nothing has widened yet.
    void ResetBounds();

    const std::array<float, 4>& Maxima() const { return maxima; }
    const std::array<float, 4>& Minima() const { return minima; }

private:
    ToolPathArraySettings settings;
    std::array<float, 4> maxima{};
    std::array<float, 4> minima{};
};
