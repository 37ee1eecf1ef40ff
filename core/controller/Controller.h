#pragma once
// One machine instance of the core: its machine state, spindle, profile and settings, the
// trajectory control with its planner, the file and MDI executors, the toolpath recorder and
// the state machine. tvCntlInit constructs one and calls Init; tvCntlCleanup destroys it.
#include "core/interp/BackEndHooks.h"
#include "core/controller/ControllerLog.h"
#include "core/program/GcodeFile.h"
#include "core/program/GcodeString.h"
#include "core/program/GcodeStringArray.h"
#include "core/machine/ProfileSettings.h"
#include "core/machine/LockedState.h"
#include "core/machine/MachineState.h"
#include "core/controller/Spindle.h"
#include "core/exec/StateMachine.h"
#include "core/toolpath/ToolPathHost.h"
#include "core/controller/TextQueue.h"
#include "core/interp/CanonCodes.h"
#include "core/interp/VariableNameTable.h"
#include "core/platform/qlThread.h"

#include <wx/stopwatch.h>
#include <wx/string.h>

#include <array>
#include <atomic>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

class Canon;
class CanonCommand;
class GcodeContainer;
class GcodeExec;
class ToolPath;
class TrajectoryControl;
class wxConfigBase;
class ConfigFile;

// One hand-wheel slot. Any thread sets and reads its values, each on its own.
struct MpgSlot {
    static constexpr int kJogChannel = 13;  // the axis value of the planner's jog channel

    std::atomic<int> axis{-1};              // -1 none, 0..11 an axis, 13 the jog channel
    std::atomic<double> increment{-1.0};    // per count; -1: the axis's own increment
    std::atomic<int> counts_per_detent{4};
    std::atomic<double> accel{-1.0};
    std::atomic<double> rate{-1.0};
};

// The controller is the host of the interpreters, the executors and the preview, and the owner
// of its program sources; its back-end hooks are its own members, virtual so that a back end (or
// a test) deriving from it answers them its own way. A controller is deleted only as itself or
// through its hooks, never through the other interfaces.
class Controller : public BackEndHooks, public ToolPathHost, public GcodeSourceOwner {
public:
    Controller();
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Opens the profile (an empty name is "Torvo4Mill"; ".ini" is appended, a relative name
    // is taken from the working directory) and builds every part of the controller.
    void Init(const wxString& profileName, int instance);
    // Stops and deletes what Init built, saving the settings first; false when the profile
    // could not be written.
    bool Shutdown();

    bool IsInitialised() const { return initialised; }
    int GetInstance() const override { return instance; }
    const wxString& GetProfileName() const { return profile_name; }
    const wxString& GetTorvoDir() const override { return torvo_dir; }
    bool IsEnabled() const { return enabled; }
    // Switching off first wakes the waits the machine's enable releases; on or off, the change
    // itself (SetEnabled) runs on a thread of its own. The thread start result: 0 when it runs.
    int Enable(bool on);
    // Stores the switch and shows it on output 1120; the first switch on in the controller's
    // life runs the reset codes.
    void SetEnabled(bool on);

    // The current machine state. The file executor's interpreter works on it, also on the
    // generation worker: other threads take it with LockCurrentState (or hold StateMutex).
    MachineState& CurrentState() override { return *current_state; }
    // The current state, or during a generation the controller's own that its worker restores
    // at the end (under the state lock).
    MachineState& StateOutsidePreview();
    LockedState LockCurrentState() override
    {
        return LockedState(state_mutex, [this]() -> MachineState& { return *current_state; });
    }
    // StateInForce under the state lock and the planner's, which keeps the block in place.
    LockedState LockStateInForce()
    {
        return LockedState(state_mutex, PlannerMutex(), [this]() -> MachineState& { return StateInForce(); });
    }
    // Held by whoever works on the current state; re-entrant.
    qlMutex& StateMutex() override { return state_mutex; }
    Spindle& GetSpindle() { return spindle; }
    TrajectoryControl* GetTrajectoryControl() override { return trajectory.get(); }
    GcodeExec* GetFileExec() override { return file_exec.get(); }
    GcodeExec* GetMdiExec() override { return mdi_exec.get(); }
    ToolPath* GetToolPath() { return tool_path.get(); }

    // Program sources, one of each kind, owned here; the current source is the one the last
    // load chose (at first the file source).
    GcodeFile& GetFileSource() override { return file_source; }
    GcodeString& GetStringSource() { return string_source; }
    GcodeStringArray& GetMdiSource() override { return mdi_source; }
    GcodeContainer* GetCurrentSource() override { return current_source; }
    void SetCurrentSource(GcodeContainer* source) { current_source = source; }
    // The machine state in force: the copy carried by the planner's current block when there
    // is one, else the current state. The run pass retires the block and a builder overwrites
    // it: hold PlannerMutex() (after the state lock) while using it.
    MachineState& StateInForce();
    // The planner's lock; null before Init.
    qlMutex* PlannerMutex();

    // Programs. Replacing or closing the program, and running the reset codes, first stop a
    // running toolpath generation: it reads the program and drives the file executor's
    // interpreter. Loading and closing also take the old program's path off the preview.
    // Needs Idle (else -18): clears #3008, #4000, #4001 and #3901, runs the reset codes and maps
    // the file read-only; the file source becomes current. An open failure (-5 to -9, -33) is
    // answered and the current source stays.
    int LoadGcodeFile(const wxString& path);
    // The string source takes the text and becomes current; 0 (-2 for a text of 4 GiB or
    // more, which is not taken). LoadGcodeUtf8 takes the bytes without a wide copy.
    int LoadGcodeString(const wxString& text);
    int LoadGcodeUtf8(std::string_view text);
    // Closes the file when it is the current source (which stays current) and resets the
    // planner's run; the close's result, else 0.
    int CloseGcodeFile();
    // The file executor and the planner's current block back at line 0, nothing executed; 0.
    // In any state: a file run's rewind-and-run takes this way (tvCntlRewindFile needs Idle).
    int RewindFile() override;
    // The reset codes: G-code lines run by the file executor's interpreter at every file load
    // and reset. They set modal state and parameters; what they queue is dropped. An error
    // ends them with its text in the error list. 0.
    void SetResetCodes(const wxString& codes)
    {
        const qlMutexLocker lock(&state_mutex);
        reset_codes = codes;
    }
    wxString GetResetCodes()
    {
        const qlMutexLocker lock(&state_mutex);
        return reset_codes;
    }
    int RunResetCodes(const wxString& codes);
    // Stops a running generation and discards the preview's path of the program.
    void StopPreview();

    // Program sources registered with the controller; nothing registers one yet.
    void RegisterContainer(GcodeContainer* container);
    // Removes the first registration of the container.
    void UnregisterContainer(GcodeContainer* container);
    void ClearContainers();
    int GetRegisteredContainerCount();

    // Machine-state stack: push keeps a copy of the current state; pop makes the top copy
    // current again and applies its feed rate and spindle speed (nothing on an empty stack).
    // During a generation both act on the state the worker restores at its end.
    void MachineStatePush();
    void MachineStatePop();
    void MachineStateClear();

    // The run timers: the cycle stopwatch (the run time) and the hours stopwatch (#3002).
    // Both run from construction until the first start, which restarts the cycle at
    // 0 and the hours at what #3002 holds (a vacant #3002 becomes 0); later starts resume
    // paused timers and leave running ones alone. A pause stops both while they run.
    void StartRunTimers() override;
    void PauseRunTimers() override;
    // The cycle run time: the cycle stopwatch's milliseconds / 100.
    double GetRunTime() const { return double(CycleMilliseconds()) / 100.0; }
    // Milliseconds of the cycle stopwatch, and the hours counted (#3002).
    long CycleMilliseconds() const;
    double HoursCounted() const override;
    // #3001: the up-time stopwatch, which restarts at 0 as Init ends and stops at Shutdown.
    long UptimeMilliseconds() const override;

    // Hand-wheel slots 0..11; null for any other slot.
    static constexpr int kMpgSlotCount = 12;
    MpgSlot* FindMpgSlot(int slot);
    // Stores only an axis of -1..11 or 13.
    void SetMpgAxis(int slot, int axis);
    // -1 stores 4; 0 and other negatives change nothing.
    void SetMpgCountsPerDetent(int slot, int counts);

    // Empties the soft-limit extents of the recorded path.
    void ClearSoftLimits();

    // Runs: a cycle start of the loaded program from the file executor's line, and a run of MDI
    // lines. Each posts its event and, when the state machine takes it, wakes the run loop.
    // Ok, or EventRefused.
    int CycleStart();
    int MdiStart(const wxString& lines);
    // One motion cycle of whatever drives the machine: the planner's run pass, then the run
    // loops are asked for more lines. The run pass's result.
    int RunPlannerCycle(double spindleRpm = 0.0);
    // Stops the planner's motion (braking, or at once for an emergency stop) and drops what it
    // had queued; a file run reads the lines of the dropped motion again at its next start.
    void StopMotion(bool emergency) override;
    // Stops a run, a hold or homing (through the state machine, which stops the motion).
    void EndRun();

    // Starts a dry run that ends at the line: 1 when the state machine took it.
    int DryRunToLine(int line);

    // State tests.
    StateNumber GetState() const override;
    bool IsFileRunning() const override;  // a file run that is not in macro hold
    bool IsDryRun() const override;
    bool IsGeneratingToolPath() const override;
    void SetToolPathGenerating(bool on) override;

    // Profile values, addressed by section and key; without a profile reads give their
    // defaults and writes do nothing. Numbers are stored as "%d" and "%f" text.
    wxString ProfileGetString(const wxString& section, const wxString& key, const wxString& fallback);
    int ProfileGetInt(const wxString& section, const wxString& key, int fallback) override;
    double ProfileGetDouble(const wxString& section, const wxString& key, double fallback);
    // An empty key deletes the section; an empty value deletes the key (and a section it
    // leaves empty).
    void ProfileWriteString(const wxString& section, const wxString& key, const wxString& value);
    void ProfileWriteInt(const wxString& section, const wxString& key, int value);
    void ProfileWriteDouble(const wxString& section, const wxString& key, double value);
    bool ProfileHasSection(const wxString& section);
    bool ProfileExists(const wxString& section, const wxString& key);
    // Copies "Profiles/<name>/Machine.ini" of the controller's folder to the next numbered
    // copy "Machine.ini.NN" in the "Backups" folder beside it, or over the oldest copy once
    // kProfileBackups exist. A name that is not one folder name, or a profile that does not
    // exist, copies nothing.
    static constexpr int kProfileBackups = 20;
    void BackupProfile(const wxString& name);
    // Writes `base`.ini from the XML profile `base`.xml (root "profile", one element per
    // section holding one element per key) when the ini does not exist yet.
    static void ConvertProfile(const wxString& base);
    // Bounds of one run of a program without motion (ToolPathHost::kLineLimitKey and
    // kMotionLimitKey).
    int ProgramLineLimit(int programLines) override;
    int ProgramMotionLimit(int programLines) override;

    // Machine settings kept in the profile.
    int LoadGcodeDefaults() override;
    void LoadStatistics();
    void LoadSettings() override;
    // Writes the settings and flushes the profile; false (and an error-list entry) when the
    // profile file could not be written.
    bool SaveSettings();

    GcodeDefaults gcode_defaults;
    ToolPathColors colors;
    MachinePreferences preferences;
    MachineStatistics statistics;
    const GcodeDefaults& GetGcodeDefaults() const override { return gcode_defaults; }
    const ToolPathColors& GetColors() const override { return colors; }
    const MachinePreferences& GetPreferences() const override { return preferences; }
    MachineStatistics& GetStatistics() override { return statistics; }

    // Error list: every text becomes the last error; it is queued unless a toolpath is being
    // generated. GetLastError takes the oldest queued text (Ok) or repeats the last one
    // (NothingThere).
    int SetLastError(const wxString& text) override;
    int GetLastError(wxString& out);
    // A macro alarm (#3000) switches the alarm output on; a macro message (#3006) does not.
    void MacroAlarm(int code, const wxString& message) override;
    void MacroMessage(int code, const wxString& message) override;

    // Names SETVN gave to parameters, shared by every interpreter of this controller.
    VariableNameTable variable_names;

    // Log, written only while logging is on; GetLastLogMsg drains it as GetLastError does.
    void Log(const wxString& text) override { log.Log(text); }
    void LogAt(const char* sourceFile, int line, const wxString& text) override { log.LogAt(sourceFile, line, text); }
    int GetLastLogMsg(wxString& out);
    void SetLogging(bool on) { log.SetLogging(on); }
    bool IsLogging() const override { return log.IsLogging(); }

    // Canonical command runner. RunCanon empties the layer's queue and carries each command out:
    // in normal mode through the trajectory control, the state machine, spindle and outputs;
    // in display mode through the runner's segment sink into the toolpath recorder.
    // RunCanonScan follows sub-program calls and records the scanned line's last move in the
    // layer's look-ahead record.
    CanonRunResult RunCanon(Canon* layer, TrajectoryControl* trajectory, bool display, int* lineCounter,
                            MachineState* state, int sourceLine, int* resumeLine) override;
    CanonRunResult RunCanonScan(Canon* layer, int* lineCounter, MachineState* state, GcodeContainer* container,
                                double startX, double startY, double startZ, bool* found) override;
    // A preview generation was asked to stop (null without a recorder): its runner leaves the
    // rest of the batch.
    const std::atomic<bool>* GenerationAbortFlag() const override;

    // The rest of what the canonical layers and the interpreters ask (CanonHost); see
    // ControllerCanon.cpp.
    BackEndHooks& Hooks() override { return *this; }
    bool IsSingleBlockMotion() const override;
    bool IsZDirectionMarking() const override { return z_direction_marking; }
    void SetProgrammedSpindleSpeed(double speed) override;
    void SetSpindleDirection(int direction) override;
    bool IsStepDirRigidTap() const override { return preferences.enable_step_dir_rtap; }
    VariableNameTable& VariableNames() override { return variable_names; }

    // Hands the event (a StateEventId) to the controller's state machine and logs the attempt,
    // naming the poster's source position when given, and a refusal: a StateEventResult. The
    // actions take the state lock, so a poster must not hold it (another thread's post waits
    // for the running one).
    int PostEvent(int event, const char* sourceFile = nullptr, int sourceLine = 0) override;

    // Parts counters: #6712 and #3901 count up, #6711 follows #3901.
    void CountPart() override;
    // #3901 and #6711 take the count, or with `required` #3902 and #6713.
    void SetPartsCount(int count, bool required);
    // M66: waits for an input (modes 1 to 4) up to the timeout in seconds (0: until the wait
    // is woken). True when it timed out.
    bool WaitSignal(int signal, int mode, double timeout) override;
    // The spindle-speed check: polls the spindle every kSpindlePollMs, at most kSpindlePolls
    // times, until it turns at its command within its own at-speed tolerance, then broadcasts
    // the spindle-at-speed condition. Ends early, without a broadcast, when `cancel` is set or
    // at shutdown. True when the spindle reached speed.
    static constexpr int kSpindlePolls = 60000;
    static constexpr int kSpindlePollMs = 10;
    bool WaitSpindleAtSpeed(const std::atomic<bool>* cancel = nullptr);
    // The runner's spindle wait (canonical code 143): while the wait-for-spindle switch is on,
    // a spindleSpeedCheckThread polls the spindle and the caller waits for its broadcast, at
    // most kSpindleWaitMs (or until shutdown). True unless the wait timed out; the log says
    // which. Off (as a controller starts, with no back end to report the spindle's speed), 
    // nothing waits.
    static constexpr int kSpindleWaitMs = 600000;
    bool WaitForSpindleSpeed() override;
    void SetWaitForSpindle(bool on) { wait_for_spindle = on; }
    bool IsWaitForSpindle() const { return wait_for_spindle; }
    // Waits on the motion condition until it is broadcast, at most `milliseconds`, or until
    // shutdown.
    void WaitMotionCondition(int milliseconds) override;
    // The companion of WaitMotionCondition: output 1135 off and the condition broadcast.
    void SignalMotionCondition();
    // Waits, while input 1115 stays on, for the run condition (a feed hold that ends).
    void WaitRunCondition() override;
    // The cycle-start condition: broadcast on entering Idle, MDI running and a file cycle start.
    void BroadcastCycleStart() override;
    // Entering Idle: the idle condition, and with its mutex held the cycle start.
    void BroadcastIdle() override;
    // Entering a macro hold.
    void BroadcastMacroHold() override;
    // Leaving a feed hold: the run condition that WaitRunCondition waits for.
    void ReleaseHold() override;
    // Waits for the next cycle start (or shutdown, or a canon abort).
    void WaitCycleStart() override;

    bool IsShuttingDown() const override { return shutting_down; }
    // Set to stop the runner before its next command.
    void SetCanonAbort(bool on) override { canon_abort = on; }
    bool IsCanonAbort() const override { return canon_abort; }
    const std::atomic<bool>& CanonAbortFlag() const override { return canon_abort; }
    bool IsToolChangePending() const override { return tool_change_pending; }
    void SetToolChangePending(bool on) override { tool_change_pending = on; }

    // Probing: the target of the last probe move, its probe number and the done flag.
    std::array<double, 6> probe_target{};
    int probe_number = 0;
    std::atomic<bool> probe_done{false};
    void SetProbeTarget(const std::array<double, 6>& target, int probe) override
    {
        probe_target = target;
        probe_number = probe;
    }
    int GetProbeNumber() const override { return probe_number; }
    bool IsProbeDone() const override { return probe_done; }
    void SetProbeDone(bool done) override { probe_done = done; }
    bool IsOptionalStopOn() override;

    // Kept by the state actions (on the posting thread, one transition at a time): where the
    // last feed hold stopped (X Y Z A B C), and across an MDI run the file run's single block
    // and the program number #4000.
    std::array<double, 6> held_position{};
    bool mdi_saved_single_block = false;
    double mdi_saved_program_number = 0.0;
    void SetHeldPosition(const std::array<double, 6>& position) override { held_position = position; }
    bool GetMdiSavedSingleBlock() const override { return mdi_saved_single_block; }
    void SetMdiSavedSingleBlock(bool on) override { mdi_saved_single_block = on; }
    double GetMdiSavedProgramNumber() const override { return mdi_saved_program_number; }
    void SetMdiSavedProgramNumber(double number) override { mdi_saved_program_number = number; }

    // Counts configuration changes; leaving the Config state clears it.
    void ClearConfigCounter() override { config_counter = 0; }
    int GetConfigCounter() const { return config_counter; }

protected:
    // Moves queue a Z-direction command before them (Canon::CheckZThreshold). Nothing in the
    // system switches it on.
    bool z_direction_marking = false;

private:
    // Wakes every wait of the runner (at shutdown).
    void WakeWaits();

public:
    // Values by id (ControllerValueId, core/controller/ControllerValue.h); see
    // ControllerValues.cpp.
    int GetValue(int id, int index, double* value);
    int SetValue(int id, int index, double value);
    int WriteParameter(int number, double value) override;
    std::pair<int, int> CurrentLineAndSource() override;
    // Block-delete switch 0..9 (value 2005); false for any other number. Any thread.
    bool IsBlockDeleteOn(int level) const override
    {
        return level >= 0 && level < int(block_delete.size()) && block_delete[level];
    }
    // The active work offset of the state's coordinate system (#4014, 1 = G54) for the axis;
    // 0.0 for a null state or a coordinate system outside the fixture table.
    static double GetActiveFixtureOffset(int axis, const MachineState* state);
    double ActiveFixtureOffset(int axis, const MachineState* state) const override
    {
        return GetActiveFixtureOffset(axis, state);
    }


    // Single block through the file executor; Refused when it refuses, else output 1117
    // follows the state.
    int SetSingleBlock(bool on) override;
    // Moves the file run to `line` (clamped to the program's lines): the file executor and the
    // planner's current block take it, and a line other than the last reported one (or any,
    // with `force` or after clamping) is announced with MSG_LINE_CHANGED; 0.
    int SetGcodeLine(int line, bool force) override;
    int GetReportedLine() const { return last_reported_line; }
    // A feed hold, unless bit 0 of #3004 locks it: then the request waits for the unlock and
    // the error list says why. True when the state machine took the hold.
    bool FeedHold();
    bool IsFeedHoldPending() const { return feed_hold_pending; }
    // Feed-hold lock (bit 0 of #3004); unlocking runs a feed hold that waited for it.
    void SetFeedHoldEnabled(bool on);
    // Feed-override lock (bit 1 of #3004) and the state's feed-override flag.
    void SetFeedOverrideEnabled(bool on);
    void SetSpindleOverrideEnabled(bool on) override { spindle.SetOverrideEnabled(on); }
    void SwitchSpindle(int direction, bool wait) override { spindle.SetDirection(direction, wait); }
    void SetSpindleCSSMode(bool on) override { spindle.SetCSSMode(on); }
    void SetSpindleCSSLimit(double rpm) override { spindle.SetCSSLimit(rpm); }
    void OrientSpindle(double angle, int direction) override { spindle.Orient(angle, direction); }
    int FeatureNotAvailable();
    // Runs the current program through the file executor's interpreter without motion, so the
    // machine state is what it would be at a line. Mode 0 or 1 stops once line `target` (an
    // index) is next and makes it the file executor's current line; other modes scan the whole
    // program. An error puts "Line N: " and its text into the error list and ends the scan.
    // The progress counts towards `target` in mode 0, towards the end otherwise. 0.
    int RunScanToLine(int target, int mode);
    int GetScanProgress() const { return scan_progress; }
    // Ends a running scan before its next line (from another thread).
    void AbortScan() { scan_abort = true; }

    // Tool and fixture files (ini documents, one group per tool or fixture). A load remembers
    // the path even when it fails: FileEmpty when the file did not exist (an empty one is
    // created), FileUnreadable when it is not an ini document. A save writes every group to
    // the path last loaded: FileBadType without one, WriteFailed when it cannot be written.
    int LoadToolTable(const wxString& path);
    int SaveToolTable();
    int LoadFixtures(const wxString& path);
    int SaveFixtures();

private:
    int GetParameter(int number, double& value);
    int SetParameter(int number, double value);
    int CurrentLine();
    int CurrentLineSource();
    // The reset codes' lines, with the state lock held and no generation running.
    void RunResetLines(const wxString& codes);
    void CreateStateMachine();
    void DestroyStateMachine();
    wxString ProfilePath(const wxString& section, const wxString& key) const;

    wxString name;
    // Guards the current state, the state stack, the reset codes and the current source.
    //
    // The core's lock order: a thread that holds one of these locks takes only locks further
    // down the list, so no two threads can wait for each other.
    //   1. this state lock (the generation worker holds it for a batch of lines);
    //   2. the recorder's lock (ToolPath::GetMutex);
    //   3. the canonical layer's queue lock (Canon::Mutex);
    //   4. the planner's lock (PlannerMutex, Traj::Mutex);
    //   5. the spindle's data lock;
    //   6. locks that guard one object and under which nothing else is locked: the error
    //      list, the log, the profile, the run timers, the waits' conditions.
    // A function that needs a lock higher up the list than one its caller may hold takes that
    // lock first itself (Spindle::SetRange takes the state lock before its data lock).
    qlMutex state_mutex;
    MachineState machine_state;
    MachineState* current_state = &machine_state;
    // Built before and destroyed after the executors and the recorder that read them.
    GcodeFile file_source{this};
    GcodeString string_source{this};
    GcodeStringArray mdi_source{this};
    // Switched under the state lock; the windows' updates read it without.
    std::atomic<GcodeContainer*> current_source{&file_source};
    std::unique_ptr<TrajectoryControl> trajectory;
    std::unique_ptr<GcodeExec> file_exec;
    std::unique_ptr<GcodeExec> mdi_exec;
    std::unique_ptr<ToolPath> tool_path;
    Spindle spindle;
    std::atomic<bool> initialised{false};
    std::unique_ptr<ConfigFile> profile;
    wxConfigBase* previous_global_config = nullptr;
    wxString profile_name;
    int instance;
    wxString torvo_dir;
    qlMutex profile_mutex;
    std::atomic<bool> enabled{false};
    std::atomic<bool> shutting_down{false};
    std::atomic<bool> canon_abort{false};
    std::atomic<bool> tool_change_pending{false};
    qlMutex cycle_start_mutex;
    qlCondition cycle_start_condition{&cycle_start_mutex};
    unsigned cycle_starts = 0;  // counts broadcasts, under cycle_start_mutex
    qlMutex motion_mutex;
    qlCondition motion_condition{&motion_mutex};
    unsigned motion_signals = 0;  // under motion_mutex
    qlMutex run_mutex;
    qlCondition run_condition{&run_mutex};
    unsigned run_signals = 0;  // under run_mutex
    std::atomic<bool> wait_for_spindle{false};
    qlMutex spindle_speed_mutex;
    qlCondition spindle_speed_condition{&spindle_speed_mutex};
    unsigned spindle_at_speed_signals = 0;  // under spindle_speed_mutex
    qlMutex signal_wait_mutex;
    qlCondition signal_wait_condition{&signal_wait_mutex};
    // Broadcast for a back end; nothing in the core waits on them.
    qlMutex idle_mutex;
    qlCondition idle_condition{&idle_mutex};
    qlMutex macro_hold_mutex;
    qlCondition macro_hold_condition{&macro_hold_mutex};
    std::atomic<int> config_counter{0};
    TextQueue error_list;
    ControllerLog log;
    wxString reset_codes;
    std::vector<std::unique_ptr<MachineState>> machine_state_stack;
    // The run timers, read from any thread.
    mutable qlMutex run_timers_mutex;
    wxStopWatch cycle_stopwatch;  // runs from construction
    wxStopWatch hours_stopwatch;  // with hours_base, #3002
    wxStopWatch uptime_stopwatch;  // #3001
    double hours_base = 0.0;      // hours #3002 held at the first start
    bool run_timers_started = false;
    bool run_timers_paused = false;
    // The enable switch's thread, joined before the next one starts and at shutdown.
    std::thread enable_thread;
    std::atomic<bool> first_enable_done{false};
    qlMutex registry_mutex;
    std::vector<GcodeContainer*> registered_containers;  // not owned
    std::array<MpgSlot, kMpgSlotCount> mpg_slots;
    int dry_run_line = -1;
    int dry_run_mode = 0;
    std::atomic<int> scan_progress{0};  // percent, of the dry run's run-to-line scan
    std::atomic<bool> scan_abort{false};

    // Values and switches of the value interface, and the table paths: under the state lock.
    std::array<bool, 3> run_flags{};      // CV_RUN_FLAG_1..3, cleared by Init
    bool optional_stop = false;           // CV_OPTIONAL_STOP
    std::array<std::atomic<bool>, 10> block_delete{};  // CV_BLOCK_DELETE, levels 0..9; any thread reads
    double motion_period = 0.001;         // seconds
    int saved_control_word = 0;           // #3004 as it was before the last lock change
    std::atomic<bool> feed_hold_pending{false};  // a feed hold refused by the lock, run at the unlock
    int last_reported_line = -1;          // the line last announced with MSG_LINE_CHANGED

    wxString tool_file_path;     // empty until a tool file is loaded
    wxString fixture_file_path;  // empty until a fixture file is loaded
    // The file of that path was refused when loaded: a save keeps it rather than replace it
    // with a table it never held.
    bool tool_file_refused = false;
    bool fixture_file_refused = false;
};
