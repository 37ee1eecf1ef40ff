/*
 * Checks how line and arc records cross, touch and overlap, through functions that fill parallel
 * arrays and return how many entries count. Zero means no meeting, and -1 from the crossing
 * functions means that both inputs lie on the same line or circle. Crossings are counted on the
 * whole line or circle, while the overlap functions work on given parameter ranges. On an arc
 * record, 0 to 1 runs along the arc itself and 1 to 2 along the rest of its circle. Hand-worked
 * cases pin down orders, flags and tolerances; seeded random cases then compare nearly straight
 * arcs with distances worked out in long double.
 */
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/LineArcIntersection.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/GeometryExpect.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace {

// A bulge is the tangent of a quarter of the swept angle: a quarter circle sweeps pi / 2, which
// gives tan(pi / 8), about 0.414, and a half circle gives tan(pi / 4) = 1.
const double quarterBulge = std::tan(GEO_PI / 8);

// Four-slot result arrays.
struct Slots {
    // Index i describes one hit across all five arrays, with t1 on the first curve and t2 on the
    // second. Tests reuse one Slots for several calls, so entries at or past the latest count may
    // be left from an earlier call.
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
    // The first two meet at (1, 1), halfway along both. The collinear line starts at (5, 5), well
    // past the end of a, and still gives -1, because spans play no part here.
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
    // Over a length of 1 the second line rises by 5e-12 or by 2e-11, which brackets the tolerance.
    // The outside one reaches y = 0 near x = -5e10, far from both spans, and that still counts as
    // a crossing.
    const geo_line within = {0, 1, 1, 1 + 5e-12}, outside = {0, 1, 1, 1 + 2e-11};
    EXPECT_EQ(geo_line_line_cross(&a, &within, s.t1, s.t2, s.points, s.orders, s.flags), 0);
    EXPECT_EQ(geo_line_line_cross(&a, &outside, s.t1, s.t2, s.points, s.orders, s.flags), 1);
}

TEST(LineLineCross, AZeroLengthLineIsCollinearOnlyWhenItLiesOnTheOther)
{
    Slots s;
    // A zero-length line has no direction, so only its place can decide: (2, 0) lies on a, (2, 1)
    // is one unit off it. A point set against itself counts as collinear.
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
    // The line passes 1e-13 above the top of the circle and strictly misses it, yet must give a
    // single hit of order 2.
    const geo_line tangent = {-2, 1 + 1e-13, 2, 1 + 1e-13};
    ASSERT_EQ(geo_line_arc_intersect(&tangent, &c, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_EQ(s.orders[0], 2);
    EXPECT_EQ(s.flags[0], 0);
    EXPECT_POINT_NEAR(s.points[0], (geo_point{0, 1}), 1e-12);
    // The bound is much looser than the one for the point: near a tangency the position along the
    // circle shifts with the square root of the gap.
    EXPECT_NEAR(s.t2[0], 0.5, 1e-6);
    // Now 1e-12 below the top, the line cuts half a chord of sqrt(2 * 1e-12), about 1.4e-6, to
    // each side. The two hits stay apart but both carry the flag.
    const geo_line cutter = {-2, 1 - 1e-12, 2, 1 - 1e-12};
    ASSERT_EQ(geo_line_arc_intersect(&cutter, &c, s.t1, s.t2, s.points, s.orders, s.flags), 2);
    EXPECT_EQ(s.orders[0], 1);
    EXPECT_EQ(s.flags[0], 1);
    EXPECT_EQ(s.flags[1], 1);
    EXPECT_GT(s.t1[0], s.t1[1]) << "the hit farther along the line comes first";
    // At y = 0.5 the half chord is about 0.87, so the hits are well separated and unflagged.
    const geo_line clear = {-2, 0.5, 2, 0.5};
    ASSERT_EQ(geo_line_arc_intersect(&clear, &c, s.t1, s.t2, s.points, s.orders, s.flags), 2);
    EXPECT_EQ(s.flags[0], 0);
    const geo_line miss = {-2, 1.1, 2, 1.1};
    EXPECT_EQ(geo_line_arc_intersect(&miss, &c, s.t1, s.t2, s.points, s.orders, s.flags), 0);
}

TEST(LineArc, StraightArcRecordOnTheLineGivesTheEndsOfItsChord)
{
    Slots s;
    // Bulge 0 turns the record into the segment from (1, 0) to (3, 0). On a line of length 4 its
    // ends sit at 1/4 and 3/4, and order -2 marks them as ends of a common stretch, not as
    // crossings.
    const geo_arc straight = {1, 0, 0, 3, 0, 0};
    const geo_line line = {0, 0, 4, 0};
    ASSERT_EQ(geo_line_arc_intersect(&line, &straight, s.t1, s.t2, s.points, s.orders, s.flags), 2);
    EXPECT_EQ(s.orders[0], -2);
    EXPECT_DOUBLE_EQ(s.t2[0], 0);
    EXPECT_DOUBLE_EQ(s.t1[0], 0.25);
    EXPECT_DOUBLE_EQ(s.t2[1], 1);
    EXPECT_DOUBLE_EQ(s.t1[1], 0.75);
    // This line cuts the segment at (2, 0), the middle of its chord.
    const geo_line across = {2, -1, 2, 1};
    ASSERT_EQ(geo_line_arc_intersect(&across, &straight, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_DOUBLE_EQ(s.t2[0], 0.5);
}

TEST(LineArc, PointsMeetWhereTheyLieOnTheOther)
{
    Slots s;
    const geo_arc c = circleArc(0, 0, 1);
    // Both lines have zero length and act as points. (0, -1) is the bottom of the circle, hence
    // 1.5, while (0, 0.5) lies inside and touches nothing.
    const geo_line onCircle = {0, -1, 0, -1}, inside = {0, 0.5, 0, 0.5};
    ASSERT_EQ(geo_line_arc_intersect(&onCircle, &c, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_NEAR(s.t2[0], 1.5, 1e-15);
    EXPECT_EQ(geo_line_arc_intersect(&inside, &c, s.t1, s.t2, s.points, s.orders, s.flags), 0);
    geo_arc point = c;
    point.degenerate = 1; // stands for its centre (0, 0)
    // The first line passes the centre at its midpoint. The second runs about 0.71 away from it
    // but would cut the unit circle at (-1, 0) and (0, 1), so its zero hits show that the radius
    // no longer counts.
    const geo_line through = {-1, -1, 1, 1}, beside = {-1, 0, 1, 2};
    ASSERT_EQ(geo_line_arc_intersect(&through, &point, s.t1, s.t2, s.points, s.orders, s.flags), 1);
    EXPECT_DOUBLE_EQ(s.t1[0], 0.5);
    EXPECT_EQ(geo_line_arc_intersect(&beside, &point, s.t1, s.t2, s.points, s.orders, s.flags), 0);
}

TEST(ArcArc, ConcentricCirclesAreOneCircleOrApart)
{
    Slots s;
    // The second record is the left half of the same unit circle, from (0, 1) to (0, -1).
    // Different ends do not matter: the full circles coincide, so the answer is -1.
    const geo_arc a = circleArc(0, 0, 1), same = {0, 1, 1, 0, -1, 0}, bigger = circleArc(0, 0, 2);
    EXPECT_EQ(geo_arc_arc_intersect(&a, &same, s.t1, s.t2, s.points, s.orders, s.flags), -1);
    EXPECT_EQ(geo_arc_arc_intersect(&a, &bigger, s.t1, s.t2, s.points, s.orders, s.flags), 0);
}

TEST(ArcArc, TouchingCirclesGiveOneTangentialHit)
{
    Slots s;
    // Both other circles touch the unit circle at (1, 0), one from outside with centres 1 + 1 = 2
    // apart, one from inside with centres 1 - 0.5 = 0.5 apart.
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
    // Equal circles with centres 1 apart cross on x = 0.5, at heights of plus and minus sqrt(1 -
    // 0.25).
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
    // The quarter from (1, 0) to (0, 1) meets the diagonal at its middle. The circle's opposite
    // point is on neither record, so there is one hit where the full circles would have two.
    const geo_arc q = {1, 0, quarterBulge, 0, 1, 0};
    const geo_arc chord = {0, 0, 0, 2, 2, 0}; // straight, along the diagonal
    ASSERT_EQ(geo_arc_arc_rational(&q, &chord, s.t1, s.t2, s.points, s.orders), 1);
    EXPECT_NEAR(s.t1[0], 0.5, 1e-14);
    EXPECT_POINT_NEAR(s.points[0], (geo_point{std::sqrt(0.5), std::sqrt(0.5)}), 1e-14);
    // The next quarter of the same circle, from (0, 1) to (-1, 0). The crossing function can only
    // say -1; the overlap function then finds the one shared end, (0, 1).
    const geo_arc sameCircle = {0, 1, quarterBulge, -1, 0, 0};
    EXPECT_EQ(geo_arc_arc_rational(&q, &sameCircle, s.t1, s.t2, s.points, s.orders), -1);
    ASSERT_EQ(geo_arc_arc_overlap_local(&q, &sameCircle, s.t1, s.t2, s.points, s.orders), 1);
    EXPECT_EQ(s.orders[0], -1) << "end to end";
}

TEST(ArcArc, StraightArcAgainstACircleGoesThroughTheComplements)
{
    Slots s;
    const geo_arc c = circleArc(0, 0, 1);
    // The segment runs along y = -0.5 and cuts the circle at x of about -0.87 and 0.87, both on
    // the lower half that the record c leaves out.
    const geo_arc straight = {-2, -0.5, 0, 2, -0.5, 0};
    ASSERT_EQ(geo_arc_arc_intersect(&c, &straight, s.t1, s.t2, s.points, s.orders, s.flags), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(s.t1[i], 1) << "below the axis lies on the complement";
        EXPECT_NEAR(s.points[i].y, -0.5, 1e-14);
    }
}

// Nearly straight arcs (bulge 1e-5 to 0.02, chords 0.1 to 100) and a point on their circle within
// a thousandth of the chord of the record's end, on either side, at the polyline tolerance. The
// reference works in extended precision from the centre the kernel gives.
class FlatArcNearItsEnd {
public:
    explicit FlatArcNearItsEnd(std::uint64_t seed) : random_(seed)
    {
        // Either sign of bulge bends the arc to a different side of its chord. The radius is about
        // chord / (4 * bulge), so a chord of 100 with bulge 1e-5 gives roughly 2.5 million, which
        // is why small rounding errors matter in these cases.
        const double chord = logUniform(0.1, 100), bulge = (coin() ? -1 : 1) * logUniform(1e-5, 0.02);
        arc = {0, 0, bulge, chord, 0, 0};
        geo_point c;
        geo_bulge_center(&arc, &c);
        centre = {c.x, c.y};
        radius = geo_bulge_radius(&arc);
        // The end (chord, 0) turned about the centre by a small angle, either way.
        const Wide turn = (coin() ? -1 : 1) * logUniform(1e-10, 1e-3) * chord / radius;
        // The radius cancels out: turning by f * chord / radius moves the end about f * chord
        // along the circle. For a chord of 10 that is between 1e-9 and 0.01. Rotation keeps the
        // distance to the centre, so the new point stays on the circle.
        const Wide ex = chord - centre.x, ey = -centre.y;
        near = {centre.x + ex * std::cos(turn) - ey * std::sin(turn), centre.y + ex * std::sin(turn) + ey * std::cos(turn)};
    }

    using Wide = long double;
    struct WidePoint {
        Wide x, y;
    };

    // All draws of a case come from one seeded generator, so adding, removing or reordering a draw
    // changes every later value of that case.
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }
    // Spreads draws evenly over the orders of magnitude: from 0.01 to 100, half of them fall below
    // 1. Both bounds must be positive for the logarithm.
    double logUniform(double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); }
    bool coin() { return uniform(0, 1) < 0.5; }

    // The crossings expected: each hit beside the record (where its own points are meant; far
    // round a circle of a radius of thousands of chords the rational form cannot place a hit
    // within the tolerance) lies on the record's circle and on the other curve (offOther).
    template <class OffOther>
    void expectHits(int n, int expected, const geo_point points[], OffOther offOther) const
    {
        // The count covers hits anywhere on the circle, but a position is checked only within one
        // chord length of the chord's middle. A failed ASSERT_EQ leaves just this function, so the
        // checks call it last and the case loop looks for the fatal failure itself.
        const double ptol = geo_point_tolerance();
        ASSERT_EQ(n, expected);
        for (int k = 0; k < n; ++k)
            if (std::hypot(points[k].x - arc.x1 / 2, points[k].y) < arc.x1) {
                EXPECT_LE(std::fabs(std::hypot(points[k].x - centre.x, points[k].y - centre.y) - radius), ptol);
                EXPECT_LE(offOther(points[k]), ptol);
            }
    }

    // Always runs from (0, 0) to (chord, 0), so x1 is also the chord length; expectHits relies on
    // that.
    geo_arc arc{};
    WidePoint centre{}, near{};
    Wide radius = 0;

private:
    std::mt19937_64 random_;
};

constexpr int kFlatArcCases = 3000;

// Runs the check on each case from firstSeed on, at the polyline tolerance, until one fails.
template <class Check>
void forEachFlatArcCase(std::uint64_t firstSeed, Check check)
{
    ToleranceScope tolerance{1e-6};
    // Only a fatal failure ends the loop. A failed EXPECT is recorded and the remaining cases
    // still run.
    for (int i = 0; i < kFlatArcCases && !::testing::Test::HasFatalFailure(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // The seed is firstSeed plus the case number, so case 12 of a run from 9100 can be rebuilt
        // alone with seed 9112.
        FlatArcNearItsEnd c(firstSeed + i);
        check(c);
    }
}

TEST(LineArc, AFlatArcMeetsALineCrossingItsCircleNearAnEndOnceAtEachCrossing)
{
    forEachFlatArcCase(9100, [](FlatArcNearItsEnd& c) {
        const double angle = c.uniform(0, GEO_PI), reach = c.logUniform(0.01, 100);
        const double px = static_cast<double>(c.near.x), py = static_cast<double>(c.near.y);
        // The point near the arc's end is the middle of this line, which extends by reach to both
        // sides. A reach of 0.01 may stop short of the second crossing, but the whole line counts,
        // so two hits are still expected.
        const geo_line line = {px - reach * std::cos(angle), py - reach * std::sin(angle),
                               px + reach * std::cos(angle), py + reach * std::sin(angle)};
        const FlatArcNearItsEnd::Wide dx = line.x1 - line.x0, dy = line.y1 - line.y0, length = std::hypot(dx, dy);
        const auto offLine = [&](const geo_point& p) { return std::fabs((p.x - line.x0) * dy - (p.y - line.y0) * dx) / length; };
        // The centre's distance from the line less the radius: negative means that the line cuts
        // the circle twice.
        const FlatArcNearItsEnd::Wide miss = offLine({static_cast<double>(c.centre.x), static_cast<double>(c.centre.y)}) - c.radius;
        if (std::fabs(miss) <= geo_point_tolerance())
            return; // a tangency within the tolerance: one hit or two both hold
        Slots s;
        const int n = geo_line_arc_intersect(&line, &c.arc, s.t1, s.t2, s.points, s.orders, s.flags);
        c.expectHits(n, miss < 0 ? 2 : 0, s.points, offLine);
    });
}

TEST(ArcArc, AFlatArcMeetsACircleCrossingItNearAnEndOnceAtEachCrossing)
{
    forEachFlatArcCase(7300, [](FlatArcNearItsEnd& c) {
        const double r = c.logUniform(0.01, 100), angle = c.uniform(0, 2 * GEO_PI);
        // Placing the centre at distance r from the chosen point makes the second circle pass
        // through it, whatever the angle.
        const double ox = static_cast<double>(c.near.x) + r * std::cos(angle), oy = static_cast<double>(c.near.y) + r * std::sin(angle);
        const geo_arc circle = circleArc(ox, oy, r);
        const FlatArcNearItsEnd::Wide apart = std::hypot(ox - c.centre.x, oy - c.centre.y);
        // Two circles cross twice when their centres are nearer than the sum of the radii and
        // farther apart than the difference. Radii 5 and 3 need a distance between 2 and 8: at 9
        // outer is 1, and at 1 inner is -1, and neither gives a hit.
        const FlatArcNearItsEnd::Wide outer = apart - (c.radius + r), inner = apart - std::fabs(c.radius - r);
        if (std::fabs(outer) <= geo_point_tolerance() || std::fabs(inner) <= geo_point_tolerance())
            return; // touching within the tolerance
        Slots s;
        const int n = geo_arc_arc_intersect(&c.arc, &circle, s.t1, s.t2, s.points, s.orders, s.flags);
        const auto offCircle = [&](const geo_point& p) {
            return std::fabs(std::hypot(p.x - FlatArcNearItsEnd::Wide(ox), p.y - FlatArcNearItsEnd::Wide(oy)) - r);
        };
        c.expectHits(n, outer < 0 && inner > 0 ? 2 : 0, s.points, offCircle);
    });
}

TEST(LineOverlap, TouchingEndsAndCommonStretches)
{
    Slots s;
    // The first two others share just the point (1, 0) with a, one leaving from it and one
    // arriving at it; either direction gives a single hit of order -1. The last covers a from 0.5
    // to 1, so both ends of that stretch are reported with order -2.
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
    // A gap of 1e-12 still counted as touching for two circles above, but here it separates the
    // lines.
    const geo_line gap = {1 + 1e-12, 0, 2, 0};
    EXPECT_EQ(geo_line_line_overlap(&a, 0, 1, &gap, 0, 1, s.t1, s.t2, s.points, s.orders), 0)
        << "no shared parameter, no overlap end";
}

TEST(ArcOverlap, IdenticalSpansEndToEndAndFullCircles)
{
    Slots s;
    const geo_arc c = circleArc(0, 0, 1);
    // The two numbers after each arc are its range. Identical ranges share the whole half, so both
    // ends carry -2.
    ASSERT_EQ(geo_arc_arc_overlap(&c, 0, 1, &c, 0, 1, s.t1, s.t2, s.points, s.orders), 2);
    EXPECT_EQ(s.orders[0], -2);
    EXPECT_EQ(s.orders[1], -2);
    ASSERT_EQ(geo_arc_arc_overlap(&c, 0, 1, &c, 1, 2, s.t1, s.t2, s.points, s.orders), 2);
    EXPECT_EQ(s.orders[0], -1) << "meeting at both ends of two half circles";
    // Two neighbouring quarters share only the top of the circle, so one hit remains.
    ASSERT_EQ(geo_arc_arc_overlap(&c, 0, 0.5, &c, 0.5, 1, s.t1, s.t2, s.points, s.orders), 1);
    EXPECT_EQ(s.orders[0], -1);
    // The range 0 to 2 is the full circle, which has no real ends of its own; the hits come from
    // the ends of the other range, 0.25 and 0.75.
    ASSERT_EQ(geo_arc_arc_overlap(&c, 0, 2, &c, 0.25, 0.75, s.t1, s.t2, s.points, s.orders), 2);
    EXPECT_EQ(s.orders[0], -2) << "against a full circle every end is a stretch end";
    EXPECT_NEAR(s.t1[0], 0.25, 1e-12);
}

TEST(HitArraysSort, OrdersByTheFirstParameterKeepingTies)
{
    double t1[] = {0.7, 0.2, 0.7, 0.1}, t2[] = {1, 2, 3, 4};
    geo_point p[4] = {};
    // Numbers each row by its starting place, so after sorting it shows where the rows went. Rows
    // 1 and 3 tie at 0.7 and must keep that order behind 0.1 and 0.2.
    int o[] = {1, 2, 3, 4};
    ASSERT_EQ(geo_hit_arrays_sort(t1, t2, p, o, 4), 4);
    EXPECT_EQ(o[0], 4);
    EXPECT_EQ(o[1], 2);
    EXPECT_EQ(o[2], 1);
    EXPECT_EQ(o[3], 3);
}

} // namespace
