// Tool-nose radius compensation of the lathe: the nose radius, the tip orientation shifts and
// the side of the offset path.
#include "tests/core/interp/lathe/LatheRig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

namespace {

constexpr int kNoseRadius = 7, kTipOrientation = 8;

struct TipCase {
    int tip;
    double shift_x, shift_z;  // in nose radii
};

void PrintTo(const TipCase& c, std::ostream* os) { *os << "tip orientation " << c.tip; }

class LatheTipOrientation : public ::testing::TestWithParam<TipCase> {};

TEST_P(LatheTipOrientation, G42ShiftsXAndZByTheNoseRadiusAndG40TakesTheShiftBack)
{
    LatheRig rig;
    rig.SetTool(1, kNoseRadius, 0.4);
    rig.SetTool(1, kTipOrientation, GetParam().tip);
    ASSERT_EQ(rig.Lines({"T0101", "G42"}), 0);
    EXPECT_DOUBLE_EQ(rig.state.nose_comp_x, GetParam().shift_x * 0.4);
    EXPECT_DOUBLE_EQ(rig.state.nose_comp_z, GetParam().shift_z * 0.4);
    ASSERT_EQ(rig.Line("G40"), 0);
    EXPECT_EQ(rig.state.nose_comp_x, 0);
    EXPECT_EQ(rig.state.nose_comp_z, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LatheTipOrientation,
                         ::testing::Values(TipCase{1, -1, 1}, TipCase{2, -1, -1}, TipCase{3, 1, -1}, TipCase{4, 1, 1},
                                           TipCase{5, 0, 1}, TipCase{6, -1, 0}, TipCase{7, 0, -1}, TipCase{8, 1, 0},
                                           TipCase{9, 0, 0}, TipCase{0, 0, 0}));

TEST(LatheCutterComp, APWordGivesTheRadiusAndASecondG41AddsTheShiftAgain)
{
    LatheRig rig;
    rig.SetTool(1, kNoseRadius, 0.8);
    rig.SetTool(1, kTipOrientation, 3);
    ASSERT_EQ(rig.Lines({"T0101", "G41 P0.2"}), 0);
    EXPECT_EQ(rig.P(2034), 0.2);
    EXPECT_DOUBLE_EQ(rig.state.nose_comp_x, 0.2);
    ASSERT_EQ(rig.Line("G41 P0.2"), 0);
    EXPECT_DOUBLE_EQ(rig.state.nose_comp_x, 0.4);
}

TEST(LatheCutterComp, ANegativeNoseRadiusWorksOnTheOtherSide)
{
    LatheRig rig;
    rig.SetTool(1, kNoseRadius, -0.3);
    ASSERT_EQ(rig.Lines({"T0101", "G41"}), 0);
    EXPECT_EQ(rig.P(2034), 0.3);
    EXPECT_EQ(rig.P(4007), 420);
}

TEST(LatheCutterComp, AnArcAsTheFirstCompensatedMoveIsRefused)
{
    LatheRig rig(false);
    rig.SetTool(1, kNoseRadius, 0.4);
    ASSERT_EQ(rig.Lines({"G18", "T0101", "G0 X10 Z2", "G41"}), 0);
    EXPECT_EQ(rig.Line("G2 X12 Z0 R2"), kErrorCompStartedWithArcInfeedError);
}

// In the XY plane the lathe's G41 offsets the path to the side the mill's G42 does: the two
// dialects look at the plane from opposite sides.
TEST(LatheCutterComp, G41OffsetsToTheSideOfTheMillsG42)
{
    const std::string program = "G0 X0 Y0 Z0\nG4%d P0.5\nG1 X10 F100\nG1 X10 Y10\nG1 X0 Y10\nG40\nG0 X0 Y0\nM2\n";
    char lathe_text[128], mill_text[128];
    std::snprintf(lathe_text, sizeof lathe_text, program.c_str(), 1);
    std::snprintf(mill_text, sizeof mill_text, program.c_str(), 2);
    LatheRig lathe(false);
    ASSERT_EQ(lathe.Run(lathe_text), 0);
    MillRig mill;
    ASSERT_EQ(mill.Run(mill_text), 0);
    // The X of the move up the right-hand side of the square: offset outward on the right.
    auto right_side = [](std::vector<QueuedCommand> commands) {
        for (const auto& c : commands)
            if (c.code == TV_CANON_STRAIGHT_FEED && c.values[1] > 5) return c.values[0];
        return 0.0;
    };
    EXPECT_NEAR(right_side(lathe.Take()), 10.5, 1e-9);
    EXPECT_NEAR(right_side(mill.Take()), 10.5, 1e-9);
}

// The corner at the end of the move along Z depends on the next move, which the look-ahead
// finds past lines that stop the mill's (a program end, a return without a call): the commands
// up to the line between are those of the program without it.
TEST(LatheCutterComp, LookAheadFindsTheNextMovePastProgramEndsAndReturns)
{
    const std::string before = "G18\nG0 X10 Z2\nG41 P0.5\nG1 Z-10 F100\n";
    const std::string after = "G1 X20\nG40\nG0 X30\n";
    LatheRig plain(false);
    ASSERT_EQ(plain.Run(before + after, 4), 0);
    const std::vector<QueuedCommand> expected = plain.Take();
    for (const char* between : {"M2", "M99 (without a call)"}) {
        SCOPED_TRACE(between);
        LatheRig rig(false);
        ASSERT_EQ(rig.Run(before + between + "\n" + after, 4), 0);
        ExpectSameCommands(rig.Take(), expected);
    }
}

}  // namespace
