// The mill's M codes of the modal groups 5 to 9 (spindle, coolant, outputs and waits, the
// G81 approach and the overrides), part counting, the S word and comments with operator
// messages.
//
// On a line run for the machine the spindle and coolant codes are first offered to the
// M-code macros; when none takes the code the spindle or the outputs are switched at once.
// A preview and a scan only change the machine state.
#include "core/interp/MillInterpreter.h"

#include "core/interp/BackEndHooks.h"
#include "core/interp/CanonHost.h"
#include "core/platform/IntValue.h"
#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <cctype>

namespace {

using F = GCodeBlock::Flag;

constexpr int kPartCountOff = 6700;   // not 0: M2 and M30 count no part
constexpr int kPartCountCode = 6710;  // the M code that counts a part, 0 for none
constexpr int kLastSignal = 63;       // M62 to M66 address outputs and inputs 0 to 63
constexpr int kLastWaitMode = 4;
// An M66 that waits for its input gives up after this long; a Q of 0 waits this long.
constexpr double kMaxInputWaitSeconds = 3600.0;

// True when the line runs for the machine and no macro took the code: the caller acts itself.
bool ActsDirectly(MillInterpreter& interp, int code)
{
    return interp.live_run && interp.canon->RunMCodeMacro(code, {}) == Canon::kNoMacro;
}

void SwitchOutput(MillInterpreter& interp, int signal, bool on)
{
    if (CanonHost* host = interp.Host()) host->Hooks().SetOutputSignal(signal, on ? 1 : 0);
}

// The P word of M62 to M66: an output or input number 0 to 63.
int SignalNumber(const GCodeBlock& block, int& number)
{
    if (!block.Has(F::P)) return kErrorNoPWordWithM66;
    if (!(block.p_number >= 0 && block.p_number <= kLastSignal)) return kErrorPWordOutOfRangeWithM66;
    number = int(block.p_number);
    return 0;
}

void SpindleCode(MillInterpreter& interp, int code, MachineState& state)
{
    if (code < 3 || code > 5) return;
    state.spindle_direction = code == 3 ? 2 : code == 4 ? 3 : 1;
    if (CanonHost* host = interp.Host(); host && ActsDirectly(interp, code))
        host->SetSpindleDirection(code == 3 ? 1 : code == 4 ? -1 : 0);
}

void CoolantCode(MillInterpreter& interp, int code, MachineState& state)
{
    if (code == 7 || code == 8) {
        (code == 7 ? state.mist_on : state.flood_on) = true;
        if (ActsDirectly(interp, code)) SwitchOutput(interp, code == 7 ? SIGNAL_MIST : SIGNAL_FLOOD, true);
    } else if (code == 9) {
        state.mist_on = state.flood_on = false;
        if (ActsDirectly(interp, code)) {
            SwitchOutput(interp, SIGNAL_FLOOD, false);
            SwitchOutput(interp, SIGNAL_MIST, false);
        }
    }
}

// M66 P L Q: wait for input P + 1 in mode L (0 no wait, 1 to 4 an edge or a level) for at
// most Q seconds.
int WaitCode(MillInterpreter& interp, const GCodeBlock& block)
{
    int input = 0;
    if (const int error = SignalNumber(block, input)) return error;
    const int mode = block.Has(F::L) ? block.l_number : 0;
    const double timeout = block.Has(F::Q) ? block.q_number : 0.0;
    if (mode < 0 || mode > kLastWaitMode) return kErrorLWordOutOfRangeWithM66;
    if (timeout < 0 || timeout > kMaxInputWaitSeconds) return kErrorQWordOutOfRangeWithM66;
    if (interp.live_run)
        interp.canon->WaitInput(input + 1, mode, mode != 0 && timeout == 0.0 ? kMaxInputWaitSeconds : timeout);
    return 0;
}

// Group 5: rigid-tap request, synchronised and immediate outputs, input waits.
int OutputCode(MillInterpreter& interp, const GCodeBlock& block)
{
    const int code = block.m_modes[5];
    int output = 0;
    switch (code) {
    case 29:
        interp.cycle_flag = true;
        return 0;
    case 62: case 63:
        if (const int error = SignalNumber(block, output)) return error;
        interp.canon->SyncOutput(output, code == 62 ? 1 : 0);
        return 0;
    case 64: case 65:
        if (const int error = SignalNumber(block, output)) return error;
        if (interp.live_run) SwitchOutput(interp, SIGNAL_DIGITAL_OUTPUT_BASE + output, code == 64);
        return 0;
    case 66:
        return WaitCode(interp, block);
    default:
        return 0;
    }
}

// Group 9: the G81 approach, rewind and the override switches.
void OverrideCode(MillInterpreter& interp, const GCodeBlock& block)
{
    Canon& canon = *interp.canon;
    switch (block.m_modes[9]) {
    case 46:
        interp.g81_approach.on = block.Has(F::P) && block.p_number != 0;
        if (interp.g81_approach.on) interp.g81_approach.distance = block.p_number;
        break;
    case 47:
        canon.RunMCodeMacro(1047, {});
        canon.ProgramRewind();
        break;
    case 48:
        canon.EnableFeedOverride();
        canon.EnableSpindleOverride();
        break;
    case 49:
        canon.DisableFeedOverride();
        canon.DisableSpindleOverride();
        break;
    default:
        break;
    }
}

// Skips blanks and tabs from `at`; the position of the next other character.
const char* SkipBlanks(const char* at)
{
    while (*at == ' ' || *at == '\t') ++at;
    return at;
}

// The text of an operator message "MSG,text" (letters in either case, blanks and tabs
// allowed between them and before the comma), or null for a plain comment.
const char* MessageText(const char* comment)
{
    const char* at = SkipBlanks(comment);
    for (const char letter : {'m', 's', 'g'}) {
        if (std::tolower(static_cast<unsigned char>(*at)) != letter) return nullptr;
        at = SkipBlanks(at + 1);
    }
    return *at == ',' ? at + 1 : nullptr;
}

}  // namespace

int MillInterpreter::convert_m(GCodeBlock& block, MachineState& state)
{
    // A configured part-count code that is M2 or M30 counts that part once.
    const int last = block.last_m;
    const ParameterBlock& p = state.parameters;  // read only: a shared page stays shared
    const int count_code = TruncateClamped(p[kPartCountCode]);
    if (count_code != 0 && count_code != 98 && count_code != 99 && last == count_code)
        canon->CountPart(last);
    else if ((last == 2 || last == 30) && p[kPartCountOff] == 0)
        canon->CountPart(last);

    if (block.m_modes[6] == 6) INTERP_PASS(convert_tool_change(block, state));
    SpindleCode(*this, block.m_modes[7], state);
    // A coolant code hides the group-5 code of the same block.
    if (block.m_modes[8] != -1) CoolantCode(*this, block.m_modes[8], state);
    else INTERP_START(OutputCode(*this, block));
    OverrideCode(*this, block);
    return 0;
}

int MillInterpreter::convert_speed(GCodeBlock& block, MachineState& state)
{
    if (block.g_modes[11] == 500) return 0;  // the S of G50 is the surface-speed limit
    if (P(4013) == 960) {
        P(2131) = block.s_number;
    } else {
        P(2132) = block.s_number;
        state.programmed_speed = block.s_number;
    }
    canon->SetSpindleSpeed(block.s_number);
    return 0;
}

int MillInterpreter::convert_comment(const char* comment)
{
    if (const char* message = MessageText(comment)) canon->Message(message);
    else canon->Comment(comment);
    return 0;
}
