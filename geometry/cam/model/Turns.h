// Turning of tangents along contours.
#pragma once

#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

// Cross products of unit tangents below this count as no turn.
constexpr double kTurnThreshold = 0.000174532925199433;
constexpr double kFullTurn = GEO_TWO_PI;

// The vector v turned a quarter turn in the sense of turn (+1 counter-clockwise).
inline geo_point quarterTurn(const geo_point& v, int turn)
{
    return turn > 0 ? geo_point{-v.y, v.x} : geo_point{v.y, -v.x};
}
