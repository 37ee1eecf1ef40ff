/*
 * Tests step, rapid height and final depth in turn, so a job with several faults reports only the
 * first.
 */
#include "operations/CutChecks.h"

std::string CheckCutDepths(const JobSetup& job, double Ztop, double Zdepth, double Zstep)
{
    if (Zstep < 0.0001) return "Cut depth must be larger than Zero";
    if (Ztop > job.Rapid) return "Rapid height is below top of work";
    if (Zdepth >= Ztop) return "Z finish must be less than Z start";
    return {};
}
