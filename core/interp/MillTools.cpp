// The mill's tools: T (selection), D (radius index), M6 (change) and the tool length offsets
// G43, G44 and G49.
#include "core/interp/MillInterpreter.h"

#include "core/interp/CanonHost.h"
#include "core/platform/IntValue.h"
#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

namespace {

using F = GCodeBlock::Flag;

// Tool values (see get_tool_value).
constexpr int kXOffset = 0, kXWear = 1, kYOffset = 2, kYWear = 3, kZOffset = 4, kZWear = 5, kType = 9;

}  // namespace

int MillInterpreter::convert_tool_select(GCodeBlock& block, MachineState& state)
{
    INTERP_CHECK(!(block.t_number <= state.tool_count), kErrorSelectedToolSlotNumberTooLarge);
    int tool = 0;
    INTERP_INT(block.t_number, tool, kErrorSelectedToolSlotNumberTooLarge);
    P(2031) = tool;
    canon->SelectTool(tool);
    return 0;
}

int MillInterpreter::convert_tool_D_select(GCodeBlock& block, MachineState& state)
{
    if (block.g_modes[0] == 100) return 0;  // the D of G10 is no radius index
    INTERP_CHECK(block.d_number < 0, kErrorNegativeDWordToolRadiusIndexUsed);
    INTERP_CHECK(!(block.d_number <= state.tool_count), kErrorToolRadiusIndexTooBig);
    int index = 0;
    INTERP_INT(block.d_number, index, kErrorToolRadiusIndexTooBig);
    P(2028) = index;
    return 0;
}

int MillInterpreter::convert_tool_change(GCodeBlock&, MachineState& state)
{
    const int tool = TruncateClamped(P(2031));
    canon->ChangeTool(tool);
    // A preview changes no tool at the machine; the state remembers which one it would hold.
    if (Host() && Host()->IsGeneratingToolPath()) state.tool_in_spindle = tool;
    return 0;
}

int MillInterpreter::tool_length_index(const GCodeBlock& block, int& index)
{
    INTERP_CHECK(block.Has(F::H) && block.h_number < 0, kErrorNegativeHWordToolLengthOffsetIndexUsed);
    index = block.Has(F::H) ? block.h_number : TruncateClamped(P(2032));
    if (index <= 0) index = TruncateClamped(P(2029));
    INTERP_CHECK(index < 0, kErrorOffsetIndexMissing);
    INTERP_CHECK(index > machine_state->tool_count, kErrorToolLengthOffsetIndexTooBig);
    return 0;
}

int MillInterpreter::convert_tool_length_offset(int code, GCodeBlock& block, MachineState&)
{
    if (code == 490) {
        INTERP_PASS(cancel_tool_offsets());
        P(4008) = 490;
        return 0;
    }
    INTERP_CHECK(code != 430 && code != 440, kErrorBugCodeNotG43OrG49);
    int index = 0;
    INTERP_PASS(tool_length_index(block, index));
    // A tool outside the table reads as 0.
    auto value = [&](int which) {
        double v = 0.0;
        get_tool_value(which, index, v);
        return v;
    };
    if (code == 430) {
        P(2033) = P(2036) = 0;
        P(2035) = value(kZOffset) + value(kZWear);
    } else {
        // G44 subtracts; a tool of a type other than 0 is offset in X and Y as well.
        const bool planar = value(kType) != 0;
        P(2033) = planar ? -value(kXOffset) - value(kXWear) : 0.0;
        P(2036) = planar ? -value(kYOffset) - value(kYWear) : 0.0;
        P(2035) = -value(kZOffset) - value(kZWear);
    }
    INTERP_PASS(write_parameter(2032, index));
    P(2032) = index;
    P(4008) = code;
    return 0;
}

int MillInterpreter::cancel_tool_offsets()
{
    canon->UseToolLengthOffset(0, 0);
    tool_length_cancelled = true;
    P(2032) = P(2035) = P(2033) = P(2036) = 0;
    INTERP_PASS(write_parameter(2032, 0));
    INTERP_PASS(write_parameter(2035, 0));
    return 0;
}
