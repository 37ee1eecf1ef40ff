#pragma once
// Where two circles in the plane meet.

struct PlaneCircle {
    double x, y, r;
};

struct PlanePoint {
    double x, y;
};

// The two points where c1 and c2 meet: p1 left of the direction from c1's centre to c2's,
// p2 right of it (the same point when they touch). False, outputs untouched, when the circles
// do not meet: too far apart, one inside the other, concentric, or a negative radius.
bool CircleCircleIntersection(const PlaneCircle& c1, const PlaneCircle& c2, PlanePoint& p1, PlanePoint& p2);
