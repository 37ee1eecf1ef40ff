#pragma once
// The 3D-printer dialect (machine type 4): the mill dialect with the extruder on the C axis. An
// E word (a filament length, fractional like any length) moves C: absolute from the extruder's
// origin under M82, relative to where it stands under M83. M82 also makes the current C the
// origin of the active work offsets. A T word changes the tool at once and applies its length
// offset. The extrusion mode is kept in #599 (1 relative, 0 absolute), so it follows the
// machine state into scans and later interpreters.
#include "core/interp/MillInterpreter.h"

class rpInterpreter : public MillInterpreter {
public:
    static constexpr const char* kName = "3D_PRINTER_GCODE";
    static constexpr int kMaxTool = 99;

    rpInterpreter(Canon* canon, GcodeContainer* source, MachineState* state);

    int read_e(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters) override;
    // Takes the extrusion mode from #599 first.
    int execute_block(GCodeBlock& block, MachineState& state) override;
    // E counts as an axis word; W alone makes no move.
    bool has_axis_words(const GCodeBlock& block) const override;
    bool makes_straight_move(const GCodeBlock& block) const override;
    // The mill's end point, with C from the E word.
    int find_ends(GCodeBlock& block, MachineState& state, double& x, double& y, double& z, double& a, double& b,
                  double& c) override;
    // M82 and M83 switch the extrusion mode.
    int convert_stop(GCodeBlock& block, MachineState& state) override;
    // Selects, changes and applies the length offset of tools 0 to 99.
    int convert_tool_select(GCodeBlock& block, MachineState& state) override;

    bool relative_extrusion = false;  // the working copy of #599

protected:
    std::unique_ptr<MillInterpreter> make_scan_interpreter(Canon* scan_canon, MachineState* scan_state) override;

private:
    void set_extrusion(bool relative);
};
