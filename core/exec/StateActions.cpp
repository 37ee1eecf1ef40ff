/*
 * Carries out the side effects of the machine's transitions, working through the controller's
 * hooks, planner, two executors and run timers. The functions keep nothing themselves: what has to
 * outlive an action, such as the single block and #4000 set aside for an MDI run, is stored in the
 * controller. Helpers in the unnamed namespace do the hold, probe and timer work that the file run
 * and the MDI run share. On a transition the exit action of the state being left comes first, then
 * the transition's action, then the entry action of the new state, so a pair of exit and entry
 * actions brackets the work between them. The current program is looked at under the state lock,
 * which is let go before the hooks are called.
 */
#include "core/exec/StateActions.h"

#include "core/exec/ExecHost.h"
#include "core/program/GcodeContainer.h"
#include "core/program/GcodeStringArray.h"
#include "core/exec/GcodeExec.h"
#include "core/exec/Traj.h"
#include "core/exec/TrajectoryControl.h"

#include <wx/intl.h>

namespace {

constexpr int kProbeMacroType = 2;
constexpr int kToolChangeMacroType = 3;
constexpr int kProgramNumber = 4000;  // #4000, cleared for the length of an MDI run
constexpr int kMotionModeNormal = 0;

// Every action's first (or, where said, last) step: its name in the log.
void LogAction(ExecHost* controller, const char* name)
{
    if (controller->IsLogging()) controller->Log(wxGetTranslation(name));
}

// Null when the controller has no trajectory control, so the callers test the result before they
// use it.
Traj* Planner(ExecHost* controller)
{
    TrajectoryControl* trajectory = controller->GetTrajectoryControl();
    return trajectory ? trajectory->GetTraj() : nullptr;
}

// Leaving a feed hold: the planner's hold ends and whoever waits for it goes on. It ends
// whether or not the motion had come to rest: a resume before the stop must not leave the
// queued moves held.
void EndHold(ExecHost* controller, const char* name)
{
    // The planner leaves its hold before the waiters are released, so a thread woken by
    // ReleaseHold does not find the queue still held by this feed hold.
    if (Traj* planner = Planner(controller)) planner->EndFeedHold();
    controller->ReleaseHold();
    LogAction(controller, name);
}

// Entering a feed hold: the planner holds, and where it stopped is kept.
void StartHold(ExecHost* controller)
{
    if (Traj* planner = Planner(controller)) {
        planner->StartFeedHold();
        // Read after StartFeedHold, since it is the position of this hold; without a planner the
        // controller keeps the held position it had.
        controller->SetHeldPosition(planner->GetHoldPosition());
    }
}

// Used on entering the running, probing, threading and tapping sub-states; their exits pause the
// timers again. A feed hold starts no timers, so the time spent in it is not counted: leaving
// S_FILE_RUNNING2 pauses them and the return to it starts them.
void LogAndStartTimers(ExecHost* controller, const char* name)
{
    LogAction(controller, name);
    controller->StartRunTimers();
}

void LogAndPauseTimers(ExecHost* controller, const char* name)
{
    LogAction(controller, name);
    controller->PauseRunTimers();
}

void LogAndNormalMotion(ExecHost* controller, const char* name)
{
    LogAction(controller, name);
    controller->Hooks().SetMotionMode(kMotionModeNormal);
}

// Unlike a feed hold this leaves the planner alone and just wakes the waiting threads, which is
// why the exit from a macro hold has no planner hold to end.
void EnterMacroHold(ExecHost* controller, const char* name)
{
    LogAction(controller, name);
    controller->BroadcastMacroHold();
}

// The mirror of StartProbe: the back end stops probing first, then the probeoff macro gets the
// probe number as its one argument, and the message to the listeners comes last.
void StopProbe(ExecHost* controller, const char* name)
{
    LogAction(controller, name);
    controller->Hooks().MotionStopProbe();
    const int probe = controller->GetProbeNumber();
    controller->Hooks().CallEventMacro("probeoff", kProbeMacroType, {double(probe)});
    controller->Hooks().PostMsgText(MSG_PROBE_STOPPED, probe, wxString());
}

// Starts the back end's probing once the probe's input is known to be off; a back end that
// cannot probe stops the run.
void StartProbe(ExecHost* controller, int probe)
{
    // Called before the back end is asked to probe, so the macro has been called by the time
    // MotionStartProbe answers.
    controller->Hooks().CallEventMacro("probeon", kProbeMacroType, {double(probe)});
    if (controller->Hooks().MotionStartProbe() == BackEndHooks::kProbeNotSupported) {
        const char* text = "Probing not supported by motion plugin.";
        controller->SetLastError(text);
        controller->Log(wxGetTranslation(text));
        // Posted from within a transition, so the stop waits in the machine's queue: the move to
        // Probing is completed first, and the stop then leads to Idle.
        controller->PostEvent(evtStop, __FILE__, __LINE__);
        return;
    }
    controller->Hooks().PostMsgText(MSG_PROBE_STARTED, probe, wxString());
}

}  // namespace

// The list in the header declares these functions and defines them here, so a name added to it
// needs no further code; #name makes the logged text the function's own name.
#define STATE_DEFINE_LOG_ONLY_ACTION(name) \
    void name(ExecHost* controller) { LogAction(controller, #name); }
STATE_LOG_ONLY_ACTIONS(STATE_DEFINE_LOG_ONLY_ACTION)
#undef STATE_DEFINE_LOG_ONLY_ACTION

void S_IDLE_on_entry(ExecHost* controller)
{
    LogAction(controller, "S_IDLE_on_entry");
    controller->SetSpindleOverrideEnabled(true);
    controller->PauseRunTimers();
    // Comes last, so that the threads it wakes find the timers paused and the spindle override
    // allowed.
    controller->BroadcastIdle();
}

void S_JOGGING_on_exit(ExecHost* controller)
{
    controller->Hooks().SetMotionMode(kMotionModeNormal);
    LogAction(controller, "S_JOGGING_on_exit");
}

void S_CONFIG_on_entry(ExecHost* controller)
{
    LogAction(controller, "S_CONFIG_on_entry");
    controller->Hooks().PostMsg(MSG_CONFIG_STARTED, 0, 0, 0);
}

void S_CONFIG_on_exit(ExecHost* controller)
{
    LogAction(controller, "S_CONFIG_on_exit");
    controller->ClearConfigCounter();
    controller->Hooks().ConfigExitHookA();
    {
        // The preview's worker reads the machine type and modes of the state under this lock.
        const qlMutexLocker lock(&controller->StateMutex());
        controller->LoadGcodeDefaults();
    }
    // The lock covers the defaults alone; the settings and the hooks after them run without it, so
    // the preview's worker need not wait for them.
    controller->LoadSettings();
    controller->Hooks().ConfigExitHookB();
    controller->Hooks().ConfigExitHookC();
    controller->Hooks().PostMsg(MSG_CONFIG_ENDED, 0, 0, 0);
}

// --- The file run ---

void S_FILE_RUNNING_on_entry(ExecHost* controller)
{
    LogAndNormalMotion(controller, "S_FILE_RUNNING_on_entry");
    GcodeExec* exec = controller->GetFileExec();
    if (!exec) return;
    const qlMutexLocker lock(&controller->StateMutex());
    const GcodeContainer* program = controller->GetCurrentSource();
    const int count = program ? program->GetLineCount() : 0;
    // A line number left over from a longer program is pulled back: with 100 lines a current line
    // of 250 becomes 100, and with no program it becomes 0. A line equal to the count stays as it
    // is.
    if (exec->GetCurrentLine() > count) exec->SetCurrentLine(count);
}

// Runs when the file run as a whole is left, by a stop or a hold, and not on changes between its
// sub-states. Pausing the executor makes it ignore a WakeRunner that arrives late.
void S_FILE_RUNNING_on_exit(ExecHost* controller)
{
    LogAction(controller, "S_FILE_RUNNING_on_exit");
    if (GcodeExec* exec = controller->GetFileExec()) exec->SetPaused(true);
}

// Runs on each entry to this sub-state, so also on the return from a feed hold or a probe and
// after a rewind: MSG_RUN_STARTED does not mark the first cycle start alone.
void S_FILE_RUNNING2_on_entry(ExecHost* controller)
{
    LogAndStartTimers(controller, "S_FILE_RUNNING2_on_entry");
    controller->Hooks().PostMsg(MSG_RUN_STARTED, 0, 0, 0);
    controller->Hooks().SendMsg(MSG_RUN_STARTED, 0, 0);
}

void S_FILE_RUNNING2_on_exit(ExecHost* controller)
{
    LogAndPauseTimers(controller, "S_FILE_RUNNING2_on_exit");
}

// Runs on every way out of the hold, not just the resume: a jog, a stop and a hold of the machine
// also end the planner's hold here.
void S_FILE_HOLD_on_exit(ExecHost* controller)
{
    EndHold(controller, "S_FILE_HOLD_on_exit");
}

void S_FILE_PROBING_on_entry(ExecHost* controller)
{
    LogAndStartTimers(controller, "S_FILE_PROBING_on_entry");
}

void S_FILE_PROBING_on_exit(ExecHost* controller)
{
    LogAndPauseTimers(controller, "S_FILE_PROBING_on_exit");
}

void S_FILE_PROBE_HOLD_on_exit(ExecHost* controller)
{
    EndHold(controller, "S_FILE_PROBE_HOLD_on_exit");
}

void S_FILE_THREADING_on_entry(ExecHost* controller)
{
    LogAndStartTimers(controller, "S_FILE_THREADING_on_entry");
}

void S_FILE_THREADING_on_exit(ExecHost* controller)
{
    LogAndPauseTimers(controller, "S_FILE_THREADING_on_exit");
}

void S_FILE_THREAD_HOLD_on_exit(ExecHost* controller)
{
    EndHold(controller, "S_FILE_THREAD_HOLD_on_exit");
}

void S_FILE_HOLD_JOGGING_on_exit(ExecHost* controller)
{
    // The planner is not touched: its hold already ended when S_FILE_HOLD was left for the jog.
    controller->Hooks().SetMotionMode(kMotionModeNormal);
    controller->ReleaseHold();
    LogAction(controller, "S_FILE_HOLD_JOGGING_on_exit");
}

void S_FILE_TAPPING_on_entry(ExecHost* controller)
{
    LogAndStartTimers(controller, "S_FILE_TAPPING_on_entry");
}

void S_FILE_TAPPING_on_exit(ExecHost* controller)
{
    controller->PauseRunTimers();
    LogAction(controller, "S_FILE_TAPPING_on_exit");
}

void S_FILE_MACRO_HOLD_on_entry(ExecHost* controller)
{
    EnterMacroHold(controller, "S_FILE_MACRO_HOLD_on_entry");
}

void S_FILE_MACRO_JOGGING_on_exit(ExecHost* controller)
{
    LogAndNormalMotion(controller, "S_FILE_MACRO_JOGGING_on_exit");
}

// Serves the feed hold from running, probing and threading alike; the exit action of the sub-state
// left has already paused the timers.
void S_FILE_RUNNING_start_feed_hold(ExecHost* controller)
{
    LogAction(controller, "S_FILE_RUNNING_start_feed_hold");
    StartHold(controller);
}

void S_FILE_RUNNING_start_rewind_run(ExecHost* controller)
{
    LogAction(controller, "S_FILE_RUNNING_start_rewind_run");
    // The program goes back to its start before the back end gets its cycle start. The row leads
    // from the running sub-state to itself, so its exit and entry actions run around this one: the
    // timers pause and start again.
    controller->RewindFile();
    controller->Hooks().MotionCycleStart();
}

// A tool change that waited for the cycle start is finished first.
void S_FILE_RUNNING_start_cycle(ExecHost* controller)
{
    LogAction(controller, "S_FILE_RUNNING_start_cycle");
    if (controller->IsToolChangePending()) {
        // The flag goes down before the macro is called, so the next cycle start does not finish
        // the same tool change again.
        controller->SetToolChangePending(false);
        controller->Hooks().CallEventMacro("m6end", kToolChangeMacroType, {});
        controller->Hooks().SendMsg(MSG_TOOL_CHANGED, 0, 0);
        controller->Hooks().PostToolMsg(MSG_TOOL_CHANGED, 0, 0, 0);
        controller->Hooks().SetOutputSignal(SIGNAL_TOOL_CHANGE, false);
    }
    // Last, so that the threads waiting for the cycle start go on after the tool change has been
    // finished.
    controller->BroadcastCycleStart();
}

// A probe whose input is already on is not started; the machine stays in Probing until
// another event leaves it.
void S_FILE_RUNNING_start_probe(ExecHost* controller)
{
    LogAction(controller, "S_FILE_RUNNING_start_probe");
    const int probe = controller->GetProbeNumber();
    if (controller->Hooks().GetInputSignal(ProbeInputSignal(probe))) {
        controller->Log(_("Probe signal active. Aborting!"));
        return;
    }
    StartProbe(controller, probe);
}

void S_FILE_RUNNING_stop_probe(ExecHost* controller)
{
    StopProbe(controller, "S_FILE_RUNNING_stop_probe");
}

// --- The MDI run ---

void S_MDI_RUNNING_on_entry(ExecHost* controller)
{
    LogAndNormalMotion(controller, "S_MDI_RUNNING_on_entry");
}

// The file run's single block comes back as it was before the MDI run.
void S_MDI_RUNNING_on_exit(ExecHost* controller)
{
    LogAction(controller, "S_MDI_RUNNING_on_exit");
    GcodeExec* exec = controller->GetFileExec();
    // SetSingleBlock, which can be refused, is called for a real change alone: saved on and now
    // off switches it on again, saved off and now off does nothing.
    if (exec && controller->GetMdiSavedSingleBlock() != exec->IsSingleBlock())
        controller->SetSingleBlock(controller->GetMdiSavedSingleBlock());
}

void S_MDI_RUNNING2_on_entry(ExecHost* controller)
{
    LogAndStartTimers(controller, "S_MDI_RUNNING2_on_entry");
    // Resuming an MDI hold runs S_MDI_RUNNING_start_cycle, which just logs, so the threads waiting
    // for a cycle start are woken here; the file run does it in S_FILE_RUNNING_start_cycle.
    controller->BroadcastCycleStart();
    controller->Hooks().PostMsg(MSG_RUN_STARTED, 0, 0, 0);
    controller->Hooks().SendMsg(MSG_RUN_STARTED, 0, 0);
}

void S_MDI_RUNNING2_on_exit(ExecHost* controller)
{
    LogAndPauseTimers(controller, "S_MDI_RUNNING2_on_exit");
}

void S_MDI_HOLD_on_exit(ExecHost* controller)
{
    EndHold(controller, "S_MDI_HOLD_on_exit");
}

void S_MDI_PROBING_on_entry(ExecHost* controller)
{
    LogAndStartTimers(controller, "S_MDI_PROBING_on_entry");
}

void S_MDI_PROBING_on_exit(ExecHost* controller)
{
    LogAndPauseTimers(controller, "S_MDI_PROBING_on_exit");
}

void S_MDI_PROBE_HOLD_on_exit(ExecHost* controller)
{
    EndHold(controller, "S_MDI_PROBE_HOLD_on_exit");
}

void S_MDI_THREADING_on_entry(ExecHost* controller)
{
    LogAndStartTimers(controller, "S_MDI_THREADING_on_entry");
}

void S_MDI_THREADING_on_exit(ExecHost* controller)
{
    LogAndPauseTimers(controller, "S_MDI_THREADING_on_exit");
}

void S_MDI_THREAD_HOLD_on_exit(ExecHost* controller)
{
    EndHold(controller, "S_MDI_THREAD_HOLD_on_exit");
}

void S_MDI_TAPPING_on_entry(ExecHost* controller)
{
    LogAndStartTimers(controller, "S_MDI_TAPPING_on_entry");
}

void S_MDI_TAPPING_on_exit(ExecHost* controller)
{
    controller->PauseRunTimers();
    LogAction(controller, "S_MDI_TAPPING_on_exit");
}

void S_MDI_MACRO_HOLD_on_entry(ExecHost* controller)
{
    EnterMacroHold(controller, "S_MDI_MACRO_HOLD_on_entry");
}

void S_MDI_MACRO_JOGGING_on_exit(ExecHost* controller)
{
    LogAndNormalMotion(controller, "S_MDI_MACRO_JOGGING_on_exit");
}

void S_MDI_RUNNING_start_feed_hold(ExecHost* controller)
{
    StartHold(controller);
    LogAction(controller, "S_MDI_RUNNING_start_feed_hold");
}

// A probe whose input is already on stops the MDI run.
void S_MDI_RUNNING_start_probe(ExecHost* controller)
{
    LogAction(controller, "S_MDI_RUNNING_start_probe");
    const int probe = controller->GetProbeNumber();
    if (controller->Hooks().GetInputSignal(ProbeInputSignal(probe))) {
        controller->SetLastError("Probing signal active!  Cannot continue.");
        controller->Log(_("Probe signal active while trying to start probe cycle!"));
        // The machine still enters Probing, as the transition is under way; the queued stop then
        // ends the MDI run from there.
        controller->PostEvent(evtStop, __FILE__, __LINE__);
        return;
    }
    StartProbe(controller, probe);
}

void S_MDI_RUNNING_stop_probe(ExecHost* controller)
{
    StopProbe(controller, "S_MDI_RUNNING_stop_probe");
}

void S_MDI_RUNNING_stop_tap(ExecHost* controller)
{
    LogAction(controller, "S_MDI_RUNNING_stop_tap");
    // The end of tapping in the file run just logs; here the planner's run is reset, and the
    // overrides are brought in line after the reset.
    if (Traj* planner = Planner(controller)) {
        planner->ResetRun();
        planner->ResyncOverrides();
    }
}

// --- The machine's own transitions ---

void TORVO_STATE_start_cycle(ExecHost* controller)
{
    LogAction(controller, "TORVO_STATE_start_cycle");
    controller->Hooks().MotionCycleStart();
    GcodeExec* exec = controller->GetFileExec();
    // Single block on at the cycle start makes the run stop after every line; with it off the mode
    // is left as it stands.
    if (exec && exec->IsSingleBlock()) exec->SetSingleBlockMode(GcodeExec::kSingleBlockEveryLine);
}

void TORVO_STATE_start_dryrun(ExecHost* controller)
{
    LogAction(controller, "TORVO_STATE_start_dryrun");
    controller->Hooks().MotionStartDryRun();
}

void TORVO_STATE_stop_dryrun(ExecHost* controller)
{
    LogAction(controller, "TORVO_STATE_stop_dryrun");
    controller->Hooks().SendMsg(MSG_DRY_RUN_STOPPED, 0, 0);
}

// An MDI run runs without the file run's single block and program number; both come back
// when it ends (single block on leaving the run, #4000 from the MDI loop).
void TORVO_STATE_start_mdi(ExecHost* controller)
{
    LogAction(controller, "TORVO_STATE_start_mdi");
    controller->Hooks().SetMotionMode(kMotionModeNormal);
    if (GcodeExec* exec = controller->GetFileExec()) {
        // Saved before the next line switches it off. evtStartMDI also resumes an MDI hold, but
        // there the row of the MDI submachine takes it, so this action does not run again and the
        // saved values are not overwritten.
        controller->SetMdiSavedSingleBlock(exec->IsSingleBlock());
        if (controller->GetMdiSavedSingleBlock()) controller->SetSingleBlock(false);
    }
    {
        // Reading and clearing happen under one lock, so no other holder of it sees a state
        // between the two. With #4000 at 1234, 1234 is saved and the MDI lines read 0.
        const LockedState state = controller->LockCurrentState();
        controller->SetMdiSavedProgramNumber(state->parameters[kProgramNumber]);
        state->parameters[kProgramNumber] = 0.0;
    }
    controller->GetMdiSource().SplitLines();
    if (GcodeExec* mdi = controller->GetMdiExec()) mdi->SetCurrentLine(0);
}

// Serves every evtStop row of the top machine: from Hold, both runs and Homing. When a file run is
// stopped, its exit actions have already ended a feed hold and paused the file executor.
void TORVO_STATE_stop(ExecHost* controller)
{
    LogAction(controller, "TORVO_STATE_stop");
    controller->Hooks().MotionStop();
    controller->StopMotion(false);
}

void TORVO_STATE_stop_homing(ExecHost* controller)
{
    LogAction(controller, "TORVO_STATE_stop_homing");
    controller->Hooks().MotionStopHoming();
}

bool TORVO_STATE_guard_file_loaded(ExecHost* controller)
{
    bool loaded = false;
    {
        const qlMutexLocker lock(&controller->StateMutex());
        const GcodeContainer* program = controller->GetCurrentSource();
        loaded = program && program->IsLoaded();
    }
    // Asked after the lock is released, and not at all without a loaded program.
    return loaded && !controller->Hooks().IsMotionBusy();
}

bool TORVO_STATE_guard_stop_jog(ExecHost* controller)
{
    return !controller->Hooks().IsMotionBusy();
}

void StateActionFailed(ExecHost* controller, const char* what)
{
    controller->Log(wxString::Format("State action failed: %s", what));
}
