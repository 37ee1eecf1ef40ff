// Clipper 6.4 as the reference of the offset and boolean tests: polygons are handed over on a
// fixed integer grid, so both sides see exactly the same input.
#pragma once

#include "Shapes.h"

#include <polyclipping/clipper.hpp>

inline constexpr double kClipperScale = 1e6;

inline ClipperLib::Path toClipper(const std::vector<geo_point>& pts)
{
    ClipperLib::Path path;
    for (const geo_point& p : pts)
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kClipperScale)),
                          static_cast<ClipperLib::cInt>(std::llround(p.y * kClipperScale)));
    return path;
}

// The points moved onto the grid Clipper works on.
inline std::vector<geo_point> onGrid(const std::vector<geo_point>& pts)
{
    std::vector<geo_point> out;
    for (const auto& p : toClipper(pts))
        out.push_back({p.X / kClipperScale, p.Y / kClipperScale});
    return out;
}

inline double clipperArea(const ClipperLib::Paths& paths)
{
    double area = 0;
    for (const auto& p : paths)
        area += ClipperLib::Area(p);
    return area / (kClipperScale * kClipperScale);
}
