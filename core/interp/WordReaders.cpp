// The readers of the letter words. Most words differ only in their rule (repeat error,
// parameter, macro argument, field), so one reader serves them from a table; G, M, O, P, L,
// H and E have readers of their own.
#include "core/interp/GCodeInterpreter.h"

#include "core/platform/IntValue.h"
#include "core/interp/InterpreterTrace.h"

#include <cmath>

// One row describes one letter word for read_word. The pointer to member lets the same code store
// into whichever block field the row names.
struct GCodeInterpreter::WordRule {
    const char* name;  // the operation name in the error trace
    char letter;
    GCodeBlock::Flag flag;
    int repeat_error;
    bool implied_decimal;
    int argument;
    int parameter;       // 0: none
    int negative_error;  // 0: a negative value is accepted
    double GCodeBlock::*field;
    int axis;  // scaled and mirrored as this axis (0 X .. 5 C); -1 not an axis
};

// Inline: every word of every line passes here.
inline int GCodeInterpreter::enter_word(char* line, int& position, const GCodeBlock& block, char letter,
                                 GCodeBlock::Flag flag, int repeat_error) const
{
    if (letter != 'a' && line[position] != letter) return kErrorBugFunctionShouldNotHaveBeenCalled;
    ++position;
    // The flag is set only once a value has been stored, so a word that came back as kEmpty does
    // not make a later one a repeat. The position has already moved past the letter when the error
    // is returned.
    return block.Has(flag) ? repeat_error : 0;
}

// Publishes the value in stages: first as macro argument and parameter, then, unless the block
// only collects arguments, as a checked and scaled block field. Each stage sees the value as it
// stands at that point, so their order matters.
int GCodeInterpreter::read_word(const WordRule& rule, char* line, int& position, GCodeBlock& block,
                                ParameterBlock& parameters)
{
    if (const int error = enter_word(line, position, block, rule.letter, rule.flag, rule.repeat_error))
        return trace_error(error, rule.name);
    double value = 0.0;
    if (const int status = read_real_value(line, position, value, parameters, rule.implied_decimal))
        return trace_pass(status, rule.name);
    // Done before the early return below, so that words after a macro call still reach the macro.
    // The argument is the programmed value, without axis scale or mirror.
    set_macro_arg(rule.argument, value);
    if (rule.parameter != 0) parameters[rule.parameter] = value;
    // The flag stays unset here, so a letter repeated among macro arguments is not refused on that
    // account; each one is handed to set_macro_arg in turn.
    if (block.macro_arguments_only || value == kEmpty) return 0;
    if (rule.negative_error != 0 && value < 0.0) return trace_error(rule.negative_error, rule.name);
    if (rule.axis >= 0) {
        const MachineState& state = *machine_state;
        const bool mirrors[6] = {state.mirror_x, state.mirror_y, state.mirror_z,
                                 state.mirror_a, state.mirror_b, state.mirror_c};
        // With scale 2 and the axis mirrored, a programmed 10 is stored in the block as -20, while
        // the macro argument stays 10.
        value *= state.axis_scale[rule.axis];
        if (mirrors[rule.axis]) value = -value;
    }
    block.Set(rule.flag);
    block.*rule.field = value;
    return 0;
}

// Generates one reader per letter. READ_WORD(b, ...) defines read_b, which expects 'b', fills
// b_number and, by its row, also sets argument 2 and parameter 4102. The row is static, so it is
// not rebuilt for each word.
#define READ_WORD(l, F, repeat, implied, arg, param, negative, axis)                                        \
    int GCodeInterpreter::read_##l(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)         \
    {                                                                                                         \
        static const WordRule rule{"read_" #l, #l[0], GCodeBlock::F, repeat, implied, arg, param, negative,  \
                                   &GCodeBlock::l##_number, axis};                                           \
        return read_word(rule, line, position, block, parameters);                                           \
    }

// letter, flag, repeat error, implied decimal, argument, parameter, negative error, axis; a
// repeated U, V or W gives the J word's error, as the table has no text of their own.
READ_WORD(a, A, kErrorMultipleAWordsOnOneLine, true, 1, 0, 0, 3)
READ_WORD(b, B, kErrorMultipleBWordsOnOneLine, true, 2, 4102, 0, 4)
READ_WORD(c, C, kErrorMultipleCWordsOnOneLine, true, 3, 0, 0, 5)
READ_WORD(d, D, kErrorMultipleDWordsOnOneLine, false, 7, 4107, 0, -1)
READ_WORD(f, F, kErrorMultipleFWordsOnOneLine, false, 9, 4109, kErrorNegativeFWordUsed, -1)
READ_WORD(i, I, kErrorMultipleIWordsOnOneLine, true, 4, 0, 0, -1)
READ_WORD(j, J, kErrorMultipleJWordsOnOneLine, true, 5, 0, 0, -1)
READ_WORD(k, K, kErrorMultipleKWordsOnOneLine, true, 6, 0, 0, -1)
READ_WORD(q, Q, kErrorMultipleQWordsOnOneLine, true, 17, 0, 0, -1)
READ_WORD(r, R, kErrorMultipleRWordsOnOneLine, true, 18, 0, 0, -1)
READ_WORD(s, S, kErrorMultipleSWordsOnOneLine, false, 19, 4119, kErrorNegativeSpindleSpeedUsed, -1)
READ_WORD(t, T, kErrorMultipleTWordsOnOneLine, false, 20, 4120, kErrorNegativeToolIdUsed, -1)
READ_WORD(u, U, kErrorMultipleJWordsOnOneLine, true, 21, 0, 0, -1)
READ_WORD(v, V, kErrorMultipleJWordsOnOneLine, true, 22, 0, 0, -1)
READ_WORD(w, W, kErrorMultipleJWordsOnOneLine, true, 23, 0, 0, -1)
READ_WORD(x, X, kErrorMultipleXWordsOnOneLine, true, 24, 0, 0, 0)
READ_WORD(y, Y, kErrorMultipleYWordsOnOneLine, true, 25, 0, 0, 1)
READ_WORD(z, Z, kErrorMultipleZWordsOnOneLine, true, 26, 0, 0, 2)
#undef READ_WORD

int GCodeInterpreter::read_e(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    INTERP_START(enter_word(line, position, block, 'e', GCodeBlock::E, kErrorMultipleEWordsInBlock));
    // This reader takes E as an integer and stores it in e_number; read_e_length takes the same
    // letter as a real value.
    int value = 0;
    INTERP_PASS(read_integer_value(line, position, value, parameters));
    set_macro_arg(8, value);
    parameters[4108] = value;
    if (block.macro_arguments_only) return 0;
    block.Set(GCodeBlock::E);
    block.e_number = value;
    return 0;
}

int GCodeInterpreter::read_e_length(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    // Shares flag, argument 8 and parameter 4108 with read_e but fills e_value and leaves e_number
    // untouched. Being read through read_word, an empty value leaves the block unchanged.
    static const WordRule rule{"read_e", 'e', GCodeBlock::E, kErrorMultipleEWordsInBlock, false, 8, 4108, 0,
                               &GCodeBlock::e_value, -1};
    return read_word(rule, line, position, block, parameters);
}

int GCodeInterpreter::read_h(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    INTERP_START(enter_word(line, position, block, 'h', GCodeBlock::H, kErrorMultipleHWordsOnOneLine));
    double value = 0.0;
    INTERP_PASS(read_real_value(line, position, value, parameters, true));
    set_macro_arg(11, value);
    parameters[4111] = value;
    if (block.macro_arguments_only || value == kEmpty) return 0;
    block.Set(GCodeBlock::H);
    // The block keeps both forms, an integer and the value as read, so H2.5 still has its fraction
    // in h_value.
    block.h_number = TruncateClamped(value);
    block.h_value = value;
    return 0;
}

int GCodeInterpreter::read_l(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    INTERP_START(enter_word(line, position, block, 'l', GCodeBlock::L, kErrorMultipleLWordsOnOneLine));
    double value = 0.0;
    INTERP_PASS(read_real_value(line, position, value, parameters, true));
    // Unlike H, an empty L returns before the macro argument is set.
    if (value == kEmpty) return 0;
    // The macro argument loses its fraction (2.9 is passed as 2), while l_value keeps it. There is
    // no macro_arguments_only test, so L fills the block in a macro call as well.
    set_macro_arg(12, std::trunc(value));
    block.Set(GCodeBlock::L);
    block.l_number = TruncateClamped(value);
    block.l_value = value;
    return 0;
}

int GCodeInterpreter::read_p(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    INTERP_CHECK(line[position] != 'p', kErrorBugFunctionShouldNotHaveBeenCalled);
    ++position;
    // A repeat is recognised by the stored p_number, not by the flag. The P of an M98 goes to
    // sub_number instead and so does not trip this check.
    INTERP_CHECK(block.p_number > -1.0, kErrorMultiplePWordsOnOneLine);
    double value = 0.0;
    INTERP_PASS(read_real_value(line, position, value, parameters, false));
    set_macro_arg(16, value);
    if (value == kEmpty) return 0;
    // This sees only an M98 read before the P: "m98 p100" fills sub_number, "p100 m98" fills
    // p_number.
    if (block.m_modes[4] == 98) {
        block.sub_number = TruncateClamped(value);
        block.Set(GCodeBlock::SubNumberGiven);
    } else {
        block.Set(GCodeBlock::P);
        block.p_number = value;
    }
    return 0;
}

int GCodeInterpreter::read_o(char* line, int& position, GCodeBlock&, ParameterBlock& parameters)
{
    INTERP_CHECK(line[position] != 'o', kErrorBugFunctionShouldNotHaveBeenCalled);
    ++position;
    int number = 0;
    INTERP_PASS(read_integer_unsigned(line, position, number));
    parameters[4115] = number;
    // Only the first number is kept in 4000, as long as it is 0: after O100 and O200, 4000 holds
    // 100 and 4115 holds 200.
    if (parameters[4000] == 0) parameters[4000] = number;
    set_macro_arg(15, number);
    return 0;
}

int GCodeInterpreter::read_g(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    INTERP_CHECK(line[position] != 'g', kErrorBugFunctionShouldNotHaveBeenCalled);
    ++position;
    double value = 0.0;
    INTERP_PASS(read_real_value(line, position, value, parameters, false));
    if (block.macro_arguments_only || value == kEmpty) return 0;
    // G codes are held in tenths so that one decimal fits an integer: G17 is 170 and G54.1 is 541.
    const double tenths = value * 10.0;
    const double whole = std::floor(tenths);
    // Must come before the conversion to int, which is undefined for values that do not fit. The
    // negated test also catches NaN, for which both comparisons are false.
    INTERP_CHECK(!(whole > -1e7 && whole < 1e7), whole < 0 ? kErrorNegativeGCodeUsed : kErrorGCodeOutOfRange);
    int code = int(whole);
    // Binary fractions may land just beside a whole tenth: 540.9995 is taken as 541 and 541.0005
    // as 541, but G54.15 gives 541.5 and is refused.
    if (tenths - whole > 0.999) ++code;
    else INTERP_CHECK(tenths - whole > 0.001, kErrorGCodeOutOfRange);
    INTERP_CHECK(code > 9999, kErrorGCodeOutOfRange);
    INTERP_CHECK(code < 0, kErrorNegativeGCodeUsed);
    // The bound keeps the index inside the table; codes beyond it count as group 1.
    const int group = code < kGTableSize ? g_group_table[code] : 1;
    INTERP_CHECK(group < 0 || group >= GCodeBlock::kGroupCount, kErrorUnknownGCodeUsed);
    // A later G code of the same group replaces the earlier one without an error, whereas read_m
    // refuses a second code in a group.
    block.g_modes[group] = code;
    // From here on most readers treat the rest of the line as macro arguments. Words already read
    // keep their place in the block, so the position of the G code matters.
    if (code == 650 || code == 660 || code == 661) block.macro_arguments_only = true;
    return 0;
}

int GCodeInterpreter::read_m(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    INTERP_CHECK(line[position] != 'm', kErrorBugFunctionShouldNotHaveBeenCalled);
    ++position;
    // After a macro call, M is just another argument: a real value for argument 13, with no code
    // check and no entry in the M groups.
    if (block.macro_arguments_only) {
        double value = 0.0;
        INTERP_PASS(read_real_value(line, position, value, parameters, true));
        parameters[4113] = value;
        set_macro_arg(13, value);
        return 0;
    }
    int code = 0;
    INTERP_PASS(read_integer_value(line, position, code, parameters));
    INTERP_CHECK(code < 0, kErrorNegativeMCodeUsed);
    INTERP_CHECK(code > 99999, kErrorMCodeGreaterThan99);
    parameters[4113] = code;
    // The sign check above and the limit of 99 here keep the table index in range. Larger codes,
    // such as M200, go straight to group 4.
    const int group = code > 99 ? 4 : m_group_table[code];
    // Makes the words that follow arguments, so after M200 a second M on the line takes the
    // argument path above. M98 and M99 are left out, so their words still fill the block.
    if (group == 4 && code != 98 && code != 99) block.macro_arguments_only = true;
    INTERP_CHECK(group < 0 || group >= GCodeBlock::kMGroupCount, kErrorUnknownMCodeUsed);
    // A group holding -1 is still free, so each group takes one code per block.
    INTERP_CHECK(block.m_modes[group] != -1, kErrorTwoMCodesUsedFromSameModalGroup);
    block.m_modes[group] = code;
    block.Set(GCodeBlock::M);
    ++block.m_count;
    block.last_m = code;
    return 0;
}
