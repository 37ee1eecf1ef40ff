/*
 * Validates an engraving by its heights, font file name and text height, returning the message of
 * the first failed test or an empty string when all pass.
 */
#include "operations/records/opEngrave.h"

#include "operations/records/DepthChecks.h"

std::string opEngrave::Check(const JobSetup& job, const ToolRecord*) const
{
    if (params.Ztop > job.Rapid) return "Rapid height is below top of work";
    if (auto message = CheckClearance(job, params.Ztop); !message.empty()) return message;
    if (params.Zdepth > params.Ztop) return "Zdepth is below top of work";
    if (params.FontFile.empty()) return "Cannot find font file";
    if (params.Height <= 0) return "Height must be larger than Zero";
    return {};
}
