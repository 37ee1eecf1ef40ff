// Lines into block fields, or the error number the reader gives.
#include "tests/core/interp/TestInterpreter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Gives single lines of G-code to rs274ngc_read and compares the returned number, and for many
// good lines the block left in rig.state.block, with expected values. Most single-line rules sit
// in one table, whose rows run in order through a shared interpreter. The other tests build their
// own rig, because they set state before the read, look at macro arguments and parameters, or
// carry values from one read to the next. The last test goes through rig.Line instead, so that the
// error trace also holds the executing call.
struct ReadCase {
    const char* line;
    // Zero means the line was read; any other value is the exact error number expected.
    int result;
    std::function<void(const GCodeBlock&)> check;  // null for an error case
};

// The comparison does not stop the function on a mismatch, so the check still runs after a wrong
// result and one bad row can report several failures. The scoped trace adds the line's text to
// each of them.
void ExpectRead(const ReadCase& c, InterpreterRig& rig)
{
    SCOPED_TRACE(c.line);
    EXPECT_EQ(rig.interp.rs274ngc_read(c.line), c.result);
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (c.check) c.check(rig.state.block);
}

TEST(BlockReader, LinesGiveTheirBlocksOrErrors)
{
    // Rows with an error number carry no check, so nothing is promised here about the block after
    // a failed read. Neighbouring rows often mark two sides of one limit: N9999999 is read but
    // N10000000 gives 98, and E2.99995 becomes 3 while E1.5 gives 135.
    const ReadCase cases[] = {
        {"G1X1.Y2", 0, [](const GCodeBlock& b) {
             // G codes are stored as ten times the written number: G1 is 10 and G123 is 1230. The
             // product must be nearly whole, so G1.00005 (10.0005) and G0.99995 (9.9995) both
             // count as 10, while G1.0005 (10.005) gives error 84.
             EXPECT_EQ(b.g_modes[1], 10);
             EXPECT_EQ(b.x_number, 1.0);
             EXPECT_EQ(b.y_number, 2.0);
             EXPECT_TRUE(b.Has(GCodeBlock::X) && b.Has(GCodeBlock::Y) && !b.Has(GCodeBlock::Z));
         }},
        {"g01 x 1", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.g_modes[1], 10); EXPECT_EQ(b.x_number, 1.0); }},
        {"G1.05", 84, nullptr},
        {"G1.0005", 84, nullptr},
        {"G1.00005", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.g_modes[1], 10); }},
        {"G0.99995", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.g_modes[1], 10); }},
        {"G2 G3", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.g_modes[1], 30); }},
        {"G-1", 124, nullptr},
        {"G1000", 84, nullptr},
        {"G123", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.g_modes[1], 1230); }},
        {"G5", 173, nullptr},
        {"X1 X2", 117, nullptr},
        {"U1 U2", 109, nullptr},
        {"F-1", 123, nullptr},
        {"T-2", 131, nullptr},
        {"S-100", 130, nullptr},
        {"G65 P9010 S-1", 0, [](const GCodeBlock& b) { EXPECT_FALSE(b.Has(GCodeBlock::S)); }},  // a macro's argument
        {"M3 M5", 169, nullptr},
        {"M-1", 127, nullptr},
        {"M100000", 100, nullptr},
        {"M100 X3", 0, [](const GCodeBlock& b) {
             // Unlike G codes, M codes are stored unscaled. X3 on this line is an argument for the
             // macro, so the block's own X flag stays clear.
             EXPECT_EQ(b.m_modes[4], 100);
             EXPECT_TRUE(b.macro_arguments_only);
             EXPECT_FALSE(b.Has(GCodeBlock::X));
         }},
        {"M98 P12", 0, [](const GCodeBlock& b) {
             // Order matters: a P after M98 is the subprogram number and leaves p_number at its
             // unset -1, while in the next row the P comes before M98 and stays an ordinary P
             // word.
             EXPECT_EQ(b.sub_number, 12);
             EXPECT_TRUE(b.Has(GCodeBlock::SubNumberGiven));
             EXPECT_EQ(b.p_number, -1.0);
         }},
        {"P12 M98", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.p_number, 12.0); EXPECT_EQ(b.sub_number, -1); }},
        {"N9999999", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.line_number, 9999999); }},
        {"N10000000", 98, nullptr},
        {"G65 P9010 A1 B2", 0, [](const GCodeBlock& b) {
             // After G65 the A and B words leave the block fields at -1, but P still lands in
             // p_number. Because -1 is also a value a program can write, the Has flags are what
             // tell a given word from an absent one.
             EXPECT_EQ(b.a_number, -1.0);
             EXPECT_EQ(b.b_number, -1.0);
             EXPECT_FALSE(b.Has(GCodeBlock::A) || b.Has(GCodeBlock::B));
             EXPECT_EQ(b.p_number, 9010.0);
         }},
        {"G1 X1 (first) (last)", 0, [](const GCodeBlock& b) { EXPECT_STREQ(b.comment.data(), "last"); }},
        {"(Keep Case  Here)", 0, [](const GCodeBlock& b) { EXPECT_STREQ(b.comment.data(), "Keep Case  Here"); }},
        {"(comment (nested))", 132, nullptr},
        {"(open", 171, nullptr},
        {"G1\nX1", 136, nullptr},
        {"G1 X1\n", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.x_number, 1.0); }},
        {"G1 X1 ; X2 X3", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.x_number, 1.0); }},
        {"G1 X1 % junk", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.x_number, 1.0); }},
        {"G1 N5", 12, nullptr},
        {"G1 $", 12, nullptr},
        {"X", 133, nullptr},
        {"X-", 134, nullptr},
        {"X+", 134, nullptr},
        {"X.", 134, nullptr},
        {"X-.5", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.x_number, -0.5); }},
        {"X+2.", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.x_number, 2.0); }},
        {"X1.2.3", 12, nullptr},
        {"X5.Y-.25", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.x_number, 5.0); EXPECT_EQ(b.y_number, -0.25); }},
        {"E1.5", 135, nullptr},
        {"E2.99995", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.e_number, 3); }},
        {"H2.7", 0, [](const GCodeBlock& b) { EXPECT_EQ(b.h_number, 2); EXPECT_EQ(b.h_value, 2.7); }},
        {"L#3100", 0, [](const GCodeBlock& b) { EXPECT_FALSE(b.Has(GCodeBlock::L)); EXPECT_EQ(b.l_number, -1); }},
        {"P1 P2", 112, nullptr},
        {"O1234", 0, nullptr},
        {"N", 13, nullptr},
    };
    // Sharing one rig also shows that a block starts afresh: fields and flags from earlier rows,
    // failed ones included, must not leak into the next.
    InterpreterRig rig;
    for (const auto& c : cases) ExpectRead(c, rig);
}

TEST(BlockReader, WordsFillMacroArgumentsAndParameters)
{
    InterpreterRig rig;
    ASSERT_EQ(rig.interp.rs274ngc_read("G65 P1 A1 B2 I4 X24 Z26 M13 F9"), 0);
    const auto& args = rig.interp.macro_args;
    const auto& given = rig.interp.macro_arg_given;
    EXPECT_EQ(args[1], 1.0);
    EXPECT_EQ(args[2], 2.0);
    EXPECT_EQ(args[4], 4.0);
    EXPECT_EQ(args[24], 24.0);
    EXPECT_EQ(args[26], 26.0);
    EXPECT_EQ(args[13], 13.0);
    EXPECT_EQ(args[16], 1.0);
    // B and F are also copied to parameters 4102 and 4109 by the read itself, without executing
    // the line.
    EXPECT_EQ(rig.P(4102), 2.0);
    EXPECT_EQ(rig.P(4109), 9.0);
    EXPECT_EQ(given[25], 0);
    // The next block clears only the given-flags: values stay for a called macro to see.
    ASSERT_EQ(rig.interp.rs274ngc_read("Y5"), 0);
    EXPECT_EQ(given[24], 0);
    EXPECT_EQ(args[24], 24.0);
    // Y5 has no G65 on its line, yet it still fills its argument flag.
    EXPECT_EQ(given[25], 1);
}

// Every number reads as the nearest double to its decimal text, whether it is short enough for
// the quick path or not: the reference is the full conversion of the same text.
TEST(BlockReader, NumbersReadAsTheNearestDoubleOfTheirText)
{
    const char* numbers[] = {
        "0.1", "-0.3", "2.675", "-0", ".000000000000007", "0.000000000000001", "3.141592653589793",
        "9.99999999999999", "99999999999999.9", "123456789012345",  // fifteen digits
        "1234567890123456", "4503599627370497", "0.30000000000000004", "000000000000000000012.5",
        "12345678901234567890123", "0.1000000000000000055511151231257827",
    };
    InterpreterRig rig;
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        const std::string text(number);
        double expected = 0;
        // from_chars accepts no leading plus sign, so a number added to the list must not have
        // one.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(rig.interp.rs274ngc_read(("G1 X" + text).c_str()), 0);
        // Exact equality is intended; a tolerance would hide an error in the last bit.
        EXPECT_EQ(rig.state.block.x_number, expected);
        // Minus zero compares equal to zero, so only the sign bit shows that "-0" kept its sign.
        EXPECT_EQ(std::signbit(rig.state.block.x_number), std::signbit(expected));
    }
}

TEST(BlockReader, ImpliedDecimalDividesPlainNumbersByTheUnits)
{
    InterpreterRig rig;
    rig.state.least_increment_input = true;
    // Only a plain number without a point is scaled: X100 becomes 100 / 1000 = 0.1, while the
    // point in Y100. and the brackets in Z[100] keep their values at 100.
    ASSERT_EQ(rig.interp.rs274ngc_read("X100 Y100. Z[100]"), 0);
    EXPECT_DOUBLE_EQ(rig.state.block.x_number, 0.1);
    EXPECT_DOUBLE_EQ(rig.state.block.y_number, 100.0);
    EXPECT_DOUBLE_EQ(rig.state.block.z_number, 100.0);
    // With 200 in parameter 4006 the divisor becomes 10000, so the same X100 now reads as 0.01.
    // The parameter must be set before the read, since scaling happens there.
    rig.P(4006) = 200;
    ASSERT_EQ(rig.interp.rs274ngc_read("X100"), 0);
    EXPECT_DOUBLE_EQ(rig.state.block.x_number, 0.01);
}

TEST(BlockReader, ScaleAndMirrorApplyToAxisWords)
{
    InterpreterRig rig;
    rig.state.axis_scale = {2.0, 1.0, 1.0, 3.0, 1.0, 1.0};
    rig.state.mirror_y = true;
    ASSERT_EQ(rig.interp.rs274ngc_read("X1 Y1 A1 I1"), 0);
    EXPECT_EQ(rig.state.block.x_number, 2.0);
    EXPECT_EQ(rig.state.block.y_number, -1.0);
    EXPECT_EQ(rig.state.block.a_number, 3.0);
    EXPECT_EQ(rig.state.block.i_number, 1.0);
}

TEST(BlockReader, LineLengthLimits)
{
    InterpreterRig rig;
    // Three characters plus 252 digits make 255, the longest line accepted; one more gives error
    // 66. The value, about 1.1e251, still fits a double.
    const std::string longest = "G1X" + std::string(252, '1');
    ASSERT_EQ(longest.size(), 255u);
    EXPECT_EQ(rig.interp.rs274ngc_read(longest.c_str()), 0);
    EXPECT_EQ(rig.interp.rs274ngc_read((longest + "1").c_str()), 66);
    EXPECT_EQ(rig.interp.rs274ngc_read(std::string(5000, 'x').c_str()), 66);
    EXPECT_EQ(rig.interp.rs274ngc_read(nullptr), 83);
}

TEST(BlockReader, SettingThatNeedsBracketsOnTheLongestLineIsReadWithinTheBuffer)
{
    InterpreterRig rig;
    // 255 characters whose value is rewritten as [..]: two more characters than the line.
    const std::string line = "#1=1+" + std::string(250, '0');
    // The prefix has five characters and the zeros add 250, so the line sits exactly at the limit
    // and the added brackets go past it.
    ASSERT_EQ(line.size(), 255u);
    EXPECT_EQ(rig.interp.rs274ngc_read(line.c_str()), 0);
    EXPECT_EQ(rig.state.setting_count, 1);
    // The sum is 1 + 0, so the result is 1 only if the long run of zeros was read as one number.
    EXPECT_EQ(rig.state.setting_values[0], 1.0);
}

TEST(BlockReader, ErrorTraceNamesTheChain)
{
    InterpreterRig rig;
    ASSERT_EQ(rig.Line("G1 X[1/0]"), 10);
    std::vector<std::string> names;
    char buffer[80];
    // Names come innermost first, and an empty name marks the end. The bound of 20 stops the loop
    // even if that end never comes.
    for (int i = 0; i < 20; ++i) {
        rig.interp.get_stack_name(i, buffer, sizeof buffer);
        if (buffer[0] == '\0') break;
        names.push_back(buffer);
    }
    const std::vector<std::string> expected = {"execute_binary1", "execute_binary", "read_real_expression",
                                               "read_real_value", "read_x", "read_one_item", "read_items",
                                               "parse_line", "rs274ngc_read", "rs274ngc_execute"};
    EXPECT_EQ(names, expected);
    rig.interp.get_stack_name(-1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    // Ten names fill indexes 0 to 9, so 10 is the first index past the end; like -1, it must give
    // an empty string.
    rig.interp.get_stack_name(10, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
