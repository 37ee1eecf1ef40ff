#include "operations/records/DepthChecks.h"

std::string CheckDepths(const JobSetup& job, double Ztop, double Zdepth, double Zstep, const char* finishMessage)
{
    if (Zstep < 0.0001) return "Cut depth must be larger than Zero";
    if (Ztop > job.Rapid) return "Rapid height is below top of work";
    if (auto message = CheckClearance(job, Ztop); !message.empty()) return message;
    if (Zdepth >= Ztop) return finishMessage;
    return {};
}

std::string CheckClearance(const JobSetup& job, double Ztop)
{
    if (job.Clear < 0) return std::string(kNegativeClearanceMessage);
    if (job.Rapid > Ztop + job.Clear) return {};
    return std::string(kRapidNotAboveClearanceMessage);
}
