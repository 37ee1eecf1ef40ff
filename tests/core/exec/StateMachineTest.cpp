// The machine state machine: its transition table, guards, refusals, the order of its actions
// and the queue of events posted from inside a transition.
#include "core/exec/StateMachine.h"

#include "tests/core/exec/StateMachineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

using state_rig::DrainActions;
using state_rig::DrainLog;
using state_rig::Enter;
using ProgramLines = std::vector<std::string>;

// Fixture of the tests that read the log. The base set-up comes first, because C() dereferences
// the controller it makes. Logging is then switched on and the lines logged so far are drained, so
// a test that compares the log whole starts from an empty one. Tests that call Enter drain again
// afterwards, since the path to a state logs its own transitions.
class StateMachineTest : public HookedControllerTest {
protected:
    void SetUp() override
    {
        HookedControllerTest::SetUp();
        C().SetLogging(true);
        DrainLog(C());
    }
};

// Every transition the machine takes while its guards pass; every other pair of state and
// event is refused.
struct Transition {
    StateNumber from;
    int event;
    StateNumber to;
};

// Builds the expected table by hand rather than from the machine, so the two can disagree. The
// rows assume a loaded program and idle motion; the guards have a test of their own. The two runs
// are not mirror images: Feed Hold in a file run takes Jog, while the MDI hold has no such row, so
// a jog there is expected to be refused. Rewind & Run leads from File Running back to itself.
std::vector<Transition> Transitions()
{
    std::vector<Transition> rows = {
        // The machine itself.
        {kStateIdle, evtStartConfig, kStateConfig},
        {kStateIdle, evtStartCycle, kStateFileRunning},
        {kStateIdle, evtStartDryRun, kStateDryRun},
        {kStateIdle, evtStartHome, kStateHoming},
        {kStateIdle, evtStartJog, kStateJogging},
        {kStateIdle, evtStartMDI, kStateMdiRunning},
        {kStateHolding, evtStartCycle, kStateFileRunning},
        {kStateHolding, evtStartJog, kStateJogging},
        {kStateHolding, evtStartMDI, kStateMdiRunning},
        {kStateHolding, evtStop, kStateIdle},
        {kStateJogging, evtStopJog, kStateIdle},
        {kStateDryRun, evtStopDryRun, kStateIdle},
        {kStateHoming, evtStop, kStateIdle},
        {kStateHoming, evtStopHome, kStateIdle},
        {kStateConfig, evtStopConfig, kStateIdle},
        // The file run resumes from its holds with Cycle Start.
        {kStateFileRunning, evtFeedHold, kStateFileHold},
        {kStateFileProbing, evtFeedHold, kStateFileProbeHold},
        {kStateFileThreading, evtFeedHold, kStateFileThreadHold},
        {kStateFileRunning, evtMacroHoldStart, kStateFileMacroHold},
        {kStateFileProbing, evtProbeComplete, kStateFileRunning},
        {kStateFileRunning, evtRewindRun, kStateFileRunning},
        {kStateFileHold, evtStartCycle, kStateFileRunning},
        {kStateFileProbeHold, evtStartCycle, kStateFileProbing},
        {kStateFileThreadHold, evtStartCycle, kStateFileThreading},
        {kStateFileMacroHold, evtStartCycle, kStateFileRunning},
        {kStateFileSingleBlock, evtStartCycle, kStateFileRunning},
        {kStateFileHold, evtStartJog, kStateFileHoldJogging},
        {kStateFileMacroHold, evtStartJog, kStateFileMacroJogging},
        {kStateFileRunning, evtStartProbe, kStateFileProbing},
        {kStateFileRunning, evtStartSb, kStateFileSingleBlock},
        {kStateFileRunning, evtStartTap, kStateFileTapping},
        {kStateFileRunning, evtStartThread, kStateFileThreading},
        {kStateFileHoldJogging, evtStopJog, kStateFileHold},
        {kStateFileMacroJogging, evtStopJog, kStateFileMacroHold},
        {kStateFileTapping, evtStopTap, kStateFileRunning},
        {kStateFileThreading, evtStopThread, kStateFileRunning},
        // The MDI run resumes from its holds with MDI Start.
        {kStateMdiRunning, evtFeedHold, kStateMdiHold},
        {kStateMdiProbing, evtFeedHold, kStateMdiProbeHold},
        {kStateMdiThreading, evtFeedHold, kStateMdiThreadHold},
        {kStateMdiRunning, evtMacroHoldStart, kStateMdiMacroHold},
        {kStateMdiProbing, evtProbeComplete, kStateMdiRunning},
        {kStateMdiMacroHold, evtStartJog, kStateMdiMacroJogging},
        {kStateMdiHold, evtStartMDI, kStateMdiRunning},
        {kStateMdiProbeHold, evtStartMDI, kStateMdiProbing},
        {kStateMdiThreadHold, evtStartMDI, kStateMdiThreading},
        {kStateMdiMacroHold, evtStartMDI, kStateMdiRunning},
        {kStateMdiRunning, evtStartProbe, kStateMdiProbing},
        {kStateMdiRunning, evtStartTap, kStateMdiTapping},
        {kStateMdiRunning, evtStartThread, kStateMdiThreading},
        {kStateMdiMacroJogging, evtStopJog, kStateMdiMacroHold},
        {kStateMdiTapping, evtStopTap, kStateMdiRunning},
        {kStateMdiThreading, evtStopThread, kStateMdiRunning},
    };
    // Hold and Stop leave a run from any of its sub-states.
    for (const StateNumber state : state_rig::kAllStates)
        if (state >= kStateFileRunning) {
            // The sub-states of the runs are numbered from 100 (file) and 200 (MDI), the states
            // outside a run below 100, so one comparison picks the sub-states. Hold differs from
            // Feed Hold: Hold leaves the run for the machine's own Holding state, Feed Hold stays
            // in the run, in one of its hold sub-states.
            rows.push_back({state, evtHold, kStateHolding});
            rows.push_back({state, evtStop, kStateIdle});
        }
    return rows;
}

// Looks up the expected target of an event, or nullopt where the table has no row, which the
// caller reads as a refusal. The search ends at the first match, so a second row for the same
// state and event would go unnoticed; keep the pairs unique.
std::optional<StateNumber> Next(StateNumber from, int event)
{
    static const std::vector<Transition> rows = Transitions();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const Transition& t) {
        return t.from == from && t.event == event;
    });
    return row == rows.end() ? std::nullopt : std::optional<StateNumber>(row->to);
}

class StateMachineTable : public StateMachineTest, public ::testing::WithParamInterface<StateNumber> {};

// Tries the full grid of states and events, one test per start state. The result code matters as
// much as the state: Rewind & Run in File Running ends in the state it began in, and the handled
// code is what tells it from a refusal.
TEST_P(StateMachineTable, EveryEventTakesItsTransitionOrIsRefusedLeavingTheState)
{
    const StateNumber from = GetParam();
    for (int event = 0; event < kStateEventCount; ++event) {
        SCOPED_TRACE(StateMachineGetEventName(event).utf8_string());
        // Entered afresh for each event, because the event before may have moved the machine. It
        // also makes the failures independent: one wrong transition does not spoil the checks of
        // the events after it.
        ASSERT_TRUE(Enter(C(), from));
        const std::optional<StateNumber> to = Next(from, event);
        EXPECT_EQ(C().PostEvent(event), to ? kEventHandled : kEventRefused);
        EXPECT_EQ(C().GetState(), to.value_or(from));
    }
}

INSTANTIATE_TEST_SUITE_P(AllStates, StateMachineTable, ::testing::ValuesIn(state_rig::kAllStates),
                         [](const ::testing::TestParamInfo<StateNumber>& info) {
                             // GoogleTest takes letters, digits and underscores in a test name and
                             // wants the names to differ. Blanks therefore become underscores, and
                             // the state number is added because a name such as "Macro Hold" does
                             // not say which run it belongs to. State 106 gives
                             // Feed_Hold_Jogging_106.
                             std::string name = StateMachineGetStateName(info.param).utf8_string();
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name + "_" + std::to_string(info.param);
                         });

TEST_F(StateMachineTest, ANewMachineHasEnteredIdle)
{
    // The fixture's machine is destroyed first so that the create below finds an empty slot, and
    // the drain drops the exit lines of the destroy. What remains is the entry of the new machine,
    // outer state before inner.
    StateMachineDestroy(kInstance);
    DrainLog(C());
    StateMachineCreate(&C(), kInstance, 6);
    EXPECT_EQ(C().GetState(), kStateIdle);
    EXPECT_EQ(DrainActions(C()), (ProgramLines{"TORVO_STATE_on_entry", "S_IDLE_on_entry"}));
}

// Unlike a destroy, a create over a running machine logs no exit lines: the old states are simply
// dropped. The MDI Start at the end shows that no sub-state is remembered either, as the machine
// lands in MDI Running and not in the Macro Hold it was in before.
TEST_F(StateMachineTest, CreatingAnOccupiedSlotStartsItsMachineAgainInIdleWithoutExitActions)
{
    ASSERT_TRUE(Enter(C(), kStateMdiMacroHold));
    DrainLog(C());
    StateMachineCreate(&C(), kInstance, 6);
    EXPECT_EQ(C().GetState(), kStateIdle);
    EXPECT_EQ(DrainActions(C()), (ProgramLines{"TORVO_STATE_on_entry", "S_IDLE_on_entry"}));
    ASSERT_EQ(C().PostEvent(evtStartMDI), kEventHandled);
    EXPECT_EQ(C().GetState(), kStateMdiRunning) << "a run always starts in its first sub-state";
}

// Exits run from the innermost state outwards, the reverse of entry. Afterwards the slot is empty
// but still reports Idle, so a state of Idle alone does not prove that a machine exists; the
// refused Config event, which Idle would take, does.
TEST_F(StateMachineTest, DestroyingRunsTheExitActionsOfEveryStateTheMachineIsIn)
{
    ASSERT_TRUE(Enter(C(), kStateMdiMacroHold));
    DrainLog(C());
    StateMachineDestroy(kInstance);
    EXPECT_EQ(DrainActions(C()), (ProgramLines{"S_MDI_MACRO_HOLD_on_exit", "S_MDI_RUNNING_on_exit", "TORVO_STATE_on_exit"}));
    EXPECT_EQ(StateMachineGetState(kInstance), kStateIdle);
    wxString refusal = "untouched";
    EXPECT_EQ(StateMachineProcessEvent(&C(), kInstance, evtStartConfig, &refusal), kEventRefused);
    EXPECT_EQ(refusal, "untouched") << "an empty slot refuses without a text";
    StateMachineDestroy(kInstance);  // nothing left to destroy
    // Fills the slot again, so that the controller shuts down with a machine in place as it had
    // after the set-up.
    StateMachineCreate(&C(), kInstance, 6);
}

TEST_F(StateMachineTest, EmptySlotsAndIndicesOutsideTheTableRefuseWithoutAText)
{
    StateMachineClearAll();
    for (const int index : {-1, 0, 5, 6, 100}) {
        wxString refusal = "untouched";
        EXPECT_EQ(StateMachineProcessEvent(&C(), index, evtStartConfig, &refusal), kEventRefused) << index;
        EXPECT_EQ(refusal, "untouched") << index;
        EXPECT_EQ(StateMachineGetState(index), kStateIdle) << index;
    }
    // The controller's own post names the empty slot's state Idle.
    DrainLog(C());
    // The log gets the attempt line but no "Can't transition" line after it, whereas a refusal by
    // a live machine leaves both. The attempt is thus written for the post itself, whether or not
    // there is a machine to take the event.
    EXPECT_EQ(C().PostEvent(evtStartConfig), kEventRefused);
    EXPECT_EQ(DrainLog(C()), (ProgramLines{"Attempt transition from \"Idle\" on event \"Config\""}));
    StateMachineCreate(&C(), kInstance, 6);
}

// Rejected is a different answer from refused: the table has a row for the event, but its guard
// says no. The state stays, no exit or entry action runs and no refusal text is logged, so a
// caller learns of it from the result code alone.
TEST_F(StateMachineTest, GuardsRejectWithTwoRunningNoActionAndWritingNoRefusal)
{
    const struct {
        const char* name;
        StateNumber from;
        int event;
        bool program;
        bool busy;
    } cases[] = {
        {"cycle start without a program", kStateIdle, evtStartCycle, false, false},
        {"dry run without a program", kStateIdle, evtStartDryRun, false, false},
        {"cycle start with motion busy", kStateIdle, evtStartCycle, true, true},
        {"dry run with motion busy", kStateIdle, evtStartDryRun, true, true},
        {"cycle start from hold with motion busy", kStateHolding, evtStartCycle, true, true},
        {"stop jogging with motion busy", kStateJogging, evtStopJog, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters. Enter reaches the start state by posting events that pass through
        // guards too, so motion must be idle and a program loaded until it is done. The condition
        // under test, an empty program or busy motion, is set up after that, and the drain then
        // removes the lines of the path.
        C().motion_busy = false;
        ASSERT_EQ(C().LoadGcodeString(kProgram), 0);
        ASSERT_TRUE(Enter(C(), c.from));
        if (!c.program) {
            ASSERT_EQ(C().LoadGcodeString(""), 0);
        }
        C().motion_busy = c.busy;
        DrainLog(C());
        EXPECT_EQ(C().PostEvent(c.event), kEventRejected);
        EXPECT_EQ(C().GetState(), c.from);
        EXPECT_EQ(DrainActions(C()), ProgramLines{});
    }
}

// A refusal leaves exactly two lines, the attempt and then the refusal. For an event number
// outside the table, here one past the last and -1, the two texts differ: the attempt calls the
// event "Unknown" while the refusal leaves the name empty.
TEST_F(StateMachineTest, ARefusalIsLoggedWithTheStateAndEventNames)
{
    const struct {
        StateNumber from;
        int event;
        const char* attempt;
        const char* refusal;
    } cases[] = {
        {kStateFileRunning, evtStartCycle, "Attempt transition from \"File Running\" on event \"Cycle Start\"",
         "Can't transition from \"File Running\" on event \"Cycle Start\""},
        {kStateIdle, evtQuit, "Attempt transition from \"Idle\" on event \"Quit\"",
         "Can't transition from \"Idle\" on event \"Quit\""},
        {kStateMdiMacroHold, evtMacroHoldEnd, "Attempt transition from \"Macro Hold\" on event \"Stop Macro Hold\"",
         "Can't transition from \"Macro Hold\" on event \"Stop Macro Hold\""},
        {kStateFileRunning, evtStartMDI, "Attempt transition from \"File Running\" on event \"MDI Start\"",
         "Can't transition from \"File Running\" on event \"MDI Start\""},
        {kStateMdiHold, evtStartCycle, "Attempt transition from \"Feed Hold\" on event \"Cycle Start\"",
         "Can't transition from \"Feed Hold\" on event \"Cycle Start\""},
        {kStateIdle, kStateEventCount, "Attempt transition from \"Idle\" on event \"Unknown\"",
         "Can't transition from \"Idle\" on event \"\""},
        {kStateIdle, -1, "Attempt transition from \"Idle\" on event \"Unknown\"",
         "Can't transition from \"Idle\" on event \"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        ASSERT_TRUE(Enter(C(), c.from));
        DrainLog(C());
        EXPECT_EQ(C().PostEvent(c.event), kEventRefused);
        EXPECT_EQ(DrainLog(C()), (ProgramLines{c.attempt, c.refusal}));
        EXPECT_EQ(C().GetState(), c.from);
    }
}

// When the poster passes its file and line, they end the attempt line as "Poster.cpp:42"; posts
// without them, as in the tests above, have no such ending. The first line is compared alone
// because the handled event logs its actions after it.
TEST_F(StateMachineTest, TheAttemptNamesThePostersFileWithoutItsFolders)
{
    EXPECT_EQ(C().PostEvent(evtStartConfig, "/somewhere/core/Poster.cpp", 42), kEventHandled);
    const ProgramLines log = DrainLog(C());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Attempt transition from \"Idle\" on event \"Config\" Poster.cpp:42");
}

TEST_F(StateMachineTest, NothingIsLoggedWhileLoggingIsOff)
{
    C().SetLogging(false);
    ASSERT_TRUE(Enter(C(), kStateFileRunning));
    EXPECT_EQ(C().PostEvent(evtStartCycle), kEventRefused);
    EXPECT_EQ(DrainLog(C()), ProgramLines{});
}

// Exit of the state left, the transition's action, entry of the state entered.
TEST_F(StateMachineTest, ATransitionRunsExitThenActionThenEntry)
{
    // Prefixes tell the level at which a transition happens. One between sub-states runs an
    // S_FILE_RUNNING or S_MDI_RUNNING action and leaves the run itself entered, so no
    // S_FILE_RUNNING_on_exit appears. One into or out of a run goes through a TORVO_STATE action
    // and enters or exits both levels. Rewind & Run exits and enters its sub-state although source
    // and target are the same.
    const struct {
        StateNumber from;
        int event;
        ProgramLines actions;
        StateNumber to;
    } cases[] = {
        {kStateIdle, evtStartCycle,
         {"S_IDLE_on_exit", "TORVO_STATE_start_cycle", "S_FILE_RUNNING_on_entry", "S_FILE_RUNNING2_on_entry"},
         kStateFileRunning},
        {kStateFileRunning, evtFeedHold,
         {"S_FILE_RUNNING2_on_exit", "S_FILE_RUNNING_start_feed_hold", "S_FILE_HOLD_on_entry"}, kStateFileHold},
        {kStateFileHold, evtStartJog,
         {"S_FILE_HOLD_on_exit", "S_FILE_RUNNING_start_jogging", "S_FILE_HOLD_JOGGING_on_entry"},
         kStateFileHoldJogging},
        {kStateFileHoldJogging, evtStopJog,
         {"S_FILE_HOLD_JOGGING_on_exit", "S_FILE_RUNNING_stop_jogging", "S_FILE_HOLD_on_entry"}, kStateFileHold},
        {kStateFileHold, evtStartCycle,
         {"S_FILE_HOLD_on_exit", "S_FILE_RUNNING_start_cycle", "S_FILE_RUNNING2_on_entry"}, kStateFileRunning},
        {kStateFileRunning, evtRewindRun,
         {"S_FILE_RUNNING2_on_exit", "S_FILE_RUNNING_start_rewind_run", "S_FILE_RUNNING2_on_entry"},
         kStateFileRunning},
        {kStateMdiMacroHold, evtStop,
         {"S_MDI_MACRO_HOLD_on_exit", "S_MDI_RUNNING_on_exit", "TORVO_STATE_stop", "S_IDLE_on_entry"}, kStateIdle},
        {kStateFileSingleBlock, evtHold,
         {"S_FILE_SINGLE_BLOCK_on_exit", "S_FILE_RUNNING_on_exit", "TORVO_STATE_start_hold", "S_HOLDING_on_entry"},
         kStateHolding},
        {kStateIdle, evtStartMDI,
         {"S_IDLE_on_exit", "TORVO_STATE_start_mdi", "S_MDI_RUNNING_on_entry", "S_MDI_RUNNING2_on_entry"},
         kStateMdiRunning},
        {kStateConfig, evtStopConfig, {"S_CONFIG_on_exit", "TORVO_STATE_stop_config", "S_IDLE_on_entry"}, kStateIdle},
        {kStateMdiProbing, evtProbeComplete,
         {"S_MDI_PROBING_on_exit", "S_MDI_RUNNING_stop_probe", "S_MDI_RUNNING2_on_entry"}, kStateMdiRunning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StateMachineGetStateName(c.from).utf8_string() + " on " +
                     StateMachineGetEventName(c.event).utf8_string());
        ASSERT_TRUE(Enter(C(), c.from));
        DrainLog(C());
        EXPECT_EQ(C().PostEvent(c.event), kEventHandled);
        EXPECT_EQ(DrainActions(C()), c.actions);
        EXPECT_EQ(C().GetState(), c.to);
    }
}

// Leaving the run through Hold forgets the sub-state. Cycle Start from Holding therefore gives
// File Running and not the Single Block the run was held in, while a Feed Hold inside the run does
// lead back to where it was taken.
TEST_F(StateMachineTest, AHeldFileRunStartsAgainAtItsFirstSubState)
{
    ASSERT_TRUE(Enter(C(), kStateFileSingleBlock));
    ASSERT_EQ(C().PostEvent(evtHold), kEventHandled);
    ASSERT_EQ(C().PostEvent(evtStartCycle), kEventHandled);
    EXPECT_EQ(C().GetState(), kStateFileRunning);
}

// Cycle Start and Rewind & Run both call the back end's cycle-start hook from their action, after
// the exit and before the entry. The hook sees Idle during the first and File Running during the
// second. The new state number becomes visible when the transition is complete, so code called
// from an action must not expect the target state.
TEST_F(StateMachineTest, WhileATransitionRunsTheStateIsTheOneItLeaves)
{
    std::vector<StateNumber> seen;
    C().on_cycle_start = [&] { seen.push_back(C().GetState()); };
    ASSERT_EQ(C().PostEvent(evtStartCycle), kEventHandled);  // TORVO_STATE_start_cycle
    ASSERT_EQ(C().PostEvent(evtRewindRun), kEventHandled);   // S_FILE_RUNNING_start_rewind_run
    EXPECT_EQ(seen, (std::vector<StateNumber>{kStateIdle, kStateFileRunning}));
    EXPECT_EQ(C().GetState(), kStateFileRunning);
}

// Follows events posted from within an action. Cycle Start completes into File Running first, then
// Feed Hold gives Feed Hold and Jog gives Feed Hold Jogging, where MDI Start has no row. For a
// queued event kEventHandled means accepted into the queue: MDI Start gets that answer and is
// refused later.
TEST_F(StateMachineTest, EventsPostedInsideATransitionAreQueuedAndTakenInOrderAfterIt)
{
    std::vector<int> results;
    C().on_cycle_start = [&] {
        C().on_cycle_start = nullptr;
        for (const int event : {int(evtFeedHold), kStateEventCount, int(evtStartJog), int(evtStartMDI)})
            results.push_back(C().PostEvent(event));
    };
    ASSERT_EQ(C().PostEvent(evtStartCycle), kEventHandled);
    EXPECT_EQ(results, (std::vector<int>{kEventHandled, kEventRefused, kEventHandled, kEventHandled}))
        << "queued, not yet taken; an event that does not exist is refused at once";
    EXPECT_EQ(C().GetState(), kStateFileHoldJogging);
    // The whole log is compared, attempt lines included, because their place is the point. They
    // are written when the event is posted, not when it is taken, so they name Idle even for Jog,
    // which is later taken in Feed Hold.
    const ProgramLines expected = {
        "Attempt transition from \"Idle\" on event \"Cycle Start\"",
        "S_IDLE_on_exit",
        "TORVO_STATE_start_cycle",
        // The posts, while the state is still the one left.
        "Attempt transition from \"Idle\" on event \"Feed Hold\"",
        "Attempt transition from \"Idle\" on event \"Unknown\"",
        "Can't transition from \"Idle\" on event \"\"",
        "Attempt transition from \"Idle\" on event \"Jog\"",
        "Attempt transition from \"Idle\" on event \"MDI Start\"",
        "S_FILE_RUNNING_on_entry",
        "S_FILE_RUNNING2_on_entry",
        "S_FILE_RUNNING2_on_exit",
        "S_FILE_RUNNING_start_feed_hold",
        "S_FILE_HOLD_on_entry",
        "S_FILE_HOLD_on_exit",
        "S_FILE_RUNNING_start_jogging",
        "S_FILE_HOLD_JOGGING_on_entry",
        // MDI Start is refused in Feed Hold Jogging; a queued refusal has no text.
    };
    EXPECT_EQ(DrainLog(C()), expected);
}

// The probe action finds that the back end cannot probe and posts Stop from inside the transition.
// That Stop waits in the queue, so the probing state is still entered and then left again. The
// post of Start Probe returns handled, yet on its return the run is over and the machine is in
// Idle.
TEST_F(StateMachineTest, ABackEndThatCannotProbeStopsTheRunAfterTheProbeTransition)
{
    C().start_probe_result = BackEndHooks::kProbeNotSupported;
    for (const StateNumber run : {kStateFileRunning, kStateMdiRunning}) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(Enter(C(), run));
        DrainLog(C());
        EXPECT_EQ(C().PostEvent(evtStartProbe), kEventHandled);
        EXPECT_EQ(C().GetState(), kStateIdle);
        ProgramLines log = DrainLog(C());
        // The Stop is posted while the machine still reports the running state, hence that name in
        // its attempt line. The text ends at the colon and is matched as a prefix, so the test
        // does not depend on the line number within StateActions.cpp.
        const std::string stop = "Attempt transition from \"" + StateMachineGetStateName(run).utf8_string() +
                                 "\" on event \"Stop\" StateActions.cpp:";
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(stop); }),
                  1);
        std::erase_if(log, [](const std::string& line) { return line.starts_with("Attempt transition"); });
        const std::string prefix = run == kStateFileRunning ? "S_FILE_" : "S_MDI_";
        const ProgramLines expected = {
            prefix + "RUNNING2_on_exit",
            prefix + "RUNNING_start_probe",
            "Probing not supported by motion plugin.",
            prefix + "PROBING_on_entry",
            prefix + "PROBING_on_exit",
            prefix + "RUNNING_on_exit",
            "TORVO_STATE_stop",
            "S_IDLE_on_entry",
        };
        EXPECT_EQ(log, expected);
        wxString error;
        ASSERT_EQ(C().GetLastError(error), 0);
        EXPECT_EQ(error, "Probing not supported by motion plugin.");
    }
}

// The numbering has gaps, and the numbers in them read as Idle: 8 after the machine's own states,
// 111 to 199 between the two runs, 209 after the MDI run. Events differ, as a number past the last
// one reads as "Unknown". No controller is needed, since the names depend on the number alone.
TEST(StateMachineNames, NumbersOutsideTheMachineAreIdle)
{
    const struct {
        StateNumber state;
        const char* name;
    } cases[] = {
        {0, "Idle"},         {1, "Hold"},           {2, "File Running Sub"},   {3, "MDI Running Sub"},
        {5, "Dryrun"},       {7, "Config"},         {100, "File Running"},     {106, "Feed Hold Jogging"},
        {110, "Single Block"}, {200, "MDI Running"}, {202, "Probing"},         {208, "Macro Hold Jogging"},
        {-1, "Idle"},        {8, "Idle"},           {111, "Idle"},             {150, "Idle"},
        {199, "Idle"},       {209, "Idle"},         {300, "Idle"},
    };
    for (const auto& c : cases) EXPECT_EQ(StateMachineGetStateName(c.state), c.name) << c.state;
    EXPECT_EQ(StateMachineGetEventName(evtRewindRun), "Rewind & Run");
    EXPECT_EQ(StateMachineGetEventName(evtStartSb), "Single Block");
    EXPECT_EQ(StateMachineGetEventName(kStateEventCount), "Unknown");
}

}  // namespace
