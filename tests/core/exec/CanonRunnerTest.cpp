// Running a canonical queue: display records, results, normal-mode effects with the planner
// stand-in, and the look-ahead scan.
#include "core/controller/Controller.h"
#include "core/program/GcodeString.h"
#include "core/controller/ControllerTable.h"
#include "core/machine/MachineState.h"
#include "core/exec/TrajectoryControl.h"
#include "core/interp/Canon.h"
#include "core/exec/CanonRunner.h"
#include "core/machine/ToolPathDisplayRecord.h"
#include "tests/core/ControllerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The tests queue commands on their own Canon and run them against the fixture's controller. The
// queue, the modal state and the recorded segments last for a whole test, so one test can run
// several batches in a row.
class CanonRunnerTest : public ControllerFixture {
protected:
    Controller& controller() { return *ControllerTable::Find(kInstance); }
    TrajectoryControl* trajectory() { return controller().GetTrajectoryControl(); }
    // What reached the planner: its motion blocks, and its newest block.
    int Moves()
    {
        // Works on a copy of the planner's queue and counts motion blocks only, so sync and
        // auxiliary blocks leave the number unchanged.
        const std::vector<TrajBlock> blocks = trajectory()->GetTraj()->CopyQueue();
        return int(std::ranges::count_if(blocks, [](const TrajBlock& b) { return b.IsMotion(); }));
    }
    // Needs at least one queued block, since back() on an empty vector is undefined.
    TrajBlock Newest() { return trajectory()->GetTraj()->CopyQueue().back(); }

    // Runs the layer's queue as RunCanon does, with the runner's mode, recording segments.
    CanonRunResult Run(bool display, int* resume = nullptr)
    {
        CanonRunner runner(controller(), canon, trajectory(), display, &line, &state, 7, resume, nullptr);
        // Segments are appended and never cleared between runs, so indexes into the list count
        // from the start of the test.
        runner.SetSegmentSink([this](const CanonSegment& s) { segments.push_back(s); });
        // Normal mode is exercised command by command: an idle machine runs nothing.
        if (display) return runner.Run();
        // TakeFront hands over ownership, so each command is destroyed after its turn. A null
        // pointer ends the loop when the queue is drained, and a false from Execute ends it early
        // with the later commands still queued.
        while (std::unique_ptr<CanonCommand> command = canon.TakeFront())
            if (!runner.Execute(*command)) break;
        return runner.GetResult();
    }

    // Declared before canon, which is given its address: members are built in this order and
    // destroyed in reverse, so the state outlives the queue.
    MachineState state;
    Canon canon{nullptr, &state};
    int line = 0;
    std::vector<CanonSegment> segments;
};

TEST_F(CanonRunnerTest, DisplayModeRecordsStraightMovesAndArcsWithTheirPlanes)
{
    canon.StraightTraverse(1, 2, 3, 0, 0, 0, 1, 63, 0);
    canon.StraightFeed(4, 5, 6, 7, 8, 9, 2, 63, 3, 1);
    // The same ArcFeed numbers are read through three planes. The pair 10, 20 is the end in the
    // plane and 30 the end along its normal: 170 puts them on X, Y and Z, 180 on X, Z and Y, 190
    // on Y, Z and X. The centre 11, 21 follows the same mapping.
    struct Plane {
        double code;
        std::array<double, 3> end, centre, normal;
    } planes[] = {
        {170, {10, 20, 30}, {11, 21, 30}, {0, 0, 1}},
        {180, {10, 30, 20}, {11, 30, 21}, {0, 1, 0}},
        {190, {30, 10, 20}, {30, 11, 21}, {1, 0, 0}},
    };
    // Drains the two straight moves first, so each arc below runs alone under the plane code set
    // just before it is queued.
    ASSERT_EQ(Run(true), CanonRun::CANON_RUN_OK);
    for (const Plane& p : planes) {
        *state.modal_group[1] = p.code;
        canon.ArcFeed(10, 20, 11, 21, 1, 30, 0, 0, 0, 63, 1, 0);
        ASSERT_EQ(Run(true), CanonRun::CANON_RUN_OK);
    }
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_TRUE(segments[0].straight);
    EXPECT_EQ(segments[0].rapid, 1);
    EXPECT_EQ(segments[0].end, (std::array<double, 6>{1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(segments[1].rapid, 0);
    EXPECT_EQ(segments[1].end, (std::array<double, 6>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(segments[1].system, 2);
    EXPECT_EQ(segments[1].mask, 63);
    EXPECT_EQ(segments[1].index, 3);
    // A straight segment has no plane, and its normal stays zero.
    EXPECT_EQ(segments[1].normal, (std::array<double, 3>{0, 0, 0}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(planes[i].code);
        // The first two segments are the straight moves, so the arcs start at index 2.
        const CanonSegment& arc = segments[2 + i];
        EXPECT_FALSE(arc.straight);
        EXPECT_EQ(arc.rapid, 0);
        EXPECT_EQ(arc.turns, 1);
        EXPECT_EQ((std::array<double, 3>{arc.end[0], arc.end[1], arc.end[2]}), planes[i].end);
        EXPECT_EQ(arc.centre, planes[i].centre);
        EXPECT_EQ(arc.normal, planes[i].normal);
    }
    // Display mode plans nothing.
    EXPECT_EQ(Moves(), 0);
    EXPECT_FALSE(canon.IsMotionPending());
}

TEST_F(CanonRunnerTest, DisplayModeDrawsRigidTapsAsTwoFeedsAndThreadsAsOne)
{
    *state.modal_group[13] = 2;  // #4014: G55
    // The tap goes down to Z -5 and back out to Z 3, which gives two feed segments that share the
    // index 4.
    canon.RigidTap(1, 2, -5, 3, 0, 0, 0, 1, 63, 4);
    canon.ThreadMove(0, 0, -10, 0, 0, 0, 6);
    ASSERT_EQ(Run(true), CanonRun::CANON_RUN_OK);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].end[2], -5);
    EXPECT_EQ(segments[1].end[2], 3);
    EXPECT_EQ(segments[1].index, 4);
    for (const CanonSegment& s : segments) {
        EXPECT_TRUE(s.straight);
        EXPECT_EQ(s.rapid, 0);
    }
    // The thread command is queued without a coordinate system or an axis mask: system 2 follows
    // from modal group 13, and the mask covers all six axes.
    EXPECT_EQ(segments[2].system, 2);
    EXPECT_EQ(segments[2].mask, 63);
    EXPECT_EQ(segments[2].index, 6);
}

TEST_F(CanonRunnerTest, BatchResults)
{
    // Each case fills the queue through a function, so the order of commands within a batch is
    // part of the case. An end after a rewind does not replace the rewind, but a rewind after a
    // stop replaces the stop, while the line the stop handed back stays.
    struct Case {
        const char* name;
        std::function<void(Canon&)> queue;
        CanonRunResult result;
        int resume;  // stop, optional stop, end and hold hand the current line (42) back
    } cases[] = {
        {"rewind then end keeps rewind", [](Canon& c) { c.ProgramRewind(); c.ProgramEnd(); }, CanonRun::TV_CANON_REWIND, 42},
        {"end alone", [](Canon& c) { c.ProgramEnd(); }, CanonRun::TV_CANON_END, 42},
        {"stop", [](Canon& c) { c.ProgramStop(); }, CanonRun::TV_CANON_STOP, 42},
        {"optional stop", [](Canon& c) { c.OptionalProgramStop(); }, CanonRun::TV_CANON_OP_STOP, 42},
        {"rewind alone", [](Canon& c) { c.ProgramRewind(); }, CanonRun::TV_CANON_REWIND, -1},
        {"a later result overwrites", [](Canon& c) { c.ProgramStop(); c.ProgramRewind(); }, CanonRun::TV_CANON_REWIND, 42},
        {"return with an empty call stack", [](Canon& c) { c.ReturnSub(-1); }, CanonRun::TV_CANON_RERUN, -1},
        {"negative sub-program number", [](Canon& c) { c.CallSub(-2, 1, -1, nullptr, nullptr); }, CanonRun::TV_CANON_STOP, -1},
        {"hold does not wait in display mode", [](Canon& c) { c.WaitForCycleStart("wait"); c.Dwell(5); }, CanonRun::CANON_RUN_OK, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.line_number = 42;
        // The value -1 shows that nothing was handed back, as after a lone rewind or a refused
        // call.
        int resume = -1;
        // A fresh runner per case keeps one result from leaking into the next. The queue is
        // shared, which works because every case must leave it empty.
        CanonRunner runner(controller(), canon, trajectory(), true, &line, &state, -1, &resume, nullptr);
        c.queue(canon);
        EXPECT_EQ(runner.Run(), c.result);
        EXPECT_TRUE(canon.Empty());
        EXPECT_EQ(resume, c.resume);
    }
}

TEST_F(CanonRunnerTest, DisplayModeFollowsSubProgramCallsAndReturns)
{
    GcodeString program(&controller());
    ASSERT_EQ(program.SetText("G0 X0\nM98 P100\nM30\nO100\nG1 X1\nM99\n"), 0);
    line = 1;
    canon.CallSub(100, 1, -1, nullptr, nullptr);
    CanonRunner call(controller(), canon, trajectory(), true, &line, &state, -1, nullptr, &program);
    EXPECT_EQ(call.Run(), CanonRun::CANON_RUN_OK);
    EXPECT_EQ(line, 2);  // the reader advances to the "O100" line next

    canon.ReturnSub(-1);
    // A second runner handles the return, so the place to go back to must be kept outside the
    // runner that made the call.
    CanonRunner back(controller(), canon, trajectory(), true, &line, &state, -1, nullptr, &program);
    EXPECT_EQ(back.Run(), CanonRun::CANON_RUN_OK);
    EXPECT_EQ(line, 1);  // the reader goes on after the call

    canon.CallSub(200, 1, -1, nullptr, nullptr);  // no such sub-program
    CanonRunner missing(controller(), canon, trajectory(), true, &line, &state, -1, nullptr, &program);
    EXPECT_EQ(missing.Run(), CanonRun::TV_CANON_STOP);
}

TEST_F(CanonRunnerTest, InvalidSubProgramNumberIsReported)
{
    // Same refusal as in the batch cases, but through Controller::RunCanon, to check that the
    // message reaches the error text a caller can fetch.
    canon.CallSub(-2, 1, -1, nullptr, nullptr);
    EXPECT_EQ(controller().RunCanon(&canon, trajectory(), true, &line, &state, -1, nullptr), CanonRun::TV_CANON_STOP);
    char buffer[128];
    ASSERT_EQ(tvCntlGetLastError(kInstance, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Invalid sub program number.  Can't continue.");
}

// CANON_RUN_NOTHING covers an empty queue, an idle machine and an abort alike. In the last two
// cases the queued commands are thrown away, not kept for a later run.
TEST_F(CanonRunnerTest, AnEmptyQueueRunsNothingAndAnIdleMachineRunsNothingInNormalMode)
{
    EXPECT_EQ(controller().RunCanon(&canon, trajectory(), false, &line, &state, -1, nullptr), CanonRun::CANON_RUN_NOTHING);
    canon.StraightFeed(1, 1, 1, 0, 0, 0, 1, 63, 0, 1);
    canon.ProgramEnd();
    EXPECT_EQ(controller().RunCanon(&canon, trajectory(), false, &line, &state, -1, nullptr), CanonRun::CANON_RUN_NOTHING);
    EXPECT_TRUE(canon.Empty());
    EXPECT_EQ(Moves(), 0);

    // The canon-abort flag stops a display run as well.
    canon.ProgramEnd();
    // The flag stays set after the run it stopped, so it is cleared by hand at the end.
    controller().SetCanonAbort(true);
    EXPECT_EQ(controller().RunCanon(&canon, trajectory(), true, &line, &state, -1, nullptr), CanonRun::CANON_RUN_NOTHING);
    EXPECT_TRUE(canon.Empty());
    controller().SetCanonAbort(false);
}

TEST_F(CanonRunnerTest, NormalModePlansMovesButNotTapsOrThreads)
{
    // Queued ahead of the move, since commands take effect in queue order.
    canon.SetFeedRate(300);
    canon.StraightFeed(1, 0, 0, 0, 0, 0, 1, 63, 0, 1);
    canon.StraightTraverse(1, 0, 0, 0, 0, 0, 1, 63, 0);  // zero length: nothing queued
    EXPECT_EQ(Run(false), CanonRun::CANON_RUN_OK);
    EXPECT_EQ(trajectory()->GetFeed(), 300);
    EXPECT_EQ(Moves(), 1);
    EXPECT_TRUE(canon.IsMotionPending());

    canon.RigidTap(0, 0, -5, 1, 0, 0, 0, 1, 63, 0);
    canon.ThreadMove(0, 0, -5, 0, 0, 0, 0);
    EXPECT_EQ(Run(false), CanonRun::CANON_RUN_OK);
    // The tap and the thread are accepted without an error, yet the count is still the one feed
    // from the first run.
    EXPECT_EQ(Moves(), 1);
    // The segment sink is set in both modes, but normal mode sends nothing to it.
    EXPECT_TRUE(segments.empty());
}

// The display run comes first, so the zero M3 count and zero direction show that its spindle start
// was ignored. The same run still switches constant surface speed on, raises parameter 6712 to 1,
// copies 3901 into 6711 and counts the M6.
TEST_F(CanonRunnerTest, SpindleCommandsActOnlyInNormalModeWhileCssAndPartCountAlwaysDo)
{
    canon.StartSpindleCW(false);
    canon.CssOn();
    canon.CountPart(30);
    canon.QueueMCodeMacro(6, nullptr, nullptr);
    ASSERT_EQ(Run(true), CanonRun::CANON_RUN_OK);
    EXPECT_EQ(controller().statistics.m3, 0);
    EXPECT_EQ(controller().GetSpindle().GetDirection(), 0);
    EXPECT_TRUE(controller().GetSpindle().IsCSSMode());
    EXPECT_EQ(controller().CurrentState().parameters[6712], 1.0);
    EXPECT_EQ(controller().CurrentState().parameters[6711], controller().CurrentState().parameters[3901]);
    EXPECT_EQ(controller().statistics.m6, 1);

    canon.StartSpindleCCW(false);
    canon.CssOff();
    ASSERT_EQ(Run(false), CanonRun::CANON_RUN_OK);
    EXPECT_EQ(controller().statistics.m4, 1);
    EXPECT_EQ(controller().GetSpindle().GetDirection(), -1);
    // The sync block for the spindle is still the newest one, so CssOff changes the spindle's mode
    // without queuing a block behind it.
    EXPECT_EQ(Newest().type, kSegmentSync);
    EXPECT_EQ(Newest().kind_code, TrajectoryControl::kSyncSpindleReverse);
    EXPECT_FALSE(controller().GetSpindle().IsCSSMode());
}

TEST_F(CanonRunnerTest, NormalModeQueuesOverrideEnablesAsAuxBlocks)
{
    canon.DisableFeedOverride();
    ASSERT_EQ(Run(false), CanonRun::CANON_RUN_OK);
    // The block carries the new value, 0 for disabled, and the text names the setting rather than
    // the action.
    const TrajAuxRecord aux = Newest().aux;
    EXPECT_EQ(aux.kind, TrajAuxRecord::kFeedOverride);
    EXPECT_EQ(aux.value, 0);
    EXPECT_STREQ(aux.text, "Feed Rate Override Enable");
}

TEST_F(CanonRunnerTest, RefusedTappingStopsTheRun)
{
    // The state change to tapping is refused, which turns the result into a stop and leaves the
    // reason as the controller's last error.
    canon.TapStart(false);
    EXPECT_EQ(Run(false), CanonRun::TV_CANON_STOP);
    char buffer[128];
    ASSERT_EQ(tvCntlGetLastError(kInstance, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Can't transition from RUNNING to TAPPING");
}

TEST_F(CanonRunnerTest, ProbeStoresItsTargetAndArmsThePlanner)
{
    canon.StraightProbe(1, 2, -3, 0, 0, 0, 2);
    // Even a display run stores the target and number and sets the probing flag. Only the motion
    // is left out.
    EXPECT_EQ(Run(true), CanonRun::CANON_RUN_OK);
    EXPECT_EQ(controller().probe_target, (std::array<double, 6>{1, 2, -3, 0, 0, 0}));
    EXPECT_EQ(controller().probe_number, 2);
    EXPECT_TRUE(trajectory()->IsProbing());
    EXPECT_EQ(Moves(), 0) << "display mode queues nothing";
}

TEST_F(CanonRunnerTest, ScanRecordsTheLastMoveThatLeavesTheStart)
{
    // Preset to true, so the false below proves that the scan writes the flag even when the queue
    // is empty.
    bool found = true;
    EXPECT_EQ(controller().RunCanonScan(&canon, &line, &state, nullptr, 0, 0, 0, &found), CanonRun::CANON_RUN_SCAN_EMPTY);
    EXPECT_FALSE(found);

    // The cutter compensation bit is set before scanning to show that later moves replace the
    // shape bits and leave this one alone.
    canon.LookAhead().flags = ToolPathDisplayRecord::kCutterComp;
    canon.StraightFeed(0, 0, -1, 0, 0, 0, 1, 63, 0, 1);  // only Z: does not count in XY
    // Commands were run, so the result is OK and not SCAN_EMPTY, but a move from X0 Y0 to X0 Y0
    // has not left the start in XY.
    EXPECT_EQ(controller().RunCanonScan(&canon, &line, &state, nullptr, 0, 0, 0, &found), CanonRun::CANON_RUN_OK);
    EXPECT_FALSE(found);

    canon.StraightTraverse(1, 0, 0, 0, 0, 0, 1, 63, 0);
    // Both this feed and the traverse before it leave the start. The later one wins, so the record
    // ends at 2, 3, -1.
    canon.StraightFeed(2, 3, -1, 0, 0, 0, 1, 63, 0, 1);
    canon.ProgramEnd();
    EXPECT_EQ(controller().RunCanonScan(&canon, &line, &state, nullptr, 0, 0, 0, &found), CanonRun::TV_CANON_END);
    EXPECT_TRUE(found);
    // A reference into the queue's own record, so the checks after the next scan see the arc
    // without fetching it again.
    const ToolPathDisplayRecord& record = canon.LookAhead();
    EXPECT_EQ(record.flags, ToolPathDisplayRecord::kStraight | ToolPathDisplayRecord::kCutterComp);
    EXPECT_EQ(record.end[0], 2.0f);
    EXPECT_EQ(record.end[1], 3.0f);
    EXPECT_EQ(record.end[2], -1.0f);
    EXPECT_EQ(record.centre[0], 0.0f);

    // Ends at X5 Y6 around X4 Y6 with one positive turn, hence counter-clockwise, and -2 is the
    // end along Z.
    canon.ArcFeed(5, 6, 4, 6, 1, -2, 0, 0, 0, 63, 1, 0);
    EXPECT_EQ(controller().RunCanonScan(&canon, &line, &state, nullptr, 0, 0, 0, &found), CanonRun::CANON_RUN_OK);
    EXPECT_EQ(record.flags, ToolPathDisplayRecord::kCounterClockwise | ToolPathDisplayRecord::kCutterComp);
    EXPECT_EQ(record.centre[0], 4.0f);
    EXPECT_EQ(record.end[2], -2.0f);
    EXPECT_TRUE(canon.Empty());
}

}  // namespace
