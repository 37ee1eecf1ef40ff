/*
 * Measures how close two path pieces, each a line or an arc, come to each other. Distance first
 * asks Meet whether they touch, then takes the least of the distances from the ends of each to the
 * other, and last tries the points of an arc that face the other piece. Spans underlies the arc
 * cases: it decides whether a point found on the full circle belongs to the arc. BoxGap gives a
 * cheap lower bound, and Trimmed shortens a piece at its ends.
 */
#include "operations/paths/WallClearance.h"

#include "operations/base/Angles.h"

#include <algorithm>
#include <cmath>

namespace {
geo_point Minus(geo_point p, geo_point q) { return {p.x - q.x, p.y - q.y}; }
double Dot(geo_point p, geo_point q) { return p.x * q.x + p.y * q.y; }
double Cross(geo_point p, geo_point q) { return p.x * q.y - p.y * q.x; }
double Length(geo_point v) { return std::hypot(v.x, v.y); }
geo_point Along(geo_point p, geo_point v, double s) { return {p.x + s * v.x, p.y + s * v.y}; }

// The arc runs through the direction of v from its centre.
bool Spans(const PathPiece& arc, geo_point v)
{
    const geo_point from = Minus(arc.a, arc.c);
    double turn = std::atan2(Cross(from, v), Dot(from, v));
    // The turn is measured the way the arc runs, from 0 up to a full turn. For a clockwise quarter
    // starting at angle 0, straight down gives a quarter turn and is inside; straight up gives
    // three quarters and is outside.
    if (arc.sweep < 0) turn = -turn;
    if (turn < 0) turn += kTwoPi;
    return turn <= std::fabs(arc.sweep);
}

double SegmentDistance(geo_point a, geo_point b, geo_point p)
{
    const geo_point d = Minus(b, a);
    const double len2 = Dot(d, d);
    // Clamping keeps the nearest point between the ends: from (0,0) to (10,0), the point (12,0)
    // gives t = 1.2, cut to 1, and a distance of 2. A line of no length counts as its point a.
    const double t = len2 > 0 ? std::clamp(Dot(Minus(p, a), d) / len2, 0.0, 1.0) : 0;
    return Length(Minus(p, Along(a, d, t)));
}

bool SegmentsCross(geo_point a, geo_point b, geo_point c, geo_point d)
{
    // The signs tell on which side of one segment's line the ends of the other lie; zero is on the
    // line, so a mere touch counts as meeting.
    const double d1 = Cross(Minus(b, a), Minus(c, a)), d2 = Cross(Minus(b, a), Minus(d, a));
    const double d3 = Cross(Minus(d, c), Minus(a, c)), d4 = Cross(Minus(d, c), Minus(b, c));
    if (d1 == 0 && d2 == 0) {
        // On one line: they meet where their spans along it overlap.
        const geo_point v = Minus(b, a);
        if (Dot(v, v) == 0) return SegmentDistance(c, d, a) == 0;
        // The positions are scaled by the squared length, which saves a division. For a to b from
        // 0 to 10 and c to d from 12 to 15 they are 120 and 150, both past 100, so the segments
        // are apart.
        const double t0 = Dot(Minus(c, a), v), t1 = Dot(Minus(d, a), v);
        return std::max(t0, t1) >= 0 && std::min(t0, t1) <= Dot(v, v);
    }
    return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
}

// Where the segment meets the arc's circle, within both.
bool SegmentMeetsArc(geo_point a, geo_point b, const PathPiece& arc)
{
    const geo_point d = Minus(b, a), f = Minus(a, arc.c);
    // Solves for the t at which a + t * d is at distance r from the centre. With r = 5 about the
    // origin and a line from (-10,3) to (10,3), t is 0.3 and 0.7, at x = -4 and 4.
    const double A = Dot(d, d), B = 2 * Dot(f, d), C = Dot(f, f) - arc.r * arc.r;
    const double disc = B * B - 4 * A * C;
    if (A == 0 || disc < 0) return false;
    for (double sign : {-1.0, 1.0}) {
        const double t = (-B + sign * std::sqrt(disc)) / (2 * A);
        if (t >= 0 && t <= 1 && Spans(arc, Minus(Along(a, d, t), arc.c))) return true;
    }
    return false;
}

bool ArcsMeet(const PathPiece& p, const PathPiece& q)
{
    const geo_point d = Minus(q.c, p.c);
    const double dist = Length(d);
    if (dist == 0 || dist > p.r + q.r || dist < std::fabs(p.r - q.r)) return false;
    // Distance from p's centre to the chord through both crossing points; h is half that chord.
    // Two radii of 5 with centres 6 apart give 3 and 4. The max keeps rounding at a tangent from
    // taking the root of a negative number.
    const double along = (dist * dist + p.r * p.r - q.r * q.r) / (2 * dist);
    const double h = std::sqrt(std::max(0.0, p.r * p.r - along * along));
    const geo_point u = {d.x / dist, d.y / dist}, mid = Along(p.c, u, along);
    for (double sign : {-1.0, 1.0}) {
        const geo_point x = {mid.x - sign * h * u.y, mid.y + sign * h * u.x};
        if (Spans(p, Minus(x, p.c)) && Spans(q, Minus(x, q.c))) return true;
    }
    return false;
}


// The two points of the arc's circle along the direction through its centre, where they lie
// on the arc: where an arc comes nearest to another piece away from the ends of both.
double NearestAlong(const PathPiece& arc, geo_point direction, const PathPiece& other)
{
    const double len = Length(direction);
    double best = INFINITY;
    // Without a direction there is no facing point; infinity leaves the caller's minimum as it is.
    if (!(len > 0)) return best;
    for (double sign : {-1.0, 1.0}) {
        const geo_point v = {sign * direction.x / len, sign * direction.y / len};
        if (Spans(arc, v)) best = std::min(best, Distance(other, Along(arc.c, v, arc.r)));
    }
    return best;
}
}  // namespace

namespace {
// A box round the piece: its ends for a line, its whole circle for an arc.
geo_bbox BoxOf(const PathPiece& piece)
{
    if (piece.arc) return {piece.c.x - piece.r, piece.c.y - piece.r, piece.c.x + piece.r, piece.c.y + piece.r};
    return {std::min(piece.a.x, piece.b.x), std::min(piece.a.y, piece.b.y), std::max(piece.a.x, piece.b.x),
            std::max(piece.a.y, piece.b.y)};
}
}  // namespace

double BoxGap(const PathPiece& p, const PathPiece& q)
{
    const geo_bbox a = BoxOf(p), b = BoxOf(q);
    // The gap along each axis is 0 where the boxes overlap. Gaps of 3 in x and 4 in y give 5.
    const double dx = std::max({0.0, a.xmin - b.xmax, b.xmin - a.xmax});
    const double dy = std::max({0.0, a.ymin - b.ymax, b.ymin - a.ymax});
    return std::hypot(dx, dy);
}

PathPiece PathPiece::Line(geo_point from, geo_point to)
{
    PathPiece piece;
    piece.a = from, piece.b = to;
    return piece;
}

PathPiece PathPiece::Arc(geo_point centre, geo_point from, geo_point to, bool ccw)
{
    PathPiece piece;
    piece.arc = true;
    piece.a = from, piece.b = to, piece.c = centre;
    piece.r = Length(Minus(from, centre));
    const geo_point u = Minus(from, centre), v = Minus(to, centre);
    double sweep = std::atan2(Cross(u, v), Dot(u, v));
    // atan2 gives the short way round, so a full turn is added or taken off when its sign is
    // against the direction asked for. From (1,0) to (0,1) is a quarter turn counter-clockwise, or
    // minus three quarters clockwise.
    if (ccw && sweep <= 0) sweep += kTwoPi;
    if (!ccw && sweep >= 0) sweep -= kTwoPi;
    piece.sweep = sweep;
    return piece;
}

bool Meet(const PathPiece& p, const PathPiece& q)
{
    if (!p.arc && !q.arc) return SegmentsCross(p.a, p.b, q.a, q.b);
    if (!p.arc) return SegmentMeetsArc(p.a, p.b, q);
    if (!q.arc) return SegmentMeetsArc(q.a, q.b, p);
    return ArcsMeet(p, q);
}

PathPiece Trimmed(const PathPiece& piece, double fromStart, double fromEnd)
{
    PathPiece out = piece;
    if (!piece.arc) {
        const geo_point v = Minus(piece.b, piece.a);
        const double len = Length(v);
        // A length of 10 with 2 and 3 taken off runs from 0.2 to 0.7 of the line. The strict
        // comparison also keeps a line of no length away from the divisions.
        const bool kept = len > fromStart + fromEnd;
        out.a = Along(piece.a, v, kept ? fromStart / len : 0.5);
        out.b = Along(piece.a, v, kept ? 1 - fromEnd / len : 0.5);
        return out;
    }
    const double length = std::fabs(piece.sweep) * piece.r;
    const double keep = std::max(0.0, length - fromStart - fromEnd) / length;
    const double a0 = std::atan2(piece.a.y - piece.c.y, piece.a.x - piece.c.x) +
                      piece.sweep * std::min(fromStart / length, 0.5);
    out.sweep = piece.sweep * keep;
    out.a = {piece.c.x + piece.r * std::cos(a0), piece.c.y + piece.r * std::sin(a0)};
    out.b = {piece.c.x + piece.r * std::cos(a0 + out.sweep), piece.c.y + piece.r * std::sin(a0 + out.sweep)};
    return out;
}

double Distance(const PathPiece& piece, geo_point p)
{
    if (!piece.arc) return SegmentDistance(piece.a, piece.b, p);
    const geo_point v = Minus(p, piece.c);
    const double fromCentre = Length(v);
    // Within the sweep the nearest point lies on the ray from the centre; elsewhere, and for the
    // centre itself, the ends decide.
    if (fromCentre > 0 && Spans(piece, v)) return std::fabs(fromCentre - piece.r);
    return std::min(Length(Minus(p, piece.a)), Length(Minus(p, piece.b)));
}

double Distance(const PathPiece& p, const PathPiece& q)
{
    // Must come first: two lines can cross in their middles while all four ends are far from the
    // other line.
    if (Meet(p, q)) return 0;
    double best = std::min({Distance(q, p.a), Distance(q, p.b), Distance(p, q.a), Distance(p, q.b)});
    // Away from the ends the nearest points lie on a common normal: for an arc and a line the
    // line's normal through the centre, for two arcs the line of their centres.
    for (const auto& [arc, other] : {std::pair{&p, &q}, std::pair{&q, &p}}) {
        if (!arc->arc) continue;
        // For an arc of radius 5 about the origin that passes through (0,5), and a line along y =
        // 8 above it, the normal finds (0,5) and a distance of 3.
        const geo_point direction = other->arc ? Minus(other->c, arc->c) : geo_point{other->a.y - other->b.y, other->b.x - other->a.x};
        best = std::min(best, NearestAlong(*arc, direction, *other));
    }
    return best;
}
