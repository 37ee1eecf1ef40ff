#pragma once
// A G-code executor: the file executor runs the loaded program, the MDI executor the entered
// lines. Each keeps its own copy of the controller's machine state taken when it is built, and
// owns the canonical layer and the interpreter (the dialect of the machine type) that work on
// the controller's current machine state. The toolpath generation and the reset codes drive
// the file executor's interpreter; the run-loop thread joins the executor when the run loops
// are built.
#include "core/machine/MachineState.h"

#include <wx/string.h>

#include <atomic>
#include <memory>

class Canon;
class Controller;
class GCodeInterpreter;
class GcodeContainer;
class TrajectoryControl;

class GcodeExec {
public:
    GcodeExec(Controller* controller, TrajectoryControl* trajectory, const MachineState& current,
              bool mdi);
    ~GcodeExec();
    GcodeExec(const GcodeExec&) = delete;
    GcodeExec& operator=(const GcodeExec&) = delete;

    bool IsMdi() const { return mdi; }
    const MachineState& GetMachineState() const { return machine_state; }
    GcodeContainer* GetSource() const { return source; }
    Canon* GetCanon() const { return canon.get(); }
    GCodeInterpreter* GetInterpreter() const { return interpreter.get(); }
    // Points the interpreter at `program` and its loop maps, with no sub-program open: the
    // start of a pass over a program without motion (preview, run-to-line scan).
    void AttachProgram(GcodeContainer* program);
    // Replaces the dialect; the new one takes the program source's loop maps.
    void SetInterpreter(std::unique_ptr<GCodeInterpreter> dialect);
    // Builds the dialect of the controller's machine type anew, from the initial modal state,
    // when the type has changed to one of another dialect since (the type is a controller
    // value that can be set at any time). Called under the state lock, before a pass over a
    // program takes the interpreter.
    void FollowMachineType();

    int GetCurrentLine() const { return current_line; }
    void SetCurrentLine(int line) { current_line = line; }
    int GetLastExecutedLine() const { return last_executed_line; }
    void SetLastExecutedLine(int line) { last_executed_line = line; }
    // The start of a newly loaded or rewound program: line 0, nothing executed.
    void Rewind();

    // Block delete: a line that begins with "/" (after blanks) is skipped while block-delete
    // switch n of the controller is on, where n is the digit after the "/" (0 without one).
    static bool HasBlockDelete(const wxString& line);
    // True when the line is skipped; otherwise the "/" and its switch digit are removed from
    // the line, which then runs as any other.
    bool IsBlockDeleted(wxString& line) const;

    // Switches the planner's single block; Refused (and an error-list entry) when switching
    // on while bit 0 of #3003 locks it.
    int SetSingleBlock(bool on);
    // The planner's single block.
    bool IsSingleBlock() const;
    // How single block stops the run: off, at the next block boundary, or after every line.
    static constexpr int kSingleBlockOff = 0;
    static constexpr int kSingleBlockAtBoundary = 1;
    static constexpr int kSingleBlockEveryLine = 2;
    int GetSingleBlockMode() const { return single_block_mode; }
    void SetSingleBlockMode(int mode) { single_block_mode = mode; }
    // Paused from construction and whenever the file run is left: the run loop is not woken
    // until a new start.
    bool IsPaused() const { return paused; }
    void SetPaused(bool on) { paused = on; }

private:
    Controller* controller;
    TrajectoryControl* trajectory;
    MachineState machine_state;
    bool mdi;
    GcodeContainer* source;
    std::unique_ptr<Canon> canon;
    std::unique_ptr<GCodeInterpreter> interpreter;  // destroyed before the layer it queues on
    int dialect = 0;  // DialectOf the machine type the interpreter was built for
    int current_line = 0;
    int last_executed_line = -1;  // -1: no line executed yet
    // Written by state actions on the posting thread, read by the run loop.
    std::atomic<int> single_block_mode{kSingleBlockOff};
    std::atomic<bool> paused{true};
};
