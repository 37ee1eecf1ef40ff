// The lathe's turret tool word and tool offsets, the motion dispatch, the end points with the
// incremental U, V and W words, the arc centres with the tool's X direction, and the emitters
// that make the first feed after a rapid wait for the spindle.
#include "core/interp/lathe/LatheInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <algorithm>
#include <cmath>

namespace {

using F = GCodeBlock::Flag;

// Tool values (see get_tool_value).
constexpr int kXOffset = 0, kXWear = 1, kYOffset = 2, kYWear = 3, kZOffset = 4, kZWear = 5, kXDirection = 9;
// A turret word is tool × 100 + offset number; tools run to 99.
constexpr double kTurretTools = 100;

// What the spindle-wait marker of the machine state says happened last.
constexpr double kRapidLast = 0.0;
// The wait is queued only while the marker equals this value; the three others merely record that
// it has been done. The turning cycles in turn_move write 0.0 and 10.0 directly, so these numbers
// must stay in step with them.
constexpr double kWaitedForFeed = 10.0;
constexpr double kWaitedForArc = 20.0;
constexpr double kWaitedForTurns = 30.0;

bool HasAny(const GCodeBlock& block, std::initializer_list<F> flags)
{
    return std::any_of(flags.begin(), flags.end(), [&](F flag) { return block.Has(flag); });
}

// The canned-cycle codes of the lathe's motion group that run through convert_cycle.
bool IsCycleCode(int code)
{
    switch (code) {
    case 731: case 811: case 821: case 830: case 831: case 840: case 841: case 842: case 843: case 850: case 851:
    case 861: case 870: case 871: case 881: case 890: case 891:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Reduces tool value 9 to a sign, so 0 counts as the normal direction and -3 gives -1. Callers
// multiply X words and arc offsets by it.
double LatheInterpreter::x_direction()
{
    double value = 0.0;
    get_tool_value(kXDirection, TruncateClamped(P(2032)), value);
    return value < 0 ? -1.0 : 1.0;
}

// Loads the offsets of number #2032 into #2033 (X), #2036 (Y) and #2035 (Z), which find_ends adds
// to absolute words. Number 0 cancels the offsets; a negative number falls back on #2029.
int LatheInterpreter::convert_lathe_tool_offset(MachineState& state)
{
    int tool = TruncateClamped(P(2032));
    if (tool == 0) {
        INTERP_PASS(cancel_tool_offsets());
        P(4008) = 0;
        return 0;
    }
    if (tool < 0) tool = TruncateClamped(P(2029));
    double value[10] = {};
    for (int index = 0; index < 10; ++index) get_tool_value(index, tool, value[index]);
    // Only the wear is mirrored and halved; the X offset itself goes in as stored. With offset 5,
    // wear 0.2, direction -1 and diameter mode on, the wear becomes -0.1 and #2033 gets 4.9.
    double wear = value[kXWear];
    if (value[kXDirection] == -1) wear = -wear;
    if (state.diameter_mode) wear *= 0.5;  // the wear is measured on the diameter
    P(2033) = value[kXOffset] + wear;
    P(2036) = value[kYOffset] + value[kYWear];
    P(2035) = value[kZOffset] + value[kZWear];
    INTERP_PASS(write_parameter(2032, tool));
    P(4008) = 0;
    P(2032) = tool;
    // comp_tip_offset looks up the tip orientation under this number, so it must be the one the
    // offsets above were read from.
    state.tip_tool = tool;
    return 0;
}

// Splits the word by truncation: T1203 gives tool 12 and offset 3, and T0100 gives offset 0, which
// cancels the offsets. #2032 has to be set before convert_lathe_tool_offset, which takes its
// number from there.
int LatheInterpreter::convert_tool_select(GCodeBlock& block, MachineState& state)
{
    if (block.motion_to_be == 760) return 0;  // the T of G76 is no turret word
    const double word = block.t_number;
    // Written as a negated "less than" so that a NaN is refused along with 10000 and above, before
    // the conversions to int.
    INTERP_CHECK(!(word < kTurretTools * kTurretTools), kErrorSelectedToolSlotNumberTooLarge);
    const int tool = int(word / kTurretTools);
    const int offset = int(word - tool * kTurretTools);
    P(2031) = tool;
    P(2032) = offset;
    canon->SelectTool(tool);
    INTERP_PASS(convert_tool_change(block, state));
    INTERP_PASS(convert_lathe_tool_offset(state));
    return 0;
}

// #4001 still holds the motion code of the earlier block here. Consecutive G92 or G90.2 blocks
// therefore share their remembered targets and taper, while a different motion code clears them
// before it runs.
int LatheInterpreter::convert_motion(int code, GCodeBlock& block, MachineState& state)
{
    const int active = TruncateClamped(P(4001));
    if (active == 920 && code != 920) g92_last.Clear();
    if (active == 902 && code != 902) g90_2_last.Clear();
    if (IsCycleCode(code)) {
        INTERP_PASS(convert_cycle(code, block, state, 1));
        canon->CycleCancel();
        return 0;
    }
    switch (code) {
    case 0: case 10: case 20: case 30: case 60: case 120: case 130: case 310: case 311: case 312: case 313:
    case 320:
        INTERP_PASS(MillInterpreter::convert_motion(code, block, state));
        return 0;
    case 670: case 801:
        return 0;
    case 760:
        INTERP_PASS(convert_cycle_g76(block, state));
        canon->CycleCancel();
        return 0;
    // Forgetting dwell and peck makes the next turning cycle without P or Q start from 0. Clearing
    // cycle_flag takes turn_cycle_tap back from the rigid tap to ordinary tapping moves. Code 802
    // below does only the latter and keeps the motion code, dwell and peck.
    case 800:
        canon->CycleCancel();
        P(4001) = state.default_motion;
        cycle_flag = false;
        state.cycle_dwell = state.cycle_peck = kUnset;
        return 0;
    case 802:
        canon->CycleCancel();
        cycle_flag = false;
        return 0;
    case 902:
        INTERP_PASS(convert_cycle_g90_2(block, state));
        P(4001) = 902;
        return 0;
    case 920:
        INTERP_PASS(convert_cycle_g92(block, state));
        P(4001) = 920;
        return 0;
    default:  // G38.2, G73, G77, G78, G83.2 and G88 are in the table but have no step
        INTERP_ERROR(kErrorBugUnknownMotionCode);
    }
}

// Absolute words get the work, tool and further offsets added; incremental words are added to the
// previous point, which already contains them. An axis without a word stays where it is, except in
// polar mode.
int LatheInterpreter::find_ends(GCodeBlock& block, MachineState& state, double& x, double& y, double& z, double& a,
                                double& b, double& c)
{
    const bool comp = compensation_on();
    // Under compensation #5157 to #5159 hold the programmed point and #5021 on the tool's offset
    // position. comp_on unsets the former, so the first compensated move still starts from the
    // tool position.
    const int point = comp && P(5157) != kUnset ? 5157 : 5021;
    if (block.g_modes[0] == 530) {
        // Machine coordinates: the X word is a radius whatever the mode.
        const double x_word = state.diameter_mode ? block.x_number * 2.0 : block.x_number;
        // No offset, tool direction or incremental word enters in this mode.
        x = block.Has(F::X) ? to_default_units(x_word) : P(5021);
        y = block.Has(F::Y) ? to_default_units(block.y_number) : P(5022);
        z = block.Has(F::Z) ? to_default_units(block.z_number) : P(5023);
        a = block.Has(F::A) ? block.a_number : P(5024);
        b = block.Has(F::B) ? block.b_number : P(5025);
        c = block.Has(F::C) ? block.c_number : P(5026);
        return 0;
    }
    // The first block after compensation that names X or Y goes on from the programmed end
    // of the last compensated move, not from the tool's offset position.
    auto& exit = pending_comp_point;
    // Compensation is off here, so point is 5021 and the values put into #5021 and #5022 are what
    // the missing words pick up below. The point is used once; a block with only Z leaves it
    // pending.
    if (!comp && exit[0] != kUnset && HasAny(block, {F::X, F::Y})) {
        if (!block.Has(F::X)) P(5021) = exit[0];
        if (!block.Has(F::Y)) P(5022) = exit[1];
        exit.fill(kUnset);
    }
    const double dir = x_direction();
    if (block.Has(F::X))
        x = to_default_units(block.x_number * dir) + P(5201) + P(2033) + P(4140) + P(5030) + P(5110) +
            state.nose_comp_x;
    else if (block.Has(F::U)) x = to_default_units(block.u_number * dir) + P(point);
    else x = P(point);
    y = block.Has(F::Y) ? to_default_units(block.y_number) + P(5202) + P(2036) + P(4141) + P(5031) + P(5111)
                        : P(point + 1);
    // V and W are tested after Y and Z and win when both are given, whereas X wins over U.
    if (block.Has(F::V)) y = to_default_units(block.v_number) + P(point + 1);
    z = block.Has(F::Z) ? to_default_units(block.z_number) + P(5203) + P(2035) + P(4142) + P(5032) + P(5112) +
                              state.nose_comp_z
                        : P(point + 2);
    if (block.Has(F::W)) z = to_default_units(block.w_number) + P(point + 2);
    // Rotary words are added without unit conversion.
    const double rotary_word[3] = {block.a_number, block.b_number, block.c_number};
    const F rotary_flag[3] = {F::A, F::B, F::C};
    double* rotary_out[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
        *rotary_out[i] = block.Has(rotary_flag[i])
                             ? rotary_word[i] + P(4143 + i) + P(5113 + i) + P(5204 + i) + P(5033 + i)
                             : P(5024 + i);
    // In polar mode X is the radius and Y the angle. A missing one repeats the last word given,
    // not the current position.
    if (P(4017) == 160) {
        if (block.Has(F::X)) state.polar_radius = block.x_number;
        else x = state.polar_radius;
        if (block.Has(F::Y)) state.polar_angle = block.y_number;
        else y = state.polar_angle;
    }
    return 0;
}

// Feed per revolution (950) needs a turning spindle, so with a fixed spindle speed (970) an S of 0
// in #2132 is an error. Other feed modes keep the mill's check.
int LatheInterpreter::feed_error(const GCodeBlock& block, bool arc) const
{
    const ParameterBlock& p = machine_state->parameters;
    // Under constant surface speed the spindle speed follows the diameter: no check.
    if (p[4005] == 950) return p[4013] == 970 && p[2132] == 0 ? kErrorNoSpindleSpeedSetInG95Mode : 0;
    return MillInterpreter::feed_error(block, arc);
}

int LatheInterpreter::arc_data_ijk(int code, double current1, double current2, double end1, double end2,
                                   double offset1, double offset2, double& centre1, double& centre2, int& turn,
                                   double tolerance)
{
    // The offset along X follows the tool's X direction.
    const int plane = TruncateClamped(P(4002));
    // find_ends mirrors the X word by the same sign, so the centre stays on the side of the end
    // point: an offset of 5 becomes -5 for a reversed tool.
    if (plane == 170 || plane == 180) offset1 *= x_direction();
    INTERP_PASS(MillInterpreter::arc_data_ijk(code, current1, current2, end1, end2, offset1, offset2, centre1, centre2,
                                              turn, tolerance));
    return 0;
}

int LatheInterpreter::arc_data_r(int code, double current1, double current2, double end1, double end2, double radius,
                                 double& centre1, double& centre2, int& turn)
{
    // With X reversed the arc turns the other way; the radius is taken as programmed.
    if (x_direction() < 0) code = code == 20 ? 30 : 20;
    const auto& axes = plane_axes(TruncateClamped(P(4002)));
    // The scale's sign is dropped so that a mirrored axis does not change the sign of R. A scale
    // of 2 passes a radius of 10 on as 5; the scale must not be zero.
    const double scale = std::fabs(machine_state->axis_scale[std::size_t(axes.first)]);
    INTERP_PASS(MillInterpreter::arc_data_r(code, current1, current2, end1, end2, radius / scale, centre1, centre2,
                                            turn));
    return 0;
}

// Leaves the marker alone: the caller has to move it off kRapidLast afterwards, or the next feed
// would wait again.
int LatheInterpreter::spindle_wait_before_feed()
{
    canon->Sync();
    canon->QueueSpindleWait();
    return 0;
}

int LatheInterpreter::emit_straight(GCodeBlock& block, MachineState& state, bool rapid, double x, double y, double z,
                                    double& a, double b, double c, int kind)
{
    const int group0 = block.g_modes[0];
    // Rotation applies in the XY plane only, and not to blocks with code 100 or 530 in group 0 or
    // any code in group 16. The coordinates are copies, so the caller's end point stays unrotated.
    const bool rotate = P(2137) != 0 && group0 != 100 && group0 != 530 && block.g_modes[16] == -1 && P(4002) == 170;
    // A scan queues no wait and leaves the marker as the real run set it.
    if (!canon->IsScanMode()) {
        if (rapid) {
            state.spindle_wait_marker = kRapidLast;
        } else {
            // In the sequence rapid, feed, feed, rapid, feed, the first and the last feed wait.
            if (state.spindle_wait_marker == kRapidLast) spindle_wait_before_feed();
            state.spindle_wait_marker = kWaitedForFeed;
        }
    }
    if (rotate && !scan_mode()) rotate_xy(x, y);
    queue_straight(rapid, x, y, z, a, b, c, TruncateClamped(P(4014)), TruncateClamped(P(2032)), kind);
    return 0;
}

int LatheInterpreter::emit_cycle_move(bool rapid, double x, double y, double z, double& a, double b, double c,
                                      int kind)
{
    MachineState& state = *machine_state;
    const bool scan = canon->IsScanMode();
    if (!scan && !rapid) {
        // The wait must be queued ahead of the move it holds back, so this comes before the mill's
        // emitter.
        if (state.spindle_wait_marker == kRapidLast) spindle_wait_before_feed();
        state.spindle_wait_marker = kWaitedForFeed;
    }
    MillInterpreter::emit_cycle_move(rapid, x, y, z, a, b, c, kind);
    if (!scan && rapid) state.spindle_wait_marker = kRapidLast;
    return 0;
}

int LatheInterpreter::emit_arc(GCodeBlock& block, MachineState& state, double end1, double end2, double end3,
                               double centre1, double centre2, double& a, double b, double c, int turn)
{
    // An arc following a feed neither waits nor changes the marker. After a rapid, a turn of 0 or
    // less records 20 and a turn of 1 or more records 30.
    if (!canon->IsScanMode() && state.spindle_wait_marker == kRapidLast) {
        spindle_wait_before_feed();
        state.spindle_wait_marker = turn < 1 ? kWaitedForArc : kWaitedForTurns;
    }
    INTERP_PASS(MillInterpreter::emit_arc(block, state, end1, end2, end3, centre1, centre2, a, b, c, turn));
    return 0;
}
