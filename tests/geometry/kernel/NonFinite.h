#pragma once
// The values that are not numbers, or not finite, which hostile input brings.
#include <limits>

namespace {
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
}  // namespace
