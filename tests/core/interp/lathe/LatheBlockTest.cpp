// The lathe dialect's words, modal tables, initial state and block checks.
#include "tests/core/interp/lathe/LatheRig.h"

#include <gtest/gtest.h>

namespace {

// X50 is stored as the radius 25, while macro argument 24 keeps the 50 as written. Z and W are not
// halved: Z1 with W-2 ends at -1.
TEST(LatheWords, InDiameterModeXAndUAreHalvedButTheMacroArgumentIsNot)
{
    LatheRig rig;
    ASSERT_EQ(rig.Line("G0 X50 Z1"), 0);
    EXPECT_DOUBLE_EQ(rig.state.block.x_number, 25.0);
    EXPECT_DOUBLE_EQ(rig.interp.macro_args[24], 50.0);
    ASSERT_EQ(rig.Line("G0 U10"), 0);
    EXPECT_DOUBLE_EQ(rig.P(5021), 30.0);  // 25 + 10 / 2
    ASSERT_EQ(rig.Line("G0 W-2"), 0);
    EXPECT_DOUBLE_EQ(rig.P(5023), -1.0);
}

TEST(LatheWords, InRadiusModeXAndUAreTakenAsTheyStand)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"G0 X50 Z1", "G0 U10"}), 0);
    EXPECT_DOUBLE_EQ(rig.P(5021), 60.0);
}

// X50 is halved to 25 and then doubled to 50. The factor itself must escape the halving: X2 taken
// as 1 would leave the axis at 25.
TEST(LatheWords, TheScaleFactorAppliesAfterTheHalving)
{
    LatheRig rig;
    ASSERT_EQ(rig.Lines({"G51 X2", "G0 X50"}), 0);
    EXPECT_DOUBLE_EQ(rig.P(5021), 50.0);
}

// Plain G98 and G99 switch the feed mode in parameter 4005, while G98.1 and G99.1 switch the
// retract mode in 4010. The parameters hold the code times ten.
TEST(LatheModal, AFreshInterpreterFeedsPerRevolutionAndRetractsToR)
{
    LatheRig rig;
    EXPECT_EQ(rig.P(4005), 950);
    EXPECT_EQ(rig.P(4010), 990);
    EXPECT_EQ(rig.P(4003), 900);
    EXPECT_EQ(rig.P(5130), 1.0);
    // With no spindle speed a feed per revolution has no rate, so the move is refused. The mode
    // changes after it still work on the same rig.
    rig.P(2132) = 0;
    EXPECT_EQ(rig.Line("G1 X10 F0.2"), kErrorNoSpindleSpeedSetInG95Mode);
    ASSERT_EQ(rig.Line("G98"), 0);
    EXPECT_EQ(rig.P(4005), 940);
    ASSERT_EQ(rig.Line("G99"), 0);
    EXPECT_EQ(rig.P(4005), 950);
    ASSERT_EQ(rig.Lines({"G98.1", "G99.1"}), 0);
    EXPECT_EQ(rig.P(4010), 990);
    ASSERT_EQ(rig.Line("G98.1"), 0);
    EXPECT_EQ(rig.P(4010), 980);
}

// The limit is written before a second initialisation, which sets the modal codes again but must
// leave parameter 2130 alone.
TEST(LatheModal, TheSurfaceSpeedLimitOutlivesAnInitialisation)
{
    LatheRig rig;
    rig.P(2130) = 2500;
    rig.interp.init_modal_state(210, 10.0, 0, 0, 0);
    EXPECT_EQ(rig.P(2130), 2500);
    EXPECT_EQ(rig.P(4005), 950);
}

struct BlockErrorCase {
    const char* line;
    int error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Failures then show the block's text instead of raw bytes.
void PrintTo(const BlockErrorCase& c, std::ostream* os)
{
    *os << c.line;
}

class LatheBlockErrors : public ::testing::TestWithParam<BlockErrorCase> {};

// A new rig for each row keeps modal state from leaking between rows. Take empties the queue
// first, so Moves can report only what the refused block queued.
TEST_P(LatheBlockErrors, TheBlockIsRefusedAndNothingMoves)
{
    LatheRig rig;
    rig.Take();
    EXPECT_EQ(rig.Line(GetParam().line), GetParam().error);
    EXPECT_TRUE(rig.Moves().empty());
}

// G73 and G88 without their .1 suffix get past the code table and fail later, as motions without a
// body, hence the different error. The L word of the last row is above 2147483647, the largest
// 32-bit int.
INSTANTIATE_TEST_SUITE_P(Table, LatheBlockErrors,
                         ::testing::Values(BlockErrorCase{"G90 X1", kErrorUnknownGCodeUsed},
                                           BlockErrorCase{"G91 X1", kErrorUnknownGCodeUsed},
                                           BlockErrorCase{"G94", kErrorUnknownGCodeUsed},
                                           BlockErrorCase{"G95", kErrorUnknownGCodeUsed},
                                           BlockErrorCase{"G74 Z-1", kErrorUnknownGCodeUsed},
                                           BlockErrorCase{"G81 Z-1", kErrorUnknownGCodeUsed},
                                           BlockErrorCase{"G82 Z-1", kErrorUnknownGCodeUsed},
                                           BlockErrorCase{"G86 Z-1", kErrorUnknownGCodeUsed},
                                           BlockErrorCase{"G65 P9000 X1", kErrorBugBadGCodeModalGroup0},
                                           BlockErrorCase{"G60 G1 X1", kErrorBugBadGCodeModalGroup0},
                                           BlockErrorCase{"G10 L2 P0 X1", kErrorPValueOutOfRangeWithG10L2},
                                           BlockErrorCase{"G10 L20 P1 X1", kErrorLineWithG10DoesNotHaveL2},
                                           BlockErrorCase{"G10 L2 P1.5 X1", kErrorPValueNotAnIntegerWithG10L2},
                                           BlockErrorCase{"G4", kErrorDwellTimeMissingWithG4},
                                           BlockErrorCase{"G80 X1", kErrorCannotUseAxisValuesWithG80},
                                           BlockErrorCase{"G73 X1 Z-1", kErrorBugUnknownMotionCode},
                                           BlockErrorCase{"G88 X1 Z-1", kErrorBugUnknownMotionCode},
                                           BlockErrorCase{"M98 P100 L99999999999", kErrorIntegerOutOfRange}));

TEST(LatheBlock, BareCoordinatesRepeatTheActiveMotion)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"G1 X10 Z0 F0.1", "Z-5"}), 0);
    EXPECT_EQ(rig.P(4001), 10);
    EXPECT_DOUBLE_EQ(rig.P(5023), -5.0);
}

// The cycle stores a peck of 1 and a dwell of 0.5. G80 must unset both, or a later cycle without Q
// or P would inherit them. Parameter 4001 then reads 0, the value of G0.
TEST(LatheBlock, G80AloneCancelsTheCycleAndForgetsItsPeckAndDwell)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"G0 X0 Z2", "G83 Z-5 R0 Q1 P0.5 F0.1", "G80"}), 0);
    EXPECT_EQ(rig.P(4001), 0);
    EXPECT_EQ(rig.state.cycle_peck, MillInterpreter::kUnset);
    EXPECT_EQ(rig.state.cycle_dwell, MillInterpreter::kUnset);
}

TEST(LatheMCodes, M29SetsTheRigidTapFlagAndM60DoesNothing)
{
    LatheRig rig;
    ASSERT_EQ(rig.Line("M29"), 0);
    EXPECT_TRUE(rig.interp.cycle_flag);
    // Empties the queue, so that the check after M60 sees nothing left from earlier lines.
    rig.Take();
    ASSERT_EQ(rig.Line("M60"), 0);
    EXPECT_TRUE(rig.Take().empty());
}

// With G96 handled first, S150 is stored as the surface speed in 2131. Had it been taken as the
// spindle speed, the limit derived from that speed would be 150 and not 500.
TEST(LatheMCodes, G96WithM3SwitchesToSurfaceSpeedBeforeTheSpindleStarts)
{
    LatheRig rig;
    ASSERT_EQ(rig.Line("G96 S150 M3"), 0);
    EXPECT_EQ(rig.P(4013), 960);
    EXPECT_EQ(rig.P(2131), 150);
    EXPECT_EQ(rig.state.spindle_direction, 2);
    EXPECT_EQ(rig.P(2130), 500);  // no limit was set: the speed turning became the limit
}

}  // namespace
