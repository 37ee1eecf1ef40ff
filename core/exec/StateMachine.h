#pragma once
// The machine state machine of each controller instance, one slot per instance. It says what
// the machine is doing (idle, held, running the program file or MDI lines, jogging,
// dry-running, homing, being configured) and, inside a file or MDI run, whether it is feed
// held, probing, threading, tapping, in a macro hold or stopped in single block. Events enter
// through Controller::PostEvent; each transition runs, on the posting thread, the exit action
// of the state left, the transition action and the entry action of the state entered
// (core/StateActions.h). One machine processes one event at a time: a post from another
// thread waits, and an event posted by an action is queued behind the running transition.

class ExecHost;

#include <wx/string.h>

// The reported state: a top state (0, 1, 4 to 7), 100 + the file run's sub-state or 200 + the
// MDI run's sub-state.
using StateNumber = int;
constexpr StateNumber kStateIdle = 0;
constexpr StateNumber kStateHolding = 1;
constexpr StateNumber kStateJogging = 4;
constexpr StateNumber kStateDryRun = 5;
constexpr StateNumber kStateHoming = 6;
constexpr StateNumber kStateConfig = 7;
constexpr StateNumber kStateFileRunning = 100;
constexpr StateNumber kStateFileHold = 101;
constexpr StateNumber kStateFileProbing = 102;
constexpr StateNumber kStateFileProbeHold = 103;
constexpr StateNumber kStateFileThreading = 104;
constexpr StateNumber kStateFileThreadHold = 105;
constexpr StateNumber kStateFileHoldJogging = 106;
constexpr StateNumber kStateFileTapping = 107;
constexpr StateNumber kStateFileMacroHold = 108;
constexpr StateNumber kStateFileMacroJogging = 109;
constexpr StateNumber kStateFileSingleBlock = 110;
constexpr StateNumber kStateMdiRunning = 200;
constexpr StateNumber kStateMdiHold = 201;
constexpr StateNumber kStateMdiProbing = 202;
constexpr StateNumber kStateMdiProbeHold = 203;
constexpr StateNumber kStateMdiThreading = 204;
constexpr StateNumber kStateMdiThreadHold = 205;
constexpr StateNumber kStateMdiTapping = 206;
constexpr StateNumber kStateMdiMacroHold = 207;
constexpr StateNumber kStateMdiMacroJogging = 208;

enum StateEventId : int {
    evtFeedHold = 0,
    evtProbeComplete = 1,
    evtQuit = 2,
    evtHold = 3,
    evtRewindRun = 4,
    evtStartCycle = 5,
    evtStartHome = 6,
    evtStartJog = 7,
    evtStartMDI = 8,
    evtStartProbe = 9,
    evtStop = 10,
    evtStopHome = 11,
    evtStopJog = 12,
    evtStartThread = 13,
    evtStopThread = 14,
    evtStartTap = 15,
    evtStopTap = 16,
    evtStartDryRun = 17,
    evtStopDryRun = 18,
    evtMacroHoldStart = 19,
    evtMacroHoldEnd = 20,
    evtStartConfig = 21,
    evtStopConfig = 22,
    evtStartSb = 23,
};
constexpr int kStateEventCount = 24;

// What became of a posted event. Posters treat everything but kEventHandled as a refusal.
enum StateEventResult : int {
    kEventRefused = 0,   // no transition for it in the current state (or no machine, or no such event)
    kEventHandled = 1,   // taken, or queued behind the transition that is running
    kEventRejected = 2,  // a guard refused the transition
};

// Stores `count` (at most 6) as the table length, then, for 0 <= index < count, creates the
// slot's machine for the controller when the slot is empty and starts it in Idle: the slot's
// machine goes to Idle without exit actions and runs the entry actions of the machine and of
// Idle on the calling thread.
void StateMachineCreate(ExecHost* controller, int index, int count);
// Stops the slot's machine (the exit actions of the states it is in, then the machine's own)
// and deletes it; an empty slot or an index outside the table does nothing.
void StateMachineDestroy(int index);
// Lets the slot's machine process the event. A refusal (kEventRefused) from a machine writes
// "Can't transition from "<state>" on event "<event>"" into *refusal; otherwise, and for an
// empty slot or an index outside the table (also refused), *refusal stays as it was.
int StateMachineProcessEvent(ExecHost* controller, int index, int event, wxString* refusal);
// The state of the slot's machine; Idle for an empty slot or an index outside the table.
// Any thread; while a transition runs it is still the state the transition leaves.
StateNumber StateMachineGetState(int index);
// The machine's own display name of a state number; "Idle" for a number it never reports.
wxString StateMachineGetStateName(StateNumber state);
// The display name of an event number; "Unknown" outside 0 to 23.
wxString StateMachineGetEventName(int event);
// Empties every slot (without exit actions).
void StateMachineClearAll();
