// What the state machine's actions do besides their log lines: probing, holds, tool changes,
// configuration, single block and the program number around an MDI run, the file executor's
// line and pause, the run timers and the cycle-start wake-up.
#include "core/exec/GcodeExec.h"
#include "core/exec/StateMachine.h"
#include "core/exec/Traj.h"
#include "core/exec/TrajectoryControl.h"

#include "tests/core/exec/StateMachineRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using state_rig::DrainActions;
using state_rig::DrainLog;
using state_rig::Enter;
using ProgramLines = std::vector<std::string>;

// Drives the state machine with events and checks what its actions do to the controller, the two
// executors and the planner. A test uses Enter to build the machine anew and walk it to a start
// state, posts the event under test, then compares recorded hook calls, log lines or object state.
// The machine is new after each Enter, but settings made on the controller, such as the probe
// number or single block, carry over. TakeCalls and the drain functions empty what they return, so
// calling them right before an event discards the traces of the way there.
class StateActionsTest : public HookedControllerTest {
protected:
    GcodeExec& FileExec() { return *C().GetFileExec(); }
    Traj& Planner() { return *C().GetTrajectoryControl()->GetTraj(); }
};

TEST_F(StateActionsTest, StartingAProbeReadsTheInputOfItsProbeNumberThenStartsIt)
{
    // Probes 1 to 3 map to inputs 183 to 185. Numbers outside that range, here 0, 7 and -1, fall
    // back to input 161.
    const struct {
        int probe;
        int input;
    } cases[] = {{1, 183}, {2, 184}, {3, 185}, {0, 161}, {7, 161}, {-1, 161}};
    for (const StateNumber run : {kStateFileRunning, kStateMdiRunning})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(run) + ", probe " + std::to_string(c.probe));
            ASSERT_TRUE(Enter(C(), run));
            C().probe_number = c.probe;
            // Enter has already made hook calls on its way to the run; without this they would
            // break the exact comparison below.
            C().TakeCalls();
            ASSERT_EQ(C().PostEvent(evtStartProbe), kEventHandled);
            // Relies on the numbering of the states: the probing state is two above its running
            // state, for file and MDI alike.
            EXPECT_EQ(C().GetState(), run + 2);
            const std::string argument = std::to_string(c.probe);
            // Comparing the whole list also fixes the order: the input is read first, then the
            // macro runs, and the back end starts the probe last.
            EXPECT_EQ(C().TakeCalls(), (ProgramLines{"GetInputSignal " + std::to_string(c.input),
                                              "CallEventMacro probeon 2 (" + argument + ")", "MotionStartProbe"}));
        }
}

TEST_F(StateActionsTest, AnActiveProbeInputAbortsAFileProbeButStopsAnMdiRun)
{
    // 184 is the input of probe 2, so both runs below find their probe signal already on.
    C().inputs_on = {184};
    C().probe_number = 2;
    C().SetLogging(true);

    ASSERT_TRUE(Enter(C(), kStateFileRunning));
    C().TakeCalls();
    DrainLog(C());
    ASSERT_EQ(C().PostEvent(evtStartProbe), kEventHandled);
    EXPECT_EQ(C().GetState(), kStateFileProbing) << "it stays until another event leaves";
    EXPECT_EQ(DrainActions(C()), (ProgramLines{"S_FILE_RUNNING2_on_exit", "S_FILE_RUNNING_start_probe",
                                        "Probe signal active. Aborting!", "S_FILE_PROBING_on_entry"}));
    // A single entry shows that the active input was read once and that the start went no further.
    EXPECT_EQ(C().TakeCalls(), ProgramLines{"GetInputSignal 184"}) << "neither the macro nor the back end's probe";
    wxString error;
    EXPECT_NE(C().GetLastError(error), 0) << "nothing in the error list";

    ASSERT_TRUE(Enter(C(), kStateMdiRunning));
    C().TakeCalls();
    DrainLog(C());
    ASSERT_EQ(C().PostEvent(evtStartProbe), kEventHandled);
    // Unlike the file run, which stays in its probing state, the MDI run falls back to Idle within
    // the same event.
    EXPECT_EQ(C().GetState(), kStateIdle);
    const ProgramLines actions = DrainActions(C());
    // Guards the access to actions[2] and back() below; a shorter log ends the test here instead
    // of reading past the vector.
    ASSERT_GE(actions.size(), 3u);
    EXPECT_EQ(actions[2], "Probe signal active while trying to start probe cycle!");
    EXPECT_EQ(actions.back(), "S_IDLE_on_entry");
    EXPECT_EQ(C().TakeCalls(), (ProgramLines{"GetInputSignal 184", "SendMsg 1026"})) << "only the error's message";
    ASSERT_EQ(C().GetLastError(error), 0);
    EXPECT_EQ(error, "Probing signal active!  Cannot continue.");
}

TEST_F(StateActionsTest, AProbeThatCompletesIsStoppedWithItsNumber)
{
    for (const StateNumber probing : {kStateFileProbing, kStateMdiProbing}) {
        ASSERT_TRUE(Enter(C(), probing));
        // Set after Enter has started the probe, so in the first round the 3 in the macro call
        // must come from the number held at completion.
        C().probe_number = 3;
        C().TakeCalls();
        ASSERT_EQ(C().PostEvent(evtProbeComplete), kEventHandled);
        // The reverse of the step into probing: two down leads back to the running state it came
        // from.
        EXPECT_EQ(C().GetState(), probing - 2);
        EXPECT_TRUE(C().WasCalled("CallEventMacro probeoff 2 (3)")) << probing;
    }
}

TEST_F(StateActionsTest, ConfigAnnouncesItsStartAndReloadsTheDefaultsBeforeItsEnd)
{
    ASSERT_TRUE(Enter(C(), kStateConfig));
    EXPECT_TRUE(C().WasCalled("PostMsg 1004"));
    // Written only after Config was entered, so a machine mode of 2 shows that the profile was
    // read on the way out.
    C().ProfileWriteInt("DefaultMode", "ControlMode", 2);
    C().TakeCalls();
    ASSERT_EQ(C().PostEvent(evtStopConfig), kEventHandled);
    EXPECT_EQ(C().LockCurrentState()->machine_mode, 2);
    EXPECT_TRUE(C().WasCalled("PostMsg 1003"));
    EXPECT_EQ(C().GetConfigCounter(), 0);
}

TEST_F(StateActionsTest, ACycleStartFinishesAPendingToolChange)
{
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending);
        ASSERT_TRUE(Enter(C(), kStateFileHold));
        C().SetToolChangePending(pending);
        C().TakeCalls();
        ASSERT_EQ(C().PostEvent(evtStartCycle), kEventHandled);
        EXPECT_FALSE(C().IsToolChangePending());
        ProgramLines calls = C().TakeCalls();
        // Both 1005 messages belong to the run and come with or without a tool change. Once they
        // are removed, the case with nothing pending must leave an empty list, so resuming from
        // the hold does not call MotionCycleStart either.
        std::erase(calls, "PostMsg 1005");  // the run (re)started
        std::erase(calls, "SendMsg 1005");
        const ProgramLines toolChange = {"CallEventMacro m6end 3 ()", "SendMsg 1001", "SetOutputSignal 1121 0"};
        EXPECT_EQ(calls, pending ? toolChange : ProgramLines{});
    }
}

TEST_F(StateActionsTest, FeedHoldsHoldThePlannerUntilTheyAreLeft)
{
    for (const StateNumber hold : {kStateFileHold, kStateFileProbeHold, kStateFileThreadHold, kStateMdiHold,
                                   kStateMdiProbeHold, kStateMdiThreadHold}) {
        SCOPED_TRACE(hold);
        ASSERT_TRUE(Enter(C(), hold));
        EXPECT_TRUE(Planner().IsHolding());
        // File states are numbered below kStateMdiRunning, so the comparison picks the event that
        // resumes the hold: a cycle start for a file, an MDI start for MDI.
        ASSERT_EQ(C().PostEvent(hold < kStateMdiRunning ? evtStartCycle : evtStartMDI), kEventHandled);
        EXPECT_FALSE(Planner().IsHolding());
    }
}

TEST_F(StateActionsTest, AnMdiRunSwitchesTheFileRunsSingleBlockOffUntilItEnds)
{
    for (const bool singleBlock : {false, true}) {
        SCOPED_TRACE(singleBlock);
        ASSERT_EQ(C().SetSingleBlock(singleBlock), 0);
        ASSERT_TRUE(Enter(C(), kStateMdiRunning));
        EXPECT_FALSE(FileExec().IsSingleBlock());
        ASSERT_EQ(C().PostEvent(evtStop), kEventHandled);
        // Checked for both values: the end of the MDI run must bring back the earlier setting, not
        // simply switch single block on or off.
        EXPECT_EQ(FileExec().IsSingleBlock(), singleBlock);
    }
}

TEST_F(StateActionsTest, AnMdiRunStartsWithProgramNumberZeroAndItsFirstLine)
{
    C().LockCurrentState()->parameters[4000] = 12.0;
    C().GetMdiExec()->SetCurrentLine(4);
    C().GetMdiSource().SetText("G0 X1\nG0 X2\n");
    ASSERT_TRUE(Enter(C(), kStateMdiRunning));
    EXPECT_EQ(C().LockCurrentState()->parameters[4000], 0.0);
    // The number that was in parameter 4000 is kept here while the parameter itself reads 0 during
    // the run.
    EXPECT_EQ(C().mdi_saved_program_number, 12.0);
    EXPECT_EQ(C().GetMdiExec()->GetCurrentLine(), 0);
    EXPECT_EQ(C().GetMdiSource().CountLines(), 2) << "the MDI text split into its lines";
}

TEST_F(StateActionsTest, ACycleStartWithSingleBlockStopsAfterEveryLine)
{
    ASSERT_TRUE(Enter(C(), kStateFileRunning));
    EXPECT_EQ(FileExec().GetSingleBlockMode(), GcodeExec::kSingleBlockOff);
    ASSERT_EQ(C().SetSingleBlock(true), 0);
    // The mode is checked only after a new cycle start, which picks up the setting made during the
    // previous run.
    ASSERT_TRUE(Enter(C(), kStateFileRunning));
    EXPECT_EQ(FileExec().GetSingleBlockMode(), GcodeExec::kSingleBlockEveryLine);
}

TEST_F(StateActionsTest, LeavingTheFileRunPausesItsExecutor)
{
    // Cleared first, so the pause seen at the end must come from the hold. The way to tapping
    // leads through the file run and must not set it.
    FileExec().SetPaused(false);
    ASSERT_TRUE(Enter(C(), kStateFileTapping));
    EXPECT_FALSE(FileExec().IsPaused());
    ASSERT_EQ(C().PostEvent(evtHold), kEventHandled);
    EXPECT_TRUE(FileExec().IsPaused());
}

TEST_F(StateActionsTest, RewindAndRunStartsTheProgramAgainFromItsFirstLine)
{
    ASSERT_TRUE(Enter(C(), kStateFileRunning));
    FileExec().SetCurrentLine(2);
    FileExec().SetLastExecutedLine(1);
    C().TakeCalls();
    ASSERT_EQ(C().PostEvent(evtRewindRun), kEventHandled);
    EXPECT_EQ(FileExec().GetCurrentLine(), 0);
    EXPECT_EQ(FileExec().GetLastExecutedLine(), -1);
    EXPECT_TRUE(C().WasCalled("MotionCycleStart"));
}

TEST_F(StateActionsTest, AFileRunDoesNotStartBeyondTheEndOfItsProgram)
{
    FileExec().SetCurrentLine(50);
    ASSERT_TRUE(Enter(C(), kStateFileRunning));
    EXPECT_EQ(FileExec().GetCurrentLine(), 3);
}

TEST_F(StateActionsTest, TheRunTimersRunOnlyWhileTheMachineRuns)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(Enter(C(), kStateFileRunning));
    const long started = C().CycleMilliseconds();
    std::this_thread::sleep_for(20ms);
    EXPECT_GT(C().CycleMilliseconds(), started);
    ASSERT_EQ(C().PostEvent(evtStop), kEventHandled);
    // Read after the stop, so the second reading must be equal, not merely close, if the timer
    // stands still.
    const long stopped = C().CycleMilliseconds();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(C().CycleMilliseconds(), stopped);
}

TEST_F(StateActionsTest, EnteringIdleAllowsTheSpindleOverrideAndReleasesACycleStartWait)
{
    C().GetSpindle().SetOverrideEnabled(false);
    // Atomic because the waiter thread sets it while the loop below reads it.
    std::atomic<bool> released{false};
    std::thread waiter([&] {
        C().WaitCycleStart();
        released = true;
    });
    // The waiter may not wait yet when Idle is first entered: enter it until it is released.
    for (int tries = 0; tries < 500 && !released; ++tries) {
        ASSERT_TRUE(Enter(C(), kStateConfig));
        ASSERT_EQ(C().PostEvent(evtStopConfig), kEventHandled);
        // With 500 tries of 10 ms the loop gives the waiter about five seconds before the
        // expectation below fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(released);
    // Must come before the join: if Idle did not release the waiter, join would otherwise block
    // the whole test run.
    C().SetCanonAbort(true);  // ends the wait in any case
    waiter.join();
    C().SetCanonAbort(false);
    EXPECT_TRUE(C().GetSpindle().IsOverrideEnabled());
}

}  // namespace
