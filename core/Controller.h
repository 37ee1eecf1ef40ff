#pragma once
// One machine instance of the core: its machine state, spindle, profile and settings, the
// trajectory control with its planner, the file and MDI executors, the toolpath recorder and
// the state machine. tvCntlInit constructs one and calls Init; tvCntlCleanup destroys it.
#include "core/BackEndHooks.h"
#include "core/ControllerLog.h"
#include "core/MachineSettings.h"
#include "core/MachineState.h"
#include "core/Spindle.h"
#include "core/StateMachine.h"
#include "core/TextQueue.h"
#include "core/qlThread.h"

#include <wx/stopwatch.h>
#include <wx/string.h>

#include <array>
#include <atomic>
#include <memory>

class GcodeExec;
class ToolPath;
class TrajectoryControl;
class wxConfigBase;
class wxFileConfig;

class Controller : public BackEndHooks {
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
    int GetInstance() const { return instance; }
    const wxString& GetProfileName() const { return profile_name; }
    const wxString& GetTorvoDir() const { return torvo_dir; }
    bool IsEnabled() const { return enabled; }

    MachineState& CurrentState() { return *current_state; }
    Spindle& GetSpindle() { return spindle; }
    TrajectoryControl* GetTrajectoryControl() { return trajectory.get(); }
    GcodeExec* GetFileExec() { return file_exec.get(); }
    GcodeExec* GetMdiExec() { return mdi_exec.get(); }
    ToolPath* GetToolPath() { return tool_path.get(); }

    // The machine state in force: the copy carried by the planner's current block when there
    // is one, else the current state.
    MachineState& StateInForce();

    // State tests.
    StateNumber GetState() const;
    bool IsFileRunning() const;  // a file run that is not in macro hold
    bool IsGeneratingToolPath() const;
    void SetToolPathGenerating(bool on);

    // Profile values, addressed by section and key; without a profile reads give their
    // defaults and writes do nothing. Numbers are stored as "%d" and "%f" text.
    wxString ProfileGetString(const wxString& section, const wxString& key, const wxString& fallback);
    int ProfileGetInt(const wxString& section, const wxString& key, int fallback);
    double ProfileGetDouble(const wxString& section, const wxString& key, double fallback);
    // An empty key deletes the section; an empty value deletes the key (and a section it
    // leaves empty).
    void ProfileWriteString(const wxString& section, const wxString& key, const wxString& value);
    void ProfileWriteInt(const wxString& section, const wxString& key, int value);
    void ProfileWriteDouble(const wxString& section, const wxString& key, double value);
    bool ProfileHasSection(const wxString& section);
    bool ProfileExists(const wxString& section, const wxString& key);

    // Machine settings kept in the profile.
    int LoadGcodeDefaults();
    void LoadStatistics();
    void LoadSettings();
    // Writes the settings and flushes the profile; false (and an error-list entry) when the
    // profile file could not be written.
    bool SaveSettings();

    GcodeDefaults gcode_defaults;
    ToolPathColors colors;
    MachinePreferences preferences;
    MachineStatistics statistics;

    // Error list: every text becomes the last error; it is queued unless a toolpath is being
    // generated. GetLastError takes the oldest queued text (Ok) or repeats the last one
    // (NothingThere).
    int SetLastError(const wxString& text);
    int GetLastError(wxString& out);
    // A macro alarm (#3000) switches the alarm output on; a macro message (#3006) does not.
    void MacroAlarm(int code, const wxString& message);
    void MacroMessage(int code, const wxString& message);

    // Log, written only while logging is on; GetLastLogMsg drains it as GetLastError does.
    void Log(const wxString& text) { log.Log(text); }
    void LogAt(const char* sourceFile, int line, const wxString& text) { log.LogAt(sourceFile, line, text); }
    int GetLastLogMsg(wxString& out);
    void SetLogging(bool on) { log.SetLogging(on); }
    bool IsLogging() const { return log.IsLogging(); }

    // Values by id (ControllerValueId, core/ControllerValue.h); see ControllerValues.cpp.
    int GetValue(int id, int index, double* value);
    int SetValue(int id, int index, double value);
    // The active work offset of the state's coordinate system (#4014, 1 = G54) for the axis;
    // 0.0 for a null state or a coordinate system outside the fixture table.
    static double GetActiveFixtureOffset(int axis, const MachineState* state);

    // Work offsets of a state by fixture 0..44 (0 = G54) and axis 0..5; BadArgument outside
    // them or for a null pointer, and nothing changes.
    static int GetFixtureOffset(const MachineState* state, int fixture, int axis, double* value);
    static int SetFixtureOffset(MachineState* state, int fixture, int axis, double value);

    // Single block through the file executor; Refused when it refuses, else output 1117
    // follows the state.
    int SetSingleBlock(bool on);
    // Feed-override lock (bit 1 of #3004) and the state's feed-override flag.
    void SetFeedOverrideEnabled(bool on);
    void SetSpindleOverrideEnabled(bool on) { spindle.SetOverrideEnabled(on); }
    int FeatureNotAvailable();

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
    void CreateStateMachine();
    void DestroyStateMachine();
    wxString ProfilePath(const wxString& section, const wxString& key) const;

    wxString name;
    MachineState machine_state;
    MachineState* current_state = &machine_state;
    std::unique_ptr<TrajectoryControl> trajectory;
    std::unique_ptr<GcodeExec> file_exec;
    std::unique_ptr<GcodeExec> mdi_exec;
    std::unique_ptr<ToolPath> tool_path;
    Spindle spindle;
    std::atomic<bool> initialised{false};
    std::unique_ptr<wxFileConfig> profile;
    wxConfigBase* previous_global_config = nullptr;
    wxString profile_name;
    int instance;
    wxString torvo_dir;
    qlMutex profile_mutex;
    std::atomic<bool> enabled{false};
    std::atomic<bool> shutting_down{false};
    TextQueue error_list;
    ControllerLog log;

    // Values and switches of the value interface.
    std::array<bool, 3> run_flags{};      // CV_RUN_FLAG_1..3, cleared by Init
    bool optional_stop = false;           // CV_OPTIONAL_STOP
    std::array<bool, 10> block_delete{};  // CV_BLOCK_DELETE, levels 0..9
    double motion_period = 0.001;         // seconds
    wxStopWatch hours_watch;              // #3002
    wxStopWatch uptime_watch;             // #3001, restarted by Init
    int saved_control_word = 0;           // #3004 as it was before the last lock change

    wxString tool_file_path;     // empty until a tool file is loaded
    wxString fixture_file_path;  // empty until a fixture file is loaded
};
