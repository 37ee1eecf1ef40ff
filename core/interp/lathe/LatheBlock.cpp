// The lathe's completion and checks of a parsed block, the order of its G codes and its
// modal, M and stop codes.
#include "core/interp/lathe/LatheInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <algorithm>
#include <utility>

namespace {

using F = GCodeBlock::Flag;

bool HasAny(const GCodeBlock& block, std::initializer_list<F> flags)
{
    return std::any_of(flags.begin(), flags.end(), [&](F flag) { return block.Has(flag); });
}

// I and J count as axis values (a lone I or J repeats the modal motion); K and R do not.
bool HasAxisValues(const GCodeBlock& block)
{
    return HasAny(block, {F::X, F::Y, F::Z, F::A, F::B, F::C, F::U, F::V, F::W, F::I, F::J});
}

// G10, G28, G30, G52, G51 and G68 take the block's axis words for themselves.
bool UsesAxisValues(const GCodeBlock& block)
{
    const int group0 = block.g_modes[0];
    return group0 == 100 || group0 == 280 || group0 == 300 || group0 == 520 || block.g_modes[11] == 510 ||
           block.g_modes[16] == 680;
}

bool IsSpindleM(int code)
{
    return code == 3 || code == 4 || code == 5;
}

constexpr int kRigidTapM = 29;
constexpr int kPalletM = 60;  // nothing on a lathe

}  // namespace

int LatheInterpreter::enhance_block(GCodeBlock& block, MachineState& state)
{
    const bool axis_values = HasAxisValues(block);
    const bool uses_axis_values = UsesAxisValues(block);
    const int group0 = block.g_modes[0];
    if (const int code = block.g_modes[1]; code == 800) {
        INTERP_CHECK(axis_values && !uses_axis_values, kErrorCannotUseAxisValuesWithG80);
        block.motion_to_be = code;
    } else if (code != -1) {
        INTERP_CHECK(group0 != 280 && group0 != 281 && group0 != 300 && uses_axis_values,
                     kErrorCannotUseTwoGCodesThatBothUseAxisValues);
        block.motion_to_be = code;
    } else if (axis_values && !uses_axis_values) {
        block.motion_to_be = TruncateClamped(state.parameters[4001]);
    }
    return 0;
}

int LatheInterpreter::check_g_codes(GCodeBlock& block, MachineState& state)
{
    switch (const int code = block.g_modes[0]) {
    case -1: case 280: case 281: case 300: case 520: case 921: case 922: case 923:
        return 0;
    case 40:
        INTERP_CHECK(!block.Has(F::P), kErrorDwellTimeMissingWithG4);
        return 0;
    case 100:
        INTERP_CHECK(block.l_number != 1 && block.l_number != 2, kErrorLineWithG10DoesNotHaveL2);
        INTERP_START(g10_p_error(block, 1));  // no common offsets (P0) on a lathe
        return 0;
    case 530: {
        const int motion = block.motion_to_be;
        if (motion != 0 && motion != 10) block.motion_to_be = state.default_motion;
        INTERP_CHECK(block.motion_to_be != 0 && block.motion_to_be != 10, kErrorMustUseG0OrG1WithG53);
        return 0;
    }
    default:  // G60 and G65 have no step in the lathe
        (void)code;
        INTERP_ERROR(kErrorBugBadGCodeModalGroup0);
    }
}

int LatheInterpreter::convert_g(GCodeBlock& block, MachineState& state)
{
    INTERP_PASS(convert_modal_groups(block, state));
    if (block.motion_to_be != -1) INTERP_PASS(convert_motion(block.motion_to_be, block, state));
    return 0;
}

int LatheInterpreter::convert_comp_mode(int, MachineState&)
{
    return 0;  // G40.1 and G40.2 are known but change nothing on a lathe
}

int LatheInterpreter::convert_tool_length_offset(int, GCodeBlock&, MachineState& state)
{
    INTERP_PASS(convert_lathe_tool_offset(state));  // G43, G44 and G49 alike
    return 0;
}

int LatheInterpreter::convert_scale(int code, GCodeBlock& block, MachineState& state)
{
    // The X of G51 is a scale factor, not a diameter: the reader halved it.
    if (code == 510 && state.diameter_mode && block.Has(F::X)) block.x_number *= 2.0;
    INTERP_PASS(MillInterpreter::convert_scale(code, block, state));
    return 0;
}

int LatheInterpreter::convert_m(GCodeBlock& block, MachineState& state)
{
    // Constant surface speed is switched before the spindle starts in the same block.
    if (block.m_modes[6] == 6) INTERP_PASS(convert_tool_change(block, state));
    if (IsSpindleM(block.m_modes[7]) && block.g_modes[13] != -1)
        INTERP_PASS(convert_spindle_mode(block.g_modes[13], state));
    // The mill's step changes the tool itself: it must not see M6 a second time.
    const int tool_change = std::exchange(block.m_modes[6], -1);
    const int status = MillInterpreter::convert_m(block, state);
    block.m_modes[6] = tool_change;
    INTERP_PASS(status);
    const int override_code = block.m_modes[9];
    if (block.m_modes[4] == kRigidTapM && (override_code < 46 || override_code > 49)) cycle_flag = true;
    return 0;
}

int LatheInterpreter::convert_stop(GCodeBlock& block, MachineState& state)
{
    const int code = block.m_modes[4];
    if (code == kPalletM) return 0;
    if (code == 30 && canon->IsScanMode()) return 0;
    if (code == 61) {  // a macro code of the lathe, nothing of the mill's
        if (live_run) canon->QueueMCodeMacro(code, macro_args.data(), macro_arg_given.data());
        return 0;
    }
    INTERP_PASS(MillInterpreter::convert_stop(block, state));
    return 0;
}

int LatheInterpreter::convert_modal_0(int code, GCodeBlock& block, MachineState& state)
{
    switch (code) {
    case 281: {
        // Home by way of the block's point, then each axis named.
        INTERP_PASS(convert_home(280, block, state));
        block.motion_to_be = -1;
        const std::pair<F, int> axes[] = {{F::X, 0}, {F::Y, 1}, {F::A, 3}, {F::B, 4}, {F::C, 5}, {F::Z, 2}};
        for (const auto& [flag, axis] : axes)
            if (block.Has(flag)) canon->HomeAxis(axis);
        return 0;
    }
    case 100: case 40: case 530: case 280: case 300: case 520: case 921: case 922: case 923:
        INTERP_PASS(MillInterpreter::convert_modal_0(code, block, state));
        return 0;
    default:
        INTERP_ERROR(kErrorBugCodeNotG4G10G28G30G53OrG92Series);
    }
}

int LatheInterpreter::convert_feed_mode(int code, MachineState&)
{
    switch (code) {
    case 930: P(4005) = 930; return 0;
    case 980: P(4005) = 940; return 0;
    case 990: P(4005) = 950; return 0;
    default: INTERP_ERROR(kErrorBugCodeNotG93OrG94);
    }
}

int LatheInterpreter::convert_retract_mode(int code, GCodeBlock&, MachineState&)
{
    switch (code) {
    case 981: P(4010) = 980; return 0;
    case 991: P(4010) = 990; return 0;
    default: INTERP_ERROR(kErrorBugCodeNotG98OrG99);
    }
}
