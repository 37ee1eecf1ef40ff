// The mill's slots: initial modal state, tools and fixtures, current position and offsets,
// active-code snapshots and the probe pickup.
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <algorithm>

namespace {

// Value 3 of tool 2 is #7794, and the first value of tool 1 is #7781.
constexpr int kToolBase = 7771;  // value i of tool t is #(7771 + 10t + i)

// The parameter of tool value `index` of `tool`, or -1 when the tool is not 1 to `count` or
// the index would address past the parameter array. An index outside 0 to 9 reaches the
// values of a neighbouring tool, as stored programs may expect.
int ToolParameter(int index, int tool, int count)
{
    // Only the tool number and the final address are checked, not the index: index 10 of tool 1
    // gives #7791, which is value 0 of tool 2.
    if (tool < 1 || tool > count || tool > MachineState::kMaxToolNumber) return -1;
    const long number = long(kToolBase) + 10L * tool + index;
    return number >= 0 && number < MachineState::kParameterCount ? int(number) : -1;
}

}  // namespace

// Puts the state back to its starting values. The modes are set before the active-code snapshots
// are taken from them, and the work offsets of fixture 1 are loaded after the other offsets have
// been cleared.
int MillInterpreter::init_modal_state(int units_code, double feed_rate, int rollover_a, int rollover_b,
                                      int rollover_c)
{
    MachineState& state = *machine_state;
    // Only the lowest bit counts, so 3 switches rollover on and 2 does not.
    state.rollover_a = (rollover_a & 1) != 0;
    state.rollover_b = (rollover_b & 1) != 0;
    state.rollover_c = (rollover_c & 1) != 0;
    canon->Init();
    state.tip_tool = 0.0;

    // Most values are ten times a G number: 900 is G90, 170 is G17. #4014 instead counts work
    // offsets from 1 for G54. #3005 takes the units code as passed, while #4006 falls back to 210
    // for anything but 200.
    const std::pair<int, double> modes[] = {
        {4001, 10},  {3005, units_code}, {4006, units_code == 200 ? 200 : 210}, {4014, 1},  {4004, 911},
        {4003, 900}, {4002, 170},        {4005, 940},                           {4015, 610}, {4009, 800},
        {4012, 670}, {4017, 150},        {2137, 0},                             {4013, 970}, {4011, 500},
        {4008, 490}, {4007, 400},        {4010, 990},
    };
    for (const auto& [number, value] : modes) P(number) = value;

    // The single-precision constant is widened, so the stored value differs slightly from a double
    // 0.01.
    state.cycle_peck = double(0.01f);
    // Clearing these flags makes the first cycle give its own cycle-axis word and R instead of
    // repeating values from before.
    state.cycle_normal_given = state.cycle_retract_given = false;
    state.peck_retract = double(0.025f);
    state.comp_used = false;
    state.default_motion = 10;
    state.axis_scale.fill(1.0);
    state.mirror_x = state.mirror_y = state.mirror_z = false;
    state.mirror_a = state.mirror_b = state.mirror_c = false;

    canon->InitMode(2);
    // Clears the low eight word flags and leaves the higher ones as they are.
    state.block.word_flags &= ~std::uint32_t(0xFF);
    // Bit 1 of #3004, the value 2, disables the feed override when set.
    state.feed_override_enabled = (TruncateClamped(P(3004)) & 2) == 0;

    P(2134) = feed_rate;
    P(2032) = 0;
    state.line_text.fill('\0');
    state.line_length = 0;
    P(2130) = 0;
    state.probe_pending = false;
    for (int n = 5157; n <= 5159; ++n) P(n) = kUnset;
    state.sequence_number = 0;
    state.speed_feed_mode = 2;
    state.spindle_override_enabled = true;
    state.error_stack_count = 0;
    state.error_stack[0][0] = '\0';
    P(2028) = 0;

    // Without a block, the entries that would come from its G and M words are stored as 0 or -1.
    store_active_g_codes(nullptr, state);
    store_active_m_codes(nullptr, state);
    store_active_settings(state);
    reset_comp_state();

    for (int axis = 0; axis < 6; ++axis) {
        P(5030 + axis) = 0;
        P(5201 + axis) = 0;
        P(5110 + axis) = 0;
    }
    // Together with the loop above this clears every term of get_current_offsets except the work
    // offsets, which the next call replaces.
    P(2033) = P(2036) = P(2035) = 0;
    load_work_offsets(1);
    state.block_delete = false;
    return 0;
}

// Besides turning compensation off in #4007, this restores the full tool count and zeroes the
// current machine position #5021 to #5026.
void MillInterpreter::reset_comp_state()
{
    machine_state->tool_count = MachineState::kMaxToolNumber;
    P(4007) = 400;
    for (int n = 5021; n <= 5026; ++n) P(n) = 0;
}

// A fixture number out of range loads zeros, because get_fixture_value clears the value before it
// checks the number.
int MillInterpreter::load_work_offsets(int fixture)
{
    for (int axis = 0; axis < 6; ++axis) {
        double value = 0.0;
        get_fixture_value(axis, fixture, value);
        P(4140 + axis) = value;
    }
    return 0;
}

// Both parameters must change together: the cycles read their units from #3005 for the mill's
// pecks and from #4006 for the lathe's.
int MillInterpreter::set_length_units(int code)
{
    INTERP_CHECK(code != 200 && code != 210, kErrorUnknownOperation);
    P(4006) = code;
    P(3005) = code;
    return 0;
}

int MillInterpreter::get_tool_description(int tool, wxString& text)
{
    const MachineState& state = *machine_state;
    if (tool < 1 || tool > state.tool_count) {
        text.clear();
        return -2;
    }
    text = state.ToolDescription(tool);
    return 0;
}

int MillInterpreter::set_tool_description(int tool, const wxString& text)
{
    if (tool < 1 || tool > machine_state->tool_count) return -2;
    return machine_state->SetToolDescription(tool, text) ? 0 : -2;
}

// On failure the value is set to 0 as well, so a caller that ignores the -2 does not read a stale
// number.
int MillInterpreter::get_tool_value(int index, int tool, double& value)
{
    const int number = ToolParameter(index, tool, machine_state->tool_count);
    value = number < 0 ? 0.0 : P(number);
    return number < 0 ? -2 : 0;
}

int MillInterpreter::set_tool_value(int index, int tool, double value)
{
    const int number = ToolParameter(index, tool, machine_state->tool_count);
    if (number < 0) return -2;
    P(number) = value;
    return 0;
}

// Fixtures count from 1 here and from 0 in the table. Any failed read comes back as -2, whereas
// set_fixture_value passes the table's own result on.
int MillInterpreter::get_fixture_value(int axis, int fixture, double& value)
{
    value = 0.0;
    if (fixture < 1 || fixture > kMaxFixture) return -2;
    return FixtureTable::ReadOffset(machine_state, fixture - 1, axis, &value) == 0 ? 0 : -2;
}

int MillInterpreter::set_fixture_value(int axis, int fixture, double value)
{
    if (fixture < 1 || fixture > kMaxFixture) return -2;
    return FixtureTable::WriteOffset(machine_state, fixture - 1, axis, value);
}

// The arguments are program positions: with X at 1 and an X offset of 2, #5001 becomes 1 and #5041
// becomes 3. The position in #5021 to #5026 is not touched.
int MillInterpreter::set_current_position(double x, double y, double z, double a, double b, double c)
{
    const double position[6] = {x, y, z, a, b, c};
    double offsets[6];
    get_current_offsets(offsets[0], offsets[1], offsets[2], offsets[3], offsets[4], offsets[5]);
    // Twice a move: #5001 to #5006 and #5041 to #5046 are held side by side.
    double* const end = machine_state->parameters.HeldRun<5001, 6>();
    double* const machine = machine_state->parameters.HeldRun<5041, 6>();
    for (int axis = 0; axis < 6; ++axis) {
        end[axis] = position[axis];
        machine[axis] = position[axis] + offsets[axis];
    }
    return 0;
}

namespace {
// The work, axis, shift and common offsets of one axis, summed in that order.
template <int Axis>
double AxisOffset(const ParameterBlock& p)
{
    // Keep the order of the terms: another order can change the last bit of the sum, and the
    // cycles compare positions derived from these offsets exactly.
    return p.Held<4140 + Axis>() + p.Held<5030 + Axis>() + p.Held<5110 + Axis>() + p.Held<5201 + Axis>();
}
}  // namespace

int MillInterpreter::get_current_offsets(double& x, double& y, double& z, double& a, double& b, double& c)
{
    // Read several times a line: the parameters are all held, found without a lookup.
    const ParameterBlock& p = machine_state->parameters;
    // The linear axes also carry the active tool offsets (#2033, #2036, #2035); the rotary
    // axes add 0.0 in their place, so a sum of -0.0 still comes out as 0.0.
    x = AxisOffset<0>(p) + p.Held<2033>();
    y = AxisOffset<1>(p) + p.Held<2036>();
    z = AxisOffset<2>(p) + p.Held<2035>();
    a = AxisOffset<3>(p) + 0.0;
    b = AxisOffset<4>(p) + 0.0;
    c = AxisOffset<5>(p) + 0.0;
    return 0;
}

// The third entry is the axis normal to the plane. For 180 the first two are X then Z, unlike the
// Z, X order that MillCycle uses, so the two tables cannot be exchanged. Any code other than 180
// or 190 gives the XY plane.
PlaneAxes plane_axes(int plane)
{
    if (plane == 180) return {0, 2, 1};
    if (plane == 190) return {1, 2, 0};
    return {0, 1, 2};
}

// Follows the order of plane_axes: X and Y for 170, X and Z for 180, Y and Z for 190.
void MillInterpreter::plane_offsets(double& first, double& second)
{
    double o[6];
    get_current_offsets(o[0], o[1], o[2], o[3], o[4], o[5]);
    const int plane = TruncateClamped(P(4002));
    first = plane == 190 ? o[1] : o[0];
    second = plane == 170 ? o[1] : o[2];
}

// Codes are stored as whole G numbers, so the division drops a decimal: 843 is reported as 84.
int MillInterpreter::store_active_g_codes(const GCodeBlock* block, MachineState& state)
{
    auto& codes = state.active_g_codes;
    const ParameterBlock& p = state.parameters;
    const int group0 = block != nullptr ? block->g_modes[0] : -1;
    codes[0] = group0 < 0 ? 0 : group0 / 10;
    for (int group = 1; group <= 13; ++group) codes[std::size_t(group)] = int(p[4000 + group]) / 10;
    const int system = TruncateClamped(p[4014]);
    // Systems 1 to 6 become 54 to 59. From 7 up the number is divided by ten first, so 61 gives
    // 59.
    codes[14] = system < 7 ? system + 53 : system / 10 + 53;
    codes[15] = TruncateClamped(p[4015]) / 10;
    codes[16] = p[2137] == 0 ? 69 : 68;
    for (int group = 17; group <= 25; ++group) codes[std::size_t(group)] = int(p[4000 + group]) / 10;
    return 0;
}

int MillInterpreter::store_active_m_codes(const GCodeBlock* block, MachineState& state)
{
    auto& codes = state.active_m_codes;
    codes[0] = state.sequence_number;
    codes[1] = block != nullptr ? block->m_modes[4] : -1;
    // The entries are M numbers, with -1 where there is nothing to report. Directions 1 and 2 give
    // M5 and M3, and any other value gives M4.
    codes[2] = state.spindle_direction == 1 ? 5 : state.spindle_direction == 2 ? 3 : 4;
    codes[3] = block != nullptr ? block->m_modes[6] : -1;
    // Mist and flood have an entry each: both on gives 7 and 8, flood alone gives -1 and 8, and
    // neither gives 9 and -1.
    codes[4] = state.mist_on ? 7 : state.flood_on ? -1 : 9;
    codes[5] = state.flood_on ? 8 : -1;
    codes[6] = state.feed_override_enabled ? 48 : 49;
    return 0;
}

int MillInterpreter::store_active_settings(MachineState& state)
{
    state.active_settings = {double(state.sequence_number), state.parameters[2134], state.parameters[2132]};
    return 0;
}

// Takes the current position and the probed point over from the canon. No offsets are added, as
// #5021 to #5026 hold machine-frame positions. The probed point goes to #5061 to #5066 and the
// tripped state to #5067.
int MillInterpreter::set_probe_data(MachineState& state)
{
    ParameterBlock& p = state.parameters;
    const double current[6] = {canon->GetCurrentX(), canon->GetCurrentY(), canon->GetCurrentZ(),
                               canon->GetCurrentA(), canon->GetCurrentB(), canon->GetCurrentC()};
    const double probe[6] = {canon->GetProbeX(), canon->GetProbeY(), canon->GetProbeZ(),
                             canon->GetProbeA(), canon->GetProbeB(), canon->GetProbeC()};
    for (int axis = 0; axis < 6; ++axis) {
        p[5021 + axis] = current[axis];
        p[5061 + axis] = probe[axis];
    }
    p[5067] = canon->GetProbeTripped();
    return 0;
}
