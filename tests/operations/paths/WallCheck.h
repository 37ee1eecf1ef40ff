#pragma once
// An independent check of a polyline's program: the walls are drawn from the entities as
// exact lines and arcs (not through the operation's builder), the program is run by rs274, and
// every point sampled along every cutting move must lie on the tool's side of the walls at
// least the tool radius from each of them, or on the contour for a cut on the line.
#include "operations/params/PolylineParams.h"
#include "tests/core/interp/Rs274Reference.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace WallCheck {

struct Pt {
    double x = 0, y = 0;
};

// A line (arc false) from a to b, or an arc about c of radius r from angle a0 sweeping `sweep`.
struct Wall {
    bool arc = false;
    Pt a, b, c;
    double r = 0, a0 = 0, sweep = 0;
    int entity = 0;  // 1-based, as the messages count them
};
using Contour = std::vector<Wall>;

inline double Angle(Pt from, Pt c) { return std::atan2(from.y - c.y, from.x - c.x); }

inline Wall ArcWall(Pt a, Pt b, Pt c, bool ccw, int entity)
{
    Wall w{true, a, b, c, std::hypot(a.x - c.x, a.y - c.y), Angle(a, c), 0, entity};
    double sweep = Angle(b, c) - w.a0;
    while (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
    while (sweep <= -std::numbers::pi) sweep += 2 * std::numbers::pi;
    if (ccw && sweep <= 0) sweep += 2 * std::numbers::pi;
    if (!ccw && sweep >= 0) sweep -= 2 * std::numbers::pi;
    w.sweep = sweep;
    return w;
}

// The circle about c of radius r, as two half circles counter-clockwise from its point on +x.
inline Contour Circle(Pt c, double r)
{
    const Pt east{c.x + r, c.y}, west{c.x - r, c.y};
    return {ArcWall(east, west, c, true, 1), ArcWall(west, east, c, true, 2)};
}

// The contours of the record, each from its Open to its Close, with every kind of entity.
inline std::vector<Contour> Contours(const PolylineParams& p)
{
    std::vector<Contour> out;
    Pt start, at;
    for (int i = 0; i < PolylineParams::kEntities; ++i) {
        const PolylineEntity& e = p.Entities[i];
        const Pt end{e.x, e.y}, second{e.cx, e.cy};
        const int n = i + 1;
        switch (e.type) {
        case kPolylineOpen:
            out.emplace_back();
            start = at = end;
            continue;
        case kPolylineClose:
            if (std::hypot(start.x - at.x, start.y - at.y) > 1e-12) out.back().push_back({false, at, start, {}, 0, 0, 0, n});
            at = start;
            continue;
        case kPolylineLine: out.back().push_back({false, at, end, {}, 0, 0, 0, n}); break;
        case kPolylinePointOnArc: {
            // The circle through the three points, turning the way they run.
            const double ax = at.x, ay = at.y, bx = second.x, by = second.y, cx = end.x, cy = end.y;
            const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
            const Pt c{((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d,
                       ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d};
            const bool ccw = (bx - ax) * (cy - by) - (by - ay) * (cx - bx) > 0;
            out.back().push_back(ArcWall(at, end, c, ccw, n));
            break;
        }
        case kPolylineCwAbsCentre:
        case kPolylineCcwAbsCentre: out.back().push_back(ArcWall(at, end, second, e.type == kPolylineCcwAbsCentre, n)); break;
        case kPolylineCwIncCentre:
        case kPolylineCcwIncCentre:
            out.back().push_back(ArcWall(at, end, {at.x + e.cx, at.y + e.cy}, e.type == kPolylineCcwIncCentre, n));
            break;
        case kPolylineCwRadius:
        case kPolylineCcwRadius: {
            const double bx = end.x - at.x, by = end.y - at.y, b = std::hypot(bx, by);
            const double rho = std::max(e.r, b / 2);
            const double ux = bx / b, uy = by / b;
            const double nx = e.type == kPolylineCwRadius ? -uy : uy, ny = e.type == kPolylineCwRadius ? ux : -ux;
            const double h = std::sqrt(std::max(0.0, rho * rho - b * b / 4));
            const Pt c{at.x + b / 2 * ux + h * nx, at.y + b / 2 * uy + h * ny};
            out.back().push_back(ArcWall(at, end, c, e.type == kPolylineCcwRadius, n));
            break;
        }
        default: continue;
        }
        at = end;
    }
    return out;
}

inline bool OnArc(const Wall& w, double angle)
{
    double turn = (angle - w.a0) * (w.sweep < 0 ? -1 : 1);
    turn = std::fmod(turn, 2 * std::numbers::pi);
    if (turn < 0) turn += 2 * std::numbers::pi;
    return turn <= std::fabs(w.sweep) + 1e-12;
}

inline double Distance(const Wall& w, Pt p)
{
    if (!w.arc) {
        const double dx = w.b.x - w.a.x, dy = w.b.y - w.a.y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((p.x - w.a.x) * dx + (p.y - w.a.y) * dy) / len2, 0.0, 1.0) : 0;
        return std::hypot(p.x - w.a.x - t * dx, p.y - w.a.y - t * dy);
    }
    if (OnArc(w, Angle(p, w.c))) return std::fabs(std::hypot(p.x - w.c.x, p.y - w.c.y) - w.r);
    return std::min(std::hypot(p.x - w.a.x, p.y - w.a.y), std::hypot(p.x - w.b.x, p.y - w.b.y));
}

// Crossings of the ray from p towards +x with the contour (half-open in y at the ends).
inline bool Inside(const Contour& contour, Pt p)
{
    // A ray through a joint where an arc ends would count it once for each wall that meets
    // there; a point that far off a joint's height lies on the same side.
    constexpr double kOffJoint = 1e-6;
    for (const Wall& w : contour)
        if (std::fabs(w.a.y - p.y) < kOffJoint / 2 || std::fabs(w.b.y - p.y) < kOffJoint / 2) p.y += kOffJoint;
    bool in = false;
    for (const Wall& w : contour) {
        if (!w.arc) {
            if ((w.a.y > p.y) != (w.b.y > p.y) && p.x < (w.b.x - w.a.x) * (p.y - w.a.y) / (w.b.y - w.a.y) + w.a.x) in = !in;
            continue;
        }
        const double dy = p.y - w.c.y;
        if (std::fabs(dy) >= w.r) continue;
        const double dx = std::sqrt(w.r * w.r - dy * dy);
        for (double x : {w.c.x - dx, w.c.x + dx}) {
            if (x > p.x && OnArc(w, Angle({x, p.y}, w.c))) in = !in;
        }
    }
    return in;
}

// Which side of the walls the tool belongs on.
enum class Side { Inside, Outside, OnTheLine };

// A move of rs274's trace in the job's units, as a point at each share of its length.
struct Path {
    Pt start, centre;
    bool arc = false;
    double r = 0, a0 = 0, sweep = 0, length = 0;
    Pt end;

    Path(const Rs274Reference::Move& m, double scale)
        : start{m.start.x / scale, m.start.y / scale}, centre{m.centre.x / scale, m.centre.y / scale},
          arc(m.kind == Rs274Reference::MoveKind::Arc), end{m.end.x / scale, m.end.y / scale}
    {
        if (!arc) {
            length = std::hypot(end.x - start.x, end.y - start.y);
            return;
        }
        r = std::hypot(start.x - centre.x, start.y - centre.y), a0 = Angle(start, centre);
        sweep = Angle(end, centre) - a0;
        if (m.turn > 0 && sweep <= 0) sweep += 2 * std::numbers::pi;
        if (m.turn < 0 && sweep >= 0) sweep -= 2 * std::numbers::pi;
        sweep += (std::abs(m.turn) - 1) * 2 * std::numbers::pi * (m.turn > 0 ? 1 : -1);
        length = std::fabs(sweep) * r;
    }
    Pt At(double share) const
    {
        if (!arc) return {start.x + (end.x - start.x) * share, start.y + (end.y - start.y) * share};
        return {centre.x + r * std::cos(a0 + sweep * share), centre.y + r * std::sin(a0 + sweep * share)};
    }
};

// What is wrong with the trace of a program cut below ztop, in the job's units (inch when
// `inch`): rs274 moves that come nearer a wall than the radius less the tolerance, run on the
// wrong side, trace full circles but round a wall of more than half a turn or a helix, or (on the
// line) leave the contour. Empty when none.
inline std::string Check(const std::vector<Contour>& walls, const Rs274Reference::Trace& trace, Side side,
                         double radius, double ztop, bool inch, double tolerance)
{
    using Rs274Reference::MoveKind;
    const double scale = inch ? 25.4 : 1;
    std::ostringstream out;
    int problems = 0;
    auto report = [&](const std::string& what) {
        if (++problems <= 5) out << what << "\n";
    };
    // Full circles belong about the centre of a wall that turns more than half a circle (the
    // ends of the moves along it may meet in the program's decimals), and of a helix: its turns
    // come back over their starts on the way down, and one whose drop the decimals cannot show
    // is written at one height.
    auto fullTurn = [](const Rs274Reference::Move& m) {
        return m.kind == MoveKind::Arc && std::hypot(m.end.x - m.start.x, m.end.y - m.start.y) < 1e-9;
    };
    std::vector<Pt> circleCentres;
    for (const auto& m : trace.moves)
        if (fullTurn(m) && m.end.z != m.start.z) circleCentres.push_back({m.centre.x, m.centre.y});
    for (const Contour& contour : walls)
        for (const Wall& w : contour)
            if (w.arc && std::fabs(w.sweep) > std::numbers::pi) circleCentres.push_back({w.c.x * scale, w.c.y * scale});
    // A centre written with four decimals lies within a thousandth of the unit.
    auto aboutACircleCentre = [&](const Rs274Reference::Move& m) {
        return std::any_of(circleCentres.begin(), circleCentres.end(), [&](Pt c) {
            return std::hypot(c.x - m.centre.x, c.y - m.centre.y) < 1e-3 * scale;
        });
    };
    int cuts = 0;
    for (const auto& m : trace.moves) {
        if (m.kind == MoveKind::Traverse || std::min(m.start.z, m.end.z) / scale >= ztop - 1e-9) continue;
        ++cuts;
        if (fullTurn(m) && m.end.z == m.start.z && !aboutACircleCentre(m)) report("call " + std::to_string(m.call) + " is a full circle");
        // The distance to a wall changes no faster than the tool moves: from a point that far
        // clear of the radius, the next that could be too near lies that far on.
        const Path path(m, scale);
        const double least = side == Side::OnTheLine ? 0 : radius - tolerance;
        const double fine = std::max(radius / 40, 1e-4);
        for (double along = 0;; ) {
            const Pt s = path.At(path.length > 0 ? along / path.length : 0);
            double nearest = INFINITY;
            int entity = 0;
            for (const Contour& contour : walls)
                for (const Wall& w : contour)
                    if (const double d = Distance(w, s); d < nearest) nearest = d, entity = w.entity;
            // Kept clear of the walls, a move cannot change sides after its start.
            bool wrongSide = false;
            if (along == 0 && side == Side::Outside) {
                wrongSide = Inside(walls.front(), s);
            } else if (along == 0 && side == Side::Inside) {
                int in = 0;
                for (const Contour& contour : walls) in += Inside(contour, s);
                wrongSide = in % 2 == 0;
            }
            const bool bad = side == Side::OnTheLine ? nearest > tolerance : wrongSide || nearest < least;
            if (bad) {
                std::ostringstream what;
                what << "call " << m.call << " at (" << s.x << ", " << s.y << ") is " << nearest << " from entity "
                     << entity << (wrongSide ? ", on the wrong side" : "");
                report(what.str());
                break;
            }
            if (along >= path.length) break;
            along = std::min(path.length, along + (side == Side::OnTheLine ? fine : std::max(fine, nearest - least)));
        }
    }
    if (!cuts) report("no cutting move");
    if (problems > 5) out << problems << " moves in all\n";
    return out.str();
}

}  // namespace WallCheck
