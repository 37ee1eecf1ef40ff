// The controller as the host of its canonical layers and interpreters, and the runs of their
// queues: display segments go from the runner's segment sink to the toolpath recorder.
#include "core/controller/Controller.h"

#include "core/exec/CanonRunner.h"
#include "core/exec/Traj.h"
#include "core/exec/TrajectoryControl.h"
#include "core/toolpath/ToolPath.h"

namespace {
// Modal groups are numbered from 1, so the array lookup subtracts 1: group 13 is element 12.
constexpr int kGroupSpindleMode = 13;  // #4013: 960 is G96 constant surface speed
constexpr double kConstantSurfaceSpeed = 960.0;
}  // namespace

// Answers false while there is no trajectory control or it has no Traj yet, so callers need no
// check of their own.
bool Controller::IsSingleBlockMotion() const
{
    return trajectory && trajectory->GetTraj() && trajectory->GetTraj()->IsSingleBlock();
}

// An S value has two meanings, chosen by the active spindle mode. Under constant surface speed it
// is stored as a surface speed, and neither the programmed speed nor the macro is touched. In any
// other mode it is an RPM: it is stored, commanded, and then passed to the "spindlespeed" macro.
void Controller::SetProgrammedSpindleSpeed(double speed)
{
    MachineState& current = CurrentState();
    // The entry is a pointer and may be null; that counts as not being in constant surface speed,
    // so the value is taken as RPM.
    const double* mode = current.modal_group[kGroupSpindleMode - 1];
    if (mode && *mode == kConstantSurfaceSpeed) {
        *current.surface_speed = speed;
        spindle.SetSurfaceSpeed(speed);
        return;
    }
    *current.spindle_speed = speed;
    current.programmed_speed = speed;
    spindle.SetCSSMode(false);
    spindle.SetCommandRPM(speed);
    CallSpindleToolMacro("spindlespeed", 4, {speed, 0.0}, 1);
}

void Controller::SetSpindleDirection(int direction)
{
    spindle.SetDirection(direction, true);
}

// The pointer leads into the recorder, so it must not be kept longer than tool_path lives; null
// means there is nothing that could ask for an abort.
const std::atomic<bool>* Controller::GenerationAbortFlag() const
{
    return tool_path ? &tool_path->AbortFlag() : nullptr;
}

// The runner exists for this one call and works directly on the caller's line counter, state and
// resume line. A null layer is not an error: it reports that nothing was run.
CanonRunResult Controller::RunCanon(Canon* layer, TrajectoryControl* trajectoryControl, bool display,
                                    int* lineCounter, MachineState* state, int sourceLine, int* resumeLine)
{
    if (!layer) return CanonRun::CANON_RUN_NOTHING;
    CanonRunner runner(*this, *layer, trajectoryControl, display, lineCounter, state, sourceLine, resumeLine,
                       current_source);
    // Without display no sink is set, so this call sends no segments to the recorder.
    if (display) {
        runner.SetSegmentSink([this](const CanonSegment& segment) {
            if (tool_path) tool_path->AppendSegment(segment);
        });
    }
    return runner.Run();
}

CanonRunResult Controller::RunCanonScan(Canon* layer, int* lineCounter, MachineState* state,
                                        GcodeContainer* container, double startX, double startY, double startZ,
                                        bool* found)
{
    return CanonRunner::Scan(*this, layer, lineCounter, state, container, startX, startY, startZ, found);
}
