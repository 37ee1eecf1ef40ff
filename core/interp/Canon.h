#pragma once
// The canonical layer: the narrow interface between an interpreter and everything that moves
// or switches the machine. Every machine action becomes one CanonCommand appended to the
// layer's queue; the canonical runner later takes them off in order and carries them out (or
// draws them into the toolpath display). A few operations act at once: messages, the spindle
// speed, tool selection and change, the macro hook call, the override-enable flags and the
// read-back getters.
//
// One thread at a time builds and runs a layer's commands: appending never waits for a lock
// (it reuses a command the runner gave back only when the layer's mutex is free or its own);
// taking a command off, giving one back and clearing happen under the layer's mutex, which the
// scan runner holds for its whole run.
#include "core/interp/CanonCodes.h"
#include "core/interp/CanonCommand.h"
#include "core/platform/qlThread.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CanonHost;
class MachineState;
struct ToolPathDisplayRecord;

// First in, first out; the queue owns its commands.
using CanonQueue = std::deque<std::unique_ptr<CanonCommand>>;

// A preview's move kept apart from the queue (Canon::SetMotionsApart): its code and the values
// its command would carry, in the same order.
struct CanonMotion {
    static constexpr std::size_t kMaxValues = 13;  // an arc's
    int code = 0;  // TV_CANON_STRAIGHT_FEED, TV_CANON_STRAIGHT_TRAVERSE or TV_CANON_ARC_FEED
    std::size_t count = 0;
    std::array<double, kMaxValues> values{};

    // Removes and returns the front value, as CanonCommand::PopValue does; past the last one
    // the empty value.
    double PopValue() { return popped < count ? values[popped++] : CanonCommand::kVacant; }

private:
    std::size_t popped = 0;
};

class Canon {
public:
    static constexpr std::size_t kNameSize = 20;
    static constexpr int kAllAxes = 63;  // axis mask of the six axes
    // Segment kinds of straight feeds.
    static constexpr int kFeedKind = 1;
    static constexpr int kTapFeedKind = 5;
    // The answer of the macro operations when no macro took the call: this program runs no
    // macro scripts, so the interpreter acts on the code itself.
    static constexpr int kNoMacro = -33;
    // The longest dwell a program may ask for; the runner never waits longer.
    static constexpr double kMaxDwellSeconds = 86400.0;

    // The host may be null (a layer without hooks: immediate effects on the controller
    // are skipped); the state is the interpreter's and is not owned.
    Canon(CanonHost* host, MachineState* state);
    ~Canon();
    Canon(const Canon&) = delete;
    Canon& operator=(const Canon&) = delete;

    // "CANON%d" with the number of other layers alive when this one was built.
    const char* GetName() const { return name.data(); }
    int GetInstance() const { return instance; }
    CanonHost* GetHost() const { return host; }
    MachineState* GetMachineState() const { return machine_state; }
    void SetMachineState(MachineState* state) { machine_state = state; }

    // While set, the operations marked "skipped in scan mode" do nothing and parameter writes
    // are dropped by the interpreter.
    bool IsScanMode() const { return scan_mode; }
    void SetScanMode(bool on) { scan_mode = on; }
    // When cleared, the macro operations only queue and never call the macro hook.
    bool IsMacrosEnabled() const { return macros_enabled; }
    void SetMacrosEnabled(bool on) { macros_enabled = on; }
    // When cleared, queued commands carry no copy of the machine state: a preview's runner
    // never reads one, and the copy would cost more than the rest of the command.
    bool IsStateCopied() const { return state_copied; }
    void SetStateCopied(bool on) { state_copied = on; }
    // When set (a preview), a move appended while no command waits is kept apart as a
    // CanonMotion instead of becoming a queued command: nothing but the preview's runner reads
    // it, which takes the moves kept apart first (TakeMotionsApart), then the queue. The moves
    // come before every queued command, so the order is the order of appending.
    bool IsMotionsApart() const { return motions_apart; }
    void SetMotionsApart(bool on) { motions_apart = on; }
    // Set by HomeAxis and by the runner when it queued a planner move; the file loop's flush
    // clears it.
    bool IsMotionPending() const { return motion_pending; }
    void SetMotionPending(bool on) { motion_pending = on; }

    // The next move found by a scan (flag bit 0 straight, bit 3 compensation on, bit 4
    // counter-clockwise arc; end and centre X, Y, Z).
    ToolPathDisplayRecord& LookAhead() { return *look_ahead; }
    const ToolPathDisplayRecord& LookAhead() const { return *look_ahead; }

    // Queue access for the runners.
    CanonQueue& Queue() { return queue; }
    qlMutex& Mutex() { return mutex; }
    // Empty and Size count the moves kept apart with the queued commands.
    bool Empty() const { return queue.empty() && motions.empty(); }
    std::size_t Size() const { return motions.size() + queue.size(); }
    // Takes the front command off under the mutex; null when the queue is empty.
    std::unique_ptr<CanonCommand> TakeFront();
    bool HasMotionsApart() const { return !motions.empty(); }
    // Takes off the moves kept apart, under the mutex; valid until the next call.
    std::vector<CanonMotion>& TakeMotionsApart();
    // Deletes every queued command and every move kept apart, under the mutex.
    void Clear();
    // Deletes the commands and moves appended after the first `kept`, under the mutex.
    void KeepFirst(std::size_t kept);
    // Takes the front command off for a runner that carries it out at once, and keeps it for a
    // later command to reuse: a preview builds and drops one or two a line. The command stays
    // valid until the next call; the one taken before it joins the few spares kept. One lock
    // for both; null when the queue is empty.
    CanonCommand* TakeFrontForReuse();
    // Whether a command queued since the last call carries a value that is NaN or infinite
    // (kErrorValueNotFinite), else a move one beyond the range of the 32-bit display record
    // (kErrorValueBeyondRecordRange), else 0; the mark is cleared.
    int TakeValueFault();

    // Operations that do nothing.
    void Init() {}
    void InitMode(int /*mode*/) {}
    void UnaryHook(double /*value*/) {}
    void OnG99_1(double /*value*/) {}
    void SelectPlane(int /*plane*/) {}
    void SyncOutput(int /*output*/, int /*state*/) {}
    void StartSpeedFeedSync() {}
    void StopSpeedFeedSync() {}

    // Queueing operations; values are queued in the order of the arguments, moves add the
    // move tag last.
    void StraightFeed(double x, double y, double z, double a, double b, double c, int system, int mask, int index,
                      int kind);
    void StraightTraverse(double x, double y, double z, double a, double b, double c, int system, int mask,
                          int index);
    void SetFeedRate(double feed);
    // The mask comes before the system here, unlike the straight moves.
    void ArcFeed(double firstEnd, double secondEnd, double firstCentre, double secondCentre, int turn,
                 double axisEnd, double a, double b, double c, int mask, int system, int index);
    void Queue5(double value);
    void Dwell(double seconds);
    void StartSpindleCW(bool wait);
    void StartSpindleCCW(bool wait);
    void StopSpindle(bool wait);
    void SetMotionControlMode(double value);
    void UseLengthUnits(int units);
    void FloodOff();
    void FloodOn();
    void MistOn();
    void MistOff();
    void SetSpindleSpeed(double speed);
    void HomeAxis(int axis);
    void Queue123(double value);
    void Queue124(double value);
    void ThreadMove(double x, double y, double z, double a, double b, double c, int index);
    void CssOn();
    void CssOff();
    void CycleCancel();
    void Queue135(double v1, double v2, double v3, double v4, double v5, double v6);
    void UpdateCssLimit();
    void TapStart(bool alternate);
    void TapEnd(bool alternate);
    void RigidTap(double x, double y, double zBottom, double zReturn, double a, double b, double c, int system,
                  int mask, int index);
    void WaitSpindleAtSpeed(double v1, double v2, double v3);
    void QueueSpindleWait();
    void UseToolLengthOffset(double first, double second);
    void SetOriginOffsets(double x, double y, double z, double a, double b, double c, int system);
    void ProgramStop();
    void OptionalProgramStop();
    void ProgramEnd();
    // Arguments and flags are the 34-element macro argument block (either may be null).
    void CallSub(int number, int repeat, int label, const double* arguments, const int* flags);
    void CallSubFile(std::string_view fileName, int repeat, int label, const double* arguments,
                     const int* flags);
    void ReturnSub(int line);
    // Both answer kNoMacro.
    int RunMacro(std::string_view name, const std::array<double, 8>& values);
    int RunMCodeMacro(int mCode, const std::array<double, 8>& values);
    void StraightProbe(double x, double y, double z, double a, double b, double c, int probe);
    void Queue551(double z);
    void ProgramRewind();
    void Comment(std::string_view text);
    void Queue554();
    void Sync();
    void QueueMacro(std::string_view name, const double* arguments, const int* flags);
    void QueueMCodeMacro(int mCode, const double* arguments, const int* flags);
    void WaitForCycleStart(std::string_view text);
    void WaitInput(int input, int mode, double timeout);
    void CountPart(int mCode);
    void DisableFeedHold();
    void EnableFeedHold();
    void DisableFeedOverride();
    void EnableFeedOverride();
    void DisableSpindleOverride();
    void EnableSpindleOverride();

    // Immediate operations.
    // The text (8-bit, read as UTF-8) goes to the controller's error list.
    void Message(std::string_view text);
    void SelectTool(int tool);
    void ChangeTool(int tool);

    // Read-back after probing.
    double GetCurrentX() const { return external_position; }
    double GetCurrentY() const { return external_position; }
    // The Z of the last rapid queued by this layer: each interpreter reads its own moves.
    double GetCurrentZ() const { return last_rapid_z; }
    double GetCurrentA() const { return external_position; }
    double GetCurrentB() const { return external_position; }
    double GetCurrentC() const { return external_position; }
    double GetProbeX() const { return probe_result; }
    double GetProbeY() const { return probe_result; }
    double GetProbeZ() const { return probe_result; }
    double GetProbeA() const { return probe_result; }
    double GetProbeB() const { return probe_result; }
    double GetProbeC() const { return probe_result; }
    double GetProbeTripped() const { return 1.0; }
    bool IsQueueEmpty() const { return true; }

    // The 8-bit text of the interpreters as wide text: UTF-8, or ISO-8859-1 where it is not.
    static wxString Decode(std::string_view text);

private:
    // Builds a command with the layer's state and the values and appends it.
    CanonCommand& Push(int code, std::initializer_list<double> values = {});
    // The same with the given state copy (none for null).
    CanonCommand& Push(int code, std::initializer_list<double> values, const MachineState* state);
    // With the host's Z-direction marking on, queues before a move ending at height z a command
    // without a state: TV_CANON_Z_ABOVE with z when z is above the current Z (#5023, not yet
    // moved), TV_CANON_Z_BELOW when below, code 0 without values when level.
    void CheckZThreshold(double z);
    // A move: kept apart when the layer keeps moves apart and no command waits, else Push.
    void PushMotion(int code, std::initializer_list<double> values);
    // Marks the layer when a value is NaN or infinite (TakeValueFault).
    void CheckFinite(std::initializer_list<double> values);
    // Marks the layer when a move's value is finite but beyond a float's range.
    void CheckRecordRange(std::initializer_list<double> values);
    // A recycled command, or null. Never waits for the mutex: appending waits for no lock.
    std::unique_ptr<CanonCommand> TakeSpare();
    double MoveTag() const;
    bool SkipWhileGenerating() const;
    void WaitForMotion() const;
    void CallMacroHook(const CanonCommand& command);
    void SetOverrideEnable(int code, bool on);

    // Nothing writes the external position or the probe result: they read 0.0.
    static constexpr double external_position = 0.0;
    static constexpr double probe_result = 0.0;

    std::array<char, kNameSize> name{};
    CanonQueue queue;
    static constexpr std::size_t kSpareCommands = 8;
    std::vector<std::unique_ptr<CanonCommand>> spare_commands;  // under the mutex
    std::unique_ptr<CanonCommand> in_hand;  // TakeFrontForReuse's last command, under the mutex
    bool motions_apart = false;
    std::vector<CanonMotion> motions;        // kept apart, before every queued command
    std::vector<CanonMotion> motions_taken;  // TakeMotionsApart's last, under the mutex
    qlMutex mutex;
    bool scan_mode = false;
    bool macros_enabled = true;
    bool state_copied = true;
    std::unique_ptr<ToolPathDisplayRecord> look_ahead;
    MachineState* machine_state;
    int instance = 0;
    CanonHost* host;
    bool motion_pending = false;
    bool non_finite = false;
    bool beyond_record_range = false;
    double last_rapid_z = 0.0;
};
