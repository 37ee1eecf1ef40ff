/*
 * Validates a gear without looking at the tool; the first failed test gives the message.
 */
#include "operations/records/opGear.h"

#include "operations/records/DepthChecks.h"

std::string opGear::Check(const JobSetup& job, const ToolRecord*) const
{
    const auto& p = params;
    if (auto message = CheckStep(p.Cut); !message.empty()) return message;
    if (job.Rapid < 0.001) return "Rapid height is below edge of work";
    if (p.NumTeeth < 1) return "Number of teeth must be greater than zero";
    // Xstart may lie on either side of Xend; only a cut of no length is refused.
    if (p.Xend == p.Xstart) return "Xstart must be different than Xend";
    if (p.Diameter <= 0) return "Diameter must be greater than zero";
    return {};
}
