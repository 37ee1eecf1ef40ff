#include "dialogs/holes_tools/FeedsAndSpeeds.h"

#include "operations/base/UnitSystem.h"

#include <algorithm>
#include <cmath>

namespace FeedsAndSpeeds {
namespace {

using UnitSystem::kMmPerInch;
constexpr double kMetresPerFoot = 0.3048;
// The value of pi the speeds have always been worked out with: speeds shown by earlier
// versions come out the same.
constexpr double kPi = 3.1415926;
constexpr double kUnknownTypeSpeed = 100.0;
constexpr double kLeastChipLoad = 0.0001;
constexpr double kLeastPlunge = 0.01;
constexpr double kHssShare = 0.333;

bool Metric(const JobSetup& job)
{
    return UnitSystem::IsMetric(job.Units);
}

}  // namespace

double DiameterInJobUnits(double diameter, int toolUnits, const JobSetup& job)
{
    return UnitSystem::Convert(diameter, toolUnits, job.Units);
}

double SurfaceSpeed(int toolType, const JobSetup& job)
{
    double speed = kUnknownTypeSpeed;
    switch (toolType) {
    case kHss: speed = job.SfmHss; break;
    case kHssTin: speed = job.SfmHssTin; break;
    case kCarbide: speed = job.SfmCarbide; break;
    case kCarbideTin: speed = job.SfmCarbideTin; break;
    default: break;
    }
    return Metric(job) ? speed * kMetresPerFoot : speed;
}

std::optional<double> ChipLoad(double diameter, int toolType, const JobSetup& job)
{
    if (!(diameter > 0)) return std::nullopt;
    const double largest = Metric(job) ? kMmPerInch : 1.0;  // the diameter from which the load stays
    double base = diameter < largest ? diameter * 0.01 : largest * 0.01;
    if (toolType <= kHssTin) base *= kHssShare;
    return std::max(job.FeedFactor * base, kLeastChipLoad);
}

std::optional<Cutting> Compute(double diameter, double surfaceSpeed, double chipLoad, int flutes, const JobSetup& job)
{
    if (!(diameter > 0)) return std::nullopt;
    const double perUnit = Metric(job) ? 1000.0 : 12.0;  // millimetres in a metre, inches in a foot
    const double speed = Limited(surfaceSpeed * perUnit / (diameter * kPi), job.MaxRPM, kSpeedDecimals);
    const double feed = speed * flutes * chipLoad;
    return Cutting{speed, feed, std::max(job.PlungeFactor * feed, kLeastPlunge)};
}

// A whole count of the last decimal over a power of ten is the double that the shown text reads
// back as; the count is rounded down where rounding to nearest would pass the maximum.
double ShownMaximum(double maximum, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double count = std::round(maximum * scale);
    return count / scale > maximum ? (count - 1) / scale : count / scale;
}

double Limited(double value, double maximum, int decimals)
{
    return AtMaximum(value, maximum, decimals) ? ShownMaximum(maximum, decimals) : value;
}

bool AtMaximum(double value, double maximum, int decimals)
{
    return value >= ShownMaximum(maximum, decimals);
}

}  // namespace FeedsAndSpeeds
