#pragma once
// A G-code executor: the file executor runs the loaded program, the MDI executor the entered
// lines. Each keeps its own copy of the controller's machine state taken when it is built, and
// owns the canonical layer and the interpreter (the dialect of the machine type) that work on
// the controller's current machine state, and a run-loop thread. The loop works in passes: a
// wake-up (StartRun, WakeRunner, PollFeed) starts one, which reads, interprets and runs lines
// through the canonical runner into the planner until the planner holds the look-ahead count
// of blocks, a line needs attention (a stop, the program end, an error) or the run stops. The
// toolpath generation and the reset codes drive the file executor's interpreter while its loop
// waits.
#include "core/interp/CanonCodes.h"
#include "core/machine/MachineState.h"
#include "core/platform/qlThread.h"

#include <wx/string.h>

#include <atomic>
#include <memory>
#include <thread>

class Canon;
class ExecHost;
class GCodeInterpreter;
class GcodeContainer;
class TrajectoryControl;

class GcodeExec {
public:
    GcodeExec(ExecHost* controller, TrajectoryControl* trajectory, const MachineState& current,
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
    // program or an MDI run takes the interpreter.
    void FollowMachineType();

    int GetCurrentLine() const { return current_line; }
    void SetCurrentLine(int line) { current_line = line; }
    int GetLastExecutedLine() const { return last_executed_line; }
    void SetLastExecutedLine(int line) { last_executed_line = line; }
    // The start of a newly loaded or rewound program: line 0, nothing executed.
    void Rewind();
    // A stop dropped the motion of the lines from `line` on: the next start reads them again
    // (after the pass under way, which may still be reading ahead).
    void ReadAgainFrom(int line);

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
    // The file executor is paused from construction and whenever the file run is left: the
    // run loop is not woken until a new start.
    bool IsPaused() const { return paused; }
    void SetPaused(bool on) { paused = on; }
    // Whether a file run in Single Block may stop at once when single block goes off.
    bool CanStopNow() const;

    // The run loop. StartRun starts a file run from the current line; WakeRunner asks for a
    // pass (ignored while paused, stepping single blocks or idle); PollFeed asks for one when
    // the planner holds fewer blocks than the look-ahead and answers the last read result.
    void StartRun();
    void WakeRunner();
    int PollFeed();
    // Ends the loop thread and waits for it (before the controller's machine goes).
    void StopLoop();
    bool IsRunning() const { return running; }
    bool HasBlockRun() const { return block_ran; }
    // Runs what the layer holds as motion up to a synchronisation point; true.
    bool FlushCanon();

    // Line screening: an M word (other than M62/M63) or an S word, unless bit 1 of #3003 says
    // otherwise, and G96/G97, make the queue run before the line.
    bool HasMCode(const wxString& line) const;
    bool HasSWord(const wxString& line) const;
    static bool HasG96G97(const wxString& line);

private:
    void Loop();
    // FollowMachineType's work, with no pass under way.
    void BuildDialectOfMachineType();
    // Whether the machine is in this executor's run (the file run or the MDI run).
    bool IsOwnRun() const;
    // A pass starts in its own run, once a stop's braking has run out.
    bool BeginPass();
    // Waits for a wake-up that the loop has not yet taken; false when the loop is to end.
    bool WaitForWake();
    // Another pass; a wake-up asked during a pass gives the next one.
    void AskForPass();
    void FilePass();
    void MdiPass();
    // Reads line `current_line`; its text and active container number. The read result.
    int ReadLine(wxString& text, int& container);
    // Runs the queue before a line that needs it (true); false when single block makes the
    // pass end there instead.
    bool FlushBefore(const wxString& text, bool singleBlockWaits);
    // Executes the line (a jump moves the current line); the line result.
    int ExecuteLine(const wxString& text, int container);
    CanonRunResult RunQueue(int startLine, int* outLine);
    // Waits until the queued motion has been executed; false when the run ended meanwhile.
    bool WaitForMotion(const char* what);
    bool ShouldStop() const;
    bool HeldBySingleBlock() const;
    bool PartsCheck();
    void Post(int event, const char* refusal);
    void ReportError(int result);
    void ProbeEnded();
    bool IsFileRunState() const;
    ExecHost* controller;
    TrajectoryControl* trajectory;
    MachineState machine_state;
    bool mdi;
    GcodeContainer* source;
    std::unique_ptr<Canon> canon;
    std::unique_ptr<GCodeInterpreter> interpreter;  // destroyed before the layer it queues on
    int dialect = 0;  // DialectOf the machine type the interpreter was built for
    std::atomic<int> current_line{0};
    std::atomic<int> last_executed_line{-1};  // -1: no line executed yet
    // Written by state actions on the posting thread, read by the run loop.
    std::atomic<int> single_block_mode{kSingleBlockOff};
    std::atomic<bool> paused{true};
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::atomic<bool> block_ran{false};
    std::atomic<int> start_line{-1};
    std::atomic<bool> start_pending{false};
    std::atomic<bool> single_block_after_probe{false};
    std::atomic<int> last_read_result{0};
    // Wake-ups asked and taken, under run_mutex: one asked during a pass gives another pass.
    qlMutex run_mutex;
    qlCondition run_condition{&run_mutex};
    unsigned wakes_asked = 0;
    unsigned wakes_taken = 0;
    bool in_pass = false;  // under run_mutex: the loop is between a wake-up and the end of its pass
    int read_again_line = -1;  // under run_mutex: the line a stop during the pass goes back to
    bool follow_type_after_pass = false;  // under run_mutex: FollowMachineType came during the pass
    std::thread thread;  // last: it starts once everything above exists
};
