/*
 * Feeds program lines to an interpreter on a thread of its own, for either the file run or the MDI
 * run. A wake starts a pass, which reads a line, lets the interpreter turn it into canon commands
 * and has the controller run that queue, until the planner's look-ahead is full, the text ends or
 * a result ends the run. Source and machine state are used under the state lock, but the queue
 * runs without it. The run mutex guards the wake counters and the changes that wait for a pass to
 * end; where both locks are needed, the state lock comes first.
 */
#include "core/exec/GcodeExec.h"

#include "core/ApiResult.h"
#include "core/exec/ExecHost.h"
#include "core/platform/IntValue.h"
#include "core/program/GcodeContainer.h"
#include "core/program/GcodeFile.h"
#include "core/program/GcodeStringArray.h"
#include "core/exec/DialectChoice.h"
#include "core/exec/TrajectoryControl.h"
#include "core/interp/Canon.h"
#include "core/interp/GCodeInterpreter.h"
#include "core/interp/CanonCommand.h"

#include <wx/intl.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

// The canon is made before the interpreter, which is handed a pointer to it. The mdi flag picks
// the source once, and ReadLine keeps to that source from then on.
GcodeExec::GcodeExec(ExecHost* owner, TrajectoryControl* trajectoryControl,
                     const MachineState& current, bool isMdi)
    : controller(owner), trajectory(trajectoryControl), machine_state(current), mdi(isMdi),
      source(isMdi ? static_cast<GcodeContainer*>(&owner->GetMdiSource()) : &owner->GetFileSource()),
      canon(std::make_unique<Canon>(owner, &owner->CurrentState()))
{
    MachineState& state = owner->CurrentState();
    dialect = DialectOf(state.machine_mode);
    SetInterpreter(CreateInterpreter(state.machine_mode, canon.get(), source, &state));
    const GcodeDefaults& defaults = owner->GetGcodeDefaults();
    interpreter->init_modal_state(defaults.setup_units, 10.0, defaults.rollover_a, defaults.rollover_b,
                                  defaults.rollover_c);
    // Only the file run is paused between runs; MDI lines run whenever the MDI run wakes them.
    paused = !mdi;
    // Started last, because a pass uses the interpreter, the canon and the source, which must all
    // exist by then.
    thread = std::thread([this] { Loop(); });
}

void GcodeExec::FollowMachineType()
{
    // A pass of the run loop uses the interpreter outside the state lock: the dialect changes
    // between passes. The MDI interpreter serves its loop alone, so a pass under way changes it
    // at its end; the file interpreter also serves the preview and the scan, which hold it
    // between passes, and the next of them follows the change.
    const qlMutexLocker lock(&run_mutex);
    if (in_pass) {
        follow_type_after_pass = mdi;
        return;
    }
    BuildDialectOfMachineType();
}

// Compares dialect numbers, not machine types: a change from type 1 to 2 keeps the lathe
// interpreter with its modal state, while 2 to 3 builds a new one and sets its modal state from
// the defaults.
void GcodeExec::BuildDialectOfMachineType()
{
    const int type = controller->CurrentState().machine_mode;
    if (DialectOf(type) == dialect) return;
    dialect = DialectOf(type);
    // The old interpreter's source is read while that interpreter still exists, so a program
    // attached to it carries over to the new one.
    SetInterpreter(CreateInterpreter(type, canon.get(), interpreter->source, &controller->CurrentState()));
    const GcodeDefaults& defaults = controller->GetGcodeDefaults();
    interpreter->init_modal_state(defaults.setup_units, 10.0, defaults.rollover_a, defaults.rollover_b,
                                  defaults.rollover_c);
}

// The thread has to end before the members it uses are destroyed. After that the state's line
// number goes back to the line where the last run started; -1 means there is none to put back.
GcodeExec::~GcodeExec()
{
    StopLoop();
    if (start_line != -1) controller->LockCurrentState()->line_number = start_line;
}

// The join comes after the run mutex is released, because the loop takes that mutex at the end of
// a pass. It takes the state lock there too, so a caller holding either would wait forever. A
// second call finds nothing to join.
void GcodeExec::StopLoop()
{
    {
        const qlMutexLocker lock(&run_mutex);
        stop = true;
        run_condition.Broadcast();
    }
    if (thread.joinable()) thread.join();
}

void GcodeExec::SetInterpreter(std::unique_ptr<GCodeInterpreter> dialect)
{
    interpreter = std::move(dialect);
}

// Changes what the interpreter reads from, not the source that ReadLine uses for the run loop.
void GcodeExec::AttachProgram(GcodeContainer* program)
{
    interpreter->source = program;
    program->ClearSubs();
}

// Lines count from 0, and -1 stands for no line executed yet.
void GcodeExec::Rewind()
{
    current_line = 0;
    last_executed_line = -1;
}

void GcodeExec::ReadAgainFrom(int line)
{
    const qlMutexLocker lock(&run_mutex);
    if (in_pass) read_again_line = line;
    else current_line = line;
}

// Only a slash that is the first character after blanks counts; one further on, as in a division,
// does not.
bool GcodeExec::HasBlockDelete(const wxString& line)
{
    const size_t start = line.find_first_not_of(" \t");
    return start != wxString::npos && line[start] == '/';
}

// When the switch is on, the answer is true and the line is left as it was. Otherwise the prefix
// is cut off and the rest is to be run: "/2 G1 X5" asks for switch 2 and becomes "G1 X5", while
// "/G1 X5" asks for switch 0.
bool GcodeExec::IsBlockDeleted(wxString& line) const
{
    if (!HasBlockDelete(line)) return false;
    wxString rest = line.AfterFirst('/');
    rest.Trim(false);
    int level = 0;
    // A lone slash leaves nothing to index, so a blank takes the place of the first character.
    const wxUniChar first = rest.empty() ? wxUniChar(' ') : rest[0];
    const bool digit = first >= '0' && first <= '9';
    if (digit) level = static_cast<int>(first.GetValue() - '0');
    // A digit names the switch; a sign in its place is switch 0. Either goes with the blanks after it.
    if (digit || first == '+' || first == '-') rest = rest.Mid(1).Trim(false);
    if (controller->IsBlockDeleteOn(level)) return true;
    line = rest;
    return false;
}


// --- Line screening ---

namespace {
constexpr int kControlWord = 3003;     // bit 0: single block refused; bit 1: M and S force no flush
constexpr int kNoFlushForMAndS = 2;
constexpr int kSingleBlockRefused = 1;
constexpr int kProbePositionWork = 5061;
constexpr int kProbePositionMachine = 5071;
constexpr int kPartsCount = 3901;
constexpr int kPartsRequired = 3902;
constexpr int kProgramNumber = 4000;
constexpr int kErrorTextSize = 2048;
constexpr int kRunResultBits = 0xFFFF;
constexpr int kSpindleCheck = 246;   // line result: check the spindle speed, run the line again
constexpr int kProbeMoveEnded = -8;  // runner result of a back end whose probe move ended
constexpr int kMotionModeNormal = 0;
constexpr int kWakeSliceMs = 100;  // waits look at the stop flag this often
constexpr auto kSingleBlockPause = std::chrono::milliseconds(10);

// Blanks and tabs out, lower case, and parenthesised comments replaced by `comment`.
std::string Screened(const wxString& line, const char* comment)
{
    std::string text;
    for (const char c : line.utf8_string())
        if (c != ' ' && c != '\t') text += char(std::tolower(static_cast<unsigned char>(c)));
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
        const std::string group = text.substr(open, close - open + 1);
        // The search goes on behind the inserted text, so a replacement is not searched again.
        for (size_t at = text.find(group); at != std::string::npos; at = text.find(group, at + std::strlen(comment)))
            text.replace(at, group.size(), comment);
    }
    return text;
}

// Whether the word letter is followed by a number in the text (outside comments).
template <class Accept>
bool HasWord(const std::string& text, char letter, Accept accept)
{
    if (text.empty() || text[0] == ';') return false;
    // All occurrences are tried until one is accepted: in "m62m3" HasMCode turns down 62 and then
    // accepts 3. The number handed over holds digits and points only, and is empty when something
    // else follows the letter.
    for (size_t at = text.find(letter); at != std::string::npos; at = text.find(letter, at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
        if (accept(text.substr(at + 1, end - at - 1))) return true;
    }
    return false;
}

// Keeps the low 16 bits and reads them as a signed number, so 0xFFF8 becomes -8 and can be
// compared with kProbeMoveEnded.
int RunResult(CanonRunResult result)
{
    return static_cast<std::int16_t>(result & kRunResultBits);
}
}  // namespace

bool GcodeExec::HasMCode(const wxString& line) const
{
    // Bit 1 of parameter 3003 switches the flush off for the whole line. The temporary holds the
    // state lock until the parameter has been read.
    if (TruncateClamped(controller->LockCurrentState()->parameters[kControlWord]) & kNoFlushForMAndS) return false;
    return HasWord(Screened(line, " "), 'm', [](const std::string& number) {
        // M62 and M63 switch outputs in step with motion: they force nothing.
        char* end = nullptr;
        // Comparing values rather than text lets "062" and "62.0" count as 62. An M without a
        // readable number, such as "m#100", still forces the flush, because its value is not known
        // here.
        const double value = std::strtod(number.c_str(), &end);
        return number.empty() || end == number.c_str() || (value != 62.0 && value != 63.0);
    });
}

bool GcodeExec::HasSWord(const wxString& line) const
{
    if (TruncateClamped(controller->LockCurrentState()->parameters[kControlWord]) & kNoFlushForMAndS) return false;
    // Comments vanish without a blank, so "S(fast)500" reads as "s500". A digit must follow the
    // letter, which keeps the s of "sin[30]" from counting.
    return HasWord(Screened(line, ""), 's', [](const std::string& number) {
        return !number.empty() && std::isdigit(static_cast<unsigned char>(number[0]));
    });
}

// Looks at the first two digits, so G96.1 counts as well. Parameter 3003 has no say here, unlike
// for M and S words.
bool GcodeExec::HasG96G97(const wxString& line)
{
    return HasWord(Screened(line, ""), 'g', [](const std::string& number) {
        return number.size() >= 2 && number[0] == '9' && (number[1] == '6' || number[1] == '7');
    });
}

// --- Single block ---

int GcodeExec::SetSingleBlock(bool on)
{
    // Every call drops a request left over from a probe move; only the probing branch below makes
    // a new one, which FilePass carries out when the move has ended.
    single_block_after_probe = false;
    // The refusal applies to switching on only, so single block can still be switched off while
    // the bit is set.
    if (on && (TruncateClamped(controller->LockCurrentState()->parameters[kControlWord]) & kSingleBlockRefused)) {
        controller->SetLastError(_("Single Block disabled by CNTL1"));
        return ApiResult::Refused;
    }
    Traj* planner = trajectory->GetTraj();
    const StateNumber now = controller->GetState();
    if (now == kStateFileProbing || now == kStateMdiProbing) {
        if (on) single_block_after_probe = true;
        return ApiResult::Ok;
    }
    if (!on) {
        planner->SetSingleBlockStop(false);
        // A file run waiting in single block is stopped first. If that event is refused, the mode
        // and the look-ahead stay as they were.
        if (now == kStateFileSingleBlock && CanStopNow() &&
            controller->PostEvent(evtStop, __FILE__, __LINE__) != kEventHandled)
            return ApiResult::Refused;
        single_block_mode = kSingleBlockOff;
        trajectory->RestoreLookAhead();
        planner->SetSingleBlock(false);
        return ApiResult::Ok;
    }
    // With motion queued, the planner is told to stop at a block and the look-ahead is left alone.
    // With nothing queued, a look-ahead of 1 makes the loop step line by line; the old look-ahead
    // is saved before it is replaced, for the restore when single block goes off.
    if (!planner->IsIdle()) {
        single_block_mode = kSingleBlockAtBoundary;
        planner->SetSingleBlockStop(true);
    } else {
        single_block_mode = kSingleBlockEveryLine;
        trajectory->SaveLookAhead();
        trajectory->SetLookAhead(1, false);
        planner->SetSingleBlockStop(false);
    }
    planner->SetSingleBlock(true);
    return ApiResult::Ok;
}

bool GcodeExec::IsSingleBlock() const
{
    return trajectory->GetTraj()->IsSingleBlock();
}

// The tests go from the general to the particular: a preview or dry run can stop at once, a hold
// or the stop lock forbids it, then the planner decides, and last the commands still waiting in
// the canon.
bool GcodeExec::CanStopNow() const
{
    if (controller->IsGeneratingToolPath() || controller->IsDryRun()) return true;
    const StateNumber now = controller->GetState();
    if (now == kStateFileHold || now == kStateMdiHold) return false;
    if (controller->Hooks().GetInputSignal(SIGNAL_STOP_LOCK)) return false;
    Traj* planner = trajectory->GetTraj();
    if (!planner->IsIdle()) {
        const qlMutexLocker lock(&planner->Mutex());
        const TrajBlock* front = planner->GetCurrentBlock();
        if (!front) return true;
        const int stopLine = planner->GetSingleBlockStopLine();
        if (planner->IsSingleBlock() && (front->state.line_number == stopLine || stopLine == -1) &&
            front->current_v == 0.0)
            return true;
        if (!planner->IsHeldFlag()) return false;
    }
    const qlMutexLocker lock(&canon->Mutex());
    // The queue must be known to hold something before its front is looked at. A motion at the
    // front refuses the stop; another kind of command lets it through.
    if (canon->Empty()) return true;
    if (canon->HasMotionsApart()) return false;  // a preview's move comes first
    switch (canon->Queue().front()->GetType()) {
    case TV_CANON_STRAIGHT_TRAVERSE:
    case TV_CANON_STRAIGHT_FEED:
    case TV_CANON_ARC_FEED:
    case TV_CANON_CODE_123:
    case TV_CANON_CODE_124:
    case TV_CANON_THREAD_MOVE: return false;
    default: return true;
    }
}

// --- The run loop ---

void GcodeExec::Loop()
{
    running = true;
    while (WaitForWake()) {
        if (BeginPass()) {
            if (mdi) MdiPass();
            else FilePass();
        }
        // Cleared even when BeginPass declined, so a start does not stay pending after its wake
        // has been used up.
        start_pending = false;
        // The state lock first, as where FollowMachineType is called.
        const qlMutexLocker state(&controller->StateMutex());
        const qlMutexLocker lock(&run_mutex);
        in_pass = false;
        if (read_again_line != -1) current_line = std::exchange(read_again_line, -1);
        if (std::exchange(follow_type_after_pass, false)) BuildDialectOfMachineType();
    }
    running = false;
}

// Wakes are counted, so one that arrives during a pass is not lost: with 7 asked and 4 taken the
// next call returns at once, and a single pass covers all three. Setting in_pass under the same
// lock tells FollowMachineType and ReadAgainFrom reliably whether a pass is under way. A stop wins
// over waiting wakes.
bool GcodeExec::WaitForWake()
{
    qlMutexLocker lock(&run_mutex);
    while (!stop && wakes_taken == wakes_asked)
        run_condition.WaitUntil([this] { return stop || wakes_taken != wakes_asked; }, kWakeSliceMs);
    wakes_taken = wakes_asked;
    in_pass = !stop;
    return !stop;
}

bool GcodeExec::IsOwnRun() const
{
    const StateNumber now = controller->GetState();
    return mdi ? now >= kStateMdiRunning && now <= 298 : now >= kStateFileRunning && now <= 198;
}

// The run is checked before the planner is touched, so a wake left over from an ended run does
// nothing. EndStop gets a test that also gives up when the run ends meanwhile.
bool GcodeExec::BeginPass()
{
    // Each loop runs only in its own run: an MDI pass in a file run would end it.
    return IsOwnRun() && trajectory->GetTraj()->EndStop([this] { return ShouldStop() || !IsOwnRun(); });
}

// Requests to refill pass through here and are dropped while the run is paused or steps by single
// block; otherwise polling alone would carry the program on. StartRun asks for its pass directly
// instead.
void GcodeExec::WakeRunner()
{
    const StateNumber now = controller->GetState();
    if (!IsOwnRun() || paused || single_block_mode == kSingleBlockEveryLine ||
        (now == kStateFileSingleBlock && single_block_mode == kSingleBlockAtBoundary))
        return;
    AskForPass();
}

// With a look-ahead of 10, nine queued blocks ask for a refill and ten do not. The pass runs on
// the other thread, so the answer is the result of the last finished read, not of this request.
int GcodeExec::PollFeed()
{
    if (trajectory && trajectory->GetTraj()->GetQueueCount() < trajectory->GetLookAhead()) WakeRunner();
    return last_read_result;
}

void GcodeExec::StartRun()
{
    start_pending = true;
    // Noted before the pass can move current_line. RunQueue hands it to the runner, and the
    // destructor puts it back into the state.
    start_line = current_line.load();
    controller->Hooks().SetMotionMode(kMotionModeNormal);
    paused = false;
    // A start runs at least one line, also when single block steps line by line.
    AskForPass();
}

// Counting under the run mutex keeps a wake from slipping in between the loop's test and its
// sleep.
void GcodeExec::AskForPass()
{
    const qlMutexLocker lock(&run_mutex);
    ++wakes_asked;
    run_condition.Broadcast();
}

bool GcodeExec::ShouldStop() const
{
    return stop || controller->IsShuttingDown();
}

bool GcodeExec::IsFileRunState() const
{
    const StateNumber now = controller->GetState();
    return now >= kStateFileRunning && now <= 198 && now != kStateFileMacroHold && now != kStateFileMacroJogging;
}

// FilePass asks this before it acts on an end or stop result, and leaves without posting a stop
// when it is true. Stepping line by line does not count, so a program end is then handled as
// usual.
bool GcodeExec::HeldBySingleBlock() const
{
    return IsSingleBlock() && single_block_mode != kSingleBlockEveryLine;
}

// A refused event only sets the last error. The caller goes on as if it had been accepted.
void GcodeExec::Post(int event, const char* refusal)
{
    if (controller->PostEvent(event, __FILE__, __LINE__) != kEventHandled) controller->SetLastError(refusal);
}

// One lock covers the text and the container number, so they belong together. A result other than
// 0 means there was no line to read; current_line is left for the caller to advance.
int GcodeExec::ReadLine(wxString& text, int& container)
{
    const qlMutexLocker lock(&controller->StateMutex());
    const int read = source->GetLine(current_line, text);
    container = source->GetActiveNumber();
    last_read_result = read;
    return read;
}

int GcodeExec::ExecuteLine(const wxString& text, int container)
{
    int result = 0;
    {
        // The lock covers the interpretation alone and is released before the wait below, so other
        // threads can reach the state meanwhile.
        const qlMutexLocker lock(&controller->StateMutex());
        result = interpreter->execute_line(text, current_line, true, container);
    }
    // A line that switches the spindle or runs a macro waits while a hold keeps it.
    if ((HasMCode(text) || HasSWord(text) || HasG96G97(text)) && controller->Hooks().GetInputSignal(SIGNAL_MACRO_RUN))
        controller->WaitRunCondition();
    if (result == GCodeInterpreter::kJump) current_line = interpreter->goto_line;
    return result;
}

// The runner posts events, whose actions take the state lock: it runs without it.
CanonRunResult GcodeExec::RunQueue(int startLine, int* outLine)
{
    // The runner counts in a plain int while current_line is atomic, hence the copy and the write
    // back.
    int line = current_line;
    const CanonRunResult result = controller->RunCanon(canon.get(), trajectory, false, &line,
                                                       interpreter->get_machine_state(), startLine, outLine);
    current_line = line;
    return RunResult(result);
}

// Hands over motion the interpreter has held back, and does nothing when there is none. It passes
// no line counter, so current_line stays put; it does not wait for the motion to finish.
bool GcodeExec::FlushCanon()
{
    if (!canon->IsMotionPending()) return true;
    canon->SetMotionPending(false);
    {
        // The sync carries a copy of the controller's state, which other threads change.
        const qlMutexLocker lock(&controller->StateMutex());
        canon->Sync();
    }
    controller->RunCanon(canon.get(), trajectory, false, nullptr, interpreter->get_machine_state(), -1, nullptr);
    return true;
}

// Motion from earlier lines is handed over before a line that switches something, sets the spindle
// or may be skipped. Other lines go through untouched, so their motion can still be gathered.
// MdiPass asks for no single block wait and therefore gets true each time.
bool GcodeExec::FlushBefore(const wxString& text, bool singleBlockWaits)
{
    if (!HasMCode(text) && !HasSWord(text) && !HasG96G97(text) && !HasBlockDelete(text)) return true;
    FlushCanon();
    if (singleBlockWaits && single_block_mode == kSingleBlockAtBoundary) {
        std::this_thread::sleep_for(kSingleBlockPause);
        return false;  // the same line is read again at the next pass
    }
    return true;
}

bool GcodeExec::WaitForMotion(const char* what)
{
    controller->LogAt(__FILE__, __LINE__, wxString::Format("Waiting for motions to complete: %s.", what));
    // The same test ends the wait and gives the answer, so a shutdown or an idle state makes the
    // result false and the caller must not post events for its old run.
    const auto ended = [this] { return ShouldStop() || controller->GetState() == kStateIdle; };
    trajectory->GetTraj()->WaitUntilEmpty(ended);
    // A stop also empties the queue; what follows the motion is then not for this run.
    return !ended();
}

// A required count of 0 means no target. With 10 required the answer is false at 9 and true at 10;
// both numbers are read under one lock.
bool GcodeExec::PartsCheck()
{
    const LockedState state = controller->LockCurrentState();
    const int required = TruncateClamped(state->parameters[kPartsRequired]);
    return required != 0 && required == TruncateClamped(state->parameters[kPartsCount]);
}

void GcodeExec::ReportError(int result)
{
    char message[kErrorTextSize] = {};
    // Results 1 and 2 have no text fetched for them, and an empty message leaves the last error as
    // it is.
    if (result != 1 && result != 2) interpreter->get_error_text(result, message, kErrorTextSize);
    const wxString text = wxString::FromUTF8(message);
    if (!text.empty()) controller->SetLastError(text);
}

// After a strike only the event and the flag follow. When the move ran to its end, the end
// position is stored first, as machine values in 5071 to 5076 and as work values in 5061 to 5066,
// before the state leaves probing.
void GcodeExec::ProbeEnded()
{
    if (controller->IsProbeDone()) {
        controller->LogAt(__FILE__, __LINE__, "Probing: Exiting hold because of probe strike.");
    } else {
        controller->LogAt(__FILE__, __LINE__, "Probing: Exiting probe state because of end of move.");
        for (int axis = 0; axis < 6; ++axis) {
            double position = 0.0;
            trajectory->GetTraj()->GetCurrentPosition(axis, &position);
            controller->WriteParameter(kProbePositionMachine + axis, position);
            double work = position;
            {
                const LockedState state = controller->LockCurrentState();
                // A machine position of 100 with offsets of 30, 5 and 2 gives a work position of
                // 63. The lock ends with this block, before the parameter is written.
                work -= controller->ActiveFixtureOffset(axis, &*state) + controller->Hooks().GetExtraOffset(axis, &*state) +
                        *state->common_offset[std::size_t(axis)];
            }
            controller->WriteParameter(kProbePositionWork + axis, work);
        }
    }
    Post(evtProbeComplete, "Can't transition from PROBING to RUNNING");
    controller->SetProbeDone(true);
}

// A line counts as done only after its queue has run, so leaving earlier keeps current_line on it
// for the next pass. Every return ends just the pass, and the thread waits for another wake.
void GcodeExec::FilePass()
{
    while (!ShouldStop()) {
        // Enough blocks are queued; PollFeed asks for a new pass once there is room again.
        if (trajectory->GetTraj()->GetQueueCount() >= trajectory->GetLookAhead()) return;
        wxString text;
        int container = 0;
        if (ReadLine(text, container) != 0) {
            // The end of the text: a program without M2 or M30 ends once its motion has, but not
            // silently inside a call or a loop.
            FlushCanon();
            WaitForMotion("end of program text");
            wxString open;
            {
                const qlMutexLocker lock(&controller->StateMutex());
                open = source->OpenAtEndText();
            }
            if (!open.empty()) controller->SetLastError(open);
            // A stop or hold may have come during the wait, so the run state is looked at again
            // before the stop is posted.
            if (IsFileRunState() && !paused && !IsSingleBlock())
                Post(evtStop, "Can't transition from RUNNING to STOP");
            return;
        }
        text.Trim(true);
        if (text.empty()) {
            ++current_line;
            continue;
        }
        if (!FlushBefore(text, true)) return;
        // Comes after the flush, so the motion of earlier lines is handed over before the switch
        // is read.
        if (IsBlockDeleted(text)) {
            ++current_line;
            continue;
        }
        const int result = ExecuteLine(text, container);
        // Neither case advances the counter: after a jump it already names the target, and a
        // spindle check needs the same line again.
        if (result == GCodeInterpreter::kJump || result == kSpindleCheck) continue;
        if (!IsLineResultSuccess(result)) {
            // An error ends the run at its line, which a new start runs again.
            ReportError(result);
            // Commands the failed line had already queued must not run at the next start.
            canon->Clear();
            Post(evtStop, "Can't transition from RUNNING to STOP");
            return;
        }
        // The run may be stopped during this wait, so the idle test has to follow it; a stopped
        // run drops its queued commands.
        if (controller->GetState() == kStateFileMacroHold) controller->WaitCycleStart();
        if (controller->GetState() == kStateIdle) {
            canon->Clear();
            return;
        }
        int out = 0;
        const int ran = RunQueue(start_line, &out);
        // Leaves before the counter moves, so the refused line is read again.
        if (ran == CanonRun::CANON_RUN_MOTION_REFUSED) return;
        last_executed_line = current_line.load();
        ++current_line;
        block_ran = true;
        switch (ran) {
        case CanonRun::TV_CANON_HOLD:
            if (ShouldStop()) return;
            break;
        case CanonRun::CANON_RUN_PROBE_ACTIVE:
            if (ShouldStop() || HeldBySingleBlock()) return;
            --current_line;
            controller->SetGcodeLine(current_line, false);
            Post(evtStop, "Can't transition from RUNNING to STOP (M00)");
            return;
        case CanonRun::TV_CANON_END:
            if (!WaitForMotion("TV_CANON_END") || HeldBySingleBlock()) return;
            // Keeps the counter within the text: in a program of 120 lines, 121 becomes 120.
            current_line = std::min(current_line.load(), source->GetLineCount());
            controller->SetGcodeLine(out, true);
            Post(evtStop, "Can't transition from RUNNING to STOP");
            if (PartsCheck()) controller->Hooks().SetOutputSignal(SIGNAL_RESET, true);
            return;
        case CanonRun::TV_CANON_REWIND:
            if (!WaitForMotion("TV_CANON_REWIND") || HeldBySingleBlock()) return;
            // Stops the run before the file is rewound, unless it has become idle since the wait.
            if (controller->GetState() != kStateIdle) Post(evtStop, "Can't transition from RUNNING to STOP");
            if (PartsCheck()) controller->Hooks().SetOutputSignal(SIGNAL_RESET, true);
            controller->RewindFile();
            return;
        case CanonRun::TV_CANON_RERUN:
            if (!WaitForMotion("TV_CANON_RERUN") || HeldBySingleBlock()) return;
            // Decides between another round and the end: with 10 parts required, a count of 9
            // posts the rewind and run, and 10 raises the reset signal and stops.
            if (PartsCheck()) {
                controller->Hooks().SetOutputSignal(SIGNAL_RESET, true);
                Post(evtStop, "Can't transition from RUNNING to STOP");
            } else {
                Post(evtRewindRun, "Can't transition from RUNNING to REWIND_RUN");
            }
            return;
        case CanonRun::TV_CANON_STOP:
            if (!WaitForMotion("TV_CANON_STOP") || HeldBySingleBlock()) return;
            controller->SetGcodeLine(out + 1, false);
            Post(evtStop, "Can't transition from RUNNING to STOP (M00)");
            return;
        case CanonRun::TV_CANON_OP_STOP:
            // Single block counts as if the optional stop were on. With both off, the motion is
            // still waited for, and a later wake goes on with the next line.
            if (!WaitForMotion("TV_CANON_OP_STOP") || (!controller->IsOptionalStopOn() && !IsSingleBlock())) return;
            controller->SetGcodeLine(out + 1, false);
            if (controller->PostEvent(evtStop, __FILE__, __LINE__) == kEventHandled)
                controller->Hooks().SetOutputSignal(SIGNAL_OPTIONAL_STOP, true);
            else
                controller->SetLastError("Can't transition from RUNNING to STOP (M01)");
            return;
        case kProbeMoveEnded:
            ProbeEnded();
            // Must follow ProbeEnded, whose event takes the state out of probing; while probing,
            // SetSingleBlock would only note the request again.
            if (single_block_after_probe) SetSingleBlock(true);
            break;
        default: break;
        }
        // One line has run. Its pending motion is handed over before the state changes to single
        // block, and the next line needs a new start.
        if (single_block_mode == kSingleBlockEveryLine) {
            FlushCanon();
            controller->SetGcodeLine(current_line, false);
            Post(evtStartSb, "Can't transition from RUNNING to SINGLE BLOCK");
            return;
        }
        // This includes the -8 of an ended probe move, so the next line waits for another wake.
        if (ran < 0) return;
    }
}

// Works like FilePass but without single block steps or program end handling, and drops its text
// when a line fails or its motion is refused, where a file run keeps its place.
void GcodeExec::MdiPass()
{
    while (!ShouldStop()) {
        if (trajectory->GetTraj()->GetQueueCount() >= trajectory->GetLookAhead()) return;
        wxString text;
        int container = 0;
        if (ReadLine(text, container) != 0) {
            FlushCanon();
            // Zero means no program number was put aside. It is restored before the stop is
            // posted, and then cleared so that it is restored only once.
            if (controller->GetMdiSavedProgramNumber() != 0.0) {
                controller->LockCurrentState()->parameters[kProgramNumber] = controller->GetMdiSavedProgramNumber();
                controller->SetMdiSavedProgramNumber(0.0);
            }
            // Another pass may have ended this run already and a new run begun: that one goes on.
            if (WaitForMotion("end of MDI text") && IsOwnRun()) Post(evtStop, "Can't transition from MDI RUNNING to STOP");
            return;
        }
        text.Trim(true);
        if (text.empty()) {
            ++current_line;
            continue;
        }
        FlushBefore(text, false);
        if (IsBlockDeleted(text)) {
            ++current_line;
            continue;
        }
        const int result = ExecuteLine(text, container);
        if (result == GCodeInterpreter::kJump || result == kSpindleCheck) continue;
        // A probe line runs like any other; the next line then waits for where it stopped.
        const bool probe = result == GCodeInterpreter::kProbePending;
        if (result != 0 && !probe) {
            // A failed line ends this MDI run; the loop stays for the next one.
            ReportError(result);
            canon->Clear();
            // With the text gone, a later pass cannot go on with the lines behind the failed one.
            source->ClearText();
            Post(evtStop, "Can't transition from MDI RUNNING to STOP");
            return;
        }
        const int ran = RunQueue(-1, nullptr);
        if (ran == CanonRun::CANON_RUN_MOTION_REFUSED) {
            source->ClearText();
            Post(evtStop, "Can't transition from MDI RUNNING to STOP");
            return;
        }
        ++current_line;
        block_ran = true;
        if (ran == kProbeMoveEnded) ProbeEnded();
        if (ran == CanonRun::CANON_RUN_PROBE_ACTIVE) {
            Post(evtStop, "Can't transition from MDI RUNNING to STOP");
            return;
        }
        // An ended probe move also leaves here, after ProbeEnded has posted its event.
        if (ran < 0) return;
        if (probe && !WaitForMotion("probe move")) return;
    }
}
