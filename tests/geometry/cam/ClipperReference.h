// Clipper 6.4 as the reference of the offset and boolean tests: polygons are handed over on a
// fixed integer grid, so both sides see exactly the same input.
#pragma once

#include "Shapes.h"
#include "Toolpath.h"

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

// The region's contours sampled for Clipper, which fills them even-odd: orientation aside.
inline ClipperLib::Paths regionPaths(const cam_region* region)
{
    constexpr double kSampleStep = 0.01;
    ClipperLib::Paths paths;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        paths.push_back(toClipper(contourSamples(static_cast<const cam_contour*>(geo_node_data(n)), kSampleStep)));
    return paths;
}

inline ClipperLib::Paths clipperClip(const ClipperLib::Paths& a, const ClipperLib::Paths& b, ClipperLib::ClipType op,
                                     ClipperLib::PolyFillType fill = ClipperLib::pftEvenOdd)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a, ClipperLib::ptSubject, true);
    clipper.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    clipper.Execute(op, out, fill, fill);
    return out;
}

inline ClipperLib::Paths clipperGrow(const ClipperLib::Paths& paths, double d)
{
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = 1e-4 * kClipperScale;
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offset.Execute(out, d * kClipperScale);
    return out;
}
