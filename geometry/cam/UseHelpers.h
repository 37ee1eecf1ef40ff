// Small queries on edge uses that many of the contour library's files ask.
#pragma once

#include "geometry/cam/Intersections.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <cstdint>

// The bits that say which contour a use came from.
constexpr std::uint32_t kOrigins = CAM_USE_BOUNDARY | CAM_USE_ISLAND;

// Whether a comes before b along a use of the given direction.
inline bool before(int direction, double a, double b)
{
    return direction > 0 ? a < b : a > b;
}

inline bool nearParam(double a, double b)
{
    return std::fabs(a - b) <= geo_numeric_tolerance();
}

// The unit tangent at the use's start (end); false when it has none.
inline bool unitTangent(const cam_edge_use* use, bool atStart, geo_point* t)
{
    return (atStart ? cam_edge_use_start_tangent(use, t) : cam_edge_use_end_tangent(use, t)) &&
           geo_vec_normalize(t, t);
}

inline geo_point wholeUseMiddle(const cam_edge_use* use)
{
    return cam_edge_use_mid_between(use, cam_edge_use_start_param(use).t, cam_edge_use_end_param(use).t);
}
