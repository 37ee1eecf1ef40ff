// The planner against physics: programs go through the trajectory control's builders as a run
// loop feeds them (never more than the look-ahead queued), the run pass executes them cycle by
// cycle, and the velocity profile it produces is integrated and checked.
#include "core/exec/TrajectoryControl.h"
#include "core/machine/MachineState.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

// Sends lists of target points through StraightMove into the planner and steps it with one RunPass
// per cycle. After each pass the velocity is held against three bounds: the front block's limit,
// the change one cycle allows, and the distance left to brake in. The velocities are also summed
// into a distance that must match PathLength, so a profile that keeps the bounds but loses or
// repeats motion fails as well. The programs are measured from the origin, where the fresh state
// starts.
constexpr double kCycle = 0.001;   // seconds
constexpr double kAccel = 10.0;    // the default axis acceleration, units/s^2
constexpr double kDeadBand = 1e-6;
constexpr int kLookAhead = 20;
constexpr double kRounding = 1e-9;  // relative slack for floating-point rounding only

using Point = std::array<double, 6>;

struct Program {
    const char* name;
    double feed;  // units per minute
    std::vector<Point> points;
    bool limit_xy = false;  // X and Y limited to 5 units/s

    friend std::ostream& operator<<(std::ostream& out, const Program& p) { return out << p.name; }
};

Point XY(double x, double y) { return {x, y, 0, 0, 0, 0}; }

Program Square()
{
    return {"square with sharp corners", 600.0, {XY(1, 0), XY(1, 1), XY(0, 1), XY(0, 0)}};
}

// The centre is (-5, 0), so angle 0 is the origin and the last point closes the circle. Each chord
// is 10 * sin(pi / 200), about 0.157 long.
Program Circle()
{
    Program p{"circle of many short segments", 600.0, {}};
    constexpr int kSegments = 200;
    for (int i = 1; i <= kSegments; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kSegments;
        p.points.push_back(XY(5.0 * std::cos(angle) - 5.0, 5.0 * std::sin(angle)));
    }
    return p;
}

// Each move runs at 45 degrees, so a feed of 10 units/s would ask about 7.07 of X and of Y, more
// than their limit of 5.
Program ZigZag()
{
    Program p{"zig-zag at the feed limit", 600.0, {}, true};
    for (int i = 1; i <= 40; ++i) p.points.push_back(XY(0.5 * i, i % 2 ? 0.5 : 0.0));
    return p;
}

// With a stop at the turn, ten units at 10 units/s^2 allow a peak of sqrt(10 * 10) = 10 units/s,
// half the 20 the feed asks for.
Program Reversal()
{
    return {"long line followed by a reversal", 1200.0, {XY(10, 0), XY(0, 0)}};
}

// Twenty queued segments hold only 0.02 units of path, so the room to brake bounds the velocity
// near sqrt(2 * 10 * 0.02) = 0.63 units/s, far below the feed of 10.
Program ShortSegments()
{
    Program p{"short segments in one line", 600.0, {}};
    for (int i = 1; i <= 2000; ++i) p.points.push_back(XY(0.001 * i, 0));
    return p;
}

// Measures from the origin over the first three axes; the other three stay zero in these programs.
double PathLength(const Program& p)
{
    double length = 0.0;
    Point from{};
    for (const Point& to : p.points) {
        length += std::hypot(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
        from = to;
    }
    return length;
}

class PlannerPhysics : public ::testing::TestWithParam<Program> {};

TEST_P(PlannerPhysics, ProfileKeepsLimitsStopsInTimeAndCoversThePath)
{
    const Program& program = GetParam();
    MachineState state;
    TrajectoryControl control(nullptr, &state, kCycle);
    if (program.limit_xy)
        for (int axis : {0, 1}) control.SetAxisLimit(axis, {true, 5.0, kAccel});
    Traj& traj = *control.GetTraj();

    std::size_t fed = 0;
    double previous_v = 0.0;
    double travelled = 0.0;
    int cycles = 0;
    const int cycleLimit = 2'000'000;
    while ((fed < program.points.size() || traj.GetQueueCount() > 0) && cycles < cycleLimit) {
        // Topping up before each pass keeps a block at the front for as long as points remain.
        while (fed < program.points.size() && traj.GetQueueCount() < kLookAhead) {
            const Point& p = program.points[fed++];
            control.StraightMove(p[0], p[1], p[2], p[3], p[4], p[5], program.feed, false, &state, int(fed), 1);
        }
        // The limit is read before the pass, because the pass may finish this block and leave
        // another one at the front.
        double limit = 0.0;
        {
            const qlMutexLocker lock(&traj.Mutex());
            const TrajBlock* front = traj.GetCurrentBlock();
            ASSERT_NE(front, nullptr);
            limit = front->velocity_limit;
        }
        ASSERT_EQ(traj.RunPass(0, 0), Traj::kRunOk);
        ++cycles;
        const double v = traj.GetRunVelocity();
        travelled += v * kCycle;
        ASSERT_LE(v, limit * (1 + kRounding)) << "cycle " << cycles << ": the block's velocity limit";
        ASSERT_LE(std::fabs(v - previous_v), kAccel * kCycle * (1 + kRounding))
            << "cycle " << cycles << ": acceleration " << (v - previous_v) / kCycle;
        // The absolute slack matters at the end of the path, where the remaining distance nears
        // zero and a relative slack vanishes.
        ASSERT_LE(Traj::BrakingDistance(v, kAccel, kCycle), traj.GetRemainingDistance() * (1 + kRounding) + kRounding)
            << "cycle " << cycles << ": the chain could not stop at the end of the queue";
        previous_v = v;
    }
    ASSERT_LT(cycles, cycleLimit);
    // One more cycle comes to rest.
    traj.RunPass(0, 0);
    EXPECT_EQ(traj.GetRunVelocity(), 0.0);
    // The final drop to zero must also fit into one cycle's change, 10 * 0.001 = 0.01 units/s.
    EXPECT_LE(previous_v, kAccel * kCycle * (1 + kRounding));
    EXPECT_NEAR(travelled, PathLength(program), kDeadBand);
    const Point end = traj.GetExecutedPosition();
    for (int axis = 0; axis < 6; ++axis) EXPECT_NEAR(end[axis], program.points.back()[axis], kDeadBand);
}

INSTANTIATE_TEST_SUITE_P(Programs, PlannerPhysics,
                         ::testing::Values(Square(), Circle(), ZigZag(), Reversal(), ShortSegments()));

}  // namespace
