// Span queries on one bulge-arc record over an interval of its own parameter 0..1.
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/BulgePoint.h"

#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/SpanQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <array>
#include <cmath>
#include <utility>

int geo_bulge_ray_crossings(const geo_arc* arc, double a, double b, const geo_point* q, bool flag)
{
    const double ptol = geo_point_tolerance(), tol = geo_numeric_tolerance();
    const double B = arc->bulge, f = 1 + B * B;
    const double dy0 = arc->y0 - q->y, dy1 = arc->y1 - q->y;
    const double c0 = dy0 * f;
    const double c1 = (1 - B * B) * (dy0 + dy1) / 2 - B * (arc->x1 - arc->x0);
    const double c2 = dy1 * f;
    if ((c0 >= ptol && c1 >= ptol && c2 >= ptol) || (c0 <= -ptol && c1 <= -ptol && c2 <= -ptol))
        return 0; // wholly above or below the ray
    double roots[2];
    int multiplicities[2];
    const int n = geo_bernstein_quadratic_roots(c0, c1, c2, roots, multiplicities);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const double u = roots[i];
        if (u < a - tol || u > b + tol)
            continue;
        const double dx = bulgePoint(arc, u).x - q->x;
        if (dx > ptol) {
            if (std::fabs(u - a) <= tol || std::fabs(u - b) <= tol)
                return GEO_RAY_AMBIGUOUS;
            count += multiplicities[i];
        } else if (dx >= -10 * ptol && flag) {
            return GEO_RAY_ON_SPAN;
        }
    }
    return count;
}

bool geo_bulge_rightmost(const geo_arc* arc, double a, double b, double* maxX, double* t)
{
    if (geo_bulge_is_straight(arc)) {
        const geo_line chord = {arc->x0, arc->y0, arc->x1, arc->y1};
        return geo_line_rightmost(&chord, a, b, maxX, t);
    }
    const double ptol = geo_point_tolerance();
    geo_point c;
    geo_bulge_center(arc, &c);
    const geo_point right = {c.x + geo_bulge_radius(arc), c.y};
    double u;
    geo_point foot;
    double x, param;
    if (geo_bulge_closest(arc, &right, &u, &foot) && u >= a && u <= b) {
        x = foot.x;
        param = u;
    } else {
        const double xa = bulgePoint(arc, a).x, xb = bulgePoint(arc, b).x;
        const bool endWins = xb >= xa + ptol;
        x = endWins ? xb : xa;
        param = endWins ? b : a;
    }
    if (!(x >= *maxX + ptol))
        return false;
    *maxX = x;
    *t = param;
    return true;
}

namespace {

// What the area primitive of an arc needs besides the parameter, for one reference point.
struct AreaTerms {
    double V, A0, A1, B, s, w;
};

AreaTerms areaTerms(const geo_arc* arc, const geo_point* reference)
{
    const geo_point r = reference ? *reference : geo_point{0, 0};
    const geo_point p0 = {arc->x0 - r.x, arc->y0 - r.y}, p1 = {arc->x1 - r.x, arc->y1 - r.y};
    const geo_point c = {arc->x1 - arc->x0, arc->y1 - arc->y0};
    const double B = arc->bulge;
    return {geo_vec_cross(&p0, &p1), geo_vec_dot(&c, &p0), geo_vec_dot(&c, &p1), B, geo_bulge_half_sin(B),
            geo_bulge_half_cos(B)};
}

// The primitive at u, given turn = atan((2 u - 1) B).
double areaPrimitive(const AreaTerms& k, double u, double turn)
{
    const double alpha = (1 - u) * ((1 - u) + k.w * u), beta = u * (u + k.w * (1 - u));
    const double W = alpha + beta;
    return 0.5
        * (turn * ((k.A1 - k.A0) / 2) / (k.s * k.s) + (u - 0.5) * k.V / W
           - (k.A0 * (u + (1 - u) * k.w) * (1 - u) + k.A1 * u * ((1 - u) + u * k.w)) / (2 * k.s * W));
}

} // namespace

double geo_bulge_area_primitive(const geo_arc* arc, double u, const geo_point* reference)
{
    return areaPrimitive(areaTerms(arc, reference), u, std::atan((2 * u - 1) * arc->bulge));
}

namespace {

// Up to this turn the segment's shape factor comes from its series; beyond it phi - sin(phi)
// loses little to cancellation.
constexpr double kSegmentSeriesTurn = 2.0;
constexpr int kSegmentSeriesTerms = 12;

// (phi - sin phi) / phi^3 = 1/3! - phi^2/5! + phi^4/7! - ..., as coefficients of phi^2; twelve
// terms reach rounding for turns up to 2.
constexpr std::array<double, kSegmentSeriesTerms> kSegmentSeries = [] {
    std::array<double, kSegmentSeriesTerms> c{};
    double factorial = 6;
    for (int k = 0; k < kSegmentSeriesTerms; ++k) {
        c[k] = (k % 2 ? -1 : 1) / factorial;
        factorial *= (2 * k + 4) * (2 * k + 5);
    }
    return c;
}();

// The signed area between the span's arc and its chord, r^2 (phi - sin phi) / 2 with the radius
// r = |c| / (2 s) and the span's turn phi = 2 (atan((2b - 1) B) - atan((2a - 1) B)): for a nearly
// straight arc the series keeps it exact where the closed form would cancel.
double spanSegmentArea(const geo_arc* arc, double a, double b)
{
    const double B = arc->bulge, ta = (2 * a - 1) * B, tb = (2 * b - 1) * B;
    // The difference of the two arc tangents taken as one, of their quotient while the span
    // turns less than a half turn (always for bulges below 1).
    const double across = 1 + ta * tb, along = 2 * (b - a) * B;
    const double phi = 2 * (across > 0 ? std::atan(along / across) : std::atan2(along, across));
    const double cx = arc->x1 - arc->x0, cy = arc->y1 - arc->y0, chord2 = cx * cx + cy * cy;
    const double s = geo_bulge_half_sin(B);
    if (std::fabs(phi) > kSegmentSeriesTurn)
        return chord2 / (8 * s * s) * (phi - std::sin(phi));
    const double x = phi * phi;
    double shape = kSegmentSeries[kSegmentSeriesTerms - 1];
    for (int k = kSegmentSeriesTerms - 2; k >= 0; --k)
        shape = shape * x + kSegmentSeries[k];
    // phi / s stays near 2 (b - a) however small the bulge.
    const double q = phi / s;
    return chord2 / 8 * q * q * phi * shape;
}

} // namespace

double geo_bulge_area_term(const geo_arc* arc, double a, double b, const geo_point* reference)
{
    // The triangle from the reference over the span's chord, and the segment beyond the chord.
    const geo_point r = reference ? *reference : geo_point{0, 0};
    const geo_point pa = a == 0 ? geo_point{arc->x0, arc->y0} : bulgePoint(arc, a);
    const geo_point pb = b == 1 ? geo_point{arc->x1, arc->y1} : bulgePoint(arc, b);
    const geo_point p0 = {pa.x - r.x, pa.y - r.y}, p1 = {pb.x - r.x, pb.y - r.y};
    const double triangle = geo_vec_cross(&p0, &p1) / 2;
    return arc->bulge == 0 ? triangle : triangle + spanSegmentArea(arc, a, b);
}

void geo_bulge_refit(geo_arc* arc, const geo_point* p, const geo_point* q, double a, double b)
{
    // W(u) P(u) = alpha P0 + beta P1 + g R(P1 - P0), R(v) = (v.y, -v.x), g = s u (1 - u): two
    // points give four equations in (x0, y0, x1, y1).
    const double s = geo_bulge_half_sin(arc->bulge), w = geo_bulge_half_cos(arc->bulge);
    const auto alpha = [w](double u) { return (1 - u) * ((1 - u) + w * u); };
    const auto beta = [w](double u) { return u * (u + w * (1 - u)); };
    if (std::fabs(alpha(a) * beta(b) - beta(a) * alpha(b)) <= geo_numeric_tolerance())
        return;
    double m[4][5];
    const auto rows = [&](int first, double u, const geo_point* target) {
        const double al = alpha(u), be = beta(u), g = s * u * (1 - u), W = al + be;
        // x: al x0 + be x1 + g (y1 - y0); y: al y0 + be y1 - g (x1 - x0).
        const double rx[5] = {al, -g, be, g, W * target->x};
        const double ry[5] = {g, al, -g, be, W * target->y};
        for (int j = 0; j < 5; ++j) {
            m[first][j] = rx[j];
            m[first + 1][j] = ry[j];
        }
    };
    rows(0, a, p);
    rows(2, b, q);
    double det = 1.0;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                pivot = r;
        if (pivot != col) {
            for (int j = 0; j < 5; ++j)
                std::swap(m[pivot][j], m[col][j]);
            det = -det;
        }
        det *= m[col][col];
        if (m[col][col] == 0.0)
            return;
        for (int r = col + 1; r < 4; ++r) {
            const double f = m[r][col] / m[col][col];
            for (int j = col; j < 5; ++j)
                m[r][j] -= f * m[col][j];
        }
    }
    if (std::fabs(det) <= geo_point_tolerance() || !std::isfinite(det))
        return;
    double x[4];
    for (int r = 3; r >= 0; --r) {
        double sum = m[r][4];
        for (int j = r + 1; j < 4; ++j)
            sum -= m[r][j] * x[j];
        x[r] = sum / m[r][r];
    }
    arc->x0 = x[0];
    arc->y0 = x[1];
    arc->x1 = x[2];
    arc->y1 = x[3];
}

bool geo_bulge_is_short(geo_arc* arc, double a, double b, double limit)
{
    const double ptol = geo_point_tolerance();
    geo_arc sub;
    geo_bulge_sub_arc(arc, a, b, &sub);
    const double c = std::hypot(sub.x1 - sub.x0, sub.y1 - sub.y0);
    const double h = sub.bulge;
    if (c > limit)
        return false;
    if (c * h <= (1 - h * h) * ptol)
        return true;
    if (c * h <= 2 * ptol)
        arc->bulge = 0.0; // so flat that it becomes the segment between its ends
    return false;
}

namespace {

// The record becomes the arc from its point at t, along its tangent there (negated when asked),
// to X, reversed when asked; the segment from that point to X where the arc would outturn the
// span from t to the old joint (see geo_arc_sweep_kept). t may lie on the complement (1..2): an
// arc span over more than the record's own arc has its far end there.
void rebuild(geo_arc* arc, const geo_point* x, double t, double joint, bool negate)
{
    const double before = geo_bulge_sweep(arc, std::fmin(t, joint), std::fmax(t, joint));
    geo_point f, tangent;
    geo_arc_point_tangent(arc, t, &f, &tangent);
    if (negate)
        geo_vec_neg(&tangent, &tangent);
    if (geo_bulge_from_start_tangent(&f, &tangent, x, arc) && !geo_arc_sweep_kept(before, geo_bulge_sweep(arc, 0, 1)))
        arc->bulge = 0.0;
    if (negate)
        geo_bulge_reverse(arc, arc);
}

} // namespace

bool geo_arc_sweep_kept(double before, double after) { return after <= before + GEO_HALF_PI; }

void geo_bulge_rebuild_to(geo_arc* arc, const geo_point* x, double t, double joint, int direction)
{
    rebuild(arc, x, t, joint, direction == -1);
}

void geo_bulge_rebuild_from(geo_arc* arc, const geo_point* x, double t, double joint, int direction)
{
    rebuild(arc, x, t, joint, direction == 1);
}

int geo_biarc_radii(const geo_point* fa, const geo_point* na, const geo_point* fb, const geo_point* nb,
                    const geo_point* s, double lambda[2], double mu[2])
{
    const double tol = geo_numeric_tolerance();
    const geo_point D = {fb->x - fa->x, fb->y - fa->y};
    const double K = 1 + geo_vec_dot(na, nb);
    const double dna = geo_vec_dot(&D, na), dnb = geo_vec_dot(&D, nb), dd = geo_vec_dot(&D, &D);
    // The common tangent s at the touching point: p lambda + q mu + r = 0.
    const double p = -geo_vec_dot(s, na), q = geo_vec_dot(s, nb), r = geo_vec_dot(s, &D);
    if (std::fabs(p) <= tol && std::fabs(q) <= tol)
        return 0;
    double roots[2];
    int multiplicities[2];
    double candidates[2][2];
    int n;
    if (std::fabs(p) >= std::fabs(q)) {
        n = geo_quadratic_roots(K * q, K * r + dna * q + p * dnb, dna * r + p * dd / 2, roots, multiplicities);
        for (int i = 0; i < n; ++i) {
            candidates[i][0] = -(q * roots[i] + r) / p;
            candidates[i][1] = roots[i];
        }
    } else {
        n = geo_quadratic_roots(K * p, K * r - q * dna - p * dnb, -dnb * r + q * dd / 2, roots, multiplicities);
        for (int i = 0; i < n; ++i) {
            candidates[i][0] = roots[i];
            candidates[i][1] = -(p * roots[i] + r) / q;
        }
    }
    int admissible = 0;
    for (int i = 0; i < n; ++i) {
        const double l = candidates[i][0], m = candidates[i][1];
        // Two circles of no size, or one circle twice, have no touching point.
        if ((std::fabs(l) < tol && std::fabs(m) < tol) || std::fabs(l + m) <= tol || !std::isfinite(l) || !std::isfinite(m))
            continue;
        lambda[admissible] = l;
        mu[admissible] = m;
        ++admissible;
    }
    return admissible;
}

bool geo_bulge_biarc_join(geo_arc* a, double ta, double ja, int directionA, const geo_point* jointA,
                          const geo_point* tangentA, geo_arc* b, double tb, double jb, int directionB,
                          const geo_point* jointB, const geo_point* tangentB)
{
    // The circles are oriented: A's centre at F_A + lambda N_A with N_A the left normal of
    // its tangent, B's at F_B + mu N_B with N_B the right normal, radii of either sign. The
    // touching condition then says that both circles run the same way at the touching point,
    // so the two new arcs meet with one tangent whichever way each of them turns.
    const auto farEnd = [](const geo_arc* arc, double t, int direction, bool left, geo_point* f, geo_point* n) {
        geo_point tangent;
        geo_bulge_point_deriv(arc, t, f, &tangent);
        geo_vec_normalize(&tangent, &tangent);
        if (direction == -1)
            geo_vec_neg(&tangent, &tangent);
        *n = left ? geo_point{-tangent.y, tangent.x} : geo_point{tangent.y, -tangent.x};
    };
    geo_point fa, na, fb, nb;
    farEnd(a, ta, directionA, true, &fa, &na);
    farEnd(b, tb, directionB, false, &fb, &nb);
    geo_point s = {tangentA->x + tangentB->x, tangentA->y + tangentB->y};
    geo_vec_normalize(&s, &s);
    double lambda[2], mu[2];
    const int n = geo_biarc_radii(&fa, &na, &fb, &nb, &s, lambda, mu);
    const auto touchPoint = [&](int i) {
        const double l = lambda[i], m = mu[i];
        return geo_point{(m * fa.x + l * fb.x + l * m * (na.x + nb.x)) / (l + m),
                         (m * fa.y + l * fb.y + l * m * (na.y + nb.y)) / (l + m)};
    };
    const auto jointDistance = [&](const geo_point& p) { return geo_point_dist(&p, jointA) + geo_point_dist(&p, jointB); };
    geo_point middle;
    geo_point_mid(jointA, jointB, &middle);
    geo_point x;
    if (n == 2) {
        const geo_point x0 = touchPoint(0), x1 = touchPoint(1);
        x = jointDistance(x1) < jointDistance(x0) ? x1 : x0;
    } else if (n == 1) {
        x = touchPoint(0);
        if (jointDistance(middle) < jointDistance(x))
            x = middle;
    } else {
        // No biarc: the joints' midpoint moved radially onto the larger circle.
        const geo_arc* larger = geo_bulge_radius(a) > geo_bulge_radius(b) ? a : b;
        geo_point c;
        geo_bulge_center(larger, &c);
        geo_point radial = {middle.x - c.x, middle.y - c.y};
        x = middle;
        if (geo_vec_normalize(&radial, &radial)) {
            const double r = geo_bulge_radius(larger);
            x = {c.x + r * radial.x, c.y + r * radial.y};
        }
    }
    geo_bulge_rebuild_to(a, &x, ta, ja, directionA);
    geo_bulge_rebuild_from(b, &x, tb, jb, directionB);
    return true;
}
