// IF, GOTO, WHILE ... END and the modal macros G66 and G66.1, run as small programs.
#include "tests/core/interp/TestInterpreter.h"

#include "core/interp/CanonCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A loop tests its condition once more than it runs its body, and END goes back to the WHILE line
// rather than to the line after it.
TEST(MacroStatements, WhileLoopRunsItsBodyThreeTimes)
{
    InterpreterRig rig;
    EXPECT_EQ(rig.Run("N10 #1=0 #2=0\nWHILE [#1 lt 3] DO1\n#1=[#1+1]\n#2=[#2+10]\nEND1\n#3=99\n"), 0);
    EXPECT_EQ(rig.P(1), 3.0);
    EXPECT_EQ(rig.P(2), 30.0);
    EXPECT_EQ(rig.P(3), 99.0);
    const std::vector<int> lines = {0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 5};
    EXPECT_EQ(rig.executed_lines, lines);
}

TEST(MacroStatements, JumpsAndTheirErrors)
{
    // The list holds the lines visited, including the one that fails. A false IF does not look for
    // its label, so a missing N99 is an error only when the condition holds. In the backward jump
    // #1 reaches 3 on the third visit to N20, and GOTO 40 then leaves the loop. A skipped loop
    // searches for the END with its own number: DO2 passes over END1 and stops at END 2.
    const struct {
        const char* program;
        int result;
        std::vector<int> lines;
    } cases[] = {
        {"IF [0] GOTO 99\n#1=1\n", 0, {0, 1}},
        {"IF [1] GOTO 99\n", 228, {0}},
        {"IF [1] G1 X1\n", 227, {0}},
        {"IF [1] GOTO 1.5\n", 135, {0}},
        {"GOTO 1.5\n", 135, {0}},
        {"N5 #1=1\nIF [#1 eq 1] GOTO 20\n#1=2\nN20 #2=1\n", 0, {0, 1, 3}},
        {"#1=0\nN20 #1=[#1+1]\nIF [#1 gt 2] GOTO 40\nGOTO 20\nN40\n", 0, {0, 1, 2, 3, 1, 2, 3, 1, 2, 4}},
        {"N1 IF [1] THEN #7=3\n", 0, {0}},
        {"IF [1] THEN\n", 0, {0}},
        {"WHILE [0] DO1\n#1=1\n", 234, {0}},
        {"END1\n", 236, {0}},
        {"WHILE [1] DO4\n", 233, {0}},
        {"WHILE [1] DO-1\n", 233, {0}},
        {"END-1\n", 233, {0}},
        {"WHILE [1] 1\n", 231, {0}},
        {"WHILE [1] DO[\n", 232, {0}},
        {"END\n", 235, {0}},
        {"WHILE [0] DO2\nEND1\nN5 END 2\n#1=1\n", 0, {0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        InterpreterRig rig;
        EXPECT_EQ(rig.Run(c.program), c.result);
        EXPECT_EQ(rig.executed_lines, c.lines);
    }
}

TEST(MacroStatements, IfThenExecutesTheRestOfTheLine)
{
    InterpreterRig rig;
    rig.P(1) = 2;
    ASSERT_EQ(rig.Line("IF [#1 gt 0] THEN G0 X#1"), 0);
    EXPECT_EQ(rig.state.block.g_modes[1], 0);
    EXPECT_EQ(rig.state.block.x_number, 2.0);
    EXPECT_TRUE(rig.state.block.Has(GCodeBlock::IfTrue));
    // When the condition is false the line still succeeds, but the words after THEN do not reach
    // the block, so X is absent.
    ASSERT_EQ(rig.Line("IF [#1 lt 0] THEN G0 X#1"), 0);
    EXPECT_FALSE(rig.state.block.Has(GCodeBlock::X));
    EXPECT_FALSE(rig.state.block.Has(GCodeBlock::IfTrue));
}

// The values of the queued sub-program calls: number, repeat, label, and argument 24 (X).
struct Call {
    double number, repeat, label, x;
    bool operator==(const Call&) const = default;
};

std::vector<Call> TakeCalls(Canon& canon)
{
    std::vector<Call> calls;
    // Taking commands empties the queue, so each call returns just what was queued since the last
    // one; commands of other types are dropped.
    while (auto command = canon.TakeFront()) {
        if (command->GetType() != TV_CANON_SUB_CALL) continue;
        // The values come off in a fixed order, so these three statements must not be reordered or
        // merged into one expression.
        const double number = command->PopValue();
        const double repeat = command->PopValue();
        const double label = command->PopValue();
        calls.push_back({number, repeat, label, command->GetArgs()[24]});
    }
    return calls;
}

TEST(MacroStatements, G66CallsTheMacroOnLaterBlocksUntilG67)
{
    InterpreterRig rig;
    rig.source.SetText("O100\nM99\n");
    // The G66 line only stores the macro and its words; nothing is called yet.
    ASSERT_EQ(rig.Line("G66 P100 L2 X1"), 0);
    EXPECT_TRUE(rig.interp.g66_active);
    EXPECT_TRUE(TakeCalls(rig.canon).empty());
    ASSERT_EQ(rig.Line("X5"), 0);
    // L2 gives two separate calls with a repeat of 1 each, not one call with a repeat of 2. Their
    // X is the 1 from the G66 line, not the 5 of the block that sets them off.
    EXPECT_EQ(TakeCalls(rig.canon), (std::vector<Call>{{100, 1, -1, 1}, {100, 1, -1, 1}}));
    EXPECT_EQ(rig.P(4012), 660.0);
    ASSERT_EQ(rig.Line("G67"), 0);
    EXPECT_FALSE(rig.interp.g66_active);
    EXPECT_EQ(rig.interp.modal_macro_number, -1);
    ASSERT_EQ(rig.Line("X6"), 0);
    EXPECT_TRUE(TakeCalls(rig.canon).empty());
}

TEST(MacroStatements, G661CallsAtOnceWithItsOwnWords)
{
    InterpreterRig rig;
    rig.source.SetText("O100\nM99\n");
    ASSERT_EQ(rig.Line("G66.1 P100 X3"), 0);
    // Without an L word there is a single call, and it is queued by the G66.1 line itself.
    EXPECT_EQ(TakeCalls(rig.canon), (std::vector<Call>{{100, 1, -1, 3}}));
    EXPECT_TRUE(rig.interp.g661_active);
}

TEST(MacroStatements, ModalMacroErrors)
{
    InterpreterRig rig;
    rig.source.SetText("O100\nM99\n");
    // A missing P word and a program number that the source does not hold have different errors,
    // and neither leaves the modal call switched on.
    EXPECT_EQ(rig.Line("G66 X1"), 237);
    EXPECT_EQ(rig.Line("G66 P9999"), 239);
    EXPECT_FALSE(rig.interp.g66_active);
}

}  // namespace
