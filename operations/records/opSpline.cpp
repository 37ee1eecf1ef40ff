/*
 * Refuses spline parameters that cannot be cut: the first check that fails returns its message,
 * and an empty string means the record passed.
 */
#include "operations/records/opSpline.h"

#include "operations/records/DepthChecks.h"

std::string opSpline::Check(const JobSetup& job, const ToolRecord* tool) const
{
    const auto& p = params;
    if (auto message = CheckStep(p.Zstep); !message.empty()) return message;
    if (p.Ztop > job.Rapid) return "Rapid height is below edge of work";
    if (auto message = CheckClearance(job, p.Ztop); !message.empty()) return message;
    // No depth to cut: the passes would have no step to write back.
    if (p.Zdepth >= p.Ztop) return "Z finish must be less than Z start";
    if (p.NumTeeth < 1) return "Number of teeth must be greater than zero";
    if (p.X1 == p.X2) return "X1 must be different than X2";
    if (p.X1 > p.X2) return "X1 must be less than X2";
    // Without a tool the width goes unchecked; a slot exactly as wide as the tool passes.
    if (tool && tool->ToolDia > p.SlotWidth) return "Slot width must be greater than tool diameter";
    return {};
}
