#pragma once
// A G-code executor: the file executor runs the loaded program, the MDI executor the entered
// lines. Each keeps its own copy of the controller's machine state taken when it is built.
// The interpreter, the canonical layer and the run-loop thread join it when the run loops are
// built; until then an executor runs nothing.
#include "core/MachineState.h"

class Controller;
class TrajectoryControl;

class GcodeExec {
public:
    GcodeExec(Controller* controller, TrajectoryControl* trajectory, const MachineState& current,
              bool mdi);

    bool IsMdi() const { return mdi; }
    const MachineState& GetMachineState() const { return machine_state; }
    int GetCurrentLine() const { return current_line; }
    void SetCurrentLine(int line) { current_line = line; }
    int GetLastExecutedLine() const { return last_executed_line; }
    void SetLastExecutedLine(int line) { last_executed_line = line; }

    // Switches the planner's single block; Refused (and an error-list entry) when switching
    // on while bit 0 of #3003 locks it.
    int SetSingleBlock(bool on);

private:
    Controller* controller;
    TrajectoryControl* trajectory;
    MachineState machine_state;
    bool mdi;
    int current_line = 0;
    int last_executed_line = -1;  // -1: no line executed yet
};
