// The arc slot: ramps down along its centre line, cuts it, then widens the slot ring by ring.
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
    // Unit vectors from the ends towards the centre.
    const double u1x = (cx - p1x) / p.Radius, u1y = (cy - p1y) / p.Radius;
    const double u2x = (cx - p2x) / p.Radius, u2y = (cy - p2y) / p.Radius;

    double floor = p.Ztop;
    for (double i = 1; i <= count && !Stopped(); ++i) {
        ApproachPass(*this, p1x, p1y, floor, job, tool);
        const double z = PassZ(p.Ztop, p.Zdepth, i, step);
        floor = z;
        ArcRamp ramp{curX, curY, cx - curX, cy - curY, p2x, p2y, false, z};
        RampAlongArc(ramp, job, tool);
        ArcMove(3, p2x, p2y, UnknownValue, cx - p1x, cy - p1y);
        for (double k = 1; k <= rings.count; ++k) {
            const double o = rings.Offset(k, room);
            LinearMove(1, p2x + o * u2x, p2y + o * u2y, UnknownValue);
            ArcMove(2, p1x + o * u1x, p1y + o * u1y, UnknownValue, cx - curX, cy - curY);
            ArcMoveRadius(3, p1x - o * u1x, p1y - o * u1y, UnknownValue, o);
            ArcMove(3, p2x - o * u2x, p2y - o * u2y, UnknownValue, cx - curX, cy - curY);
            ArcMoveRadius(3, p2x + o * u2x, p2y + o * u2y, UnknownValue, o);
        }
    }
    LinearMove(0, UnknownValue, UnknownValue, job.Rapid);
    return true;
}
