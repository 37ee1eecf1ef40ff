#include "operations/records/opTool.h"

#include "operations/params/ToolStrategyRecord.h"

// The tool dialog validates without a current tool: only the record is checked.
std::string opTool::Check(const JobSetup& job, const ToolRecord*) const
{
    const auto& t = params;
    if (t.ToolType != 0) {
        if (t.TapRPM > job.MaxRPM) return "Requested speed greater than Machine maximum";
        if (t.TapRetRPM > job.MaxRPM) return "Requested retract speed greater than Machine maximum";
        return {};
    }
    if (t.ToolDia < 0.001) return "Tool Diameter must be larger than .001";
    return CheckCuttingData(ToolStrategyRecord::Of(t), job, 0.01, "Plunge must be greater than .01");
}
