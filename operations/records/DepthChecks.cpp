#include "operations/records/DepthChecks.h"

namespace {
// The least cut depth a step may have.
constexpr double kLeastStep = 0.0001;
// How far under the least step a step may fall by rounding alone: Equal passes write the step
// back as depth / passes (0.3 in 3,000 passes is 9.999999999999999e-05), and the job list checks
// the record again at every regeneration.
constexpr double kStepRounding = 1e-15;
}  // namespace

std::string CheckStep(double Zstep)
{
    if (Zstep < kLeastStep - kStepRounding) return "Cut depth must be larger than Zero";
    return {};
}

std::string CheckDepths(const JobSetup& job, double Ztop, double Zdepth, double Zstep, const char* finishMessage)
{
    if (auto message = CheckStep(Zstep); !message.empty()) return message;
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
