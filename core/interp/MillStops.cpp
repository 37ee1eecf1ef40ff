// The mill's group-4 M codes: program stops and ends, sub-program calls and returns, the
// stored M96/M97 values and the M codes that call macros.
#include "core/interp/MillInterpreter.h"

#include "core/platform/IntValue.h"
#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <wx/filename.h>

namespace {

using F = GCodeBlock::Flag;

constexpr int kStopResult = 207;
constexpr int kOptionalStopResult = 208;

}  // namespace

// The result tells the caller how the line ended: M0, M1, M2 and a live M30 return their own stop
// or end result, while the other codes return 0 once their work is queued or stored.
int MillInterpreter::convert_stop(GCodeBlock& block, MachineState& state)
{
    const int code = block.m_modes[4];
    switch (code) {
    case 0:
        canon->ProgramStop();
        return kStopResult;
    case 1:
        canon->OptionalProgramStop();
        return kOptionalStopResult;
    case 2:
        canon->ProgramEnd();
        return kProgramEnd;
    case 30:
        return convert_program_end(state);
    // M61 is accepted and does nothing; without this case it would reach the default branch and be
    // queued as a macro.
    case 61:
        return 0;
    case 96: case 97:
        // M96 and M97 make no call here, they only remember P for later. A P of -1 counts as no
        // value and leaves the stored number alone.
        if (block.Has(F::P) && block.p_number != -1)
            INTERP_INT(block.p_number, code == 96 ? state.last_m96_p : state.last_m97_p, kErrorIntegerOutOfRange);
        return 0;
    case 98:
        // A sub-program number or a P word selects the numbered call; with neither, the line's
        // comment is taken as a file name.
        INTERP_PASS(block.Has(F::SubNumberGiven) || block.Has(F::P) ? convert_sub_call(block, state)
                                                                      : convert_sub_file_call(block, state));
        return 0;
    case 99: {
        // Without P the return carries -1, meaning no target was given.
        int target = -1;
        if (block.Has(F::P)) INTERP_INT(block.p_number, target, kErrorIntegerOutOfRange);
        modal_macro_calling = false;
        canon->ReturnSub(target);
        return 0;
    }
    default:
        // Outside a live run a macro code is accepted without effect, so a preview or scan does
        // not fail on it.
        if (live_run) canon->QueueMCodeMacro(code, macro_args.data(), macro_arg_given.data());
        return 0;
    }
}

int MillInterpreter::convert_program_end(MachineState& state)
{
    // A scan only queues the end and the rewind. It skips the resets below, so the scan's modal
    // state stays as it was, and returns 0 instead of kProgramEnd.
    if (canon->IsScanMode()) {
        canon->ProgramEnd();
        canon->ProgramRewind();
        return 0;
    }
    state.program_ended = true;
    // The M30 macro is called before the resets, while offsets, spindle and coolant are still
    // recorded as the program left them.
    canon->RunMCodeMacro(30, {});
    if (state.clear_axis_offsets_at_end)
        for (int n = 5030; n <= 5035; ++n) P(n) = 0;
    // Directions 2 and 3 are the turning ones and 1 is stopped, so a spindle already at rest gets
    // no stop command.
    if (state.spindle_direction == 2 || state.spindle_direction == 3) {
        canon->StopSpindle(true);
        state.spindle_direction = 1;
    }
    // Modal codes are stored as G codes times ten, so 400 is G40.
    if (state.comp_off_at_end) P(4007) = 400;
    for (int n = 5157; n <= 5159; ++n) P(n) = kUnset;
    if (state.mist_on) {
        canon->MistOff();
        state.mist_on = false;
    }
    if (state.flood_on) {
        canon->FloodOff();
        state.flood_on = false;
    }
    canon->ProgramEnd();
    canon->ProgramRewind();
    return kProgramEnd;
}

// Reads the words both M98 forms share. Without L the repeat is 1, without Q the label is -1; L3
// Q100 gives 3 and 100.
int MillInterpreter::sub_call_words(const GCodeBlock& block, int& repeat, int& label)
{
    INTERP_CHECK(block.Has(F::L) && block.l_number < 0, kErrorNegativeLWordUsed);
    INTERP_CHECK(block.Has(F::Q) && block.q_number < 0, kErrorNegativeOrZeroQValueUsed);
    INTERP_PASS(check_repeat_word(block));
    repeat = block.Has(F::L) ? block.l_number : 1;
    label = -1;
    if (block.Has(F::Q)) INTERP_INT(block.q_number, label, kErrorIntegerOutOfRange);
    return 0;
}

// M98 P<number> [L<repeat>] [Q<label>]: sub-program O<number> of the program or of the
// "Subroutines" folder. The first macro argument is -1 while the call is queued.
int MillInterpreter::convert_sub_call(GCodeBlock& block, MachineState& state)
{
    const double number = block.Has(F::SubNumberGiven) ? block.sub_number : block.p_number;
    // P is used up here, before the checks, so that nothing later on the line takes it for its own
    // word, even when the call fails.
    block.p_number = -1.0;
    block.Put(F::P, false);
    INTERP_CHECK(number < 0, kErrorNegativePWordUsed);
    int repeat = 1, label = -1;
    INTERP_PASS(sub_call_words(block, repeat, label));
    INTERP_CHECK(source == nullptr || source->HasSub("O", TruncateClamped(number), label, state.line_number) != 1,
                 kErrorSubroutineFileNotFound);
    // A repeat of 0 is a valid call that does nothing, but the sub-program must still exist
    // because it was looked up first.
    if (repeat <= 0) return 0;
    INTERP_PASS(check_call_depth());
    macro_args[0] = -1.0;
    canon->CallSub(TruncateClamped(number), repeat, label, macro_args.data(), macro_arg_given.data());
    // The argument array is a member shared with the other macro calls, so the marker must not
    // outlast this one.
    macro_args[0] = kEmpty;
    return 0;
}

// M98 (file name) [L<repeat>] [Q<label>]: the file named by the comment, from its first line or
// from its line N<label>.
int MillInterpreter::convert_sub_file_call(GCodeBlock& block, MachineState& state)
{
    INTERP_CHECK(block.comment[0] == '\0', kErrorNoSubSet);
    const wxString name = Canon::Decode(block.comment.data());
    // The decoded name serves the file checks; the canon is given the comment's undecoded bytes.
    INTERP_CHECK(!wxFileName::FileExists(name), kErrorSubroutineFileNotFound);
    int repeat = 1, label = -1;
    INTERP_PASS(sub_call_words(block, repeat, label));
    if (repeat <= 0) return 0;
    INTERP_CHECK(source == nullptr || source->FindSub(name, "O", -1, label, state.line_number) == nullptr,
                 kErrorSubroutineFileNotFound);
    INTERP_PASS(check_call_depth());
    macro_args[0] = -1.0;
    canon->CallSubFile(block.comment.data(), repeat, label, macro_args.data(), macro_arg_given.data());
    macro_args[0] = kEmpty;
    return 0;
}
