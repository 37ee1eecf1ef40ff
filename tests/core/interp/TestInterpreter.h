#pragma once
// A minimal dialect for the interpreter base's tests: a G table with the codes the tests use,
// block execution that records blocks and runs the modal macro codes, and a runner that
// executes a program line by line, following jumps.
#include "core/controller/Controller.h"
#include "core/program/GcodeString.h"
#include "core/interp/Canon.h"
#include "core/interp/GCodeInterpreter.h"

#include <string>
#include <vector>

class TestInterpreter : public GCodeInterpreter {
public:
    TestInterpreter(Canon* canon, GcodeContainer* source, MachineState* state);

    int init_modal_state(int units_code, double feed_rate, int rollover_a, int rollover_b, int rollover_c) override;
    int get_tool_description(int, wxString&) override { return 0; }
    int get_tool_value(int, int, double&) override { return 0; }
    int set_tool_description(int, const wxString&) override { return 0; }
    int set_tool_value(int, int, double) override { return 0; }
    int get_fixture_value(int, int, double& value) override { return value = 0.0, 0; }
    int set_fixture_value(int, int, double) override { return 0; }
    int set_current_position(double, double, double, double, double, double) override { return 0; }
    int get_current_offsets(double& x, double& y, double& z, double& a, double& b, double& c) override;
    void scan_to_line(int) override {}
    int execute_block(GCodeBlock& block, MachineState& state) override;
    int store_active_g_codes(const GCodeBlock*, MachineState&) override { return 0; }
    int store_active_m_codes(const GCodeBlock*, MachineState&) override { return 0; }
    int store_active_settings(MachineState&) override { return 0; }
    int enhance_block(GCodeBlock&, MachineState&) override { return 0; }
    int check_items(GCodeBlock&, MachineState&) override { return 0; }
    int set_probe_data(MachineState&) override { return 0; }

    int executed_blocks = 0;
    int block_result = 0;  // what execute_block returns
};

// One controller (not initialised: its error list, alarms and name table work without a
// profile), a program source, a canonical layer and an interpreter on one machine state.
struct InterpreterRig {
    InterpreterRig();

    // Executes one line as line index `index`.
    int Line(const std::string& text, int index = 0);
    // Loads the program and runs it from its first line, following jumps, until a line
    // returns anything but 0 or 229 or the program ends; the last result. At most `limit`
    // lines run (a runaway loop fails the test, not the run).
    int Run(const std::string& program, int limit = 1000);
    // Error list entries, oldest first.
    std::vector<std::string> Errors();
    double& P(int number) { return state.parameters[number]; }

    Controller controller;
    MachineState state;
    GcodeString source{&controller};
    Canon canon{&controller, &state};
    TestInterpreter interp{&canon, &source, &state};
    std::vector<int> executed_lines;  // line indexes Run executed, in order
};
