/*
 * Checks the job settings, material first, and returns the first refusal or an empty string.
 */
#include "operations/opJobSettings.h"

std::string opJobSettings::Check(const JobSetup&, const ToolRecord*) const
{
    if (params.MatNum == -1) return "You must select a material";
    if (!RapidAboveClearance(params.Rapid, params.Clear)) return std::string(kRapidNotAboveClearanceMessage);
    return {};
}
