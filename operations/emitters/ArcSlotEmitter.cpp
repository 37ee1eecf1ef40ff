// The arc slot: ramps down along its centre line, cuts it, then widens the slot ring by ring.
#include "operations/base/Angles.h"
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/emitters/CutPasses.h"
#include "operations/emitters/EmitterLines.h"
#include "operations/params/SlotParams.h"

#include <cmath>

bool GCodeWriter::EmitArcSlot(ArcSlotParams& p, const JobSetup& job, const ToolRecord& tool)
{
    double count = 0;
    const double step = CalcZPasses(p.Ztop, p.Zdepth, p.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses)) return false;
    p.Zstep = step;
    if (job.UseGcodeComments) {
        AppendLine("(***Arc Slot***)");
        AppendLine("(Xcen: " + FormatCoordinate(p.Xcen) + " Ycen: " + FormatCoordinate(p.Ycen) + " Radius: " +
                   FormatCoordinate(p.Radius) + " SlotWidth: " + FormatCoordinate(p.SlotWidth) + " )");
        AppendLine("(StAngle: " + FormatCoordinate(p.StAngle) + " ArcAngle: " + FormatCoordinate(p.ArcAngle) + ")");
        AppendLine(DepthComment(p.Ztop, p.Zdepth, step));
        AppendLine(PassComment(count, step));
    }
    const double t = tool.ToolDia;
    const double room = (p.SlotWidth - t) / 2;
    // A slot without radius has no direction towards its centre to widen along.
    const SlotRings rings = p.Radius != 0 ? RingsFor(room, t) : SlotRings{};
    if (!WithinLimit(rings.count, kMaxRings, kTooManyRings)) return false;

    const double cx = p.Xcen, cy = p.Ycen;
    const double a1 = DegToRad(p.StAngle), a2 = DegToRad(p.StAngle + p.ArcAngle);
    const double p1x = cx + p.Radius * std::cos(a1), p1y = cy + p.Radius * std::sin(a1);
    const double p2x = cx + p.Radius * std::cos(a2), p2y = cy + p.Radius * std::sin(a2);
    // Unit vectors from the ends towards the centre (a negative radius puts the ends opposite
    // their angles).
    const double u1x = (cx - p1x) / std::fabs(p.Radius), u1y = (cy - p1y) / std::fabs(p.Radius);
    const double u2x = (cx - p2x) / std::fabs(p.Radius), u2y = (cy - p2y) / std::fabs(p.Radius);
    // The slot runs counter-clockwise from its start, whatever the sign of its arc angle: a
    // whole turn when a non-zero angle ends where it began.
    double sweep = std::fmod(p.ArcAngle, 360);
    if (sweep < 0) sweep += 360;
    if (sweep == 0 && p.ArcAngle != 0) sweep = 360;
    // Arcs along the slot: one whose ends the decimals cannot tell apart (none at all, when the
    // slot sweeps nothing) is no whole turn unless the slot is nearly one.
    auto along = [&](int code, double x, double y) {
        SweptArcMove(code, x, y, UnknownValue, cx - curX, cy - curY, DegToRad(sweep));
    };
    // A whole ring's end is its start, which gives a ramp no length: it ramps along the ring's
    // first half.
    const double rampEnd = sweep == 360 ? a1 + kPi : a2;

    double floor = p.Ztop;
    for (double i = 1; i <= count && !Stopped(); ++i) {
        ApproachPass(*this, p1x, p1y, floor, job, tool);
        const double z = PassZ(p.Ztop, p.Zdepth, i, step);
        floor = z;
        ArcRamp ramp{curX, curY, cx - curX, cy - curY, cx + p.Radius * std::cos(rampEnd),
                     cy + p.Radius * std::sin(rampEnd), false, z};
        RampAlongArc(ramp, job, tool);
        along(3, p2x, p2y);
        for (double k = 1; k <= rings.count; ++k) {
            const double o = rings.Offset(k, room);
            LinearMove(1, p2x + o * u2x, p2y + o * u2y, UnknownValue);
            along(2, p1x + o * u1x, p1y + o * u1y);
            ArcMoveRadius(3, p1x - o * u1x, p1y - o * u1y, UnknownValue, o);
            along(3, p2x - o * u2x, p2y - o * u2y);
            ArcMoveRadius(3, p2x + o * u2x, p2y + o * u2y, UnknownValue, o);
        }
    }
    LinearMove(0, UnknownValue, UnknownValue, job.Rapid);
    return true;
}
