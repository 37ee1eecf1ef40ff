// Tool-nose radius compensation of the lathe: the mill's cutter compensation with the radius of
// the tool's nose, the sides exchanged in the offset geometry (see the construction), corners
// closed by straight moves, and the programmed X and Z shifted by the nose radius towards the
// tool's tip orientation.
#include "core/interp/lathe/LatheInterpreter.h"

#include "core/interp/CutterCompCorners.h"
#include "core/interp/InterpreterTrace.h"

#include <cmath>

namespace {

using F = GCodeBlock::Flag;

constexpr int kNoseRadius = 7;
constexpr int kTipOrientation = 8;

// A tool number from a word or parameter, truncated; -1 for a value no tool can have.
int ToolIndex(double value)
{
    return std::fabs(value) < 1e6 ? int(value) : -1;
}

}  // namespace

int LatheInterpreter::comp_on(int side, GCodeBlock& block, MachineState& state)
{
    int tool = ToolIndex(block.Has(F::D) ? block.d_number : P(2032));
    if (tool <= 0) tool = ToolIndex(P(2029));
    double radius = 0.0;
    if (block.Has(F::P)) radius = block.p_number;
    else get_tool_value(kNoseRadius, tool, radius);
    if (radius < 0) {
        radius = -radius;
        side = side == CompCorner::kRight ? CompCorner::kLeft : CompCorner::kRight;
        INTERP_PASS(write_parameter(2017, side));
    }
    for (int n = 5157; n <= 5159; ++n) P(n) = kUnset;
    P(2028) = tool;
    P(4007) = side;
    P(2034) = radius;
    state.comp_point = {P(5021), P(5022), P(5023)};
    comp_tip_offset(state.nose_comp_x, state.nose_comp_z);
    return 0;
}

int LatheInterpreter::comp_off(MachineState& state)
{
    MillInterpreter::comp_off(state);
    state.nose_comp_x = state.nose_comp_z = 0.0;
    return 0;
}

void LatheInterpreter::comp_tip_offset(double& shift_x, double& shift_z)
{
    const double r = P(2034);
    if (P(4007) == 400 && r == 0) return;
    double orientation = 0.0;
    get_tool_value(kTipOrientation, ToolIndex(machine_state->tip_tool), orientation);
    // The lathe shifts Z against the nose offset's second axis.
    const int tip = ToolIndex(orientation);
    shift_x += nose_offset_first(tip, r);
    shift_z -= nose_offset_second(tip, r);
}
