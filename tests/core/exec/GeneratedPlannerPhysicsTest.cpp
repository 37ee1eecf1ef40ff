// The planner against physics on generated programs and on the moves that showed its faults:
// runs of lines, rapids and arcs in the three planes, of lengths from a tenth of a micron to
// tens of units, feeds from a crawl to rapids, rotary turns beside short travels, axis limits,
// overrides turned and feed holds during the run and exact-path stops, fed as a run loop feeds
// them. Every cycle of the run pass is checked from the positions the machine is sent, not from
// the planner's own figures: each limited axis keeps within its velocity (at a junction, within
// one cycle of its acceleration above it), the tool stays on the block it runs, the path
// velocity keeps within the block's limit and changes within a block no faster than its
// acceleration, and the run ends at rest on the last target.
#include "core/exec/TrajectoryControl.h"
#include "core/machine/MachineState.h"
#include "tests/core/interp/SeededDraws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace planner_runs {

constexpr double kCycle = 0.001;  // seconds
constexpr double kDeadBand = 1e-6;
constexpr double kRounding = 1e-9;
constexpr double kAxisSlack = 1e-6;  // relative: an axis velocity from two rounded positions
constexpr long kMostCycles = 5'000'000;
constexpr double kOnPath = 1e-7;  // units: a run position lies this near its block's geometry
constexpr int kPlaneXY = 170, kPlaneXZ = 180, kPlaneYZ = 190;
constexpr double kExactPathCode = 610.0;  // G61, ten times
constexpr int kPathControlParameter = 4015;
constexpr double kLongestMoveSeconds = 3;  // at the feed asked: the runs stay short

using Point = std::array<double, 6>;

struct Move {
    enum Kind { kLine, kRapid, kArc } kind = kLine;
    Point to{};
    std::array<double, 3> centre{};
    int plane = kPlaneXY;
    int turns = 1;
    double feed = 600;  // units per minute
    double length = 0;  // the path's own length in XYZ (the arc's, the helix's)
};

struct Program {
    std::string name;
    std::vector<Move> moves;
    std::array<AxisLimit, 6> limits{};
    bool exactPath = false;
    int lookAhead = 20;
    // Feed and rapid overrides (fractions) turned to at a cycle, the first before the run; a
    // feed hold held from that cycle for `hold` cycles.
    struct Override {
        long cycle;
        double feed, rapid;
        long hold = 0;
    };
    std::vector<Override> overrides;

    std::string Describe() const
    {
        std::ostringstream out;
        out << name << (exactPath ? " G61" : " G64") << " look-ahead " << lookAhead << "\n";
        for (const auto& o : overrides)
            out << " from cycle " << o.cycle << " feed " << o.feed << " rapid " << o.rapid << " hold " << o.hold << "\n";
        for (int axis = 0; axis < 6; ++axis)
            if (limits[axis].limited) out << " axis " << axis << " v " << limits[axis].max_v << " a " << limits[axis].max_a << "\n";
        for (const Move& m : moves) {
            out << (m.kind == Move::kArc ? (m.turns > 0 ? "G3" : "G2") : m.kind == Move::kRapid ? "G0" : "G1");
            for (double v : m.to) out << " " << v;
            if (m.kind == Move::kArc) out << " centre " << m.centre[0] << " " << m.centre[1] << " " << m.centre[2] << " plane " << m.plane;
            out << " F" << m.feed << "\n";
        }
        return out.str();
    }
};

class ProgramGenerator : SeededDraws {
public:
    explicit ProgramGenerator(unsigned seed) : SeededDraws(seed) { program.name = "seed " + std::to_string(seed); }

    Program Make()
    {
        program.exactPath = Likely(0.2);
        program.lookAhead = Likely(0.2) ? Pick(1, 4) : 20;
        for (long cycle = 0; Likely(0.5); cycle += Pick(1, 20000))
            program.overrides.push_back({cycle, Override(), Override(), Likely(0.3) ? Pick(1, 3000) : 0});
        for (int axis = 0; axis < 6; ++axis)
            if (Likely(0.4)) program.limits[axis] = {true, LogUniform(axis < 3 ? 0.5 : 2, 50), LogUniform(1, 200)};
        const int count = Pick(1, 40);
        for (int i = 0; i < count; ++i) {
            const double r = Uniform(0, 1);
            if (r < 0.25) Arc();
            else Line(r < 0.35);
        }
        return program;
    }

private:
    // True with probability p.
    bool Likely(double p) { return Uniform(0, 1) < p; }
    double LogUniform(double a, double b) { return std::exp(Uniform(std::log(a), std::log(b))); }
    double Override() { return Likely(0.3) ? 1.0 : Uniform(0.1, 3); }
    double Feed() { return Likely(0.1) ? LogUniform(0.1, 5) : LogUniform(5, 5000); }

    void Line(bool rapid)
    {
        Move m;
        m.kind = rapid ? Move::kRapid : Move::kLine;
        m.feed = Feed();
        m.to = at;
        const double length = LogUniform(1e-4, 30);
        const double r = Uniform(0, 1);
        if (r < 0.15) {
            m.to[2] += Likely(0.5) ? length : -length;  // a plunge or a retract
        } else if (r < 0.25 && !rapid) {
            m.to[3] += Uniform(-30, 30);  // a rotary turn, maybe with travel
            if (Likely(0.5)) m.to[0] += Uniform(-length, length);
        } else if (r < 0.35 && !moves().empty()) {
            // Straight back the way it came: a reversal.
            const Point& from = moves().size() > 1 ? moves()[moves().size() - 2].to : Point{};
            m.to = {from[0], from[1], from[2], at[3], at[4], at[5]};
        } else {
            const double a = Uniform(0, 2 * std::numbers::pi), b = Uniform(-0.5, 0.5);
            m.to[0] += length * std::cos(a) * std::cos(b);
            m.to[1] += length * std::sin(a) * std::cos(b);
            m.to[2] += length * std::sin(b);
        }
        m.length = std::hypot(m.to[0] - at[0], m.to[1] - at[1], m.to[2] - at[2]);
        const double turn = std::fabs(m.to[3] - at[3]);
        m.feed = std::max(m.feed, std::hypot(m.length, turn) * 60 / kLongestMoveSeconds);
        Add(m);
    }

    void Arc()
    {
        Move m;
        m.kind = Move::kArc;
        m.feed = Feed();
        m.plane = Likely(0.7) ? kPlaneXY : Likely(0.5) ? kPlaneXZ : kPlaneYZ;
        const int u = m.plane == kPlaneYZ ? 1 : 0, v = m.plane == kPlaneXY ? 1 : 2, n = 3 - u - v;
        const double radius = LogUniform(0.01, 20);
        const double a0 = Uniform(0, 2 * std::numbers::pi);
        m.turns = Likely(0.5) ? 1 : -1;
        const double sweep = Likely(0.1) ? 2 * std::numbers::pi : Uniform(0.01, 2 * std::numbers::pi - 0.01);
        const double a1 = a0 + m.turns * sweep;
        m.centre = {at[0], at[1], at[2]};
        m.centre[u] -= radius * std::cos(a0);
        m.centre[v] -= radius * std::sin(a0);
        m.to = at;
        m.to[u] = m.centre[u] + radius * std::cos(a1);
        m.to[v] = m.centre[v] + radius * std::sin(a1);
        const double rise = Likely(0.3) ? Uniform(-3, 3) : 0.0;  // a helix
        m.to[n] += rise;
        m.length = std::hypot(radius * sweep, rise);
        m.feed = std::max(m.feed, m.length * 60 / kLongestMoveSeconds);
        Add(m);
    }

    void Add(const Move& m)
    {
        program.moves.push_back(m);
        at = m.to;
    }
    const std::vector<Move>& moves() const { return program.moves; }

    Program program;
    Point at{};
};

// What the checks read of the block at the front of a queue that holds one, copied under the
// planner's lock (a whole block carries the machine state: too much to copy every cycle).
struct Front {
    const TrajBlock* slot = nullptr;  // which block: numbers repeat after a move of no length
    int number = -1;
    double velocity_limit = 0, max_a = 0, progress = 0;
    int type = kSegmentSync;
    pose_line line;
    pose_circle circle;
};

Front FrontBlock(Traj& traj)
{
    const qlMutexLocker lock(&traj.Mutex());
    Front front;
    if (const TrajBlock* block = traj.GetCurrentBlock()) {
        front = {block, block->block_number, block->velocity_limit, block->max_a, block->progress,
                 block->type,         block->line,           block->circle};
    }
    return front;
}

// Distance of p from the block's XYZ geometry: its line segment, or for an arc the circle of the
// helix's plane (the rise along the normal is not weighed).
double OffPath(const Front& block, const Point& p)
{
    const pose_cart q{p[0], p[1], p[2]};
    if (block.type != kSegmentLine && block.type != kSegmentRapid && block.type != kSegmentArc) return 0.0;
    if (block.type == kSegmentArc) {
        const pose_circle& c = block.circle;
        const pose_cart d{q.x - c.center.x, q.y - c.center.y, q.z - c.center.z};
        const double x = d.x * c.radial.x + d.y * c.radial.y + d.z * c.radial.z;
        const double y = d.x * c.perpendicular.x + d.y * c.perpendicular.y + d.z * c.perpendicular.z;
        const double radius = std::hypot(c.radial.x, c.radial.y, c.radial.z);
        return std::fabs(std::hypot(x, y) / radius - radius);
    }
    const pose_cart a = block.line.start.tran, b = block.line.end.tran;
    const pose_cart ab{b.x - a.x, b.y - a.y, b.z - a.z}, aq{q.x - a.x, q.y - a.y, q.z - a.z};
    const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    const double t = len2 > 0 ? std::clamp((aq.x * ab.x + aq.y * ab.y + aq.z * ab.z) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(aq.x - t * ab.x, aq.y - t * ab.y, aq.z - t * ab.z);
}

void Queue(TrajectoryControl& control, MachineState& state, const Move& m, int line)
{
    const Point& p = m.to;
    if (m.kind == Move::kArc)
        control.ArcMove(p[0], p[1], p[2], p[3], p[4], p[5], m.centre[0], m.centre[1], m.centre[2], m.feed, m.plane,
                        m.turns, &state, line, TrajectoryControl::kArcKind);
    else
        control.StraightMove(p[0], p[1], p[2], p[3], p[4], p[5], m.feed, m.kind == Move::kRapid, &state, line,
                             m.kind == Move::kRapid ? TrajectoryControl::kRapidKind : 1);
}

// What went wrong running the program, or nothing.
std::string Execute(const Program& program)
{
    MachineState state;
    if (program.exactPath) state.parameters[kPathControlParameter] = kExactPathCode;
    TrajectoryControl control(nullptr, &state, kCycle);
    for (int axis = 0; axis < 6; ++axis)
        if (program.limits[axis].limited) control.SetAxisLimit(axis, program.limits[axis]);
    Traj& traj = *control.GetTraj();

    std::size_t fed = 0;
    double previousV = 0.0;
    const TrajBlock* previousBlock = nullptr;
    Point previous = traj.GetExecutedPosition();
    std::ostringstream fault;
    std::size_t overridden = 0;
    long holdEnds = 0;
    for (long cycle = 1; fault.str().empty(); ++cycle) {
        for (; overridden < program.overrides.size() && program.overrides[overridden].cycle < cycle; ++overridden) {
            const Program::Override& o = program.overrides[overridden];
            traj.SetFeedOverride(o.feed);
            traj.SetRapidOverride(o.rapid);
            if (o.hold > 0) {
                traj.StartFeedHold();
                holdEnds = cycle + o.hold;
            }
        }
        if (cycle == holdEnds) traj.EndFeedHold();
        for (; fed < program.moves.size() && traj.GetQueueCount() < program.lookAhead; ++fed)
            Queue(control, state, program.moves[fed], int(fed) + 1);
        if (traj.GetQueueCount() == 0) break;
        if (cycle > kMostCycles) return "the run did not end";
        const Front before = FrontBlock(traj);
        if (traj.RunPass(0, 0) != Traj::kRunOk) return "the run pass failed";
        const Front after = traj.GetQueueCount() > 0 ? FrontBlock(traj) : before;
        const double v = traj.GetRunVelocity();
        const Point now = traj.GetExecutedPosition();
        const double limit = std::max(before.velocity_limit, after.velocity_limit);
        if (v > limit * (1 + kRounding) + kRounding)
            fault << "cycle " << cycle << ": velocity " << v << " over the block's limit " << limit << "\n";
        for (int axis = 0; axis < 6; ++axis) {
            const AxisLimit& l = program.limits[axis];
            const double axisV = std::fabs(now[axis] - previous[axis]) / kCycle;
            // At a junction an axis may run one cycle of its acceleration past its velocity.
            if (l.limited && axisV > (l.max_v + l.max_a * kCycle) * (1 + kAxisSlack))
                fault << "cycle " << cycle << ": axis " << axis << " at " << axisV << " over its " << l.max_v << "\n";
        }
        // A block's first cycle leaves the velocity the block before ended with.
        if (after.slot == previousBlock && before.progress > 0.0 &&
            std::fabs(v - previousV) > after.max_a * kCycle * (1 + kAxisSlack))
            fault << "cycle " << cycle << ": acceleration " << (v - previousV) / kCycle << " over " << after.max_a << "\n";
        if (after.progress > 0.0 && OffPath(after, now) > kOnPath)
            fault << "cycle " << cycle << ": " << OffPath(after, now) << " off block " << after.number << "\n";
        previousBlock = after.slot;
        previousV = v;
        previous = now;
    }
    if (!fault.str().empty()) return fault.str();
    traj.RunPass(0, 0);
    if (traj.GetRunVelocity() != 0.0) return "still moving after the last block";
    const Point end = traj.GetExecutedPosition();
    const Point& target = program.moves.back().to;
    for (int axis = 0; axis < 6; ++axis)
        if (std::fabs(end[axis] - target[axis]) > kDeadBand)
            fault << "ended with axis " << axis << " at " << end[axis] << ", not " << target[axis] << "\n";
    return fault.str();
}

AxisLimit RotaryLimit(double maxV) { return {true, maxV, 100.0}; }

Move Line(Point to, double feed)
{
    Move m;
    m.to = to;
    m.feed = feed;
    return m;
}

// A turn of A with a short XYZ travel beside it runs at the crawl its A limit allows in units
// of that travel. The last cycle of a fast block before it ran on into it at the fast block's
// velocity, which it shed at its own tiny acceleration: A at 3,000 degrees a second against
// a limit of 3. Where the crawl lay below the least velocity the planner steps at, raising it
// drove A at 60,000.
struct RotaryCase {
    const char* name;
    bool exactPath;
    double x;  // the XYZ travel beside the turn

    friend std::ostream& operator<<(std::ostream& out, const RotaryCase& c) { return out << c.name; }
};

class RotaryTurnBesideShortTravel : public ::testing::TestWithParam<RotaryCase> {};

TEST_P(RotaryTurnBesideShortTravel, KeepsTheRotaryAxisWithinItsVelocity)
{
    Program program;
    program.name = GetParam().name;
    program.exactPath = GetParam().exactPath;
    program.limits[3] = RotaryLimit(3.0);
    program.moves = {Line({10, 0, 0, 0, 0, 0}, 600), Line({10 + GetParam().x, 0, 0, 60, 0, 0}, 600),
                     Line({20 + GetParam().x, 0, 0, 60, 0, 0}, 600)};
    const std::string fault = Execute(program);
    EXPECT_TRUE(fault.empty()) << fault << program.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Moves, RotaryTurnBesideShortTravel,
    ::testing::Values(RotaryCase{"blending in after a fast line", false, 2e-4},
                      RotaryCase{"after a fast line that stops", true, 2e-4},
                      RotaryCase{"beside less travel than the least path velocity covers", false, 2e-6}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// An arc's block takes the path's acceleration as it is: where a rotary axis turns along it,
// the path's acceleration must keep that axis within its own. A turn of 60 degrees beside a
// quarter circle of radius 0.001 accelerated at tens of thousands of times A's limit.
TEST(RotaryTurnAlongAShortArc, AcceleratesWithinTheRotaryAxisLimit)
{
    constexpr double kMaxA = 10.0;
    MachineState state;
    state.parameters[kPathControlParameter] = kExactPathCode;
    TrajectoryControl control(nullptr, &state, kCycle);
    control.SetAxisLimit(3, {true, 30.0, kMaxA});
    Traj& traj = *control.GetTraj();
    control.ArcMove(0.001, 0.001, 0, 60, 0, 0, 0, 0.001, 0, 600, kPlaneXY, 1, &state, 1, TrajectoryControl::kArcKind);
    double previousA = 0.0, previousV = 0.0, fastest = 0.0;
    for (long cycle = 0; cycle < kMostCycles && traj.GetQueueCount() > 0; ++cycle) {
        ASSERT_EQ(traj.RunPass(0, 0), Traj::kRunOk);
        const double a = traj.GetExecutedPosition()[3];
        const double v = (a - previousA) / kCycle;
        fastest = std::max(fastest, std::fabs(v - previousV) / kCycle);
        previousA = a;
        previousV = v;
    }
    EXPECT_NEAR(previousA, 60.0, kDeadBand);
    EXPECT_LE(fastest, kMaxA * (1 + kAxisSlack)) << "degrees a second squared";
}

TEST(GeneratedPlannerRuns, EveryCycleKeepsTheLimitsAndTheRunEndsAtRestOnTheTarget)
{
    constexpr unsigned kSeeds = 4;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const Program program = ProgramGenerator(seed).Make();
        const std::string fault = Execute(program);
        EXPECT_TRUE(fault.empty()) << fault << program.Describe();
    }
}

}  // namespace planner_runs
