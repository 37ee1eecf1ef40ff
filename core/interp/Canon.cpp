/*
 * Turns each call of an interpreter into a command with a code, numeric values and, where wanted,
 * a copy of the machine state, and appends it for a runner to take off later. Moves go through
 * PushMotion, which may store them in a lighter list ahead of the queue; the other queued
 * operations go through Push. Both test the values and leave marks that stay until TakeValueFault
 * reads them. Some operations also act on the host at once or block until motion ends, so their
 * effect comes before the runner reaches the queued command. Appending takes no lock, so one
 * thread at a time must build and run a layer.
 */
#include "core/interp/Canon.h"

#include "common/Text.h"
#include "core/interp/BackEndHooks.h"
#include "core/interp/CanonHost.h"
#include "core/interp/InterpreterErrors.h"
#include "core/machine/MachineState.h"
#include "core/machine/ToolPathDisplayRecord.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

namespace {
// Layers alive in the process; a new layer is named after the count it finds.
std::atomic<int> layers_alive{0};

// A wait in WaitForMotion notices the end of motion up to about this many milliseconds late.
constexpr int kMotionPollMs = 10;

std::array<double, 8> NoValues()
{
    return {};
}
}  // namespace

Canon::Canon(CanonHost* owner, MachineState* state)
    : look_ahead(std::make_unique<ToolPathDisplayRecord>()), machine_state(state), host(owner)
{
    // fetch_add returns the count before the increment, so the first layer is CANON0 and one built
    // while two others live is CANON2. A number can come back after a layer is destroyed.
    std::snprintf(name.data(), name.size(), "CANON%d", layers_alive.fetch_add(1));
    if (host) instance = host->GetInstance();
}

Canon::~Canon()
{
    layers_alive.fetch_sub(1);
    // Clear locks the mutex, so destruction waits while a runner on another thread holds it.
    Clear();
}

// The text is made valid UTF-8 first because wxString::FromUTF8 gives an empty string for
// malformed input.
wxString Canon::Decode(std::string_view text)
{
    const std::string utf8 = Text::ToUtf8(text);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

// Looks at the queue alone. A runner of a layer that keeps moves apart must call TakeMotionsApart
// first, or later commands overtake earlier moves.
std::unique_ptr<CanonCommand> Canon::TakeFront()
{
    qlMutexLocker lock(&mutex);
    if (queue.empty()) return nullptr;
    std::unique_ptr<CanonCommand> front = std::move(queue.front());
    queue.pop_front();
    return front;
}

std::vector<CanonMotion>& Canon::TakeMotionsApart()
{
    const qlMutexLocker lock(&mutex);
    // Clearing keeps the capacity, and the swap hands that buffer back to the layer. The two
    // vectors so take turns, and a preview soon stops allocating for its moves.
    motions_taken.clear();
    motions.swap(motions_taken);
    return motions_taken;
}

void Canon::Clear()
{
    qlMutexLocker lock(&mutex);
    queue.clear();
    motions.clear();
}

// Counts across both containers in order of appending. With 5 moves apart and 3 queued commands,
// keeping 4 cuts the moves to 4 and empties the queue; keeping 6 leaves all 5 moves and 1 command.
// A count at or above the total changes nothing, so resize only ever shrinks here.
void Canon::KeepFirst(std::size_t kept)
{
    qlMutexLocker lock(&mutex);
    // The moves kept apart come first.
    if (motions.size() >= kept) {
        motions.resize(kept);
        queue.clear();
    } else if (queue.size() > kept - motions.size()) {
        queue.resize(kept - motions.size());
    }
}

CanonCommand* Canon::TakeFrontForReuse()
{
    const qlMutexLocker lock(&mutex);
    // The previous command is given back here and not when it was taken, since the runner was
    // using it until this call. With the spares full it stays in in_hand and is destroyed by the
    // reset or assignment below.
    if (in_hand && spare_commands.size() < kSpareCommands) spare_commands.push_back(std::move(in_hand));
    if (queue.empty()) {
        in_hand.reset();
        return nullptr;
    }
    in_hand = std::move(queue.front());
    queue.pop_front();
    return in_hand.get();
}

std::unique_ptr<CanonCommand> Canon::TakeSpare()
{
    // A runner may hold the mutex for its whole run, so a blocking lock could stall the
    // interpreter. On failure Push simply allocates a new command.
    if (mutex.TryLock() != qlMUTEX_NO_ERROR) return nullptr;
    std::unique_ptr<CanonCommand> spare;
    if (!spare_commands.empty()) {
        spare = std::move(spare_commands.back());
        spare_commands.pop_back();
    }
    mutex.Unlock();
    return spare;
}

void Canon::CheckFinite(std::initializer_list<double> values)
{
    // Every value is tested, without a branch each: a move has a dozen. x - x is 0 for every
    // finite x and NaN for an infinity or NaN, so one sum tells.
    double sum = 0.0;
    // Relies on IEEE arithmetic: a build option that lets the compiler assume there are no NaNs
    // would fold the sum to 0 and lose the test.
    for (const double value : values) sum += value - value;
    // The mark is only ever raised here, so a later good command does not hide an earlier bad one.
    non_finite = non_finite || std::isnan(sum);
}

void Canon::CheckRecordRange(std::initializer_list<double> values)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    double largest = 0.0;
    // std::max keeps its first argument when the comparison with a NaN fails, so a NaN is passed
    // over here and left to CheckFinite. An infinity raises both marks.
    for (const double value : values) largest = std::max(largest, std::fabs(value));
    beyond_record_range = beyond_record_range || largest > kLargest;
}

int Canon::TakeValueFault()
{
    // Both marks are read and cleared before choosing, so a range mark hidden behind a non-finite
    // one does not turn up at the next call.
    const bool nonFinite = std::exchange(non_finite, false);
    const bool beyond = std::exchange(beyond_record_range, false);
    return nonFinite ? kErrorValueNotFinite : beyond ? kErrorValueBeyondRecordRange : 0;
}

void Canon::PushMotion(int code, std::initializer_list<double> values)
{
    CheckRecordRange(values);
    // Once a command is queued, later moves must queue behind it to keep the order. For move,
    // move, dwell, move the first two are kept apart, while the dwell and the last move go to the
    // queue. Push tests for finite values itself, so that check is made below only for a move kept
    // apart.
    if (!motions_apart || !queue.empty() || values.size() > CanonMotion::kMaxValues) {
        Push(code, values);
        return;
    }
    CheckFinite(values);
    CanonMotion& motion = motions.emplace_back();
    motion.code = code;
    motion.count = values.size();
    std::copy(values.begin(), values.end(), motion.values.begin());
}

CanonCommand& Canon::Push(int code, std::initializer_list<double> values)
{
    return Push(code, values, state_copied ? machine_state : nullptr);
}

// The returned reference lets callers add text or arguments after the append. It points at the
// command itself, which the queue owns, so it must not be used once a runner has taken the command
// off.
CanonCommand& Canon::Push(int code, std::initializer_list<double> values, const MachineState* state)
{
    CheckFinite(values);
    std::unique_ptr<CanonCommand> command = TakeSpare();
    // A spare still holds its former contents, so Assign gives it the new code, state and values
    // in place of an allocation.
    if (command)
        command->Assign(code, state, values);
    else
        command = std::make_unique<CanonCommand>(code, state, values);
    queue.push_back(std::move(command));
    return *queue.back();
}

double Canon::MoveTag() const
{
    // The tag is read when the move is appended, not when it is carried out; -1 stands for no host
    // or no tag hook.
    return host && host->Hooks().HasMoveTag() ? host->Hooks().GetMoveTag() : -1.0;
}

bool Canon::SkipWhileGenerating() const
{
    return scan_mode || (host && host->IsGeneratingToolPath());
}

void Canon::WaitForMotion() const
{
    if (!host) return;
    while (!host->Hooks().IsMotionDone() && !host->IsShuttingDown()) {
        // Tested on each pass, so single-block motion that begins during the wait also ends it,
        // with motion possibly still running.
        if (host->IsSingleBlockMotion()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(kMotionPollMs));
    }
}

// Must run before the move is appended so that the marker precedes it. The marker fills the queue,
// so PushMotion then queues the move too, even in a layer that keeps moves apart. With the current
// Z at 5, a move to 2 queues TV_CANON_Z_BELOW with 2.
void Canon::CheckZThreshold(double z)
{
    if (!host || !host->IsZDirectionMarking()) return;
    const double current = machine_state->parameters[5023];
    // The comparison is exact: the smallest rounding difference counts as above or below.
    if (z == current) Push(0, {}, nullptr);
    else Push(z > current ? TV_CANON_Z_ABOVE : TV_CANON_Z_BELOW, {z}, nullptr);
}

void Canon::StraightFeed(double x, double y, double z, double a, double b, double c, int system, int mask,
                         int index, int kind)
{
    CheckZThreshold(z);
    PushMotion(TV_CANON_STRAIGHT_FEED, {x, y, z, a, b, c, double(system), double(mask), double(index),
                                        double(kind), MoveTag()});
}

void Canon::StraightTraverse(double x, double y, double z, double a, double b, double c, int system, int mask,
                             int index)
{
    CheckZThreshold(z);
    PushMotion(TV_CANON_STRAIGHT_TRAVERSE, {x, y, z, a, b, c, double(system), double(mask), double(index), MoveTag()});
    // Feeds and arcs leave this value alone, so GetCurrentZ still answers with the last rapid's
    // height after them.
    last_rapid_z = z;
}

void Canon::SetFeedRate(double feed)
{
    Push(TV_CANON_SET_FEED_RATE, {feed});
}

void Canon::ArcFeed(double firstEnd, double secondEnd, double firstCentre, double secondCentre, int turn,
                    double axisEnd, double a, double b, double c, int mask, int system, int index)
{
    CheckZThreshold(axisEnd);
    // These 13 values exactly fill CanonMotion::kMaxValues. One more without raising that limit
    // would send every arc to the queue.
    PushMotion(TV_CANON_ARC_FEED, {firstEnd, secondEnd, firstCentre, secondCentre, double(turn), axisEnd, a, b, c,
                                   double(mask), double(system), double(index), MoveTag()});
}

void Canon::Queue5(double value)
{
    Push(TV_CANON_CODE_5, {value});
}

void Canon::Dwell(double seconds)
{
    Push(TV_CANON_DWELL, {seconds});
}

void Canon::StartSpindleCW(bool wait)
{
    // Commands carry only doubles, so the wait flag travels as 1 or 0.
    if (!SkipWhileGenerating()) Push(TV_CANON_SPINDLE_CW, {wait ? 1.0 : 0.0});
}

void Canon::StartSpindleCCW(bool wait)
{
    if (!SkipWhileGenerating()) Push(TV_CANON_SPINDLE_CCW, {wait ? 1.0 : 0.0});
}

void Canon::StopSpindle(bool wait)
{
    if (!SkipWhileGenerating()) Push(TV_CANON_SPINDLE_STOP, {wait ? 1.0 : 0.0});
}

void Canon::SetMotionControlMode(double value)
{
    Push(TV_CANON_MOTION_CONTROL_MODE, {value});
}

void Canon::UseLengthUnits(int units)
{
    Push(TV_CANON_LENGTH_UNITS, {double(units)});
}

void Canon::FloodOff()
{
    if (!scan_mode) Push(TV_CANON_FLOOD_OFF);
}

void Canon::FloodOn()
{
    Push(TV_CANON_FLOOD_ON);
}

void Canon::MistOn()
{
    Push(TV_CANON_MIST_ON);
}

void Canon::MistOff()
{
    if (!scan_mode) Push(TV_CANON_MIST_OFF);
}

void Canon::SetSpindleSpeed(double speed)
{
    if (SkipWhileGenerating()) return;
    Push(TV_CANON_SPINDLE_SPEED, {speed});
    // The host learns the speed at once, while the queued command changes it only when the runner
    // gets there.
    if (host) host->SetProgrammedSpindleSpeed(speed);
}

void Canon::HomeAxis(int axis)
{
    Push(TV_CANON_HOME_AXIS, {double(axis)});
    motion_pending = true;
}

void Canon::Queue123(double value)
{
    Push(TV_CANON_CODE_123, {value});
}

void Canon::Queue124(double value)
{
    Push(TV_CANON_CODE_124, {value});
}

void Canon::ThreadMove(double x, double y, double z, double a, double b, double c, int index)
{
    // Uses Push directly, so a thread move is queued even when the layer keeps other moves apart.
    Push(TV_CANON_THREAD_MOVE, {x, y, z, a, b, c, double(index), MoveTag()});
}

void Canon::CssOn()
{
    Push(TV_CANON_CSS_ON);
}

void Canon::CssOff()
{
    Push(TV_CANON_CSS_OFF);
}

void Canon::CycleCancel()
{
    Push(TV_CANON_CYCLE_CANCEL);
}

void Canon::Queue135(double v1, double v2, double v3, double v4, double v5, double v6)
{
    Push(TV_CANON_CODE_135, {v1, v2, v3, v4, v5, v6});
}

void Canon::UpdateCssLimit()
{
    Push(TV_CANON_SET_CSS_LIMIT);
}

void Canon::TapStart(bool alternate)
{
    Push(alternate ? TV_CANON_TAP_START_ALT : TV_CANON_TAP_START);
}

void Canon::TapEnd(bool alternate)
{
    Push(alternate ? TV_CANON_TAP_END_ALT : TV_CANON_TAP_END);
}

void Canon::RigidTap(double x, double y, double zBottom, double zReturn, double a, double b, double c, int system,
                     int mask, int index)
{
    Push(TV_CANON_RIGID_TAP, {x, y, zBottom, zReturn, a, b, c, double(system), double(mask), double(index),
                              MoveTag()});
}

// The three arguments are ignored; the result is the same command as from QueueSpindleWait.
void Canon::WaitSpindleAtSpeed(double, double, double)
{
    Push(TV_CANON_WAIT_SPINDLE);
}

void Canon::QueueSpindleWait()
{
    Push(TV_CANON_WAIT_SPINDLE);
}

void Canon::UseToolLengthOffset(double first, double second)
{
    Push(TV_CANON_TOOL_LENGTH_OFFSET, {first, second});
}

void Canon::SetOriginOffsets(double x, double y, double z, double a, double b, double c, int system)
{
    Push(TV_CANON_SET_ORIGIN_OFFSETS, {x, y, z, a, b, c, double(system)});
}

void Canon::ProgramStop()
{
    // Tested before the wait so that a scan does not block on the machine's motion.
    if (scan_mode) return;
    WaitForMotion();
    Push(TV_CANON_STOP);
}

void Canon::OptionalProgramStop()
{
    if (!scan_mode) Push(TV_CANON_OP_STOP);
}

void Canon::ProgramEnd()
{
    Push(TV_CANON_END);
}

void Canon::CallSub(int number, int repeat, int label, const double* arguments, const int* flags)
{
    Push(TV_CANON_SUB_CALL, {double(number), double(repeat), double(label)}).SetArgs(arguments, flags);
}

void Canon::CallSubFile(std::string_view fileName, int repeat, int label, const double* arguments,
                        const int* flags)
{
    // The -1 takes the place of the program number, and the file name travels as the command's
    // text.
    CanonCommand& command = Push(TV_CANON_SUB_CALL, {-1.0, double(repeat), double(label)});
    command.SetText(Decode(fileName));
    command.SetArgs(arguments, flags);
}

void Canon::ReturnSub(int line)
{
    Push(TV_CANON_SUB_RETURN, {double(line)});
}

int Canon::RunMacro(std::string_view macroName, const std::array<double, 8>& v)
{
    CanonCommand& command = Push(TV_CANON_MACRO, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
    command.SetText(Decode(macroName));
    // Called after the text is set, so the queued command is complete before the hook may block.
    CallMacroHook(command);
    return kNoMacro;
}

// The macro name is built from the number, so code 6 becomes "m6".
int Canon::RunMCodeMacro(int mCode, const std::array<double, 8>& values)
{
    return RunMacro("m" + std::to_string(mCode), values);
}

void Canon::StraightProbe(double x, double y, double z, double a, double b, double c, int probe)
{
    WaitForMotion();
    Push(TV_CANON_STRAIGHT_PROBE, {x, y, z, a, b, c, double(probe)});
}

void Canon::Queue551(double z)
{
    Push(TV_CANON_CODE_551, {z});
}

void Canon::ProgramRewind()
{
    Push(TV_CANON_REWIND);
}

void Canon::Comment(std::string_view text)
{
    if (!scan_mode) Push(TV_CANON_COMMENT).SetText(Decode(text));
}

void Canon::Queue554()
{
    Push(TV_CANON_CODE_554);
}

void Canon::Sync()
{
    Push(TV_CANON_SYNC);
}

void Canon::QueueMacro(std::string_view macroName, const double* arguments, const int* flags)
{
    CanonCommand& command = Push(TV_CANON_MACRO_ARGS);
    command.SetText(Decode(macroName));
    command.SetArgs(arguments, flags);
    CallMacroHook(command);
}

void Canon::QueueMCodeMacro(int mCode, const double* arguments, const int* flags)
{
    QueueMacro("m" + std::to_string(mCode), arguments, flags);
}

void Canon::WaitForCycleStart(std::string_view text)
{
    if (!scan_mode) Push(TV_CANON_HOLD).SetText(Decode(text));
}

void Canon::WaitInput(int input, int mode, double timeout)
{
    Push(TV_CANON_WAIT_INPUT, {double(input), double(mode), timeout});
}

void Canon::CountPart(int mCode)
{
    Push(TV_CANON_COUNT_PART, {double(mCode)});
}

void Canon::DisableFeedHold()
{
    Push(TV_CANON_FEED_HOLD_ENABLE, {0.0});
}

void Canon::EnableFeedHold()
{
    Push(TV_CANON_FEED_HOLD_ENABLE, {1.0});
}

void Canon::SetOverrideEnable(int code, bool on)
{
    if (host) {
        // Any code other than the feed one changes the spindle flag, so callers must pass one of
        // the two override codes. The flag changes now, and the queued command carries the same
        // value to the runner.
        MachineState& current = host->CurrentState();
        (code == TV_CANON_FEED_OVERRIDE_ENABLE ? current.feed_override_enabled : current.spindle_override_enabled) = on;
    }
    Push(code, {on ? 1.0 : 0.0});
}

void Canon::DisableFeedOverride()
{
    SetOverrideEnable(TV_CANON_FEED_OVERRIDE_ENABLE, false);
}

void Canon::EnableFeedOverride()
{
    SetOverrideEnable(TV_CANON_FEED_OVERRIDE_ENABLE, true);
}

void Canon::DisableSpindleOverride()
{
    SetOverrideEnable(TV_CANON_SPINDLE_OVERRIDE_ENABLE, false);
}

void Canon::EnableSpindleOverride()
{
    SetOverrideEnable(TV_CANON_SPINDLE_OVERRIDE_ENABLE, true);
}

void Canon::CallMacroHook(const CanonCommand& /*command*/)
{
    // Leaving here skips only the wait; the callers have already queued the command.
    if (scan_mode || !macros_enabled || !host) return;
    // A macro run by the back end holds the line while input 1115 is on; a feed hold that
    // ends (or a shutdown) wakes the wait.
    if (host->Hooks().GetInputSignal(SIGNAL_MACRO_RUN)) host->WaitRunCondition();
}

void Canon::Message(std::string_view text)
{
    if (host) host->SetLastError(Decode(text));
}

void Canon::SelectTool(int tool)
{
    if (host) host->Hooks().CallSpindleToolMacro("t", 4, {double(tool), 0.0}, 1);
}

// The order matters: motion ends first, then the back end is told and the signal raised, and only
// then is the M6 macro queued. In a scan or while a tool path is generated none of this happens.
void Canon::ChangeTool(int tool)
{
    if (SkipWhileGenerating()) return;
    WaitForMotion();
    if (host) {
        host->Hooks().ToolChangeBegin(tool);
        host->Hooks().SetOutputSignal(SIGNAL_TOOL_CHANGE, true);
    }
    RunMCodeMacro(6, NoValues());
    // With a change pending at the back end the method stops here, so the finish hook and messages
    // are not sent from here and the tool-change signal stays on.
    if (!host || host->IsToolChangePending()) return;
    // Without a pending change at the back end the change finishes at once.
    BackEndHooks& hooks = host->Hooks();
    hooks.ToolChangeFinish(tool);
    hooks.SendMsg(MSG_TOOL_CHANGED, tool, 0);
    hooks.PostToolMsg(MSG_TOOL_CHANGED, tool, 0, 0);
    hooks.SetOutputSignal(SIGNAL_TOOL_CHANGE, false);
    host->SetToolChangePending(false);
}
