#include "core/GcodeExec.h"

GcodeExec::GcodeExec(Controller* owner, TrajectoryControl* trajectoryControl,
                     const MachineState& current, bool isMdi)
    : controller(owner), trajectory(trajectoryControl), machine_state(current), mdi(isMdi)
{
}
