#include "operations/base/DepthPasses.h"

#include "common/Numbers.h"
#include "operations/base/JobLine.h"

#include <cmath>

namespace {

// How many more passes are tried for a step that reads back as its own count.
constexpr int kMoreCounts = 4;

double SavedStep(double step)
{
    double saved = step;
    Numbers::ParseDouble(JobLine::FormatDouble(step), saved);
    return saved;
}

// The equal passes for a step that does not divide the depth. An equal step read back from a
// job file (1/3 saved as 0.3333) divides the depth into the passes it was computed for, not
// one more: the count, of the two around the ratio and the nearer first, whose step a job
// line writes as this one. Otherwise the smallest count above the ratio.
double EqualPassCount(double depth, double step)
{
    const double ratio = depth / step;
    if (ratio - std::trunc(ratio) == 0) return ratio;
    const std::string saved = JobLine::FormatDouble(step);
    const double nearer = std::round(ratio);
    const double other = nearer == std::floor(ratio) ? std::ceil(ratio) : std::floor(ratio);
    for (const double whole : {nearer, other})
        if (whole >= 1 && JobLine::FormatDouble(depth / whole) == saved) return whole;
    return std::trunc(ratio + 1);
}

std::string& Strategy()
{
    static std::string strategy;
    return strategy;
}
}  // namespace

void SetZStepStrategy(const std::string& s)
{
    Strategy() = s;
}

const std::string& ZStepStrategy()
{
    return Strategy();
}

double CalcZPasses(double Ztop, double Zdepth, double Zstep, double& count)
{
    const double depth = Ztop - Zdepth;
    if (!std::isfinite(depth)) {
        count = 0;
        return 0;
    }
    if (!std::isfinite(Zstep) || Zstep <= 0 || Zstep > std::fabs(depth)) Zstep = std::fabs(depth);
    if (Zstep == 0) {
        count = 0;
        return 0;
    }
    const double ratio = depth / Zstep;
    if (ratio - std::trunc(ratio) == 0) {
        count = ratio;
        return Zstep;
    }
    if (ZStepStrategy() == "Equal ") {
        // The step is written back and saved with the job: a count whose saved step would
        // read back as another gives way to the next that does (more passes, none deeper).
        count = EqualPassCount(depth, Zstep);
        for (int i = 0; i < kMoreCounts && EqualPassCount(depth, SavedStep(depth / count)) != count; ++i) ++count;
        return depth / count;
    }
    count = ratio + 1;
    return Zstep;
}

double RightTriangleLeg(double a, double b)
{
    return std::sqrt(b * b - a * a);
}

double DegToRad(double deg)
{
    return deg * 0.017453292519943295;
}
