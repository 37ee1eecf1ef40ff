/*
 * Turns a tool and value index into one slot of the state's parameter array; reads and writes
 * share that range check, so a refused write leaves the state unchanged.
 */
#include "core/machine/CoreToolTable.h"

#include "core/ApiResult.h"
#include "core/machine/MachineState.h"

#include <algorithm>

namespace CoreToolTable {

bool IsTool(const MachineState& state, int tool)
{
    // The lower limit wins: with a tool_count of 300, tool 255 passes and 256 fails; a count of 0
    // refuses every tool.
    return tool >= 1 && tool <= std::min(state.tool_count, int(MachineState::kMaxToolNumber));
}

int ParameterNumber(const MachineState& state, int tool, int index)
{
    if (!IsTool(state, tool) || index < 0 || index >= kValueCount) return -1;
    // Tool 1, index 0 gives 7781; tool 255, index 9 gives 10330, still inside the 15000
    // parameters.
    return kFirstParameter + kValueCount * tool + index;
}

int GetValue(const MachineState& state, int index, int tool, double& out)
{
    const int number = ParameterNumber(state, tool, index);
    out = number < 0 ? 0.0 : state.parameters[number];
    return number < 0 ? ApiResult::BadArgument : ApiResult::Ok;
}

int SetValue(MachineState& state, int index, int tool, double value)
{
    const int number = ParameterNumber(state, tool, index);
    if (number < 0) return ApiResult::BadArgument;
    state.parameters[number] = value;
    return ApiResult::Ok;
}

int GetDescription(const MachineState& state, int tool, wxString& out)
{
    out = IsTool(state, tool) ? state.ToolDescription(tool) : wxString();
    return IsTool(state, tool) ? ApiResult::Ok : ApiResult::BadArgument;
}

int SetDescription(MachineState& state, int tool, const wxString& text)
{
    if (!IsTool(state, tool)) return ApiResult::BadArgument;
    // The returned bool can be dropped: IsTool has already kept the number within 1..255.
    state.SetToolDescription(tool, text);
    return ApiResult::Ok;
}

}  // namespace CoreToolTable
