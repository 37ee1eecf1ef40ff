#include "geometry/kernel/LineArcIntersection.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/GeometryExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double quarterBulge = std::tan(GEO_PI / 8);

// Four-slot result arrays.
struct Slots {
    double t1[GEO_HIT_SLOTS] = {};
    double t2[GEO_HIT_SLOTS] = {};
    geo_point points[GEO_HIT_SLOTS] = {};
    int orders[GEO_HIT_SLOTS] = {};
    unsigned char flags[GEO_HIT_SLOTS] = {};
};

geo_arc circleArc(double cx, double cy, double r) { return {cx + r, cy, 1, cx - r, cy, 0}; }

TEST(LineLineCross, CarriersCrossParallelOrCollinear)
{
    Slots s;
    const geo_line a = {0, 0, 2, 2}, b = {0, 2, 2, 0}, parallel = {0, 1, 2, 3}, collinear = {5, 5, 6, 6};
    ASSERT_EQ(geo_line_line_cross(&a, &b, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_DOUBLE_EQ(s.t1[0], 0.5);
    EXPECT_DOUBLE_EQ(s.t2[0], 0.5);
    EXPECT_EQ(s.orders[0], 1);
    EXPECT_EQ(geo_line_line_cross(&a, &parallel, s.t1, s.t2, s.points, s.orders, s.flags), 0);
    EXPECT_EQ(geo_line_line_cross(&a, &collinear, s.t1, s.t2, s.points, s.orders, s.flags), -1);
}

TEST(LineLineCross, NearlyParallelWithinTheToleranceIsParallelAndJustOutsideItCrosses)
{
    Slots s;
    const geo_line a = {0, 0, 1, 0};
    const geo_line within = {0, 1, 1, 1 + 5e-12}, outside = {0, 1, 1, 1 + 2e-11};
    EXPECT_EQ(geo_line_line_cross(&a, &within, s.t1, s.t2, s.points, s.orders, s.flags), 0);
    EXPECT_EQ(geo_line_line_cross(&a, &outside, s.t1, s.t2, s.points, s.orders, s.flags), 1);
}

TEST(LineLineCross, AZeroLengthLineIsCollinearOnlyWhenItLiesOnTheOther)
{
    Slots s;
    const geo_line a = {0, 0, 4, 0}, on = {2, 0, 2, 0}, off = {2, 1, 2, 1};
    EXPECT_EQ(geo_line_line_cross(&on, &a, s.t1, s.t2, s.points, s.orders, s.flags), -1);
    EXPECT_EQ(geo_line_line_cross(&off, &a, s.t1, s.t2, s.points, s.orders, s.flags), 0);
    EXPECT_EQ(geo_line_line_cross(&a, &off, s.t1, s.t2, s.points, s.orders, s.flags), 0);
    EXPECT_EQ(geo_line_line_cross(&off, &off, s.t1, s.t2, s.points, s.orders, s.flags), -1);
}

TEST(LineArc, TangentWithinTheToleranceGivesOneDoubleHitAndCloseCuttersAFlaggedPair)
{
    Slots s;
    const geo_arc c = circleArc(0, 0, 1);
    const geo_line tangent = {-2, 1 + 1e-13, 2, 1 + 1e-13};
    ASSERT_EQ(geo_line_arc_intersect(&tangent, &c, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_EQ(s.orders[0], 2);
    EXPECT_EQ(s.flags[0], 0);
    EXPECT_POINT_NEAR(s.points[0], (geo_point{0, 1}), 1e-12);
    EXPECT_NEAR(s.t2[0], 0.5, 1e-6);
    const geo_line cutter = {-2, 1 - 1e-12, 2, 1 - 1e-12};
    ASSERT_EQ(geo_line_arc_intersect(&cutter, &c, s.t1, s.t2, s.points, s.orders, s.flags), 2);
    EXPECT_EQ(s.orders[0], 1);
    EXPECT_EQ(s.flags[0], 1);
    EXPECT_EQ(s.flags[1], 1);
    EXPECT_GT(s.t1[0], s.t1[1]) << "the hit farther along the line comes first";
    const geo_line clear = {-2, 0.5, 2, 0.5};
    ASSERT_EQ(geo_line_arc_intersect(&clear, &c, s.t1, s.t2, s.points, s.orders, s.flags), 2);
    EXPECT_EQ(s.flags[0], 0);
    const geo_line miss = {-2, 1.1, 2, 1.1};
    EXPECT_EQ(geo_line_arc_intersect(&miss, &c, s.t1, s.t2, s.points, s.orders, s.flags), 0);
}

TEST(LineArc, StraightArcRecordOnTheLineGivesTheEndsOfItsChord)
{
    Slots s;
    const geo_arc straight = {1, 0, 0, 3, 0, 0};
    const geo_line line = {0, 0, 4, 0};
    ASSERT_EQ(geo_line_arc_intersect(&line, &straight, s.t1, s.t2, s.points, s.orders, s.flags), 2);
    EXPECT_EQ(s.orders[0], -2);
    EXPECT_DOUBLE_EQ(s.t2[0], 0);
    EXPECT_DOUBLE_EQ(s.t1[0], 0.25);
    EXPECT_DOUBLE_EQ(s.t2[1], 1);
    EXPECT_DOUBLE_EQ(s.t1[1], 0.75);
    const geo_line across = {2, -1, 2, 1};
    ASSERT_EQ(geo_line_arc_intersect(&across, &straight, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_DOUBLE_EQ(s.t2[0], 0.5);
}

TEST(LineArc, PointsMeetWhereTheyLieOnTheOther)
{
    Slots s;
    const geo_arc c = circleArc(0, 0, 1);
    const geo_line onCircle = {0, -1, 0, -1}, inside = {0, 0.5, 0, 0.5};
    ASSERT_EQ(geo_line_arc_intersect(&onCircle, &c, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_NEAR(s.t2[0], 1.5, 1e-15);
    EXPECT_EQ(geo_line_arc_intersect(&inside, &c, s.t1, s.t2, s.points, s.orders, s.flags), 0);
    geo_arc point = c;
    point.degenerate = 1; // stands for its centre (0, 0)
    const geo_line through = {-1, -1, 1, 1}, beside = {-1, 0, 1, 2};
    ASSERT_EQ(geo_line_arc_intersect(&through, &point, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_DOUBLE_EQ(s.t1[0], 0.5);
    EXPECT_EQ(geo_line_arc_intersect(&beside, &point, s.t1, s.t2, s.points, s.orders, s.flags), 0);
}

TEST(ArcArc, ConcentricCirclesAreOneCircleOrApart)
{
    Slots s;
    const geo_arc a = circleArc(0, 0, 1), same = {0, 1, 1, 0, -1, 0}, bigger = circleArc(0, 0, 2);
    EXPECT_EQ(geo_arc_arc_intersect(&a, &same, s.t1, s.t2, s.points, s.orders, s.flags), -1);
    EXPECT_EQ(geo_arc_arc_intersect(&a, &bigger, s.t1, s.t2, s.points, s.orders, s.flags), 0);
}

TEST(ArcArc, TouchingCirclesGiveOneTangentialHit)
{
    Slots s;
    const geo_arc a = circleArc(0, 0, 1), outside = circleArc(2, 0, 1), inside = circleArc(0.5, 0, 0.5);
    ASSERT_EQ(geo_arc_arc_intersect(&a, &outside, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_EQ(s.orders[0], 2);
    EXPECT_POINT_NEAR(s.points[0], (geo_point{1, 0}), 1e-12);
    // The touching point is both ends of the first circle: the side near 0 wins.
    EXPECT_NEAR(s.t1[0], 0, 1e-6);
    ASSERT_EQ(geo_arc_arc_intersect(&a, &inside, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_EQ(s.orders[0], 2);
    // Apart by less than the point tolerance: still touching.
    const geo_arc nearlyTouching = circleArc(2 + 1e-12, 0, 1);
    ASSERT_EQ(geo_arc_arc_intersect(&a, &nearlyTouching, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_EQ(s.orders[0], 2);
    // Overlapping by as little: two crossings a micrometre apart, flagged as a near-tangent pair.
    const geo_arc barelyCrossing = circleArc(2 - 1e-12, 0, 1);
    ASSERT_EQ(geo_arc_arc_intersect(&a, &barelyCrossing, s.t1, s.t2, s.points, s.orders, s.flags), 2);
    EXPECT_EQ(s.flags[0], 1);
    EXPECT_EQ(s.flags[1], 1);
}

TEST(ArcArc, CrossingCirclesGiveTwoHitsOnBoth)
{
    Slots s;
    const geo_arc a = circleArc(0, 0, 1), b = circleArc(1, 0, 1);
    ASSERT_EQ(geo_arc_arc_intersect(&a, &b, s.t1, s.t2, s.points, s.orders, s.flags), 2);
    const double h = std::sqrt(0.75);
    EXPECT_POINT_NEAR(s.points[0], (geo_point{0.5, h}), 1e-14);
    EXPECT_POINT_NEAR(s.points[1], (geo_point{0.5, -h}), 1e-14);
    EXPECT_LT(s.t1[0], 1);
    EXPECT_GT(s.t1[1], 1) << "the lower point lies on the complement";
    EXPECT_EQ(s.flags[0], 0);
}

TEST(ArcArc, RationalRecordsMeetOverTheirOwnRanges)
{
    Slots s;
    const geo_arc q = {1, 0, quarterBulge, 0, 1, 0};
    const geo_arc chord = {0, 0, 0, 2, 2, 0}; // straight, along the diagonal
    ASSERT_EQ(geo_arc_arc_rational(&q, &chord, s.t1, s.t2, s.points, s.orders), 1);
    EXPECT_NEAR(s.t1[0], 0.5, 1e-14);
    EXPECT_POINT_NEAR(s.points[0], (geo_point{std::sqrt(0.5), std::sqrt(0.5)}), 1e-14);
    const geo_arc sameCircle = {0, 1, quarterBulge, -1, 0, 0};
    EXPECT_EQ(geo_arc_arc_rational(&q, &sameCircle, s.t1, s.t2, s.points, s.orders), -1);
    ASSERT_EQ(geo_arc_arc_overlap_local(&q, &sameCircle, s.t1, s.t2, s.points, s.orders), 1);
    EXPECT_EQ(s.orders[0], -1) << "end to end";
}

TEST(ArcArc, StraightArcAgainstACircleGoesThroughTheComplements)
{
    Slots s;
    const geo_arc c = circleArc(0, 0, 1);
    const geo_arc straight = {-2, -0.5, 0, 2, -0.5, 0};
    ASSERT_EQ(geo_arc_arc_intersect(&c, &straight, s.t1, s.t2, s.points, s.orders, s.flags), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(s.t1[i], 1) << "below the axis lies on the complement";
        EXPECT_NEAR(s.points[i].y, -0.5, 1e-14);
    }
}

TEST(LineOverlap, TouchingEndsAndCommonStretches)
{
    Slots s;
    const geo_line a = {0, 0, 1, 0}, next = {1, 0, 2, 0}, headToHead = {2, 0, 1, 0}, over = {0.5, 0, 3, 0};
    ASSERT_EQ(geo_line_line_overlap(&a, 0, 1, &next, 0, 1, s.t1, s.t2, s.points, s.orders), 1);
    EXPECT_EQ(s.orders[0], -1);
    EXPECT_POINT_NEAR(s.points[0], (geo_point{1, 0}), 0);
    ASSERT_EQ(geo_line_line_overlap(&a, 0, 1, &headToHead, 0, 1, s.t1, s.t2, s.points, s.orders), 1);
    EXPECT_EQ(s.orders[0], -1);
    ASSERT_EQ(geo_line_line_overlap(&a, 0, 1, &over, 0, 1, s.t1, s.t2, s.points, s.orders), 2);
    EXPECT_EQ(s.orders[0], -2);
    EXPECT_DOUBLE_EQ(s.t1[0], 0.5);
    EXPECT_DOUBLE_EQ(s.t1[1], 1);
    const geo_line gap = {1 + 1e-12, 0, 2, 0};
    EXPECT_EQ(geo_line_line_overlap(&a, 0, 1, &gap, 0, 1, s.t1, s.t2, s.points, s.orders), 0)
        << "no shared parameter, no overlap end";
}

TEST(ArcOverlap, IdenticalSpansEndToEndAndFullCircles)
{
    Slots s;
    const geo_arc c = circleArc(0, 0, 1);
    ASSERT_EQ(geo_arc_arc_overlap(&c, 0, 1, &c, 0, 1, s.t1, s.t2, s.points, s.orders), 2);
    EXPECT_EQ(s.orders[0], -2);
    EXPECT_EQ(s.orders[1], -2);
    ASSERT_EQ(geo_arc_arc_overlap(&c, 0, 1, &c, 1, 2, s.t1, s.t2, s.points, s.orders), 2);
    EXPECT_EQ(s.orders[0], -1) << "meeting at both ends of two half circles";
    ASSERT_EQ(geo_arc_arc_overlap(&c, 0, 0.5, &c, 0.5, 1, s.t1, s.t2, s.points, s.orders), 1);
    EXPECT_EQ(s.orders[0], -1);
    ASSERT_EQ(geo_arc_arc_overlap(&c, 0, 2, &c, 0.25, 0.75, s.t1, s.t2, s.points, s.orders), 2);
    EXPECT_EQ(s.orders[0], -2) << "against a full circle every end is a stretch end";
    EXPECT_NEAR(s.t1[0], 0.25, 1e-12);
}

TEST(HitArraysSort, OrdersByTheFirstParameterKeepingTies)
{
    double t1[] = {0.7, 0.2, 0.7, 0.1}, t2[] = {1, 2, 3, 4};
    geo_point p[4] = {};
    int o[] = {1, 2, 3, 4};
    ASSERT_EQ(geo_hit_arrays_sort(t1, t2, p, o, 4), 4);
    EXPECT_EQ(o[0], 4);
    EXPECT_EQ(o[1], 2);
    EXPECT_EQ(o[2], 1);
    EXPECT_EQ(o[3], 3);
}

} // namespace
