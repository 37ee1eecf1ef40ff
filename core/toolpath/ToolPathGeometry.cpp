#include "core/toolpath/ToolPathGeometry.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

ArcPlane ArcPlane::FromNormal(double /*normalX*/, double normalY, double normalZ)
{
    if (normalZ > 0.5) return {0, 1, 2};
    if (normalY > 0.5) return {2, 0, 1};
    return {1, 2, 0};
}

double NormalizeAngle(double angle)
{
    // Within one turn the remainder is the angle itself: fmod, which is slow, only past it.
    if (angle >= 0.0 && angle < kTwoPi) return angle;
    if (angle < 0.0 && angle > -kTwoPi) return angle + kTwoPi;
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0 ? angle + kTwoPi : angle;
}

double ArcSweep(const double start[3], const double end[3], const double centre[3], int turn,
                ArcPlane plane, double* radius, double* startAngle)
{
    const double su = start[plane.u] - centre[plane.u];
    const double sv = start[plane.v] - centre[plane.v];
    const double eu = end[plane.u] - centre[plane.u];
    const double ev = end[plane.v] - centre[plane.v];
    if (radius) *radius = std::hypot(su, sv);
    const double atStart = std::atan2(sv, su);
    if (startAngle) *startAngle = NormalizeAngle(atStart);
    const double counterClockwise = NormalizeAngle(std::atan2(ev, eu) - atStart);
    const double sweep = turn > 0 ? counterClockwise : NormalizeAngle(-counterClockwise);
    // Rounding can leave an arc that ends on its start a hair short of a full turn.
    return sweep > kTwoPi - 1e-9 ? 0.0 : sweep;
}

bool AngleInSweep(double startAngle, double sweep, double angle, int turn)
{
    const double travelled = NormalizeAngle(turn > 0 ? angle - startAngle : startAngle - angle);
    return travelled <= sweep;
}
