#include "operations/records/opCircle.h"

#include "operations/records/DepthChecks.h"
#include "operations/records/opPocketCircle.h"

std::string opCircle::Check(const JobSetup& job, const ToolRecord* tool) const
{
    const auto& p = params;
    if (auto message = CheckDepths(job, p.Ztop, p.Zdepth, p.Zstep); !message.empty()) return message;
    if (p.InOut == 3 && p.StepOver <= 1) return "Step Over must be greater than 1";
    if (p.InOut == 3 && p.StepOver > kMaxStepOver) return kStepOverAbove100;
    if (!tool) return {};
    if (p.InOut == 0 && tool->ToolDia >= p.Dia) return kToolLargerThanCircle;
    // A pocket needs room for the tool centre to move; without it the rings have no boundary.
    if (p.InOut == 3 && tool->ToolDia >= p.Dia) return kToolLargerThanPocket;
    return {};
}
