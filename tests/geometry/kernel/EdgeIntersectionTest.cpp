/*
 * Checks the intersection of line and arc edges, from small tables worked out by hand to random
 * edges and arcs so flat that rounding decides. geo_edge_intersect takes two edges and adds hits
 * to a list, each with a point, a parameter on either edge, an order and a quality. The tests
 * compare hits with known points, or put them back into geo_edge_point_at to see that both edges
 * pass there. Many pairs are also run the other way round, since the result must not depend on
 * which edge comes first. ToleranceScope sets the tolerance for a block, so it has to open before
 * the calls it is meant to affect.
 */
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/GeometryExpect.h"
#include "tests/geometry/kernel/HitList.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// One hand-checked pair: the hits expected, by order and point, in list order.
struct ExpectedHit {
    // The table uses 1 for a crossing, 2 for a tangency, -2 for an end of a shared stretch and -1
    // where two edges on one carrier touch only at their ends.
    int order;
    geo_point point;
};

// The edges are given as functions that make them, so a case can be copied freely and each test
// run builds and owns its own pair.
struct PairCase {
    std::string name;
    EdgePtr (*first)();
    EdgePtr (*second)();
    int count;
    std::vector<ExpectedHit> hits;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PairCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class EdgePairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(EdgePairs, MeetAsExpected)
{
    const PairCase& c = GetParam();
    const EdgePtr a = c.first(), b = c.second();
    ASSERT_TRUE(a && b);
    HitList list;
    ASSERT_EQ(geo_edge_intersect(a.get(), b.get(), list.get()), c.count);
    const std::vector<geo_hit> hits = list.hits();
    // The sizes must agree before the loop, which indexes both lists with one counter.
    ASSERT_EQ(hits.size(), c.hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].order, c.hits[i].order) << i;
        EXPECT_POINT_NEAR((geo_point{hits[i].x, hits[i].y}), c.hits[i].point, 1e-9) << i;
        EXPECT_EQ(hits[i].quality, 0);
        if (a->type == GEO_EDGE_LINE) {
            // A line has a single span, numbered 1, whichever side of the pair it is on. Arcs
            // count theirs from 0, so no such fixed number holds for them.
            EXPECT_EQ(hits[i].first.span, 1);
        }
        if (b->type == GEO_EDGE_LINE) {
            EXPECT_EQ(hits[i].second.span, 1);
        }
    }
}

// Unit circles with centres 1 apart cross at x = 0.5, so y is plus or minus sqrt(1 - 0.25).
const double h = std::sqrt(0.75);

// The hits are compared in list order. For the line through the circle that is the circle's order:
// (1, 0) at its parameter 0 comes before (-1, 0) at 1, although the line reaches (-1, 0) first.
// The tangent line lies 1e-12 off the circle and must still give one double hit, not two crossings
// or none.
INSTANTIATE_TEST_SUITE_P(
    Table, EdgePairs,
    ::testing::Values(
        PairCase{"crossing_lines", [] { return lineEdge(0, 0, 2, 2); }, [] { return lineEdge(0, 2, 2, 0); }, 1, {{1, {1, 1}}}},
        PairCase{"lines_apart_past_their_ends", [] { return lineEdge(0, 0, 1, 1); }, [] { return lineEdge(0, 3, 3, 0); }, 0, {}},
        PairCase{"parallel_lines", [] { return lineEdge(0, 0, 2, 0); }, [] { return lineEdge(0, 1e-6, 2, 1e-6); }, 0, {}},
        PairCase{"collinear_overlap", [] { return lineEdge(0, 0, 2, 0); }, [] { return lineEdge(1, 0, 3, 0); }, 2,
                 {{-2, {1, 0}}, {-2, {2, 0}}}},
        PairCase{"collinear_end_to_end", [] { return lineEdge(0, 0, 1, 0); }, [] { return lineEdge(1, 0, 2, 0); }, 1,
                 {{-1, {1, 0}}}},
        PairCase{"collinear_head_to_head", [] { return lineEdge(0, 0, 1, 0); }, [] { return lineEdge(2, 0, 1, 0); }, 1,
                 {{-1, {1, 0}}}},
        PairCase{"identical_lines", [] { return lineEdge(0, 0, 1, 1); }, [] { return lineEdge(0, 0, 1, 1); }, 2,
                 {{-2, {0, 0}}, {-2, {1, 1}}}},
        PairCase{"line_meeting_a_line_end", [] { return lineEdge(0, 0, 1, 0); }, [] { return lineEdge(1, -1, 1, 1); }, 1,
                 {{1, {1, 0}}}},
        PairCase{"line_through_circle", [] { return lineEdge(-2, 0, 2, 0); }, [] { return circleEdge(0, 0, 1); }, 2,
                 {{1, {1, 0}}, {1, {-1, 0}}}},
        PairCase{"line_tangent_to_circle", [] { return lineEdge(-2, 1 + 1e-12, 2, 1 + 1e-12); },
                 [] { return circleEdge(0, 0, 1); }, 1, {{2, {0, 1}}}},
        PairCase{"line_ending_inside_an_arc", [] { return lineEdge(0, 0, 0.5, 0); }, [] { return circleEdge(0, 0, 1); }, 0, {}},
        PairCase{"line_missing_the_arc_span", [] { return lineEdge(-2, -0.5, 2, -0.5); },
                 [] { return arcEdge(0, 0, 1, 0, -1, 0, 1); }, 0, {}},
        PairCase{"crossing_circles", [] { return circleEdge(0, 0, 1); }, [] { return circleEdge(1, 0, 1); }, 2,
                 {{1, {0.5, h}}, {1, {0.5, -h}}}},
        PairCase{"circles_touching_outside", [] { return circleEdge(0, 0, 1); }, [] { return circleEdge(2, 0, 1); }, 1,
                 {{2, {1, 0}}}},
        PairCase{"circles_touching_inside", [] { return circleEdge(0, 0, 2); }, [] { return circleEdge(1, 0, 1); }, 1,
                 {{2, {2, 0}}}},
        PairCase{"arcs_of_one_circle_overlapping", [] { return arcEdge(0, 0, 1, 0, -1, 0, 1); },
                 [] { return arcEdge(0, 0, 0, 1, 0, -1, 1); }, 2, {{-2, {0, 1}}, {-2, {-1, 0}}}},
        PairCase{"arcs_of_one_circle_end_to_end", [] { return arcEdge(0, 0, 1, 0, 0, 1, 1); },
                 [] { return arcEdge(0, 0, 0, 1, -1, 0, 1); }, 1, {{-1, {0, 1}}}},
        PairCase{"identical_arcs", [] { return arcEdge(0, 0, 1, 0, 0, 1, 1); }, [] { return arcEdge(0, 0, 1, 0, 0, 1, 1); }, 2,
                 {{-2, {1, 0}}, {-2, {0, 1}}}},
        PairCase{"boxes_apart", [] { return lineEdge(0, 0, 1, 1); }, [] { return circleEdge(5, 5, 1); }, 0, {}},
        PairCase{"point_on_a_line", [] { return lineEdge(1, 0, 1, 0); }, [] { return lineEdge(0, 0, 2, 0); }, 1,
                 {{-2, {1, 0}}}},
        PairCase{"point_beside_a_line", [] { return lineEdge(1, 1e-3, 1, 1e-3); }, [] { return lineEdge(0, 0, 2, 0); }, 0, {}},
        PairCase{"point_edge_on_a_line", [] { return lineEdge(-1, -1, 1, 1); },
                 [] {
                     // Centre and rim point are the same, which makes a circle of radius zero. It
                     // meets the line as a plain crossing of order 1, unlike the line of zero
                     // length above, whose hit has the order -2.
                     const geo_point c = {0, 0};
                     return EdgePtr(geo_edge_new_circle(&c, &c));
                 },
                 1, {{1, {0, 0}}}}),
    [](const auto& info) { return info.param.name; });

TEST(EdgeIntersection, FullCircleHitsCarryTheirSpans)
{
    // A circle runs from 0 to 2, one unit for each half turn, starting here at (1, 0). The top is
    // then at 0.5 in span 0 and the bottom at 1.5 in span 1.
    const EdgePtr line = lineEdge(0, -2, 0, 2), circle = circleEdge(0, 0, 1);
    HitList list;
    ASSERT_EQ(geo_edge_intersect(circle.get(), line.get(), list.get()), 2);
    const std::vector<geo_hit> hits = list.hits();
    EXPECT_NEAR(hits[0].first.t, 0.5, 1e-12);
    EXPECT_EQ(hits[0].first.span, 0);
    EXPECT_NEAR(hits[1].first.t, 1.5, 1e-12);
    EXPECT_EQ(hits[1].first.span, 1);
    EXPECT_EQ(hits[0].near_tangent, 0);
}

TEST(EdgeIntersection, ARangeEndingAtTheClosingPointReadsAHitThereAsTwo)
{
    EdgePtr circle = circleEdge(0, 0, 1);
    // With the start moved to 0.5 the range is 0.5 to 2. The point (1, 0) answers to both 0 and 2,
    // but only 2 lies in that range, so a hit left at 0 would seem to be outside the edge.
    const geo_param from = {0.5, 0};
    geo_edge_set_start_param(circle.get(), &from);
    const EdgePtr line = lineEdge(1, -1, 1, 1); // tangent at (1, 0), the closing point
    HitList list;
    ASSERT_EQ(geo_edge_intersect(circle.get(), line.get(), list.get()), 1);
    EXPECT_EQ(list.hits()[0].first.t, 2);
    // The edges are swapped here, so the circle's parameter is now in second and must be moved to
    // 2 there as well.
    HitList reversed;
    ASSERT_EQ(geo_edge_intersect(line.get(), circle.get(), reversed.get()), 1);
    EXPECT_EQ(reversed.hits()[0].second.t, 2);
    // Through (0, 1), the start of the range, and (1, 0), its end.
    const EdgePtr diagonal = lineEdge(1.5, -0.5, -1.5, 2.5);
    HitList two;
    ASSERT_EQ(geo_edge_intersect(circle.get(), diagonal.get(), two.get()), 2);
    EXPECT_NEAR(two.hits()[0].first.t, 0.5, 1e-12);
    EXPECT_EQ(two.hits()[1].first.t, 2) << "ascending on the arc";
    EXPECT_EQ(two.hits()[1].first.span, 2);
}

TEST(EdgeIntersection, RawIntersectionReportsCoincidenceWithoutAddingHits)
{
    const EdgePtr a = arcEdge(0, 0, 1, 0, 0, 1, 1), b = arcEdge(0, 0, 0, 1, -1, 0, 1);
    HitList list;
    // -1 says that both edges lie on one carrier, not that they share anything. The two arcs touch
    // at (0, 1) and the lines below are 4 apart, and both pairs give -1. Only geo_edge_intersect
    // goes on to look at the ranges, and finds nothing for the lines.
    EXPECT_EQ(geo_edge_intersect_raw(a.get(), b.get(), list.get()), -1);
    EXPECT_TRUE(list.hits().empty());
    const EdgePtr l1 = lineEdge(0, 0, 1, 0), l2 = lineEdge(5, 0, 6, 0);
    EXPECT_EQ(geo_edge_intersect_raw(l1.get(), l2.get(), list.get()), -1);
    EXPECT_EQ(geo_edge_intersect(l1.get(), l2.get(), list.get()), 0);
}

TEST(EdgeIntersection, TheSameEdgeTwiceHasNoSelfIntersections)
{
    const EdgePtr a = circleEdge(0, 0, 1);
    HitList list;
    // What counts is that both arguments are the same object. Two separate edges of equal shape do
    // overlap and give two hits, as the identical lines and arcs in the table show.
    EXPECT_EQ(geo_edge_intersect(a.get(), a.get(), list.get()), 0);
}

TEST(EdgeIntersection, EdgesThatAreNotFiniteMeetNothing)
{
    EdgePtr a = lineEdge(0, 0, 2, 2);
    const EdgePtr b = lineEdge(0, 2, 2, 0);
    // One parameter that is not a number is enough to rule the edge out. The calls after it show
    // that a null edge or a null list gives 0 as well.
    a->end.t = std::numeric_limits<double>::quiet_NaN();
    HitList list;
    EXPECT_EQ(geo_edge_intersect(a.get(), b.get(), list.get()), 0);
    EXPECT_EQ(geo_edge_intersect(nullptr, b.get(), list.get()), 0);
    EXPECT_EQ(geo_edge_intersect(b.get(), b.get(), nullptr), 0);
}

TEST(EdgeIntersection, HitsJustBeyondAnEndMoveOntoItOnlyWhenTheEndLiesOnTheOtherEdge)
{
    // The second line starts 0.5e-12 past the end of the first, within one parameter
    // tolerance of it: the crossing stays.
    {
        const EdgePtr a = lineEdge(0, 0, 1, 0), b = lineEdge(1 + 0.5e-12, -1, 1 + 0.5e-12, 1);
        HitList list;
        EXPECT_EQ(geo_edge_intersect(a.get(), b.get(), list.get()), 1);
    }
    // Between one and two tolerances beyond, on a line b at 30 degrees whose distance from the
    // end of a is below the tolerance: moved onto that end.
    {
        // The crossing is 1.5e-12 past the end of a. At 30 degrees the end is only 1.5e-12 * sin
        // 30 = 0.75e-12 away from b, so it counts as lying on b.
        const double beyond = 1 + 1.5e-12, c = std::cos(GEO_PI / 6), s = std::sin(GEO_PI / 6);
        const EdgePtr a = lineEdge(0, 0, 1, 0), b = lineEdge(beyond - c, -s, beyond + c, s);
        HitList list;
        ASSERT_EQ(geo_edge_intersect(a.get(), b.get(), list.get()), 1);
        // These are exact comparisons, because the hit has to take over the end's own values and
        // not just come close to them.
        EXPECT_EQ(list.hits()[0].first.t, 1);
        EXPECT_EQ(list.hits()[0].x, 1);
        EXPECT_EQ(list.hits()[0].y, 0);
        // Perpendicular, the end lies 1.5 tolerances from b: dropped.
        const EdgePtr across = lineEdge(beyond, -1, beyond, 1);
        HitList none;
        EXPECT_EQ(geo_edge_intersect(a.get(), across.get(), none.get()), 0);
    }
    // More than two tolerances beyond: dropped, although the boxes still meet.
    {
        const EdgePtr a = lineEdge(0, 0, 1, 0), b = lineEdge(1 + 5e-12, -1, 1 + 5e-12, 1);
        HitList list;
        EXPECT_EQ(geo_edge_intersect(a.get(), b.get(), list.get()), 0);
        EXPECT_TRUE(list.hits().empty());
    }
}

TEST(HitsAdd, AnEquivalentHitIsKeptOnceAndAnOverlapEndReplacesACrossing)
{
    HitList list;
    // nearA is 1e-13 from a, well within the tolerance, so hits at either are the same hit. The
    // points p and q differ only to show which of two equivalent hits has been kept.
    const geo_param a = {0.5, 1}, b = {0.25, 1}, nearA = {0.5 + 1e-13, 1};
    const geo_point p = {1, 1}, q = {2, 2};
    EXPECT_TRUE(geo_hits_add(list.get(), &a, &b, &p, 0.0, 1, 0));
    // The return value tells whether the list grew, not whether it changed: the next call with
    // order -2 also returns false, but replaces the stored order and point.
    EXPECT_FALSE(geo_hits_add(list.get(), &nearA, &b, &q, 0.0, 1, 0));
    ASSERT_EQ(list.hits().size(), 1u);
    EXPECT_EQ(list.hits()[0].x, 1);
    EXPECT_FALSE(geo_hits_add(list.get(), &nearA, &b, &q, 0.0, -2, 1));
    EXPECT_EQ(list.hits()[0].order, -2);
    EXPECT_EQ(list.hits()[0].x, 2);
    EXPECT_EQ(list.hits()[0].near_tangent, 0) << "the flag stays";
    EXPECT_FALSE(geo_hits_add(list.get(), &a, &b, &p, 0.5, 1, 0));
    EXPECT_EQ(list.hits()[0].x, 2) << "a worse quality changes nothing";
    // Double roots are compared within the square root of the tolerance.
    const geo_param loose = {0.5 + 1e-7, 1};
    // The step of 1e-7 is far above the tolerance of 1e-12 but below its square root, 1e-6. The
    // quality of -1.0 is lower than the stored 0, and so better, which lets this hit replace even
    // an overlap end.
    EXPECT_FALSE(geo_hits_add(list.get(), &loose, &b, &p, -1.0, 2, 0));
    EXPECT_EQ(list.hits()[0].order, 2);
}

TEST(HitsEditing, SwapDropAndSnapWorkOnTheLastHits)
{
    HitList list;
    const geo_param a = {1e-13, 1}, b = {0.5, 0}, c = {0.3, 1};
    const geo_point p = {0, 0};
    geo_hits_add(list.get(), &a, &b, &p, 0, 1, 0);
    geo_hits_add(list.get(), &c, &b, &p, 0, -2, 0);
    // The count reaches back from the end of the list: with 1 only the second hit trades its
    // parameters, and 0.3 and 0.5 change places.
    geo_hits_swap_sides(list.get(), 1);
    EXPECT_EQ(list.hits()[1].first.t, 0.5);
    EXPECT_EQ(list.hits()[0].first.t, 1e-13);
    const EdgePtr line = lineEdge(0, 0, 1, 0), arc = circleEdge(0, 0, 1);
    geo_hits_snap_params(2, list.get(), line.get(), arc.get());
    EXPECT_EQ(list.hits()[0].first.t, 0) << "snapped to the line's start";
    const geo_param start = {0, 1};
    // The first hit was snapped to 0 on the first edge, which is the given end, so it goes and one
    // hit remains. With 3 as the first argument nothing is dropped.
    EXPECT_EQ(geo_hits_drop_at_end(1, 2, &start, list.get()), 1);
    EXPECT_EQ(geo_hits_drop_at_end(3, 2, &start, list.get()), 0);
    EXPECT_EQ(list.hits().size(), 1u);
    // The bounds may come in either order, here 1 before 0, and a value equal to a bound is not
    // between them.
    EXPECT_TRUE(geo_strictly_between(0.5, 1, 0));
    EXPECT_FALSE(geo_strictly_between(1, 1, 0));
}

TEST(HitsMerging, ANearTangentPairWithOneHitOutsideKeepsTheInsideOne)
{
    const EdgePtr line = lineEdge(-2, 0, 0, 0), circle = circleEdge(0, 0, 1);
    HitList list;
    // The parameter 1.25 is beyond the line's range of 0 to 1, while 0.25 is inside it. Both hits
    // carry the near-tangent flag, which marks them as a pair that may stand for a single touch.
    const geo_param in1 = {0.25, 1}, out1 = {1.25, 1}, in2 = {1.0, 1}, out2 = {0.0, 0};
    const geo_point p = {-1, 0}, q = {1, 0};
    geo_hits_add(list.get(), &in1, &in2, &p, 0, 1, 1);
    geo_hits_add(list.get(), &out1, &out2, &q, 0, 1, 1);
    EXPECT_EQ(geo_hits_merge_duplicates(line.get(), circle.get(), 1e-12, 1e-12, 2, list.get()), 1);
    ASSERT_EQ(list.hits().size(), 1u);
    EXPECT_EQ(list.hits()[0].x, -1);
    // The flag changes to a value of its own, so later steps can tell a hit kept from such a pair
    // from an ordinary one.
    EXPECT_EQ(list.hits()[0].near_tangent, GEO_NEAR_TANGENT_KEPT);
}

// Distance from a hit to the edge at the hit's parameter.
double offEdge(const geo_edge* e, const geo_param& p, const geo_hit& h)
{
    geo_point at;
    // A parameter that can't be evaluated yields infinity, so the caller's upper bound fails and
    // the unset point is never read.
    if (!geo_edge_point_at(e, &p, &at))
        return std::numeric_limits<double>::infinity();
    return std::hypot(at.x - h.x, at.y - h.y);
}

// Half the edges are lines and half are arcs, and the arcs run in either direction. Both arc ends
// are computed from one centre and radius, so they agree on the circle up to rounding.
EdgePtr randomEdge(std::mt19937& random)
{
    std::uniform_real_distribution<double> coordinate(-10, 10), radius(0.5, 6), angle(0, GEO_TWO_PI);
    if (random() % 2)
        return lineEdge(coordinate(random), coordinate(random), coordinate(random), coordinate(random));
    const double cx = coordinate(random), cy = coordinate(random), r = radius(random);
    const double a0 = angle(random), a1 = angle(random);
    return arcEdge(cx, cy, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1),
                   random() % 2 ? 1 : -1);
}

TEST(EdgeIntersectionProperties, EveryHitLiesOnBothEdgesInsideTheirRanges)
{
    for (const double tolerance : {1e-12, 1e-6}) {
        // The scope closes at the end of each round, and the generator is seeded anew, so both
        // tolerances see the same pairs.
        ToleranceScope scope(tolerance);
        std::mt19937 random(2024);
        int total = 0;
        for (int i = 0; i < 2000; ++i) {
            const EdgePtr a = randomEdge(random), b = randomEdge(random);
            ASSERT_TRUE(a && b);
            HitList list;
            const int n = geo_edge_intersect(a.get(), b.get(), list.get());
            // A negative count would be the sign for coincident carriers, which may come from the
            // raw call but not from this one.
            ASSERT_GE(n, 0) << i;
            ASSERT_EQ(static_cast<int>(list.hits().size()), n) << i;
            for (const geo_hit& hit : list.hits()) {
                EXPECT_LT(offEdge(a.get(), hit.first, hit), 1e-8) << i;
                EXPECT_LT(offEdge(b.get(), hit.second, hit), 1e-8) << i;
                EXPECT_GE(hit.first.t, a->start.t - 1e-9) << i;
                EXPECT_LE(hit.first.t, a->end.t + 1e-9) << i;
                EXPECT_GE(hit.second.t, b->start.t - 1e-9) << i;
                EXPECT_LE(hit.second.t, b->end.t + 1e-9) << i;
            }
            // The same pair the other way round meets as often.
            HitList reversed;
            EXPECT_EQ(geo_edge_intersect(b.get(), a.get(), reversed.get()), n) << i;
            total += n;
        }
        // Without this the test would also pass if no pair met, since the checks above run only
        // for hits that were found.
        EXPECT_GT(total, 200) << "the random pairs do meet";
    }
}

TEST(EdgeIntersectionProperties, SegmentsThroughACommonPointAllMeetThere)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<double> angle(0, GEO_TWO_PI), length(0.1, 5), share(0.05, 0.95);
    const geo_point x = {1.25, -3.5};
    for (int i = 0; i < 500; ++i) {
        const double a1 = angle(random), a2 = angle(random);
        // Close to parallel, a tiny error in direction moves the crossing a long way, and 1e-12
        // could not be asked for. At a sine of 1e-3 such errors already grow a thousandfold.
        if (std::fabs(std::sin(a1 - a2)) < 1e-3)
            continue;
        const double l1 = length(random), l2 = length(random), f1 = share(random), f2 = share(random);
        // The edge starts f1 * l1 before x and has the length l1, so x lies at the parameter f1.
        // As f1 is between 0.05 and 0.95, x stays clear of the ends and their snapping.
        const EdgePtr e1 = lineEdge(x.x - f1 * l1 * std::cos(a1), x.y - f1 * l1 * std::sin(a1),
                                    x.x + (1 - f1) * l1 * std::cos(a1), x.y + (1 - f1) * l1 * std::sin(a1));
        const EdgePtr e2 = lineEdge(x.x - f2 * l2 * std::cos(a2), x.y - f2 * l2 * std::sin(a2),
                                    x.x + (1 - f2) * l2 * std::cos(a2), x.y + (1 - f2) * l2 * std::sin(a2));
        HitList list;
        ASSERT_EQ(geo_edge_intersect(e1.get(), e2.get(), list.get()), 1) << i;
        EXPECT_POINT_NEAR((geo_point{list.hits()[0].x, list.hits()[0].y}), x, 1e-12);
        EXPECT_NEAR(list.hits()[0].first.t, f1, 1e-12);
    }
}

// A bulge arc edge from its ends, or a line when the bulge is not a number.
EdgePtr bulgeEdge(double x0, double y0, double x1, double y1, double bulge)
{
    const geo_point a = {x0, y0}, b = {x1, y1};
    // NaN is unequal even to itself, so only std::isnan can recognise the mark for a line.
    return EdgePtr(std::isnan(bulge) ? geo_edge_new_line(&a, &b) : geo_edge_new_arc_bulge(&a, &b, bulge));
}

// A crossing at the point: the hit there and each edge's own point at the hit's parameter on
// it, for pieces cut at a crossing meet only when these agree within a few tolerances.
bool crossesAt(const geo_edge* a, const geo_edge* b, const geo_hit& hit, const geo_point& at, double within)
{
    geo_point onA, onB;
    const auto near = [&](const geo_point& p) { return std::hypot(p.x - at.x, p.y - at.y) <= within; };
    // The order of the terms matters: onA and onB are read only after geo_edge_point_at has
    // succeeded in filling them.
    return hit.order == 1 && near({hit.x, hit.y}) && geo_edge_point_at(a, &hit.first, &onA) && near(onA)
        && geo_edge_point_at(b, &hit.second, &onB) && near(onB);
}

void expectOneCrossingAt(const geo_edge* a, const geo_edge* b, const geo_point& at, double within)
{
    HitList list;
    // A failed assertion returns from this helper before the first hit is read. It does not end
    // the calling test, which goes on to its next check.
    ASSERT_EQ(geo_edge_intersect(a, b, list.get()), 1);
    EXPECT_TRUE(crossesAt(a, b, list.hits()[0], at, within))
        << "hit at (" << list.hits()[0].x << ", " << list.hits()[0].y << ")";
}

// The crossing at the point among the hits, which the edges give as often either way round.
void expectACrossingAt(const geo_edge* a, const geo_edge* b, const geo_point& at, double within)
{
    HitList ab, ba;
    const int n = geo_edge_intersect(a, b, ab.get());
    EXPECT_EQ(geo_edge_intersect(b, a, ba.get()), n);
    // The edges must be passed in the order used for that list, because hit.first belongs to the
    // first edge and hit.second to the second. Any hit will do, as two arcs may cross a second
    // time elsewhere.
    const auto found = [&](const HitList& list, const geo_edge* first, const geo_edge* second) {
        const std::vector<geo_hit> hits = list.hits();
        return std::any_of(hits.begin(), hits.end(),
                           [&](const geo_hit& hit) { return crossesAt(first, second, hit, at, within); });
    };
    EXPECT_TRUE(found(ab, a, b));
    EXPECT_TRUE(found(ba, b, a));
}

// Each edge is given by its start, its end and a bulge. The tolerance serves twice: the edges are
// built and intersected under it, and it sets how far the hit may be from the crossing.
struct StraightishCase {
    const char* name;
    double tolerance;
    double ax0, ay0, ax1, ay1, aBulge;
    double bx0, by0, bx1, by1, bBulge; // not a number: a line
    geo_point crossing;                // worked out in extended precision
};

void PrintTo(const StraightishCase& c, std::ostream* os) { *os << c.name; }

class NearlyStraightArcs : public ::testing::TestWithParam<StraightishCase> {};

// Crossings of arcs of large radius, from random outlines whose booleans came out empty: the
// kernel missed them from one side or both, or put them farther off than the pieces can chain.
TEST_P(NearlyStraightArcs, CrossWhereTheyMeetWhicheverComesFirst)
{
    const StraightishCase& c = GetParam();
    // The scope opens before the edges are made, so their construction and the intersection run at
    // the same tolerance.
    ToleranceScope scope(c.tolerance);
    const EdgePtr a = bulgeEdge(c.ax0, c.ay0, c.ax1, c.ay1, c.aBulge);
    const EdgePtr b = bulgeEdge(c.bx0, c.by0, c.bx1, c.by1, c.bBulge);
    ASSERT_TRUE(a && b);
    // This allows 1e-11 at the fine tolerance and 1e-5 at the polyline tolerance, so the error of
    // 1.2e-5 described in the table below would fail.
    const double within = 10 * c.tolerance;
    expectOneCrossingAt(a.get(), b.get(), c.crossing, within);
    expectOneCrossingAt(b.get(), a.get(), c.crossing, within);
}

const double kLine = std::numeric_limits<double>::quiet_NaN();

// The radii follow from the chord c and the bulge b as c * (1 + b * b) / (4 * |b|). In the first
// case the chord is 5.75 and the bulge 0.000892, which gives 5.75 / 0.00357, about 1611. Keep all
// the digits of the coordinates: a rounded end moves the crossing by more than the test allows.
INSTANTIATE_TEST_SUITE_P(
    Table, NearlyStraightArcs,
    ::testing::Values(
        // Radius 1611 against radius 3.4: from the large circle's centre the crossing cancels away.
        StraightishCase{"large_radius_arc_and_small_arc", 1e-12, -3.549796, -3.930949, 2.000377, -5.43426,
                        -0.00089213590229381134, -3.451304, -4.425869, -0.343467, -2.705932, 0.27977306713888567,
                        {-2.2873705202779592, -4.271020215273491}},
        // Radius 2.2e6 at the polyline tolerance, where the arc is not yet straight.
        StraightishCase{"huge_radius_arc_and_small_arc_at_the_polyline_tolerance", 1e-6, -0.51892035959122929,
                        -2.1430014549195588, 0.46213176147998247, 3.2582512201828564, 6.2407621019478537e-07,
                        -2.4661709633709563, 3.7095929928112561, 4.6277703479370178, -5.3171796867309444,
                        0.21446145060370564, {-0.31068185930825981, -0.99653589692880276}},
        // Radius 1e8 against a line: found, but 1.6e-8 off.
        StraightishCase{"huge_radius_arc_and_line", 1e-12, 1.9794584834357405, 3.5400432196910341, -5.365306130480322,
                        1.9242294992414362, 1.7842658860219242e-08, 5.7039208323551129, -4.6451264577990576,
                        0.76804396382078988, 5.6509843756224836, kLine, {1.7990406240071884, 3.5003521445314481}},
        // Radius 400,000 against a line at the polyline tolerance: the solver's square term
        // lay within its tolerance, and the root it gave without it lay 1.2e-5 off.
        StraightishCase{"flat_arc_and_line_at_the_polyline_tolerance", 1e-6, -5.9319106978167424, -5.0639021182857347,
                        1.9206673915119996, -1.4063320788226816, 9.7944642415626689e-06, -0.9124331839496147,
                        5.1999658989906461, 1.7966203945259727, -2.0633094334781239, kLine,
                        {1.6062129223934059, -1.552805726040774}},
        StraightishCase{"two_flat_arcs_at_the_polyline_tolerance", 1e-6, 2.3902828617729313, 4.5325833832905627,
                        -4.2717683158419772, 0.37387713248591847, 1.5685635276503613e-05, 5.7078887711543977,
                        -4.3395397801519273, -3.9152565852285579, 5.6738330137050355, 0.00013083655685819666,
                        {-0.86473763894152015, 2.5007481021524576}},
        // Radii 6e5 and 1.9e5.
        StraightishCase{"two_huge_radius_arcs", 1e-12, 0.53126224565527913, -0.97900088529606588, -5.7701200884687047,
                        2.2052846274773508, -2.6102704026213302e-06, 0.60651653222547353, 0.27109321708870482,
                        -0.14937019168825927, -2.8436222040813641, 4.9090845769197466e-06,
                        {0.32805333323318034, -0.87631435712016169}}),
    [](const auto& info) { return std::string(info.param.name); });

// A nearly straight arc from p0 through x to p1, its bulge found at the finest tolerance, which
// keeps the arc however little x lies off the chord.
EdgePtr arcThrough(const geo_point& p0, const geo_point& x, const geo_point& p1)
{
    geo_arc record;
    {
        // The inner block ends this scope before the edge is made, so only the bulge is found at
        // 1e-12 and the edge itself is built at the caller's tolerance.
        ToleranceScope finest(1e-12);
        geo_bulge_from_3pt(&p0, &x, &p1, &record);
    }
    return EdgePtr(geo_edge_new_arc_bulge(&p0, &p1, record.bulge));
}

TEST(EdgeIntersectionProperties, ArcsOfAnyRadiusThroughACommonPointMeetThere)
{
    std::mt19937 random(4545);
    std::uniform_real_distribution<double> coordinate(-6, 6), angle(0, GEO_TWO_PI), length(2, 10), share(0.1, 0.9),
        exponent(-9, -1), radius(0.5, 6);
    // One edge through x along the angle: a line, an arc of radius up to 6, or an arc through a
    // far end moved sideways by 1e-9 to 0.1, whose radius runs to 1e10.
    const auto edgeThrough = [&](const geo_point& x, double a, int kind) {
        // d is the unit direction of travel at x, and (-d.y, d.x) points to its left. The share f
        // puts x between 10 and 90 percent of the way along the straight edge.
        const geo_point d = {std::cos(a), std::sin(a)};
        const double l = length(random), f = share(random);
        const geo_point p0 = {x.x - f * l * d.x, x.y - f * l * d.y};
        geo_point p1 = {x.x + (1 - f) * l * d.x, x.y + (1 - f) * l * d.y};
        if (kind == 0)
            return lineEdge(p0.x, p0.y, p1.x, p1.y);
        if (kind == 1) {
            const double r = radius(random), reach = f * 1.5, back = (1 - f) * 1.5;
            // The centre lies r to the left of x, so x is seen from it at the angle a minus a
            // quarter turn. The arc starts f * 1.5 radians before that angle and ends (1 - f) *
            // 1.5 after it, a sweep of 1.5 in all, and passes x along d.
            const geo_point c = {x.x - r * d.y, x.y + r * d.x};
            const double at = a - GEO_HALF_PI;
            return arcEdge(c.x, c.y, c.x + r * std::cos(at - reach), c.y + r * std::sin(at - reach),
                           c.x + r * std::cos(at + back), c.y + r * std::sin(at + back), 1);
        }
        // The power is drawn evenly from -9 to -1, so very flat arcs turn up as often as bent
        // ones. Drawn evenly by size, the offsets would nearly all be close to the largest.
        const double side = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
        p1 = {p1.x - side * d.y, p1.y + side * d.x};
        return arcThrough(p0, x, p1);
    };
    for (const double tolerance : {1e-12, 1e-6}) {
        ToleranceScope scope(tolerance);
        for (int i = 0; i < 600; ++i) {
            const geo_point x = {coordinate(random), coordinate(random)};
            // The second direction differs by 0.2 + 2.7 * 0.1 = 0.47 to 0.2 + 2.7 * 0.9 = 2.63
            // radians, to either side. That keeps the edges away from being parallel in the same
            // or in opposite directions.
            const double a1 = angle(random), a2 = a1 + (random() % 2 ? 1 : -1) * (0.2 + 2.7 * share(random));
            // One edge is a nearly straight arc in each case, and i % 3 takes the other through
            // line, round arc and nearly straight arc in turn.
            const EdgePtr straightish = edgeThrough(x, a1, 2), other = edgeThrough(x, a2, i % 3);
            ASSERT_TRUE(straightish && other);
            SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << ", case " << i);
            expectACrossingAt(straightish.get(), other.get(), x, 10 * tolerance);
        }
    }
}

TEST(EdgeIntersection, TwoRecordsOfOneNearlyStraightCircleOverlap)
{
    // The second record runs back over the first from its parameter 0.8 to 0.2, made through
    // three of its points: the two centres, a radius apart from the arcs, differ by more
    // than the point tolerance although the arcs coincide.
    for (const double bulge : {1e-3, 1e-5, 1e-8})
        for (const double tolerance : {1e-12, 1e-11, 1e-6}) {
            SCOPED_TRACE(testing::Message() << "bulge " << bulge << ", tolerance " << tolerance);
            const EdgePtr arc = bulgeEdge(0, 0, 10, 1, bulge);
            geo_point p[3];
            for (int i = 0; i < 3; ++i) {
                // The parameters are 0.8, 0.5 and 0.2, so the new arc runs against the first one
                // and covers its middle part.
                const geo_param at = {0.8 - 0.3 * i, 0};
                ASSERT_TRUE(geo_edge_point_at(arc.get(), &at, &p[i]));
            }
            const EdgePtr back = arcThrough(p[0], p[1], p[2]);
            // The scope opens after both arcs are made, so the loop's tolerance affects the
            // intersection alone and the same shapes are compared each time.
            ToleranceScope scope(tolerance);
            HitList list;
            ASSERT_EQ(geo_edge_intersect(arc.get(), back.get(), list.get()), 2);
            const std::vector<geo_hit> hits = list.hits();
            EXPECT_EQ(hits[0].order, -2);
            EXPECT_EQ(hits[1].order, -2);
            // The hits ascend on the first arc. As the second runs backwards, its end at 1 belongs
            // to 0.2 and its start at 0 to 0.8.
            EXPECT_NEAR(hits[0].first.t, 0.2, 1e-9);
            EXPECT_NEAR(hits[0].second.t, 1, 1e-9);
            EXPECT_NEAR(hits[1].first.t, 0.8, 1e-9);
            EXPECT_NEAR(hits[1].second.t, 0, 1e-9);
        }
}

TEST(EdgeIntersection, ANearlyStraightArcMeetsALineBeyondItsEndOnItsComplement)
{
    // Radius 25,000: the rest of its circle runs on past (10, 0) almost along the x axis.
    const EdgePtr arc = bulgeEdge(0, 0, 10, 0, 1e-4), line = lineEdge(10.5, -1, 10.5, 1);
    HitList list;
    // The line's carrier meets the circle again 50,000 below.
    ASSERT_EQ(geo_edge_intersect_raw(arc.get(), line.get(), list.get()), 2);
    const std::vector<geo_hit> hits = list.hits();
    // The far hit is a whole diameter away in y, so a bound of 1 picks the near one whatever the
    // order of the list.
    const auto nearOne = std::find_if(hits.begin(), hits.end(), [](const geo_hit& h) { return std::fabs(h.y) < 1; });
    ASSERT_NE(nearOne, hits.end());
    const geo_hit hit = *nearOne;
    // A parameter just above 1 continues the arc past its end. The evaluation below must accept
    // such a value and land on the same point, which shows that both use one scale there.
    EXPECT_GT(hit.first.t, 1);
    EXPECT_LT(hit.first.t, 1.5);
    EXPECT_NEAR(hit.x, 10.5, 1e-11);
    geo_point onArc;
    ASSERT_TRUE(geo_edge_point_at(arc.get(), &hit.first, &onArc));
    EXPECT_POINT_NEAR(onArc, (geo_point{hit.x, hit.y}), 1e-11);
}

// Line pairs that meet in every way two lines can: crossing, at an end, just beyond an end (kept,
// moved onto it, dropped), parallel, collinear, end to end, and one a point.
std::vector<std::pair<EdgePtr, EdgePtr>> linePairsOfEveryKind()
{
    const double c = std::cos(GEO_PI / 6), s = std::sin(GEO_PI / 6);
    std::vector<std::pair<EdgePtr, EdgePtr>> pairs;
    auto add = [&](EdgePtr a, EdgePtr b) { pairs.emplace_back(std::move(a), std::move(b)); };
    add(lineEdge(0, 0, 2, 2), lineEdge(0, 2, 2, 0));
    add(lineEdge(0, 0, 1, 0), lineEdge(1, -1, 1, 1));
    add(lineEdge(0, 0, 1, 0), lineEdge(1 + 0.5e-12, -1, 1 + 0.5e-12, 1));
    add(lineEdge(0, 0, 1, 0), lineEdge(1 + 1.5e-12 - c, -s, 1 + 1.5e-12 + c, s));
    add(lineEdge(0, 0, 1, 0), lineEdge(1 + 1.5e-12, -1, 1 + 1.5e-12, 1));
    add(lineEdge(0, 0, 1, 0), lineEdge(1 + 5e-12, -1, 1 + 5e-12, 1));
    add(lineEdge(0, 0, 2, 0), lineEdge(0, 1e-6, 2, 1e-6));
    add(lineEdge(0, 0, 2, 0), lineEdge(1, 0, 3, 0));
    add(lineEdge(0, 0, 1, 0), lineEdge(1, 0, 2, 0));
    add(lineEdge(1, 0, 1, 0), lineEdge(0, 0, 2, 0));
    add(lineEdge(0, 0, 1, 1), lineEdge(0, 3, 3, 0));
    // Random segments between points of a small grid, nudged by less than a tolerance or not:
    // they share ends, run along one another and cross at their ends.
    std::mt19937 random(7);
    // The nudges are 0, 0.7e-12 and 1.4e-12 in either direction, so they fall on both sides of the
    // tolerance 1e-12 and far below 1e-6. With only 16 grid points, shared ends and lines along
    // one another come up often.
    std::uniform_int_distribution<int> grid(0, 3), nudge(-2, 2);
    auto coordinate = [&] { return grid(random) + nudge(random) * 0.7e-12; };
    for (int i = 0; i < 3000; ++i)
        add(lineEdge(coordinate(), coordinate(), coordinate(), coordinate()),
            lineEdge(coordinate(), coordinate(), coordinate(), coordinate()));
    return pairs;
}

bool sameBits(const geo_hit& a, const geo_hit& b)
{
    // Comparing bytes tells 0.0 from -0.0, which == would not. The fields are compared one by one
    // because a comparison of the whole struct would take in any padding between them.
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 && std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
           std::memcmp(&a.first.t, &b.first.t, sizeof(double)) == 0 &&
           std::memcmp(&a.second.t, &b.second.t, sizeof(double)) == 0 && a.first.span == b.first.span &&
           a.second.span == b.second.span && a.order == b.order && a.near_tangent == b.near_tangent &&
           a.quality == b.quality;
}

TEST(LinePairHit, GivesTheListedIntersectionsHitToTheBit)
{
    for (const double tolerance : {1e-12, 1e-6}) {
        ToleranceScope scope(tolerance);
        int crossings = 0, coincident = 0;
        const auto pairs = linePairsOfEveryKind();
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const geo_edge *a = pairs[i].first.get(), *b = pairs[i].second.get();
            ASSERT_TRUE(a && b);
            HitList list;
            const int listed = geo_edge_intersect(a, b, list.get());
            // Starting from zeros gives the fields defined values even when the call finds
            // nothing.
            geo_hit hit{};
            const int n = geo_line_pair_hit(a, b, &hit);
            // Coincident lines have no single hit to compare, and the two functions answer
            // differently: this one returns a code, the other lists the ends of what is shared.
            // Those have negative orders, so a crossing in the list would mean that the lines were
            // wrongly merged.
            if (n == GEO_COINCIDENT) {
                // Overlapping lines: only shared stretches' ends are listed.
                ++coincident;
                for (const geo_hit& h : list.hits())
                    EXPECT_LT(h.order, 0) << i;
                continue;
            }
            // Away from coincidence the counts must agree even at 0, so hits moved onto an end or
            // dropped beyond it have to be treated alike by both.
            ASSERT_EQ(n, listed) << i;
            if (n == 1) {
                ++crossings;
                EXPECT_TRUE(sameBits(hit, list.hits()[0])) << i;
            }
        }
        // The bounds make sure that both branches have been exercised, since the loop alone would
        // pass if one of them never ran.
        EXPECT_GT(crossings, 500);
        EXPECT_GT(coincident, 20);
    }
}

TEST(LinePairHit, FindsNothingWhereAnEdgeIsNoLineOrNotFinite)
{
    const EdgePtr line = lineEdge(-2, 0, 2, 0), circle = circleEdge(0, 0, 1);
    const EdgePtr broken = lineEdge(-1, -1, 1, 1);
    // Only the box is spoilt here, while the end points stay finite, so the check has to look at
    // the box as well.
    broken->box.xmax = std::numeric_limits<double>::quiet_NaN();
    geo_hit hit{};
    // The line does cross the circle, at (-1, 0) and (1, 0). The 0 therefore means that the pair
    // is not one of two lines, and a caller needs geo_edge_intersect for such pairs.
    EXPECT_EQ(geo_line_pair_hit(line.get(), circle.get(), &hit), 0);
    EXPECT_EQ(geo_line_pair_hit(circle.get(), line.get(), &hit), 0);
    EXPECT_EQ(geo_line_pair_hit(line.get(), broken.get(), &hit), 0);
    // The same object on both sides gives 0 and not GEO_COINCIDENT, in keeping with
    // geo_edge_intersect.
    EXPECT_EQ(geo_line_pair_hit(line.get(), line.get(), &hit), 0);
    EXPECT_EQ(geo_line_pair_hit(line.get(), nullptr, &hit), 0);
    EXPECT_EQ(geo_line_pair_hit(line.get(), line.get(), nullptr), 0);
}

// Short lines a little askew, within the point tolerance of each other over their length (as the
// raw offsets of neighbouring edges of a finely divided curve), that the pair hit takes for one
// stretch: the askew hit meets them as crossing lines.
struct AskewPair {
    std::string name;
    EdgePtr (*first)();
    EdgePtr (*second)();
    int count;
    geo_point point; // the crossing, where count is 1
};

void PrintTo(const AskewPair& c, std::ostream* os) { *os << c.name; }

class LinePairAskewHit : public ::testing::TestWithParam<AskewPair> {};

TEST_P(LinePairAskewHit, MeetsLinesTheParallelTestMergesAsCrossingLines)
{
    const ToleranceScope scope(1e-6);
    const EdgePtr a = GetParam().first(), b = GetParam().second();
    geo_hit hit{};
    // This makes sure that the case is worth testing: the pair must first be merged as coincident,
    // or the askew call would have nothing to do differently.
    ASSERT_EQ(geo_line_pair_hit(a.get(), b.get(), &hit), GEO_COINCIDENT);
    ASSERT_EQ(geo_line_pair_askew_hit(a.get(), b.get(), &hit), GetParam().count);
    // The hit holds a crossing only when the count is 1. For 0 and GEO_COINCIDENT the returned
    // value is all there is to check.
    if (GetParam().count != 1)
        return;
    const geo_point at = {hit.x, hit.y};
    EXPECT_POINT_NEAR(at, GetParam().point, 1e-12);
    EXPECT_EQ(hit.order, GEO_HIT_CROSSING);
    geo_point onA, onB;
    ASSERT_TRUE(geo_edge_point_at(a.get(), &hit.first, &onA) && geo_edge_point_at(b.get(), &hit.second, &onB));
    EXPECT_POINT_NEAR(onA, at, 1e-12);
    EXPECT_POINT_NEAR(onB, at, 1e-12);
}

// 0.02 long, turned by 2e-4 either way about the origin: 4e-6 apart at the ends.
constexpr double kAskewCos = 0.99999998, kAskewSin = 2e-4;

// In the second case the upper line rises 2e-6 over 0.01, so its carrier reaches y = 0 at x =
// 0.005 - 0.01 = -0.005, before the start of either line, and no crossing is reported. In the
// third the rise is only 1e-9 over 0.01, too little to give a reliable crossing, so the pair stays
// coincident although the lines meet at (0.005, 0).
INSTANTIATE_TEST_SUITE_P(
    Table, LinePairAskewHit,
    ::testing::Values(
        AskewPair{"crossing_in_the_middle_of_both",
                  [] { return lineEdge(-0.01 * kAskewCos, -0.01 * kAskewSin, 0.01 * kAskewCos, 0.01 * kAskewSin); },
                  [] { return lineEdge(-0.01 * kAskewCos, 0.01 * kAskewSin, 0.01 * kAskewCos, -0.01 * kAskewSin); },
                  1, {0, 0}},
        AskewPair{"carriers_crossing_beyond_both_lines", [] { return lineEdge(0, 0, 0.02, 0); },
                  [] { return lineEdge(0.005, 2e-6, 0.015, 4e-6); }, 0, {}},
        AskewPair{"parallel_within_the_numeric_tolerance", [] { return lineEdge(0, 0, 0.02, 0); },
                  [] { return lineEdge(0.005, 0, 0.015, 1e-9); }, GEO_COINCIDENT, {}}));

} // namespace
