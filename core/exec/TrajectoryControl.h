#pragma once
// The trajectory control of one controller: it owns the planner, the current feed and the
// flags that the controller and the toolpath generation share. Until motion planning is built
// a planned block is counted and dropped: nothing executes motion.
#include "core/exec/Traj.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class Controller;
class MachineState;

// A planner block without motion that switches an enable flag when the planner reaches it.
struct TrajAuxRecord {
    static constexpr int kFeedHold = 0;
    static constexpr int kFeedOverride = 1;
    static constexpr int kSpindleOverride = 2;

    int kind = kFeedHold;
    int value = 0;
    int reserved = 0;
    char text[80] = {};
};
static_assert(sizeof(TrajAuxRecord) == 92);
// Soft-limit extents of one stretch of motion: six axes X to C.
struct SoftMaxMins {
    std::array<double, 6> maxima{};
    std::array<double, 6> minima{};
};
using SoftMaxMinsArray = std::vector<SoftMaxMins>;

class TrajectoryControl {
public:
    // Sync codes of QueueSync.
    static constexpr int kSyncPlain = -1;
    static constexpr int kSyncProbe = 7;
    static constexpr int kSyncSpindleStop = 11;
    static constexpr int kSyncSpindleForward = 12;
    static constexpr int kSyncSpindleReverse = 13;
    static constexpr int kSyncSourceChange = 14;

    TrajectoryControl(Controller* controller, MachineState* state);

    Traj* GetTraj() { return traj.get(); }

    // Stores the look-ahead count, and as the saved count when forced or none is saved yet.
    int SetLookAhead(int count, bool force);
    int GetLookAhead() const { return look_ahead; }

    // Set while a toolpath generation runs; read by other threads.
    void SetToolPathGenerating(bool on) { toolpath_generating = on; }
    bool IsToolPathGenerating() const { return toolpath_generating; }

    // The feed of every planned move (units per minute, or per revolution in G95).
    double GetFeed() const { return feed; }
    void SetFeed(double value) { feed = value; }

    // Plans one straight move; false for a move of zero length (nothing queued).
    bool StraightMove(double x, double y, double z, double a, double b, double c, double feed, bool rapid,
                      MachineState* state, int sourceLine, int kind);
    // Plans one arc; false when nothing was queued.
    bool ArcMove(double x, double y, double z, double a, double b, double c, double centreX, double centreY,
                 double centreZ, double feed, int plane, int turns, MachineState* state, int sourceLine, int kind);
    bool QueueAux(MachineState* state, const TrajAuxRecord* record, int sourceLine, int kind);
    bool QueueSync(MachineState* state, int sourceLine, int syncCode);
    // The move tag of the next queued block.
    bool SetMoveText(int tag);
    bool SetProbing(bool on);
    bool SetSpindleSync(bool on);
    bool IsProbing() const { return probing; }

    // What the planner was handed since construction.
    int GetMoveCount() const { return move_count; }
    int GetBlockCount() const { return block_count; }
    int GetLastSyncCode() const { return last_sync_code; }
    const TrajAuxRecord& GetLastAux() const { return last_aux; }
    // Set by the toolpath worker before a generation; the first display record consumes it
    // and starts a new display file.
    std::atomic<bool> display_reset{false};
    // Extents of the recorded path, X to C; a reset sets maxima to -1e20 and minima to +1e20.
    std::array<double, 6> path_maxima{};
    std::array<double, 6> path_minima{};
    SoftMaxMinsArray soft_max_mins;

private:
    Controller* controller;
    MachineState* state;
    std::unique_ptr<Traj> traj;
    int look_ahead = 0;
    int saved_look_ahead = -1;  // -1: none saved
    std::atomic<bool> toolpath_generating{false};
    double feed = 0.0;
    std::array<double, 6> end{};  // end of the last planned move
    int move_tag = -1;
    bool probing = false;
    bool spindle_sync = false;
    int move_count = 0;
    int block_count = 0;
    int last_sync_code = 0;
    TrajAuxRecord last_aux;
};
