#pragma once
// An independent check that a pocket's program leaves no material behind: the walls drawn from
// the entities (WallCheck.h), the area the tool centre may reach (the region shrunk by the
// radius, by Clipper) against what the tool sweeps along rs274's moves at depth (the moves grown
// by the radius, by Clipper). What the sweep misses is material left standing.
//
// The sweep is taken a little short of the truth, never beyond it: arcs become chords at most
// kChordShare of the radius off them and the moves grow by the radius less that and Clipper's
// unit, and Clipper's round ends lie inside their circles. The reach is taken from the walls
// at least as finely. Whatever the sweep misses is left, whatever the numbers' rounding.
//
// Rings a small step apart overlap many times over: the uncut area is cut down by one short
// stretch of moves after another, each grown on its own, so that Clipper never meets more than
// the stretch and what is still uncut.
#include "WallCheck.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace CoverCheck {

// Clipper's integer units per unit of the job.
constexpr double kScale = 1e5;
// The farthest a chord strays from its arc, as a share of the tool radius.
constexpr double kChordShare = 1e-3;
// Moves grown and taken off the uncut area at a time.
constexpr int kStretchMoves = 16;
// How far above the depth asked the program's four decimals may leave a cut at depth.
constexpr double kLastDecimal = 1e-4;

inline ClipperLib::IntPoint ToClipper(WallCheck::Pt p)
{
    return {static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)), static_cast<ClipperLib::cInt>(std::llround(p.y * kScale))};
}

// Appends the points of a line (sweep 0) or an arc of radius r sweeping `sweep`, chords at most
// `chord` off it, at each share of it from its start (which is left out when `skipStart`).
template <class PointAt>
void AppendChords(ClipperLib::Path& out, double r, double sweep, double chord, bool skipStart, PointAt at)
{
    int pieces = 1;
    if (sweep != 0 && r > chord) {
        const double most = 2 * std::acos(1 - chord / r);
        pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / most)));
    } else if (sweep != 0) {
        pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 8))));
    }
    for (int k = skipStart ? 1 : 0; k <= pieces; ++k) out.push_back(ToClipper(at(static_cast<double>(k) / pieces)));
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

// The box of the paths; an empty box (left past right) when there are no points.
inline ClipperLib::IntRect Bounds(const ClipperLib::Paths& paths)
{
    ClipperLib::IntRect box{1, 1, 0, 0};
    bool first = true;
    for (const auto& path : paths)
        for (const auto& p : path) {
            if (first) box = {p.X, p.Y, p.X, p.Y};
            first = false;
            box = {std::min(box.left, p.X), std::min(box.top, p.Y), std::max(box.right, p.X), std::max(box.bottom, p.Y)};
        }
    return box;
}

inline bool Overlap(const ClipperLib::IntRect& a, const ClipperLib::IntRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// What the moves leave: its area in the job's units squared and its pieces (Clipper's units);
// and how many cutting moves reach the depth.
struct Uncut {
    double area = 0;
    ClipperLib::Paths pieces;
    int movesAtDepth = 0;

    // Each piece's area and the corners of its box, in the job's units; the largest first.
    std::string Describe(int most = 5) const
    {
        std::vector<std::pair<double, const ClipperLib::Path*>> sized;
        for (const auto& piece : pieces) sized.push_back({std::fabs(ClipperLib::Area(piece)) / (kScale * kScale), &piece});
        std::sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::ostringstream out;
        for (int i = 0; i < static_cast<int>(sized.size()) && i < most; ++i) {
            const ClipperLib::IntRect box = Bounds({*sized[i].second});
            out << sized[i].first << " at [" << box.left / kScale << ", " << box.right / kScale << "] x ["
                << box.top / kScale << ", " << box.bottom / kScale << "]\n";
        }
        return out.str();
    }
};

// The band at the walls that the program's decimals (`tolerance`, in the job's units) and the
// chords of this check may leave standing: those of the moves' arcs, of the round ends they
// grow, of the walls' hollow arcs and of the corners they are shrunk and grown back round, each
// up to a chord share of the radius.
inline double Margin(double radius, double tolerance)
{
    return tolerance + 4 * radius * kChordShare;
}

// The material that the cutting moves at `depth` (within the program's last decimal) or below
// leave uncut of what the tool (radius `radius`, inch when `inch`) could cut inside the walls
// anywhere its centre reaches, less a band `inset` wide at the walls. With the radius as the
// inset, the material within reach of the centre; with what the program's decimals and the
// chords take off, all that the tool could cut (which leaves the sharp inside corners).
inline Uncut UncutArea(const std::vector<WallCheck::Contour>& walls, const Rs274Reference::Trace& trace, double radius,
                       double depth, bool inch, double inset)
{
    using namespace ClipperLib;
    const double chord = radius * kChordShare;
    Paths outline;
    for (const WallCheck::Contour& contour : walls) {
        Path path;
        for (const WallCheck::Wall& w : contour)
            AppendChords(path, w.r, w.arc ? w.sweep : 0, chord, !path.empty(), [&](double share) { return WallPoint(w, share); });
        outline.push_back(path);
    }
    Uncut uncut;
    Paths region;
    SimplifyPolygons(outline, region, pftEvenOdd);
    ClipperOffset shrink;
    shrink.ArcTolerance = chord * kScale;
    shrink.AddPaths(region, jtRound, etClosedPolygon);
    shrink.Execute(uncut.pieces, -radius * kScale);
    if (inset < radius) {
        ClipperOffset grow;
        grow.ArcTolerance = chord * kScale;
        grow.AddPaths(uncut.pieces, jtRound, etClosedPolygon);
        grow.Execute(uncut.pieces, (radius - inset) * kScale);
    }

    // The cutting moves at depth as stretches of one path each, every move joined to the last
    // where it starts at its end.
    const double scale = inch ? 25.4 : 1;
    std::vector<Path> stretches;
    int inStretch = 0;
    WallCheck::Pt last{NAN, NAN};
    for (const auto& m : trace.moves) {
        if (m.kind == Rs274Reference::MoveKind::Traverse || std::max(m.start.z, m.end.z) / scale > depth + kLastDecimal) {
            last = {NAN, NAN};
            continue;
        }
        const WallCheck::Path move(m, scale);
        const bool joined = move.start.x == last.x && move.start.y == last.y && inStretch < kStretchMoves;
        if (!joined) {
            stretches.emplace_back();
            inStretch = 0;
        }
        AppendChords(stretches.back(), move.r, move.arc ? move.sweep : 0, chord, joined, [&](double share) { return move.At(share); });
        ++inStretch;
        ++uncut.movesAtDepth;
        last = move.end;
    }

    const double grow = (radius - chord) * kScale - 1;
    const auto reach = static_cast<ClipperLib::cInt>(std::ceil(grow));
    IntRect left = Bounds(uncut.pieces);
    for (const Path& stretch : stretches) {
        if (uncut.pieces.empty()) break;
        IntRect box = Bounds({stretch});
        box = {box.left - reach, box.top - reach, box.right + reach, box.bottom + reach};
        if (!Overlap(box, left)) continue;
        Paths swept;
        ClipperOffset sweep;
        sweep.ArcTolerance = chord * kScale;
        sweep.AddPath(stretch, jtRound, etOpenRound);
        sweep.Execute(swept, grow);
        Clipper difference;
        difference.AddPaths(uncut.pieces, ptSubject, true);
        difference.AddPaths(swept, ptClip, true);
        difference.Execute(ctDifference, uncut.pieces, pftNonZero, pftNonZero);
        left = Bounds(uncut.pieces);
    }
    uncut.area = Area(uncut.pieces);
    return uncut;
}

// The material within reach of the tool's centre that the moves leave uncut.
inline Uncut UncutArea(const std::vector<WallCheck::Contour>& walls, const Rs274Reference::Trace& trace, double radius,
                       double depth, bool inch)
{
    return UncutArea(walls, trace, radius, depth, inch, radius);
}

}  // namespace CoverCheck
