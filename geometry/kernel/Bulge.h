// The bulge arc: a circular arc stored as its end points and its bulge (tan of a quarter of
// the signed included angle, positive counter-clockwise) and evaluated as a rational quadratic
// Bezier curve, so that an arc never needs a stored angle or centre.
//
// geo_bulge_ operations work on the five numbers over the record's own parameter 0..1 and
// ignore the degenerate flag. geo_arc_ operations honour the flag and accept the edge range
// 0..2, where 1..2 is the complement (the rest of the circle, from the end back to the start).
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>

struct geo_arc {
    double x0, y0;
    double bulge;
    double x1, y1;
    // Set when the record stands for one point, its centre; the stored circle stays valid.
    unsigned char degenerate;
};

// One axis-extreme point of a curve span (element of the axis-extrema lists).
struct geo_extremum {
    double t;
    int span;     // for an arc 0 when t <= 1, else 1
    double value; // the coordinate on the axis asked for
    int kind;     // +1 maximum, -1 minimum
};

// --- Record mathematics ------------------------------------------------------------------
// Sine and cosine of half the included angle, the S and W of the rational form.
inline double geo_bulge_half_sin(double bulge) { return 2 * bulge / (1 + bulge * bulge); }
inline double geo_bulge_half_cos(double bulge) { return (1 - bulge * bulge) / (1 + bulge * bulge); }
// Inline: every arc made is set so, a corner's at each joint of an offset.
inline void geo_bulge_set(const geo_point* p0, const geo_point* p1, double bulge, geo_arc* out)
{
    out->x0 = p0->x;
    out->y0 = p0->y;
    out->bulge = bulge;
    out->x1 = p1->x;
    out->y1 = p1->y;
}
geo_arc* geo_bulge_copy(const geo_arc* src, geo_arc* dst);
void geo_bulge_get(const geo_arc* arc, geo_point* start, geo_point* end, double* bulge);
double geo_bulge_value(const geo_arc* arc);
double geo_bulge_angle(double bulge);
// abs(4 B) within the numeric tolerance: the record is the straight segment of its ends.
inline bool geo_bulge_is_straight(const geo_arc* arc) { return std::fabs(4 * arc->bulge) <= geo_numeric_tolerance(); }
double geo_bulge_sub_bulge(double bulge, double a, double b);
void geo_bulge_point_deriv(const geo_arc* arc, double t, geo_point* point, geo_point* derivative);
// out[0] the point, out[1..n] the derivatives.
bool geo_bulge_eval(const geo_arc* arc, double t, int n, geo_point* out);
geo_point* geo_bulge_center(const geo_arc* arc, geo_point* out);
double geo_bulge_radius(const geo_arc* arc);
double geo_bulge_curvature(const geo_arc* arc);
double geo_bulge_length(const geo_arc* arc);
double geo_bulge_sweep(const geo_arc* arc, double a, double b);
void geo_bulge_start_dir(const geo_arc* arc, geo_point* out);
void geo_bulge_end_dir(const geo_arc* arc, geo_point* out);
void geo_bulge_sub_arc(const geo_arc* arc, double a, double b, geo_arc* out);
void geo_bulge_reverse(const geo_arc* src, geo_arc* dst);
geo_arc* geo_bulge_complement(const geo_arc* src, geo_arc* dst);
void geo_bulge_half_circle(const geo_point* centre, double r, geo_arc* out);
void geo_bulge_half_circle_from(const geo_point* centre, const geo_point* start, geo_arc* out);
void geo_bulge_from_3pt(const geo_point* start, const geo_point* mid, const geo_point* end, geo_arc* out);
geo_arc* geo_bulge_from_start_tangent(const geo_point* p0, const geo_point* tangent, const geo_point* p1, geo_arc* out);
// direction 1 counter-clockwise, anything else clockwise.
geo_arc* geo_bulge_from_center(const geo_point* start, const geo_point* end, const geo_point* centre, int direction,
                               geo_arc* out);
void geo_bulge_corner_arc(const geo_point* vertex, double d, const geo_point* tangentIn, const geo_point* tangentOut,
                          geo_arc* out);
// The same with the tangents as it takes them, each through geo_vec_normalize (left as it was
// where that fails): a caller that has them at hand saves normalising them again. Inline: an
// offset makes one at each convex joint.
inline void geo_bulge_corner_arc_unit(const geo_point* vertex, double d, const geo_point* u, const geo_point* v,
                                      geo_arc* out)
{
    const geo_point p0 = {vertex->x + d * u->y, vertex->y - d * u->x};
    const geo_point p1 = {vertex->x + d * v->y, vertex->y - d * v->x};
    const double s = geo_vec_cross(u, v);
    const double k = geo_vec_dot(u, v);
    // Turns past 90 degrees always come out counter-clockwise (see the header of the offsets).
    const double bulge = k >= 0 ? s / (std::sqrt(2 * (1 + k)) + 1 + k) : (std::sqrt(2 * (1 - k)) - s) / (1 - k);
    geo_bulge_set(&p0, &p1, bulge, out);
}
// Concentric offset, positive d to the right of travel; false when the radius would vanish.
bool geo_bulge_offset(const geo_arc* arc, double d, geo_arc* out);
void geo_bulge_scale_about_center(const geo_arc* arc, double e, geo_arc* out);
void geo_bulge_rotate_cs(const geo_arc* arc, const geo_point* centre, double c, double s, geo_arc* out);

// --- Whole records over 0..2 ---------------------------------------------------------------
bool geo_arc_is_degenerate(const geo_arc* arc);
double geo_arc_bulge(const geo_arc* arc);
double geo_arc_radius(const geo_arc* arc);
geo_point* geo_arc_center(const geo_arc* arc, geo_point* out);
int geo_arc_direction(const geo_arc* arc);
bool geo_arc_curvature(const geo_arc* arc, double* out);
double geo_arc_sweep(const geo_arc* arc, double a, double b);
double geo_arc_length(const geo_arc* arc, double a, double b);
// False for a parameter that is not a number.
bool geo_arc_eval(const geo_arc* arc, double t, int n, geo_point* out);
bool geo_arc_point_tangent(const geo_arc* arc, double t, geo_point* point, geo_point* derivative);
geo_arc* geo_arc_complement(const geo_arc* src, geo_arc* dst);
bool geo_arc_offset(const geo_arc* arc, double d, geo_arc* out);
void geo_arc_rotate_cs(const geo_arc* arc, const geo_point* centre, double c, double s, geo_arc* out);

// --- Projection, bounds and Bezier form ----------------------------------------------------
bool geo_bulge_closest(const geo_arc* arc, const geo_point* p, double* t, geo_point* foot);
bool geo_bulge_near_point(const geo_arc* arc, const geo_point* p, double limit, double* t, double* distance);
bool geo_arc_near_point(const geo_arc* arc, double a, double b, const geo_point* p, double limit, double* t,
                        double* distance);
bool geo_arc_param_of_point(const geo_arc* arc, double a, double b, const geo_point* p, double* t, geo_point* foot);
int geo_bulge_axis_roots(const geo_arc* arc, int axis, double roots[2]);
void geo_bulge_bbox(const geo_arc* arc, double a, double b, geo_bbox* box);
void geo_bulge_bbox_grow_span(double a, double b, geo_bbox* box, const geo_arc* arc);
void geo_bulge_bbox_add(const geo_arc* arc, double a, double b, geo_bbox* box);
void geo_arc_bbox(const geo_arc* arc, double a, double b, geo_bbox* box);
// geo_arc_bbox over 0..1 of a record that is not degenerate, as an arc edge made whole asks it.
void geo_arc_record_bbox(const geo_arc* arc, geo_bbox* box);
bool geo_arc_add_extremum(geo_list* list, double t, double value, int kind);
int geo_arc_axis_extrema(const geo_arc* arc, double a, double b, int axis, geo_list* list);
void geo_bulge_middle_control(const geo_arc* arc, double out[3]);
void geo_bulge_control_points(const geo_arc* arc, double out[9]);
// Homogeneous control points of the arc's rational Bezier pieces; returns 0, 3, 5 or 9.
int geo_arc_bezier_points(const geo_arc* arc, bool both, double out[27]);
bool geo_hpoint_equal(const double a[3], const double b[3]);

// --- Span queries on one record (interval [a, b] within 0..1) -------------------------------
int geo_bulge_ray_crossings(const geo_arc* arc, double a, double b, const geo_point* q, bool flag);
bool geo_bulge_rightmost(const geo_arc* arc, double a, double b, double* maxX, double* t);
double geo_bulge_area_primitive(const geo_arc* arc, double u, const geo_point* reference);
double geo_bulge_area_term(const geo_arc* arc, double a, double b, const geo_point* reference);
void geo_bulge_refit(geo_arc* arc, const geo_point* p, const geo_point* q, double a, double b);
bool geo_bulge_is_short(geo_arc* arc, double a, double b, double limit);
// Whether an arc given a new end keeps its turn: its sweep (radians) grows by a quarter turn at
// most. An end moved by about the arc's length (back past its far end, or across the chord of a
// nearly straight arc) would turn a short arc into nearly a whole circle of a huge radius; such
// an arc becomes the segment between its ends instead.
bool geo_arc_sweep_kept(double before, double after);
// The record becomes the arc from its point at t (the far end of the span from t to joint) along
// its tangent there to x, run towards x (_to) or from it (_from) as the direction says; the
// segment between those points where the arc would not keep the span's turn.
void geo_bulge_rebuild_to(geo_arc* arc, const geo_point* x, double t, double joint, int direction);
void geo_bulge_rebuild_from(geo_arc* arc, const geo_point* x, double t, double joint, int direction);
// Radii (lambda, mu) of two circles, centred at fa + lambda na and fb + mu nb, that touch with
// the common tangent s; the number of solutions with a touching point.
int geo_biarc_radii(const geo_point* fa, const geo_point* na, const geo_point* fb, const geo_point* nb,
                    const geo_point* s, double lambda[2], double mu[2]);
// ta and tb are the spans' far ends, ja and jb their joints.
bool geo_bulge_biarc_join(geo_arc* a, double ta, double ja, int directionA, const geo_point* jointA,
                          const geo_point* tangentA, geo_arc* b, double tb, double jb, int directionB,
                          const geo_point* jointB, const geo_point* tangentB);
