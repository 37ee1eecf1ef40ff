// IF, GOTO, WHILE ... DO, END and SETVN at the start of a line, and the bracketed setting of
// a named variable. A jump finds its target line in the program source, stores its index in
// goto_line and returns 229; the caller continues reading there.
#include "core/interp/GCodeInterpreter.h"

#include "core/interp/CanonHost.h"
#include "core/interp/VariableNameTable.h"
#include "core/interp/InterpreterTrace.h"

#include <cstring>
#include <string>

namespace {

// Moves past word when it stands at the position.
bool Skip(const char* line, int& position, std::string_view word)
{
    // The comparison stops at the line's terminator, so a line shorter than the word is a plain
    // mismatch, and position then stays as it was.
    if (std::strncmp(line + position, word.data(), word.size()) != 0) return false;
    position += int(word.size());
    return true;
}

constexpr int kLoopCount = 4;  // loop numbers 0 to 3

}  // namespace

// Takes the caller's name so that a failed search starts the trace with the statement that asked
// for the jump. Without a source the target is -1, the same as a number not found, and goto_line
// keeps its old value.
int GCodeInterpreter::jump_to_line_number(int number, const char* name)
{
    const int target = source ? source->FindLineNumber(machine_state->line_number, number) : -1;
    if (target == -1) return trace_error(kErrorNValueNotDefined, name);
    goto_line = target;
    return kJump;
}

int GCodeInterpreter::read_if(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    INTERP_CHECK(!Skip(line, position, "if"), kErrorBugFunctionShouldNotHaveBeenCalled);
    INTERP_CHECK(block.Has(GCodeBlock::IfRead), kErrorMultipleIFsOnOneLine);
    double condition = 0.0;
    INTERP_PASS(read_real_value(line, position, condition, parameters, true));
    // Set before the THEN items are read, so that another read_if on the same block fails at the
    // check above.
    block.Set(GCodeBlock::IfRead);
    block.Put(GCodeBlock::IfTrue, condition != 0.0);
    if (condition == 0.0) {
        // A false condition moves to the terminator: the rest of the line is neither read nor
        // checked, so even a faulty THEN part goes unnoticed.
        position += int(std::strlen(line + position));
        return 0;
    }
    if (Skip(line, position, "then")) {
        while (line[position] != '\0') INTERP_PASS(read_one_item(line, position, block, parameters));
        return 0;
    }
    INTERP_CHECK(!Skip(line, position, "goto"), kErrorExpectedTHENOrGOTOAfterIF);
    int number = 0;
    // Any non-zero result leaves here, so a bad number sets no jump target.
    INTERP_PASS(read_integer_value(line, position, number, parameters));
    return jump_to_line_number(number, __func__);
}

int GCodeInterpreter::read_goto(char* line, int& position, GCodeBlock&, ParameterBlock& parameters)
{
    INTERP_CHECK(!Skip(line, position, "goto"), kErrorBugFunctionShouldNotHaveBeenCalled);
    int number = 0;
    INTERP_PASS(read_integer_value(line, position, number, parameters));
    return jump_to_line_number(number, __func__);
}

int GCodeInterpreter::read_while(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    INTERP_CHECK(!Skip(line, position, "while"), kErrorBugFunctionShouldNotHaveBeenCalled);
    double condition = 0.0;
    INTERP_PASS(read_real_value(line, position, condition, parameters, true));
    block.Set(GCodeBlock::WhileRead);
    block.Put(GCodeBlock::WhileTrue, condition != 0.0);
    INTERP_CHECK(!Skip(line, position, "do"), kErrorExpectedDOAfterWHILE);
    int loop = 0;
    // Replaces whatever error the integer reader gives with the one that names DO.
    INTERP_CHECK(read_integer_value(line, position, loop, parameters) != 0, kErrorExpectedIntegerAfterDO);
    INTERP_CHECK(loop < 0 || loop >= kLoopCount, kErrorWHILENestedTooDeep);
    const int current = machine_state->line_number;
    // Recorded before the condition is acted on, because read_end finds its way back through this
    // entry.
    if (source != nullptr) source->SetLoopStart(current, loop);
    if (condition != 0.0) return 0;
    const int end = source ? source->FindLoopEnd(current, loop) : -1;
    // Also catches a false condition without a source, since end is then -1; the calls through
    // source below rely on it.
    INTERP_CHECK(end == -1, kErrorWHILEWithoutMatchingEND);
    source->EndLoop(loop);
    // Continues behind the END line, as reading END itself would ask for another pass. With END at
    // index 14, reading goes on at 15.
    goto_line = end + 1;
    return kJump;
}

int GCodeInterpreter::read_end(char* line, int& position, GCodeBlock&, ParameterBlock& parameters)
{
    INTERP_CHECK(!Skip(line, position, "end"), kErrorBugFunctionShouldNotHaveBeenCalled);
    int loop = 0;
    INTERP_CHECK(read_integer_value(line, position, loop, parameters) != 0, kErrorExpectedIntegerAfterEND);
    INTERP_CHECK(loop < 0 || loop >= kLoopCount, kErrorWHILENestedTooDeep);
    const int start = source ? source->GetLoopStart(loop) : -1;
    INTERP_CHECK(start == -1, kErrorENDWithoutMatchingWHILE);
    // Goes back to the WHILE line itself, which evaluates its condition again; END makes no test
    // of its own.
    goto_line = start;
    return kJump;
}

int GCodeInterpreter::read_setvn(char* line, int& position, GCodeBlock&, ParameterBlock& parameters)
{
    INTERP_CHECK(!Skip(line, position, "setvn"), kErrorBugFunctionShouldNotHaveBeenCalled);
    int first = 0;
    INTERP_PASS(read_integer_value(line, position, first, parameters));
    INTERP_CHECK(first < 500 || first > 549, kErrorSETVNIndexOutOfRange);
    INTERP_CHECK(line[position] != '[', kErrorSETVNMalformed);
    const char* names = line + position + 1;
    const char* close = std::strchr(names, ']');
    INTERP_CHECK(close == nullptr, kErrorSETVNMalformed);
    int number = first;
    // Names take consecutive numbers: 500 with [abc,de] gives abc 500 and de 501. The bound
    // includes close, so an empty last name still gets a pass; after the last name, name stands
    // behind close and the loop ends.
    for (const char* name = names; name <= close; ++number) {
        const char* end = name;
        while (end != close && *end != ',') ++end;
        // Without a host the names are dropped, but the list is still walked and position still
        // moves past the bracket.
        if (CanonHost* host = Host()) host->VariableNames().Assign(std::string_view(name, end - name), number);
        name = end + 1;
    }
    position = int(close - line) + 1;
    return 0;
}

int GCodeInterpreter::read_setvn_parameter_setting(char* line, int& position, GCodeBlock&, ParameterBlock& parameters)
{
    int number = 0;
    int bit = -1;
    INTERP_PASS(read_setting_target(line, position, number, bit, parameters, true));
    double value = 0.0;
    std::string comment;
    INTERP_PASS(read_setting_value(line, position, value, parameters, comment));
    // Reached after both target and value were read without error, so a failure in either queues
    // nothing here.
    INTERP_PASS(queue_setting(number, value));
    return 0;
}
