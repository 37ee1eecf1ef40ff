#include "core/toolpath/ToolPathGeometry.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Below a full turn by less than this, in radians, an arc closes on itself.
constexpr double kFullTurnSlack = 1e-9;
constexpr double kQuarterTurns = 4.0;
// kFullTurnSlack in quarter turns, as QuarterTurns measures them at their slowest.
constexpr double kFullTurnSlackQuarters = kFullTurnSlack / (std::numbers::pi / 2.0);

// A stand-in for the angle of (u, v) about the origin: 0 to 4, growing with the angle as
// atan2's 0 to 2 pi does, and exactly 0, 1, 2 and 3 on +u, +v, -u and -v.
double QuarterTurns(double u, double v)
{
    if (v >= 0.0 && u > 0.0) return v / (u + v);
    if (u <= 0.0 && v > 0.0) return 1.0 - u / (v - u);
    if (v <= 0.0 && u < 0.0) return 2.0 - v / (-u - v);
    if (u >= 0.0 && v < 0.0) return 3.0 + u / (u - v);
    return 0.0;  // the origin itself
}

// A difference of two QuarterTurns brought into 0 to 4.
double WrapQuarterTurns(double turns)
{
    return turns < 0.0 ? turns + kQuarterTurns : turns;
}
}  // namespace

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
                ArcPlane plane)
{
    const double su = start[plane.u] - centre[plane.u];
    const double sv = start[plane.v] - centre[plane.v];
    const double eu = end[plane.u] - centre[plane.u];
    const double ev = end[plane.v] - centre[plane.v];
    const double atStart = std::atan2(sv, su);
    const double counterClockwise = NormalizeAngle(std::atan2(ev, eu) - atStart);
    const double sweep = turn > 0 ? counterClockwise : NormalizeAngle(-counterClockwise);
    // Rounding can leave an arc that ends on its start a hair short of a full turn.
    return sweep > kTwoPi - kFullTurnSlack ? 0.0 : sweep;
}

unsigned ArcDirectionsPassed(const double start[3], const double end[3], const double centre[3], int turn,
                             ArcPlane plane)
{
    const double atStart = QuarterTurns(start[plane.u] - centre[plane.u], start[plane.v] - centre[plane.v]);
    const double atEnd = QuarterTurns(end[plane.u] - centre[plane.u], end[plane.v] - centre[plane.v]);
    double sweep = WrapQuarterTurns(turn > 0 ? atEnd - atStart : atStart - atEnd);
    if (sweep == 0.0 || sweep > kQuarterTurns - kFullTurnSlackQuarters) sweep = kQuarterTurns;
    unsigned passed = 0;
    for (int direction = 0; direction < 4; ++direction) {
        const double towards = WrapQuarterTurns(turn > 0 ? direction - atStart : atStart - direction);
        if (towards <= sweep) passed |= 1u << direction;
    }
    return passed;
}

