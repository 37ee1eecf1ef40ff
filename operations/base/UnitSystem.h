#pragma once
// The two unit systems a job, a tool or the machine's feed limits are given in: inches (0) and
// millimetres (any other value, as JobSetup::Units and ToolRecord::ToolUnits hold them).
namespace UnitSystem {

inline constexpr int kInch = 0;
inline constexpr int kMetric = 1;
inline constexpr double kMmPerInch = 25.4;

inline bool IsMetric(int units)
{
    return units != kInch;
}

// A length, or a length a minute, given in `from` units, in `to` units.
inline double Convert(double value, int from, int to)
{
    if (IsMetric(from) == IsMetric(to)) return value;
    return IsMetric(from) ? value / kMmPerInch : value * kMmPerInch;
}

}  // namespace UnitSystem
