#include "core/toolpath/ToolPathArrays.h"

#include "core/toolpath/ToolPathGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Degrees to radians as the rotary wrap of subdivided points has always used it.
constexpr double kWrapRadiansPerDegree = 0.017453;
// The fewest points an arc is drawn with when no chord tolerance is set.
constexpr int kLeastArcPoints = 5;
// The most chords a radian of arc is drawn with under a tolerance.
constexpr double kMostChordsPerRadian = 1000.0;
// The first motion of a program starts at the work origin.
constexpr float kProgramStart[4] = {0.0f, 0.0f, 0.0f, 0.0f};

ToolPathMode ModeOf(const ToolPathDisplayRecord& record)
{
    if (!record.IsStraight()) return kModeArc;
    return record.IsRapid() ? kModeRapid : kModeLine;
}

// Turns the pair (a, b) about (ca, cb) by the angle, from +a towards +b.
void TurnPair(double& a, double& b, double ca, double cb, double angle)
{
    const double da = a - ca;
    const double db = b - cb;
    const double radius = std::hypot(da, db);
    const double turned = std::atan2(db, da) + angle;
    a = ca + radius * std::cos(turned);
    b = cb + radius * std::sin(turned);
}

int ArcTurn(const ToolPathDisplayRecord& record)
{
    return record.IsCounterClockwise() ? 1 : -1;
}

ArcPlane PlaneOf(const ToolPathDisplayRecord& record)
{
    return ArcPlane::FromNormal(record.normal[0], record.normal[1], record.normal[2]);
}

// The arc's sweep from start to the record's end, a full turn where the arc closes on itself.
double ArcSweepOf(const float start[4], const ToolPathDisplayRecord& record)
{
    const double from[3] = {start[0], start[1], start[2]};
    const double to[3] = {record.end[0], record.end[1], record.end[2]};
    const double centre[3] = {record.centre[0], record.centre[1], record.centre[2]};
    const double sweep = ArcSweep(from, to, centre, ArcTurn(record), PlaneOf(record));
    return sweep == 0.0 ? kTwoPi : sweep;
}

// The larger of the arc's distances from its centre at its two ends, in its plane.
double ArcRadius(const float start[4], const ToolPathDisplayRecord& record)
{
    const ArcPlane plane = PlaneOf(record);
    const float* centre = record.centre;
    return std::max(std::hypot(start[plane.u] - centre[plane.u], start[plane.v] - centre[plane.v]),
                    std::hypot(record.end[plane.u] - centre[plane.u], record.end[plane.v] - centre[plane.v]));
}

}  // namespace

ToolPathArrayBuilder::ToolPathArrayBuilder(const ToolPathArraySettings& settings) : settings(settings)
{
    ResetBounds();
}

int ToolPathArrayBuilder::CountSubdivisions(const float start[4], const ToolPathDisplayRecord& record) const
{
    if (!record.IsStraight()) {
        const double sweep = std::fabs(ArcSweepOf(start, record));
        const int fixed = std::max(kLeastArcPoints, static_cast<int>(9.0 * sweep));
        const double radius = ArcRadius(start, record);
        bool near = false;
        const double tolerance = ArcTolerance(start, record, near);
        if (!(tolerance > 0.0) || !(radius > 0.0)) return fixed;
        // A chord over the angle step strays radius * (1 - cos(step / 2)) from its arc; a chord
        // of a half turn or less strays at most the radius.
        const double step = 2.0 * std::acos(1.0 - std::min(tolerance / radius, 1.0));
        const double chords = std::min(std::ceil(sweep / step), std::ceil(kMostChordsPerRadian * sweep));
        return chords >= 1.0 ? static_cast<int>(chords) + 1 : 2;
    }

    const double turnDegrees = static_cast<double>(record.end[3]) - start[3];
    if (turnDegrees == 0.0) return 1;
    const auto& c = settings.rotary_centre;
    double radius = 1.0;
    double length = 0.0;
    const int axial = settings.rotary_orientation;
    if (axial >= 0 && axial <= 2) {
        // The two coordinates that turn: Y, Z about X; X, Z about Y; X, Y about Z.
        const int p = axial == 0 ? 1 : 0;
        const int q = axial == 2 ? 1 : 2;
        radius = std::hypot(start[p] - c[p], start[q] - c[q]);
        length = std::fabs(static_cast<double>(start[axial]) - record.end[axial]) +
                 std::fabs(turnDegrees / 360.0 * std::numbers::pi * radius);
    }
    if (radius == 0.0) return 5;
    return static_cast<int>(std::clamp(length / (radius / 15.0), 5.0, 150.0));
}

double ToolPathArrayBuilder::ArcTolerance(const float start[4], const ToolPathDisplayRecord& record, bool& near) const
{
    near = false;
    double tolerance = settings.arc_tolerance;
    if (settings.arc_views.empty()) return tolerance;
    // A rotary wrap moves the points off the arc's ball: such an arc counts as near.
    const int axial = settings.rotary_orientation;
    const bool wrapped = axial >= 0 && axial <= 2 && (start[3] != 0.0f || record.end[3] != 0.0f);
    // The arc's circle, centred half way along its rise.
    const ArcPlane plane = PlaneOf(record);
    const float* centre = record.centre;
    ToolPathView::Circle circle{};
    circle.centre[plane.u] = centre[plane.u];
    circle.centre[plane.v] = centre[plane.v];
    circle.centre[plane.w] = (static_cast<double>(start[plane.w]) + record.end[plane.w]) / 2.0;
    circle.normal_axis = plane.w;
    const double r0 = std::hypot(start[plane.u] - centre[plane.u], start[plane.v] - centre[plane.v]);
    const double r1 = std::hypot(record.end[plane.u] - centre[plane.u], record.end[plane.v] - centre[plane.v]);
    circle.nearest = std::min(r0, r1);
    circle.farthest = std::max(r0, r1);
    circle.rise = static_cast<double>(record.end[plane.w]) - start[plane.w];
    for (const ToolPathArcView& view : settings.arc_views) {
        if (!wrapped && !ToolPathView::IsNearWindow(view.window, circle)) continue;
        tolerance = near ? std::min(tolerance, view.tolerance) : view.tolerance;
        near = true;
    }
    return tolerance;
}

void ToolPathArrayBuilder::SubdivideSegment(float* points, int n, const float start[4],
                                            const ToolPathDisplayRecord& record)
{
    if (n < 1) return;
    const double startA = start[3];
    const double endA = record.end[3];
    auto store = [&](int i, double t, double point[3]) {
        RotateAboutRotaryAxis((startA + t * (endA - startA)) * kWrapRadiansPerDegree, point);
        for (int axis = 0; axis < 3; ++axis) points[3 * i + axis] = static_cast<float>(point[axis]);
        ExtendBounds(point[0], point[1], point[2]);
    };

    if (record.IsStraight()) {
        for (int i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            double point[3];
            for (int axis = 0; axis < 3; ++axis)
                point[axis] = start[axis] + t * (static_cast<double>(record.end[axis]) - start[axis]);
            store(i - 1, t, point);
        }
        return;
    }

    const ArcPlane plane = PlaneOf(record);
    const double cu = record.centre[plane.u];
    const double cv = record.centre[plane.v];
    const double r0 = std::hypot(start[plane.u] - cu, start[plane.v] - cv);
    const double r1 = std::hypot(record.end[plane.u] - cu, record.end[plane.v] - cv);
    const double a0 = std::atan2(start[plane.v] - cv, start[plane.u] - cu);
    const double sweep = ArcTurn(record) * ArcSweepOf(start, record);
    const double ws = start[plane.w];
    const double we = record.end[plane.w];
    for (int i = 0; i < n; ++i) {
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 1.0;
        const double angle = a0 + t * sweep;
        const double radius = r0 + t * (r1 - r0);
        double point[3];
        point[plane.u] = cu + radius * std::cos(angle);
        point[plane.v] = cv + radius * std::sin(angle);
        point[plane.w] = ws + t * (we - ws);
        store(i, t, point);
    }
}

void ToolPathArrayBuilder::RotateAboutRotaryAxis(double angle, double point[3]) const
{
    const auto& c = settings.rotary_centre;
    switch (settings.rotary_orientation) {
    case 0: TurnPair(point[1], point[2], c[1], c[2], angle); break;
    case 1: TurnPair(point[0], point[2], c[0], c[2], angle); break;
    case 2: TurnPair(point[1], point[0], c[1], c[0], angle); break;
    default: break;
    }
}

void ToolPathArrayBuilder::RotateAboutXDegrees(double point[4]) const
{
    if (settings.rotary_orientation != 0) return;
    const auto& c = settings.rotary_centre;
    TurnPair(point[1], point[2], c[1], c[2], point[3] * std::numbers::pi / 180.0);
}

void ToolPathArrayBuilder::ExtendBounds(double x, double y, double z)
{
    const double point[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        maxima[axis] = std::max(maxima[axis], static_cast<float>(point[axis]));
        minima[axis] = std::min(minima[axis], static_cast<float>(point[axis]));
    }
}

bool ToolPathArrayBuilder::Build(std::span<const ToolPathDisplayRecord> records, ToolPathArrays& out)
{
    return Build(records.size(), [records](std::size_t first) { return records.subspan(first); }, out);
}

bool ToolPathArrayBuilder::Build(std::size_t records, const RecordChunks& chunks, ToolPathArrays& out)
{
    int vertices = 0;
    int strips = 0;
    if (!CountVertices(records, chunks, vertices, strips)) return false;
    std::vector<ToolPathVertex> storage(static_cast<std::size_t>(vertices));
    ToolPathArrays built;
    if (!Fill(records, chunks, storage, strips, built)) return false;
    built.vertices = std::move(storage);
    out = std::move(built);
    return true;
}

namespace {

// Calls visit(j, record) for records first .. end - 1 in turn until it answers false; false when
// a chunk could not be had.
template <typename Visit>
bool ForEachRecord(std::size_t first, std::size_t end, const ToolPathArrayBuilder::RecordChunks& chunks, Visit&& visit)
{
    while (first < end) {
        const auto chunk = chunks(first);
        if (chunk.empty()) return false;
        const std::size_t last = std::min(end, first + chunk.size());
        for (std::size_t j = first; j < last; ++j)
            if (!visit(j, chunk[j - first])) return true;
        first = last;
    }
    return true;
}

// Each record as it is drawn, the records taken in order: an axis the record leaves out stays
// where the path was, a motion in machine coordinates is moved into the program's frame, and
// after a change of that frame the record starts where the machine was in the new one.
// `next` is the first shift not yet passed.
class RecordPlacement {
public:
    RecordPlacement(const std::vector<ToolPathFrameShift>& shifts, std::size_t& next) : shifts(shifts), next(next) {}

    // The record itself where nothing changes, else a placed copy valid until the next call.
    const ToolPathDisplayRecord& operator()(std::size_t index, const float from[4], const ToolPathDisplayRecord& record)
    {
        shift = nullptr;
        if (next < shifts.size() && shifts[next].record == index) shift = &shifts[next++];
        const int mask = record.AxisMask();
        if (!shift && (mask & kDrawnAxes) == kDrawnAxes) return record;
        placed = record;
        for (int axis = 0; axis < 4; ++axis) {
            if ((mask >> axis & 1) == 0) placed.end[axis] = shift ? shift->held[axis] : from[axis];
            else if (shift) placed.end[axis] -= shift->offset[axis];
        }
        if (shift)
            for (int axis = 0; axis < 3; ++axis) placed.centre[axis] -= shift->offset[axis];
        return placed;
    }

    // Where the record last placed starts after a change of frame, or null: the path jumps there.
    const float* JumpStart() const { return shift && shift->jump ? shift->held.data() : nullptr; }

private:
    static constexpr int kDrawnAxes = 0xF;  // X, Y, Z and A
    const std::vector<ToolPathFrameShift>& shifts;
    std::size_t& next;
    const ToolPathFrameShift* shift = nullptr;
    ToolPathDisplayRecord placed{};
};

// The vertices a record adds to the path from its n subdivided points: an arc's first point is
// its start, where the path already is.
int AddedVertices(const ToolPathDisplayRecord& record, int n)
{
    return record.IsStraight() ? n : n - 1;
}

std::size_t DrawnRecords(std::size_t records)
{
    return std::min<std::size_t>(records, ToolPathArrayBuilder::kMaxRecords);
}

// The vertices of a fill go into memory of the exact counted size.
class SpanSink : public ToolPathVertexSink {
public:
    explicit SpanSink(std::span<ToolPathVertex> vertices) : vertices(vertices) {}
    ToolPathVertex* Take(std::size_t n) override
    {
        if (n > vertices.size() - written) return nullptr;
        ToolPathVertex* room = vertices.data() + written;
        written += n;
        return room;
    }
    std::size_t Written() const override { return written; }

private:
    std::span<ToolPathVertex> vertices;
    std::size_t written = 0;
};

}  // namespace

bool ToolPathArrayBuilder::CountVertices(std::size_t records, const RecordChunks& chunks, int& vertices, int& strips)
{
    const std::size_t count = DrawnRecords(records);
    if (count == 0) return false;
    std::int64_t vertexCount = 1;  // the start of the first motion
    int stripCount = 0;
    int previousMode = -1;
    const float* current = kProgramStart;
    float currentEnd[4];
    std::size_t nextShift = 0;
    RecordPlacement place(settings.frame_shifts, nextShift);
    const bool counted = ForEachRecord(0, count, chunks, [&](std::size_t j, const ToolPathDisplayRecord& stored) {
        const ToolPathDisplayRecord& record = place(j, current, stored);
        if (const float* jump = place.JumpStart()) {
            current = jump;
            ++vertexCount;  // the jump
        }
        const int n = CountSubdivisions(current, record);
        std::copy(record.end, record.end + 4, currentEnd);
        current = currentEnd;
        const int mode = ModeOf(record);
        if (mode != previousMode) {
            if (previousMode != -1) ++vertexCount;  // the joint vertex at a change of mode
            ++stripCount;
            previousMode = mode;
        }
        vertexCount += AddedVertices(record, n);
        return true;
    });
    if (!counted || vertexCount > INT_MAX) return false;
    vertices = static_cast<int>(vertexCount);
    strips = stripCount;
    return true;
}

bool ToolPathArrayBuilder::Fill(std::size_t records, const RecordChunks& chunks, std::span<ToolPathVertex> vertices,
                                int strips, ToolPathArrays& out)
{
    const std::size_t count = DrawnRecords(records);
    if (count == 0) return false;
    ToolPathArrays built;
    ToolPathFillCursor cursor;
    BeginFill(built, cursor);
    // Sized once: a growing table would hold its old and new storage at the build's peak.
    built.strips.reserve(static_cast<std::size_t>(std::max(strips, 0)));
    built.first_vertex.resize(count);
    ResetBounds();
    SpanSink sink(vertices);
    const std::optional<std::size_t> reached = FillRecords(0, count, chunks, cursor, built, sink);
    if (reached != count || sink.Written() != vertices.size()) return false;
    EndFill(built, cursor, sink.Written());
    built.maxima = maxima;
    built.minima = minima;
    out = std::move(built);
    return true;
}

void ToolPathArrayBuilder::BeginFill(ToolPathArrays& built, ToolPathFillCursor& cursor) const
{
    built.arc_tolerance = settings.arc_tolerance;
    built.arc_views = settings.arc_views;
    built.line_tables.clear();
    for (int lines : settings.container_line_counts) built.line_tables.emplace_back(std::max(lines, 0), 0);
    cursor = {};
    cursor.last_line.assign(built.line_tables.size(), 0);
}

std::optional<std::size_t> ToolPathArrayBuilder::FillRecords(std::size_t first, std::size_t end,
                                                             const RecordChunks& chunks, ToolPathFillCursor& cursor,
                                                             ToolPathArrays& built, ToolPathVertexSink& sink)
{
    end = std::max(first, DrawnRecords(end));
    if (built.first_vertex.size() < end) built.first_vertex.resize(end);
    const std::uint32_t colours[3] = {settings.rapid_colour, settings.line_colour, settings.arc_colour};
    std::vector<float> points;
    RecordPlacement place(settings.frame_shifts, cursor.next_shift);
    std::size_t reached = first;
    const bool read = ForEachRecord(first, end, chunks, [&](std::size_t j, const ToolPathDisplayRecord& stored) {
        const float* current = cursor.current.data();
        const std::size_t shiftsPassed = cursor.next_shift;
        const ToolPathDisplayRecord& record = place(j, current, stored);
        const float* jump = place.JumpStart();
        const float* start = jump ? jump : current;
        const int n = CountSubdivisions(start, record);
        const ToolPathMode mode = ModeOf(record);
        const bool joint = mode != cursor.previous_mode && cursor.previous_mode != -1;
        const std::size_t added = AddedVertices(record, n);
        const std::size_t next = sink.Written();
        ToolPathVertex* room = sink.Take((joint ? 1 : 0) + (j == 0 ? 1 : 0) + (jump ? 1 : 0) + added);
        if (!room) {
            cursor.next_shift = shiftsPassed;  // the record is placed again when the fill goes on
            return false;
        }
        ++built.visited_count;
        built.first_vertex[j] = static_cast<int>(next);

        // Every line up to this record's line ends where this record begins; the tables hold the
        // record's index until EndFill turns it into its first vertex. A record whose container
        // or line lies outside the program reaches no table.
        const std::size_t k = record.container;
        const int line = record.source_line;
        if (k < built.line_tables.size() && line >= 0 && line < static_cast<int>(built.line_tables[k].size())) {
            int& last = cursor.last_line[k];
            if (last > line) last = 0;
            std::fill(built.line_tables[k].begin() + last, built.line_tables[k].begin() + line + 1, static_cast<int>(j));
            last = line;
        }

        if (!record.IsStraight()) {
            built.has_arcs = true;
            if (!settings.arc_views.empty() && !built.has_distant_arcs) {
                bool near = false;
                ArcTolerance(start, record, near);
                built.has_distant_arcs = !near;
            }
        }
        points.resize(3 * static_cast<std::size_t>(n));
        SubdivideSegment(points.data(), n, start, record);
        if (j == 0 && record.IsStraight()) {
            // The lead-in from the work origin is drawn but not framed: the extents are the
            // program's own moves, which start where this one ends.
            ResetBounds();
            const float* end = &points[3 * static_cast<std::size_t>(n - 1)];
            ExtendBounds(end[0], end[1], end[2]);
        }
        const std::uint32_t colour = colours[mode];
        auto put = [&room, colour](const float* p) { *room++ = ToolPathVertex{p[0], p[1], p[2], colour}; };
        if (mode != cursor.previous_mode) {
            if (joint) put(current);
            built.strips.push_back({static_cast<int>(next + (joint ? 1 : 0)), mode});
            cursor.previous_mode = mode;
        }
        if (j == 0) put(current);
        if (jump) {
            put(jump);
            ExtendBounds(jump[0], jump[1], jump[2]);
        }
        for (int i = n - static_cast<int>(added); i < n; ++i) put(&points[3 * static_cast<std::size_t>(i)]);
        std::copy(record.end, record.end + 4, cursor.current.begin());
        reached = j + 1;
        return true;
    });
    if (!read) return std::nullopt;
    return reached;
}

void ToolPathArrayBuilder::EndFill(ToolPathArrays& built, const ToolPathFillCursor& cursor, std::size_t vertices)
{
    // Each entry before its container's last line names the record that begins after its line,
    // whose first vertex it becomes; the lines from there on end with the whole path.
    for (std::size_t k = 0; k < built.line_tables.size(); ++k) {
        std::vector<int>& table = built.line_tables[k];
        const std::size_t tail = std::min<std::size_t>(k < cursor.last_line.size() ? cursor.last_line[k] : 0, table.size());
        for (std::size_t line = 0; line < tail; ++line) {
            const auto record = static_cast<std::size_t>(table[line]);
            table[line] = record < built.first_vertex.size() ? built.first_vertex[record] : static_cast<int>(vertices);
        }
        std::fill(table.begin() + static_cast<std::ptrdiff_t>(tail), table.end(), static_cast<int>(vertices));
    }
}

void ToolPathArrayBuilder::ResetBounds()
{
    const ToolPathArrays reset;
    maxima = reset.maxima;
    minima = reset.minima;
}
