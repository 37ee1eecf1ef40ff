#include "core/machine/MachineState.h"

namespace {

// The values every new record starts with, made once a process: a new record shares their
// parameter pages and their (empty) tool descriptions until it writes them, so it allocates
// nothing. A controller makes one for every slot of its planner's queue that it fills.
const MachineWorkingValues& InitialValues()
{
    static const MachineWorkingValues initial = [] {
        MachineWorkingValues values;
        values.tool_description = std::make_shared<const std::vector<wxString>>(MachineWorkingValues::kMaxToolNumber);
        // Macro arguments, locals and the common variables #100-#199 start vacant.
        for (int number = 0; number < 34; ++number) values.parameters[number] = MachineWorkingValues::kVacant;
        for (int number = 100; number < 200; ++number) values.parameters[number] = MachineWorkingValues::kVacant;
        values.parameters[3100] = MachineWorkingValues::kVacant;
        values.parameters[3101] = 3.141592653589793;
        values.parameters[3102] = 2.718281828459045;
        values.spindle_override_enabled = true;
        values.feed_override_enabled = true;
        return values;
    }();
    return initial;
}

}  // namespace

MachineState::MachineState() : MachineState(InitialValues()) {}

MachineState::MachineState(const MachineState& other) : MachineStateValues(other)
{
    FixPointers();
}

MachineState::MachineState(const MachineWorkingValues& values) : MachineStateValues{values, {}}
{
    FixPointers();
}

MachineState& MachineState::operator=(const MachineState& other)
{
    MachineStateValues::operator=(other);
    FixPointers();
    return *this;
}

void MachineState::FixPointers()
{
    // Held parameters: their storage is this record's alone, in every copy too.
    const auto p = [this](int number) { return &parameters[std::size_t(number)]; };
    for (int axis = 0; axis < 6; ++axis) {
        common_offset[axis] = p(5201 + axis);
        shift_offset[axis] = p(5110 + axis);
        end_point[axis] = p(5001 + axis);
    }
    axis_offset_a = p(5033);
    position_a = p(5024);
    work_offset_a = p(4143);
    axis_offset_b = p(5034);
    position_b = p(5025);
    work_offset_b = p(4144);
    axis_offset_c = p(5035);
    position_c = p(5026);
    work_offset_c = p(4145);
    position_x = p(5021);
    position_y = p(5022);
    position_z = p(5023);
    axis_offset_x = p(5030);
    axis_offset_y = p(5031);
    axis_offset_z = p(5032);
    work_offset_x = p(4140);
    work_offset_y = p(4141);
    work_offset_z = p(4142);
    for (int i = 0; i < 3; ++i) program_point[i] = p(5157 + i);
    rotation_centre_x = p(2135);
    rotation_centre_y = p(2136);
    rotation_angle = p(2137);
    feed_rate = p(2134);
    spindle_speed = p(2132);
    for (int group = 1; group <= 18; ++group) modal_group[group - 1] = p(4000 + group);
    units_setting = p(3005);
    current_tool = p(2029);
    d_number = p(2028);
    length_offset_number = p(2032);
    tool_offset_x = p(2033);
    tool_offset_y = p(2036);
    tool_offset_z = p(2035);
    comp_radius = p(2034);
    tip_tool_ref = &tip_tool;
    selected_tool = p(2031);
    css_limit = p(2130);
    surface_speed = p(2131);
}

const wxString& MachineState::ToolDescription(int tool) const
{
    static const wxString none;
    return IsToolNumber(tool) ? (*tool_description)[std::size_t(tool - 1)] : none;
}

bool MachineState::SetToolDescription(int tool, const wxString& text)
{
    if (!IsToolNumber(tool)) return false;
    auto table = std::make_shared<std::vector<wxString>>(*tool_description);
    (*table)[std::size_t(tool - 1)] = text;
    tool_description = std::move(table);
    return true;
}
