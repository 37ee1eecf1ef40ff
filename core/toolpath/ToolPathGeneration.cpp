// The recorder's generation worker: one joinable thread that runs the current program line by
// line through the file executor's interpreter and hands the queued commands to the canonical
// runner in display mode.
#include "core/toolpath/ToolPathHost.h"
#include "core/program/GcodeContainer.h"
#include "core/exec/CanonRunner.h"
#include "core/exec/GcodeExec.h"
#include "core/toolpath/ToolPath.h"
#include "core/exec/TrajectoryControl.h"
#include "core/interp/Canon.h"
#include "core/interp/GCodeInterpreter.h"
#include "core/toolpath/ToolPathLineReader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kErrorTextSize = 2048;
// Lines the worker runs between two releases of the state, record and command-queue locks: a
// thread that waits for one waits no longer than that many lines take, and the worker takes
// each lock once for all of them instead of once a line or a command.
constexpr int kLinesPerLock = 64;
// The progress while lines are run: 100 says the generation is over and its records readable.
constexpr int kLastRunningPercent = 99;

// "Line N: " for a program text, "File "path", Line N: " for lines read from a file.
wxString LinePrefix(const GcodeContainer& program, int line)
{
    const wxString file = program.GetFileName();
    if (file.empty()) return wxString::Format("Line %d: ", line + 1);
    return wxString::Format("File \"%s\", Line %d: ", file, line + 1);
}

// Runner results after which the generation goes on with the next line: a completed batch,
// a stop or optional stop (nothing waits for a cycle start in a preview), an empty queue.
bool GoesOn(CanonRunResult result)
{
    return result >= 0 || result == CanonRun::TV_CANON_STOP || result == CanonRun::TV_CANON_OP_STOP ||
           result == CanonRun::CANON_RUN_NOTHING;
}

// what: "ran more than N lines" or the like.
wxString LimitText(const wxString& what, const char* key)
{
    return wxString::Format("Preview stopped: the program %s and does not seem to end (limit: %s in [Preferences]).",
                            what, key);
}

}  // namespace

void ToolPath::Generate()
{
    if (!controller) return;
    std::thread finished;
    {
        const qlMutexLocker lock(&generation_mutex);
        if (running || holds > 0) {
            pending = true;
            return;
        }
        finished = StartWorkerLocked();
    }
    if (finished.joinable()) finished.join();  // a worker that has already ended
}

std::thread ToolPath::StartWorkerLocked()
{
    std::thread finished = std::move(worker);
    running = true;
    busy = true;
    abort_requested = false;
    progress = 0;
    worker = std::thread([this] { Entry(); });
    return finished;
}

int ToolPath::RequestGenerate()
{
    // A worker that ends lowers the flag under this lock: none can lower the flag raised here
    // for the generation asked for.
    const qlMutexLocker lock(&generation_mutex);
    if (controller) controller->SetToolPathGenerating(true);
    Generate();
    return 0;
}

int ToolPath::GenerateAbort()
{
    const qlMutexLocker lock(&generation_mutex);
    pending = false;
    if (running) abort_requested = true;
    return 0;
}

void ToolPath::StopGeneration()
{
    GenerateAbort();
    WaitForGeneration();
}

void ToolPath::WaitForGeneration()
{
    std::thread finished;
    {
        const qlMutexLocker lock(&generation_mutex);
        // Not the worker's join alone: a thread that finds the worker taken by another's join
        // must not go on while it still runs.
        while (running) generation_ended.Wait();
        finished = std::move(worker);
    }
    if (finished.joinable()) finished.join();
}

ToolPath::Hold::Hold(ToolPath* path) : path(path)
{
    if (path) path->TakeHold();
}

ToolPath::Hold::~Hold()
{
    if (path) path->ReleaseHold();
}

void ToolPath::TakeHold()
{
    {
        const qlMutexLocker lock(&generation_mutex);
        // A request made while another hold lasts is for after it.
        if (holds++ == 0) pending = false;
        if (running) abort_requested = true;
    }
    WaitForGeneration();
}

void ToolPath::ReleaseHold()
{
    std::thread finished;
    {
        const qlMutexLocker lock(&generation_mutex);
        if (--holds > 0 || !pending || running) return;
        pending = false;
        // Asked for while held: the flag may have been lowered since by the holder.
        if (controller) controller->SetToolPathGenerating(true);
        finished = StartWorkerLocked();
    }
    if (finished.joinable()) finished.join();
}

bool ToolPath::IsGenerating() const
{
    const qlMutexLocker lock(&generation_mutex);
    return running;
}

int ToolPath::Entry()
{
    for (;;) {
        RunGeneration();
        const qlMutexLocker lock(&generation_mutex);
        // A request made while a hold lasts waits for its end.
        if (!pending || holds > 0) {
            running = false;
            busy = false;
            // Only now: a caller that polls the progress may read the records once it is 100.
            progress = 100;
            // A window's update lowers the generating flag once it has the path; without a
            // window nothing would.
            if (!has_windows && !pending) controller->SetToolPathGenerating(false);
            generation_ended.Broadcast();
            return 0;
        }
        pending = false;
        abort_requested = false;
        progress = 0;
    }
}

void ToolPath::RunGeneration()
{
    // A path of an earlier generation that nobody has drawn yet is stale now.
    path_ready = false;
    GcodeExec* exec = controller->GetFileExec();
    // The machine state, the interpreter and the program are the controller's: every other
    // thread reaches them under its state lock, which the worker holds for one line at a time.
    qlMutex& stateLock = controller->StateMutex();
    std::optional<qlMutexLocker> lock(std::in_place, &stateLock);
    if (exec) exec->FollowMachineType();
    GCodeInterpreter* interp = exec ? exec->GetInterpreter() : nullptr;
    Canon* layer = exec ? exec->GetCanon() : nullptr;
    GcodeContainer* program = controller->GetCurrentSource();
    if (!interp || !layer || !program) return;

    const int lineCount = program->GetLineCount();
    MachineState* state = interp->get_machine_state();
    const auto saved = std::make_unique<MachineState>(*state);
    state_after_generation = saved.get();
    SetToolValueSource(
        [interp](int index, int tool, double& value) { return interp->get_tool_value(index, tool, value); });
    BeginGeneration();
    exec->AttachProgram(program);
    layer->Clear();
    const bool macrosEnabled = layer->IsMacrosEnabled();
    layer->SetMacrosEnabled(false);  // no macro runs for a preview
    layer->SetStateCopied(false);    // the display runner reads no command's state
    layer->SetMotionsApart(true);    // and records most moves without a command
    interp->set_line_backups(false);  // a refused line ends the generation, which restores the state
    // Other threads read the state only between two batches of lines: the active codes are
    // stored once a batch, before the state lock is let go.
    interp->set_active_codes_deferred(true);
    const bool canonAbort = controller->IsCanonAbort();
    controller->SetCanonAbort(false);
    lock.reset();

    const int lineLimit = controller->ProgramLineLimit(lineCount);
    const int motionLimit = controller->ProgramMotionLimit(lineCount);
    int executed = 0;
    bool failed = false;
    bool aborted = false;
    int line = 0;
    // The program's own lines come read and lexed from the reader; a sub-program file's are
    // read here, as UTF-8: no wide copy of a line on the way to the interpreter.
    std::optional<ToolPathLineReader> reader(std::in_place, *program, line);
    std::string text;
    // The state lock, then the record lock that every motion's record takes again, then the
    // queue lock that the runner takes again for every command.
    std::optional<qlMutexLocker> linesLock;
    std::optional<qlMutexLocker> recordsLock;
    std::optional<qlMutexLocker> queueLock;
    auto releaseLocks = [&] {
        queueLock.reset();
        recordsLock.reset();
        if (linesLock) interp->store_deferred_active_codes();
        linesLock.reset();
    };
    // Ends the generation with the text in the error list, naming the line.
    auto fail = [&](int at, const wxString& text) {
        queueLock.reset();  // the error goes out to the back end's hooks without them
        recordsLock.reset();
        // Lowered first: only then does the text reach the error list.
        controller->SetToolPathGenerating(false);
        controller->SetLastError(LinePrefix(*program, at) + text);
        failed = true;
    };
    for (int sinceLock = 0;; ++sinceLock) {
        if (abort_requested) {
            aborted = true;
            break;
        }
        if (sinceLock % kLinesPerLock == 0) {
            releaseLocks();
            linesLock.emplace(&stateLock);
            recordsLock.emplace(&mutex);
            queueLock.emplace(&layer->Mutex());
        }
        const LexedLine* lexed = program->GetActive() == program ? reader->Take(line) : nullptr;
        if (!lexed && program->GetLineUtf8(line, text) != 0) {  // past the end
            if (const wxString open = program->OpenAtEndText(); !open.empty()) fail(line - 1, open);
            break;
        }
        if (executed == lineLimit) {
            fail(line, LimitText(wxString::Format("ran more than %d lines", lineLimit), ToolPathHost::kLineLimitKey));
            break;
        }
        ++executed;
        const std::string& read = lexed ? lexed->text : text;
        const std::size_t first = read.find_first_not_of(" \t");
        if (first != std::string::npos && read[first] == '/') {
            wxString wide = wxString::FromUTF8(read.data(), read.size());
            if (exec->IsBlockDeleted(wide)) {
                ++line;
                continue;
            }
            text = wide.utf8_string();
            lexed = nullptr;
        }
        const int container = program->GetActiveNumber();
        const int result = lexed ? interp->execute_lexed(*lexed, line, false, container)
                                 : interp->execute_line(text, line, false, container);
        if (result == GCodeInterpreter::kJump) {
            line = interp->goto_line;
            continue;
        }
        if (!IsLineResultSuccess(result)) {
            char message[kErrorTextSize] = {};
            interp->get_error_text(result, message, kErrorTextSize);
            fail(line, Canon::Decode(message));
            break;
        }
        const int executing = line;  // the runner moves the line at sub-program calls and returns
        // The moves the line kept apart come before any command it queued: recorded here, the
        // runner runs only the commands.
        CanonRunResult ran = CanonRun::CANON_RUN_NOTHING;
        if (layer->HasMotionsApart())
            ran = RecordMotionsApart(*layer, state) ? CanonRun::CANON_RUN_OK : CanonRun::CANON_RUN_NOTHING;
        if (!layer->Empty()) ran = controller->RunCanon(layer, trajectory, true, &line, state, -1, nullptr);
        if (ran == CanonRun::CANON_RUN_MOTION_REFUSED) {
            controller->SetToolPathGenerating(false);
            break;
        }
        if (record_count > motionLimit) {
            fail(executing,
                 LimitText(wxString::Format("made more than %d motions", motionLimit), ToolPathHost::kMotionLimitKey));
            break;
        }
        ++line;
        // Lines of a sub-program in another container do not move the progress, and 100 is
        // left to the end of the worker. Stored only when it changes: a store to it is a
        // locked exchange.
        if (container == 0 && lineCount > 0) {
            const int percent = std::min(static_cast<int>(line / double(lineCount) * 100.0), kLastRunningPercent);
            if (percent != progress.load(std::memory_order_relaxed)) progress = percent;
        }
        if (!GoesOn(ran)) {
            // M99 without a call ends a preview, but not inside a loop.
            if (const wxString open = program->OpenAtEndText(); ran == CanonRun::TV_CANON_RERUN && !open.empty())
                fail(executing, open);
            break;
        }
    }

    reader.reset();
    releaseLocks();
    lock.emplace(&stateLock);
    layer->Clear();
    layer->SetMotionPending(false);
    *state = *saved;
    state_after_generation = nullptr;
    if (Traj* traj = trajectory ? trajectory->GetTraj() : nullptr) {
        traj->ResetRun();
        traj->ResyncOverrides();
    }
    program->ClearCallStack();
    layer->SetMacrosEnabled(macrosEnabled);
    layer->SetStateCopied(true);
    layer->SetMotionsApart(false);
    interp->set_line_backups(true);
    interp->set_active_codes_deferred(false);
    controller->SetCanonAbort(canonAbort);
    if (!failed && !aborted) path_ready = true;
}

bool ToolPath::RecordMotionsApart(Canon& layer, const MachineState* state)
{
    for (CanonMotion& motion : layer.TakeMotionsApart()) {
        if (controller->IsCanonAbort() || abort_requested) {
            layer.Clear();
            return false;
        }
        AppendSegment(CanonRunner::MotionSegment(motion, state));
    }
    return true;
}
