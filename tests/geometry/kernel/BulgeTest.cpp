/*
 * Checks arcs stored as two end points and a bulge, the tangent of a quarter of the signed sweep,
 * so a positive bulge turns counter-clockwise. Parameter 0 to 1 runs along the arc itself and 1 to
 * 2 along the rest of its circle, back to the start. Small fixed arcs on the unit circle give
 * answers known in closed form. Seeded random arcs and grids of edge cases are checked against a
 * second source: finite differences, dense samples, atan2, or another function that must agree bit
 * for bit. The tests share only constants and helpers without state, so they can run in any order.
 */
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/GeometryExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The bulge of a counter-clockwise quarter turn: tan(90 / 4 degrees) = 0.41421. Its reciprocal,
// 2.41421 = tan(67.5 degrees), is the bulge of the remaining three quarters, which is why 1 /
// quarter turns up in later cases.
const double quarter = std::tan(GEO_PI / 8);
// The coordinate of the 45 degree point on the unit circle, where the quarter arc has its middle.
const double r2 = std::sqrt(0.5);

geo_arc quarterArc() { return arc(1, 0, quarter, 0, 1); }
geo_arc halfCircle() { return arc(1, 0, 1, -1, 0); }

// Evaluates the bulge form directly, without the clamping and the complement of geo_arc_eval, so
// callers keep t within 0 to 1. The null pointer leaves out the derivative.
geo_point at(const geo_arc& a, double t)
{
    geo_point p;
    geo_bulge_point_deriv(&a, t, &p, nullptr);
    return p;
}

TEST(BulgeArc, QuarterArcEvaluatesOnItsCircleWithANonUniformParameter)
{
    const geo_arc a = quarterArc();
    EXPECT_POINT_NEAR(at(a, 0.5), (geo_point{r2, r2}), 1e-15);
    const geo_point p = at(a, 0.25);
    // The rational form moves at an uneven angular speed. At t = 0.25 the point is proportional to
    // (0.8277, 0.3277), which is 21.598 degrees and not the 22.5 of an even speed. Only the ends
    // and the middle fall where an even speed would put them.
    EXPECT_NEAR(std::atan2(p.y, p.x) * 180 / GEO_PI, 21.598, 1e-3);
    geo_point c;
    geo_bulge_center(&a, &c);
    EXPECT_POINT_NEAR(c, (geo_point{0, 0}), 1e-15);
    EXPECT_NEAR(geo_bulge_radius(&a), 1.0, 1e-15);
    EXPECT_NEAR(geo_bulge_length(&a), GEO_HALF_PI, 1e-15);
    EXPECT_NEAR(geo_bulge_curvature(&a), 1.0, 1e-15);
}

TEST(BulgeArc, HalfCircleHasItsCentreRadiusAndLength)
{
    const geo_arc a = halfCircle();
    geo_point c;
    geo_bulge_center(&a, &c);
    EXPECT_POINT_NEAR(c, (geo_point{0, 0}), 1e-15);
    EXPECT_DOUBLE_EQ(geo_bulge_radius(&a), 1.0);
    EXPECT_DOUBLE_EQ(geo_bulge_length(&a), GEO_PI);
}

TEST(BulgeArc, StraightRecordHasNoCentreAndNoComplement)
{
    // A bulge of 1e-13 is not zero but already counts as straight, so the straight test works with
    // a threshold.
    const geo_arc a = arc(0, 0, 1e-13, 2, 0);
    EXPECT_TRUE(geo_bulge_is_straight(&a));
    // For a straight record the radius is the marker -1, and the centre call hands back the end
    // point (2, 0). Callers have to ask whether the record is straight before using either as
    // geometry.
    EXPECT_EQ(geo_bulge_radius(&a), -1.0);
    geo_point c;
    geo_bulge_center(&a, &c);
    EXPECT_POINT_NEAR(c, (geo_point{2, 0}), 0);
    geo_arc out = {};
    EXPECT_EQ(geo_bulge_complement(&a, &out), nullptr);
    EXPECT_DOUBLE_EQ(geo_bulge_length(&a), 2.0);
}

TEST(BulgeArc, ComplementIsTheRestOfTheCircle)
{
    const geo_arc a = quarterArc();
    geo_arc c;
    ASSERT_NE(geo_bulge_complement(&a, &c), nullptr);
    // The complement keeps the direction of turn but swaps the ends: it leaves (0, 1), passes
    // (-r2, -r2) and arrives at (1, 0). Its sweep is 270 degrees, so its bulge is the reciprocal
    // of the arc's.
    EXPECT_NEAR(c.bulge, 2.414213562373095, 1e-14);
    EXPECT_POINT_NEAR(at(c, 0), (geo_point{0, 1}), 0);
    EXPECT_POINT_NEAR(at(c, 0.5), (geo_point{-r2, -r2}), 1e-15);
    EXPECT_NEAR(geo_bulge_length(&c), 3 * GEO_HALF_PI, 1e-14);
}

TEST(BulgeArc, EvaluationOverTheEdgeRangeClampsAndUsesTheComplement)
{
    const geo_arc a = quarterArc();
    geo_point out[3];
    // Parameter 1.5 is the middle of the complement. The next two calls lie outside 0 to 2 and are
    // clamped: 2.5 becomes 2, which is the start again, and -1 becomes 0.
    ASSERT_TRUE(geo_arc_eval(&a, 1.5, 0, out));
    EXPECT_POINT_NEAR(out[0], (geo_point{-r2, -r2}), 1e-15);
    ASSERT_TRUE(geo_arc_eval(&a, 2.5, 0, out));
    EXPECT_POINT_NEAR(out[0], (geo_point{1, 0}), 1e-15);
    ASSERT_TRUE(geo_arc_eval(&a, -1, 1, out));
    EXPECT_POINT_NEAR(out[0], (geo_point{1, 0}), 1e-15);
    // NaN compares false with both bounds and so cannot be clamped into the range. It has to be
    // reported as a failure.
    EXPECT_FALSE(geo_arc_eval(&a, std::numeric_limits<double>::quiet_NaN(), 0, out));
    EXPECT_FALSE(geo_arc_point_tangent(&a, std::numeric_limits<double>::quiet_NaN(), out, nullptr));
}

TEST(BulgeArc, SweepAndLengthCoverTheComplement)
{
    const geo_arc a = quarterArc();
    EXPECT_NEAR(geo_bulge_sweep(&a, 0, 2), GEO_TWO_PI, 1e-15);
    EXPECT_NEAR(geo_bulge_sweep(&a, 0, 1), GEO_HALF_PI, 1e-15);
    // Each part is halved at its own middle by symmetry: 45 degrees of the arc plus 135 of the
    // complement make the half turn.
    EXPECT_NEAR(geo_bulge_sweep(&a, 0.5, 1.5), GEO_PI, 1e-14);
    // Within the complement: the counter-clockwise angle between the two points.
    geo_point p[2];
    geo_arc_point_tangent(&a, 1.25, &p[0], nullptr);
    geo_arc_point_tangent(&a, 1.75, &p[1], nullptr);
    // The difference of two atan2 results lies between minus and plus one full turn. Adding two
    // turns makes it positive before fmod, which keeps the sign of its first argument, so the
    // result is the counter-clockwise angle.
    const double turn = std::fmod(std::atan2(p[1].y, p[1].x) - std::atan2(p[0].y, p[0].x) + 2 * GEO_TWO_PI, GEO_TWO_PI);
    EXPECT_NEAR(geo_bulge_sweep(&a, 1.25, 1.75), turn, 1e-14);
    const geo_arc h = halfCircle();
    EXPECT_NEAR(geo_arc_length(&h, 0.5, 1.5), GEO_PI, 1e-14);
    EXPECT_NEAR(geo_arc_length(&h, 0, 2), GEO_TWO_PI, 1e-14);
    EXPECT_NEAR(geo_arc_length(&h, 1.2, 1.7), geo_bulge_sweep(&h, 1.2, 1.7), 1e-14) << "radius 1";
    EXPECT_NEAR(geo_arc_length(&h, 0.7, 1.2), geo_bulge_sweep(&h, 0.7, 1.2), 1e-14);
    const geo_arc straight = arc(0, 0, 0, 1, 0);
    // A straight record has no sweep, even over a span that runs past parameter 1.
    EXPECT_EQ(geo_bulge_sweep(&straight, 0.2, 1.5), 0.0);
}

// Each order is compared with the central difference of the order below it, so an error in one
// derivative shows up against its neighbour. The arrays follow from that: d holds orders 0 to 4,
// while lo and hi need only 0 to 3.
TEST(BulgeArc, DerivativesOfEveryOrderMatchDifferences)
{
    const geo_arc a = arc(0.3, -1, -0.7, 2, 1.5);
    geo_point d[5];
    ASSERT_TRUE(geo_bulge_eval(&a, 0.4, 4, d));
    const double h = 1e-5;
    geo_point lo[4], hi[4];
    geo_bulge_eval(&a, 0.4 - h, 3, lo);
    geo_bulge_eval(&a, 0.4 + h, 3, hi);
    for (int order = 1; order <= 4; ++order) {
        const geo_point numeric = {(hi[order - 1].x - lo[order - 1].x) / (2 * h), (hi[order - 1].y - lo[order - 1].y) / (2 * h)};
        // The tolerance grows with the size of the derivative, since higher orders of a rational
        // curve can be large and the difference quotient loses digits in proportion.
        EXPECT_POINT_NEAR(d[order], numeric, 1e-4 * (1 + std::fabs(numeric.x) + std::fabs(numeric.y))) << order;
    }
    geo_point pd[2];
    geo_bulge_point_deriv(&a, 0.4, &pd[0], &pd[1]);
    EXPECT_POINT_NEAR(pd[1], d[1], 1e-12);
    // Large enough for the point and one order more than the limit, so the refused request would
    // still fit if it were carried out.
    geo_point many[GEO_MAX_DERIVATIVES + 2];
    EXPECT_FALSE(geo_bulge_eval(&a, 0.4, GEO_MAX_DERIVATIVES + 1, many)) << "the derivative count is bounded";
}

TEST(BulgeArc, SubArcMatchesTheArcBetweenItsParameters)
{
    const geo_arc a = arc(1, 2, 0.8, -3, 0);
    geo_arc sub;
    // The piece has a parameter of its own from 0 to 1, whose ends must fall on 0.2 and 0.7 of the
    // parent. Equal centres then show that it follows the same circle and not merely the same end
    // points.
    geo_bulge_sub_arc(&a, 0.2, 0.7, &sub);
    EXPECT_POINT_NEAR(at(sub, 0), at(a, 0.2), 1e-14);
    EXPECT_POINT_NEAR(at(sub, 1), at(a, 0.7), 1e-14);
    geo_point c1, c2;
    geo_bulge_center(&a, &c1);
    geo_bulge_center(&sub, &c2);
    EXPECT_POINT_NEAR(c1, c2, 1e-13);
    EXPECT_NEAR(geo_bulge_sub_bulge(0.8, 0, 1), 0.8, 1e-16);
    geo_arc self = a;
    // Input and output may be the same record. The zero tolerance demands exactly the result of
    // the separate call, which would fail if an end point were overwritten before its last use.
    geo_bulge_sub_arc(&self, 0.2, 0.7, &self);
    EXPECT_NEAR(self.bulge, sub.bulge, 0);
}

TEST(BulgeArc, ThreePointsGiveTheBulgeOfTheArcThroughThem)
{
    const geo_point s = {1, 0}, e = {-1, 0}, top = {0, 1}, bottom = {0, -1}, on = {0.3, 0}, same = {1, 0};
    geo_arc out;
    geo_bulge_from_3pt(&s, &top, &e, &out);
    EXPECT_DOUBLE_EQ(out.bulge, 1);
    geo_bulge_from_3pt(&s, &bottom, &e, &out);
    EXPECT_DOUBLE_EQ(out.bulge, -1);
    // A middle point on the chord gives a straight record with bulge 0, not a failure.
    geo_bulge_from_3pt(&s, &on, &e, &out);
    EXPECT_EQ(out.bulge, 0);
    // Start and end together give no arc of one bulge: the record stays straight and finite.
    geo_bulge_from_3pt(&s, &top, &same, &out);
    EXPECT_EQ(out.bulge, 0);
}

// Start, end and centre leave two ways round the circle, and the sign of the direction picks one.
// From (1, 0) to (0, 1) that is 90 degrees counter-clockwise, bulge 0.414, or 270 clockwise, bulge
// -2.414.
TEST(BulgeArc, FromCentreChoosesTheSideByDirectionAndKeepsTheStartTangentForUnequalRadii)
{
    const geo_point s = {1, 0}, e = {-1, 0}, c = {0, 0};
    geo_arc out;
    ASSERT_NE(geo_bulge_from_center(&s, &e, &c, 1, &out), nullptr);
    EXPECT_POINT_NEAR(at(out, 0.5), (geo_point{0, 1}), 1e-15);
    ASSERT_NE(geo_bulge_from_center(&s, &e, &c, -1, &out), nullptr);
    EXPECT_POINT_NEAR(at(out, 0.5), (geo_point{0, -1}), 1e-15);
    const geo_point quarterEnd = {0, 1};
    ASSERT_NE(geo_bulge_from_center(&s, &quarterEnd, &c, 1, &out), nullptr);
    EXPECT_NEAR(out.bulge, quarter, 1e-15);
    ASSERT_NE(geo_bulge_from_center(&s, &quarterEnd, &c, -1, &out), nullptr);
    EXPECT_NEAR(out.bulge, -1 / quarter, 1e-13) << "the long way round clockwise";
    // This end lies 1.001 from the centre while the start lies 1 from it, so no circle about that
    // centre passes through both. The result keeps both end points and the tangent square to the
    // start radius, and gives up the exact centre.
    const geo_point far = {0, 1.001};
    ASSERT_NE(geo_bulge_from_center(&s, &far, &c, 1, &out), nullptr);
    geo_point start, tangent;
    geo_bulge_start_dir(&out, &tangent);
    geo_bulge_get(&out, &start, nullptr, nullptr);
    EXPECT_POINT_NEAR(start, s, 0);
    EXPECT_NEAR(tangent.x / std::hypot(tangent.x, tangent.y), 0, 1e-12) << "leaves upwards";
    EXPECT_POINT_NEAR(at(out, 1), far, 1e-15);
    // The centre as start has no tangent.
    EXPECT_EQ(geo_bulge_from_center(&c, &far, &c, 1, &out), nullptr);
}

TEST(BulgeArc, StartTangentConstructionFailsWithoutAChordOrTangentOrForAFullTurn)
{
    const geo_point p0 = {0, 0}, p1 = {2, 0}, up = {0, 1}, none = {0, 0}, back = {-1, 0};
    geo_arc out;
    ASSERT_NE(geo_bulge_from_start_tangent(&p0, &up, &p1, &out), nullptr);
    EXPECT_NEAR(out.bulge, -1, 1e-15) << "leaving upwards to the right is a clockwise half circle";
    EXPECT_EQ(geo_bulge_from_start_tangent(&p0, &up, &p0, &out), nullptr);
    EXPECT_EQ(geo_bulge_from_start_tangent(&p0, &none, &p1, &out), nullptr);
    // A tangent pointing straight away from the end would need a full turn, for which the bulge
    // tan(90 degrees) has no finite value.
    EXPECT_EQ(geo_bulge_from_start_tangent(&p0, &back, &p1, &out), nullptr);
}

// The arc is centred on the corner and joins the right-hand sides of the incoming and outgoing
// directions. Travelling along (1, 0), the right side is (0, -1); after the U-turn it is (0, 1). A
// turn of 180 degrees could go either way, so the choice of bulge +1 is pinned here.
TEST(BulgeArc, CornerArcOfAUTurnIsTheCounterClockwiseHalfCircle)
{
    const geo_point v = {0, 0}, in = {1, 0}, out = {-1, 0}, left = {0, 1}, right = {0, -1};
    geo_arc a;
    geo_bulge_corner_arc(&v, 1, &in, &out, &a);
    EXPECT_DOUBLE_EQ(a.bulge, 1);
    EXPECT_POINT_NEAR(at(a, 0), (geo_point{0, -1}), 1e-15);
    EXPECT_POINT_NEAR(at(a, 1), (geo_point{0, 1}), 1e-15);
    geo_bulge_corner_arc(&v, 1, &in, &left, &a);
    EXPECT_NEAR(a.bulge, quarter, 1e-15);
    geo_bulge_corner_arc(&v, 1, &in, &right, &a);
    EXPECT_NEAR(a.bulge, -quarter, 1e-15);
}

TEST(BulgeArc, OffsetKeepsTheCentreAndChangesTheRadiusByTheDistance)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-50, 50), bulge(-3, 3), distance(-2, 2);
    for (int i = 0; i < 200; ++i) {
        const geo_arc a = arc(coordinate(random), coordinate(random), bulge(random), coordinate(random), coordinate(random));
        if (geo_bulge_is_straight(&a))
            continue;
        const double d = distance(random);
        geo_arc o;
        const bool ok = geo_bulge_offset(&a, d, &o);
        // A positive distance moves to the right of the direction of travel. That is outward for a
        // counter-clockwise arc, whose radius grows, and inward for a clockwise one, whose radius
        // shrinks.
        const double expected = geo_bulge_radius(&a) + (a.bulge > 0 ? d : -d);
        // The offset must succeed exactly when the new radius stays above a tiny fraction of the
        // old one. Both outcomes are checked, so a refusal in the valid range fails as well.
        ASSERT_EQ(ok, expected > 2e-12 * geo_bulge_radius(&a)) << i;
        if (!ok)
            continue;
        geo_point c1, c2;
        geo_bulge_center(&a, &c1);
        geo_bulge_center(&o, &c2);
        EXPECT_POINT_NEAR(c2, c1, 1e-9);
        EXPECT_NEAR(geo_bulge_radius(&o), expected, 1e-9);
        // Concentric arcs between the same two rays have the same sweep, so the bulge is carried
        // over exactly, with no tolerance.
        EXPECT_EQ(o.bulge, a.bulge);
    }
}

TEST(ArcRecord, OffsetCollapsingOntoTheCentreBecomesAPoint)
{
    const geo_arc a = quarterArc();
    geo_arc o;
    ASSERT_TRUE(geo_arc_offset(&a, 0.5, &o));
    EXPECT_NEAR(geo_arc_radius(&o), 1.5, 1e-15);
    // The same collapse is treated differently by the two layers: the bulge function refuses a
    // radius of 0, while the arc function succeeds and marks the record as a point. Such a point
    // has radius 0, direction 0 and no curvature.
    EXPECT_FALSE(geo_bulge_offset(&a, -1, &o));
    ASSERT_TRUE(geo_arc_offset(&a, -1, &o));
    EXPECT_TRUE(geo_arc_is_degenerate(&o));
    EXPECT_EQ(geo_arc_radius(&o), 0.0);
    EXPECT_EQ(geo_arc_direction(&o), 0);
    double k;
    EXPECT_FALSE(geo_arc_curvature(&o, &k));
}

TEST(ArcRecord, APointGrowsIntoACircleOnlyOutward)
{
    geo_arc point = halfCircle();
    // The flag overrides the shape but the end points and bulge stay, and they still supply the
    // centre. Growing by 2 therefore gives radius 2 about (0, 0), not 1 + 2.
    point.degenerate = 1;
    geo_arc o;
    ASSERT_TRUE(geo_arc_offset(&point, 2, &o));
    EXPECT_FALSE(geo_arc_is_degenerate(&o));
    EXPECT_NEAR(geo_arc_radius(&o), 2, 1e-15);
    geo_point c;
    geo_arc_center(&o, &c);
    EXPECT_POINT_NEAR(c, (geo_point{0, 0}), 1e-15);
    EXPECT_FALSE(geo_arc_offset(&point, -2, &o));
    EXPECT_FALSE(geo_arc_offset(&point, std::numeric_limits<double>::infinity(), &o));
    geo_point out[3];
    ASSERT_TRUE(geo_arc_eval(&point, 0.3, 2, out));
    EXPECT_POINT_NEAR(out[0], (geo_point{0, 0}), 1e-15);
    // A point does not move with its parameter, so its derivative is exactly zero.
    EXPECT_POINT_NEAR(out[1], (geo_point{0, 0}), 0);
}

TEST(ArcRecord, StraightRecordOffsetsLikeItsSegment)
{
    const geo_arc straight = arc(0, 0, 0, 4, 0);
    geo_arc o;
    ASSERT_TRUE(geo_arc_offset(&straight, 1, &o));
    EXPECT_FALSE(geo_arc_is_degenerate(&o));
    // Travelling along +x, the right side is -y. A distance of 1 thus moves the segment to y = -1,
    // the same side to which a counter-clockwise arc grows.
    EXPECT_POINT_NEAR(at(o, 0), (geo_point{0, -1}), 1e-15);
    EXPECT_POINT_NEAR(at(o, 1), (geo_point{4, -1}), 1e-15);
}

TEST(BulgeProjection, ClosestFindsTheRadialFootOrFails)
{
    const geo_arc h = halfCircle();
    double t;
    geo_point foot;
    const geo_point above = {0, 2}, right = {2, 0}, centre = {0, 0}, below = {0, -2};
    ASSERT_TRUE(geo_bulge_closest(&h, &above, &t, &foot));
    EXPECT_NEAR(t, 0.5, 1e-15);
    EXPECT_POINT_NEAR(foot, (geo_point{0, 1}), 1e-15);
    ASSERT_TRUE(geo_bulge_closest(&h, &right, &t, &foot));
    EXPECT_NEAR(t, 0, 1e-15);
    // All points of the arc are equally far from the centre, so there is no single foot. Failure
    // leaves the parameter at 0.5, a value callers can still evaluate.
    EXPECT_FALSE(geo_bulge_closest(&h, &centre, &t, &foot));
    EXPECT_EQ(t, 0.5);
    // The radial foot (0, -1) lies on the other half of the circle, so the bulge function fails.
    // The search over 0 to 2 below finds that same foot at 1.5, the middle of the complement.
    EXPECT_FALSE(geo_bulge_closest(&h, &below, &t, &foot));
    EXPECT_EQ(t, 0.5);
    ASSERT_TRUE(geo_arc_param_of_point(&h, 0, 2, &below, &t, &foot));
    EXPECT_NEAR(t, 1.5, 1e-15);
    EXPECT_POINT_NEAR(foot, (geo_point{0, -1}), 1e-15);
    const geo_point nan = {std::numeric_limits<double>::quiet_NaN(), 0};
    EXPECT_FALSE(geo_bulge_closest(&h, &nan, &t, &foot));
}

TEST(BulgeProjection, ClosestStaysExactForPointsNearTheFarEndOfTheChord)
{
    const geo_arc h = arc(3, 0, 1, 1, 0); // the upper half of the circle of radius 1 about (2, 0)
    const geo_point p = {1, 1e-6};
    double t;
    geo_point foot;
    ASSERT_TRUE(geo_bulge_closest(&h, &p, &t, &foot));
    // Seen from the centre (2, 0), the point lies at (-1, 1e-6). Dividing by its length and adding
    // the centre back gives the foot (2 - scale, 1e-6 * scale). The tolerance of 1e-15 on a y of
    // 1e-6 leaves no room for digits cancelled near the arc's end.
    const double scale = 1 / std::hypot(1.0, 1e-6); // the radial foot on the circle
    EXPECT_NEAR(foot.y, 1e-6 * scale, 1e-15);
    EXPECT_NEAR(foot.x, 2 - scale, 1e-15);
}

TEST(BulgeProjection, NearPointIsAnL1Test)
{
    const geo_arc h = halfCircle();
    // The distance is 0.9, but the sum of the x and y differences is 2 * 0.9 * 0.7071 = 1.273. A
    // limit of 1 therefore rejects the point and 1.3 accepts it, while the distance reported
    // remains the ordinary 0.9.
    const double d = 0.9 * r2; // the foot lies 0.9 away along a diagonal
    const geo_point p = {r2 + d, r2 + d};
    double t, dist;
    EXPECT_FALSE(geo_bulge_near_point(&h, &p, 1, &t, &dist));
    ASSERT_TRUE(geo_bulge_near_point(&h, &p, 1.3, &t, &dist));
    EXPECT_NEAR(dist, 0.9, 1e-12);
}

TEST(BulgeProjection, BoxesOfSpansAndOfTheWholeCircle)
{
    const geo_arc a = quarterArc();
    geo_bbox box;
    geo_arc_bbox(&a, 0, 1, &box);
    EXPECT_NEAR(box.xmin, 0, 1e-15);
    EXPECT_NEAR(box.xmax, 1, 1e-15);
    EXPECT_NEAR(box.ymax, 1, 1e-15);
    geo_arc_bbox(&a, 0, 0.5, &box);
    EXPECT_NEAR(box.xmin, r2, 1e-15);
    EXPECT_NEAR(box.ymax, r2, 1e-15);
    geo_arc_bbox(&a, 0, 1.5, &box);
    EXPECT_NEAR(box.xmin, -1, 1e-15);
    // The span ends at (-0.707, -0.707) and never gets down to y = -1. A span reaching into the
    // complement is given the box of the whole circle, which contains the arc but is not tight.
    EXPECT_NEAR(box.ymin, -1, 1e-15);
    const geo_arc h = halfCircle();
    geo_arc_bbox(&h, 0, 1, &box);
    EXPECT_NEAR(box.ymax, 1, 1e-15) << "the top of the half circle";
    EXPECT_NEAR(box.ymin, 0, 1e-15);
}

TEST(BulgeProjection, BoxContainsSampledPointsOfRandomArcs)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-10, 10), bulge(-4, 4), param(0, 1);
    for (int i = 0; i < 200; ++i) {
        const geo_arc a = arc(coordinate(random), coordinate(random), bulge(random), coordinate(random), coordinate(random));
        double from = param(random), to = param(random);
        // The box call is given its span in ascending order.
        if (from > to)
            std::swap(from, to);
        geo_bbox box;
        geo_bulge_bbox(&a, from, to, &box);
        for (int k = 0; k <= 20; ++k) {
            const geo_point p = at(a, from + (to - from) * k / 20);
            EXPECT_TRUE(p.x >= box.xmin - 1e-9 && p.x <= box.xmax + 1e-9 && p.y >= box.ymin - 1e-9 && p.y <= box.ymax + 1e-9)
                << i << " at " << k;
        }
    }
}

// The box of a whole record, asked of the arc, is bit for bit the box of its bulge over 0..1.
TEST(BulgeProjection, AWholeArcsBoxIsItsBulgesBoxBitForBit)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-10, 10), bulge(-4, 4);
    for (int i = 0; i < 200; ++i) {
        // Every tenth record is made exactly straight, since a random bulge would practically
        // never be 0 and that branch would go untested.
        const geo_arc a = arc(coordinate(random), coordinate(random), i % 10 ? bulge(random) : 0.0,
                              coordinate(random), coordinate(random));
        geo_bbox whole, span;
        geo_arc_bbox(&a, 0, 1, &whole);
        geo_bulge_bbox(&a, 0, 1, &span);
        // Comparing bytes is stricter than comparing doubles: it also tells 0.0 from -0.0.
        EXPECT_EQ(std::memcmp(&whole, &span, sizeof whole), 0) << i;
    }
}

void expectWholeBoxIsBulgeBox(const geo_arc& a, const std::string& what)
{
    geo_bbox whole, span;
    geo_arc_bbox(&a, 0, 1, &whole);
    geo_bulge_bbox(&a, 0, 1, &span);
    EXPECT_EQ(std::memcmp(&whole, &span, sizeof whole), 0) << what;
}

// Arcs whose chord lies at the edge of reaching an extreme along its axis: an arc of sweep h
// reaches it when its chord is tilted off the axis by less than h / 2. Around that edge, the
// whole record's box still agrees with its bulge's to the bit, for small turns and for those
// past where every arc reaches one, chords long, short and too short for their squares to keep
// their digits, near the origin and far from it.
TEST(BulgeProjection, AWholeArcsBoxIsItsBulgesBoxAtTheEdgeOfEachExtreme)
{
    const double halfBulgeLimit = std::sqrt(0.5);
    for (const double axis : {0.0, GEO_PI / 2, GEO_PI, 3 * GEO_PI / 2})
        for (const double b : {1e-12, 1e-6, 0.01, 0.2, quarter, std::nextafter(halfBulgeLimit, 0.0), halfBulgeLimit,
                               std::nextafter(halfBulgeLimit, 1.0), 1.0, 1.5, 1 / quarter, 4.0})
            for (const double bulge : {b, -b})
                for (const double edge : {0.0, 0.5, 1 - 1e-9, 1 - 1e-15, 1.0, 1 + 1e-15, 1 + 1e-9, 2.0})
                    for (const double side : {1.0, -1.0})
                        for (const geo_point start : {geo_point{0, 0}, geo_point{0.3, -0.2}, geo_point{1e6, -1e6}})
                            for (const double chord : {1.0, 1e-7, 1e-160}) {
                                // Half the sweep is 2 * atan(bulge), so edge is the tilt as a
                                // fraction of the limit. For a quarter turn the limit is 45
                                // degrees: edge 1 puts the extreme right at an end of the arc, as
                                // on the arc from (1, 0) to (0, 1).
                                const double tilt = axis + side * edge * 2 * std::atan(std::fabs(bulge));
                                // Away from the origin, adding a chord of 1e-160 changes nothing,
                                // so start and end coincide. These combinations also cover records
                                // without a chord.
                                const geo_arc a = arc(start.x, start.y, bulge, start.x + chord * std::cos(tilt),
                                                      start.y + chord * std::sin(tilt));
                                expectWholeBoxIsBulgeBox(a, "axis " + std::to_string(axis) + " bulge " +
                                                                std::to_string(bulge) + " tilt " + std::to_string(tilt));
                            }
}

// Chords whose squares come near the ends of the normal range of doubles.
TEST(BulgeProjection, AWholeArcsBoxIsItsBulgesBoxForChordsOfExtremeLength)
{
    // The list goes well past both ends: 1e-300 squared underflows to zero and 1e300 squared
    // overflows to infinity, while 1e154 squared, 1e308, still just fits.
    for (const double chord : {1e-146, 1e-145, 1e-144, 3e-139, 1e153, 1e154, 1e-300, 1e300})
        for (const double bulge : {0.01, -0.2})
            for (const double angle : {0.3, 1.2, 2.9, -0.7}) {
                const geo_arc a = arc(0, 0, bulge, chord * std::cos(angle), chord * std::sin(angle));
                expectWholeBoxIsBulgeBox(a, "chord " + std::to_string(chord) + " bulge " + std::to_string(bulge));
            }
}

TEST(BulgeProjection, AxisExtremaOfAHalfCircle)
{
    const geo_arc h = halfCircle();
    geo_list* list = geo_list_new();
    // The fourth argument selects the axis, 1 for y and 0 for x, and the return value counts the
    // extremes. Only the top is reported for y: the ends have the lowest y, but the circle does
    // not turn there.
    ASSERT_EQ(geo_arc_axis_extrema(&h, 0, 1, 1, list), 1);
    const auto* e = static_cast<geo_extremum*>(geo_list_first_data(list));
    EXPECT_NEAR(e->t, 0.5, 1e-15);
    EXPECT_NEAR(e->value, 1, 1e-15);
    EXPECT_EQ(e->kind, 1);
    // The list holds separately allocated extremes, so they are freed together with it before the
    // variable is reused.
    geo_list_delete_with(list, geo_free_data);
    list = geo_list_new();
    // Along x the circle turns exactly at the two ends of the half circle, and extremes at the
    // ends of the span count. The first is the maximum, kind 1, and the last the minimum, kind -1.
    ASSERT_EQ(geo_arc_axis_extrema(&h, 0, 1, 0, list), 2);
    e = static_cast<geo_extremum*>(geo_list_first_data(list));
    EXPECT_NEAR(e->t, 0, 1e-15);
    EXPECT_EQ(e->kind, 1);
    e = static_cast<geo_extremum*>(geo_list_last_data(list));
    EXPECT_NEAR(e->t, 1, 1e-15);
    EXPECT_NEAR(e->value, -1, 1e-15);
    EXPECT_EQ(e->kind, -1);
    geo_list_delete_with(list, geo_free_data);
}

TEST(BulgeProjection, BezierPiecesCountAndLieOnTheCircle)
{
    // Room for nine control points of three numbers each: x and y multiplied by the weight, then
    // the weight. Pieces are quadratic and share their joints, so n pieces take 2n + 1 points: 3,
    // 5 and 9 stand for one, two and four pieces.
    double out[27];
    const geo_arc q = quarterArc(), h = halfCircle();
    EXPECT_EQ(geo_arc_bezier_points(&q, false, out), 3);
    EXPECT_EQ(geo_arc_bezier_points(&h, false, out), 5);
    ASSERT_EQ(geo_arc_bezier_points(&q, true, out), 9);
    // The two pieces of the complement share the arc's end and return to its start.
    EXPECT_NEAR(out[12] / out[14], 0, 1e-15);
    EXPECT_NEAR(out[13] / out[14], 1, 1e-15);
    EXPECT_NEAR(out[24] / out[26], 1, 1e-15);
    EXPECT_NEAR(out[25] / out[26], 0, 1e-15);
    const double a[3] = {2, 4, 2}, b[3] = {1, 2, 1};
    // Homogeneous points are equal when they are multiples of each other: both triples stand for
    // (1, 2).
    EXPECT_TRUE(geo_hpoint_equal(a, b));
}

// Arcs from a centre against the bulge tan(sweep / 4) of the sweep measured with atan2.
struct CentreCase {
    const char* name;
    geo_point centre, start;
    double sweep; // signed, counter-clockwise positive
};

TEST(BulgeArc, FromCentreGivesTheBulgeOfTheSweepOnEitherSideOfAHalfTurn)
{
    const CentreCase cases[] = {
        {"quarter_ccw", {0, 0}, {1, 0}, GEO_HALF_PI},
        {"three_quarters_cw", {0, 0}, {1, 0}, -3 * GEO_HALF_PI},
        {"half_ccw", {0, 0}, {1, 0}, GEO_PI},
        {"half_cw", {0, 0}, {0, 1}, -GEO_PI},
        {"just_short_of_a_half_turn", {2, -3}, {5, 1}, GEO_PI - 1e-9},
        {"just_past_a_half_turn", {2, -3}, {5, 1}, GEO_PI + 1e-9},
        {"tiny_sweep", {1e3, 1e3}, {2e3, 1e3}, 1e-6},
        {"nearly_a_full_turn_cw", {-4, 7}, {-4, 9}, -GEO_TWO_PI + 0.05},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.name);
        const geo_point a = {c.start.x - c.centre.x, c.start.y - c.centre.y};
        const double r = std::hypot(a.x, a.y), angle = std::atan2(a.y, a.x) + c.sweep;
        const geo_point end = {c.centre.x + r * std::cos(angle), c.centre.y + r * std::sin(angle)};
        geo_arc out;
        ASSERT_NE(geo_bulge_from_center(&c.start, &end, &c.centre, c.sweep > 0 ? 1 : -1, &out), nullptr);
        // The sweep of the end point as placed, which rounding moves from the one asked for.
        const geo_point b = {end.x - c.centre.x, end.y - c.centre.y};
        // atan2 of the cross and dot products gives the short way round, between minus and plus a
        // half turn. The steps below add or take off a full turn when its sign disagrees with the
        // direction: for three quarters clockwise it gives +90 degrees, which becomes -270, and
        // the expected bulge is tan(-67.5 degrees) = -2.414.
        double placed = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
        if (c.sweep > 0 && placed <= 0)
            placed += GEO_TWO_PI;
        if (c.sweep < 0 && placed >= 0)
            placed -= GEO_TWO_PI;
        const double expected = std::tan(placed / 4);
        // The tolerance turns relative once the bulge exceeds 1. The nearly full turn has a bulge
        // of about -80, where a tiny change in angle moves the tangent a great deal.
        EXPECT_NEAR(out.bulge, expected, 1e-12 * std::max(1.0, std::fabs(expected)));
        // The rational form loses digits at its middle as the bulge grows.
        const geo_point middle = at(out, 0.5);
        EXPECT_NEAR(std::hypot(middle.x - c.centre.x, middle.y - c.centre.y), r, 1e-12 * r * (1 + out.bulge * out.bulge));
    }
}

// Boxes against the extremes of densely sampled points: a box that misses part of its arc, or
// reaches past it, shows.
struct BoxCase {
    const char* name;
    geo_arc arc;
    double from, to;
};

// The nearly straight cases are the delicate ones. A chord of length 1 with bulge 1e-7 belongs to
// a circle of radius 2.5e6 and bows out by only 5e-8, yet the box has to include that bow.
TEST(BulgeProjection, BoxesReachExactlyAsFarAsTheirArcs)
{
    const BoxCase cases[] = {
        {"quarter_first_quadrant", arc(1, 0, quarter, 0, 1), 0, 1},
        {"quarter_second_quadrant", arc(0, 1, quarter, -1, 0), 0, 1},
        {"quarter_clockwise", arc(0, -1, -quarter, -1, 0), 0, 1},
        {"three_quarters", arc(1, 0, 1 / quarter, 0, -1), 0, 1},
        {"three_quarters_clockwise", arc(1, 0, -1 / quarter, 0, 1), 0, 1},
        {"half_on_a_vertical_chord", arc(0, -1, 1, 0, 1), 0, 1},
        {"nearly_straight_upwards", arc(5, 0, 1e-7, 5, 1), 0, 1},
        {"nearly_straight_and_tilted", arc(5, 0, 1e-7, 5 + 1e-8, 1), 0, 1},
        {"small_and_far_out", arc(1e4, 1e4, 0.3, 1e4 + 1e-3, 1e4 + 2e-3), 0, 1},
        {"span_of_three_quarters", arc(1, 0, 1 / quarter, 0, -1), 0.2, 0.7},
        {"span_at_the_end_of_a_half_circle", arc(1, 0, 1, -1, 0), 0.9, 1},
        {"straight", arc(0, 0, 0, 2, 1), 0, 1},
    };
    constexpr int samples = 4000;
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        geo_bbox box;
        geo_bulge_bbox(&c.arc, c.from, c.to, &box);
        const double inf = std::numeric_limits<double>::infinity();
        // Starting inside out at infinity lets the first sample set all four sides.
        geo_bbox sampled = {inf, inf, -inf, -inf};
        for (int k = 0; k <= samples; ++k) {
            const geo_point p = at(c.arc, c.from + (c.to - c.from) * k / samples);
            sampled = {std::min(sampled.xmin, p.x), std::min(sampled.ymin, p.y), std::max(sampled.xmax, p.x),
                       std::max(sampled.ymax, p.y)};
        }
        // Samples fall short of an extreme by at most r (1 - cos(step / 2)), and the parameter
        // runs up to a few times faster than the angle.
        const double r = geo_bulge_is_straight(&c.arc) ? 0 : geo_bulge_radius(&c.arc);
        const double step = geo_bulge_sweep(&c.arc, c.from, c.to) / samples;
        // 1 - cos(x / 2) is close to x * x / 8, and the 16 is a speed factor of 4, squared. For
        // the quarter of the unit circle the step is 3.93e-4 and the allowance about 3.1e-7. The
        // added 1e-12 covers rounding when the arc is straight or nearly so.
        const double shortfall = 16 * r * step * step / 8 + 1e-12;
        // Scales with the coordinates, because doubles near 1e4 are spaced far more widely than
        // those near 1.
        const double rounding = 1e-15 * (std::fabs(c.arc.x0) + std::fabs(c.arc.y0) + 1);
        // The first four checks demand that the box contains the samples up to rounding. The last
        // four demand that it reaches no further than the sampling can have missed, so an
        // oversized box fails too.
        EXPECT_LE(box.xmin, sampled.xmin + rounding);
        EXPECT_LE(box.ymin, sampled.ymin + rounding);
        EXPECT_GE(box.xmax, sampled.xmax - rounding);
        EXPECT_GE(box.ymax, sampled.ymax - rounding);
        EXPECT_GE(box.xmin, sampled.xmin - shortfall);
        EXPECT_GE(box.ymin, sampled.ymin - shortfall);
        EXPECT_LE(box.xmax, sampled.xmax + shortfall);
        EXPECT_LE(box.ymax, sampled.ymax + shortfall);
    }
}

} // namespace
