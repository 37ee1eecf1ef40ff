/*
 * Checks the kernel's root finding and Newton steps against answers known in advance. Polynomials
 * on 0..1 are mostly built from chosen roots as Bernstein coefficients, handed to the solver, and
 * the records it puts in a list are copied out for comparison. The last tests call the curve-pair
 * and rational-extremum Newton steps directly, with homogeneous control points.
 */
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Roots.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Bernstein coefficients of prod (t - r_i) times a scale, by multiplying linear factors.
std::vector<double> fromRoots(const std::vector<double>& roots, double scale = 1)
{
    std::vector<double> c = {scale};
    for (const double r : roots) {
        // On 0..1 the factor t - r has its end values as Bernstein coefficients: for r = 0.35 they
        // are -0.35 at t = 0 and 0.65 at t = 1.
        const double factor[2] = {-r, 1 - r};
        // Multiplying by a linear factor raises the degree by one, so n coefficients become n + 1.
        std::vector<double> out(c.size() + 1);
        geo_bernstein_product(c.data(), static_cast<int>(c.size()), factor, 2, out.data());
        c = out;
    }
    return c;
}

struct Found {
    double t, end;
    int multiplicity;
};

// Copies each record by value before the list and its data are freed, so the result outlives both.
// The solver's own return value goes to count when the caller asks for it.
std::vector<Found> rootsOf(const std::vector<double>& c, int* count = nullptr)
{
    geo_list* list = geo_list_new();
    const int n = geo_bernstein_roots(c.data(), static_cast<int>(c.size()), list);
    if (count)
        *count = n;
    std::vector<Found> out;
    for (geo_list_node* node = geo_list_first(list); node; node = geo_node_next(node)) {
        const auto* r = static_cast<const geo_root*>(geo_node_data(node));
        out.push_back({r->t, r->end, r->multiplicity});
    }
    geo_list_delete_with(list, geo_free_data);
    return out;
}

TEST(BernsteinRoots, SimpleRootsOfAQuinticAreAllFoundInOrder)
{
    const std::vector<double> expected = {0.1, 0.35, 0.6, 0.9};
    // The fifth root, 1.7, lies outside 0..1 and must not be reported, which leaves four.
    const auto found = rootsOf(fromRoots({0.1, 0.35, 0.6, 0.9, 1.7}));
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].t, expected[i], 1e-10);
        EXPECT_EQ(found[i].multiplicity, 1);
    }
}

TEST(BernsteinRoots, AVanishingPolynomialIsOneStretch)
{
    int count = 0;
    const auto found = rootsOf({1e-13, -1e-13, 0, 1e-12}, &count);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].t, 0);
    EXPECT_EQ(found[0].end, 1);
    // A negative multiplicity marks a stretch where the polynomial vanishes, so t and end differ
    // here.
    EXPECT_LT(found[0].multiplicity, 0);
}

TEST(BernsteinRoots, ATouchingRootWithoutSignChangeIsNotReported)
{
    // (t - 0.5)^2 (t - 2) lowered a little touches zero from below near 0.5: its coefficients
    // never change sign.
    auto lifted = fromRoots({0.5, 0.5, 2});
    // The Bernstein functions sum to 1, so taking 0.01 from each coefficient lowers the whole
    // polynomial by 0.01. Its largest value on 0..1 goes from 0 at t = 0.5 to -0.01, which leaves
    // no root.
    for (double& c : lifted)
        c -= 0.01;
    EXPECT_TRUE(rootsOf(lifted).empty());
}

TEST(BernsteinRoots, RootsAtTheEndsCarryTheNumberOfVanishingCoefficients)
{
    const auto found = rootsOf(fromRoots({0, 0, 0.5, 1}));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].t, 0);
    EXPECT_EQ(found[0].multiplicity, 2);
    EXPECT_NEAR(found[1].t, 0.5, 1e-12);
    EXPECT_EQ(found[2].t, 1);
    EXPECT_EQ(found[2].multiplicity, 1);
}

TEST(BernsteinRoots, TwoRootsCloserThanTheToleranceAreReportedOnce)
{
    ToleranceScope scope(1e-6);
    // The pair at 0.3 is 1e-8 apart, under the tolerance of 1e-6, and counts once; 0.8 is the
    // second root and 2 is out of range.
    EXPECT_EQ(rootsOf(fromRoots({0.3, 0.3 + 1e-8, 0.8, 2})).size(), 2u);
}

TEST(BernsteinRoots, AStretchWithTheSameSignOnBothSidesIsTouching)
{
    // A stretch between two roots of a polynomial that is positive on both sides of it.
    geo_list* list = geo_list_new();
    geo_roots_add(0.2, 1, list);
    geo_roots_add_stretch(0.4, 0.6, list);
    geo_roots_add(0.9, 1, list);
    const std::vector<double> c = {1, 1, 1, 1};
    // The check rewrites the multiplicity of the stretch's record in place, so the same node is
    // read again afterwards.
    geo_roots_check_stretch(4, geo_list_second(list), c.data());
    EXPECT_EQ(static_cast<geo_root*>(geo_node_data(geo_list_second(list)))->multiplicity, GEO_ROOT_TOUCHING_STRETCH);
    geo_list_delete_with(list, geo_free_data);
}

TEST(BernsteinRoots, CoefficientsThatAreNotNumbersGiveNoRoots)
{
    const double nan = std::nan("");
    EXPECT_TRUE(rootsOf({1, nan, -1, 2, nan}).empty());
    EXPECT_TRUE(rootsOf({nan, nan, nan, nan}).empty());
    double x = 0;
    const std::vector<double> c = {1, -1, 1, -1};
    EXPECT_EQ(geo_bernstein_newton(c.data(), 4, 0, 1, nan, &x), 0);
}

TEST(BernsteinNewton, ANarrowPieceWithSeveralChangesUsesTheMultipleRootStep)
{
    // A triple root: the isolation lands on it, and the multiple-root step gives its multiplicity.
    const auto found = rootsOf(fromRoots({0.4, 0.4, 0.4, 3}));
    ASSERT_FALSE(found.empty());
    // A triple root is poorly conditioned: an error e in the coefficients moves it by about the
    // cube root of e, so 1e-16 becomes some 5e-6. Hence the wide bound.
    EXPECT_NEAR(found[0].t, 0.4, 1e-4);
    double x = 0;
    const auto c = fromRoots({0.4, 0.4, 0.4, 3});
    const int m = geo_bernstein_multiroot(c.data(), static_cast<int>(c.size()), 0.3999, 0.4001, 0.40005, &x);
    EXPECT_EQ(m, 3);
}

TEST(PairNewton, ParallelTangentsFailInsteadOfDividing)
{
    // Two parallel straight pieces.
    const double p[6] = {0, 0, 1, 1, 0, 1}, q[6] = {0, 1, 1, 1, 1, 1};
    double u = 0.5, v = 0.5;
    EXPECT_FALSE(geo_bezier_pair_newton(p, 2, 0, q, 2, 0, &u, &v, 1e-12, 1e-12));
    // r is the upright x = 0.5 from y = -1 to 1, which meets p halfway along both pieces.
    const double r[6] = {0.5, -1, 1, 0.5, 1, 1};
    u = 0.3;
    v = 0.7;
    ASSERT_TRUE(geo_bezier_pair_newton(p, 2, 0, r, 2, 0, &u, &v, 1e-12, 1e-12));
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(v, 0.5, 1e-12);
}

TEST(RationalExtremum, FindsTheTopOfAParabola)
{
    const double pairs[6] = {0, 1, 2, 1, 0, 1}; // y = 4 t (1 - t), top 1 at 0.5
    double u = 0.3, value = 0;
    ASSERT_TRUE(geo_rational_extremum_newton(pairs, 3, &u, &value));
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(value, 1, 1e-12);
}

} // namespace
