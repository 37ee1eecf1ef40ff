#pragma once
// The reference pockets are timed against: Clipper's concentric round-join offsets of the
// material (the loops alone, without links or rest material), on Clipper's integer grid.
#include "geometry/kernel/Point.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <vector>

namespace clipper_pocket {

constexpr double kScale = 1e6;
constexpr double kArcTolerance = 1e-3; // drawing units

// An ellipse about (cx, 0) of n vertices, on Clipper's grid so both sides see the same polygon.
inline std::vector<geo_point> EllipsePoints(double cx, double a, double b, int n, bool clockwise)
{
    std::vector<geo_point> pts;
    for (int i = 0; i < n; ++i) {
        const double t = (clockwise ? -1 : 1) * 2 * 3.141592653589793 * i / n;
        pts.push_back({std::round((cx + a * std::cos(t)) * kScale) / kScale, std::round(b * std::sin(t) * kScale) / kScale});
    }
    return pts;
}

inline ClipperLib::Path ToPath(const std::vector<geo_point>& pts)
{
    ClipperLib::Path path;
    for (const geo_point& p : pts)
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                          static_cast<ClipperLib::cInt>(std::llround(p.y * kScale)));
    return path;
}

// The loops at the tool radius and every stepover inside it, until nothing is left, outermost first.
inline ClipperLib::Paths Loops(const ClipperLib::Paths& material, double toolRadius, double stepover)
{
    ClipperLib::Paths loops;
    for (double d = toolRadius;; d += stepover) {
        ClipperLib::ClipperOffset offset(2.0, kArcTolerance * kScale);
        offset.AddPaths(material, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        offset.Execute(out, -d * kScale);
        if (out.empty())
            return loops;
        loops.insert(loops.end(), out.begin(), out.end());
    }
}

} // namespace clipper_pocket
