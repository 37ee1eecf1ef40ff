#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/GeometryExpect.h"
#include "tests/geometry/kernel/HitList.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// One hand-checked pair: the hits expected, by order and point, in list order.
struct ExpectedHit {
    int order;
    geo_point point;
};

struct PairCase {
    std::string name;
    EdgePtr (*first)();
    EdgePtr (*second)();
    int count;
    std::vector<ExpectedHit> hits;
};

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
    ASSERT_EQ(hits.size(), c.hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].order, c.hits[i].order) << i;
        EXPECT_POINT_NEAR((geo_point{hits[i].x, hits[i].y}), c.hits[i].point, 1e-9) << i;
        EXPECT_EQ(hits[i].quality, 0);
        if (a->type == GEO_EDGE_LINE) {
            EXPECT_EQ(hits[i].first.span, 1);
        }
        if (b->type == GEO_EDGE_LINE) {
            EXPECT_EQ(hits[i].second.span, 1);
        }
    }
}

const double h = std::sqrt(0.75);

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
                     const geo_point c = {0, 0};
                     return EdgePtr(geo_edge_new_circle(&c, &c));
                 },
                 1, {{1, {0, 0}}}}),
    [](const auto& info) { return info.param.name; });

TEST(EdgeIntersection, FullCircleHitsCarryTheirSpans)
{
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
    const geo_param from = {0.5, 0};
    geo_edge_set_start_param(circle.get(), &from);
    const EdgePtr line = lineEdge(1, -1, 1, 1); // tangent at (1, 0), the closing point
    HitList list;
    ASSERT_EQ(geo_edge_intersect(circle.get(), line.get(), list.get()), 1);
    EXPECT_EQ(list.hits()[0].first.t, 2);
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
    EXPECT_EQ(geo_edge_intersect(a.get(), a.get(), list.get()), 0);
}

TEST(EdgeIntersection, EdgesThatAreNotFiniteMeetNothing)
{
    EdgePtr a = lineEdge(0, 0, 2, 2);
    const EdgePtr b = lineEdge(0, 2, 2, 0);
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
        const double beyond = 1 + 1.5e-12, c = std::cos(GEO_PI / 6), s = std::sin(GEO_PI / 6);
        const EdgePtr a = lineEdge(0, 0, 1, 0), b = lineEdge(beyond - c, -s, beyond + c, s);
        HitList list;
        ASSERT_EQ(geo_edge_intersect(a.get(), b.get(), list.get()), 1);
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
    const geo_param a = {0.5, 1}, b = {0.25, 1}, nearA = {0.5 + 1e-13, 1};
    const geo_point p = {1, 1}, q = {2, 2};
    EXPECT_TRUE(geo_hits_add(list.get(), &a, &b, &p, 0.0, 1, 0));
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
    geo_hits_swap_sides(list.get(), 1);
    EXPECT_EQ(list.hits()[1].first.t, 0.5);
    EXPECT_EQ(list.hits()[0].first.t, 1e-13);
    const EdgePtr line = lineEdge(0, 0, 1, 0), arc = circleEdge(0, 0, 1);
    geo_hits_snap_params(2, list.get(), line.get(), arc.get());
    EXPECT_EQ(list.hits()[0].first.t, 0) << "snapped to the line's start";
    const geo_param start = {0, 1};
    EXPECT_EQ(geo_hits_drop_at_end(1, 2, &start, list.get()), 1);
    EXPECT_EQ(geo_hits_drop_at_end(3, 2, &start, list.get()), 0);
    EXPECT_EQ(list.hits().size(), 1u);
    EXPECT_TRUE(geo_strictly_between(0.5, 1, 0));
    EXPECT_FALSE(geo_strictly_between(1, 1, 0));
}

TEST(HitsMerging, ANearTangentPairWithOneHitOutsideKeepsTheInsideOne)
{
    const EdgePtr line = lineEdge(-2, 0, 0, 0), circle = circleEdge(0, 0, 1);
    HitList list;
    const geo_param in1 = {0.25, 1}, out1 = {1.25, 1}, in2 = {1.0, 1}, out2 = {0.0, 0};
    const geo_point p = {-1, 0}, q = {1, 0};
    geo_hits_add(list.get(), &in1, &in2, &p, 0, 1, 1);
    geo_hits_add(list.get(), &out1, &out2, &q, 0, 1, 1);
    EXPECT_EQ(geo_hits_merge_duplicates(line.get(), circle.get(), 1e-12, 1e-12, 2, list.get()), 1);
    ASSERT_EQ(list.hits().size(), 1u);
    EXPECT_EQ(list.hits()[0].x, -1);
    EXPECT_EQ(list.hits()[0].near_tangent, 0);
}

// Distance from a hit to the edge at the hit's parameter.
double offEdge(const geo_edge* e, const geo_param& p, const geo_hit& h)
{
    geo_point at;
    if (!geo_edge_point_at(e, &p, &at))
        return std::numeric_limits<double>::infinity();
    return std::hypot(at.x - h.x, at.y - h.y);
}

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
        ToleranceScope scope(tolerance);
        std::mt19937 random(2024);
        int total = 0;
        for (int i = 0; i < 2000; ++i) {
            const EdgePtr a = randomEdge(random), b = randomEdge(random);
            ASSERT_TRUE(a && b);
            HitList list;
            const int n = geo_edge_intersect(a.get(), b.get(), list.get());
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
        if (std::fabs(std::sin(a1 - a2)) < 1e-3)
            continue;
        const double l1 = length(random), l2 = length(random), f1 = share(random), f2 = share(random);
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

} // namespace
