#pragma once
// Line polygons handed to ours and to Clipper alike: a region of one contour through the
// points, and the same points on Clipper's integer grid.
#include "geometry/cam/model/Contour.h"
#include "geometry/kernel/Tolerance.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <vector>

namespace bench_polygons {

constexpr double kScale = 1e6;

// The polyline operation's kernel tolerance, one grid step, held for a benchmark's run: at the
// kernel's default tolerance the library refuses coordinates as large as these shapes'.
class PolylineTolerance {
public:
    PolylineTolerance() : before_(geo_get_tolerance()) { geo_set_tolerance(1 / kScale); }
    ~PolylineTolerance() { geo_set_tolerance(before_); }
    PolylineTolerance(const PolylineTolerance&) = delete;
    PolylineTolerance& operator=(const PolylineTolerance&) = delete;

private:
    double before_;
};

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
