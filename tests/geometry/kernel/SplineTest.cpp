/*
 * Checks the kernel's spline routines against a separate evaluator: homogeneousAt and cartesianAt
 * sum basis functions, so the kernel is not compared with its own results. A table of sound
 * splines goes through span evaluation, Bezier conversion, knot insertion and restriction, and a
 * table of broken ones through validation, restriction and the walk. Control points are held as
 * (x*w, y*w, w), three doubles apiece, and the span routines take a window of `order` points
 * starting at index span - order + 1. Single tests then pin uniform knots, span search, copying,
 * offset corners and segment contact.
 */
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Spline.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/GeometryExpect.h"
#include "tests/geometry/kernel/NonFinite.h"
#include "tests/geometry/kernel/Splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct SplineCase {
    const char* name;
    int order;
    // Cartesian x, y and weight for each point; makeSpline multiplies x and y by the weight when
    // it stores them.
    std::vector<double> xyw;
    std::vector<double> knots; // empty: uniform
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const SplineCase& c, std::ostream* os) { *os << c.name; }

// Given knots must number points plus order: the quartic has 7 points and order 5, hence 12 knots.
// Its double knot at 1 leaves an empty span inside the domain, which the tests below have to cope
// with.
const std::vector<SplineCase> splineTable = {
    {"polygon", 2, {0, 0, 1, 1, 2, 1, 3, 0, 1}, {}},
    {"clamped_quadratic", 3, {0, 0, 1, 1, 2, 1, 3, 2, 1, 4, 0, 1}, {0, 0, 0, 1, 2, 2, 2}},
    {"uniform_cubic", 4, {0, 0, 1, 1, 3, 1, 2, -1, 1, 4, 2, 1, 5, 0, 1, 6, 1, 1}, {}},
    {"nonuniform_rational_cubic", 4, {0, 0, 1, 1, 2, 2, 3, 3, 0.5, 4, 0, 1, 6, 1, 3}, {0, 0, 0, 0, 0.3, 1.7, 1.7, 1.7, 1.7}},
    {"double_knot_quartic", 5, {0, 0, 1, 1, 1, 1, 2, 3, 2, 3, -1, 1, 5, 2, 1, 6, 0, 1, 7, 3, 0.7},
     {0, 0, 0, 0, 0, 1, 1, 2.5, 2.5, 2.5, 2.5, 2.5}},
};

class SplineTable : public ::testing::TestWithParam<SplineCase> {};

std::vector<double> samples(const geo_spline& s)
{
    // The curve is defined only from knots[order - 1] to knots[count]; outside it fewer than
    // `order` basis functions are complete. For the clamped quadratic that is knots[2] = 0 to
    // knots[4] = 2.
    const double a = s.knots[s.order - 1], b = s.knots[s.count];
    std::vector<double> ts;
    for (int i = 0; i <= 12; ++i)
        ts.push_back(a + (b - a) * i / 12.0);
    // One parameter off the even grid, since the grid can fall on knots: in the clamped quadratic
    // i = 6 gives exactly the knot 1.
    ts.push_back(a + (b - a) * 0.3711);
    return ts;
}

TEST_P(SplineTable, SpanEvaluationAndTwoDerivativesAgreeWithTheBasisRecursion)
{
    const SplineCase& c = GetParam();
    const SplinePtr s = makeSpline(c.order, c.xyw, c.knots);
    ASSERT_TRUE(geo_spline_is_valid(s.get()));
    for (const double t : samples(*s)) {
        geo_param p = {t, 0};
        // The search writes the span index into p, and the point and knot windows below are both
        // cut from it.
        ASSERT_TRUE(geo_knot_span_find(s->count, s->order, s->knots, &p));
        const int k = s->order;
        // Three rows of X, Y, W: the value, then the first and second derivatives. For the order 2
        // polygon the second derivative has to come out as zero.
        double out[9];
        ASSERT_TRUE(geo_bspline_span_eval(s->points + 3 * (p.span - k + 1), k, s->knots + (p.span - k + 1), 3, t, 2,
                                          out));
        for (int r = 0; r <= 2; ++r) {
            const std::vector<double> expected = homogeneousAt(*s, t, r);
            // The bound is absolute near zero and relative for large values, as second derivatives
            // can be much larger than the points.
            for (int q = 0; q < 3; ++q)
                EXPECT_NEAR(out[3 * r + q], expected[q], 1e-9 * (1 + std::fabs(expected[q])))
                    << "t " << t << " derivative " << r << " coordinate " << q;
        }
    }
}

TEST_P(SplineTable, EachSpanInBezierFormTracesTheSameCurve)
{
    const SplinePtr s = makeSpline(GetParam().order, GetParam().xyw, GetParam().knots);
    const int k = s->order;
    for (int span = k - 1; span < s->count; ++span) {
        const double t0 = s->knots[span], t1 = s->knots[span + 1];
        // A repeated knot makes a span of no length, which has no curve to compare. In the
        // quartic, span 5 runs from 1 to 1 and is skipped, while spans 4 and 6 are checked.
        if (t1 <= t0)
            continue;
        std::vector<double> bezier(3 * k);
        ASSERT_TRUE(geo_span_to_bezier(s->points + 3 * (span - k + 1), k, s->knots + (span - k + 1), 3, bezier.data()));
        // Bezier form runs over 0 to 1 within the span, so u corresponds to t0 + (t1 - t0) * u on
        // the spline. Both ends are included to check that neighbouring spans join.
        for (const double u : {0.0, 0.25, 0.6, 1.0}) {
            double h[3];
            geo_bezier_eval(bezier.data(), k, 3, u, 0, h);
            const std::vector<double> expected = homogeneousAt(*s, t0 + (t1 - t0) * u, 0);
            for (int q = 0; q < 3; ++q)
                EXPECT_NEAR(h[q], expected[q], 1e-9) << "span " << span << " u " << u;
        }
    }
}

TEST_P(SplineTable, InsertingAKnotKeepsTheCurve)
{
    const SplinePtr s = makeSpline(GetParam().order, GetParam().xyw, GetParam().knots);
    const int k = s->order;
    // A span near the middle of the domain. In the quartic it is 4 + 1 = 5, the empty span between
    // the two knots at 1, so t is 1 and the insertion raises a double knot to a triple one.
    const int span = k - 1 + (s->count - k) / 2;
    const double t = s->knots[span] + 0.37 * (s->knots[span + 1] - s->knots[span]);
    // Insertion replaces the span's k points with k + 1, so the rebuilt spline has one more point
    // and one more knot, which keeps knots equal to points plus order.
    std::vector<double> inserted(3 * (k + 1));
    ASSERT_TRUE(geo_span_insert_knot(s->points + 3 * (span - k + 1), k, s->knots + (span - k + 1), 3, t, inserted.data()));
    // Rebuild the whole spline with the knot and its k+1 new points.
    std::vector<double> xyw, knots(s->knots, s->knots + span + 1);
    // The new knot goes directly after knots[span], which keeps the sequence from decreasing.
    knots.push_back(t);
    knots.insert(knots.end(), s->knots + span + 1, s->knots + s->count + k);
    // Stored points already carry their weight, and makeSpline multiplies by it again, so it is
    // divided out first.
    const auto pushWeighted = [&](const double* h) { xyw.insert(xyw.end(), {h[0] / h[2], h[1] / h[2], h[2]}); };
    for (int i = 0; i < span - k + 1; ++i)
        pushWeighted(s->points + 3 * i);
    for (int i = 0; i <= k; ++i)
        pushWeighted(inserted.data() + 3 * i);
    for (int i = span + 1; i < s->count; ++i)
        pushWeighted(s->points + 3 * i);
    const SplinePtr refined = makeSpline(k, xyw, knots);
    for (const double u : samples(*s))
        EXPECT_POINT_NEAR(cartesianAt(*refined, u), cartesianAt(*s, u), 1e-9);
}

TEST_P(SplineTable, RestrictionTracesThePartBetweenItsEnds)
{
    const SplinePtr s = makeSpline(GetParam().order, GetParam().xyw, GetParam().knots);
    const double a = s->knots[s->order - 1], b = s->knots[s->count];
    const geo_param from = {a + 0.21 * (b - a), 0}, to = {a + 0.83 * (b - a), 0};
    // The span search writes to its argument, so it gets copies, and the restriction needs the
    // spans it fills in.
    geo_param f = from, e = to;
    geo_knot_span_find(s->count, s->order, s->knots, &f);
    geo_knot_span_find(s->count, s->order, s->knots, &e);
    const SplinePtr sub(geo_spline_sub(s.get(), &f, &e));
    ASSERT_TRUE(sub);
    ASSERT_TRUE(geo_spline_is_valid(sub.get()));
    // The part keeps the parameters of the whole instead of starting again at 0, which is why the
    // loop below can evaluate both splines at the same t.
    EXPECT_DOUBLE_EQ(sub->knots[sub->order - 1], from.t);
    EXPECT_DOUBLE_EQ(sub->knots[sub->count], to.t);
    for (int i = 0; i <= 10; ++i) {
        const double t = from.t + (to.t - from.t) * i / 10.0;
        EXPECT_POINT_NEAR(cartesianAt(*sub, t), cartesianAt(*s, t), 1e-9) << "t " << t;
    }
    // Clamped ends: the first and last control points are the curve's ends.
    EXPECT_POINT_NEAR((geo_point{sub->points[0] / sub->points[2], sub->points[1] / sub->points[2]}),
                      cartesianAt(*s, from.t), 1e-9);
    const double* last = sub->points + 3 * (sub->count - 1);
    EXPECT_POINT_NEAR((geo_point{last[0] / last[2], last[1] / last[2]}), cartesianAt(*s, to.t), 1e-9);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Splines, SplineTable, ::testing::ValuesIn(splineTable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplineRecord, UniformKnotsGiveOneUnitPerSpanFromZero)
{
    const SplinePtr s(geo_spline_new(4, 3));
    ASSERT_TRUE(s);
    // Null knots ask for uniform ones, where knot i is i - (order - 1). With 4 points of order 3
    // they run from -2 to 4, and the domain from knots[2] = 0 to knots[4] = 2.
    geo_spline_set_knots(nullptr, s.get());
    EXPECT_EQ(std::vector<double>(s->knots, s->knots + 7), (std::vector<double>{-2, -1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(s->table_entries, -1);
    EXPECT_EQ(s->offset, 0.0);
}

TEST(SplineRecord, SpanSearchTakesTheDomainEndIntoTheLastSpanAndRefusesBeyond)
{
    const SplinePtr s = makeSpline(3, {0, 0, 1, 1, 1, 1, 2, 0, 1, 3, 1, 1}, {0, 0, 0, 1, 2, 2, 2});
    // Spans are otherwise half open, so 2 would fall past span 3, which covers 1 to 2; the end of
    // the domain is taken into it instead.
    geo_param p = {2.0, 0};
    ASSERT_TRUE(geo_knot_span_find(s->count, s->order, s->knots, &p));
    EXPECT_EQ(p.span, 3);
    // A parameter on an inner knot belongs to the span that starts there, not to the one that ends
    // there.
    p = {1.0, 3};
    ASSERT_TRUE(geo_knot_span_find(s->count, s->order, s->knots, &p));
    EXPECT_EQ(p.span, 3);
    // Even one numeric tolerance past the end is refused, and the caller's span stays as it was.
    geo_param beyond = {2.0 + geo_numeric_tolerance(), 2};
    EXPECT_FALSE(geo_knot_span_find(s->count, s->order, s->knots, &beyond));
    EXPECT_EQ(beyond.span, 2);
}

TEST(SplineRecord, ABezierSpanComesOutUnchanged)
{
    // With three points of order 3 and clamped knots from 0 to 1, the only span is already a
    // Bezier curve, so its weighted points must come back as they are.
    const SplinePtr s = makeSpline(3, {0, 0, 1, 1, 2, 0.5, 3, 0, 2}, {0, 0, 0, 1, 1, 1});
    double out[9];
    ASSERT_TRUE(geo_span_to_bezier(s->points, 3, s->knots, 3, out));
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(out[i], s->points[i]);
}

TEST(SplineRecord, RestrictionOfAClampedSplineToItsDomainKeepsItsPointsAndATinyOneIsRefused)
{
    const SplinePtr s = makeSpline(3, {0, 0, 1, 1, 1, 2, 2, 0, 1, 3, 1, 1}, {0, 0, 0, 1, 2, 2, 2});
    // The spans are given by hand: 0 lies in span 2, the first with length, and 2 in span 3, the
    // last.
    const geo_param a = {0, 2}, b = {2, 3};
    const SplinePtr whole(geo_spline_sub(s.get(), &a, &b));
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->count, 4);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(whole->points[i], s->points[i], 1e-15);
    // Both ends lie in span 3, only one numeric tolerance apart, which is too short to make a
    // spline.
    const geo_param c = {1, 3}, d = {1 + geo_numeric_tolerance(), 3};
    EXPECT_EQ(geo_spline_sub(s.get(), &c, &d), nullptr);
}

TEST(SplineRecord, CopyIsDeepAndKeepsOffsetAndTable)
{
    SplinePtr s = ellipseSpline(2, 1);
    s->offset = 0.5;
    s->table = static_cast<geo_curvature_entry*>(std::malloc(sizeof(geo_curvature_entry)));
    s->table[0] = {1.5, 0.25, 2};
    s->table_entries = 1;
    const SplinePtr copy(geo_spline_copy(s.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->points, s->points);
    EXPECT_EQ(copy->offset, 0.5);
    ASSERT_EQ(copy->table_entries, 1);
    EXPECT_EQ(copy->table[0].t, 0.25);
    // Writing to the copy shows that the points are not shared: the original's first stored x is
    // 2.
    copy->points[0] = 99;
    EXPECT_NE(s->points[0], 99);
}

struct BadSpline {
    const char* name;
    int order;
    std::vector<double> xyw;
    std::vector<double> knots;
};

void PrintTo(const BadSpline& c, std::ostream* os) { *os << c.name; }

class InvalidSpline : public ::testing::TestWithParam<BadSpline> {};

TEST_P(InvalidSpline, IsRefusedByEveryOperationWithoutNaN)
{
    const BadSpline& c = GetParam();
    const SplinePtr s = makeSpline(c.order, c.xyw, c.knots);
    // Building does not validate, so a broken spline can exist and each operation has to refuse it
    // by itself.
    ASSERT_TRUE(s);
    EXPECT_FALSE(geo_spline_is_valid(s.get()));
    const geo_param a = {0, 0}, b = {1, 0};
    EXPECT_EQ(geo_spline_sub(s.get(), &a, &b), nullptr);
    // Counts the calls to the visitor, so that a walk which fails only after handing out a piece
    // is caught too.
    int visits = 0;
    EXPECT_FALSE(geo_spline_walk(s.get(), &a, &b, geo_walk_short_start::go_on, [&](const geo_spline_piece&) {
        ++visits;
        return true;
    }));
    EXPECT_EQ(visits, 0);
}

// In the empty domain case order and count are both 2, so the domain runs from knots[1] = 1 to
// knots[2] = 1 although the knots themselves span 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    Splines, InvalidSpline,
    ::testing::Values(BadSpline{"decreasing_knots", 3, {0, 0, 1, 1, 1, 1, 2, 0, 1}, {0, 0, 0, 1, 0.5, 1}},
                      BadSpline{"knot_repeated_beyond_the_order", 2, {0, 0, 1, 1, 1, 1, 2, 0, 1, 3, 0, 1},
                                {0, 0, 1, 1, 1, 2}},
                      BadSpline{"zero_weight", 3, {0, 0, 1, 1, 1, 0, 2, 0, 1}, {0, 0, 0, 1, 1, 1}},
                      BadSpline{"negative_weight", 3, {0, 0, 1, 1, 1, -0.5, 2, 0, 1}, {0, 0, 0, 1, 1, 1}},
                      BadSpline{"nan_point", 3, {0, 0, 1, nan, 1, 1, 2, 0, 1}, {0, 0, 0, 1, 1, 1}},
                      BadSpline{"infinite_knot", 3, {0, 0, 1, 1, 1, 1, 2, 0, 1}, {0, 0, 0, 1, 1, inf}},
                      BadSpline{"fewer_points_than_its_order", 4, {0, 0, 1, 1, 1, 1, 2, 0, 1}, {0, 0, 0, 0, 1, 1, 1}},
                      BadSpline{"empty_domain", 2, {0, 0, 1, 1, 1, 1}, {0, 1, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// The offset lies to the right of the direction of travel. Going east then north at distance 1,
// the lines y = -1 and x = 1 meet at (1, -1). With one tangent missing, or both equal, the vertex
// just moves along the right-hand normal. Opposite tangents give the parallel lines y = -1 and y =
// 1, which have no meeting point.
TEST(OffsetVertex, MeetsTheOffsetLinesAndRefusesOppositeTangents)
{
    const geo_point v = {0, 0}, east = {1, 0}, north = {0, 1}, west = {-1, 0};
    geo_point out;
    ASSERT_TRUE(geo_offset_vertex(&v, &east, &north, 1, &out));
    EXPECT_POINT_NEAR(out, (geo_point{1, -1}), 1e-15);
    ASSERT_TRUE(geo_offset_vertex(&v, nullptr, &north, 1, &out));
    EXPECT_POINT_NEAR(out, (geo_point{1, 0}), 1e-15);
    ASSERT_TRUE(geo_offset_vertex(&v, &east, &east, 2, &out));
    EXPECT_POINT_NEAR(out, (geo_point{0, -2}), 1e-15);
    EXPECT_FALSE(geo_offset_vertex(&v, &east, &west, 1, &out));
}

TEST(SegmentsMeet, CrossingTouchingCollinearAndApart)
{
    const auto meet = [](geo_point a0, geo_point a1, geo_point b0, geo_point b1) {
        return geo_segments_meet(&a0, &a1, &b0, &b1);
    };
    EXPECT_TRUE(meet({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_TRUE(meet({0, 0}, {1, 0}, {1, 0}, {1, 1}));
    // The second segment starts on the line through the first but 0.001 past its end, so meeting
    // the extended line is not enough.
    EXPECT_FALSE(meet({0, 0}, {1, 0}, {1.001, 0}, {1.5, 1}));
    // Collinear segments meet when they overlap, even when one lies wholly inside the other; the
    // next case swaps the arguments to check that their order does not matter.
    EXPECT_TRUE(meet({0, 0}, {4, 0}, {1, 0}, {2, 0}));
    EXPECT_TRUE(meet({1, 0}, {2, 0}, {0, 0}, {4, 0}));
    EXPECT_FALSE(meet({0, 0}, {1, 0}, {2, 0}, {3, 0}));
    EXPECT_FALSE(meet({0, 0}, {1, 0}, {0, 1}, {1, 1}));
}

} // namespace
