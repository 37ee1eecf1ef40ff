// Sets the kernel's tolerance for one test and restores the previous one after it.
#pragma once

#include "geometry/kernel/Tolerance.h"

class ToleranceScope {
public:
    explicit ToleranceScope(double tolerance) : saved_(geo_get_tolerance()) { geo_set_tolerance(tolerance); }
    ~ToleranceScope() { geo_set_tolerance(saved_); }
    ToleranceScope(const ToleranceScope&) = delete;
    ToleranceScope& operator=(const ToleranceScope&) = delete;

private:
    double saved_;
};
