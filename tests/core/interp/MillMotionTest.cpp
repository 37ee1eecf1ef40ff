// The mill dialect's motion: end points, straight moves, arcs in the three planes and their
// errors, threading, through execute_line and the queued commands.
#include "tests/core/interp/MillRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The value is rounded, and the expected points depend on that. 90 times it misses a right angle
// by about 4e-8, far more than the 1e-12 allowed, so expectations built on an exact pi would fail.
constexpr double kDegree = 0.017453293;

struct EndCase {
    std::vector<std::string> lines;  // the last line makes the move checked
    // Only commands of this code are looked at, so the case also fails if the move is queued as
    // another kind.
    int code;
    std::array<double, 3> end;
};

// The case's program, its lines joined by "; ".
void PrintLines(const std::vector<std::string>& lines, std::ostream* os)
{
    for (std::size_t i = 0; i < lines.size(); ++i) *os << (i ? "; " : "") << lines[i];
}

void PrintTo(const EndCase& c, std::ostream* os)
{
    PrintLines(c.lines, os);
}

class MillEndPoint : public ::testing::TestWithParam<EndCase> {};

TEST_P(MillEndPoint, LastMoveEndsAtTheExpectedMachinePoint)
{
    MillRig rig;
    rig.interp.set_fixture_value(0, 2, 10.0);  // G55 X offset
    const EndCase& c = GetParam();
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        // Emptying the queue just before the last line keeps the moves of the setup lines out of
        // the result.
        if (i + 1 == c.lines.size()) rig.Take();
        ASSERT_EQ(rig.Line(c.lines[i], int(i)), 0) << c.lines[i];
    }
    const auto moves = rig.Take(c.code);
    ASSERT_FALSE(moves.empty());
    const auto& values = moves.back().values;
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(values[std::size_t(axis)], c.end[std::size_t(axis)], 1e-12) << axis;
}

// G55 adds 10 to X, and G53 leaves it out for its own line. G68 X1 Y1 R180 turns the point (2, 1)
// around (1, 1) to about (0, 1). In the G16 row X is a radius and Y an angle around the origin (1,
// 2), and G91 adds to both: 10 + 5 = 15 and 0 + 30 = 30 degrees.
INSTANTIATE_TEST_SUITE_P(
    Moves, MillEndPoint,
    ::testing::Values(
        EndCase{{"G0 X1 Y2 Z3"}, TV_CANON_STRAIGHT_TRAVERSE, {1, 2, 3}},
        EndCase{{"G1 X1 Y2 F100", "G91 X1 Z-1"}, TV_CANON_STRAIGHT_FEED, {2, 2, -1}},
        EndCase{{"G55", "G0 X1"}, TV_CANON_STRAIGHT_TRAVERSE, {11, 0, 0}},
        EndCase{{"G55", "G53 G0 X5"}, TV_CANON_STRAIGHT_TRAVERSE, {5, 0, 0}},
        EndCase{{"G52 X2", "G0 X1"}, TV_CANON_STRAIGHT_TRAVERSE, {3, 0, 0}},
        EndCase{{"G0 X1", "Y4"}, TV_CANON_STRAIGHT_TRAVERSE, {1, 4, 0}},  // modal motion
        EndCase{{"G68 R90", "G1 X1 Y0 F100"}, TV_CANON_STRAIGHT_FEED,
                {std::cos(90 * kDegree), std::sin(90 * kDegree), 0}},
        EndCase{{"G68 X1 Y1 R180", "G0 X2 Y1"}, TV_CANON_STRAIGHT_TRAVERSE,
                {1 + std::cos(180 * kDegree), 1 + std::sin(180 * kDegree), 0}},
        EndCase{{"G16 X1 Y2", "G1 X10 Y0 F100", "G91 X5 Y30"}, TV_CANON_STRAIGHT_FEED,
                {15 * std::cos(30 * kDegree) + 1, 15 * std::sin(30 * kDegree) + 2, 0}},
        EndCase{{"G32 X1 Z-2"}, TV_CANON_THREAD_MOVE, {1, 0, -2}}));

// #5001 on hold the rotated end, while #5021 on keep the programmed point. If the latter were
// rotated too, a following incremental move would be turned twice.
TEST(MillStraight, RotatedEndIsRecordedAsTheLastEndPoint)
{
    MillRig rig;
    ASSERT_EQ(rig.Lines({"G68 R90", "G1 X1 Y0 F100"}), 0);
    EXPECT_NEAR(rig.P(5001), std::cos(90 * kDegree), 1e-15);
    EXPECT_EQ(rig.P(5002), std::sin(90 * kDegree));
    EXPECT_EQ(rig.P(5021), 1.0);  // the program point stays unrotated
}

TEST(MillStraight, QueuedValuesAreExact)
{
    MillRig rig;
    rig.Take();
    ASSERT_EQ(rig.Line("G1 X1.5 Y-2 Z0.25 A10 F300"), 0);
    const auto commands = rig.Take();
    // The F word queues its command first, so that the move already runs at the new rate. An
    // ordinary move carries the full mask of six axes, 63, though B and C have no word here.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].code, TV_CANON_SET_FEED_RATE);
    EXPECT_EQ(commands[0].values, (std::vector<double>{300}));
    EXPECT_EQ(commands[1].code, TV_CANON_STRAIGHT_FEED);
    // X to C, system 1, mask 63, tool index 0, segment kind 1, move tag -1
    EXPECT_EQ(commands[1].values, (std::vector<double>{1.5, -2, 0.25, 10, 0, 0, 1, 63, 0, 1, -1}));
    EXPECT_EQ(rig.P(4001), 10);
}

TEST(MillStraight, G60ApproachesFirst)
{
    MillRig rig;
    // #5440 on hold the approach distance of each axis. The first rapid stops short of the target
    // by it, at X 5 - 1 = 4 and Z 5 - 2 = 3, and the second one goes on to the target.
    rig.P(5440) = 1;
    rig.P(5442) = 2;
    rig.Take();
    ASSERT_EQ(rig.Line("G60 G0 X5 Z5"), 0);
    const auto rapids = rig.Take(TV_CANON_STRAIGHT_TRAVERSE);
    ASSERT_EQ(rapids.size(), 2u);
    EXPECT_EQ(rapids[0].values[0], 4.0);
    EXPECT_EQ(rapids[0].values[2], 3.0);
    EXPECT_EQ(rapids[1].values[0], 5.0);
}

TEST(MillStraight, InverseTimeFeedIsFTimesTheLength)
{
    MillRig rig;
    ASSERT_EQ(rig.Line("G93 G1 X1 F2"), 0);
    EXPECT_EQ(rig.P(2134), 2.0);
    // This move is 0.01 long, and 2 * 0.01 would be 0.02, so the expected 0.1 is the lowest rate
    // the interpreter sets.
    ASSERT_EQ(rig.Line("G1 X1.01 F2"), 0);
    EXPECT_EQ(rig.P(2134), 0.1);
}

// An arc of radius 1 from X0 Y1 Z1 in inverse time with F1: its rate is the length of the arc
// it draws, a quarter or three quarters of the circle, the way round its plane's normal.
struct InverseTimeArcCase {
    std::string arc;
    // With F1 and radius 1 the expected rate equals the angle of the arc in radians.
    double length;
};

void PrintTo(const InverseTimeArcCase& c, std::ostream* os)
{
    *os << c.arc;
}

class MillInverseTimeArc : public ::testing::TestWithParam<InverseTimeArcCase> {};

TEST_P(MillInverseTimeArc, RateIsFTimesTheLengthOfTheArcDrawn)
{
    MillRig rig;
    // The start has Y1 and Z1 at once, so that every plane begins on its own circle without
    // another move.
    ASSERT_EQ(rig.Lines({"G21 G90 G0 X0 Y1 Z1", "G93 " + GetParam().arc + " F1"}), 0);
    EXPECT_NEAR(rig.P(2134), GetParam().length, 1e-9);
}

constexpr double kQuarterArc = std::numbers::pi / 2, kThreeQuarterArc = 3 * std::numbers::pi / 2;

// In G18 the turn is seen along Y, where going from Z to X is counterclockwise. From X0 Z1 to X1
// Z0, G3 is therefore the quarter and G2 the three quarters, the reverse of G17. The row with Y0
// is a helix that also moves 1 along its axis, so its length is the hypotenuse of the quarter and
// 1.
INSTANTIATE_TEST_SUITE_P(
    Planes, MillInverseTimeArc,
    ::testing::Values(InverseTimeArcCase{"G17 G2 X1 Y0 I0 J-1", kQuarterArc},
                      InverseTimeArcCase{"G17 G3 X1 Y0 I0 J-1", kThreeQuarterArc},
                      InverseTimeArcCase{"G18 G2 X1 Z0 I0 K-1", kThreeQuarterArc},
                      InverseTimeArcCase{"G18 G3 X1 Z0 I0 K-1", kQuarterArc},
                      InverseTimeArcCase{"G18 G2 X1 Z0 R1", kQuarterArc},
                      InverseTimeArcCase{"G18 G3 X1 Z0 R-1", kThreeQuarterArc},
                      InverseTimeArcCase{"G18 G3 X1 Z0 Y0 I0 K-1", std::hypot(kQuarterArc, 1.0)},
                      InverseTimeArcCase{"G19 G2 Y0 Z0 J0 K-1", kThreeQuarterArc},
                      InverseTimeArcCase{"G19 G3 Y0 Z0 J0 K-1", kQuarterArc}));

TEST(MillStraight, RotaryRolloverTakesTheNearerAngle)
{
    MillRig rig;
    // The third argument turns on rollover for the A axis. From 10, A350 is 20 degrees back and
    // ends at -10. The second A350 is the same angle as -10, so A10 returns to 10 and not to 370.
    rig.interp.init_modal_state(210, 10.0, 1, 0, 0);
    ASSERT_EQ(rig.Lines({"G0 A10", "A350"}), 0);
    EXPECT_EQ(rig.P(5024), -10.0);
    ASSERT_EQ(rig.Lines({"G0 A350", "A10"}), 0);
    EXPECT_EQ(rig.P(5024), 10.0);
}

struct MotionArcCase {
    std::vector<std::string> lines;
    std::array<double, 6> values;  // end first, second, centre first, second, turn, axis end
};

void PrintTo(const MotionArcCase& c, std::ostream* os)
{
    PrintLines(c.lines, os);
}

class MillArc : public ::testing::TestWithParam<MotionArcCase> {};

// The queued values follow the plane and not X, Y, Z: in G18 they are X, Z and then Y as the axis
// end, in G19 they are Y, Z and then X.
TEST_P(MillArc, ArcIsQueuedInPlaneOrder)
{
    MillRig rig;
    const MotionArcCase& c = GetParam();
    ASSERT_EQ(rig.Line("G0 X0 Y0 Z0"), 0);
    for (std::size_t i = 0; i < c.lines.size(); ++i) ASSERT_EQ(rig.Line(c.lines[i], int(i) + 1), 0) << c.lines[i];
    const auto arcs = rig.Take(TV_CANON_ARC_FEED);
    ASSERT_EQ(arcs.size(), 1u);
    ASSERT_EQ(arcs[0].values.size(), 13u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(arcs[0].values[std::size_t(i)], c.values[std::size_t(i)], 1e-12) << i;
    // The values past the sixth aren't compared with anything, but a failed centre calculation
    // must not put a NaN or infinity into them.
    for (const double value : arcs[0].values) EXPECT_TRUE(std::isfinite(value));
}

INSTANTIATE_TEST_SUITE_P(
    Planes, MillArc,
    ::testing::Values(MotionArcCase{{"G2 X2 Y0 I1 J0"}, {2, 0, 1, 0, -1, 0}},
                      MotionArcCase{{"G3 X2 Y0 Z-1 I1"}, {2, 0, 1, 0, 1, -1}},   // helix, J taken as 0
                      MotionArcCase{{"G2 X2 Y0 R1"}, {2, 0, 1, 0, -1, 0}},
                      MotionArcCase{{"G2 X2 Y2 R2"}, {2, 2, 2, 0, -1, 0}},       // positive R: short way
                      MotionArcCase{{"G2 X2 Y2 R-2"}, {2, 2, 0, 2, -1, 0}},      // negative R: long way
                      MotionArcCase{{"G2 X2 Y0 R0.5"}, {2, 0, 1, 0, -1, 0}},     // too small: half circle
                      MotionArcCase{{"G18", "G3 X2 Z0 I1 K0"}, {2, 0, 1, 0, 1, 0}},
                      MotionArcCase{{"G18", "G2 X2 Z0 R1"}, {2, 0, 1, 0, -1, 0}},
                      MotionArcCase{{"G19", "G2 Y2 Z0 J1 K0"}, {2, 0, 1, 0, -1, 0}},
                      MotionArcCase{{"G19", "G3 Y0 Z2 X3 K1"}, {0, 2, 0, 1, 1, 3}},
                      MotionArcCase{{"G90.1", "G54", "G2 X2 Y0 I1 J0"}, {2, 0, 1, 0, -1, 0}}));

// Z belongs to the plane in G18 and Y is the axis, but the parameters stay in X, Y, Z order. The
// plane order of the queued arc must not leak into them.
TEST(MillArc, ArcMovesTheCurrentPointAndRecordsTheEnd)
{
    MillRig rig;
    ASSERT_EQ(rig.Lines({"G18", "G3 X2 Z1 Y5 I1"}), 0);
    EXPECT_EQ(rig.P(5021), 2.0);
    EXPECT_EQ(rig.P(5022), 5.0);
    EXPECT_EQ(rig.P(5023), 1.0);
    EXPECT_EQ(rig.P(5001), 2.0);
    EXPECT_EQ(rig.P(5002), 5.0);
    EXPECT_EQ(rig.P(5003), 1.0);
    EXPECT_EQ(rig.P(4001), 30);
}

struct MotionErrorCase {
    std::vector<std::string> lines;
    int error;
};

void PrintTo(const MotionErrorCase& c, std::ostream* os)
{
    PrintLines(c.lines, os);
}

class MillMotionError : public ::testing::TestWithParam<MotionErrorCase> {};

// The earlier lines must succeed, so that the error comes from the last one. Other commands, such
// as a feed rate, may still be queued by a refused line; only arcs and feed moves are ruled out,
// and the current X must not move.
TEST_P(MillMotionError, LastLineIsRefusedAndQueuesNoMove)
{
    MillRig rig;
    const auto& c = GetParam();
    for (std::size_t i = 0; i + 1 < c.lines.size(); ++i) ASSERT_EQ(rig.Line(c.lines[i]), 0) << c.lines[i];
    rig.Take();
    const double x = rig.P(5021);
    EXPECT_EQ(rig.Line(c.lines.back()), c.error) << c.lines.back();
    for (const auto& command : rig.Take()) {
        EXPECT_NE(command.code, TV_CANON_ARC_FEED);
        EXPECT_NE(command.code, TV_CANON_STRAIGHT_FEED);
    }
    EXPECT_EQ(rig.P(5021), x);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MillMotionError,
    ::testing::Values(MotionErrorCase{{"G2 X1 Y1 R1 I1"}, 101}, MotionErrorCase{{"G2 X1 Y0 K1"}, 92},
                      MotionErrorCase{{"G18", "G2 X1 J1"}, 89}, MotionErrorCase{{"G19", "G2 Y1 I1"}, 86},
                      MotionErrorCase{{"G2 X1 Y0 I0 J0"}, 197}, MotionErrorCase{{"G2 X1 Y0 R0"}, 197},
                      MotionErrorCase{{"G2 X2 Y0 I2 J0"}, 197},  // centre on the end point
                      MotionErrorCase{{"G2 R1"}, 69}, MotionErrorCase{{"F0", "G2 X1 R1"}, 43},
                      MotionErrorCase{{"F0", "G1 X1"}, 41}, MotionErrorCase{{"G95", "G1 X1"}, 215},
                      MotionErrorCase{{"G93", "G1 X1"}, 79}, MotionErrorCase{{"G93", "G3 X1 R1"}, 78},
                      MotionErrorCase{{"G1 X1 A1 U1"}, 252}, MotionErrorCase{{"G2 X1 B1 V1 R2"}, 253},
                      MotionErrorCase{{"F0", "G32 X1"}, 41}, MotionErrorCase{{"G6 X1 Z1"}, 36},
                      MotionErrorCase{{"G83.1 X1"}, 32}));

// An X word without I, J, K or R is no error. The line only makes G2 the current mode, unlike G2
// R1, which has a radius but no end point and is refused with 69.
TEST(MillArc, WithoutCentreWordsOnlyTheModeChanges)
{
    MillRig rig;
    rig.Take();
    ASSERT_EQ(rig.Line("G2 X1"), 0);
    EXPECT_TRUE(rig.Take(TV_CANON_ARC_FEED).empty());
    EXPECT_EQ(rig.P(4001), 20);
}

// The G2 line makes the arc the current mode, yet after G80 the mode must be a straight one, here
// G0. G80.1 and G80 both end the cycle but leave different codes in #4009.
TEST(MillMotion, G80EndsACycleAndRestoresTheLastStraightMotion)
{
    MillRig rig;
    ASSERT_EQ(rig.Lines({"G0 X1", "G2 X1", "G80.1"}), 0);
    EXPECT_EQ(rig.P(4009), 801);
    rig.Take();
    ASSERT_EQ(rig.Line("G0 X3"), 0);  // G80.1 leaves no cycle active: the move runs
    EXPECT_EQ(rig.Take(TV_CANON_STRAIGHT_TRAVERSE).size(), 1u);
    ASSERT_EQ(rig.Line("G80"), 0);
    EXPECT_EQ(rig.P(4009), 800);
    EXPECT_EQ(rig.P(4001), 0);
}

TEST(MillMotion, G6WithZQueuesItsCommand)
{
    MillRig rig;
    rig.Take();
    ASSERT_EQ(rig.Line("G6 Z2"), 0);
    const auto commands = rig.Take(TV_CANON_CODE_551);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].values, (std::vector<double>{2}));
}

// The radius grows by P until it would pass I: 0.3, 0.6, 0.9, and then 1.0 in place of 1.2. Each
// ring is a clockwise arc around X5 that ends on its +X side, and G1 is the current mode
// afterwards.
TEST(MillMotion, CirclePocketRingsOutToTheFinalRadius)
{
    MillRig rig;
    ASSERT_EQ(rig.Line("G0 X5 Y5"), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G12 I1 P0.3 F100"), 0);
    const auto arcs = rig.Take(TV_CANON_ARC_FEED);
    ASSERT_EQ(arcs.size(), 4u);
    const double radii[] = {0.3, 0.6, 0.9, 1.0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(arcs[i].values[0], 5 + radii[i], 1e-12);
        EXPECT_EQ(arcs[i].values[2], 5.0);
        EXPECT_EQ(arcs[i].values[4], -1.0);
    }
    EXPECT_EQ(rig.P(4001), 10);
    EXPECT_EQ(rig.Line("G13 P0.3"), 197);  // no radius
}

TEST(MillRotary, ARolloverAxisGoesToTheNearestEquivalentAngle)
{
    // Across the whole turn (340 to 365, not back to 5) and across +-180 (365 to 190); half a
    // turn away goes the positive way.
    MillRig rig;
    rig.interp.init_modal_state(210, 10.0, 1, 0, 0);
    // The order of the rows matters, since each one starts where the row above ended. From 365,
    // A-170 could be 190 or 550, and 190 is nearer, 175 against 185 degrees. From 180, A0 is half
    // a turn either way and goes up to 360.
    const std::pair<const char*, double> moves[] = {{"G0 A350", -10},     {"G0 A170", 170}, {"G0 A340", 340},
                                                    {"G0 A5", 365},       {"G0 A-170", 190}, {"G1 A180 F100", 180},
                                                    {"G0 A0", 360}};
    for (const auto& [line, a] : moves) {
        ASSERT_EQ(rig.Line(line), 0);
        EXPECT_EQ(rig.P(5024), a) << line;
    }
}

}  // namespace
