#pragma once
// The motion planner of a trajectory control. For now it holds the blending settings that the
// controller loads from its profile, the overrides and the single-block flag; the planner
// queue and its segment builders join it when motion planning is built, and until then the
// queue is always empty and a dwell block is counted, not executed.
#include "core/machine/MachineState.h"

#include <array>
#include <atomic>

// One planner queue element: what the controller reads of the block at the head of the queue.
struct TrajBlock {
    MachineState state;        // the machine state in force for the block
    int source_line = -1;      // program line the block came from
    int container_number = 0;  // program source part holding that line
    int move_tag = -1;         // the tag handed in before the block was queued
};

class Traj {
public:
    int SetCvAngleStopEnabled(bool on) { cv_angle_stop_enabled = on; return 0; }
    int SetCvAngleStop(double degrees) { cv_angle_stop = degrees; return 0; }
    int SetCvDistanceEnabled(bool on) { cv_distance_enabled = on; return 0; }
    bool IsCvAngleStopEnabled() const { return cv_angle_stop_enabled; }
    double GetCvAngleStop() const { return cv_angle_stop; }
    bool IsCvDistanceEnabled() const { return cv_distance_enabled; }

    // Queues a dwell block of the given seconds.
    void AddDwell(double seconds, MachineState* state, int sourceLine, int kind);
    int GetDwellCount() const { return dwell_count; }
    // The commanded position of axis 0..5; another axis leaves `out` unchanged.
    void GetCurrentPosition(int axis, double* out) const;
    // The block at the head of the look-ahead queue, or null when the queue is empty.
    TrajBlock* GetCurrentBlock() { return nullptr; }

    bool IsSingleBlock() const { return single_block; }
    void SetSingleBlock(bool on) { single_block = on; }

    // Feed hold: the state machine starts it on entering a hold and ends it on leaving one.
    // Until motion planning is built nothing moves, so the hold stops where the run stands.
    void StartFeedHold() { holding = true; }
    void EndFeedHold() { holding = false; }
    bool IsHolding() const { return holding; }
    // Where the hold stopped the machine, X Y Z A B C.
    std::array<double, 6> GetHoldPosition() const { return position; }

    // Overrides as fractions (1.0 = 100 %), applied to every queued block; nothing is queued
    // until motion planning is built, so they are only stored.
    double GetFeedOverride() const { return feed_override; }
    double GetRapidOverride() const { return rapid_override; }
    int SetFeedOverride(double fraction) { feed_override = fraction; return 0; }
    int SetRapidOverride(double fraction) { rapid_override = fraction; return 0; }
    // Applies the stored overrides to the queued blocks again.
    int ResyncOverrides() { return 0; }
    // Moves the jog channel by the distance with the slot's rate and acceleration; 0. The jog
    // channel joins when motion planning is built.
    int MpgMoveCounts(double /*distance*/, int /*slot*/) { return 0; }
    // Back to the start of a run: the run position and the queue state. Nothing is queued
    // until motion planning is built.
    int ResetRun() { return 0; }

private:
    bool cv_angle_stop_enabled = false;
    double cv_angle_stop = 0.0;  // degrees
    bool cv_distance_enabled = false;
    std::array<double, 6> position{};
    // Switched by the exported functions and read by state actions on other threads.
    std::atomic<bool> single_block{false};
    std::atomic<bool> holding{false};
    double feed_override = 1.0;
    double rapid_override = 1.0;
    int dwell_count = 0;
};
