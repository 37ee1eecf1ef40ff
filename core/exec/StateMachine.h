#pragma once
// The machine state machine of each controller instance, one slot per instance. Until its
// states and events are built, a machine exists from creation to destruction and stays in
// Idle: no event can move it, and every posted event finds no transition.

class Controller;

#include <wx/string.h>

using StateNumber = int;
constexpr StateNumber kStateIdle = 0;
constexpr StateNumber kStateDryRun = 5;
constexpr StateNumber kStateFileProbing = 102;
constexpr StateNumber kStateFileSingleBlock = 110;
constexpr StateNumber kStateMdiProbing = 202;

enum StateEventId : int {
    evtFeedHold = 0,
    evtStartProbe = 9,
    evtStartTap = 15,
    evtStopTap = 16,
    evtStartDryRun = 17,
    evtStartConfig = 21,
    evtStopConfig = 22,
};

// Creates the machine of slot `index` (0 <= index < count) for the controller and enters Idle.
void StateMachineCreate(Controller* controller, int index, int count);
// Deletes the machine of the slot; an empty slot or an index outside the table does nothing.
void StateMachineDestroy(int index);
// The state number of the slot's machine; Idle for an empty slot or an index outside the table.
StateNumber StateMachineGetState(int index);
// The machine's own display name of a state.
wxString StateMachineGetStateName(StateNumber state);
// The display name of an event.
wxString StateMachineGetEventName(StateEventId event);
// Hands the event to the slot's machine: 1 when a transition was taken, 0 when none exists.
int StateMachinePostEvent(int index, StateEventId event);
