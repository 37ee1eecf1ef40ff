#pragma once
// One canned-cycle block of the mill: the hole positions, the R plane, the clear plane and the
// repeats (MillCycles.cpp), and the moves and commands of each hole (MillCycleBodies.cpp).
//
// A cycle works in plane order (first, second, cycle axis): (X, Y, Z) in G17, (Y, Z, X) in G19
// and (Z, X, Y) in G18. Positions are program values in machine units; every move adds the
// current offsets before it is queued, so the queued moves are in the machine frame.
#include "core/interp/MillInterpreter.h"

#include <array>

class Canon;

class MillCycle {
public:
    // The working plane of a cycle.
    struct Plane {
        int code;                 // #4002: 170, 190 or 180
        const char* body;         // the plane body's name in the error trace
        std::array<int, 3> axis;  // machine axis (0 X, 1 Y, 2 Z) of first, second, cycle axis
        // A cycle-axis word that no cycle block has given is missing_axis_error in every plane.
        // G19 and G18: a new cycle must give its cycle-axis word (else missing_axis_error) and
        // the words its body needs, and under G91 R is relative to the current height and the
        // bottom relative to R. Under G17 absent words repeat the last ones and R and the
        // bottom stay absolute in G91.
        bool strict;
        int missing_axis_error;
        // Where the dialect refuses an R level below the bottom.
        int r_below_bottom_error;
    };
    static const Plane kXY, kYZ, kZX;

    // Queued commands one block may add. Each command carries a copy of the machine state, so
    // a block that would queue more is refused: a peck increment tiny against the depth with
    // kErrorCyclePeckTooSmall, a huge L with kErrorCycleRepeatsTooMany.
    static constexpr double kMaxCommands = 20000;

    MillCycle(MillInterpreter& interp, const Plane& plane, int code, GCodeBlock& block, MachineState& state,
              bool force);
    // Every hole of the block; 0 or an error number with the error trace written.
    int Run();

private:
    using Body = int (MillCycle::*)();
    // In plane order: first, second, then A, B, C.
    using Position = std::array<double, 5>;

    static Body FindBody(int code);
    double& P(int number) { return state.parameters[std::size_t(number)]; }
    // An axis word of the block (0 X to 5 C) as given, and in machine units (the rotary words
    // are angles and stay as given).
    double Given(int axis) const;
    double Word(int axis) const;

    // Set-up, each 0 or an error number that the plane body reports as its own.
    int FindHeights();
    int SettleWords();
    int CountCommands(int holes) const;
    void StartHoles();
    // Moves the hole position to the next hole (G91 increments, G16 radius and angle).
    void NextHole();
    bool HoleMoved() const;
    int Drill(int holes, Body body);
    void Remember();
    // Puts the current point at the hole and the given height.
    void Finish(double height);

    // The moves, in plane order and program values; A, B, C stay as they are, except that
    // cycle_rapid_to makes the given ones current.
    void QueueMove(bool rapid, double p1, double p2, double p3, int kind);
    void cycle_feed_move(double p1, double p2, double p3, int kind);
    void cycle_rapid(double p1, double p2, double p3);
    void cycle_rapid_to(double p1, double p2, double p3, double a, double b, double c);
    void Feed(double height) { cycle_feed_move(hole[0], hole[1], height, kFeed); }
    void Rapid(double height) { cycle_rapid(hole[0], hole[1], height); }
    // A move to the hole shifted by the cycle's I and J.
    void RapidShifted(double height) { cycle_rapid(hole[0] + shift[0], hole[1] + shift[1], height); }

    // The bodies: the moves and commands of one hole, which the plane body has brought to R.
    int convert_cycle_g73();
    int convert_cycle_g74();
    int convert_cycle_g76_bore();
    int convert_cycle_g81();
    int convert_cycle_g82();
    int convert_cycle_g83();
    int convert_cycle_g84();
    int convert_cycle_g842();
    int convert_cycle_g843();
    int convert_cycle_g85();
    int convert_cycle_g86();
    int convert_cycle_g87();
    int convert_cycle_g88();
    int convert_cycle_g89();

    // Shared steps of the bodies. A tap goes back to `back` (the clear plane, or R for the
    // lathe's G84.2).
    void Pecks(bool back_to_r, double retract);
    void LathePecks(bool back_to_r);
    int TapHole(bool clockwise, bool rigid, int direction_error, double back);
    void Tap(bool clockwise, bool rigid, double back);
    void QueueRigidTap(double back);
    int LatheTap();
    void BoreAndStop();
    void StopAndOrient();
    void LeaveShifted();
    // The lathe's bodies leave out the mill's synchronisation points.
    bool Lathe() const { return interp.cycle_rules.lathe_bodies; }
    void Sync();
    void RestartSpindle();
    bool SpindleTurning() const;
    bool RigidTapAvailable() const;

    // The error trace, through the interpreter.
    int trace_error(int error, const char* name) { return interp.trace_error(error, name); }
    int trace_pass(int error, const char* name) { return interp.trace_pass(error, name); }

    static constexpr int kFeed = 1;     // segment kind of drilling and boring feeds
    static constexpr int kTapFeed = 5;  // segment kind of tapping feeds
    static constexpr int kRigidTapFeed = 6;  // segment kind of rigid tapping done with feeds

    MillInterpreter& interp;
    Canon& canon;
    MachineState& state;
    GCodeBlock& block;
    const Plane& plane;
    const int code;
    const bool force;
    bool fresh = false;  // the block starts a cycle other than the active one
    bool incremental = false;
    bool polar = false;
    std::array<double, 6> offset{};  // the current offsets, X to C

    double axis_word = 0;  // the cycle-axis word as the block gives it, or the last one
    double height = 0;     // where the tool is along the cycle axis
    double r = 0;
    double bottom = 0;
    double clear = 0;

    Position current{};  // where the tool is
    Position hole{};
    Position step{};  // G91 increments
    double polar_step[2] = {0, 0};  // G16 with G91: radius and angle increments

    // The cycle's words: as given (or remembered), and in machine units for the moves.
    double p = 0, q_given = 0, i_given = 0, j_given = 0, k_given = 0;
    double peck = 0;   // G73, G83: the peck increment in machine units
    double pecks = 0;  // and the number of pecks
    std::array<double, 2> shift{};  // I and J
    double middle = 0;             // G87: the height where back boring ends
};
