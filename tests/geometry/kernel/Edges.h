// Owning handles for edges in tests, and short constructors.
#pragma once

#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/Memory.h"

#include <memory>

// Gives each EdgePtr sole ownership: unique_ptr calls this once when it lets go of an edge, and
// skips the call when it holds null.
struct EdgeFree {
    void operator()(geo_edge* e) const { geo_edge_free(e); }
};
using EdgePtr = std::unique_ptr<geo_edge, EdgeFree>;

// An arc span from its ends and its bulge.
inline geo_arc arc(double x0, double y0, double bulge, double x1, double y1) { return {x0, y0, bulge, x1, y1, 0}; }

inline EdgePtr lineEdge(double x0, double y0, double x1, double y1)
{
    const geo_point a = {x0, y0}, b = {x1, y1};
    return EdgePtr(geo_edge_new_line(&a, &b));
}

inline EdgePtr arcEdge(double cx, double cy, double sx, double sy, double ex, double ey, int direction)
{
    const geo_point c = {cx, cy}, s = {sx, sy}, e = {ex, ey};
    return EdgePtr(geo_edge_new_arc_center(&c, &s, &e, direction));
}

// The start is the circle's rightmost point, so centre (1, 1) with r = 1 starts at (2, 1). With r
// = 0 the start falls on the centre.
inline EdgePtr circleEdge(double cx, double cy, double r)
{
    const geo_point c = {cx, cy}, s = {cx + r, cy};
    return EdgePtr(geo_edge_new_circle(&c, &s));
}
