// The steps of a region boolean on their own: joining uses, removing tiny edges, snapping one
// outline onto another and sorting the pieces of two operands against each other.
#include "tests/geometry/cam/Shapes.h"

#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/boolean/BoolContext.h"
#include "geometry/cam/boolean/Boolean.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/boolean/Snapping.h"
#include "geometry/cam/model/UseBoxes.h"
#include "geometry/cam/model/UseJoins.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>
#include <cmath>

namespace bool_pieces_test {

constexpr double kQuarterBulge = 0.41421356237309503; // a quarter circle turning left

struct ContextFree {
    void operator()(cam_bool_context* c) const { cam_bool_context_free(c); }
};
using ContextPtr = std::unique_ptr<cam_bool_context, ContextFree>;

void expectAt(const geo_point& p, double x, double y, double tol)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// A use running from p to q over an edge built either way round.
cam_edge_use* lineUse(geo_point p, geo_point q, int direction)
{
    geo_edge* edge = direction > 0 ? geo_edge_new_line(&p, &q) : geo_edge_new_line(&q, &p);
    return cam_edge_use_new(nullptr, edge, direction);
}

struct JoinCase {
    const char* name;
    int directionA, directionB;
};

std::ostream& operator<<(std::ostream& os, const JoinCase& c)
{
    return os << c.name;
}

class LineJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(LineJoin, MeetsWhereTheCarriersCrossAndKeepsTheFarEnds)
{
    // From (0,0) towards (1,0), then from (2,1) on to (2,2): the carriers cross at (2,0).
    cam_edge_use* a = lineUse({0, 0}, {1, 0}, GetParam().directionA);
    cam_edge_use* b = lineUse({2, 1}, {2, 2}, GetParam().directionB);
    ASSERT_TRUE(cam_edge_uses_join(a, b));
    expectAt(startOf(a), 0, 0, 1e-12);
    expectAt(endOf(a), 2, 0, 1e-12);
    expectAt(startOf(b), 2, 0, 1e-12);
    expectAt(endOf(b), 2, 2, 1e-12);
    cam_edge_use_free(a);
    cam_edge_use_free(b);
}

INSTANTIATE_TEST_SUITE_P(Directions, LineJoin,
                         testing::Values(JoinCase{"both_forward", 1, 1}, JoinCase{"first_backward", -1, 1},
                                         JoinCase{"second_backward", 1, -1}, JoinCase{"both_backward", -1, -1}));

TEST(UseJoinTest, ALineShortOfATangentArcReachesItWithTheArcOnItsCircle)
{
    const geo_point p = {1, 0}, q = {2, 1};
    cam_edge_use* line = lineUse({0, 0}, {0.9, 0}, 1);
    cam_edge_use* arc = cam_edge_use_new(nullptr, geo_edge_new_arc_bulge(&p, &q, kQuarterBulge), 1);
    ASSERT_TRUE(cam_edge_uses_join(line, arc));
    expectAt(endOf(line), 1, 0, 1e-12);
    expectAt(startOf(arc), 1, 0, 1e-12);
    expectAt(endOf(arc), 2, 1, 1e-12);
    geo_point centre;
    double radius = 0;
    ASSERT_TRUE(geo_edge_arc_center(arc->edge, &centre) && geo_edge_arc_radius(arc->edge, &radius));
    expectAt(centre, 1, 1, 1e-12);
    EXPECT_NEAR(radius, 1, 1e-12);
    EXPECT_FALSE(cam_edge_uses_join(arc, arc));
    cam_edge_use_free(line);
    cam_edge_use_free(arc);
}

class BoolSteps : public testing::TestWithParam<double> {
protected:
    ToleranceScope tolerance{GetParam()};
    double tol() const { return geo_numeric_tolerance(); }
};

TEST_P(BoolSteps, ATinyChamferGoesAndTheSidesMeetAtTheCorner)
{
    // The corner (10, 10) cut off by an edge shorter than a hundred tolerances.
    const double leg = 30 * tol();
    RegionPtr region(regionOf({polygonContour({{0, 0}, {10, 0}, {10, 10 - leg}, {10 - leg, 10}, {0, 10}})}));
    cam_region_remove_tiny_edges(region.get(), 100 * tol());
    const cam_contour* c = cam_region_outer(region.get());
    ASSERT_EQ(geo_list_count(c->uses), 4);
    expectAt(endOf(useAt(c, 1)), 10, 10, tol());
    expectAt(startOf(useAt(c, 2)), 10, 10, tol());
    EXPECT_TRUE(cam_contour_is_connected(c, geo_point_tolerance()));
    EXPECT_NEAR(cam_region_area(region.get()), 100, 1e3 * tol());
}

TEST_P(BoolSteps, ARectangleRestingJustAboveASquareIsSnappedOntoIt)
{
    const double above = 5 * tol();
    RegionPtr square(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    RegionPtr resting(regionOf({polygonContour(rectangle(3, 10 + above, 6, 14))}));
    {
        RegionPtr a(cam_region_copy(square.get())), b(cam_region_copy(resting.get()));
        ContextPtr ca(cam_bool_context_new(a.get())), cb(cam_bool_context_new(b.get()));
        cam_bool_split(ca.get(), cb.get());
        const cam_edge_use* bottom = useAt(cam_region_outer(b.get()), 0);
        expectAt(startOf(bottom), 3, 10, 0.1 * tol());
        expectAt(endOf(bottom), 6, 10, 0.1 * tol());
        EXPECT_TRUE(cam_contour_is_connected(cam_region_outer(b.get()), geo_point_tolerance()));
    }
    RegionListPtr united(cam_region_union(square.get(), resting.get(), nullptr));
    ASSERT_EQ(geo_list_count(united.get()), 1);
    EXPECT_EQ(geo_list_count(cam_region_outer(static_cast<cam_region*>(geo_list_first_data(united.get())))->uses), 8);
    EXPECT_NEAR(cam_region_area(static_cast<cam_region*>(geo_list_first_data(united.get()))), 100 + 12, 1e-6);
}

TEST_P(BoolSteps, EdgesEndingJustAboveAnOutlineEndOnIt)
{
    // A triangle pointing down at the square's top, its apex five tolerances above it.
    RegionPtr square(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    RegionPtr triangle(regionOf({polygonContour({{8, 14}, {5, 10 + 5 * tol()}, {2, 14}})}));
    ContextPtr ca(cam_bool_context_new(square.get())), cb(cam_bool_context_new(triangle.get()));
    cam_bool_split(ca.get(), cb.get());
    const cam_contour* moved = cam_region_outer(triangle.get());
    const geo_point apex = endOf(useAt(moved, 0));
    EXPECT_NEAR(apex.y, 10, 0.1 * tol());
    EXPECT_NEAR(apex.x, 5, 10 * tol());
    EXPECT_TRUE(cam_contour_is_connected(moved, geo_point_tolerance()));
}

TEST_P(BoolSteps, SnappingAnEdgeTakesItsNeighboursAlong)
{
    // Eight tolerances apart, within the snapping distance: the neighbours follow the moved
    // side to well within a tolerance.
    RegionPtr a(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    RegionPtr b(regionOf({polygonContour(rectangle(10 + 8 * tol(), 0, 20, 10))}));
    ContextPtr ca(cam_bool_context_new(a.get())), cb(cam_bool_context_new(b.get()));
    cam_bool_split(ca.get(), cb.get());
    const cam_contour* moved = cam_region_outer(b.get());
    EXPECT_TRUE(cam_contour_is_connected(moved, 0.1 * tol()));
    expectAt(startOf(useAt(moved, 0)), 10, 0, 0.1 * tol());
    expectAt(endOf(useAt(moved, 2)), 10, 10, 0.1 * tol());
}

TEST_P(BoolSteps, AnEdgeFartherThanTheSnappingDistanceStaysWhereItIs)
{
    // Thirty tolerances apart: the kernel, asked at the raised tolerance, still finds the
    // overlap within its point tolerance, ten times farther than the snapping distance.
    RegionPtr a(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    RegionPtr b(regionOf({polygonContour(rectangle(10 + 30 * tol(), 0, 20, 10))}));
    ContextPtr ca(cam_bool_context_new(a.get())), cb(cam_bool_context_new(b.get()));
    cam_bool_split(ca.get(), cb.get());
    expectAt(startOf(useAt(cam_region_outer(b.get()), 0)), 10 + 30 * tol(), 0, 0.1 * tol());
}

INSTANTIATE_TEST_SUITE_P(Tolerances, BoolSteps, testing::Values(1e-12, 1e-6));

TEST(TinyEdgeTest, AHairpinTipGoesWithoutTheSlenderSidesMeetingFarAlongThem)
{
    // A sliver 8 long, 1e-3 high at its right end, whose two long sides nearly run back along
    // each other and meet through a tip 4e-5 long, under the hundred tolerances a boolean drops.
    // Joining the sides where the kernel would (between their far ends) collapsed the sliver;
    // a subtraction of a region far from it then lost the material, or left a spike.
    ToleranceScope tolerance(1e-6);
    const std::vector<geo_point> sliver = {{0, 0}, {8, 0}, {8, 1e-3}, {0, 4e-5}};
    constexpr double kTipMet = 2e-5; // halfway up the dropped tip
    const double area = 0.5 * 8 * 1e-3;
    RegionPtr region(regionOf({polygonContour(sliver)}));
    cam_region_remove_tiny_edges(region.get(), 100 * geo_numeric_tolerance());
    const cam_contour* c = cam_region_outer(region.get());
    ASSERT_EQ(geo_list_count(c->uses), 3);
    expectAt(startOf(useAt(c, 0)), 0, kTipMet, 1e-9);
    EXPECT_TRUE(cam_contour_is_connected(c, geo_point_tolerance()));
    EXPECT_NEAR(cam_region_area(region.get()), area, 1e-9);

    RegionPtr far(regionOf({polygonContour(rectangle(20, 20, 21, 21))}));
    RegionPtr whole(regionOf({polygonContour(sliver)}));
    RegionListPtr left(cam_region_subtract(whole.get(), far.get(), nullptr));
    ASSERT_EQ(geo_list_count(left.get()), 1);
    const auto* kept = static_cast<const cam_region*>(geo_list_first_data(left.get()));
    EXPECT_NEAR(cam_region_area(kept), area, 1e-9);
    EXPECT_GE(cam_region_outer(kept)->box.xmin, -1e-9);
    EXPECT_LE(cam_region_outer(kept)->box.xmax, 8 + 1e-9);
}

struct SortCase {
    const char* name;
    std::vector<geo_point> a, b;
    // Pieces in pieces, inside, outside, same, opposite: a's, then b's.
    std::array<int, 5> ofA, ofB;
    std::vector<geo_point> holeOfA = {};
};

// The polygon with each side cut into equal uses: long runs of uses between crossings.
std::vector<geo_point> sidesInParts(const std::vector<geo_point>& corners, int parts)
{
    std::vector<geo_point> points;
    for (size_t i = 0; i < corners.size(); ++i) {
        const geo_point &p = corners[i], &q = corners[(i + 1) % corners.size()];
        for (int k = 0; k < parts; ++k)
            points.push_back({p.x + (q.x - p.x) * k / parts, p.y + (q.y - p.y) * k / parts});
    }
    return points;
}

std::ostream& operator<<(std::ostream& os, const SortCase& c)
{
    return os << c.name;
}

class PieceSorting : public testing::TestWithParam<SortCase> {};

TEST_P(PieceSorting, FilesEveryPieceWithItsPartnerOnTheBoundary)
{
    const SortCase& c = GetParam();
    RegionPtr a(c.holeOfA.empty() ? regionOf({polygonContour(c.a)})
                                  : regionOf({polygonContour(c.a), polygonContour(reversed(c.holeOfA))}));
    RegionPtr b(regionOf({polygonContour(c.b)}));
    ContextPtr ca(cam_bool_context_new(a.get())), cb(cam_bool_context_new(b.get()));
    cam_bool_split(ca.get(), cb.get());
    cam_bool_classify_pieces(ca.get(), cb.get());
    auto counts = [](const cam_bool_context* x) {
        return std::array<int, 5>{geo_list_count(x->pieces), geo_list_count(x->inside), geo_list_count(x->outside),
                                  geo_list_count(x->same), geo_list_count(x->opposite)};
    };
    EXPECT_EQ(counts(ca.get()), c.ofA);
    EXPECT_EQ(counts(cb.get()), c.ofB);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PieceSorting,
    testing::Values(SortCase{"sharing_a_side", rectangle(0, 0, 10, 10), rectangle(10, 0, 20, 10), {0, 0, 3, 0, 1},
                             {0, 0, 3, 0, 1}},
                    SortCase{"identical", rectangle(0, 0, 10, 10), rectangle(0, 0, 10, 10), {0, 0, 0, 4, 0},
                             {0, 0, 0, 4, 0}},
                    SortCase{"one_inside_the_other", rectangle(0, 0, 10, 10), rectangle(4, 4, 6, 6), {0, 0, 4, 0, 0},
                             {0, 4, 0, 0, 0}},
                    // Each square cut twice: two pieces of each inside the other, four outside.
                    SortCase{"overlapping", rectangle(0, 0, 10, 10), rectangle(5, 5, 15, 15), {0, 2, 4, 0, 0},
                             {0, 2, 4, 0, 0}},
                    // The sides' runs of uses between the crossings take one side each: the bottom
                    // and top from x = 7 on and the right side inside.
                    SortCase{"runs_between_two_crossings", sidesInParts(rectangle(0, 0, 10, 10), 5),
                             rectangle(7, -2, 12, 12), {0, 9, 13, 0, 0}, {0, 1, 5, 0, 0}},
                    // The outline's last run lies inside; the hole after it, outside, has runs of
                    // its own.
                    SortCase{"a_hole_after_a_run_inside", sidesInParts(rectangle(0, 0, 10, 10), 5),
                             rectangle(-2, -2, 3, 12), {0, 9, 25, 0, 0}, {0, 1, 5, 0, 0},
                             sidesInParts(rectangle(5, 4, 8, 6), 3)},
                    // Touching at a joint and dipping in at one: the uses there meet the other.
                    SortCase{"touching_at_a_joint", sidesInParts(rectangle(0, 0, 10, 10), 5),
                             {{2, -3}, {6, -3}, {4, 0}}, {0, 0, 20, 0, 0}, {0, 0, 3, 0, 0}},
                    SortCase{"dipping_in_at_a_joint", sidesInParts(rectangle(0, 0, 10, 10), 5),
                             {{2, -3}, {6, -3}, {4, 1}}, {0, 2, 20, 0, 0}, {0, 2, 3, 0, 0}},
                    // The rays from the top's pieces left of the touch run through it: their runs
                    // are found from pieces further along.
                    SortCase{"rays_through_a_touch", sidesInParts(rectangle(0, 0, 10, 10), 10),
                             {{8, 10}, {12, 14}, {4, 14}}, {0, 0, 40, 0, 0}, {0, 0, 3, 0, 0}}));

TEST(UseBoxesTest, FindsEveryUseNearABoxAndNoOther)
{
    // A long bottom side under a comb of short edges: a box at the right end must still find
    // the bottom, whose box begins far to the left.
    std::vector<geo_point> comb = {{0, 0}, {100, 0}};
    for (int i = 20; i >= 0; --i)
        comb.push_back({i * 5.0, i % 2 ? 3.0 : 2.0});
    RegionPtr region(regionOf({polygonContour(comb)}));
    const cam_use_boxes boxes(region.get(), false);
    struct Query {
        geo_bbox box;
        double margin;
        int expected;
    } queries[] = {
        {{95, -1, 96, -0.5}, 0, 0},   // below the bottom
        {{95, -1, 96, -0.5}, 0.5, 1}, // the bottom within the margin
        {{96, 0, 97, 2.5}, 0, 2},     // the bottom and the comb's last tooth
        {{-5, -5, 105, 5}, 0, 23},    // all of them
    };
    for (const Query& q : queries) {
        int found = 0;
        boxes.near(q.box, q.margin, [&](const cam_edge_use* use) {
            EXPECT_TRUE(geo_bbox_overlap_with(&use->edge->box, &q.box, q.margin));
            ++found;
        });
        EXPECT_EQ(found, q.expected) << q.box.xmin << ".." << q.box.xmax << " margin " << q.margin;
    }
}

} // namespace bool_pieces_test
