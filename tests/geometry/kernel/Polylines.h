// Polylines for tests: an owning handle and a builder from (x, y, bulge) triples.
#pragma once

#include "geometry/kernel/Polyline.h"

#include <memory>
#include <vector>

struct PolylineFree {
    void operator()(geo_polyline* p) const { geo_polyline_free(p); }
};
using PolylinePtr = std::unique_ptr<geo_polyline, PolylineFree>;

// Vertices as (x, y, bulge) triples; the last bulge is ignored.
inline geo_polyline* chain(const std::vector<double>& xyb)
{
    const int n = static_cast<int>(xyb.size() / 3);
    geo_polyline* pl = geo_polyline_new(n, n);
    for (int i = 0; i < n; ++i)
        geo_polyline_set_vertex(pl, i, xyb[3 * i], xyb[3 * i + 1], xyb[3 * i + 2]);
    return pl;
}
