/*
 * Checks the polynomial layer of the kernel: roots of quadratics in Bernstein and power form,
 * Bezier evaluation and subdivision, binomial tables, and rational curves with offsets. Control
 * points lie in flat arrays, interleaved by coordinate, and the kernel is told the order, which is
 * the number of points and not the degree. Results are compared with known values, with a plain
 * Bernstein sum, or with central differences. For rational curves, homogeneous derivatives are
 * computed first and then turned into Cartesian ones or a curvature.
 */
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// One row of the root table: the three Bernstein coefficients and the expected answer. Expected
// roots beyond the count are fillers that the test does not read.
struct RootCase {
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char* name;
    double a, b, c;
    // The value -1 means that the polynomial vanishes everywhere.
    int count;
    double r0, r1;
    // Multiplicity of the first root; that of a second root is not compared.
    int m0;
};

// GoogleTest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

class BernsteinRoots : public ::testing::TestWithParam<RootCase> {};

TEST_P(BernsteinRoots, FindsTheRootsWithTheirMultiplicity)
{
    const RootCase& c = GetParam();
    double roots[2];
    int m[2];
    // The count must be asserted before the arrays are read, as they start uninitialised and hold
    // values just for the roots found.
    ASSERT_EQ(geo_bernstein_quadratic_roots(c.a, c.b, c.c, roots, m), c.count);
    if (c.count >= 1) {
        EXPECT_NEAR(roots[0], c.r0, 1e-12);
        EXPECT_EQ(m[0], c.m0);
    }
    if (c.count == 2) {
        EXPECT_NEAR(roots[1], c.r1, 1e-12);
    }
}

// The polynomial is a(1-t)^2 + 2bt(1-t) + ct^2. For 1, -1, 1 it is (1-2t)^2, a double root at 0.5;
// for 0, -1, 1 it is t(3t-2), with roots 0 and 2/3; for 1, -1, 0.5 it is 1 - 4t + 3.5t^2, with
// roots (4 -+ sqrt(2))/7.
INSTANTIATE_TEST_SUITE_P(Table, BernsteinRoots,
                         ::testing::Values(RootCase{"vanishing", 0, 0, 0, -1, 0, 0, 0},
                                           RootCase{"double_root_at_one", 1, 0, 0, 1, 1, 0, 2},
                                           RootCase{"roots_at_both_ends", 0, 1, 0, 2, 0, 1, 1},
                                           RootCase{"no_root", 1, 1, 1, 0, 0, 0, 0},
                                           RootCase{"double_root_inside", 1, -1, 1, 1, 0.5, 0, 2},
                                           RootCase{"double_root_at_zero", 0, 0, 0.5, 1, 0, 0, 2},
                                           RootCase{"end_root_and_interior", 0, -1, 1, 2, 0, 2.0 / 3, 1},
                                           RootCase{"only_end_root", 0, 1, 2, 1, 0, 0, 1},
                                           RootCase{"interior_pair", 1, -1, 0.5, 2, (4 - std::sqrt(2.0)) / 7,
                                                    (4 + std::sqrt(2.0)) / 7, 1},
                                           RootCase{"not_a_number", std::numeric_limits<double>::quiet_NaN(), 1, 1, 0, 0,
                                                    0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuadraticRoots, SolvesThePowerFormCases)
{
    double r[2];
    int m[2];
    ASSERT_EQ(geo_quadratic_roots(1, 0, -4, r, m), 2);
    EXPECT_DOUBLE_EQ(r[0], -2);
    EXPECT_DOUBLE_EQ(r[1], 2);
    ASSERT_EQ(geo_quadratic_roots(1, -2, 1, r, m), 1);
    EXPECT_DOUBLE_EQ(r[0], 1);
    EXPECT_EQ(m[0], 2);
    // Coefficients this small count as zero, so the answer is -1, although scaled up the equation
    // would have no real root.
    EXPECT_EQ(geo_quadratic_roots(1e-12, 0, 1e-12, r, m), -1);
    EXPECT_EQ(geo_quadratic_roots(1, 0, 4, r, m), 0);
    // Without a square term the equation is solved as linear: 2x - 1 = 0.
    ASSERT_EQ(geo_quadratic_roots(0, 2, -1, r, m), 1);
    EXPECT_DOUBLE_EQ(r[0], 0.5);
    EXPECT_EQ(geo_quadratic_roots(std::numeric_limits<double>::infinity(), 1, 1, r, m), 0);
    double root;
    int mult;
    EXPECT_EQ(geo_linear_root(0, 1, &root, &mult), 0);
    EXPECT_EQ(geo_linear_root(0, 0, &root, &mult), -1);
    ASSERT_EQ(geo_linear_root(2, -1, &root, &mult), 1);
    EXPECT_EQ(root, 0.5);
}

TEST(QuadraticRoots, ANearlyLinearEquationKeepsBothRootsToRounding)
{
    // A tiny square term, as a nearly straight arc against a line gives: the formula with
    // -h + sqrt(h * h - a * c) cancels and loses the small root to 1e-7.
    const struct {
        double a, b, c;
    } cases[] = {{1e-9, 1, -0.5}, {1e-9, -1, 0.5}, {-3e-8, 2, 1.5}, {2e-11, -4, -1}};
    // The roots differ hugely in size: for the first case they are close to 0.5 and -1e9.
    for (const auto& c : cases) {
        double r[2];
        int m[2];
        ASSERT_EQ(geo_quadratic_roots(c.a, c.b, c.c, r, m), 2) << c.a << " " << c.b << " " << c.c;
        for (const double t : r) {
            const long double x = t;
            const long double residual = (c.a * x + c.b) * x + c.c;
            // The residual is measured against the sum of the magnitudes of its terms, so one
            // bound suits the small and the large root.
            const long double size = std::fabs(c.a) * x * x + std::fabs(c.b * x) + std::fabs(c.c);
            EXPECT_LE(std::fabs(residual / size), 1e-15L) << "root " << t << " of " << c.a << " " << c.b << " " << c.c;
        }
    }
}

// Direct Bernstein evaluation of one coordinate, for comparison.
double bernstein(const std::vector<double>& p, int d, int c, double t)
{
    // The array holds d coordinates per point, so eight numbers with d = 2 are four points and
    // degree 3.
    const int n = static_cast<int>(p.size()) / d - 1;
    double sum = 0.0, binom = 1.0;
    for (int i = 0; i <= n; ++i) {
        // This also works at both ends of the range, because std::pow gives 1 for a zero base with
        // a zero exponent.
        sum += binom * std::pow(1 - t, n - i) * std::pow(t, i) * p[i * d + c];
        // Steps from one binomial to the next, multiplying before dividing so that the division
        // comes out even: 1, 3, 3, 1 for degree 3.
        binom = binom * (n - i) / (i + 1);
    }
    return sum;
}

TEST(Bezier, EvaluationMatchesTheBernsteinSumAndItsDerivativesDifferences)
{
    // The fixed seed repeats the same control points on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-10, 10);
    for (int n = 1; n <= 6; ++n) {
        std::vector<double> p(static_cast<std::size_t>(n) * 2);
        for (double& v : p)
            v = coordinate(random);
        for (const double t : {0.0, 0.3, 0.5, 1.0}) {
            // Room for the value and three derivatives, two coordinates each.
            double out[2 * 4];
            ASSERT_TRUE(geo_bezier_eval(p.data(), n, 2, t, 3, out));
            for (int c = 0; c < 2; ++c) {
                EXPECT_NEAR(out[c], bernstein(p, 2, c, t), 1e-9);
                const double h = 1e-5;
                // At t = 0 and t = 1 this samples just outside the curve's range, which is
                // harmless as the sum is a polynomial defined everywhere.
                const double numeric = (bernstein(p, 2, c, t + h) - bernstein(p, 2, c, t - h)) / (2 * h);
                EXPECT_NEAR(out[2 + c], numeric, 1e-5) << "n " << n << " t " << t;
            }
            // Order n means degree n - 1, so up to three points the third derivative, at indices 6
            // and 7, must be exactly zero.
            if (n <= 3) {
                EXPECT_EQ(out[6], 0.0) << "a derivative of order n or more is zero";
                EXPECT_EQ(out[7], 0.0);
            }
        }
    }
}

TEST(Bezier, HalvesMeetTheCurveAtTheirEndsAndKeptPiecesMatchTheSubdivision)
{
    const double p[] = {0, 0, 1, 3, 4, 3, 6, -1};
    // Two halves of four points share the middle one, which leaves seven; the second half starts
    // at point 3, index 6.
    double halves[7 * 2];
    ASSERT_TRUE(geo_bezier_subdivide_half(p, 4, 2, halves));
    double whole[2], piece[2];
    for (const double t : {0.0, 0.5, 1.0}) {
        geo_bezier_eval(p, 4, 2, t, 0, whole);
        // The middle is read as the end of the first half, at its local parameter 1, while t = 1
        // is the end of the second half.
        const double* half = t < 0.5 || (t == 0.5) ? halves : halves + 6;
        geo_bezier_eval(half, 4, 2, t == 0.5 ? 1.0 : (t < 0.5 ? 0.0 : 1.0), 0, piece);
        EXPECT_NEAR(piece[0], whole[0], 1e-12);
        EXPECT_NEAR(piece[1], whole[1], 1e-12);
    }
    double split[7 * 2], left[8], right[8];
    geo_bezier_subdivide(p, 4, 2, 0.3, split);
    geo_bezier_keep_left(p, 4, 2, 0.3, left);
    geo_bezier_keep_right(p, 4, 2, 0.3, right);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(left[i], split[i], 1e-12);
        // The right piece begins with the shared split point, hence the offset of 6.
        EXPECT_NEAR(right[i], split[6 + i], 1e-12);
    }
    // The kept piece may replace its own input.
    double inPlace[8];
    std::copy(p, p + 8, inPlace);
    geo_bezier_keep_left(inPlace, 4, 2, 0.3, inPlace);
    EXPECT_NEAR(inPlace[6], split[6], 1e-12);
}

TEST(Bezier, RefusesOrdersAndDerivativeCountsOutsideItsBounds)
{
    double p[4] = {0, 0, 1, 1};
    double out[64];
    EXPECT_FALSE(geo_bezier_eval(p, 0, 2, 0.5, 0, out));
    EXPECT_FALSE(geo_bezier_eval(p, 2, 0, 0.5, 0, out));
    EXPECT_FALSE(geo_bezier_eval(p, 2, 2, 0.5, -1, out));
    // The array holds just two points, so an order that is too large must be refused before any
    // point is read.
    EXPECT_FALSE(geo_bezier_eval(p, GEO_MAX_BEZIER_ORDER + 1, 2, 0.5, 0, out));
    EXPECT_FALSE(geo_bezier_subdivide(p, -3, 2, 0.5, out));
    EXPECT_FALSE(geo_binomial_table(0, out));
}

TEST(Binomials, TableRowsArePascalsTriangle)
{
    double table[6 * 6];
    ASSERT_TRUE(geo_binomial_table(6, table));
    const double row5[] = {1, 5, 10, 10, 5, 1};
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(table[5 * 6 + j], row5[j]);
    // Rows are six wide whatever their length, so this is row 2, column 1: 2 over 1.
    EXPECT_EQ(table[2 * 6 + 1], 2);
}

TEST(Binomials, BernsteinProductEvaluatesToTheProductOfTheFactors)
{
    const double p[] = {1, -2, 3}, q[] = {0.5, 4};
    // Degrees 2 and 1 add to 3, which takes four coefficients. The outer ones are products of the
    // outer factors, 1 * 0.5 and 3 * 4.
    double product[4];
    ASSERT_TRUE(geo_bernstein_product(p, 3, q, 2, product));
    const std::vector<double> pv(p, p + 3), qv(q, q + 2), rv(product, product + 4);
    for (const double t : {0.0, 0.25, 0.7, 1.0})
        EXPECT_NEAR(bernstein(rv, 1, 0, t), bernstein(pv, 1, 0, t) * bernstein(qv, 1, 0, t), 1e-12);
}

TEST(Rational, DerivativesOfACircleQuarterHaveTheRadiusAndCurvature)
{
    // The quarter circle from (1, 0) to (0, 1) as a rational quadratic with middle weight
    // cos(45 degrees).
    const double w = std::sqrt(0.5);
    // Coordinates are stored multiplied by their weight, so (w, w, w) is the corner (1, 1) with
    // weight w.
    const double control[] = {1, 0, 1, w, w, w, 0, 1, 1};
    for (const double t : {0.0, 0.4, 1.0}) {
        // h takes three homogeneous triples, for the value and two derivatives; c takes the
        // matching Cartesian pairs.
        double h[9], c[6];
        ASSERT_TRUE(geo_bezier_eval(control, 3, 3, t, 2, h));
        ASSERT_TRUE(geo_rational_derivs(h, 2, c));
        EXPECT_NEAR(std::hypot(c[0], c[1]), 1.0, 1e-12);
        EXPECT_NEAR(c[0] * c[2] + c[1] * c[3], 0.0, 1e-12) << "tangent is perpendicular to the radius";
        double k;
        ASSERT_TRUE(geo_rational_curvature(h, &k));
        EXPECT_NEAR(k, 1.0, 1e-12);
    }
    // The first triple has weight 0, and the conversion has to divide by that weight.
    const double zeroWeight[] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    double c[6];
    EXPECT_FALSE(geo_rational_derivs(zeroWeight, 2, c));
}

TEST(Rational, OffsetOfAStraightPieceLiesToTheRightOfTravel)
{
    // The middle triple (2, 0, 2) is the point (1, 0). Travel is along +x, so a positive offset
    // moves towards negative y.
    const double straight[] = {0, 0, 1, 2, 0, 2, 4, 0, 1}; // along +x, weights 1 2 1
    geo_point p;
    ASSERT_TRUE(geo_rbezier_point_offset(straight, 3, 0.5, 0.3, &p));
    EXPECT_NEAR(p.y, -0.5, 1e-12);
    double d[4];
    ASSERT_TRUE(geo_rbezier_eval_offset(straight, 3, 0.5, 0.3, 1, d));
    EXPECT_NEAR(d[3], 0.0, 1e-12) << "the offset runs parallel";
    geo_point start, dir;
    ASSERT_TRUE(geo_rbezier_start_with_dir(straight, 3, 1.0, &start, &dir));
    EXPECT_NEAR(start.x, 0, 1e-15);
    EXPECT_NEAR(start.y, -1, 1e-15);
    // A negative offset moves to the left of travel, here up from the end at (4, 0).
    ASSERT_TRUE(geo_rbezier_end_point(straight, 3, -1.0, &start));
    EXPECT_NEAR(start.x, 4, 1e-15);
    EXPECT_NEAR(start.y, 1, 1e-15);
    // Two equal points give no direction. An offset of zero still succeeds because it does not
    // need one.
    const double collapsed[] = {1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(geo_rbezier_start_dir(collapsed, 2, &dir));
    EXPECT_TRUE(geo_rbezier_start_point(collapsed, 2, 0.0, &start));
    EXPECT_FALSE(geo_rbezier_start_point(collapsed, 2, 1.0, &start)) << "moving needs a direction";
}

TEST(Rational, UnitWeightCubicMatchesTheGeneralEvaluation)
{
    // With weights of 1 and an offset of zero, the offset evaluation must agree with the
    // homogeneous route followed by the conversion.
    const double cubic[] = {0, 0, 1, 1, 2, 1, 3, 2, 1, 4, 0, 1};
    double fast[6], general[6];
    ASSERT_TRUE(geo_rbezier_eval_offset(cubic, 4, 0.0, 0.37, 2, fast));
    double h[9];
    geo_bezier_eval(cubic, 4, 3, 0.37, 2, h);
    geo_rational_derivs(h, 2, general);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(fast[i], general[i], 1e-12);
}

TEST(Rational, OffsetDerivativesMatchDifferencesOfOffsetPoints)
{
    // The middle weight of 0.8 makes the curve truly rational, so the derivative of the weight
    // takes part in the result.
    const double control[] = {0, 0, 1, 1.2, 1.8, 0.8, 3, 0.5, 1};
    const double d = 0.3, t = 0.45, h = 1e-6;
    double out[4];
    ASSERT_TRUE(geo_rbezier_eval_offset(control, 3, d, t, 1, out));
    geo_point a, b;
    geo_rbezier_point_offset(control, 3, d, t - h, &a);
    geo_rbezier_point_offset(control, 3, d, t + h, &b);
    EXPECT_NEAR(out[2], (b.x - a.x) / (2 * h), 1e-6);
    EXPECT_NEAR(out[3], (b.y - a.y) / (2 * h), 1e-6);
}

} // namespace
