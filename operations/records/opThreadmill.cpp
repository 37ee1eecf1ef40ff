#include "operations/records/opThreadmill.h"

std::string opThreadmill::Check(const JobSetup& job, const ToolRecord*) const
{
    if (params.Ztop > job.Rapid) return "Rapid height is below top of work";
    if (params.Zdepth > params.Ztop) return "Zdepth is below top of work";
    // A lead of 0 has no turn count.
    if (!(params.Pitch > 0)) return "Pitch must be larger than Zero";
    return {};
}
