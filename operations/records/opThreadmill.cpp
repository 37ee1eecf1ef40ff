#include "operations/records/opThreadmill.h"

std::string opThreadmill::Check(const JobSetup& job, const ToolRecord* tool) const
{
    if (params.Ztop > job.Rapid) return "Rapid height is below top of work";
    if (params.Zdepth > params.Ztop) return "Zdepth is below top of work";
    // A lead of 0 has no turn count.
    if (!(params.Pitch > 0)) return "Pitch must be larger than Zero";
    // Inside, a tool as wide as the thread has no circle to run on: wider, it would run on the
    // far side of the axis and cut past the thread.
    if (params.InOut == 0 && tool && tool->ToolDia >= params.Diameter)
        return "Tool diameter must be smaller than the thread diameter";
    return {};
}
