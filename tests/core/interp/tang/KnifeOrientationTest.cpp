// The blade of the tangential knife on a table of paths: which moves each program queues and
// the A each carries, with the lifts for sharp turns below program zero Z.
#include "core/interp/CanonCodes.h"
#include "core/interp/tang/TangInterpreter.h"
#include "tests/core/interp/MillRig.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using KnifeRig = DialectRig<TangInterpreter>;

// A queued move: its kind (T rapid, F feed, A arc), end X, Y, Z and the A it carries.
struct KnifeMove {
    char kind;
    double x, y, z, a;
};

std::ostream& operator<<(std::ostream& out, const KnifeMove& m)
{
    return out << m.kind << "(" << m.x << ", " << m.y << ", " << m.z << ", A" << m.a << ")";
}

std::vector<KnifeMove> TakeMoves(KnifeRig& rig)
{
    std::vector<KnifeMove> moves;
    for (const QueuedCommand& c : rig.Take()) {
        const auto& v = c.values;
        if (c.code == TV_CANON_STRAIGHT_TRAVERSE || c.code == TV_CANON_STRAIGHT_FEED)
            moves.push_back({c.code == TV_CANON_STRAIGHT_TRAVERSE ? 'T' : 'F', v[0], v[1], v[2], v[3]});
        else if (c.code == TV_CANON_ARC_FEED)
            moves.push_back({'A', v[0], v[1], v[5], v[6]});
    }
    return moves;
}

void ExpectMoves(const std::vector<KnifeMove>& actual, const std::vector<KnifeMove>& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "move " << i << ": " << actual[i]);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9);
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-9);
        EXPECT_NEAR(actual[i].a, expected[i].a, 1e-9);
    }
}

struct PathCase {
    const char* name;
    const char* program;
    std::vector<KnifeMove> moves;

    // The case's name where the test prints its parameter.
    friend std::ostream& operator<<(std::ostream& out, const PathCase& c) { return out << c.name; }
};

// Down into the material at the origin with the blade at 0: the start of most paths.
#define PLUNGE "G21 G90 G17 F100\nG0 X0 Y0 Z1\nG1 Z-1\n"
const KnifeMove kDown[] = {{'T', 0, 0, 1, 0}, {'F', 0, 0, -1, 0}};
const double kTan10 = 1.7632698070846498;  // 10 tan(10 degrees)

std::vector<KnifeMove> AfterPlunge(std::initializer_list<KnifeMove> moves)
{
    std::vector<KnifeMove> all(std::begin(kDown), std::end(kDown));
    all.insert(all.end(), moves);
    return all;
}

class KnifePaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(KnifePaths, QueueTheBladeTurnsAndTheMovesWithTheirAngles)
{
    // A preview keeps no line's starting state but where the line looks ahead, as every knife
    // move does: the blade turns the same.
    for (const bool lineBackups : {true, false}) {
        SCOPED_TRACE(lineBackups ? "with line backups" : "without line backups");
        KnifeRig rig;
        rig.interp.set_line_backups(lineBackups);
        ASSERT_EQ(rig.Run(GetParam().program), 0);
        ExpectMoves(TakeMoves(rig), GetParam().moves);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnifePaths,
    ::testing::Values(
        PathCase{"StraightCutTurnsInPlace", PLUNGE "G1 X10", AfterPlunge({{'T', 0, 0, -1, 0}, {'F', 10, 0, -1, 0}})},
        PathCase{"CornerBelowTheLimitTurnsInPlace", PLUNGE "G1 X10\nG1 X20 Y[10*TAN[10]]",
                 AfterPlunge({{'T', 0, 0, -1, 0}, {'F', 10, 0, -1, 0}, {'T', 10, 0, -1, 10},
                              {'F', 20, kTan10, -1, 10}})},
        PathCase{"CornerAboveTheLimitLiftsTheBlade", PLUNGE "G1 X10\nG1 Y10",
                 AfterPlunge({{'T', 0, 0, -1, 0}, {'F', 10, 0, -1, 0}, {'T', 10, 0, 0.5, 0}, {'T', 10, 0, 0.5, 90},
                              {'T', 10, 0, -1, 90}, {'F', 10, 10, -1, 90}})},
        PathCase{"TurnAcrossTheHalfTurnTakesTheShortWay", PLUNGE "G1 X-10\nG1 X-20 Y[-10*TAN[10]]",
                 AfterPlunge({{'T', 0, 0, 0.5, 0}, {'T', 0, 0, 0.5, 180}, {'T', 0, 0, -1, 180},
                              {'F', -10, 0, -1, 180}, {'T', -10, 0, -1, 190}, {'F', -20, -kTan10, -1, 190}})},
        PathCase{"QuarterArcTurnsWithTheArc", PLUNGE "G1 X10\nG3 X0 Y10 I-10",
                 AfterPlunge({{'T', 0, 0, -1, 0}, {'F', 10, 0, -1, 0}, {'T', 10, 0, 0.5, 0}, {'T', 10, 0, 0.5, 90},
                              {'T', 10, 0, -1, 90}, {'A', 0, 10, -1, 180}})},
        PathCase{"FullCircleEndsOneTurnOn", PLUNGE "G1 X10\nG3 X10 Y0 I-10",
                 AfterPlunge({{'T', 0, 0, -1, 0}, {'F', 10, 0, -1, 0}, {'T', 10, 0, 0.5, 0}, {'T', 10, 0, 0.5, 90},
                              {'T', 10, 0, -1, 90}, {'A', 10, 0, -1, 450}})},
        PathCase{"ClockwiseFullCircleEndsOneTurnBack", PLUNGE "G1 X10\nG2 X10 Y0 I-10",
                 AfterPlunge({{'T', 0, 0, -1, 0}, {'F', 10, 0, -1, 0}, {'T', 10, 0, 0.5, 0}, {'T', 10, 0, 0.5, -90},
                              {'T', 10, 0, -1, -90}, {'A', 10, 0, -1, -450}})},
        PathCase{"RapidTurnsTheBladeToTheNextCut", "G21 G90 F100\nG0 X0 Y0 Z1\nG0 X5\nG1 Z-1\nG1 Y5",
                 {{'T', 0, 0, 1, 0}, {'T', 5, 0, 1, 90}, {'F', 5, 0, -1, 90}, {'T', 5, 0, -1, 90},
                  {'F', 5, 5, -1, 90}}},
        PathCase{"RapidWithoutACutAfterItKeepsTheBlade", "G21 G90 F100\nG0 X0 Y0 Z1\nG0 X5\nG0 Z2\nM30",
                 {{'T', 0, 0, 1, 0}, {'T', 5, 0, 1, 0}, {'T', 5, 0, 2, 0}}},
        // The sub-program after the end is not the next cut.
        PathCase{"LookAheadStopsAtTheProgramEnd",
                 "G21 G90 F100\nG0 X0 Y0 Z1\nG0 X5\nM30\nO100\nG1 X5 Y9\nM99",
                 {{'T', 0, 0, 1, 0}, {'T', 5, 0, 1, 0}}},
        PathCase{"AboveProgramZeroNothingTurns", "G21 G90 F100\nG0 X0 Y0 Z1\nG1 X10\nG1 Y10\nG3 X0 Y20 J10",
                 {{'T', 0, 0, 1, 0}, {'F', 10, 0, 1, 0}, {'F', 10, 10, 1, 0}, {'A', 0, 20, 1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rapid to X5 turns the blade to the cut that the look-ahead finds past the line between,
// unless that line fails or ends the program.
TEST(KnifeLookAhead, StopsAtALineThatFailsOrEndsTheProgram)
{
    const struct {
        const char* between;
        double angle;
    } cases[] = {
        {"G4 P0.5 (a dwell)", 90},
        {"G4 (no dwell time)", 0},
        {"M2", 0},   // the program's lines end there
        {"M99", 0},  // without a call: the program starts over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        KnifeRig rig;
        const std::string program = std::string("G21 G90 F100\nG0 X0 Y0 Z1\nG0 X5\n") + c.between + "\nG1 Z-1\nG1 Y5\n";
        ASSERT_EQ(rig.Run(program, 3), 0);
        ExpectMoves(TakeMoves(rig), {{'T', 0, 0, 1, 0}, {'T', 5, 0, 1, c.angle}});
    }
}

TEST(KnifeTurn, TurnsUpToTheLimitInPlaceAndLiftsBeyondIt)
{
    struct Case {
        double angle;
        std::size_t traverses;
    };
    for (const Case c : {Case{20.0, 1}, Case{20.000001, 3}, Case{-20.0, 1}, Case{-20.000001, 3}}) {
        KnifeRig rig;
        ASSERT_EQ(rig.Lines({"G21 G90", "G0 Z1", "G1 Z-2 F100"}), 0);
        rig.Take();
        double angle = c.angle;
        rig.interp.knife_turn(angle);
        EXPECT_EQ(angle, c.angle);
        EXPECT_EQ(rig.Take(TV_CANON_STRAIGHT_TRAVERSE).size(), c.traverses) << c.angle;
    }
}

TEST(KnifeTurn, LiftsAbovetheProgramZeroOfTheOffsetsInForce)
{
    KnifeRig rig;
    ASSERT_EQ(rig.Lines({"G21 G90", "G10 L2 P1 Z-5", "G54", "G0 X0 Y0 Z1", "G1 Z-1 F100", "G1 Y10"}), 0);
    const auto lifts = rig.Take(TV_CANON_STRAIGHT_TRAVERSE);
    ASSERT_EQ(lifts.size(), 4u);
    EXPECT_EQ(lifts[1].values[2], -4.5);  // program zero Z is -5 in the machine frame
    EXPECT_EQ(lifts[2].values[3], 90.0);
    EXPECT_EQ(lifts[3].values[2], -6.0);
    EXPECT_EQ(rig.P(5024), 90.0);
}

struct NearestCase {
    double current, target;
    int mode;
    double expected;
};

std::ostream& operator<<(std::ostream& out, const NearestCase& c)
{
    return out << "(" << c.current << ", " << c.target << ", " << c.mode << ")";
}

class KnifeRotaryAngle : public ::testing::TestWithParam<NearestCase> {};

TEST_P(KnifeRotaryAngle, PlacesTheTarget)
{
    KnifeRig rig;
    double out = 0;
    rig.interp.rotary_nearest_angle(GetParam().current, GetParam().target, GetParam().mode, out);
    EXPECT_EQ(out, GetParam().expected);
}

// Mode 1 takes the nearest equivalent, also across a whole turn and across +-180; a tie (half
// a turn) turns the positive way. Mode 0 places the target in the axis's current turn.
INSTANTIATE_TEST_SUITE_P(Table, KnifeRotaryAngle,
                         ::testing::Values(NearestCase{370, 5, 1, 365}, NearestCase{-10, 350, 1, -10},
                                           NearestCase{10, 190, 1, 190}, NearestCase{-10, 170, 1, 170},
                                           NearestCase{350, 5, 1, 365}, NearestCase{350, 0, 1, 360},
                                           NearestCase{-350, -5, 1, -365}, NearestCase{170, -170, 1, 190},
                                           NearestCase{-170, 170, 1, -190}, NearestCase{725, 0, 1, 720},
                                           NearestCase{10, 370, 0, -350}, NearestCase{350, 10, 0, 10}));

TEST(KnifeBlade, SweepingPastAWholeTurnTakesTheNearestAngleNotTheLongWayBack)
{
    // Round a square counter-clockwise, then at -10 degrees (the blade at 350): a cut along +X
    // turns it by 10 degrees to 360, in place.
    KnifeRig rig;
    ASSERT_EQ(rig.Run(PLUNGE "G1 X10\nG1 Y10\nG1 X0\nG1 Y0\nG1 X10 Y[-10*TAN[10]]\nG1 X20\n"), 0);
    EXPECT_EQ(rig.P(5024), 360.0);
    const auto moves = TakeMoves(rig);
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves.back().kind, 'F');
    EXPECT_NEAR(moves.back().a, 360.0, 1e-9);
    EXPECT_NEAR(moves[moves.size() - 2].a, 360.0, 1e-9);
    EXPECT_NEAR(moves[moves.size() - 2].z, -1.0, 1e-9);  // turned in place, not lifted
}

TEST(KnifeBlade, APositionFollowsTheAngleTheMoveCarried)
{
    KnifeRig rig;
    ASSERT_EQ(rig.Run(PLUNGE "G1 X10\nG1 X10 Y10\n"), 0);
    EXPECT_EQ(rig.P(5024), 90.0);
    EXPECT_EQ(rig.P(5004), 90.0);
}

}  // namespace
