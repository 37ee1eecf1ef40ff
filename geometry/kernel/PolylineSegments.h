// A polyline's segment i (vertices i and i + 1) as a bulge arc record.
#pragma once

#include "geometry/kernel/Polyline.h"
#include "geometry/kernel/Sizes.h"

inline geo_arc segmentOf(const geo_polyline* chain, int i)
{
    const double* v = chain->vertices + 3 * sz(i);
    return {v[0], v[1], v[2], v[3], v[4], 0};
}
