// The mill's completion and checks of a parsed block and the fixed order in which its parts
// are carried out.
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <cmath>

namespace {

constexpr double kTrajectoryPeriod = 0.001;  // seconds; a dwell must be longer than one period
constexpr double kMaxG10P = 255;             // the last tool or work-offset number G10 may name

using F = GCodeBlock::Flag;

// Returns true at the first flag the block has, and false for an empty list.
bool HasAny(const GCodeBlock& block, std::initializer_list<F> flags)
{
    for (const F flag : flags)
        if (block.Has(flag)) return true;
    return false;
}

// Codes are held as ten times the G number, so 920 is G92 and 921 is G92.1. Both check_g_codes and
// convert_modal_0 fall back on this test for a group 0 code they have no case for.
bool IsG92Series(int code)
{
    return code == 520 || code == 920 || code == 921 || code == 922 || code == 923;
}

}  // namespace

// I and J count as axis values (a lone I or J repeats the modal motion); K and R do not.
bool MillInterpreter::has_axis_words(const GCodeBlock& block) const
{
    return HasAny(block, {F::X, F::Y, F::Z, F::A, F::B, F::C, F::U, F::V, F::W, F::I, F::J});
}

// Lists the codes that claim the block's axis words for themselves, so that enhance_block does not
// turn those words into a move. G92.1 to G92.3 are left out: "G92.1 X1" still gets the modal
// motion.
bool MillInterpreter::uses_axis_values(const GCodeBlock& block)
{
    const int group0 = block.g_modes[0];
    return group0 == 100 || group0 == 280 || group0 == 300 || group0 == 520 || group0 == 920 ||
           block.g_modes[11] == 510 || block.g_modes[16] == 680;
}

// Settles what the axis words of the block belong to. The first match wins: a motion code, a cycle
// code, a modal macro code, a code that takes axis values, and last the modal motion. At most one
// of motion_to_be, cycle_to_be and macro_to_be is set here.
int MillInterpreter::enhance_block(GCodeBlock& block, MachineState& state)
{
    const bool axis_values = has_axis_words(block);
    const bool takes_axis_values = uses_axis_values(block);
    const int group0 = block.g_modes[0];
    if (block.g_modes[1] != -1) {
        // G28 and G30 may share a block with a motion code, because convert_modal_0 clears
        // motion_to_be once they have run. Another axis-taking code is refused beside a motion
        // code even when the block has no axis words.
        INTERP_CHECK(group0 != 280 && group0 != 300 && takes_axis_values,
                     kErrorCannotUseTwoGCodesThatBothUseAxisValues);
        block.motion_to_be = block.g_modes[1];
    } else if (const int cycle = block.g_modes[9]; cycle != -1) {
        // With G80, axis words need a code that takes them, since no motion is chosen in this
        // branch.
        if (cycle == 800 && axis_values) INTERP_CHECK(!takes_axis_values, kErrorCannotUseAxisValuesWithG80);
        if (cycle == 800 && !axis_values) INTERP_CHECK(group0 == 920, kErrorAllAxesMissingWithG92);
        block.cycle_to_be = cycle;
    } else if (block.g_modes[12] != -1) {
        block.macro_to_be = block.g_modes[12];
    } else if (takes_axis_values) {
        INTERP_CHECK(!axis_values && group0 == 920, kErrorAllAxesMissingWithG92);
    } else if (axis_values) {
        // Only a block with axis words and nothing to claim them repeats the modal motion. A
        // stored -1 means no motion is modal, and the default motion stands in.
        const int modal = TruncateClamped(state.parameters[4001]);
        block.motion_to_be = modal == -1 ? state.default_motion : modal;
    }
    return 0;
}

int MillInterpreter::check_items(GCodeBlock& block, MachineState& state)
{
    INTERP_PASS(check_g_codes(block, state));
    INTERP_PASS(check_m_codes(block, state));
    INTERP_PASS(check_other_codes(block, state));
    return 0;
}

int MillInterpreter::check_g_codes(GCodeBlock& block, MachineState& state)
{
    const int code = block.g_modes[0];
    // A G51 in the block itself counts as well as an active one, because convert_modal_groups
    // carries out scaling before group 0.
    const bool scaling = block.g_modes[11] == 510 || state.parameters[4011] == 510;
    switch (code) {
    case -1:
        return 0;
    case 40:
        INTERP_CHECK(!block.Has(F::P), kErrorDwellTimeMissingWithG4);
        // The lower limit is exclusive: P0.001 is refused, P0.002 passes it.
        INTERP_CHECK(block.p_number <= kTrajectoryPeriod || block.p_number > Canon::kMaxDwellSeconds,
                     kErrorParameterNumberOutOfRange);
        return 0;
    case 100: {
        INTERP_CHECK(block.l_number != 1 && block.l_number != 2 && block.l_number != 20,
                     kErrorLineWithG10DoesNotHaveL2);
        // A negative P would truncate to P0.
        INTERP_CHECK(block.Has(F::P) && block.p_number < 0, kErrorPValueOutOfRangeWithG10L2);
        INTERP_START(g10_p_error(block, 0));
        return 0;
    }
    case 280: case 300:
        INTERP_CHECK(scaling, kErrorScaleActiveDuringG28G30);
        return 0;
    case 530: {
        const int motion = block.motion_to_be;
        // G53 goes only with G0, G1 or the codes 310 to 313. Another motion, such as a modal G2,
        // is replaced by the default motion.
        if (motion != 0 && motion != 10 && (motion < 310 || motion > 313)) block.motion_to_be = state.default_motion;
        // The block's own distance code outranks the modal one: G90 in the block permits G53 while
        // G91 is modal, and G91 in the block refuses it at once.
        INTERP_CHECK(block.g_modes[3] == 910 || (block.g_modes[3] != 900 && state.parameters[4003] == 910),
                     kErrorCannotUseG53Incremental);
        return 0;
    }
    case 600:
        INTERP_CHECK(block.g_modes[1] == 20 || block.g_modes[1] == 30, kErrorUnidirectionalApprochInG2G3Error);
        return 0;
    case 650:
        INTERP_CHECK(!block.Has(F::P), kErrorPWordMissingWithG65OrM98);
        return 0;
    default:
        INTERP_CHECK(!IsG92Series(code), kErrorBugBadGCodeModalGroup0);
        INTERP_CHECK(scaling, kErrorScaleActiveDuringG92G52);
        return 0;
    }
}

// Accepts a P within about 0.0001 of a whole number. 1.99995 becomes 2.00005 and counts as 2;
// 2.00015 becomes 2.00025, whose fraction exceeds 0.0002, and is refused. The negated range test
// also turns away NaN and infinity.
int MillInterpreter::g10_p_error(const GCodeBlock& block, int lowest)
{
    const double p = block.p_number + 0.0001;
    const double whole = std::trunc(p);
    if (p - whole > 0.0002) return kErrorPValueNotAnIntegerWithG10L2;
    if (!(whole >= lowest && whole <= kMaxG10P)) return kErrorPValueOutOfRangeWithG10L2;
    return 0;
}

int MillInterpreter::check_m_codes(GCodeBlock& block, MachineState&)
{
    INTERP_CHECK(block.m_count > 4, kErrorTooManyMCodesOnLine);
    return 0;
}

int MillInterpreter::check_other_codes(GCodeBlock&, MachineState&)
{
    return 0;
}

int MillInterpreter::execute_block(GCodeBlock& block, MachineState& state)
{
    // -1 stands for a block without S. The speed goes into the state before the feed or spindle
    // mode is converted, because those calls are not given the block.
    const double speed = block.Has(F::S) ? block.s_number : -1.0;
    if (block.comment[0] != '\0' && block.m_modes[4] != 98) INTERP_PASS(convert_comment(block.comment.data()));
    // A G66 block ends here: its F, S, T, M and other G words are not carried out.
    if (block.g_modes[12] == 660) {
        INTERP_PASS(convert_modal_macro(660, block, state));
        return 0;
    }
    if (block.g_modes[5] != -1) {
        state.programmed_speed = speed;
        INTERP_PASS(convert_feed_mode(block.g_modes[5], state));
    }
    if (block.g_modes[13] != -1) state.programmed_speed = speed;
    if (block.Has(F::F) && state.parameters[4005] != 930) INTERP_PASS(convert_feed_rate(block, state));
    // S is normally set before the motion. With G97 it waits until convert_g has changed the
    // spindle mode, and so also follows the block's motion.
    if (block.Has(F::S) && block.g_modes[13] != 970) INTERP_PASS(convert_speed(block, state));
    if (block.Has(F::T)) INTERP_PASS(convert_tool_select(block, state));
    if (block.Has(F::D)) INTERP_PASS(convert_tool_D_select(block, state));
    if (!g66_active || modal_macro_calling) INTERP_PASS(convert_m(block, state));
    INTERP_PASS(convert_g(block, state));
    if (block.Has(F::S) && block.g_modes[13] == 970) INTERP_PASS(convert_speed(block, state));

    // The flags are read again after convert_g, which may have changed them through G66.1 or G67.
    // Coolant off and the stop codes thus come after the block's motion.
    if ((!g66_active && !g661_active) || modal_macro_calling) {
        if (block.m_modes[8] == 9) {
            canon->MistOff();
            canon->FloodOff();
            state.mist_on = state.flood_on = false;
        }
        if (block.m_modes[4] != -1) INTERP_PASS(convert_stop(block, state));
    } else if (g66_active && HasAny(block, {F::X, F::Y, F::Z, F::A, F::B, F::C, F::U, F::V, F::W})) {
        // The call repeats the macro its L times.
        INTERP_PASS(convert_modal_macro(660, block, state));
    }
    // A pending probe is reported as a nonzero status although no step failed.
    return state.probe_pending ? kProbePending : 0;
}

int MillInterpreter::convert_g(GCodeBlock& block, MachineState& state)
{
    INTERP_PASS(convert_modal_groups(block, state));
    INTERP_PASS(convert_g_motion(block, state));
    return 0;
}

int MillInterpreter::convert_g_motion(GCodeBlock& block, MachineState& state)
{
    const auto& g = block.g_modes;
    // G80.1 and G80.2 end a cycle like G80: only another cycle code makes one active.
    const int modal_cycle = TruncateClamped(state.parameters[4009]);
    const bool cycle_active = modal_cycle != 800 && modal_cycle != 801 && modal_cycle != 802;
    // A cycle code in the block comes before a modal cycle, and both come before motion_to_be.
    // While a cycle is modal, a block with bare axis words therefore goes to convert_cycle, though
    // enhance_block gave it a motion. The last argument tells a newly programmed cycle (1) from a
    // repeated one (0).
    if (g[9] != -1) {
        INTERP_PASS(convert_cycle(g[9], block, state, 1));
    } else if (cycle_active) {
        INTERP_PASS(convert_cycle(modal_cycle, block, state, 0));
        canon->CycleCancel();
    } else if (g[12] == 661 || (g661_active && !modal_macro_calling)) {
        INTERP_PASS(convert_modal_macro(661, block, state));
    } else if (block.motion_to_be != -1) {
        INTERP_PASS(convert_motion(block.motion_to_be, block, state));
    }
    return 0;
}

// The steps' errors pass on as they are: the caller, convert_g, adds its name to the trace.
#define MODAL_STEP(call)                                     \
    do {                                                     \
        if (const int status_ = (call); status_ != 0) return status_; \
    } while (0)

// The order is fixed whatever the order of words in the block. Plane and units precede
// compensation and offsets, and group 0 comes last, after the distance mode and scaling. The first
// failing step ends the run, and the steps before it stay in effect.
int MillInterpreter::convert_modal_groups(GCodeBlock& block, MachineState& state)
{
    const auto& g = block.g_modes;
    if (g[12] == 670) MODAL_STEP(convert_modal_macro(670, block, state));
    if (g[0] == 40) MODAL_STEP(convert_dwell(block.p_number));
    if (g[17] != -1) MODAL_STEP(convert_polar(g[17], block, state));
    if (g[13] != -1) MODAL_STEP(convert_spindle_mode(g[13], state));
    if (g[18] != -1) MODAL_STEP(convert_comp_mode(g[18], state));
    if (g[2] != -1) MODAL_STEP(convert_set_plane(g[2], state));
    if (g[6] != -1) MODAL_STEP(convert_length_units(g[6], state));
    if (g[7] != -1) MODAL_STEP(convert_cutter_compensation(g[7], block, state));
    if (g[8] != -1) MODAL_STEP(convert_tool_length_offset(g[8], block, state));
    // -1 tells the call that the block has no P.
    if (g[14] != -1) MODAL_STEP(convert_coordinate_system(g[14], state, block.Has(F::P) ? block.p_number : -1.0));
    if (g[16] != -1) MODAL_STEP(convert_coordinate_rotation(g[16], block, state));
    if (g[15] != -1) MODAL_STEP(convert_control_mode(g[15], state));
    if (g[3] != -1) MODAL_STEP(convert_distance_mode(g[3], state));
    if (g[11] != -1) MODAL_STEP(convert_scale(g[11], block, state));
    if (g[10] != -1) MODAL_STEP(convert_retract_mode(g[10], block, state));
    if (g[4] != -1) MODAL_STEP(convert_arc_mode(g[4], state));
    if (g[0] != -1) MODAL_STEP(convert_modal_0(g[0], block, state));
    return 0;
}
#undef MODAL_STEP

int MillInterpreter::convert_modal_0(int code, GCodeBlock& block, MachineState& state)
{
    switch (code) {
    case 100:
        INTERP_PASS(convert_g10_data(block, state));
        return 0;
    // G4 has already dwelt in convert_modal_groups; G53 and G60 need no step of their own here.
    case 40: case 530: case 600:
        return 0;
    case 280: case 300:
        INTERP_PASS(convert_home(code, block, state));
        // Without this, convert_g_motion would go on to move to the same axis words.
        block.motion_to_be = -1;
        return 0;
    case 650: {
        INTERP_PASS(check_repeat_word(block));
        // An L of -1 means none was given, so the macro runs once.
        const int repeat = block.l_number == -1 ? 1 : block.l_number;
        int number = 0, label = 0;
        INTERP_INT(block.p_number, number, kErrorSubroutineFileNotFound);
        INTERP_INT(block.q_number, label, kErrorIntegerOutOfRange);
        INTERP_PASS(check_call_depth());
        set_macro_arg(10, 650);
        set_macro_arg(16, block.p_number);
        if (block.line_number != -1) set_macro_arg(14, block.line_number);
        canon->CallSub(number, repeat, label, macro_args.data(), macro_arg_given.data());
        // P named the macro and is used up. Clearing both value and flag keeps the later steps of
        // this block from reading it as their own P.
        block.p_number = -1.0;
        block.Put(F::P, false);
        return 0;
    }
    default:
        INTERP_CHECK(!IsG92Series(code), kErrorBugCodeNotG4G10G28G30G53OrG92Series);
        INTERP_PASS(convert_axis_offsets(code, block, state));
        return 0;
    }
}
