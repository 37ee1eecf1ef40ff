/*
 * Exercises queries on parameter spans of lines and arcs: rightmost point, ray crossings, area
 * terms, shortness, moving an end, joining neighbours and intersecting lines. An arc is stored as
 * two end points and a bulge, the tangent of a quarter of its sweep, positive when
 * counter-clockwise; parameters 0..1 run along it and 1..2 along the rest of its circle. Expected
 * values come from simple geometry, from Simpson's rule, or from a Gauss rule in extended
 * precision defined here. The refit and join calls change their records in place, so those tests
 * note the far ends before calling.
 */
#include "geometry/kernel/SpanQueries.h"
#include "geometry/kernel/LineArcIntersection.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/GeometryExpect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace {

geo_point arcAt(const geo_arc& a, double t)
{
    geo_point p;
    geo_arc_point_tangent(&a, t, &p, nullptr);
    return p;
}

// The raw derivative's length depends on the parametrisation, so it is scaled to unit length
// before directions are compared.
geo_point arcDirection(const geo_arc& a, double t)
{
    geo_point d;
    geo_arc_point_tangent(&a, t, nullptr, &d);
    geo_vec_normalize(&d, &d);
    return d;
}

geo_point lineAt(const geo_line& l, double t)
{
    geo_point p;
    geo_line_point_tangent(&l, t, &p, nullptr);
    return p;
}

TEST(Rightmost, LineSpanReplacesOnlyASmallerMaximum)
{
    const geo_line l = {0, 0, 4, 0};
    // maxX is both input and output: the caller's best so far, replaced together with t only when
    // the span reaches further right. This lets a caller carry one maximum over many spans.
    double maxX = 2, t = -1;
    ASSERT_TRUE(geo_line_rightmost(&l, 0.25, 1, &maxX, &t));
    EXPECT_EQ(maxX, 4);
    EXPECT_EQ(t, 1);
    maxX = 5;
    EXPECT_FALSE(geo_line_rightmost(&l, 0.25, 1, &maxX, &t));
    EXPECT_EQ(maxX, 5);
}

TEST(Rightmost, APointArcIsItsCentreAndACircleItsRightmostPoint)
{
    // The ends (8, 0) and (6, 0) would give a half circle about (7, 0). Once flagged as a point
    // the arc counts as that centre, and the parameter returned is the start of the span, 0.3.
    geo_arc point = arc(8, 0, 1, 6, 0);
    point.degenerate = 1;
    double maxX = 5, t = -1;
    ASSERT_TRUE(geo_arc_rightmost(&point, 0.3, 0.8, &maxX, &t));
    EXPECT_EQ(maxX, 7);
    EXPECT_EQ(t, 0.3);
    // The full circle of radius 1 starting at (0, 1).
    const geo_arc circle = arc(0, 1, 1, 0, -1);
    maxX = -10;
    ASSERT_TRUE(geo_arc_rightmost(&circle, 0, 2, &maxX, &t));
    EXPECT_NEAR(maxX, 1, 1e-15);
    EXPECT_POINT_NEAR(arcAt(circle, t), (geo_point{1, 0}), 1e-12);
    // The upper half circle starts at its own rightmost point, so the answer is the end value
    // itself and can be compared exactly.
    const geo_arc half = arc(1, 0, 1, -1, 0);
    maxX = -10;
    ASSERT_TRUE(geo_bulge_rightmost(&half, 0, 1, &maxX, &t));
    EXPECT_EQ(maxX, 1);
    EXPECT_EQ(t, 0);
}

// One ray query: the ray leaves q towards positive x. The flag asks for a point lying on the span
// to be reported as such; expected is either a number of crossings or one of the GEO_RAY codes.
struct RayCase {
    const char* name;
    geo_line line;
    geo_point q;
    bool flag;
    int expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes.
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class LineRays : public ::testing::TestWithParam<RayCase> {};

TEST_P(LineRays, CountOrReportAmbiguity)
{
    const RayCase& c = GetParam();
    EXPECT_EQ(geo_line_ray_crossings(&c.line, 0, 1, &c.q, c.flag), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LineRays,
                         ::testing::Values(RayCase{"crossing", {1, -1, 1, 1}, {0, 0}, false, 1},
                                           RayCase{"crossing_at_an_end", {1, 0, 1, 1}, {0, 0}, false, GEO_RAY_AMBIGUOUS},
                                           RayCase{"point_on_span_flagged", {1, 0, 1, 1}, {1, 0.5}, true, GEO_RAY_ON_SPAN},
                                           RayCase{"point_on_span_unflagged", {1, 0, 1, 1}, {1, 0.5}, false, 0},
                                           RayCase{"horizontal_ahead", {1, 0, 3, 0}, {0, 0}, false, GEO_RAY_AMBIGUOUS},
                                           RayCase{"horizontal_behind", {1, 0, 3, 0}, {5, 0}, false, 0},
                                           RayCase{"behind", {-1, -1, -1, 1}, {0, 0}, false, 0},
                                           RayCase{"above", {1, 1, 2, 2}, {0, 0}, false, 0},
                                           RayCase{"query_at_an_end", {1, -1, 1, 1}, {1, 1}, true, GEO_RAY_ON_SPAN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rays, ArcRecordAboveTheRayOrCrossedAtAnEnd)
{
    // A positive bulge from (0, 1) to (2, 1) sags below its chord by bulge times half the chord,
    // 0.5 * 1, so the lowest point is at y = 0.5, still above the ray.
    const geo_arc above = arc(0, 1, 0.5, 2, 1);
    const geo_point origin = {0, 0};
    EXPECT_EQ(geo_bulge_ray_crossings(&above, 0, 1, &origin, false), 0);
    const geo_arc half = arc(1, 0, 1, -1, 0); // upper half circle
    // From here the ray along y = 0 passes through both ends of the half circle. Whether an end
    // counts depends on the neighbouring edge, so the answer is a code and not a count.
    const geo_point left = {-5, 0};
    EXPECT_EQ(geo_bulge_ray_crossings(&half, 0, 1, &left, false), GEO_RAY_AMBIGUOUS);
    const geo_point inside = {0, 0.5};
    EXPECT_EQ(geo_bulge_ray_crossings(&half, 0, 1, &inside, false), 1);
    // At y = 0.5 the unit circle has x = sqrt(0.75). Points up to 9e-11 off it still count as
    // lying on the arc; without the flag the same points give no crossing, even the one slightly
    // inside, whose crossing is just ahead of it.
    const double x = std::sqrt(0.75);
    for (const double dx : {-0.9e-11, 0.0, 5e-11, 9e-11}) {
        const geo_point onIt = {x + dx, 0.5};
        EXPECT_EQ(geo_bulge_ray_crossings(&half, 0, 1, &onIt, true), GEO_RAY_ON_SPAN) << dx;
        EXPECT_EQ(geo_bulge_ray_crossings(&half, 0, 1, &onIt, false), 0) << dx;
    }
}

TEST(Rays, ACircleIsCrossedOnceFromInsideAndEvenlyFromOutside)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> coordinate(-3, 3), angle(0, GEO_TWO_PI);
    // The chord runs through the origin and the bulge is 1, so it is a diameter; the span 0..2
    // covers the entire circle.
    const geo_arc circle = arc(2, 0.3, 1, -2, -0.3); // radius about 2.02 about the origin
    const double r = std::hypot(2, 0.3);
    for (int i = 0; i < 500; ++i) {
        const geo_point q = {coordinate(random), coordinate(random)};
        const double a = angle(random);
        const int n = geo_arc_ray_crossings_dir(&circle, 0, 2, &q, std::cos(a), std::sin(a), false);
        if (n < 0)
            continue; // ambiguous rays are cast again by the caller
        // Parity decides inside or outside: a ray from inside leaves once, one from outside enters
        // as often as it leaves. The margin of 1e-9 keeps points at the rim out of the inside
        // case.
        if (std::hypot(q.x, q.y) < r - 1e-9)
            EXPECT_EQ(n, 1) << i;
        else
            EXPECT_EQ(n % 2, 0) << i;
    }
}

TEST(AreaTerms, UnitSquareSumsToItsSignedArea)
{
    const geo_line sides[] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}};
    // For a closed outline the reference point cancels out of the sum, so any choice gives the
    // same area. Single terms do depend on it, and one sum must use the same reference throughout.
    for (const geo_point r : {geo_point{0, 0}, geo_point{3, -7}}) {
        double ccw = 0, cw = 0;
        for (const geo_line& s : sides) {
            ccw += geo_line_area_term(&s, 0, 1, &r);
            // Running each side backwards turns the outline clockwise and flips the sign of the
            // area.
            const geo_line back = {s.x1, s.y1, s.x0, s.y0};
            cw += geo_line_area_term(&back, 0, 1, &r);
        }
        EXPECT_NEAR(ccw, 1, 1e-14);
        EXPECT_NEAR(cw, -1, 1e-14);
    }
}

TEST(AreaTerms, AFullCircleSplitIntoArcAndComplementEnclosesPiRSquared)
{
    const double r = 2.5;
    const geo_arc circle = arc(1 + r, 2, 1, 1 - r, 2);
    const geo_point centre = {1, 2};
    EXPECT_NEAR(geo_arc_area_term(&circle, 0, 2, &centre), GEO_PI * r * r, 1e-12);
    // The circle is closed, so leaving out the reference gives the same pi * 6.25, about 19.635.
    EXPECT_NEAR(geo_arc_area_term(&circle, 0, 2, nullptr), GEO_PI * r * r, 1e-12);
    // With bulge 0 the record is its own chord, so the arc formula has to agree with the line
    // formula on a partial span too.
    const geo_arc straight = arc(1, 2, 0, 4, -1);
    const geo_line line = {1, 2, 4, -1};
    EXPECT_NEAR(geo_bulge_area_term(&straight, 0.2, 0.9, &centre), geo_line_area_term(&line, 0.2, 0.9, &centre), 1e-14);
}

TEST(AreaTerms, MatchNumericIntegrationOverRandomArcSpans)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<double> coordinate(-5, 5), bulge(-2.5, 2.5), param(0, 2);
    for (int i = 0; i < 100; ++i) {
        const geo_arc a = arc(coordinate(random), coordinate(random), bulge(random), coordinate(random), coordinate(random));
        double from = param(random), to = param(random);
        // The spans are kept in increasing order; with parameters up to 2 they may lie on the
        // record, on the complement, or across the joint between them.
        if (from > to)
            std::swap(from, to);
        const geo_point ref = {coordinate(random), coordinate(random)};
        // Simpson's rule on (x - R.x) dy - (y - R.y) dx over the span.
        const int steps = 2000;
        double sum = 0;
        for (int k = 0; k <= steps; ++k) {
            const double t = from + (to - from) * k / steps;
            geo_point p, d;
            geo_arc_point_tangent(&a, t, &p, &d);
            // Needs d to be the true derivative by t, not a unit tangent, because the sum is taken
            // over t.
            const double f = ((p.x - ref.x) * d.y - (p.y - ref.y) * d.x) / 2;
            // Simpson's weights run 1, 4, 2, 4, ..., 4, 1, which needs an even number of steps.
            sum += f * (k == 0 || k == steps ? 1 : (k % 2 ? 4 : 2));
        }
        const double numeric = sum * (to - from) / steps / 3;
        EXPECT_NEAR(geo_arc_area_term(&a, from, to, &ref), numeric, 1e-6 * (1 + std::fabs(numeric))) << i;
    }
}

// The n-point Gauss-Legendre rule in extended precision: with 64 points exact to about 1e-19
// on the area integrands of arc records, whose poles keep clear of 0..1 for bulges up to 2.5.
class ExtendedGaussRule {
public:
    // Finds each node as a root of the Legendre polynomial of degree n by Newton's method. The
    // cosine guess is close enough to its own root for the iterations to settle on n different
    // nodes.
    explicit ExtendedGaussRule(int n)
    {
        const long double pi = 3.14159265358979323846264338327950288L;
        for (int i = 0; i < n; ++i) {
            long double x = std::cos(pi * (i + 0.75L) / (n + 0.5L)), slope = 1;
            for (int step = 0; step < 50; ++step) {
                long double before = 1, value = x;
                // The three-term recurrence builds the polynomial upwards from degrees 0 and 1.
                // After the loop value holds degree n and before holds degree n - 1, and the slope
                // below needs both.
                for (int k = 2; k <= n; ++k) {
                    const long double next = ((2 * k - 1) * x * value - (k - 1) * before) / k;
                    before = value;
                    value = next;
                }
                slope = n * (x * value - before) / (x * x - 1);
                const long double dx = value / slope;
                x -= dx;
                // The bound may be finer than long double can resolve, so the limit of 50 steps is
                // what surely ends the loop.
                if (std::fabs(dx) < 1e-20L)
                    break;
            }
            nodes_.push_back(x);
            // Uses the slope from the last pass, taken just before the final correction to x; by
            // then that correction is at rounding level.
            weights_.push_back(2 / ((1 - x * x) * slope * slope));
        }
    }

    // Maps the nodes from -1..1 onto a..b and scales the sum by half the length. The span may be
    // given backwards, which flips the sign.
    template <class F> long double integrate(F f, long double a, long double b) const
    {
        long double sum = 0;
        for (size_t i = 0; i < nodes_.size(); ++i)
            sum += weights_[i] * f((a + b) / 2 + (b - a) / 2 * nodes_[i]);
        return sum * (b - a) / 2;
    }

private:
    // Parallel arrays: weights_[i] belongs to nodes_[i].
    std::vector<long double> nodes_, weights_;
};

// Built once, on first use, and shared by the tests, since finding 64 nodes by iteration for each
// integral would be wasteful.
const ExtendedGaussRule& extendedRule()
{
    static const ExtendedGaussRule rule(64);
    return rule;
}

// The record's weights at u in extended precision: alpha, beta, the normal's weight g = s u (1 - u),
// their derivatives, and W = 1 - 2 (1 - w) u (1 - u) written without cancelling for small bulges.
struct ExtendedWeights {
    // alpha and beta add up to W, so dividing the weighted sum of the end points and the normal by
    // W gives a point on the arc.
    long double alpha, beta, g, dAlpha, dBeta, dG, W;
};

ExtendedWeights extendedWeights(long double bulge, long double u)
{
    const long double bb = bulge * bulge, s = 2 * bulge / (1 + bb), w = (1 - bb) / (1 + bb);
    // For a bulge of 1e-12 the square is 1e-24, and w rounds to exactly 1. Computing 1 - w from it
    // would give 0, so the difference has its own formula.
    const long double oneLessW = 2 * bb / (1 + bb), v = 1 - u;
    return {v * (v + w * u), u * (u + w * v),   s * u * v,
            -2 * v + w * (v - u), 2 * u + w * (v - u), s * (v - u), 1 - 2 * oneLessW * u * v};
}

// The area term about r, the integral of (P - r) x P' / 2, with (P - r) W = N = alpha p0 +
// beta p1 + g R(c), so that the integrand is N x N' / (2 W^2).
long double extendedAreaTerm(const geo_arc& a, double from, double to, const geo_point& r)
{
    // The coordinates are widened before anything is subtracted, so the differences are formed in
    // extended precision and not in double.
    const long double x0 = a.x0, y0 = a.y0, x1 = a.x1, y1 = a.y1;
    const long double p0x = x0 - r.x, p0y = y0 - r.y, p1x = x1 - r.x, p1y = y1 - r.y, cx = x1 - x0, cy = y1 - y0;
    return extendedRule().integrate(
        [&](long double u) {
            const ExtendedWeights k = extendedWeights(a.bulge, u);
            // R(c) is the chord turned a quarter clockwise, (cy, -cx), which points to the side a
            // positive bulge swells towards.
            const long double nx = k.alpha * p0x + k.beta * p1x + k.g * cy, ny = k.alpha * p0y + k.beta * p1y - k.g * cx;
            const long double dx = k.dAlpha * p0x + k.dBeta * p1x + k.dG * cy;
            const long double dy = k.dAlpha * p0y + k.dBeta * p1y - k.dG * cx;
            // The derivative of W drops out: its part of P' is parallel to N, and the cross
            // product of parallel vectors is zero. So N and N' suffice.
            return (nx * dy - ny * dx) / (2 * k.W * k.W);
        },
        from, to);
}

// The area between the arc from the record's start to its point at `to` and their chord: about
// the start the integrand above reduces to s u^2 |c|^2 / (2 W^2), which nothing cancels in.
long double extendedSegmentArea(const geo_arc& a, double to)
{
    const long double x0 = a.x0, y0 = a.y0, x1 = a.x1, y1 = a.y1, B = a.bulge;
    // s carries the sign of the bulge, so a clockwise arc gives a negative area.
    const long double cx = x1 - x0, cy = y1 - y0, s = 2 * B / (1 + B * B);
    return s * (cx * cx + cy * cy) / 2
        * extendedRule().integrate(
            [&](long double u) {
                const long double W = extendedWeights(a.bulge, u).W;
                return u * u / (W * W);
            },
            0, to);
}

// Bulges from nearly straight to beyond a half circle, with the two either side of the whole
// record's turn of 2 (bulge tan 1/2), where a span's segment area changes form.
const double kAreaTestBulges[] = {1e-12, 3e-11, 1e-9, 1e-8, 1e-6, 1e-4, 3e-3, 0.05, 0.2, 0.4,
                                  0.54630248984, 0.54630248985, 0.75, 1, 2.5};

// A record over a chord of 6 at a slant.
geo_arc slantedArc(double bulge) { return arc(1.25, -0.5, bulge, 1.25 + 6 * 0.8, -0.5 + 6 * 0.6); }

TEST(AreaTerms, TheSegmentOfAnArcIsExactToRoundingHoweverNearlyStraight)
{
    const double ends[] = {1, 0.9, 0.5, 0.25, 1e-3};
    for (const double magnitude : kAreaTestBulges)
        for (const double bulge : {magnitude, -magnitude})
            for (const double to : ends) {
                // About the start the term is the segment's area alone.
                const geo_arc a = slantedArc(bulge);
                const geo_point start = {a.x0, a.y0};
                const long double expected = extendedSegmentArea(a, to);
                const double got = geo_bulge_area_term(&a, 0, to, &start);
                // The bound is relative to the area itself. With a bulge of 1e-12 the whole
                // segment is only about 1.2e-11, so an ordinary absolute bound would accept even a
                // result of zero.
                EXPECT_LE(std::fabs(got - expected), 5 * DBL_EPSILON * std::fabs(expected))
                    << "bulge " << bulge << " to " << to << ": " << got << " against " << (double)expected;
            }
}

TEST(AreaTerms, ArcSpansOfEveryBulgeAgreeWithExtendedPrecisionAboutAnyReference)
{
    struct Span {
        double from, to;
    };
    // Covers the whole record, spans that start or stop inside it, and one just 1e-7 long, where
    // the two end points nearly coincide.
    const Span spans[] = {{0, 1}, {0.2, 0.9}, {0.5, 1}, {0.3, 0.7}, {0.4, 0.4000001}};
    const geo_point references[] = {{0, 0}, {3.5, 1.25}, {-40, 25}};
    for (const double magnitude : kAreaTestBulges)
        for (const double bulge : {magnitude, -magnitude})
            for (const Span& span : spans)
                for (const geo_point& r : references) {
                    const geo_arc a = slantedArc(bulge);
                    const long double expected = extendedAreaTerm(a, span.from, span.to, r);
                    const double got = geo_bulge_area_term(&a, span.from, span.to, &r);
                    // Rounding the span's end points alone moves the term by about eps x size x far.
                    const double far = std::fmax(std::hypot(a.x0 - r.x, a.y0 - r.y), std::hypot(a.x1 - r.x, a.y1 - r.y));
                    const double size = std::fmax(std::fmax(std::fabs(a.x0), std::fabs(a.y0)),
                                                  std::fmax(std::fabs(a.x1), std::fabs(a.y1)));
                    // An absolute bound, unlike the one for segments, since the term about a
                    // distant reference can be far larger or smaller than the rounding it suffers.
                    // About (-40, 25) far is some 51 and size 6.05, which allows roughly 2.7e-13.
                    EXPECT_LE(std::fabs(got - expected), 4 * DBL_EPSILON * size * far)
                        << "bulge " << bulge << " over " << span.from << ".." << span.to << " about (" << r.x << ", "
                        << r.y << "): " << got << " against " << (double)expected;
                }
}

TEST(AreaTerms, ThePrimitiveOfAMarkedlyCurvedArcChangesByTheTermOfTheSpan)
{
    // The closed-form primitive cancels as the bulge shrinks; from a twentieth on it holds.
    const geo_point r = {3.5, 1.25};
    for (const double bulge : {0.05, -0.2, 0.54, -1.0, 2.5})
        for (const double to : {0.3, 0.75, 1.0}) {
            const geo_arc a = slantedArc(bulge);
            // A primitive is fixed only up to a constant, so single values mean nothing and only
            // the difference between two parameters about the same reference is compared.
            const double change = geo_bulge_area_primitive(&a, to, &r) - geo_bulge_area_primitive(&a, 0.2, &r);
            EXPECT_NEAR(change, (double)extendedAreaTerm(a, 0.2, to, r), 1e-12) << "bulge " << bulge << " to " << to;
        }
}

TEST(ShortSpans, AClockwiseSubArcWithinTheLimitIsShortACounterClockwiseOneMustBeFlat)
{
    // Both are half circles on a chord of 0.05, well within the limit of 0.1; only the turning
    // direction separates them.
    geo_arc cw = arc(0, 0, -1, 0.05, 0), ccw = arc(0, 0, 1, 0.05, 0);
    EXPECT_TRUE(geo_arc_span_is_short(&cw, 0, 1, 0.1));
    EXPECT_FALSE(geo_arc_span_is_short(&ccw, 0, 1, 0.1));
    geo_arc flat = arc(0, 0, 1e-11, 0.05, 0);
    EXPECT_TRUE(geo_arc_span_is_short(&flat, 0, 1, 0.1));
    geo_arc nearlyFlat = arc(0, 0, 3e-10, 0.05, 0);
    EXPECT_FALSE(geo_arc_span_is_short(&nearlyFlat, 0, 1, 0.1));
    // The query may write to its argument: this arc is not reported as short, yet its bulge is set
    // to 0. Callers must expect the record to have changed after either answer.
    EXPECT_EQ(nearlyFlat.bulge, 0) << "so flat that it became its chord";
    const geo_line l = {0, 0, 1, 0};
    EXPECT_TRUE(geo_line_span_is_short(&l, 0.5, 0.55, 0.1));
    EXPECT_FALSE(geo_line_span_is_short(&l, 0, 0.5, 0.1));
    const geo_arc h = arc(1, 0, 1, -1, 0);
    EXPECT_NEAR(geo_arc_span_extent(&h, 0, 1), 2, 1e-15);
    // The extent follows the points of the span, not its length: half of the half circle reaches
    // from (1, 0) to (0, 1), which are sqrt(2) apart, while the whole one spans its diameter of 2.
    EXPECT_NEAR(geo_arc_span_extent(&h, 0, 0.5), std::sqrt(2.0), 1e-15);
}

TEST(Refits, MoveOneEndAndKeepTheOther)
{
    geo_line l = {0, 0, 4, 0};
    const geo_point p = {1, 1};
    // Moves the point at parameter 0.25 and holds the one at 0.75, so the record's ends lie
    // outside both. Here it becomes the line from (0, 1.5) to (4, -0.5).
    geo_line_set_start(&l, &p, 0.25, 0.75);
    EXPECT_POINT_NEAR(lineAt(l, 0.25), p, 1e-15);
    EXPECT_POINT_NEAR(lineAt(l, 0.75), (geo_point{3, 0}), 1e-15);
    geo_arc a = arc(1, 0, std::tan(GEO_PI / 8), 0, 1);
    const double bulge = a.bulge;
    // The point to keep is evaluated before the refit, which overwrites the record it is read
    // from.
    const geo_point keep = arcAt(a, 0.8), moved = {1.2, 0.1};
    geo_arc_set_start(&a, &moved, 0.2, 0.8);
    EXPECT_POINT_NEAR(arcAt(a, 0.2), moved, 1e-12);
    EXPECT_POINT_NEAR(arcAt(a, 0.8), keep, 1e-12);
    // The sweep is unchanged: the arc is only turned, scaled and shifted to fit the new point, so
    // the bulge must stay exactly equal.
    EXPECT_EQ(a.bulge, bulge);
    // On the complement the record's own ends are refitted.
    geo_arc c = arc(1, 0, 1, -1, 0);
    const geo_point keepEnd = arcAt(c, 1.25), newEnd = {0.1, -1.1};
    // Parameters 1.25 and 1.75 are both on the lower half, outside the stored arc, so the record
    // has to be solved for from two points of its complement.
    geo_arc_set_end(&c, &newEnd, 1.25, 1.75);
    EXPECT_POINT_NEAR(arcAt(c, 1.75), newEnd, 1e-12);
    EXPECT_POINT_NEAR(arcAt(c, 1.25), keepEnd, 1e-12);
}

TEST(Joins, TwoLinesMeetWhereTheirCarriersCross)
{
    geo_line a = {0, 0, 1, 0}, b = {2, 1, 2, 2};
    ASSERT_TRUE(geo_line_line_join(&a, 0, 1, &b, 0, 1));
    // The first line is lengthened from x = 1 to x = 2 and the second is extended downwards from y
    // = 1 to y = 0, each along its own carrier.
    EXPECT_POINT_NEAR(lineAt(a, 1), (geo_point{2, 0}), 1e-15);
    EXPECT_POINT_NEAR(lineAt(b, 0), (geo_point{2, 0}), 1e-15);
    EXPECT_POINT_NEAR(lineAt(a, 0), (geo_point{0, 0}), 1e-15);
    EXPECT_POINT_NEAR(lineAt(b, 1), (geo_point{2, 2}), 1e-15);
    // Opposite directions meet halfway between the joint ends.
    geo_line c = {0, 0, 1, 0}, d = {2, 0, 0.5, 0};
    ASSERT_TRUE(geo_line_line_join(&c, 0, 1, &d, 0, 1));
    EXPECT_POINT_NEAR(lineAt(c, 1), (geo_point{1.5, 0}), 1e-15);
}

TEST(Joins, LineAndArcMeetAndKeepTheArcsFarTangent)
{
    geo_line line = {0, 0, 1, 0};
    // Starts 0.1 beyond the line's end and is tangent there to the line's carrier.
    geo_arc a = arc(1.1, 0, std::tan(GEO_PI / 8), 2.1, 1); // quarter about (1.1, 1)
    const geo_point farEnd = arcAt(a, 1), farTangent = arcDirection(a, 1);
    ASSERT_TRUE(geo_line_arc_join(&line, 0, 1, 1, &a, 0, 1, 1));
    EXPECT_POINT_NEAR(lineAt(line, 1), arcAt(a, 0), 1e-12);
    EXPECT_POINT_NEAR(arcAt(a, 1), farEnd, 1e-12);
    EXPECT_POINT_NEAR(arcDirection(a, 1), farTangent, 1e-12);
    EXPECT_POINT_NEAR(lineAt(line, 0), (geo_point{0, 0}), 1e-15);
    geo_arc point = a;
    // A point arc has no direction to keep at its far end, so the join must refuse it and return
    // false.
    point.degenerate = 1;
    EXPECT_FALSE(geo_line_arc_join(&line, 0, 1, 1, &point, 0, 1, 1));
}

TEST(Joins, AShortArcWhoseJointMovesBackPastItsFarEndBecomesStraight)
{
    // A clockwise arc of a thousandth of a radian from the origin, heading left, and a line
    // that ends where the arc starts: the joint moves 0.02 to the right, behind the arc's far
    // end (a little off its tangent line), where an arc that kept its far tangent would be
    // nearly a whole circle.
    geo_arc a = arc(0, 0, -std::tan(0.001 / 4), -std::sin(0.001), 1 - std::cos(0.001));
    geo_line line = {0.02, 1e-7, 0, 0};
    ASSERT_TRUE(geo_arc_line_join(&a, 0, 1, 1, &line, 0, 1, 1));
    EXPECT_POINT_NEAR(arcAt(a, 0), (geo_point{0, 0}), 1e-15);
    EXPECT_POINT_NEAR(arcAt(a, 1), lineAt(line, 0), 1e-15);
    // A sweep limit catches the wrong solution that the end points alone would not: a nearly
    // complete circle can pass through the same two points.
    EXPECT_LE(geo_arc_sweep(&a, 0, 1), GEO_HALF_PI);
    EXPECT_TRUE(geo_bulge_is_straight(&a));
    // Mirrored: the arc arrives at the origin heading right, after a line from there that
    // ends 0.02 ahead of it.
    geo_arc b = arc(-std::sin(0.001), 1 - std::cos(0.001), std::tan(0.001 / 4), 0, 0);
    geo_line before = {0, 0, 0.02, 1e-7};
    ASSERT_TRUE(geo_line_arc_join(&before, 0, 1, 1, &b, 0, 1, 1));
    EXPECT_POINT_NEAR(arcAt(b, 1), (geo_point{0, 0}), 1e-15);
    EXPECT_POINT_NEAR(arcAt(b, 0), lineAt(before, 1), 1e-15);
    EXPECT_LE(geo_arc_sweep(&b, 0, 1), GEO_HALF_PI);
}

TEST(Joins, ArcAndLineMeetThroughTheMirroredJoin)
{
    geo_arc a = arc(0, 1, std::tan(GEO_PI / 8), 1, 0); // clockwise? no: from (0, 1) to (1, 0) bulging out
    // The quarter before it has its centre at (1, 1) and arrives at (1, 0) heading right, so the
    // upright at x = 1.2 leaves a gap of 0.2.
    geo_line line = {1.2, 0, 1.2, -2};
    const geo_point farStart = arcAt(a, 0);
    ASSERT_TRUE(geo_arc_line_join(&a, 0, 1, 1, &line, 0, 1, 1));
    EXPECT_POINT_NEAR(arcAt(a, 1), lineAt(line, 0), 1e-12);
    EXPECT_POINT_NEAR(arcAt(a, 0), farStart, 1e-12);
    EXPECT_POINT_NEAR(lineAt(line, 1), (geo_point{1.2, -2}), 1e-12);
}

TEST(Joins, CrossingArcsMeetAtTheNearerCrossing)
{
    geo_arc a = arc(1, 0, std::tan(GEO_PI / 8), 0, 1);             // quarter about the origin
    geo_arc b = arc(0.1, 1.05, std::tan(GEO_PI / 8), -0.95, 2.1); // quarter about (-0.95, 1.05)
    const geo_point aFar = arcAt(a, 0), bFar = arcAt(b, 1);
    // The two circles cross near (0.10, 1.00) and (-1.00, 0.00). The first is about 0.1 from the
    // end of a and closer still to the start of b; the second is on the far side.
    ASSERT_TRUE(geo_arc_arc_join(&a, 0, 1, 1, &b, 0, 1, 1));
    EXPECT_POINT_NEAR(arcAt(a, 1), arcAt(b, 0), 1e-12);
    EXPECT_POINT_NEAR(arcAt(a, 0), aFar, 1e-12);
    EXPECT_POINT_NEAR(arcAt(b, 1), bFar, 1e-12);
}

// Joins the quarter arc about the origin (ending at (0, 1), going left) to the arc about the
// centre from the start, in the direction given, and checks the biarc that results.
void expectBiarcJoin(const geo_point& centre, const geo_point& start, const geo_point& end, int direction)
{
    geo_arc a = arc(1, 0, std::tan(GEO_PI / 8), 0, 1);
    geo_arc b;
    // An ASSERT in a helper returns from the helper only, so the calling test goes on to its next
    // case after a failure.
    ASSERT_NE(geo_bulge_from_center(&start, &end, &centre, direction, &b), nullptr);
    // b is declared without a value, so the flag is set by hand to mark it as a real arc.
    b.degenerate = 0;
    const geo_point aFar = arcAt(a, 0), bFar = arcAt(b, 1);
    const geo_point aTangent = arcDirection(a, 0), bTangent = arcDirection(b, 1);
    ASSERT_TRUE(geo_arc_arc_join(&a, 0, 1, 1, &b, 0, 1, 1));
    EXPECT_POINT_NEAR(arcAt(a, 1), arcAt(b, 0), 1e-12);
    EXPECT_POINT_NEAR(arcAt(a, 0), aFar, 1e-12);
    EXPECT_POINT_NEAR(arcAt(b, 1), bFar, 1e-12);
    EXPECT_POINT_NEAR(arcDirection(a, 0), aTangent, 1e-12);
    EXPECT_POINT_NEAR(arcDirection(b, 1), bTangent, 1e-12);
    const geo_point ta = arcDirection(a, 1), tb = arcDirection(b, 0);
    EXPECT_NEAR(geo_vec_cross(&ta, &tb), 0, 1e-9) << "a biarc meets with one tangent";
    // A zero cross product also fits opposite directions, which would make a cusp. The positive
    // dot product rules that out.
    EXPECT_GT(geo_vec_dot(&ta, &tb), 0);
}

TEST(Joins, ArcsWhoseCirclesDoNotCrossAreJoinedByABiarcTurningEitherWay)
{
    // Both counter-clockwise, the second circle holding the first.
    const geo_point c1 = {-0.2, -1.95};
    // The second circle has radius 3 and its centre is about 1.96 from the origin, less than 3 -
    // 1, so the unit circle lies inside it and they never meet.
    expectBiarcJoin(c1, {-0.2, 1.05}, {c1.x + 3 * std::cos(2 * GEO_PI / 3), c1.y + 3 * std::sin(2 * GEO_PI / 3)}, 1);
    // The second clockwise, its circle beside the first.
    const geo_point c2 = {-0.3, 2.02};
    // Here the radius is 1 and the centres are about 2.04 apart, more than 1 + 1, so the circles
    // lie side by side with a narrow gap.
    expectBiarcJoin(c2, {-0.3, 1.02}, {c2.x + std::cos(-5 * GEO_PI / 6), c2.y + std::sin(-5 * GEO_PI / 6)}, -1);
}

TEST(BiarcRadii, NoSolutionWithoutACommonTangentDirection)
{
    // Both normals are (0, 1) and s is the zero vector. The expected count of 0 also means that l
    // and m hold nothing to read.
    const geo_point fa = {0, 0}, na = {0, 1}, fb = {1, 0}, nb = {0, 1}, s = {0, 0};
    double l[2], m[2];
    EXPECT_EQ(geo_biarc_radii(&fa, &na, &fb, &nb, &s, l, m), 0);
}

// l1 is used over the parameters a..b and l2 over c..d. order0 and p0 describe the first hit only,
// and are ignored when count is 0.
struct IntersectCase {
    const char* name;
    geo_line l1;
    double a, b;
    geo_line l2;
    double c, d;
    int count;
    int order0;
    geo_point p0;
};

void PrintTo(const IntersectCase& c, std::ostream* os) { *os << c.name; }

class TolerantLineIntersect : public ::testing::TestWithParam<IntersectCase> {};

TEST_P(TolerantLineIntersect, FindsCrossingsTouchesAndOverlaps)
{
    const IntersectCase& c = GetParam();
    // The four result arrays run in parallel, each with GEO_HIT_SLOTS entries, and only the first
    // count entries are meaningful.
    double t1[GEO_HIT_SLOTS], t2[GEO_HIT_SLOTS];
    geo_point p[GEO_HIT_SLOTS];
    int o[GEO_HIT_SLOTS];
    ASSERT_EQ(geo_line_line_intersect(&c.l1, c.a, c.b, &c.l2, c.c, c.d, false, t1, t2, p, o), c.count);
    if (c.count > 0) {
        EXPECT_EQ(o[0], c.order0);
        EXPECT_POINT_NEAR(p[0], c.p0, 1e-15);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TolerantLineIntersect,
    ::testing::Values(IntersectCase{"overlap", {0, 0, 2, 0}, 0, 1, {1, 0, 3, 0}, 0, 1, 2, -2, {1, 0}},
                      IntersectCase{"touching_ends", {0, 0, 1, 0}, 0, 1, {1, 0, 2, 0}, 0, 1, 1, -1, {1, 0}},
                      IntersectCase{"crossing", {0, 0, 1, 1}, 0, 1, {0, 1, 1, 0}, 0, 1, 1, 1, {0.5, 0.5}},
                      IntersectCase{"same_line_sharing_an_end", {0, 0, 1, 0}, 0, 0.5, {0, 0, 1, 0}, 0.5, 1, 1, -2, {0.5, 0}},
                      IntersectCase{"same_line_apart", {0, 0, 1, 0}, 0, 0.25, {0, 0, 1, 0}, 0.5, 1, 0, 0, {0, 0}},
                      IntersectCase{"parallel_apart", {0, 0, 1, 0}, 0, 1, {0, 1, 1, 1}, 0, 1, 0, 0, {0, 0}},
                      IntersectCase{"point_on_line", {0.5, 0, 0.5, 0}, 0, 1, {0, 0, 1, 0}, 0, 1, 1, -2, {0.5, 0}},
                      IntersectCase{"point_off_line", {0.5, 1e-3, 0.5, 1e-3}, 0, 1, {0, 0, 1, 0}, 0, 1, 0, 0, {0, 0}},
                      IntersectCase{"crossing_outside_the_spans", {0, 0, 1, 1}, 0, 0.25, {0, 1, 1, 0}, 0, 1, 0, 0, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TolerantLineIntersect, ForcedParallelLinesGiveNothingRatherThanNumbersThatAreNot)
{
    const geo_line a = {0, 0, 1, 0}, b = {0, 1, 1, 1};
    double t1[GEO_HIT_SLOTS], t2[GEO_HIT_SLOTS];
    geo_point p[GEO_HIT_SLOTS];
    int o[GEO_HIT_SLOTS];
    // The lines are parallel and one unit apart, so the cross product of their directions is zero
    // and solving for a crossing would divide by it. Even with the flag set to true, the answer
    // has to be no hits.
    EXPECT_EQ(geo_line_line_intersect(&a, 0, 1, &b, 0, 1, true, t1, t2, p, o), 0);
}

} // namespace
