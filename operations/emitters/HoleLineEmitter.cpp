// A line of holes evenly spaced from the first.
#include "operations/emitters/HoleCycle.h"

// VisitingOrder turns the start, Angle, Inc and Num into positions, HoleCycle::Of gathers the
// type, depths and the tool's Feed, and WriteHoleCycle joins the two; without positions, only the
// comment lines can be written.
bool GCodeWriter::EmitHoleLine(const HoleLineParams& p, const JobSetup& job, const ToolRecord& tool)
{
    if (job.UseGcodeComments) {
        AppendLine("(***Line of Holes***)");
        AppendLine("(Xstart:  " + FormatCoordinate(p.Xstart) + " Ystart: " + FormatCoordinate(p.Ystart) +
                   " Num: " + FormatGCodeNumber(p.Num) + " Inc: " + FormatCoordinate(p.Inc) + " )");
        AppendLine("(Angle:  " + FormatCoordinate(p.Angle) + " Ztop: " + FormatCoordinate(p.Ztop) +
                   " Depth: " + FormatCoordinate(p.Depth) + " Peck: " + FormatCoordinate(p.Peck) + " )");
    }
    WriteHoleCycle(*this, HoleCycle::Of(p, tool.Feed), VisitingOrder(p), job, tool);
    return true;
}
