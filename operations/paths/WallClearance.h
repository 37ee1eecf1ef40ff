#pragma once
// Exact distances between the lines and arcs of a toolpath and those of a shape's walls, so a
// cut can be checked against the tool radius whatever strategy made it.
#include "geometry/kernel/Point.h"

// A line from a to b, or an arc about c of radius r from a to b sweeping `sweep` radians
// (counter-clockwise positive, at most a full turn).
struct PathPiece {
    bool arc = false;
    geo_point a{}, b{};
    geo_point c{};
    double r = 0, sweep = 0;

    static PathPiece Line(geo_point from, geo_point to);
    // The arc about the centre from one point to the other, the short or long way as ccw says;
    // a full turn when they meet.
    static PathPiece Arc(geo_point centre, geo_point from, geo_point to, bool ccw);
};

// No more than Distance(p, q), quickly: the gap between boxes round the pieces.
double BoxGap(const PathPiece& p, const PathPiece& q);
double Distance(const PathPiece& piece, geo_point p);
double Distance(const PathPiece& p, const PathPiece& q);
// Whether the pieces have a point in common.
bool Meet(const PathPiece& p, const PathPiece& q);
// The piece shortened by the lengths at its start and its end (to its middle point when they
// take all of it).
PathPiece Trimmed(const PathPiece& piece, double fromStart, double fromEnd);
