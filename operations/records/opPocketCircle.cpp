/*
 * Validates a circular pocket against its tool, depths and step over.
 */
#include "operations/records/opPocketCircle.h"

#include "operations/records/DepthChecks.h"

std::string opPocketCircle::Check(const JobSetup& job, const ToolRecord* tool) const
{
    const auto& p = params;
    // A tool exactly as wide as the pocket is refused too; without a tool this test is skipped.
    if (tool && tool->ToolDia >= p.Dia) return kToolLargerThanPocket;
    if (auto message = CheckDepths(job, p.Ztop, p.Zdepth, p.Zstep); !message.empty()) return message;
    // Rings of no width would never reach the boundary.
    if (p.StepOver <= 0) return "Step Over must be larger than Zero";
    if (p.StepOver > kMaxStepOver) return kStepOverAbove100;
    return {};
}
