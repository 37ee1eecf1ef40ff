// The gear: for each tooth a number of cuts along X, each deeper in Y, then the blank is
// turned to the next tooth. Z never moves.
#include "operations/base/Limits.h"
#include "operations/emitters/EmitterLines.h"
#include "operations/params/GearParams.h"
#include "operations/writer/GCodeWriter.h"

#include <cmath>

bool GCodeWriter::EmitGear(const GearParams& p, const JobSetup& job, const ToolRecord& tool)
{
    // A depth that the cut divides exactly still gets one cut more than the quotient.
    const double cuts = std::trunc(std::fabs(p.Depth) / p.Cut + 1);
    // A cut of 0 or below (refused by validation) would give no count or a non-finite step.
    if (!(cuts >= 1) || !WithinLimit(cuts, kMaxPasses, kTooManyPasses)) return false;
    if (!WithinLimit(p.NumTeeth, kMaxTeeth, kTooManyTeeth)) return false;
    const int n = static_cast<int>(cuts);
    const double d = p.Depth / n;
    const double alpha = 360.0 / p.NumTeeth;
    if (job.UseGcodeComments) {
        AppendLine("(***Gear***)");
        AppendLine("(Xstart: " + FormatCoordinate(p.Xstart) + " Xend: " + FormatCoordinate(p.Xend) +
                   " Diameter: " + FormatCoordinate(p.Diameter) + "Num Teeth: " + FormatGCodeNumber(p.NumTeeth) + " )");
        AppendLine("(Setup: " + FormatGCodeNumber(p.Setup) + " Depth: " + FormatCoordinate(p.Depth) +
                   " Cut: " + FormatCoordinate(p.Cut) + ")");
        AppendLine("(will make " + FormatGCodeNumber(n) + " cuts of:  " + FormatCoordinate(d) + ")");
    }
    const bool towardsMinusY = p.Setup >= 3;
    const double retract = towardsMinusY ? std::fabs(job.Rapid) : -job.Rapid;
    // Into the blank whatever the depth's sign, as every set-up cuts: set-up 3 stepped by the
    // signed depth, and a negative one ran its cuts away from the blank, past the retract, and
    // cut no tooth at all.
    const double yStep = towardsMinusY ? -std::fabs(d) : std::fabs(d);

    LinearMove(0, p.Xstart, retract, UnknownValue);
    SetFeed(tool.Feed);
    AppendLine(AxisHomeLine());
    for (int tooth = 1; tooth <= p.NumTeeth && !Stopped(); ++tooth) {
        for (int i = 1; i <= n && !Stopped(); ++i) {
            LinearMove(1, UnknownValue, i * yStep, UnknownValue);
            LinearMove(1, p.Xend, UnknownValue, UnknownValue);
            LinearMove(0, UnknownValue, retract, UnknownValue);
            LinearMove(0, p.Xstart, UnknownValue, UnknownValue);
        }
        AppendLine(AxisIndexLine(tooth * alpha));
    }
    LinearMove(0, UnknownValue, retract, UnknownValue);
    return true;
}
