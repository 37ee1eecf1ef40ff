#include "operations/records/opSurface.h"

#include "operations/records/DepthChecks.h"
#include "operations/records/opPocketCircle.h"

std::string opSurface::Check(const JobSetup& job, const ToolRecord*) const
{
    const auto& p = params;
    if (auto m = CheckDepths(job, p.Ztop, p.Zdepth, p.Zstep, "Z finish must be less than Z start"); !m.empty()) return m;
    // Rows need a spacing: without one the raster has no end.
    if (!(p.StepOver > 0)) return "Step Over must be larger than Zero";
    if (p.StepOver > kMaxStepOver) return kStepOverAbove100;
    // A negative size puts the stock on the other side of its reference point, or (the width)
    // leaves no row at all.
    if (p.Length < 0) return "Length cannot be negative";
    if (p.Width < 0) return "Width cannot be negative";
    return {};
}
