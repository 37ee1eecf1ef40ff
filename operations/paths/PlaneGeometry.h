#pragma once
// Small plane constructions of the polyline: arc centres from three points or from a chord and
// a radius, and the crossing of two lines. Each answers kPlaneOk with its result, or
// kPlaneNoResult with the output untouched when the construction has none.
#include "geometry/kernel/Point.h"

inline constexpr int kPlaneOk = 0;
inline constexpr int kPlaneNoResult = -2;

// The centre of the circle through three points; counterClockwise tells whether the arc from p1
// through p3 to p2 runs counter-clockwise (p3 to the right of p1->p2). Points on one line (or
// two that coincide) have no circle.
int CircleThrough3Points(geo_point p1, geo_point p2, geo_point p3, geo_point& centre, bool& counterClockwise);

// The centre of the arc of the radius over the chord p1->p2: on the chord's left for side <= 0,
// on its right for side > 0; relative to p1 when asked. A radius within 1e-4 short of half the
// chord is taken as half the chord; a shorter one, or one of 1e-4 or less, has no centre.
int ArcCentreFromChord(geo_point p1, geo_point p2, double radius, int side, geo_point& centre, bool relative);

// Where the line through a1, a2 crosses the line through b1, b2; parallel lines never do.
int LineIntersection(geo_point a1, geo_point a2, geo_point b1, geo_point b2, geo_point& point);
// The same with the second line through s along direction d.
int LineIntersectionDir(geo_point a1, geo_point a2, geo_point s, geo_point d, geo_point& point);
