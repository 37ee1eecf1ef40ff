#pragma once
// The trajectory control of one controller: between the canonical runner and the planner. For
// every move of a real run it works out the distances, dead bands, path velocity and
// acceleration and the velocity limits from the per-axis limits, loads them into the planner
// and calls its builder; when the planner's queue is full it waits for room rather than lose
// the move. It owns the planner, the look-ahead count that the file loop keeps and the
// current feed, and a few values the toolpath recorder keeps here.
#include "core/exec/Traj.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class ExecHost;
class MachineState;

// Soft-limit extents of one stretch of motion: six axes X to C.
struct SoftMaxMins {
    std::array<double, 6> maxima{};
    std::array<double, 6> minima{};
};
using SoftMaxMinsArray = std::vector<SoftMaxMins>;

// What one axis may do. Only limited axes cap the velocity; the acceleration of the axis that
// moves furthest, and the plane's for arcs, apply whatever the flag.
struct AxisLimit {
    bool limited = false;
    double max_v = 2000.0;  // units per second
    double max_a = 10.0;    // units per second squared
};

class TrajectoryControl {
public:
    // Sync codes of QueueSync.
    static constexpr int kSyncPlain = -1;
    static constexpr int kSyncProbe = 7;
    static constexpr int kSyncSpindleStop = 11;
    static constexpr int kSyncSpindleForward = 12;
    static constexpr int kSyncSpindleReverse = 13;
    static constexpr int kSyncSourceChange = Traj::kSyncSourceChange;
    static constexpr int kRapidKind = 2;
    static constexpr int kArcKind = 3;
    static constexpr double kMaxOverridePercent = 250.0;

    // `cycle_t`: the controller's motion period in seconds.
    TrajectoryControl(ExecHost* controller, MachineState* state, double cycle_t = 0.001);

    Traj* GetTraj() { return traj.get(); }

    // Stores the look-ahead count, and as the saved count when forced or none is saved yet.
    int SetLookAhead(int count, bool force);
    int GetLookAhead() const { return look_ahead; }
    int GetSavedLookAhead() const { return saved_look_ahead; }
    // Single block runs one block ahead; its end gives the saved count back.
    void SaveLookAhead() { saved_look_ahead = look_ahead.load(); }
    void RestoreLookAhead() { look_ahead = saved_look_ahead.load(); }

    // Dead bands of X, Y, Z and of A, B, C.
    void SetDeadBands(double xyz, double abc);
    double GetXyzDeadBand() const { return xyz_res; }
    double GetAbcDeadBand() const { return abc_res; }
    void SetAxisLimit(int axis, const AxisLimit& limit);
    const AxisLimit& GetAxisLimit(int axis) const { return axis_limits[std::size_t(axis)]; }

    // Asked while a move waits for room in a full queue; true gives the move up.
    void SetGiveUp(std::function<bool()> giveUp) { give_up = std::move(giveUp); }

    // Set while a toolpath generation runs; read by other threads.
    void SetToolPathGenerating(bool on) { toolpath_generating = on; }
    bool IsToolPathGenerating() const { return toolpath_generating; }

    // The feed of every planned move (units per minute, or per revolution in G95).
    double GetFeed() const { return feed; }
    void SetFeed(double value) { feed = value; }

    // Plans one straight move; false for a move of zero length (nothing queued).
    bool StraightMove(double x, double y, double z, double a, double b, double c, double feed, bool rapid,
                      MachineState* state, int sourceLine, int kind);
    // Plans one arc (plane 170 XY, 180 XZ, 190 YZ); false when it has no length.
    bool ArcMove(double x, double y, double z, double a, double b, double c, double centreX, double centreY,
                 double centreZ, double feed, int plane, int turns, MachineState* state, int sourceLine, int kind);
    bool QueueAux(MachineState* state, const TrajAuxRecord* record, int sourceLine, int kind);
    bool QueueSync(MachineState* state, int sourceLine, int syncCode);
    bool QueueDwell(double seconds, MachineState* state, int sourceLine);
    // The move tag of the next queued block.
    bool SetMoveText(int tag);
    bool SetProbing(bool on);
    bool SetSpindleSync(bool on);
    bool IsProbing() const { return probing; }
    // Whether the dead-banded distance from the commanded position to the target is not 0.
    bool MoveLength(double x, double y, double z, double a, double b, double c) const;

    // Set by the toolpath worker before a generation; the first display record consumes it
    // and starts a new display file.
    std::atomic<bool> display_reset{false};
    // Extents of the recorded path, X to C; a reset sets maxima to -1e20 and minima to +1e20.
    std::array<double, 6> path_maxima{};
    std::array<double, 6> path_minima{};
    SoftMaxMinsArray soft_max_mins;

private:
    // Velocity asked of a move: the feed per second, or 20000 for rapids and feed per revolution.
    double RequestedVelocity(double feed, bool rapid, const MachineState* state) const;
    std::array<double, 6> CommandedPosition() const;
    std::array<double, 6> DeadBanded(const std::array<double, 6>& target, const std::array<double, 6>& from) const;
    // Loads the planner's run state shared by lines and arcs.
    void LoadRunState(double pathV, double requestedV, double accelT, double limitFactor, bool rapid, double feed,
                      const MachineState* state);
    // Runs a builder, waiting for room while the queue is full; false when the move was given up.
    bool Queue(const std::function<int()>& build);
    int PathModeOf(const MachineState* state) const;

    ExecHost* controller;
    MachineState* state;
    std::unique_ptr<Traj> traj;
    std::atomic<int> look_ahead{20};
    std::atomic<int> saved_look_ahead{-1};  // -1: none saved
    double xyz_res = 1e-6;
    double abc_res = 1e-5;
    std::array<AxisLimit, 6> axis_limits{};
    std::function<bool()> give_up;
    std::atomic<bool> toolpath_generating{false};
    std::atomic<double> feed{10.0};
    bool probing = false;
    bool spindle_sync = false;
};
