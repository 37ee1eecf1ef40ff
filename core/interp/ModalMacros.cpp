// G66 and G66.1 modal macro calls and their cancellation G67.
#include "core/interp/GCodeInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <cmath>

namespace {
constexpr int kG66 = 660;
constexpr int kG661 = 661;
}  // namespace

// The depth check covers the whole repeat count before the first call is queued, so a refused call
// leaves none of its repeats behind. Each repeat is queued as a call of its own with a count of 1.
int GCodeInterpreter::call_modal_macro(const double* arguments, const int* given)
{
    // Each call nests inside the one before until the sub-program returns.
    INTERP_PASS(check_call_depth(modal_macro_repeat));
    for (int i = 0; i < modal_macro_repeat; ++i) {
        modal_macro_calling = true;
        canon->CallSub(modal_macro_number, 1, modal_macro_extra, arguments, given);
    }
    return 0;
}

int GCodeInterpreter::convert_modal_macro(int code, GCodeBlock& block, MachineState& state)
{
    state.parameters[4012] = code;
    // While a modal macro is active its number and repeat are not read again: G66 calls with the
    // arguments saved when it was set, G66.1 with those of the current line.
    if (code == kG66 && g66_active) return call_modal_macro(modal_macro_args.data(), modal_macro_arg_given.data());
    if (code == kG661 && g661_active) return call_modal_macro(macro_args.data(), macro_arg_given.data());
    if (code != kG66 && code != kG661) {
        cancel_modal_macro();
        return 0;
    }

    INTERP_CHECK(!block.Has(GCodeBlock::P), kErrorPWordMissingWithG65OrM98);
    int number = 0, extra = -1;
    INTERP_INT(block.p_number, number, kErrorSubroutineFileNotFound);
    if (code == kG66) INTERP_INT(block.q_number, extra, kErrorIntegerOutOfRange);
    INTERP_PASS(check_repeat_word(block));
    modal_macro_number = number;
    block.p_number = -1.0;
    // An L of -1 means the word is absent and gives one call.
    modal_macro_repeat = block.l_number == -1 ? 1 : block.l_number;
    if (code == kG66) {
        modal_macro_extra = extra;
        modal_macro_args = macro_args;
        modal_macro_arg_given = macro_arg_given;
    } else {
        modal_macro_extra = -1;
    }
    const bool found = source != nullptr && source->HasSub("O", modal_macro_number, -1, state.line_number) != -1;
    INTERP_CHECK(!found, kErrorSubroutineFileNotFound);
    modal_macro_calling = false;
    // G66 only arms the macro, whereas G66.1 also calls it on its own line. Either flag is set
    // only after the sub-program was found.
    if (code == kG66) {
        g66_active = true;
        return 0;
    }
    g661_active = true;
    return call_modal_macro(macro_args.data(), macro_arg_given.data());
}
