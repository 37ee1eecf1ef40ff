// geo_spline, the kernel's free-form curve: a rational B-spline (NURBS) of the plane, possibly
// standing for its offset by a signed distance, with the B-spline numerics the spline code is
// built on (knot-span search, de Boor evaluation, knot insertion, Bezier form of a span,
// restriction) and the small array operations they share.
//
// Control points are weighted triples (x w, y w, w). Knot span s (order - 1 <= s <= count - 1)
// covers [knot s, knot s+1] and is shaped by control points s-order+1 .. s. A span routine is
// given the span's points as a pointer to control point s-order+1 and its knot window as a
// pointer to knot s-order+1: window position order-1 is the span's start knot, position order
// its end knot.
#pragma once

#include "geometry/kernel/Edge.h"

#include <functional>

// One entry of a spline's table of curvature extrema.
struct geo_curvature_entry {
    double k; // signed curvature of the curve without offset
    double t;
    int span;
};

struct geo_spline {
    double* points;             // count weighted triples, owned
    double* knots;              // count + order, non-decreasing, owned
    geo_curvature_entry* table; // curvature extrema, owned; null until computed
    double offset;              // the curve stood for is the NURBS moved this far to the right
    int count;
    int order;
    int table_entries; // -1 while the table is not computed
};

// The largest control-point count a spline may have; with GEO_MAX_BEZIER_ORDER it bounds every
// loop over a spline's spans and points.
inline constexpr int GEO_MAX_SPLINE_POINTS = 1000000;

// --- Records ---------------------------------------------------------------------------------
// Points and knots are left unset; null for a count or order outside the limits, or when out of
// memory.
geo_spline* geo_spline_new(int count, int order);
// Weight 1 for each of count plain points.
void geo_spline_set_points(const geo_point* points, geo_spline* spline);
// Copies count + order knots, or with null sets the uniform knots.
void geo_spline_set_knots(const double* knots, geo_spline* spline);
void geo_spline_uniform_knots(geo_spline* spline);
geo_spline* geo_spline_copy(const geo_spline* spline);
void geo_spline_copy_table(const geo_spline* source, geo_spline* target);
void geo_spline_free(geo_spline* spline);
// Whether the record is a curve the kernel can work on: order 2 or more and at most the count,
// finite points with weights above the numeric tolerance, finite non-decreasing knots with no
// knot repeated more than order times, a domain longer than the numeric tolerance and a finite
// offset. Every spline operation refuses a record that is not.
bool geo_spline_is_valid(const geo_spline* spline);
// The record's small accessors. The box is that of the control points grown by the absolute
// offset; the domain runs from (knot k-1, span k-1) to (knot n, span n-1).
int geo_spline_count(const geo_spline* spline);
geo_spline* geo_spline_set_offset(geo_spline* spline, double d);
void geo_spline_bbox(const geo_spline* spline, geo_bbox* box);
void geo_spline_rotate_cs(geo_spline* spline, const geo_point* centre, double c, double s);
void geo_spline_domain(const geo_spline* spline, geo_param* start, geo_param* end);
bool geo_spline_after_start(const geo_spline* spline, double t);
bool geo_spline_before_end(const geo_spline* spline, double t);
bool geo_spline_range_inside(const geo_spline* spline, double a, double b);
// Sets the parameter's span by the knot-span search.
void geo_spline_param_span(const geo_spline* spline, geo_param* param);
// t becomes knot span, or knot span+1, when within the tolerance of it.
void geo_spline_snap_knot(const geo_spline* spline, double tolerance, double* t, int span);
// A record that shares the spline's knots, order and offset but reads other control points (a
// moved or turned copy); it owns nothing and is never freed.
geo_spline geo_spline_view(const geo_spline* spline, double* points);
// The curve over [start, end] with clamped ends; null when start + tolerance >= end, when a
// parameter lies outside the domain or when out of memory. Offset and table are not copied.
geo_spline* geo_spline_sub(const geo_spline* spline, const geo_param* start, const geo_param* end);

// --- B-spline numerics (k the order, d the dimension of a point) ------------------------------
// Finds the span of param->t starting from param->span; false (span unchanged) outside the
// domain [knot k-1, knot n].
bool geo_knot_span_find(int count, int order, const double* knots, geo_param* param);
void geo_knots_uniform(int count, int order, double* out);
// Point and derivatives 1..m at t ((m+1) d doubles; orders k and above are zero).
bool geo_bspline_span_eval(const double* points, int k, const double* window, int d, double t, int m, double* out);
// The kernel of geo_bspline_span_eval on a k-layer pyramid (layer r at r k d) whose first layer
// holds the span's points; afterwards out holds the point and derivatives as above.
bool geo_deboor_pyramid(double* work, int k, const double* window, int d, double t, int m, double* out);
// The k Bezier control points of the span over [window k-1, window k]; out may be points.
bool geo_span_to_bezier(const double* points, int k, const double* window, int d, double* out);
bool geo_span_clamp_start(const double* points, int k, const double* window, int d, double* out);
bool geo_span_clamp_end(const double* points, int k, const double* window, int d, double* out);
// Inserts t once: k+1 points out.
bool geo_span_insert_knot(const double* points, int k, const double* window, int d, double t, double* out);
// The count (into *outCount, at most count) control points and count + k knots of the curve
// between two parameters given with their spans (null: the domain's end); out arrays must hold
// count points and count + k knots of the source.
bool geo_spline_extract(const double* points, int count, int k, const double* knots, int d, const geo_param* start,
                        const geo_param* end, double* outPoints, int* outCount, double* outKnots);
// Clamp the first (last) span of a control-point array at t, in place.
bool geo_spline_clamp_start_at(double* points, int count, int k, double* knots, int d, double t);
bool geo_spline_clamp_end_at(double* points, int count, int k, double* knots, int d, double t);

// --- Weighted points and arrays of doubles ---------------------------------------------------
void geo_wpoints_from_points(const geo_point* points, int n, double* out);
// Moves the curve by -v.
void geo_wpoints_translate(const double* points, int n, const geo_point* v, double* out);
void geo_wpoints_rotate_cs(const double* points, int n, const geo_point* centre, double c, double s, double* out);
// Where the offset lines of two unit tangents meet at a vertex (either tangent may be null);
// false for opposite tangents.
bool geo_offset_vertex(const geo_point* vertex, const geo_point* tangentIn, const geo_point* tangentOut, double d,
                       geo_point* out);
// Whether two segments cross or overlap within the point tolerance.
bool geo_segments_meet(const geo_point* a0, const geo_point* a1, const geo_point* b0, const geo_point* b1);
double* geo_doubles_copy(const double* src, int n, double* dst);
void geo_doubles_zero(double* buf, int n);
void geo_doubles_add(const double* a, const double* b, int n, double* out);
void geo_doubles_scale(const double* src, double s, int n, double* dst);
void geo_doubles_axpy(const double* y, const double* x, double s, int n, double* out);
// dst[i] = src[i+1] - src[i] for i < n-1; dst may be src.
void geo_doubles_diff(const double* src, int n, double* dst);
bool geo_doubles_near(const double* a, const double* b, int n, double tolerance);
void geo_min_max(double a, double b, double* min, double* max);

// --- Span walk -------------------------------------------------------------------------------
// One rational Bezier piece of a span, cut to the part of [start, end] it covers.
struct geo_spline_piece {
    const double* points; // order weighted points, valid during the visit
    int count;
    double t0, t1; // its interval in the spline's parameter
    int span;
};

// How a span walk treats a first span too short to use.
enum class geo_walk_short_start { stop, go_on };

using geo_piece_visitor = std::function<bool(const geo_spline_piece& piece)>;

// Visits the Bezier pieces of the spans that meet [start, end] in order; the visitor returns
// false to end the walk. Returns false when the range is outside the domain or the record is not
// valid. Spans no longer than the numeric tolerance are skipped.
bool geo_spline_walk(const geo_spline* spline, const geo_param* start, const geo_param* end, geo_walk_short_start rule,
                     const geo_piece_visitor& visit);
// The same over an array of d-dimensional control points (d = 2 for value pairs).
bool geo_spline_walk_points(const double* points, int count, int order, const double* knots, int d,
                            const geo_param* start, const geo_param* end, geo_walk_short_start rule,
                            const geo_piece_visitor& visit);
