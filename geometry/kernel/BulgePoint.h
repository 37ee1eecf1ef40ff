// The point of a bulge arc record at parameter t.
#pragma once

#include "geometry/kernel/Bulge.h"

// The record's stored ends inline, as geo_bulge_point_deriv gives them.
inline geo_point bulgePoint(const geo_arc* arc, double t)
{
    if (t == 0)
        return {arc->x0, arc->y0};
    if (t == 1)
        return {arc->x1, arc->y1};
    geo_point p;
    geo_bulge_point_deriv(arc, t, &p, nullptr);
    return p;
}
