/*
 * Validates a rectangular pocket: depths first, then its size and corner radius against the tool.
 */
#include "operations/records/opPocketRectangle.h"

#include "operations/records/DepthChecks.h"

std::string opPocketRectangle::Check(const JobSetup& job, const ToolRecord* tool) const
{
    const auto& p = params;
    // Without a tool both are 0, so the tests below judge the shape alone.
    const double D = tool ? tool->ToolDia : 0, r = D / 2;
    if (auto m = CheckDepths(job, p.Ztop, p.Zdepth, p.Zstep, "Z finish must be less than Z top of material"); !m.empty())
        return m;
    if (p.Length < 2 * D) return "Length must be larger than tool diameter times 2";
    if (p.Width < 2 * D) return "Width must be larger than tool diameter times 2";
    if (p.CorR > 0 && p.CorR < r) return "Corner radius must be larger than tool radius";
    // With Width 20 and a tool of 6, a corner radius up to 7 passes.
    if (p.CorR > (p.Width - D) / 2) return "Corner radius plus tool radius must be smaller than half of width";
    if (p.CorR > (p.Length - D) / 2) return "Corner radius plus tool radius must be smaller than half of Length";
    return {};
}
