/*
 * Bounds a rational Bezier piece by the directions of its control legs, so that a search can
 * reject, measure or split it without evaluating the curve. The turn class and cone come first;
 * the extent, lens test and hull polygon take the cone as input and hold only while the class
 * stays below GEO_TURN_WIDE, because a wide cone may be left unnormalised. Hull polygons then feed
 * the pair tests, which compare boxes, edges, containment or ranges across a direction. Nothing is
 * kept between calls.
 */
#include "geometry/kernel/Cone.h"

#include "geometry/kernel/Spline.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>

namespace {

// Step from control point i - 1 to i, multiplied by both weights to avoid a division; weights of
// one sign keep its direction. From (2,0,1) to (6,4,2) it gives (2,4), twice the real step (1,2).
geo_point leg(const double* points, int i)
{
    const double* p = points + 3 * i;
    const double* q = points + 3 * (i - 1);
    return {p[0] * q[2] - q[0] * p[2], p[1] * q[2] - q[1] * p[2]};
}

int wide(int cls) { return cls > 0 ? GEO_TURN_WIDE : -GEO_TURN_WIDE; }

bool normalizeBounds(geo_cone* cone)
{
    // Both bounds are normalised before the results are combined; a short-circuit would leave the
    // second at its raw length.
    const bool a = geo_vec_normalize(&cone->first, &cone->first);
    const bool b = geo_vec_normalize(&cone->second, &cone->second);
    return a && b;
}

// The negated comparison makes a NaN leg count as tiny too.
bool tiny(const geo_point& v) { return !(std::fabs(v.x) + std::fabs(v.y) > geo_point_tolerance()); }

} // namespace

bool geo_bezier_turn_class(const double* points, int count, int* cls, geo_cone* cone)
{
    const double ntol = geo_numeric_tolerance();
    if (count < 2) {
        *cls = GEO_TURN_FLAT;
        cone->first = cone->second = {1, 0};
        return true;
    }
    if (count == 2) {
        *cls = GEO_TURN_FLAT;
        cone->first = cone->second = leg(points, 1);
        return normalizeBounds(cone);
    }
    // With the turning known, the two end legs alone give the cone. They swap for a clockwise
    // piece, so that first to second still runs counter-clockwise.
    if (*cls == GEO_TURN_LEFT || *cls == GEO_TURN_RIGHT) {
        const geo_point firstLeg = leg(points, 1), lastLeg = leg(points, count - 1);
        cone->first = *cls == GEO_TURN_LEFT ? firstLeg : lastLeg;
        cone->second = *cls == GEO_TURN_LEFT ? lastLeg : firstLeg;
        // A negative cross means the legs span more than a half turn. The bounds then stay
        // unnormalised, so callers must look at the class before using them.
        if (geo_vec_cross(&cone->first, &cone->second) < 0)
            *cls = wide(*cls);
        return std::abs(*cls) >= GEO_TURN_WIDE || normalizeBounds(cone);
    }
    *cls = GEO_TURN_FLAT;
    int i = 1;
    geo_point F;
    while (i < count && !geo_vec_normalize_l1(&(F = leg(points, i)), &F))
        ++i;
    if (i == count) { // every leg vanishes: a point
        cone->first = cone->second = {1, 0};
        return true;
    }
    cone->first = cone->second = F;
    int turned = count;
    for (int j = i + 1; j < count; ++j) {
        geo_point L;
        if (!geo_vec_normalize_l1(&(L = leg(points, j)), &L))
            continue;
        // The first leg that is not parallel to F settles the side and which of the two becomes
        // the first bound.
        const double c = geo_vec_cross(&F, &L);
        if (c > ntol || c < -ntol) {
            *cls = c > 0 ? GEO_TURN_LEFT : GEO_TURN_RIGHT;
            cone->first = c > 0 ? F : L;
            cone->second = c > 0 ? L : F;
            turned = j;
            break;
        }
        cone->first = L;
        // A parallel leg pointing back covers a half turn.
        if (geo_vec_dot(&F, &L) < 0) {
            *cls = -GEO_TURN_WIDE;
            return true;
        }
    }
    geo_point previous = leg(points, turned < count ? turned : i);
    // Widens the cone leg by leg: a is positive when L lies counter-clockwise of first, b when it
    // lies clockwise of second. With first (1,0) and second (1,1), the leg (-1,1) gives a > 0 and
    // b < 0, so it becomes the new second. Both positive means L is already inside; neither
    // positive means no cone under a half turn holds it.
    for (int j = turned + 1; j < count && std::abs(*cls) < GEO_TURN_WIDE; ++j) {
        const geo_point L = leg(points, j);
        if (tiny(L))
            continue;
        const double a = geo_vec_cross(&cone->first, &L), b = geo_vec_cross(&L, &cone->second);
        if (a > 0 && b <= 0) {
            cone->second = L;
            if (a <= ntol)
                *cls = wide(*cls);
        } else if (a <= 0 && b > 0) {
            cone->first = L;
            if (b <= ntol)
                *cls = wide(*cls);
        } else if (a <= 0 && b <= 0) {
            *cls = wide(*cls);
        }
        // The cone may still be narrow while the polygon bends back, so each leg is also compared
        // with the one before; a contrary or vanishing turn drops the class to flat.
        const double turn = geo_vec_cross(&previous, &L);
        if ((*cls == GEO_TURN_LEFT && turn < ntol) || (*cls == GEO_TURN_RIGHT && turn > -ntol))
            *cls = GEO_TURN_FLAT;
        previous = L;
    }
    return std::abs(*cls) >= GEO_TURN_WIDE || normalizeBounds(cone);
}

// Height over the chord of the triangle whose other sides run along the two bounds, which must be
// unit vectors. For bounds (1,0) and (0,1) and chord (2,2) it is 2 * 2 / (2.83 * 1) = 1.41, the
// distance of the corner (2,0) from the chord.
double geo_bezier_extent(const geo_point* s, const geo_point* e, const geo_cone* cone)
{
    geo_point D;
    geo_vec_sub(e, s, &D);
    const double a = geo_vec_length(&D);
    const double g = geo_vec_cross(&cone->first, &cone->second);
    // Near-parallel bounds would divide by almost zero. A narrow cone uses the limit of the same
    // height, with the angle shared equally between both ends; opposite bounds fall back on the
    // chord length.
    if (g <= geo_point_tolerance())
        return geo_vec_dot(&cone->first, &cone->second) > 0 ? a * g / 4 : a;
    if (!(a > 0))
        return 0.0;
    return geo_vec_cross(&cone->first, &D) * geo_vec_cross(&D, &cone->second) / (a * g);
}

double geo_bezier_extent_or_split(const geo_point* s, const geo_point* e, int cls, const geo_cone* cone)
{
    return std::abs(cls) < GEO_TURN_WIDE ? geo_bezier_extent(s, e, cone) : -1.0;
}

void geo_cone_bisector(const geo_cone* cone, geo_point* out)
{
    geo_point sum;
    geo_vec_add(&cone->first, &cone->second, &sum);
    // Opposite bounds add up to zero and have no bisector, hence the fallback to the first.
    if (!geo_vec_normalize(&sum, out))
        *out = cone->first;
}

// Since v is not normalised, the tolerance measures distance from a bound's line, not an angle.
bool geo_cone_contains(const geo_cone* cone, const geo_point* v, double tolerance)
{
    return geo_vec_cross(&cone->first, v) >= -tolerance && geo_vec_cross(v, &cone->second) >= -tolerance;
}

// Each test asks whether a bound of one cone lies, up to sign, between the bounds of the other;
// contact within the tolerance counts as overlap. For A from (1,0) to (0,1) and B->first (-1,-1),
// b is -1 and d is 1, so they overlap.
bool geo_cones_overlap(const geo_cone* A, const geo_cone* B)
{
    const double ptol = geo_point_tolerance();
    const double b = geo_vec_cross(&A->first, &B->first);
    if (std::fabs(b) <= ptol)
        return true;
    const double d = geo_vec_cross(&A->second, &B->first);
    if (std::fabs(d) <= ptol || (b > 0) != (d > 0))
        return true;
    const double f = geo_vec_cross(&A->first, &B->second);
    if (std::fabs(f) <= ptol || (b > 0) != (f > 0))
        return true;
    const double h = geo_vec_cross(&A->second, &B->second);
    if (std::fabs(h) <= ptol)
        return true;
    return (h > 0 && f <= 0) || (h <= 0 && f > 0);
}

bool geo_bezier_lens_contains(const geo_point* s, const geo_point* e, const geo_cone* cone, const geo_point* x,
                              double tolerance)
{
    geo_point a, b;
    geo_vec_sub(x, s, &a);
    geo_vec_sub(e, x, &b);
    return geo_cone_contains(cone, &a, tolerance) && geo_cone_contains(cone, &b, tolerance);
}

int geo_bezier_hull_polygon(const geo_cone* cone, const geo_point* s, const geo_point* e, geo_point* out, int cls)
{
    const double D = geo_vec_cross(&cone->first, &cone->second);
    out[0] = *s;
    if (std::fabs(D) <= geo_point_tolerance()) {
        out[1] = *e;
        return 2;
    }
    geo_point chord;
    geo_vec_sub(e, s, &chord);
    // The chord is split into b times first plus a multiple of second. Chord (2,2) with axis
    // bounds gives b = 2, so fromStart is (2,0) and fromEnd (0,2). A left turn leaves along first,
    // a right turn along second, and a flat piece may use either side, so it needs both corners.
    const double b = geo_vec_cross(&chord, &cone->second) / D;
    geo_point fromStart, fromEnd;
    geo_line_point_along(s, &cone->first, b, &fromStart);
    geo_line_point_along(e, &cone->first, -b, &fromEnd);
    if (cls == GEO_TURN_LEFT) {
        out[1] = fromStart;
        out[2] = *e;
        return 3;
    }
    if (cls == GEO_TURN_RIGHT) {
        out[1] = *e;
        out[2] = fromEnd;
        return 3;
    }
    out[1] = fromStart;
    out[2] = *e;
    out[3] = fromEnd;
    return 4;
}

// The first point seeds both results; with no points, min and max are left unwritten.
void geo_points_normal_range(int count, const geo_point* dir, double* min, const geo_point* points, double* max)
{
    for (int i = 0; i < count; ++i) {
        const double v = points[i].x * dir->y - points[i].y * dir->x;
        if (i == 0 || v < *min)
            *min = v;
        if (i == 0 || v > *max)
            *max = v;
    }
}

bool geo_point_sets_boxes_overlap(const geo_point* a, int na, const geo_point* b, int nb)
{
    geo_bbox ba, bb;
    geo_bbox_of_points(a, na, &ba);
    geo_bbox_of_points(b, nb, &bb);
    return geo_bbox_overlap(&ba, &bb);
}

bool geo_bezier_hulls_may_meet(const geo_point* s1, const geo_point* e1, int cls1, const geo_cone* cone1,
                               const geo_point* s2, const geo_point* e2, int cls2, const geo_cone* cone2)
{
    // A wide piece has no hull to test, so the answer must be that they may meet.
    if (std::abs(cls1) >= GEO_TURN_WIDE || std::abs(cls2) >= GEO_TURN_WIDE)
        return true;
    geo_point p[GEO_HULL_POINTS], q[GEO_HULL_POINTS];
    const int n = geo_bezier_hull_polygon(cone1, s1, e1, p, cls1);
    const int m = geo_bezier_hull_polygon(cone2, s2, e2, q, cls2);
    if (!geo_point_sets_boxes_overlap(p, n, q, m))
        return false;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            if (geo_segments_meet(&p[i], &p[(i + 1) % n], &q[j], &q[(j + 1) % m]))
                return true;
    // With no edges crossing, the hulls can only be nested or apart, so one point of each is
    // enough.
    return geo_point_in_fan(p, n, s2) || geo_point_in_fan(q, m, s1);
}

bool geo_bezier_halves_separated(const geo_point* s1, const geo_point* e1, int cls1, const geo_cone* cone1,
                                 const geo_point* s2, const geo_point* e2, int cls2, const geo_cone* cone2,
                                 const geo_point* direction)
{
    if (std::abs(cls1) >= GEO_TURN_WIDE || std::abs(cls2) >= GEO_TURN_WIDE)
        return false;
    geo_point p[GEO_HULL_POINTS], q[GEO_HULL_POINTS];
    const int n = geo_bezier_hull_polygon(cone1, s1, e1, p, cls1);
    const int m = geo_bezier_hull_polygon(cone2, s2, e2, q, cls2);
    double min1, max1, min2, max2;
    geo_points_normal_range(n, direction, &min1, p, &max1);
    geo_points_normal_range(m, direction, &min2, q, &max2);
    const double ptol = geo_point_tolerance();
    // Halves share the split point, so ranges that touch or overlap by up to the tolerance still
    // count as separated.
    return max2 - ptol <= min1 || max1 - ptol <= min2;
}

bool geo_points_not_opposite(const geo_point* a, const geo_point* b, const geo_point* p, const geo_point* q)
{
    geo_point v;
    geo_vec_sub(a, b, &v);
    const int sp = geo_point_side(p, b, &v), sq = geo_point_side(q, b, &v);
    return sp == 0 || sq == 0 || sp == sq;
}

// Compares p with the opposite corner across each edge, so either winding of the triangle works.
bool geo_point_in_triangle(const geo_point* a, const geo_point* b, const geo_point* c, const geo_point* p)
{
    return geo_points_not_opposite(b, a, c, p) && geo_points_not_opposite(a, c, b, p)
        && geo_points_not_opposite(c, b, a, p);
}

// The triangles all start at points[0], which covers a convex polygon; fewer than three points
// contain nothing.
bool geo_point_in_fan(const geo_point* points, int count, const geo_point* p)
{
    for (int i = 2; i < count; ++i)
        if (geo_point_in_triangle(&points[0], &points[i - 1], &points[i], p))
            return true;
    return false;
}
