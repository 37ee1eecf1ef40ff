// The run loops end to end: a program loaded and started, or MDI lines, go through the state
// machine, the run loop, the canonical runner and the trajectory control into planner blocks;
// the test plays the machine and calls the run pass cycle by cycle until the run ends.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/controller/ControllerValue.h"
#include "core/exec/GcodeExec.h"
#include "core/exec/TrajectoryControl.h"
#include "tests/core/ControllerFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

// Starts programs and MDI lines on a real controller, whose run loop queues blocks in its own time
// while the test thread steps the planner with RunPlannerCycle. Motion therefore advances only
// when a test asks for it, and a test can inspect the queue before the first cycle. What the run
// loop does is awaited with Eventually; DriveToIdle then carries the run to its end, and TakeError
// tells what was reported. Tests that drive motion first wait for the blocks they expect. The two
// PlannerQueue tests at the end use a bare TrajectoryControl and a feeder thread instead.
constexpr int kCycleLimit = 5'000'000;

class RunLoopTest : public ControllerFixture {
protected:
    // Looks the controller up on each call and dereferences the result unchecked, so the instance
    // must exist whenever a test uses it.
    Controller& C() { return *ControllerTable::Find(kInstance); }
    Traj& Planner() { return *C().GetTrajectoryControl()->GetTraj(); }

    // Polls until the condition holds, at most ten seconds.
    static bool Eventually(const std::function<bool()>& condition)
    {
        // The steady clock keeps the deadline independent of changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Plays the machine until the run is over and the planner empty; the cycles it took, or -1.
    int DriveToIdle()
    {
        for (int cycle = 1; cycle <= kCycleLimit; ++cycle) {
            C().RunPlannerCycle();
            // Both conditions are needed. After a stop the state is idle while queued blocks still
            // brake, and during a run the queue can be empty while the loop is still reading
            // lines.
            if (C().GetState() == kStateIdle && Planner().GetQueueCount() == 0) return cycle;
            // Let the run loop read on when the planner asked it to.
            if (Planner().GetQueueCount() == 0) std::this_thread::yield();
        }
        // Callers assert a result above 0, so a run that never settles fails there instead of
        // hanging.
        return -1;
    }

    // Gives an empty string when the call returns nonzero. The tests count on a read taking the
    // error away, so that a later read reports only what came after it.
    std::string TakeError()
    {
        char buffer[512] = {};
        return tvCntlGetLastError(kInstance, buffer, sizeof buffer) == 0 ? buffer : "";
    }

    TempDir files;
};

TEST_F(RunLoopTest, AStartedProgramFillsTheLookAheadAndRunsToItsEndWhileTheMachineDrivesIt)
{
    std::string program = "G20 G90 G17\nF600\n";
    // Odd moves go to Y0.1 and even ones to Y0, in X steps of 0.1. Move 60 thus ends at X6 Y0, the
    // position checked after the run.
    for (int i = 1; i <= 60; ++i) program += "G1 X" + std::to_string(0.1 * i) + " Y" + (i % 2 ? "0.1" : "0") + "\n";
    program += "M30\n";
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("zigzag.tap", program).c_str()), 0);
    ASSERT_EQ(C().CycleStart(), 0);
    EXPECT_EQ(C().GetState(), kStateFileRunning);

    // Nothing runs the planner yet: the loop fills it up to the look-ahead and waits.
    const int lookAhead = C().GetTrajectoryControl()->GetLookAhead();
    ASSERT_TRUE(Eventually([&] { return Planner().GetQueueCount() == lookAhead; }));
    // The pause gives the loop time to queue too much; an equal count straight after the wait
    // would not show that it stops there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Planner().GetQueueCount(), lookAhead);
    for (const TrajBlock& block : Planner().CopyQueue()) {
        EXPECT_EQ(block.type, kSegmentLine);
        EXPECT_NEAR(block.requested_v, 10.0, 1e-12);  // 600 units a minute
        EXPECT_GT(block.velocity_limit, 0.0);
        EXPECT_LE(block.velocity_limit, block.blend_velocity_limit);
    }

    ASSERT_GT(DriveToIdle(), 0);
    const std::array<double, 6> end = Planner().GetExecutedPosition();
    EXPECT_NEAR(end[0], 6.0, 1e-9);
    EXPECT_NEAR(end[1], 0.0, 1e-9);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(C().GetFileExec()->GetCurrentLine(), 0) << "M30 rewinds";
}

TEST_F(RunLoopTest, AProgramWithoutAnEndStopsOnceItsMotionHasRun)
{
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("open.tap", "G20\nF1200\nG1 X2\nG1 Y2\n").c_str()), 0);
    ASSERT_EQ(C().CycleStart(), 0);
    // Both moves are queued although no cycle has run, so the loop has read the last line of the
    // text.
    ASSERT_TRUE(Eventually([&] { return Planner().GetQueueCount() == 2; }));
    // The end of the text is reached, but the run lasts while the moves do.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(C().GetState(), kStateFileRunning);
    ASSERT_GT(DriveToIdle(), 0);
    EXPECT_NEAR(Planner().GetExecutedPosition()[1], 2.0, 1e-9);
}

// A run that reaches the end of its text inside a sub-program or a loop says so once its
// motion has run.
TEST_F(RunLoopTest, AProgramEndingInsideACallOrALoopReportsIt)
{
    const struct {
        const char* program;
        const char* error;
    } cases[] = {
        {"G20\nF1200\nG1 X2\nM98 P100\nM30\nO100\nG1 Y2\n",
         "The program ended inside a sub-program: its M99 was never reached."},
        {"G20\nF1200\nG1 X2\nWHILE [1 LT 2] DO1\nG1 Y2\n",
         "The program ended inside a WHILE loop: its END was never reached."},
    };
    // In both programs the move to Y2 lies inside the unfinished call or loop. Reaching Y2 shows
    // that the motion was carried out and that the error did not cut it short.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // Drops whatever error is left, so that the check below sees the one of this case.
        TakeError();
        ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("open.tap", c.program).c_str()), 0);
        ASSERT_EQ(C().CycleStart(), 0);
        ASSERT_GT(DriveToIdle(), 0);
        EXPECT_NEAR(Planner().GetExecutedPosition()[1], 2.0, 1e-9);
        EXPECT_EQ(TakeError(), c.error);
    }
}

TEST_F(RunLoopTest, AProgramLineInErrorEndsTheRunAtThatLine)
{
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("bad.tap", "G20\nF600\nG1 X[1+]\nG1 X2\n").c_str()), 0);
    ASSERT_EQ(C().CycleStart(), 0);
    // No planner cycle is run here: the faulty line comes before any move, so the run must end
    // without motion to wait for.
    ASSERT_TRUE(Eventually([&] { return C().GetState() == kStateIdle; }));
    EXPECT_NE(TakeError(), "");
    // Lines count from 0: G20 is 0, F600 is 1 and the faulty line is 2.
    EXPECT_EQ(C().GetFileExec()->GetCurrentLine(), 2) << "a new start runs the line again";
    EXPECT_EQ(Planner().GetQueueCount(), 0);
}

TEST_F(RunLoopTest, SingleBlockRunsOneLineForEachCycleStart)
{
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("steps.tap", "G20\nF600\nG1 X1\nG1 X2\n").c_str()), 0);
    ASSERT_EQ(C().SetSingleBlock(true), 0);
    EXPECT_EQ(C().GetTrajectoryControl()->GetLookAhead(), 1);
    // Three starts execute G20, F600 and G1 X1, leaving the current line at 1, 2 and 3. The last
    // line, G1 X2, is not started, which is why a single block is queued at the end.
    for (const int next : {1, 2, 3}) {
        SCOPED_TRACE(next);
        ASSERT_EQ(C().CycleStart(), 0);
        ASSERT_TRUE(Eventually([&] { return C().GetState() == kStateFileSingleBlock; }));
        EXPECT_EQ(C().GetFileExec()->GetCurrentLine(), next);
    }
    EXPECT_EQ(Planner().GetQueueCount(), 1) << "the first move, waiting for the machine";
}

TEST_F(RunLoopTest, AnMdiLineInErrorEndsItsRunAndTheNextMdiLineRuns)
{
    ASSERT_EQ(C().MdiStart("G1 X[1+]"), 0);
    ASSERT_TRUE(Eventually([&] { return C().GetState() == kStateIdle; }));
    EXPECT_NE(TakeError(), "");
    EXPECT_EQ(Planner().GetQueueCount(), 0);

    ASSERT_EQ(C().MdiStart("G20 G90\nG0 X2 Y1"), 0);
    // G20 G90 queues no block, so the count of 1 is the rapid of the second line.
    ASSERT_TRUE(Eventually([&] { return Planner().GetQueueCount() == 1; }));
    ASSERT_GT(DriveToIdle(), 0);
    const std::array<double, 6> end = Planner().GetExecutedPosition();
    EXPECT_NEAR(end[0], 2.0, 1e-9);
    EXPECT_NEAR(end[1], 1.0, 1e-9);
}

TEST_F(RunLoopTest, AnMdiProbeLineRunsItsMoveAndTheNextLineWaitsForItsEnd)
{
    ASSERT_EQ(C().MdiStart("G20 G90 G94\nF600\nG31 Z-2\nG0 X3"), 0);
    ASSERT_TRUE(Eventually([&] { return Planner().GetQueueCount() >= 1; })) << TakeError();
    EXPECT_EQ(C().GetState(), kStateMdiProbing);
    // Leaves the loop time to read the rapid too early. The check that follows looks for the block
    // type, since the probe move itself may stay queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<TrajBlock> queued = Planner().CopyQueue();
    ASSERT_FALSE(queued.empty());
    EXPECT_TRUE(std::none_of(queued.begin(), queued.end(), [](const TrajBlock& b) { return b.type == kSegmentRapid; }))
        << "the rapid after the probe waits for the probe's end";

    // Steps like DriveToIdle but keeps the lowest Z, because the position at the end would not
    // show whether the probe move went deeper than -2 on the way. Reaching the cycle limit fails
    // nothing here by itself; the expectations after the loop have to catch it.
    double lowestZ = 0.0;
    for (int cycle = 0; cycle < kCycleLimit && !(C().GetState() == kStateIdle && Planner().GetQueueCount() == 0);
         ++cycle) {
        C().RunPlannerCycle();
        lowestZ = std::min(lowestZ, Planner().GetExecutedPosition()[2]);
        if (Planner().GetQueueCount() == 0) std::this_thread::yield();
    }
    EXPECT_NEAR(lowestZ, -2.0, 1e-9);
    EXPECT_NEAR(Planner().GetExecutedPosition()[0], 3.0, 1e-9);
    EXPECT_EQ(TakeError(), "");
    EXPECT_FALSE(C().LockCurrentState()->probe_pending) << "the next line took the probe's data";
}

TEST_F(RunLoopTest, UnitsAndModalGroupsAreTheBlockInMotionsNotTheLinesReadAhead)
{
    // The loop reads on to the G21 line while the first inch move is the one in motion.
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("units.tap", "G20 G90\nF600\nG1 X1\nG21\nG1 X50\nM30\n").c_str()),
              0);
    ASSERT_EQ(C().CycleStart(), 0);
    // Two blocks mean that the move behind G21 has been read too, so the interpreter is already in
    // millimetres while the inch move is at the front.
    ASSERT_TRUE(Eventually([&] { return Planner().GetQueueCount() == 2; }));
    constexpr int kUnitsGroup = 6;
    int units = 0;
    double group = 0.0;
    ASSERT_EQ(tvCntlGetUnitsCurrent(kInstance, &units), 0);
    ASSERT_EQ(tvCntlGetModalGroup(kInstance, kUnitsGroup, &group), 0);
    // The two calls report the same setting on different scales: the units come as ten times the G
    // code, 200 or 210, and the modal group as the code itself, 20 or 21.
    EXPECT_EQ(units, 200) << "G20 of the move in motion";
    EXPECT_EQ(group, 20.0);

    ASSERT_GT(DriveToIdle(), 0);
    ASSERT_EQ(tvCntlGetUnitsCurrent(kInstance, &units), 0);
    ASSERT_EQ(tvCntlGetModalGroup(kInstance, kUnitsGroup, &group), 0);
    EXPECT_EQ(units, 210) << "with no block queued, the machine state's";
    EXPECT_EQ(group, 21.0);
}

TEST_F(RunLoopTest, ResumingFromAFeedHoldEndsThePlannersHoldEvenBeforeMotionCameToRest)
{
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("hold.tap", "G20\nF600\nG1 X5\nG1 X10\nM30\n").c_str()), 0);
    ASSERT_EQ(C().CycleStart(), 0);
    ASSERT_TRUE(Eventually([&] { return Planner().GetQueueCount() == 2; }));
    for (int cycle = 0; cycle < 100; ++cycle) C().RunPlannerCycle();  // under way

    // No cycle runs between the hold and the new start, so the start arrives while the planner
    // still has its velocity.
    ASSERT_EQ(C().PostEvent(evtFeedHold), kEventHandled);
    EXPECT_TRUE(Planner().IsHeldFlag());
    EXPECT_EQ(Planner().CopyQueue().front().feed_scale, 0.0);
    // Cycle start while still slowing down.
    ASSERT_EQ(C().PostEvent(evtStartCycle), kEventHandled);
    EXPECT_FALSE(Planner().IsHeldFlag());
    // Every queued block must get its feed scale back, not just the front one: a block left at 0
    // would hold the axis when its turn came, and DriveToIdle would give -1.
    for (const TrajBlock& block : Planner().CopyQueue()) EXPECT_EQ(block.feed_scale, 1.0);
    ASSERT_GT(DriveToIdle(), 0);
    EXPECT_NEAR(Planner().GetExecutedPosition()[0], 10.0, 1e-9);
}

TEST_F(RunLoopTest, AStopBrakesTheRunDropsItsQueuedMotionAndTheNextStartReadsThoseLinesAgain)
{
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("long.tap", "G20\nF600\nG1 X5\nG1 X10\nG1 X15\nM30\n").c_str()), 0);
    ASSERT_EQ(C().CycleStart(), 0);
    ASSERT_TRUE(Eventually([&] { return Planner().GetQueueCount() == 3; }));
    // Enough cycles to be moving, yet few enough to stay within the first move; the line number
    // and the stop short of X5 below confirm it.
    for (int cycle = 0; cycle < 500; ++cycle) C().RunPlannerCycle();
    // The largest velocity change one cycle may make, taken from the front block while it is still
    // queued.
    const double aT = Planner().CopyQueue().front().max_a * Planner().GetCycleTime();

    int executing = -1;
    ASSERT_EQ(tvCntlGetGcodeLineNbr(kInstance, &executing), 0);
    EXPECT_EQ(executing, 2) << "the line of the move under way";
    ASSERT_EQ(C().PostEvent(evtStop), kEventHandled);
    // The state turns idle at once although the axis still moves, so the loop below waits for the
    // queue and not for the state.
    EXPECT_EQ(C().GetState(), kStateIdle);
    EXPECT_EQ(Planner().GetQueueCount(), 3) << "the motion under way brakes first";
    double previous = Planner().GetRunVelocity();
    ASSERT_GT(previous, 0.0);
    for (int cycle = 0; cycle < kCycleLimit && Planner().GetQueueCount() > 0; ++cycle) {
        C().RunPlannerCycle();
        // Only a loss of velocity is bounded, so a cycle that still gains a little passes. A halt
        // without braking would show as one large drop.
        EXPECT_LE(previous - Planner().GetRunVelocity(), aT * (1 + 1e-9));
        previous = Planner().GetRunVelocity();
    }
    ASSERT_EQ(Planner().GetQueueCount(), 0);
    const double stoppedX = Planner().GetExecutedPosition()[0];
    EXPECT_LT(stoppedX, 5.0);
    // The commanded position must fall back from the dropped moves to where the axis stands;
    // otherwise the next move would be planned from X15, a place never reached.
    double commanded = 0.0;
    Planner().GetCurrentPosition(0, &commanded);
    EXPECT_EQ(commanded, stoppedX);
    EXPECT_TRUE(Eventually([&] { return C().GetFileExec()->GetCurrentLine() == 2; }))
        << "the first line whose motion was dropped";
    EXPECT_EQ(TakeError(), "");

    // An MDI move after the stop runs alone: none of the program's motion comes before it.
    ASSERT_EQ(C().MdiStart("G0 X0"), 0);
    // The MDI move leads back towards X0, so any leftover of the program, which heads for X5 and
    // beyond, would push the farthest X past the stopping point.
    double farthest = stoppedX;
    for (int cycle = 0; cycle < kCycleLimit && !(C().GetState() == kStateIdle && Planner().GetQueueCount() == 0);
         ++cycle) {
        C().RunPlannerCycle();
        farthest = std::max(farthest, Planner().GetExecutedPosition()[0]);
        if (Planner().GetQueueCount() == 0) std::this_thread::yield();
    }
    EXPECT_EQ(farthest, stoppedX);
    EXPECT_NEAR(Planner().GetExecutedPosition()[0], 0.0, 1e-9);

    ASSERT_EQ(C().CycleStart(), 0);
    // Three blocks again: the interrupted move and the two dropped behind it are all read anew.
    ASSERT_TRUE(Eventually([&] { return Planner().GetQueueCount() == 3; }));
    EXPECT_EQ(Planner().CopyQueue().front().state.line_number, 2);
    ASSERT_GT(DriveToIdle(), 0);
    EXPECT_NEAR(Planner().GetExecutedPosition()[0], 15.0, 1e-9);
}

TEST_F(RunLoopTest, AResetBrakesTheRunAndSwitchingTheMachineOffHaltsItAtOnce)
{
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("long.tap", "G20\nF600\nG1 X5\nG1 X10\nM30\n").c_str()), 0);
    for (const bool emergency : {false, true}) {
        SCOPED_TRACE(emergency);
        ASSERT_EQ(C().CycleStart(), 0);
        ASSERT_TRUE(Eventually([&] { return Planner().GetQueueCount() == 2; }));
        for (int cycle = 0; cycle < 500; ++cycle) C().RunPlannerCycle();
        ASSERT_GT(Planner().GetRunVelocity(), 0.0);
        if (emergency) {
            ASSERT_EQ(C().Enable(false), 0);
            // Checked before another cycle runs: the queue and the velocity must be gone as soon
            // as Enable returns, while a reset keeps both blocks to brake on.
            EXPECT_EQ(Planner().GetQueueCount(), 0);
            EXPECT_EQ(Planner().GetRunVelocity(), 0.0);
        } else {
            ASSERT_EQ(tvCntlReset(kInstance), 0);
            EXPECT_EQ(Planner().GetQueueCount(), 2) << "braking";
        }
        EXPECT_EQ(C().GetState(), kStateIdle);
        // After the switch-off the first cycle already finds idle and empty and gives 1; after the
        // reset this drives the braking to its end.
        ASSERT_GT(DriveToIdle(), 0);
        double commanded = 0.0;
        Planner().GetCurrentPosition(0, &commanded);
        EXPECT_EQ(commanded, Planner().GetExecutedPosition()[0]);
        EXPECT_LT(commanded, 5.0);
        EXPECT_TRUE(Eventually([&] { return C().GetFileExec()->GetCurrentLine() == 2; }));
    }
}

TEST_F(RunLoopTest, ReadersOfTheBlockInExecutionRunBesideTheRunPassAndTheRunLoop)
{
    // Many short moves through a queue of four: a slot is queued again as soon as its block has
    // run, while the readers read the block in execution.
    const double cycle = Planner().GetCycleTime();
    ASSERT_EQ(Planner().SetupQueue(4), 0);
    Planner().SetCycleTime(cycle);
    std::string program = "G20 G90\nF6000\n";
    constexpr int kMoves = 400;
    for (int i = 1; i <= kMoves; ++i) program += "G1 X" + std::to_string(0.001 * i) + "\n";
    program += "M30\n";
    // The three extra lines are G20 G90, F6000 and M30, which makes 403.
    const int lineCount = kMoves + 3;
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("short.tap", program).c_str()), 0);
    ASSERT_EQ(C().CycleStart(), 0);

    std::atomic<bool> done{false};
    std::atomic<int> badLines{0};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!done) {
            // The line and source start at -1, outside the accepted values, so a call that
            // succeeds without writing them is counted as bad.
            double line = -1.0, source = -1.0, tag = 0.0, offset = 0.0, units = 0.0;
            int tool = -1;
            EXPECT_EQ(tvCntlGetValue(kInstance, CV_LINE_NUMBER, 0, &line), 0);
            EXPECT_EQ(tvCntlGetValue(kInstance, CV_LINE_SOURCE, 0, &source), 0);
            EXPECT_EQ(tvCntlGetValue(kInstance, CV_DISPLAY_INDEX, 0, &tag), 0);
            EXPECT_EQ(tvCntlGetValue(kInstance, CV_TOOL_OFFSET, 2, &offset), 0);
            EXPECT_EQ(tvCntlGetPoundVar(kInstance, 4006, &units), 0);
            EXPECT_EQ(tvToolGetCurrent(kInstance, &tool), 0);
            // The end of the text is the line count, for a moment before M30 rewinds.
            if (line < 0.0 || line > lineCount || source != 0.0) ++badLines;
            ++reads;
        }
    });
    // Motion starts only after one full round of reads, so the reader is known to be running
    // beside it.
    ASSERT_TRUE(Eventually([&] { return reads > 0; }));
    // The count is kept and checked after the join. An assertion here would leave the test with
    // the thread still joinable, and destroying such a thread ends the process.
    const int cycles = DriveToIdle();
    done = true;
    reader.join();
    EXPECT_GT(cycles, 0);
    EXPECT_EQ(badLines, 0);
    EXPECT_NEAR(Planner().GetExecutedPosition()[0], 0.001 * kMoves, 1e-9);
}

TEST_F(RunLoopTest, AnMdiRunFollowsAChangeOfTheMachineTypeToTheLathe)
{
    // G98.1 (a retract mode of the lathe) is no code of the mill's; U is the
    // lathe's incremental X.
    const wxString latheOnly = "G98.1\nG0 U1";
    ASSERT_EQ(C().MdiStart(latheOnly), 0);
    ASSERT_TRUE(Eventually([&] { return C().GetState() == kStateIdle; }));
    EXPECT_NE(TakeError(), "") << "the mill refuses the line";

    // Machine types 0 and 1 both get the mill dialect in InterpreterChoiceTest, so the change must
    // reach the MDI run by more than the choice of interpreter class.
    ASSERT_EQ(tvCntlSetMode(kInstance, 1), 0);
    ASSERT_EQ(C().MdiStart(latheOnly), 0);
    ASSERT_GT(DriveToIdle(), 0);
    EXPECT_EQ(TakeError(), "");
    // The line sets no units, so the test asks only for motion in the positive direction.
    EXPECT_GT(Planner().GetExecutedPosition()[0], 0.0);
}

TEST(PlannerQueue, AFullQueueMakesTheNextMoveWaitForRoomInsteadOfDroppingIt)
{
    MachineState state;
    TrajectoryControl control(nullptr, &state);
    std::atomic<bool> giveUp{false};
    control.SetGiveUp([&] { return giveUp.load(); });
    Traj& traj = *control.GetTraj();
    // Exactly as many moves as the queue holds, so none of them has to wait on this thread.
    for (int i = 1; i <= Traj::kQueueCapacity; ++i) control.StraightMove(i, 0, 0, 0, 0, 0, 600, false, &state, i, 1);
    ASSERT_TRUE(traj.IsQueueFull());

    std::atomic<bool> queued{false};
    std::thread feeder([&] {
        control.StraightMove(2000, 0, 0, 0, 0, 0, 600, false, &state, 2000, 1);
        queued = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(queued) << "the move waits while the queue is full";
    // Passes run until a slot is free; the feeder can then queue its move, and the join below
    // returns.
    for (int cycle = 0; cycle < 1'000'000 && traj.IsQueueFull(); ++cycle) traj.RunPass(0, 0);
    feeder.join();
    EXPECT_TRUE(queued);
    // The waiting move must stand last with its own target, which shows that it was neither lost
    // nor put ahead of the others.
    EXPECT_EQ(traj.CopyQueue().back().end_position[0], 2000.0);
    giveUp = true;
}

TEST(PlannerQueue, AMoveGivesUpWaitingOnceTheRunEnds)
{
    MachineState state;
    TrajectoryControl control(nullptr, &state);
    std::atomic<bool> giveUp{false};
    control.SetGiveUp([&] { return giveUp.load(); });
    for (int i = 1; i <= Traj::kQueueCapacity; ++i) control.StraightMove(i, 0, 0, 0, 0, 0, 600, false, &state, i, 1);
    std::thread feeder([&] { control.StraightMove(2000, 0, 0, 0, 0, 0, 600, false, &state, 2000, 1); });
    // The flag may be set before or after the feeder begins to wait, and the outcome is the same.
    // No pass runs, so no room appears and giving up is the only way the thread can end.
    giveUp = true;
    feeder.join();
    // The count still equals the capacity: the abandoned move was not queued and pushed nothing
    // out.
    EXPECT_EQ(control.GetTraj()->GetQueueCount(), Traj::kQueueCapacity);
}

}  // namespace
