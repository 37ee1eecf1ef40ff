/*
 * Finds where the curvature of a planar rational spline is extreme and uses those places to cut a
 * parameter range into stretches on which an offset of the curve does not run backwards. The
 * curvature derivative of a Bezier piece is formed as one Bernstein polynomial, whose roots become
 * entries of a table cached in the spline. Range cutting reads the sign of 1 + D k at the entries,
 * D being the total offset, and locates a change of sign by Newton steps backed by bisection. The
 * table depends on points and knots but not on the offset, so changing those calls for
 * table_entries = -1.
 */
#include "geometry/kernel/SplineCurvature.h"

#include "geometry/kernel/ListRecords.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Roots.h"
#include "geometry/kernel/Sizes.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <vector>

namespace {

using Poly = std::vector<double>;

constexpr int kCuspNewtonSteps = 10;
// The cusp refinement has converged when its step is this small.
constexpr double kCuspStep = 1e-7;
// Halvings of the interval in which a change of sign of 1 + D k is searched.
constexpr int kMaxCuspBisections = 40;

// Coordinate c of every point of a strided array.
Poly component(const double* points, int n, int stride, int c)
{
    Poly out(sz(n));
    for (int i = 0; i < n; ++i)
        out[sz(i)] = points[stride * i + c];
    return out;
}

Poly product(const Poly& a, const Poly& b)
{
    if (a.empty() || b.empty())
        return {};
    Poly out(a.size() + b.size() - 1);
    geo_bernstein_product(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), out.data());
    return out;
}

// The derivative of a Bernstein polynomial: its degree times its forward differences.
Poly derivative(const Poly& a)
{
    // A constant gives one zero coefficient, not an empty array, since an empty factor would empty
    // the products built on it.
    if (a.size() < 2)
        return Poly(1, 0.0);
    Poly out(a.size() - 1);
    for (std::size_t i = 0; i + 1 < a.size(); ++i)
        out[i] = static_cast<double>(a.size() - 1) * (a[i + 1] - a[i]);
    return out;
}

// Forms a + s b term by term over the length of a, so both must be written at the same degree.
Poly combine(const Poly& a, double s, const Poly& b)
{
    Poly out(a.size());
    geo_doubles_axpy(a.data(), b.data(), s, static_cast<int>(a.size()), out.data());
    return out;
}

void interleave(const Poly& x, const Poly& y, double* out)
{
    for (std::size_t i = 0; i < x.size(); ++i) {
        out[2 * i] = x[i];
        out[2 * i + 1] = y[i];
    }
}

// The polynomial whose roots in [0, 1] are the curvature extrema of a Bezier piece.
Poly curvatureDerivative(const double* piece, int n)
{
    if (n < 3)
        return {}; // a straight piece has no curvature to be extreme
    // Unit weights allow a much shorter polynomial: 4 control points give 4 * 4 - 9 = 7
    // coefficients against 9 * 4 - 14 = 22 for the rational form, and the caller skips polynomials
    // longer than GEO_MAX_BEZIER_ORDER.
    const double ntol = geo_numeric_tolerance();
    bool unit = true;
    for (int i = 0; i < n; ++i)
        unit = unit && std::fabs(piece[3 * i + 2] - 1) <= ntol;
    if (unit) {
        const Poly x = component(piece, n, 3, 0), y = component(piece, n, 3, 1);
        std::vector<double> h(2 * sz(n - 1));
        // The factor n - 1 of the true derivative is left out; it scales the result by a positive
        // constant and moves no root.
        for (int i = 0; i + 1 < n; ++i) {
            h[2 * sz(i)] = x[sz(i + 1)] - x[sz(i)];
            h[2 * sz(i) + 1] = y[sz(i + 1)] - y[sz(i)];
        }
        Poly A(2 * sz(n - 1) - 1), C(2 * sz(n - 1) - 2);
        geo_bernstein_dot(h.data(), n - 1, h.data(), n - 1, A.data());
        geo_bernstein_cross_derivative(h.data(), n - 1, C.data());
        // Curvature is proportional to C / A^(3/2), so its derivative has the sign of A C' - 1.5
        // A' C.
        return combine(product(A, derivative(C)), -1.5, product(derivative(A), C));
    }
    std::vector<double> d(2 * sz(2 * n - 2));
    geo_bezier_derivative_numerator(piece, n, d.data());
    const int m = 2 * n - 2;
    Poly C(2 * sz(m) - 2), E(2 * sz(m) - 1);
    geo_bernstein_cross_derivative(d.data(), m, C.data());
    geo_bernstein_dot(d.data(), m, d.data(), m, E.data());
    // Here k = C W^2 / E^(3/2). Differentiating and dividing out positive factors leaves (C' W + 2
    // C W') E - 1.5 C W E'; the cancelled factor W loses no root while the weights are positive.
    const Poly W = component(piece, n, 3, 2);
    const Poly S = combine(product(derivative(C), W), 2, product(C, derivative(W)));
    return combine(product(S, E), -1.5, product(product(C, W), derivative(E)));
}

int sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool addEntry(const double* piece, int n, double t0, double t1, int span, double u, geo_list* entries)
{
    const double t = t0 + (t1 - t0) * u;
    // Neighbouring pieces can report the same extremum at their shared knot. Comparing with the
    // last entry alone is enough while entries arrive in rising t.
    if (const auto* last = static_cast<const geo_curvature_entry*>(geo_list_last_data(entries));
        last && std::fabs(last->t - t) <= geo_numeric_tolerance())
        return false;
    double k;
    if (!geo_bezier_offset_curvature(piece, n, 0.0, u, &k))
        return false;
    return geo_list_append_record(entries, geo_curvature_entry{k, t, span}) != nullptr;
}

// Curvature of the NURBS (offset 0) at t, its span found.
bool curvatureAt(const geo_spline* s, double offset, geo_param p, double* k)
{
    return geo_knot_span_find(s->count, s->order, s->knots, &p)
        && geo_spline_offset_curvature(s->points, s->order, s->knots, offset, &p, k);
}

// NURBS point and three derivatives at x.
bool derivativesAt(const geo_spline* s, geo_param* x, double* c)
{
    const int k = s->order;
    double h[12];
    return geo_knot_span_find(s->count, k, s->knots, x)
        && geo_bspline_span_eval(s->points + 3 * sz(x->span - k + 1), k, s->knots + (x->span - k + 1), 3, x->t, 3, h)
        && geo_rational_derivs(h, 3, c);
}

geo_param middle(const geo_spline* s, const geo_param* a, const geo_param* b)
{
    // The mean span is only a starting guess; the search sets the real one.
    geo_param m = {(a->t + b->t) / 2, (a->span + b->span) / 2};
    geo_knot_span_find(s->count, s->order, s->knots, &m);
    return m;
}

// Locates the change of sign of 1 + D k between a and b.
bool cuspLocate(const geo_spline* s, double D, double d, const geo_param* a, const geo_param* b, geo_param* out,
                int depth)
{
    if (depth > kMaxCuspBisections || !(b->t > a->t))
        return false;
    // On failure x still lies in the interval, either unmoved or reset to the middle, so it can
    // serve as the bisection point.
    geo_param x = middle(s, a, b);
    if (geo_spline_cusp_newton(s, D, d, &x, a, b)) {
        *out = x;
        return true;
    }
    double kx, ka;
    if (curvatureAt(s, s->offset, x, &kx) && curvatureAt(s, s->offset, *a, &ka)) {
        // These curvatures belong to the curve at s->offset, where 1 + d k equals (1 + D k0) / (1
        // + s->offset k0), k0 being the curvature without offset. The sign follows 1 + D k0 while
        // the denominator keeps its own. If x agrees with a, the change lies in [x, b], otherwise
        // in [a, x].
        const bool same = (1 + d * kx > 0) == (1 + d * ka > 0);
        return same ? cuspLocate(s, D, d, &x, b, out, depth + 1) : cuspLocate(s, D, d, a, &x, out, depth + 1);
    }
    // Without both curvatures neither half can be ruled out, so both are tried, the earlier first.
    return cuspLocate(s, D, d, a, &x, out, depth + 1) || cuspLocate(s, D, d, &x, b, out, depth + 1);
}

// Curvature k from the weighted point and two derivatives, moved to the offset by d: k / (1 + d k).
bool offsetCurvature(const double* h, double d, double* out)
{
    double k;
    if (!geo_rational_curvature(h, &k))
        return false;
    if (std::fabs(d) <= geo_point_tolerance()) {
        *out = k;
        return true;
    }
    // A left turn of radius 2 has k = 0.5: d = 1 gives 0.5 / 1.5, radius 3, while d = -2 gives f =
    // 0, the circle's centre, where there is no curvature to return.
    const double f = 1 + d * k;
    if (std::fabs(f) <= geo_point_tolerance())
        return false;
    *out = k / f;
    return true;
}

bool appendRange(geo_list* ranges, const geo_param& start, const geo_param& end)
{
    return geo_list_append_record(ranges, geo_offset_range{start, end}) != nullptr;
}

} // namespace

// Uses param->span as it stands, without a search, so the caller must have set it, to order - 1 or
// more.
bool geo_spline_offset_curvature(const double* points, int order, const double* knots, double d,
                                 const geo_param* param, double* out)
{
    if (order < 1 || order > GEO_MAX_BEZIER_ORDER)
        return false;
    double h[9];
    const int first = param->span - order + 1;
    if (!geo_bspline_span_eval(points + 3 * sz(first), order, knots + first, 3, param->t, 2, h))
        return false;
    return offsetCurvature(h, d, out);
}

// Here u runs over the piece's own [0, 1]. Curvature does not depend on parameter speed, so the
// value equals that at the matching t of the spline.
bool geo_bezier_offset_curvature(const double* piece, int count, double d, double u, double* out)
{
    double h[9];
    return geo_bezier_eval(piece, count, 3, u, 2, h) && offsetCurvature(h, d, out);
}

int geo_spline_curvature_extrema(const double* points, int count, int order, const double* knots, geo_list* entries)
{
    if (!points || !knots || !entries || order < 2 || order > GEO_MAX_BEZIER_ORDER || count < order)
        return 0;
    int g = 0, added = 0;
    const geo_param start = {knots[order - 1], order - 1}, end = {knots[count], count - 1};
    geo_spline_walk_points(points, count, order, knots, 3, &start, &end, geo_walk_short_start::go_on,
                           [&](const geo_spline_piece& p) {
                               const Poly N = curvatureDerivative(p.points, p.count);
                               // A skipped piece leaves g as it was, so the next one is compared
                               // with the last piece examined.
                               if (N.size() < 2 || N.size() > sz(GEO_MAX_BEZIER_ORDER))
                                   return true; // beyond what the root isolation takes
                               geo_list* roots = geo_list_new();
                               if (!roots)
                                   return false;
                               geo_bernstein_roots(N.data(), static_cast<int>(N.size()), roots);
                               // The end coefficients are the polynomial's end values. If the
                               // previous piece ended at 2 and this one starts at -1, curvature
                               // rises to the knot and falls after it, so the knot is a maximum
                               // although neither piece has a root there.
                               if ((g < 0 && N.front() > 0) || (g > 0 && N.front() < 0))
                                   added += addEntry(p.points, p.count, p.t0, p.t1, p.span, 0.0, entries) ? 1 : 0;
                               g = sign(N.back());
                               for (geo_list_node* n = geo_list_first(roots); n; n = geo_node_next(n)) {
                                   const double u = static_cast<const geo_root*>(geo_node_data(n))->t;
                                   added += addEntry(p.points, p.count, p.t0, p.t1, p.span, u, entries) ? 1 : 0;
                               }
                               geo_list_delete_with(roots, geo_free_data);
                               return true;
                           });
    return added;
}

int geo_spline_curvature_table(geo_spline* spline)
{
    if (!spline)
        return 0;
    if (spline->table_entries >= 0)
        return spline->table_entries;
    // Set before the work, so an invalid record or lack of memory also counts as computed, and
    // later calls return 0 until the count is made negative again.
    spline->table_entries = 0;
    if (!geo_spline_is_valid(spline))
        return 0;
    geo_list* entries = geo_list_new();
    if (!entries)
        return 0;
    geo_spline_curvature_extrema(spline->points, spline->count, spline->order, spline->knots, entries);
    auto* table = static_cast<geo_curvature_entry*>(geo_alloc(sz(geo_list_count(entries)) * sizeof(geo_curvature_entry)));
    if (table) {
        int i = 0;
        for (geo_list_node* node = geo_list_first(entries); node; node = geo_node_next(node))
            table[i++] = *static_cast<const geo_curvature_entry*>(geo_node_data(node));
        spline->table_entries = i;
    }
    geo_free(spline->table);
    spline->table = table;
    geo_list_delete_with(entries, geo_free_data);
    return spline->table_entries;
}

// Solves 1 + D k = 0 from x within [a, b], where d is the part of D beyond the spline's own
// offset. With D near zero it seeks a zero of k, an inflection, instead.
bool geo_spline_cusp_newton(const geo_spline* s, double D, double d, geo_param* x, const geo_param* a,
                            const geo_param* b)
{
    const double ptol = geo_point_tolerance();
    const geo_param start = *x;
    double previousW = 0, step = 0, dk = 0;
    const auto fail = [&]() {
        *x = start;
        return false;
    };
    bool converged = false;
    for (int i = 0; i < kCuspNewtonSteps && !converged; ++i) {
        double c[8];
        if (!derivativesAt(s, x, c))
            return fail();
        const geo_point d1 = {c[2], c[3]}, d2 = {c[4], c[5]}, d3 = {c[6], c[7]};
        const double speed2 = geo_vec_dot(&d1, &d1);
        if (speed2 <= ptol)
            return fail();
        const double speed3 = speed2 * std::sqrt(speed2);
        const double k = geo_vec_cross(&d1, &d2) / speed3;
        // The quotient rule on k = (c' x c'') / |c'|^3; the term c'' x c'' vanishes.
        dk = geo_vec_cross(&d1, &d3) / speed3 - 3 * k * geo_vec_dot(&d1, &d2) / speed2;
        const double w = 1 + D * k;
        if (i > 0 && std::fabs(w) > std::fabs(previousW))
            return fail();
        previousW = w;
        if (std::fabs(dk) <= ptol)
            return fail();
        step = std::fabs(D) > ptol ? -w / (D * dk) : -k / dk;
        const double previous = x->t;
        double t = previous + step;
        // A step past a bound fails at the first iteration, is cut to half the way to the bound in
        // the next two, and later ends the search at the middle. From 0.6 with b at 1, a step of
        // 0.7 is cut to reach 0.8.
        for (const auto* bound : {a, b}) {
            const bool outside = bound == a ? t < a->t : t > b->t;
            if (!outside)
                continue;
            if (i == 0)
                return fail();
            if (i > 2) {
                *x = middle(s, a, b);
                return false;
            }
            t = (previous + bound->t) / 2;
        }
        x->t = t;
        // Tests the full Newton step, so a move cut short at a bound does not pass for
        // convergence.
        converged = std::fabs(step) <= kCuspStep;
    }
    if (!converged)
        return fail();
    // Step off the cusp onto the side where the offset at the spline's own distance is regular.
    for (int i = 0; i < kCuspNewtonSteps; ++i) {
        double kc;
        if (!curvatureAt(s, s->offset, *x, &kc) || 1 + d * kc >= 0)
            break;
        // The sign of d dk tells which way 1 + d kc grows. Ten steps of at most 1e-7 shift t by no
        // more than 1e-6.
        x->t += d * dk > 0 ? std::fabs(step) : -std::fabs(step);
    }
    geo_knot_span_find(s->count, s->order, s->knots, x);
    return true;
}

int geo_spline_regular_ranges(geo_spline* spline, const geo_param* start, const geo_param* end, double d,
                              geo_list* ranges)
{
    if (!ranges || !start || !end || !geo_spline_is_valid(spline) || !std::isfinite(d))
        return 0;
    const double ntol = geo_numeric_tolerance();
    const int entries = geo_spline_curvature_table(spline);
    const double D = spline->offset + d;
    double k;
    bool inside = !(curvatureAt(spline, 0.0, *start, &k) && 1 + D * k < 0);
    geo_param opened = *start, last = *start;
    // Curvature is monotonic between neighbouring extrema, so 1 + D k changes sign at most once
    // there. With D = -2, k = 0.25 at the start gives 0.5, regular; an entry with k = 1 gives -1,
    // so the range closes at the cusp between them, where k = 0.5. The early break needs entries
    // in rising t.
    for (int i = 0; i < entries; ++i) {
        const geo_curvature_entry& e = spline->table[i];
        if (e.t < start->t)
            continue;
        if (e.t > end->t)
            break;
        const geo_param at = {e.t, e.span};
        const double l = 1 + D * e.k;
        // The tolerance keeps an extremum that merely touches zero from splitting a range.
        if ((inside && l < -ntol) || (!inside && l > ntol)) {
            geo_param cusp;
            if (cuspLocate(spline, D, d, &last, &at, &cusp, 0)) {
                if (inside)
                    appendRange(ranges, opened, cusp);
                else
                    opened = cusp;
                inside = !inside;
            }
        }
        last = at;
    }
    const double m = curvatureAt(spline, 0.0, *end, &k) ? 1 + D * k : 1.0;
    geo_param cusp;
    // The stretch after the last entry is judged by the end parameter. If no cusp is located, an
    // open range runs to the end and a closed one adds nothing.
    if (inside)
        appendRange(ranges, opened, m <= 0 && cuspLocate(spline, D, d, &last, end, &cusp, 0) ? cusp : *end);
    else if (m > 0 && cuspLocate(spline, D, d, &last, end, &cusp, 0))
        appendRange(ranges, cusp, *end);
    // Counts the whole list, including ranges it held on entry.
    return geo_list_count(ranges);
}

void geo_bernstein_dot(const double* a, int na, const double* b, int nb, double* out)
{
    const Poly x = product(component(a, na, 2, 0), component(b, nb, 2, 0));
    const Poly y = product(component(a, na, 2, 1), component(b, nb, 2, 1));
    geo_doubles_add(x.data(), y.data(), static_cast<int>(x.size()), out);
}

// Writes na + nb - 1 pairs; the first value over the second is the dot product of the plain,
// unweighted points.
void geo_bernstein_rational_dot(const double* p, int na, const double* q, int nb, double* out)
{
    const Poly x = product(component(p, na, 3, 0), component(q, nb, 3, 0));
    const Poly y = product(component(p, na, 3, 1), component(q, nb, 3, 1));
    const Poly w = product(component(p, na, 3, 2), component(q, nb, 3, 2));
    for (std::size_t i = 0; i < x.size(); ++i) {
        out[2 * i] = x[i] + y[i];
        out[2 * i + 1] = w[i];
    }
}

// Needs room for 2m - 2 doubles, or for one when m is 1.
void geo_bernstein_cross_derivative(const double* h, int m, double* out)
{
    const Poly x = component(h, m, 2, 0), y = component(h, m, 2, 1);
    const Poly cross = combine(product(x, derivative(y)), -1, product(y, derivative(x)));
    geo_doubles_copy(cross.data(), static_cast<int>(cross.size()), out);
}

// By the quotient rule the curve's derivative is this numerator over w^2. Leaving the division out
// keeps it polynomial, with 2n - 2 pairs for n of 2 or more.
void geo_bezier_derivative_numerator(const double* p, int n, double* out)
{
    const Poly x = component(p, n, 3, 0), y = component(p, n, 3, 1), w = component(p, n, 3, 2);
    const Poly dw = derivative(w);
    interleave(combine(product(w, derivative(x)), -1, product(dw, x)),
               combine(product(w, derivative(y)), -1, product(dw, y)), out);
}
