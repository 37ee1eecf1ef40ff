#pragma once
// The tool table inside a machine state: value i (0..9) of tool t (1..tool_count) is parameter
// #(7771 + 10t + i), and each tool has a description text. The interpreters' tool slots and
// the exported Tool functions both read and write the table through these functions.
//
// Results: 0, or -2 for a tool outside 1..tool_count (never above 255) or a value index
// outside 0..9, so no caller reaches another tool's values or past the parameters. A refused
// read gives 0.0 or an empty text.
#include <wx/string.h>

class MachineState;

namespace CoreToolTable {

constexpr int kFirstParameter = 7771;  // value 0 of tool 0
constexpr int kValueCount = 10;

// Value indexes.
enum ToolValue : int {
    TOOL_X_OFFSET = 0,
    TOOL_X_WEAR = 1,
    TOOL_Y_OFFSET = 2,
    TOOL_Y_WEAR = 3,
    TOOL_Z_OFFSET = 4,
    TOOL_Z_WEAR = 5,
    TOOL_POCKET = 6,
    TOOL_RADIUS = 7,
    TOOL_RADIUS_WEAR = 8,  // the tip direction on a lathe
    TOOL_TYPE = 9,         // -1 reverses the X wear on a lathe
};

bool IsTool(const MachineState& state, int tool);
// The parameter number of a value, or -1 for a bad tool or index.
int ParameterNumber(const MachineState& state, int tool, int index);

int GetValue(const MachineState& state, int index, int tool, double& out);
int SetValue(MachineState& state, int index, int tool, double value);
int GetDescription(const MachineState& state, int tool, wxString& out);
int SetDescription(MachineState& state, int tool, const wxString& text);

}  // namespace CoreToolTable
