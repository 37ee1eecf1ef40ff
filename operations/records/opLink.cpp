#include "operations/records/opLink.h"

#include "operations/records/DepthChecks.h"

#include <cmath>

std::string opLink::Check(const JobSetup& job, const ToolRecord*) const
{
    const auto& p = params;
    if (auto message = CheckStep(p.Zstep); !message.empty()) return message;
    if (p.Ztop > job.Rapid) return "Rapid height is below top of work";
    if (auto message = CheckClearance(job, p.Ztop); !message.empty()) return message;
    if (p.Zdepth >= p.Ztop) return "Z finish must be less than Z top of material";
    if (p.Width > 2 * p.R1) return "Width must be less than 2 times R1";
    if (p.Width > 2 * p.R2) return "Width must be less than 2 time R2";
    // One circle within the other (or the second not to the right of the first) has no link
    // round it to follow.
    if (!(p.Length > std::fabs(p.R1 - p.R2))) return "Length must be larger than the difference of R1 and R2";
    return {};
}
