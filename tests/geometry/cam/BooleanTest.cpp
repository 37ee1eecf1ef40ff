// Region booleans: the cases with shared sides and coincident regions, and a table of line
// polygons compared with Clipper's union, difference and intersection.
#include "ClipperReference.h"

#include "geometry/cam/Boolean.h"
#include "geometry/cam/ContourQueries.h"

#include <gtest/gtest.h>

namespace {

using Loops = std::vector<std::vector<geo_point>>;

// Turns each point list into one contour of a single region. An island is given as a reversed
// loop. The caller owns the region, and either wraps it in a RegionPtr or passes it on in a list.
cam_region* regionOfLoops(const Loops& loops)
{
    std::vector<cam_contour*> contours;
    for (const auto& pts : loops)
        contours.push_back(polygonContour(pts));
    return regionOf(contours);
}

// What the tests compare of a result: its regions, the contours of all of them together, and their
// total area.
struct Summary {
    int regions = 0;
    int loops = 0;
    double area = 0;
};

// Islands count as loops and their area is taken off: a 10 by 10 square with a 2 by 2 hole gives
// one region, two loops and area 96.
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

// Operands and result are freed on return, so only plain numbers leave the function.
Summary run(const Loops& a, const Loops& b, cam_bool_op op)
{
    RegionPtr ra(regionOfLoops(a)), rb(regionOfLoops(b));
    RegionListPtr out(cam_region_boolean(ra.get(), rb.get(), op, nullptr));
    return summarise(out.get());
}

TEST(BooleanTest, SquaresSharingASideUniteWithoutTheSharedSide)
{
    // The squares have only the side x = 10 in common. The union must drop it and give one loop of
    // area 200, and the intersection has no area and so no loops.
    const Loops a = {rectangle(0, 0, 10, 10)}, b = {rectangle(10, 0, 20, 10)};
    const Summary u = run(a, b, CAM_BOOL_UNION);
    EXPECT_EQ(u.loops, 1);
    EXPECT_NEAR(u.area, 200, 1e-9);
    const Summary d = run(a, b, CAM_BOOL_SUBTRACT);
    EXPECT_EQ(d.loops, 1);
    EXPECT_NEAR(d.area, 100, 1e-9);
    EXPECT_EQ(run(a, b, CAM_BOOL_INTERSECT).loops, 0);
}

// Every edge of one operand lies on an edge of the other, so each side must be kept once or not at
// all: area 100 for union and intersection, nothing for the difference.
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

TEST(BooleanTest, CircleArcsSurviveTheUnion)
{
    RegionPtr a(regionOf({circleContour(0, 0, 2)})), b(regionOf({circleContour(3, 0, 2)}));
    RegionListPtr out(cam_region_union(a.get(), b.get(), nullptr));
    ASSERT_EQ(geo_list_count(out.get()), 1);
    auto* outer = cam_region_outer(static_cast<cam_region*>(geo_list_first_data(out.get())));
    // Two circles of radius 2, centres 3 apart: the lens is 2 r^2 acos(d / 2r) - d/2 sqrt(4r^2 - d^2).
    const double lens = 8 * std::acos(0.75) - 1.5 * std::sqrt(7.0);
    EXPECT_NEAR(cam_contour_area(outer), 2 * 3.141592653589793 * 4 - lens, 1e-9);
    // The outline must still be made of arcs; a circle broken into short lines would fail here
    // even if its area came close.
    for (geo_list_node* n = geo_list_first(outer->uses); n; n = geo_node_next(n))
        EXPECT_EQ(static_cast<cam_edge_use*>(geo_node_data(n))->edge->type, GEO_EDGE_ARC);
}

TEST(BooleanTest, MergingThreeDisjointRegionsAndOneOverlappingTwoLeavesTwo)
{
    geo_list* list = geo_list_new();
    geo_list_append(list, regionOfLoops({rectangle(0, 0, 2, 2)}));
    geo_list_append(list, regionOfLoops({rectangle(4, 0, 6, 2)}));
    geo_list_append(list, regionOfLoops({rectangle(10, 0, 12, 2)}));
    // This bar runs from x = 1 to 5, so it overlaps the first two squares and joins them, while
    // the third at x = 10 stays apart.
    geo_list_append(list, regionOfLoops({rectangle(1, 0.5, 5, 1.5)}));
    RegionListPtr out(cam_regions_union_all(list, nullptr));
    // The union takes the regions out of the list, so deleting the bare list afterwards is enough.
    EXPECT_EQ(geo_list_count(list), 0);
    geo_list_delete(list);
    const Summary s = summarise(out.get());
    EXPECT_EQ(s.regions, 2);
    // The three squares give 4 each, and the bar adds only its part in the gap from x = 2 to 4,
    // which is 2 by 1: 14 in all.
    EXPECT_NEAR(s.area, 4 + 4 + 4 + 2 * 1, 1e-9);
}

struct BoolCase {
    const char* name;
    Loops a, b;
};

// Lets a failing case be reported by its name.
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

// Moves the points to where Clipper sees them after rounding, so that a difference in the result
// cannot come from the input.
Loops gridded(const Loops& loops)
{
    Loops out;
    for (const auto& pts : loops)
        out.push_back(onGrid(pts));
    return out;
}

// Sets the area tolerance: a crossing shifted by about a grid step changes the area by roughly
// that step times the length of the sides. Two 10 by 10 squares have 80 of perimeter, which allows
// 8e-5.
double perimeter(const Loops& loops)
{
    double length = 0;
    for (const auto& pts : loops) {
        ContourPtr c(polygonContour(pts));
        length += cam_contour_length(c.get());
    }
    return length;
}

class BooleanAgainstClipper : public testing::TestWithParam<BoolCase> {};

TEST_P(BooleanAgainstClipper, AgreesInLoopsAndArea)
{
    const BoolCase& c = GetParam();
    const Loops a = gridded(c.a), b = gridded(c.b);
    const struct {
        cam_bool_op ours;
        ClipperLib::ClipType theirs;
    } ops[] = {{CAM_BOOL_UNION, ClipperLib::ctUnion},
               {CAM_BOOL_SUBTRACT, ClipperLib::ctDifference},
               {CAM_BOOL_INTERSECT, ClipperLib::ctIntersection}};
    for (const auto& op : ops) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(clipperPaths(c.a), ClipperLib::ptSubject, true);
        clipper.AddPaths(clipperPaths(c.b), ClipperLib::ptClip, true);
        ClipperLib::Paths expected;
        // With the non-zero rule a reversed loop inside an outer one winds to 0 and stays a hole,
        // as it does in our regions.
        clipper.Execute(op.theirs, expected, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        const Summary ours = run(a, b, op.ours);
        SCOPED_TRACE(testing::Message() << "operation " << op.ours);
        // Clipper returns outer loops and holes as separate paths, so the number of paths matches
        // our loops and not our regions.
        EXPECT_EQ(ours.loops, static_cast<int>(expected.size()));
        // Clipper rounds the crossings onto its grid.
        EXPECT_NEAR(ours.area, clipperArea(expected), (perimeter(a) + perimeter(b)) / kClipperScale);
    }
}

// The cases run from plain crossings to sides shared in part, where edges lie on each other. In
// the cross, two 10 by 2 bars share a 2 by 2 middle: the union has area 36, the intersection 4,
// and the difference leaves two pieces of 8 each.
INSTANTIATE_TEST_SUITE_P(
    Table, BooleanAgainstClipper,
    testing::Values(BoolCase{"overlapping squares", {rectangle(0, 0, 10, 10)}, {rectangle(5, 5, 15, 15)}},
                    BoolCase{"disjoint squares", {rectangle(0, 0, 1, 1)}, {rectangle(5, 5, 6, 6)}},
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
    // The second and fourth sides are upright, and the other two cross at (5, 5), so the loop runs
    // through itself.
    RegionPtr bowTie(regionOfLoops({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}));
    // Passing false leaves the contour unclosed, so it bounds no area although it cuts across the
    // square.
    RegionPtr open(regionOf({polygonContour({{-5, 5}, {15, 5}, {15, 20}}, false)}));
    RegionPtr empty(regionOf({}));
    for (const cam_region* other : {bowTie.get(), open.get(), empty.get()})
        for (cam_bool_op op : {CAM_BOOL_UNION, CAM_BOOL_SUBTRACT, CAM_BOOL_INTERSECT}) {
            RegionListPtr out(cam_region_boolean(square.get(), other, op, nullptr));
            // For broken operands only the return of a list is required, not what it holds.
            EXPECT_TRUE(out);
        }
    RegionListPtr none(cam_region_boolean(square.get(), empty.get(), CAM_BOOL_UNION, nullptr));
    // An empty operand adds nothing to a union, so the square keeps its area of 100.
    EXPECT_NEAR(summarise(none.get()).area, 100, 1e-9);
    geo_list* list = geo_list_new();
    geo_list_append(list, regionOf({}));
    geo_list_append(list, regionOfLoops({rectangle(0, 0, 1, 1)}));
    RegionListPtr merged(cam_regions_union_all(list, nullptr));
    // The region without contours is kept as an entry of its own beside the unit square, so two
    // come back.
    EXPECT_EQ(geo_list_count(merged.get()), 2);
    geo_list_delete(list);
}

} // namespace
