#pragma once
// The mill dialect of the G-code interpreter, and the default one. It owns the mill's G and M
// modal-group tables, fixes the order in which the parts of a parsed block are carried out and
// converts every code into canonical commands queued on its Canon and writes to its machine
// state.
//
// All positions inside the dialect are in the machine frame: a program value converted to the
// machine's units plus the current offsets of its axis. Arcs work in plane order: (first,
// second, axis) is (X, Y, Z) in G17, (X, Z, Y) in G18 and (Y, Z, X) in G19.
//
// The files: MillTables.cpp (tables, construction), MillInterpreter.cpp (slots: initial state,
// tools, fixtures, offsets, active codes), MillBlock.cpp (enhance, checks, block order),
// MillModal.cpp (modal settings), MillMotion.cpp and MillArcs.cpp (motion), MillScan.cpp
// (look-ahead scan), MillMCodes.cpp, MillStops.cpp, MillTools.cpp, MillProbe.cpp (M codes,
// stops and sub-program calls, tools, probing), MillCutterComp.cpp and MillCompTurning.cpp
// (cutter compensation), MillCycles.cpp and MillCycleBodies.cpp (canned cycles).
#include "core/machine/FixtureTable.h"
#include "core/interp/GCodeInterpreter.h"
#include "core/interp/PoseMath.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

struct CompCorner;

// Indexes (0 X .. 2 Z) of the plane's first, second and axis coordinate.
struct PlaneAxes {
    int first, second, axis;
};
PlaneAxes plane_axes(int plane);

class MillInterpreter : public GCodeInterpreter {
public:
    static constexpr const char* kName = "MILLGCODE";
    static constexpr double kUnset = 1e-20;  // a compensation point not set yet
    static constexpr double kDegree = 0.017453293;
    // The last work-offset fixture: later blocks of parameters would reach the tool values.
    static constexpr int kMaxFixture = FixtureTable::kFixtureCount;

    MillInterpreter(Canon* canon, GcodeContainer* source, MachineState* state);

    const char* GetName() const { return name; }

    // Slots.
    int init_modal_state(int units_code, double feed_rate, int rollover_a, int rollover_b, int rollover_c) override;
    int get_tool_description(int tool, wxString& text) override;
    int get_tool_value(int index, int tool, double& value) override;
    int set_tool_description(int tool, const wxString& text) override;
    int set_tool_value(int index, int tool, double value) override;
    int get_fixture_value(int axis, int fixture, double& value) override;
    int set_fixture_value(int axis, int fixture, double value) override;
    int set_current_position(double x, double y, double z, double a, double b, double c) override;
    int get_current_offsets(double& x, double& y, double& z, double& a, double& b, double& c) override;
    void scan_to_line(int line) override;
    int execute_block(GCodeBlock& block, MachineState& state) override;
    int store_active_g_codes(const GCodeBlock* block, MachineState& state) override;
    int store_active_m_codes(const GCodeBlock* block, MachineState& state) override;
    int store_active_settings(MachineState& state) override;
    int enhance_block(GCodeBlock& block, MachineState& state) override;
    int check_items(GCodeBlock& block, MachineState& state) override;
    int set_probe_data(MachineState& state) override;

    // Block execution.
    virtual int check_g_codes(GCodeBlock& block, MachineState& state);
    int check_m_codes(GCodeBlock& block, MachineState& state);
    int check_other_codes(GCodeBlock& block, MachineState& state);
    virtual int convert_g(GCodeBlock& block, MachineState& state);
    // The modal groups of a block in their fixed order, group 0 last (untraced: convert_g,
    // which then moves, names itself).
    int convert_modal_groups(GCodeBlock& block, MachineState& state);
    virtual int convert_modal_0(int code, GCodeBlock& block, MachineState& state);
    void reset_comp_state();
    int set_length_units(int code);

    // Modal settings.
    virtual int convert_feed_mode(int code, MachineState& state);
    int convert_feed_rate(GCodeBlock& block, MachineState& state);
    int convert_dwell(double seconds);
    virtual int convert_polar(int code, GCodeBlock& block, MachineState& state);
    virtual int convert_spindle_mode(int code, MachineState& state);
    virtual int convert_comp_mode(int code, MachineState& state);
    int convert_set_plane(int code, MachineState& state);
    int convert_length_units(int code, MachineState& state);
    int convert_coordinate_system(int code, MachineState& state, double p);
    virtual int convert_coordinate_rotation(int code, GCodeBlock& block, MachineState& state);
    int convert_control_mode(int code, MachineState& state);
    int convert_distance_mode(int code, MachineState& state);
    virtual int convert_scale(int code, GCodeBlock& block, MachineState& state);
    virtual int convert_retract_mode(int code, GCodeBlock& block, MachineState& state);
    int convert_arc_mode(int code, MachineState& state);
    int convert_axis_offsets(int code, GCodeBlock& block, MachineState& state);
    int convert_home(int code, GCodeBlock& block, MachineState& state);
    int convert_g10_data(GCodeBlock& block, MachineState& state);
    int convert_circle_pocket(int code, GCodeBlock& block, MachineState& state);

    // Motion.
    static bool is_cycle_code(int code);
    // Whether a block without a motion code repeats the modal motion (X, Y, Z, A, B, C, U, V,
    // W, I or J), and whether a G0 or G1 block moves (X, Y, Z, A, B, C, U, V or W).
    virtual bool has_axis_words(const GCodeBlock& block) const;
    virtual bool makes_straight_move(const GCodeBlock& block) const;
    virtual int convert_motion(int code, GCodeBlock& block, MachineState& state);
    virtual int find_ends(GCodeBlock& block, MachineState& state, double& x, double& y, double& z, double& a,
                          double& b, double& c);
    // The equivalent of the target angle (degrees) nearest the current one; a tie turns the
    // positive way. The mode (1 for G0 moves, 0 otherwise) chooses nothing in the mill.
    virtual int rotary_nearest_angle(double current, double target, int mode, double& out);
    // The words that a move cannot take together, each pair with its error: A and U, B and V,
    // C and W in the mill. 0 or the first pair's error.
    struct WordConflict {
        GCodeBlock::Flag first, second;
        int error;
    };
    std::vector<WordConflict> word_conflicts;
    int axis_word_conflict(const GCodeBlock& block) const;
    int convert_straight(int code, GCodeBlock& block, MachineState& state);
    int convert_arc(int code, GCodeBlock& block, MachineState& state);
    int convert_arc2(int code, GCodeBlock& block, MachineState& state, double* current1, double* current2,
                     double* current3, double end1, double end2, double end3, double a, double b, double c,
                     double offset1, double offset2);
    virtual int arc_data_ijk(int code, double current1, double current2, double end1, double end2, double offset1,
                             double offset2, double& centre1, double& centre2, int& turn, double tolerance);
    virtual int arc_data_r(int code, double current1, double current2, double end1, double end2, double radius,
                           double& centre1, double& centre2, int& turn);
    int arc_data_comp_ijk(int code, int side, double tool_radius, double current1, double current2, double end1,
                          double end2, double offset1, double offset2, double& centre1, double& centre2, int& turn,
                          double tolerance);
    int arc_data_comp_r(int code, int side, double tool_radius, double current1, double current2, double end1,
                        double end2, double radius, double& centre1, double& centre2, int& turn);
    int convert_thread(int code, GCodeBlock& block, MachineState& state);
    // The emitters queue a move and record its end. A dialect that drives a rotary axis from
    // the path (the tangential knife) may change A; the caller keeps the A the move carried.
    virtual int emit_straight(GCodeBlock& block, MachineState& state, bool rapid, double x, double y, double z,
                              double& a, double b, double c, int kind);
    virtual int emit_cycle_move(bool rapid, double x, double y, double z, double& a, double b, double c, int kind);
    virtual int emit_arc(GCodeBlock& block, MachineState& state, double end1, double end2, double end3,
                         double centre1, double centre2, double& a, double b, double c, int turn);
    double find_arc_length(double start1, double start2, double start3, double centre1, double centre2, int turn,
                           double end1, double end2, double end3);
    double find_turn(double start1, double start2, double centre1, double centre2, int turn, double end1,
                     double end2);
    double find_straight_length(double x, double y, double z, double a, double b, double c, double x0, double y0,
                                double z0, double a0, double b0, double c0);
    int find_relative(double x, double y, double z, double a, double b, double c, double& px, double& py,
                      double& pz, double& pa, double& pb, double& pc, MachineState& state);
    int inverse_time_rate_arc(double start1, double start2, double start3, double centre1, double centre2, int turn,
                              double end1, double end2, double end3, GCodeBlock& block, MachineState& state);
    int inverse_time_rate_straight(double x, double y, double z, double a, double b, double c, GCodeBlock& block,
                                   MachineState& state);
    int inverse_time_rate_arc2(double end1, double end2, double centre1, double centre2, int turn1,
                               double mid_centre1, double mid_centre2, int turn2, double end3_1, double end3_2,
                               double end3_3, GCodeBlock& block, MachineState& state);
    int inverse_time_rate_as(double centre1, double centre2, int turn, double end1, double end2, double end3,
                             double x, double y, double z, double a, double b, double c, GCodeBlock& block,
                             MachineState& state);

    // M codes, tools, spindle, probing and comments.
    virtual int convert_m(GCodeBlock& block, MachineState& state);
    virtual int convert_stop(GCodeBlock& block, MachineState& state);
    virtual int convert_speed(GCodeBlock& block, MachineState& state);
    int convert_comment(const char* comment);
    int convert_probe(GCodeBlock& block, MachineState& state);
    int convert_tool_change(GCodeBlock& block, MachineState& state);
    virtual int convert_tool_length_offset(int code, GCodeBlock& block, MachineState& state);
    virtual int convert_tool_select(GCodeBlock& block, MachineState& state);
    int convert_tool_D_select(GCodeBlock& block, MachineState& state);
    int convert_program_end(MachineState& state);
    int convert_sub_call(GCodeBlock& block, MachineState& state);
    int convert_sub_file_call(GCodeBlock& block, MachineState& state);
    // The L (repeat, 1 when absent) and Q (label, -1 when absent) words of a sub-program call.
    int sub_call_words(const GCodeBlock& block, int& repeat, int& label);
    // The length-offset index of G43 and G44: H, else #2032, else the tool in the spindle.
    int tool_length_index(const GCodeBlock& block, int& index);
    // Cancels the tool offsets: no offset number, no X, Y and Z offsets.
    int cancel_tool_offsets();
    // The check of G10's P: a whole number from `lowest` to 255 (0 or an error, untraced).
    static int g10_p_error(const GCodeBlock& block, int lowest);

    // Cutter compensation.
    int convert_cutter_compensation(int code, GCodeBlock& block, MachineState& state);
    virtual int comp_off(MachineState& state);
    virtual int comp_on(int side, GCodeBlock& block, MachineState& state);
    // A is the move's, turned as the emitters turn it.
    int advanced_straight_comp(int code, GCodeBlock& block, MachineState& state, double x, double y, double z,
                               double& a, double b, double c);
    int convert_straight_comp2(int code, GCodeBlock& block, MachineState& state, double x, double y, double z,
                               double& a, double b, double c);
    int convert_arc_comp(int code, GCodeBlock& block, MachineState& state, double x, double y, double z, double a,
                         double b, double c);
    int convert_arc_comp_start(int code, GCodeBlock& block, MachineState& state, double x, double y, double z,
                               double a, double b, double c);
    // Steps of compensation for turning that no block of a dialect reaches (MillCompTurning.cpp).
    // Both moves work in the XZ plane, X first. The radius check of a compensated arc from the
    // programmed point: 167 when the end lies no farther from the centre than the radius, but
    // for G3 under G41 and G2 under G42; else the end becomes the programmed X and Z. 0, 167 or
    // the centre's error.
    int convert_arc_comp2(int code, GCodeBlock& block, MachineState& state, double x, double y, double z, double a,
                          double b, double c);
    // A first compensated straight move that ends where the tangent from the current point
    // touches the circle of the radius about the programmed end, on the side of #4007; the
    // programmed end becomes the programmed point. 0, 35 (no side) or 16 (not G0 or G1).
    int advanced_straight_comp1(int code, GCodeBlock& block, MachineState& state, double x, double y, double z,
                                double a, double b, double c);
    // Tells the error list that an arc cannot lead compensation in; 0.
    int warn_no_arc_leadin();
    int no_op_comp_hook() { return 0; }
    // The radius signed along the first and along the second axis by a tool-tip orientation 1
    // to 8; 0 for any other orientation.
    static double nose_offset_first(int tip, double radius);
    static double nose_offset_second(int tip, double radius);
    // The axes with a word in the block, in the display record's bits: X 1, Y 2, Z 4, A 8, B 16,
    // C 32, added.
    static int axis_word_mask(const GCodeBlock& block);

    // Canned cycles: force is 1 when the block itself carries the cycle code. The plane bodies
    // serve G17 (holes in X and Y), G19 (holes in Y and Z) and G18 (holes in Z and X).
    virtual int convert_cycle(int code, GCodeBlock& block, MachineState& state, int force);
    int convert_cycle_xy(int code, GCodeBlock& block, MachineState& state, int force);
    int convert_cycle_yz(int code, GCodeBlock& block, MachineState& state, int force);
    int convert_cycle_zx(int code, GCodeBlock& block, MachineState& state, int force);

    // The G81 approach that M46 switches: while on, G81 comes to a hole at a new position by a
    // feed from (first - distance, second - distance) at the clear plane. Each interpreter has
    // its own.
    struct CycleApproach {
        bool on = false;
        double distance = 0.0;
    };
    CycleApproach g81_approach;

    // Scans ahead to the next move (X, Y, Z order; the centre is 0 for a straight move); true.
    bool comp_look_ahead(pose_cart& centre, pose_cart& end, bool& straight, int& turn, bool& comp_on);

    // The programmed end X, Y, Z that a later compensated move leaves for the next end-point
    // computation (kUnset when none). The look-ahead scan hands it to its private interpreter
    // after the scanned line and takes it back, so the scan reads and clears it as the next
    // line would.
    std::array<double, 3> pending_comp_point{kUnset, kUnset, kUnset};
    // Whether the last look-ahead scan found a move in a line after the scanned one, and the
    // X, Y, Z where the scanned line left the tool (the start of that move).
    bool look_ahead_found = false;
    std::array<double, 3> look_ahead_start{};
    // Where the last compensated move left the tool, in plane order; none before the move that
    // starts the compensation has been made.
    std::optional<pose_cart> comp_tool;

    // What sets a dialect's canned cycles apart: the parameter that keeps the active cycle
    // (#4009, the cycle group, or #4001 where the cycles are motion codes) and whether G84.2 and
    // G84.3 tap with plain feeds of their own kind instead of a rigid-tapping device.
    struct CycleRules {
        int modal_parameter = 4009;
        bool feed_rigid_tap = false;
        // The lathe's own bodies of G73.1, G83.1, G84.1, G84.2, G86.1, G87.1 and G88.1
        // (MillCycleBodies.cpp).
        bool lathe_bodies = false;
    };
    CycleRules cycle_rules;

protected:
    friend class MillCycle;  // one canned-cycle block (MillCycle.h)

    // What a dialect built on the mill's steps changes in them. For the dialects built on the mill: their own name.
    MillInterpreter(Canon* canon, GcodeContainer* source, MachineState* state, const char* dialect_name);
    // The interpreter of the same dialect that a look-ahead scan runs on its own state.
    virtual std::unique_ptr<MillInterpreter> make_scan_interpreter(Canon* scan_canon, MachineState* scan_state);
    // The last step of convert_g: the canned-cycle group, the every-block modal macro or the
    // block's motion.
    virtual int convert_g_motion(GCodeBlock& block, MachineState& state);
    // The feed checks of a feed move or arc: 0 when the move may run; untraced.
    virtual int feed_error(const GCodeBlock& block, bool arc) const;
    // The mill code of the canned cycle active now, for telling a new cycle from a repeat: the
    // code kept in the cycle rules' parameter in the mill.
    virtual int active_cycle_code() const;
    // Whether U and V step the holes of a cycle in the XY plane (where they are not rotary).
    virtual bool cycle_steps_from_uv() const { return false; }
    // Whether a cycle whose R level lies below its bottom is refused (else it drills upwards).
    virtual bool cycle_refuses_r_below_bottom() const { return false; }
    // The XY point of a move turned by the coordinate rotation (G68) about its centre.
    void rotate_xy(double& x, double& y);
    // Whether the block's non-modal code takes axis words (G10, G28, G30, G52, G92, or G51 or
    // G68 in the block).
    static bool uses_axis_values(const GCodeBlock& block);
    // Where a straight move of the block goes after the coordinate rotation (outside scan
    // mode), and the coordinate system and length-offset numbers it carries (0 for G28, G30
    // and G53).
    void straight_target(const GCodeBlock& block, double& x, double& y, int& system, int& tool);
    // The same for an arc's end and centre in the plane.
    void arc_target(const GCodeBlock& block, double& end1, double& end2, double& centre1, double& centre2);
    // Records the arc's end and queues it.
    void queue_arc(double end1, double end2, double end3, double centre1, double centre2, double a, double b,
                   double c, int turn);
    // Queues a straight move with the coordinate system and length-offset numbers it carries
    // and records its end (in scan mode only the move). The caller turns X and Y by the
    // coordinate rotation first where the move takes it (rotate_xy, straight_target).
    void queue_straight(bool rapid, double x, double y, double z, double a, double b, double c, int system,
                        int tool, int kind);
    // How cutter compensation builds its corners: the sides exchanged in the offset geometry
    // (the lathe looks at the XZ plane from the other side), outside corners closed with an arc
    // about the programmed corner or with straight moves, a lead-in that does not move refused.
    struct CompRules {
        bool sides_exchanged = false;
        bool corner_arcs = true;
        bool refuse_still_lead_in = true;
    };
    CompRules comp_rules;
    // What ends a look-ahead scan besides a move found, 100 further lines and the program's last
    // line. The mill's: a runner's result other than 0 for the start line (it queued nothing, or
    // ended the program); a further line that ends the program, is deleted or is a "%" line
    // (results 1, 2, 3); a runner's failure. A further line that fails is passed over unrun.
    struct ScanRules {
        enum class FailedLine { PassedOver, RunThenEnds, RunsOn };
        // ProgramEnd: the runner reports that the program ends or starts over.
        enum class RunnerStop { AnyFailure, ProgramEnd, Never };
        bool start_must_run_cleanly = true;
        bool end_results_stop = true;
        FailedLine failed_line = FailedLine::PassedOver;
        RunnerStop runner_stop = RunnerStop::AnyFailure;
    };
    ScanRules scan_rules;
    // The side the offset geometry works with: #4007, exchanged when the dialect asks.
    int comp_side() const;
    // The cycle bodies of the mill serve the dialects built on it: the plane body of the plane
    // in #4002, which the caller has checked to be one of G17, G18 and G19.
    int convert_cycle_plane(int code, GCodeBlock& block, MachineState& state, int force);

    // The parameter of number n in the interpreter's state.
    double& P(int n) { return machine_state->parameters[std::size_t(n)]; }
    // The offsets of the three plane axes (first, second, axis) in plane order.
    void plane_offsets(double& first, double& second);
    // Cutter compensation: a point of the machine state's X, Y, Z parameters from `first` in
    // plane order and back; the next move of the look-ahead into the corner (0 or 206); a
    // compensated straight move from its start in plane order, the first one (lead-in) or a
    // later one (0 or an error, untraced); the join of an outside corner.
    pose_cart comp_plane_point(int first) const;
    void comp_store_plane_point(int first, const pose_cart& point);
    int comp_next_move(CompCorner& corner, bool& comp_on_next);
    int comp_straight(int code, GCodeBlock& block, MachineState& state, const pose_cart& start,
                      const std::array<double, 3>& programmed, double& a, double b, double c, bool first);
    void comp_close_corner(GCodeBlock& block, MachineState& state, const CompCorner& corner,
                           const pose_cart& programmed_end, bool default_solver, double& a, double b, double c);
    // The centre and turn of a compensated arc from start to end in plane order: from the R word,
    // else from the plane's offset words within the arc tolerance of the units (untraced).
    int comp_arc_centre(int code, const GCodeBlock& block, const PlaneAxes& axes, const pose_cart& start,
                        const pose_cart& end, double& centre1, double& centre2, int& turn);
    // Turns the polar radius and angle that find_ends left in x and y into the end X and Y,
    // remembering them as the last polar radius and angle.
    void polar_to_cartesian(MachineState& state, double& x, double& y);
    void queue_origin_offsets(int system);
    int load_work_offsets(int fixture);

private:
    const char* name;
};

// (x, y) rotated by the angle (radians) about the origin.
void rotate_point_2d(double x, double y, double angle, double& out_x, double& out_y);
