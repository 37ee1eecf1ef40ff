/*
 * Keeps one set of tolerances per thread and uses it to snap vectors to axis angles.
 */
#include "geometry/kernel/Tolerance.h"

#include <cmath>

constinit thread_local geo_tolerance_set geo_thread_tolerances = {1e-12, 1e-11, 1e-14};

void geo_set_tolerance(double x)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(x > 0.0) || !std::isfinite(x))
        return;
    geo_tolerance_set& t = geo_thread_tolerances;
    // Runs before numeric is overwritten, because it divides by the old value: from 1e-12 and
    // 1e-11, x = 1e-6 gives 1e-5.
    t.point = x / t.numeric * t.point;
    t.numeric = x;
    t.tiny = 0.01 * x;
}

double geo_get_tolerance() { return geo_thread_tolerances.numeric; }

double geo_tolerance_ratio() { return geo_thread_tolerances.point / geo_thread_tolerances.numeric; }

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
