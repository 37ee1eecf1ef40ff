#pragma once
// The trajectory control of one controller: it owns the planner and the flags that the
// controller and the toolpath generation share. Motion itself is queued here once motion
// planning is built; until then no move is accepted.
#include "core/Traj.h"

#include <atomic>
#include <memory>

class Controller;
class MachineState;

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

private:
    Controller* controller;
    MachineState* state;
    std::unique_ptr<Traj> traj;
    int look_ahead = 0;
    int saved_look_ahead = -1;  // -1: none saved
    std::atomic<bool> toolpath_generating{false};
};
