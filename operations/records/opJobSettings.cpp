/*
 * Refuses job settings while MatNum is -1, meaning no material is selected.
 */
#include "operations/records/opJobSettings.h"

std::string opJobSettings::Check(const JobSetup&, const ToolRecord*) const
{
    if (params.MatNum == -1) return "You must select a material";
    return {};
}
