#include "geometry/kernel/Tolerance.h"

#include <cmath>

namespace {

struct Tolerances {
    double numeric = 1e-12;
    double point = 1e-11;
    double tiny = 1e-14;
};

thread_local Tolerances tolerances;

} // namespace

double geo_numeric_tolerance() { return tolerances.numeric; }
double geo_point_tolerance() { return tolerances.point; }
double geo_tiny_tolerance() { return tolerances.tiny; }

void geo_set_tolerance(double x)
{
    if (!(x > 0.0) || !std::isfinite(x))
        return;
    Tolerances& t = tolerances;
    t.point = x / t.numeric * t.point;
    t.numeric = x;
    t.tiny = 0.01 * x;
}

double geo_get_tolerance() { return tolerances.numeric; }

double geo_tolerance_ratio() { return tolerances.point / tolerances.numeric; }

double geo_angle_of(double y, double x)
{
    const double ptol = geo_point_tolerance();
    if (std::fabs(x) <= ptol) {
        if (std::fabs(y) <= ptol)
            return 0.0;
        return y > 0.0 ? GEO_HALF_PI : GEO_THREE_HALF_PI;
    }
    if (std::fabs(y) <= ptol)
        return x > 0.0 ? 0.0 : GEO_PI;
    const double a = std::atan2(y, x);
    return a < -geo_numeric_tolerance() ? a + GEO_TWO_PI : a;
}
