/*
 * Evaluates splines and their offset curves, integrates along them, and finds coordinate extrema,
 * closest points and points within a radius. Evaluation works directly on the knot span of a
 * parameter; the other spline functions walk the Bezier pieces, run a Bezier routine on each and
 * combine the answers. Those routines check their arguments and hand over to recursive helpers
 * that split a piece until a tolerance or a depth limit ends the work. Extremum searches take
 * (numerator, weight) pairs, and the closest-point search reuses them by writing the squared
 * distance in that form. Extremum lists must be filled in ascending parameter order, because
 * duplicates are recognised against the last record only.
 */
#include "geometry/kernel/SplineEval.h"

#include "geometry/kernel/Cone.h"
#include "geometry/kernel/ListRecords.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Roots.h"
#include "geometry/kernel/Sizes.h"
#include "geometry/kernel/SplineCurvature.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Gauss-Legendre rules with 2, 4, ..., 16 nodes.
constexpr int kGaussLevels = 8;
// Halvings of a piece whose integral does not settle; the deepest halves take their last level.
constexpr int kMaxIntegrationDepth = 24;
// Splits of the extremum searches; each split shrinks the piece, so this only stops rounding
// from splitting forever.
constexpr int kMaxExtremaDepth = 52;
// The near-point search gives up a branch after four failed levels; a piece whose polygon turns
// too far is always split, so its depth is bounded here.
constexpr int kNearGiveUpDepth = 3;
constexpr int kMaxNearDepth = 40;

// All rules share one triangular table: the rule of a level has level + 1 positive nodes and
// starts at level * (level + 1) / 2, so the 6-node rule (level 2) occupies entries 3 to 5. The
// negative nodes are left out because they mirror the positive ones with equal weights.
struct GaussRule {
    std::array<double, kGaussLevels * (kGaussLevels + 1) / 2> nodes; // positive nodes, ascending per rule
    std::array<double, kGaussLevels * (kGaussLevels + 1) / 2> weights;
};

// Nodes and weights of the rules by Newton's method on the Legendre polynomials.
const GaussRule& gaussRule()
{
    // Built on the first call and shared by later ones; the initialisation of a local static is
    // thread-safe.
    static const GaussRule rule = [] {
        GaussRule r{};
        int at = 0;
        for (int level = 0; level < kGaussLevels; ++level) {
            const int n = 2 * (level + 1);
            // Counting i down makes the cosine estimate grow, which gives the ascending order. For
            // n = 2, i = 1 the estimate is cos(0.3 pi) = 0.588, and Newton moves it to 0.57735.
            for (int i = n / 2; i >= 1; --i) {
                double x = std::cos(GEO_PI * (i - 0.25) / (n + 0.5));
                double derivative = 1;
                for (int step = 0; step < 100; ++step) {
                    double p0 = 1, p1 = x;
                    // Three-term recurrence: after the loop p1 holds P_n(x) and p0 holds
                    // P_(n-1)(x), and the derivative formula below needs both.
                    for (int k = 2; k <= n; ++k) {
                        const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                        p0 = p1;
                        p1 = p2;
                    }
                    derivative = n * (x * p1 - p0) / (x * x - 1);
                    const double dx = p1 / derivative;
                    x -= dx;
                    if (std::fabs(dx) < 1e-16)
                        break;
                }
                r.nodes[sz(at)] = x;
                // For n = 2 the node is 0.57735 and P_2' = 3x = 1.732, so the weight is 2 / ((2/3)
                // * 3) = 1.
                r.weights[sz(at)] = 2 / ((1 - x * x) * derivative * derivative);
                ++at;
            }
        }
        return r;
    }();
    return rule;
}

// Derivatives of the offset piece at u with respect to the spline parameter.
bool pieceDerivatives(const double* points, int n, double offset, double u, double length, int m, double* out)
{
    if (!geo_rbezier_eval_offset(points, n, offset, u, m, out))
        return false;
    // The piece is evaluated over u in [0, 1], so by the chain rule derivative k is divided by
    // length^k. With length 0.5 the first derivative is doubled and the second multiplied by 4;
    // the point in out[0] and out[1] stays as it is.
    double scale = 1;
    for (int k = 1; k <= m; ++k) {
        scale /= length;
        out[2 * k] *= scale;
        out[2 * k + 1] *= scale;
    }
    return true;
}

// Tries the rules in rising order and accepts the first whose sum agrees with that of the rule
// before it. If none settles, the piece is halved and the results of both halves are added. The
// halves get the same tolerance, not half of it.
bool integratePiece(const double* points, int n, double offset, double t0, double t1, int m, int c, double tolerance,
                    geo_integrand integrand, double* out, int depth)
{
    const GaussRule& rule = gaussRule();
    const double length = t1 - t0;
    std::vector<double> previous(sz(c)), sum(sz(c)), values(sz(c)), derivs(2 * sz(m + 1));
    // Runs on across the levels without being reset, which is what lines it up with the start of
    // each rule in the triangular table.
    int at = 0;
    for (int level = 0; level < kGaussLevels; ++level) {
        geo_doubles_zero(sum.data(), c);
        for (int i = 0; i <= level; ++i, ++at) {
            const double x = rule.nodes[sz(at)], w = rule.weights[sz(at)];
            // The node pair +x and -x, moved from [-1, 1] to [0, 1]. A node at which the
            // derivatives cannot be formed adds nothing to the sum and does not end the
            // integration.
            for (const double u : {(1 + x) / 2, (1 - x) / 2}) {
                if (!pieceDerivatives(points, n, offset, u, length, m, derivs.data()))
                    continue;
                integrand(derivs.data(), values.data());
                geo_doubles_axpy(sum.data(), values.data(), w, c, sum.data());
            }
        }
        // Level 0 has no earlier sum to compare with, hence level > 0. The comparison is made
        // before scaling by length / 2, the factor from [-1, 1] to [t0, t1]. At the depth limit
        // the sum is accepted without comparison, which ends the recursion.
        if ((level > 0 && geo_doubles_near(sum.data(), previous.data(), c, tolerance)) || depth >= kMaxIntegrationDepth) {
            geo_doubles_scale(sum.data(), length / 2, c, out);
            return true;
        }
        previous = sum;
    }
    // The two halves share their middle control point, so they take 2n - 1 points and the right
    // one starts at point n - 1: with n = 4 there are 7 points and the right half starts at point
    // 3.
    std::vector<double> halves(3 * sz(2 * n - 1)), left(sz(c)), right(sz(c));
    if (!geo_bezier_subdivide_half(points, n, 3, halves.data()))
        return false;
    const double tm = (t0 + t1) / 2;
    if (!integratePiece(halves.data(), n, offset, t0, tm, m, c, tolerance, integrand, left.data(), depth + 1)
        || !integratePiece(halves.data() + 3 * sz(n - 1), n, offset, tm, t1, m, c, tolerance, integrand, right.data(),
                           depth + 1))
        return false;
    geo_doubles_add(left.data(), right.data(), c, out);
    return true;
}

// Value i of the pairs.
double valueOf(const double* pairs, int i) { return pairs[2 * i] / pairs[2 * i + 1]; }

// Whether the control values of the pairs can hold an interior extremum, with the indices of
// the greatest and least values.
bool mayTurn(const double* p, int n, int* greatest, int* least)
{
    // Values are ratios, so a weight not above the tolerance makes the whole test answer false
    // before any division. The negated comparison also catches NaN.
    const double ntol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    for (int i = 0; i < n; ++i)
        if (!(p[2 * i + 1] > ntol))
            return false;
    *greatest = *least = 0;
    bool rose = false, fell = false, turned = false;
    for (int i = 1; i < n; ++i) {
        const double v = valueOf(p, i), step = v - valueOf(p, i - 1);
        const double hi = valueOf(p, *greatest), lo = valueOf(p, *least);
        const bool last = i == n - 1;
        // Near-ties go to the ends: index 1 must beat index 0 by more than the point tolerance,
        // while the last index already wins when it comes within the tolerance. This keeps
        // rounding from presenting an extremum at an end as an interior one.
        if ((last && v >= hi - ptol) || (!last && v > hi + (i == 1 ? ptol : 0)))
            *greatest = i;
        if ((last && v <= lo + ptol) || (!last && v < lo - (i == 1 ? ptol : 0)))
            *least = i;
        // Steps within the tolerance count neither as a rise nor as a fall, so a turn needs a real
        // step in each direction: 0, 2, 1 turns, while 0, 1, 1, 2 does not.
        if (step > ptol) {
            turned = turned || fell;
            rose = true;
        } else if (step < -ptol) {
            turned = turned || rose;
            fell = true;
        }
    }
    const bool endToEnd = (*greatest == 0 && *least == n - 1) || (*greatest == n - 1 && *least == 0);
    return turned && !endToEnd;
}

// Appends the interior extrema of the piece over [a, b] and returns how many were added, or -1
// when a subdivision fails; records appended before the failure stay in the list. It splits at
// each extremum found and searches both sides.
int interiorExtrema(const double* p, int n, double a, double b, int span, geo_list* list, int depth)
{
    int greatest, least;
    if (depth > kMaxExtremaDepth || !mayTurn(p, n, &greatest, &least))
        return 0;
    const double ptol = geo_point_tolerance(), ntol = geo_numeric_tolerance();
    const double spread = valueOf(p, greatest) - valueOf(p, least);
    // A piece this short or this flat is treated as constant: both of its ends are recorded with
    // kind 0.
    if (b - a <= ptol || spread <= ptol) {
        const double v = valueOf(p, 0);
        return (geo_extremum_add(list, a, span, v, 0) ? 1 : 0) + (geo_extremum_add(list, b, span, v, 0) ? 1 : 0);
    }
    // |n - 2j - 1| is twice the distance of index j from the middle of the polygon, so the more
    // central of the two extremes is taken. With n = 5, index 1 gives 2 and index 2 gives 0, so
    // index 2 wins.
    const int j = std::abs(n - 2 * least - 1) < std::abs(n - 2 * greatest - 1) ? least : greatest;
    double u = static_cast<double>(j) / (n - 1), value = 0;
    const bool refined = geo_rational_extremum_newton(p, n, &u, &value);
    // A root on an end would leave one half as large as the piece itself, so it is not counted
    // here; the piece is then split at 0.5 and nothing is recorded for the split.
    const bool counts = refined && u > ntol && u < 1 - ntol;
    if (!counts)
        u = 0.5;
    std::vector<double> halves(2 * sz(2 * n - 1));
    if (!geo_bezier_subdivide(p, n, 2, u, halves.data()))
        return -1;
    const double um = a + (b - a) * u;
    const int left = interiorExtrema(halves.data(), n, a, um, span, list, depth + 1);
    // Must stay between the two recursive calls: left, middle, right is what keeps the list
    // ascending.
    const int middle = counts && geo_extremum_add(list, um, span, value, j == least ? -1 : 1) ? 1 : 0;
    const int right = interiorExtrema(halves.data() + 2 * sz(n - 1), n, um, b, span, list, depth + 1);
    if (left < 0 || right < 0)
        return -1;
    return left + middle + right;
}

// State shared by the whole recursion. The Newton refinement runs on the undivided function, so
// its parameter is global, and best with bestT carries every improvement into the branches still
// to be searched.
struct ExtremeSearch {
    const double* whole;
    int n;
    bool maximum;
    double bestT;
    double best;
};

// A larger value for a maximum; a value not larger for a minimum.
bool better(const ExtremeSearch& s, double v) { return s.maximum ? v > s.best : v <= s.best; }

// Branch and bound: with positive weights the function stays within the range of its control
// values, so a piece whose best control value cannot beat s.best by more than the point tolerance
// is dropped. False only when a subdivision fails.
bool extremeSearch(ExtremeSearch& s, const double* p, double b, double c, int depth)
{
    const int n = s.n;
    // With fewer than three coefficients the function has no interior extremum, and the caller has
    // already compared the two ends.
    if (n < 3 || depth > kMaxExtremaDepth)
        return true;
    const double ptol = geo_point_tolerance();
    int j = 0;
    double bound = valueOf(p, 0);
    for (int i = 1; i < n; ++i) {
        const double v = valueOf(p, i);
        if ((s.maximum && (v > bound || (i == n - 1 && v == bound))) || (!s.maximum && (v < bound || (i == n - 1 && v == bound)))) {
            bound = v;
            j = i;
        }
    }
    if (s.maximum ? bound <= s.best + ptol : bound >= s.best - ptol)
        return true;
    const double candidate = b + (c - b) * j / (n - 1);
    double t = candidate;
    if (!geo_rational_extremum_newton(s.whole, n, &t, nullptr))
        t = candidate;
    // Keeps the split at least one control interval away from both ends, so both halves shrink.
    // For n = 5 on [0, 1] the split lies in [0.25, 0.75]; for n = 3 it is the midpoint. The
    // division below therefore gives a local parameter strictly inside (0, 1).
    const double h = (c - b) / (n - 1);
    t = std::clamp(t, b + h, c - h);
    std::vector<double> halves(2 * sz(2 * n - 1));
    if (!geo_bezier_subdivide(p, n, 2, (t - b) / (c - b), halves.data()))
        return false;
    // The last pair of the left half is the function at t itself, not a bound, so best is a value
    // the function really takes at bestT.
    const double v = valueOf(halves.data(), n - 1);
    if (better(s, v)) {
        s.best = v;
        s.bestT = t;
    }
    return extremeSearch(s, halves.data(), b, t, depth + 1) && extremeSearch(s, halves.data() + 2 * sz(n - 1), t, c, depth + 1);
}

// The weighted points translated by -x, as pairs of their squared distance.
std::vector<double> squaredDistancePairs(const double* points, int n, const geo_point* x)
{
    // Squaring doubles the degree: n points give 2n - 1 pairs (X^2 + Y^2, W^2), for example 7
    // pairs for a cubic with 4 points.
    std::vector<double> moved(3 * sz(n)), pairs(2 * sz(2 * n - 1));
    geo_wpoints_translate(points, n, x, moved.data());
    geo_bernstein_rational_dot(moved.data(), n, moved.data(), n, pairs.data());
    return pairs;
}

// Returns the first point found within r of x, which need not be the closest one. Pieces are ruled
// out by the lens test, otherwise a projected point is tried, and after a miss the piece is split
// and the left part searched before the right.
bool nearOnPiece(const double* points, int n, double offset, const geo_point* x, double r, double t0, double t1,
                 int cls, int depth, double* t, double* distance)
{
    if (depth > kMaxNearDepth)
        return false;
    geo_point s, e;
    geo_cone cone;
    if (!geo_rbezier_start_point(points, n, offset, &s) || !geo_rbezier_end_point(points, n, offset, &e))
        return false;
    geo_bezier_turn_class(points, n, &cls, &cone);
    double u = 0.5;
    // A piece that turns too far skips the lens test and the projection and is halved at 0.5; its
    // halves are classified again.
    if (std::abs(cls) < GEO_TURN_WIDE) {
        if (!geo_bezier_lens_contains(&s, &e, &cone, x, r))
            return false;
        const double ntol = geo_numeric_tolerance();
        const bool refined = geo_bezier_project_newton(points, n, x, &u);
        // A Newton run that did not converge is still tried when it ended within the piece,
        // because the distance test below decides anyway.
        if (refined || (u >= -ntol && u <= 1 + ntol)) {
            geo_point p;
            // The test uses |dx| + |dy|, which is never less than the true distance, so an
            // accepted point is surely within r. It is stricter than a circle: a difference of
            // (0.6 r, 0.6 r) sums to 1.2 r and is refused although its length is 0.85 r. The
            // distance handed back is the Euclidean one.
            if (geo_rbezier_point_offset(points, n, offset, u, &p) && std::fabs(x->x - p.x) + std::fabs(x->y - p.y) <= r) {
                *t = t0 + (t1 - t0) * u;
                *distance = geo_point_dist(x, &p);
                return true;
            }
            if (depth > kNearGiveUpDepth)
                return false;
            // After a miss the split stays near the projected point but leaves each part at least
            // a tenth of the piece, so neither part keeps the full size.
            u = std::clamp(u, 0.1, 0.9);
        } else if (depth > kNearGiveUpDepth) {
            return false;
        }
    }
    std::vector<double> halves(3 * sz(2 * n - 1));
    if (!geo_bezier_subdivide(points, n, 3, u, halves.data()))
        return false;
    const double tm = t0 + (t1 - t0) * u;
    return nearOnPiece(halves.data(), n, offset, x, r, t0, tm, cls, depth + 1, t, distance)
        || nearOnPiece(halves.data() + 3 * sz(n - 1), n, offset, x, r, tm, t1, cls, depth + 1, t, distance);
}

} // namespace

bool geo_spline_eval(const geo_spline* spline, const geo_param* param, int m, geo_point* out)
{
    if (!geo_spline_is_valid(spline) || !param || !out || m < 0 || m + 1 > GEO_MAX_DERIVATIVES)
        return false;
    // Works on a copy, so the span search does not alter the caller's parameter.
    geo_param p = *param;
    if (!geo_knot_span_find(spline->count, spline->order, spline->knots, &p))
        return false;
    const int k = spline->order;
    const bool offset = std::fabs(spline->offset) > geo_numeric_tolerance();
    // The offset moves along the normal, which comes from the first derivative, so m derivatives
    // of the offset need m + 1 of the spline.
    const int derivs = offset ? m + 1 : m;
    std::vector<double> h(3 * sz(derivs + 1)), c(2 * sz(derivs + 1)), o(2 * sz(m + 1));
    // The span depends on the k control points span - k + 1 to span: for order 4 and span 5 these
    // are points 2 to 5. The results are homogeneous and must be turned into plane derivatives
    // before the offset is applied.
    if (!geo_bspline_span_eval(spline->points + 3 * sz(p.span - k + 1), k, spline->knots + (p.span - k + 1), 3, p.t,
                               derivs, h.data())
        || !geo_rational_derivs(h.data(), derivs, c.data()))
        return false;
    const double* result = c.data();
    if (offset) {
        if (!geo_offset_derivs(c.data(), spline->offset, m, o.data()))
            return false;
        result = o.data();
    }
    for (int i = 0; i <= m; ++i)
        out[i] = {result[2 * i], result[2 * i + 1]};
    return true;
}

bool geo_spline_point_tangent(const geo_spline* spline, const geo_param* param, geo_point* point, geo_point* tangent)
{
    if (!geo_spline_is_valid(spline) || !param)
        return false;
    geo_param p = *param;
    if (!geo_knot_span_find(spline->count, spline->order, spline->knots, &p))
        return false;
    const int k = spline->order;
    double h[6];
    if (!geo_bspline_span_eval(spline->points + 3 * sz(p.span - k + 1), k, spline->knots + (p.span - k + 1), 3, p.t, 1, h))
        return false;
    const double W = h[2];
    if (!(W > geo_numeric_tolerance()))
        return false;
    // This is W^2 times the derivative of the plane curve, formed without dividing: the direction
    // is right but the length is not the speed. It belongs to the spline without its offset, and
    // is stored before the checks below, so it may be set even when the function returns false.
    const geo_point T = {W * h[3] - h[5] * h[0], W * h[4] - h[5] * h[1]};
    if (tangent)
        *tangent = T;
    if (point) {
        *point = {h[0] / W, h[1] / W};
        // A positive offset lies to the right of the tangent: with T = (1, 0) and offset 2 the
        // point moves by (0, -2). Without a usable tangent length there is no normal, so the point
        // fails.
        if (std::fabs(spline->offset) > geo_point_tolerance()) {
            const double length = geo_vec_length(&T);
            if (!(length > geo_point_tolerance()))
                return false;
            point->x += spline->offset * T.y / length;
            point->y -= spline->offset * T.x / length;
        }
    }
    return true;
}

bool geo_bezier_integrate(const double* points, int n, double offset, double t0, double t1, int m, int c,
                          double tolerance, geo_integrand integrand, double* out)
{
    // The test !(t1 > t0) turns away empty and reversed ranges as well as NaN.
    if (!points || !integrand || !out || n < 1 || n > GEO_MAX_BEZIER_ORDER || m < 0 || m + 1 > GEO_MAX_DERIVATIVES
        || c < 1 || !(t1 > t0))
        return false;
    return integratePiece(points, n, offset, t0, t1, m, c, tolerance, integrand, out, 0);
}

bool geo_spline_integrate(const geo_spline* spline, const geo_param* start, const geo_param* end, int m, int c,
                          double tolerance, geo_integrand integrand, double* out)
{
    if (!out || c < 1)
        return false;
    // The total is summed straight into out, so after a failure it holds the pieces integrated so
    // far.
    geo_doubles_zero(out, c);
    std::vector<double> piece(sz(c));
    bool ok = true;
    const bool walked = geo_spline_walk(spline, start, end, geo_walk_short_start::go_on, [&](const geo_spline_piece& p) {
        if (!(p.t1 > p.t0))
            return true;
        ok = geo_bezier_integrate(p.points, p.count, spline->offset, p.t0, p.t1, m, c, tolerance, integrand,
                                  piece.data());
        if (ok)
            geo_doubles_add(out, piece.data(), c, out);
        return ok;
    });
    return walked && ok;
}

bool geo_extremum_add(geo_list* list, double t, int span, double value, int kind)
{
    // Expects ascending t. An extremum not beyond the last one by more than the tolerance, such as
    // the shared end of two pieces, adds no record; the first value and span are kept, and a kind
    // of 0 overrides the stored kind. False also when the record cannot be appended.
    if (auto* last = static_cast<geo_extremum*>(geo_list_last_data(list)); last && last->t >= t - geo_numeric_tolerance()) {
        if (kind == 0)
            last->kind = 0;
        return false;
    }
    return geo_list_append_record(list, geo_extremum{t, span, value, kind}) != nullptr;
}

int geo_bezier_axis_extrema(const double* p, int n, double a, double b, int span, geo_list* list)
{
    if (!p || !list || n < 1 || n > GEO_MAX_BEZIER_ORDER)
        return 0;
    const double ntol = geo_numeric_tolerance();
    const double X0 = p[0], W0 = p[1], Xn = p[2 * (n - 1)], Wn = p[2 * (n - 1) + 1];
    // Sign of the first control value that differs from the start: 1 when the values rise away
    // from it, -1 when they fall, 0 when all agree. Cross products compare the ratios without
    // dividing by a weight that may be zero.
    int e = 0;
    for (int i = 1; i < n && e == 0; ++i) {
        const double rise = p[2 * i] * W0 - p[2 * i + 1] * X0;
        if (std::fabs(rise) > ntol)
            e = rise > 0 ? 1 : -1;
    }
    double vs = X0 / W0;
    // A start weight that is not positive gives no usable ratio: the value is recorded as 0 and
    // the kind doubled to 2 or -2.
    if (!(W0 > ntol)) {
        vs = 0;
        e *= 2;
    }
    int added = 0;
    const auto add = [&](double t, double v, int kind) { added += geo_extremum_add(list, t, span, v, kind) ? 1 : 0; };
    if (e == 0) {
        add(a, vs, 0);
        add(b, vs, 0);
        return added;
    }
    // The start is listed only when the first two control values agree, which means the derivative
    // vanishes there. Adding it before the interior extrema, and the end after them, keeps the
    // list ascending.
    if (n > 1 && std::fabs(p[2] * W0 - X0 * p[3]) <= ntol * W0 * p[3])
        add(a, vs, e);
    const int inner = interiorExtrema(p, n, a, b, span, list, 0);
    if (inner < 0)
        return -1;
    added += inner;
    // The same test seen from the far end: 1 when the values rise into the end, -1 when they fall
    // into it.
    int into = 0;
    for (int i = n - 2; i >= 0 && into == 0; --i) {
        const double rise = Xn * p[2 * i + 1] - Wn * p[2 * i];
        if (std::fabs(rise) > ntol)
            into = rise > 0 ? 1 : -1;
    }
    double ve = Xn / Wn;
    if (!(Wn > ntol)) {
        ve = 0;
        into *= 2;
    }
    if (n > 1 && std::fabs(Wn * p[2 * (n - 2)] - Xn * p[2 * (n - 2) + 1]) <= ntol * Wn * p[2 * (n - 2) + 1])
        add(b, ve, into);
    return added;
}

int geo_spline_axis_extrema(const geo_spline* spline, const geo_param* start, const geo_param* end, int axis,
                            geo_list* list)
{
    if (!geo_spline_is_valid(spline) || !list || (axis != 0 && axis != 1))
        return 0;
    // Reduces the points to (coordinate, weight) pairs of one axis. The spline's offset is not
    // used, so these are extrema of the spline itself.
    std::vector<double> pairs(2 * sz(spline->count));
    for (int i = 0; i < spline->count; ++i) {
        pairs[2 * sz(i)] = spline->points[3 * i + axis];
        pairs[2 * sz(i) + 1] = spline->points[3 * i + 2];
    }
    int added = 0;
    geo_spline_walk_points(pairs.data(), spline->count, spline->order, spline->knots, 2, start, end,
                           geo_walk_short_start::stop, [&](const geo_spline_piece& p) {
                               const int n = geo_bezier_axis_extrema(p.points, p.count, p.t0, p.t1, p.span, list);
                               // A failing piece replaces the running count by -1 and stops the
                               // walk; extrema already appended remain in the list.
                               if (n < 0) {
                                   added = -1;
                                   return false;
                               }
                               added += n;
                               return true;
                           });
    return added;
}

bool geo_bezier_extreme_value(const double* pairs, int n, bool maximum, double* t, double* value)
{
    if (!pairs || n < 1 || n > GEO_MAX_BEZIER_ORDER)
        return false;
    const double first = valueOf(pairs, 0), last = valueOf(pairs, n - 1);
    // Starting from the better end gives the search a bound to prune with and covers extrema at
    // the ends. On equal ends a maximum reports t = 1 and a minimum t = 0.
    ExtremeSearch s = {pairs, n, maximum, 0.0, first};
    if (maximum ? last >= first : last < first) {
        s.best = last;
        s.bestT = 1.0;
    }
    if (!extremeSearch(s, pairs, 0, 1, 0))
        return false;
    *t = s.bestT;
    *value = s.best;
    return true;
}

bool geo_bezier_closest_point(const double* points, int n, double offset, const geo_point* x, double* u,
                              geo_point* foot, double* distance)
{
    if (!points || n < 1 || n > GEO_MAX_BEZIER_ORDER)
        return false;
    const std::vector<double> pairs = squaredDistancePairs(points, n, x);
    const int m = 2 * n - 1;
    const double ntol = geo_numeric_tolerance();
    double best = 0, bestU = 0;
    if (std::fabs(offset) <= ntol) {
        if (!geo_bezier_extreme_value(pairs.data(), m, false, &bestU, &best))
            return false;
        // A minimum at an end counts only if the connecting line is perpendicular to the curve
        // there. For the segment from (0, 0) to (1, 0) and x = (2, 1) the nearest point is (1, 0),
        // but r = (-1, -1) is not perpendicular to (1, 0), so there is no closest point and the
        // result is false.
        const bool atStart = bestU <= ntol, atEnd = bestU >= 1 - ntol;
        if (atStart || atEnd) {
            geo_point p, dir;
            const bool ok = atStart ? geo_rbezier_start_with_dir(points, n, 0.0, &p, &dir)
                                    : geo_rbezier_end_with_dir(points, n, 0.0, &p, &dir);
            if (ok) {
                const geo_point r = {p.x - x->x, p.y - x->y};
                if (std::fabs(geo_vec_dot(&r, &dir)) > ntol * (std::fabs(dir.x) + std::fabs(dir.y)))
                    return false;
            }
        }
    } else {
        // The offset moves each point along its normal, so a parameter where x lies on the normal
        // of the curve also has x on the normal of the offset. The stationary parameters of the
        // unshifted distance therefore serve as candidates.
        geo_list* candidates = geo_list_new();
        if (!candidates)
            return false;
        const bool listed = geo_bezier_axis_extrema(pairs.data(), m, 0, 1, 0, candidates) >= 0;
        bool found = false;
        for (geo_list_node* node = geo_list_first(candidates); listed && node; node = geo_node_next(node)) {
            const double cu = static_cast<const geo_extremum*>(geo_node_data(node))->t;
            double c[6];
            if (!geo_rbezier_eval_offset(points, n, offset, cu, 2, c))
                continue;
            const geo_point r = {c[0] - x->x, c[1] - x->y}, d1 = {c[2], c[3]}, d2 = {c[4], c[5]};
            // Half the second derivative of the squared distance to the offset curve: only a
            // positive value marks a local minimum, so maxima and inflections are dropped.
            if (!(geo_vec_dot(&d1, &d1) + geo_vec_dot(&r, &d2) > 0))
                continue;
            const double d = geo_vec_dot(&r, &r);
            if (!found || d < best) {
                found = true;
                best = d;
                bestU = cu;
            }
        }
        // The list owns its records; it is released here on every path, including a failed
        // extremum search.
        geo_list_delete_with(candidates, geo_free_data);
        if (!found)
            return false;
    }
    geo_point p;
    if (!geo_rbezier_point_offset(points, n, offset, bestU, &p))
        return false;
    *u = bestU;
    if (foot)
        *foot = p;
    // Without an offset best is the squared distance, which rounding can push slightly below zero,
    // hence the guard before the root.
    if (distance)
        *distance = std::fabs(offset) <= ntol ? (best > 0 ? std::sqrt(best) : 0.0) : geo_point_dist(&p, x);
    return true;
}

bool geo_spline_project_point(const geo_spline* spline, const geo_param* start, const geo_param* end,
                              const geo_point* x, geo_param* param, geo_point* foot)
{
    if (!x || !geo_point_is_finite(x))
        return false;
    bool found = false;
    double best = 0;
    geo_spline_walk(spline, start, end, geo_walk_short_start::go_on, [&](const geo_spline_piece& p) {
        double u, d;
        geo_point f;
        // A piece without a perpendicular foot is passed over, so the result is false when no
        // piece has one, even though some point of the spline is nearest. On equal distances the
        // earlier piece is kept.
        if (!geo_bezier_closest_point(p.points, p.count, spline->offset, x, &u, &f, &d))
            return true;
        if (!found || d < best) {
            found = true;
            best = d;
            if (param)
                *param = {p.t0 + (p.t1 - p.t0) * u, p.span};
            if (foot)
                *foot = f;
        }
        return true;
    });
    return found;
}

bool geo_bezier_near_point(const double* points, int n, double offset, const geo_point* x, double r, double t0,
                           double t1, double* t, double* distance)
{
    if (!points || n < 1 || n > GEO_MAX_BEZIER_ORDER)
        return false;
    return nearOnPiece(points, n, offset, x, r, t0, t1, GEO_TURN_FLAT, 0, t, distance);
}

bool geo_spline_near_point(const geo_spline* spline, const geo_param* start, const geo_param* end, const geo_point* x,
                           double r, geo_param* param, double* distance)
{
    if (!x || !geo_point_is_finite(x) || !std::isfinite(r))
        return false;
    bool found = false;
    double best = 0;
    geo_spline_walk(spline, start, end, geo_walk_short_start::stop, [&](const geo_spline_piece& p) {
        double t, d;
        if (!geo_bezier_near_point(p.points, p.count, spline->offset, x, r, p.t0, p.t1, &t, &d))
            return true;
        // Each piece reports its first hit within r, so this is the smallest of those hits and not
        // necessarily the distance to the spline.
        if (!found || d < best) {
            found = true;
            best = d;
            if (param)
                *param = {t, p.span};
        }
        return distance != nullptr; // without a distance the first piece that answers is enough
    });
    if (found && distance)
        *distance = best;
    return found;
}

// Needs m >= 1, since d[2] and d[3] are the first derivative. Its integral is the arc length.
void geo_integrand_speed(const double* d, double* out) { *out = std::hypot(d[2], d[3]); }

// Half the cross product of position and first derivative, so m >= 1 is needed. Around a closed
// curve it sums to the enclosed area, positive when counterclockwise: a unit circle gives 1/2 over
// 2 pi, which is pi. On an open curve it is the area swept from the origin.
void geo_integrand_area(const double* d, double* out) { *out = (d[0] * d[3] - d[1] * d[2]) / 2; }
