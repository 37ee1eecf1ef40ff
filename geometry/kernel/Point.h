// Points (also used as vectors) and axis-aligned boxes of the plane, with the small operations
// every curve type uses. Results go to caller records; an output may be an input, except that
// the rotations about a centre must not write into the centre.
#pragma once

#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <cstring>
#include <limits>

struct geo_point {
    double x;
    double y;
};

// Closed axis-aligned box; xmin <= xmax and ymin <= ymax.
struct geo_bbox {
    double xmin, ymin, xmax, ymax;
};

void geo_point_set(double x, double y, geo_point* out);
void geo_point_copy(const geo_point* p, geo_point* out);
void geo_vec_add(const geo_point* a, const geo_point* b, geo_point* out);
void geo_vec_sub(const geo_point* a, const geo_point* b, geo_point* out);
void geo_vec_neg(const geo_point* v, geo_point* out);
void geo_vec_scale(const geo_point* v, double s, geo_point* out);
inline void geo_point_mid(const geo_point* a, const geo_point* b, geo_point* out)
{
    *out = {(a->x + b->x) / 2, (a->y + b->y) / 2};
}
void geo_line_point_along(const geo_point* p, const geo_point* v, double s, geo_point* out);
// Inline, as the box growing below: the offsets ask for them at every joint.
inline double geo_vec_dot(const geo_point* a, const geo_point* b) { return a->x * b->x + a->y * b->y; }
// Positive when b turns counter-clockwise from a.
inline double geo_vec_cross(const geo_point* a, const geo_point* b) { return a->x * b->y - a->y * b->x; }

// Lengths and unit vectors are inline in the common case: the square root of the sum of
// squares, several times faster than std::hypot, wherever no square overflows or falls below
// the normal range (below this sum a square in the subnormal range may have lost digits).
inline constexpr double GEO_SMALLEST_EXACT_SQUARE_SUM = 1e-290;
inline bool geo_square_sum_is_exact(double s)
{
    return s >= GEO_SMALLEST_EXACT_SQUARE_SUM && s <= std::numeric_limits<double>::max();
}
// The length of (x, y) where the sum of squares is not exact: std::hypot.
double geo_plane_length_any(double x, double y);
inline double geo_plane_length(double x, double y)
{
    const double s = x * x + y * y;
    if (geo_square_sum_is_exact(s))
        return std::sqrt(s);
    // Two zeros, the distance of points that meet, give hypot's zero without the call.
    return x == 0 && y == 0 ? 0.0 : geo_plane_length_any(x, y);
}
inline double geo_vec_length(const geo_point* v) { return geo_plane_length(v->x, v->y); }
inline double geo_point_dist(const geo_point* a, const geo_point* b)
{
    return geo_plane_length(a->x - b->x, a->y - b->y);
}
inline double geo_point_dist2(const geo_point* a, const geo_point* b)
{
    const double dx = a->x - b->x;
    const double dy = a->y - b->y;
    return dx * dx + dy * dy;
}
// Both coordinate differences within the point tolerance.
inline bool geo_point_equal(const geo_point* a, const geo_point* b)
{
    const double ptol = geo_point_tolerance();
    return std::fabs(a->x - b->x) <= ptol && std::fabs(a->y - b->y) <= ptol;
}
// The same bits: what a step that must change nothing is checked against.
inline bool geo_point_same_bits(const geo_point* a, const geo_point* b)
{
    return std::memcmp(a, b, sizeof *a) == 0;
}
bool geo_point_is_finite(const geo_point* p);

// Unit vector; false (out unchanged) when the L1 length is within the numeric tolerance.
bool geo_vec_normalize_any(const geo_point* v, geo_point* out);
inline bool geo_vec_normalize(const geo_point* v, geo_point* out)
{
    const double s = v->x * v->x + v->y * v->y;
    if (!(std::fabs(v->x) + std::fabs(v->y) > geo_numeric_tolerance()) || !geo_square_sum_is_exact(s))
        return geo_vec_normalize_any(v, out);
    const double inverse = 1 / std::sqrt(s);
    *out = {v->x * inverse, v->y * inverse};
    return true;
}
// The inverse square root geo_vec_normalize takes of each square sum a unit vector may have:
// 1 + k 2^-53 for k from -steps to 2 steps (even k only above one, where doubles lie twice as
// far apart). Rounding leaves a unit vector's square sum a few of these steps from one.
struct geo_unit_sum_inverses {
    static constexpr int steps = 16;
    static constexpr double stepsPerOne = 0x1p53;
    double inverse[3 * steps + 1];
    geo_unit_sum_inverses();
};
// geo_vec_normalize, not inline: the lookup below calls it on its rare path, which so stays out
// of the code of its callers.
bool geo_vec_normalize_out_of_line(const geo_point* v, geo_point* out);
// geo_vec_normalize to the bit, for a vector already one long but for rounding (one that
// geo_vec_normalize made): its inverse length is looked up rather than taken. Any other vector
// is normalised by geo_vec_normalize itself.
inline bool geo_vec_renormalize(const geo_point* v, geo_point* out)
{
    static const geo_unit_sum_inverses table;
    const double s = v->x * v->x + v->y * v->y;
    // Exact for s between a half and two: an integer, even above one.
    const double k = (s - 1) * geo_unit_sum_inverses::stepsPerOne;
    constexpr int steps = geo_unit_sum_inverses::steps;
    if (!(k >= -steps && k <= 2 * steps) || !(std::fabs(v->x) + std::fabs(v->y) > geo_numeric_tolerance()))
        return geo_vec_normalize_out_of_line(v, out);
    const double inverse = table.inverse[static_cast<int>(k) + steps];
    *out = {v->x * inverse, v->y * inverse};
    return true;
}
// v over its L1 length; false (out unchanged) when that is within the point tolerance.
bool geo_vec_normalize_l1(const geo_point* v, geo_point* out);
// Parallel or antiparallel within the numeric tolerance; a null vector is parallel to all.
bool geo_vec_parallel(const geo_point* a, const geo_point* b);
double geo_vec_angle(const geo_point* v);
void geo_vec_rotate_cs(const geo_point* v, double c, double s, geo_point* out);
void geo_vec_rotate(const geo_point* v, double angle, geo_point* out);
void geo_point_rotate_about_cs(const geo_point* p, const geo_point* centre, double c, double s, geo_point* out);
void geo_point_rotate_about(const geo_point* p, const geo_point* centre, double angle, geo_point* out);
// Parameter of the orthogonal projection of p onto the line a-b (not clamped); a != b.
double geo_point_project_segment(const geo_point* a, const geo_point* b, const geo_point* p, geo_point* foot);
// t as above and s, the offset of p in segment lengths, positive on the left of a to b.
void geo_point_segment_coords(const geo_point* a, const geo_point* b, const geo_point* p, double* t, double* s);
// +1 when p lies right of the line through a with direction v, -1 left, 0 on it.
int geo_point_side(const geo_point* p, const geo_point* a, const geo_point* v);

inline void geo_bbox_from_point(geo_bbox* box, const geo_point* p) { *box = {p->x, p->y, p->x, p->y}; }
inline void geo_bbox_add_point(geo_bbox* box, const geo_point* p)
{
    if (p->x < box->xmin)
        box->xmin = p->x;
    else if (p->x > box->xmax)
        box->xmax = p->x;
    if (p->y < box->ymin)
        box->ymin = p->y;
    else if (p->y > box->ymax)
        box->ymax = p->y;
}
// Every side stored, so that the compiler may take each from a minimum or maximum instruction.
inline void geo_bbox_add_box(geo_bbox* box, const geo_bbox* other)
{
    box->xmin = other->xmin < box->xmin ? other->xmin : box->xmin;
    box->ymin = other->ymin < box->ymin ? other->ymin : box->ymin;
    box->xmax = other->xmax > box->xmax ? other->xmax : box->xmax;
    box->ymax = other->ymax > box->ymax ? other->ymax : box->ymax;
}
void geo_bbox_copy(const geo_bbox* src, geo_bbox* dst);
void geo_bbox_union(const geo_bbox* a, const geo_bbox* b, geo_bbox* out);
void geo_bbox_inflate(geo_bbox* box, double d);
void geo_bbox_from_center(geo_bbox* box, const geo_point* centre, double w, double h);
void geo_bbox_center(const geo_bbox* box, geo_point* out);
void geo_bbox_of_points(const geo_point* points, int n, geo_bbox* box);
// Box of n homogeneous points (x w, y w, w); null when any weight is within the numeric
// tolerance (the box may then be partly written).
geo_bbox* geo_bbox_of_weighted_points(const double* points, int n, geo_bbox* box);
// Whether the boxes come within m of each other (inline: the walks over a contour's uses ask it
// of every use).
inline bool geo_bbox_overlap_with(const geo_bbox* a, const geo_bbox* b, double m)
{
    return !(b->xmin - m > a->xmax || a->xmin - m > b->xmax || b->ymin - m > a->ymax || a->ymin - m > b->ymax);
}
inline bool geo_bbox_overlap(const geo_bbox* a, const geo_bbox* b)
{
    return geo_bbox_overlap_with(a, b, geo_point_tolerance());
}
inline bool geo_bbox_overlap_margin(const geo_bbox* a, const geo_bbox* b, double d)
{
    return geo_bbox_overlap_with(a, b, geo_point_tolerance() + d);
}
// Whether the calling thread's point tolerance resolves every coordinate of the box grown by
// reach: it must hold many roundings of the largest magnitude, since crossings come out a few
// roundings off and the region booleans compare points at a hundredth of the tolerance. False
// for a box or reach that is not finite (or the empty box).
bool geo_bbox_resolved(const geo_bbox* box, double reach);
