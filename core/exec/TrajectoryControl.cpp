/*
 * Turns straight moves and arcs into a path velocity, a path acceleration and an override headroom
 * fitted to the axis limits, then has the planner build the block. StraightMove and ArcMove start
 * from the planner's own position, drop travels within the dead bands, stretch the move's time to
 * suit the limited axes and pass the result to LoadRunState. That must come before Queue runs the
 * builder, which is given only the target and geometry. Aux and sync blocks load just the path
 * mode. All blocks go through Queue, which tries again while the planner is full.
 */
#include "core/exec/TrajectoryControl.h"

#include "core/interp/CircleGeometry.h"
#include "core/machine/MachineState.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kRapidVelocity = 20000.0;  // units per second: rapids and feed per revolution
constexpr double kLeastPathVelocity = 2e-6;
constexpr double kLeastArcVelocity = 0.01;
constexpr double kDefaultPathAccel = 10.0;
constexpr double kDefaultVelocityLimit = 2000.0;
constexpr double kDefaultPathVelocity = 25.4;
constexpr double kArcAccelLow = 10.0;
constexpr double kArcAccelHigh = 100.0;
constexpr int kFeedModeParameter = 4005;     // ten times G93, G94 or G95
constexpr int kPathControlParameter = 4015;  // ten times G61 or G64
constexpr double kFeedPerRevolution = 950.0;
constexpr double kExactPath = 610.0;

double Hypot3(double a, double b, double c) { return std::sqrt(a * a + b * b + c * c); }

// How much faster than asked a path velocity runs once raised to the least the planner steps
// at: the axis velocities grow with it, and the override's headroom shrinks so that no limited
// axis goes past its own velocity. Only a short XYZ travel beside a long rotary one is that slow.
double RaisedShare(double pathV) { return pathV > 0.0 && pathV < kLeastPathVelocity ? kLeastPathVelocity / pathV : 1.0; }

// The share of the path velocity an axis moving at v allows, within its maximum velocity; below
// 1 only where the raised path velocity alone drives the axis past it.
double HeadroomWithin(double maxV, double v, double raised)
{
    // At a path velocity of 1e-6 the raise is 2; an axis at 30 with a maximum of 40 gives 40 / 60
    // = 0.67, so the limit becomes 1.33e-6 and the axis tops out at 40. Without a raise the min
    // keeps the share at 1 or more, even for a v that was not capped before.
    return raised > 1.0 ? maxV / (v * raised) : maxV / std::min(v, maxV);
}
}  // namespace

TrajectoryControl::TrajectoryControl(ExecHost* owner, MachineState* machineState, double cycle_t)
    : controller(owner), state(machineState), traj(std::make_unique<Traj>(cycle_t, machineState))
{
    traj->InitQueue();
    // These defaults stand until the first LoadRunState replaces them.
    traj->SetPathAccel(kDefaultPathAccel);
    traj->SetVelocityLimit(kDefaultVelocityLimit);
    traj->SetPathVelocity(kDefaultPathVelocity);
    traj->SetCycleTime(cycle_t);
}

int TrajectoryControl::SetLookAhead(int count, bool force)
{
    look_ahead = count;
    // After a first count of 20, an unforced 1 changes only the running count, so RestoreLookAhead
    // still brings back 20.
    if (force || saved_look_ahead == -1) saved_look_ahead = count;
    return count;
}

void TrajectoryControl::SetDeadBands(double xyz, double abc)
{
    // Each band is judged by itself: a negative, infinite or NaN value leaves the old one in
    // place.
    if (std::isfinite(xyz) && xyz >= 0.0) xyz_res = xyz;
    if (std::isfinite(abc) && abc >= 0.0) abc_res = abc;
}

void TrajectoryControl::SetAxisLimit(int axis, const AxisLimit& limit)
{
    // Written as !(x > 0) so that NaN is refused too. The planning below divides by both maxima
    // and relies on their being above zero.
    if (axis < 0 || axis >= 6 || !(limit.max_v > 0.0) || !(limit.max_a > 0.0)) return;
    axis_limits[std::size_t(axis)] = limit;
}

double TrajectoryControl::RequestedVelocity(double feedRate, bool rapid, const MachineState* moveState) const
{
    // The feed per revolution is no velocity by itself, so such a move asks for the rapid one and
    // LoadRunState passes the feed on separately. Otherwise 600 units per minute give 10 per
    // second.
    if (rapid || (moveState && moveState->parameters[kFeedModeParameter] == kFeedPerRevolution)) return kRapidVelocity;
    return feedRate / 60.0;
}

int TrajectoryControl::PathModeOf(const MachineState* moveState) const
{
    if (!moveState) return TrajBlock::kContinuous;
    return moveState->parameters[kPathControlParameter] == kExactPath || moveState->exact_stop_line
               ? TrajBlock::kExactPath
               : TrajBlock::kContinuous;
}

std::array<double, 6> TrajectoryControl::CommandedPosition() const
{
    std::array<double, 6> position{};
    for (int axis = 0; axis < 6; ++axis) traj->GetCurrentPosition(axis, &position[std::size_t(axis)]);
    return position;
}

std::array<double, 6> TrajectoryControl::DeadBanded(const std::array<double, 6>& target,
                                                    const std::array<double, 6>& from) const
{
    std::array<double, 6> d{};
    for (std::size_t i = 0; i < 6; ++i) {
        d[i] = std::fabs(target[i] - from[i]);
        // A travel equal to the band is kept; only a shorter one becomes 0. The results are
        // unsigned, so direction is lost here.
        if (d[i] < (i < 3 ? xyz_res : abc_res)) d[i] = 0.0;
    }
    return d;
}

bool TrajectoryControl::MoveLength(double x, double y, double z, double a, double b, double c) const
{
    // Same start and dead bands as StraightMove, but nothing in the planner is changed.
    const std::array<double, 6> d = DeadBanded({x, y, z, a, b, c}, CommandedPosition());
    return std::ranges::any_of(d, [](double value) { return value > 0.0; });
}

bool TrajectoryControl::Queue(const std::function<int()>& build)
{
    for (;;) {
        // The builder may run several times for one block, so it must be repeatable after a
        // refusal.
        if (build() == 0) return true;
        // A full queue waits for the machine to take blocks; any other refusal is final.
        if (!traj->IsQueueFull() || !traj->WaitForRoom(give_up)) return false;
    }
}

void TrajectoryControl::LoadRunState(double pathV, double requestedV, double accelT, double limitFactor, bool rapid,
                                     double feedRate, const MachineState* moveState)
{
    // The acceleration comes from the path velocity before it is raised to the least one; taken
    // afterwards it would grow by the same share as the raise. An unusable time leaves the
    // planner's previous acceleration in force.
    if (std::isfinite(accelT) && accelT > 0.0) traj->SetPathAccel(pathV / accelT);
    pathV = std::max(pathV, kLeastPathVelocity);
    traj->SetRequestedFeed(requestedV);
    // The limit is the ceiling for the feed override: a path velocity of 50 with a factor of 2.5
    // may reach 125, with a factor of 1 no more than 50.
    traj->SetVelocityLimit(limitFactor * pathV);
    traj->SetBlendVelocityLimit(limitFactor * pathV);
    traj->SetPathVelocity(pathV);
    traj->SetPathMode(PathModeOf(moveState));
    const bool perRevolution = moveState && moveState->parameters[kFeedModeParameter] == kFeedPerRevolution;
    traj->SetFeedPerRev(!rapid && perRevolution ? feedRate : 0.0);
}

bool TrajectoryControl::StraightMove(double x, double y, double z, double a, double b, double c, double feedRate,
                                     bool rapid, MachineState* moveState, int sourceLine, int kind)
{
    const double V = RequestedVelocity(feedRate, rapid, moveState);
    const std::array<double, 6> target{x, y, z, a, b, c};
    const std::array<double, 6> current = CommandedPosition();
    double full = 0.0;
    for (std::size_t i = 0; i < 6; ++i) full += (target[i] - current[i]) * (target[i] - current[i]);
    full = std::sqrt(full);
    const std::array<double, 6> d = DeadBanded(target, current);
    const double lengthXyz = Hypot3(d[0], d[1], d[2]);
    const double lengthAbc = Hypot3(d[3], d[4], d[5]);
    // With only one kind of travel, L is that length itself, so the exact comparisons of t with L
    // / V below hold when no axis has slowed the move.
    const double L = lengthXyz > 0.0 && lengthAbc > 0.0 ? std::hypot(lengthXyz, lengthAbc) : lengthXyz + lengthAbc;
    // Nothing is queued for a move within the dead bands, but the planner's next block number
    // still follows the executing one and the pending move tag is cleared.
    if (L <= 0.0) {
        traj->SetNextBlockNumber(traj->GetExecutingBlockNumber() + 1);
        traj->SetMoveText(-1);
        return false;
    }
    // Axis velocities along the move, from the directions before the dead bands.
    std::array<double, 6> v{};
    for (std::size_t i = 0; i < 6; ++i) v[i] = full > 0.0 ? std::fabs(target[i] - current[i]) / full * V : 0.0;

    const bool rotaryOnly = lengthAbc > abc_res && lengthXyz < xyz_res;
    double pathV = V;
    if (rotaryOnly) {
        // A limited axis that would run too fast brings the path down to its own maximum: L = 90
        // at V = 100 takes 0.9, and a maximum of 50 stretches that to 1.8, a path velocity of 50.
        // A replacement time is longer than the one before, so the slowest such axis wins.
        double t = L / V;
        for (std::size_t i = 3; i < 6; ++i)
            if (axis_limits[i].limited && d[i] / t > axis_limits[i].max_v) t = L / axis_limits[i].max_v;
        if (t != L / V) pathV = L / t;
    } else {
        // The slowest axis sets the time. X 3 and Y 4 at V = 100 give axis velocities 60 and 80;
        // with Y limited to 40, t grows from 0.05 to 4 / 40 = 0.1 and the path velocity falls to 5
        // / 0.1 = 50. Rotary axes can lengthen t as well, but beside a linear travel the path
        // velocity is measured over the XYZ length alone.
        double t = lengthXyz / V;
        for (std::size_t i = 0; i < 6; ++i) {
            if (!axis_limits[i].limited || d[i] < xyz_res) continue;
            v[i] = std::min(v[i], axis_limits[i].max_v);
            if (v[i] > 0.0) t = std::max(t, d[i] / v[i]);
        }
        if (t != L / V || lengthAbc > 0.0) pathV = lengthXyz / t;
        pathV = std::min(pathV, V);
    }

    // The axis that moves furthest sets the acceleration; no limited axis may need more than its own.
    const std::size_t k = std::size_t(std::ranges::max_element(d) - d.begin());
    const double moveT = L / pathV;
    // accelT is the time to reach the path velocity, and the longest one asked for wins. At 50
    // along X 3, Y 4, a Y maximum of 10 asks for 5 seconds; X moves at 30, and with a limit of 5
    // asks for 6. The path then gets 50 / 6 = 8.33, of which X sees 5.
    double accelT = pathV / axis_limits[k].max_a;
    for (std::size_t i = 0; i < 6; ++i)
        if (axis_limits[i].limited && d[i] > 0.0) accelT = std::max(accelT, (d[i] / moveT) / axis_limits[i].max_a);

    // A rapid gets no headroom above its planned velocity. Other moves start at 2.5, and the
    // running factor is lowered by each axis it would overdrive, so the smallest share remains: an
    // axis already held at its maximum brings it to 1.
    double factor = 1.0;
    if (!rapid) {
        factor = kMaxOverridePercent / 100.0;
        const double raised = RaisedShare(pathV);
        for (std::size_t i = 0; i < 6; ++i)
            if (axis_limits[i].limited && d[i] >= xyz_res && v[i] * raised * factor > axis_limits[i].max_v)
                factor = HeadroomWithin(axis_limits[i].max_v, v[i], raised);
    }
    LoadRunState(pathV, V, accelT, factor, rapid, feedRate, moveState);
    Queue([&] {
        return rapid ? traj->AddRapid(target, moveState, sourceLine, kind) : traj->AddLine(target, moveState, sourceLine, kind);
    });
    // The tag belongs to one block, so it is cleared only after Queue has finished, retries
    // included.
    traj->SetMoveText(-1);
    return true;
}

bool TrajectoryControl::ArcMove(double x, double y, double z, double a, double b, double c, double centreX,
                                double centreY, double centreZ, double feedRate, int plane, int turns,
                                MachineState* moveState, int sourceLine, int kind)
{
    double V = RequestedVelocity(feedRate, false, moveState);
    const std::array<double, 6> target{x, y, z, a, b, c};
    const std::array<double, 6> current = CommandedPosition();
    double radius = 0.0;
    double sweep = cgeo_arc_angle({current[0], current[1], current[2]}, {x, y, z}, {centreX, centreY, centreZ}, turns,
                                  plane, &radius);
    if (sweep < 0.0) sweep = 0.0;
    const double lengthPlane = cgeo_helix_length(radius, sweep, 0.0);
    const std::array<double, 6> d = DeadBanded(target, current);

    // The plane's two axes and its normal axis.
    std::size_t first = 0, second = 1, normalAxis = 2;
    std::array<double, 3> normal{0.0, 0.0, 1.0};
    bool knownPlane = true;
    if (plane == kPlaneXZ) {
        second = 2;
        normalAxis = 1;
        normal = {0.0, 1.0, 0.0};
    } else if (plane == kPlaneYZ) {
        first = 1;
        second = 2;
        normalAxis = 0;
        normal = {1.0, 0.0, 0.0};
    } else if (plane != kPlaneXY) {
        knownPlane = false;
        normal = {0.0, 0.0, 0.0};
    }
    const double lengthHelix = knownPlane ? cgeo_helix_length(radius, sweep, d[normalAxis]) : 0.0;
    const AxisLimit& p1 = axis_limits[first];
    const AxisLimit& p2 = axis_limits[second];
    // The direction turns along the arc, so the weaker of the two axes governs the whole of it.
    const double planeA = std::min(p1.max_a, p2.max_a);
    // With a plane acceleration of 10 and a radius of 2.5, the cap is sqrt(25) = 5.
    double planeV = std::min(p1.max_v, p2.max_v);
    // The centripetal acceleration v^2 / r stays within the plane's.
    planeV = std::min(planeV, std::sqrt(planeA * radius));
    // Any real radius makes the plane limited, so the centripetal cap applies even when neither
    // axis carries the flag.
    const bool planeLimited = p1.limited || p2.limited || radius > 0.0;
    const double lengthAbc = Hypot3(d[3], d[4], d[5]);
    const double L =
        lengthHelix > 0.0 && lengthAbc > 0.0 ? std::hypot(lengthHelix, lengthAbc) : lengthHelix + lengthAbc;
    // No block is queued, yet the planner still receives a path velocity and requested feed, held
    // to the slowest limited axis and to no less than 0.01.
    if (L == 0.0) {
        for (const AxisLimit& limit : axis_limits)
            if (limit.limited && limit.max_v < V) V = limit.max_v;
        V = std::max(V, kLeastArcVelocity);
        traj->SetPathAccel(std::clamp(axis_limits[2].max_v, kArcAccelLow, kArcAccelHigh));
        traj->SetPathVelocity(V);
        traj->SetRequestedFeed(V);
        return false;
    }

    // Components: the plane (its arc length), the normal axis, A, B, C.
    const double dn = knownPlane ? d[normalAxis] : 0.0;
    // The order here is shared by dist, limited, maxV and maxA, and the loops below depend on it:
    // index 1 is the normal axis and 2 to 4 are the rotary ones.
    const std::array<double, 5> dist{lengthPlane, dn, d[3], d[4], d[5]};
    const std::array<bool, 5> limited{planeLimited, axis_limits[normalAxis].limited, axis_limits[3].limited,
                                      axis_limits[4].limited, axis_limits[5].limited};
    const std::array<double, 5> maxV{planeV, axis_limits[normalAxis].max_v, axis_limits[3].max_v,
                                     axis_limits[4].max_v, axis_limits[5].max_v};
    const std::array<double, 5> maxA{planeA, axis_limits[normalAxis].max_a, axis_limits[3].max_a,
                                     axis_limits[4].max_a, axis_limits[5].max_a};
    double M = 0.0;
    for (const double value : dist) M += value * value;
    M = std::sqrt(M);
    std::array<double, 5> v{};
    for (std::size_t i = 0; i < 5; ++i) v[i] = M > 0.0 ? dist[i] / M * V : 0.0;

    double pathV = V;
    if (lengthAbc > abc_res && lengthHelix < xyz_res) {
        double t = lengthAbc / V;
        for (std::size_t i = 2; i < 5; ++i)
            if (limited[i] && dist[i] / t > maxV[i]) t = lengthAbc / maxV[i];
        if (t != L / V) pathV = L / t;
    } else {
        // Time runs over the helix, but the path velocity is measured along the arc in the plane.
        // An arc of 30 rising 40 has a helix of 50; at V = 100 it takes 0.5, so the path velocity
        // is 30 / 0.5 = 60 while the normal axis runs at 80.
        double t = lengthHelix / V;
        for (std::size_t i = 0; i < 5; ++i) {
            if (!limited[i] || dist[i] < xyz_res) continue;
            v[i] = std::min(v[i], maxV[i]);
            if (v[i] > 0.0) t = std::max(t, dist[i] / v[i]);
        }
        if (t != lengthPlane / V || lengthAbc > 0.0) pathV = lengthPlane / t;
        pathV = std::min(pathV, V);
    }

    const std::size_t k = std::size_t(std::ranges::max_element(dist) - dist.begin());
    double accelT = pathV / maxA[k];
    // The shares are taken per unit of arc length, so they need an arc that is not zero. In the
    // example above, 60 against a plane maximum of 10 asks for 6 seconds, and the normal axis at
    // 80 against 10 asks for 8, whatever its flag.
    if (lengthPlane > 0.0) {
        accelT = std::max(accelT, pathV / planeA);
        if (dn > 0.0) accelT = std::max(accelT, (dn * pathV / lengthPlane) / maxA[1]);
        // The rotary axes turn along the arc's length, as the normal axis rises: an arc's block
        // takes the path's acceleration as it is (a line's scales it by its rotary share), and
        // a turn beside a short arc was given thousands of times its axis's acceleration.
        for (std::size_t i = 2; i < 5; ++i)
            if ((limited[i] || i == k) && dist[i] > 0.0)
                accelT = std::max(accelT, (dist[i] * pathV / lengthPlane) / maxA[i]);
    }
    // Arcs are never rapids, so they start with the full override headroom. The plane counts as
    // one component: if the centripetal cap already holds it, the factor drops to 1 and an
    // override cannot exceed that cap.
    double factor = kMaxOverridePercent / 100.0;
    const double raised = RaisedShare(pathV);
    for (std::size_t i = 0; i < 5; ++i)
        if (limited[i] && dist[i] >= xyz_res && v[i] * raised * factor > maxV[i])
            factor = HeadroomWithin(maxV[i], v[i], raised);
    LoadRunState(pathV, V, accelT, factor, false, feedRate, moveState);
    Queue([&] {
        return traj->AddArc(target, {centreX, centreY, centreZ}, normal, turns, moveState, sourceLine, kind);
    });
    return true;
}

bool TrajectoryControl::QueueAux(MachineState* moveState, const TrajAuxRecord* record, int sourceLine, int kind)
{
    traj->SetPathMode(PathModeOf(moveState));
    Queue([&] { return traj->AddAux(moveState, record, sourceLine, kind); });
    return true;
}

bool TrajectoryControl::QueueSync(MachineState* moveState, int sourceLine, int syncCode)
{
    traj->SetPathMode(PathModeOf(moveState));
    Queue([&] { return traj->AddSync(moveState, sourceLine, syncCode); });
    return true;
}

bool TrajectoryControl::QueueDwell(double seconds, MachineState* moveState, int sourceLine)
{
    // The path mode is left as the previous block set it. False means the planner refused the
    // dwell or the wait for room was given up.
    return Queue([&] { return traj->AddDwell(seconds, moveState, sourceLine, 0); });
}

bool TrajectoryControl::SetMoveText(int tag)
{
    return traj && traj->SetMoveText(tag);
}

bool TrajectoryControl::SetProbing(bool on)
{
    if (!traj) return false;
    // The flag records what was asked, whatever the planner answers.
    probing = on;
    return traj->SetProbing(on);
}

bool TrajectoryControl::SetSpindleSync(bool on)
{
    if (!traj) return false;
    spindle_sync = on;
    return traj->SetSpindleSync(on);
}
