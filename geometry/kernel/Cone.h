// The geometry the subdivision searches decide with, computed from a rational Bezier piece's
// control polygon alone: the turn class and the cone of its tangent directions, the hull polygon
// (segment, triangle or parallelogram) that holds the piece, its extent from its chord, and the
// tests built on them.
//
// A piece is given by its weighted control points and its start point S and end point E on the
// offset curve.
#pragma once

#include "geometry/kernel/Point.h"

// The tangent directions met turning counter-clockwise from the first bound to the second.
struct geo_cone {
    geo_point first;
    geo_point second;
};

// Turn classes of a control polygon.
enum : int {
    GEO_TURN_LEFT = 1,   // legs turn counter-clockwise, spanning less than a half turn
    GEO_TURN_RIGHT = -1, // the same clockwise
    GEO_TURN_FLAT = 0,   // parallel legs, or an inflection within less than a half turn
    GEO_TURN_WIDE = 2,   // directions span a half turn or more (-2 when no turning was known)
};

inline constexpr int GEO_HULL_POINTS = 4;

// Classifies the polygon; a class of +1 or -1 on entry is taken as known (the piece is half of
// one that turns that way). False only when a bound cannot be normalised.
bool geo_bezier_turn_class(const double* points, int count, int* cls, geo_cone* cone);
double geo_bezier_extent(const geo_point* s, const geo_point* e, const geo_cone* cone);
// The extent for classes -1, 0, 1; -1 (split me) otherwise.
double geo_bezier_extent_or_split(const geo_point* s, const geo_point* e, int cls, const geo_cone* cone);
void geo_cone_bisector(const geo_cone* cone, geo_point* out);
bool geo_cone_contains(const geo_cone* cone, const geo_point* v, double tolerance);
// Directions compared up to reversal.
bool geo_cones_overlap(const geo_cone* a, const geo_cone* b);
// Whether x can lie on the piece: x - S and E - x both in its cone.
bool geo_bezier_lens_contains(const geo_point* s, const geo_point* e, const geo_cone* cone, const geo_point* x,
                              double tolerance);
// The hull polygon into out (GEO_HULL_POINTS room); the number of points.
int geo_bezier_hull_polygon(const geo_cone* cone, const geo_point* s, const geo_point* e, geo_point* out, int cls);
// Least and greatest of x dir.y - y dir.x over the points.
void geo_points_normal_range(int count, const geo_point* dir, double* min, const geo_point* points, double* max);
bool geo_point_sets_boxes_overlap(const geo_point* a, int na, const geo_point* b, int nb);
bool geo_bezier_hulls_may_meet(const geo_point* s1, const geo_point* e1, int cls1, const geo_cone* cone1,
                               const geo_point* s2, const geo_point* e2, int cls2, const geo_cone* cone2);
// Whether two halves of one piece lie on either side of the split tangent direction.
bool geo_bezier_halves_separated(const geo_point* s1, const geo_point* e1, int cls1, const geo_cone* cone1,
                                 const geo_point* s2, const geo_point* e2, int cls2, const geo_cone* cone2,
                                 const geo_point* direction);
// False exactly when P and Q lie strictly on opposite sides of the line through B along A - B.
bool geo_points_not_opposite(const geo_point* a, const geo_point* b, const geo_point* p, const geo_point* q);
// Points within the point tolerance of an edge's line count as inside.
bool geo_point_in_triangle(const geo_point* a, const geo_point* b, const geo_point* c, const geo_point* p);
bool geo_point_in_fan(const geo_point* points, int count, const geo_point* p);
