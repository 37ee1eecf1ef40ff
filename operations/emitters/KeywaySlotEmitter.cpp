// The keyway slot: ramps down along its centre line, cuts it, widens the slot ring by ring
// and finally finishes its sides at full depth. The spline emitter cuts each tooth with it.
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/emitters/CutPasses.h"
#include "operations/emitters/EmitterLines.h"
#include "operations/params/SlotParams.h"

#include <cmath>

bool GCodeWriter::EmitKeywaySlot(KeywaySlotParams& p, const JobSetup& job, const ToolRecord& tool)
{
    double count = 0;
    const double step = CalcZPasses(p.Ztop, p.Zdepth, p.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses)) return false;
    p.Zstep = step;
    if (job.UseGcodeComments) {
        AppendLine("(***Keyway Slot***)");
        AppendLine("(Xorign: " + FormatCoordinate(p.Xorign) + " Yorign: " + FormatCoordinate(p.Yorign) +
                   " Length: " + FormatCoordinate(p.Length) + " Angle: " + FormatCoordinate(p.Angle) +
                   " SlotWidth: " + FormatCoordinate(p.SlotWidth) + " )");
        AppendLine("(Finish Pass: " + FormatCoordinate(p.Finish) + ")");
        AppendLine(DepthComment(p.Ztop, p.Zdepth, step));
        AppendLine(PassComment(count, step));
    }
    const double t = tool.ToolDia;
    const double room = (p.SlotWidth - 2 * p.Finish - t) / 2;
    const SlotRings rings = RingsFor(room, t);
    if (!WithinLimit(rings.count, kMaxRings, kTooManyRings)) return false;

    const double a = DegToRad(p.Angle);
    const double p1x = p.Xorign, p1y = p.Yorign;
    const double p2x = p1x + p.Length * std::cos(a), p2y = p1y + p.Length * std::sin(a);
    // Unit normal to the left of the centre line.
    const double nx = -(p2y - p1y) / p.Length, ny = (p2x - p1x) / p.Length;

    // Once round the slot counter-clockwise at offset o from the centre line: along the left
    // side towards P1, round the end at P1, along the right side, round the end at P2.
    auto ring = [&](double o) {
        const double vx = o * nx, vy = o * ny;
        LinearMove(1, p2x + vx, p2y + vy, UnknownValue);
        LinearMove(1, p1x + vx, p1y + vy, UnknownValue);
        ArcMoveRadius(3, p1x - vx, p1y - vy, UnknownValue, o);
        LinearMove(1, p2x - vx, p2y - vy, UnknownValue);
        ArcMoveRadius(3, p2x + vx, p2y + vy, UnknownValue, o);
    };

    double floor = p.Ztop;
    for (double i = 1; i <= count && !Stopped(); ++i) {
        ApproachPass(*this, p1x, p1y, floor, job, tool);
        const double z = PassZ(p.Ztop, p.Zdepth, i, step);
        floor = z;
        LineRamp ramp{curX, curY, p2x, p2y, z};
        ZigZagRamp(ramp, job, tool);
        LinearMove(1, p2x, p2y, UnknownValue);
        SetFeed(tool.Feed);
        for (double k = 1; k <= rings.count; ++k) ring(rings.Offset(k, room));
    }
    ring((p.SlotWidth - t) / 2);
    LinearMove(0, UnknownValue, UnknownValue, job.Rapid);
    return true;
}
