#include "core/controller/Controller.h"

#include "common/ConfigFile.h"
#include "core/ApiResult.h"
#include "core/exec/GcodeExec.h"
#include "core/controller/MacroAlarm.h"
#include "core/toolpath/ToolPath.h"
#include "core/exec/TrajectoryControl.h"

#include <wx/filefn.h>

namespace {
// Every controller constructed in the process, named by its count.
std::atomic<int> constructed{0};
// The process's configuration is one pointer; controllers on several threads take turns.
qlMutex global_config_mutex;
constexpr int kDefaultLookAhead = 20;
constexpr double kDefaultXyzDeadBand = 1e-6;
constexpr double kDefaultAbcDeadBand = 1e-5;
}  // namespace

Controller::Controller() : instance(constructed++)
{
    name = wxString::Format("CONTROLLER%d", instance);
}

Controller::~Controller()
{
    if (initialised) Shutdown();
}

void Controller::Init(const wxString& profileName, int instanceNumber)
{
    shutting_down = false;
    profile_name = profileName.empty() ? wxString("Torvo4Mill") : profileName;
    instance = instanceNumber;
    run_flags = {};
    first_enable_done = false;
    torvo_dir = wxGetCwd();
    current_state = &machine_state;

    // Profile texts are G-code and paths, read as they stand.
    profile = std::make_unique<ConfigFile>(std::string((profile_name + ".ini").fn_str()));
    {
        const qlMutexLocker lock(&global_config_mutex);
        previous_global_config = wxConfigBase::Set(profile.get());
    }

    initialised = true;
    spindle.SetController(this);
    LoadGcodeDefaults();
    trajectory = std::make_unique<TrajectoryControl>(this, current_state, motion_period);
    trajectory->SetLookAhead(ProfileGetInt("Preferences", "LookAhead", kDefaultLookAhead), true);
    trajectory->SetDeadBands(ProfileGetDouble("Preferences", "XYZRES", kDefaultXyzDeadBand),
                             ProfileGetDouble("Preferences", "ABCRES", kDefaultAbcDeadBand));
    // A move waiting for room in a full planner queue gives up once the run has ended.
    trajectory->SetGiveUp([this] { return shutting_down || canon_abort || GetState() == kStateIdle; });
    trajectory->GetTraj()->SetAuxHandler([this](const TrajAuxRecord& record) {
        if (record.kind == TrajAuxRecord::kSpindleOverride) SetSpindleOverrideEnabled(record.value != 0);
    });
    file_exec = std::make_unique<GcodeExec>(this, trajectory.get(), *current_state, false);
    tool_path = std::make_unique<ToolPath>(this, trajectory.get());
    mdi_exec = std::make_unique<GcodeExec>(this, trajectory.get(), *current_state, true);
    ClearContainers();
    CreateStateMachine();
    LoadStatistics();
    LoadSettings();
    const qlMutexLocker lock(&run_timers_mutex);
    uptime_stopwatch.Start(0);
}

bool Controller::Shutdown()
{
    shutting_down = true;
    // A change of the enable switch still under way runs the reset codes on what goes below.
    if (enable_thread.joinable()) enable_thread.join();
    if (tool_path) tool_path->StopGeneration();
    WakeWaits();
    // The run loops post events: they end before the machine does.
    if (file_exec) file_exec->StopLoop();
    if (mdi_exec) mdi_exec->StopLoop();
    DestroyStateMachine();
    const bool saved = SaveSettings();
    ClearContainers();
    // Give the process's configuration back only while it is still ours: another controller
    // or the application may have set its own since.
    {
        const qlMutexLocker lock(&global_config_mutex);
        if (wxConfigBase::Get(false) == profile.get()) wxConfigBase::Set(previous_global_config);
        previous_global_config = nullptr;
    }
    {
        qlMutexLocker lock(&profile_mutex);
        profile.reset();
    }
    tool_path.reset();
    file_exec.reset();
    mdi_exec.reset();
    trajectory.reset();
    {
        const qlMutexLocker lock(&run_timers_mutex);
        uptime_stopwatch.Pause();
    }
    initialised = false;
    return saved;
}

void Controller::CreateStateMachine()
{
    StateMachineCreate(this, instance, 6);
}

void Controller::DestroyStateMachine()
{
    StateMachineDestroy(instance);
}

StateNumber Controller::GetState() const
{
    return StateMachineGetState(instance);
}

int Controller::CycleStart()
{
    // The preview drives the file executor's interpreter: a run does not share it.
    if (tool_path) tool_path->StopGeneration();
    SetToolPathGenerating(false);
    if (PostEvent(evtStartCycle, __FILE__, __LINE__) != kEventHandled) return ApiResult::EventRefused;
    file_exec->StartRun();
    return ApiResult::Ok;
}

int Controller::MdiStart(const wxString& lines)
{
    {
        const qlMutexLocker lock(&state_mutex);
        mdi_source.SetText(lines);
        mdi_exec->FollowMachineType();
    }
    if (PostEvent(evtStartMDI, __FILE__, __LINE__) != kEventHandled) return ApiResult::EventRefused;
    mdi_exec->WakeRunner();
    return ApiResult::Ok;
}

int Controller::RunPlannerCycle(double spindleRpm)
{
    const int result = trajectory->GetTraj()->RunPass(spindleRpm, spindleRpm);
    file_exec->PollFeed();
    mdi_exec->PollFeed();
    return result;
}

void Controller::StopMotion(bool emergency)
{
    if (!trajectory) return;
    Traj& planner = *trajectory->GetTraj();
    // The block in execution is the first line not run to its end; a line of a sub-program
    // gives no line of the program file.
    const int line = planner.ReadCurrentBlock([](const TrajBlock* block) {
        return block && block->state.container_number == 0 ? block->state.line_number : -1;
    });
    const StateNumber now = GetState();
    planner.Stop(emergency);
    if (now >= kStateFileRunning && now <= kStateFileSingleBlock && line >= 0 && file_exec)
        file_exec->ReadAgainFrom(line);
}

void Controller::EndRun()
{
    const StateNumber now = GetState();
    if (now == kStateHolding || now == kStateHoming || now >= kStateFileRunning) PostEvent(evtStop, __FILE__, __LINE__);
}

bool Controller::IsOptionalStopOn()
{
    const qlMutexLocker lock(&state_mutex);
    return optional_stop;
}

MachineState& Controller::StateInForce()
{
    TrajBlock* block = trajectory ? trajectory->GetTraj()->GetCurrentBlock() : nullptr;
    return block ? block->state : *current_state;
}

qlMutex* Controller::PlannerMutex()
{
    return trajectory ? &trajectory->GetTraj()->Mutex() : nullptr;
}

bool Controller::IsFileRunning() const
{
    const StateNumber state = GetState();
    return state >= 100 && state <= 198 && state != 108 && state != 109;
}

bool Controller::IsDryRun() const
{
    return GetState() == kStateDryRun;
}

bool Controller::IsGeneratingToolPath() const
{
    const StateNumber state = GetState();
    // An MDI run outside macro hold reports errors to the list even while a preview runs.
    if (state >= 200 && state <= 298 && state != 207 && state != 208) return false;
    return trajectory && trajectory->IsToolPathGenerating();
}

void Controller::SetToolPathGenerating(bool on)
{
    if (trajectory) trajectory->SetToolPathGenerating(on);
}

int Controller::SetLastError(const wxString& text)
{
    const bool queued = !IsGeneratingToolPath();
    error_list.Put(text, queued);
    if (queued) SendMsg(MSG_ERROR_ADDED, 0, 0);
    return 0;
}

int Controller::GetLastError(wxString& out)
{
    return error_list.TakeOldest(out) ? ApiResult::Ok : ApiResult::NothingThere;
}

int Controller::GetLastLogMsg(wxString& out)
{
    return log.TakeOldest(out) ? ApiResult::Ok : ApiResult::NothingThere;
}

void Controller::MacroAlarm(int code, const wxString& message)
{
    SetOutputSignal(SIGNAL_MACRO_ALARM, true);
    SetLastError(MacroAlarmText(code, message));
}

void Controller::MacroMessage(int code, const wxString& message)
{
    SetLastError(MacroAlarmText(code, message));
}
