#include "operations/DepthPasses.h"

#include <cmath>

namespace {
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
