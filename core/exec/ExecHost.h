#pragma once
// What the executors, the canonical runner and the state actions ask of the controller that
// runs them, besides what the interpreters ask (CanonHost): the run state and its events, the
// state lock, the program sources, the waits and broadcasts of a run, the spindle, the records
// a run keeps between transitions, and the settings it reads. The controller implements it;
// its back-end hooks, which every part of a run calls, are reached through Hooks().
#include "core/exec/StateMachine.h"
#include "core/interp/BackEndHooks.h"
#include "core/interp/CanonHost.h"
#include "core/machine/LockedState.h"
#include "core/machine/ProfileSettings.h"

#include <wx/string.h>

#include <array>
#include <atomic>

class Canon;
class GcodeContainer;
class GcodeExec;
class GcodeFile;
class GcodeStringArray;
class MachineState;
class TrajectoryControl;

class ExecHost : public CanonHost {
public:
    // The run state and its events (a StateEventId; the answer is a StateEventResult).
    virtual StateNumber GetState() const = 0;
    virtual bool IsDryRun() const = 0;
    virtual int PostEvent(int event, const char* sourceFile, int sourceLine) = 0;

    // The current state's lock (re-entrant) and the current state under it.
    virtual qlMutex& StateMutex() = 0;
    virtual LockedState LockCurrentState() = 0;

    // The controller's parts and program sources.
    virtual TrajectoryControl* GetTrajectoryControl() = 0;
    virtual GcodeExec* GetFileExec() = 0;
    virtual GcodeExec* GetMdiExec() = 0;
    virtual GcodeFile& GetFileSource() = 0;
    virtual GcodeStringArray& GetMdiSource() = 0;
    virtual GcodeContainer* GetCurrentSource() = 0;

    // Carries out a layer's queue: see Controller::RunCanon.
    virtual CanonRunResult RunCanon(Canon* layer, TrajectoryControl* trajectory, bool display, int* lineCounter,
                                    MachineState* state, int sourceLine, int* resumeLine) = 0;
    // What a runner reads before every command, taken once for its batch rather than asked
    // for each time: the canon abort, and the preview generation's abort (null without a
    // recorder).
    virtual const std::atomic<bool>& CanonAbortFlag() const = 0;
    virtual const std::atomic<bool>* GenerationAbortFlag() const = 0;

    // The file run: see Controller::RewindFile, SetGcodeLine, SetSingleBlock.
    virtual int RewindFile() = 0;
    virtual int SetGcodeLine(int line, bool force) = 0;
    virtual int SetSingleBlock(bool on) = 0;
    virtual bool IsOptionalStopOn() = 0;
    virtual bool IsBlockDeleteOn(int level) const = 0;
    // Writes parameter #number as the value interface does, with what follows from it.
    virtual int WriteParameter(int number, double value) = 0;
    // The active work offset of the state's coordinate system for the axis.
    virtual double ActiveFixtureOffset(int axis, const MachineState* state) const = 0;

    // The log.
    virtual bool IsLogging() const = 0;
    virtual void Log(const wxString& text) = 0;
    virtual void LogAt(const char* sourceFile, int line, const wxString& text) = 0;

    // The run timers, the waits of a run and the broadcasts that end them.
    virtual void StartRunTimers() = 0;
    virtual void PauseRunTimers() = 0;
    virtual void WaitCycleStart() = 0;
    virtual void WaitMotionCondition(int milliseconds) = 0;
    virtual bool WaitForSpindleSpeed() = 0;
    virtual bool WaitSignal(int signal, int mode, double timeout) = 0;
    virtual void BroadcastCycleStart() = 0;
    virtual void BroadcastIdle() = 0;
    virtual void BroadcastMacroHold() = 0;
    virtual void ReleaseHold() = 0;
    virtual void StopMotion(bool emergency) = 0;
    virtual void CountPart() = 0;

    // The spindle: its direction (0 stopped), waiting for it when asked; constant surface
    // speed; orientation; the override lock.
    virtual void SwitchSpindle(int direction, bool wait) = 0;
    virtual void SetSpindleCSSMode(bool on) = 0;
    virtual void SetSpindleCSSLimit(double rpm) = 0;
    virtual void OrientSpindle(double angle, int direction) = 0;
    virtual void SetSpindleOverrideEnabled(bool on) = 0;

    // What the state actions and the runner keep between transitions: the last probe move's
    // target and probe number and its done flag, where a feed hold stopped, and what an MDI
    // run puts aside of the file run (its single block and #4000).
    virtual void SetProbeTarget(const std::array<double, 6>& target, int probe) = 0;
    virtual int GetProbeNumber() const = 0;
    virtual bool IsProbeDone() const = 0;
    virtual void SetProbeDone(bool done) = 0;
    virtual void SetHeldPosition(const std::array<double, 6>& position) = 0;
    virtual bool GetMdiSavedSingleBlock() const = 0;
    virtual void SetMdiSavedSingleBlock(bool on) = 0;
    virtual double GetMdiSavedProgramNumber() const = 0;
    virtual void SetMdiSavedProgramNumber(double number) = 0;

    // The settings: reloaded after configuration; read by the runs.
    virtual void ClearConfigCounter() = 0;
    virtual int LoadGcodeDefaults() = 0;
    virtual void LoadSettings() = 0;
    virtual const GcodeDefaults& GetGcodeDefaults() const = 0;
    virtual const MachinePreferences& GetPreferences() const = 0;
    virtual MachineStatistics& GetStatistics() = 0;

protected:
    ~ExecHost() = default;
};
