// The bulge arc's mathematics: evaluation, measures, sub-arcs and constructions.
#include "geometry/kernel/Bulge.h"

#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>

namespace {

// These return copies, so a function that reads its ends through them before writing can take the
// same record as source and result.
geo_point startOf(const geo_arc* arc) { return {arc->x0, arc->y0}; }
geo_point endOf(const geo_arc* arc) { return {arc->x1, arc->y1}; }
geo_point chordOf(const geo_arc* arc) { return {arc->x1 - arc->x0, arc->y1 - arc->y0}; }

} // namespace

// The degenerate flag is not copied; a caller that needs it in dst sets it itself.
geo_arc* geo_bulge_copy(const geo_arc* src, geo_arc* dst)
{
    if (!src || !dst)
        return nullptr;
    dst->x0 = src->x0;
    dst->y0 = src->y0;
    dst->bulge = src->bulge;
    dst->x1 = src->x1;
    dst->y1 = src->y1;
    return dst;
}

void geo_bulge_get(const geo_arc* arc, geo_point* start, geo_point* end, double* bulge)
{
    if (start)
        *start = startOf(arc);
    if (end)
        *end = endOf(arc);
    if (bulge)
        *bulge = arc->bulge;
}

double geo_bulge_value(const geo_arc* arc) { return arc->bulge; }
// The result keeps the sign of the turn: 1 gives pi and -1 gives -pi, both half circles.
double geo_bulge_angle(double bulge) { return 4 * std::atan(bulge); }

// With u = 2a - 1, bulge * u is the tangent of half the angle from the arc's middle to the point
// at a. The result is the tangent of half the difference of the two half angles, formed without
// any trigonometric call. For a half circle (bulge 1) from 0 to 0.5, u = -1 and v = 0 give 1 /
// (sqrt(2) + 1) = 0.414, the bulge of a quarter turn.
double geo_bulge_sub_bulge(double bulge, double a, double b)
{
    const double u = 2 * a - 1;
    const double v = 2 * b - 1;
    const double f = bulge * bulge;
    return bulge * (v - u) / (std::sqrt((1 + f * v * v) * (1 + f * u * u)) + 1 + f * u * v);
}

void geo_bulge_point_deriv(const geo_arc* arc, double t, geo_point* point, geo_point* derivative)
{
    // The ends, which the rational form gives exactly, without it.
    if (!derivative && (t == 0 || t == 1)) {
        if (point)
            *point = t == 0 ? startOf(arc) : endOf(arc);
        return;
    }
    // The middle control point is used only multiplied by its weight W: at a half circle W is 0
    // and the point itself lies at infinity, while the product stays finite. From (1, 0) to (-1,
    // 0) with bulge 1 it is (0, 1), and t = 0.5 gives (0, 0.5) / 0.5 = (0, 1), the top of the
    // circle.
    const double S = geo_bulge_half_sin(arc->bulge);
    const double W = geo_bulge_half_cos(arc->bulge);
    const geo_point D = chordOf(arc);
    // The weighted middle control point W M.
    const geo_point wm = {W * (arc->x0 + arc->x1) / 2 + S / 2 * D.y, W * (arc->y0 + arc->y1) / 2 - S / 2 * D.x};
    const double s = 1 - t;
    const double b0 = s * s, b1 = 2 * t * s, b2 = t * t;
    const double w = b0 + W * b1 + b2;
    const geo_point n = {b0 * arc->x0 + b1 * wm.x + b2 * arc->x1, b0 * arc->y0 + b1 * wm.y + b2 * arc->y1};
    if (point)
        *point = {n.x / w, n.y / w};
    if (derivative) {
        // Derivatives of the three basis polynomials; the quotient rule then needs the derivative
        // of the weight as well as that of the numerator.
        const double d0 = -2 * s, d1 = 2 - 4 * t, d2 = 2 * t;
        const double dw = d0 + W * d1 + d2;
        const geo_point dn = {d0 * arc->x0 + d1 * wm.x + d2 * arc->x1, d0 * arc->y0 + d1 * wm.y + d2 * arc->y1};
        *derivative = {(dn.x * w - n.x * dw) / (w * w), (dn.y * w - n.y * dw) / (w * w)};
    }
}

bool geo_bulge_eval(const geo_arc* arc, double t, int n, geo_point* out)
{
    if (n < 0)
        return true;
    if (n <= 1) {
        geo_bulge_point_deriv(arc, t, &out[0], n == 1 ? &out[1] : nullptr);
        return true;
    }
    // The buffers below are sized for GEO_MAX_DERIVATIVES, so a higher order must be turned away
    // before they are filled.
    if (n > GEO_MAX_DERIVATIVES)
        return false;
    // Power form of the homogeneous quadratic: p0, 2 (p1 - p0), p0 - 2 p1 + p2 per coordinate.
    double control[9];
    // The nine numbers are three control points of three homogeneous coordinates each, so index 3
    // + c is coordinate c of the middle point.
    geo_bulge_control_points(arc, control);
    double coefficients[9];
    for (int c = 0; c < 3; ++c) {
        coefficients[c] = control[c];
        coefficients[3 + c] = 2 * (control[3 + c] - control[c]);
        coefficients[6 + c] = control[c] - 2 * control[3 + c] + control[6 + c];
    }
    double h[3 * (GEO_MAX_DERIVATIVES + 1)];
    double cartesian[2 * (GEO_MAX_DERIVATIVES + 1)];
    geo_quadratic3_eval(coefficients, t, n, h);
    if (!geo_rational_derivs(h, n, cartesian))
        return false;
    for (int i = 0; i <= n; ++i)
        out[i] = {cartesian[2 * i], cartesian[2 * i + 1]};
    return true;
}

geo_point* geo_bulge_center(const geo_arc* arc, geo_point* out)
{
    // A straight record has no centre; its end point is handed back instead, so a caller that
    // needs a real centre has to test for straightness itself.
    if (geo_bulge_is_straight(arc)) {
        *out = endOf(arc);
        return out;
    }
    const double B = arc->bulge;
    const geo_point D = chordOf(arc);
    // The centre lies f chord lengths to the left of the chord's middle. Bulge 1 gives f = 0, the
    // middle itself; bulge 0.414, a quarter turn, gives f = 0.5; past a half turn f changes sign
    // and the centre crosses the chord.
    const double f = (1 - B * B) / (4 * B);
    *out = {(arc->x0 + arc->x1) / 2 - f * D.y, (arc->y0 + arc->y1) / 2 + f * D.x};
    return out;
}

double geo_bulge_radius(const geo_arc* arc)
{
    // The -1 marks a straight record, and geo_bulge_scale_about_center relies on its not being
    // positive.
    if (geo_bulge_is_straight(arc))
        return -1.0;
    const geo_point D = chordOf(arc);
    const double B = arc->bulge;
    return geo_vec_length(&D) * (1 + B * B) / (4 * std::fabs(B));
}

double geo_bulge_curvature(const geo_arc* arc)
{
    const geo_point D = chordOf(arc);
    const double c = geo_vec_length(&D);
    // Guards the division by the chord length. No test for a straight record is needed, as a bulge
    // of 0 gives curvature 0 by itself.
    if (c <= geo_point_tolerance())
        return 0.0;
    const double B = arc->bulge;
    return 4 * B / (c * (1 + B * B));
}

double geo_bulge_length(const geo_arc* arc)
{
    const geo_point D = chordOf(arc);
    const double c = geo_vec_length(&D);
    if (geo_bulge_is_straight(arc))
        return c;
    const double B = arc->bulge;
    // Radius times sweep, with the factors of 4 cancelled. Bulge 1 over a chord of 2 gives pi / 4
    // * 2 * 2 / 1 = pi. The straight case has to leave earlier because bulge 0 would divide by
    // zero here.
    return std::atan(B) * c * (1 + B * B) / B;
}

double geo_bulge_sweep(const geo_arc* arc, double a, double b)
{
    const double tol = geo_numeric_tolerance();
    const double B = arc->bulge;
    if (std::fabs(a) <= tol && std::fabs(b - 1) <= tol)
        return std::fabs(4 * std::atan(B));
    if (std::fabs(a) <= tol && std::fabs(b - 2) <= tol)
        return GEO_TWO_PI;
    if (b <= 1)
        return std::fabs(4 * std::atan(geo_bulge_sub_bulge(B, a, b)));
    if (B == 0.0) // a straight record has no complement
        return 0.0;
    // The complement turns through the rest of the circle, so its bulge is the reciprocal and its
    // own parameter is the edge parameter less 1.
    if (a >= 1)
        return std::fabs(4 * std::atan(geo_bulge_sub_bulge(1 / B, a - 1, b - 1)));
    // Both parts turn the same way, so their signed angles add up before the absolute value is
    // taken. For a half circle from 0.5 to 1.5 each part is a quarter turn, pi in total.
    return std::fabs(4 * std::atan(geo_bulge_sub_bulge(B, a, 1)) + 4 * std::atan(geo_bulge_sub_bulge(1 / B, 0, b - 1)));
}

// The chord turned back by half the included angle. It keeps the chord's length, so it is a
// direction and not a unit vector: the half circle from (1, 0) to (-1, 0) with bulge 1 gives (0,
// 2).
void geo_bulge_start_dir(const geo_arc* arc, geo_point* out)
{
    const double S = geo_bulge_half_sin(arc->bulge), W = geo_bulge_half_cos(arc->bulge);
    const geo_point D = chordOf(arc);
    *out = {D.x * W + D.y * S, -D.x * S + D.y * W};
}

void geo_bulge_end_dir(const geo_arc* arc, geo_point* out)
{
    const double S = geo_bulge_half_sin(arc->bulge), W = geo_bulge_half_cos(arc->bulge);
    const geo_point D = chordOf(arc);
    *out = {D.x * W - D.y * S, D.x * S + D.y * W};
}

void geo_bulge_sub_arc(const geo_arc* arc, double a, double b, geo_arc* out)
{
    // Both points and the bulge are worked out before the record is written, so out may be arc
    // itself.
    geo_point pa, pb;
    geo_bulge_point_deriv(arc, a, &pa, nullptr);
    geo_bulge_point_deriv(arc, b, &pb, nullptr);
    const double bulge = geo_bulge_sub_bulge(arc->bulge, a, b);
    geo_bulge_set(&pa, &pb, bulge, out);
}

void geo_bulge_reverse(const geo_arc* src, geo_arc* dst)
{
    const geo_point p0 = startOf(src), p1 = endOf(src);
    geo_bulge_set(&p1, &p0, -src->bulge, dst);
}

geo_arc* geo_bulge_complement(const geo_arc* src, geo_arc* dst)
{
    const geo_point p0 = startOf(src), p1 = endOf(src);
    const bool straight = geo_bulge_is_straight(src);
    const double bulge = src->bulge;
    // The ends are swapped even for a straight record, but then the result is null and dst->bulge
    // is not set here, so dst must not be read as an arc after a null.
    dst->x0 = p1.x;
    dst->y0 = p1.y;
    dst->x1 = p0.x;
    dst->y1 = p0.y;
    if (straight)
        return nullptr;
    dst->bulge = 1 / bulge;
    return dst;
}

void geo_bulge_half_circle(const geo_point* centre, double r, geo_arc* out)
{
    const geo_point p0 = {centre->x + r, centre->y};
    const geo_point p1 = {centre->x - r, centre->y};
    geo_bulge_set(&p0, &p1, 1.0, out);
}

// The end is the start mirrored through the centre, and bulge 1 makes the run counter-clockwise;
// the second half of the circle is the complement, again with bulge 1.
void geo_bulge_half_circle_from(const geo_point* centre, const geo_point* start, geo_arc* out)
{
    const geo_point p0 = *start;
    const geo_point p1 = {2 * centre->x - start->x, 2 * centre->y - start->y};
    geo_bulge_set(&p0, &p1, 1.0, out);
}

void geo_bulge_from_3pt(const geo_point* start, const geo_point* mid, const geo_point* end, geo_arc* out)
{
    const geo_point p0 = *start, p1 = *end;
    double bulge = 0.0;
    // A null chord has no arc of one bulge: it stays the straight record of its ends.
    if (!geo_point_equal(&p0, &p1)) {
        double u, s;
        geo_point_segment_coords(&p0, &p1, mid, &u, &s);
        if (std::fabs(s) > geo_numeric_tolerance()) {
            // u runs along the chord and s across it, both taken as fractions of the chord. The
            // bulge follows from the angle at which mid sees the two ends. With u = 0.5 and s =
            // -0.5, k is 0 and the bulge 0.5 / 0.5 = 1, a half circle; a positive s gives a
            // clockwise arc.
            const double k = u * (1 - u) - s * s;
            bulge = -s / (std::sqrt(s * s + k * k) + k);
        }
    }
    // For a mid point beyond an end and almost on the chord's line, k is negative and the root can
    // cancel it to zero; the infinite bulge then falls back to the segment.
    geo_bulge_set(&p0, &p1, std::isfinite(bulge) ? bulge : 0.0, out);
}

geo_arc* geo_bulge_from_start_tangent(const geo_point* p0, const geo_point* tangent, const geo_point* p1, geo_arc* out)
{
    const geo_point a = *p0, b = *p1;
    // The segment is written first, so out holds a usable straight record wherever null is
    // returned below.
    geo_bulge_set(&a, &b, 0.0, out);
    const double ptol = geo_point_tolerance();
    if (geo_point_equal(&a, &b) || (std::fabs(tangent->x) <= ptol && std::fabs(tangent->y) <= ptol))
        return nullptr;
    const geo_point D = {b.x - a.x, b.y - a.y};
    // The chord and the start tangent enclose half the included angle, and this is the tangent of
    // half of that. For chord (2, 0) and tangent (0, -1) it is 2 / (2 + 0) = 1, a
    // counter-clockwise half circle.
    const double bulge = -geo_vec_cross(&D, tangent) / (geo_vec_length(&D) * geo_vec_length(tangent) + geo_vec_dot(&D, tangent));
    // A tangent pointing from p1 straight back through p0 asks for a full circle.
    if (!std::isfinite(bulge))
        return nullptr;
    out->bulge = bulge;
    return out;
}

geo_arc* geo_bulge_from_center(const geo_point* start, const geo_point* end, const geo_point* centre, int direction,
                               geo_arc* out)
{
    const geo_point a = {start->x - centre->x, start->y - centre->y};
    const geo_point b = {end->x - centre->x, end->y - centre->y};
    const double aa = geo_vec_dot(&a, &a);
    if (std::fabs(aa - geo_vec_dot(&b, &b)) > geo_point_tolerance()) {
        // Radii differ: keep the start tangent and the end, not the centre.
        geo_point tangent;
        geo_vec_rotate(&a, direction == 1 ? 1.5707963267948966 : -1.5707963267948966, &tangent);
        if (!geo_vec_normalize_l1(&tangent, &tangent))
            return nullptr;
        return geo_bulge_from_start_tangent(start, &tangent, end, out);
    }
    // Equal ends could mean no turn or a full one, which a single bulge cannot tell apart. This
    // null leaves out unwritten, unlike one that comes from geo_bulge_from_start_tangent.
    if (!(aa > 0.0) || geo_point_equal(start, end))
        return nullptr;
    // The bulge is tan(h / 2) for h half the sweep, whose sine and cosine are |a - b| / 2r and
    // |a + b| / 2r, the cosine negative past a half turn: sin h / (1 + cos h) up to a half turn
    // and (1 - cos h) / sin h past it, so that neither form cancels.
    const geo_point difference = {a.x - b.x, a.y - b.y}, sum = {a.x + b.x, a.y + b.y};
    const double chord = geo_vec_length(&difference), across = geo_vec_length(&sum);
    // Takes both squared radii, so that a small difference between them is evened out.
    const double diameter = std::sqrt(2 * (aa + geo_vec_dot(&b, &b)));
    const bool ccw = direction == 1;
    const double turn = geo_vec_cross(&a, &b);
    // The sign of the cross product tells whether the shorter way round agrees with the direction
    // asked for. Counter-clockwise about the origin from (1, 0) to (0, -1) it is -1, so the arc is
    // past a half turn: (2 + 1.414) / 1.414 = 2.414, the bulge of three quarters of a circle.
    const bool pastHalfTurn = ccw ? turn < 0 : turn > 0;
    double bulge = pastHalfTurn ? (diameter + across) / chord : chord / (diameter + across);
    // Within about 4e-8 radians of a full turn the middle weight rounds to -1 and the record
    // has no middle: the arc is left straight, as the three-point construction leaves it.
    if (!(geo_bulge_half_cos(bulge) > -1))
        bulge = 0;
    geo_bulge_set(start, end, ccw ? bulge : -bulge, out);
    return out;
}

void geo_bulge_corner_arc(const geo_point* vertex, double d, const geo_point* tangentIn, const geo_point* tangentOut,
                          geo_arc* out)
{
    // Normalised as copies, leaving the caller's tangents alone. Unit length matters because the
    // unit form reads their dot product as a cosine and scales them by d.
    geo_point u = *tangentIn, v = *tangentOut;
    geo_vec_normalize(&u, &u);
    geo_vec_normalize(&v, &v);
    geo_bulge_corner_arc_unit(vertex, d, &u, &v, out);
}

bool geo_bulge_offset(const geo_arc* arc, double d, geo_arc* out)
{
    const geo_point D = chordOf(arc);
    const double ptol = geo_point_tolerance();
    if (std::fabs(D.x) <= ptol && std::fabs(D.y) <= ptol)
        return false;
    const double S = geo_bulge_half_sin(arc->bulge), W = geo_bulge_half_cos(arc->bulge);
    // k turns vectors of the chord's length into steps of length d, so each end moves along its
    // own normal to the right of travel. The sweep does not change, hence the same bulge. For a
    // counter-clockwise half circle of radius 1, d = -0.5 gives k * S = -0.25 and radius 0.5,
    // while d = -1 gives -0.5 and fails. On that failure out has been written all the same.
    const double k = d / geo_vec_length(&D);
    const geo_point p0 = {arc->x0 + k * (W * D.y - S * D.x), arc->y0 - k * (W * D.x + S * D.y)};
    const geo_point p1 = {arc->x1 + k * (W * D.y + S * D.x), arc->y1 + k * (S * D.y - W * D.x)};
    geo_bulge_set(&p0, &p1, arc->bulge, out);
    // The new radius is r (1 + 2 k S).
    return k * S > geo_numeric_tolerance() - 0.5;
}

void geo_bulge_scale_about_center(const geo_arc* arc, double e, geo_arc* out)
{
    const double r = geo_bulge_radius(arc);
    // Catches the -1 of a straight record, which has no centre to scale about and is copied
    // unchanged.
    if (!(r > 0.0)) {
        geo_bulge_copy(arc, out);
        return;
    }
    geo_point c;
    geo_bulge_center(arc, &c);
    const double f = e / r;
    const geo_point p0 = {c.x + f * (arc->x0 - c.x), c.y + f * (arc->y0 - c.y)};
    const geo_point p1 = {c.x + f * (arc->x1 - c.x), c.y + f * (arc->y1 - c.y)};
    geo_bulge_set(&p0, &p1, arc->bulge, out);
}

void geo_bulge_rotate_cs(const geo_arc* arc, const geo_point* centre, double c, double s, geo_arc* out)
{
    // A rotation does not alter the included angle, so only the ends move and the bulge carries
    // over.
    geo_point p0 = startOf(arc), p1 = endOf(arc);
    geo_point_rotate_about_cs(&p0, centre, c, s, &p0);
    geo_point_rotate_about_cs(&p1, centre, c, s, &p1);
    geo_bulge_set(&p0, &p1, arc->bulge, out);
}

bool geo_arc_is_degenerate(const geo_arc* arc) { return arc->degenerate != 0; }
double geo_arc_bulge(const geo_arc* arc) { return arc->degenerate ? 0.0 : arc->bulge; }
// 0 means a point and -1 a straight record, so a test for a real circle has to ask for a positive
// radius.
double geo_arc_radius(const geo_arc* arc) { return arc->degenerate ? 0.0 : geo_bulge_radius(arc); }
geo_point* geo_arc_center(const geo_arc* arc, geo_point* out) { return geo_bulge_center(arc, out); }

int geo_arc_direction(const geo_arc* arc)
{
    if (arc->degenerate)
        return 0;
    // A bulge of exactly 0 also comes out as -1.
    return arc->bulge > 0 ? 1 : -1;
}

bool geo_arc_curvature(const geo_arc* arc, double* out)
{
    if (arc->degenerate)
        return false;
    *out = geo_bulge_curvature(arc);
    return true;
}

double geo_arc_sweep(const geo_arc* arc, double a, double b) { return arc->degenerate ? 0.0 : geo_bulge_sweep(arc, a, b); }

double geo_arc_length(const geo_arc* arc, double a, double b)
{
    if (arc->degenerate)
        return 0.0;
    const double ptol = geo_point_tolerance();
    if (std::fabs(a) <= ptol && std::fabs(b - 1) <= ptol)
        return geo_bulge_length(arc);
    geo_arc part, complement;
    // The complement may be read only when this is true, since its bulge is left unset for a
    // straight record.
    const bool hasComplement = geo_bulge_complement(arc, &complement) != nullptr;
    const auto subLength = [&part](const geo_arc* record, double from, double to) {
        geo_bulge_sub_arc(record, from, to, &part);
        return geo_bulge_length(&part);
    };
    if (std::fabs(a) <= ptol && std::fabs(b - 2) <= ptol)
        return geo_bulge_length(arc) + (hasComplement ? geo_bulge_length(&complement) : 0.0);
    if (b < 1)
        return subLength(arc, a, b);
    if (a > 1)
        return hasComplement ? subLength(&complement, a - 1, b - 1) : 0.0;
    // Also takes b = 1 and a = 1, where one of the two parts shrinks to a point and adds no
    // length.
    return subLength(arc, a, 1) + (hasComplement ? subLength(&complement, 0, b - 1) : 0.0);
}

namespace {

// The record and local parameter holding the edge parameter t of 0..2 (clamped).
const geo_arc* partAt(const geo_arc* arc, double* t, geo_arc* complement)
{
    // The parameter is rewritten for the record returned: 1.25 becomes 0.25 on the complement, or
    // 1 on a straight record, while exactly 1 stays on the arc. The result may point into the
    // caller's complement, which has to outlive its use.
    double u = *t < 0 ? 0 : (*t > 2 ? 2 : *t);
    if (u > 1) {
        if (geo_bulge_complement(arc, complement)) {
            *t = u - 1;
            return complement;
        }
        u = 1; // a straight record has no complement
    }
    *t = u;
    return arc;
}

} // namespace

bool geo_arc_eval(const geo_arc* arc, double t, int n, geo_point* out)
{
    // Tested first because the clamping in partAt compares, and every comparison with a NaN is
    // false, so it would pass through.
    if (std::isnan(t))
        return false;
    if (arc->degenerate) {
        if (n < 0)
            return true;
        geo_bulge_center(arc, &out[0]);
        for (int i = 1; i <= n; ++i)
            out[i] = {0.0, 0.0};
        return true;
    }
    geo_arc complement;
    const geo_arc* part = partAt(arc, &t, &complement);
    return geo_bulge_eval(part, t, n, out);
}

bool geo_arc_point_tangent(const geo_arc* arc, double t, geo_point* point, geo_point* derivative)
{
    if (std::isnan(t))
        return false;
    geo_arc complement;
    const geo_arc* part = partAt(arc, &t, &complement);
    geo_bulge_point_deriv(part, t, point, derivative);
    // Only the point is replaced by the centre. The derivative stays that of the stored circle, so
    // a degenerate arc still has a direction here, whereas geo_arc_eval gives zero derivatives for
    // it.
    if (arc->degenerate && point)
        geo_bulge_center(arc, point);
    return true;
}

geo_arc* geo_arc_complement(const geo_arc* src, geo_arc* dst)
{
    // Read before the call so that src and dst may be the same record; geo_bulge_complement itself
    // does not write the flag.
    const unsigned char degenerate = src->degenerate;
    if (!geo_bulge_complement(src, dst))
        return nullptr;
    dst->degenerate = degenerate;
    return dst;
}

bool geo_arc_offset(const geo_arc* arc, double d, geo_arc* out)
{
    if (!std::isfinite(d))
        return false;
    if (arc->degenerate) {
        // A point grows into the circle of radius abs(d) about it, but only outward.
        const double e = arc->bulge > 0 ? d : -d;
        // Written even when e is not positive; the false returned then tells the caller not to use
        // it.
        geo_bulge_scale_about_center(arc, e, out);
        out->degenerate = 0;
        return e > 0;
    }
    // The offset goes into a local because the collapsed case below still needs the original
    // record, even where out is arc. Straightness is tested before the radius, which would be -1
    // there.
    geo_arc offset;
    // A straight record offsets like the segment it is.
    if (geo_bulge_offset(arc, d, &offset) && (geo_bulge_is_straight(&offset) || geo_bulge_radius(&offset) > geo_point_tolerance())) {
        geo_bulge_copy(&offset, out);
        out->degenerate = 0;
        return true;
    }
    // Collapsed onto or past its centre: the record stands for the centre point.
    geo_bulge_copy(arc, out);
    // A collapse counts as success. Keeping the original ends and bulge preserves the centre and
    // the turn, so a later offset can grow the point again: a counter-clockwise arc of radius 1
    // offset by -1.5 becomes its centre, and offsetting that by 0.5 gives radius 0.5.
    out->degenerate = 1;
    return true;
}

void geo_arc_rotate_cs(const geo_arc* arc, const geo_point* centre, double c, double s, geo_arc* out)
{
    // Saved and set again because geo_bulge_rotate_cs writes only the ends and the bulge, which
    // would leave a separate out without a valid flag.
    const unsigned char degenerate = arc->degenerate;
    geo_bulge_rotate_cs(arc, centre, c, s, out);
    out->degenerate = degenerate;
}
