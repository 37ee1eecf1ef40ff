#include "operations/records/opPolygon.h"

#include "operations/records/DepthChecks.h"

std::string opPolygon::Check(const JobSetup& job, const ToolRecord* tool) const
{
    const auto& p = params;
    if (p.NumSides < 3) return "Polygon Must have more than 2 sides";
    const double toolDia = tool ? tool->ToolDia : 0;
    if (toolDia >= p.Dia) return "Tool dia larger than pocket";
    // Inside the outline the tool must fit the circle that touches the sides.
    if ((p.InOut == 0 || p.InOut == 3) && toolDia >= p.InscribedDia()) return "Tool dia larger than pocket";
    return CheckDepths(job, p.Ztop, p.Zdepth, p.Zstep, "Z finish must be less than Z start");
}
