#include "core/exec/TrajectoryControl.h"

#include <cmath>

namespace {
constexpr double kLinearDeadBand = 1e-7;   // XYZRES
constexpr double kRotaryDeadBand = 1e-6;   // ABCRES
}  // namespace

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

bool TrajectoryControl::StraightMove(double x, double y, double z, double a, double b, double c, double /*feed*/,
                                     bool /*rapid*/, MachineState* /*state*/, int /*sourceLine*/, int /*kind*/)
{
    const std::array<double, 6> target{x, y, z, a, b, c};
    bool moves = false;
    for (int axis = 0; axis < 6; ++axis)
        moves = moves || std::fabs(target[axis] - end[axis]) > (axis < 3 ? kLinearDeadBand : kRotaryDeadBand);
    if (!moves) return false;
    end = target;
    move_tag = -1;
    ++move_count;
    ++block_count;
    return true;
}

bool TrajectoryControl::ArcMove(double x, double y, double z, double a, double b, double c, double /*centreX*/,
                                double /*centreY*/, double /*centreZ*/, double /*feed*/, int /*plane*/,
                                int /*turns*/, MachineState* /*state*/, int /*sourceLine*/, int /*kind*/)
{
    end = {x, y, z, a, b, c};
    move_tag = -1;
    ++move_count;
    ++block_count;
    return true;
}

bool TrajectoryControl::QueueAux(MachineState* /*state*/, const TrajAuxRecord* record, int /*sourceLine*/,
                                 int /*kind*/)
{
    if (record) last_aux = *record;
    ++block_count;
    return true;
}

bool TrajectoryControl::QueueSync(MachineState* /*state*/, int /*sourceLine*/, int syncCode)
{
    last_sync_code = syncCode;
    ++block_count;
    return true;
}

bool TrajectoryControl::SetMoveText(int tag)
{
    if (!traj) return false;
    move_tag = tag;
    return true;
}

bool TrajectoryControl::SetProbing(bool on)
{
    if (!traj) return false;
    probing = on;
    return true;
}

bool TrajectoryControl::SetSpindleSync(bool on)
{
    if (!traj) return false;
    spindle_sync = on;
    return true;
}
