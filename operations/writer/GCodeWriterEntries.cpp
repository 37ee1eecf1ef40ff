// The entry moves with which the emitters reach cutting depth.
#include "operations/base/Angles.h"
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/writer/GCodeWriter.h"

#include <cmath>

namespace {
// Less than this is no change in a written coordinate's four decimals.
constexpr double kHalfLastDecimal = 0.00005;

// Ramps and helices work only strictly between 0 and 90 degrees.
bool RampUsable(double angle)
{
    return angle > 0 && angle < 90;
}

// The angle a helix or zig-zag ramp descends at: 90 (straight down) outside (0, 90].
double DescentAngle(double angle)
{
    return angle > 0 && angle <= 90 ? angle : 90;
}

// A count of passes that rounding leaves a hair short of a whole number (0.3 / 0.1 gives
// 2.9999999999999996) is that number: else the last whole pass would be cut as a sliver of a
// turn, which the four decimals write as a straight plunge.
constexpr double kWholeStepSlack = 1e-9;

// Whole passes of the given drop from z down to target; false when the drop cannot make
// progress, so the caller plunges instead of looping without end.
bool WholeSteps(double z, double target, double drop, double& steps)
{
    steps = (z - target) / drop;
    if (!(drop > 0) || !std::isfinite(steps)) return false;
    steps = std::trunc(steps + kWholeStepSlack);
    return true;
}
}  // namespace

bool GCodeWriter::RampAlongArc(ArcRamp& a, const JobSetup&, const ToolRecord& tool)
{
    if (!RampUsable(tool.RampAngle)) {
        PlungeStraight(a.TargetZ);
        return true;
    }
    const double cx = a.StartX + a.CentreI, cy = a.StartY + a.CentreJ;
    const double r = std::hypot(a.StartX - cx, a.StartY - cy);
    const double a0 = std::atan2(a.StartY - cy, a.StartX - cx);
    const double a1 = std::atan2(a.EndY - cy, a.EndX - cx);
    // The length of the arc as it runs from the start to the end, so that a ramp never goes
    // past the end of a short arc whose ends lie either side of the angles' wrap.
    double sweep = a.Clockwise ? a0 - a1 : a1 - a0;
    if (sweep < 0) sweep += kTwoPi;
    double L = sweep * r;
    if (L == 0) {
        PlungeStraight(a.TargetZ);
        return true;
    }
    if (L > 2.5 * tool.ToolDia) {
        // Keep the ramp short: end it 2.5 tool diameters along the arc from the start.
        double a2 = a.Clockwise ? a0 - 2.5 * tool.ToolDia / r : a0 + 2.5 * tool.ToolDia / r;
        if (a2 < 0) a2 += kTwoPi;
        a.EndX = std::cos(a2) * r + cx;
        a.EndY = std::sin(a2) * r + cy;
        L = 2.5 * tool.ToolDia;
    }
    LinearMove(1, a.StartX, a.StartY, UnknownValue);
    const double drop = std::sin(DegToRad(tool.RampAngle)) * L;
    double n = 0;
    if (!WholeSteps(curZ, a.TargetZ, drop, n)) {
        PlungeStraight(a.TargetZ);
        return true;
    }
    if (!WithinLimit(n, kMaxTurns, kTooManyRampTurns)) return false;
    const int out = a.Clockwise ? 2 : 3, back = a.Clockwise ? 3 : 2;
    // A leg too short for the decimals to tell its ends apart is no whole turn.
    auto outLeg = [&](double z) { SweptArcMove(out, a.EndX, a.EndY, z, cx - a.StartX, cy - a.StartY, L / r); };
    auto backLeg = [&](double z) { SweptArcMove(back, a.StartX, a.StartY, z, cx - a.EndX, cy - a.EndY, L / r); };
    if (n <= 1) {
        outLeg(a.TargetZ);
    } else {
        bool lastWasBack = false;
        for (double leg = 0; leg < n - 1; ++leg) {
            lastWasBack = static_cast<long long>(leg) % 2 == 1;
            if (lastWasBack) backLeg(curZ - drop);
            else outLeg(curZ - drop);
        }
        if (lastWasBack) outLeg(a.TargetZ);
    }
    backLeg(a.TargetZ);
    return true;
}

bool GCodeWriter::LinkArcEntry(ArcRamp& a, double radius, const JobSetup& job, ToolRecord& tool)
{
    const bool found = ArcCentreFromRadius(a.StartX, a.StartY, a.EndX, a.EndY, radius, a.Clockwise, a.CentreI, a.CentreJ);
    if (!found) tool.RampAngle = 90;  // every later ramp with this tool plunges straight
    RampAlongArc(a, job, tool);
    return found;
}

bool GCodeWriter::PocketEntry(const HelixEntry& h, const JobSetup& job, const ToolRecord& tool)
{
    if (curZ == h.TargetZ) return true;
    if (!RampUsable(tool.RampAngle)) {
        SetFeed(tool.Plunge);
        LinearMove(0, h.CentreX, h.CentreY, UnknownValue);
        PlungeStraight(h.TargetZ);
    } else {
        double rh = tool.ToolDia * 0.9 * 0.5;
        const double room = h.Width - tool.ToolDia;
        if (2 * rh > room) rh = room * 0.5;
        // No room beside the tool: descend at the entry point itself.
        if (rh < 0) rh = 0;
        LinearMove(1, h.CentreX + rh, h.CentreY, UnknownValue);
        HelixDown(h, job, tool, rh, 0);
        LinearMove(1, h.CentreX, h.CentreY, h.TargetZ);
    }
    SetFeed(tool.Feed);
    return true;
}

bool GCodeWriter::HelixDown(const HelixEntry& h, const JobSetup&, const ToolRecord& tool, double radius, double pitch)
{
    if (curZ == h.TargetZ) return true;
    double drop = 0;
    if (pitch == 0) {
        const double angle = DescentAngle(tool.RampAngle);
        SetFeed(tool.Plunge);
        if (angle == 90) {
            LinearMove(0, h.CentreX + radius, h.CentreY, UnknownValue);
            PlungeStraight(h.TargetZ);
            return true;
        }
        drop = std::sin(DegToRad(angle)) * (radius * 2 * kPi);
    } else {
        drop = std::fabs(pitch);
    }
    const int code = h.Clockwise ? 2 : 3;
    double n = 0;
    if (radius <= 0 || !WholeSteps(curZ, h.TargetZ, drop, n)) {
        // A helix without radius or drop would never descend.
        PlungeStraight(h.TargetZ);
        SetFeed(tool.Feed);
        return true;
    }
    if (!WithinLimit(n, kMaxTurns, kTooManyRampTurns)) return false;
    const double turns = (curZ - h.TargetZ) / drop;
    for (double k = 0; k < n; ++k)
        ArcMove(code, UnknownValue, UnknownValue, curZ - drop, h.CentreX - curX, h.CentreY - curY);
    if (std::fabs(h.TargetZ - curZ) > 0.001) {
        const double a0 = std::atan2(curY - h.CentreY, curX - h.CentreX);
        const double sweep = (turns - n) * (radius * 2 * kPi) / radius;
        const double a1 = h.Clockwise ? a0 - sweep : a0 + sweep;
        ArcMove(code, std::cos(a1) * radius + h.CentreX, std::sin(a1) * radius + h.CentreY, h.TargetZ,
                h.CentreX - curX, h.CentreY - curY);
    } else if (std::fabs(h.TargetZ - curZ) >= kHalfLastDecimal) {
        // Too little is left for an arc of its own, but the pass must still be cut at its depth.
        PlungeStraight(h.TargetZ);
    }
    SetFeed(tool.Feed);
    return true;
}

bool GCodeWriter::ZigZagRamp(LineRamp& l, const JobSetup&, const ToolRecord& tool)
{
    SetFeed(tool.Plunge);
    LinearMove(1, l.StartX, l.StartY, UnknownValue);
    double L = std::hypot(l.EndX - l.StartX, l.EndY - l.StartY);
    const double angle = DescentAngle(tool.RampAngle);
    if (L == 0 || angle == 90) {
        PlungeStraight(l.TargetZ);
        return true;
    }
    if (L > 2.5 * tool.ToolDia) {
        l.EndX = l.StartX + 2.5 * tool.ToolDia * (l.EndX - l.StartX) / L;
        l.EndY = l.StartY + 2.5 * tool.ToolDia * (l.EndY - l.StartY) / L;
        L = 2.5 * tool.ToolDia;
    }
    const double drop = std::sin(DegToRad(angle)) * L;
    double n = 0;
    if (!WholeSteps(curZ, l.TargetZ, drop, n)) {
        PlungeStraight(l.TargetZ);
        return true;
    }
    if (!WithinLimit(n, kMaxTurns, kTooManyRampTurns)) return false;
    bool endedAtStart = false;
    for (double leg = 0; leg < n; ++leg) {
        endedAtStart = static_cast<long long>(leg) % 2 == 1;
        if (endedAtStart) LinearMove(1, l.StartX, l.StartY, curZ - drop);
        else LinearMove(1, l.EndX, l.EndY, curZ - drop);
    }
    if (n < 1 || endedAtStart) {
        // A part leg that keeps the ramp's slope.
        const double f = std::fabs(l.TargetZ - curZ) / drop;
        LinearMove(1, l.StartX + f * (l.EndX - l.StartX), l.StartY + f * (l.EndY - l.StartY), l.TargetZ);
    }
    LinearMove(1, l.StartX, l.StartY, l.TargetZ);
    SetFeed(tool.Feed);
    return true;
}
