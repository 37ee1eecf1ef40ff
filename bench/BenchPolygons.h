#pragma once
// Line polygons handed to ours and to Clipper alike: a region of one contour through the
// points, and the same points on Clipper's integer grid.
#include "geometry/cam/model/Contour.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <vector>

namespace bench_polygons {

constexpr double kScale = 1e6;

inline cam_region* PolygonRegion(const std::vector<geo_point>& pts)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (size_t i = 0; i < pts.size(); ++i)
        cam_contour_push_use(c, cam_edge_use_new(c, geo_edge_new_line(&pts[i], &pts[(i + 1) % pts.size()]), 1), 0);
    geo_list* contours = geo_list_new();
    geo_list_append(contours, c);
    return cam_region_new(contours);
}

inline ClipperLib::Paths ClipperPaths(const std::vector<geo_point>& pts)
{
    ClipperLib::Path path;
    for (const geo_point& p : pts)
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                          static_cast<ClipperLib::cInt>(std::llround(p.y * kScale)));
    return {path};
}

} // namespace bench_polygons
