/*
 * Validates a straight slot, returning the message of the first failed test or an empty string.
 */
#include "operations/records/opSlotLinear.h"

#include "operations/records/DepthChecks.h"

std::string opSlotLinear::Check(const JobSetup& job, const ToolRecord* tool) const
{
    const auto& p = params;
    // Unlike the arc slot, a missing tool is itself a failure. This must stay ahead of the width
    // test, which reads ToolDia without checking the pointer.
    if (!tool) return "Bad parameter passed!";
    if (auto message = CheckStep(p.Zstep); !message.empty()) return message;
    if (p.Ztop > job.Rapid) return "Rapid height is below top of work";
    if (auto message = CheckClearance(job, p.Ztop); !message.empty()) return message;
    if (p.Zdepth >= p.Ztop) return "Z finish must be less than Z start";
    if (tool->ToolDia >= p.SlotWidth) return "Slot width must be more than tool diameter";
    if (p.Length <= 0) return "Length must be larger than zero";
    // The roughing rings would run past the sides by a negative allowance.
    if (p.Finish < 0) return "Finish Pass cannot be negative";
    return {};
}
