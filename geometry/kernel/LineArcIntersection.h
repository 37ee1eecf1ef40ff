// Closed-form and rational intersections of line and bulge-arc records, and the ends of
// coincident stretches of two lines or two arcs.
//
// Results go to caller arrays of GEO_HIT_SLOTS slots: parameters on the first and on the
// second curve, points, orders (1 crossing, 2 tangency, -1 and -2 ends of a coincident
// stretch) and, where present, near-tangent flags (set on both of a pair of crossings found
// within the point tolerance of a tangency). The routines return the number of slots filled,
// 0 for no meeting, or -1 for coincident curves (nothing filled). Line parameters run over the
// carrier; arc parameters over 0..2 for whole circles, over the record's own 0..1 for the
// rational routines.
#pragma once

#include "geometry/kernel/Edge.h"

inline constexpr int GEO_HIT_SLOTS = 4;

// Near-tangent flags.
enum : unsigned char {
    GEO_NEAR_TANGENT_PAIR = 1, // both of a pair of crossings close to a tangency
    // The one of such a pair on both edges, the other beyond an end once the hits are clipped to
    // the edges: a touch beside that end found as one crossing (a side tangent to a round hole at
    // a joint of its arcs crosses each arc beside the joint).
    GEO_NEAR_TANGENT_KEPT = 2,
};

// Kinds of meeting (orders), and the answer for coincident curves.
enum : int {
    GEO_HIT_CROSSING = 1,
    GEO_HIT_TANGENCY = 2,      // a double root; k > 2 is a root of multiplicity k
    GEO_HIT_TOUCHING_END = -1, // end of a coincident stretch at which both curves end
    GEO_HIT_OVERLAP_END = -2,  // any other end of a coincident stretch
};
inline constexpr int GEO_COINCIDENT = -1;

int geo_line_line_cross(const geo_line* l1, const geo_line* l2, double t1[], double t2[], geo_point points[],
                        int orders[], unsigned char flags[]);
int geo_line_arc_intersect(const geo_line* line, const geo_arc* arc, double lineParams[], double arcParams[],
                           geo_point points[], int orders[], unsigned char flags[]);
int geo_arc_arc_intersect(const geo_arc* a1, const geo_arc* a2, double params1[], double params2[], geo_point points[],
                          int orders[], unsigned char flags[]);
int geo_arc_line_implicit(const geo_arc* arc, const geo_line* line, double arcParams[], double lineParams[],
                          geo_point points[], int orders[]);
// The arc with the longer chord substituted into the other's circle; results in caller order.
int geo_arc_arc_rational(const geo_arc* a1, const geo_arc* a2, double params1[], double params2[], geo_point points[],
                         int orders[]);
// x substituted into the circle of y.
int geo_arc_arc_implicit(const geo_arc* x, const geo_arc* y, double paramsX[], double paramsY[], geo_point points[],
                         int orders[]);
int geo_line_line_overlap(const geo_line* l1, double t0, double t1, const geo_line* l2, double u0, double u1,
                          double params1[], double params2[], geo_point points[], int orders[]);
int geo_arc_arc_overlap(const geo_arc* a1, double t0, double t1, const geo_arc* a2, double u0, double u1,
                        double params1[], double params2[], geo_point points[], int orders[]);
int geo_arc_arc_overlap_local(const geo_arc* a1, const geo_arc* a2, double params1[], double params2[],
                              geo_point points[], int orders[]);
int geo_hit_arrays_sort(double params1[], double params2[], geo_point points[], int orders[], int count);
bool geo_overlap_end_is_new(int index, const double params2[], const double params1[], int order);
