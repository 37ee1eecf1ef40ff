#pragma once
// Doubles that stand for integers (value-interface arguments, numbered parameters), truncated
// toward zero. A double no int holds (NaN, an infinity, beyond the int range) has no defined
// conversion, so it is refused where it comes in and clamped where it goes out.
#include <climits>
#include <cmath>

// False (out untouched) for a value no int holds.
inline bool TruncateToInt(double value, int& out)
{
    if (!std::isfinite(value) || value <= double(INT_MIN) - 1.0 || value >= double(INT_MAX) + 1.0) return false;
    out = int(value);
    return true;
}

// The truncated value, clamped to the int range; NaN gives 0.
inline int TruncateClamped(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= double(INT_MIN)) return INT_MIN;
    if (value >= double(INT_MAX)) return INT_MAX;
    return int(value);
}
