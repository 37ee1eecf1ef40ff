// Projection of points onto bulge arcs, their boxes, axis extrema and Bezier control points.
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/BulgePoint.h"

#include "geometry/kernel/ListRecords.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

bool nearCentre(const geo_arc* arc, const geo_point* p)
{
    geo_point c;
    geo_bulge_center(arc, &c);
    return geo_point_equal(&c, p);
}

bool within(double t, double a, double b, double tol) { return t >= a - tol && t <= b + tol; }

// Adds the points of the record's circle that lie furthest along +x, -x, +y and -y and lie on
// the arc between its ends, in closed form. A point of the circle lies on the arc when it is on
// the side of the chord D the arc bulges to: for the +x point C + r (1, 0) that is
// (1 - B^2) |D| < sign(B) (1 + B^2) D.y, and likewise for the others. Each value is taken from
// the arc's middle point M, the circle's point along the unit normal n from the centre, as
// M + r (e - n) in the axis e: near-straight arcs have a centre far away, and 1 - n.e is
// formed without cancellation.
void addAxisExtremes(const geo_arc& arc, geo_bbox* box)
{
    if (geo_bulge_is_straight(&arc))
        return;
    const double B = arc.bulge;
    const geo_point D = {arc.x1 - arc.x0, arc.y1 - arc.y0};
    const double chord = geo_vec_length(&D);
    if (!(chord > 0))
        return;
    const double B2 = B * B, side = B > 0 ? 1.0 : -1.0;
    const double g = (1 - B2) * chord, h = side * (1 + B2);
    const bool right = g < h * D.y, left = g < -h * D.y, top = g < -h * D.x, bottom = g < h * D.x;
    // Most arcs of an offset are small turns that reach no extreme.
    if (!(right || left || top || bottom))
        return;
    const double r = chord * (1 + B2) / (4 * std::fabs(B));
    const geo_point n = {side * D.y / chord, -side * D.x / chord};
    const double sagitta = chord * std::fabs(B) / 2;
    const geo_point M = {(arc.x0 + arc.x1) / 2 + sagitta * n.x, (arc.y0 + arc.y1) / 2 + sagitta * n.y};
    // 1 - c for the component c of the unit normal, whose other component is o.
    const auto gap = [](double c, double o) { return c >= 0 ? o * o / (1 + c) : 1 - c; };
    if (right)
        box->xmax = std::max(box->xmax, M.x + r * gap(n.x, n.y));
    if (left)
        box->xmin = std::min(box->xmin, M.x - r * gap(-n.x, n.y));
    if (top)
        box->ymax = std::max(box->ymax, M.y + r * gap(n.y, n.x));
    if (bottom)
        box->ymin = std::min(box->ymin, M.y - r * gap(-n.y, n.x));
}

// Whether the record reaches no axis extreme, told from squares where they tell it beyond
// rounding; false where they do not. addAxisExtremes adds none when (1 - B^2) |D| is at least
// (1 + B^2) m, m the larger of |D.x| and |D.y|: squared, with a margin above the dozen units in
// the last place by which the roundings of both tests can differ. Only for 1 - B^2 of a half or
// more (turns of no more than about 140 degrees; any turn past a right angle reaches an extreme)
// and a square sum D.D where no square overflows or loses digits.
bool missesAxisExtremes(const geo_arc& arc)
{
    constexpr double kMargin = 1 + 1e-12;
    const double B2 = arc.bulge * arc.bulge, a = 1 - B2, h = 1 + B2;
    const geo_point D = {arc.x1 - arc.x0, arc.y1 - arc.y0};
    const double S = D.x * D.x + D.y * D.y;
    if (!(a >= 0.5) || !geo_square_sum_is_exact(S))
        return false;
    const double m = std::max(std::fabs(D.x), std::fabs(D.y));
    return a * a * S > kMargin * (h * h) * (m * m);
}

} // namespace

// The parameter where the ray from the centre through p meets the circle, from the point's
// chord coordinates in closed form.
bool geo_bulge_closest(const geo_arc* arc, const geo_point* p, double* t, geo_point* foot)
{
    const double tol = geo_numeric_tolerance();
    const geo_point p0 = {arc->x0, arc->y0}, p1 = {arc->x1, arc->y1};
    if (geo_point_equal(&p0, &p1)) { // no chord, no circle to project onto
        *t = 0.5;
        return false;
    }
    const double S = geo_bulge_half_sin(arc->bulge), W = geo_bulge_half_cos(arc->bulge);
    double u, v;
    geo_point_segment_coords(&p0, &p1, p, &u, &v);
    const double d = W * u - S * v;
    const double e = u - 0.5;
    const double q = e * e + d * d - 2 * W * d * e;
    if (q < -tol || std::isnan(q))
        return false;
    const double s = q <= tol ? 0.0 : std::sqrt(q);
    // s - e cancels near the chord's far end (e close to s): there it is taken as
    // (q - e^2) / (s + e), which keeps the parameter exact to rounding for points near the end.
    const double g = s > 0 && e > 0 ? d + (d * d - 2 * W * d * e) / (s + e) : (d - e) + s;
    double param;
    if (std::fabs(g) > tol) {
        param = d / g;
    } else if (std::fabs(d) > tol || nearCentre(arc, p)) {
        *t = 0.5;
        return false;
    } else {
        param = 1 / (1 - W);
    }
    *t = param;
    if (!within(param, 0, 1, tol))
        return false;
    if (foot)
        geo_bulge_point_deriv(arc, param, foot, nullptr);
    return true;
}

bool geo_bulge_near_point(const geo_arc* arc, const geo_point* p, double limit, double* t, double* distance)
{
    geo_point foot;
    if (!geo_bulge_closest(arc, p, t, &foot))
        return false;
    if (std::fabs(foot.x - p->x) + std::fabs(foot.y - p->y) > limit)
        return false;
    if (distance)
        *distance = geo_point_dist(&foot, p);
    return true;
}

bool geo_arc_near_point(const geo_arc* arc, double a, double b, const geo_point* p, double limit, double* t,
                        double* distance)
{
    const double tol = geo_numeric_tolerance();
    double local = 0.0;
    if (!t)
        t = &local;
    if (arc->degenerate) {
        *t = 0.5;
        geo_point c;
        geo_bulge_center(arc, &c);
        if (std::fabs(c.x - p->x) + std::fabs(c.y - p->y) > limit)
            return false;
        if (distance)
            *distance = geo_point_dist(&c, p);
        return true;
    }
    if (geo_bulge_near_point(arc, p, limit, t, distance) && within(*t, a, b, tol))
        return true;
    geo_arc complement;
    if (b > 1 + tol && geo_bulge_complement(arc, &complement) && geo_bulge_near_point(&complement, p, limit, t, distance)) {
        *t += 1;
        return within(*t, a, b, tol);
    }
    return false;
}

bool geo_arc_param_of_point(const geo_arc* arc, double a, double b, const geo_point* p, double* t, geo_point* foot)
{
    const double tol = geo_numeric_tolerance();
    geo_point localFoot;
    if (!foot)
        foot = &localFoot;
    const auto atMiddle = [&] {
        *t = (a + b) / 2;
        geo_arc_point_tangent(arc, *t, foot, nullptr);
        return true;
    };
    if (b <= 1) {
        if (geo_bulge_closest(arc, p, t, foot))
            return within(*t, a, b, tol);
        return nearCentre(arc, p) ? atMiddle() : false;
    }
    double t1 = 0.0, t2 = 0.0;
    geo_point f1, f2;
    const bool take1 = a < 1 && geo_bulge_closest(arc, p, &t1, &f1) && within(t1, a, b, tol);
    geo_arc complement;
    // The complement's end is the arc's start: that point is left to the arc itself.
    const bool take2 = geo_bulge_complement(arc, &complement) && geo_bulge_closest(&complement, p, &t2, &f2)
        && within(t2 + 1, a, b, tol) && t2 <= 1 - tol;
    if (take1 && (!take2 || geo_point_dist2(&f1, p) <= geo_point_dist2(&f2, p))) {
        *t = t1;
        *foot = f1;
        return true;
    }
    if (take2) {
        *t = t2 + 1;
        *foot = f2;
        return true;
    }
    return nearCentre(arc, p) ? atMiddle() : false;
}

int geo_bulge_axis_roots(const geo_arc* arc, int axis, double roots[2])
{
    const double S = geo_bulge_half_sin(arc->bulge), W = geo_bulge_half_cos(arc->bulge);
    const geo_point D = {arc->x1 - arc->x0, arc->y1 - arc->y0};
    const double Dk = axis == 0 ? D.x : D.y;
    const double k = W * Dk;
    const double m = axis == 0 ? -S * D.y : S * D.x;
    double found[2];
    int multiplicities[2];
    const int n = geo_bernstein_quadratic_roots(k - m, Dk, k + m, found, multiplicities);
    const double tol = geo_numeric_tolerance();
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (within(found[i], 0, 1, tol))
            roots[kept++] = found[i];
    return kept;
}

void geo_bulge_bbox_grow_span(double a, double b, geo_bbox* box, const geo_arc* arc)
{
    const double tol = geo_numeric_tolerance();
    const geo_point p = bulgePoint(arc, b);
    geo_bbox_add_point(box, &p);
    if (a <= tol && b >= 1 - tol) {
        addAxisExtremes(*arc, box);
        return;
    }
    geo_arc span;
    geo_bulge_sub_arc(arc, a, b, &span);
    addAxisExtremes(span, box);
}

void geo_bulge_bbox_add(const geo_arc* arc, double a, double b, geo_bbox* box) { geo_bulge_bbox_grow_span(a, b, box, arc); }

void geo_bulge_bbox(const geo_arc* arc, double a, double b, geo_bbox* box)
{
    const geo_point p = bulgePoint(arc, a);
    geo_bbox_from_point(box, &p);
    geo_bulge_bbox_grow_span(a, b, box, arc);
}

// From the record's stored ends: geo_bulge_bbox's steps.
void geo_arc_record_bbox(const geo_arc* arc, geo_bbox* box)
{
    const geo_point start = {arc->x0, arc->y0}, end = {arc->x1, arc->y1};
    geo_bbox_from_point(box, &start);
    geo_bbox_add_point(box, &end);
    if (!missesAxisExtremes(*arc))
        addAxisExtremes(*arc, box);
}

void geo_arc_bbox(const geo_arc* arc, double a, double b, geo_bbox* box)
{
    geo_point c;
    // Most boxes asked for are of a whole record.
    if (a == 0 && b == 1 && !arc->degenerate) {
        geo_arc_record_bbox(arc, box);
        return;
    }
    if (arc->degenerate) {
        geo_bulge_center(arc, &c);
        geo_bbox_from_point(box, &c);
        return;
    }
    if (b <= 1 + geo_numeric_tolerance()) {
        geo_bulge_bbox(arc, a, b, box);
        return;
    }
    const double r = geo_bulge_radius(arc);
    if (r < 0) {
        geo_point pa, pb;
        geo_arc_point_tangent(arc, a, &pa, nullptr);
        geo_arc_point_tangent(arc, b, &pb, nullptr);
        geo_bbox_from_point(box, &pa);
        geo_bbox_add_point(box, &pb);
        return;
    }
    geo_bulge_center(arc, &c);
    geo_bbox_from_center(box, &c, 2 * r, 2 * r);
}

bool geo_arc_add_extremum(geo_list* list, double t, double value, int kind)
{
    return geo_list_append_record(list, geo_extremum{t, t <= 1 ? 0 : 1, value, kind}) != nullptr;
}

int geo_arc_axis_extrema(const geo_arc* arc, double a, double b, int axis, geo_list* list)
{
    const double r = geo_bulge_radius(arc);
    if (r < 0 || arc->degenerate)
        return 0;
    geo_point c;
    geo_bulge_center(arc, &c);
    int count = 0;
    for (const int kind : {1, -1}) {
        const geo_point candidate = axis == 0 ? geo_point{c.x + kind * r, c.y} : geo_point{c.x, c.y + kind * r};
        double t;
        if (geo_arc_param_of_point(arc, a, b, &candidate, &t, nullptr)
            && geo_arc_add_extremum(list, t, axis == 0 ? candidate.x : candidate.y, kind))
            ++count;
    }
    return count;
}

void geo_bulge_middle_control(const geo_arc* arc, double out[3])
{
    const double S = geo_bulge_half_sin(arc->bulge), W = geo_bulge_half_cos(arc->bulge);
    const geo_point D = {arc->x1 - arc->x0, arc->y1 - arc->y0};
    out[0] = W * (arc->x0 + arc->x1) / 2 + S / 2 * D.y;
    out[1] = W * (arc->y0 + arc->y1) / 2 - S / 2 * D.x;
    out[2] = W;
}

void geo_bulge_control_points(const geo_arc* arc, double out[9])
{
    out[0] = arc->x0;
    out[1] = arc->y0;
    out[2] = 1.0;
    geo_bulge_middle_control(arc, out + 3);
    out[6] = arc->x1;
    out[7] = arc->y1;
    out[8] = 1.0;
}

int geo_arc_bezier_points(const geo_arc* arc, bool both, double out[27])
{
    if (arc->degenerate)
        return 0;
    double control[9];
    geo_bulge_control_points(arc, control);
    if (both) {
        geo_arc complement;
        if (!geo_bulge_complement(arc, &complement))
            return 0;
        double second[9];
        geo_bulge_control_points(&complement, second);
        geo_bezier_subdivide_half(control, 3, 3, out);
        geo_bezier_subdivide_half(second, 3, 3, out + 12); // shares the arc's end point
        return 9;
    }
    if (std::fabs(arc->bulge) <= 1 - geo_numeric_tolerance()) {
        for (int i = 0; i < 9; ++i)
            out[i] = control[i];
        return 3;
    }
    geo_bezier_subdivide_half(control, 3, 3, out);
    return 5;
}

bool geo_hpoint_equal(const double a[3], const double b[3])
{
    const double ptol = geo_point_tolerance();
    return std::fabs(a[0] * b[2] - a[2] * b[0]) <= ptol && std::fabs(b[2] * a[1] - a[2] * b[1]) <= ptol;
}
