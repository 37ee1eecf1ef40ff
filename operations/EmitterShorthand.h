#pragma once
// The shape emitters' shorthand, in their move calls, for an axis that keeps its position.
#include "operations/GCodeFormat.h"

inline constexpr double U = UnknownValue;
