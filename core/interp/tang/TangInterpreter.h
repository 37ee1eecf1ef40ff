#pragma once
// The tangential-knife dialect (machine type 3): the mill dialect with the blade's angle on the
// A axis, in degrees. Below program zero Z every straight and arc move in the XY plane first
// turns the blade along its direction of travel, lifting it above program zero Z for a turn
// sharper than knife_turn_limit; a rapid turns the blade to the direction of the next cut,
// which a look-ahead scan of the following lines finds. The A that a move carries becomes the
// position of A (#5024), so the axis accumulates whole turns and never unwinds by itself.
//
// Besides the knife, the dialect's tables differ from the mill's: the canned cycles are motion
// codes (the active cycle is the modal motion #4001; every block with axis words drills), G40.1
// and G40.2 do not exist, and M29 calls its macro like the other program-control M codes.
//
// The files: TangInterpreter.cpp (tables, construction, block completion and motion),
// TangKnife.cpp (the emitters, the knife turn and the look-ahead).
#include "core/interp/MillInterpreter.h"

class TangInterpreter : public MillInterpreter {
public:
    // The largest turn (degrees) made without lifting the blade, and how far above program
    // zero Z (machine units) a sharper turn lifts it.
    static constexpr double kTurnLimit = 20.0;
    static constexpr double kLift = 0.5;

    TangInterpreter(Canon* canon, GcodeContainer* source, MachineState* state);

    // Leaves the canned-cycle and modal-macro parameters (#4009, #4012) as they are.
    int init_modal_state(int units_code, double feed_rate, int rollover_a, int rollover_b, int rollover_c) override;
    int enhance_block(GCodeBlock& block, MachineState& state) override;
    int execute_block(GCodeBlock& block, MachineState& state) override;
    bool makes_straight_move(const GCodeBlock& block) const override;
    int convert_motion(int code, GCodeBlock& block, MachineState& state) override;
    // U, V and W never stand for A, B and C.
    int find_ends(GCodeBlock& block, MachineState& state, double& x, double& y, double& z, double& a, double& b,
                  double& c) override;
    // Mode 1 (G0, and the knife's own turns): the nearest equivalent angle. Any other mode (a
    // feed's A word on a rollover axis): the target within the current turn of the axis, with
    // the whole turns of the target counted in the direction the target lies from it.
    int rotary_nearest_angle(double current, double target, int mode, double& out) override;

    int emit_straight(GCodeBlock& block, MachineState& state, bool rapid, double x, double y, double z, double& a,
                      double b, double c, int kind) override;
    int emit_cycle_move(bool rapid, double x, double y, double z, double& a, double b, double c, int kind) override;
    int emit_arc(GCodeBlock& block, MachineState& state, double end1, double end2, double end3, double centre1,
                 double centre2, double& a, double b, double c, int turn) override;

    // Turns the blade where it stands to the equivalent of the angle nearest its own, which the
    // angle becomes: in place, or up above program zero Z and back for a turn sharper than the
    // limit. Nothing at or above program zero Z.
    int knife_turn(double& angle);
    // The direction (degrees) of the next cutting move after the current line; the angle is
    // left as it is when none is found within the look-ahead.
    bool knife_next_direction(double& angle);
    // The Z that a Z0 word reaches: tool, work, axis, shift and common offsets of Z.
    double program_zero_z();

    const double knife_turn_limit = kTurnLimit;
    const double knife_lift = kLift;

protected:
    std::unique_ptr<MillInterpreter> make_scan_interpreter(Canon* scan_canon, MachineState* scan_state) override;
    // The canned cycles arrive as motion codes: only the block's motion is left.
    int convert_g_motion(GCodeBlock& block, MachineState& state) override;

private:
    // The knife's steps of a straight move to (x, y) after rotation: the turn along a feed's
    // travel below program zero Z.
    void orient_feed(bool rapid, double x, double y, double& a);
    // Whether a rapid to (x, y) travels in X or Y, so that the blade turns to the next cut.
    bool rapid_travels(double x, double y);

    // The look-ahead's answer for the block being executed: every rapid of a block (the holes
    // of a cycle, an approach and its move) asks the same.
    struct DirectionCache {
        long block = -1;
        bool found = false;
        double angle = 0.0;
    };
    long executed_blocks = 0;
    DirectionCache direction_cache;
};
