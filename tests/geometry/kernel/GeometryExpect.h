// Comparisons of kernel records in tests, printing both points on failure.
#pragma once

#include "geometry/kernel/Point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

inline void PrintTo(const geo_point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

// Each coordinate is compared on its own, so with tolerance 1 an offset of (1, 1) passes although
// its length is about 1.41. A NaN coordinate fails, since every comparison with it is false.
inline ::testing::AssertionResult PointsNear(const char* actualText, const char* expectedText, const char*,
                                             const geo_point& actual, const geo_point& expected, double tolerance)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualText << " is (" << actual.x << ", " << actual.y << "), "
                                         << expectedText << " is (" << expected.x << ", " << expected.y << ")";
}

// A braced point must be wrapped in parentheses, as in (geo_point{0, 1}), or the preprocessor
// splits it at its comma.
#define EXPECT_POINT_NEAR(actual, expected, tolerance) EXPECT_PRED_FORMAT3(PointsNear, actual, expected, tolerance)
