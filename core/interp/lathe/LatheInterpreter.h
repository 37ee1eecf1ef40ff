#pragma once
// The lathe dialect of the G-code interpreter, for machine types 1 (programmed in diameter) and
// 2 (in radius). It is the mill dialect with what turning changes: X and U words are diameters
// while the machine state's diameter mode is on; U, V and W are incremental X, Y and Z and there
// is no G90/G91; the T word selects tool and offset at once (T0101) and applies the offsets;
// feed per revolution is the initial feed mode; the canned cycles are motion codes; and the
// first feed after a rapid waits for the spindle to reach its speed. Cutter compensation works
// with the tool's nose radius and tip orientation.
//
// The files: LatheTables.cpp (tables, construction, readers, initial state), LatheBlock.cpp
// (block checks and order, modal codes, M codes), LatheMotion.cpp (tool offsets, motion,
// end points, arcs, emitters), LatheModal.cpp (spindle, rotation, polar), LatheCutterComp.cpp,
// LatheCycles.cpp (drilling cycles and the turning cycles G83 to G89) and LatheThreading.cpp
// (G92, G90.2 and G76).
#include "core/interp/MillInterpreter.h"

class LatheInterpreter : public MillInterpreter {
public:
    static constexpr const char* kName = "LATHEGCODE";

    LatheInterpreter(Canon* canon, GcodeContainer* source, MachineState* state);

    int init_modal_state(int units_code, double feed_rate, int rollover_a, int rollover_b, int rollover_c) override;
    int read_u(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters) override;
    int read_x(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters) override;
    int enhance_block(GCodeBlock& block, MachineState& state) override;

    // Block execution and modal codes.
    int check_g_codes(GCodeBlock& block, MachineState& state) override;
    int convert_g(GCodeBlock& block, MachineState& state) override;
    int convert_m(GCodeBlock& block, MachineState& state) override;
    int convert_stop(GCodeBlock& block, MachineState& state) override;
    int convert_modal_0(int code, GCodeBlock& block, MachineState& state) override;
    int convert_feed_mode(int code, MachineState& state) override;
    int convert_retract_mode(int code, GCodeBlock& block, MachineState& state) override;
    int convert_comp_mode(int code, MachineState& state) override;
    int convert_tool_length_offset(int code, GCodeBlock& block, MachineState& state) override;
    int convert_scale(int code, GCodeBlock& block, MachineState& state) override;
    int convert_spindle_mode(int code, MachineState& state) override;
    int convert_speed(GCodeBlock& block, MachineState& state) override;
    int convert_coordinate_rotation(int code, GCodeBlock& block, MachineState& state) override;
    int convert_polar(int code, GCodeBlock& block, MachineState& state) override;

    // Tools and motion.
    int convert_tool_select(GCodeBlock& block, MachineState& state) override;
    int convert_lathe_tool_offset(MachineState& state);
    int convert_motion(int code, GCodeBlock& block, MachineState& state) override;
    int find_ends(GCodeBlock& block, MachineState& state, double& x, double& y, double& z, double& a, double& b,
                  double& c) override;
    int arc_data_ijk(int code, double current1, double current2, double end1, double end2, double offset1,
                     double offset2, double& centre1, double& centre2, int& turn, double tolerance) override;
    int arc_data_r(int code, double current1, double current2, double end1, double end2, double radius,
                   double& centre1, double& centre2, int& turn) override;
    int emit_straight(GCodeBlock& block, MachineState& state, bool rapid, double x, double y, double z, double& a,
                      double b, double c, int kind) override;
    int emit_cycle_move(bool rapid, double x, double y, double z, double& a, double b, double c, int kind) override;
    int emit_arc(GCodeBlock& block, MachineState& state, double end1, double end2, double end3, double centre1,
                 double centre2, double& a, double b, double c, int turn) override;
    // Queues the synchronisation marker and the wait for the spindle to reach its speed.
    int spindle_wait_before_feed();

    // Cutter compensation with the tool nose.
    int comp_on(int side, GCodeBlock& block, MachineState& state) override;
    int comp_off(MachineState& state) override;
    // Shifts the programmed X and Z by the nose radius towards the tool's tip orientation.
    void comp_tip_offset(double& shift_x, double& shift_z);

    // Canned cycles: the drilling cycles (G73.1 to G89.1) on the mill's bodies, the turning
    // cycles G83, G84, G85, G87 and G89 along Z or X, and the threading and turning cycles.
    int convert_cycle(int code, GCodeBlock& block, MachineState& state, int force) override;
    int convert_cycle_turn(int code, GCodeBlock& block, MachineState& state);
    int convert_cycle_g92(GCodeBlock& block, MachineState& state);
    int convert_cycle_g90_2(GCodeBlock& block, MachineState& state);
    int convert_cycle_g76(GCodeBlock& block, MachineState& state);

    // The X direction of the tool of the offset number #2032: -1 when its value 9 is negative.
    double x_direction();

    // What the single-pass cycles G92 and G90.2 remember between blocks: the X and Z targets
    // and the taper R (kUnset when not given yet).
    struct PassMemory {
        double x = kUnset, z = kUnset, r = kUnset;
        void Clear() { *this = PassMemory{}; }
    };
    PassMemory g92_last;
    PassMemory g90_2_last;

protected:
    int feed_error(const GCodeBlock& block, bool arc) const override;
    std::unique_ptr<MillInterpreter> make_scan_interpreter(Canon* scan_canon, MachineState* scan_state) override;
    int active_cycle_code() const override;
    bool cycle_steps_from_uv() const override { return true; }
    bool cycle_refuses_r_below_bottom() const override { return true; }

private:
    // One move of a single-pass cycle: X and Z in machine coordinates, the rest as they stand.
    void cycle_move(bool rapid, double x, double z);
    void thread_move(double x, double z);
    // The common start of G92 and G90.2: targets and taper from the block or the memory.
    int pass_targets(GCodeBlock& block, MachineState& state, PassMemory& memory, double& x, double& z,
                     double& taper);
    // A cycle move in the plane (170: p1 X, p2 Y, p3 Z; 190: p1 Y, p2 Z, p3 X) from the
    // current offsets.
    void turn_move(int plane, bool rapid, double p1, double p2, double p3, int kind);
    void turn_cycle_pecks(int plane, double p1, double p2, double r, double bottom, double peck, double dwell);
    void turn_cycle_bore(int plane, double p1, double p2, double r, double bottom, double dwell);
    int turn_cycle_tap(double x, double y, double r, double bottom);
};
