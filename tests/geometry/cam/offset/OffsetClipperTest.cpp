// Offsets of line polygons against Clipper's offsets: the same number of loops, areas within the
// perimeter times Clipper's arc tolerance (round corners) or its grid (sharp and square
// corners), and every point of our result at the offset distance from the input (round) or not
// closer (sharp and square).
#include "tests/geometry/cam/ClipperReference.h"
#include "tests/geometry/cam/DesignedBridges.h"

#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Clipper's largest chord deviation from a true arc, in drawing units.
constexpr double kArcTolerance = 1e-3;

struct Shape {
    const char* name;
    std::vector<std::vector<geo_point>> loops; // the outer contour counter-clockwise, islands clockwise
    double d;
};

std::ostream& operator<<(std::ostream& os, const Shape& s)
{
    return os << "{ " << s.name << ", offsetDelta: " << s.d << " }";
}

std::vector<geo_point> star(int points, double inner, double outer)
{
    std::vector<geo_point> pts;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = 3.141592653589793 * i / points, r = i % 2 ? inner : outer;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

std::vector<geo_point> comb(int teeth, double slot)
{
    // Teeth 1 wide and 8 high with slots between them, on a base 2 high.
    const double pitch = 1 + slot;
    const double width = teeth * pitch - slot;
    std::vector<geo_point> pts = {{0, 0}, {width, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        const double x = i * pitch;
        pts.push_back({x + 1, 8});
        pts.push_back({x, 8});
        if (i) {
            pts.push_back({x, 2});
            pts.push_back({x - slot, 2});
        }
    }
    return pts;
}

std::vector<Shape> shapes()
{
    const auto square = rectangle(0, 0, 10, 10);
    const auto hexagon = ellipse(5, 5, 6);
    const auto l = std::vector<geo_point>{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    const auto touching = std::vector<geo_point>{{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {5, 10}, {5, 5}, {0, 5}};
    const auto slot = std::vector<geo_point>{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 2}, {4, 2}, {4, 10}, {0, 10}};
    const auto island = reversed(rectangle(3, 3, 7, 7));
    const auto islands = std::vector<std::vector<geo_point>>{
        rectangle(0, 0, 30, 12), reversed(rectangle(3, 3, 9, 9)), reversed(rectangle(10, 3, 16, 9)),
        reversed(ellipse(2, 3, 24)), reversed(star(5, 1, 2.5))};
    auto shifted = [](std::vector<geo_point> pts, double dx, double dy) {
        for (auto& p : pts)
            p = {p.x + dx, p.y + dy};
        return pts;
    };
    auto both = islands;
    both[3] = shifted(both[3], 21, 6);
    both[4] = shifted(both[4], 26.5, 6);
    return {
        {"square out", {square}, 1},
        {"square in", {square}, -1},
        {"square in to nothing", {square}, -5.5},
        {"triangle out", {ellipse(4, 4, 3)}, 2},
        {"hexagon in", {hexagon}, -0.7},
        {"L out", {l}, 1},
        {"L in", {l}, -1},
        {"star sharp inner corners out", {star(10, 2, 6)}, 0.5},
        {"star sharp inner corners in", {star(10, 2, 6)}, -0.5},
        {"star in past the inner radius", {star(10, 2, 6)}, -1.5},
        {"square with island out", {square, island}, 0.5},
        {"square with island in", {square, island}, -0.5},
        {"square with island in, ring gone", {square, island}, -1.6},
        {"many islands in", both, -0.4},
        {"many islands merge", both, -0.8},
        {"self-touching out", {touching}, 1},
        {"self-touching in", {touching}, -1},
        {"slot narrower than twice the offset out", {slot}, 1.5},
        {"slot arms split in", {slot}, -1.5},
        {"comb slots fill", {comb(8, 0.5)}, 0.4},
        {"comb teeth shrink", {comb(8, 0.5)}, -0.3},
        {"ellipse 12 in", {ellipse(20, 8, 12)}, -2},
        {"ellipse 200 out", {ellipse(20, 8, 200)}, 1.25},
        {"ellipse 200 in", {ellipse(20, 8, 200)}, -3},
        {"ellipse 2000 out", {ellipse(20, 8, 2000)}, 0.5},
        {"ellipse 2000 in deep", {ellipse(20, 8, 2000)}, -6},
    };
}

double minDistance(const std::vector<std::vector<geo_point>>& loops, bool closed, const geo_point& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const auto& loop : loops)
        for (size_t i = 0; i + (closed ? 0 : 1) < loop.size(); ++i) {
            const geo_point& a = loop[i];
            const geo_point& b = loop[(i + 1) % loop.size()];
            geo_point foot;
            const double t = geo_point_project_segment(&a, &b, &p, &foot);
            const double d = t <= 0 ? geo_point_dist(&p, &a) : t >= 1 ? geo_point_dist(&p, &b) : geo_point_dist(&p, &foot);
            best = std::min(best, d);
        }
    return best;
}

// Our corner modes and the joins of Clipper that make the same corners. Clipper's miters are
// squared only beyond its miter limit, which is set out of reach as ours has none.
struct CornerMode {
    const char* name;
    int mode;
    ClipperLib::JoinType join;
};

constexpr CornerMode kRound = {"round", CAM_CORNER_MODE_ROUND, ClipperLib::jtRound};
constexpr double kMiterLimit = 1e4;

std::ostream& operator<<(std::ostream& os, const CornerMode& m)
{
    return os << m.name;
}

ClipperLib::Paths clipperOffset(const std::vector<std::vector<geo_point>>& input, double d, ClipperLib::JoinType join,
                                ClipperLib::EndType end)
{
    ClipperLib::ClipperOffset reference(kMiterLimit, kArcTolerance * kClipperScale);
    for (const auto& pts : input)
        reference.AddPath(toClipper(pts), join, end);
    ClipperLib::Paths expected;
    reference.Execute(expected, d * kClipperScale);
    return expected;
}

double perimeterOf(const std::vector<std::vector<geo_point>>& input, bool closed)
{
    double perimeter = 0;
    for (const auto& pts : input) {
        ContourPtr c(polygonContour(pts, closed));
        perimeter += cam_contour_length(c.get());
    }
    return perimeter;
}

// Calls back with points along every use of the contours.
template <class F> void forSamples(const std::vector<const cam_contour*>& contours, F f)
{
    for (const cam_contour* contour : contours)
        for (geo_list_node* u = geo_list_first(contour->uses); u; u = geo_node_next(u)) {
            const geo_edge* e = static_cast<cam_edge_use*>(geo_node_data(u))->edge;
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                geo_param param = {e->start.t + t * (e->end.t - e->start.t), 0};
                geo_edge_param_span(e, &param);
                geo_point p;
                ASSERT_TRUE(geo_edge_point_at(e, &param, &p));
                f(p);
            }
        }
}

// How far a point of ours lies off the offset distance: beyond it or nearer for round corners,
// nearer only for sharp and square ones.
double offDistance(const std::vector<std::vector<geo_point>>& input, bool closed, double d, const CornerMode& mode,
                   const geo_point& p)
{
    const double off = minDistance(input, closed, p) - std::fabs(d);
    return mode.mode == CAM_CORNER_MODE_ROUND ? std::fabs(off) : -off;
}

// Compares our loops with Clipper's offset of the same closed input.
void expectAgreement(const std::vector<std::vector<geo_point>>& input, double d,
                     const std::vector<const cam_contour*>& ours, const CornerMode& mode)
{
    const double perimeter = perimeterOf(input, true);
    const ClipperLib::Paths expected = clipperOffset(input, d, mode.join, ClipperLib::etClosedPolygon);

    double ourArea = 0, ourPerimeter = 0, worst = 0;
    for (const cam_contour* contour : ours) {
        ourArea += cam_contour_area(contour);
        ourPerimeter += cam_contour_length(contour);
    }
    forSamples(ours, [&](const geo_point& p) { worst = std::max(worst, offDistance(input, true, d, mode, p)); });
    EXPECT_EQ(static_cast<int>(ours.size()), static_cast<int>(expected.size()));
    const double grid = mode.mode == CAM_CORNER_MODE_ROUND ? kArcTolerance + 1 / kClipperScale : 1 / kClipperScale;
    EXPECT_NEAR(ourArea, clipperArea(expected), (perimeter + ourPerimeter) * grid);
    EXPECT_LE(worst, geo_point_tolerance()) << "a point of the offset is off the offset distance";
}

// The input moved onto Clipper's grid (into loops) as a region of the contours.
RegionPtr gridRegion(const std::vector<std::vector<geo_point>>& input, std::vector<std::vector<geo_point>>& loops,
                     std::vector<cam_contour*>& contours)
{
    for (const auto& pts : input) {
        loops.push_back(onGrid(pts));
        contours.push_back(polygonContour(loops.back()));
    }
    return RegionPtr(regionOf(contours));
}

std::vector<const cam_contour*> contoursOf(const geo_list* regions)
{
    std::vector<const cam_contour*> contours;
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n))
        for (geo_list_node* c = geo_list_first(static_cast<cam_region*>(geo_node_data(n))->contours); c;
             c = geo_node_next(c))
            contours.push_back(static_cast<const cam_contour*>(geo_node_data(c)));
    return contours;
}

void expectRegionAgreement(const Shape& shape, const CornerMode& mode)
{
    std::vector<std::vector<geo_point>> loops;
    std::vector<cam_contour*> contours;
    RegionPtr region = gridRegion(shape.loops, loops, contours);
    RegionListPtr out(geo_list_new());
    std::unique_ptr<cam_offset_options, decltype(&cam_offset_options_free)> options(
        cam_offset_options_set_corner_mode(nullptr, mode.mode), cam_offset_options_free);
    ASSERT_EQ(cam_region_offset(region.get(), shape.d, options.get(), out.get()), CAM_OK);
    expectAgreement(loops, shape.d, contoursOf(out.get()), mode);
}

class OffsetAgainstClipper : public testing::TestWithParam<Shape> {};

TEST_P(OffsetAgainstClipper, AgreesInLoopsAndAreaAndKeepsTheDistance)
{
    expectRegionAgreement(GetParam(), kRound);
}

INSTANTIATE_TEST_SUITE_P(Table, OffsetAgainstClipper, testing::ValuesIn(shapes()));

// A rectangle whose top side runs left to x = 20, back right for 0.5 and on left again, the
// fold's far end raised or lowered: a slit and a fin whose stretches turn by less than the corner
// threshold. With round corners only: a sharp or square corner at the slit's end runs along the
// far stretch's offset, and those offsets still fail.
std::vector<Shape> foldedSides()
{
    auto folded = [](double fin) {
        return std::vector<std::vector<geo_point>>{{{0, 0}, {40, 0}, {40, 30}, {20, 30}, {20.5, 30 + fin}, {0, 30}}};
    };
    return {
        {"side folded back, fin raised 2e-5, in", folded(2e-5), -1},
        {"side folded back, fin raised 2e-5, out", folded(2e-5), 1},
        {"side folded back, fin lowered 5e-5, in", folded(-5e-5), -1},
        {"side folded back, fin lowered 5e-5, out", folded(-5e-5), 1},
        {"side folded back, fin raised 1e-4, a little in", folded(1e-4), -0.01},
        {"side folded back, fin lowered 1e-6, a little out", folded(-1e-6), 0.01},
    };
}

INSTANTIATE_TEST_SUITE_P(FoldedSides, OffsetAgainstClipper, testing::ValuesIn(foldedSides()));

class CornerModeAgainstClipper : public testing::TestWithParam<std::tuple<CornerMode, Shape>> {};

TEST_P(CornerModeAgainstClipper, AgreesInLoopsAndAreaAndKeepsTheDistance)
{
    expectRegionAgreement(std::get<1>(GetParam()), std::get<0>(GetParam()));
}

constexpr CornerMode kSharp = {"sharp", CAM_CORNER_MODE_SHARP, ClipperLib::jtMiter};
constexpr CornerMode kSquare = {"square", CAM_CORNER_MODE_SQUARE, ClipperLib::jtSquare};

INSTANTIATE_TEST_SUITE_P(Table, CornerModeAgainstClipper,
                         testing::Combine(testing::Values(kSharp, kSquare), testing::ValuesIn(shapes())));

double distanceToPolygons(const ClipperLib::Paths& paths, const geo_point& p)
{
    std::vector<std::vector<geo_point>> loops;
    for (const auto& path : paths) {
        loops.emplace_back();
        for (const auto& q : path)
            loops.back().push_back({q.X / kClipperScale, q.Y / kClipperScale});
    }
    return minDistance(loops, true, p);
}

double distanceToContours(const std::vector<const cam_contour*>& contours, const geo_point& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const cam_contour* c : contours) {
        cam_contour_pos pos;
        geo_point foot;
        if (cam_contour_nearest_point(c, &p, &pos, &foot))
            best = std::min(best, geo_point_dist(&p, &foot));
    }
    return best;
}

// Clipper offsets an open path into the closed band around it; our offset of each side runs
// round both ends, so the two sides together trace that band.
class OpenOffsetAgainstClipper : public testing::TestWithParam<std::tuple<CornerMode, Shape>> {};

TEST_P(OpenOffsetAgainstClipper, BothSidesTogetherTraceClippersBandAndKeepTheDistance)
{
    const CornerMode& mode = std::get<0>(GetParam());
    const Shape& shape = std::get<1>(GetParam());
    const std::vector<geo_point> pts = onGrid(shape.loops.front());
    ContourPtr open(polygonContour(pts, false));
    std::unique_ptr<cam_offset_options, decltype(&cam_offset_options_free)> options(
        cam_offset_options_set_corner_mode(nullptr, mode.mode), cam_offset_options_free);
    ContourListPtr right(geo_list_new()), left(geo_list_new());
    ASSERT_EQ(cam_contour_offset(open.get(), shape.d, options.get(), right.get()), CAM_OK);
    ASSERT_EQ(cam_contour_offset(open.get(), -shape.d, options.get(), left.get()), CAM_OK);
    std::vector<const cam_contour*> ours;
    for (geo_list* side : {right.get(), left.get()}) {
        ASSERT_GT(geo_list_count(side), 0);
        for (geo_list_node* n = geo_list_first(side); n; n = geo_node_next(n))
            ours.push_back(static_cast<const cam_contour*>(geo_node_data(n)));
    }
    const ClipperLib::Paths band = clipperOffset(
        {pts}, shape.d, mode.join, mode.mode == CAM_CORNER_MODE_ROUND ? ClipperLib::etOpenRound : ClipperLib::etOpenSquare);
    const double grid = 2 / kClipperScale;
    const double arcs = mode.mode == CAM_CORNER_MODE_ROUND ? kArcTolerance : 0;
    double worst = 0, apart = 0;
    forSamples(ours, [&](const geo_point& p) {
        worst = std::max(worst, offDistance({pts}, false, shape.d, mode, p));
        apart = std::max(apart, distanceToPolygons(band, p));
    });
    EXPECT_LE(worst, geo_point_tolerance()) << "a point of the offset is off the offset distance";
    EXPECT_LE(apart, arcs + grid) << "a point of the offset is off Clipper's band";
    double uncovered = 0;
    for (const auto& path : band)
        for (const auto& q : path)
            uncovered = std::max(uncovered, distanceToContours(ours, {q.X / kClipperScale, q.Y / kClipperScale}));
    // Where two of Clipper's chords cross, the crossing may lie farther inside the arcs.
    EXPECT_LE(uncovered, 2 * arcs + grid) << "a vertex of Clipper's band is off both sides of ours";
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenOffsetAgainstClipper,
    testing::Combine(testing::Values(kRound, kSharp, kSquare), testing::Values(Shape{"line", {{{0, 0}, {10, 0}}}, 1},
                    Shape{"right angle", {{{0, 0}, {10, 0}, {10, 10}}}, 1.5},
                    Shape{"zig-zag tighter than the offset", {{{0, 0}, {2, 3}, {4, 0}, {6, 3}, {8, 0}}}, 1.2},
                    Shape{"hairpin", {{{0, 0}, {20, 0}, {20, 10}, {0, 10}}}, 2},
                    Shape{"nearly closed ring leaves a hole", {{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 3}}}, 2},
                    Shape{"arc of an ellipse", {{{10, 0}, {8.09, 3.53}, {3.09, 5.71}, {-3.09, 5.71}, {-8.09, 3.53}}}, 0.8})));

} // namespace

namespace {

// An edge or a whole loop (edge -1) with a distance of its own.
struct OwnDistance {
    int loop, edge;
    double distance;
};

struct VaryingShape {
    const char* name;
    std::vector<std::vector<geo_point>> loops; // the outer contour counter-clockwise, islands clockwise
    double d;
    std::vector<OwnDistance> own;
};

std::ostream& operator<<(std::ostream& os, const VaryingShape& s)
{
    return os << "{ " << s.name << ", offsetDelta: " << s.d << " }";
}

using namespace designed_bridges;

// Where an offset whose distance changes from edge to edge runs, built here from the geometry
// alone. Each loop is travelled so that its offset lies on the right (a loop offset to its left
// is reversed). Every edge sweeps a band of its own distance out to the right; a corner where
// both edges have one distance adds a disc of that radius (where the offset closes up, the
// bands cover it); a corner that opens up where the distance changes from da to db is bridged:
// on along the first edge's offset line, round an arc of the smaller distance m and onto the
// second's. The arc touches both offset lines, so its centre C lies m nearer the source than
// each: (C - V).na = da - m and (C - V).nb = db - m for the unit right normals of the edges at
// the vertex V; the bridge region is V, the first offset's end V + da na, the arc from
// C + m na round to C + m nb, and the second offset's start V + db nb. The material with all
// of these added (outward) or taken away (inward) is the offset region.

// The arc's points from one end to the other, within a tenth of Clipper's arc
// tolerance of the true arc.
std::vector<geo_point> arcPoints(const Bridge& b)
{
    if (b.radius <= 0)
        return {b.centre};
    const double a0 = std::atan2(b.arcStart.y - b.centre.y, b.arcStart.x - b.centre.x);
    double a1 = std::atan2(b.arcEnd.y - b.centre.y, b.arcEnd.x - b.centre.x);
    if (b.turn > 0 && a1 < a0)
        a1 += 2 * 3.141592653589793;
    if (b.turn < 0 && a1 > a0)
        a1 -= 2 * 3.141592653589793;
    const double step = 2 * std::acos(1 - kArcTolerance / 10 / b.radius);
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / step)));
    std::vector<geo_point> pts;
    for (int k = 0; k <= n; ++k) {
        const double a = a0 + (a1 - a0) * k / n;
        pts.push_back({b.centre.x + b.radius * std::cos(a), b.centre.y + b.radius * std::sin(a)});
    }
    return pts;
}

std::vector<geo_point> disc(const geo_point& c, double r)
{
    const int n = static_cast<int>(std::ceil(2 * 3.141592653589793 / (2 * std::acos(1 - kArcTolerance / 10 / r))));
    std::vector<geo_point> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.141592653589793 * k / n;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

// The loop travelled so that its offset lies on the right, with each edge's distance (edge i
// runs from point i to the next).
struct RightSide {
    std::vector<geo_point> pts;
    std::vector<double> distances;
};

RightSide rightSide(const std::vector<geo_point>& loop, const std::vector<double>& distances, bool outward)
{
    if (outward)
        return {loop, distances};
    const size_t n = loop.size();
    RightSide r{reversed(loop), {}};
    for (size_t j = 0; j < n; ++j)
        r.distances.push_back(distances[(2 * n - 2 - j) % n]);
    return r;
}

// The outer sides of those shapes, where the offset may run: each band's far side, each disc's
// circle and each bridge.
struct DesignedSides {
    std::vector<std::pair<geo_point, geo_point>> lines;
    std::vector<std::pair<geo_point, double>> circles;
    std::vector<Bridge> bridges;
};

// The bands, discs and bridges of one loop (above), as Clipper paths; their outer sides in sides.
ClipperLib::Paths designedShapes(const RightSide& loop, DesignedSides& sides)
{
    ClipperLib::Paths shapes;
    const size_t n = loop.pts.size();
    for (size_t i = 0; i < n; ++i) {
        const geo_point& a = loop.pts[i];
        const geo_point& v = loop.pts[(i + 1) % n];
        const geo_point& b = loop.pts[(i + 2) % n];
        const double da = loop.distances[i], db = loop.distances[(i + 1) % n];
        const geo_point na = rightNormalOf(a, v), nb = rightNormalOf(v, b);
        // An edge not offset is its own band's far side.
        sides.lines.push_back({along(a, na, da), along(v, na, da)});
        if (da > 0)
            shapes.push_back(toClipper({a, v, along(v, na, da), along(a, na, da)}));
        const geo_point ta = {v.x - a.x, v.y - a.y}, tb = {b.x - v.x, b.y - v.y};
        if (std::fabs(da - db) <= geo_point_tolerance()) {
            if (da > 0) {
                shapes.push_back(toClipper(disc(v, da)));
                sides.circles.push_back({v, da});
            }
        } else if (geo_vec_cross(&ta, &tb) > 0) {
            const Bridge bridge = bridgeAt(v, na, nb, da, db);
            std::vector<geo_point> region = {v, bridge.end};
            for (const geo_point& p : arcPoints(bridge))
                region.push_back(p);
            region.push_back(bridge.start);
            shapes.push_back(toClipper(region));
            sides.bridges.push_back(bridge);
        } else if (geo_vec_cross(&ta, &tb) < 0) {
            // Closing up, an offset that stops short of the other's line runs on to it: the
            // lines meet at X with (X - V).na = da and (X - V).nb = db (the bridge's centre for
            // a smaller distance of 0).
            const geo_point x = meetingPoint(v, na, nb, da, db);
            geo_point ua = ta, ub = tb;
            geo_vec_normalize(&ua, &ua);
            geo_vec_normalize(&ub, &ub);
            const geo_point vx = {x.x - v.x, x.y - v.y};
            const double ka = geo_vec_dot(&vx, &ua), kb = geo_vec_dot(&vx, &ub);
            if (ka > 0) {
                shapes.push_back(toClipper({v, along(v, ua, ka), x, along(v, na, da)}));
                sides.lines.push_back({along(v, na, da), x});
            }
            if (kb < 0) {
                shapes.push_back(toClipper({along(v, ub, kb), v, along(v, nb, db), x}));
                sides.lines.push_back({x, along(v, nb, db)});
            }
        }
    }
    return shapes;
}

ClipperLib::Paths designedVaryingOffset(const std::vector<std::vector<geo_point>>& loops, bool outward,
                                        const std::vector<std::vector<double>>& distances, DesignedSides& sides)
{
    ClipperLib::Paths shapes;
    for (size_t l = 0; l < loops.size(); ++l) {
        const ClipperLib::Paths own = designedShapes(rightSide(loops[l], distances[l], outward), sides);
        shapes.insert(shapes.end(), own.begin(), own.end());
    }
    // Filled non-zero, each shape counts once whichever way it runs.
    for (auto& shape : shapes)
        if (!ClipperLib::Orientation(shape))
            ClipperLib::ReversePath(shape);
    ClipperLib::Clipper clipper;
    for (const auto& loop : loops)
        clipper.AddPath(toClipper(loop), ClipperLib::ptSubject, true);
    clipper.AddPaths(shapes, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(outward ? ClipperLib::ctUnion : ClipperLib::ctDifference, result, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    return result;
}

// The number of groups of Clipper's loops that touch one another at a vertex: where a bridge
// meets a band at a point, Clipper splits one loop of ours in two there.
int touchingGroups(const ClipperLib::Paths& paths)
{
    std::vector<size_t> group(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        group[i] = i;
    auto root = [&](size_t i) {
        while (group[i] != i)
            i = group[i];
        return i;
    };
    for (size_t i = 0; i < paths.size(); ++i)
        for (size_t j = i + 1; j < paths.size(); ++j)
            for (const auto& p : paths[i])
                for (const auto& q : paths[j])
                    if (p == q)
                        group[root(j)] = root(i);
    int groups = 0;
    for (size_t i = 0; i < paths.size(); ++i)
        groups += root(i) == i;
    return groups;
}

// How far p lies off the nearest outer side of the shapes.
double offSides(const DesignedSides& sides, const geo_point& p)
{
    double off = std::numeric_limits<double>::infinity();
    for (const auto& [a, b] : sides.lines)
        off = std::min(off, distanceToSegment(a, b, p));
    for (const auto& [c, r] : sides.circles)
        off = std::min(off, std::fabs(geo_point_dist(&p, &c) - r));
    for (const Bridge& b : sides.bridges)
        off = std::min(off, offBridge(b, p));
    return off;
}

// A shape with its distances: the loops on Clipper's grid, their contours in a region, and the
// options and distances of every edge.
struct VaryingSetup {
    std::vector<std::vector<geo_point>> loops;
    std::vector<cam_contour*> contours;
    RegionPtr region;
    cam_offset_options options;
    std::vector<std::vector<double>> distances;
};

void setUpVarying(const VaryingShape& shape, VaryingSetup& setup)
{
    setup.region = gridRegion(shape.loops, setup.loops, setup.contours);
    for (const auto& loop : setup.loops)
        setup.distances.emplace_back(loop.size(), std::fabs(shape.d));
    for (const OwnDistance& o : shape.own) {
        const void* key = setup.contours[o.loop];
        if (o.edge < 0)
            std::fill(setup.distances[o.loop].begin(), setup.distances[o.loop].end(), o.distance);
        else {
            key = useAt(setup.contours[o.loop], o.edge);
            setup.distances[o.loop][o.edge] = o.distance;
        }
        ASSERT_TRUE(cam_offset_options_set_distance(&setup.options, key, o.distance));
    }
}

// Compares our loops with the designed geometry of the shape's distances (above).
void expectDesignedGeometry(const std::vector<const cam_contour*>& ours, const VaryingShape& shape,
                            const VaryingSetup& setup)
{
    DesignedSides sides;
    const ClipperLib::Paths expected = designedVaryingOffset(
        setup.loops, cam_offset_options_max(&setup.options, shape.d) > 0, setup.distances, sides);
    double ourArea = 0, ourPerimeter = 0;
    for (const cam_contour* contour : ours) {
        ourArea += cam_contour_area(contour);
        ourPerimeter += cam_contour_length(contour);
    }
    EXPECT_EQ(static_cast<int>(ours.size()), touchingGroups(expected));
    const double perimeter = perimeterOf(setup.loops, true);
    EXPECT_NEAR(ourArea, clipperArea(expected), (perimeter + ourPerimeter) * (kArcTolerance + 1 / kClipperScale));
    // Every point lies exactly on an outer side of the shapes, and on the outline of their union
    // with the material (or of what they leave of it), not inside.
    double worst = 0, apart = 0;
    forSamples(ours, [&](const geo_point& p) {
        worst = std::max(worst, offSides(sides, p));
        apart = std::max(apart, distanceToPolygons(expected, p));
    });
    EXPECT_LE(worst, geo_point_tolerance()) << "a point of the offset is off every band, join and bridge";
    EXPECT_LE(apart, kArcTolerance + 2 / kClipperScale) << "a point of the offset is off the offset's outline";
}

// A change of distance is bridged where the corner opens up, and each edge keeps its distance
// along its own band: the offsets of regions and of single contours are compared with that
// geometry, built from the shape alone (above), at the kernel's tolerance and at the polyline
// operation's.
class VaryingOffsetAgainstClipper : public testing::TestWithParam<VaryingShape> {};

TEST_P(VaryingOffsetAgainstClipper, AgreesInLoopsAndAreaAndRunsOnTheBandsJoinsAndBridges)
{
    for (double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(tolerance);
        ToleranceScope scope(tolerance);
        const VaryingShape& shape = GetParam();
        VaryingSetup setup;
        ASSERT_NO_FATAL_FAILURE(setUpVarying(shape, setup));
        RegionListPtr out(geo_list_new());
        ASSERT_EQ(cam_region_offset(setup.region.get(), shape.d, &setup.options, out.get()), CAM_OK);
        expectDesignedGeometry(contoursOf(out.get()), shape, setup);
    }
}

class VaryingOffsetByPiecesAgainstDesign : public testing::TestWithParam<VaryingShape> {};

TEST_P(VaryingOffsetByPiecesAgainstDesign, AgreesInLoopsAndAreaAndRunsOnTheBandsJoinsAndBridges)
{
    const VaryingShape& shape = GetParam();
    VaryingSetup setup;
    ASSERT_NO_FATAL_FAILURE(setUpVarying(shape, setup));
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset_by_pieces(setup.contours.front(), shape.d, &setup.options, out.get()), CAM_OK);
    std::vector<const cam_contour*> ours;
    for (geo_list_node* n = geo_list_first(out.get()); n; n = geo_node_next(n))
        ours.push_back(static_cast<const cam_contour*>(geo_node_data(n)));
    expectDesignedGeometry(ours, shape, setup);
}

std::vector<VaryingShape> varyingShapes()
{
    const auto square = rectangle(0, 0, 10, 10);
    const auto l = std::vector<geo_point>{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    const auto island = reversed(rectangle(3, 3, 7, 7));
    return {
        {"square, one side farther out", {square}, 1, {{0, 1, 2}}},
        {"square, one side farther in", {square}, -1, {{0, 1, 2.5}}},
        {"square, one side not offset", {square}, 1, {{0, 2, 0}}},
        {"triangle, three distances out", {ellipse(4, 4, 3)}, 1, {{0, 0, 0.75}, {0, 2, 1.25}}},
        {"triangle, far side reaching past a sharp corner", {ellipse(4, 4, 3)}, 1, {{0, 0, 0.5}, {0, 2, 2}}},
        {"star, alternate points farther out", {star(5, 2, 6)}, 0.5, {{0, 0, 1.5}, {0, 3, 1.5}, {0, 4, 2}, {0, 7, 1}}},
        {"star, alternate points farther in", {star(6, 3, 6)}, -0.3, {{0, 1, 0.9}, {0, 4, 0.6}, {0, 8, 1.2}}},
        {"hexagon, alternating in", {ellipse(5, 5, 6)}, -0.5, {{0, 1, 1.5}, {0, 3, 1.5}, {0, 5, 1.5}}},
        {"L, inner corner sides differ out", {l}, 1, {{0, 2, 0.5}, {0, 3, 2}}},
        {"L, inner corner sides differ in", {l}, -1, {{0, 2, 1.5}, {0, 3, 0.5}}},
        {"L, short side far out", {l}, 0.5, {{0, 1, 3}}},
        {"island with its own distance", {square, island}, -0.5, {{1, -1, 1.5}}},
        {"island side with its own distance", {square, island}, -0.5, {{1, 0, 2}}},
        {"distance given only per edge", {square}, 0, {{0, 0, 1}, {0, 1, 2}, {0, 2, 1}, {0, 3, 2}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Table, VaryingOffsetAgainstClipper, testing::ValuesIn(varyingShapes()));

std::vector<VaryingShape> oneContour(std::vector<VaryingShape> shapes)
{
    std::erase_if(shapes, [](const VaryingShape& s) { return s.loops.size() != 1; });
    return shapes;
}

INSTANTIATE_TEST_SUITE_P(OneContour, VaryingOffsetByPiecesAgainstDesign,
                         testing::ValuesIn(oneContour(varyingShapes())));

// Ellipses of very many short edges at the tolerance of the strategies: so nearly straight that
// the raw offsets of neighbouring edges run within the point tolerance of each other where they
// overlap, as shared stretches rather than crossings. Loops and area only: the distance check
// of the table weighs every sample against every edge.
struct FineEllipse {
    int vertices;
    double d;
    double a = 100, b = 60; // semi-axes
    // Where given, only the vertices from first to last are kept all, elsewhere every step-th:
    // the stretch where the offset goes wrong at a small part of the cost.
    int first = 0, last = -1, step = 1;
    // Where given, the area must match Clipper's within this part of it: inwards no arc of
    // Clipper's lies in the offset, and near the radius of curvature the perimeter's bound for
    // them exceeds the whole area (Clipper's grid leaves a loop of radius 0.003 within 1e-4).
    double relativeArea = 0;
    // The joints closed at the point tolerance first, as a region built from edges has them: the
    // offset then closes none of its own (at its larger gap, which takes the uses of a fine
    // outline shorter than it for short).
    bool jointsClosed = false;
    // Whether the offset may refuse (CAM_OFFSET_FAILED) instead of matching Clipper's loops.
    bool mayRefuse = false;
};

std::ostream& operator<<(std::ostream& os, const FineEllipse& e)
{
    os << "{ vertices: " << e.vertices << ", offsetDelta: " << e.d << ", axes: " << e.a << " x " << e.b;
    if (e.step > 1)
        os << ", all from " << e.first << " to " << e.last << ", else every " << e.step << "th";
    if (e.relativeArea > 0)
        os << ", area within " << e.relativeArea << " of Clipper's";
    if (e.jointsClosed)
        os << ", joints closed";
    if (e.mayRefuse)
        os << ", may refuse";
    return os << " }";
}

std::vector<geo_point> fineEllipsePoints(const FineEllipse& e)
{
    std::vector<geo_point> all = ellipse(e.a, e.b, e.vertices), kept;
    for (int i = 0; i < e.vertices; ++i)
        if ((i >= e.first && i <= e.last) || i % e.step == 0)
            kept.push_back(all[static_cast<std::size_t>(i)]);
    return onGrid(kept);
}

class FineEllipseAgainstClipper : public testing::TestWithParam<FineEllipse> {};

TEST_P(FineEllipseAgainstClipper, OffsetsToClippersLoopsAndArea)
{
    const ToleranceScope tolerance(1e-6);
    const std::vector<geo_point> pts = fineEllipsePoints(GetParam());
    ContourPtr contour(polygonContour(pts));
    if (GetParam().jointsClosed)
        cam_contour_close_joints(contour.get(), geo_point_tolerance());
    ContourListPtr out(geo_list_new());
    const int result = cam_contour_offset(contour.get(), GetParam().d, out.get());
    if (GetParam().mayRefuse && result == CAM_OFFSET_FAILED)
        return;
    ASSERT_EQ(result, CAM_OK);
    double area = 0;
    for (geo_list_node* n = geo_list_first(out.get()); n; n = geo_node_next(n))
        area += cam_contour_area(static_cast<const cam_contour*>(geo_node_data(n)));
    const ClipperLib::Paths expected = clipperOffset({pts}, GetParam().d, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    EXPECT_EQ(geo_list_count(out.get()), static_cast<int>(expected.size()));
    const double reference = clipperArea(expected);
    EXPECT_NEAR(area, reference,
                GetParam().relativeArea > 0 ? GetParam().relativeArea * std::fabs(reference)
                                            : 2 * perimeterOf({pts}, true) * (kArcTolerance + 1 / kClipperScale));
}

// Inward past the smallest radius of curvature (36), where many raw uses cross about the cusps
// (at 7,000 vertices a stray stretch there starts within the exact match of the valid one).
// Inward past half the radius of curvature each raw use's valid stretch is shorter than half of
// it; where neighbouring raw lines keep within the point tolerance of each other they are lines a
// little askew that cross, not shared stretches overlapping one another (on a circle of radius 1
// and 2,000 vertices, 0.55 inwards left nothing and 0.6 failed). About the centre of curvature
// many source points lie nearly equally far: at 3.5 inwards on 2,500 vertices (10 x 6) the
// nearest-point rule's chain of ties carried a sample's candidate past the distance and the
// tolerance.
// Stretches of 9,000 and 14,000 vertices a round, where the raw uses of a dozen neighbouring
// edges cross within a few tolerances of the offset: at 36.5 the valid stretch between two
// crossings keeps the distance from its own edge, though the feet on the edges beside it lie
// within the tolerance as far; at 44 the offsets of two neighbouring edges run within the point
// tolerance of each other, yet cross once, about their joint.
// Past the radius of curvature, where the offset's two branches cross on the major axis, a
// stretch of a raw line beside the tip keeps the distance within the tolerance though no valid
// stretch leads into it: a loop begun there ran round the valid loop and closed back onto it,
// and its joints met the nearly parallel raw lines at their crossing 4e-3 out, a spike the
// offset then refused (16,000 vertices at 38.125; 24,000 at 37.5 alike, a slower case).
// Circles offset to within a tenth of their radius, where the valid stretch of each raw use is a
// few point tolerances long and raw uses cross within the tolerance all along the loop: closing
// the loop's joints dropped the uses shorter than the point tolerance and left their neighbours
// apart by as much (the area came out 0.8% short), and the stretches between close crossings
// closed into slivers beside the loop (four of them at 280 vertices), or the untangling lost the
// loop and the offset gave nothing, which it now refuses (at 1,100 vertices). A circle whose
// every use is shorter than the offset's gap for closing the source's joints lost them all but
// three (the offset of what was left came out empty).
INSTANTIATE_TEST_SUITE_P(Table, FineEllipseAgainstClipper,
                         testing::Values(FineEllipse{32000, -1.5}, FineEllipse{32000, 1.5}, FineEllipse{16000, -1.5},
                                         FineEllipse{6000, -39}, FineEllipse{7000, -39},
                                         FineEllipse{2000, -0.55, 1, 1}, FineEllipse{2000, -0.6, 1, 1},
                                         FineEllipse{2500, -3.5, 10, 6},
                                         FineEllipse{9000, -36.5, 100, 60, 8550, 8750, 100},
                                         FineEllipse{14000, -44, 100, 60, 12520, 12560, 100},
                                         FineEllipse{16000, -38.125, 100, 60, 0, -1, 1, 0, true},
                                         FineEllipse{400, -0.027, 0.03, 0.03, 0, -1, 1, 1e-3, true},
                                         FineEllipse{280, -0.0046, 0.005, 0.005, 0, -1, 1, 0, true},
                                         FineEllipse{1100, -0.021, 0.03, 0.03, 0, -1, 1, 0, true, true},
                                         FineEllipse{400, -0.015, 0.03, 0.03},
                                         FineEllipse{2000, -0.05, 0.1, 0.1, 0, -1, 1, 1e-5, true},
                                         FineEllipse{2500, -0.05, 0.1, 0.1, 0, -1, 1, 1e-5, true}));

} // namespace
