// The point of a bulge arc record at parameter t.
#pragma once

#include "geometry/kernel/Bulge.h"

inline geo_point bulgePoint(const geo_arc* arc, double t)
{
    geo_point p;
    geo_bulge_point_deriv(arc, t, &p, nullptr);
    return p;
}
