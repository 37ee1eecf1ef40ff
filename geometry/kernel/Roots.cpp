/*
 * Works on two families of problems. A Bernstein polynomial is first stripped of the zero
 * coefficients at its ends, then isolate splits the rest at refined roots and files each find in
 * the caller's list, left to right. That order is essential, since the append functions compare a
 * new record with the last one alone. The list is the state the isolation functions share; once it
 * is filled, zero stretches are classified from their neighbours. The remaining functions are
 * Newton iterations on offset or rational pieces, which start from a chord guess, a fixed middle
 * or the caller's values.
 */
#include "geometry/kernel/Roots.h"

#include "geometry/kernel/ListRecords.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Steps of the refinements.
constexpr int kNewtonSteps = 10;
constexpr int kPairNewtonSteps = 11;
// Splits of one isolation below the first; each split halves the work at a refined root or the
// middle, so rounding can never make the recursion run away.
constexpr int kMaxIsolationDepth = 64;
// Schroeder's multiplicity estimate has stalled when the step is this small and the estimate moves.
constexpr double kStalledStep = 1e-8;
constexpr double kEstimateJump = 0.2;

geo_root* rootOf(const geo_list_node* node) { return static_cast<geo_root*>(geo_node_data(node)); }

// f, f' and f'' of a scalar Bernstein polynomial at t.
bool scalarAt(const double* c, int n, double t, int k, double* out) { return geo_bezier_eval(c, n, 1, t, k, out); }

// Coordinate `axis` of the offset piece and its derivatives at u.
bool coordAt(const double* points, int n, double offset, int axis, double u, int k, double* out)
{
    // The evaluator writes x and y alternately, position first, so derivative i of the axis sits
    // at 2 * i + axis. Six slots hold the position and two derivatives, hence k must not exceed 2.
    double pairs[6];
    if (!geo_rbezier_eval_offset(points, n, offset, u, k, pairs))
        return false;
    for (int i = 0; i <= k; ++i)
        out[i] = pairs[2 * i + axis];
    return true;
}

int isolate(const double* whole, const double* p, int n, double a, int lead, double b, int trail, geo_list* roots,
            int depth)
{
    // The lead coefficients at a and the trail coefficients at b count as zero whatever rounding
    // left in them. When they cover all n, the piece vanishes throughout and becomes a stretch
    // instead of a root.
    if (lead + trail >= n)
        return geo_roots_add_stretch(a, b, roots) ? 1 : 0;
    // By the variation bound of the Bernstein form, roots inside the piece never outnumber the
    // sign changes of its coefficients. One change is therefore treated as a single root, while
    // several call for a split.
    int changes = 0, jump = 0;
    double biggest = -1;
    for (int j = lead + 1; j <= n - trail - 1; ++j) {
        const bool change = (p[j - 1] < 0 && p[j] > 0) || (p[j - 1] > 0 && p[j] < 0);
        if (!change)
            continue;
        ++changes;
        if (std::fabs(p[j] - p[j - 1]) > biggest) {
            biggest = std::fabs(p[j] - p[j - 1]);
            jump = j;
        }
    }
    // Hitting the depth limit is not an error: the branch ends with nothing filed, and the roots
    // found elsewhere stay.
    if (changes == 0 || depth > kMaxIsolationDepth)
        return 0;
    // Coefficient j belongs to the abscissa j / (n - 1) of the piece, so the start lies halfway
    // between the two coefficients of the steepest change. With n = 5 on [0, 1] and jump = 2 it is
    // 1.5 / 4 = 0.375.
    const double x0 = a + (b - a) * (jump - 0.5) / (n - 1);
    double x = x0;
    // Several changes left in an interval no wider than 0.001 suggest a multiple root, where plain
    // Newton slows down, so Schroeder's step takes over. Both refine on whole, not on p, which
    // keeps the rounding of repeated subdivision out of the roots.
    int m = changes == 1 || b - a > 0.001 ? geo_bernstein_newton(whole, n, a, b, x0, &x)
                                          : geo_bernstein_multiroot(whole, n, a, b, x0, &x);
    if (m < 0)
        m = 0; // a stalled multiple-root step tells nothing: split at the middle instead
    if (changes == 1 && m > 0)
        return geo_roots_add(x, m, roots) ? 1 : 0;
    if (m == 0 || !(x > a && x < b))
        x = (a + b) / 2;
    // The two halves share the coefficient at the split: the left one fills entries 0 to n - 1,
    // the right one n - 1 to 2n - 2.
    std::vector<double> halves(2 * static_cast<std::size_t>(n) - 1);
    if (!geo_bezier_subdivide(p, n, 1, (x - a) / (b - a), halves.data()))
        return -1;
    // A root of multiplicity m at x makes m coefficients vanish on either side of it, so m is
    // passed as trail to the left and as lead to the right; otherwise both halves would find the
    // root again. Left, x, right is also what keeps the list ascending.
    const int left = isolate(whole, halves.data(), n, a, lead, x, m, roots, depth + 1);
    const int middle = m > 0 && geo_roots_add(x, m, roots) ? 1 : 0;
    const int right = isolate(whole, halves.data() + n - 1, n, x, m, b, trail, roots, depth + 1);
    if (left < 0 || right < 0)
        return -1;
    return left + middle + right;
}

} // namespace

int geo_bernstein_roots(const double* c, int n, geo_list* roots)
{
    if (!c || !roots || n < 2 || n > GEO_MAX_BEZIER_ORDER)
        return 0;
    const double ntol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    // The filter reaches slightly past [0, 1] so that an end root shifted by rounding is kept,
    // with its parameter unclamped. The closed-form solvers' counts are returned unfiltered, so
    // the list can grow by less than the result.
    const auto keep = [&](double t, int m) {
        if (t >= -ntol && t <= 1 + ntol)
            geo_roots_add(t, m, roots);
    };
    if (n == 2) {
        double t;
        int m;
        const int count = geo_linear_root(c[1] - c[0], c[0], &t, &m);
        if (count > 0)
            keep(t, m);
        return count;
    }
    if (n == 3) {
        double t[2];
        int m[2];
        const int count = geo_bernstein_quadratic_roots(c[0], c[1], c[2], t, m);
        for (int i = 0; i < count; ++i)
            keep(t[i], m[i]);
        return count;
    }
    // Vanishing end coefficients are roots at the ends, as many fold as there are of them. For 0,
    // 0, 3, -1, 0 lead is 2 and trail is 1: a double root at 0, a simple one at 1, and isolation
    // starts at 2.5 / 4 = 0.625 for the remaining root at 9/11.
    int lead = 0, trail = 0;
    while (lead < n && std::fabs(c[lead]) <= ptol)
        ++lead;
    if (lead == n)
        return geo_roots_add_stretch(0, 1, roots) ? 1 : 0;
    // No bound is needed here: the loop above stopped at a coefficient beyond the tolerance, and
    // this one stops there at the latest.
    while (std::fabs(c[n - 1 - trail]) <= ptol)
        ++trail;
    geo_list_node* before = geo_node_next(roots);
    int added = 0;
    if (lead > 0 && geo_roots_add(0, lead, roots))
        ++added;
    const int inner = geo_bernstein_isolate(c, c, n, 0, lead, 1, trail, roots);
    if (inner > 0)
        added += inner;
    if (trail > 0 && geo_roots_add(1, trail, roots))
        ++added;
    // Stretches are checked after all appends, because the test samples halfway to the
    // neighbouring records and the right-hand neighbour does not exist while a stretch is being
    // filed.
    for (geo_list_node* node = before ? geo_node_next(before) : geo_list_first(roots); node; node = geo_node_next(node))
        if (rootOf(node)->multiplicity < 0)
            geo_roots_check_stretch(n, node, c);
    return added;
}

int geo_bernstein_isolate(const double* whole, const double* piece, int n, double a, int lead, double b, int trail,
                          geo_list* roots)
{
    if (!whole || !piece || !roots || n < 2 || n > GEO_MAX_BEZIER_ORDER || !(b > a))
        return 0;
    return isolate(whole, piece, n, a, std::max(lead, 0), b, std::max(trail, 0), roots, 0);
}

// False covers both a root already held by the last record and a failed append, so callers count a
// root only on true. A root at the end of a stretch belongs to that stretch.
bool geo_roots_add(double t, int multiplicity, geo_list* roots)
{
    const double tol = geo_numeric_tolerance();
    if (const auto* last = static_cast<const geo_root*>(geo_list_last_data(roots))) {
        if (last->multiplicity < 0 && std::fabs(last->end - t) <= tol)
            return false;
        if (last->multiplicity >= 1 && std::fabs(last->t - t) <= tol)
            return false;
    }
    return geo_list_append_record(roots, geo_root{t, t, multiplicity}) != nullptr;
}

bool geo_roots_add_stretch(double a, double b, geo_list* roots)
{
    const double tol = geo_numeric_tolerance();
    if (auto* last = static_cast<geo_root*>(geo_list_last_data(roots))) {
        // A root at the start of the stretch is absorbed: its record is rewritten in place, losing
        // its multiplicity. The result is false because the record was counted when it was first
        // appended.
        if (last->multiplicity > 0 && std::fabs(last->t - a) <= tol) {
            *last = {last->t, b, GEO_ROOT_STRETCH};
            return false;
        }
        // Adjoining stretches grow into one, so [0.25, 0.5] followed by [0.5, 0.75] leaves the
        // single record [0.25, 0.75].
        if (last->multiplicity == GEO_ROOT_STRETCH && std::fabs(last->end - a) <= tol) {
            last->end = b;
            return false;
        }
    }
    return geo_list_append_record(roots, geo_root{a, b, GEO_ROOT_STRETCH}) != nullptr;
}

void geo_roots_check_stretch(int n, geo_list_node* node, const double* c)
{
    geo_root* stretch = rootOf(node);
    const auto valueAt = [&](double t) {
        double f;
        scalarAt(c, n, t, 0, &f);
        return f;
    };
    // Without a neighbour on a side, the end coefficient serves, as it equals the polynomial's
    // value at that end of [0, 1]. With one, the sample is taken midway in the gap: a root at 0.2
    // before a stretch from 0.4 gives 0.3.
    double before = c[0], after = c[n - 1];
    if (const geo_list_node* prev = geo_list_first(node)) {
        const geo_root* r = rootOf(prev);
        before = valueAt(((r->multiplicity < 0 ? r->end : r->t) + stretch->t) / 2);
    }
    if (const geo_list_node* next = geo_node_next(node))
        after = valueAt((stretch->end + rootOf(next)->t) / 2);
    // A value of exactly zero is grouped with the negative ones.
    if ((before > 0 && after > 0) || (before <= 0 && after <= 0))
        stretch->multiplicity = GEO_ROOT_TOUCHING_STRETCH;
}

int geo_bernstein_newton(const double* c, int n, double a, double b, double x0, double* x)
{
    const double ntol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    double previous = ptol * 10000, last = 0;
    *x = x0;
    for (int step = 0; step < kNewtonSteps; ++step) {
        double f[2];
        if (!scalarAt(c, n, *x, 1, f))
            return 0;
        // A flat slope would make the step explode. If the value vanishes too, this is a multiple
        // root and the search goes on from the current x; if not, it is an extremum away from zero
        // and the attempt fails.
        if (std::fabs(f[1]) <= ptol)
            return std::fabs(f[0]) <= ptol ? geo_bernstein_multiroot(c, n, a, b, *x, x) : 0;
        // The value should shrink from step to step. Growth from a value already within tolerance
        // is only rounding noise, so the last step is undone and the root accepted; any other
        // growth is divergence.
        if (step > 0 && std::fabs(f[0]) > previous) {
            if (previous > ptol)
                return 0;
            *x -= last; // the step before was already at the root
            return 1;
        }
        last = -f[0] / f[1];
        *x += last;
        // Written as a negated range test so that a NaN also fails it.
        if (!(*x >= a && *x <= b)) {
            *x = (a + b) / 2;
            return 0;
        }
        if (std::fabs(last) <= ntol)
            return 1;
        previous = std::fabs(f[0]);
    }
    return 0;
}

int geo_bernstein_multiroot(const double* c, int n, double a, double b, double x0, double* x)
{
    const double ntol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    double previousStep = 1, previousEstimate = -1;
    int multiplicity = 0;
    *x = x0;
    for (int step = 0; step < kNewtonSteps; ++step) {
        double f[3];
        if (!scalarAt(c, n, *x, 2, f))
            return 0;
        // The quotients below need both derivatives. Without them the estimate of the step before
        // is accepted if the value has vanished; at the first step there is no estimate yet, hence
        // -1.
        if (std::fabs(f[1]) <= ntol || std::fabs(f[2]) < ntol)
            return step > 0 && std::fabs(f[0]) <= ntol ? multiplicity : -1;
        // For f = (t - r)^k the quotient f f'' / f'^2 is (k - 1) / k, so m comes out as k. With (t
        // - 0.5)^3 at t = 0.7: 0.008 x 1.2 / 0.0144 = 2/3, m = 3, and the step -(0.008 / 0.12) x 3
        // = -0.2 lands on 0.5 at once.
        const double m = 1 / (1 - (f[0] / f[1]) / (f[1] / f[2]));
        if (!std::isfinite(m))
            return 0;
        // Close to the root f and f' are mostly rounding error and the estimate starts to jump;
        // the multiplicity of the step before is then the one to keep.
        if (previousStep <= kStalledStep && std::fabs(m - previousEstimate) >= kEstimateJump)
            return std::fabs(f[0]) <= ptol ? multiplicity : 0;
        // Adding 0.5 before truncation rounds to the nearest integer; clamping first keeps the
        // conversion within int.
        multiplicity = static_cast<int>(std::clamp(m + 0.5, 0.0, static_cast<double>(n)));
        const double delta = -(f[0] / f[1]) * m;
        *x = std::clamp(*x + delta, a, b);
        previousStep = std::fabs(delta);
        previousEstimate = m;
        if (previousStep <= ntol)
            return multiplicity;
    }
    return 0;
}

bool geo_bezier_coord_guess(const double* points, int n, double offset, int axis, double c, double* u)
{
    geo_point s, e;
    if (!geo_rbezier_start_point(points, n, offset, &s) || !geo_rbezier_end_point(points, n, offset, &e))
        return false;
    const double from = axis == 0 ? s.x : s.y, to = axis == 0 ? e.x : e.y;
    // Linear interpolation between the end coordinates: from 2 to 10 with c = 4 gives 0.25, while
    // c = 2.1 gives 0.0125 and is raised to 0.1. Equal ends divide by zero, and the non-finite
    // result becomes 0.5.
    const double guess = (c - from) / (to - from);
    *u = std::isfinite(guess) ? std::clamp(guess, 0.1, 0.9) : 0.5;
    return true;
}

bool geo_bezier_coord_newton(const double* points, int n, double offset, int axis, double c, double* u)
{
    const double ntol = geo_numeric_tolerance();
    double start = 0.5;
    if (!geo_bezier_coord_guess(points, n, offset, axis, c, &start)) {
        *u = start;
        return false;
    }
    *u = start;
    for (int step = 0; step < kNewtonSteps; ++step) {
        double f[2];
        if (!coordAt(points, n, offset, axis, *u, 1, f) || std::fabs(f[1]) <= ntol)
            break;
        const double delta = (f[0] - c) / f[1];
        *u -= delta;
        // The first step may overshoot by any amount and is just clamped; from the second on,
        // leaving [-0.2, 1.2] counts as divergence.
        if (step > 0 && (*u > 1.2 || *u < -0.2))
            break;
        *u = std::clamp(*u, 0.0, 1.0);
        // The test uses the step before clamping, so a value pinned at 0 or 1 by large steps does
        // not pass as converged.
        if (std::fabs(delta) <= ntol)
            return true;
    }
    *u = start;
    return false;
}

int geo_bezier_coord_multiroot(const double* points, int n, double offset, int axis, double c, double* u)
{
    const double ntol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    double best = INFINITY, bestU = 0.5, previousStep = 1, previousEstimate = -1;
    int first = 0;
    *u = 0.5;
    // Falls back on the iterate with the smallest residual, not the latest one, and succeeds only
    // if that residual is within the point tolerance.
    const auto settle = [&]() {
        if (best > ptol)
            return 0;
        *u = bestU;
        return first;
    };
    for (int step = 0; step < kNewtonSteps; ++step) {
        double f[3];
        if (!coordAt(points, n, offset, axis, *u, 2, f))
            return 0;
        f[0] -= c;
        if (std::fabs(f[0]) < best) {
            best = std::fabs(f[0]);
            bestU = *u;
        }
        if (std::fabs(f[1]) <= ptol || std::fabs(f[2]) <= ptol)
            return best > ptol ? -1 : settle();
        const double m = 1 / (1 - (f[0] / f[1]) / (f[1] / f[2]));
        if (!std::isfinite(m))
            return 0;
        if (previousStep <= kStalledStep && std::fabs(m - previousEstimate) >= kEstimateJump)
            return settle();
        // The multiplicity reported is the first step's estimate; later estimates only scale the
        // step and reveal a stall.
        if (step == 0)
            first = static_cast<int>(std::clamp(m + 0.5, 0.0, static_cast<double>(GEO_MAX_BEZIER_ORDER)));
        const double delta = f[0] / f[1] * m;
        *u = std::clamp(*u - delta, 0.0, 1.0);
        previousStep = std::fabs(delta);
        previousEstimate = m;
        if (previousStep <= ntol)
            return first;
    }
    return 0;
}

bool geo_bezier_pair_newton(const double* p, int np, double dp, const double* q, int nq, double dq, double* u,
                            double* v, double tolU, double tolV)
{
    const double ntol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    // Early steps pull a value that left [0, 1] halfway back; later ones give up.
    const auto bound = [](double* t, int step) {
        if (*t >= 0 && *t <= 1)
            return true;
        if (step >= 2)
            return false;
        *t = *t < 0 ? *t / 2 : (*t + 1) / 2;
        return true;
    };
    for (int step = 0; step < kPairNewtonSteps; ++step) {
        double a[4], b[4];
        if (!geo_rbezier_eval_offset(p, np, dp, *u, 1, a) || !geo_rbezier_eval_offset(q, nq, dq, *v, 1, b))
            return false;
        const geo_point pd = {a[2], a[3]}, qd = {b[2], b[3]};
        const double lp = std::fabs(pd.x) + std::fabs(pd.y), lq = std::fabs(qd.x) + std::fabs(qd.y);
        const double cross = geo_vec_cross(&pd, &qd);
        // The determinant is compared relative to the lengths of both derivatives, so the test
        // measures the angle and not the parameter speed. Nearly parallel tangents have no stable
        // solution here.
        if (lp <= ptol || lq <= ptol || std::fabs(cross) <= ntol * lp * lq)
            return false;
        // Solves P + du P' = Q + dv Q' by crossing with Q' and with P'. For P = (0, 0), P' = (1,
        // 0), Q = (1, -1), Q' = (0, 2): D = (1, -1), cross = 2, du = 1 and dv = 0.5, and both
        // tangents reach (1, 0).
        const geo_point D = {b[0] - a[0], b[1] - a[1]};
        const double du = geo_vec_cross(&D, &qd) / cross, dv = geo_vec_cross(&D, &pd) / cross;
        *u += du;
        *v += dv;
        if (!bound(u, step) || !bound(v, step))
            return false;
        if (std::fabs(du) < tolU && std::fabs(dv) < tolV)
            return true;
    }
    return false;
}

int geo_bezier_tangent_newton(const double* a, int na, double da, const double* b, int nb, double db, double* u,
                              double* v, double tolU, double tolV)
{
    const double ptol = geo_point_tolerance();
    int order = 0;
    // The outer loop moves v alone; the inner one makes u follow so that both points share the
    // same x. The contact is then a multiple root in v of the vertical gap between the curves.
    for (int outer = 0; outer < kNewtonSteps; ++outer) {
        double B[6], A[6];
        if (!geo_rbezier_eval_offset(b, nb, db, *v, 2, B))
            return 0;
        // Match x on the first curve.
        for (int inner = 0; inner < kNewtonSteps; ++inner) {
            if (!geo_rbezier_eval_offset(a, na, da, *u, 1, A) || std::fabs(A[2]) <= ptol)
                break;
            const double du = (A[0] - B[0]) / A[2];
            const double moved = *u - du;
            if (moved < 0 || moved > 1) {
                if (inner >= 2)
                    break;
                *u = std::clamp(moved, 0.0, 1.0);
            } else {
                *u = moved;
            }
            if (std::fabs(du) < tolU)
                break;
        }
        if (!geo_rbezier_eval_offset(a, na, da, *u, 2, A) || std::fabs(A[2]) <= ptol)
            return -1;
        // h is du/dv under equal x, and E and F are the first and second derivatives of the gap g
        // with respect to v by the chain rule, including the curvature of u(v).
        const double h = B[2] / A[2];
        const double g = A[1] - B[1];
        const double E = A[3] * h - B[3];
        const double F = ((B[4] - A[4] * h * h) / A[2]) * A[3] + A[5] * h * h - B[5];
        const bool gap = std::fabs(g) > ptol;
        if (std::fabs(E) <= ptol || std::fabs(F) < ptol) {
            const auto at = [](double t, double end, double tol) { return std::fabs(t - end) <= tol; };
            // Pieces that run on from each other meet here without a contact. With equal
            // directions that is the end of one at the start of the other; with opposite
            // directions (h < 0), start at start or end at end.
            const bool matchingEnds = h > 0 ? (at(*u, 0, tolU) && at(*v, 1, tolV)) || (at(*u, 1, tolU) && at(*v, 0, tolV))
                                            : (at(*u, 0, tolU) && at(*v, 0, tolV)) || (at(*u, 1, tolU) && at(*v, 1, tolV));
            return gap || matchingEnds ? -1 : order;
        }
        const double ge = g / E, ef = E / F;
        if (std::fabs(ge) <= ptol || std::fabs(ef) <= ptol)
            return gap ? -1 : order;
        // The Schroeder estimate for the gap. For y = u^2 over the line y = 0 at v = 0.2: g =
        // 0.04, E = 0.4, F = 2, so ge = 0.1, ef = 0.2, the estimate is 2.5 and the order 2; dv =
        // 0.2 then reaches v = 0.
        const double estimate = 1 / (1 - ge / ef) + 0.5;
        if (!std::isfinite(estimate))
            return gap ? -1 : order;
        const int k = static_cast<int>(std::clamp(estimate, -1.0, static_cast<double>(GEO_MAX_BEZIER_ORDER + 2)));
        // The first estimate fixes the order and must be plausible for the degrees. A later one
        // that differs ends the search, which succeeds only if the gap has closed.
        if (outer == 0) {
            order = k;
            if (order < 1 || order > std::max(na, nb) + 1)
                return -1;
        } else if (k != order) {
            return gap ? -1 : order;
        }
        const double dv = ge / (1 - ge / ef);
        *v -= dv;
        if (*v < 0 || *v > 1) {
            if (outer >= 2)
                return 0;
            *v = std::clamp(*v, 0.0, 1.0);
        }
        if (std::fabs(dv) < tolV)
            return order;
    }
    return 0;
}

bool geo_rational_extremum_newton(const double* pairs, int n, double* u, double* value)
{
    const double tiny = geo_tiny_tolerance();
    for (int step = 0; step < kNewtonSteps; ++step) {
        double h[6];
        if (!geo_bezier_eval(pairs, n, 2, *u, 2, h))
            return false;
        // f is the numerator of the derivative of x w / w. In its own derivative the mixed
        // products cancel, which leaves just the two terms of df.
        const double f = h[1] * h[2] - h[0] * h[3];
        const double df = h[1] * h[4] - h[0] * h[5];
        if (!(std::fabs(df) > 0))
            return false;
        const double delta = f / df;
        *u -= delta;
        // An extremum beyond the piece is a failure, but u is left at the end it passed; value is
        // written on success alone.
        if (*u > 1 || *u < 0) {
            *u = std::clamp(*u, 0.0, 1.0);
            return false;
        }
        if (std::fabs(delta) <= tiny) {
            if (value) {
                double p[2];
                geo_bezier_eval(pairs, n, 2, *u, 0, p);
                *value = p[0] / p[1];
            }
            return true;
        }
    }
    return false;
}

void geo_bezier_project_guess(const double* points, int n, const geo_point* x, double* u)
{
    const double w0 = points[2], w1 = points[3 * (n - 1) + 2];
    const geo_point s = {points[0] / w0, points[1] / w0};
    const geo_point e = {points[3 * (n - 1)] / w1, points[3 * (n - 1) + 1] / w1};
    double t = 0.5;
    // Coinciding ends give no chord to project on, so the middle is used.
    if (!geo_point_equal(&s, &e)) {
        geo_point foot;
        t = std::clamp(geo_point_project_segment(&s, &e, x, &foot), 0.0, 1.0);
    }
    const double denominator = t * w1 + (1 - t) * w0;
    *u = denominator > 0 ? t * w1 / denominator : t;
}

bool geo_bezier_project_newton(const double* points, int n, const geo_point* x, double* u)
{
    const double ntol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    geo_bezier_project_guess(points, n, x, u);
    for (int step = 0; step < kNewtonSteps; ++step) {
        double c[6];
        if (!geo_rbezier_eval_offset(points, n, 0.0, *u, 2, c))
            return false;
        const geo_point r = {c[0] - x->x, c[1] - x->y}, d1 = {c[2], c[3]}, d2 = {c[4], c[5]};
        // The foot is where the vector from x to the curve is perpendicular to the tangent. That
        // holds for a farthest point as well as a nearest one, so the start value decides which is
        // found.
        const double f = geo_vec_dot(&r, &d1);
        double df = geo_vec_dot(&d1, &d1) + geo_vec_dot(&r, &d2);
        // When the curvature term cancels the squared speed, the step uses the squared speed
        // alone, which is never negative. If that vanishes too, the curve has no tangent direction
        // at u and the search fails.
        if (std::fabs(df) <= ptol)
            df = geo_vec_dot(&d1, &d1);
        if (std::fabs(df) <= ptol)
            return false;
        const double delta = f / df;
        *u -= delta;
        if (step > 0 && (*u > 1.2 || *u < -0.2))
            return false;
        *u = std::clamp(*u, 0.0, 1.0);
        if (std::fabs(delta) <= ntol)
            return true;
    }
    return false;
}
