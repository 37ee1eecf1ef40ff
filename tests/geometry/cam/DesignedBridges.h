// The bridge an offset makes where its distance changes at a corner that opens up, built from
// the geometry alone for the offset tests: from the first edge's offset (distance da) on along
// its line, round an arc of the smaller distance m and onto the second edge's offset (db). The
// arc touches both offset lines, so its centre C lies m nearer the source than each:
// (C - V).na = da - m and (C - V).nb = db - m for the unit right normals of the edges at the
// vertex V (the offsets lie right of travel).
#pragma once

#include "geometry/kernel/Point.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace designed_bridges {

// A bridge at a corner: the arc's centre and ends, and the offsets' end and start beside it.
struct Bridge {
    geo_point vertex, end, arcStart, centre, arcEnd, start;
    double radius;
    int turn; // +1 counter-clockwise from the arc's start to its end, -1 clockwise
};

inline geo_point rightNormalOf(const geo_point& a, const geo_point& b)
{
    geo_point t = {b.x - a.x, b.y - a.y};
    geo_vec_normalize(&t, &t);
    return {t.y, -t.x};
}

inline geo_point along(const geo_point& p, const geo_point& v, double k)
{
    return {p.x + k * v.x, p.y + k * v.y};
}

// The point X with (X - V).na = ka and (X - V).nb = kb, by Cramer's rule.
inline geo_point meetingPoint(const geo_point& v, const geo_point& na, const geo_point& nb, double ka, double kb)
{
    const double det = na.x * nb.y - na.y * nb.x;
    return {v.x + (ka * nb.y - kb * na.y) / det, v.y + (na.x * kb - nb.x * ka) / det};
}

// The circle touching the direction t (unit) at p and passing through q: its centre and radius.
inline std::pair<geo_point, double> circleThrough(const geo_point& p, const geo_point& t, const geo_point& q)
{
    const geo_point left = {-t.y, t.x}, pq = {q.x - p.x, q.y - p.y};
    if (geo_point_equal(&p, &q))
        return {p, 0};
    const double r = geo_vec_dot(&pq, &pq) / (2 * geo_vec_dot(&pq, &left));
    return {along(p, left, r), r};
}

inline Bridge bridgeAt(const geo_point& v, const geo_point& na, const geo_point& nb, double da, double db)
{
    const double m = std::min(da, db);
    const geo_point c = meetingPoint(v, na, nb, da - m, db - m);
    const geo_point end = along(v, na, da), start = along(v, nb, db);
    // Turning less than a quarter, that circle would touch the farther offset past its start (or
    // the nearer before its end): the arc then runs from the first offset's line straight to the
    // second's start (or from the first's end onto the second's line), touching only the line
    // it leaves (or arrives on).
    const geo_point ta = {-na.y, na.x}, tb = {-nb.y, nb.x}, vc = {c.x - v.x, c.y - v.y};
    const geo_point arcStart = along(end, ta, std::max(0.0, geo_vec_dot(&vc, &ta)));
    const geo_point arcEnd = along(start, tb, std::min(0.0, geo_vec_dot(&vc, &tb)));
    // A circle on the right of the line it touches turns the arc clockwise.
    const auto [centre, radius] = db > da ? circleThrough(arcStart, ta, arcEnd)
                                          : circleThrough(arcEnd, {-tb.x, -tb.y}, arcStart);
    const int turn = (db > da) == (radius >= 0) ? 1 : -1;
    return {v, end, arcStart, centre, arcEnd, start, std::fabs(radius), turn};
}

inline double distanceToSegment(const geo_point& a, const geo_point& b, const geo_point& p)
{
    geo_point foot;
    const double t = geo_point_equal(&a, &b) ? 0 : geo_point_project_segment(&a, &b, &p, &foot);
    return geo_point_dist(&p, t <= 0 ? &a : t >= 1 ? &b : &foot);
}

// How far p lies off the bridge's lines and arc.
inline double offBridge(const Bridge& b, const geo_point& p)
{
    double off = std::min(distanceToSegment(b.end, b.arcStart, p), distanceToSegment(b.arcEnd, b.start, p));
    const geo_point from = {p.x - b.centre.x, p.y - b.centre.y};
    const geo_point s = {b.arcStart.x - b.centre.x, b.arcStart.y - b.centre.y};
    const geo_point e = {b.arcEnd.x - b.centre.x, b.arcEnd.y - b.centre.y};
    if (b.turn * geo_vec_cross(&s, &from) >= 0 && b.turn * geo_vec_cross(&from, &e) >= 0)
        off = std::min(off, std::fabs(geo_point_dist(&p, &b.centre) - b.radius));
    return off;
}

} // namespace designed_bridges
