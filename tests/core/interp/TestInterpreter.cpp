/*
 * Gives the interpreter base a small table-driven dialect and runs programs on it line by line.
 * The rig applies the initial modal state once, when it is built, so whatever a program changes in
 * the machine state carries over to the next Line or Run. Run loads the text into the source,
 * hands its lines to the interpreter and follows goto_line when a line asks for a jump.
 */
#include "tests/core/interp/TestInterpreter.h"

TestInterpreter::TestInterpreter(Canon* canon, GcodeContainer* source, MachineState* state)
    : GCodeInterpreter(canon, source, state)
{
    const struct {
        int group;
        std::vector<int> codes;
    } groups[] = {
        {0, {40, 100, 280, 650, 920}}, {1, {0, 10, 20, 30}}, {2, {170, 180, 190}}, {3, {900, 910}},
        {6, {200, 210}},               {12, {660, 661, 670}}, {14, {540, 550}},
    };
    for (const auto& group : groups)
        for (const int code : group.codes) g_group_table[code] = group.group;
    for (const int code : {0, 1, 2, 30}) m_group_table[code] = 4;
    for (const int code : {3, 4, 5}) m_group_table[code] = 7;
    for (const int code : {7, 8, 9}) m_group_table[code] = 8;
    m_group_table[6] = 6;
    // Codes 0 to 9 all have their group by now. The -1 test keeps a group that is already set, so
    // this fill has to come last.
    for (int code = 10; code < 100; ++code)
        if (m_group_table[code] == -1) m_group_table[code] = 4;
}

int TestInterpreter::init_modal_state(int units_code, double feed_rate, int, int, int)
{
    MachineState& state = *machine_state;
    state.parameters[3005] = units_code;
    state.parameters[4006] = units_code == 200 ? 200 : 210;
    state.parameters[4014] = 1;
    state.parameters[4012] = 670;
    state.parameters[2134] = feed_rate;
    state.axis_scale.fill(1.0);
    return 0;
}

int TestInterpreter::get_current_offsets(double& x, double& y, double& z, double& a, double& b, double& c)
{
    x = y = z = a = b = c = 0.0;
    return 0;
}

int TestInterpreter::execute_block(GCodeBlock& block, MachineState& state)
{
    ++executed_blocks;
    // A macro code in the block itself wins over the repeat of an active G66, so one block
    // converts at most one macro.
    if (block.g_modes[12] != -1) {
        if (const int status = convert_modal_macro(block.g_modes[12], block, state)) return status;
    } else if (g66_active && block.Has(GCodeBlock::X)) {
        if (const int status = convert_modal_macro(660, block, state)) return status;
    }
    return block_result;
}

InterpreterRig::InterpreterRig()
{
    interp.init_modal_state(210, 10.0, 0, 0, 0);
}

int InterpreterRig::Line(const std::string& text, int index)
{
    return interp.rs274ngc_execute(text.c_str(), index, true, 0);
}

int InterpreterRig::Run(const std::string& program, int limit)
{
    source.SetText(wxString::FromUTF8(program));
    executed_lines.clear();
    int result = 0;
    for (int index = 0; index < source.GetLineCount() && limit-- > 0;) {
        wxString text;
        source.GetLine(index, text);
        executed_lines.push_back(index);
        result = interp.execute_line(text, index, true, source.GetActiveNumber());
        if (result == GCodeInterpreter::kJump) {
            index = interp.goto_line;
            continue;
        }
        if (result != 0) return result;
        ++index;
    }
    // The index test in the loop comes first, so limit drops below zero only when lines are left:
    // three lines with a limit of 3 end normally, a fourth gives -1000.
    return limit < 0 ? -1000 : result;
}

std::vector<std::string> InterpreterRig::Errors()
{
    std::vector<std::string> errors;
    wxString text;
    while (controller.GetLastError(text) == 0) errors.push_back(text.ToStdString());
    return errors;
}
