#pragma once
// What the machine state machine (core/StateMachine.h) does on entering and leaving each state
// and on each transition, and its two guards. An action is named after its state or machine
// and writes that name to the controller's log; many do nothing more, because the back end
// behind the controller's hooks is empty. The others run and pause the run timers, hold and
// resume the planner, start and stop probing, reload the settings after configuration, and
// wake the threads that wait for a cycle start or the end of a hold. Entry and exit actions
// get the controller of the machine, transition actions and guards that of the event.
class ExecHost;

// The actions that only write their log line.
#define STATE_LOG_ONLY_ACTIONS(X)       \
    X(TORVO_STATE_on_entry)             \
    X(TORVO_STATE_on_exit)              \
    X(TORVO_STATE_start_config)         \
    X(TORVO_STATE_stop_config)          \
    X(TORVO_STATE_start_hold)           \
    X(TORVO_STATE_start_homing)         \
    X(TORVO_STATE_start_jogging)        \
    X(TORVO_STATE_stop_jogging)         \
    X(S_IDLE_on_exit)                   \
    X(S_HOLDING_on_entry)               \
    X(S_HOLDING_on_exit)                \
    X(S_HOMING_on_entry)                \
    X(S_HOMING_on_exit)                 \
    X(S_DRYRUN_on_entry)                \
    X(S_DRYRUN_on_exit)                 \
    X(S_JOGGING_on_entry)               \
    X(S_FILE_HOLD_on_entry)             \
    X(S_FILE_PROBE_HOLD_on_entry)       \
    X(S_FILE_THREAD_HOLD_on_entry)      \
    X(S_FILE_HOLD_JOGGING_on_entry)     \
    X(S_FILE_MACRO_HOLD_on_exit)        \
    X(S_FILE_MACRO_JOGGING_on_entry)    \
    X(S_FILE_SINGLE_BLOCK_on_entry)     \
    X(S_FILE_SINGLE_BLOCK_on_exit)      \
    X(S_FILE_RUNNING_start_thread)      \
    X(S_FILE_RUNNING_stop_thread)       \
    X(S_FILE_RUNNING_start_tap)         \
    X(S_FILE_RUNNING_stop_tap)          \
    X(S_FILE_RUNNING_start_jogging)     \
    X(S_FILE_RUNNING_stop_jogging)      \
    X(S_FILE_RUNNING_start_macro_hold)  \
    X(S_FILE_RUNNING_start_single_block) \
    X(S_MDI_HOLD_on_entry)              \
    X(S_MDI_PROBE_HOLD_on_entry)        \
    X(S_MDI_THREAD_HOLD_on_entry)       \
    X(S_MDI_MACRO_HOLD_on_exit)         \
    X(S_MDI_MACRO_JOGGING_on_entry)     \
    X(S_MDI_RUNNING_start_cycle)        \
    X(S_MDI_RUNNING_start_thread)       \
    X(S_MDI_RUNNING_stop_thread)        \
    X(S_MDI_RUNNING_start_tap)          \
    X(S_MDI_RUNNING_start_macro_hold)   \
    X(S_MDI_RUNNING_start_jogging)      \
    X(S_MDI_RUNNING_stop_jogging)

#define STATE_DECLARE_ACTION(name) void name(ExecHost* controller);
STATE_LOG_ONLY_ACTIONS(STATE_DECLARE_ACTION)
#undef STATE_DECLARE_ACTION

// Idle: the spindle override is allowed again, the run timers pause, and whoever waits for
// the machine to go idle or for a cycle start is woken.
void S_IDLE_on_entry(ExecHost* controller);
void S_JOGGING_on_exit(ExecHost* controller);
// Entering Config raises message 1004; leaving it reloads the G-code defaults and the profile
// settings before message 1003.
void S_CONFIG_on_entry(ExecHost* controller);
void S_CONFIG_on_exit(ExecHost* controller);

// The file run.
void S_FILE_RUNNING_on_entry(ExecHost* controller);
void S_FILE_RUNNING_on_exit(ExecHost* controller);
void S_FILE_RUNNING2_on_entry(ExecHost* controller);
void S_FILE_RUNNING2_on_exit(ExecHost* controller);
void S_FILE_HOLD_on_exit(ExecHost* controller);
void S_FILE_PROBING_on_entry(ExecHost* controller);
void S_FILE_PROBING_on_exit(ExecHost* controller);
void S_FILE_PROBE_HOLD_on_exit(ExecHost* controller);
void S_FILE_THREADING_on_entry(ExecHost* controller);
void S_FILE_THREADING_on_exit(ExecHost* controller);
void S_FILE_THREAD_HOLD_on_exit(ExecHost* controller);
void S_FILE_HOLD_JOGGING_on_exit(ExecHost* controller);
void S_FILE_TAPPING_on_entry(ExecHost* controller);
void S_FILE_TAPPING_on_exit(ExecHost* controller);
void S_FILE_MACRO_HOLD_on_entry(ExecHost* controller);
void S_FILE_MACRO_JOGGING_on_exit(ExecHost* controller);
void S_FILE_RUNNING_start_feed_hold(ExecHost* controller);
void S_FILE_RUNNING_start_rewind_run(ExecHost* controller);
void S_FILE_RUNNING_start_cycle(ExecHost* controller);
void S_FILE_RUNNING_start_probe(ExecHost* controller);
void S_FILE_RUNNING_stop_probe(ExecHost* controller);

// The MDI run.
void S_MDI_RUNNING_on_entry(ExecHost* controller);
void S_MDI_RUNNING_on_exit(ExecHost* controller);
void S_MDI_RUNNING2_on_entry(ExecHost* controller);
void S_MDI_RUNNING2_on_exit(ExecHost* controller);
void S_MDI_HOLD_on_exit(ExecHost* controller);
void S_MDI_PROBING_on_entry(ExecHost* controller);
void S_MDI_PROBING_on_exit(ExecHost* controller);
void S_MDI_PROBE_HOLD_on_exit(ExecHost* controller);
void S_MDI_THREADING_on_entry(ExecHost* controller);
void S_MDI_THREADING_on_exit(ExecHost* controller);
void S_MDI_THREAD_HOLD_on_exit(ExecHost* controller);
void S_MDI_TAPPING_on_entry(ExecHost* controller);
void S_MDI_TAPPING_on_exit(ExecHost* controller);
void S_MDI_MACRO_HOLD_on_entry(ExecHost* controller);
void S_MDI_MACRO_JOGGING_on_exit(ExecHost* controller);
void S_MDI_RUNNING_start_feed_hold(ExecHost* controller);
void S_MDI_RUNNING_start_probe(ExecHost* controller);
void S_MDI_RUNNING_stop_probe(ExecHost* controller);
void S_MDI_RUNNING_stop_tap(ExecHost* controller);

// Transitions of the machine itself.
void TORVO_STATE_start_cycle(ExecHost* controller);
void TORVO_STATE_start_dryrun(ExecHost* controller);
void TORVO_STATE_stop_dryrun(ExecHost* controller);
void TORVO_STATE_start_mdi(ExecHost* controller);
void TORVO_STATE_stop(ExecHost* controller);
void TORVO_STATE_stop_homing(ExecHost* controller);

// A cycle or dry run needs a loaded program and a back end whose motion is not busy.
bool TORVO_STATE_guard_file_loaded(ExecHost* controller);
// Jogging ends only once the motion is no longer busy.
bool TORVO_STATE_guard_stop_jog(ExecHost* controller);

// An action that threw: the failure goes to the log, the transition ends where it stood.
void StateActionFailed(ExecHost* controller, const char* what);
