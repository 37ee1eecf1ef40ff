// The 3D-printer dialect: the extruder on the C axis driven by E words in absolute (M82) and
// relative (M83) extrusion, the extruder's origin, and the tool changes of a T word.
#include "core/interp/CanonCodes.h"
#include "core/interp/InterpreterErrors.h"
#include "core/interp/rp/rpInterpreter.h"
#include "tests/core/interp/MillRig.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using PrinterRig = DialectRig<rpInterpreter>;

struct ExtrusionCase {
    const char* name;
    const char* program;
    double c;  // where the extruder ends, worked out by hand
};

using test_cases::PrintTo;

class PrinterPrograms : public ::testing::TestWithParam<ExtrusionCase> {};

TEST_P(PrinterPrograms, EndWithTheExtruderWhereTheFilamentTotalPutsIt)
{
    PrinterRig rig;
    ASSERT_EQ(rig.Run(GetParam().program), 0);
    EXPECT_DOUBLE_EQ(rig.P(5026), GetParam().c);
    // The last move queued carries the extruder there.
    double last_c = 0;
    for (const auto& c : rig.Take())
        if (c.code == TV_CANON_STRAIGHT_FEED || c.code == TV_CANON_STRAIGHT_TRAVERSE) last_c = c.values[5];
    EXPECT_DOUBLE_EQ(last_c, GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrinterPrograms,
    ::testing::Values(
        // 2.5 + 2.5 + 0.75 + 1.25
        ExtrusionCase{"RelativeLengthsAddUp", "G21 G90 F1200\nM83\nG1 X10 E2.5\nG1 X20 E2.5\nG1 Y5 E0.75\nE1.25\n", 7.0},
        // the last absolute length: 3.75
        ExtrusionCase{"AbsoluteLengthsAreWhereTheExtruderGoes", "G21 G90 F1200\nM82\nG1 X10 E1.25\nG1 X20 E3.75\n",
                      3.75},
        // 5, then G92 E0 there, then 2.5 on: 7.5
        ExtrusionCase{"G92E0RestartsTheAbsoluteCount",
                      "G21 G90 F1200\nM82\nG1 X10 E5\nG92 E0\nG1 X20 E2.5\n", 7.5},
        // relative 0.5 + 0.25, G92 E0 changes nothing of the relative sum, then 1.125
        ExtrusionCase{"G92E0LeavesRelativeLengthsAlone",
                      "G21 G90 F1200\nM83\nG1 X10 E0.5\nG1 X20 E0.25\nG92 E0\nG1 X30 E1.125\n", 1.875},
        // absolute 4, relative 1.5 on top, absolute again counting from 5.5: 5.5 + 2
        ExtrusionCase{"SwitchingModesRebasesTheAbsoluteCount",
                      "G21 G90 F1200\nM82\nG1 X10 E4\nM83\nG1 X20 E1.5\nM82\nG1 X30 E2\n", 7.5},
        // moves without E leave the extruder: G1 X20 in absolute, G0 X0 in relative
        ExtrusionCase{"MovesWithoutEKeepTheExtruder", "G21 G90 F1200\nM82\nG1 X10 E3\nG1 X20\nM83\nG0 X0\n", 3.0},
        // in G91 too the E word follows the extrusion mode: absolute 2, then absolute 1
        ExtrusionCase{"AbsoluteExtrusionInIncrementalDistance", "G21 G91 F1200\nM82\nG1 X10 E2\nG1 X10 E1\n", 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterDialect, MovesTheExtruderByTheEWordAlone)
{
    PrinterRig rig;
    ASSERT_EQ(rig.Lines({"G21 G90 F1200", "M83", "G1 E3"}), 0);
    ASSERT_EQ(rig.Line("E4"), 0);  // in the motion mode in effect
    const auto feeds = rig.Take(TV_CANON_STRAIGHT_FEED);
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[1].values[5], 7.0);
    EXPECT_EQ(feeds[1].values[0], 0.0);
}

TEST(PrinterDialect, WAloneMakesNoMove)
{
    PrinterRig rig;
    ASSERT_EQ(rig.Line("G1 W5 F100"), 0);
    EXPECT_TRUE(rig.Take(TV_CANON_STRAIGHT_FEED).empty());
}

TEST(PrinterDialect, M82MakesTheExtruderPositionTheOriginOfAbsoluteLengths)
{
    PrinterRig rig;
    ASSERT_EQ(rig.Lines({"G21 G90 F1200", "M83", "G1 E37", "M82"}), 0);
    EXPECT_EQ(rig.P(4145), 37.0);
    EXPECT_EQ(rig.P(599), 0.0);
    ASSERT_EQ(rig.Line("G1 E5"), 0);
    EXPECT_EQ(rig.P(5026), 42.0);
}

TEST(PrinterDialect, G53TakesTheEWordInMachineUnits)
{
    PrinterRig rig;
    ASSERT_EQ(rig.Lines({"G20 G90 F10", "G53 G1 E10"}), 0);
    EXPECT_DOUBLE_EQ(rig.P(5026), 254.0);
}

TEST(PrinterDialect, RefusesTheExtruderTwiceAndOutOfRangeTools)
{
    PrinterRig rig;
    EXPECT_EQ(rig.Line("G1 C1 E2 F100"), kErrorCWordWithWWordNotSupported);
    EXPECT_EQ(rig.Line("G1 A1 U2 F100"), kErrorAWordWithUWordNotSupported);
    EXPECT_EQ(rig.Line("G1 C1 W2 F100"), 0);
    EXPECT_EQ(rig.Line("T100"), kErrorSelectedToolSlotNumberTooLarge);
    EXPECT_EQ(rig.Line("G1 X1 E1 E2"), kErrorMultipleEWordsInBlock);
}

TEST(PrinterDialect, ATWordChangesTheToolAndAppliesItsLengthOffset)
{
    PrinterRig rig;
    ASSERT_EQ(rig.interp.set_tool_value(4, 5, 12.5), 0);
    ASSERT_EQ(rig.Line("T5"), 0);
    EXPECT_EQ(rig.P(2031), 5.0);
    EXPECT_EQ(rig.P(2032), 5.0);
    EXPECT_EQ(rig.P(4008), 430.0);
    EXPECT_EQ(rig.P(2035), 12.5);
}

TEST(PrinterDialect, AnInterpreterBuiltLaterTakesTheExtrusionModeFromTheState)
{
    PrinterRig rig;
    ASSERT_EQ(rig.Lines({"G21 G90 F1200", "M83", "G1 X1 E2"}), 0);
    rpInterpreter later(&rig.canon, &rig.source, &rig.state);
    EXPECT_FALSE(later.relative_extrusion);
    ASSERT_EQ(later.rs274ngc_execute("G1 X2 E2", 0, false, 0), 0);
    EXPECT_TRUE(later.relative_extrusion);
    EXPECT_EQ(rig.P(5026), 4.0);
}

// Cutter compensation's look-ahead passes a program end, as the lathe's does: the corner comes
// out as though the M2 or M99 were not there.
TEST(PrinterCutterComp, LookAheadFindsTheNextMovePastProgramEnds)
{
    const std::string before = "G17 G21 G90\nG0 X0 Y0 Z1\nG41 P0.5\nG1 X10 F100\n";
    const std::string after = "G1 Y10\nG40\nG0 X20\n";
    PrinterRig plain;
    ASSERT_EQ(plain.Run(before + after, 4), 0);
    const std::vector<QueuedCommand> expected = plain.Take();
    for (const char* between : {"M2", "M99 (without a call)"}) {
        SCOPED_TRACE(between);
        PrinterRig rig;
        ASSERT_EQ(rig.Run(before + between + "\n" + after, 4), 0);
        ExpectSameCommands(rig.Take(), expected);
    }
}

}  // namespace
