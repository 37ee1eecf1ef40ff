// The mill's M codes, S, T and D words, tool length offsets, probing and comments: the state
// changes and commands a preview needs. Macros, outputs, sub-program calls and probing are
// not carried out yet.
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

namespace {

using F = GCodeBlock::Flag;

constexpr int kNotSupported = 210;

}  // namespace

int MillInterpreter::convert_m(GCodeBlock& block, MachineState& state)
{
    if (block.m_modes[6] == 6) INTERP_PASS(convert_tool_change(block, state));
    switch (block.m_modes[7]) {
    case 3: state.spindle_direction = 2; break;
    case 4: state.spindle_direction = 3; break;
    case 5: state.spindle_direction = 1; break;
    default: break;
    }
    switch (block.m_modes[8]) {
    case 7: state.mist_on = true; break;
    case 8: state.flood_on = true; break;
    case 9: state.mist_on = state.flood_on = false; break;
    default:
        if (block.m_modes[5] == 29) cycle_flag = true;
    }
    return 0;
}

int MillInterpreter::convert_stop(GCodeBlock& block, MachineState& state)
{
    switch (block.m_modes[4]) {
    case 0:
        canon->ProgramStop();
        return 207;
    case 1:
        canon->OptionalProgramStop();
        return 208;
    case 2:
        canon->ProgramEnd();
        return kProgramEnd;
    case 30:
        canon->ProgramEnd();
        canon->ProgramRewind();
        if (scan_mode()) return 0;
        state.program_ended = true;
        return kProgramEnd;
    case 99:
        modal_macro_calling = false;
        canon->ReturnSub(int(block.p_number));
        return 0;
    default:
        return 0;
    }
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
    canon->Comment(comment);
    return 0;
}

int MillInterpreter::convert_probe(GCodeBlock&, MachineState&)
{
    INTERP_ERROR(kNotSupported);
}

int MillInterpreter::convert_tool_change(GCodeBlock&, MachineState&)
{
    canon->ChangeTool(int(P(2031)));
    return 0;
}

int MillInterpreter::convert_tool_select(GCodeBlock& block, MachineState& state)
{
    INTERP_CHECK(block.t_number > state.tool_count, 155);
    P(2031) = int(block.t_number);
    canon->SelectTool(int(block.t_number));
    return 0;
}

int MillInterpreter::convert_tool_D_select(GCodeBlock& block, MachineState& state)
{
    if (block.g_modes[0] == 100) return 0;
    INTERP_CHECK(block.d_number < 0, 122);
    INTERP_CHECK(block.d_number > state.tool_count, 166);
    P(2028) = int(block.d_number);
    return 0;
}

int MillInterpreter::convert_tool_length_offset(int code, GCodeBlock& block, MachineState&)
{
    if (code == 490) {
        canon->UseToolLengthOffset(0, 0);
        tool_length_cancelled = true;
        P(2032) = P(2035) = P(2033) = P(2036) = 0;
        INTERP_PASS(write_parameter(2032, 0));
        INTERP_PASS(write_parameter(2035, 0));
        P(4008) = 490;
        return 0;
    }
    INTERP_CHECK(code != 430, code == 440 ? kNotSupported : 22);
    int index = block.Has(F::H) ? block.h_number : int(P(2032));
    if (index <= 0) index = int(P(2029));
    double length = 0.0, wear = 0.0;
    get_tool_value(4, index, length);
    get_tool_value(5, index, wear);
    P(2033) = P(2036) = 0;
    P(2035) = length + wear;
    INTERP_PASS(write_parameter(2032, index));
    P(4008) = 430;
    P(2032) = index;
    return 0;
}
