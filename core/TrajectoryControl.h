#pragma once
// The trajectory control of one controller: it owns the planner and the flags that the
// controller and the toolpath generation share. Motion itself is queued here once motion
// planning is built; until then no move is accepted.
#include "core/Traj.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class Controller;
class MachineState;

// Soft-limit extents of one stretch of motion: six axes X to C.
struct SoftMaxMins {
    std::array<double, 6> maxima{};
    std::array<double, 6> minima{};
};
using SoftMaxMinsArray = std::vector<SoftMaxMins>;

class TrajectoryControl {
public:
    TrajectoryControl(Controller* controller, MachineState* state);

    Traj* GetTraj() { return traj.get(); }

    // Stores the look-ahead count, and as the saved count when forced or none is saved yet.
    int SetLookAhead(int count, bool force);
    int GetLookAhead() const { return look_ahead; }

    // Set while a toolpath generation runs; read by other threads.
    void SetToolPathGenerating(bool on) { toolpath_generating = on; }
    bool IsToolPathGenerating() const { return toolpath_generating; }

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
};
