// Where the knife dialect reads and converts blocks differently from the mill: its tables, the
// canned cycles as motion codes, the offsets it sets and its cutter compensation.
#include "core/interp/CanonCodes.h"
#include "core/interp/InterpreterErrors.h"
#include "core/interp/tang/TangInterpreter.h"
#include "tests/core/interp/MillRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using KnifeRig = DialectRig<TangInterpreter>;

TEST(KnifeDialect, RefusesTheCodesItDoesNotKnow)
{
    KnifeRig rig;
    EXPECT_EQ(rig.Line("G40.1"), kErrorUnknownGCodeUsed);
    EXPECT_EQ(rig.Line("G40.2"), kErrorUnknownGCodeUsed);
    EXPECT_EQ(rig.Line("G83.1 X1 Y1 Z-1 R1"), kErrorBugUnknownMotionCode);
    EXPECT_EQ(rig.Line("G80 X5"), kErrorCannotUseAxisValuesWithG80);
}

TEST(KnifeDialect, KeepsTheCycleAndMacroGroupsAtInitialisation)
{
    KnifeRig rig;
    rig.P(4009) = 0;
    rig.P(4012) = 0;
    rig.interp.init_modal_state(210, 10.0, 0, 0, 0);
    EXPECT_EQ(rig.P(4009), 0.0);
    EXPECT_EQ(rig.P(4012), 0.0);
}

TEST(KnifeDialect, RepeatsTheActiveCycleAtEveryBlockWithAxisWords)
{
    KnifeRig rig;
    ASSERT_EQ(rig.Lines({"G21 G90 G0 X0 Y0 Z5 F100", "G81 X1 Y1 Z-1 R1"}), 0);
    EXPECT_EQ(rig.P(4001), 810.0);
    rig.Take();
    ASSERT_EQ(rig.Line("X2 Y2"), 0);
    const auto feeds = rig.Take(TV_CANON_STRAIGHT_FEED);
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_EQ(feeds[0].values[0], 2.0);
    EXPECT_EQ(feeds[0].values[2], -1.0);
    // The same hole again, and none for a block without axis words.
    ASSERT_EQ(rig.Line("X2 Y2"), 0);
    EXPECT_EQ(rig.Take(TV_CANON_STRAIGHT_FEED).size(), 1u);
    ASSERT_EQ(rig.Line("M8"), 0);
    EXPECT_TRUE(rig.Take(TV_CANON_STRAIGHT_FEED).empty());
}

TEST(KnifeDialect, AfterG80AxisWordsRepeatTheLastStraightMotion)
{
    KnifeRig rig;
    ASSERT_EQ(rig.Lines({"G21 G90 G1 X1 F100", "X2"}), 0);
    EXPECT_EQ(rig.Take(TV_CANON_STRAIGHT_FEED).size(), 2u);
    ASSERT_EQ(rig.Lines({"G0 X3", "G81 X4 Z-1 R1", "G80", "X5"}), 0);
    EXPECT_EQ(rig.P(4001), 0.0);
    const auto moves = rig.Take();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().code, TV_CANON_STRAIGHT_TRAVERSE);
    EXPECT_EQ(moves.back().values[0], 5.0);
}

TEST(KnifeDialect, UVAndWWordsAloneMakeNoMove)
{
    KnifeRig rig;
    ASSERT_EQ(rig.Line("G0 U5"), 0);
    EXPECT_EQ(rig.P(4001), 0.0);
    EXPECT_TRUE(rig.Take(TV_CANON_STRAIGHT_TRAVERSE).empty());
    ASSERT_EQ(rig.Line("G0 A10 U5"), 0);  // no conflict: U is ignored
    EXPECT_EQ(rig.P(5024), 10.0);
}

TEST(KnifeDialect, G92MakesTheCurrentPointTheGivenOneWhateverTheWorkOffset)
{
    KnifeRig rig;
    ASSERT_EQ(rig.Lines({"G21 G90 G10 L2 P1 X5", "G54", "G0 X10", "G92 X0"}), 0);
    EXPECT_EQ(rig.P(5030), 10.0);
    rig.Take();
    ASSERT_EQ(rig.Line("G0 X0"), 0);  // stays where it is
    const auto moves = rig.Take(TV_CANON_STRAIGHT_TRAVERSE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().values[0], 15.0);
}

TEST(KnifeDialect, G10WorkOffsetsAreConvertedToMachineUnits)
{
    KnifeRig rig;
    ASSERT_EQ(rig.Lines({"G20 G10 L2 P1 X1 Z-0.5", "G54"}), 0);
    EXPECT_DOUBLE_EQ(rig.P(4140), 25.4);
    EXPECT_DOUBLE_EQ(rig.P(4142), -12.7);
    ASSERT_EQ(rig.Lines({"G10 L2 P0 Y2"}), 0);
    EXPECT_DOUBLE_EQ(rig.P(5202), 50.8);
}

TEST(KnifeDialect, M29CallsItsMacroAndLeavesRigidTappingOff)
{
    KnifeRig rig;
    ASSERT_EQ(rig.LiveLine("M29"), 0);
    const auto macros = rig.Take(TV_CANON_MACRO_ARGS);
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].text, "m29");
    EXPECT_FALSE(rig.interp.cycle_flag);
}

TEST(KnifeDialect, RigidTapCyclesFeedInAndOutWithoutSynchronisation)
{
    KnifeRig rig;
    ASSERT_EQ(rig.Lines({"G21 G90 G0 X0 Y0 Z5 F100 S500 M3", "G84.2 X1 Y1 Z-2 R1"}), 0);
    const auto commands = rig.Take();
    std::vector<int> feed_kinds;
    for (const auto& c : commands) {
        EXPECT_NE(c.code, TV_CANON_SYNC);
        if (c.code == TV_CANON_STRAIGHT_FEED) feed_kinds.push_back(int(c.values[9]));
    }
    EXPECT_EQ(feed_kinds, (std::vector<int>{6, 6}));
    EXPECT_EQ(rig.Line("M4"), 0);
    EXPECT_EQ(rig.Line("G84.2 X2"), kErrorSpindleNotTurningClockwiseInG842);
    EXPECT_EQ(rig.Line("G84.3 X2"), 0);
    EXPECT_EQ(rig.Line("M5"), 0);
    EXPECT_EQ(rig.Line("G74 X3"), kErrorSpindleNotTurningCounterclockwiseInG74);
}

TEST(KnifeDialect, G4NeedsItsDwell)
{
    KnifeRig rig;
    EXPECT_EQ(rig.Line("G4"), kErrorDwellTimeMissingWithG4);
    EXPECT_EQ(rig.Line("G4 P1"), 0);
}

TEST(KnifeDialect, CompensatedCutsTurnTheBladeAlongTheOffsetPath)
{
    // Round the outside of a right-angled corner with the tool on the left (radius 1): the
    // lead-in and lead-out arcs about the path's ends and the corner arc each start from the
    // angle the cut before them left, so the blade only ever turns in place.
    KnifeRig rig;
    ASSERT_EQ(rig.Run("G21 G90 F100\nG0 X-5 Y0 Z1\nG1 Z-1\nG41 P1 G1 X0\nG1 Y-10\nG1 X-10\nG40 G1 X-15\n"), 0);
    // The lead-in meets its arc at (-0.2, 0.98), where the arc runs at this angle.
    const double lead = std::atan2(0.2, std::sqrt(0.96)) * 180.0 / std::numbers::pi;
    std::vector<double> arc_angles;
    for (const auto& c : rig.Take()) {
        if (c.code == TV_CANON_ARC_FEED) arc_angles.push_back(c.values[6]);
        if (c.code == TV_CANON_STRAIGHT_TRAVERSE && !arc_angles.empty()) {
            EXPECT_EQ(c.values[2], -1.0);  // turned in place, never lifted
        }
    }
    ASSERT_EQ(arc_angles.size(), 3u);
    EXPECT_NEAR(arc_angles[0], -90.0, 1e-9);
    EXPECT_NEAR(arc_angles[1], -180.0, 1e-9);
    EXPECT_NEAR(arc_angles[2], -180.0 - lead, 1e-9);
    EXPECT_NEAR(rig.P(5024), -180.0, 1e-9);
    EXPECT_EQ(rig.Line("G41 P1 G3 X1 Y1 I1"), kErrorCompStartedWithArcInfeedError);
}

}  // namespace

namespace {

TEST(ModalMacroRepeats, ABlockWithAxisWordsCallsTheMacroItsRepeatCountOfTimes)
{
    // G66 L3: three calls after each later block with axis words, in the mill and the knife.
    MillRig mill;
    KnifeRig knife;
    mill.source.SetText("O9000\nM99\n");
    knife.source.SetText("O9000\nM99\n");
    ASSERT_EQ(mill.Line("G66 P9000 L3"), 0);
    ASSERT_EQ(knife.Line("G66 P9000 L3"), 0);
    mill.Take();
    knife.Take();
    ASSERT_EQ(mill.Line("X1"), 0);
    ASSERT_EQ(knife.Line("X1"), 0);
    EXPECT_EQ(mill.Take(TV_CANON_SUB_CALL).size(), 3u);
    EXPECT_EQ(knife.Take(TV_CANON_SUB_CALL).size(), 3u);
}

}  // namespace
