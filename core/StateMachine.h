#pragma once
// The machine state machine of each controller instance, one slot per instance. Until its
// states and events are built, a machine exists from creation to destruction and stays in
// Idle: no event can move it.

class Controller;

using StateNumber = int;
constexpr StateNumber kStateIdle = 0;

// Creates the machine of slot `index` (0 <= index < count) for the controller and enters Idle.
void StateMachineCreate(Controller* controller, int index, int count);
// Deletes the machine of the slot; an empty slot or an index outside the table does nothing.
void StateMachineDestroy(int index);
// The state number of the slot's machine; Idle for an empty slot or an index outside the table.
StateNumber StateMachineGetState(int index);
