// A bolt circle: holes evenly spaced counter-clockwise from the first.
#include "operations/emitters/HoleCycle.h"

// Writes the circle's settings as comment lines if the job wants them, then passes the positions
// from VisitingOrder and the tool's Feed to WriteHoleCycle; the result is true even when that call
// stops the writer.
bool GCodeWriter::EmitHoleCircle(const HoleCircleParams& p, const JobSetup& job, const ToolRecord& tool)
{
    if (job.UseGcodeComments) {
        AppendLine("(***Hole Circle***)");
        AppendLine("(Xcen:  " + FormatCoordinate(p.Xcen) + " Ycen: " + FormatCoordinate(p.Ycen) +
                   " Num: " + FormatGCodeNumber(p.Num) + " Dia: " + FormatCoordinate(p.Dia) + " )");
        AppendLine("(StAng:  " + FormatCoordinate(p.StAng) + " Ztop: " + FormatCoordinate(p.Ztop) +
                   " Depth: " + FormatCoordinate(p.Depth) + " )");
    }
    WriteHoleCycle(*this, HoleCycle::Of(p, tool.Feed), VisitingOrder(p), job, tool);
    return true;
}
