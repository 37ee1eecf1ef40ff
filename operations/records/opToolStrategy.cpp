/*
 * Hands the strategy's own data to the shared check, ignoring the current tool.
 */
#include "operations/records/opToolStrategy.h"

std::string opToolStrategy::Check(const JobSetup& job, const ToolRecord*) const
{
    return CheckCuttingData(params, job, 0.001, "Plunge must be greater than .001");
}
