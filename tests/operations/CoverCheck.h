#pragma once
// An independent check that a pocket's program leaves no material behind: the walls drawn from
// the entities (WallCheck.h), the area the tool centre may reach (the region shrunk by the
// radius, by Clipper) against what the tool sweeps along rs274's moves at depth (each move
// grown by the radius, by Clipper). What the sweep misses is material left standing.
#include "WallCheck.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <vector>

namespace CoverCheck {

// Clipper's integer units per unit of the job.
constexpr double kScale = 1e5;

// The points of a wall or a move, one every `step` along it (at least its ends).
template <class PointAt>
void Sample(ClipperLib::Path& out, double length, double step, PointAt at)
{
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / step)));
    for (int k = 0; k <= pieces; ++k) {
        const WallCheck::Pt p = at(static_cast<double>(k) / pieces);
        out.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                       static_cast<ClipperLib::cInt>(std::llround(p.y * kScale))});
    }
}

inline WallCheck::Pt WallPoint(const WallCheck::Wall& w, double share)
{
    if (!w.arc) return {w.a.x + (w.b.x - w.a.x) * share, w.a.y + (w.b.y - w.a.y) * share};
    return {w.c.x + w.r * std::cos(w.a0 + w.sweep * share), w.c.y + w.r * std::sin(w.a0 + w.sweep * share)};
}

inline double Area(const ClipperLib::Paths& paths)
{
    double area = 0;
    for (const auto& path : paths) area += ClipperLib::Area(path);
    return area / (kScale * kScale);
}

// The area, in the job's units squared, of the material within reach of the tool (radius
// `radius`, inch when `inch`) that the cutting moves at or below `depth` leave uncut; `step`
// is the spacing of the points that stand for arcs.
inline double UncutArea(const std::vector<WallCheck::Contour>& walls, const Rs274Reference::Trace& trace, double radius,
                        double depth, bool inch, double step)
{
    using namespace ClipperLib;
    Paths outline;
    for (const WallCheck::Contour& contour : walls) {
        Path path;
        for (const WallCheck::Wall& w : contour) {
            const double length = w.arc ? std::fabs(w.sweep) * w.r : std::hypot(w.b.x - w.a.x, w.b.y - w.a.y);
            Sample(path, length, step, [&](double share) { return WallPoint(w, share); });
        }
        outline.push_back(path);
    }
    Paths region, reach, swept, uncut;
    SimplifyPolygons(outline, region, pftEvenOdd);
    ClipperOffset shrink;
    shrink.ArcTolerance = radius * kScale / 200;
    shrink.AddPaths(region, jtRound, etClosedPolygon);
    shrink.Execute(reach, -radius * kScale);

    const double scale = inch ? 25.4 : 1;
    // Grown one by one and united in batches: one offset of every move at once makes Clipper
    // intersect them all together.
    ClipperOffset sweep;
    sweep.ArcTolerance = shrink.ArcTolerance;
    Clipper unite;
    int batch = 0;
    auto flush = [&] {
        Paths grown;
        sweep.Execute(grown, radius * kScale);
        sweep.Clear();
        unite.AddPaths(grown, ptSubject, true);
        unite.Execute(ctUnion, swept, pftNonZero, pftNonZero);
        unite.Clear();
        unite.AddPaths(swept, ptSubject, true);
        batch = 0;
    };
    constexpr int kBatch = 200;
    for (const auto& m : trace.moves) {
        if (m.kind == Rs274Reference::MoveKind::Traverse || std::max(m.start.z, m.end.z) / scale > depth + 1e-9) continue;
        const WallCheck::Path move(m, scale);
        Path path;
        Sample(path, move.length, step, [&](double share) { return move.At(share); });
        sweep.AddPath(path, jtRound, etOpenRound);
        if (++batch == kBatch) flush();
    }
    flush();

    Clipper difference;
    difference.AddPaths(reach, ptSubject, true);
    difference.AddPaths(swept, ptClip, true);
    difference.Execute(ctDifference, uncut, pftNonZero, pftNonZero);
    return Area(uncut);
}

}  // namespace CoverCheck
