// Region booleans: the cases with shared sides and coincident regions, origins, the list forms,
// and line polygons and random outlines of arcs compared with Clipper's union, difference and
// intersection.
#include "tests/geometry/kernel/ToleranceScope.h"
#include "tests/geometry/cam/ClipperReference.h"

#include "geometry/cam/boolean/Boolean.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/RegionLists.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <tuple>

namespace {

constexpr double kPi = 3.141592653589793;

using Loops = std::vector<std::vector<geo_point>>;

cam_region* regionOfLoops(const Loops& loops)
{
    std::vector<cam_contour*> contours;
    for (const auto& pts : loops)
        contours.push_back(polygonContour(pts));
    return regionOf(contours);
}

struct Summary {
    int regions = 0;
    int loops = 0;
    double area = 0;
};

Summary summarise(const geo_list* regions)
{
    Summary s;
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n)) {
        auto* r = static_cast<cam_region*>(geo_node_data(n));
        ++s.regions;
        s.loops += geo_list_count(r->contours);
        s.area += cam_region_area(r);
    }
    return s;
}

Summary run(const Loops& a, const Loops& b, cam_bool_op op)
{
    RegionPtr ra(regionOfLoops(a)), rb(regionOfLoops(b));
    RegionListPtr out(cam_region_boolean(ra.get(), rb.get(), op, nullptr));
    return summarise(out.get());
}

TEST(BooleanTest, SquaresSharingASideUniteWithoutTheSharedSide)
{
    const Loops a = {rectangle(0, 0, 10, 10)}, b = {rectangle(10, 0, 20, 10)};
    const Summary u = run(a, b, CAM_BOOL_UNION);
    EXPECT_EQ(u.loops, 1);
    EXPECT_NEAR(u.area, 200, 1e-9);
    const Summary d = run(a, b, CAM_BOOL_SUBTRACT);
    EXPECT_EQ(d.loops, 1);
    EXPECT_NEAR(d.area, 100, 1e-9);
    EXPECT_EQ(run(a, b, CAM_BOOL_INTERSECT).loops, 0);
}

TEST(BooleanTest, IdenticalRegionsGiveTheRegionOrNothing)
{
    const Loops a = {rectangle(0, 0, 10, 10)};
    const Summary u = run(a, a, CAM_BOOL_UNION);
    EXPECT_EQ(u.loops, 1);
    EXPECT_NEAR(u.area, 100, 1e-9);
    const Summary i = run(a, a, CAM_BOOL_INTERSECT);
    EXPECT_EQ(i.loops, 1);
    EXPECT_NEAR(i.area, 100, 1e-9);
    EXPECT_EQ(run(a, a, CAM_BOOL_SUBTRACT).loops, 0);
}

TEST(BooleanTest, SubtractingARegionInsideLeavesItAsAnIsland)
{
    const Summary d = run({rectangle(0, 0, 10, 10)}, {rectangle(4, 4, 6, 6)}, CAM_BOOL_SUBTRACT);
    EXPECT_EQ(d.regions, 1);
    EXPECT_EQ(d.loops, 2);
    EXPECT_NEAR(d.area, 96, 1e-9);
}

TEST(BooleanTest, OutlinesRunningAlongEachOtherButForANotchLeaveTheNotch)
{
    // Two ellipses of many short edges, the second the first pushed in at one vertex, exactly or
    // nudged everywhere by a fifth of the point tolerance: every other piece lies on the other
    // outline and finds its partner there, and only the notch is left between them.
    constexpr int kVertices = 1500, kNotch = 400;
    const std::vector<geo_point> outline = ellipse(50, 30, kVertices);
    const geo_point before = outline[kNotch - 1], at = outline[kNotch], after = outline[kNotch + 1];
    const geo_point in = {at.x * 0.99, at.y * 0.99};
    const double notch = std::fabs((at.x - before.x) * (after.y - before.y) - (after.x - before.x) * (at.y - before.y) +
                                   (after.x - before.x) * (in.y - before.y) - (in.x - before.x) * (after.y - before.y)) /
                         2;
    for (const double nudge : {0.0, 0.2 * geo_point_tolerance()}) {
        SCOPED_TRACE(nudge);
        std::vector<geo_point> pushed = outline;
        for (geo_point& p : pushed)
            p = {p.x + nudge, p.y - nudge};
        pushed[kNotch] = in;
        const Summary d = run({outline}, {pushed}, CAM_BOOL_SUBTRACT);
        EXPECT_EQ(d.regions, 1);
        EXPECT_NEAR(d.area, notch, 1e-3 * notch);
        const Summary u = run({pushed}, {outline}, CAM_BOOL_UNION);
        EXPECT_EQ(u.loops, 1);
        EXPECT_EQ(run({pushed}, {outline}, CAM_BOOL_SUBTRACT).regions, 0);
    }
}

TEST(BooleanTest, CircleArcsSurviveTheUnion)
{
    RegionPtr a(regionOf({circleContour(0, 0, 2)})), b(regionOf({circleContour(3, 0, 2)}));
    RegionListPtr out(cam_region_union(a.get(), b.get(), nullptr));
    ASSERT_EQ(geo_list_count(out.get()), 1);
    auto* outer = cam_region_outer(static_cast<cam_region*>(geo_list_first_data(out.get())));
    // Two circles of radius 2, centres 3 apart: the lens is 2 r^2 acos(d / 2r) - d/2 sqrt(4r^2 - d^2).
    const double lens = 8 * std::acos(0.75) - 1.5 * std::sqrt(7.0);
    EXPECT_NEAR(cam_contour_area(outer), 2 * 3.141592653589793 * 4 - lens, 1e-9);
    for (geo_list_node* n = geo_list_first(outer->uses); n; n = geo_node_next(n))
        EXPECT_EQ(static_cast<cam_edge_use*>(geo_node_data(n))->edge->type, GEO_EDGE_ARC);
}

// A clockwise circle of two half arcs: an island.
cam_contour* islandCircle(double cx, double cy, double r)
{
    const geo_point top = {cx, cy + r}, bottom = {cx, cy - r};
    cam_contour* contour = cam_contour_new(nullptr, nullptr);
    cam_contour_push_edge(contour, geo_edge_new_arc_bulge(&top, &bottom, -1), 0);
    cam_contour_push_edge(contour, geo_edge_new_arc_bulge(&bottom, &top, -1), 0);
    contour->closed = 1;
    cam_contour_update_bbox(contour);
    return contour;
}

// Two islands touch each other and the cutter's side at one point: one from outside the cutter
// poking into it by so little that the kernel finds two crossings 15 numeric tolerances apart,
// the other from inside, exactly tangent. The stretch between the crossings stayed a piece of
// the island while the third cut split the side's stretch into two pieces too short to keep,
// so the island's outline did not close and the union lost the island.
class IslandsTouchingACutterSide : public testing::TestWithParam<double> {};

TEST_P(IslandsTouchingACutterSide, KeepTheIslandOutsideTheCutterInTheUnion)
{
    ToleranceScope scope(GetParam());
    constexpr double kRadius = 2;
    const double apart = 15 * geo_numeric_tolerance();
    const double poke = apart * apart / (8 * kRadius);
    RegionPtr material(regionOf({polygonContour(rectangle(0, 0, 20, 10)), islandCircle(5 + poke - kRadius, 5, kRadius),
                                 islandCircle(5 + kRadius, 5, kRadius)}));
    RegionPtr cutter(regionOfLoops({rectangle(5, 1, 15, 9)}));
    const ClipperLib::Paths expected =
        clipperClip(regionPaths(material.get()), regionPaths(cutter.get()), ClipperLib::ctUnion);
    RegionListPtr out(cam_region_union(material.get(), cutter.get(), nullptr));
    const Summary ours = summarise(out.get());
    EXPECT_EQ(ours.loops, static_cast<int>(expected.size()));
    // Clipper sees the circles as chords at most 0.01 long.
    EXPECT_NEAR(ours.area, clipperArea(expected), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Tolerances, IslandsTouchingACutterSide, testing::Values(1e-12, 1e-6));

// A region whose outline runs along a circle of four quarter arcs and leaves it along the
// tangents just short of two of the circle's joints (as the opening of a pocket rolls along a
// round island), less the circle: the piece of the circle between where the outline leaves it
// and its joint keeps within a rounding of the tangent, has no partner along it, and is inside.
TEST(BooleanTest, ACircleLeftTangentiallyJustShortOfItsJointsIsTakenOutWhole)
{
    ToleranceScope tolerance(1e-6);
    constexpr double kQuarterBulge = 0.41421356237309503;
    constexpr double kShort = 2.4e-4; // of the joints at the top and the bottom, in radians
    const geo_point quarters[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    cam_contour* circle = cam_contour_new(nullptr, nullptr);
    for (int i = 0; i < 4; ++i)
        cam_contour_push_edge(circle, geo_edge_new_arc_bulge(&quarters[i], &quarters[(i + 1) % 4], kQuarterBulge), 0);
    circle->closed = 1;
    cam_contour_update_bbox(circle);
    RegionPtr disc(regionOf({circle}));
    // Along the circle's right side, then left along the tangents to x = -3.
    const double up = kPi / 2 - kShort;
    const geo_point top = {std::cos(up), std::sin(up)}, bottom = {top.x, -top.y};
    const double along = (3 + top.x) / std::sin(up);
    const geo_point topLeft = {-3, top.y + along * std::cos(up)}, bottomLeft = {-3, -topLeft.y};
    cam_contour* dee = cam_contour_new(nullptr, nullptr);
    cam_contour_push_edge(dee, geo_edge_new_arc_bulge(&bottom, &top, std::tan(up / 2)), 0);
    cam_contour_push_edge(dee, geo_edge_new_line(&top, &topLeft), 0);
    cam_contour_push_edge(dee, geo_edge_new_line(&topLeft, &bottomLeft), 0);
    cam_contour_push_edge(dee, geo_edge_new_line(&bottomLeft, &bottom), 0);
    dee->closed = 1;
    cam_contour_update_bbox(dee);
    RegionPtr region(regionOf({dee}));
    RegionListPtr left(cam_region_subtract(region.get(), disc.get(), nullptr));
    const Summary s = summarise(left.get());
    EXPECT_EQ(s.regions, 1);
    EXPECT_NEAR(s.area, cam_region_area(region.get()) - cam_region_area(disc.get()), 1e-9);
}

// A 10 x 10 square whose top side is split at the given x, less the square with quarter-circle
// corners of radius 1 and a bay in its top: the bay's sides leave the top tangentially at
// x = 5 and x = 2 along arcs of radius 1 and meet the 1 x 2 slot between them. A joint of the
// top just short of x = 5 lies within the tolerance of the arc there: the top's short piece up
// to the joint was taken for the arc's partner on the boundary, the whole arc was dropped, and
// the bay it closes was lost.
class SideSplitBesideATangentArc : public testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(SideSplitBesideATangentArc, KeepsTheBayTheArcCloses)
{
    const auto [tolerance, joint] = GetParam();
    ToleranceScope scope(tolerance);
    const auto contourOf = [](const std::vector<std::tuple<geo_point, geo_point, const geo_point*>>& edges) {
        cam_contour* c = cam_contour_new(nullptr, nullptr);
        for (const auto& [a, b, centre] : edges)
            cam_contour_push_edge(c, centre ? geo_edge_new_arc_center(centre, &a, &b, 1) : geo_edge_new_line(&a, &b), 0);
        c->closed = 1;
        cam_contour_update_bbox(c);
        return c;
    };
    RegionPtr square(regionOf({contourOf({{{0, 0}, {10, 0}, nullptr},
                                          {{10, 0}, {10, 10}, nullptr},
                                          {{10, 10}, {joint, 10}, nullptr},
                                          {{joint, 10}, {0, 10}, nullptr},
                                          {{0, 10}, {0, 0}, nullptr}})}));
    const geo_point c1 = {9, 1}, c2 = {9, 9}, c3 = {5, 9}, c4 = {2, 9}, c5 = {1, 9}, c6 = {1, 1};
    RegionPtr opening(regionOf({contourOf({{{1, 0}, {9, 0}, nullptr},
                                           {{9, 0}, {10, 1}, &c1},
                                           {{10, 1}, {10, 9}, nullptr},
                                           {{10, 9}, {9, 10}, &c2},
                                           {{9, 10}, {5, 10}, nullptr},
                                           {{5, 10}, {4, 9}, &c3},
                                           {{4, 9}, {4, 8}, nullptr},
                                           {{4, 8}, {3, 8}, nullptr},
                                           {{3, 8}, {3, 9}, nullptr},
                                           {{3, 9}, {2, 10}, &c4},
                                           {{2, 10}, {1, 10}, nullptr},
                                           {{1, 10}, {0, 9}, &c5},
                                           {{0, 9}, {0, 1}, nullptr},
                                           {{0, 1}, {1, 0}, &c6}})}));
    RegionListPtr left(cam_region_subtract(square.get(), opening.get(), nullptr));
    const Summary s = summarise(left.get());
    // The four corners outside their quarter circles, and the bay: the slot and the two squares
    // beside it outside the quarter circles of its sides.
    const double cornerRest = 1 - kPi / 4;
    EXPECT_EQ(s.regions, 5);
    EXPECT_NEAR(s.area, 4 * cornerRest + 2 + 2 * cornerRest, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Joints, SideSplitBesideATangentArc,
                         testing::Combine(testing::Values(1e-12, 1e-6),
                                          testing::Values(4.9999, 4.9995, 4.998, 4.99, 5.001, 3.5)));

// A 40 x 30 rectangle with corner fillets of radius 2, less a rectangle flush with its top
// whose corner reaches x and so pokes up to 1e-5 through the top right fillet. Snapping moved
// that corner onto the fillet and tilted the island's top off the wall's; the island's side, cut
// where the wall's top crosses it, lost a piece 6.5e-6 long there, and the rays that classify the
// wall's pieces ran through the gap: the wall's top was classed inside the island and the
// difference came out empty.
class CornerThroughAFillet : public testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(CornerThroughAFillet, TheDifferenceIsTheOutlineLessTheIsland)
{
    const auto [tolerance, x] = GetParam();
    ToleranceScope scope(tolerance);
    constexpr double kWidth = 40, kHeight = 30, kFillet = 2.0056041911537497, kQuarter = 0.41421356237309503;
    const auto line = [](geo_point a, geo_point b) { return geo_edge_new_line(&a, &b); };
    const auto arc = [&](geo_point a, geo_point b) { return geo_edge_new_arc_bulge(&a, &b, kQuarter); };
    cam_contour* outline = cam_contour_new(nullptr, nullptr);
    for (geo_edge* edge : {line({kFillet, 0}, {kWidth - kFillet, 0}), arc({kWidth - kFillet, 0}, {kWidth, kFillet}),
                           line({kWidth, kFillet}, {kWidth, kHeight - kFillet}),
                           arc({kWidth, kHeight - kFillet}, {kWidth - kFillet, kHeight}),
                           line({kWidth - kFillet, kHeight}, {kFillet, kHeight}), arc({kFillet, kHeight}, {0, kHeight - kFillet}),
                           line({0, kHeight - kFillet}, {0, kFillet}), arc({0, kFillet}, {kFillet, 0})})
        cam_contour_push_edge(outline, edge, 0);
    outline->closed = 1;
    cam_contour_update_bbox(outline);
    RegionPtr wall(regionOf({outline}));
    RegionPtr island(regionOfLoops({rectangle(32, 26.5, x, kHeight)}));
    RegionListPtr left(cam_region_subtract(wall.get(), island.get(), nullptr));
    const Summary s = summarise(left.get());
    EXPECT_EQ(s.regions, 1);
    const double outlineArea = kWidth * kHeight - (4 - kPi) * kFillet * kFillet;
    EXPECT_NEAR(s.area, outlineArea - (x - 32) * 3.5, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Pokes, CornerThroughAFillet,
                         testing::Combine(testing::Values(1e-12, 1e-6),
                                          testing::Values(37.99, 37.996, 37.997, 37.999, 38, 38.001, 38.01)));

TEST(BooleanTest, MergingThreeDisjointRegionsAndOneOverlappingTwoLeavesTwo)
{
    geo_list* list = geo_list_new();
    geo_list_append(list, regionOfLoops({rectangle(0, 0, 2, 2)}));
    geo_list_append(list, regionOfLoops({rectangle(4, 0, 6, 2)}));
    geo_list_append(list, regionOfLoops({rectangle(10, 0, 12, 2)}));
    geo_list_append(list, regionOfLoops({rectangle(1, 0.5, 5, 1.5)}));
    RegionListPtr out(cam_regions_union_all(list, nullptr));
    EXPECT_EQ(geo_list_count(list), 0);
    geo_list_delete(list);
    const Summary s = summarise(out.get());
    EXPECT_EQ(s.regions, 2);
    EXPECT_NEAR(s.area, 4 + 4 + 4 + 2 * 1, 1e-9);
}

struct BoolCase {
    const char* name;
    Loops a, b;
};

std::ostream& operator<<(std::ostream& os, const BoolCase& c)
{
    return os << "{ " << c.name << " }";
}

ClipperLib::Paths clipperPaths(const Loops& loops)
{
    ClipperLib::Paths paths;
    for (const auto& pts : loops)
        paths.push_back(toClipper(pts));
    return paths;
}

Loops gridded(const Loops& loops)
{
    Loops out;
    for (const auto& pts : loops)
        out.push_back(onGrid(pts));
    return out;
}

double perimeter(const Loops& loops)
{
    double length = 0;
    for (const auto& pts : loops) {
        ContourPtr c(polygonContour(pts));
        length += cam_contour_length(c.get());
    }
    return length;
}

// Each operation beside Clipper's.
const struct {
    cam_bool_op ours;
    ClipperLib::ClipType theirs;
} kClipperOps[] = {{CAM_BOOL_UNION, ClipperLib::ctUnion},
                   {CAM_BOOL_SUBTRACT, ClipperLib::ctDifference},
                   {CAM_BOOL_INTERSECT, ClipperLib::ctIntersection}};

class BooleanAgainstClipper : public testing::TestWithParam<BoolCase> {};

TEST_P(BooleanAgainstClipper, AgreesInLoopsAndArea)
{
    const BoolCase& c = GetParam();
    const Loops a = gridded(c.a), b = gridded(c.b);
    for (const auto& op : kClipperOps) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(clipperPaths(c.a), ClipperLib::ptSubject, true);
        clipper.AddPaths(clipperPaths(c.b), ClipperLib::ptClip, true);
        ClipperLib::Paths expected;
        clipper.Execute(op.theirs, expected, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        const Summary ours = run(a, b, op.ours);
        SCOPED_TRACE(testing::Message() << "operation " << op.ours);
        EXPECT_EQ(ours.loops, static_cast<int>(expected.size()));
        // Clipper rounds the crossings onto its grid.
        EXPECT_NEAR(ours.area, clipperArea(expected), (perimeter(a) + perimeter(b)) / kClipperScale);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BooleanAgainstClipper,
    testing::Values(BoolCase{"overlapping squares", {rectangle(0, 0, 10, 10)}, {rectangle(5, 5, 15, 15)}},
                    BoolCase{"disjoint squares", {rectangle(0, 0, 1, 1)}, {rectangle(5, 5, 6, 6)}},
                    BoolCase{"square with island beside a square",
                             {rectangle(0, 0, 10, 10), reversed(rectangle(3, 3, 7, 7))},
                             {rectangle(12, 0, 15, 3)}},
                    BoolCase{"square in the notch of an L, apart but within its box",
                             {{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}},
                             {rectangle(6, 6, 9, 9)}},
                    BoolCase{"cross", {rectangle(0, 4, 10, 6)}, {rectangle(4, 0, 6, 10)}},
                    BoolCase{"polygon and ellipse", {ellipse(10, 6, 50)}, {{{0, 0}, {14, -3}, {12, 9}, {3, 4}}}},
                    BoolCase{"square with island and bar",
                             {rectangle(0, 0, 10, 10), reversed(rectangle(3, 3, 7, 7))},
                             {rectangle(-2, 4, 12, 6)}},
                    BoolCase{"sharing part of a side", {rectangle(0, 0, 10, 10)}, {rectangle(10, 2, 14, 6)}},
                    BoolCase{"inside touching a side", {rectangle(0, 0, 10, 10)}, {rectangle(0, 2, 4, 6)}},
                    BoolCase{"ellipses of many vertices", {ellipse(10, 4, 400)}, {ellipse(4, 10, 300)}}));

} // namespace

namespace {

TEST(BooleanTest, BrokenOrEmptyOperandsEndWithoutCrashing)
{
    RegionPtr square(regionOfLoops({rectangle(0, 0, 10, 10)}));
    RegionPtr bowTie(regionOfLoops({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}));
    RegionPtr open(regionOf({polygonContour({{-5, 5}, {15, 5}, {15, 20}}, false)}));
    RegionPtr empty(regionOf({}));
    for (const cam_region* other : {bowTie.get(), open.get(), empty.get()})
        for (cam_bool_op op : {CAM_BOOL_UNION, CAM_BOOL_SUBTRACT, CAM_BOOL_INTERSECT}) {
            RegionListPtr out(cam_region_boolean(square.get(), other, op, nullptr));
            EXPECT_TRUE(out);
        }
    RegionListPtr none(cam_region_boolean(square.get(), empty.get(), CAM_BOOL_UNION, nullptr));
    EXPECT_NEAR(summarise(none.get()).area, 100, 1e-9);
    geo_list* list = geo_list_new();
    geo_list_append(list, regionOf({}));
    geo_list_append(list, regionOfLoops({rectangle(0, 0, 1, 1)}));
    RegionListPtr merged(cam_regions_union_all(list, nullptr));
    EXPECT_EQ(geo_list_count(merged.get()), 2);
    geo_list_delete(list);
}

} // namespace

namespace boolean_more_test {

cam_region* squareRegion(double x0, double y0, double x1, double y1)
{
    return regionOf({polygonContour(rectangle(x0, y0, x1, y1))});
}

double areaOf(const geo_list* regions)
{
    double area = 0;
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n))
        area += cam_region_area(static_cast<cam_region*>(geo_node_data(n)));
    return area;
}

TEST(BooleanTest, ASampleWhoseRayRunsThroughAVertexIsStillClassified)
{
    // The ray from the square's bottom runs along y = 0 through the triangle's left vertex.
    RegionPtr square(squareRegion(0, 0, 10, 10));
    RegionPtr triangle(regionOf({polygonContour({{15, 0}, {25, -5}, {25, 5}})}));
    RegionListPtr united(cam_region_union(square.get(), triangle.get(), nullptr));
    EXPECT_EQ(geo_list_count(united.get()), 2);
    EXPECT_NEAR(areaOf(united.get()), 150, 1e-9);
    RegionListPtr rest(cam_region_subtract(square.get(), triangle.get(), nullptr));
    EXPECT_NEAR(areaOf(rest.get()), 100, 1e-9);
    RegionListPtr common(cam_region_intersect(square.get(), triangle.get(), nullptr));
    EXPECT_EQ(geo_list_count(common.get()), 0);
}

TEST(BooleanTest, TheResultKeepsTheOriginOfEveryPiece)
{
    RegionPtr wall(squareRegion(0, 0, 10, 10)), island(squareRegion(4, 4, 15, 15));
    cam_region_mark_boundary(wall.get());
    cam_region_mark_island(island.get());
    RegionListPtr rest(cam_region_subtract(wall.get(), island.get(), nullptr));
    ASSERT_EQ(geo_list_count(rest.get()), 1);
    int fromIsland = 0;
    const cam_contour* outer = cam_region_outer(static_cast<cam_region*>(geo_list_first_data(rest.get())));
    for (geo_list_node* n = geo_list_first(outer->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        geo_point mid;
        ASSERT_TRUE(cam_edge_use_mid_point(use, &mid));
        // The island's sides lie on x = 4 and y = 4.
        const bool islandSide = std::fabs(mid.x - 4) < 1e-9 || std::fabs(mid.y - 4) < 1e-9;
        fromIsland += islandSide;
        EXPECT_EQ(use->flags, islandSide ? CAM_USE_ISLAND : CAM_USE_BOUNDARY);
    }
    EXPECT_EQ(fromIsland, 2);
}

TEST(BooleanTest, AChainOfOverlappingSquaresListedOutOfOrderMergesIntoOne)
{
    geo_list* list = geo_list_new();
    for (double x : {0.0, 6.0, 2.0, 8.0, 4.0})
        geo_list_append(list, squareRegion(x, 0, x + 3, 3));
    RegionListPtr out(cam_regions_union_all(list, nullptr));
    EXPECT_EQ(geo_list_count(list), 0);
    geo_list_delete(list);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    EXPECT_NEAR(areaOf(out.get()), 11 * 3, 1e-9);
}

TEST(BooleanTest, SubtractingFromAListWorksInTheScratchListAndLeavesItEmpty)
{
    RegionListPtr list(geo_list_new()), scratch(geo_list_new());
    geo_list_append(list.get(), squareRegion(0, 0, 4, 4));
    geo_list_append(list.get(), squareRegion(6, 0, 10, 4));
    RegionPtr bar(squareRegion(-1, 1, 11, 3));
    ASSERT_TRUE(cam_regions_subtract_region(bar.get(), scratch.get(), list.get()));
    EXPECT_EQ(geo_list_count(list.get()), 4);
    EXPECT_NEAR(areaOf(list.get()), 2 * (16 - 8), 1e-9);
    EXPECT_EQ(geo_list_count(scratch.get()), 0);
    geo_list_append(scratch.get(), squareRegion(0, 0, 1, 1));
    EXPECT_FALSE(cam_regions_subtract_region(bar.get(), scratch.get(), list.get()));
}

TEST(BooleanTest, WithoutKeepOutEdgesEveryRegionPassesWhateverTheDistance)
{
    RegionListPtr regions(geo_list_new()), out(geo_list_new());
    geo_list_append(regions.get(), squareRegion(0, 0, 4, 4));
    EdgeListPtr none(geo_list_new());
    EXPECT_EQ(cam_regions_minus_keepout(regions.get(), none.get(), std::nan(""), 1e-4, out.get()), CAM_OK);
    EXPECT_EQ(geo_list_count(out.get()), 1);
    EXPECT_EQ(geo_list_count(regions.get()), 0);
}

// A corner of an outline of arcs and the bulge of the arc that leaves it.
struct ArcCorner {
    double x, y, bulge;
};

cam_contour* arcOutline(const std::vector<ArcCorner>& corners)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (size_t i = 0; i < corners.size(); ++i) {
        const ArcCorner& next = corners[(i + 1) % corners.size()];
        const geo_point p = {corners[i].x, corners[i].y}, q = {next.x, next.y};
        cam_contour_push_edge(c, geo_edge_new_arc_bulge(&p, &q, corners[i].bulge), 0);
    }
    return c;
}

// How the bulges of a random outline's sides are drawn: evenly up to 0.3 either way, or with
// sizes from 1e-9 to 0.3 spread evenly on a log scale, so that most sides are nearly straight
// arcs of radius up to 1e9.
enum class ArcBulges { Even, Logarithmic };

// A star-shaped outline about the centre whose sides are arcs of random bulges.
cam_contour* randomArcOutline(std::mt19937& rng, geo_point centre, int sides, ArcBulges bulges = ArcBulges::Even)
{
    std::uniform_real_distribution<double> radius(3, 6), jitter(-0.2, 0.2), bulge(-0.3, 0.3), exponent(-9, -0.5);
    const auto drawBulge = [&] {
        if (bulges == ArcBulges::Even)
            return bulge(rng);
        const double size = std::pow(10.0, exponent(rng));
        return rng() & 1 ? size : -size;
    };
    std::vector<ArcCorner> corners;
    for (int i = 0; i < sides; ++i) {
        const double angle = (i + 0.5 + jitter(rng)) * 2 * GEO_PI / sides;
        const double r = radius(rng);
        const geo_point p = onGrid({{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)}})[0];
        corners.push_back({p.x, p.y, drawBulge()});
    }
    return arcOutline(corners);
}

// Ours against Clipper's on the outlines sampled: the same number of loops and the same area
// within what the sampling loses.
void expectAsClipper(const cam_region* a, const cam_region* b)
{
    // Clipper sees the arcs as chords at most 0.01 long: on radii of 1.5 and more the
    // sampled area is off by well under this much per operation.
    constexpr double kSampledAreaTolerance = 2e-3;
    const ClipperLib::Paths pa = regionPaths(a), pb = regionPaths(b);
    for (const auto& op : kClipperOps) {
        SCOPED_TRACE(testing::Message() << "operation " << op.ours);
        const ClipperLib::Paths expected = clipperClip(pa, pb, op.theirs);
        RegionListPtr out(cam_region_boolean(a, b, op.ours, nullptr));
        const Summary ours = summarise(out.get());
        EXPECT_EQ(ours.loops, static_cast<int>(expected.size()));
        EXPECT_NEAR(ours.area, clipperArea(expected), kSampledAreaTolerance);
    }
}

TEST(BooleanTest, RandomOutlinesOfArcsAgreeWithClipperInLoopsAndArea)
{
    std::mt19937 rng(45);
    std::uniform_real_distribution<double> shift(-5, 5);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        RegionPtr a(regionOf({randomArcOutline(rng, {0, 0}, 7)}));
        RegionPtr b(regionOf({randomArcOutline(rng, {shift(rng), shift(rng)}, 6)}));
        expectAsClipper(a.get(), b.get());
    }
}

// Pairs of random outlines, each from its own seed, whose booleans came out empty: a nearly
// straight arc (radius 1,600 to 10,000,000) crossed an arc of the other outline where the
// kernel found no crossing, or put it too far off for the pieces to chain.
class RandomArcPairsAgainstClipper : public testing::TestWithParam<std::tuple<unsigned, double>> {};

TEST_P(RandomArcPairsAgainstClipper, AgreeInLoopsAndArea)
{
    const auto [seed, tolerance] = GetParam();
    ToleranceScope scope(tolerance);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> shift(-5, 5);
    RegionPtr a(regionOf({randomArcOutline(rng, {0, 0}, 7)}));
    RegionPtr b(regionOf({randomArcOutline(rng, {shift(rng), shift(rng)}, 6)}));
    expectAsClipper(a.get(), b.get());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomArcPairsAgainstClipper,
                         testing::Combine(testing::Values(48u, 646u, 823u, 841u, 1174u, 1431u, 1464u, 1787u, 1977u,
                                                          1997u, 2225u, 2252u, 2386u, 2634u, 2640u, 2743u, 2872u,
                                                          2909u),
                                          testing::Values(1e-12, 1e-6)));

TEST(BooleanTest, RandomOutlinesOfNearlyStraightArcsAgreeWithClipper)
{
    // Before the kernel took arcs of large radius in their rational form, every one of these
    // pairs came out empty at the default tolerance.
    constexpr unsigned kPairs = 12;
    for (const double tolerance : {1e-12, 1e-6}) {
        ToleranceScope scope(tolerance);
        for (unsigned seed = 0; seed < kPairs; ++seed) {
            SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << ", seed " << seed);
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> shift(-5, 5);
            RegionPtr a(regionOf({randomArcOutline(rng, {0, 0}, 7, ArcBulges::Logarithmic)}));
            RegionPtr b(regionOf({randomArcOutline(rng, {shift(rng), shift(rng)}, 6, ArcBulges::Logarithmic)}));
            expectAsClipper(a.get(), b.get());
        }
    }
}

TEST(BooleanTest, RegionsSharingANearlyLevelFlatArcUniteAlongIt)
{
    // The lower region's top runs back over the middle of the upper one's flat bottom arc
    // (radius 250,000), made through three of its points: the pieces there lie on both outlines,
    // which the classification saw only with the crossings of its level ray taken from the arcs'
    // own form.
    const geo_point from = {0, 0}, to = {10, 1e-4};
    constexpr double kBulge = 1e-5;
    geo_point p[3];
    {
        const std::unique_ptr<geo_edge, void (*)(void*)> side(geo_edge_new_arc_bulge(&from, &to, kBulge), geo_edge_free);
        for (int i = 0; i < 3; ++i) {
            const geo_param at = {0.8 - 0.3 * i, 0};
            ASSERT_TRUE(geo_edge_point_at(side.get(), &at, &p[i]));
        }
    }
    geo_arc back;
    geo_bulge_from_3pt(&p[0], &p[1], &p[2], &back);
    for (const double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
        ToleranceScope scope(tolerance);
        cam_contour* upper = arcOutline({{0, 0, kBulge}, {10, 1e-4, 0}, {10, 6, 0}, {0, 5, 0}});
        cam_contour* lower = arcOutline({{p[0].x, p[0].y, back.bulge}, {p[2].x, p[2].y, 0}, {p[2].x, -5, 0}, {p[0].x, -5, 0}});
        RegionPtr a(regionOf({upper})), b(regionOf({lower}));
        const double areaA = cam_region_area(a.get()), areaB = cam_region_area(b.get());
        const Summary u = summarise(RegionListPtr(cam_region_union(a.get(), b.get(), nullptr)).get());
        EXPECT_EQ(u.loops, 1);
        EXPECT_NEAR(u.area, areaA + areaB, 1e-9);
        const Summary d = summarise(RegionListPtr(cam_region_subtract(a.get(), b.get(), nullptr)).get());
        EXPECT_EQ(d.loops, 1);
        EXPECT_NEAR(d.area, areaA, 1e-9);
        EXPECT_EQ(summarise(RegionListPtr(cam_region_intersect(a.get(), b.get(), nullptr)).get()).loops, 0);
    }
}

// The outline with each side replaced by its two halves, each made through three points of the
// side at the finest tolerance.
cam_contour* halvedOutline(const std::vector<ArcCorner>& corners)
{
    ToleranceScope finest(1e-12);
    ContourPtr whole(arcOutline(corners));
    cam_contour* halves = cam_contour_new(nullptr, nullptr);
    for (geo_list_node* n = geo_list_first(whole->uses); n; n = geo_node_next(n)) {
        const geo_edge* side = static_cast<const cam_edge_use*>(geo_node_data(n))->edge;
        geo_point p[5];
        for (int i = 0; i < 5; ++i) {
            const geo_param at = {0.25 * i, 0};
            geo_edge_point_at(side, &at, &p[i]);
        }
        for (int half = 0; half < 2; ++half) {
            geo_arc record;
            geo_bulge_from_3pt(&p[2 * half], &p[2 * half + 1], &p[2 * half + 2], &record);
            cam_contour_push_edge(halves, geo_edge_new_arc_bulge(&p[2 * half], &p[2 * half + 2], record.bulge), 0);
        }
    }
    return halves;
}

TEST(BooleanTest, AnOutlineOfNearlyStraightArcsAndItsHalvedCopyAreOneRegion)
{
    // The second side runs nearly level (slope 0.002, radius 280,000): the samples of its pieces
    // lie on the copy's halves, which the level ray of the classification meets at a graze and
    // took for inside and outside, and the union came out empty.
    const std::vector<ArcCorner> corners = {{3.5309435383888546, 1.165474923173299, -1.617686266415045e-06},
                                            {0.33898277076890992, 3.0152012435922564, -4.5602111249497858e-06},
                                            {-4.7443951845445076, 3.0055208293588427, 0.074942185137861508},
                                            {-4.526185634496743, -2.724045260365509, -0.0011354914392033731},
                                            {-0.80837569271314291, -3.9771134467431013, 1.2532988711048132e-05},
                                            {3.0316730190766683, -2.0440750832044534, -3.6255285521102489e-09}};
    RegionPtr whole(regionOf({arcOutline(corners)})), halves(regionOf({halvedOutline(corners)}));
    const double area = cam_region_area(whole.get());
    // The area within what the area terms of arcs this flat keep, and at the polyline tolerance
    // within what snapping by ten tolerances moves along the outline, 22 long.
    const struct {
        double tolerance, area;
    } tolerances[] = {{1e-12, 1e-6}, {1e-6, 1e-4}};
    for (const auto& t : tolerances) {
        SCOPED_TRACE(testing::Message() << "tolerance " << t.tolerance);
        ToleranceScope scope(t.tolerance);
        for (const cam_bool_op op : {CAM_BOOL_UNION, CAM_BOOL_INTERSECT}) {
            const Summary s = summarise(RegionListPtr(cam_region_boolean(whole.get(), halves.get(), op, nullptr)).get());
            EXPECT_EQ(s.loops, 1) << "operation " << op;
            EXPECT_NEAR(s.area, area, t.area) << "operation " << op;
        }
        EXPECT_EQ(summarise(RegionListPtr(cam_region_subtract(whole.get(), halves.get(), nullptr)).get()).loops, 0);
    }
}

TEST(BooleanTest, ACrossingFoundFromOneSideOnlyCutsBothOutlines)
{
    // The kernel finds where the second outline's third arc crosses the first outline's
    // fifth only when asked with the fifth arc first.
    RegionPtr a(regionOf({arcOutline({{4.129748, 1.334189, -0.027667777186250408},
                                      {1.232685, 4.250773, 0.12277684176583725},
                                      {-3.646128, 3.643779, -0.24674183525771326},
                                      {-3.789704, 0.135178, -0.15139439386293138},
                                      {-2.314491, -2.590350, -0.098635707231914227},
                                      {1.694757, -4.689761, -0.1789604396563087},
                                      {4.609279, -2.746274, -0.010214093626443099}})}));
    RegionPtr b(regionOf({arcOutline({{1.395740, 6.948854, 0.07677534494545496},
                                      {-3.602042, 5.449459, -0.16569416226086053},
                                      {-4.790373, -2.681742, -0.0012066346305379949},
                                      {0.791307, -2.808652, 0.14536676393940295}})}));
    expectAsClipper(a.get(), b.get());
}

// The sides of a closed polygon appended to the edges.
void appendPolygon(geo_list* edges, const std::vector<geo_point>& corners)
{
    for (size_t i = 0; i < corners.size(); ++i)
        geo_list_append(edges, geo_edge_new_line(&corners[i], &corners[(i + 1) % corners.size()]));
}

// A circle of equal arcs, one joint at the angle, appended to the edges.
void appendCircle(geo_list* edges, const geo_point& centre, double r, double joint, int arcs)
{
    for (int i = 0; i < arcs; ++i) {
        const double from = joint + 2 * kPi * i / arcs, to = joint + 2 * kPi * (i + 1) / arcs;
        const geo_point p = {centre.x + r * std::cos(from), centre.y + r * std::sin(from)};
        const geo_point q = {centre.x + r * std::cos(to), centre.y + r * std::sin(to)};
        geo_list_append(edges, geo_edge_new_arc_bulge(&p, &q, std::tan(kPi / arcs / 2)));
    }
}

// The one region the product makes of the edges (which it frees) within the join gap; null
// where they make another number.
RegionPtr regionOfEdges(geo_list* edges, double gap)
{
    RegionListPtr regions(geo_list_new());
    cam_regions_from_edge_list(edges, nullptr, 0.0, gap, regions.get());
    geo_list_delete_with(edges, geo_edge_free);
    RegionPtr region(geo_list_count(regions.get()) == 1 ? static_cast<cam_region*>(geo_list_first_data(regions.get()))
                                                        : nullptr);
    if (region)
        geo_list_remove_first(regions.get());
    return region;
}

// The region the product makes of the loop's sides, as drawn: tiny sides dropped, the rest
// chained within the join gap.
RegionPtr drawnRegion(const std::vector<geo_point>& loop)
{
    constexpr double kJoinGap = 1e-4;
    geo_list* edges = geo_list_new();
    appendPolygon(edges, loop);
    return regionOfEdges(edges, kJoinGap);
}

TEST(BooleanTest, AnIslandFlushWithAHoleWhoseSideBendsByLessThanTheToleranceMergesWithIt)
{
    // The first island's right side bends in by 3e-7 at a vertex: at the polyline tolerance the
    // hole it leaves keeps the bend, the second island's left side runs along it, and the two
    // make one hole; both holes were lost when only outer contours were snapped onto each other.
    const std::vector<geo_point> outer = rectangle(0, 0, 40, 30), second = rectangle(35, 24, 39, 28);
    const std::vector<geo_point> first = {{31, 22}, {35, 22}, {35, 25.130385756397086},
                                          {34.999999718498373, 25.130385756397086}, {35, 26}, {31, 26}};
    ClipperLib::Clipper clipper;
    clipper.AddPaths(clipperPaths({outer}), ClipperLib::ptSubject, true);
    clipper.AddPaths(clipperPaths({first, second}), ClipperLib::ptClip, true);
    ClipperLib::Paths expected;
    clipper.Execute(ClipperLib::ctDifference, expected, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    for (const double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
        ToleranceScope scope(tolerance);
        RegionPtr block = drawnRegion(outer), a = drawnRegion(first), b = drawnRegion(second);
        ASSERT_TRUE(block && a && b);
        RegionListPtr holed(cam_region_subtract(block.get(), a.get(), nullptr));
        ASSERT_EQ(geo_list_count(holed.get()), 1);
        const Summary d = summarise(RegionListPtr(cam_region_subtract(
            static_cast<cam_region*>(geo_list_first_data(holed.get())), b.get(), nullptr)).get());
        EXPECT_NEAR(d.area, clipperArea(expected), perimeter({outer, first, second}) / kClipperScale);
    }
}

TEST(BooleanTest, ACircleTangentToAHoleAtAJointOfItsArcsStaysWhole)
{
    // A circle of radius 25,000 of four arcs whose joint touches the hole's right side: the
    // kernel put the touch half a thousandth below the joint, the circle was cut there and at
    // the joint, the side only at the touch, and the piece between lay on the side without a
    // partner: the circle was lost from the difference and the union.
    constexpr double kRadius = 25000, kCx = 265000, kCy = 150000;
    const double quarter = std::tan(GEO_PI / 8);
    const std::vector<ArcCorner> circle = {{kCx, kCy + kRadius, quarter},
                                           {kCx - kRadius, kCy, quarter},
                                           {kCx, kCy - kRadius, quarter},
                                           {kCx + kRadius, kCy, quarter}};
    const double disc = GEO_PI * kRadius * kRadius;
    const std::vector<geo_point> hole = rectangle(210000, 120000, 240000, 180000);
    for (const double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
        ToleranceScope scope(tolerance);
        RegionPtr material(regionOf({polygonContour(rectangle(0, 0, 400000, 300000)), polygonContour(reversed(hole))}));
        RegionPtr disk(regionOf({arcOutline(circle)}));
        RegionPtr block(regionOf({polygonContour(hole)}));
        RegionListPtr difference(cam_region_subtract(material.get(), disk.get(), nullptr));
        // Coordinates of 400,000 lie beyond the default tolerance's resolution: refused, the
        // regions to merge left in their list.
        if (tolerance < 1e-9) {
            EXPECT_EQ(difference.get(), nullptr);
            RegionListPtr both(geo_list_new());
            geo_list_append(both.get(), cam_region_copy(block.get()));
            geo_list_append(both.get(), cam_region_copy(disk.get()));
            EXPECT_EQ(cam_regions_union_all(both.get(), nullptr), nullptr);
            EXPECT_EQ(geo_list_count(both.get()), 2);
            continue;
        }
        const Summary d = summarise(difference.get());
        EXPECT_EQ(d.regions, 1);
        EXPECT_NEAR(d.area, 400000.0 * 300000 - 30000.0 * 60000 - disc, 1);
        const Summary u = summarise(RegionListPtr(cam_region_union(block.get(), disk.get(), nullptr)).get());
        EXPECT_NEAR(u.area, 30000.0 * 60000 + disc, 1);
    }
}

TEST(BooleanTest, AHoleTouchingAnotherHoleAtAJointOfItsArcsSurvivesACutterOverTheOther)
{
    // The material's round hole touches its rectangular hole's right side at a joint of its
    // arcs; the cutter is a copy of the rectangle. The kernel put the touch half a thousandth
    // below the joint, and the round hole's sliver between the touch and the joint, paired with
    // one cut from the cutter's side, was dropped with it: the round hole did not close and was
    // lost from every result.
    constexpr double kRadius = 25000, kCx = 165000, kCy = 150000, kSampleStep = 10;
    const double quarter = std::tan(GEO_PI / 8);
    const std::vector<ArcCorner> roundHole = {{kCx, kCy - kRadius, -quarter},
                                              {kCx - kRadius, kCy, -quarter},
                                              {kCx, kCy + kRadius, -quarter},
                                              {kCx + kRadius, kCy, -quarter}};
    const std::vector<geo_point> block = rectangle(110000, 120000, 140000, 180000);
    for (const double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
        ToleranceScope scope(tolerance);
        RegionPtr material(regionOf({polygonContour(rectangle(0, 0, 400000, 300000)),
                                     polygonContour(reversed(block)), arcOutline(roundHole)}));
        RegionPtr cutter(regionOf({polygonContour(block)}));
        const auto sampled = [&](const cam_region* region) {
            ClipperLib::Paths paths;
            for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
                paths.push_back(toClipper(contourSamples(static_cast<const cam_contour*>(geo_node_data(n)), kSampleStep)));
            return paths;
        };
        for (const auto& op : kClipperOps) {
            SCOPED_TRACE(testing::Message() << "operation " << op.ours);
            RegionListPtr result(cam_region_boolean(material.get(), cutter.get(), op.ours, nullptr));
            // Coordinates of 400,000 lie beyond the default tolerance's resolution: refused.
            if (tolerance < 1e-9) {
                EXPECT_EQ(result.get(), nullptr);
                continue;
            }
            const ClipperLib::Paths expected = clipperClip(sampled(material.get()), sampled(cutter.get()), op.theirs);
            // The chords of the samples lie at most 5e-4 inside the arcs.
            EXPECT_NEAR(summarise(result.get()).area, clipperArea(expected), 1e3);
        }
    }
}

// Runs the check for seeds 1 to 200, each with its own generator of numbers from 0 to 1.
template <class Check> void forEachSeed(Check check)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0, 1);
        check(seed, [&] { return unit(rng); });
    }
}

// The areas of the three operations of the material with the cutter, within the slack.
struct ExpectedAreas {
    double subtract, unite, intersect;
};

void expectAreas(const cam_region* material, const cam_region* cutter, const ExpectedAreas& want, double slack)
{
    const struct {
        cam_bool_op op;
        double area;
    } expected[] = {{CAM_BOOL_SUBTRACT, want.subtract}, {CAM_BOOL_UNION, want.unite}, {CAM_BOOL_INTERSECT, want.intersect}};
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << "operation " << e.op);
        RegionListPtr result(cam_region_boolean(material, cutter, e.op, nullptr));
        EXPECT_NEAR(summarise(result.get()).area, e.area, slack);
    }
}

// Two round holes in a 40 × 30 block touching each other, their outlines of arcs with joints at
// the given angles, and a copy of the second as the cutter: regions as the product draws them.
struct TangentHoles {
    double scale;
    double radii[2];
    double touchAngle; // of the first hole's centre seen from the second's
    double joints[2];  // the angle of a joint of each hole's outline
    int arcs[2];
};

// The material less the cutter keeps both holes, with it it keeps the first, and the two share
// nothing.
void expectBothHolesKept(const TangentHoles& c)
{
    const geo_point second = {20 * c.scale, 15 * c.scale};
    const double apart = (c.radii[0] + c.radii[1]) * c.scale;
    const geo_point centres[2] = {{second.x + apart * std::cos(c.touchAngle), second.y + apart * std::sin(c.touchAngle)},
                                  second};
    geo_list* edges = geo_list_new();
    appendPolygon(edges, rectangle(0, 0, 40 * c.scale, 30 * c.scale));
    for (int hole = 0; hole < 2; ++hole)
        appendCircle(edges, centres[hole], c.radii[hole] * c.scale, c.joints[hole], c.arcs[hole]);
    RegionPtr material = regionOfEdges(edges, 1e-4 * c.scale);
    edges = geo_list_new();
    appendCircle(edges, second, c.radii[1] * c.scale, c.joints[1], c.arcs[1]);
    RegionPtr cutter = regionOfEdges(edges, 1e-4 * c.scale);
    ASSERT_TRUE(material && cutter);
    const double block = 40 * 30 * c.scale * c.scale;
    const double discs[2] = {kPi * std::pow(c.radii[0] * c.scale, 2), kPi * std::pow(c.radii[1] * c.scale, 2)};
    const double kept = block - discs[0] - discs[1];
    ASSERT_NEAR(cam_region_area(material.get()), kept, 1e-9 * block);
    // Snapping moves the outlines by up to ten tolerances.
    const double slack = 1e-9 * block + 10 * geo_numeric_tolerance() * 2 * kPi * (c.radii[0] + c.radii[1]) * c.scale;
    expectAreas(material.get(), cutter.get(), {kept, kept + discs[1], 0}, slack);
}

// The second hole's joint lies 0.00233 radians off the touch. The first hole's touch cut the
// cutter's outline but not the copy's, so the first hole's sliver between the touch and the
// joint had no partner: at the inch scale both holes were lost from the difference (0.039
// square inches of material kept where the tool must not go). Cutting the copy there too, the
// first hole's sliver and the copy's ran back along each other beside the cutter's one sliver:
// one was filed by it as running with the cutter, the other against, and the difference again
// kept neither hole.
class HolesTangentAtAJoint : public testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(HolesTangentAtAJoint, KeepBothHolesWhenACopyOfOneIsTakenOut)
{
    const auto [scale, tolerance] = GetParam();
    ToleranceScope scope(tolerance);
    expectBothHolesKept({scale, {2, 2}, kPi, {-0.8, kPi - 0.00233}, {2, 2}});
}

// Holes of two to four arcs and radii from 0.5 to 2.5 touching in any direction, the second's
// joint within 0.005 radians of the touch in most.
TEST_P(HolesTangentAtAJoint, KeepBothHolesWhateverTheirSizesAndJoints)
{
    const auto [scale, tolerance] = GetParam();
    ToleranceScope scope(tolerance);
    forEachSeed([&, scale = scale](unsigned seed, const auto& unit) {
        TangentHoles c{scale, {0.5 + 2 * unit(), 0.5 + 2 * unit()}, 2 * kPi * unit(), {}, {}};
        const auto jointNear = [&](double angle) {
            return angle + (unit() < 0.7 ? (unit() - 0.5) * 0.01 : 2 * kPi * unit());
        };
        c.joints[0] = jointNear(c.touchAngle + kPi);
        c.joints[1] = jointNear(c.touchAngle);
        c.arcs[0] = 2 + static_cast<int>(seed % 3);
        c.arcs[1] = 2 + static_cast<int>(seed / 3 % 3);
        expectBothHolesKept(c);
    });
}

INSTANTIATE_TEST_SUITE_P(ScalesAndTolerances, HolesTangentAtAJoint,
                         testing::Combine(testing::Values(1 / 25.4, 1.0), testing::Values(1e-6, 1e-12)));

// The rectangle with a side on the line through the point along the unit vector across, from
// left before the point to right beyond it, reaching depth along the unit vector up.
std::vector<geo_point> rectangleOnLine(const geo_point& at, const geo_point& across, const geo_point& up, double left,
                                       double right, double depth)
{
    const geo_point a = {at.x + left * across.x, at.y + left * across.y};
    const geo_point b = {at.x - right * across.x, at.y - right * across.y};
    return {a, b, {b.x + depth * up.x, b.y + depth * up.y}, {a.x + depth * up.x, a.y + depth * up.y}};
}

// A rectangle over a round hole, one side tangent to it at or near a joint of its arcs: the
// touch cut the side at the hit and beside the joint, the hole's sliver between lay inside the
// rectangle and the side's, with no partner, was left out, so the rectangle's loop did not
// close: the difference kept all of the material (at 1e-6, 71 of 1,000 such shapes at the inch
// and millimetre scales).
class RectangleTangentToARoundHole : public testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(RectangleTangentToARoundHole, IsTakenOutWhole)
{
    const auto [scale, tolerance] = GetParam();
    ToleranceScope scope(tolerance);
    forEachSeed([&, scale = scale, tolerance = tolerance](unsigned seed, const auto& unit) {
        const double r = (0.5 + 2 * unit()) * scale, touch = 2 * kPi * unit();
        const double joint = touch + (unit() < 0.5 ? (unit() - 0.5) * 0.01 : 2 * kPi * unit());
        const geo_point centre = {20 * scale, 15 * scale}, along = {std::cos(touch), std::sin(touch)};
        const geo_point at = {centre.x + r * along.x, centre.y + r * along.y}, across = {-along.y, along.x};
        // The rectangle reaches from the tangent at the touch back beyond the hole.
        const double depth = 2 * r + (0.5 + unit()) * scale, halfWidth = r + (0.5 + unit()) * scale;
        geo_list* edges = geo_list_new();
        appendPolygon(edges, rectangle(0, 0, 40 * scale, 30 * scale));
        appendCircle(edges, centre, r, joint, 2 + static_cast<int>(seed % 3));
        RegionPtr material = regionOfEdges(edges, 1e-4 * scale);
        edges = geo_list_new();
        appendPolygon(edges, rectangleOnLine(at, across, {-along.x, -along.y}, halfWidth, halfWidth, depth));
        RegionPtr cutter = regionOfEdges(edges, 1e-4 * scale);
        ASSERT_TRUE(material && cutter);
        const double block = 1200 * scale * scale, rect = 2 * halfWidth * depth, hole = kPi * r * r;
        const double slack = 1e-9 * block + 10 * tolerance * 2 * (2 * kPi * r + 2 * halfWidth + 2 * depth);
        expectAreas(material.get(), cutter.get(), {block - rect, block, rect - hole}, slack);
    });
}

INSTANTIATE_TEST_SUITE_P(ScalesAndTolerances, RectangleTangentToARoundHole,
                         testing::Combine(testing::Values(1 / 25.4, 1.0), testing::Values(1e-6, 1e-12)));

// A rectangular hole whose side touches a round hole at a joint of its arcs (or within a
// thousandth of a radian of one), less a copy of the round hole. At the kernel's default
// tolerance the side's near tangency with each arc gave two crossings, one on the arc and one
// beyond its end, 1e-8 to 1e-7 from the joint; the one on the arc was kept as a plain crossing, so
// the cutter's arcs were cut there and not the copy's, and the difference lost the rectangular
// hole with success (76 of 200 such shapes at the inch and millimetre scales).
class HoleTouchingARoundHoleAtAJoint : public testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(HoleTouchingARoundHoleAtAJoint, SurvivesTakingOutACopyOfTheRoundHole)
{
    const auto [scale, tolerance] = GetParam();
    ToleranceScope scope(tolerance);
    forEachSeed([&, scale = scale, tolerance = tolerance](unsigned seed, const auto& unit) {
        const double r = (1 + 4 * unit()) * scale, touch = 2 * kPi * unit();
        const double joint = touch + (unit() < 0.3 ? (unit() - 0.5) * 2e-3 : 0);
        const geo_point along = {std::cos(touch), std::sin(touch)}, across = {-along.y, along.x};
        const geo_point at = {20 * scale, 15 * scale}, centre = {at.x - r * along.x, at.y - r * along.y};
        // The rectangle stands on the tangent at the touch, away from the round hole.
        const double depth = (0.5 + 5 * unit()) * scale, left = (0.5 + 5 * unit()) * scale;
        const double right = (0.5 + 5 * unit()) * scale;
        const int arcs = 2 + static_cast<int>(seed % 3);
        geo_list* edges = geo_list_new();
        appendPolygon(edges, rectangle(0, 0, 40 * scale, 30 * scale));
        appendPolygon(edges, rectangleOnLine(at, across, along, left, right, depth));
        appendCircle(edges, centre, r, joint, arcs);
        RegionPtr material = regionOfEdges(edges, 1e-4 * scale);
        edges = geo_list_new();
        appendCircle(edges, centre, r, joint, arcs);
        RegionPtr cutter = regionOfEdges(edges, 1e-4 * scale);
        ASSERT_TRUE(material && cutter);
        const double block = 1200 * scale * scale, disc = kPi * r * r, kept = block - (left + right) * depth - disc;
        const double slack = 1e-9 * block + 10 * tolerance * 2 * (2 * kPi * r + left + right + depth);
        expectAreas(material.get(), cutter.get(), {kept, kept + disc, 0}, slack);
    });
}

INSTANTIATE_TEST_SUITE_P(ScalesAndTolerances, HoleTouchingARoundHoleAtAJoint,
                         testing::Combine(testing::Values(1 / 25.4, 1.0), testing::Values(1e-6, 1e-12)));

// Two round holes in a 40 × 30 block touching at a point, and a rectangle over the second whose
// side lies on the two holes' tangent there: three outlines through one point.
struct HolesUnderATangentSide {
    double scale;
    double radii[2];
    double touchAngle;         // of the first hole's centre seen from the second's
    double jointsFromTouch[2]; // the angle of a joint of each hole's outline less that of the touch
    int arcs[2];
    double left, right, depth; // the rectangle's reach along the side and back over the second hole
};

// The rectangle covers the second hole and the first lies beyond its side: the difference keeps
// the first hole and takes the rectangle out, the union fills the second hole, and the
// intersection is the rectangle less the second hole.
void expectTheSideToCutAsDrawn(const HolesUnderATangentSide& c)
{
    const double s = c.scale, th = c.touchAngle;
    const geo_point along = {std::cos(th), std::sin(th)}, across = {-along.y, along.x};
    const geo_point second = {20 * s, 15 * s}, at = {second.x + c.radii[1] * s * along.x, second.y + c.radii[1] * s * along.y};
    const double apart = (c.radii[0] + c.radii[1]) * s;
    const geo_point first = {second.x + apart * along.x, second.y + apart * along.y};
    geo_list* edges = geo_list_new();
    appendPolygon(edges, rectangle(0, 0, 40 * s, 30 * s));
    appendCircle(edges, first, c.radii[0] * s, th + kPi + c.jointsFromTouch[0], c.arcs[0]);
    appendCircle(edges, second, c.radii[1] * s, th + c.jointsFromTouch[1], c.arcs[1]);
    RegionPtr material = regionOfEdges(edges, 1e-4 * s);
    edges = geo_list_new();
    appendPolygon(edges, rectangleOnLine(at, across, {-along.x, -along.y}, c.left * s, c.right * s, c.depth * s));
    RegionPtr cutter = regionOfEdges(edges, 1e-4 * s);
    ASSERT_TRUE(material && cutter);
    const double block = 1200 * s * s, rect = (c.left + c.right) * c.depth * s * s;
    const double discs[2] = {kPi * std::pow(c.radii[0] * s, 2), kPi * std::pow(c.radii[1] * s, 2)};
    // Snapping moves the outlines by up to ten tolerances.
    const double outlines = 2 * kPi * (c.radii[0] + c.radii[1]) + 2 * (c.left + c.right + c.depth);
    const double slack = 1e-9 * block + 10 * geo_numeric_tolerance() * outlines * s;
    expectAreas(material.get(), cutter.get(), {block - discs[0] - rect, block - discs[0], rect - discs[1]}, slack);
}

// A shape of the given kind under a name, to be built at the tolerance.
template <class Shape> struct NamedCase {
    const char* what;
    double tolerance;
    Shape shape;
    double scale = 1;
};

template <class Shape> std::ostream& operator<<(std::ostream& os, const NamedCase<Shape>& c)
{
    return os << c.what;
}

using TangentSideCase = NamedCase<HolesUnderATangentSide>;

class SideTangentToTwoTouchingHoles : public testing::TestWithParam<TangentSideCase> {};

TEST_P(SideTangentToTwoTouchingHoles, CutsAsDrawn)
{
    ToleranceScope scope(GetParam().tolerance);
    expectTheSideToCutAsDrawn(GetParam().shape);
}

// At the default tolerance the kernel found each hole crossing the side twice a few e-9 apart, a
// lens 1e-16 deep: the side was cut four times, each hole twice, the slivers could not all pair
// up, and the first hole's loop stayed open. At 1e-6 the second hole's joint, beside the touch,
// cut the side there, and the first hole's touch cut the side but not the second hole running
// along it (or its arc beginning beside the touch, which the kernel found meeting the side
// nowhere): a sliver of the side had no partner, and the difference kept the whole rectangle.
INSTANTIATE_TEST_SUITE_P(
    Cases, SideTangentToTwoTouchingHoles,
    testing::Values(TangentSideCase{"crossings a few e-9 apart", 1e-12,
                                    {1 / 25.4, {2, 1.35}, 0.5, {-1.4, 0.1}, {2, 3}, 2.3, 2.3, 3.6}},
                    TangentSideCase{"a joint of each beside the touch", 1e-6,
                                    {1, {0.7, 2}, 2, {2e-4, 1.6e-5}, {2, 2}, 2.4, 3.4, 5.3}},
                    TangentSideCase{"the second hole's arc beginning beside the touch", 1e-6,
                                    {1, {0.5, 2}, 3.1, {-1.4e-3, 2.6e-6}, {2, 4}, 2.6, 2.6, 4.4}}));

// Holes of radii 0.5 to 2.5 touching in any direction, each of two to four arcs with a joint at
// the touch, beside it by 1e-7 to 0.01 radians or anywhere; the rectangle reaches 0.2 to 1.5
// beyond the second hole on either side and 0.3 to 1.5 behind it.
class SideTangentToTwoTouchingHolesAtRandom : public testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(SideTangentToTwoTouchingHolesAtRandom, CutsAsDrawnWhereverTheJointsLie)
{
    const auto [scale, tolerance] = GetParam();
    ToleranceScope scope(tolerance);
    forEachSeed([&, scale = scale](unsigned seed, const auto& unit) {
        const auto jointFromTouch = [&] {
            const double kind = unit();
            if (kind < 0.3)
                return 0.0;
            if (kind < 0.75)
                return (unit() < 0.5 ? 1 : -1) * std::pow(10.0, -7 + 5 * unit());
            return 2 * kPi * unit();
        };
        HolesUnderATangentSide c{scale, {0.5 + 2 * unit(), 0.5 + 2 * unit()}, 2 * kPi * unit(), {}, {}, 0, 0, 0};
        c.jointsFromTouch[0] = jointFromTouch();
        c.jointsFromTouch[1] = jointFromTouch();
        c.arcs[0] = 2 + static_cast<int>(seed % 3);
        c.arcs[1] = 2 + static_cast<int>(seed / 3 % 3);
        c.left = c.radii[1] + 0.2 + 1.3 * unit();
        c.right = c.radii[1] + 0.2 + 1.3 * unit();
        c.depth = 2 * c.radii[1] + 0.3 + 1.2 * unit();
        expectTheSideToCutAsDrawn(c);
    });
}

INSTANTIATE_TEST_SUITE_P(ScalesAndTolerances, SideTangentToTwoTouchingHolesAtRandom,
                         testing::Combine(testing::Values(1 / 25.4, 1.0), testing::Values(1e-6, 1e-12)));
// Coordinates of 4,000 lie beyond the default tolerance's resolution.
INSTANTIATE_TEST_SUITE_P(LargeScale, SideTangentToTwoTouchingHolesAtRandom,
                         testing::Values(std::make_tuple(100.0, 1e-6)));

TEST(BooleanTest, ASideEightTolerancesInsideTheOtherOutlineIsNotSnappedOntoIt)
{
    // The small rectangle's left side lies 8e-5 inside the large one's right side: at the
    // polyline tolerance the kernel, asked at the raised tolerance of snapping (1e-5), sees the
    // two sides overlap within its point tolerance (1e-4), and the side was moved onto the other:
    // the overlap, where a pocket's ring crossed an island's offset, was lost.
    const Loops large = {rectangle(0, 0, 0.014, 0.024)}, small = {rectangle(0.01392, 0.01, 0.016, 0.014)};
    for (const double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
        ToleranceScope scope(tolerance);
        for (const auto& op : kClipperOps) {
            SCOPED_TRACE(testing::Message() << "operation " << op.ours);
            const ClipperLib::Paths expected = clipperClip(clipperPaths(large), clipperPaths(small), op.theirs);
            EXPECT_NEAR(run(large, small, op.ours).area, clipperArea(expected), 1e-12);
        }
    }
}

// An island's corner lies a few tolerances inside the cutter's side, which crosses the island's
// two edges 12 numeric tolerances apart: too close to the corner for either edge's stretch beyond
// the crossing to be kept as a piece, while the side's stretch between the crossings is. Dropped
// together, the two stretches left the island's outline open there, the side's stretch was
// classified through the gap, and every operation lost both the island and the cutter.
class IslandCornerJustInsideACutterSide : public testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(IslandCornerJustInsideACutterSide, AgreesWithClipperInEveryOperation)
{
    const auto [tolerance, degrees] = GetParam();
    ToleranceScope scope(tolerance);
    const double slope = std::tan(degrees * kPi / 180);
    const double depth = 6 * geo_numeric_tolerance() * slope;
    const Loops material = {rectangle(0, 0, 40, 40),
                            reversed({{15, 24}, {17, 24 + 2 * slope}, {15, 24 + 4 * slope}, {13, 24 + 2 * slope}})};
    const Loops cutter = {rectangle(10.67, 6.1, 25.6, 24 + depth)};
    for (const auto& op : kClipperOps) {
        SCOPED_TRACE(testing::Message() << "operation " << op.ours);
        const ClipperLib::Paths expected = clipperClip(clipperPaths(material), clipperPaths(cutter), op.theirs);
        const Summary ours = run(material, cutter, op.ours);
        // Where its grid is coarser than the corner's depth, Clipper sees the island touch the side
        // at a point and keeps the two holes of a difference apart; ours are one.
        if (depth * kClipperScale >= 1) {
            EXPECT_EQ(ours.loops, static_cast<int>(expected.size()));
        }
        // Clipper rounds the island's corners onto its grid.
        EXPECT_NEAR(ours.area, clipperArea(expected), 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(TolerancesAndCornerSlopes, IslandCornerJustInsideACutterSide,
                         testing::Combine(testing::Values(1e-12, 1e-6), testing::Values(20.0, 30.0, 45.0)));

// Two islands flush along a stretch of the line x = 5 in a 60 × 50 block, the first to its
// left and the second to its right, each side along the line drawn through the points given: a
// side bent off the line, or with a sliver across it, by a few tolerances. All of it is turned
// about (20, 15) and scaled. Outlines within the snapping distance of each other are one, so the
// two islands make one hole of both their areas, whichever goes first.
struct FlushIslands {
    double turn;
    std::vector<geo_point> first, second;
};

double polygonArea(const std::vector<geo_point>& pts)
{
    double twice = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const geo_point &p = pts[i], &q = pts[(i + 1) % pts.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) / 2;
}

// Two islands in a 60 × 50 block (scaled), given with their areas, that share a stretch of
// outline: outlines within the snapping distance of each other are one, so the two make one hole
// of both their areas, whichever goes first, unite into one region and share nothing. The slack
// covers outlines moved by up to a hundred tolerances along 20 units.
void expectOneHole(RegionPtr first, double a, RegionPtr second, double b, double scale)
{
    geo_list* edges = geo_list_new();
    appendPolygon(edges, rectangle(-10 * scale, -10 * scale, 50 * scale, 40 * scale));
    RegionPtr block = regionOfEdges(edges, 1e-4 * scale);
    ASSERT_TRUE(block && first && second);
    const double s2 = scale * scale;
    const double slack = 1e-9 * 3000 * s2 + 100 * geo_numeric_tolerance() * 20 * scale;
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(testing::Message() << (firstGoesFirst ? "first" : "second") << " island taken out first");
        RegionListPtr holed(cam_region_subtract(block.get(), (firstGoesFirst ? first : second).get(), nullptr));
        ASSERT_EQ(geo_list_count(holed.get()), 1);
        const Summary both = summarise(RegionListPtr(cam_region_subtract(
            static_cast<cam_region*>(geo_list_first_data(holed.get())), (firstGoesFirst ? second : first).get(), nullptr)).get());
        EXPECT_EQ(both.loops, 2);
        EXPECT_NEAR(both.area, 3000 * s2 - a - b, slack);
    }
    const Summary united = summarise(RegionListPtr(cam_region_union(first.get(), second.get(), nullptr)).get());
    EXPECT_EQ(united.loops, 1);
    EXPECT_NEAR(united.area, a + b, slack);
    const auto area = [&](cam_bool_op op) {
        return summarise(RegionListPtr(cam_region_boolean(first.get(), second.get(), op, nullptr)).get()).area;
    };
    EXPECT_NEAR(area(CAM_BOOL_INTERSECT), 0, slack);
    EXPECT_NEAR(area(CAM_BOOL_SUBTRACT), a, slack);
}

void expectOneHole(const FlushIslands& c, double scale)
{
    const auto region = [&](const std::vector<geo_point>& pts) {
        std::vector<geo_point> placed;
        for (const geo_point& p : pts)
            placed.push_back({scale * (20 + (p.x - 20) * std::cos(c.turn) - (p.y - 15) * std::sin(c.turn)),
                              scale * (15 + (p.x - 20) * std::sin(c.turn) + (p.y - 15) * std::cos(c.turn))});
        geo_list* edges = geo_list_new();
        appendPolygon(edges, placed);
        return regionOfEdges(edges, 1e-4 * scale);
    };
    const double s2 = scale * scale;
    expectOneHole(region(c.first), polygonArea(c.first) * s2, region(c.second), polygonArea(c.second) * s2, scale);
}

// Two islands of the shape sharing a stretch of outline, drawn at the case's tolerance.
template <class Shape> class SharedStretch : public testing::TestWithParam<NamedCase<Shape>> {
protected:
    void expectOneHoleAtItsTolerance()
    {
        ToleranceScope scope(this->GetParam().tolerance);
        expectOneHole(this->GetParam().shape, this->GetParam().scale);
    }
};

using FlushIslandsCase = NamedCase<FlushIslands>;
using IslandsFlushAlongASide = SharedStretch<FlushIslands>;

TEST_P(IslandsFlushAlongASide, MakeOneHole)
{
    expectOneHoleAtItsTolerance();
}

// The first found: snapping moved the first island's corner onto the second's side, and then the
// second's split vertex onto the first's sliver, which tilted the side away from that corner by
// 2.2e-7; their pieces along each other kept those ends apart, and neither came out on the
// other's outline. The other two: sides crossing at an angle of 1.6e-12 (the kernel placed the
// crossing 3.3e-8 apart on the two), and a side bent 1.3e-13 off the other at a joint, which cut
// the other nowhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, IslandsFlushAlongASide,
    testing::Values(
        FlushIslandsCase{"a sliver beside a split vertex", 1e-6,
                         {0,
                          {{1, 6}, {5, 6}, {5, 4.5731432697793934}, {5.000002101980499, 4.5731432697793934}, {5, 2}, {1, 2}},
                          {{5, 8}, {9, 8}, {9, 4}, {5, 4}, {5, 5.6304439340165118}}}},
        FlushIslandsCase{"sides crossing at a few tolerances' slant", 1e-12,
                         {1.9154546811739368,
                          {{1, 6}, {5, 6}, {5, 5.6046439445234686}, {5 + 5.8826826405789436e-12, 5.6046439445234686},
                           {5, 2}, {1, 2}},
                          {{5, 8}, {9, 8}, {9, 4}, {5, 4}, {5, 5.7705911900988376}}}},
        FlushIslandsCase{"a side bent off the other at a joint", 1e-12,
                         {6.1357642484498864,
                          {{3.2250215209284461, 2.2728775189887371}, {5, 2.2728775189887371},
                           {4.9999999999998659, 2.2753601511155463}, {5.0000000000011537, 2.3049099698255393},
                           {5, 3.350732224180299}, {3.2250215209284461, 3.350732224180299}},
                          {{5, 6.2397195035736299}, {7.3733186068938181, 6.2397195035736299},
                           {7.3733186068938181, 0.92199818846279791}, {5, 0.92199818846279791}}}}));

// Rectangles of 1 to 5 on a side sharing at least half a unit of the line, each side along it
// with up to three extra points: bent off it by up to 1.5 tolerances, or the foot of a sliver
// up to 4.2 tolerances across it, or on it; turned anywhere. At 1e-6 the old boolean lost the
// hole or the union's seam in 22 of 1,000 such pairs.
class IslandsFlushAlongASideAtRandom : public testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(IslandsFlushAlongASideAtRandom, MakeOneHoleWhereverTheyBend)
{
    const auto [scale, tolerance] = GetParam();
    ToleranceScope scope(tolerance);
    forEachSeed([&, scale = scale, tolerance = tolerance](unsigned, const auto& unit) {
        const double e = tolerance / scale;
        // The points of a side along x = 5 from y0 to y1, outwards of its island by +out.
        const auto side = [&](std::vector<geo_point>& pts, double y0, double y1, double out) {
            std::vector<double> ys(static_cast<size_t>(4 * unit()));
            for (double& y : ys)
                y = y0 + (y1 - y0) * unit();
            std::sort(ys.begin(), ys.end(), [&](double p, double q) { return (p < q) == (y0 < y1); });
            for (const double y : ys) {
                const double kind = unit();
                if (kind < 0.4) {
                    pts.push_back({5 + out * e * 3 * (unit() - 0.5), y});
                } else if (kind < 0.7) {
                    pts.push_back({5, y});
                    pts.push_back({5 + out * e * 6 * (unit() - 0.3), y});
                } else {
                    pts.push_back({5, y});
                }
            }
        };
        const double turn = unit() < 0.3 ? 0 : 2 * kPi * unit();
        const double a0 = 2 + 4 * unit(), a1 = a0 + 1 + 4 * unit();
        const double b0 = a0 - 3 + (a1 - a0 + 2.5) * unit(), b1 = std::max(b0, a0) + 0.5 + 4 * unit();
        const double wa = 1 + 4 * unit(), wb = 1 + 4 * unit();
        FlushIslands c{turn, {{5 - wa, a0}, {5, a0}}, {{5, b1}, {5 + wb, b1}, {5 + wb, b0}, {5, b0}}};
        side(c.first, a0, a1, 1);
        c.first.push_back({5, a1});
        c.first.push_back({5 - wa, a1});
        side(c.second, b0, b1, -1);
        expectOneHole(c, scale);
    });
}

INSTANTIATE_TEST_SUITE_P(ScalesAndTolerances, IslandsFlushAlongASideAtRandom,
                         testing::Combine(testing::Values(1 / 25.4, 1.0), testing::Values(1e-6, 1e-12)));
INSTANTIATE_TEST_SUITE_P(LargeScale, IslandsFlushAlongASideAtRandom, testing::Values(std::make_tuple(10000.0, 1e-6)));

// A disc about (20, 15) and an annular sector outside it that shares a stretch of its circle:
// the disc's outline in arcs with joints at the angles given (one may lie in the shared stretch
// or beside its end), the sector's inner arc off the circle by a few tolerances (inside or out)
// and split at joints of its own.
struct DiscAndSector {
    double radius, width, from, span, off;
    std::vector<double> discJoints, sectorJoints; // angles, in the order the outlines run
};

// Arcs of radius r about (20, 15), scaled, from the angle to each of the others in turn.
void appendArcs(geo_list* edges, double r, const std::vector<double>& angles, double scale)
{
    const auto at = [&](double t) { return geo_point{scale * (20 + r * std::cos(t)), scale * (15 + r * std::sin(t))}; };
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        const geo_point p = at(angles[i]), q = at(angles[i + 1]);
        geo_list_append(edges, geo_edge_new_arc_bulge(&p, &q, std::tan((angles[i + 1] - angles[i]) / 4)));
    }
}

void expectOneHole(const DiscAndSector& c, double scale)
{
    geo_list* edges = geo_list_new();
    std::vector<double> disc = c.discJoints;
    disc.push_back(disc.front() + 2 * kPi);
    appendArcs(edges, c.radius, disc, scale);
    RegionPtr first = regionOfEdges(edges, 1e-4 * scale);
    const double inner = c.radius + c.off / scale, outer = c.radius + c.width, to = c.from + c.span;
    std::vector<double> along = {c.from};
    along.insert(along.end(), c.sectorJoints.begin(), c.sectorJoints.end());
    along.push_back(to);
    edges = geo_list_new();
    appendArcs(edges, inner, along, scale);
    const auto at = [&](double r, double t) { return geo_point{scale * (20 + r * std::cos(t)), scale * (15 + r * std::sin(t))}; };
    const geo_point corners[4] = {at(inner, to), at(outer, to), at(outer, c.from), at(inner, c.from)};
    geo_list_append(edges, geo_edge_new_line(&corners[0], &corners[1]));
    appendArcs(edges, outer, {to, c.from}, scale);
    geo_list_append(edges, geo_edge_new_line(&corners[2], &corners[3]));
    RegionPtr second = regionOfEdges(edges, 1e-4 * scale);
    const double s2 = scale * scale;
    expectOneHole(std::move(first), kPi * c.radius * c.radius * s2, std::move(second),
                  c.span / 2 * (outer * outer - c.radius * c.radius) * s2, scale);
}

using DiscAndSectorCase = NamedCase<DiscAndSector>;
using DiscAndSectorAlongIt = SharedStretch<DiscAndSector>;

TEST_P(DiscAndSectorAlongIt, MakeOneHole)
{
    expectOneHoleAtItsTolerance();
}

// A piece's middle, halfway along its parameters, lies elsewhere on an arc cut from another
// edge: the two pieces along the shared stretch were 0.2 apart there and did not pair. A joint
// of the disc inside the shared stretch cut the sector nowhere, and the sector's one piece
// paired with one of the disc's two: the other, left out, or the two filed on either side of
// the sector's piece (at the default tolerance, the arcs 1e-12 apart), lost the disc. Snapping
// turned the arcs of a disc of radius 0.15 by 2.2e-5 at such a joint, more than ten tolerances.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscAndSectorAlongIt,
    testing::Values(
        DiscAndSectorCase{"arcs cut from different edges", 1e-6,
                          {5.324596865081169, 1.960368827066419, 3.2149642659890274, 1.9848212168323387, -1.29e-7,
                           {2.1296283479183398, 3.2145957705626755, 4.6429024707901743, 5.8995395322260915,
                            7.1561765936620088},
                           {}}},
        DiscAndSectorCase{"a disc's joint in the shared stretch", 1e-6,
                          {3.784479811546583, 2.5169181683702178, 1.2365402602000959, 0.99465605468839802, -5.78e-8,
                           {2.1192773322580907, 5.2608699858478838},
                           {2.0192903088700866}}},
        DiscAndSectorCase{"the arcs 1e-12 apart along a disc's joint", 1e-12,
                          {2.9417925778863201, 1.2668714706839128, 2.947772955925164, 1.6393742431463412, -1.15e-12,
                           {2.6909949347852335, 4.2617912615801306, 5.8325875883750271, 7.4033839151699237},
                           {3.6192357838289517, 4.4880118448105293}}},
        DiscAndSectorCase{"a small disc's arcs turned at a joint by snapping", 1e-6,
                          {3.7628020075267408, 3.12901036400382, 2.6539203250435244, 1.7956703814993802, -1e-6,
                           {5.4279648714034217, 8.5695575249932148, 8.9371056322231102, 10.140353851788111},
                           {3.5869801775967511}},
                          1 / 25.4}));

// Discs of radius 2 to 6 in two to five arcs, one joint in half of them at or within 5e-4
// radians of the sector's start; sectors 0.5 to 3.5 wide over 0.2 to 2.7 radians, their inner
// arc on the circle or off it by up to two tolerances, split at up to two joints. The old
// boolean lost a hole, the disc or the union's seam in 20 of 1,000 such pairs at 1e-6.
class DiscAndSectorAtRandom : public testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(DiscAndSectorAtRandom, MakeOneHoleWhereverTheJointsLie)
{
    const auto [scale, tolerance] = GetParam();
    ToleranceScope scope(tolerance);
    forEachSeed([&, scale = scale, tolerance = tolerance](unsigned, const auto& unit) {
        DiscAndSector c{2 + 4 * unit(), 0.5 + 3 * unit(), 2 * kPi * unit(), 0.2 + 2.5 * unit(), 0, {}, {}};
        c.off = unit() < 0.5 ? 0 : tolerance * 4 * (unit() - 0.5);
        const int arcs = 2 + static_cast<int>(4 * unit());
        const double first = 2 * kPi * unit();
        for (int i = 0; i < arcs; ++i)
            c.discJoints.push_back(first + 2 * kPi * i / arcs);
        if (unit() < 0.5) {
            // A joint at the sector's start or beside it, the disc's joints still in order.
            double joint = c.from + (unit() < 0.5 ? 0 : (unit() - 0.5) * 1e-3);
            while (joint <= first)
                joint += 2 * kPi;
            while (joint > first + 2 * kPi)
                joint -= 2 * kPi;
            c.discJoints[1] = std::min(joint, first + 2 * kPi * (arcs > 2 ? 2.0 / arcs : 0.999));
        }
        for (int i = static_cast<int>(3 * unit()); i > 0; --i)
            c.sectorJoints.push_back(c.from + c.span * unit());
        std::sort(c.sectorJoints.begin(), c.sectorJoints.end());
        expectOneHole(c, scale);
    });
}

INSTANTIATE_TEST_SUITE_P(ScalesAndTolerances, DiscAndSectorAtRandom,
                         testing::Combine(testing::Values(1 / 25.4, 1.0), testing::Values(1e-6, 1e-12)));

} // namespace boolean_more_test
