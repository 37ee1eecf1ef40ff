/*
 * Sets up an executor and passes single block on to the planner.
 */
#include "core/GcodeExec.h"

#include "core/ApiResult.h"
#include "core/Controller.h"
#include "core/IntValue.h"
#include "core/TrajectoryControl.h"

GcodeExec::GcodeExec(Controller* owner, TrajectoryControl* trajectoryControl,
                     const MachineState& current, bool isMdi)
    : controller(owner), trajectory(trajectoryControl), machine_state(current), mdi(isMdi)
{
}

int GcodeExec::SetSingleBlock(bool on)
{
    // The lock is tested only for switching on, so single block can still be switched off: a #3003
    // of 3 refuses, 2 does not.
    if (on && (TruncateClamped(controller->CurrentState().parameters[3003]) & 1)) {
        controller->SetLastError("Single Block disabled by CNTL1");
        return ApiResult::Refused;
    }
    trajectory->GetTraj()->SetSingleBlock(on);
    return ApiResult::Ok;
}
