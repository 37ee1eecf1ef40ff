/*
 * Solves for circle centres and line crossings in closed form, testing the determinant before
 * dividing by it so that degenerate input returns early.
 */
#include "operations/paths/PlaneGeometry.h"

#include "operations/writer/GCodeWriter.h"

#include <cmath>

int CircleThrough3Points(geo_point p1, geo_point p2, geo_point p3, geo_point& centre, bool& counterClockwise)
{
    // Twice the signed area of the triangle: positive when p3 lies left of p1->p2.
    const double cross = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
    const double scale = std::hypot(p2.x - p1.x, p2.y - p1.y) * std::hypot(p3.x - p1.x, p3.y - p1.y);
    // Dividing cross by scale gives the sine of the angle at p1, so the limit is independent of
    // size; the negated test also catches NaN.
    if (!(std::fabs(cross) > 1e-12 * scale) || !std::isfinite(cross)) return kPlaneNoResult;
    const double s1 = p1.x * p1.x + p1.y * p1.y, s2 = p2.x * p2.x + p2.y * p2.y, s3 = p3.x * p3.x + p3.y * p3.y;
    const double d = 2 * (p1.x * (p2.y - p3.y) + p2.x * (p3.y - p1.y) + p3.x * (p1.y - p2.y));
    centre = {(s1 * (p2.y - p3.y) + s2 * (p3.y - p1.y) + s3 * (p1.y - p2.y)) / d,
              (s1 * (p3.x - p2.x) + s2 * (p1.x - p3.x) + s3 * (p2.x - p1.x)) / d};
    // With p1 (0,0), p2 (2,0) and p3 (1,-1), cross is -2: the centre is (1,0) and the arc
    // counter-clockwise.
    counterClockwise = cross < 0;
    return kPlaneOk;
}

int ArcCentreFromChord(geo_point p1, geo_point p2, double radius, int side, geo_point& centre, bool relative)
{
    // The clockwise arc of ArcCentreFromRadius has its centre right of the chord.
    double i = 0, j = 0;
    if (!ArcCentreFromRadius(p1.x, p1.y, p2.x, p2.y, radius, side > 0, i, j)) return kPlaneNoResult;
    centre = relative ? geo_point{i, j} : geo_point{p1.x + i, p1.y + j};
    return kPlaneOk;
}

int LineIntersection(geo_point a1, geo_point a2, geo_point b1, geo_point b2, geo_point& point)
{
    // Each line becomes p*x + q*y = k, solved by Cramer's rule with determinant e.
    const double p = a2.y - a1.y, q = a1.x - a2.x, s = b2.y - b1.y, t = b1.x - b2.x;
    const double e = t * p - s * q;
    if (e == 0 || !std::isfinite(e)) return kPlaneNoResult;
    const double k1 = a1.x * p + a1.y * q, k2 = b1.x * s + b1.y * t;
    point = {(t * k1 - k2 * q) / e, (k2 * p - s * k1) / e};
    return kPlaneOk;
}

int LineIntersectionDir(geo_point a1, geo_point a2, geo_point s, geo_point d, geo_point& point)
{
    // A zero direction makes both points equal, so e is 0 and there is no result.
    return LineIntersection(a1, a2, s, {s.x + d.x, s.y + d.y}, point);
}
