#include "core/exec/AxisPlanner.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kRestVelocity = 1e-4;  // below this a finished distance move counts as at rest
}

AxisPlanner::AxisPlanner(double cycle, double maxVelocity, double maxAccel, int axisId)
    : id(axisId), cycle_t(cycle), max_v(std::fabs(maxVelocity)), max_a(std::fabs(maxAccel)),
      effective_max_v(max_v), effective_max_a(max_a)
{
}

void AxisPlanner::SetVelocityScale(double scale)
{
    velocity_scale = scale;
    effective_max_v = std::fabs(max_v * scale);
}

void AxisPlanner::SetAccelScale(double scale)
{
    accel_scale = scale;
    effective_max_a = std::fabs(max_a * scale);
}

void AxisPlanner::Start(int n)
{
    if (n == 0) return;
    done = false;
    running = true;
    effective_max_v *= n;
}

void AxisPlanner::Reset()
{
    velocity_v = 0.0;
    goal = stop_goal = reset_position = position;
    done = true;
}

bool AxisPlanner::SetLimits(double cycle, double maxVelocity, double maxAccel)
{
    cycle_t = cycle;
    max_v = std::fabs(maxVelocity);
    max_a = std::fabs(maxAccel);
    SetVelocityScale(velocity_scale);
    SetAccelScale(accel_scale);
    return true;
}

double AxisPlanner::StopTime() const
{
    return std::fabs(velocity_v) / effective_max_a;
}

double AxisPlanner::StopPosition() const
{
    if (velocity_v == 0.0) return position;
    if (decelerating) return goal;
    const double t = StopTime();
    return position + (velocity_v >= 0.0 ? 1.0 : -1.0) * effective_max_a * t * t / 2.0;
}

// Braking at a from the velocity w reached after this step, the axis covers w^2 / 2a beyond the
// step's own (v + w) T / 2; w is the root of that sum equalling the remaining distance.
bool AxisPlanner::NextVelocity(double* out) const
{
    const double a = effective_max_a;
    const double T = cycle_t;
    const double d = std::fabs(remaining_d);
    // The step's own travel counts along the direction of the remaining distance, so that a
    // move towards a negative goal brakes as early as one towards a positive goal.
    const double along = remaining_d < 0.0 ? -velocity_v : velocity_v;
    const double discriminant = 0.25 * T * T - (2.0 / a) * (0.5 * T * along - d);
    double next = d / T;
    if (discriminant > 0.0) {
        const double w = a * std::sqrt(discriminant) - 0.5 * a * T;
        if (w >= 0.0) next = w;
    }
    *out = next;
    return true;
}

double AxisPlanner::Update()
{
    const double a = effective_max_a;
    const double T = cycle_t;
    if (mode == kDistanceMode) {
        if (tolerance_d >= std::fabs(remaining_d)) {
            decelerating = accelerating = false;
            velocity_v = 0.0;
            return 0.0;
        }
        double next = 0.0;
        NextVelocity(&next);
        const double sign = remaining_d > 0.0 ? 1.0 : -1.0;
        const double candidate = sign * velocity_v + a * T;  // along the direction of travel
        if (candidate > next) {
            decelerating = true;
            accelerating = false;
            velocity_v = sign * next;
        } else if (candidate > effective_max_v) {
            decelerating = accelerating = false;
            velocity_v = sign * effective_max_v;
        } else {
            accelerating = true;
            decelerating = false;
            velocity_v = sign * candidate;
        }
        return velocity_v;
    }
    const double target = done ? 0.0 : effective_max_v;
    if (velocity_v < target) velocity_v = std::min(velocity_v + a * T, target);
    else if (velocity_v > target) velocity_v = std::max(velocity_v - a * T, target);
    return velocity_v;
}

double AxisPlanner::Step()
{
    const double before = velocity_v;
    const double after = Update();
    double travel = (before + after) * 0.5 * cycle_t;
    // The last step of a distance move lands on the goal instead of passing it.
    if (mode == kDistanceMode && std::fabs(travel) > std::fabs(remaining_d)) travel = remaining_d;
    position += travel;
    if (mode == kDistanceMode) remaining_d -= travel;
    return after;
}

bool AxisPlanner::IsDone()
{
    if (mode == kDistanceMode) {
        if (std::fabs(velocity_v) <= kRestVelocity && tolerance_d >= std::fabs(remaining_d)) {
            done = true;
            velocity_v = 0.0;
            return true;
        }
        return false;
    }
    return velocity_v == 0.0 && done;
}

void AxisPlanner::SetRolloverGoal(double x, double r)
{
    r = std::fabs(r);
    if (r > 0.0) {
        const double turns = std::floor(x / r);
        if (turns != 0.0) x -= turns * r;
    }
    mode = 0;
    done = true;
    const double stop = StopPosition();
    const double k = std::fabs(stop != 0.0 ? std::trunc(position / stop) : 0.0) + 1.0;
    const double s = position > 0.0 ? 1.0 : -1.0;
    goal = stop_goal = s * k * r + x;
}
