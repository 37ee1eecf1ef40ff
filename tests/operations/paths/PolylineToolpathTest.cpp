// Pockets and profiles of polylines run through the reference interpreter: every cut keeps the
// tool on its side of the shape at the tool radius, travels happen above the work, and every
// program ends at the rapid height. The pocket's rings run the way the direction of cut asks.
#include "geometry/cam/model/Moves.h"
#include "operations/paths/PocketPathBuilder.h"
#include "operations/paths/PolylineShape.h"
#include "operations/writer/GCodeWriter.h"
#include "tests/core/interp/Rs274Reference.h"
#include "tests/geometry/cam/Toolpath.h"
#include "tests/operations/PolylineShapes.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace PolylineShapes;
using Rs274Reference::MoveKind;
using test_cases::PrintTo;

constexpr double kToolDiameter = 6, kRadius = kToolDiameter / 2;
constexpr double kRapid = 10, kClear = 1;
// What the four decimals of the program and the sampling of arcs may take off a distance.
constexpr double kDistanceTolerance = 2e-3;

struct Point {
    double x, y;
};
using Ring = std::vector<Point>;

// The shape's contours as fine polygons, drawn from the entities independently of the
// operation: lines and absolute centre arcs, each contour from its Open to its Close.
std::vector<Ring> Rings(const PolylineParams& p)
{
    std::vector<Ring> rings;
    for (const PolylineEntity& e : p.Entities) {
        if (e.type == kPolylineOpen) {
            rings.push_back({{e.x, e.y}});
        } else if (e.type == kPolylineLine) {
            rings.back().push_back({e.x, e.y});
        } else if (e.type == kPolylineCcwAbsCentre || e.type == kPolylineCwAbsCentre) {
            const Point s = rings.back().back();
            const double r = std::hypot(s.x - e.cx, s.y - e.cy);
            const double a0 = std::atan2(s.y - e.cy, s.x - e.cx);
            double sweep = std::atan2(e.y - e.cy, e.x - e.cx) - a0;
            const bool ccw = e.type == kPolylineCcwAbsCentre;
            if (ccw && sweep <= 0) sweep += 2 * std::numbers::pi;
            if (!ccw && sweep >= 0) sweep -= 2 * std::numbers::pi;
            constexpr int kSteps = 720;
            for (int i = 1; i <= kSteps; ++i)
                rings.back().push_back({e.cx + r * std::cos(a0 + sweep * i / kSteps),
                                        e.cy + r * std::sin(a0 + sweep * i / kSteps)});
        }
    }
    return rings;
}

// Inside by the even-odd rule, so islands count as outside.
bool Inside(const std::vector<Ring>& rings, Point p)
{
    bool in = false;
    for (const Ring& ring : rings)
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
            if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
                p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
                in = !in;
    return in;
}

double Distance(const std::vector<Ring>& rings, Point p)
{
    double best = INFINITY;
    for (const Ring& ring : rings)
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Point a = ring[j], b = ring[i];
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
        }
    return best;
}

// Points along a move of the trace, its ends included.
std::vector<Point> Samples(const Rs274Reference::Move& m)
{
    constexpr int kSteps = 64;
    std::vector<Point> out;
    if (m.kind != MoveKind::Arc) {
        for (int i = 0; i <= kSteps; ++i)
            out.push_back({m.start.x + (m.end.x - m.start.x) * i / kSteps, m.start.y + (m.end.y - m.start.y) * i / kSteps});
        return out;
    }
    const double r = std::hypot(m.start.x - m.centre.x, m.start.y - m.centre.y);
    const double a0 = std::atan2(m.start.y - m.centre.y, m.start.x - m.centre.x);
    double sweep = std::atan2(m.end.y - m.centre.y, m.end.x - m.centre.x) - a0;
    if (m.turn > 0 && sweep <= 0) sweep += 2 * std::numbers::pi;
    if (m.turn < 0 && sweep >= 0) sweep -= 2 * std::numbers::pi;
    for (int i = 0; i <= kSteps; ++i)
        out.push_back({m.centre.x + r * std::cos(a0 + sweep * i / kSteps), m.centre.y + r * std::sin(a0 + sweep * i / kSteps)});
    return out;
}

// A fillet of radius f from the end of one side to the start of the next, about (cx, cy).
PolylineEntity Fillet(double x, double y, double cx, double cy) { return ArcAbout(x, y, cx, cy, true); }

const PolylineParams kFilletedRectangle = Record(
    {}, {Open(8, 0), Line(52, 0), Fillet(60, 8, 52, 8), Line(60, 32), Fillet(52, 40, 52, 32), Line(8, 40),
         Fillet(0, 32, 8, 32), Line(0, 8), Fillet(8, 0, 8, 8), Close()});
const PolylineParams kLShape =
    Record({}, {Open(0, 0), Line(50, 0), Line(50, 20), Line(20, 20), Line(20, 50), Line(0, 50), Close()});
const PolylineParams kCircle =
    Record({}, {Open(20, 0), ArcAbout(-20, 0, 0, 0, true), ArcAbout(20, 0, 0, 0, true), Close()});
const PolylineParams kNarrowSlot = Record({}, {Open(0, 0), Line(40, 0), Line(40, 5), Line(0, 5), Close()});
// A hexagon of radius 30 drawn clockwise, with a square island in its middle.
const PolylineParams kHexagonWithIsland = [] {
    PolylineParams p = Record({}, {});
    int i = 0;
    for (int k = 0; k < 6; ++k) {
        const double a = -k * std::numbers::pi / 3;
        p.Entities[i++] = k == 0 ? Open(30, 0) : Line(30 * std::round(std::cos(a) * 1e4) / 1e4, 30 * std::round(std::sin(a) * 1e4) / 1e4);
    }
    p.Entities[i++] = Close();
    for (const PolylineEntity& e : {Open(-5, -5), Line(5, -5), Line(5, 5), Line(-5, 5), Close()}) p.Entities[i++] = e;
    return p;
}();

struct ToolpathCase {
    const char* name;
    PolylineParams shape;
    int inOut;      // 0 inside, 1 outside, 3 pocket
    int zigSpiral;  // pockets: 1 rings, 0 rows
    int direction;
    const char* refusal;  // the operation's message when the tool cannot cut it
};

class PolylineToolpath : public testing::TestWithParam<ToolpathCase> {
public:
    static JobSetup Job()
    {
        JobSetup job;
        job.Units = 1;
        job.Rapid = kRapid;
        job.Clear = kClear;
        return job;
    }
    static ToolRecord Tool()
    {
        ToolRecord tool;
        tool.ToolDia = kToolDiameter;
        tool.Feed = 300;
        tool.Plunge = 100;
        return tool;
    }
};

TEST_P(PolylineToolpath, KeepsTheToolOnItsSideAndEndsAtTheRapidHeight)
{
    const ToolpathCase& c = GetParam();
    PolylineParams p = c.shape;
    p.InOut = c.inOut, p.ZigSpiral = c.zigSpiral, p.Direction = c.direction;
    p.ZigAngle = 30, p.StepOver = 45, p.Finish = 0.2, p.Ztop = 0, p.Zdepth = -3, p.Zstep = 1.5;
    const JobSetup job = Job();
    ToolRecord tool = Tool();
    opPolyline op(p);
    EXPECT_EQ(op.Validate(job, &tool), c.refusal);
    op.GenerateGCode(job, tool);
    const std::string& gcode = op.GetGcodeText();
    if (*c.refusal) {
        EXPECT_EQ(gcode, "");
        return;
    }
    ASSERT_EQ(gcode.find_first_of("ni"), std::string::npos) << "no inf or nan: " << gcode;

    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    const auto trace = Rs274Reference::Run(rs274, "G21 G17 G90 G40 G49 G80\n" + gcode + "M2\n");
    ASSERT_EQ(trace.error, "");
    ASSERT_FALSE(trace.moves.empty());

    const std::vector<Ring> rings = Rings(p);
    const std::vector<Ring> first(rings.begin(), rings.begin() + 1);
    const double startHeight = p.Ztop + job.Clear;
    bool deepest = false;
    int cuts = 0;
    for (const auto& m : trace.moves) {
        const bool across = std::hypot(m.end.x - m.start.x, m.end.y - m.start.y) > 1e-9 || m.kind == MoveKind::Arc;
        if (m.kind == MoveKind::Traverse) {
            // Travels across the work stay at the start height or above.
            if (across) {
                EXPECT_GE(std::min(m.start.z, m.end.z), startHeight - 1e-9) << "travel below the work";
            }
            continue;
        }
        deepest = deepest || std::fabs(m.end.z - p.Zdepth) < 1e-9;
        if (!across || m.end.z >= p.Ztop) continue;
        ++cuts;
        for (const Point& s : Samples(m)) {
            if (c.inOut == 1) {
                EXPECT_FALSE(Inside(first, s)) << s.x << ", " << s.y;
                EXPECT_GE(Distance(first, s), kRadius - kDistanceTolerance) << s.x << ", " << s.y;
            } else {
                EXPECT_TRUE(Inside(rings, s)) << s.x << ", " << s.y;
                EXPECT_GE(Distance(rings, s), kRadius - kDistanceTolerance) << s.x << ", " << s.y;
            }
        }
    }
    EXPECT_GT(cuts, 0);
    EXPECT_TRUE(deepest) << "no cut at the final depth";
    EXPECT_DOUBLE_EQ(trace.moves.back().end.z, kRapid) << "ends at the rapid height";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PolylineToolpath,
    testing::Values(
        ToolpathCase{"FilletedRectangleRings", kFilletedRectangle, 3, 1, 1, ""},
        ToolpathCase{"FilletedRectangleRows", kFilletedRectangle, 3, 0, 0, ""},
        ToolpathCase{"FilletedRectangleInside", kFilletedRectangle, 0, 0, 0, ""},
        ToolpathCase{"FilletedRectangleOutside", kFilletedRectangle, 1, 0, 1, ""},
        ToolpathCase{"LShapeRings", kLShape, 3, 1, 0, ""},
        ToolpathCase{"LShapeRows", kLShape, 3, 0, 1, ""},
        ToolpathCase{"LShapeInsideCounterClockwise", kLShape, 0, 0, 1, ""},
        ToolpathCase{"LShapeOutsideClockwise", kLShape, 1, 0, 0, ""},
        ToolpathCase{"CircleRings", kCircle, 3, 1, 1, ""},
        ToolpathCase{"CircleRows", kCircle, 3, 0, 0, ""},
        ToolpathCase{"CircleInside", kCircle, 0, 0, 1, ""},
        ToolpathCase{"CircleOutside", kCircle, 1, 0, 0, ""},
        ToolpathCase{"NarrowSlotPocket", kNarrowSlot, 3, 1, 1, kToolTooLarge},
        ToolpathCase{"NarrowSlotInside", kNarrowSlot, 0, 0, 1, kToolTooLarge},
        ToolpathCase{"NarrowSlotOutside", kNarrowSlot, 1, 0, 1, ""},
        ToolpathCase{"HexagonWithIslandRings", kHexagonWithIsland, 3, 1, 1, ""},
        ToolpathCase{"HexagonWithIslandRows", kHexagonWithIsland, 3, 0, 0, ""},
        ToolpathCase{"HexagonInside", kHexagonWithIsland, 0, 0, 0, ""},
        ToolpathCase{"HexagonOutside", kHexagonWithIsland, 1, 0, 1, ""}),
    CaseName<ToolpathCase>);

struct RingCase {
    const char* name;
    PolylineParams shape;
    bool island;
};

class PolylineRingDirection : public testing::TestWithParam<RingCase> {};

// Every ring of the pocket and of its finishing profile runs the way the direction of cut
// asks round the material outside it and the other way round an island, so the cut keeps one
// side of the material for a clockwise spindle (counter-clockwise: climb).
TEST_P(PolylineRingDirection, EveryRingRunsTheAskedWayRoundTheMaterial)
{
    const RingCase& c = GetParam();
    const std::vector<Ring> walls = Rings(c.shape);
    constexpr double kFinish = 0.2;
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction ? "counter-clockwise" : "clockwise");
        std::string scratch;
        GCodeWriter writer(scratch);
        PocketPathBuilder builder(writer, PolylineToolpath::Job(), PolylineToolpath::Tool());
        AddPolylineEntities(c.shape, builder);
        int islandRings = 0, rings = 0;
        for (const auto& [strategy, allowance] : {std::pair{kPocketRings, kFinish}, {kRegionProfiles, 0.0}}) {
            builder.Build(45, allowance, direction != 0, strategy);
            const cam_move_list* list = builder.GetMoveList(strategy);
            ASSERT_NE(list, nullptr);
            for (geo_list_node* n = geo_list_first(list->moves); n; n = geo_node_next(n)) {
                const auto* move = static_cast<const cam_move*>(geo_node_data(n));
                if (move->type != CAM_MOVE_CONTOUR) continue;
                // A ring with its leads is open: the line from its end to its start closes it.
                const auto* ring = static_cast<const cam_contour*>(move->payload);
                const int turn = sampledArea(ring) > 0 ? 1 : -1;
                const std::vector<geo_point> samples = contourSamples(ring, 0.05);
                // A ring about an island has no place for the tool centre just inside it.
                const double clearance = kRadius + allowance;
                int inside = 0, blocked = 0;
                for (size_t i = 0; i + 1 < samples.size(); ++i) {
                    const geo_point a = samples[i], b = samples[i + 1];
                    const double len = std::hypot(b.x - a.x, b.y - a.y);
                    if (len < 1e-6) continue;
                    const double k = 1e-3 * turn / len;
                    const Point q = {(a.x + b.x) / 2 - k * (b.y - a.y), (a.y + b.y) / 2 + k * (b.x - a.x)};
                    ++inside;
                    blocked += !Inside(walls, q) || Distance(walls, q) < clearance - 1e-4;
                }
                const bool island = blocked > inside * 9 / 10;
                EXPECT_EQ(turn, (island ? -1 : 1) * (direction ? 1 : -1)) << "ring " << rings;
                islandRings += island;
                ++rings;
            }
        }
        EXPECT_GT(rings, 2);
        EXPECT_EQ(islandRings > 0, c.island);
    }
}

// Two pockets side by side, the second narrower than the tool: its region has nothing to cut,
// and the finishing profile still goes round the first.
TEST(PolylineRegionProfiles, ARegionNarrowerThanTheToolLeavesTheOthersFinished)
{
    const PolylineParams shape = Record({}, {Open(0, 0), Line(40, 0), Line(40, 30), Line(0, 30), Close(), Open(50, 0),
                                             Line(90, 0), Line(90, 5), Line(50, 5), Close()});
    std::string scratch;
    GCodeWriter writer(scratch);
    PocketPathBuilder builder(writer, PolylineToolpath::Job(), PolylineToolpath::Tool());
    AddPolylineEntities(shape, builder);
    builder.Build(45, 0, true, kRegionProfiles);
    const cam_move_list* list = builder.GetMoveList(kRegionProfiles);
    ASSERT_NE(list, nullptr);
    int rings = 0;
    for (geo_list_node* n = geo_list_first(list->moves); n; n = geo_node_next(n)) {
        const auto* move = static_cast<const cam_move*>(geo_node_data(n));
        if (move->type != CAM_MOVE_CONTOUR) continue;
        ++rings;
        for (const geo_point& p : contourSamples(static_cast<const cam_contour*>(move->payload), 0.5))
            EXPECT_LT(p.x, 40);
    }
    EXPECT_EQ(rings, 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PolylineRingDirection,
                         testing::Values(RingCase{"FilletedRectangle", kFilletedRectangle, false},
                                         RingCase{"Circle", kCircle, false},
                                         RingCase{"HexagonWithIsland", kHexagonWithIsland, true}),
                         CaseName<RingCase>);

}  // namespace
