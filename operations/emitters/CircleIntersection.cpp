#include "operations/emitters/CircleIntersection.h"

#include <algorithm>
#include <cmath>

bool CircleCircleIntersection(const PlaneCircle& c1, const PlaneCircle& c2, PlanePoint& p1, PlanePoint& p2)
{
    const double dx = c2.x - c1.x, dy = c2.y - c1.y;
    const double d = std::hypot(dx, dy);
    if (c1.r < 0 || c2.r < 0 || d > c1.r + c2.r || d == 0 || d < std::fabs(c1.r - c2.r)) return false;
    // a: distance from c1's centre to the chord through both points, along the centre line.
    const double a = (c1.r * c1.r - c2.r * c2.r + d * d) / (2 * d);
    // Circles that touch can leave a rounding error below zero here: they meet in one point.
    const double hh = std::sqrt(std::max(0.0, c1.r * c1.r - a * a));
    const double mx = c1.x + a / d * dx, my = c1.y + a / d * dy;
    p1 = {mx - hh * dy / d, my + hh * dx / d};
    p2 = {mx + hh * dy / d, my - hh * dx / d};
    return true;
}
