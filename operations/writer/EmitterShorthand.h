#pragma once
// The shape emitters' shorthand, in their move calls, for an axis that keeps its position.
#include "operations/writer/GCodeFormat.h"

inline constexpr double U = UnknownValue;
