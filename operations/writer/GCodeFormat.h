#pragma once
// Number formats of the G-code the writer produces; each number is followed by one blank.
#include <string>

// Marker for an axis that keeps its position, or a value not set yet. Tested by exact equality.
inline constexpr double UnknownValue = -1e-20;

std::string FormatGCodeNumber(int n);      // "%02d "
std::string FormatCoordinate(double v);    // "%.4f "
// The value a controller reads from FormatCoordinate(v) ("-0.0000" is 0).
double PrintedCoordinate(double v);
// The step of a coordinate's four decimals.
inline constexpr double kCoordinateStep = 1e-4;
std::string FormatFeedRate(double v);      // "%.2f "
