/*
 * Builds a trajectory control with its own planner and keeps the current and the saved look-ahead
 * count.
 */
#include "core/TrajectoryControl.h"

TrajectoryControl::TrajectoryControl(Controller* owner, MachineState* machineState)
    : controller(owner), state(machineState), traj(std::make_unique<Traj>())
{
}

int TrajectoryControl::SetLookAhead(int count, bool force)
{
    look_ahead = count;
    if (force || saved_look_ahead == -1) saved_look_ahead = count;
    return count;
}
