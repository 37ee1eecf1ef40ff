// One line through execute_line: the steps around reading, message expansion, results and
// the error trace.
#include "core/interp/InterpreterErrors.h"
#include "tests/core/interp/TestInterpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Nothing is counted in executed_blocks for a blank line, a lone slash, or a slashed line while
// block_delete is on. The skipped line still succeeds with 0.
TEST(LineExecution, EmptyAndBlockDeletedLinesExecuteNothing)
{
    InterpreterRig rig;
    EXPECT_EQ(rig.Line("   \t"), 0);
    EXPECT_EQ(rig.Line("/"), 0);
    EXPECT_EQ(rig.interp.executed_blocks, 0);
    rig.state.block_delete = true;
    rig.P(1) = 4;
    // The line number 7 is stored although the line is skipped, so the state names the line last
    // looked at, not the one last executed. Parameter 1 keeping 4 shows that the assignment was
    // not run either.
    EXPECT_EQ(rig.Line("/#1=2", 7), 0);
    EXPECT_EQ(rig.P(1), 4.0);
    EXPECT_EQ(rig.state.line_number, 7);
    EXPECT_EQ(rig.interp.executed_blocks, 0);
    // With the switch off the line is read and executed; the reader reports the slash.
    rig.state.block_delete = false;
    EXPECT_EQ(rig.Line("/#1=2"), 0);
    EXPECT_EQ(rig.P(1), 2.0);
    EXPECT_EQ(rig.interp.executed_blocks, 1);
}

TEST(LineExecution, StateBeforeTheLineIsKeptAsBackup)
{
    InterpreterRig rig;
    rig.P(1) = 1;
    ASSERT_EQ(rig.Line("#1=2"), 0);
    // The copy is taken before the line changes anything: the backup still holds 1 while the live
    // state already holds 2.
    EXPECT_EQ(rig.interp.state_backup.parameters[1], 1.0);
    EXPECT_EQ(rig.P(1), 2.0);
}

TEST(LineExecution, WithoutCanonNothingExecutes)
{
    InterpreterRig rig;
    // This interpreter shares the rig's source and state and differs only in its null canon, so
    // the result can come from nothing else.
    TestInterpreter bare(nullptr, &rig.source, &rig.state);
    EXPECT_EQ(bare.rs274ngc_execute("#1=2", 0, true, 0), GCodeInterpreter::kNoCanon);
}

TEST(LineExecution, SettingsAreWrittenWhenTheBlockFails)
{
    InterpreterRig rig;
    // The test interpreter returns this value from the block step, which makes the line fail after
    // its parameter setting has been read. The 3 must reach parameter 1 all the same, and the
    // trace starts with the function that passed the failure on.
    rig.interp.block_result = 150;
    EXPECT_EQ(rig.Line("#1=3 G1"), 150);
    EXPECT_EQ(rig.P(1), 3.0);
    char buffer[80];
    rig.interp.get_stack_name(0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "rs274ngc_execute");
}

TEST(LineExecution, MessagesExpandBracketedReferences)
{
    const struct {
        const char* line;
        const char* comment;
    } cases[] = {
        {"(X=#[1])", "X=2.500000"},
        {"(X=#[3])", "X=NIL"},
        {"(#[#2])", "2.500000"},
        {"(#[1+1] and #[1])", "1.000000 and 2.500000"},
        {"(plain #1 stays)", "plain #1 stays"},
        {"(bad #[1 / 0] ref)", "bad 0.000000 ref"},
        {"(open #[1", "open #[1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new rig for each case keeps one comment from leaking into the next. With these
        // parameters #[#2] goes through #2 = 1 to parameter 1 and prints 2.500000, and #[1+1]
        // prints parameter 2. An empty parameter prints NIL, a reference that cannot be evaluated
        // prints 0.000000, and a # without a bracket stays as written.
        InterpreterRig rig;
        rig.P(1) = 2.5;
        rig.P(2) = 1;
        rig.P(3) = GCodeInterpreter::kEmpty;
        const int result = rig.Line(c.line);
        // The case without a closing parenthesis is a read error, so only its result is checked.
        if (std::string(c.line).back() != ')') {
            EXPECT_EQ(result, 171);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(rig.state.block.comment.data(), c.comment);
    }
}

TEST(LineExecution, EachLineReadsOnlyItsOwnComment)
{
    // Lines in turn on one interpreter: a shorter comment or none after a longer one that
    // held a reference.
    const struct {
        const char* line;
        const char* comment;
    } lines[] = {
        {"(a longer comment that refers to #[1] here)", "a longer comment that refers to 2.500000 here"},
        {"(short)", "short"},
        {"G0 X1", ""},
        {"(#[1])", "2.500000"},
        {"M5", ""},
    };
    // One rig serves all the lines on purpose: text left over from the long first comment would
    // show up behind "short", or in the lines that have no comment.
    InterpreterRig rig;
    rig.P(1) = 2.5;
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        ASSERT_EQ(rig.Line(l.line), 0);
        EXPECT_STREQ(rig.state.block.comment.data(), l.comment);
    }
}

TEST(LineExecution, LongExpansionKeepsItsFirst255Characters)
{
    InterpreterRig rig;
    rig.P(1) = 123456789.0;
    std::string line = "(";
    // Each reference expands from 4 characters to the 16 of "123456789.000000", so a line of 82
    // characters grows to 320. The first 255 are 15 whole values and 15 characters of the
    // sixteenth, and the line still succeeds.
    for (int i = 0; i < 20; ++i) line += "#[1]";
    line += ")";
    ASSERT_EQ(rig.Line(line), 0);
    std::string expected;
    for (int i = 0; i < 20; ++i) expected += "123456789.000000";
    EXPECT_EQ(std::string(rig.state.block.comment.data()), expected.substr(0, 255));
}

// The reader would end the line at the NUL byte and drop "Y2": every way a line with its length
// comes in refuses it whole, at its line, before anything of it runs.
TEST(LineExecution, ALineHoldingANulByteIsRefusedWhole)
{
    using namespace std::string_literals;
    // The s suffix keeps all 9 characters; a plain literal turned into a string would end at the
    // NUL byte.
    const std::string text = "#1=1\0#2=2"s;
    LexedLine lexed;
    lexed.text = text;
    lexed.Lex();
    const struct {
        const char* name;
        std::function<int(GCodeInterpreter&)> execute;
    } ways[] = {
        {"wide text", [&](GCodeInterpreter& i) { return i.execute_line(wxString::FromUTF8(text.data(), text.size()), 4, true, 0); }},
        {"UTF-8 text", [&](GCodeInterpreter& i) { return i.execute_line(text, 4, true, 0); }},
        {"lexed line", [&](GCodeInterpreter& i) { return i.execute_lexed(lexed, 4, true, 0); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        InterpreterRig rig;
        // The starting value is read rather than assumed, so the check holds whatever a new rig
        // puts in parameter 1.
        const double before = rig.P(1);
        EXPECT_EQ(way.execute(rig.interp), kErrorNulByteInLine);
        EXPECT_EQ(rig.state.line_number, 4);
        EXPECT_EQ(rig.P(1), before);
        EXPECT_EQ(rig.interp.executed_blocks, 0);
        char text_of[100];
        rig.interp.get_error_text(kErrorNulByteInLine, text_of, sizeof text_of);
        EXPECT_STREQ(text_of, "NUL byte inside the line");
    }
    // Up to its first NUL byte a C string is a whole line.
    InterpreterRig rig;
    EXPECT_EQ(rig.Line(text), 0);
    EXPECT_EQ(rig.P(1), 1.0);
}

TEST(LineExecution, LineResultsOutsideTheKnownSetAreErrors)
{
    // Success is a list of single codes, not a range, so the failing values include the direct
    // neighbours of the accepted ones, such as 206 and 209 around 207 and 208.
    for (const int ok : {0, 1, 2, 3, 207, 208, 229, 246}) EXPECT_TRUE(IsLineResultSuccess(ok)) << ok;
    for (const int bad : {-1, -2, 4, 66, 206, 209, 228, 245, 247, 258, 100000}) EXPECT_FALSE(IsLineResultSuccess(bad)) << bad;
}

// A dialect whose operations nest deeper than the trace holds, with names longer than an entry.
class DeepInterpreter : public TestInterpreter {
public:
    using TestInterpreter::TestInterpreter;
    // The innermost call records the error and each caller adds its own entry while returning, so
    // Nest(200) makes 201 attempts to write to the trace. The status 42 comes back unchanged
    // through all of them.
    int Nest(int depth)
    {
        static const std::string long_name(200, 'n');
        if (depth == 0) return trace_error(42, long_name.c_str());
        if (const int status = Nest(depth - 1)) return trace_pass(status, long_name.c_str());
        return 0;
    }
};

TEST(LineExecution, ErrorTraceStaysWithinItsEntries)
{
    InterpreterRig rig;
    DeepInterpreter deep(&rig.canon, &rig.source, &rig.state);
    EXPECT_EQ(deep.Nest(200), 42);
    EXPECT_EQ(rig.state.error_stack_count, MachineState::kErrorStackDepth);
    // The row after the last counted entry must stay an empty string: the surplus names are
    // dropped, not written past the end.
    EXPECT_EQ(rig.state.error_stack[MachineState::kErrorStackDepth][0], '\0');
    for (int i = 0; i < MachineState::kErrorStackDepth; ++i)
        EXPECT_EQ(rig.state.error_stack[i][MachineState::kErrorNameLength - 1], '\0');
    // The buffer has room for the whole name of 200 characters, so the cut to 79 seen below is
    // made by the trace entry, not by the getter.
    char buffer[300];
    deep.get_stack_name(19, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), std::string(79, 'n'));
    deep.get_stack_name(20, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(LineExecution, TextGetters)
{
    InterpreterRig rig;
    ASSERT_EQ(rig.Line("G1 X1 (Hello)"), 0);
    char buffer[8];
    rig.interp.get_line_text(buffer, sizeof buffer);
    // Eight bytes hold seven characters and the terminator. The text comes back as it was written,
    // with capitals and spaces, whereas the length below counts the line as the reader holds it,
    // in lower case without spaces outside the comment.
    EXPECT_STREQ(buffer, "G1 X1 (");
    rig.interp.get_line_text(buffer, 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(rig.interp.get_line_length(), 11);  // "g1x1(Hello)"
    rig.interp.get_error_text(66, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Command");
    std::strcpy(rig.state.file_name.data(), "prog.tap");
    char name[9];
    rig.interp.get_file_name(name, sizeof name);
    EXPECT_STREQ(name, "prog.tap");
    // The name needs nine bytes with its terminator. Unlike the line and error texts, a file name
    // that does not fit is not cut short but comes back empty.
    rig.interp.get_file_name(name, 8);
    EXPECT_STREQ(name, "");
}

TEST(LineExecution, GroupTableAndUnits)
{
    InterpreterRig rig;
    // Codes are ten times the G number. The refused calls cover a code too large, a negative code,
    // and a group below and above the table.
    EXPECT_EQ(rig.interp.gcSetGroup(10000, 1), 84);
    EXPECT_EQ(rig.interp.gcSetGroup(-1, 1), 124);
    EXPECT_EQ(rig.interp.gcSetGroup(50, -2), 84);
    EXPECT_EQ(rig.interp.gcSetGroup(50, 21), 84);
    EXPECT_EQ(rig.interp.gcSetGroup(50, 5), 0);
    EXPECT_EQ(rig.interp.rs274ngc_read("G5"), 0);
    // Code 50 was put in group 5 above, so reading G5 stores it in that slot of the block.
    EXPECT_EQ(rig.state.block.g_modes[5], 50);
    EXPECT_EQ(rig.interp.gcSetGroup(5000, 5), 0);
    // Parameter 3005 holds the default units and 4006 the active ones, as 200 for inches and 210
    // for millimetres. Here 25.4 active millimetres become 1 default inch, and the swapped pair
    // gives the reverse.
    rig.P(3005) = 200;
    rig.P(4006) = 210;
    EXPECT_NEAR(rig.interp.to_default_units(25.4), 1.0, 1e-12);
    rig.P(3005) = 210;
    rig.P(4006) = 200;
    EXPECT_NEAR(rig.interp.to_default_units(1.0), 25.4, 1e-12);
    rig.P(4006) = 210;
    // With equal units the value passes through untouched, hence the exact comparison.
    EXPECT_EQ(rig.interp.to_default_units(3.0), 3.0);
}

}  // namespace
