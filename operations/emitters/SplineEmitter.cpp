// The spline: one keyway slot per spline along +X at Y = 0, the A axis turned between them.
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/emitters/EmitterLines.h"
#include "operations/params/SlotParams.h"
#include "operations/params/SplineParams.h"
#include "operations/writer/GCodeWriter.h"

bool GCodeWriter::EmitSpline(SplineParams& p, const JobSetup& job, const ToolRecord& tool)
{
    double count = 0;
    const double step = CalcZPasses(p.Ztop, p.Zdepth, p.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses) || !WithinLimit(p.NumTeeth, kMaxTeeth, kTooManyTeeth))
        return false;
    p.Zstep = step;
    const double alpha = 360.0 / p.NumTeeth;
    if (job.UseGcodeComments) {
        AppendLine("(***Spline***)");
        AppendLine("(X1: " + FormatCoordinate(p.X1) + " X2: " + FormatCoordinate(p.X2) + " Slot Width: " +
                   FormatCoordinate(p.SlotWidth) + "Num Teeth: " + FormatGCodeNumber(p.NumTeeth) + " )");
        AppendLine("(Ztop: " + FormatCoordinate(p.Ztop) + " Depth: " + FormatCoordinate(p.Zdepth) + " Cut: " +
                   FormatCoordinate(p.Zstep) + ")");
        AppendLine(PassComment(count, p.Zstep));
    }
    LinearMove(0, p.X1, 0, job.Rapid);
    SetFeed(tool.Feed);
    AppendLine(AxisHomeLine());
    // One record for every slot: each call starts from the step the one before wrote back.
    KeywaySlotParams slot;
    slot.Xorign = p.X1;
    slot.Length = p.X2 - p.X1;
    slot.SlotWidth = p.SlotWidth;
    slot.Ztop = p.Ztop;
    slot.Zdepth = p.Zdepth;
    slot.Zstep = p.Zstep;
    for (int i = 1; i <= p.NumTeeth && !Stopped(); ++i) {
        EmitKeywaySlot(slot, job, tool);
        AppendLine(AxisIndexLine(i * alpha));
    }
    return true;
}
