#include "operations/records/opPolygon.h"

#include "operations/base/DepthPasses.h"
#include "operations/records/DepthChecks.h"

#include <cmath>

std::string opPolygon::Check(const JobSetup& job, const ToolRecord* tool) const
{
    const auto& p = params;
    if (p.NumSides < 3) return "Polygon Must have more than 2 sides";
    const double toolDia = tool ? tool->ToolDia : 0;
    if (toolDia >= p.Dia) return "Tool dia larger than pocket";
    // Inside the outline the tool must fit the circle that touches the sides, which is smaller
    // than Dia when Dia passes through the corners.
    const double inscribed = p.Form != 0 ? p.Dia * std::cos(DegToRad(180.0 / p.NumSides)) : p.Dia;
    if ((p.InOut == 0 || p.InOut == 3) && toolDia >= inscribed) return "Tool dia larger than pocket";
    return CheckDepths(job, p.Ztop, p.Zdepth, p.Zstep, "Z finish must be less than Z start");
}
