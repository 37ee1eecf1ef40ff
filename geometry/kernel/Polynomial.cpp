/*
 * Solves linear and quadratic equations, and evaluates, splits and differentiates Bezier curves
 * held as flat control point arrays. Offset evaluation runs in stages: geo_bezier_eval gives
 * weighted derivatives, geo_rational_derivs divides the weight out, and geo_offset_derivs adds a
 * multiple of the normal's derivatives, which geo_normal_derivs builds on geo_speed_derivs. The
 * rational, speed and normal stages share one method: Leibniz's rule for a product, solved for its
 * highest derivative, so orders must be computed in ascending order. The end routines skip
 * evaluation and read position and direction straight from the control points. Nothing is kept
 * between calls.
 */
#include "geometry/kernel/Polynomial.h"

#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool validShape(int n, int d) { return n >= 1 && n <= GEO_MAX_BEZIER_ORDER && d >= 1 && d <= GEO_MAX_DIMENSION; }
bool validDerivatives(int k) { return k >= 0 && k <= GEO_MAX_DERIVATIVES; }

// The binomial table of size m into out (m * m entries, zero where the table has none).
void binomialsInto(int m, double* out)
{
    // The table routine writes only the triangle up to the diagonal and writes nothing for a size
    // it rejects, so the rest must be zeroed here first.
    std::fill_n(out, static_cast<std::size_t>(m) * m, 0.0);
    geo_binomial_table(m, out);
}

std::vector<double> binomials(int m)
{
    std::vector<double> table(static_cast<std::size_t>(m) * m);
    binomialsInto(m, table.data());
    return table;
}

// Terms of a derivative list at most: the normal and offset of a curve, asked for at every
// point an offset samples, keep their work on the stack, where allocating cost more than the
// arithmetic of a low order.
constexpr int kMostTerms = GEO_MAX_DERIVATIVES + 1;

// Clears the multiplicities and divides the coefficients by the sum of their sizes: 0 when
// that is not finite, -1 when the equation vanishes, 1 to go on.
int normalise(double& a, double& b, double& c, int multiplicities[2])
{
    multiplicities[0] = multiplicities[1] = 0;
    // A NaN or infinite coefficient makes the sum non-finite, so one test covers all three.
    const double sum = std::fabs(a) + std::fabs(b) + std::fabs(c);
    if (!std::isfinite(sum))
        return 0;
    if (sum <= geo_point_tolerance())
        return -1;
    // Afterwards the three sizes add up to 1, which makes the callers' tolerances relative to the
    // equation's scale. For example 1, -3, 2 becomes 1/6, -1/2, 1/3 with the same roots.
    a /= sum;
    b /= sum;
    c /= sum;
    return 1;
}

// For two distinct roots in either order; the solvers set a double root themselves, as one root of
// multiplicity 2.
void setRoots(double r0, double r1, double roots[2], int multiplicities[2])
{
    roots[0] = std::min(r0, r1);
    roots[1] = std::max(r0, r1);
    multiplicities[0] = multiplicities[1] = 1;
}

} // namespace

int geo_linear_root(double a, double b, double* root, int* multiplicity)
{
    if (multiplicity)
        *multiplicity = 0;
    const double ptol = geo_point_tolerance();
    // The negated test also catches a NaN slope, so the division below is reached only with a
    // usable a. On 0 or -1 the root is left unset.
    if (!(std::fabs(a) > ptol))
        return std::fabs(b) <= ptol ? -1 : 0;
    *root = -b / a;
    if (multiplicity)
        *multiplicity = 1;
    return 1;
}

int geo_quadratic_roots(double a, double b, double c, double roots[2], int multiplicities[2])
{
    if (const int state = normalise(a, b, c, multiplicities); state != 1)
        return state;
    const double tol = geo_numeric_tolerance();
    // The square term is negligible against the others, so b t + c = 0 is solved instead; dividing
    // by such an a would throw one root far out.
    if (std::fabs(a) <= tol)
        return geo_linear_root(b, c, &roots[0], &multiplicities[0]);
    // Without a linear term the roots are plus and minus sqrt(-c / a). Handling this here also
    // guarantees a nonzero h, which the division by q below relies on.
    if (std::fabs(b) <= tol) {
        if (std::fabs(c) <= tol) {
            roots[0] = 0.0;
            multiplicities[0] = 2;
            return 1;
        }
        // Like signs make -c / a negative, so there is no real root; c is known to be nonzero at
        // this point.
        if ((a > 0) == (c > 0))
            return 0;
        const double r = std::sqrt(-c / a);
        setRoots(-r, r, roots, multiplicities);
        return 2;
    }
    // Half the linear coefficient removes the factors 2 and 4 from the usual formula: the roots
    // are (-h ± sqrt(disc)) / a.
    const double h = b / 2;
    const double disc = h * h - a * c;
    // Must come before the sign test: a touching root whose disc rounds to slightly below zero
    // would otherwise be lost. It counts as one root with multiplicity 2.
    if (std::fabs(disc) < tol * std::fabs(a) / 2) {
        roots[0] = -h / a;
        multiplicities[0] = 2;
        return 1;
    }
    if (disc < 0)
        return 0;
    // The root of larger size from a sum of like signs, the other from the product c / a:
    // the difference -h + sqrt(disc) cancels, and a small a (a nearly straight arc against a
    // line) would then lose the root that matters.
    const double q = -(h + std::copysign(std::sqrt(disc), h));
    // With 1/6, -1/2, 1/3: h = -1/4, disc = 1/144, q = 1/3, so q / a = 2 and c / q = 1, stored as
    // 1 and 2. Which quotient is smaller depends on the signs, hence the sorting.
    setRoots(q / a, c / q, roots, multiplicities);
    return 2;
}

int geo_bernstein_quadratic_roots(double a, double b, double c, double roots[2], int multiplicities[2])
{
    if (const int state = normalise(a, b, c, multiplicities); state != 1)
        return state;
    const double vanish = 10 * geo_numeric_tolerance();
    // A root at one end: the other comes from the remaining linear factor.
    const auto endRoot = [&](double end, double lead, double rest) {
        // With b gone as well, only the square of the factor belonging to this end is left, so the
        // root there is double.
        if (std::fabs(b) <= vanish) {
            roots[0] = end;
            multiplicities[0] = 2;
            return 1;
        }
        // The remaining factor is constant, so its root has gone to infinity and only the end root
        // stays.
        if (std::fabs(rest) <= vanish) {
            roots[0] = end;
            multiplicities[0] = 1;
            return 1;
        }
        setRoots(end, lead / rest, roots, multiplicities);
        return 2;
    };
    // With a = 0 the equation is t (2b - (2b - c) t) = 0. For 0, 1/3, -2/3 the roots are 0 and
    // (2/3) / (4/3) = 1/2.
    if (std::fabs(a) <= vanish)
        return endRoot(0.0, 2 * b, 2 * b - c);
    // Mirrored at t = 1: the factor left beside (1 - t) is a - (a - 2b) t. Treating ends
    // separately gives exactly 0 or 1 there, with no rounding from the general formula.
    if (std::fabs(c) <= vanish)
        return endRoot(1.0, a, a - 2 * b);
    // Expanding the Bernstein form in powers of t gives these coefficients; they are normalised
    // again by the callee.
    return geo_quadratic_roots(a - 2 * b + c, 2 * (b - a), a, roots, multiplicities);
}

// The caller supplies n * n * d doubles. Layers are spaced n points apart although layer j uses
// only n - j of them.
bool geo_bezier_pyramid(double* work, int n, double t, int k, int d)
{
    if (!validShape(n, d) || !validDerivatives(k))
        return false;
    const int deg = n - 1;
    const auto at = [&](int layer, int i) { return work + (static_cast<std::size_t>(layer) * n + i) * d; };
    for (int j = 0; j < deg; ++j)
        for (int i = 0; i < deg - j; ++i)
            for (int c = 0; c < d; ++c)
                at(j + 1, i)[c] = (1 - t) * at(j, i)[c] + t * at(j, i + 1)[c];
    // Derivatives above the degree have no layer; geo_bezier_eval fills them with zeros.
    const int m = std::min(k, deg);
    double factor = 1.0;
    for (int r = 1; r <= m; ++r) {
        // Layer deg - r holds r + 1 points, just enough for one r-th difference. Differencing
        // overwrites it, which is harmless to the other orders because each reads its own layer;
        // with k >= deg even the control points in layer 0 are replaced.
        const int layer = deg - r;
        // r-th forward differences of the r+1 points, lowest point first.
        for (int pass = 0; pass < r; ++pass)
            for (int i = 0; i < r - pass; ++i)
                for (int c = 0; c < d; ++c)
                    at(layer, i)[c] = at(layer, i + 1)[c] - at(layer, i)[c];
        // Builds deg (deg - 1) ... (deg - r + 1), the scale from r-th difference to r-th
        // derivative: 3, 6, 6 for a cubic.
        factor *= deg - r + 1;
        for (int c = 0; c < d; ++c)
            at(layer, 0)[c] *= factor;
    }
    return true;
}

bool geo_bezier_eval(const double* points, int n, int d, double t, int k, double* out)
{
    if (!validShape(n, d) || !validDerivatives(k))
        return false;
    // The pyramid destroys its input, so it works on a copy and the caller's points stay as they
    // are.
    std::vector<double> work(static_cast<std::size_t>(n) * n * d, 0.0);
    std::copy(points, points + static_cast<std::size_t>(n) * d, work.begin());
    geo_bezier_pyramid(work.data(), n, t, k, d);
    const int deg = n - 1;
    for (int r = 0; r <= k; ++r)
        for (int c = 0; c < d; ++c)
            out[r * d + c] = r <= deg ? work[(static_cast<std::size_t>(deg - r) * n) * d + c] : 0.0;
    return true;
}

namespace {

// De Casteljau in one array of 2n - 1 points. Since the input is spread out to even slots first,
// out must not overlap points.
bool subdivide(const double* points, int n, int d, double t, double* out)
{
    if (!validShape(n, d))
        return false;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < d; ++c)
            out[2 * i * d + c] = points[i * d + c];
    // Pass g fills slots of one parity from neighbours of the other. For n = 3, slots 0, 2, 4 hold
    // P0, P1, P2; pass 1 fills 1 and 3, pass 2 replaces slot 2 with the split point. That slot, n
    // - 1, ends the left half and starts the right.
    for (int g = 1; g < n; ++g)
        for (int slot = g; slot <= 2 * n - 2 - g; slot += 2)
            for (int c = 0; c < d; ++c)
                out[slot * d + c] = (1 - t) * out[(slot - 1) * d + c] + t * out[(slot + 1) * d + c];
    return true;
}

} // namespace

bool geo_bezier_subdivide_half(const double* points, int n, int d, double* out)
{
    return subdivide(points, n, d, 0.5, out);
}

bool geo_bezier_subdivide(const double* points, int n, int d, double t, double* out)
{
    return subdivide(points, n, d, t, out);
}

bool geo_bezier_keep_left(const double* points, int n, int d, double t, double* out)
{
    if (!validShape(n, d))
        return false;
    std::copy(points, points + static_cast<std::size_t>(n) * d, out);
    // Runs i downwards so that out[i - 1] still holds the previous pass's value. After pass r
    // entry r is final, and entry n - 1 ends as the point at t.
    for (int r = 1; r < n; ++r)
        for (int i = n - 1; i >= r; --i)
            for (int c = 0; c < d; ++c)
                out[i * d + c] = (1 - t) * out[(i - 1) * d + c] + t * out[i * d + c];
    return true;
}

bool geo_bezier_keep_right(const double* points, int n, int d, double t, double* out)
{
    if (!validShape(n, d))
        return false;
    std::copy(points, points + static_cast<std::size_t>(n) * d, out);
    // Runs i upwards so that out[i + 1] is still from the previous pass. The last point stays put
    // and entry 0 ends as the point at t.
    for (int r = 1; r < n; ++r)
        for (int i = 0; i < n - r; ++i)
            for (int c = 0; c < d; ++c)
                out[i * d + c] = (1 - t) * out[i * d + c] + t * out[(i + 1) * d + c];
    return true;
}

bool geo_binomial_table(int m, double* out)
{
    if (m < 1 || m > 2 * GEO_MAX_BEZIER_ORDER)
        return false;
    for (int i = 0; i < m; ++i) {
        double* row = out + static_cast<std::size_t>(i) * m;
        row[0] = row[i] = 1.0;
        // Each row is symmetric, so it is filled from both ends inwards. Row 4 gets 1 + 3 = 4 at
        // places 1 and 3, then 3 + 3 = 6 in the middle. Rows 0 and 1 skip the loop, so the row
        // above exists whenever it is read.
        for (int j = 1, l = i - 1; j <= l; ++j, --l) {
            const double* above = row - m;
            row[j] = row[l] = above[j - 1] + above[j];
        }
    }
    return true;
}

bool geo_bernstein_product(const double* p, int n, const double* q, int m, double* out)
{
    if (!validShape(n, 1) || !validShape(m, 1))
        return false;
    const int size = n + m - 1;
    // The largest row needed is n + m - 2, and two orders within the limit keep the size below the
    // table's own bound.
    const std::vector<double> c = binomials(size);
    const auto C = [&](int i, int j) { return c[static_cast<std::size_t>(i) * size + j]; };
    // Several index pairs add into one coefficient, so the sums start from zero; out must
    // therefore not overlap p or q.
    std::fill(out, out + size, 0.0);
    // The binomials convert between Bernstein and plain products. (1 - t) times t, as 1, 0 and 0,
    // 1, gives out[1] = 1 * 1 / 2 = 0.5, which is 2 * 0.5 * t (1 - t).
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            out[i + j] += C(n - 1, i) * C(m - 1, j) / C(n + m - 2, i + j) * p[i] * q[j];
    return true;
}

bool geo_cubic_eval(const geo_point* p0, const geo_point* p1, const geo_point* p2, const geo_point* p3, double t,
                    geo_point* out, int k)
{
    if (!validDerivatives(k))
        return false;
    const double s = 1 - t;
    const auto combine = [&](double a, double b, double c, double d) {
        return s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d;
    };
    out[0] = {combine(p0->x, p1->x, p2->x, p3->x), combine(p0->y, p1->y, p2->y, p3->y)};
    // First differences, second differences, third difference.
    const geo_point d0 = {p1->x - p0->x, p1->y - p0->y};
    const geo_point d1 = {p2->x - p1->x, p2->y - p1->y};
    const geo_point d2 = {p3->x - p2->x, p3->y - p2->y};
    // A cubic's derivatives are Bezier curves on its differences: a quadratic, a line, a constant,
    // then zero.
    for (int r = 1; r <= k; ++r) {
        if (r == 1)
            out[1] = {3 * (s * s * d0.x + 2 * s * t * d1.x + t * t * d2.x), 3 * (s * s * d0.y + 2 * s * t * d1.y + t * t * d2.y)};
        else if (r == 2)
            out[2] = {6 * (s * (d1.x - d0.x) + t * (d2.x - d1.x)), 6 * (s * (d1.y - d0.y) + t * (d2.y - d1.y))};
        else if (r == 3)
            out[3] = {6 * (d2.x - 2 * d1.x + d0.x), 6 * (d2.y - 2 * d1.y + d0.y)};
        else
            out[r] = {0.0, 0.0};
    }
    return true;
}

bool geo_rational_derivs(const double* h, int k, double* out)
{
    if (!validDerivatives(k))
        return false;
    const double w = h[2];
    // Negative weights pass; zero, nearly zero and NaN ones are refused before anything is
    // written.
    if (!(std::fabs(w) > geo_numeric_tolerance()))
        return false;
    out[0] = h[0] / w;
    out[1] = h[1] / w;
    // Point and first derivative use the quotient rule directly, so the common low orders need no
    // binomial table and no allocation.
    if (k >= 1) {
        out[2] = (h[3] - h[5] * out[0]) / w;
        out[3] = (h[4] - h[5] * out[1]) / w;
    }
    if (k >= 2) {
        const std::vector<double> c = binomials(k + 1);
        // The weighted derivative H(i) is the sum of C(i, j) w(i-j) P(j) over j = 0..i. Moving the
        // known terms across leaves w P(i); for i = 2 that is H'' - w'' P - 2 w' P'.
        for (int i = 2; i <= k; ++i) {
            double x = h[3 * i];
            double y = h[3 * i + 1];
            for (int j = 0; j < i; ++j) {
                const double f = c[static_cast<std::size_t>(i) * (k + 1) + j] * h[3 * (i - j) + 2];
                x -= f * out[2 * j];
                y -= f * out[2 * j + 1];
            }
            out[2 * i] = x / w;
            out[2 * i + 1] = y / w;
        }
    }
    return true;
}

void geo_quadratic3_eval(const double* coefficients, double t, int k, double* out)
{
    const double* c0 = coefficients;
    const double* c1 = coefficients + 3;
    const double* c2 = coefficients + 6;
    for (int r = 0; r <= k; ++r)
        for (int c = 0; c < 3; ++c) {
            // Stays zero for the third derivative and beyond.
            double v = 0.0;
            if (r == 0)
                v = c0[c] + t * (c1[c] + t * c2[c]);
            else if (r == 1)
                v = c1[c] + 2 * t * c2[c];
            else if (r == 2)
                v = 2 * c2[c];
            out[3 * r + c] = v;
        }
}

bool geo_speed_derivs(const double* derivs, const double* binomials, int k, double* out)
{
    if (!validDerivatives(k))
        return false;
    // Entry 0 is C' here, not the point, so dot(0, 0) is the squared speed.
    const auto dot = [&](int i, int j) { return derivs[2 * i] * derivs[2 * j] + derivs[2 * i + 1] * derivs[2 * j + 1]; };
    const auto C = [&](int j, int i) { return binomials[static_cast<std::size_t>(j) * (k + 1) + i]; };
    const double s = std::sqrt(dot(0, 0));
    if (!(s > geo_numeric_tolerance()))
        return false;
    out[0] = s;
    // Differentiating s^2 = C'.C' j times (Leibniz): derivs[i] is C^(i+1).
    for (int j = 1; j <= k; ++j) {
        double sum = 0.0;
        for (int i = 0; i <= j; ++i)
            sum += C(j, i) * dot(i, j - i);
        // The terms i = 0 and i = j are both s times the unknown s(j). Taking the inner ones away
        // leaves 2 s s(j), hence the division by 2 s; for j = 1 this gives s' = C'.C'' / s.
        for (int i = 1; i < j; ++i)
            sum -= C(j, i) * out[i] * out[j - i];
        out[j] = sum / (2 * s);
    }
    return true;
}

bool geo_normal_derivs(const double* derivs, int k, double* out)
{
    if (!validDerivatives(k))
        return false;
    // Sized for the largest k, so the check above must come first.
    double c[kMostTerms * kMostTerms];
    binomialsInto(k + 1, c);
    double speed[kMostTerms];
    // Skips the point, because the speed starts from C'. The caller's array must reach C^(k+1).
    if (!geo_speed_derivs(derivs + 2, c, k, speed))
        return false;
    const double s = speed[0];
    // Speed times normal equals C' turned right, so the normal follows the same recurrence as a
    // rational curve, with the speed as its weight.
    for (int i = 0; i <= k; ++i) {
        const double* next = derivs + 2 * (i + 1);
        // Turning right maps (x, y) to (y, -x): travel along (1, 0) gives (0, -1).
        double x = next[1];
        double y = -next[0];
        for (int j = 0; j < i; ++j) {
            const double f = c[static_cast<std::size_t>(i) * (k + 1) + j] * speed[i - j];
            x -= f * out[2 * j];
            y -= f * out[2 * j + 1];
        }
        out[2 * i] = x / s;
        out[2 * i + 1] = y / s;
    }
    return true;
}

bool geo_offset_derivs(const double* derivs, double distance, int k, double* out)
{
    if (!validDerivatives(k))
        return false;
    double normal[2 * kMostTerms];
    if (!geo_normal_derivs(derivs, k, normal))
        return false;
    // The distance is constant, so differentiating only scales the normal's derivatives; the bound
    // covers k + 1 pairs.
    for (int i = 0; i <= 2 * k + 1; ++i)
        out[i] = derivs[i] + distance * normal[i];
    return true;
}

bool geo_rational_curvature(const double* h, double* out)
{
    const double X = h[0], Y = h[1], W = h[2];
    const double X1 = h[3], Y1 = h[4], W1 = h[5];
    const double X2 = h[6], Y2 = h[7], W2 = h[8];
    // This is W squared times C'. In g below, the extra part 2 W W' C' is parallel to it and drops
    // out of the cross product, so C'' needs no separate computation.
    const geo_point a = {X1 * W - X * W1, Y1 * W - Y * W1};
    const geo_point g = {X2 * W - X * W2, Y2 * W - Y * W2};
    const double len = std::hypot(a.x, a.y);
    // The length includes W squared, so both a vanishing speed and a vanishing weight end here.
    if (!(len > geo_numeric_tolerance()))
        return false;
    *out = geo_vec_cross(&a, &g) * W * W / (len * len * len);
    return true;
}

namespace {

// The first weighted difference from the control point `from` towards `step` with a component
// beyond the point tolerance.
bool weightedDirection(const double* points, int n, bool atEnd, geo_point* dir)
{
    if (n < 2 || n > GEO_MAX_BEZIER_ORDER)
        return false;
    const double ptol = geo_point_tolerance();
    const double* e = points + (atEnd ? 3 * (n - 1) : 0);
    // Goes past control points that coincide with the end, where the first difference gives no
    // direction.
    for (int step = 1; step < n; ++step) {
        const double* p = points + 3 * (atEnd ? n - 1 - step : step);
        // Cross-multiplying by the weights avoids a division, so a control point of weight 0 still
        // works: start (1, 0, 1) and next (0, 1, 0) give (0, 1). Both forms point along travel,
        // but the result is not a unit vector.
        const geo_point D = atEnd ? geo_point{e[0] * p[2] - p[0] * e[2], e[1] * p[2] - p[1] * e[2]}
                                  : geo_point{p[0] * e[2] - e[0] * p[2], p[1] * e[2] - e[1] * p[2]};
        if (std::fabs(D.x) > ptol || std::fabs(D.y) > ptol) {
            *dir = D;
            return true;
        }
    }
    return false;
}

// P moved by e to the right of the direction D.
void moveRight(geo_point* p, const geo_point* D, double e)
{
    // D must not be zero; weightedDirection ensures that by its tolerance. A negative e moves to
    // the left.
    const double f = e / std::hypot(D->x, D->y);
    p->x += f * D->y;
    p->y -= f * D->x;
}

bool endWithDir(const double* points, int n, double e, geo_point* point, geo_point* dir, bool atEnd)
{
    geo_point D;
    // The direction is required even when e is 0, so a piece collapsed to one point fails here,
    // unlike in endPoint.
    if (!weightedDirection(points, n, atEnd, &D))
        return false;
    const double* h = points + (atEnd ? 3 * (n - 1) : 0);
    if (!(h[2] > geo_numeric_tolerance()))
        return false;
    *point = {h[0] / h[2], h[1] / h[2]};
    if (std::fabs(e) > geo_point_tolerance())
        moveRight(point, &D, e);
    if (dir)
        *dir = D;
    return true;
}

bool endPoint(const double* points, int n, double e, geo_point* point, bool atEnd, double moveTolerance)
{
    if (n < 1 || n > GEO_MAX_BEZIER_ORDER)
        return false;
    const double* h = points + (atEnd ? 3 * (n - 1) : 0);
    if (!(h[2] > geo_numeric_tolerance()))
        return false;
    geo_point p = {h[0] / h[2], h[1] / h[2]};
    // The direction is looked up only for a real move, so a single point or a collapsed piece
    // still has an end when e is negligible.
    if (std::fabs(e) > moveTolerance) {
        geo_point D;
        if (!weightedDirection(points, n, atEnd, &D))
            return false;
        moveRight(&p, &D, e);
    }
    *point = p;
    return true;
}

} // namespace

bool geo_rbezier_start_dir(const double* points, int n, geo_point* dir) { return weightedDirection(points, n, false, dir); }
bool geo_rbezier_end_dir(const double* points, int n, geo_point* dir) { return weightedDirection(points, n, true, dir); }

bool geo_rbezier_start_with_dir(const double* points, int n, double e, geo_point* point, geo_point* dir)
{
    return endWithDir(points, n, e, point, dir, false);
}

bool geo_rbezier_end_with_dir(const double* points, int n, double e, geo_point* point, geo_point* dir)
{
    return endWithDir(points, n, e, point, dir, true);
}

bool geo_rbezier_start_point(const double* points, int n, double e, geo_point* point)
{
    return endPoint(points, n, e, point, false, geo_numeric_tolerance());
}

bool geo_rbezier_end_point(const double* points, int n, double e, geo_point* point)
{
    return endPoint(points, n, e, point, true, geo_point_tolerance());
}

bool geo_rbezier_eval_offset(const double* points, int n, double distance, double t, int k, double* out)
{
    // The offset needs derivative k + 1 of the curve, and the tighter limit holds for a zero
    // distance too.
    if (!validShape(n, 3) || !validDerivatives(k) || k + 1 > GEO_MAX_DERIVATIVES)
        return false;
    const double ptol = geo_point_tolerance();
    if (std::fabs(distance) <= ptol) {
        // With unit weights the weighted coordinates are the plain ones, so the cubic can be
        // evaluated directly without dividing.
        const bool unitCubic = n == 4 && std::fabs(points[2] - 1) <= ptol && std::fabs(points[5] - 1) <= ptol
            && std::fabs(points[8] - 1) <= ptol && std::fabs(points[11] - 1) <= ptol;
        if (unitCubic) {
            const geo_point p[4] = {{points[0], points[1]}, {points[3], points[4]}, {points[6], points[7]}, {points[9], points[10]}};
            std::vector<geo_point> d(static_cast<std::size_t>(k) + 1);
            geo_cubic_eval(&p[0], &p[1], &p[2], &p[3], t, d.data(), k);
            for (int i = 0; i <= k; ++i) {
                out[2 * i] = d[i].x;
                out[2 * i + 1] = d[i].y;
            }
            return true;
        }
        std::vector<double> h(3 * (static_cast<std::size_t>(k) + 1));
        return geo_bezier_eval(points, n, 3, t, k, h.data()) && geo_rational_derivs(h.data(), k, out);
    }
    // One vector more than is returned, since the normal's derivative k depends on the curve's
    // derivative k + 1.
    std::vector<double> h(3 * (static_cast<std::size_t>(k) + 2));
    std::vector<double> c(2 * (static_cast<std::size_t>(k) + 2));
    // Each stage reads the array filled by the one before, and the first failure stops the chain:
    // a weight near zero, or a point where the curve has no speed and thus no normal.
    return geo_bezier_eval(points, n, 3, t, k + 1, h.data()) && geo_rational_derivs(h.data(), k + 1, c.data())
        && geo_offset_derivs(c.data(), distance, k, out);
}

bool geo_rbezier_point_offset(const double* points, int n, double distance, double t, geo_point* out)
{
    // Even a lone point needs the curve's first derivative when the distance counts, so this can
    // fail at a cusp; out is then left alone.
    double p[2];
    if (!geo_rbezier_eval_offset(points, n, distance, t, 0, p))
        return false;
    *out = {p[0], p[1]};
    return true;
}
