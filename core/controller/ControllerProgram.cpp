// Loading, closing and rewinding the controller's program, and the reset codes.
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/exec/GcodeExec.h"
#include "core/toolpath/ToolPath.h"
#include "core/exec/TrajectoryControl.h"
#include "core/interp/Canon.h"
#include "core/interp/GCodeInterpreter.h"

namespace {

constexpr int kErrorTextSize = 2048;
// Cleared at every file load.
constexpr int kLoadClearedParameters[] = {3008, 4000, 4001, 3901};
// Cleared by the reset codes: the CNTL lock words.
constexpr int kControlLockParameters[] = {3003, 3004};

}  // namespace

// Each of these stops a running generation before it takes the state lock (the worker needs
// that lock to reach its end), and holds off any other until the program is replaced: the
// read-ahead of one started in between would read the mapping the load closes.
int Controller::LoadGcodeFile(const wxString& path)
{
    if (GetState() != kStateIdle) return ApiResult::Refused;
    const ToolPath::Hold hold(tool_path.get());
    StopPreview();
    const qlMutexLocker lock(&state_mutex);
    for (const int number : kLoadClearedParameters) CurrentState().parameters[number] = 0.0;
    RunResetLines(reset_codes);
    const int opened = file_source.Open(path, true);
    if (opened != 0) return opened;
    current_source = &file_source;
    if (file_exec) file_exec->Rewind();
    SendMsg(MSG_PROGRAM_LOADED, 0, 0);
    return ApiResult::Ok;
}

int Controller::LoadGcodeString(const wxString& text)
{
    return LoadGcodeUtf8(text.utf8_string());
}

int Controller::LoadGcodeUtf8(std::string_view text)
{
    const ToolPath::Hold hold(tool_path.get());
    StopPreview();
    const qlMutexLocker lock(&state_mutex);
    const int taken = string_source.SetUtf8(text);
    if (taken != 0) return taken;
    current_source = &string_source;
    if (file_exec) file_exec->Rewind();
    SendMsg(MSG_PROGRAM_LOADED, 0, 0);
    return ApiResult::Ok;
}

int Controller::CloseGcodeFile()
{
    const ToolPath::Hold hold(tool_path.get());
    StopPreview();
    const qlMutexLocker lock(&state_mutex);
    int result = ApiResult::Ok;
    if (current_source == &file_source) {
        file_source.ClearSubs();
        result = file_source.Close();
    }
    if (trajectory && trajectory->GetTraj()) trajectory->GetTraj()->ResetRun();
    return result;
}

// The preview's path belongs to the program that goes: no window may go on showing it, and
// nothing is generated for the preview until it is asked again (errors reach the list again).
void Controller::StopPreview()
{
    if (!tool_path) return;
    const ToolPath::Hold hold(tool_path.get());
    tool_path->DiscardPath();
    SetToolPathGenerating(false);
}

int Controller::RewindFile()
{
    if (file_exec) file_exec->Rewind();
    if (trajectory) trajectory->GetTraj()->SetCurrentBlockLine(0);
    return ApiResult::Ok;
}

int Controller::RunResetCodes(const wxString& codes)
{
    // The generation worker drives the same interpreter, layer and machine state.
    const ToolPath::Hold hold(tool_path.get());
    // A reset ends a run under way first, with its motion.
    EndRun();
    const qlMutexLocker lock(&state_mutex);
    RunResetLines(codes);
    return ApiResult::Ok;
}

void Controller::RunResetLines(const wxString& codes)
{
    // A reset ends a macro alarm; one that ends a finished batch (its output on) starts
    // counting the parts again.
    if (GetInputSignal(SIGNAL_MACRO_ALARM)) SetOutputSignal(SIGNAL_MACRO_ALARM, false);
    if (GetInputSignal(SIGNAL_RESET)) {
        SetOutputSignal(SIGNAL_RESET, false);
        SetPartsCount(0, false);
    }
    for (const int number : kControlLockParameters) CurrentState().parameters[number] = 0.0;
    if (file_exec) file_exec->FollowMachineType();
    GCodeInterpreter* interp = file_exec ? file_exec->GetInterpreter() : nullptr;
    if (!interp) return;

    GcodeStringArray lines(this);
    lines.SetText(codes);
    lines.SplitLines();
    interp->cancel_modal_macro();
    Canon* layer = file_exec->GetCanon();
    layer->SetMotionPending(false);
    wxString text;
    for (int index = 0; lines.GetLine(index, text) == 0; ++index) {
        const int result = interp->execute_line(text, index, true, 0);
        if (!IsLineResultSuccess(result)) {
            char message[kErrorTextSize] = {};
            interp->get_error_text(result, message, kErrorTextSize);
            SetLastError(Canon::Decode(message));
            break;
        }
    }
    layer->Clear();  // the reset codes move nothing
}

MachineState& Controller::StateOutsidePreview()
{
    MachineState* kept = tool_path ? tool_path->GetStateAfterGeneration() : nullptr;
    return kept ? *kept : CurrentState();
}

// The stack holds and restores the controller's state: during a generation that is the state
// the worker puts back at its end, never the record the preview is running on.
void Controller::MachineStatePush()
{
    const qlMutexLocker lock(&state_mutex);
    machine_state_stack.push_back(std::make_unique<MachineState>(StateOutsidePreview()));
}

void Controller::MachineStatePop()
{
    const qlMutexLocker lock(&state_mutex);
    if (machine_state_stack.empty()) return;
    MachineState& state = StateOutsidePreview();
    state = *machine_state_stack.back();
    if (trajectory) trajectory->SetFeed(state.parameters[2134]);
    spindle.SetCommandRPM(state.parameters[2132]);
    machine_state_stack.pop_back();
}

void Controller::MachineStateClear()
{
    const qlMutexLocker lock(&state_mutex);
    machine_state_stack.clear();
}

MpgSlot* Controller::FindMpgSlot(int slot)
{
    return slot >= 0 && slot < kMpgSlotCount ? &mpg_slots[slot] : nullptr;
}

void Controller::SetMpgAxis(int slot, int axis)
{
    MpgSlot* found = FindMpgSlot(slot);
    if (found && ((axis >= -1 && axis <= 11) || axis == MpgSlot::kJogChannel)) found->axis = axis;
}

void Controller::SetMpgCountsPerDetent(int slot, int counts)
{
    MpgSlot* found = FindMpgSlot(slot);
    if (!found || (counts <= 0 && counts != -1)) return;
    found->counts_per_detent = counts == -1 ? 4 : counts;
}

void Controller::ClearSoftLimits()
{
    if (!trajectory || !tool_path) return;
    // The generation worker resets the same list under the recorder's lock.
    qlMutexLocker lock(&tool_path->GetMutex());
    trajectory->soft_max_mins.clear();
}

int Controller::DryRunToLine(int line)
{
    scan_progress = 0;
    dry_run_mode = 0;
    dry_run_line = line;
    return PostEvent(evtStartDryRun);
}
