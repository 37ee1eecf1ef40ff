// The planner's queue, block defaults, overrides, holds and single-block stop, the trajectory
// control's arithmetic in front of it, and the single-axis planner of the hand-wheel.
#include "core/exec/AxisPlanner.h"
#include "core/exec/TrajectoryControl.h"
#include "core/machine/MachineState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Gives the tests a trajectory control without a controller. Moves go in through the control,
// which does the arithmetic and queues blocks on its planner; the tests then read the queue back
// as copies or step the planner with RunPass. The spindle speeds are passed to RunPass by hand, so
// time passes one cycle per call and no thread is involved.
class TrajTest : public ::testing::Test {
protected:
    TrajTest() : control(nullptr, &state) {}
    Traj& traj() { return *control.GetTraj(); }
    // Queues a feed move at 600 units a minute, which the blocks carry as 10 a second. The target
    // is absolute, not a distance. The answer is false when nothing was queued, for instance for a
    // move inside the dead band.
    bool Feed(double x, double y = 0.0, double a = 0.0)
    {
        return control.StraightMove(x, y, 0, a, 0, 0, 600, false, &state, -1, 1);
    }
    // Returns a copy of the block as it is now, so a test must ask again after an override or a
    // pass to see the change. An index past the queue's end throws from at().
    TrajBlock Block(int i) { return traj().CopyQueue().at(std::size_t(i)); }

    // Declared before the control because members are constructed in this order and the control is
    // given the state's address; destruction runs the other way, so the state outlives the
    // control.
    MachineState state;
    TrajectoryControl control;
};

// Walks a ring of four through its wrap. Blocks 0 to 3 fill it, dropping three leaves block 3 in
// the last place, and block 9 goes into a place freed at the front. A drop of more blocks than are
// queued is refused whole: after Drop(3) on two blocks both can still be popped. An empty queue
// answers Pop with an error of -1.
TEST(TrajQueue, FillsToCapacityWrapsAroundAndRefusesPastIt)
{
    TrajBlockStorage storage(4, TrajBlock{});
    TrajQueue queue;
    EXPECT_EQ(queue.Init(0, &storage), -1);
    EXPECT_EQ(queue.Init(5, &storage), -1) << "more than the storage holds";
    ASSERT_EQ(queue.Init(4, &storage), 0);
    TrajBlock block;
    for (int i = 0; i < 4; ++i) {
        block.block_number = i;
        ASSERT_EQ(queue.Push(block), 0);
    }
    EXPECT_TRUE(queue.IsFull());
    EXPECT_EQ(queue.Push(block), -1);
    EXPECT_EQ(queue.Count(), 4);
    ASSERT_EQ(queue.Drop(3), 0);
    block.block_number = 9;
    ASSERT_EQ(queue.Push(block), 0);
    EXPECT_EQ(queue.At(0)->block_number, 3);
    EXPECT_EQ(queue.At(1)->block_number, 9) << "after the wrap, indices still count from the front";
    int error = 0;
    EXPECT_EQ(queue.At(2, &error), nullptr);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(queue.At(-1), nullptr);
    EXPECT_EQ(queue.Drop(3), -1);
    EXPECT_EQ(queue.Pop().block_number, 3);
    EXPECT_EQ(queue.Pop().block_number, 9);
    queue.Pop(&error);
    EXPECT_EQ(error, -1);
}

TEST_F(TrajTest, ASmallerQueueThanAskedForIsTheDefaultOne)
{
    // A size of 0 is not an error: the call succeeds and the queue takes its default of 32 blocks,
    // which the 32 feeds below fill exactly.
    EXPECT_EQ(traj().SetupQueue(0), 0);
    for (int i = 1; i <= 32; ++i) Feed(i);
    EXPECT_TRUE(traj().IsQueueFull());
    EXPECT_EQ(traj().GetQueueCount(), 32);
}

TEST_F(TrajTest, MovesInsideTheDeadBandQueueNothing)
{
    // Both parts of the move must lie inside their dead band. The rotary band is the wider one,
    // since 5e-6 of A is ignored while 1e-6 of X is kept. The ignored move does not advance the
    // planned position either: the next move is still measured from 0, which makes it exactly 1e-6
    // long.
    EXPECT_FALSE(control.StraightMove(5e-7, 0, 0, 5e-6, 0, 0, 600, false, &state, -1, 1));
    EXPECT_EQ(traj().GetQueueCount(), 0);
    EXPECT_TRUE(Feed(1e-6)) << "a move of exactly the dead band is kept";
    EXPECT_EQ(traj().GetQueueCount(), 1);
}

// Checks the figures derived for a 3-4-5 move: 5 units long, 600 a minute divided by 60 as 10 a
// second, and 2.5 times that as the blend limit. The line number is taken from the state at the
// time of queuing.
TEST_F(TrajTest, BlocksCarryTheirMoveFiguresAndTheStateTheyWereQueuedWith)
{
    state.line_number = 12;
    Feed(3, 4);
    const TrajBlock b = Block(0);
    EXPECT_EQ(b.type, kSegmentLine);
    EXPECT_DOUBLE_EQ(b.target, 5.0);
    EXPECT_DOUBLE_EQ(b.requested_v, 10.0);
    EXPECT_DOUBLE_EQ(b.blend_velocity_limit, 25.0) << "room for a 250 % override";
    EXPECT_DOUBLE_EQ(b.max_a, 10.0);
    EXPECT_EQ(b.source_line, 12);
    EXPECT_EQ(b.path_mode, TrajBlock::kContinuous);
    double x = 0.0;
    // The current position is the end of the last queued move, although no pass has run yet. Axis
    // numbers run from 0 to 5; for 6 the call fails and sets the output to 0.
    EXPECT_EQ(traj().GetCurrentPosition(0, &x), 0);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(traj().GetCurrentPosition(6, &x), -1);
    EXPECT_EQ(x, 0.0);

    // A rotary-only line uses its rotary length; G9 makes the next move stop at its end.
    state.exact_stop_line = true;
    Feed(3, 4, 90);
    EXPECT_DOUBLE_EQ(Block(1).target, 90.0);
    EXPECT_EQ(Block(1).path_mode, TrajBlock::kExactPath);
}

TEST_F(TrajTest, FeedPerRevolutionAsksTheSpindleForTheFeed)
{
    // This parameter value makes the feed one per revolution, so 0.2 is kept as it is in
    // feed_per_rev. A rapid queued in the same mode carries 0 there and does not depend on the
    // spindle. The cruise velocity follows as 600 rpm x 0.2 / 60 = 2 units a second.
    state.parameters[4005] = 950.0;
    control.StraightMove(1, 0, 0, 0, 0, 0, 0.2, false, &state, -1, 1);
    control.StraightMove(2, 0, 0, 0, 0, 0, 0.2, true, &state, -1, 2);
    EXPECT_DOUBLE_EQ(Block(0).feed_per_rev, 0.2);
    EXPECT_DOUBLE_EQ(Block(1).feed_per_rev, 0.0);
    EXPECT_DOUBLE_EQ(Traj::CruiseVelocity(Block(0), 600.0, 600.0), 2.0) << "600 rpm x 0.2 a revolution";
}

TEST_F(TrajTest, ArcsAreQueuedInTheirPlaneWithTheCentripetalLimit)
{
    const struct {
        int plane;
        std::array<double, 3> normal;
    } cases[] = {{170, {0, 0, 1}}, {180, {0, 1, 0}}, {190, {1, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        // Nothing has run, so the reset puts the planned position back at the origin, where the
        // next half circle must start. Without it the second arc would begin at the end of the
        // first.
        traj().ResetRun();
        // A half circle of radius 1 from the origin.
        const std::array<double, 3> end = c.plane == 190 ? std::array<double, 3>{0, 2, 0}
                                          : c.plane == 180 ? std::array<double, 3>{0, 0, 2}
                                                           : std::array<double, 3>{2, 0, 0};
        const std::array<double, 3> centre{end[0] / 2, end[1] / 2, end[2] / 2};
        ASSERT_TRUE(control.ArcMove(end[0], end[1], end[2], 0, 0, 0, centre[0], centre[1], centre[2], 6000, c.plane,
                                    1, &state, -1, 3));
        const TrajBlock arc = Block(0);
        EXPECT_EQ(arc.type, kSegmentArc);
        EXPECT_NEAR(arc.target, M_PI, 1e-9);
        EXPECT_NEAR(arc.circle.normal.x, c.normal[0], 1e-12);
        EXPECT_NEAR(arc.circle.normal.y, c.normal[1], 1e-12);
        EXPECT_NEAR(arc.circle.normal.z, c.normal[2], 1e-12);
        // The feed asks for 6000 / 60 = 100 units a second, far more than a radius of 1 permits at
        // an acceleration of 10. The limit sqrt(10 x 1), about 3.16, takes its place.
        EXPECT_NEAR(arc.requested_v, std::sqrt(10.0 * 1.0), 1e-9) << "v^2 / r within the plane's acceleration";
    }
}

TEST_F(TrajTest, SyncDwellAndAuxBlocksMakeTheMotionBeforeThemStop)
{
    // The dwell has a velocity limit of 0, and the feed queued before it must be able to come to
    // rest within its own length. Stopping from v at 10 takes v^2 / 20 units, so 10 units allow
    // roughly 14.1, which is less than the blend limit of 25 a feed otherwise has.
    Feed(10);
    control.QueueDwell(0.5, &state, -1);
    Feed(20);
    EXPECT_EQ(Block(1).velocity_limit, 0.0);
    const double beforeDwell = Block(0).velocity_limit;
    EXPECT_EQ(beforeDwell, Traj::MaxVelocityBefore(10.0, 0.0, 10.0, 0.001));
    EXPECT_LT(beforeDwell, Block(2).blend_velocity_limit);
}

TEST_F(TrajTest, OverridesReachTheBlocksThatFollowThem)
{
    // The three blocks differ in what they follow. Block 0 follows the feed override; block 1 was
    // queued with overrides disabled and keeps its scale of 1 even if they are enabled later;
    // block 2 is a rapid and follows the rapid override alone, although it too was queued with the
    // feed override disabled.
    Feed(1);
    state.feed_override_enabled = false;
    Feed(2);
    control.StraightMove(3, 0, 0, 0, 0, 0, 600, true, &state, -1, 2);
    traj().SetFeedOverride(-0.5);
    // The override is stored as given and cut at 0 when it is applied, so reading it back gives
    // -0.5 while the block has 0.
    EXPECT_EQ(traj().GetFeedOverride(), -0.5);
    EXPECT_EQ(Block(0).feed_scale, 0.0) << "a negative fraction applies as 0";
    EXPECT_EQ(Block(1).feed_scale, 1.0) << "the block does not follow overrides";
    traj().SetRapidOverride(0.25);
    EXPECT_EQ(Block(2).feed_scale, 0.25);
    // A fraction that is no number would stall the queued blocks for good: refused.
    for (const double refused : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(traj().SetFeedOverride(refused), -1);
        EXPECT_EQ(traj().SetRapidOverride(refused), -1);
        EXPECT_EQ(traj().ApplyFeedOverride(refused), -1);
        EXPECT_EQ(traj().ApplyRapidOverride(refused), -1);
    }
    EXPECT_EQ(traj().GetFeedOverride(), -0.5);
    EXPECT_EQ(Block(0).feed_scale, 0.0);
    EXPECT_EQ(Block(2).feed_scale, 0.25);
}

TEST_F(TrajTest, AHoldStopsEveryBlockAndRemembersOverridesSetMeanwhile)
{
    Feed(1);
    traj().StartFeedHold();
    // The second start changes nothing: the hold is a flag and not a counter, so the single end
    // below releases it. An override set during the hold is kept aside and reaches the blocks,
    // including the one queued meanwhile, when the hold ends.
    traj().StartFeedHold();
    EXPECT_EQ(Block(0).feed_scale, 0.0);
    traj().SetFeedOverride(0.5);
    EXPECT_EQ(Block(0).feed_scale, 0.0) << "still held";
    Feed(2);
    EXPECT_EQ(Block(1).feed_scale, 0.0) << "a block queued during the hold waits with the others";
    traj().EndFeedHold();
    EXPECT_FALSE(traj().IsHeldFlag());
    EXPECT_EQ(Block(0).feed_scale, 0.5);
    EXPECT_EQ(Block(1).feed_scale, 0.5);
    traj().EndFeedHold();
    EXPECT_EQ(Block(0).feed_scale, 0.5) << "ending no hold changes nothing";
}

TEST_F(TrajTest, AHeldRunComesToRestAndReportsTheHold)
{
    Feed(100);
    // 500 cycles of 1 ms at an acceleration of 10 bring the run to about 5 units a second, still
    // short of its 10. Braking takes as many cycles again, so the 2000 below are ample. IsHolding
    // needs both the hold and standstill, while IsHeldFlag reports the hold at once.
    for (int i = 0; i < 500; ++i) traj().RunPass(0, 0);
    traj().StartFeedHold();
    EXPECT_FALSE(traj().IsHolding()) << "still moving";
    double previous = traj().GetRunVelocity();
    for (int i = 0; i < 2000; ++i) {
        traj().RunPass(0, 0);
        // One cycle may take off at most acceleration x cycle time, 10 x 0.001 = 0.01. The tiny
        // factor leaves room for rounding.
        EXPECT_LE(previous - traj().GetRunVelocity(), 10.0 * 0.001 * (1 + 1e-9));
        previous = traj().GetRunVelocity();
    }
    EXPECT_EQ(traj().GetRunVelocity(), 0.0);
    EXPECT_TRUE(traj().IsHolding());
}

// The dropped move had set the planned position to 10, but the machine stopped short of it. After
// the reset, planning resumes from the executed position, so the next line starts there and is 20
// - reached long. Starting from 10 instead would make the path jump.
TEST_F(TrajTest, AResetDropsTheQueueAndPlansOnFromWhereTheMachineIs)
{
    Feed(10);
    for (int i = 0; i < 200; ++i) traj().RunPass(0, 0);
    const double reached = traj().GetExecutedPosition()[0];
    ASSERT_GT(reached, 0.0);
    traj().ResetRun();
    EXPECT_EQ(traj().GetQueueCount(), 0);
    EXPECT_EQ(traj().IsIdle(), 1);
    Feed(20);
    EXPECT_DOUBLE_EQ(Block(0).target, 20.0 - reached);
    EXPECT_DOUBLE_EQ(Block(0).line.start.tran.x, reached);
}

// The stop works in stages: the queue takes no more moves, the block under way brakes, and the
// queue is emptied at standstill. From about 5 units a second at 10, braking takes about 500
// cycles and 25 / 20 = 1.25 units. The machine has covered about 1.25 by then, so it comes to rest
// near 2.5, inside the first block.
TEST_F(TrajTest, AStopBrakesAtTheBlocksAccelerationAndEmptiesTheQueueWhereTheMachineStopped)
{
    for (const double x : {5.0, 10.0, 15.0}) ASSERT_TRUE(Feed(x));
    for (int i = 0; i < 500; ++i) traj().RunPass(0, 0);
    const double v0 = traj().GetRunVelocity();
    const double x0 = traj().GetExecutedPosition()[0];
    const double a = Block(0).max_a;
    const double aT = a * Block(0).cycle_t;
    ASSERT_GT(v0, 0.0);

    traj().Stop(false);
    EXPECT_TRUE(traj().IsStopped());
    EXPECT_EQ(traj().GetQueueCount(), 3) << "the motion under way brakes first";
    Feed(20);
    EXPECT_EQ(traj().GetQueueCount(), 3) << "nothing more is queued after a stop";
    double previous = v0;
    int cycles = 0;
    // The emptied queue is the sign that the stop is complete; the cycle count merely keeps a stop
    // that never finishes from hanging the test.
    while (traj().GetQueueCount() > 0 && cycles < 100'000) {
        traj().RunPass(0, 0);
        ++cycles;
        const double v = traj().GetRunVelocity();
        EXPECT_LE(v, previous);
        EXPECT_LE(previous - v, aT * (1 + 1e-9));
        previous = v;
    }
    EXPECT_EQ(traj().GetRunVelocity(), 0.0);
    EXPECT_NEAR(cycles, v0 / aT, 2.0);
    const double x = traj().GetExecutedPosition()[0];
    EXPECT_NEAR(x - x0, v0 * v0 / (2.0 * a), 0.01) << "the braking distance";
    EXPECT_LT(x, 5.0);
    // The planned position had run ahead to 15 with the queued moves. The stop pulls it back to
    // the executed one, otherwise the next move would be planned from a point that was not
    // reached.
    double commanded = 0.0;
    traj().GetCurrentPosition(0, &commanded);
    EXPECT_EQ(commanded, x);

    // A stop stays in force after the machine has come to rest. It has to be ended explicitly
    // before moves are accepted again.
    ASSERT_TRUE(traj().EndStop(nullptr));
    EXPECT_FALSE(traj().IsStopped());
    ASSERT_TRUE(Feed(20));
    EXPECT_EQ(traj().GetQueueCount(), 1);
    EXPECT_DOUBLE_EQ(Block(0).line.start.tran.x, x) << "the next move starts where the machine stopped";
}

// Two cases skip the braking stage. An emergency stop drops the velocity from about 3 to 0 in the
// call itself, and an ordinary stop does the same when a hold has already brought the run to rest.
// In both, the executed position stays put and the planned one is set to it.
TEST_F(TrajTest, AnEmergencyStopOrAStopAtRestEmptiesTheQueueAtOnce)
{
    for (const bool emergency : {true, false}) {
        SCOPED_TRACE(emergency);
        // Lifts the stop of the round before, without which the feeds would be refused. In the
        // first round there is none, and the call still answers true.
        ASSERT_TRUE(traj().EndStop(nullptr));
        const double start = traj().GetExecutedPosition()[0];
        ASSERT_TRUE(Feed(start + 10));
        ASSERT_TRUE(Feed(start + 20));
        for (int i = 0; i < 300; ++i) traj().RunPass(0, 0);
        if (!emergency) {
            // Held to rest first.
            traj().StartFeedHold();
            for (int i = 0; i < 1000; ++i) traj().RunPass(0, 0);
            ASSERT_TRUE(traj().IsHolding());
        }
        const double x = traj().GetExecutedPosition()[0];
        ASSERT_GT(x, start);
        traj().Stop(emergency);
        EXPECT_EQ(traj().GetQueueCount(), 0);
        EXPECT_EQ(traj().GetRunVelocity(), 0.0);
        EXPECT_EQ(traj().GetExecutedPosition()[0], x);
        double commanded = 0.0;
        traj().GetCurrentPosition(0, &commanded);
        EXPECT_EQ(commanded, x);
    }
}

// A hold left over from the stopped run would give the next block a feed scale of 0, and it would
// wait for a release that belongs to the old run. The stop therefore clears the hold itself.
TEST_F(TrajTest, AStopEndsTheHoldSoTheNextRunMoves)
{
    ASSERT_TRUE(Feed(10));
    traj().StartFeedHold();
    traj().Stop(false);
    EXPECT_FALSE(traj().IsHeldFlag());
    ASSERT_TRUE(traj().EndStop(nullptr));
    ASSERT_TRUE(Feed(20));
    EXPECT_EQ(Block(0).feed_scale, 1.0);
    for (int i = 0; i < 100; ++i) traj().RunPass(0, 0);
    EXPECT_GT(traj().GetExecutedPosition()[0], 0.0);
}

TEST_F(TrajTest, TheSingleBlockStopHoldsTheRunAtTheNextLine)
{
    state.line_number = 1;
    Feed(1);
    state.line_number = 2;
    Feed(2);
    // Set before the first pass, so the line to stop at is that of the block at the front, 1. The
    // run then answers with the single-block stop and leaves both blocks queued.
    traj().SetSingleBlockStop(true);
    EXPECT_EQ(traj().GetSingleBlockStopLine(), 1);
    int result = Traj::kRunOk;
    for (int i = 0; i < 100000 && result == Traj::kRunOk; ++i) result = traj().RunPass(0, 0);
    EXPECT_EQ(result, Traj::kRunSingleBlockStop);
    EXPECT_EQ(traj().GetQueueCount(), 2) << "stopped before line 1 started";
}

// Two counts are kept, the one in force and the saved one. Passing false changes the count in
// force and leaves the saved one alone, so neither the 1 of single block nor the 30 of a reload
// touches the 20 that the restore brings back.
TEST_F(TrajTest, SingleBlockRunsOneBlockAheadAndGivesTheLookAheadBack)
{
    control.SetLookAhead(20, true);
    control.SaveLookAhead();
    control.SetLookAhead(1, false);
    EXPECT_EQ(control.GetLookAhead(), 1);
    control.SetLookAhead(30, false);
    EXPECT_EQ(control.GetSavedLookAhead(), 20) << "a settings reload keeps the saved count";
    control.RestoreLookAhead();
    EXPECT_EQ(control.GetLookAhead(), 20);
}

// A count is worth 10000 here and sizes add up: 3 counts one way and 1 the other give 30000 and
// then 40000. The scales belong to slot 2 and are taken when the slot is first used, so the 0.9 of
// the second call has no effect.
TEST_F(TrajTest, HandWheelCountsPileUpAndTheSlotScalesApplyOnce)
{
    traj().MpgMoveCounts(-3, 2, 0.5, 0.25);
    EXPECT_EQ(traj().GetAxisPlanner().GetRemaining(), 30000.0);
    EXPECT_EQ(traj().GetAxisPlanner().GetVelocityScale(), 0.5);
    traj().MpgMoveCounts(1, 2, 0.9, 0.9);
    EXPECT_EQ(traj().GetAxisPlanner().GetRemaining(), 40000.0);
    EXPECT_EQ(traj().GetAxisPlanner().GetVelocityScale(), 0.5) << "the same slot is not applied again";
}

// --- Segment setters, the two further builders and the block step ---

pose_line LineOf(pose_cart from, pose_cart to)
{
    // Fills the translation and leaves the rotation at its default. The tests use the same helper
    // for the ABC line, whose three figures are then angles of the rotary axes and whose length is
    // measured the same way.
    pose_pose a, b;
    a.tran = from;
    b.tran = to;
    pose_line line;
    pose_line_init(a, b, &line);
    return line;
}

TEST(TrajSegments, ALineMeasuresItselfInXyzOrInAbcWhenOnlyRotaryAxesMove)
{
    const pose_line none = LineOf({0, 0, 0}, {0, 0, 0});
    const pose_line xyz = LineOf({0, 0, 0}, {3, 4, 0});
    const pose_line abc = LineOf({0, 0, 0}, {0, 0, 90});
    TrajBlock block;
    block.velocity_source = 5;
    block.accel_source = 20;
    block.rotary_velocity_source = 50;
    block.rotary_accel_source = 0;  // takes the acceleration source
    // Set to a stale value on purpose: giving a block a segment must start its progress again at
    // 0.
    block.progress = 7;
    ASSERT_EQ(Traj::SetLineSegment(&block, xyz, none), 0);
    EXPECT_EQ(block.type, kSegmentLine);
    EXPECT_DOUBLE_EQ(block.target, 5.0);
    EXPECT_DOUBLE_EQ(block.max_a, 20.0);
    EXPECT_DOUBLE_EQ(block.requested_v, 5.0);
    EXPECT_EQ(block.progress, 0.0);

    ASSERT_EQ(Traj::SetLineSegment(&block, xyz, abc), 0);
    // While 5 units of path are covered the rotary axes turn 90, so the path's acceleration has to
    // shrink in the ratio 5 / 90 to keep theirs within bounds: 20 x 5 / 90 is about 1.11. The
    // path's own 20 stays the upper bound.
    EXPECT_DOUBLE_EQ(block.max_a, std::min(20.0 * 5.0 / 90.0, 20.0)) << "the rotary axes bound the path's";

    // Rotary only: the ABC length, the rotary acceleration; a rapid asks for the rotary velocity.
    block.rotary_accel_source = 4;
    ASSERT_EQ(Traj::SetLineSegment(&block, none, abc), 0);
    EXPECT_DOUBLE_EQ(block.target, 90.0);
    EXPECT_DOUBLE_EQ(block.max_a, 4.0);
    EXPECT_DOUBLE_EQ(block.requested_v, 5.0);
    ASSERT_EQ(Traj::SetRapidSegment(&block, none, abc), 0);
    EXPECT_EQ(block.type, kSegmentRapid);
    EXPECT_DOUBLE_EQ(block.requested_v, 50.0);

    EXPECT_EQ(Traj::SetLineSegment(nullptr, xyz, abc), -1);
    EXPECT_EQ(Traj::SetRapidSegment(nullptr, xyz, abc), -1);
    EXPECT_EQ(Traj::SetArcSegment(nullptr, pose_circle{}, abc), -1);
    EXPECT_EQ(Traj::SetDwellSegment(nullptr, 1.0), -1);
    EXPECT_EQ(Traj::SetSyncSegment(nullptr), -1);
    EXPECT_EQ(Traj::SetAuxSegment(nullptr, TrajAuxRecord{}), -1);
}

// A quarter turn of radius 10 is about 15.71 long; the rise of 5 is left out of the length. The
// ABC line is kept as a length of its own, 50 for 30 and 40, and does not reduce the arc's
// acceleration as it does a line's. For a dwell the target is a time and for a sync it is 0.
TEST(TrajSegments, AnArcIsAsLongAsItsSweepAndStillBlocksHaveTheirTargets)
{
    pose_pose start, end;
    start.tran = {10, 0, 0};
    end.tran = {0, 10, 5};  // the rise does not count
    pose_circle circle;
    ASSERT_EQ(pose_circle_init(start, end, {0, 0, 0}, {0, 0, 1}, 0, &circle), 0);
    TrajBlock block;
    block.accel_source = 3;
    block.velocity_source = 2;
    ASSERT_EQ(Traj::SetArcSegment(&block, circle, LineOf({0, 0, 0}, {0, 30, 40})), 0);
    EXPECT_EQ(block.type, kSegmentArc);
    EXPECT_NEAR(block.target, 10.0 * M_PI / 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(block.abc_length, 50.0);
    EXPECT_DOUBLE_EQ(block.max_a, 3.0);
    EXPECT_DOUBLE_EQ(block.requested_v, 2.0);

    ASSERT_EQ(Traj::SetDwellSegment(&block, 1.5), 0);
    EXPECT_EQ(block.type, kSegmentDwell);
    EXPECT_EQ(block.target, 1.5);
    ASSERT_EQ(Traj::SetSyncSegment(&block), 0);
    EXPECT_EQ(block.type, kSegmentSync);
    EXPECT_EQ(block.target, 0.0);
    TrajAuxRecord record;
    record.kind = TrajAuxRecord::kFeedOverride;
    record.value = 1;
    ASSERT_EQ(Traj::SetAuxSegment(&block, record), 0);
    EXPECT_EQ(block.type, kSegmentAux);
    EXPECT_EQ(block.aux.kind, TrajAuxRecord::kFeedOverride);
}

TEST_F(TrajTest, AnExactSyncStopsThePathAndAMarkerCountsAsABlock)
{
    // Blending is switched on so that the path modes can differ: the plain sync follows the mode
    // of the state, while the exact sync and the marker stop the path regardless of it.
    state.parameters[4015] = 640;  // G64: a plain synchronisation blends
    ASSERT_EQ(traj().AddSync(&state, 3, 0), 0);
    ASSERT_EQ(traj().AddExactSync(&state, 4, 0), 0);
    ASSERT_EQ(traj().AddMarker(42, &state, 5, 0), 0);
    ASSERT_TRUE(Feed(1.0));
    EXPECT_EQ(Block(0).path_mode, TrajBlock::kContinuous);
    EXPECT_EQ(Block(1).path_mode, TrajBlock::kExactPath);
    EXPECT_EQ(Block(1).type, kSegmentSync);
    const TrajBlock marker = Block(2);
    EXPECT_EQ(marker.type, kSegmentMarker);
    EXPECT_EQ(marker.marker_value, 42);
    EXPECT_EQ(marker.path_mode, TrajBlock::kExactPath);
    EXPECT_EQ(marker.source_line, 5);
    EXPECT_EQ(Block(3).block_number, marker.block_number + 1) << "the marker took a block number";
}

// Makes a straight block along X for tests that step a block outside the queue. The segment goes
// in first, because setting it works out acceleration and velocity from the block's sources; the
// figures asked for then overwrite them. The other order would lose them.
TrajBlock MotionBlock(double length, double a, double v, double cycle)
{
    TrajBlock block;
    Traj::SetLineSegment(&block, LineOf({0, 0, 0}, {length, 0, 0}), LineOf({0, 0, 0}, {0, 0, 0}));
    block.cycle_t = cycle;
    block.max_a = a;
    block.requested_v = v;
    block.velocity_limit = v;
    return block;
}

// Steps a single block through its whole profile. With a velocity of 5 and an acceleration of 100,
// a ramp takes 0.05 s, so 2 units need 2 / 5 + 5 / 100 = 0.45 s, about 450 cycles. The velocity
// may change by 0.1 a cycle at most.
TEST_F(TrajTest, ABlockStepsUpToItsVelocityWithinItsAccelerationAndFinishesAtItsTarget)
{
    constexpr double kCycle = 0.001, kAccel = 100.0, kVelocity = 5.0;
    TrajBlock block = MotionBlock(2.0, kAccel, kVelocity, kCycle);
    double previous = 0.0, travelled = 0.0, fastest = 0.0;
    int cycles = 0;
    for (; block.run_state != kBlockDone && cycles < 100000; ++cycles) {
        ASSERT_EQ(traj().RunBlockCycle(&block, 0, 0), 0);
        // The cycle that finishes the block is left out of the checks, as it sets the progress to
        // the target. Its predecessor's velocity is checked below instead: less than two cycles'
        // worth of braking, so the block did not end at speed.
        if (block.run_state == kBlockDone) break;
        EXPECT_LE(std::fabs(block.current_v - previous), kAccel * kCycle * (1 + 1e-9)) << cycles;
        EXPECT_LE(block.current_v, kVelocity + 1e-12);
        travelled += block.step_d;
        fastest = std::max(fastest, block.current_v);
        previous = block.current_v;
    }
    ASSERT_EQ(block.run_state, kBlockDone);
    EXPECT_EQ(block.progress, 2.0);
    EXPECT_LE(travelled, 2.0);
    EXPECT_NEAR(fastest, kVelocity, 1e-9) << "it cruised";
    EXPECT_LT(previous, 2 * kAccel * kCycle) << "it came down to a stop before its end";
    EXPECT_NEAR(cycles * kCycle, 2.0 / kVelocity + kVelocity / kAccel, 0.01);
    // Done stays done.
    ASSERT_EQ(traj().RunBlockCycle(&block, 0, 0), 0);
    EXPECT_EQ(block.current_v, 0.0);

    // A feed per revolution follows the spindle: 600 RPM at 0.1 a turn is 1 unit a second.
    TrajBlock turning = MotionBlock(10.0, kAccel, kVelocity, kCycle);
    turning.feed_per_rev = 0.1;
    // The spindle's 1 unit a second takes the place of the block's 5. A thousand cycles of 1 ms
    // cover about 1 of the 10 units, so the block is still cruising, far from its braking phase.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(traj().RunBlockCycle(&turning, 600, 0), 0);
    EXPECT_NEAR(turning.current_v, 1.0, 1e-9);
    EXPECT_EQ(turning.run_state, kBlockCruising);

    // Without an acceleration, a velocity or a cycle time a block could not make headway. Such a
    // block is an error and stays where it is, so a caller that loops until done must look at the
    // result too.
    const TrajBlock refusedBlocks[] = {MotionBlock(1, 0, 1, kCycle), MotionBlock(1, 1, 0, kCycle), MotionBlock(1, 1, 1, 0)};
    for (TrajBlock refused : refusedBlocks) {
        EXPECT_EQ(traj().RunBlockCycle(&refused, 0, 0), -1);
        EXPECT_EQ(refused.progress, 0.0);
    }
    EXPECT_EQ(traj().RunBlockCycle(nullptr, 0, 0), -1);
}

TEST_F(TrajTest, StillBlocksStepThroughTheirTimeTheirTwoStepsOrTheirRecord)
{
    TrajBlock dwell;
    Traj::SetDwellSegment(&dwell, 0.0025);
    dwell.cycle_t = 0.001;
    int cycles = 0;
    while (dwell.run_state != kBlockDone && cycles < 10) {
        ASSERT_EQ(traj().RunBlockCycle(&dwell, 0, 0), 0);
        ++cycles;
    }
    // A time that is no whole number of cycles is rounded up: 2.5 ms at 1 ms a cycle takes three.
    EXPECT_EQ(cycles, 3);

    TrajBlock marker;
    marker.type = kSegmentMarker;
    ASSERT_EQ(traj().RunBlockCycle(&marker, 0, 0), 0);
    EXPECT_NE(marker.run_state, kBlockDone);
    ASSERT_EQ(traj().RunBlockCycle(&marker, 0, 0), 0);
    EXPECT_EQ(marker.run_state, kBlockDone);

    std::vector<int> handled;
    traj().SetAuxHandler([&](const TrajAuxRecord& record) { handled.push_back(record.kind); });
    for (const int kind : {TrajAuxRecord::kFeedHold, TrajAuxRecord::kSpindleOverride}) {
        TrajBlock aux;
        TrajAuxRecord record;
        record.kind = kind;
        Traj::SetAuxSegment(&aux, record);
        ASSERT_EQ(traj().RunBlockCycle(&aux, 0, 0), 0);
        EXPECT_EQ(aux.run_state, kBlockDone);
    }
    // Both records finish their block in one cycle, but the feed hold does not reach the handler;
    // a handler cannot count on seeing each kind of record.
    EXPECT_EQ(handled, std::vector<int>{TrajAuxRecord::kSpindleOverride});
}

// Runs the same block twice in step, once from the queue and once as a copy taken before the first
// pass. The velocities are compared exactly, so the pass and the block step have to use the same
// arithmetic. Once the queue is empty it has no block left to compare with, and the copy's
// velocity must then be 0.
TEST_F(TrajTest, TheRunPassStepsAQueueOfOneBlockAsTheBlockStepsOnItsOwn)
{
    ASSERT_TRUE(Feed(2.0));
    TrajBlock alone = Block(0);
    int cycles = 0;
    while (traj().GetQueueCount() > 0 && cycles < 100000) {
        ASSERT_EQ(traj().RunPass(0, 0), Traj::kRunOk);
        ASSERT_EQ(traj().RunBlockCycle(&alone, 0, 0), 0);
        ++cycles;
        ASSERT_EQ(alone.current_v, traj().GetQueueCount() > 0 ? traj().GetRunVelocity() : 0.0) << "cycle " << cycles;
    }
    EXPECT_EQ(alone.run_state, kBlockDone);
    EXPECT_EQ(alone.progress, 2.0);
    EXPECT_EQ(traj().GetExecutedPosition()[0], 2.0);
}

// The run pass's checks, none made unless asked for: a corner sharper than the blend angle
// limit stops the path, a path tolerance bounds where a block counts as on its path, and past
// the block-number limit the pass fails.
TEST_F(TrajTest, TheRunPassChecksCornersPathAndBlockNumbersOnlyWhenAsked)
{
    EXPECT_EQ(traj().GetRunPassOptions().corner, false);
    EXPECT_EQ(traj().GetRunPassOptions().path, false);
    EXPECT_EQ(traj().GetRunPassOptions().block_limit, false);
    // The velocity with which the run leaves the first of two feeds meeting at a 10 degree
    // corner: a path that stops there leaves it at the last braking cycle's.
    auto cornerVelocity = [&](const Traj::RunPassOptions& options) {
        traj().ResetRun();
        EXPECT_EQ(traj().SetRunPassOptions(options), 0);
        const std::array<double, 6> at = traj().GetExecutedPosition();
        EXPECT_TRUE(Feed(at[0] + 1.0, at[1]));
        EXPECT_TRUE(Feed(at[0] + 2.0, at[1] + std::tan(10.0 * M_PI / 180.0)));
        for (int i = 0; i < 100000 && traj().GetQueueCount() == 2; ++i) EXPECT_EQ(traj().RunPass(0, 0), Traj::kRunOk);
        return traj().GetRunVelocity();
    };
    Traj::RunPassOptions options;
    const double blending = cornerVelocity(options);
    options.corner = true;
    options.blend_angle_limit = 5.0;
    EXPECT_LT(cornerVelocity(options), blending / 10.0) << "10 degrees is sharper than the limit";
    options.blend_angle_limit = 15.0;
    // With a limit of 15 the 10 degree corner is permitted, and the velocity equals the unchecked
    // one exactly: the check must not alter a path it lets through.
    EXPECT_EQ(cornerVelocity(options), blending);
    options.path = true;
    EXPECT_EQ(cornerVelocity(options), blending) << "a line ends on its path";

    // A block half way along is off its path by half its length.
    traj().ResetRun();
    ASSERT_TRUE(Feed(traj().GetExecutedPosition()[0] + 4.0, traj().GetExecutedPosition()[1]));
    TrajBlock half = Block(0);
    // Half of the 4 units leaves 2 to go, so a tolerance of 1.9 finds the block off its path and
    // one of 2.1 does not. The tolerance is read from the options at the time of asking.
    ASSERT_EQ(Traj::SetBlockFraction(&half, 0.5), 0);
    options.path_tolerance = 1.9;
    ASSERT_EQ(traj().SetRunPassOptions(options), 0);
    EXPECT_TRUE(traj().IsOffPath(half));
    options.path_tolerance = 2.1;
    ASSERT_EQ(traj().SetRunPassOptions(options), 0);
    EXPECT_FALSE(traj().IsOffPath(half));
    // One bad figure makes the call refuse the options as a whole, and the ones set before, with a
    // tolerance of 2.1, stay in force.
    for (const double refused : {-1.0, std::nan("")}) {
        Traj::RunPassOptions bad = options;
        bad.path_tolerance = refused;
        EXPECT_EQ(traj().SetRunPassOptions(bad), -1);
        bad = options;
        bad.blend_angle_limit = refused;
        EXPECT_EQ(traj().SetRunPassOptions(bad), -1);
    }
    EXPECT_EQ(traj().GetRunPassOptions().path_tolerance, 2.1);

    // Block numbers past the limit.
    for (const bool limited : {false, true}) {
        traj().ResetRun();
        options = {};
        options.block_limit = limited;
        ASSERT_EQ(traj().SetRunPassOptions(options), 0);
        // Starts the numbering one past the limit, which spares the test queuing that many blocks.
        // Unchecked, the block runs and leaves the queue; checked, the pass answers with a bad
        // block and the block stays queued.
        ASSERT_EQ(traj().SetNextBlockNumber(Traj::kRunPassBlockLimit + 1), 0);
        ASSERT_TRUE(Feed(traj().GetExecutedPosition()[0] + 1.0));
        ASSERT_EQ(Block(0).block_number, Traj::kRunPassBlockLimit + 1);
        int result = Traj::kRunOk;
        for (int i = 0; i < 100000 && result == Traj::kRunOk && traj().GetQueueCount() > 0; ++i)
            result = traj().RunPass(0, 0);
        EXPECT_EQ(result, limited ? Traj::kRunBadBlock : Traj::kRunOk) << limited;
        EXPECT_EQ(traj().GetQueueCount(), limited ? 1 : 0) << limited;
    }
}

TEST_F(TrajTest, ASpindleSynchronisedMoveFollowsItsOwnSpindleAndNoOverride)
{
    constexpr int kSpindleSyncKind = 4;
    constexpr double kFeedPerRev = 0.1;
    state.parameters[4005] = 950.0;  // feed per revolution
    control.StraightMove(100, 0, 0, 0, 0, 0, kFeedPerRev, false, &state, -1, kSpindleSyncKind);
    traj().SetFeedOverride(0.5);
    // 600 turns a minute of the synchronised spindle at 0.1 a turn: 1 unit a second, whatever
    // the other spindle and the override.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(traj().RunPass(300, 600), Traj::kRunOk);
    EXPECT_NEAR(traj().GetRunVelocity(), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(Traj::CruiseVelocity(Block(0), 300, 600), 1.0);
}

TEST_F(TrajTest, AStillBlockWithoutACycleTimeIsOverAtOnce)
{
    for (const auto type : {kSegmentDwell, kSegmentSync}) {
        TrajBlock block;
        Traj::SetDwellSegment(&block, 2.0);
        // The type is overwritten after the dwell is set, so the sync case also has a target of 2.
        // The block's cycle time is left at its default of 0; counting up by that would not reach
        // the target, which is why such a block finishes in its first cycle.
        block.type = type;
        ASSERT_EQ(traj().RunBlockCycle(&block, 0, 0), 0);
        EXPECT_EQ(block.run_state, kBlockDone) << "no time passes, so none is counted";
    }
}

// Shows that a block that finishes leaves the rest of its pass to the next one. After two passes
// the marker is gone and the line has already moved, so a marker costs one whole cycle of motion
// and not two.
TEST_F(TrajTest, AMarkerInTheQueueTakesTwoPassesAndTheMotionAfterItRuns)
{
    ASSERT_EQ(traj().AddMarker(7, &state, 1, 0), 0);
    ASSERT_TRUE(Feed(1.0));
    ASSERT_EQ(traj().RunPass(0, 0), Traj::kRunOk);
    EXPECT_EQ(traj().GetQueueCount(), 2) << "the marker's first step";
    ASSERT_EQ(traj().RunPass(0, 0), Traj::kRunOk);
    EXPECT_EQ(traj().GetQueueCount(), 1);
    EXPECT_GT(traj().GetExecutedPosition()[0], 0.0) << "the line started in the same pass";
}

// The end point comes from the segment and not from the progress. For the arc the extra full turn
// lengthens the sweep but ends at the same point, and the rise and the ABC figures arrive with it.
// Arc figures are compared within a tolerance because they pass through the sweep's angle.
TEST(TrajSegments, ABlocksEndPointIsItsLinesEndOrItsWholeSweep)
{
    TrajBlock block;
    std::array<double, 6> end{};
    ASSERT_EQ(Traj::SetLineSegment(&block, LineOf({1, 1, 1}, {3, 4, 0}), LineOf({0, 0, 0}, {0, 0, 90})), 0);
    block.progress = 1.0;  // wherever the block stands
    Traj::BlockEndPoint(block, &end);
    EXPECT_EQ(end, (std::array<double, 6>{3, 4, 0, 0, 0, 90}));

    pose_pose start, finish;
    start.tran = {10, 0, 0};
    finish.tran = {0, 10, 5};
    pose_circle circle;
    ASSERT_EQ(pose_circle_init(start, finish, {0, 0, 0}, {0, 0, 1}, 1, &circle), 0);  // one more turn
    ASSERT_EQ(Traj::SetArcSegment(&block, circle, LineOf({0, 0, 0}, {0, 30, 40})), 0);
    Traj::BlockEndPoint(block, &end);
    const std::array<double, 6> arcEnd = {0, 10, 5, 0, 30, 40};
    for (std::size_t i = 0; i < end.size(); ++i) EXPECT_NEAR(end[i], arcEnd[i], 1e-9) << i;

    ASSERT_EQ(Traj::SetSyncSegment(&block), 0);
    TrajBlock still;
    Traj::BlockEndPoint(still, &end);
    EXPECT_EQ(end, (std::array<double, 6>{}));
}

// The fraction after one more cycle, and a block put at a fraction of its target with the
// velocity and state that the change implies.
TEST(TrajSegments, ABlockReportsAndTakesTheFractionOfItsTarget)
{
    EXPECT_EQ(Traj::FractionAfterStep(nullptr), -1.0);
    TrajBlock block = MotionBlock(10.0, 100.0, 5.0, 0.5);
    block.progress = 1.0;
    block.current_v = 2.0;
    // Progress plus velocity x cycle time, over the target: (1 + 2 x 0.5) / 10 = 0.2. From 9.5 the
    // same step would reach 10.5, and the fraction stops at 1.
    EXPECT_DOUBLE_EQ(Traj::FractionAfterStep(&block), 0.2);
    block.progress = 9.5;
    EXPECT_EQ(Traj::FractionAfterStep(&block), 1.0) << "the next cycle finishes it";
    TrajBlock empty;
    EXPECT_EQ(Traj::FractionAfterStep(&empty), 1.0) << "no length";

    block.progress = 2.0;
    block.current_v = 0.0;
    // The rows build on one another, so their order matters. With a cycle of 0.5 a step of 1 means
    // a velocity of 2. The state comes from comparing it with the velocity before: 0 to 2
    // accelerates, 2 to 2 cruises, 2 to 1 decelerates. A fraction above 1 stops at the target and
    // ends the block with no velocity.
    const struct {
        double f;
        double progress, step, v;
        int state;
    } steps[] = {
        {0.3, 3.0, 1.0, 2.0, kBlockAccelerating},
        {0.4, 4.0, 1.0, 2.0, kBlockCruising},
        {0.45, 4.5, 0.5, 1.0, kBlockDecelerating},
        {1.2, 10.0, 5.5, 0.0, kBlockDone},
    };
    for (const auto& step : steps) {
        ASSERT_EQ(Traj::SetBlockFraction(&block, step.f), 0) << step.f;
        EXPECT_DOUBLE_EQ(block.progress, step.progress) << step.f;
        EXPECT_DOUBLE_EQ(block.step_d, step.step) << step.f;
        EXPECT_DOUBLE_EQ(block.current_v, step.v) << step.f;
        EXPECT_EQ(block.run_state, step.state) << step.f;
    }
    const TrajBlock before = block;
    for (const double refused : {std::nan(""), -0.1, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Traj::SetBlockFraction(&block, refused), -1) << refused;
        EXPECT_EQ(block.progress, before.progress) << refused;
    }
    EXPECT_EQ(Traj::SetBlockFraction(nullptr, 0.5), -1);
}

// Runs one check over the setters that take a number, with the field each of them writes given as
// a member pointer. The ranges differ: cycle time and acceleration source must be above 0, the
// other sources may be 0, and the velocity limit, the feed per revolution and the blend figures
// take negative values too.
TEST(TrajBlockSetters, AcceptTheirRangeAndRefuseTheRestLeavingTheBlockAsItWas)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    using Setter = int (*)(TrajBlock*, double);
    const struct {
        const char* name;
        Setter set;
        double TrajBlock::*member;
        std::vector<double> accepted, refused;
    } cases[] = {
        {"cycle time", Traj::SetBlockCycleTime, &TrajBlock::cycle_t, {0.001}, {0.0, -1.0}},
        {"velocity source", Traj::SetBlockVelocitySource, &TrajBlock::velocity_source, {0.0, 5.0}, {-1.0}},
        {"acceleration source", Traj::SetBlockAccelSource, &TrajBlock::accel_source, {10.0}, {0.0, -1.0}},
        {"rotary velocity source", Traj::SetBlockRotaryVelocitySource, &TrajBlock::rotary_velocity_source,
         {0.0, 5.0}, {-1.0}},
        {"rotary acceleration source", Traj::SetBlockRotaryAccelSource, &TrajBlock::rotary_accel_source,
         {0.0, 5.0}, {-1.0}},
        {"velocity limit", Traj::SetBlockVelocityLimit, &TrajBlock::velocity_limit, {-3.0, 0.0, 25.0}, {}},
        {"requested feed", Traj::SetBlockRequestedFeed, &TrajBlock::requested_feed, {0.0, 10.0}, {-10.0}},
        {"blend velocity limit", Traj::SetBlockBlendVelocityLimit, &TrajBlock::blend_velocity_limit, {0.0, 25.0},
         {-1.0}},
        {"feed per revolution", Traj::SetBlockFeedPerRev, &TrajBlock::feed_per_rev, {-1.0, 0.2}, {}},
        {"feed scale", Traj::SetBlockFeedScale, &TrajBlock::feed_scale, {0.0, 2.5}, {-0.5}},
        {"blend velocity", Traj::SetBlockBlendVelocity, &TrajBlock::blend_v, {-2.0, 2.0}, {}},
        {"blend acceleration", Traj::SetBlockBlendAccel, &TrajBlock::blend_a, {-2.0, 2.0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrajBlock block;
        for (const double value : c.accepted) {
            EXPECT_EQ(c.set(&block, value), 0) << value;
            EXPECT_EQ(block.*c.member, value);
        }
        // The last accepted value is what a refused call has to leave behind. NaN and the two
        // infinities are added to the refused list for each setter, so a new row needs to name
        // just the finite values outside its range.
        const double kept = block.*c.member;
        std::vector<double> refused = c.refused;
        refused.insert(refused.end(), {kNaN, kInf, -kInf});
        for (const double value : refused) {
            EXPECT_EQ(c.set(&block, value), -1) << value;
            EXPECT_EQ(block.*c.member, kept) << value;
        }
        EXPECT_EQ(c.set(nullptr, 1.0), -1);
    }

    TrajBlock block;
    EXPECT_EQ(Traj::SetBlockPathMode(&block, TrajBlock::kExactPath), 0);
    for (const int refused : {0, 3, -1}) EXPECT_EQ(Traj::SetBlockPathMode(&block, refused), -1) << refused;
    EXPECT_EQ(block.path_mode, TrajBlock::kExactPath);
    EXPECT_EQ(Traj::SetBlockNumber(&block, -4), 0);
    EXPECT_EQ(Traj::SetBlockMoveText(&block, 12), 0);
    EXPECT_EQ(Traj::SetBlockMarkerValue(&block, 42), 0);
    EXPECT_EQ(Traj::SetBlockProbing(&block, true), 0);
    EXPECT_EQ(Traj::SetBlockSpindleSync(&block, true), 0);
    EXPECT_EQ(block.block_number, -4);
    EXPECT_EQ(block.move_tag, 12);
    EXPECT_EQ(block.marker_value, 42);
    EXPECT_TRUE(block.probing && block.spindle_sync);
    EXPECT_EQ(Traj::SetBlockPathMode(nullptr, TrajBlock::kContinuous), -1);
    EXPECT_EQ(Traj::SetBlockNumber(nullptr, 1), -1);
    EXPECT_EQ(Traj::SetBlockMoveText(nullptr, 1), -1);
    EXPECT_EQ(Traj::SetBlockMarkerValue(nullptr, 1), -1);
    EXPECT_EQ(Traj::SetBlockProbing(nullptr, true), -1);
    EXPECT_EQ(Traj::SetBlockSpindleSync(nullptr, true), -1);
}

// Uses a planner without the control in front of it, so nothing has set its velocities and
// accelerations. Adding a line still succeeds in that state; the missing figures come to light
// when the pass tries to step the block.
TEST(TrajBlockSetters, ARunStateFigureABlockRefusesLeavesTheBlocksDefault)
{
    MachineState state;
    Traj traj(0.001, &state);
    traj.InitQueue();
    // No cycle time, path velocity or acceleration set: the block keeps its zeros, and the
    // requested feed its 0 of the run state.
    ASSERT_EQ(traj.AddLine({1, 0, 0, 0, 0, 0}, &state, 1, 1), 0);
    TrajBlock block = traj.CopyQueue().back();
    EXPECT_EQ(block.cycle_t, 0.0);
    EXPECT_EQ(block.accel_source, 0.0);
    EXPECT_EQ(block.requested_feed, 0.0);
    EXPECT_EQ(traj.RunPass(0, 0), Traj::kRunBadBlock) << "a block that cannot step is refused, not run";

    // A negative stored override is refused: the block takes the applied feed scale.
    traj.ResetRun();
    traj.SetFeedOverride(-0.5);
    ASSERT_EQ(traj.AddLine({2, 0, 0, 0, 0, 0}, &state, 2, 1), 0);
    EXPECT_EQ(traj.CopyQueue().back().feed_scale, 1.0);
    traj.SetFeedOverride(0.75);
    ASSERT_EQ(traj.AddLine({3, 0, 0, 0, 0, 0}, &state, 3, 1), 0);
    EXPECT_EQ(traj.CopyQueue().back().feed_scale, 0.75);

    // A probing line stops at its end and takes the probing flag with it.
    traj.SetPathMode(TrajBlock::kContinuous);
    // The flag covers one line: the first line added takes it and the second is back to continuous
    // motion. The lines from the override checks are still queued, which is why the probing line
    // is looked up from the end of the copy.
    traj.SetProbing(true);
    ASSERT_EQ(traj.AddLine({4, 0, 0, 0, 0, 0}, &state, 4, 1), 0);
    ASSERT_EQ(traj.AddLine({5, 0, 0, 0, 0, 0}, &state, 5, 1), 0);
    const std::vector<TrajBlock> queued = traj.CopyQueue();
    const TrajBlock& probe = queued[queued.size() - 2];
    EXPECT_TRUE(probe.probing);
    EXPECT_EQ(probe.path_mode, TrajBlock::kExactPath);
    EXPECT_FALSE(queued.back().probing);
    EXPECT_EQ(queued.back().path_mode, TrajBlock::kContinuous);
}

// Signs of the limits and of the velocity scale are dropped, so -0.5 of 100 gives 50. In distance
// mode a remainder of 5e-8 counts as arrived, which keeps the axis from creeping after a rounding
// error.
TEST(AxisPlanner, LimitsAreSizesAndStartWithZeroChangesNothing)
{
    AxisPlanner axis(0.001, -100.0, -20.0, 3);
    EXPECT_EQ(axis.GetMaxVelocity(), 100.0);
    EXPECT_EQ(axis.GetMaxAccel(), 20.0);
    axis.SetVelocityScale(-0.5);
    EXPECT_EQ(axis.GetEffectiveMaxVelocity(), 50.0);
    axis.Start(0);
    EXPECT_TRUE(axis.IsDoneFlag());
    EXPECT_FALSE(axis.IsRunning());
    axis.SetMode(AxisPlanner::kDistanceMode);
    axis.AddRemaining(5e-8);
    EXPECT_EQ(axis.Update(), 0.0) << "within the tolerance";
    double next = -1.0;
    axis.NextVelocity(&next);
    EXPECT_GE(next, 0.0);
}

// At an acceleration of 10, reaching 2 takes 0.2 units and braking as many, so the axis cruises
// for the middle 0.6 and needs about 700 steps. The sign of the distance gives the direction, and
// the checks on size hold for both. The goal must not be passed even for a single step.
TEST(AxisPlanner, DistanceMovesEitherWayArriveWithoutOvershootOrExcessAcceleration)
{
    for (const double distance : {1.0, -1.0}) {
        SCOPED_TRACE(distance);
        AxisPlanner axis(0.001, 2.0, 10.0, 0);
        axis.SetMode(AxisPlanner::kDistanceMode);
        axis.AddRemaining(distance);
        axis.Start(1);
        double previous = 0.0;
        int steps = 0;
        while (!axis.IsDone() && steps < 100000) {
            const double v = axis.Step();
            ASSERT_LE(std::fabs(v - previous), 10.0 * 0.001 * (1 + 1e-9)) << "step " << steps;
            ASSERT_LE(std::fabs(axis.GetPosition()), 1.0 + 1e-12) << "step " << steps << " passed the goal";
            previous = v;
            ++steps;
        }
        EXPECT_NEAR(axis.GetPosition(), distance, 1e-7);
        EXPECT_LT(steps, 100000);
    }
}

}  // namespace
