// The questions the strategies ask of an edge span (the record and its parameters a..b) and
// the ways they change spans: rightmost point, ray crossings, area term, size and shortness,
// refits of an end, and the joins that make consecutive spans meet in one point.
//
// Arc spans may reach into the complement (1..2): a span with b <= 1 + tol is computed on the
// record, one with a >= 1 - tol on the complement at (a - 1, b - 1), and any other as the two
// parts (a, 1) and (0, b - 1).
#pragma once

#include "geometry/kernel/Edge.h"

// Ray results beyond a count.
enum : int {
    GEO_RAY_ON_SPAN = -1,   // the query point lies on the span (when asked for)
    GEO_RAY_AMBIGUOUS = -2, // a crossing at an end, or the ray runs along the span: cast another
};

// Update the running maximum x and its parameter when the span reaches further right.
bool geo_line_rightmost(const geo_line* line, double a, double b, double* maxX, double* t);
bool geo_arc_rightmost(const geo_arc* arc, double a, double b, double* maxX, double* t);

// Crossings of the ray from q towards +x (or along (c, s)) with the span.
int geo_line_ray_crossings(const geo_line* line, double a, double b, const geo_point* q, bool flag);
int geo_arc_ray_crossings(const geo_arc* arc, double a, double b, const geo_point* q, bool flag);
int geo_line_ray_crossings_dir(const geo_line* line, double a, double b, const geo_point* q, double c, double s,
                               bool flag);
int geo_arc_ray_crossings_dir(const geo_arc* arc, double a, double b, const geo_point* q, double c, double s,
                              bool flag);

// The span's signed share of a closed contour's area about the reference (the origin when null).
double geo_line_area_term(const geo_line* line, double a, double b, const geo_point* reference);
double geo_arc_area_term(const geo_arc* arc, double a, double b, const geo_point* reference);

double geo_line_span_length(const geo_line* line, double a, double b);
double geo_arc_span_extent(const geo_arc* arc, double a, double b);
bool geo_line_span_is_short(const geo_line* line, double a, double b, double limit);
// May straighten a nearly flat record as a side effect.
bool geo_arc_span_is_short(geo_arc* arc, double a, double b, double limit);

void geo_line_fit_params(geo_line* line, const geo_point* p, const geo_point* q, double a, double b);
void geo_line_set_start(geo_line* line, const geo_point* p, double a, double b);
void geo_line_set_end(geo_line* line, const geo_point* p, double a, double b);
void geo_arc_set_start(geo_arc* arc, const geo_point* p, double a, double b);
void geo_arc_set_end(geo_arc* arc, const geo_point* p, double a, double b);

// The first span runs towards the joint, the second away from it; a direction flag of -1 means
// the span is used backwards. The far ends stay; both records change to meet in one point. An
// arc rebuilt there keeps its far tangent, or becomes the segment to the joint where it would
// outturn its span (geo_arc_sweep_kept).
bool geo_line_line_join(geo_line* a, double a0, double a1, geo_line* b, double b0, double b1);
bool geo_line_arc_join(geo_line* line, double a0, double a1, int flagLine, geo_arc* arc, double b0, double b1,
                       int flagArc);
bool geo_arc_line_join(geo_arc* arc, double a0, double a1, int flagArc, geo_line* line, double b0, double b1,
                       int flagLine);
bool geo_arc_arc_join(geo_arc* a, double a0, double a1, int flagA, geo_arc* b, double b0, double b1, int flagB);

// Tolerant intersection of two line spans (at most two hits, sorted along the first).
int geo_line_line_intersect(const geo_line* l1, double a, double b, const geo_line* l2, double c, double d, bool force,
                            double t1[], double t2[], geo_point points[], int orders[]);
