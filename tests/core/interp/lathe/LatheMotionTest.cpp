// The lathe's turret word and tool offsets, end points, spindle modes, the spindle wait before
// the first feed after a rapid, rotation, and G10 in another unit system.
#include "tests/core/interp/lathe/LatheRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Tool values of the lathe (see get_tool_value).
constexpr int kXOffset = 0, kXWear = 1, kZOffset = 4, kZWear = 5, kXDirection = 9;

// The first two digits choose the tool and the last two the offset, so T0100 keeps tool 1 but
// clears its offsets. The X offset is 2.0 plus half of 0.2, and Z is -3.0 plus 0.5. G0 X20 then
// ends at 10 + 2.1 = 12.1.
TEST(LatheTools, TheTurretWordSelectsToolAndOffsetAndAppliesTheOffsetsAtOnce)
{
    LatheRig rig;
    rig.SetTool(1, kXOffset, 2.0);
    rig.SetTool(1, kXWear, 0.2);
    rig.SetTool(1, kZOffset, -3.0);
    rig.SetTool(1, kZWear, 0.5);
    ASSERT_EQ(rig.Line("T0101"), 0);
    EXPECT_EQ(rig.P(2031), 1);
    EXPECT_EQ(rig.P(2032), 1);
    EXPECT_DOUBLE_EQ(rig.P(2033), 2.1);  // the wear is a diameter: halved
    EXPECT_DOUBLE_EQ(rig.P(2035), -2.5);
    EXPECT_EQ(rig.state.tip_tool, 1);
    ASSERT_EQ(rig.Line("G0 X20 Z0"), 0);
    EXPECT_DOUBLE_EQ(rig.P(5021), 12.1);
    EXPECT_DOUBLE_EQ(rig.P(5023), -2.5);

    ASSERT_EQ(rig.Line("T0100"), 0);
    EXPECT_EQ(rig.P(2031), 1);
    EXPECT_EQ(rig.P(2033), 0);
    EXPECT_EQ(rig.P(2035), 0);
    EXPECT_EQ(rig.P(2036), 0);
    EXPECT_EQ(rig.Line("T10000"), kErrorSelectedToolSlotNumberTooLarge);
}

// Half the wear is 0.1. It is subtracted for a direction of -1, giving 0.9, and added for -0.5,
// giving 1.1.
TEST(LatheTools, OnlyAnXDirectionOfExactlyMinusOneReversesTheWear)
{
    LatheRig rig;
    rig.SetTool(2, kXOffset, 1.0);
    rig.SetTool(2, kXWear, 0.2);
    rig.SetTool(2, kXDirection, -1);
    ASSERT_EQ(rig.Line("T0202"), 0);
    EXPECT_DOUBLE_EQ(rig.P(2033), 0.9);
    rig.SetTool(2, kXDirection, -0.5);
    // The T word is repeated because the offsets are worked out when it runs; changing the tool
    // table alone does not alter parameter 2033.
    ASSERT_EQ(rig.Line("T0202"), 0);
    EXPECT_DOUBLE_EQ(rig.P(2033), 1.1);
    // ... but any negative direction reverses the X words.
    ASSERT_EQ(rig.Line("G0 X10"), 0);
    EXPECT_DOUBLE_EQ(rig.P(5021), 1.1 - 5.0);
}

// H5 would bring in 9.0, but the offset number 1 from T0101 decides, so Z gets 4.0. G49 leaves
// that offset in place.
TEST(LatheTools, G43AppliesTheOffsetsOfTheOffsetNumberNotOfH)
{
    LatheRig rig;
    rig.SetTool(1, kZOffset, 4.0);
    rig.SetTool(5, kZOffset, 9.0);
    ASSERT_EQ(rig.Lines({"T0101", "G43 H5"}), 0);
    EXPECT_EQ(rig.P(2035), 4.0);
    EXPECT_EQ(rig.P(4008), 0);
    ASSERT_EQ(rig.Line("G49"), 0);
    EXPECT_EQ(rig.P(2035), 4.0);
}

struct LatheEndCase {
    const char* line;
    double x, z;
};

void PrintTo(const LatheEndCase& c, std::ostream* os)
{
    *os << c.line;
}

class LatheEndPoint : public ::testing::TestWithParam<LatheEndCase> {};

TEST_P(LatheEndPoint, TheMoveEndsWhereTheWordsSay)
{
    LatheRig rig;
    ASSERT_EQ(rig.Line("G0 X20 Z5"), 0);  // X 10 as a radius
    // Drops the positioning move, so the count below covers the move of the case alone.
    rig.Take();
    ASSERT_EQ(rig.Line(GetParam().line), 0);
    const auto moves = rig.Moves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_DOUBLE_EQ(moves[0].x, GetParam().x);
    EXPECT_DOUBLE_EQ(moves[0].z, GetParam().z);
}

INSTANTIATE_TEST_SUITE_P(Table, LatheEndPoint,
                         ::testing::Values(LatheEndCase{"G0 X30 U100", 15, 5},    // X wins over U
                                           LatheEndCase{"G0 Z1 W-2", 10, 3},      // W wins over Z
                                           LatheEndCase{"G0 U-4 W1", 8, 6},       // both incremental
                                           LatheEndCase{"G53 G0 X20", 20, 5}));  // G53 X is a radius

// The second G1 queues no wait, and the G0 in between makes the arc wait again. The marker reads
// 10 after the G1 and 20 after the G2, the same numbers as their codes times ten.
TEST(LatheSpindle, TheFirstFeedAfterARapidWaitsForTheSpindleOnce)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Line("G0 X10 Z2"), 0);
    rig.Take();
    ASSERT_EQ(rig.Lines({"G1 Z0 F0.1", "G1 Z-1"}), 0);
    std::vector<int> codes;
    for (const QueuedCommand& c : rig.Take()) codes.push_back(c.code);
    EXPECT_EQ(codes, (std::vector<int>{TV_CANON_SET_FEED_RATE, TV_CANON_SYNC, TV_CANON_WAIT_SPINDLE,
                                       TV_CANON_STRAIGHT_FEED, TV_CANON_STRAIGHT_FEED}));
    EXPECT_EQ(rig.state.spindle_wait_marker, 10.0);
    ASSERT_EQ(rig.Lines({"G0 Z2", "G2 X12 Z0 R2"}), 0);
    EXPECT_EQ(rig.Take(TV_CANON_WAIT_SPINDLE).size(), 1u);
    EXPECT_EQ(rig.state.spindle_wait_marker, 20.0);
}

TEST(LatheSpindle, UnderSurfaceSpeedAFeedPerRevolutionNeedsNoSpindleSpeed)
{
    LatheRig rig;
    rig.P(2132) = 0;
    EXPECT_EQ(rig.Line("G1 X10 F0.1"), kErrorNoSpindleSpeedSetInG95Mode);
    // G96 needs a limit or a spindle speed to take one from. The speed is zero here, so the limit
    // has to be set first.
    rig.P(2130) = 2000;
    ASSERT_EQ(rig.Lines({"G96 S150", "G1 X10 F0.1"}), 0);
}

// At X20 a surface speed of 150 gives 15000 / 62.83, about 238.7, which is under the limit. S4000
// would give about 6366 and is held at the 1500 set by G50.
TEST(LatheSpindle, G97WithoutSTurnsAtTheSpeedOfTheSurfaceSpeedAtTheCurrentDiameter)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"G0 X20", "G50 S1500", "G96 S150", "G97"}), 0);
    EXPECT_EQ(rig.P(4013), 970);
    const double rpm = 100 * 150 / (20 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(rig.state.programmed_speed, rpm);
    ASSERT_EQ(rig.Lines({"G96 S4000", "G97"}), 0);
    EXPECT_DOUBLE_EQ(rig.state.programmed_speed, 1500);  // the limit
    ASSERT_EQ(rig.Line("G97 S1200"), 0);
    EXPECT_EQ(rig.P(2132), 1200);
}

// The S word is present. What is missing is a limit, and with parameter 2132 at zero there is no
// turning speed to use in its place.
TEST(LatheSpindle, G96WithoutALimitOrASpeedIsRefused)
{
    LatheRig rig;
    rig.P(2132) = 0;
    EXPECT_EQ(rig.Line("G96 S150"), kErrorSWordMissingForG96);
}

// I1 adds the new angle to the active one, 10 + 30 = 40, instead of replacing it. Outside the XY
// plane the block fails with a plain -1.
TEST(LatheRotation, G68AddsWithIAndWantsRAndTheXYPlane)
{
    LatheRig rig;
    ASSERT_EQ(rig.Lines({"G17", "G68 X1 Y2 R10", "G68 R30 I1"}), 0);
    EXPECT_EQ(rig.P(2137), 40);
    EXPECT_EQ(rig.Line("G68 X0"), kErrorRWordMissingForG68Command);
    ASSERT_EQ(rig.Line("G18"), 0);
    EXPECT_EQ(rig.Line("G68 R5"), -1);
}

// The machine works in millimetres and the block in inches, so X1 is stored as 25.4 and Z-2 as
// -50.8. Moving to zero afterwards shows the offsets as axis positions.
TEST(LatheG10, WorkOffsetsAreConvertedToMachineUnits)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"G20", "G10 L2 P1 X1 Z-2", "G0 X0 Z0"}), 0);
    EXPECT_DOUBLE_EQ(rig.P(5021), 25.4);
    EXPECT_DOUBLE_EQ(rig.P(5023), -50.8);
}

// In radius mode X0.5 is converted without halving, 0.5 * 25.4 = 12.7. The values are read back
// from the tool table itself, without selecting the tool.
TEST(LatheG10, ToolOffsetsAreConvertedToMachineUnits)
{
    LatheRig rig(false);
    rig.SetTool(3, kXDirection, 1);
    ASSERT_EQ(rig.Lines({"G20", "G10 L1 P3 X0.5 Z1"}), 0);
    double x = 0, z = 0;
    rig.interp.get_tool_value(kXOffset, 3, x);
    rig.interp.get_tool_value(kZOffset, 3, z);
    EXPECT_DOUBLE_EQ(x, 12.7);
    EXPECT_DOUBLE_EQ(z, 25.4);
}

}  // namespace
