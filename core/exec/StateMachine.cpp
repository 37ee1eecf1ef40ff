// The machine state machine, built with Boost.MSM: the top machine TORVO_STATE_ with its
// eight states, two of them the file-run and MDI-run submachines, and the table of machines
// by controller instance. The MPL limits below must precede every Boost header: the file run
// has 21 rows. This is the only file that includes MSM, and it is compiled as C++17
// (core/CMakeLists.txt): Boost 1.74's MSM names its constructors with their template
// arguments, which C++20 refuses. So it includes nothing that needs C++20.
#define BOOST_MPL_CFG_NO_PREPROCESSED_HEADERS
// MPL's default limit is 20 elements, one less than the 21 rows of the file run. A table that
// outgrows 30 rows needs both limits raised, in steps of ten. MPL's preprocessed headers are made
// for the default sizes, hence the switch above that turns them off.
#define BOOST_MPL_LIMIT_VECTOR_SIZE 30
#define BOOST_MPL_LIMIT_MAP_SIZE 30

#include "core/exec/StateMachine.h"

#include "core/exec/StateActions.h"

#include <boost/msm/back/favor_compile_time.hpp>
#include <boost/msm/back/state_machine.hpp>
#include <boost/msm/front/functor_row.hpp>
#include <boost/msm/front/state_machine_def.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

namespace msmf = boost::msm::front;
namespace msmb = boost::msm::back;

namespace {

// Each event is its own type; actions and guards of a transition take the posting controller
// from it.
struct EventRecord {
    // The one thing an event carries. The event types add no members and no constructor, so they
    // stay aggregates and DispatchAs can build any of them as {{controller}}, the inner braces
    // filling this base.
    ExecHost* controller;
};
struct evtFeedHold : EventRecord {};
struct evtProbeComplete : EventRecord {};
struct evtQuit : EventRecord {};
struct evtHold : EventRecord {};
struct evtRewindRun : EventRecord {};
struct evtStartCycle : EventRecord {};
struct evtStartHome : EventRecord {};
struct evtStartJog : EventRecord {};
struct evtStartMDI : EventRecord {};
struct evtStartProbe : EventRecord {};
struct evtStop : EventRecord {};
struct evtStopHome : EventRecord {};
struct evtStopJog : EventRecord {};
struct evtStartThread : EventRecord {};
struct evtStopThread : EventRecord {};
struct evtStartTap : EventRecord {};
struct evtStopTap : EventRecord {};
struct evtStartDryRun : EventRecord {};
struct evtStopDryRun : EventRecord {};
struct evtMacroHoldStart : EventRecord {};
struct evtMacroHoldEnd : EventRecord {};
struct evtStartConfig : EventRecord {};
struct evtStopConfig : EventRecord {};
struct evtStartSb : EventRecord {};

// The event types in the order of their numbers (StateEventId).
using EventTypes = std::tuple<evtFeedHold, evtProbeComplete, evtQuit, evtHold, evtRewindRun, evtStartCycle,
                              evtStartHome, evtStartJog, evtStartMDI, evtStartProbe, evtStop, evtStopHome, evtStopJog,
                              evtStartThread, evtStopThread, evtStartTap, evtStopTap, evtStartDryRun, evtStopDryRun,
                              evtMacroHoldStart, evtMacroHoldEnd, evtStartConfig, evtStopConfig, evtStartSb>;
// Catches an event missing from the list or one too many, but not two in the wrong order: the
// position in the tuple is the event's number, so a new event goes to the place its number gives
// it.
static_assert(std::tuple_size_v<EventTypes> == kStateEventCount);

// Indexed by event number, in the order of EventTypes: 5 is evtStartCycle and "Cycle Start". The
// array has a fixed size, so a forgotten name would still compile and leave a null pointer at the
// end.
const char* const kEventNames[kStateEventCount] = {
    "Feed Hold", "Probe Complete", "Quit",        "Hold",         "Rewind & Run",    "Cycle Start",
    "Home",      "Jog",            "MDI Start",   "Probe",        "Stop",            "Stop Home",
    "Stop Jog",  "Thread",         "Stop Thread", "Tap",          "Stop Tap",        "Dryrun",
    "Stop Dryrun", "Macro Hold",   "Stop Macro Hold", "Config",   "Stop Config",     "Single Block",
};
// Indexed by the top machine's state index. A machine in one of the two runs reports its sub-state
// instead, and the names for those numbers come from the next two tables.
const char* const kTopStateNames[] = {"Idle", "Hold", "File Running Sub", "MDI Running Sub",
                                      "Jogging", "Dryrun", "Homing", "Config"};
// Indexed by the state number less 100, so 102 is "Probing".
const char* const kFileStateNames[] = {"File Running", "Feed Hold", "Probing", "Probe Feed Hold",
                                       "Threading", "Thread Feed Hold", "Feed Hold Jogging", "Tapping",
                                       "Macro Hold", "Macro Hold Jogging", "Single Block"};
// Indexed by the state number less 200. The order is not that of the file run, as there is no
// jogging from a feed hold: 206 is "Tapping" here, while 106 is "Feed Hold Jogging".
const char* const kMdiStateNames[] = {"MDI Running", "Feed Hold", "Probing", "Probe Feed Hold", "Threading",
                                      "Thread Feed Hold", "Tapping", "Macro Hold", "Macro Hold Jogging"};

using Action = void (*)(ExecHost*);
using Guard = bool (*)(ExecHost*);

// A state whose actions take the controller of the machine holding it.
template <Action Entry, Action Exit>
struct ActionState : msmf::state<> {
    template <class Event, class Machine>
    void on_entry(const Event&, Machine& machine)
    {
        // For a sub-state MSM passes the submachine that holds it and not the top machine, so each
        // of the three machines needs its own controller pointer.
        Entry(machine.controller);
    }
    template <class Event, class Machine>
    void on_exit(const Event&, Machine& machine)
    {
        Exit(machine.controller);
    }
};

// The action and the guard of a transition row.
template <Action Run>
struct Do {
    template <class Event, class Machine, class Source, class Target>
    void operator()(const Event& event, Machine&, Source&, Target&) const
    {
        // Taken from the event and not from the machine, so this is the controller that posted,
        // whichever one the machine was created with.
        Run(event.controller);
    }
};
template <Guard Passes>
struct If {
    template <class Event, class Machine, class Source, class Target>
    bool operator()(const Event& event, Machine&, Source&, Target&) const
    {
        // On false MSM runs no exit, action or entry, and the machine stays in its state.
        return Passes(event.controller);
    }
};
using msmf::none;
using msmf::Row;

// What every machine of the three shares: its controller, entry and exit actions, and the
// answers to refusals and failures. A refusal is reported by StateMachineProcessEvent.
template <class Derived, Action Entry, Action Exit>
struct MachineDefinition : msmf::state_machine_def<Derived> {
    // Null until the constructor of Machine sets it, which has to happen before the machine is
    // started, since the entry actions use it.
    ExecHost* controller = nullptr;

    template <class Event, class Machine>
    void on_entry(const Event&, Machine&)
    {
        // A submachine's own entry comes before that of its initial sub-state. A cycle start in
        // Idle thus runs S_IDLE_on_exit, TORVO_STATE_start_cycle, S_FILE_RUNNING_on_entry and
        // S_FILE_RUNNING2_on_entry, in this order.
        Entry(controller);
    }
    template <class Event, class Machine>
    void on_exit(const Event&, Machine&)
    {
        Exit(controller);
    }
    // Has to be here although it is empty: MSM's default asserts, and an event that does not fit
    // the state is an ordinary case in this program.
    template <class Machine, class Event>
    void no_transition(const Event&, Machine&, int)
    {
    }
    // An action that throws ends its transition where it stands; the event counts as refused.
    template <class Machine, class Event>
    void exception_caught(const Event&, Machine&, std::exception& failure)
    {
        // MSM changes the active state after the entry action by default, so a throw leaves the
        // source state active even when its exit action has already run. MSM hands over exceptions
        // derived from std::exception.
        StateActionFailed(controller, failure.what());
    }
};

// The file run: sub-states 100 to 110. Sub-state indices are the order in which the states
// first appear as a source below.
struct S_FILE_RUNNING2 : ActionState<S_FILE_RUNNING2_on_entry, S_FILE_RUNNING2_on_exit> {};
struct S_FILE_HOLD : ActionState<S_FILE_HOLD_on_entry, S_FILE_HOLD_on_exit> {};
struct S_FILE_PROBING : ActionState<S_FILE_PROBING_on_entry, S_FILE_PROBING_on_exit> {};
struct S_FILE_PROBE_HOLD : ActionState<S_FILE_PROBE_HOLD_on_entry, S_FILE_PROBE_HOLD_on_exit> {};
struct S_FILE_THREADING : ActionState<S_FILE_THREADING_on_entry, S_FILE_THREADING_on_exit> {};
struct S_FILE_THREAD_HOLD : ActionState<S_FILE_THREAD_HOLD_on_entry, S_FILE_THREAD_HOLD_on_exit> {};
struct S_FILE_HOLD_JOGGING : ActionState<S_FILE_HOLD_JOGGING_on_entry, S_FILE_HOLD_JOGGING_on_exit> {};
struct S_FILE_TAPPING : ActionState<S_FILE_TAPPING_on_entry, S_FILE_TAPPING_on_exit> {};
struct S_FILE_MACRO_HOLD : ActionState<S_FILE_MACRO_HOLD_on_entry, S_FILE_MACRO_HOLD_on_exit> {};
struct S_FILE_MACRO_JOGGING : ActionState<S_FILE_MACRO_JOGGING_on_entry, S_FILE_MACRO_JOGGING_on_exit> {};
struct S_FILE_SINGLE_BLOCK : ActionState<S_FILE_SINGLE_BLOCK_on_entry, S_FILE_SINGLE_BLOCK_on_exit> {};

// The file run starts in S_FILE_RUNNING2 each time it is entered, as an MSM submachine keeps no
// history by default: a run stopped while tapping does not come back to tapping. The holds of
// probing and threading return to the sub-state they interrupted, all on evtStartCycle. An event
// that has no row for the active sub-state is then tried in the table of Torvo.
struct FileRun : MachineDefinition<FileRun, S_FILE_RUNNING_on_entry, S_FILE_RUNNING_on_exit> {
    using initial_state = S_FILE_RUNNING2;
    // clang-format off
    struct transition_table : boost::mpl::vector<
        //  Start                 Event              Next                  Action
        Row<S_FILE_RUNNING2,      evtFeedHold,       S_FILE_HOLD,          Do<S_FILE_RUNNING_start_feed_hold>,    none>,
        Row<S_FILE_RUNNING2,      evtMacroHoldStart, S_FILE_MACRO_HOLD,    Do<S_FILE_RUNNING_start_macro_hold>,   none>,
        Row<S_FILE_RUNNING2,      evtRewindRun,      S_FILE_RUNNING2,      Do<S_FILE_RUNNING_start_rewind_run>,   none>,
        Row<S_FILE_RUNNING2,      evtStartProbe,     S_FILE_PROBING,       Do<S_FILE_RUNNING_start_probe>,        none>,
        Row<S_FILE_RUNNING2,      evtStartSb,        S_FILE_SINGLE_BLOCK,  Do<S_FILE_RUNNING_start_single_block>, none>,
        Row<S_FILE_RUNNING2,      evtStartTap,       S_FILE_TAPPING,       Do<S_FILE_RUNNING_start_tap>,          none>,
        Row<S_FILE_RUNNING2,      evtStartThread,    S_FILE_THREADING,     Do<S_FILE_RUNNING_start_thread>,       none>,
        Row<S_FILE_HOLD,          evtStartCycle,     S_FILE_RUNNING2,      Do<S_FILE_RUNNING_start_cycle>,        none>,
        Row<S_FILE_HOLD,          evtStartJog,       S_FILE_HOLD_JOGGING,  Do<S_FILE_RUNNING_start_jogging>,      none>,
        Row<S_FILE_PROBING,       evtFeedHold,       S_FILE_PROBE_HOLD,    Do<S_FILE_RUNNING_start_feed_hold>,    none>,
        Row<S_FILE_PROBING,       evtProbeComplete,  S_FILE_RUNNING2,      Do<S_FILE_RUNNING_stop_probe>,         none>,
        Row<S_FILE_PROBE_HOLD,    evtStartCycle,     S_FILE_PROBING,       Do<S_FILE_RUNNING_start_cycle>,        none>,
        Row<S_FILE_THREADING,     evtFeedHold,       S_FILE_THREAD_HOLD,   Do<S_FILE_RUNNING_start_feed_hold>,    none>,
        Row<S_FILE_THREADING,     evtStopThread,     S_FILE_RUNNING2,      Do<S_FILE_RUNNING_stop_thread>,        none>,
        Row<S_FILE_THREAD_HOLD,   evtStartCycle,     S_FILE_THREADING,     Do<S_FILE_RUNNING_start_cycle>,        none>,
        Row<S_FILE_HOLD_JOGGING,  evtStopJog,        S_FILE_HOLD,          Do<S_FILE_RUNNING_stop_jogging>,       none>,
        Row<S_FILE_TAPPING,       evtStopTap,        S_FILE_RUNNING2,      Do<S_FILE_RUNNING_stop_tap>,           none>,
        Row<S_FILE_MACRO_HOLD,    evtStartCycle,     S_FILE_RUNNING2,      Do<S_FILE_RUNNING_start_cycle>,        none>,
        Row<S_FILE_MACRO_HOLD,    evtStartJog,       S_FILE_MACRO_JOGGING, Do<S_FILE_RUNNING_start_jogging>,      none>,
        Row<S_FILE_MACRO_JOGGING, evtStopJog,        S_FILE_MACRO_HOLD,    Do<S_FILE_RUNNING_stop_jogging>,       none>,
        Row<S_FILE_SINGLE_BLOCK,  evtStartCycle,     S_FILE_RUNNING2,      Do<S_FILE_RUNNING_start_cycle>,        none>
    > {};
    // clang-format on
};
using S_FILE_RUNNING_ = msmb::state_machine<FileRun, msmb::favor_compile_time>;

// The MDI run: sub-states 200 to 208. It resumes from its holds with evtStartMDI.
struct S_MDI_RUNNING2 : ActionState<S_MDI_RUNNING2_on_entry, S_MDI_RUNNING2_on_exit> {};
struct S_MDI_HOLD : ActionState<S_MDI_HOLD_on_entry, S_MDI_HOLD_on_exit> {};
struct S_MDI_PROBING : ActionState<S_MDI_PROBING_on_entry, S_MDI_PROBING_on_exit> {};
struct S_MDI_PROBE_HOLD : ActionState<S_MDI_PROBE_HOLD_on_entry, S_MDI_PROBE_HOLD_on_exit> {};
struct S_MDI_THREADING : ActionState<S_MDI_THREADING_on_entry, S_MDI_THREADING_on_exit> {};
struct S_MDI_THREAD_HOLD : ActionState<S_MDI_THREAD_HOLD_on_entry, S_MDI_THREAD_HOLD_on_exit> {};
struct S_MDI_TAPPING : ActionState<S_MDI_TAPPING_on_entry, S_MDI_TAPPING_on_exit> {};
struct S_MDI_MACRO_HOLD : ActionState<S_MDI_MACRO_HOLD_on_entry, S_MDI_MACRO_HOLD_on_exit> {};
struct S_MDI_MACRO_JOGGING : ActionState<S_MDI_MACRO_JOGGING_on_entry, S_MDI_MACRO_JOGGING_on_exit> {};

// Has no single block state, and its feed hold cannot be left for a jog; its macro hold can.
// evtStartCycle has no row here or in Torvo for this run, so a cycle start does not resume an MDI
// hold.
struct MdiRun : MachineDefinition<MdiRun, S_MDI_RUNNING_on_entry, S_MDI_RUNNING_on_exit> {
    using initial_state = S_MDI_RUNNING2;
    // clang-format off
    struct transition_table : boost::mpl::vector<
        //  Start                Event              Next                 Action
        Row<S_MDI_RUNNING2,      evtFeedHold,       S_MDI_HOLD,          Do<S_MDI_RUNNING_start_feed_hold>,  none>,
        Row<S_MDI_RUNNING2,      evtMacroHoldStart, S_MDI_MACRO_HOLD,    Do<S_MDI_RUNNING_start_macro_hold>, none>,
        Row<S_MDI_RUNNING2,      evtStartProbe,     S_MDI_PROBING,       Do<S_MDI_RUNNING_start_probe>,      none>,
        Row<S_MDI_RUNNING2,      evtStartTap,       S_MDI_TAPPING,       Do<S_MDI_RUNNING_start_tap>,        none>,
        Row<S_MDI_RUNNING2,      evtStartThread,    S_MDI_THREADING,     Do<S_MDI_RUNNING_start_thread>,     none>,
        Row<S_MDI_HOLD,          evtStartMDI,       S_MDI_RUNNING2,      Do<S_MDI_RUNNING_start_cycle>,      none>,
        Row<S_MDI_PROBING,       evtFeedHold,       S_MDI_PROBE_HOLD,    Do<S_MDI_RUNNING_start_feed_hold>,  none>,
        Row<S_MDI_PROBING,       evtProbeComplete,  S_MDI_RUNNING2,      Do<S_MDI_RUNNING_stop_probe>,       none>,
        Row<S_MDI_PROBE_HOLD,    evtStartMDI,       S_MDI_PROBING,       Do<S_MDI_RUNNING_start_cycle>,      none>,
        Row<S_MDI_THREADING,     evtFeedHold,       S_MDI_THREAD_HOLD,   Do<S_MDI_RUNNING_start_feed_hold>,  none>,
        Row<S_MDI_THREADING,     evtStopThread,     S_MDI_RUNNING2,      Do<S_MDI_RUNNING_stop_thread>,      none>,
        Row<S_MDI_THREAD_HOLD,   evtStartMDI,       S_MDI_THREADING,     Do<S_MDI_RUNNING_start_cycle>,      none>,
        Row<S_MDI_TAPPING,       evtStopTap,        S_MDI_RUNNING2,      Do<S_MDI_RUNNING_stop_tap>,         none>,
        Row<S_MDI_MACRO_HOLD,    evtStartMDI,       S_MDI_RUNNING2,      Do<S_MDI_RUNNING_start_cycle>,      none>,
        Row<S_MDI_MACRO_HOLD,    evtStartJog,       S_MDI_MACRO_JOGGING, Do<S_MDI_RUNNING_start_jogging>,    none>,
        Row<S_MDI_MACRO_JOGGING, evtStopJog,        S_MDI_MACRO_HOLD,    Do<S_MDI_RUNNING_stop_jogging>,     none>
    > {};
    // clang-format on
};
using S_MDI_RUNNING_ = msmb::state_machine<MdiRun, msmb::favor_compile_time>;

// The machine itself. Only evtHold and evtStop leave a run, from any of its sub-states.
struct S_IDLE : ActionState<S_IDLE_on_entry, S_IDLE_on_exit> {};
struct S_HOLDING : ActionState<S_HOLDING_on_entry, S_HOLDING_on_exit> {};
struct S_JOGGING : ActionState<S_JOGGING_on_entry, S_JOGGING_on_exit> {};
struct S_DRYRUN : ActionState<S_DRYRUN_on_entry, S_DRYRUN_on_exit> {};
struct S_HOMING : ActionState<S_HOMING_on_entry, S_HOMING_on_exit> {};
struct S_CONFIG : ActionState<S_CONFIG_on_entry, S_CONFIG_on_exit> {};

// evtHold differs from evtFeedHold: it leaves the run altogether for S_HOLDING, and a cycle start
// from there enters the file run afresh, with its guard asked again. A jog begun in S_HOLDING ends
// in S_IDLE, not back in the hold. The guards stand on the rows that start a cycle or a dry run
// and on the end of a jog.
struct Torvo : MachineDefinition<Torvo, TORVO_STATE_on_entry, TORVO_STATE_on_exit> {
    using initial_state = S_IDLE;
    // clang-format off
    struct transition_table : boost::mpl::vector<
        //  Start            Event           Next             Action                         Guard
        Row<S_IDLE,          evtStartConfig, S_CONFIG,        Do<TORVO_STATE_start_config>,  none>,
        Row<S_IDLE,          evtStartCycle,  S_FILE_RUNNING_, Do<TORVO_STATE_start_cycle>,   If<TORVO_STATE_guard_file_loaded>>,
        Row<S_IDLE,          evtStartDryRun, S_DRYRUN,        Do<TORVO_STATE_start_dryrun>,  If<TORVO_STATE_guard_file_loaded>>,
        Row<S_IDLE,          evtStartHome,   S_HOMING,        Do<TORVO_STATE_start_homing>,  none>,
        Row<S_IDLE,          evtStartJog,    S_JOGGING,       Do<TORVO_STATE_start_jogging>, none>,
        Row<S_IDLE,          evtStartMDI,    S_MDI_RUNNING_,  Do<TORVO_STATE_start_mdi>,     none>,
        Row<S_HOLDING,       evtStartCycle,  S_FILE_RUNNING_, Do<TORVO_STATE_start_cycle>,   If<TORVO_STATE_guard_file_loaded>>,
        Row<S_HOLDING,       evtStartJog,    S_JOGGING,       Do<TORVO_STATE_start_jogging>, none>,
        Row<S_HOLDING,       evtStartMDI,    S_MDI_RUNNING_,  Do<TORVO_STATE_start_mdi>,     none>,
        Row<S_HOLDING,       evtStop,        S_IDLE,          Do<TORVO_STATE_stop>,          none>,
        Row<S_FILE_RUNNING_, evtHold,        S_HOLDING,       Do<TORVO_STATE_start_hold>,    none>,
        Row<S_FILE_RUNNING_, evtStop,        S_IDLE,          Do<TORVO_STATE_stop>,          none>,
        Row<S_MDI_RUNNING_,  evtHold,        S_HOLDING,       Do<TORVO_STATE_start_hold>,    none>,
        Row<S_MDI_RUNNING_,  evtStop,        S_IDLE,          Do<TORVO_STATE_stop>,          none>,
        Row<S_JOGGING,       evtStopJog,     S_IDLE,          Do<TORVO_STATE_stop_jogging>,  If<TORVO_STATE_guard_stop_jog>>,
        Row<S_DRYRUN,        evtStopDryRun,  S_IDLE,          Do<TORVO_STATE_stop_dryrun>,   none>,
        Row<S_HOMING,        evtStop,        S_IDLE,          Do<TORVO_STATE_stop>,          none>,
        Row<S_HOMING,        evtStopHome,    S_IDLE,          Do<TORVO_STATE_stop_homing>,   none>,
        Row<S_CONFIG,        evtStopConfig,  S_IDLE,          Do<TORVO_STATE_stop_config>,   none>
    > {};
    // clang-format on
};
using TORVO_STATE_ = msmb::state_machine<Torvo, msmb::favor_compile_time>;

// The state indices that the reported numbers are made of.
template <class Machine, class State>
constexpr int kIndex = msmb::get_state_id<typename Machine::stt, State>::value;
// MSM numbers the states from the transition tables, so moving or adding rows can renumber them
// without any other sign. These checks stop the build then, because the name tables and the
// numbers given to callers depend on the order.
static_assert(kIndex<TORVO_STATE_, S_IDLE> == 0 && kIndex<TORVO_STATE_, S_HOLDING> == 1 &&
              kIndex<TORVO_STATE_, S_FILE_RUNNING_> == 2 && kIndex<TORVO_STATE_, S_MDI_RUNNING_> == 3 &&
              kIndex<TORVO_STATE_, S_JOGGING> == 4 && kIndex<TORVO_STATE_, S_DRYRUN> == 5 &&
              kIndex<TORVO_STATE_, S_HOMING> == 6 && kIndex<TORVO_STATE_, S_CONFIG> == 7);
static_assert(kIndex<S_FILE_RUNNING_, S_FILE_RUNNING2> == 0 && kIndex<S_FILE_RUNNING_, S_FILE_HOLD> == 1 &&
              kIndex<S_FILE_RUNNING_, S_FILE_PROBING> == 2 && kIndex<S_FILE_RUNNING_, S_FILE_PROBE_HOLD> == 3 &&
              kIndex<S_FILE_RUNNING_, S_FILE_THREADING> == 4 && kIndex<S_FILE_RUNNING_, S_FILE_THREAD_HOLD> == 5 &&
              kIndex<S_FILE_RUNNING_, S_FILE_HOLD_JOGGING> == 6 && kIndex<S_FILE_RUNNING_, S_FILE_TAPPING> == 7 &&
              kIndex<S_FILE_RUNNING_, S_FILE_MACRO_HOLD> == 8 && kIndex<S_FILE_RUNNING_, S_FILE_MACRO_JOGGING> == 9 &&
              kIndex<S_FILE_RUNNING_, S_FILE_SINGLE_BLOCK> == 10);
static_assert(kIndex<S_MDI_RUNNING_, S_MDI_RUNNING2> == 0 && kIndex<S_MDI_RUNNING_, S_MDI_HOLD> == 1 &&
              kIndex<S_MDI_RUNNING_, S_MDI_PROBING> == 2 && kIndex<S_MDI_RUNNING_, S_MDI_PROBE_HOLD> == 3 &&
              kIndex<S_MDI_RUNNING_, S_MDI_THREADING> == 4 && kIndex<S_MDI_RUNNING_, S_MDI_THREAD_HOLD> == 5 &&
              kIndex<S_MDI_RUNNING_, S_MDI_TAPPING> == 6 && kIndex<S_MDI_RUNNING_, S_MDI_MACRO_HOLD> == 7 &&
              kIndex<S_MDI_RUNNING_, S_MDI_MACRO_JOGGING> == 8);
// Have to agree with the indices of S_FILE_RUNNING_ and S_MDI_RUNNING_ checked above; Current uses
// them to tell that a sub-state must be added.
constexpr int kFileRunIndex = 2;
constexpr int kMdiRunIndex = 3;

// The highest number of controller instances; StateMachineCreate cuts a larger count down to it.
constexpr int kSlots = 6;

// One controller's machine. Its lock serialises processing between threads and lets an action
// post again on its own thread: that event is queued and processed once the running
// transition has ended. The state number is published after every transition, so that any
// thread reads it without the lock (and sees the state left while a transition runs).
class Machine {
public:
    Machine(ExecHost* controller, std::atomic<StateNumber>& published) : number(published)
    {
        machine.controller = controller;
        // The reference type asks MSM for the submachine embedded in the top one, so the pointer
        // is set in the object that will run.
        machine.get_state<S_FILE_RUNNING_&>().controller = controller;
        machine.get_state<S_MDI_RUNNING_&>().controller = controller;
    }

    void Start()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex);
        stopped = false;
        number = kStateIdle;  // the machine is in Idle before the entry actions run
        // Runs the machine's own entry action and then S_IDLE_on_entry, on the calling thread and
        // with the lock held.
        machine.start();
        number = Current();
    }

    void Stop()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex);
        if (stopped) return;
        // Set before the machine stops, so an event that an exit action posts on this thread is
        // refused by Process instead of reaching a machine that is shutting down. It also makes a
        // second Stop do nothing, so the exit actions are not run twice.
        stopped = true;
        machine.stop();
    }

    // Runs the event and whatever its actions post before it returns; a call from another thread
    // waits for the lock meanwhile. The result is that of the given event alone. A stopped machine
    // refuses without writing a refusal text.
    int Process(ExecHost* controller, int event, wxString* refusal)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex);
        if (stopped) return kEventRefused;
        const bool known = event >= 0 && event < kStateEventCount;
        // Seen as true just by the thread that already holds the recursive lock, which means a
        // call from inside an action; other threads are still waiting at the lock.
        if (known && processing) {
            queue.emplace_back(controller, event);
            // Here it says that the event was accepted into the queue, not that a transition will
            // follow.
            return kEventHandled;
        }
        // Taken before the dispatch, since the refusal text names the state in which the event
        // arrived and queued events may move the machine on.
        const StateNumber before = Current();
        int result = kEventRefused;
        if (known) {
            result = Dispatch(controller, event);
            // What the actions posted, in order; their results and refusals go nowhere.
            while (!queue.empty()) {
                // Copied out before pop_front destroys the entry. Dispatching may add further
                // entries, and the loop goes on until none is left. If the action of evtStartProbe
                // posts evtStop in an MDI run, the first dispatch publishes 202, this one
                // publishes 0, and the caller still gets the result of evtStartProbe.
                const auto [poster, queued] = queue.front();
                queue.pop_front();
                Dispatch(poster, queued);
            }
        }
        // Example: evtStop in Idle, which has no row for it, gives: Can't transition from "Idle"
        // on event "Stop". An event number out of range gives an empty event name.
        if (result == kEventRefused && refusal)
            *refusal = wxString::Format("Can't transition from \"%s\" on event \"%s\"",
                                        StateMachineGetStateName(before),
                                        known ? wxString(kEventNames[event]) : wxString());
        return result;
    }

private:
    StateNumber Current() const
    {
        // MSM keeps one active state for each region; every machine here has a single region,
        // hence element 0. Top index 2 with sub-state index 7 gives 100 + 7 = 107, tapping in the
        // file run; outside the runs the top index is the number itself, such as 5 for the dry
        // run.
        const int top = machine.current_state()[0];
        if (top == kFileRunIndex)
            return kStateFileRunning + machine.get_state<const S_FILE_RUNNING_&>().current_state()[0];
        if (top == kMdiRunIndex) return kStateMdiRunning + machine.get_state<const S_MDI_RUNNING_&>().current_state()[0];
        return top;
    }

    int Dispatch(ExecHost* controller, int event)
    {
        // While this is set, Process queues what the actions post instead of calling into MSM in
        // the middle of a transition.
        processing = true;
        const int result = DispatchAs(controller, event, std::make_index_sequence<kStateEventCount>());
        processing = false;
        // Published for a refused event too, where it is the same number again.
        number = Current();
        return result;
    }

    // Turns the run-time number into the event type that MSM needs at compile time. The fold
    // compares the number with each index in turn: for 10 the indices 0 to 9 fail, 10 builds an
    // evtStop and processes it, and the true after the comma ends the search whatever the result
    // was. The result is MSM's own code as an int, which Process compares with kEventRefused; a
    // number that matches nothing keeps the refused result.
    template <std::size_t... Number>
    int DispatchAs(ExecHost* controller, int event, std::index_sequence<Number...>)
    {
        int result = kEventRefused;
        (void)((event == int(Number) &&
                (result = machine.process_event(std::tuple_element_t<Number, EventTypes>{{controller}}), true)) ||
               ...);
        return result;
    }

    std::recursive_mutex mutex;
    TORVO_STATE_ machine;
    // Lives in the machine table and not here, so StateMachineGetState can read it without the
    // machine or its lock, also after the machine has gone.
    std::atomic<StateNumber>& number;
    // This flag, the next one and the queue are used under the mutex alone, so they need not be
    // atomic.
    bool processing = false;
    bool stopped = false;
    std::deque<std::pair<ExecHost*, int>> queue;
};

// The machines by controller instance. A machine is shared while one of its calls runs, so
// that destroying its slot meanwhile does not pull it away.
struct MachineTable {
    // Guards the slots and the cleared flag. It is held just to look up or change a slot, never
    // while a machine runs its actions: it is not recursive, so an action that came back to the
    // table would block on itself. The numbers and the length are atomic because
    // StateMachineGetState reads them without it.
    std::mutex mutex;
    std::array<std::shared_ptr<Machine>, kSlots> slots;
    std::array<std::atomic<StateNumber>, kSlots> numbers{};
    std::atomic<int> length{0};
    bool cleared = false;

    // The caller holds the mutex. Goes up to the present length, so it finds nothing to do on the
    // first call, when the length is 0. The machines are let go without Stop, so no exit action
    // runs.
    void ClearLocked()
    {
        for (int index = 0; index < length; ++index) {
            slots[index].reset();
            numbers[index] = kStateIdle;
        }
        cleared = true;
    }

    // The returned pointer is a share in the machine, which keeps it alive for the caller's whole
    // call even if the slot is emptied meanwhile. Null for an index out of range and for an empty
    // slot.
    std::shared_ptr<Machine> Find(int index)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return index >= 0 && index < length ? slots[index] : nullptr;
    }
};

MachineTable& Table()
{
    // Built on the first call, and by the language's rules just once even when several threads
    // come first together.
    static MachineTable table;
    return table;
}

}  // namespace

// With favor_compile_time MSM passes events to a submachine in a type-erased form, and this macro
// defines the function that turns them back into their types. Each submachine needs its line, the
// top machine none. It opens MSM's own namespace, so it has to stand outside the unnamed one.
BOOST_MSM_BACK_GENERATE_PROCESS_EVENT(S_FILE_RUNNING_)
BOOST_MSM_BACK_GENERATE_PROCESS_EVENT(S_MDI_RUNNING_)

void StateMachineCreate(ExecHost* controller, int index, int count)
{
    MachineTable& table = Table();
    std::shared_ptr<Machine> machine;
    {
        const std::lock_guard<std::mutex> lock(table.mutex);
        if (!table.cleared) table.ClearLocked();
        // Each call sets the number of usable slots anew: a count of 9 becomes 6, a negative one
        // 0. An index outside that range creates nothing.
        table.length = std::clamp(count, 0, kSlots);
        if (index < 0 || index >= table.length) return;
        // A slot that already holds a machine keeps it, along with the controller it was made
        // with.
        if (!table.slots[index]) table.slots[index] = std::make_shared<Machine>(controller, table.numbers[index]);
        machine = table.slots[index];
    }
    // Done after the table's lock is released, because the entry actions run the controller's
    // code, which may call back into this table.
    machine->Start();
}

void StateMachineDestroy(int index)
{
    MachineTable& table = Table();
    std::shared_ptr<Machine> machine;
    {
        const std::lock_guard<std::mutex> lock(table.mutex);
        if (index < 0 || index >= table.length) return;
        // Taken out of the slot under the lock, so later calls find no machine. A call already
        // under way has its own share, and Stop then waits on the machine's lock until that event
        // is finished.
        machine = std::move(table.slots[index]);
    }
    if (!machine) return;
    machine->Stop();
    // Stop does not publish a number, so the last one would otherwise stay readable; it is written
    // after Stop, when no running event can overwrite it.
    table.numbers[index] = kStateIdle;
}

void StateMachineClearAll()
{
    MachineTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.ClearLocked();
}

int StateMachineProcessEvent(ExecHost* controller, int index, int event, wxString* refusal)
{
    const std::shared_ptr<Machine> machine = Table().Find(index);
    // Without a machine at the index the event is refused and the refusal text is left untouched.
    return machine ? machine->Process(controller, event, refusal) : kEventRefused;
}

StateNumber StateMachineGetState(int index)
{
    MachineTable& table = Table();
    // Takes no lock, so it can be called from any thread, also during a transition. An index out
    // of range answers Idle, as an empty slot does, so the caller cannot tell either from a
    // machine that is idle.
    return index >= 0 && index < std::min(table.length.load(), kSlots) ? table.numbers[index].load() : kStateIdle;
}

wxString StateMachineGetStateName(StateNumber state)
{
    // The three ranges do not touch, and each is shifted to start at 0 in its table: 107 reads
    // entry 7 of the file names, "Tapping". A number between the ranges, such as 50, falls through
    // to "Idle".
    if (state >= kStateIdle && state <= kStateConfig) return kTopStateNames[state];
    if (state >= kStateFileRunning && state <= kStateFileSingleBlock) return kFileStateNames[state - kStateFileRunning];
    if (state >= kStateMdiRunning && state <= kStateMdiMacroJogging) return kMdiStateNames[state - kStateMdiRunning];
    return kTopStateNames[kStateIdle];
}

wxString StateMachineGetEventName(int event)
{
    // A number out of range gives "Unknown" here, while the refusal text of Process leaves the
    // name empty.
    return event >= 0 && event < kStateEventCount ? wxString(kEventNames[event]) : wxString("Unknown");
}
