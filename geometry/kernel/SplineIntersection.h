// Where a spline or a bulge polyline meets a line, an arc, another spline or polyline, or
// itself, recorded as geo_hit records. Splines are cut into rational Bezier pieces, one per knot
// span; pairs of pieces are searched by subdivision: pieces whose hulls cannot meet are dropped,
// pieces whose tangent cones are disjoint go straight to a Newton refinement, and tiny pieces to
// a tangency and overlap solver. Tangencies carry their multiplicity as the hit's order, and a
// coincident stretch is reported by its two ends. Polylines are searched segment by segment
// with the closed-form bulge-arc routines.
//
// The first side of every hit is the first-named curve. Spline parameters are knot parameters
// with the knot span; a line's parameter is its distance from the start over its length (span
// 1); an arc met by a spline runs over 0..2 (the whole circle, span the quarter piece 0..3).
// Every subdivision is bounded in depth, every refinement in steps. The routines return the
// number of hits they added (merges and removals count against it) and never change the
// records they are given.
#pragma once

#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/Polyline.h"
#include "geometry/kernel/Spline.h"

// A rational Bezier piece with its place on its curve.
struct geo_bezier_piece {
    const double* points; // count weighted triples
    int count;
    double offset;
    double t0, t1;
    int span;
};

int geo_spline_line_intersect(const geo_spline* spline, const geo_param* start, const geo_param* end,
                              const geo_line* line, geo_list* hits);
// Against the horizontal line through the origin; the second parameter is x minus the origin's
// x. side +1 keeps hits at or right of the origin, -1 at or left of it, any other value all.
int geo_spline_axis_hits(const geo_spline* spline, const geo_param* start, const geo_param* end,
                         const geo_point* origin, int side, geo_list* hits);
int geo_spline_arc_intersect(const geo_spline* spline, const geo_param* start, const geo_param* end,
                             const geo_arc* arc, geo_list* hits);
int geo_spline_spline_intersect(const geo_spline* s1, const geo_param* start1, const geo_param* end1,
                                const geo_spline* s2, const geo_param* start2, const geo_param* end2, geo_list* hits);
int geo_spline_self_intersect(const geo_spline* spline, const geo_param* start, const geo_param* end, geo_list* hits);
int geo_bezier_pair_hits(const geo_bezier_piece* p, const geo_bezier_piece* q, geo_list* hits);
// Records a hit at local parameters of two pieces, or merges it into an equivalent one: 1 when
// appended, 0 when merged or dropped, -1 when it cancelled an equal overlap end.
int geo_hits_add_local(geo_list* hits, double u1, double a1, double b1, int span1, double u2, double a2, double b2,
                       int span2, const geo_point* point, double quality, int order);

int geo_polyline_line_intersect(const geo_polyline* polyline, const geo_line* line, geo_list* hits);
// With the complement flag, also against the rest of the arc's circle (parameters 1..2).
int geo_polyline_arc_intersect(const geo_polyline* polyline, const geo_arc* arc, bool complement, geo_list* hits);
int geo_polyline_polyline_intersect(const geo_polyline* p1, const geo_polyline* p2, geo_list* hits);
int geo_polyline_self_intersect(const geo_polyline* polyline, geo_list* hits);
// Appends a polyline hit unless one of the n most recent hits has the same first or second
// parameter; true when appended.
bool geo_polyline_hit_add(double t1, int span1, double t2, int span2, const geo_point* point, int order,
                          geo_list* hits, int n);

// A new spline edge for the same curve and range, or null.
geo_edge* geo_edge_to_spline_edge(const geo_edge* edge);
