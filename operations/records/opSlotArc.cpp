/*
 * Validates an arc slot by its depth step, heights and width, returning the first failure.
 */
#include "operations/records/opSlotArc.h"

#include "operations/records/DepthChecks.h"

std::string opSlotArc::Check(const JobSetup& job, const ToolRecord* tool) const
{
    const auto& p = params;
    if (auto message = CheckStep(p.Zstep); !message.empty()) return message;
    if (p.Ztop > job.Rapid) return "Rapid height is below top of work";
    if (auto message = CheckClearance(job, p.Ztop); !message.empty()) return message;
    if (p.Zdepth >= p.Ztop) return "Z finish must be less than Z start";
    // The width is compared only when a tool is given; a slot exactly as wide as the tool is
    // refused.
    if (tool && tool->ToolDia >= p.SlotWidth) return "Slot must be wider than tool diameter";
    return {};
}
