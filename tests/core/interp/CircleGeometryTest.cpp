/*
 * Checks the plane and arc geometry functions against figures that can be worked out by hand:
 * turning angles, travel times, intersections, tangent points, arc sweeps and the corners between
 * path segments. Cases that share a shape sit in tables and run as parameterized tests named after
 * each row; the rest are single tests with their own numbers. Many tests also pin what comes back
 * when there is no proper answer, such as a zero-length direction or circles that do not meet.
 * Those fallback points and return codes differ from function to function, so they have to be kept
 * one by one. Exact comparison is used where a result must not be off by even a rounding step, and
 * a tolerance elsewhere.
 */
#include "core/interp/CircleGeometry.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using test_cases::PrintTo;

constexpr double kNear = 1e-12;
constexpr double kQuarter = 1.5707963267948966;  // pi/2 in double precision
const pose_cart kOrigin{0, 0, 0};

// The tolerance applies to each coordinate by itself, not to the distance between the points.
void ExpectNear(pose_cart actual, pose_cart expected, double tolerance = kNear)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// For degenerate input where the test asks only that no NaN or infinity comes out.
bool Finite(pose_cart p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The directions need not have unit length; the test turns each into a pair of points. The angles
// are in radians.
struct TurnCase {
    std::string name;
    pose_cart from, to;  // directions
    double clockwise, counter_clockwise;
};

// For a real turn the two angles add up to a full circle: the eighth turn is pi/4 one way and 7
// pi/4 the other. Without a turn, or without a direction, both are 0 rather than 0 and 2 pi.
const TurnCase kTurns[] = {
    {"same direction", {1, 0, 0}, {3, 0, 0}, 0, 0},
    {"quarter turn clockwise", {1, 0, 0}, {0, -1, 0}, kQuarter, kPoseTwoPi - kQuarter},
    {"quarter turn counter-clockwise", {1, 0, 0}, {0, 1, 0}, kPoseTwoPi - kQuarter, kQuarter},
    {"half turn", {0, 1, 0}, {0, -2, 0}, kPoseTwoPi - std::numbers::pi, std::numbers::pi},
    {"eighth counter-clockwise", {1, 1, 0}, {0, 1, 0}, kPoseTwoPi - std::numbers::pi / 4, std::numbers::pi / 4},
    // A zero-length direction makes no turn.
    {"no first direction", {0, 0, 0}, {0, 1, 0}, 0, 0},
    {"no second direction", {1, 0, 0}, {0, 0, 0}, 0, 0},
};

class CircleGeometryTurn : public testing::TestWithParam<TurnCase> {};

TEST_P(CircleGeometryTurn, ClockwiseAndCounterClockwise)
{
    const TurnCase& c = GetParam();
    // The two directions start from different points, one of them off the Z = 0 plane, so the
    // functions may use only the differences p2 - p1 and p4 - p3.
    const pose_cart p1{5, 5, 0}, p3{-2, 7, 1};
    const pose_cart p2{p1.x + c.from.x, p1.y + c.from.y, p1.z + c.from.z};
    const pose_cart p4{p3.x + c.to.x, p3.y + c.to.y, p3.z + c.to.z};
    EXPECT_NEAR(cgeo_cw_angle(p1, p2, p3, p4), c.clockwise, 1e-14);
    EXPECT_NEAR(cgeo_ccw_angle(p1, p2, p3, p4), c.counter_clockwise, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(CircleGeometry, CircleGeometryTurn, testing::ValuesIn(kTurns), CaseName<TurnCase>);

// Compared exactly, without a tolerance: for axis-parallel directions the unit vectors and their
// dot product 0 carry no rounding.
TEST(CircleGeometry, QuarterTurnsAreExact)
{
    EXPECT_EQ(cgeo_cw_angle(kOrigin, {1, 0, 0}, kOrigin, {0, -1, 0}), kQuarter);
    EXPECT_EQ(cgeo_cw_angle(kOrigin, {1, 0, 0}, kOrigin, {0, 1, 0}), kPoseTwoPi - kQuarter);
    EXPECT_EQ(cgeo_ccw_angle(kOrigin, {1, 0, 0}, kOrigin, {0, 1, 0}), kQuarter);
}

// A dot product of unit vectors may round past 1: the arc cosine clamps instead of NaN.
TEST(CircleGeometry, ArcCosinesClamp)
{
    EXPECT_EQ(cgeo_acos(1), 0);
    // This is the next double above 1, the smallest overshoot rounding can cause. std::acos would
    // answer NaN for it.
    EXPECT_EQ(cgeo_acos(1 + 2.220446049250313e-16), 0);
    EXPECT_EQ(cgeo_acos(-1), std::numbers::pi);
    EXPECT_EQ(cgeo_acos(-1.5), std::numbers::pi);
    EXPECT_EQ(cgeo_acos(0), kQuarter);
    EXPECT_NEAR(cgeo_acos(0.5), std::numbers::pi / 3, 1e-15);
    EXPECT_EQ(cgeo_acos_clamped(-1), kPosePi);
    EXPECT_EQ(cgeo_acos_clamped(-7), kPosePi);
    EXPECT_EQ(cgeo_acos_clamped(1.0000001), 0);
    EXPECT_EQ(cgeo_acos_clamped(0.5), std::acos(0.5));
    // Directions whose unit vectors' dot product rounds above 1.
    const pose_cart d{0.1, 0.7, 0.3};
    // Each multiple points the same way as d, so the angle has to be exactly 0. A NaN would fail
    // as well, since it equals nothing.
    for (double k : {1.0, 3.0, 7.1, 1e-3}) {
        EXPECT_EQ(cgeo_cw_angle(kOrigin, d, kOrigin, {d.x * k, d.y * k, d.z * k}), 0) << k;
    }
}

TEST(CircleGeometry, SweepAtAVertex)
{
    const pose_cart vertex{1, 1, 0}, east{3, 1, 0}, north{1, 4, 0};
    // The angle runs from the first arm to the third point's arm about the middle point. From east
    // to north is a quarter counter-clockwise; with the last argument true it is taken clockwise,
    // three quarters. The arm lengths, 2 and 3, play no part.
    EXPECT_DOUBLE_EQ(cgeo_sweep_angle(east, vertex, north, false), kQuarter);
    EXPECT_DOUBLE_EQ(cgeo_sweep_angle(east, vertex, north, true), kPoseTwoPi - kQuarter);
}

TEST(CircleGeometry, TravelTime)
{
    EXPECT_EQ(cgeo_travel_time(2, 10, 5, 5), 0);
    // The arguments are acceleration, top speed, start and end. Over a distance of 8 at
    // acceleration 2 the speed peaks at 4, below the limit of 10: 2 s up and 2 s down.
    EXPECT_DOUBLE_EQ(cgeo_travel_time(2, 10, 0, 8), 4);    // never at full speed
    // Each ramp to speed 2 covers 2 units, which leaves 6 of the 10 at full speed. Moving from 10
    // down to 0 also shows that the distance counts without its sign.
    EXPECT_DOUBLE_EQ(cgeo_travel_time(1, 2, 10, 0), 7);    // 2 s up, 3 s at speed, 2 s down
    EXPECT_EQ(cgeo_travel_time(0, 2, 0, 1), kPoseUnset);   // no acceleration: never there
    EXPECT_EQ(cgeo_travel_time(1, 0, 0, 1), kPoseUnset);
}

// The sweep is a positive size; direction 1 runs it counter-clockwise from the start and -1
// clockwise.
struct SweepCase {
    std::string name;
    double start, sweep, angle;
    int direction;
    bool inside;
};

// The wrapping rows need the angles reduced to one circle. From 5.5 a sweep of 1.5 ends at 7.0,
// which is about 0.72, so 0.2 lies inside. Clockwise from 0.3 a sweep of 1.0 ends at -0.7, which
// is about 5.58, so 6.0 lies inside.
const SweepCase kSweeps[] = {
    {"inside counter-clockwise", 0.5, 1.0, 1.2, 1, true},
    {"past the end", 0.5, 1.0, 1.6, 1, false},
    {"wraps past 2 pi", 5.5, 1.5, 0.2, 1, true},
    {"negative start", -0.5, 1.0, 0.3, 1, true},
    {"inside clockwise", 1.5, 1.0, 0.7, -1, true},
    {"clockwise wraps below 0", 0.3, 1.0, 6.0, -1, true},
    {"clockwise beyond", 1.5, 1.0, 0.2, -1, false},
};

class CircleGeometrySweep : public testing::TestWithParam<SweepCase> {};

TEST_P(CircleGeometrySweep, AngleInSweep)
{
    const SweepCase& c = GetParam();
    EXPECT_EQ(cgeo_angle_in_sweep(c.start, c.sweep, c.angle, c.direction), c.inside);
}

INSTANTIATE_TEST_SUITE_P(CircleGeometry, CircleGeometrySweep, testing::ValuesIn(kSweeps), CaseName<SweepCase>);

TEST(CircleGeometry, LineLineIntersection)
{
    pose_cart p{9, 9, 9};
    // The lines y = x and x + y = 2 cross at (1, 1). The first line lies at Z = 5, yet the result
    // has Z = 0: only X and Y are used.
    EXPECT_EQ(cgeo_line_line_intersect({0, 0, 5}, {2, 2, 5}, {0, 2, 0}, {2, 0, 0}, &p), 1);
    ExpectNear(p, {1, 1, 0});
    // The crossing at x = 5 is beyond the first line's two points, so the points define endless
    // lines, not segments.
    EXPECT_EQ(cgeo_line_line_intersect({0, 1, 0}, {1, 1, 0}, {5, -3, 0}, {5, 8, 0}, &p), 1);
    ExpectNear(p, {5, 1, 0});
    // Parallel, coinciding and zero-length lines do not cross: (0, 0, 0).
    const pose_cart lines[][4] = {{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}},
                                  {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}},
                                  {{1, 1, 0}, {1, 1, 0}, {0, 2, 0}, {2, 0, 0}}};
    for (const auto& l : lines) {
        // Refilled each time, so the zeros expected below must have been written by the call.
        p = {9, 9, 9};
        EXPECT_EQ(cgeo_line_line_intersect(l[0], l[1], l[2], l[3], &p), 0);
        ExpectNear(p, kOrigin);
    }
}

TEST(CircleGeometry, CircleCircleIntersection)
{
    // Radius 5 about (0, 0) and about (8, 0): they cross at (4, 3) and (4, -3).
    pose_cart p;
    // Each circle is given by a point on it and its centre, with the reference point between the
    // two pairs. The reference picks the nearer crossing, here the upper one, and supplies the Z
    // of the result, 2.
    EXPECT_EQ(cgeo_circle_circle_intersect({5, 0, 0}, {4, 10, 2}, kOrigin, {13, 0, 0}, {8, 0, 0}, &p), 0);
    ExpectNear(p, {4, 3, 2});
    EXPECT_EQ(cgeo_circle_circle_intersect({0, 5, 0}, {0, -1, 0}, kOrigin, {8, 5, 0}, {8, 0, 0}, &p), 0);
    ExpectNear(p, {4, -3, 0});
    // Touching from outside.
    EXPECT_EQ(cgeo_circle_circle_intersect({5, 0, 0}, kOrigin, kOrigin, {15, 0, 0}, {10, 0, 0}, &p), 0);
    ExpectNear(p, {5, 0, 0});
}

// Failure is -1 and the result is the whole reference point, Z included. Equal concentric circles
// count as a failure too, although they share every point.
TEST(CircleGeometry, CirclesThatDoNotMeetGiveTheReferencePoint)
{
    const pose_cart ref{1, 2, 3};
    const pose_cart cases[][4] = {
        {{1, 0, 0}, kOrigin, {11, 0, 0}, {10, 0, 0}},   // apart
        {{5, 0, 0}, kOrigin, {2, 1, 0}, {1, 1, 0}},     // one inside the other
        {{5, 0, 0}, kOrigin, {0, 5, 0}, kOrigin},       // concentric, equal radii
        {{5, 0, 0}, kOrigin, {0, 2, 0}, kOrigin},       // concentric
    };
    for (const auto& c : cases) {
        pose_cart p;
        EXPECT_EQ(cgeo_circle_circle_intersect(c[0], ref, c[1], c[2], c[3], &p), -1);
        ExpectNear(p, ref);
    }
}

TEST(CircleGeometry, CircleLineIntersection)
{
    // Radius 5 about the origin, the line y = 3 crosses at (-4, 3) and (4, 3).
    const pose_cart q{0, -5, 0};
    pose_cart p{0, 0, 7};
    // The third argument is the reference: x = 9 picks the crossing at 4, and x = -9 in the next
    // call the one at -4. The radius 5 comes from q, a point on the circle.
    EXPECT_EQ(cgeo_circle_line_intersect(q, kOrigin, {9, 3, 0}, {-10, 3, 0}, {10, 3, 0}, &p), 1);
    ExpectNear(p, {4, 3, 7});  // Z as it was
    EXPECT_EQ(cgeo_circle_line_intersect(q, kOrigin, {-9, 3, 0}, {-10, 3, 0}, {10, 3, 0}, &p), 1);
    ExpectNear(p, {-4, 3, 7});
    // Nearer to the line's second point.
    EXPECT_EQ(cgeo_line_circle_intersect({10, 3, 0}, {-10, 3, 0}, q, kOrigin, &p), 1);
    ExpectNear(p, {-4, 3, 7});

    // A near tangent is a miss for the circle-line form only.
    const double y = 4.999995;  // half chord squared 5e-5
    // The line does cut the circle, with a half chord of about 0.007, but this form treats so
    // short a chord as a miss. It answers 0 and gives the line's first point, keeping the old Z.
    EXPECT_EQ(cgeo_circle_line_intersect(q, kOrigin, kOrigin, {-10, y, 0}, {10, y, 0}, &p), 0);
    ExpectNear(p, {-10, y, 7});
    // The same line counts as a hit here, and the crossing on the side of the line's second point,
    // at positive x, is returned.
    EXPECT_EQ(cgeo_line_circle_intersect({-10, y, 0}, {10, y, 0}, q, kOrigin, &p), 1);
    EXPECT_GT(p.x, 0);
}

// The two forms fall back differently. The circle-line form gives the line's first point in X and
// Y and leaves Z at 7; the line-circle form gives the point on the circle, Z included. An exact
// tangent is a miss for both.
TEST(CircleGeometry, LinesThatMissTheCircle)
{
    const pose_cart q{0, -5, 0};
    const pose_cart lines[][2] = {{{-10, 5, 0}, {10, 5, 0}},   // exact tangent
                                  {{-10, 6, 0}, {10, 6, 0}},   // miss
                                  {{1, 1, 0}, {1, 1, 0}}};     // no length
    for (const auto& l : lines) {
        pose_cart p{0, 0, 7};
        EXPECT_EQ(cgeo_circle_line_intersect(q, kOrigin, kOrigin, l[0], l[1], &p), 0);
        ExpectNear(p, {l[0].x, l[0].y, 7});
        EXPECT_EQ(cgeo_line_circle_intersect(l[0], l[1], q, kOrigin, &p), 0);
        ExpectNear(p, q);
    }
}

TEST(CircleGeometry, FootPointAndNormals)
{
    ExpectNear(cgeo_foot_point({0, 0, 0}, {10, 0, 0}, {3, 4, 0}), {3, 0, 0});
    // The foot at Z = 5 lies beyond the second point at Z = 2, so the line is endless here too,
    // and the calculation is in three dimensions. A line without length gives its own point.
    ExpectNear(cgeo_foot_point({0, 0, 0}, {0, 0, 2}, {3, 4, 5}), {0, 0, 5});
    ExpectNear(cgeo_foot_point({1, 2, 3}, {1, 2, 3}, {3, 4, 5}), {1, 2, 3});

    pose_cart n;
    // The result has the length asked for, 2, and not that of the direction, 3. Right of +X is -Y.
    EXPECT_EQ(cgeo_right_normal({3, 0, 0}, 2, &n), 0);
    ExpectNear(n, {0, -2, 0});
    EXPECT_EQ(cgeo_left_normal({3, 0, 0}, 2, &n), 0);
    ExpectNear(n, {0, 2, 0});
    // A zero direction is reported and the result is set to zero rather than left at the previous
    // normal.
    EXPECT_EQ(cgeo_left_normal({0, 0, 0}, 2, &n), PoseStatus::NotNormalized);
    ExpectNear(n, kOrigin);
    // Travelling towards +Y, true gives the left side, -X, and false the right, +X, each of length
    // 1. Equal points give a zero vector.
    ExpectNear(cgeo_side_normal({1, 1, 0}, {1, 5, 0}, true), {-1, 0, 0});
    ExpectNear(cgeo_side_normal({1, 1, 0}, {1, 5, 0}, false), {1, 0, 0});
    ExpectNear(cgeo_side_normal({1, 1, 0}, {1, 1, 0}, false), kOrigin);
}

TEST(CircleGeometry, TangentPoints)
{
    // From the origin to the circle of radius 3 about (5, 0): the tangent is 4 long.
    pose_cart p;
    // The length is the root of 25 - 9, so 4. The touching point lies 16 / 5 = 3.2 along the line
    // to the centre and 4 * 3 / 5 = 2.4 beside it. Side 1 is to the left when looking at the
    // centre, side 2 to the right.
    EXPECT_EQ(cgeo_tangent_point(kOrigin, {5, 0, 0}, 3, 1, &p), 0);
    ExpectNear(p, {3.2, 2.4, 0});
    EXPECT_EQ(cgeo_tangent_point(kOrigin, {5, 0, 0}, 3, 2, &p), 0);
    ExpectNear(p, {3.2, -2.4, 0});
    // On the circle: the point itself. Inside: no tangent.
    EXPECT_EQ(cgeo_tangent_point({2, 0, 0}, {5, 0, 0}, 3, 1, &p), 0);
    ExpectNear(p, {2, 0, 0});
    EXPECT_EQ(cgeo_tangent_point({4, 1, 6}, {5, 0, 0}, 3, 1, &p), -1);
    ExpectNear(p, {4, 1, 6});
    // With radius 0 at its own centre there is no direction to work with; the call still succeeds
    // and must not divide by zero into the result.
    EXPECT_EQ(cgeo_tangent_point({5, 0, 0}, {5, 0, 0}, 0, 1, &p), 0);
    EXPECT_TRUE(Finite(p));
}

// The sign of turn gives the direction of travel about the plane's axis.
struct ArcCase {
    std::string name;
    pose_cart start, end, centre;
    int turn, plane;
    double sweep, radius;
};

// Equal start and end mean a full circle, not an empty arc. Only distances within the plane count
// for the radius: the helix has its centre at Z = -1 and its start at Z = 5, yet the radius is 1.
const ArcCase kArcs[] = {
    {"XY quarter counter-clockwise", {1, 0, 0}, {0, 1, 0}, kOrigin, 1, kPlaneXY, kQuarter, 1},
    {"XY quarter clockwise", {1, 0, 0}, {0, -1, 0}, kOrigin, -1, kPlaneXY, kQuarter, 1},
    {"XY three quarters clockwise", {1, 0, 0}, {0, 1, 0}, kOrigin, -1, kPlaneXY, kPoseTwoPi - kQuarter, 1},
    {"XY full circle", {3, 4, 0}, {3, 4, 0}, kOrigin, 1, kPlaneXY, kPoseTwoPi, 5},
    {"XY half circle", {2, 0, 0}, {-2, 0, 0}, kOrigin, -1, kPlaneXY, std::numbers::pi, 2},
    {"further turns are not added", {1, 0, 0}, {0, 1, 0}, kOrigin, 3, kPlaneXY, kQuarter, 1},
    {"helix with centre below", {1, 0, 5}, {0, 1, 8}, {0, 0, -1}, 1, kPlaneXY, kQuarter, 1},
    {"XZ quarter about +Y", {2, 0, 0}, {0, 0, -2}, kOrigin, 1, kPlaneXZ, kQuarter, 2},
    {"YZ quarter about +X", {0, 2, 0}, {0, 0, 2}, kOrigin, 1, kPlaneYZ, kQuarter, 2},
};

class CircleGeometryArc : public testing::TestWithParam<ArcCase> {};

TEST_P(CircleGeometryArc, SweepAndRadius)
{
    const ArcCase& c = GetParam();
    // Starts at a value no arc can have, so a call that does not write it is noticed.
    double radius = -1;
    EXPECT_DOUBLE_EQ(cgeo_arc_angle(c.start, c.end, c.centre, c.turn, c.plane, &radius), c.sweep);
    EXPECT_DOUBLE_EQ(radius, c.radius);
}

INSTANTIATE_TEST_SUITE_P(CircleGeometry, CircleGeometryArc, testing::ValuesIn(kArcs), CaseName<ArcCase>);

TEST(CircleGeometry, ArcAngleFailures)
{
    double radius = 7;
    // An unknown plane is refused before the radius is stored, so the caller's 7 survives.
    EXPECT_EQ(cgeo_arc_angle({1, 0, 0}, {0, 1, 0}, kOrigin, 1, 0, &radius), -1.0);
    EXPECT_EQ(radius, 7);  // not reached
    // Here the radius is stored before the check fails: the start is the centre, so 0 is written
    // along with the answer -1.
    EXPECT_EQ(cgeo_arc_angle({1, 0, 0}, {1, 0, 0}, {1, 0, 0}, 1, kPlaneXY, &radius), -1.0);  // radius 0
    EXPECT_EQ(radius, 0);
    // The end sits on the axis above the centre, at distance 0 from it, so it has no angle.
    EXPECT_EQ(cgeo_arc_angle({1, 0, 0}, {0, 0, 4}, kOrigin, 1, kPlaneXY, &radius), -1.0);  // end on the axis
    EXPECT_EQ(cgeo_arc_angle({1, 0, 0}, {1, 0, 0}, kOrigin, 1, kPlaneXY, &radius), kPoseTwoPi);
}

TEST(CircleGeometry, HelixLength)
{
    // The arc covers 1 * 4 = 4 in the plane and rises 3, so the unrolled helix is the long side of
    // a 3-4-5 triangle.
    EXPECT_EQ(cgeo_helix_length(1, 4, 3), 5);
    EXPECT_DOUBLE_EQ(cgeo_helix_length(2, kQuarter, 0), std::numbers::pi);
}

// Kind 1 is a straight segment; its centre and direction flag are mere fillers.
cgeo_segment Straight(pose_cart start, pose_cart end)
{
    return {1, start, end, kOrigin, false};
}

// Kind 3 is an arc, with ccw giving its direction about the centre.
cgeo_segment Arc(pose_cart start, pose_cart end, pose_cart centre, bool ccw)
{
    return {3, start, end, centre, ccw};
}

// The angle is the change of heading at the joint: 0 for going straight on, 180 for turning back.
// For an arc the heading is its tangent at the joint, so the direction flag matters.
TEST(CircleGeometry, CornerAngleInDegrees)
{
    const cgeo_segment east = Straight({-1, -1, 0}, {0, -1, 0});
    EXPECT_DOUBLE_EQ(cgeo_corner_angle_deg(east, Straight({0, -1, 0}, {0, 3, 0})), 90);
    EXPECT_DOUBLE_EQ(cgeo_corner_angle_deg(east, Straight({0, -1, 0}, {5, -1, 0})), 0);
    EXPECT_NEAR(cgeo_corner_angle_deg(east, Straight({0, -1, 0}, {-5, -1, 0})), 180, 1e-12);
    // Arcs that continue the path smoothly make no corner, either way round.
    const cgeo_segment ccw = Arc({0, -1, 0}, {1, 0, 0}, kOrigin, true);
    // The arc sets out from (0, -1) heading +X, like the line before it. The tolerance is wide
    // because the arc cosine magnifies rounding near 1: a dot product short by 1.1e-16 already
    // gives about 8.5e-7 degrees.
    EXPECT_NEAR(cgeo_corner_angle_deg(east, ccw), 0, 1e-6);
    EXPECT_NEAR(cgeo_corner_angle_deg(ccw, Arc({1, 0, 0}, {0, 1, 0}, kOrigin, true)), 0, 1e-6);
    EXPECT_NEAR(cgeo_corner_angle_deg(ccw, Straight({1, 0, 0}, {1, 4, 0})), 0, 1e-6);
    // Clockwise from (0, -1) the arc starts out heading -X, in line with a straight segment that
    // comes from (1, -1).
    const cgeo_segment cw = Arc({0, -1, 0}, {-1, 0, 0}, {0, 0, 0}, false);
    EXPECT_NEAR(cgeo_corner_angle_deg(Straight({1, -1, 0}, {0, -1, 0}), cw), 0, 1e-6);
    EXPECT_EQ(cgeo_corner_angle_deg(Straight({1, -1, 0}, {1, -1, 0}), cw), 0);  // no direction
}

// Unlike the corner angle above, this one is in radians, and a climb out of the plane is reported
// separately as the incline.
TEST(CircleGeometry, CornerMeasure)
{
    const cgeo_segment east = Straight({-1, -1, 0}, {0, -1, 0});
    cgeo_corner corner = cgeo_corner_measure(east, Straight({0, -1, 0}, {0, 3, 0}));
    EXPECT_NEAR(corner.angle, kQuarter, 1e-6);
    EXPECT_EQ(corner.incline, 0);
    EXPECT_EQ(corner.scale, 1.0);
    corner = cgeo_corner_measure(east, Straight({0, -1, 0}, {0, -1, 4}));  // up into Z
    EXPECT_DOUBLE_EQ(corner.incline, kQuarter);
    // Tangent continuations, whichever segment carries the arc.
    EXPECT_NEAR(cgeo_corner_measure(east, Arc({0, -1, 0}, {1, 0, 0}, kOrigin, true)).angle, 0, 1e-6);
    // The arc ends at (0, -1) heading +X, while the straight starts at (-1, -1). Only the headings
    // are compared; the segments are not checked for meeting.
    EXPECT_NEAR(cgeo_corner_measure(Arc({-1, 0, 0}, {0, -1, 0}, kOrigin, true), east).angle, 0, 1e-6);
    EXPECT_NEAR(cgeo_corner_measure(Arc({-1, 0, 0}, {0, -1, 0}, kOrigin, true),
                                    Arc({0, -1, 0}, {1, 0, 0}, kOrigin, true))
                    .angle,
                0, 1e-6);
    // Kinds it does not know.
    corner = cgeo_corner_measure({0, {}, {}, {}, false}, east);
    // With a first segment of kind 0 the answer is the fixed pair 1 and -1 instead of a measured
    // angle, so callers can meet a negative incline that is no slope.
    EXPECT_EQ(corner.angle, 1);
    EXPECT_EQ(corner.incline, -1);
}

}  // namespace
