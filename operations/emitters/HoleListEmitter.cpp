// Holes given one by one, drilled at the plunge rate.
#include "operations/emitters/HoleCycle.h"

bool GCodeWriter::EmitHoleList(const HoleListParams& p, const JobSetup& job, const ToolRecord& tool)
{
    if (job.UseGcodeComments) {
        AppendLine("(***List of Holes***)");
        AppendLine("( Ztop: " + FormatCoordinate(p.Ztop) + " Depth: " + FormatCoordinate(p.Depth) +
                   " Peck: " + FormatCoordinate(p.Peck) + " )");
    }
    WriteHoleCycle(*this, HoleCycle::Of(p, tool.Plunge), VisitingOrder(p), job, tool);
    return true;
}
