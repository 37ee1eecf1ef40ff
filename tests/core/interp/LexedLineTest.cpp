// Lines lexed ahead of the interpreter run as the same lines read by it: the same result, the
// same texts in the machine state, the same error trace.
#include "tests/core/interp/TestInterpreter.h"

#include <gtest/gtest.h>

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

}  // namespace
