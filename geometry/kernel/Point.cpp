/*
 * Computes the vector, rotation, projection, side and bounding-box operations that the header does
 * not define inline, writing into records the caller owns. Normalising takes a quick square-root
 * path where the sum of squares is reliable and rescales first otherwise; the constructor here
 * fills the table that geo_vec_renormalize reads. Rotations given an angle take its cosine and
 * sine once and pass them to the _cs forms. Boxes of points start from one point and then grow.
 */
#include "geometry/kernel/Point.h"

#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>

void geo_point_set(double x, double y, geo_point* out) { *out = {x, y}; }
void geo_point_copy(const geo_point* p, geo_point* out) { *out = *p; }
void geo_vec_add(const geo_point* a, const geo_point* b, geo_point* out) { *out = {a->x + b->x, a->y + b->y}; }
void geo_vec_sub(const geo_point* a, const geo_point* b, geo_point* out) { *out = {a->x - b->x, a->y - b->y}; }
void geo_vec_neg(const geo_point* v, geo_point* out) { *out = {-v->x, -v->y}; }
void geo_vec_scale(const geo_point* v, double s, geo_point* out) { *out = {s * v->x, s * v->y}; }

void geo_line_point_along(const geo_point* p, const geo_point* v, double s, geo_point* out)
{
    *out = {p->x + s * v->x, p->y + s * v->y};
}

double geo_plane_length_any(double x, double y) { return std::hypot(x, y); }

bool geo_point_is_finite(const geo_point* p) { return std::isfinite(p->x) && std::isfinite(p->y); }

// The L1 length decides whether there is a direction at all, and out is written only on success.
// For (3e200, 4e200) the sum of squares overflows, so the vector is first divided by 7e200 to
// (3/7, 4/7), whose length is 5/7, which gives (0.6, 0.8).
bool geo_vec_normalize_any(const geo_point* v, geo_point* out)
{
    const double l1 = std::fabs(v->x) + std::fabs(v->y);
    // The negated comparison also turns away a NaN coordinate; the second test turns away an
    // infinite length.
    if (!(l1 > geo_numeric_tolerance()) || !std::isfinite(l1))
        return false;
    const double s = v->x * v->x + v->y * v->y;
    if (geo_square_sum_is_exact(s)) {
        const double inverse = 1 / std::sqrt(s);
        *out = {v->x * inverse, v->y * inverse};
        return true;
    }
    // Divided by the L1 length the vector is at least 1 / sqrt(2) long and no square can
    // overflow or vanish.
    const geo_point u = {v->x / l1, v->y / l1};
    const double len = std::sqrt(u.x * u.x + u.y * u.y);
    *out = {u.x / len, u.y / len};
    return true;
}

bool geo_vec_normalize_out_of_line(const geo_point* v, geo_point* out) { return geo_vec_normalize(v, out); }

geo_unit_sum_inverses::geo_unit_sum_inverses()
{
    // Entry k + 16 belongs to the sum 1 + k 2^-53, so k from -16 to 32 fills all 49 entries. Above
    // one an odd k rounds to a neighbouring double, and its entry is never looked up because no
    // sum has that value.
    for (int k = -steps; k <= 2 * steps; ++k)
        inverse[k + steps] = 1 / std::sqrt(1 + k / stepsPerOne);
}

bool geo_vec_normalize_l1(const geo_point* v, geo_point* out)
{
    const double l1 = std::fabs(v->x) + std::fabs(v->y);
    if (!(l1 > geo_point_tolerance()) || !std::isfinite(l1))
        return false;
    *out = {v->x / l1, v->y / l1};
    return true;
}

bool geo_vec_parallel(const geo_point* a, const geo_point* b)
{
    // Both sides grow with the two lengths, so the test depends on the angle and not on size.
    // Equality must pass, as both sides are zero for a null vector.
    return std::fabs(geo_vec_cross(a, b))
        <= geo_numeric_tolerance() * (std::fabs(a->x) + std::fabs(a->y)) * (std::fabs(b->x) + std::fabs(b->y));
}

double geo_vec_angle(const geo_point* v)
{
    geo_point u;
    if (!geo_vec_normalize(v, &u))
        return 0.0;
    return geo_angle_of(u.y, u.x);
}

void geo_vec_rotate_cs(const geo_point* v, double c, double s, geo_point* out)
{
    *out = {v->x * c - v->y * s, v->y * c + v->x * s};
}

void geo_vec_rotate(const geo_point* v, double angle, geo_point* out)
{
    geo_vec_rotate_cs(v, std::cos(angle), std::sin(angle), out);
}

void geo_point_rotate_about_cs(const geo_point* p, const geo_point* centre, double c, double s, geo_point* out)
{
    // The offset is taken before out is written, so p and out may be the same record.
    const geo_point d = {p->x - centre->x, p->y - centre->y};
    geo_point r;
    geo_vec_rotate_cs(&d, c, s, &r);
    *out = {centre->x + r.x, centre->y + r.y};
}

void geo_point_rotate_about(const geo_point* p, const geo_point* centre, double angle, geo_point* out)
{
    geo_point_rotate_about_cs(p, centre, std::cos(angle), std::sin(angle), out);
}

// With a = (0, 0), b = (4, 0) and p = (6, 3), t is 24 / 16 = 1.5 and the foot is (6, 0), beyond b.
double geo_point_project_segment(const geo_point* a, const geo_point* b, const geo_point* p, geo_point* foot)
{
    const geo_point d = {b->x - a->x, b->y - a->y};
    const geo_point w = {p->x - a->x, p->y - a->y};
    const double t = geo_vec_dot(&d, &w) / geo_vec_dot(&d, &d);
    if (foot)
        *foot = {a->x + t * d.x, a->y + t * d.y};
    return t;
}

void geo_point_segment_coords(const geo_point* a, const geo_point* b, const geo_point* p, double* t, double* s)
{
    const geo_point d = {b->x - a->x, b->y - a->y};
    const geo_point w = {p->x - a->x, p->y - a->y};
    // For the segment (0, 0) to (4, 0) and p = (1, 2), t is 4 / 16 = 0.25 and s is 8 / 16 = 0.5:
    // two units off a segment four long.
    const double len2 = geo_vec_dot(&d, &d);
    *t = geo_vec_dot(&d, &w) / len2;
    *s = geo_vec_cross(&d, &w) / len2;
}

int geo_point_side(const geo_point* p, const geo_point* a, const geo_point* v)
{
    const geo_point w = {p->x - a->x, p->y - a->y};
    // The cross product is the distance from the line times the length of v, so the tolerance is a
    // true distance only for a unit v.
    const double h = geo_vec_cross(&w, v);
    const double ptol = geo_point_tolerance();
    if (h > ptol)
        return 1;
    if (h < -ptol)
        return -1;
    return 0;
}

void geo_bbox_copy(const geo_bbox* src, geo_bbox* dst) { *dst = *src; }

void geo_bbox_union(const geo_bbox* a, const geo_bbox* b, geo_bbox* out)
{
    // Copied first, because out may be b and the next line would overwrite it.
    const geo_bbox other = *b;
    *out = *a;
    geo_bbox_add_box(out, &other);
}

void geo_bbox_inflate(geo_bbox* box, double d)
{
    box->xmin -= d;
    box->ymin -= d;
    box->xmax += d;
    box->ymax += d;
}

// Roundings of the largest coordinate (machine epsilons of it) the point tolerance holds at
// least: random regions with islands come out wrong more often where it holds 280 of them than
// near the origin, and no more often where it holds 530.
constexpr double kResolvedRoundings = 512;

bool geo_bbox_resolved(const geo_bbox* box, double reach)
{
    // 512 epsilons are about 1.14e-13, so a point tolerance of 1e-6 accepts magnitudes up to about
    // 8.8e6.
    const double magnitude =
        std::max({std::fabs(box->xmin), std::fabs(box->xmax), std::fabs(box->ymin), std::fabs(box->ymax)}) +
        std::fabs(reach);
    // A reach that is not a number fails the comparison.
    return std::isfinite(box->xmin + box->xmax + box->ymin + box->ymax) &&
           kResolvedRoundings * std::numeric_limits<double>::epsilon() * magnitude <= geo_point_tolerance();
}

void geo_bbox_from_center(geo_bbox* box, const geo_point* centre, double w, double h)
{
    // A null centre means the origin.
    const double cx = centre ? centre->x : 0.0;
    const double cy = centre ? centre->y : 0.0;
    // Absolute sizes keep the sides in order: w = -4 and h = 2 about the origin give (-2, -1, 2,
    // 1).
    const double hw = std::fabs(w) / 2;
    const double hh = std::fabs(h) / 2;
    *box = {cx - hw, cy - hh, cx + hw, cy + hh};
}

void geo_bbox_center(const geo_bbox* box, geo_point* out)
{
    *out = {(box->xmin + box->xmax) / 2, (box->ymin + box->ymax) / 2};
}

void geo_bbox_of_points(const geo_point* points, int n, geo_bbox* box)
{
    if (n < 1)
        return;
    // The first point must seed all sides, since geo_bbox_add_point moves the minimum or the
    // maximum of an axis, not both, and relies on an ordered box.
    geo_bbox_from_point(box, &points[0]);
    for (int i = 1; i < n; ++i)
        geo_bbox_add_point(box, &points[i]);
}

geo_bbox* geo_bbox_of_weighted_points(const double* points, int n, geo_bbox* box)
{
    const double tol = geo_numeric_tolerance();
    // Testing both end weights first returns null with the box still untouched; inner weights are
    // tested only as they are reached.
    if (n < 1 || !(points[2] > tol) || !(points[3 * (n - 1) + 2] > tol))
        return nullptr;
    for (int i = 0; i < n; ++i) {
        const double* h = points + 3 * i;
        if (!(h[2] > tol))
            return nullptr;
        const geo_point p = {h[0] / h[2], h[1] / h[2]};
        if (i == 0)
            geo_bbox_from_point(box, &p);
        else
            geo_bbox_add_point(box, &p);
    }
    return box;
}

