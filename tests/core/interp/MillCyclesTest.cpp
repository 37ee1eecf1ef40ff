// The mill's canned cycles as golden traces: a few set-up lines, one cycle block and every
// command it queues, with exact values, in the three planes, in G90 and G91, with G98 and G99
// and L repeats; then the errors, the limits and the state a cycle leaves.
#include "core/interp/InterpreterErrors.h"
#include "tests/core/interp/MillRig.h"
#include "tests/support/CaseName.h"
#include "tests/core/interp/Rs274Reference.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

namespace {

using test_cases::PrintTo;

// The shortest text that reads back as the same double.
std::string Number(double value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string Point(const char* kind, double x, double y, double z)
{
    return std::string(kind) + " " + Number(x) + " " + Number(y) + " " + Number(z);
}

// Moves: T traverse, F feed (segment kind 1), F5 tapping feed; A, B, C are shown when not 0.
std::string T(double x, double y, double z) { return Point("T", x, y, z); }
std::string F(double x, double y, double z) { return Point("F", x, y, z); }
std::string F5(double x, double y, double z) { return Point("F5", x, y, z); }

std::string Describe(const QueuedCommand& command)
{
    const auto& v = command.values;
    auto flag = [&](const char* name) { return std::string(name) + " " + Number(v.at(0)); };
    switch (command.code) {
    case TV_CANON_STRAIGHT_FEED:
    case TV_CANON_STRAIGHT_TRAVERSE: {
        const bool traverse = command.code == TV_CANON_STRAIGHT_TRAVERSE;
        std::string text = Point(traverse ? "T" : v.at(9) == 5 ? "F5" : "F", v.at(0), v.at(1), v.at(2));
        if (v.at(3) != 0 || v.at(4) != 0 || v.at(5) != 0)
            text += " " + Number(v.at(3)) + " " + Number(v.at(4)) + " " + Number(v.at(5));
        return text;
    }
    case TV_CANON_DWELL: return flag("DWELL");
    case TV_CANON_SPINDLE_CW: return flag("CW");
    case TV_CANON_SPINDLE_CCW: return flag("CCW");
    case TV_CANON_SPINDLE_STOP: return flag("STOP");
    case TV_CANON_SYNC: return "SYNC";
    case TV_CANON_WAIT_SPINDLE: return "ORIENT";
    case TV_CANON_HOLD: return "HOLD " + command.text;
    case TV_CANON_CYCLE_CANCEL: return "CANCEL";
    case TV_CANON_TAP_START: return "TAP_START";
    case TV_CANON_TAP_END: return "TAP_END";
    case TV_CANON_TAP_START_ALT: return "RIGID_START";
    case TV_CANON_TAP_END_ALT: return "RIGID_END";
    case TV_CANON_RIGID_TAP:
        return "RIGID " + Number(v.at(0)) + " " + Number(v.at(1)) + " " + Number(v.at(2)) + " " + Number(v.at(3));
    case TV_CANON_FEED_HOLD_ENABLE: return flag("HOLD_ENABLE");
    case TV_CANON_FEED_OVERRIDE_ENABLE: return flag("FEED_OVERRIDE");
    case TV_CANON_SPINDLE_OVERRIDE_ENABLE: return flag("SPINDLE_OVERRIDE");
    default: return "CODE " + std::to_string(command.code);
    }
}

std::vector<std::string> Trace(MillRig& rig)
{
    std::vector<std::string> trace;
    for (const auto& command : rig.Take()) trace.push_back(Describe(command));
    return trace;
}

// Runs the set-up lines, drops what they queued, and runs the last line.
int RunLast(MillRig& rig, const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const int result = rig.Line(lines[i], int(i));
        EXPECT_EQ(result, 0) << lines[i];
        if (result != 0) return result;
    }
    rig.Take();
    return rig.Line(lines.back(), int(lines.size() - 1));
}

// The chip-break values of the pecking cycles in a millimetre machine.
const double kClearance = double(0.254f);
const double kChipBreak = double(0.025f) * 25.4;
const std::string kHold = "HOLD Press Cycle Start to resume.";
// What every tapping hole does around its moves (G84; G74 has the directions exchanged).
const std::vector<std::string> kTapOff = {"HOLD_ENABLE 0", "FEED_OVERRIDE 0", "SPINDLE_OVERRIDE 0"};
const std::vector<std::string> kTapOn = {"HOLD_ENABLE 1", "FEED_OVERRIDE 1", "SPINDLE_OVERRIDE 1"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A G84 hole at X1 from R1 down to Z-1 and back, the spindle reversed at the bottom.
const std::vector<std::string> kG84AtX1 =
    Join({kTapOff, {F5(1, 0, -1), "SYNC", "STOP 1", "CCW 0", F5(1, 0, 1), "SYNC", "STOP 1", "CW 1"}, kTapOn});

struct GoldenCase {
    std::string name;
    std::vector<std::string> lines;  // the last one is the cycle block traced
    std::vector<std::string> trace;
    std::array<double, 3> end;  // #5021 to #5023 afterwards
};

class MillCycleGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(MillCycleGolden, QueuesExactlyTheTrace)
{
    MillRig rig;
    const GoldenCase& c = GetParam();
    ASSERT_EQ(RunLast(rig, c.lines), 0) << c.lines.back();
    EXPECT_EQ(Trace(rig), c.trace);
    EXPECT_EQ(rig.P(5021), c.end[0]);
    EXPECT_EQ(rig.P(5022), c.end[1]);
    EXPECT_EQ(rig.P(5023), c.end[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Xy, MillCycleGolden,
    ::testing::Values(
        GoldenCase{"G81G98",
                   {"G0 X0 Y0 Z10", "G98 G81 X1 Y2 Z-3 R2"},
                   {T(1, 2, 10), T(1, 2, 2), F(1, 2, -3), T(1, 2, 10)},
                   {1, 2, 10}},
        GoldenCase{"G81G99L3Incremental",
                   {"G0 X0 Y0 Z10", "G91 G99 G81 X1 Z-3 R2 L3"},
                   {T(1, 0, 10), T(1, 0, 2), F(1, 0, -3), T(1, 0, 2), T(2, 0, 2), F(2, 0, -3), T(2, 0, 2),
                    T(3, 0, 2), F(3, 0, -3), T(3, 0, 2)},
                   {3, 0, 2}},
        GoldenCase{"G81G98L2Incremental",
                   {"G0 X0 Y0 Z10", "G91 G98 G81 X1 Y1 Z-3 R2 L2"},
                   {T(1, 1, 10), T(1, 1, 2), F(1, 1, -3), T(1, 1, 10), T(2, 2, 10), T(2, 2, 2), F(2, 2, -3),
                    T(2, 2, 10)},
                   {2, 2, 10}},
        GoldenCase{"G81G90L2DrillsTheSameHoleTwice",
                   {"G0 Z10", "G99 G81 X1 Z-3 R2 L2"},
                   {T(1, 0, 10), T(1, 0, 2), F(1, 0, -3), T(1, 0, 2), T(1, 0, 2), F(1, 0, -3), T(1, 0, 2)},
                   {1, 0, 2}},
        GoldenCase{"G81RisesToRFirst",
                   {"G0 Z0", "G98 G81 X1 Z-3 R2"},
                   {T(0, 0, 2), T(1, 0, 2), F(1, 0, -3), T(1, 0, 2)},
                   {1, 0, 2}},
        GoldenCase{"G81L0OnlyMovesToTheHole", {"G0 Z5", "G98 G81 X3 Y4 Z-1 R1 L0"}, {T(3, 4, 5)}, {3, 4, 5}},
        GoldenCase{"G81InchProgram",
                   {"G0 Z0", "G20", "G81 X1 Z-1 R0.5"},
                   {T(0, 0, 12.7), T(25.4, 0, 12.7), F(25.4, 0, -25.4), T(25.4, 0, 12.7)},
                   {25.4, 0, 12.7}},
        GoldenCase{"G81RotaryWordsComeAlong",
                   {"G0 Z5", "G81 X1 A30 Z-1 R1"},
                   {"T 1 0 5 30 0 0", "T 1 0 1 30 0 0", "F 1 0 -1 30 0 0", "T 1 0 1 30 0 0"},
                   {1, 0, 1}},
        GoldenCase{"G82",
                   {"G0 Z5", "G82 X1 Z-1 R1 P0.5"},
                   {T(1, 0, 5), T(1, 0, 1), F(1, 0, -1), "DWELL 0.5", T(1, 0, 1)},
                   {1, 0, 1}},
        GoldenCase{"G83",
                   {"G0 Z5", "G83 Z-2.5 R1 Q1"},
                   {T(0, 0, 5), T(0, 0, 1),  //
                    F(0, 0, 0), T(0, 0, 1), T(0, 0, 0 + kClearance),     //
                    F(0, 0, -1), T(0, 0, 1), T(0, 0, -1 + kClearance),   //
                    F(0, 0, -2), T(0, 0, 1), T(0, 0, -2 + kClearance),   //
                    F(0, 0, -2.5), T(0, 0, 1)},
                   {0, 0, 1}},
        GoldenCase{"G83LastPeckOnTheBottomIsLeftOut",
                   {"G0 Z5", "G83 Z-2 R1 Q1"},
                   {T(0, 0, 5), T(0, 0, 1),  //
                    F(0, 0, 0), T(0, 0, 1), T(0, 0, 0 + kClearance),    //
                    F(0, 0, -1), T(0, 0, 1), T(0, 0, -1 + kClearance),  //
                    F(0, 0, -2), T(0, 0, 1)},
                   {0, 0, 1}},
        GoldenCase{"G73",
                   {"G0 Z5", "G98 G73 Z-1.5 R1 Q1"},
                   {T(0, 0, 5), T(0, 0, 1),  //
                    F(0, 0, 0), T(0, 0, 0 + kChipBreak), T(0, 0, 0 + kClearance),     //
                    F(0, 0, -1), T(0, 0, -1 + kChipBreak), T(0, 0, -1 + kClearance),  //
                    F(0, 0, -1.5), T(0, 0, 5)},
                   {0, 0, 5}},
        GoldenCase{"G85",
                   {"G0 Z5", "G98 G85 X1 Z-1 R1"},
                   {T(1, 0, 5), T(1, 0, 1), F(1, 0, -1), F(1, 0, 5)},
                   {1, 0, 5}},
        GoldenCase{"G89",
                   {"G0 Z5", "G89 X1 Z-1 R1 P2"},
                   {T(1, 0, 5), T(1, 0, 1), F(1, 0, -1), "DWELL 2", F(1, 0, 1)},
                   {1, 0, 1}},
        GoldenCase{"G86",
                   {"G0 Z5", "M3", "G86 X1 Z-1 R1 P0.5"},
                   {T(1, 0, 5), T(1, 0, 1), F(1, 0, -1), "SYNC", "DWELL 0.5", "STOP 1", T(1, 0, 1), "SYNC",
                    "CW 1"},
                   {1, 0, 1}},
        GoldenCase{"G88StaysAtTheBottom",
                   {"G0 Z5", "M4", "G88 X1 Z-1 R1 P0.5"},
                   {T(1, 0, 5), T(1, 0, 1), F(1, 0, -1), "SYNC", "DWELL 0.5", "STOP 1", kHold, "CCW 1"},
                   {1, 0, 1}},
        GoldenCase{"G76",
                   {"G0 Z5", "M3", "G98 G76 X1 Z-1 R1 I0.5 J-0.25"},
                   {T(1, 0, 5), T(1, 0, 1), F(1, 0, -1), "SYNC", "STOP 1", "ORIENT", T(1.5, -0.25, -1),
                    T(1.5, -0.25, 5), T(1, 0, 5), "SYNC", "CW 1"},
                   {1, 0, 5}},
        GoldenCase{"G87",
                   {"G0 Z5", "M3", "G98 G87 X1 Z-2 R1 I0.5 J0 K-1"},
                   {T(1, 0, 5), T(1, 0, 1), T(1.5, 0, 1), "SYNC", "STOP 1", "ORIENT", T(1.5, 0, -2), T(1, 0, -2),
                    "SYNC", "CW 1", F(1, 0, -1), F(1, 0, -2), "SYNC", "STOP 1", "ORIENT", T(1.5, 0, -2),
                    T(1.5, 0, 5), T(1, 0, 5), "SYNC", "CW 1"},
                   {1, 0, 5}},
        GoldenCase{"G84",
                   {"G0 Z5", "M3", "G84 X1 Z-1 R1"},
                   Join({{"TAP_START", T(1, 0, 5), T(1, 0, 1)},
                         kG84AtX1,
                         {"TAP_END"}}),
                   {1, 0, 1}},
        // Repeats as a hole pattern writes them: L is truncated, so a fraction below 1 only
        // goes to the hole, as L0 does, and 2.5 taps twice.
        GoldenCase{"G84L0LeavesTheHoleUntapped",
                   {"G0 Z5", "M3", "G84 X 1.0000  Z -1.0000  R 1.0000  L 0.0000 "},
                   {T(1, 0, 1)},
                   {1, 0, 1}},
        GoldenCase{"G84LHalfLeavesTheHoleUntapped",
                   {"G0 Z5", "M3", "G84 X 1.0000  Z -1.0000  R 1.0000  L 0.5000 "},
                   {T(1, 0, 1)},
                   {1, 0, 1}},
        GoldenCase{"G84LTwoAndAHalfTapsTwice",
                   {"G0 Z5", "M3", "G84 X 1.0000  Z -1.0000  R 1.0000  L 2.5000 "},
                   Join({{"TAP_START", T(1, 0, 5), T(1, 0, 1)},
                         kG84AtX1,
                         {T(1, 0, 1)},
                         kG84AtX1,
                         {"TAP_END"}}),
                   {1, 0, 1}},
        GoldenCase{"G74",
                   {"G0 Z5", "M4", "G74 X1 Z-1 R1"},
                   Join({{"TAP_START", T(1, 0, 5), T(1, 0, 1)},
                         kTapOff,
                         {F5(1, 0, -1), "SYNC", "STOP 1", "CW 0", F5(1, 0, 1), "SYNC", "STOP 1", "CCW 1"},
                         kTapOn,
                         {"TAP_END"}}),
                   {1, 0, 1}}),
    [](const auto& info) { return info.param.name; });

// G19 drills along X with holes in Y and Z, G18 along Y with holes in Z and X. Under G91 the R
// plane is relative to the current height and the bottom relative to R.
INSTANTIATE_TEST_SUITE_P(
    OtherPlanes, MillCycleGolden,
    ::testing::Values(
        GoldenCase{"G19G81",
                   {"G0 X10 Y0 Z0", "G19", "G98 G81 Y1 Z2 X-3 R2"},
                   {T(10, 1, 2), T(2, 1, 2), F(-3, 1, 2), T(10, 1, 2)},
                   {10, 1, 2}},
        GoldenCase{"G18G81",
                   {"G0 X0 Y10 Z0", "G18", "G98 G81 Z1 X2 Y-3 R2"},
                   {T(2, 10, 1), T(2, 2, 1), F(2, -3, 1), T(2, 10, 1)},
                   {2, 10, 1}},
        GoldenCase{"G19G91G99L2",
                   {"G0 X10", "G19", "G91 G99 G81 Y1 X-5 R-2 L2"},
                   {T(10, 1, 0), T(8, 1, 0), F(3, 1, 0), T(8, 1, 0), T(8, 2, 0), F(3, 2, 0), T(8, 2, 0)},
                   {8, 2, 0}},
        GoldenCase{"G18G91G98L2",
                   {"G0 Y10", "G18", "G91 G98 G81 Z1 X1 Y-5 R-2 L2"},
                   {T(1, 10, 1), T(1, 8, 1), F(1, 3, 1), T(1, 10, 1), T(2, 10, 2), T(2, 8, 2), F(2, 3, 2),
                    T(2, 10, 2)},
                   {2, 10, 2}},
        GoldenCase{"G18G83",
                   {"G0 Y5", "G18", "G83 X1 Y-1.5 R1 Q1"},
                   {T(1, 5, 0), T(1, 1, 0),  //
                    F(1, 0, 0), T(1, 1, 0), T(1, 0 + kClearance, 0),    //
                    F(1, -1, 0), T(1, 1, 0), T(1, -1 + kClearance, 0),  //
                    F(1, -1.5, 0), T(1, 1, 0)},
                   {1, 1, 0}},
        GoldenCase{"G19InchProgram",
                   {"G20", "G19", "G0 X2", "G98 G81 Y1 Z1 X-1 R0.5"},
                   {T(50.8, 25.4, 25.4), T(12.7, 25.4, 25.4), F(-25.4, 25.4, 25.4), T(50.8, 25.4, 25.4)},
                   {50.8, 25.4, 25.4}}),
    [](const auto& info) { return info.param.name; });

// Every queued value of a cycle move: X to C, coordinate system, axis mask, length-offset
// index, segment kind and move tag.
TEST(MillCycle, MovesCarryTheWholeRecord)
{
    MillRig rig;
    ASSERT_EQ(RunLast(rig, {"G0 Z5", "M3", "G55", "G84 X1 Z-1 R1"}), 0);
    const auto feeds = rig.Take(TV_CANON_STRAIGHT_FEED);
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[0].values, (std::vector<double>{1, 0, -1, 0, 0, 0, 2, 63, 0, 5, -1}));
}

TEST(MillCycle, WorkOffsetsAreAddedOnceInEveryPlane)
{
    MillRig rig;
    rig.interp.set_fixture_value(0, 2, 10.0);  // G55 X
    ASSERT_EQ(RunLast(rig, {"G55", "G0 X1 Z5", "G81 X2 Z-1 R1"}), 0);
    EXPECT_EQ(Trace(rig), (std::vector<std::string>{T(12, 0, 5), T(12, 0, 1), F(12, 0, -1), T(12, 0, 1)}));

    // G19 under G91: the heights are relative to X5 of G55, that is X15 of the machine.
    ASSERT_EQ(RunLast(rig, {"G80", "G19", "G0 X5", "G91 G99 G81 Y1 X-3 R-1"}), 0);
    EXPECT_EQ(Trace(rig), (std::vector<std::string>{T(15, 1, 1), T(14, 1, 1), F(11, 1, 1), T(14, 1, 1)}));
    EXPECT_EQ(rig.P(5021), 14);
}

TEST(MillCycle, AnActiveCycleDrillsOnlyWhereABlockMovesTheHole)
{
    MillRig rig;
    ASSERT_EQ(RunLast(rig, {"G0 Z5", "G81 X1 Z-1 R1"}), 0);
    EXPECT_EQ(rig.P(4009), 810);
    rig.Take();
    ASSERT_EQ(rig.Line("X2"), 0);
    EXPECT_EQ(Trace(rig), (std::vector<std::string>{T(2, 0, 1), F(2, 0, -1), T(2, 0, 1), "CANCEL"}));
    ASSERT_EQ(rig.Line("M5"), 0);
    EXPECT_EQ(Trace(rig), (std::vector<std::string>{"CANCEL"}));
    ASSERT_EQ(rig.Line("G80"), 0);
    EXPECT_EQ(Trace(rig), (std::vector<std::string>{"CANCEL"}));
    EXPECT_EQ(rig.P(4009), 800);
    ASSERT_EQ(rig.Line("X3"), 0);  // a plain move again
    EXPECT_EQ(Trace(rig), (std::vector<std::string>{T(3, 0, 1)}));
}

TEST(MillCycle, RepeatedBlocksReuseTheRememberedWords)
{
    MillRig rig;
    ASSERT_EQ(RunLast(rig, {"G0 Z5", "G19", "G82 X-1 Y1 R1 P0.5", "G98 Y2"}), 0);
    EXPECT_EQ(Trace(rig), (std::vector<std::string>{T(1, 2, 5), F(-1, 2, 5), "DWELL 0.5", T(1, 2, 5), "CANCEL"}));
    EXPECT_EQ(rig.state.cycle_retract, 1);
    EXPECT_EQ(rig.state.cycle_normal, -1);
    EXPECT_EQ(rig.state.cycle_dwell, 0.5);
}

// The depth and R level a cycle remembers serve the cycles after it, even after G80, but not
// a program run after a reset of the modal state: that one must give its own.
TEST(MillCycle, RememberedDepthAndROutliveG80ButNotAReset)
{
    MillRig rig;
    ASSERT_EQ(rig.Lines({"G0 Z5", "G81 X1 Z-1 R1", "G80"}), 0);
    EXPECT_EQ(rig.Line("G81 X2"), 0);
    ASSERT_EQ(rig.Line("G80"), 0);
    rig.interp.init_modal_state(210, 10.0, 0, 0, 0);
    rig.Take();
    EXPECT_EQ(rig.Line("G81 X3 R1"), kErrorZValueUnspecifiedInXyPlaneCannedCycle);
    EXPECT_EQ(rig.Line("G81 X3 Z-1"), kErrorRClearancePlaneUnspecifiedInCycle);
    EXPECT_TRUE(rig.Take(TV_CANON_STRAIGHT_FEED).empty());
}

TEST(MillCycle, G83WithoutQUsesTheRememberedIncrement)
{
    MillRig rig;
    EXPECT_EQ(rig.state.cycle_peck, double(0.01f));
    ASSERT_EQ(RunLast(rig, {"G83 Z-0.03 R0"}), 0);
    EXPECT_EQ(rig.Take(TV_CANON_STRAIGHT_FEED).size(), 4u);  // three pecks and the bottom
}

struct PeckCase {
    std::string q;
    std::vector<double> depths;  // the feeds
};

void PrintTo(const PeckCase& c, std::ostream* os)
{
    *os << c.q;
}

class MillCyclePecks : public ::testing::TestWithParam<PeckCase> {};

TEST_P(MillCyclePecks, QBecomesAPositiveIncrement)
{
    MillRig rig;
    ASSERT_EQ(RunLast(rig, {"G0 Z5", "G83 Z-3 R0 " + GetParam().q}), 0);
    std::vector<double> depths;
    for (const auto& feed : rig.Take(TV_CANON_STRAIGHT_FEED)) depths.push_back(feed.values[2]);
    EXPECT_EQ(depths, GetParam().depths);
}

INSTANTIATE_TEST_SUITE_P(G83, MillCyclePecks,
                         ::testing::Values(PeckCase{"Q0", {-1, -2, -3}}, PeckCase{"Q-0.5", {-1.5, -3}},
                                           PeckCase{"Q2", {-2, -3}}));

// Under G91 in G18 and G19 R is taken from the current height: a block of an active cycle that
// leaves the hole where it is must not climb by R again.
TEST(MillCycle, BlockThatLeavesTheHoleMovesNothing)
{
    for (const char* plane : {"G19", "G18"}) {
        MillRig rig;
        ASSERT_EQ(RunLast(rig, {plane, "G91 G99 G81 Z1 X1 Y1 R2 L1"}), 0) << plane;
        rig.Take();
        for (const char* line : {"G91", "M8", "F200", "G99"}) {
            ASSERT_EQ(rig.Line(line), 0) << plane << " " << line;
            EXPECT_TRUE(rig.Take(TV_CANON_STRAIGHT_TRAVERSE).empty()) << plane << " " << line;
        }
    }
}

struct WholePecksCase {
    std::string name;
    std::vector<std::string> lines;
    int feeds;  // the pecks and the final feed
};

void PrintTo(const WholePecksCase& c, std::ostream* os)
{
    *os << c.name;
}

class MillCycleWholePecks : public ::testing::TestWithParam<WholePecksCase> {};

// A depth of a whole number of pecks ends with the final feed, not with a peck to the bottom,
// also where the inch values do not come out whole in millimetres.
TEST_P(MillCycleWholePecks, LastPeckIsTheFinalFeed)
{
    MillRig rig;
    ASSERT_EQ(RunLast(rig, GetParam().lines), 0);
    const auto feeds = rig.Take(TV_CANON_STRAIGHT_FEED);
    EXPECT_EQ(int(feeds.size()), GetParam().feeds);
    const auto end = [](const QueuedCommand& feed) { return std::vector<double>(feed.values.begin(), feed.values.begin() + 3); };
    for (std::size_t i = 1; i < feeds.size(); ++i) EXPECT_NE(end(feeds[i]), end(feeds[i - 1])) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Pecks, MillCycleWholePecks,
    ::testing::Values(WholePecksCase{"G83Millimetres", {"G0 Z5", "G83 Z-4 R1 Q1"}, 5},
                      WholePecksCase{"G83Inches", {"G20", "G0 Z1", "G83 Z-5.606 R-0.606 Q1"}, 5},
                      WholePecksCase{"G73Inches", {"G20", "G0 Z1", "G73 Z-11.2291 R0.7709 Q2"}, 6},
                      WholePecksCase{"G19G91Inches", {"G20", "G19", "G0 X1", "G91 G83 X-5 R-0.606 Q1"}, 5}),
    [](const auto& info) { return info.param.name; });

TEST(MillCycle, G60ApproachesEveryHoleFromOneSide)
{
    MillRig rig;
    rig.P(5440) = 0.5;
    rig.P(5441) = 0.25;
    ASSERT_EQ(RunLast(rig, {"G0 Z5", "G60 G81 X1 Y1 Z-1 R1"}), 0);
    EXPECT_EQ(Trace(rig),
              (std::vector<std::string>{T(0.5, 0.75, 5), T(1, 1, 5), T(1, 1, 1), F(1, 1, -1), T(1, 1, 1)}));
}

TEST(MillCycle, M46ApproachFeedsInOnlyAtANewPosition)
{
    MillRig rig;
    rig.interp.g81_approach = {true, 0.5};
    ASSERT_EQ(RunLast(rig, {"G0 Z5", "G81 X1 Y1 Z-1 R1 L2"}), 0);
    EXPECT_EQ(Trace(rig), (std::vector<std::string>{T(1, 1, 5), T(1, 1, 1), F(0.5, 0.5, 1), T(1, 1, 1), F(1, 1, -1),
                                                    T(1, 1, 1), T(1, 1, 1), F(1, 1, -1), T(1, 1, 1)}));
}

TEST(MillCycle, PolarHolesTurnAboutTheCentre)
{
    constexpr double kDegree = 0.017453293;
    MillRig rig;
    ASSERT_EQ(RunLast(rig, {"G0 Z5", "G16", "G81 X10 Y0 Z-1 R1", "G91 X0 Y90 L2"}), 0);
    std::vector<std::string> expected;
    for (const int angle : {90, 180}) {
        const double x = 10 * std::cos(angle * kDegree), y = 10 * std::sin(angle * kDegree);
        for (const auto& move : {T(x, y, 1), F(x, y, -1), T(x, y, 1)}) expected.push_back(move);
    }
    expected.push_back("CANCEL");
    EXPECT_EQ(Trace(rig), expected);
    EXPECT_EQ(rig.state.polar_angle, 180);
}

TEST(MillCycle, G87UnderG91BoresUpToKAboveTheBottom)
{
    MillRig rig;
    ASSERT_EQ(RunLast(rig, {"G0 Z5", "M3", "G91 G98 G87 X1 Z-2 R1 I0.5 J0 K1"}), 0);
    std::vector<double> feeds;
    for (const auto& feed : rig.Take(TV_CANON_STRAIGHT_FEED)) feeds.push_back(feed.values[2]);
    EXPECT_EQ(feeds, (std::vector<double>{-1, -2}));
}

// A stopped spindle stays stopped; the next hole of the cycle shifts by the remembered I and J.
TEST(MillCycle, G76RestartsOnlyATurningSpindle)
{
    MillRig rig;
    ASSERT_EQ(RunLast(rig, {"G0 Z5", "G98 G76 X1 Z-1 R1 I0.5 J0.25", "X2"}), 0);
    EXPECT_EQ(Trace(rig), (std::vector<std::string>{T(2, 0, 5), T(2, 0, 1), F(2, 0, -1), "SYNC", "STOP 1", "ORIENT",
                                                    T(2.5, 0.25, -1), T(2.5, 0.25, 5), T(2, 0, 5), "SYNC",
                                                    "CANCEL"}));
}

TEST(MillCycle, PathModeIsExactOnlyDuringTheCycle)
{
    MillRig rig;
    ASSERT_EQ(RunLast(rig, {"G64", "G81 X1 Z-1 R1"}), 0);
    EXPECT_EQ(rig.P(4015), 640);
}

TEST(MillCycle, RigidTappingQueuesOneCommandWhenTheProfileAllowsIt)
{
    MillRig rig;
    rig.controller.preferences.enable_step_dir_rtap = true;
    ASSERT_EQ(RunLast(rig, {"G0 Z5", "M3", "M29", "G98 G84 X1 Z-1 R1"}), 0);
    EXPECT_EQ(Trace(rig), Join({{"RIGID_START", T(1, 0, 5), T(1, 0, 1)},
                                kTapOff,
                                {"RIGID 1 0 -1 5", "SYNC", "STOP 1", "CW 1"},
                                kTapOn,
                                {"RIGID_END"}}));

    EXPECT_EQ(RunLast(rig, {"M4", "G84.2 X1 Z-1 R1"}), 212);
    EXPECT_EQ(RunLast(rig, {"M3", "G84.3 X1 Z-1 R1"}), 213);
    EXPECT_EQ(RunLast(rig, {"M4", "G84.3 X1 Z-1 R1"}), 0);
    EXPECT_EQ(RunLast(rig, {"G19", "M3", "G84.2 X1 Z-1 R1"}), 210);  // rigid taps go along Z only
    EXPECT_EQ(RunLast(rig, {"G80", "G17", "M4", "M29", "G74 X1 Z-1 R1"}), 0);
    EXPECT_EQ(rig.Take(TV_CANON_RIGID_TAP).size(), 1u);
}

// One tapping block repeats at most 1000 times, the bound the hole patterns hold a tap's
// repetitions to (kMaxTapRepeats of operations/base/Limits.h): the first-hole line a pattern
// writes, with either holder and hand, taps 1000 times and is refused at 1001 before any move.
struct TapRepeatCase {
    const char* name;
    const char* spindle;  // the direction the tap turns in
    const char* code;
    const char* after;  // the words after the feed
};

class MillTapRepeats : public ::testing::TestWithParam<TapRepeatCase> {};

TEST_P(MillTapRepeats, AThousandRunAndOneMoreIsRefused)
{
    const auto& c = GetParam();
    constexpr double kBottom = -0.5;
    auto block = [&](const char* reps) {
        return std::string(c.code) + " X 0.0000  Y 0.0000  Z -0.5000  R 0.3500  L " + reps + "  F 25.00 " + c.after;
    };
    MillRig accepted, refused;
    for (MillRig* rig : {&accepted, &refused}) rig->controller.preferences.enable_step_dir_rtap = true;

    ASSERT_EQ(RunLast(accepted, {"G0 Z1", c.spindle, block("1000.0000")}), 0);
    int taps = 0;
    for (const auto& command : accepted.Take()) {
        const bool tap = command.code == TV_CANON_STRAIGHT_FEED || command.code == TV_CANON_RIGID_TAP;
        if (tap && command.values.at(2) == kBottom) ++taps;
    }
    EXPECT_EQ(taps, 1000);

    EXPECT_EQ(RunLast(refused, {"G0 Z1", c.spindle, block("1001.0000")}), kErrorCycleRepeatsTooMany);
    for (const auto& command : refused.Take())  // the block's feed rate is set before its cycle
        EXPECT_EQ(command.code, TV_CANON_SET_FEED_RATE) << Describe(command);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, MillTapRepeats,
    ::testing::Values(TapRepeatCase{"floating right-hand", "M3", "G84", ""},
                      TapRepeatCase{"floating left-hand", "M4", "G74", ""},
                      TapRepeatCase{"rigid right-hand", "M3", "G84.2", " J 0.5000 "},
                      TapRepeatCase{"rigid left-hand", "M4", "G84.3", " J 300.0000 "}),
    CaseName<TapRepeatCase>);

// A G83 or G73 block pecks at most 6660 times, the bound the hole patterns hold their pecks to
// (kMaxPecks of operations/base/Limits.h), in inch and millimetre programs alike: the first-hole
// line a pattern writes with a peck of 0.0002 runs from R 0.1 down to 1.3322 below it (6661
// pecks deep, the last one the final feed) and is refused half a peck deeper.
struct PeckLimitCase {
    const char* name;
    const char* units;
    const char* code;
    const char* depth;
    int error;
};

class MillPeckLimit : public ::testing::TestWithParam<PeckLimitCase> {};

TEST_P(MillPeckLimit, RunsToTheLimitAndIsRefusedBeyond)
{
    const auto& c = GetParam();
    MillRig rig;
    const std::string block =
        std::string(c.code) + " X 0.0000  Y 0.0000  Z " + c.depth + "  R 0.1000  Q 0.0002  F 5.0000 ";
    EXPECT_EQ(RunLast(rig, {c.units, "G0 Z1", block}), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Pecks, MillPeckLimit,
    ::testing::Values(PeckLimitCase{"G83 inch half a peck short", "G20", "G83", "-1.2321", 0},
                      PeckLimitCase{"G83 inch at the limit", "G20", "G83", "-1.2322", 0},
                      PeckLimitCase{"G83 inch half a peck beyond", "G20", "G83", "-1.2323", kErrorCyclePeckTooSmall},
                      PeckLimitCase{"G73 inch at the limit", "G20", "G73", "-1.2322", 0},
                      PeckLimitCase{"G73 inch half a peck beyond", "G20", "G73", "-1.2323", kErrorCyclePeckTooSmall},
                      PeckLimitCase{"G83 millimetre at the limit", "G21", "G83", "-1.2322", 0},
                      PeckLimitCase{"G83 millimetre half a peck beyond", "G21", "G83", "-1.2323",
                                    kErrorCyclePeckTooSmall},
                      PeckLimitCase{"G73 millimetre at the limit", "G21", "G73", "-1.2322", 0},
                      PeckLimitCase{"G73 millimetre half a peck beyond", "G21", "G73", "-1.2323",
                                    kErrorCyclePeckTooSmall}),
    CaseName<PeckLimitCase>);

struct CycleErrorCase {
    std::vector<std::string> lines;  // the last one fails
    int error;
};

// The case's program, its lines joined by "; ".
void PrintTo(const CycleErrorCase& c, std::ostream* os)
{
    for (std::size_t i = 0; i < c.lines.size(); ++i) *os << (i ? "; " : "") << c.lines[i];
}

class MillCycleError : public ::testing::TestWithParam<CycleErrorCase> {};

// A refused cycle block leaves the modal cycle and its remembered R as they were; nothing of
// a block refused before its first hole is queued.
TEST_P(MillCycleError, BlockIsRefused)
{
    MillRig rig;
    const CycleErrorCase& c = GetParam();
    for (std::size_t i = 0; i + 1 < c.lines.size(); ++i) ASSERT_EQ(rig.Line(c.lines[i]), 0) << c.lines[i];
    rig.Take();
    const double cycle = rig.P(4009);
    const double r = rig.state.cycle_retract;
    EXPECT_EQ(rig.Line(c.lines.back()), c.error) << c.lines.back();
    EXPECT_EQ(rig.P(4009), cycle);
    EXPECT_EQ(rig.state.cycle_retract, r);
    // The spindle and tapping checks of a body come once the tool stands over the hole.
    const bool at_hole = c.error == 157 || c.error == 158 || c.error == 159 || c.error == 160 || c.error == 210 ||
                         c.error == 211;
    if (!at_hole) {
        EXPECT_TRUE(rig.Take().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MillCycleError,
    ::testing::Values(
        CycleErrorCase{{"G83.1 X1 Z-1 R1"}, 32}, CycleErrorCase{{"G83.2 X1 Z-1 R1"}, 32},
        // A depth or an R level that no cycle has given yet.
        CycleErrorCase{{"G81 X1 R1"}, kErrorZValueUnspecifiedInXyPlaneCannedCycle},
        CycleErrorCase{{"G81 X1 Z-1"}, kErrorRClearancePlaneUnspecifiedInCycle},
        CycleErrorCase{{"G91 G81 X1 L3"}, kErrorZValueUnspecifiedInXyPlaneCannedCycle},
        CycleErrorCase{{"G19", "G81 Y1 X-1"}, kErrorRClearancePlaneUnspecifiedInCycle},
        CycleErrorCase{{"G19", "G81 Y1 Z1 R1"}, 191}, CycleErrorCase{{"G18", "G81 X1 Z1 R1"}, 194},
        CycleErrorCase{{"G19", "G83 X-1 Y1 R1"}, 143}, CycleErrorCase{{"G18", "G73 Y-1 X1 R1"}, 143},
        CycleErrorCase{{"G18", "G82 Y-1 X1 R1"}, 73}, CycleErrorCase{{"G19", "G86 X-1 R1"}, 74},
        CycleErrorCase{{"G19", "G88 X-1 R1"}, 75}, CycleErrorCase{{"G18", "G89 Y-1 R1"}, 76},
        CycleErrorCase{{"G19", "G87 X-1 R1"}, 87}, CycleErrorCase{{"G19", "G87 X-1 R1 I1"}, 90},
        CycleErrorCase{{"G19", "G87 X-1 R1 I1 J1"}, 93},
        CycleErrorCase{{"G86 X1 Z-1 R1"}, 158}, CycleErrorCase{{"G87 X1 Z-1 R1"}, 159}, CycleErrorCase{{"G88 X1 Z-1 R1"}, 160},
        CycleErrorCase{{"M4", "G84 X1 Z-1 R1"}, 157}, CycleErrorCase{{"M3", "G74 X1 Z-1 R1"}, 211},
        CycleErrorCase{{"M3", "M29", "G84 X1 Z-1 R1"}, 210}, CycleErrorCase{{"M3", "G84.2 X1 Z-1 R1"}, 210},
        // Safe limits: a negative count, a block that would queue too much, a zero peck.
        CycleErrorCase{{"G81 X1 Z-1 R1 L-2"}, 126}, CycleErrorCase{{"G81 X1 Z-1 R1 L-1"}, 126},
        CycleErrorCase{{"G81 X1 Z-1 R1 L100000"}, kErrorCycleRepeatsTooMany},
        CycleErrorCase{{"G81 X1 Z-1 R1 L999999999"}, kErrorCycleRepeatsTooMany},
        CycleErrorCase{{"G81 X1 Z-1 R1 L99999999999"}, kErrorCycleRepeatsTooMany},
        CycleErrorCase{{"G83 Z-100 R0 Q0.0001"}, kErrorCyclePeckTooSmall},
        CycleErrorCase{{"G73 Z-1000000 R0 Q0.000000001"}, kErrorCyclePeckTooSmall},
        CycleErrorCase{{"G83 Z-10 R0 Q0.01 L1000"}, kErrorCycleRepeatsTooMany},
        CycleErrorCase{{"G73 Z0 R1 Q0"}, 128},
        CycleErrorCase{{"G73 Z-1 R1 Q0", "G73 Z0 R1"}, 128}));

TEST(MillCycle, BadDistanceModeOrPlaneIsRefused)
{
    MillRig rig;
    rig.P(4003) = 0;
    EXPECT_EQ(rig.Line("G81 X1 Z-1 R1"), 31);
    rig.P(4003) = 900;
    rig.P(4002) = 0;
    EXPECT_EQ(rig.Line("G81 X1 Z-1 R1"), 34);
}

TEST(MillCycle, BodyErrorNamesItsWayUp)
{
    MillRig rig;
    ASSERT_EQ(rig.Line("G86 X1 Z-1 R1"), 158);
    ASSERT_GE(rig.state.error_stack_count, 3);
    EXPECT_STREQ(rig.state.error_stack[0].data(), "convert_cycle_g86");
    EXPECT_STREQ(rig.state.error_stack[1].data(), "convert_cycle_xy");
    EXPECT_STREQ(rig.state.error_stack[2].data(), "convert_cycle");

    ASSERT_EQ(rig.Line("G19 G81 Y1 R1"), 191);
    EXPECT_STREQ(rig.state.error_stack[0].data(), "convert_cycle_yz");
    EXPECT_STREQ(rig.state.error_stack[1].data(), "convert_cycle");
}

// Where the dialects agree (G90 in the XY plane, G91 in the YZ and ZX planes; G81, G82, G83
// and G89 with both retract modes), the moves match those of the reference interpreter, which
// prints four decimals. Its G98 returns to the height where a sequence of cycle blocks began,
// ours to the height at the start of the block: each sequence here keeps one retract mode.
TEST(MillCycleReference, MovesMatchTheReferenceInterpreter)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    const std::vector<std::string> program = {
        "G21 G17 G90 F100", "G0 X0 Y0 Z10", "G98 G81 X1 Y2 Z-3 R2", "G99 G82 X3 Y2 Z-3 R2 P0.5",
        "G83 X4 Z-2.5 R1 Q1", "G83 X5 Z-3 R1 Q1", "G80", "G98 G89 X6 Z-2 R1 P0.2", "G80",
        "G0 Z0", "G81 X1 Z-3 R2", "G80",
        "G19 G0 X10", "G91 G99 G81 Y1 X-5 R-2 L2", "G80",
        "G90 G18 G0 Y10", "G91 G98 G81 Z1 X1 Y-5 R-2 L2", "G80", "M2"};
    std::string text;
    for (const auto& line : program) text += line + "\n";
    const Rs274Reference::Trace reference = Rs274Reference::Run(rs274, text);
    ASSERT_EQ(reference.error, "");

    MillRig rig;
    std::vector<QueuedCommand> moves;
    for (std::size_t i = 0; i < program.size(); ++i) {
        const int result = rig.Line(program[i], int(i));
        ASSERT_TRUE(result == 0 || result == GCodeInterpreter::kProgramEnd) << program[i] << ": " << result;
        for (auto& command : rig.Take())
            if (command.code == TV_CANON_STRAIGHT_FEED || command.code == TV_CANON_STRAIGHT_TRAVERSE)
                moves.push_back(std::move(command));
    }
    ASSERT_EQ(moves.size(), reference.moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const auto& expected = reference.moves[i];
        const auto kind = moves[i].code == TV_CANON_STRAIGHT_TRAVERSE ? Rs274Reference::MoveKind::Traverse
                                                                     : Rs274Reference::MoveKind::Feed;
        EXPECT_EQ(kind, expected.kind) << "move " << i;
        EXPECT_NEAR(moves[i].values[0], expected.end.x, 1e-4) << "move " << i;
        EXPECT_NEAR(moves[i].values[1], expected.end.y, 1e-4) << "move " << i;
        EXPECT_NEAR(moves[i].values[2], expected.end.z, 1e-4) << "move " << i;
    }
}

}  // namespace
