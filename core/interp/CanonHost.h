#pragma once
// What the canonical layer and the interpreters ask of the controller that runs them, besides
// its back-end hooks: the machine state, the spindle, the error list and macro alarms, the
// variable names, the run timers and the scan runner. The controller implements it; a layer
// without a host (a test's own layer) skips every immediate effect.
#include "core/interp/CanonCodes.h"

#include <wx/string.h>

class BackEndHooks;
class Canon;
class GcodeContainer;
class MachineState;
class VariableNameTable;

class CanonHost {
public:
    virtual BackEndHooks& Hooks() = 0;
    virtual int GetInstance() const = 0;
    // The machine state the controller's executors share.
    virtual MachineState& CurrentState() = 0;
    virtual bool IsGeneratingToolPath() const = 0;
    virtual bool IsShuttingDown() const = 0;
    // True while the trajectory runs one block at a time.
    virtual bool IsSingleBlockMotion() const = 0;
    // Whether every move is preceded by a command marking whether it rises or falls in Z.
    virtual bool IsZDirectionMarking() const = 0;

    // The programmed spindle speed (S), taken as a surface speed in CSS mode.
    virtual void SetProgrammedSpindleSpeed(double speed) = 0;
    // 1 clockwise, -1 counter-clockwise, 0 stopped; waits for the spindle.
    virtual void SetSpindleDirection(int direction) = 0;
    virtual bool IsStepDirRigidTap() const = 0;
    virtual bool IsToolChangePending() const = 0;
    virtual void SetToolChangePending(bool on) = 0;
    // Blocks while a feed hold lasts (a shutdown wakes it).
    virtual void WaitRunCondition() = 0;

    virtual int SetLastError(const wxString& text) = 0;
    virtual void MacroAlarm(int code, const wxString& message) = 0;
    virtual void MacroMessage(int code, const wxString& message) = 0;
    // Names given to numbered parameters by the programs, shared by every executor.
    virtual VariableNameTable& VariableNames() = 0;
    // #3001 (milliseconds the controller has been up) and #3002.
    virtual long UptimeMilliseconds() const = 0;
    virtual double HoursCounted() const = 0;

    // Runs a scan layer's queue: see Controller::RunCanonScan.
    virtual CanonRunResult RunCanonScan(Canon* layer, int* lineCounter, MachineState* state,
                                        GcodeContainer* container, double startX, double startY, double startZ,
                                        bool* found) = 0;

protected:
    ~CanonHost() = default;
};
