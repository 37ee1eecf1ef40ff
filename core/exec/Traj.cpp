#include "core/exec/Traj.h"

void Traj::AddDwell(double /*seconds*/, MachineState* /*state*/, int /*sourceLine*/, int /*kind*/)
{
    ++dwell_count;
}

void Traj::GetCurrentPosition(int axis, double* out) const
{
    if (out && axis >= 0 && axis < static_cast<int>(position.size())) *out = position[axis];
}
