// Values a program can make that no move, index or count may take: NaN and infinities, and
// numbers beyond the int range where an integer is needed. Each is refused with its error at
// the line that makes it, nothing of that line is queued, and no conversion is undefined.
#include "core/interp/InterpreterErrors.h"
#include "tests/core/interp/MillRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct HostileCase {
    const char* name;
    std::vector<std::string> lines;  // run in order; the last is the one refused
    int error;
};

void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileValue : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileValue, LineIsRefusedWithItsErrorAndQueuesNothing)
{
    MillRig rig;
    const HostileCase& c = GetParam();
    for (std::size_t i = 0; i + 1 < c.lines.size(); ++i) ASSERT_EQ(rig.Line(c.lines[i], int(i)), 0) << c.lines[i];
    rig.Take();
    EXPECT_EQ(rig.Line(c.lines.back(), int(c.lines.size() - 1)), c.error) << c.lines.back();
    for (const QueuedCommand& command : rig.Take())
        for (const double value : command.values) EXPECT_TRUE(std::isfinite(value)) << "command " << command.code;
}

// 10**308 is the largest power of ten a double holds; ten times it overflows, and the
// difference of two infinities is NaN.
const std::string kBig = "#1=[10**308]";
const std::string kNan = "#2=[#1*10-#1*10]";

INSTANTIATE_TEST_SUITE_P(
    NotFinite, HostileValue,
    ::testing::Values(HostileCase{"SettingThatOverflows", {kBig, "#2=[#1*10]"}, kErrorValueNotFinite},
                      HostileCase{"WordThatOverflows", {kBig, "G1 X[#1*10] F10"}, kErrorValueNotFinite},
                      HostileCase{"NanSetting", {kBig, kNan}, kErrorValueNotFinite},
                      HostileCase{"NanArcRadius", {kBig, "G2 X1 Y0 R[#1*10-#1*10] F10"}, kErrorValueNotFinite},
                      HostileCase{"NanFeed", {kBig, "F[#1*10-#1*10]"}, kErrorValueNotFinite},
                      HostileCase{"NanToolNumber", {kBig, "T[#1*10-#1*10] M6"}, kErrorValueNotFinite},
                      // Each value is finite; inches make the move's end overflow.
                      HostileCase{"MoveEndThatOverflows", {"G20", kBig, "G1 X#1 F10"}, kErrorValueNotFinite},
                      HostileCase{"ArcCentreThatOverflows", {"G20", kBig, "G2 X1 Y0 I#1 J0 F10"}, kErrorValueNotFinite}));

INSTANTIATE_TEST_SUITE_P(
    BeyondInt, HostileValue,
    ::testing::Values(HostileCase{"ToolNumber", {"T99999999999"}, 155},
                      HostileCase{"RadiusIndex", {"G41 D99999999999 G1 X1 F10"}, 166},
                      HostileCase{"OffsetTableP", {"G10 L2 P99999999999 X1"}, 139},
                      HostileCase{"ExtendedSystemP", {"G54.1 P-99999999999"}, 68},
                      HostileCase{"MacroCallP", {"G65 P99999999999 A1"}, 239},
                      HostileCase{"ModalMacroP", {"G66 P99999999999"}, 239},
                      HostileCase{"AlarmNumber", {"#3000=99999999999 (alarm)"}, kErrorIntegerOutOfRange},
                      HostileCase{"AlarmNumberVacant", {"#3000=#33 (alarm)"}, kErrorIntegerOutOfRange},
                      HostileCase{"MessageNumber", {"#3006=99999999999 (message)"}, kErrorIntegerOutOfRange},
                      HostileCase{"ExtendedOffsetIndex", {"#1=#_wzp401[1]"}, 142},
                      HostileCase{"ExtendedOffsetIndexBeyondInt", {"#1=#_wzp99999999999[1]"}, 161},
                      // Words that become ints: refused at their line, not clamped to repeat a
                      // call until a line limit or to look for a label or line no program has.
                      HostileCase{"SubProgramRepeat", {"M98 P100 L99999999999"}, kErrorIntegerOutOfRange},
                      HostileCase{"MacroCallRepeat", {"G65 P100 L99999999999"}, kErrorIntegerOutOfRange},
                      HostileCase{"ModalMacroRepeat", {"G66 P100 L99999999999"}, kErrorIntegerOutOfRange},
                      HostileCase{"SubProgramLabel", {"M98 P100 Q99999999999"}, kErrorIntegerOutOfRange},
                      HostileCase{"ReturnLabel", {"M99 P99999999999"}, kErrorIntegerOutOfRange},
                      HostileCase{"StoredM96Value", {"M96 P99999999999"}, kErrorIntegerOutOfRange},
                      // Words whose own checks refuse every value beyond the int range.
                      HostileCase{"SubProgramNumber", {"M98 P99999999999"}, kErrorSubroutineFileNotFound},
                      HostileCase{"LengthOffsetIndex", {"G43 H99999999999"}, kErrorToolLengthOffsetIndexTooBig},
                      HostileCase{"CycleRepeat", {"G81 X1 Y1 Z-1 R1 L99999999999 F10"}, kErrorCycleRepeatsTooMany}));

TEST(HostileValues, TheRefusedLineLeavesTheMachineStateAsItWas)
{
    MillRig rig;
    ASSERT_EQ(rig.Lines({"G20", "G0 X1 Y2", "#1=[10**308]"}), 0);
    const double x = rig.P(5021), y = rig.P(5022);
    EXPECT_EQ(rig.Line("G1 X#1 Y3 F10", 3), kErrorValueNotFinite);
    EXPECT_EQ(rig.P(5021), x);
    EXPECT_EQ(rig.P(5022), y);
    // The program goes on from where the tool stands.
    rig.Take();
    ASSERT_EQ(rig.Line("G1 X2 F10", 4), 0);
    const auto moves = rig.Take(TV_CANON_STRAIGHT_FEED);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].values[0], 2 * x);
    EXPECT_EQ(moves[0].values[1], y);
}

TEST(HostileValues, TheRefusedLineLeavesTheLineBeforeItAndATraceOfItsRefusalAlone)
{
    MillRig rig;
    // A failing line first fills the error trace with more than one entry.
    ASSERT_NE(rig.Line("G1 X[1+]", 0), 0);
    ASSERT_GT(rig.state.error_stack_count, 1);
    ASSERT_EQ(rig.Lines({"G20", "#1=[10**308] (big)"}), 0);
    char before[MachineState::kLineLength];
    rig.interp.get_line_text(before, sizeof before);
    const int length = rig.interp.get_line_length();
    const int sequence = rig.interp.get_sequence_number();

    EXPECT_EQ(rig.Line("G1 X#1 Y3 F10 (refused)", 3), kErrorValueNotFinite);
    char after[MachineState::kLineLength];
    rig.interp.get_line_text(after, sizeof after);
    EXPECT_STREQ(after, before);
    EXPECT_EQ(rig.interp.get_line_length(), length);
    EXPECT_EQ(rig.interp.get_sequence_number(), sequence);
    EXPECT_EQ(rig.state.block.comment.data(), std::string("big"));
    ASSERT_EQ(rig.state.error_stack_count, 1);
    char name[MachineState::kErrorNameLength];
    rig.interp.get_stack_name(0, name, sizeof name);
    EXPECT_STREQ(name, "rs274ngc_execute");
    rig.interp.get_stack_name(1, name, sizeof name);
    EXPECT_STREQ(name, "");
}

TEST(HostileValues, AParameterHoldingAnInfinityIsRefusedWhereItIsRead)
{
    MillRig rig;
    rig.P(9) = INFINITY;  // as a caller may write it through the value interface
    EXPECT_EQ(rig.Line("G0 X#9"), kErrorValueNotFinite);
    EXPECT_EQ(rig.Line("#1=#9"), kErrorValueNotFinite);
    EXPECT_TRUE(rig.Take().empty());
}

TEST(HostileValues, ModalParametersHoldingHugeValuesAreReadWithoutUndefinedConversions)
{
    // A line may store any finite value in the modal groups, the control words and the
    // protected range; the lines after it still convert them without undefined behaviour.
    for (const char* setting : {"#4014=[10**300]", "#4002=[-10**300]",
                                "#3003=[10**300]", "#6031=[10**300]", "#6032=[-10**300]", "#4007=[10**300]"}) {
        SCOPED_TRACE(setting);
        MillRig each;
        each.Line(setting);
        each.Line("#_m_sbk=1");
        each.Line("#1=#_m_fhd");
        each.Line("#5221=1");
        each.Line("G1 X1 F10");
        each.Line("G2 X2 Y0 R1");
    }
    SUCCEED();
}

}  // namespace
