// Lines lexed ahead of the interpreter run as the same lines read by it: the same result, the
// same texts in the machine state, the same error trace.
#include "tests/core/interp/TestInterpreter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct LineOutcome {
    int result = 0;
    std::string line_text;
    std::string block_text;  // the whole buffer: what follows the normalised line included
    std::vector<std::string> trace;
    double p1 = 0.0;
    int executed = 0;

    bool operator==(const LineOutcome&) const = default;
};

LineOutcome Outcome(InterpreterRig& rig, int result)
{
    LineOutcome outcome;
    outcome.result = result;
    outcome.line_text = rig.state.line_text.data();
    outcome.block_text.assign(rig.state.block_text.begin(), rig.state.block_text.end());
    for (int i = 0; i < rig.state.error_stack_count; ++i) outcome.trace.push_back(rig.state.error_stack[i].data());
    outcome.p1 = rig.P(1);
    outcome.executed = rig.interp.executed_blocks;
    return outcome;
}

// The values a block was read to, bit for bit: a number of a line lexed ahead reads to the
// same double as in the line read by the interpreter, zero's sign included.
std::vector<std::uint64_t> ValueBits(const GCodeBlock& block)
{
    std::vector<std::uint64_t> bits;
    for (const double value : {block.x_number, block.f_number, block.p_number, block.e_value})
        bits.push_back(std::bit_cast<std::uint64_t>(value));
    for (const int code : block.g_modes) bits.push_back(std::uint64_t(code));
    for (const int code : block.m_modes) bits.push_back(std::uint64_t(code));
    bits.push_back(std::uint64_t(block.e_number));
    return bits;
}

// Runs `text` on `read` as the interpreter reads it and lexed ahead on `lexedRig`, and expects
// the same outcome and the same block.
void ExpectSameBothWays(InterpreterRig& read, InterpreterRig& lexedRig, const std::string& text)
{
    LexedLine lexed;
    lexed.text = text;
    lexed.Lex();
    const LineOutcome expected = Outcome(read, read.Line(text, 3));
    const LineOutcome got = Outcome(lexedRig, lexedRig.interp.execute_lexed(lexed, 3, false, 0));
    EXPECT_EQ(got.result, expected.result);
    EXPECT_EQ(got.line_text, expected.line_text);
    EXPECT_EQ(got.block_text, expected.block_text);
    EXPECT_EQ(got.trace, expected.trace);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ValueBits(lexedRig.state.block), ValueBits(read.state.block));
}

TEST(LexedLine, RunsAsTheSameLineReadByTheInterpreter)
{
    const std::string tooLong = "G1 X1 (" + std::string(300, 'a') + ")";
    const std::string lines[] = {
        "G1 X1.5 Y-2",         "g01 x 1 (Comment Kept) Y2", "N10 G0 X1",     "#1 = [2 * 3]",
        "  #1=7  ",            "G1 X1\n",                   "G1\nX1",        "(nested (comment))",
        "(unclosed",           "/#1=5",                     "/",             "",
        " \t\r",               "%",                         "G1 X1 ; TAIL",  "(\xC3\x84 UTF-8)",
        "G1 X1 (a) (B) #1=3",  "G1 X",                      "Q1 Q2",         tooLong,
    };
    for (const std::string& text : lines) {
        SCOPED_TRACE(text);
        InterpreterRig read;
        InterpreterRig lexedRig;
        read.P(1) = lexedRig.P(1) = 1.0;
        ExpectSameBothWays(read, lexedRig, text);
    }
}

TEST(LexedLine, LexingKeepsWhatTheReaderReadsAndLeavesFaultsToIt)
{
    const struct {
        std::string text;
        bool lexed;
        std::string normalised;  // up to the first zero
        bool may_start_compensation;
    } cases[] = {
        {"G1 X1.5 (Keep Case)", true, "g1x1.5(Keep Case)", false},
        {"G 4 1 D1", true, "g41d1", true},
        {"G42.1", true, "g42.1", true},
        {"G1 X#1", true, "g1x#1", true},
        {"G1 X[1]", true, "g1x[1]", true},
        {"G40 G4 P1", true, "g40g4p1", false},
        {"(unclosed", false, "", false},
        {"G1 (a (b))", false, "", false},
        {"G1 X1 (" + std::string(300, 'a') + ")", false, "", false},
        {"\tN10 G01 X-1.5\r", true, "n10g01x-1.5", false},
        {"G1 X1\n", true, "g1x1", false},
        {"G1\nX1", false, "", false},
        {"(Tab\tAnd\nFeed) M3 (AB)", true, "(Tab\tAnd\nFeed)m3(AB)", false},
        {"G1 X1 ) Y2", true, "g1x1)y2", false},
        {"G1 X1 (\xC3\x89)", true, "g1x1(\xC3\x89)", false},
        {"()", true, "()", false},
        {"G1 (a) (b", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LexedLine line;
        line.text = c.text;
        line.Lex();
        EXPECT_EQ(line.lexed, c.lexed);
        if (c.lexed) {
            EXPECT_STREQ(line.normalised.c_str(), c.normalised.c_str());
        }
        EXPECT_EQ(line.may_start_compensation, c.may_start_compensation);
    }
}

TEST(LexedLine, ReadsEveryNumberFormToTheSameValueAsTheText)
{
    const std::string forms[] = {
        "1",     "1.",      ".5",        "-.5",         "+1.25",         "-0",
        "-0.0",  "0.1",     "00012.500", "0.30000000000000004",           "123456789012345",
        "1234567890123456", "12345678901234567890123",  ".000000000000001", "1.2.3",
        "-",     "+",       ".",         "--1",         "-+1",           "+-1",
        "- 2",   "1e5",     "9.9999",    "3.0001",      "2.999999999999999999",
    };
    // X takes an implied decimal point, F none, M and E an integer, G a code in tenths.
    const char* words[] = {"X", "F", "M", "G", "P", "E"};
    for (const bool leastIncrement : {false, true}) {
        // Both rigs run the same lines in the same order, and so stay in step; their block
        // texts are cleared before each line, as the two ways write different lengths of it
        // and leave an earlier line's bytes behind what they wrote.
        InterpreterRig read;
        InterpreterRig lexedRig;
        read.state.least_increment_input = lexedRig.state.least_increment_input = leastIncrement;
        for (const char* word : words) {
            for (const std::string& form : forms) {
                const std::string text = std::string(word) + form + " (" + word + "7)";
                SCOPED_TRACE(text + (leastIncrement ? ", least increment input" : ""));
                read.state.block_text.fill('\0');
                lexedRig.state.block_text.fill('\0');
                ExpectSameBothWays(read, lexedRig, text);
            }
        }
    }
}

}  // namespace
