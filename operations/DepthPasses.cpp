#include "operations/DepthPasses.h"

#include <cmath>

namespace {
// Half the last decimal of a job file's numbers: the most a saved step differs from the step
// that was cut.
constexpr double kSavedStepTolerance = 0.00005;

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
        // An equal step read back from a job file (1/3 saved as 0.3333) divides the depth into
        // the passes it was computed for, not one more.
        const double whole = std::round(ratio);
        if (whole >= 1 && std::fabs(depth / whole - Zstep) <= kSavedStepTolerance) {
            count = whole;
            return depth / whole;
        }
        count = std::trunc(ratio + 1);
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
