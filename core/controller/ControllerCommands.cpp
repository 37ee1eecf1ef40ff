// Controller commands of the interpreters, the run loops and the value interface: work
// offsets by fixture, the program line, single block, the feed-hold and feed-override locks,
// the run-to-line scan.
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/machine/FixtureTable.h"
#include "core/program/GcodeContainer.h"
#include "core/exec/GcodeExec.h"
#include "core/platform/IntValue.h"
#include "core/toolpath/ToolPath.h"
#include "core/exec/Traj.h"
#include "core/exec/TrajectoryControl.h"
#include "core/interp/Canon.h"
#include "core/interp/GCodeInterpreter.h"

#include <algorithm>

namespace {
constexpr int kFeedHoldLocked = 1;      // bit 0 of #3004
constexpr int kFeedOverrideLocked = 2;  // bit 1 of #3004
constexpr int kErrorTextSize = 2048;
}  // namespace

int Controller::SetGcodeLine(int line, bool force)
{
    const int count = file_source.GetLineCount();
    if (line >= count) {
        line = count - 1;
        force = true;
    }
    line = std::max(line, 0);
    file_exec->SetCurrentLine(line);
    if (line == 0) file_exec->SetLastExecutedLine(-1);
    trajectory->GetTraj()->SetCurrentBlockLine(line);
    if (line != last_reported_line || force) {
        last_reported_line = line;
        SendMsg(MSG_LINE_CHANGED, line, IsFileRunning() ? 1 : 0);
    }
    return ApiResult::Ok;
}

int Controller::SetSingleBlock(bool on)
{
    if (file_exec->SetSingleBlock(on) != ApiResult::Ok) return ApiResult::Refused;
    SetOutputSignal(SIGNAL_SINGLE_BLOCK, on);
    return ApiResult::Ok;
}

bool Controller::FeedHold()
{
    if (TruncateClamped(LockCurrentState()->parameters[3004]) & kFeedHoldLocked) {
        feed_hold_pending = true;
        SetLastError("Feed Hold disabled by CNTL2");
        return false;
    }
    if (PostEvent(evtFeedHold, __FILE__, __LINE__) != 1) return false;
    feed_hold_pending = false;
    return true;
}

void Controller::SetFeedHoldEnabled(bool on)
{
    {
        const LockedState state = LockCurrentState();
        double& controlWord = state->parameters[3004];
        if (!on) {
            saved_control_word = TruncateClamped(controlWord);
            controlWord = saved_control_word | kFeedHoldLocked;
            return;
        }
        controlWord = saved_control_word & ~kFeedHoldLocked;
    }
    if (feed_hold_pending) FeedHold();
}

void Controller::SetFeedOverrideEnabled(bool on)
{
    const qlMutexLocker lock(&state_mutex);
    double& controlWord = current_state->parameters[3004];
    saved_control_word = TruncateClamped(controlWord);
    controlWord = on ? saved_control_word & ~kFeedOverrideLocked : saved_control_word | kFeedOverrideLocked;
    // The flag follows the request: switching on after a lock enables the override again.
    current_state->feed_override_enabled = on;
}

int Controller::FeatureNotAvailable()
{
    return SetLastError("Feature not avalable");
}

int Controller::RunScanToLine(int target, int mode)
{
    if (!file_exec || !file_exec->GetInterpreter()) return ApiResult::Ok;
    // The generation worker drives the same interpreter, layer and machine state: it ends
    // first, and one asked for meanwhile waits for the scan's end.
    const ToolPath::Hold hold(tool_path.get());
    const qlMutexLocker lock(&state_mutex);
    file_exec->FollowMachineType();
    GCodeInterpreter* interp = file_exec->GetInterpreter();
    GcodeContainer* program = current_source;
    if (!program) return ApiResult::Ok;

    const bool stopsAtTarget = mode == 0 || mode == 1;
    const int total = mode != 0 ? program->GetLineCount() : target;
    SetToolPathGenerating(true);
    scan_abort = false;
    scan_progress = 0;
    if (trajectory) trajectory->display_reset = true;
    Canon* layer = file_exec->GetCanon();
    layer->Clear();
    file_exec->AttachProgram(program);

    // A program that never ends stops at the bound the preview has; block-deleted lines are
    // passed over as the preview passes them.
    const int lineLimit = ProgramLineLimit(program->GetLineCount());
    int executed = 0;
    wxString text;
    for (int line = 0; !scan_abort && program->GetLine(line, text) == 0;) {
        if (executed++ == lineLimit) {
            SetToolPathGenerating(false);
            SetLastError(wxString::Format("Line %d: Run to line stopped: the program ran more than %d lines and does "
                                          "not seem to end (limit: %s in [Preferences]).",
                                          line + 1, lineLimit, kLineLimitKey));
            break;
        }
        if (!file_exec->IsBlockDeleted(text)) {
            const int result = interp->execute_line(text, line, false, program->GetActiveNumber());
            if (result == GCodeInterpreter::kJump) {
                line = interp->goto_line;
                continue;
            }
            layer->Clear();  // the scan moves nothing
            if (result == GCodeInterpreter::kProgramEnd) break;
            if (!IsLineResultSuccess(result)) {
                char message[kErrorTextSize] = {};
                interp->get_error_text(result, message, kErrorTextSize);
                // Lowered first: while a toolpath is being generated the error list keeps no text.
                SetToolPathGenerating(false);
                SetLastError(wxString::Format("Line %d: ", line + 1) + Canon::Decode(message));
                break;
            }
        }
        ++line;
        if (stopsAtTarget && line == target) {
            file_exec->SetCurrentLine(line);
            break;
        }
        if (total > 0) scan_progress = std::min(line * 100 / total, 100);
    }
    program->ClearCallStack();
    scan_progress = 100;
    SetToolPathGenerating(false);
    return ApiResult::Ok;
}
