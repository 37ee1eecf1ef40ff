#include "operations/base/DepthPasses.h"

#include "common/Numbers.h"
#include "operations/base/JobLine.h"

#include <algorithm>
#include <cmath>

namespace {

// How many more passes are tried for a step that reads back as its own count.
constexpr int kMoreCounts = 4;
// One unit of the job file's last decimal.
constexpr double kLastDecimal = 1e-4;

// The value as a job file's four decimals give it back.
double Saved(double value)
{
    double saved = value;
    Numbers::ParseDouble(JobLine::FormatDouble(value), saved);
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

// Whether a job saved with this count of equal passes cuts them again once reopened, where the
// top and bottom read back with four decimals too: the saved step gives the count back with the
// depth as it stands and as the saved heights make it, and the step the reopened job cuts saves
// as the same text, so that a second save writes the same bytes.
bool ReadsBackAs(double count, double depth, double savedDepth)
{
    const double saved = Saved(depth / count);
    return EqualPassCount(depth, saved) == count && EqualPassCount(savedDepth, saved) == count &&
           Saved(savedDepth / count) == saved;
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
        const double savedDepth = Saved(Ztop) - Saved(Zdepth);
        for (int i = 0; i < kMoreCounts && !ReadsBackAs(count, depth, savedDepth); ++i) {
            // A step too fine for its four decimals reads back as another count: go on from
            // there, or from the count of the next finer saved step when that count is fewer.
            const double step = Saved(depth / count);
            double readBack = EqualPassCount(savedDepth, step);
            if (readBack <= count && step > kLastDecimal)
                readBack = EqualPassCount(savedDepth, Saved(step - kLastDecimal));
            count = std::isfinite(readBack) ? std::max(count + 1, readBack) : count + 1;
        }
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
