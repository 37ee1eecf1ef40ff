// The offset built from pieces, raw offsets, bridges and untangling: loops against Clipper's
// offsets of the same polygons, and the shapes whose offsets are known exactly.
#include "tests/geometry/cam/ClipperReference.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/offset/OffsetResults.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace offset_by_pieces_test {

constexpr double kPi = 3.141592653589793;
// Clipper's largest chord deviation from a true arc, in drawing units.
constexpr double kArcTolerance = 1e-3;

struct ClipperCase {
    const char* name;
    std::vector<geo_point> pts; // counter-clockwise
    double d;
    int loops;
};

std::ostream& operator<<(std::ostream& os, const ClipperCase& c)
{
    return os << "{ " << c.name << ", d: " << c.d << " }";
}

double perimeterOf(const std::vector<geo_point>& pts)
{
    double length = 0;
    for (size_t i = 0; i < pts.size(); ++i)
        length += geo_point_dist(&pts[i], &pts[(i + 1) % pts.size()]);
    return length;
}

double netArea(const geo_list* loops)
{
    double area = 0;
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n))
        area += cam_contour_area(static_cast<cam_contour*>(geo_node_data(n)));
    return area;
}

class OffsetByPieces : public testing::TestWithParam<double> {
protected:
    ToleranceScope tolerance{GetParam()};
};

TEST_P(OffsetByPieces, LoopsAgreeWithClipper)
{
    const std::vector<geo_point> neck = {{0, 0}, {4, 0},  {4, 1.5}, {6, 1.5}, {6, 0},   {10, 0},
                                         {10, 4}, {6, 4}, {6, 2.5}, {4, 2.5}, {4, 4}, {0, 4}};
    const std::vector<geo_point> slot = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 2}, {4, 2}, {4, 10}, {0, 10}};
    const std::vector<geo_point> l = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    const ClipperCase cases[] = {
        {"square out", rectangle(0, 0, 10, 10), 1, 1},
        {"square in", rectangle(0, 0, 10, 10), -1, 1},
        {"L out", l, 1, 1},
        {"L in", l, -1.5, 1},
        {"neck in, split", neck, -0.6, 2},
        {"slot out, closed over", slot, 1.5, 1},
        {"slot in", slot, -0.5, 1},
        {"ellipse of 200 sides out", ellipse(5, 3, 200), 1.25, 1},
        {"ellipse of 200 sides in", ellipse(5, 3, 200), -1.25, 1},
    };
    for (const ClipperCase& c : cases) {
        ContourPtr source(polygonContour(c.pts));
        ContourListPtr out(geo_list_new());
        ASSERT_EQ(cam_contour_offset_by_pieces(source.get(), c.d, nullptr, out.get()), CAM_OK) << c.name;
        ASSERT_EQ(geo_list_count(out.get()), c.loops) << c.name;
        for (geo_list_node* n = geo_list_first(out.get()); n; n = geo_node_next(n)) {
            const auto* loop = static_cast<cam_contour*>(geo_node_data(n));
            EXPECT_TRUE(loop->closed) << c.name;
            EXPECT_EQ(cam_contour_orientation(loop), CAM_CCW) << c.name;
        }
        const double reference = clipperArea(clipperGrow({toClipper(c.pts)}, c.d));
        EXPECT_NEAR(netArea(out.get()), reference, kArcTolerance * perimeterOf(c.pts)) << c.name;
    }
}

TEST_P(OffsetByPieces, SquaresGiveTheirKnownOffsets)
{
    struct SquareCase {
        const char* name;
        bool clockwise;
        double d;
        int loops;
        double area;
    };
    const SquareCase cases[] = {
        {"inward: sharp corners", false, -1, 1, 64},
        {"outward: quarter circles", false, 1, 1, 140 + kPi},
        {"inward past the middle: nothing", false, -6, 0, 0},
        {"an island grows, round", true, -1, 1, -(140 + kPi)},
        {"within the point tolerance: a copy", false, 0.5 * geo_point_tolerance(), 1, 100},
    };
    for (const SquareCase& c : cases) {
        const auto pts = rectangle(0, 0, 10, 10);
        ContourPtr square(polygonContour(c.clockwise ? reversed(pts) : pts));
        ContourListPtr out(geo_list_new());
        ASSERT_EQ(cam_contour_offset_by_pieces(square.get(), c.d, nullptr, out.get()), CAM_OK) << c.name;
        ASSERT_EQ(geo_list_count(out.get()), c.loops) << c.name;
        EXPECT_NEAR(netArea(out.get()), c.area, 1e-9) << c.name;
    }
}

// A closed contour of the lines, each from a point to the next, as given.
ContourPtr linesContour(const std::vector<std::pair<geo_point, geo_point>>& lines)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (const auto& [from, to] : lines)
        cam_contour_push_edge(c, geo_edge_new_line(&from, &to), 0);
    c->closed = true;
    return ContourPtr(c);
}

TEST_P(OffsetByPieces, SquaresWhoseJointsAreTidiedOffsetAsTheTidySquare)
{
    // A joint open by less than the closing gap, a repeated corner, a side in two lines: the
    // offset works from the tidied square and checks its loops against that.
    const double open = 90 * geo_point_tolerance();
    const struct {
        const char* name;
        std::vector<std::pair<geo_point, geo_point>> lines;
    } cases[] = {
        {"a joint open", {{{0, 0}, {10, 0}}, {{10, open}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}}},
        {"a repeated corner",
         {{{0, 0}, {10, 0}}, {{10, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}}},
        {"a side in two lines",
         {{{0, 0}, {5, 0}}, {{5, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}}},
    };
    for (const auto& c : cases) {
        ContourPtr square = linesContour(c.lines);
        for (const double d : {1.0, -1.0}) {
            ContourListPtr out(geo_list_new());
            ASSERT_EQ(cam_contour_offset_by_pieces(square.get(), d, nullptr, out.get()), CAM_OK) << c.name;
            ASSERT_EQ(geo_list_count(out.get()), 1) << c.name << " by " << d;
            EXPECT_NEAR(netArea(out.get()), d > 0 ? 140 + kPi : 64, 1e-3) << c.name << " by " << d;
        }
    }
}

TEST_P(OffsetByPieces, LoopOffsetToTheLeftRunsForwardFromBesideTheSourcesStart)
{
    // The island runs clockwise from (0, 10): grown, it starts beside that corner, above the
    // top side, and every use (the corner arcs too) runs forward.
    ContourPtr island(polygonContour(reversed(rectangle(0, 0, 10, 10))));
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset_by_pieces(island.get(), -1, nullptr, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    auto* loop = static_cast<cam_contour*>(geo_list_first_data(out.get()));
    geo_point start;
    ASSERT_TRUE(cam_contour_start_point(loop, &start));
    EXPECT_NEAR(start.x, 0, 1e-9);
    EXPECT_NEAR(start.y, 11, 1e-9);
    for (geo_list_node* n = geo_list_first(loop->uses); n; n = geo_node_next(n))
        EXPECT_EQ(static_cast<cam_edge_use*>(geo_node_data(n))->direction, 1);
    EXPECT_EQ(loop->source, island.get());
}

// A corner between two lines and a concave quarter circle of radius 1, grown by 1: the arc's
// offset shrinks to its centre, and the offset is the corner's reach all round.
TEST_P(OffsetByPieces, ConcaveArcOfTheDistancesRadiusGrowsToTheCornersReach)
{
    ContourPtr corner(cam_contour_new(nullptr, nullptr));
    const geo_point a = {8, 8}, b = {9, 8}, centre = {9, 9}, e = {8, 9};
    for (geo_edge* edge : {geo_edge_new_line(&a, &b), geo_edge_new_arc_center(&centre, &b, &e, -1),
                           geo_edge_new_line(&e, &a)}) {
        cam_edge_use* use = cam_edge_use_new(corner.get(), edge, 1);
        ASSERT_TRUE(cam_contour_push_use(corner.get(), use, 0));
    }
    cam_contour_update_closed(corner.get());
    cam_contour_update_bbox(corner.get());
    std::vector<geo_point> pts = {a, b};
    constexpr int kArcPoints = 256;
    for (int i = 1; i < kArcPoints; ++i) {
        const double t = -kPi / 2 - (kPi / 2) * i / kArcPoints;
        pts.push_back({centre.x + std::cos(t), centre.y + std::sin(t)});
    }
    pts.push_back(e);
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset_by_pieces(corner.get(), 1, nullptr, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    const double reference = clipperArea(clipperGrow({toClipper(pts)}, 1));
    EXPECT_NEAR(netArea(out.get()), reference, kArcTolerance * (perimeterOf(pts) + 2 * kPi));
}

struct ArcSpec {
    geo_point centre, from, to;
    int direction;
};

struct ArcLoopCase {
    const char* name;
    std::vector<ArcSpec> arcs;
    double d;
    int loops;
};

// Loops of arcs whose joints are all tangent: no concave corner cuts their raw offsets into
// pieces, so the untangling must look for crossings within one raw loop unless its source is
// convex. The peanut: circles of radius 3 about (-4, 0) and (4, 0) joined by concave arcs of
// radius 2 about (0, 3) and (0, -3). The horseshoe: arcs of radius 5 and 3 about the origin
// through 300 degrees, capped by half circles of radius 1, its mouth 2 wide: grown by 1.5 the
// caps' offsets cross over the mouth and close a hole.
TEST_P(OffsetByPieces, LoopsOfTangentArcsAreUntangledWhereTheirOffsetsCross)
{
    const double c30 = std::sqrt(0.75);
    const geo_point rightTop = {1.6, 1.8}, leftTop = {-1.6, 1.8}, leftBottom = {-1.6, -1.8}, rightBottom = {1.6, -1.8};
    const std::vector<ArcSpec> peanut = {
        {{4, 0}, rightBottom, rightTop, 1},
        {{0, 3}, rightTop, leftTop, -1},
        {{-4, 0}, leftTop, leftBottom, 1},
        {{0, -3}, leftBottom, rightBottom, -1},
    };
    const geo_point outerLow = {5 * c30, -2.5}, innerLow = {3 * c30, -1.5}, innerHigh = {3 * c30, 1.5},
                    outerHigh = {5 * c30, 2.5};
    const std::vector<ArcSpec> horseshoe = {
        {{0, 0}, outerHigh, outerLow, 1},
        {{4 * c30, -2}, outerLow, innerLow, 1},
        {{0, 0}, innerLow, innerHigh, -1},
        {{4 * c30, 2}, innerHigh, outerHigh, 1},
    };
    const ArcLoopCase cases[] = {
        {"peanut grown within its arcs' radius", peanut, 1, 1},
        {"peanut grown past its arcs' radius", peanut, 2.5, 1},
        {"horseshoe grown, its mouth open", horseshoe, 0.5, 1},
        {"horseshoe grown over its mouth", horseshoe, 1.5, 2},
    };
    for (const ArcLoopCase& c : cases) {
        ContourPtr source(cam_contour_new(nullptr, nullptr));
        std::vector<geo_point> pts;
        constexpr int kArcPoints = 256;
        for (const ArcSpec& arc : c.arcs) {
            cam_edge_use* use = cam_edge_use_new(
                source.get(), geo_edge_new_arc_center(&arc.centre, &arc.from, &arc.to, arc.direction), 1);
            ASSERT_TRUE(cam_contour_push_use(source.get(), use, 0)) << c.name;
            double sweep = 0;
            ASSERT_TRUE(geo_edge_arc_sweep(use->edge, &sweep)) << c.name;
            sweep = arc.direction * std::fabs(sweep);
            const double r = geo_point_dist(&arc.centre, &arc.from);
            const double start = std::atan2(arc.from.y - arc.centre.y, arc.from.x - arc.centre.x);
            for (int i = 0; i < kArcPoints; ++i) {
                const double t = start + sweep * i / kArcPoints;
                pts.push_back({arc.centre.x + r * std::cos(t), arc.centre.y + r * std::sin(t)});
            }
        }
        cam_contour_update_closed(source.get());
        cam_contour_update_bbox(source.get());
        ContourListPtr out(geo_list_new());
        ASSERT_EQ(cam_contour_offset_by_pieces(source.get(), c.d, nullptr, out.get()), CAM_OK) << c.name;
        EXPECT_EQ(geo_list_count(out.get()), c.loops) << c.name;
        const double reference = clipperArea(clipperGrow({toClipper(pts)}, c.d));
        EXPECT_NEAR(netArea(out.get()), reference, kArcTolerance * (perimeterOf(pts) + 2 * kPi * c.d)) << c.name;
    }
}

TEST_P(OffsetByPieces, BadInputFailsWithTheOffsetCode)
{
    ContourPtr empty(cam_contour_new(nullptr, nullptr));
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ContourListPtr out(geo_list_new());
    EXPECT_EQ(cam_contour_offset_by_pieces(empty.get(), 1, nullptr, out.get()), CAM_OFFSET_FAILED);
    EXPECT_EQ(cam_contour_offset_by_pieces(nullptr, 1, nullptr, out.get()), CAM_OFFSET_FAILED);
    EXPECT_EQ(cam_contour_offset_by_pieces(square.get(), std::nan(""), nullptr, out.get()), CAM_OFFSET_FAILED);
    EXPECT_EQ(cam_contour_offset_by_pieces(square.get(), 1, nullptr, nullptr), CAM_OUT_OF_MEMORY);
    EXPECT_EQ(geo_list_count(out.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Tolerances, OffsetByPieces, testing::Values(1e-12, 1e-6));

TEST(OffsetByPiecesTest, AnOffsetBeyondAnotherEdgeOfTheSourceIsNoOffsetWithOwnDistances)
{
    // A triangle whose second side bulges in, offset inward by 0.3 with that side at 1.2: the
    // side's offset starts beyond the third side, outside the triangle, 0.3 or more from every
    // other side. It is not kept there: one loop, inside the triangle.
    const geo_point p0 = {0, 0}, p1 = {10, 0}, p2 = {5, 8.660254037844386};
    ContourPtr triangle(cam_contour_new(nullptr, nullptr));
    geo_edge* bulgingIn = geo_edge_new_arc_bulge(&p1, &p2, -0.15);
    for (geo_edge* e : {geo_edge_new_line(&p0, &p1), bulgingIn, geo_edge_new_line(&p2, &p0)})
        ASSERT_TRUE(cam_contour_push_use(triangle.get(), cam_edge_use_new(triangle.get(), e, 1), 0));
    cam_contour_update_closed(triangle.get());
    cam_offset_options options;
    ASSERT_TRUE(cam_offset_options_set_distance(&options, useAt(triangle.get(), 1), 1.2));
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset_by_pieces(triangle.get(), -0.3, &options, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    const auto* loop = static_cast<cam_contour*>(geo_list_first_data(out.get()));
    EXPECT_TRUE(loop->closed);
    for (const geo_point& p : contourSamples(loop, 0.05))
        EXPECT_EQ(cam_contour_classify_point(triangle.get(), &p), CAM_INSIDE) << p.x << " " << p.y;
}

} // namespace offset_by_pieces_test
