/*
 * Checks spline evaluation, arc length, curvature, regular offset ranges, extrema, projection and
 * the edge wrappers against closed-form answers for circles, parabolas, straight lines and one
 * ellipse. A typical case builds a spline, takes its domain or a located parameter, runs a kernel
 * call and compares the result with the helper formulas. Where the spline parameter is not the
 * ellipse angle, the angle is recovered from the computed point first. A parameter carries a span
 * index beside t, so a new t has to be located before evaluation. Lists filled by the kernel are
 * freed here together with their entries.
 */
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Polyline.h"
#include "geometry/kernel/SplineCurvature.h"
#include "geometry/kernel/SplineEval.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/GeometryExpect.h"
#include "tests/geometry/kernel/Splines.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double A = 3, B = 1; // the ellipse's half axes

// theta is the ellipse's own parameter, not the polar angle of the point: pi/4 gives about (2.12,
// 0.71), which lies at roughly 18 degrees from the x axis.
geo_point ellipseAt(double theta) { return {A * std::cos(theta), B * std::sin(theta)}; }
// Outward unit normal (the right of counter-clockwise travel).
geo_point ellipseNormal(double theta)
{
    // The gradient of x²/A² + y²/B² at theta is (cos/A, sin/B); multiplying by A·B gives this
    // vector without divisions. Its length varies between B and A, so it must be normalized before
    // it can serve as an offset direction.
    geo_point n = {B * std::cos(theta), A * std::sin(theta)};
    geo_vec_normalize(&n, &n);
    return n;
}
double ellipseCurvature(double theta)
{
    const double s = std::sin(theta), c = std::cos(theta);
    // With half axes 3 and 1 this gives 3 / 1 = 3 at theta 0 and 3 / 27 = 1/9 at pi/2. These two
    // extremes decide which offsets below are regular.
    return A * B / std::pow(A * A * s * s + B * B * c * c, 1.5);
}
// The angle of the ellipse point nearest p (p on the ellipse).
double angleOf(const geo_point& p) { return std::atan2(p.y / B, p.x / A); }

// The elliptic arc from angle alpha to beta as one rational quadratic over 0..1.
SplinePtr ellipticArc(double alpha, double beta)
{
    // The middle control point is where the end tangents meet, and its weight is the cosine of
    // half the sweep. For -1 to 1, phi is 1 and mu is 0, giving the point (5.55, 0) with weight
    // 0.54; at t = 0.5 the curve then passes through (3, 0). The sweep must stay below pi, or the
    // cosine is no longer positive and the tangents do not meet on the arc's side.
    const double phi = (beta - alpha) / 2, mu = (alpha + beta) / 2;
    const geo_point p0 = ellipseAt(alpha), p2 = ellipseAt(beta);
    const geo_point p1 = {A * std::cos(mu) / std::cos(phi), B * std::sin(mu) / std::cos(phi)};
    return makeSpline(3, {p0.x, p0.y, 1, p1.x, p1.y, std::cos(phi), p2.x, p2.y, 1}, {0, 0, 0, 1, 1, 1});
}

geo_param at(const geo_spline& s, double t)
{
    // order - 1 is the first span of a knot vector with repeated end knots; it is only a starting
    // value, which the span lookup then settles for this t.
    geo_param p = {t, s.order - 1};
    geo_spline_param_span(&s, &p);
    return p;
}

TEST(SplineEval, EllipseSplinePointsAndOffsetPointsLieOnTheirCurves)
{
    SplinePtr s = ellipseSpline(A, B);
    // The values take in both ends of the domain, an inner knot at 1.0 and a point just before the
    // end, where choosing the wrong span would show.
    for (const double t : {0.0, 0.3, 1.0, 1.7, 2.5, 3.99, 4.0}) {
        const geo_param p = at(*s, t);
        // Derivatives up to the second are requested, so the array needs room for the position and
        // two vectors.
        geo_point out[3];
        ASSERT_TRUE(geo_spline_eval(s.get(), &p, 2, out));
        const double theta = angleOf(out[0]);
        EXPECT_NEAR(out[0].x * out[0].x / (A * A) + out[0].y * out[0].y / (B * B), 1, 1e-12) << "t " << t;
        geo_point tangent;
        ASSERT_TRUE(geo_spline_point_tangent(s.get(), &p, nullptr, &tangent));
        // A zero cross product shows that the tangent is parallel to the first derivative; it does
        // not compare their lengths or directions.
        EXPECT_NEAR(geo_vec_cross(&tangent, &out[1]), 0, 1e-9);
        // Offset: the point moves along the outward normal.
        s->offset = 0.5;
        geo_point moved[1];
        ASSERT_TRUE(geo_spline_eval(s.get(), &p, 0, moved));
        const geo_point n = ellipseNormal(theta);
        EXPECT_POINT_NEAR(moved[0], (geo_point{out[0].x + 0.5 * n.x, out[0].y + 0.5 * n.y}), 1e-12) << "t " << t;
        // The next round reads its reference point from the bare ellipse, so the offset has to be
        // cleared again.
        s->offset = 0;
    }
    const geo_param beyond = {4.5, 8};
    geo_point out[1];
    EXPECT_FALSE(geo_spline_eval(s.get(), &beyond, 0, out));
}

TEST(SplineIntegration, GaussQuadratureGivesTheCircumferenceOfACircle)
{
    // Radius 2 about (1, -2).
    const geo_arc circle = {3, -2, std::tan(GEO_PI / 8), 1, 0, 0};
    // The arc record covers only the quarter turn from (3, -2) to (1, 0). The true argument asks
    // for the full circle, hence an expected length of 2·pi·2 and not pi.
    const SplinePtr s(geo_spline_from_arc(&circle, true));
    ASSERT_TRUE(s);
    geo_param start, end;
    geo_spline_domain(s.get(), &start, &end);
    double length = 0;
    ASSERT_TRUE(geo_spline_integrate(s.get(), &start, &end, 1, 1, 1e-13, geo_integrand_speed, &length));
    EXPECT_NEAR(length, 4 * GEO_PI, 1e-11);
    // Offset outwards by 0.5, the circle grows to radius 2.5.
    s->offset = 0.5;
    // length still holds 4·pi on entry, so the expected 5·pi also shows that the integral replaces
    // the old value and is not added to it.
    ASSERT_TRUE(geo_spline_integrate(s.get(), &start, &end, 1, 1, 1e-13, geo_integrand_speed, &length));
    EXPECT_NEAR(length, 5 * GEO_PI, 1e-11);
}

TEST(SplineIntegration, AStraightSpanMeasuresItsChord)
{
    // The middle control point is the exact midpoint and the weights are equal, so the derivative
    // is (3, 4) throughout and the length is the 3-4-5 chord.
    const SplinePtr s = makeSpline(3, {0, 0, 1, 1.5, 2, 1, 3, 4, 1}, {0, 0, 0, 1, 1, 1});
    const geo_param a = {0, 2}, b = {1, 2};
    double length = 0;
    ASSERT_TRUE(geo_spline_integrate(s.get(), &a, &b, 1, 1, 1e-12, geo_integrand_speed, &length));
    EXPECT_NEAR(length, 5, 1e-13);
}

TEST(SplineIntegration, EdgeLengthOfASplineEdgeIsItsArcLength)
{
    const geo_arc quarter = {2, 0, std::tan(GEO_PI / 8), 0, 2, 0};
    // With false the spline stays a quarter circle of radius 2, whose length is 2·pi/2 = pi.
    const EdgePtr e(geo_edge_new_spline(geo_spline_from_arc(&quarter, false)));
    ASSERT_TRUE(e);
    // The edge settles its quadrature levels to 0.001 of each other.
    EXPECT_NEAR(geo_edge_length(e.get()), GEO_PI, 1e-6);
}

TEST(SplineCurvature, EllipseExtremaSitAtItsVerticesWithTheClosedFormValues)
{
    // Arcs that hold a vertex inside: the largest curvature at (a, 0), the smallest at (0, b).
    struct Case {
        double alpha, beta, theta;
    };
    // The sweeps are 2, 1.8 and 1.4, all below pi as ellipticArc needs. In the last two the vertex
    // lies away from the middle of the arc, so an answer of t = 0.5 by symmetry alone would fail.
    for (const Case c : {Case{-1.0, 1.0, 0.0}, Case{0.4, 2.2, GEO_HALF_PI}, Case{-0.3, 1.1, 0.0}}) {
        const SplinePtr s = ellipticArc(c.alpha, c.beta);
        geo_list* entries = geo_list_new();
        geo_spline_curvature_extrema(s->points, s->count, s->order, s->knots, entries);
        bool found = false;
        for (geo_list_node* n = geo_list_first(entries); n; n = geo_node_next(n)) {
            const auto* e = static_cast<const geo_curvature_entry*>(geo_node_data(n));
            geo_point p[1];
            const geo_param param = at(*s, e->t);
            ASSERT_TRUE(geo_spline_eval(s.get(), &param, 0, p));
            EXPECT_NEAR(e->k, ellipseCurvature(angleOf(p[0])), 1e-9);
            // Entries at the ends of the arc need only the right curvature for their position. An
            // entry strictly inside must also sit at the vertex, because the curvature of these
            // arcs turns nowhere else.
            if (e->t > 1e-9 && e->t < 1 - 1e-9) {
                found = true;
                EXPECT_NEAR(angleOf(p[0]), c.theta, 1e-7) << "arc " << c.alpha << ".." << c.beta;
                EXPECT_NEAR(e->k, ellipseCurvature(c.theta), 1e-9);
            }
        }
        // Without this flag, an empty list or one holding only end entries would pass.
        EXPECT_TRUE(found) << "arc " << c.alpha << ".." << c.beta;
        geo_list_delete_with(entries, geo_free_data);
    }
}

TEST(SplineCurvature, ACircleHasConstantCurvatureAndOneEntryPerPiece)
{
    const geo_arc circle = {2, 0, std::tan(GEO_PI / 8), 0, 2, 0};
    SplinePtr s(geo_spline_from_arc(&circle, true));
    const int n = geo_spline_curvature_table(s.get());
    // The loop below checks nothing when the table is empty, so at least one entry is required
    // first.
    EXPECT_GE(n, 1);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(s->table[i].k, 0.5, 1e-12);
    // Computed once: a changed record does not change the stored table.
    geo_curvature_entry* table = s->table;
    s->points[0] += 1;
    // Moving a control point would alter the curvature if the table were computed again; the same
    // count and the same pointer show that it was not.
    EXPECT_EQ(geo_spline_curvature_table(s.get()), n);
    EXPECT_EQ(s->table, table);
}

TEST(SplineCurvature, OffsetInsideACircleIsRegularOnlyWithinItsRadius)
{
    const geo_arc circle = {2, 0, std::tan(GEO_PI / 8), 0, 2, 0};
    SplinePtr s(geo_spline_from_arc(&circle, true));
    geo_param start, end;
    geo_spline_domain(s.get(), &start, &end);
    geo_list* ranges = geo_list_new();
    // An offset d is regular where 1 + d·k stays positive. Here k is 0.5, so -1.5 leaves 0.25 and
    // a circle of radius 0.5, while -2.5 gives -0.25 because it passes the centre.
    EXPECT_EQ(geo_spline_regular_ranges(s.get(), &start, &end, -1.5, ranges), 1);
    const auto* r = static_cast<const geo_offset_range*>(geo_list_first_data(ranges));
    EXPECT_EQ(r->start.t, 0);
    EXPECT_EQ(r->end.t, 2);
    // The entries are freed before the list is cleared for the second call; r points to freed
    // memory from here on.
    geo_list_for_each(ranges, geo_free_data);
    geo_list_clear(ranges);
    EXPECT_EQ(geo_spline_regular_ranges(s.get(), &start, &end, -2.5, ranges), 0);
    geo_list_delete_with(ranges, geo_free_data);
}

TEST(SplineCurvature, InwardOffsetOfAnEllipseIsRegularBetweenItsCusps)
{
    SplinePtr s = ellipseSpline(A, B);
    geo_param start, end;
    geo_spline_domain(s.get(), &start, &end);
    const double d = -1; // regular where the curvature is below 1
    geo_list* ranges = geo_list_new();
    // The curvature equals 1 where 1 + 8·sin² = 3^(2/3), about 0.376 from the x axis. Two regular
    // stretches remain, around the top and the bottom. The spline starts at (3, 0), where the
    // curvature is 3, so neither stretch is split at the seam.
    ASSERT_EQ(geo_spline_regular_ranges(s.get(), &start, &end, d, ranges), 2);
    for (geo_list_node* n = geo_list_first(ranges); n; n = geo_node_next(n)) {
        const auto* r = static_cast<const geo_offset_range*>(geo_node_data(n));
        for (const geo_param& p : {r->start, r->end}) {
            geo_point q[1];
            ASSERT_TRUE(geo_spline_eval(s.get(), &p, 0, q));
            EXPECT_NEAR(ellipseCurvature(angleOf(q[0])), 1.0, 1e-5) << "t " << p.t;
        }
        // The middle of each range lies where the offset is regular.
        geo_point q[1];
        // The middle may lie in another span than either end of the range, so its span is looked
        // up afresh.
        const geo_param mid = at(*s, (r->start.t + r->end.t) / 2);
        ASSERT_TRUE(geo_spline_eval(s.get(), &mid, 0, q));
        EXPECT_LT(ellipseCurvature(angleOf(q[0])), 1.0);
    }
    geo_list_delete_with(ranges, geo_free_data);
}

TEST(SplineCurvature, TheSplinesOwnOffsetAddsToTheFurtherDistance)
{
    SplinePtr plain = ellipseSpline(A, B);
    SplinePtr shifted = ellipseSpline(A, B);
    shifted->offset = -0.2; // itself regular: the curvature stays below 5
    geo_param start, end;
    geo_spline_domain(plain.get(), &start, &end);
    geo_list* one = geo_list_new();
    geo_list* other = geo_list_new();
    ASSERT_EQ(geo_spline_regular_ranges(plain.get(), &start, &end, -1, one), 2);
    // The spline's own -0.2 and the further -0.8 add up to -1, so the cusps must fall at the same
    // parameters as on the plain ellipse.
    ASSERT_EQ(geo_spline_regular_ranges(shifted.get(), &start, &end, -0.8, other), 2);
    // The walk stops at the shorter list; the two counts asserted above make sure that no range is
    // skipped.
    for (geo_list_node *a = geo_list_first(one), *b = geo_list_first(other); a && b; a = geo_node_next(a), b = geo_node_next(b)) {
        const auto* ra = static_cast<const geo_offset_range*>(geo_node_data(a));
        const auto* rb = static_cast<const geo_offset_range*>(geo_node_data(b));
        EXPECT_NEAR(ra->start.t, rb->start.t, 1e-6);
        EXPECT_NEAR(ra->end.t, rb->end.t, 1e-6);
    }
    geo_list_delete_with(one, geo_free_data);
    geo_list_delete_with(other, geo_free_data);
}

TEST(SplineExtrema, InteriorMaximumOfXOnAnEllipticArc)
{
    const SplinePtr s = ellipticArc(-1.0, 1.0);
    geo_list* list = geo_list_new();
    const geo_param a = {0, 2}, b = {1, 2};
    // The fourth argument picks the coordinate, 0 for x and 1 for y. The arc is symmetric about
    // the x axis, so x peaks at t = 0.5.
    ASSERT_EQ(geo_spline_axis_extrema(s.get(), &a, &b, 0, list), 1);
    const auto* e = static_cast<const geo_extremum*>(geo_list_first_data(list));
    EXPECT_NEAR(e->t, 0.5, 1e-12);
    EXPECT_NEAR(e->value, A, 1e-12);
    EXPECT_EQ(e->kind, 1);
    geo_list_for_each(list, geo_free_data);
    geo_list_clear(list);
    // y rises over the whole arc: no interior extremum.
    EXPECT_EQ(geo_spline_axis_extrema(s.get(), &a, &b, 1, list), 0);
    geo_list_delete_with(list, geo_free_data);
}

TEST(SplineExtrema, ConstantCoordinateGivesKindZeroEndsAndSharedKnotsOnce)
{
    // Two straight spans along y = 1.
    const SplinePtr s = makeSpline(2, {0, 1, 1, 1, 1, 1, 3, 1, 1}, {0, 0, 1, 2, 2});
    geo_list* list = geo_list_new();
    const geo_param a = {0, 1}, b = {2, 2};
    geo_spline_axis_extrema(s.get(), &a, &b, 1, list);
    // The entries are expected at t = 0, 1 and 2. Reporting both ends of each span separately
    // would give four, with the knot at 1 twice.
    ASSERT_EQ(geo_list_count(list), 3);
    for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n))
        EXPECT_EQ(static_cast<const geo_extremum*>(geo_node_data(n))->kind, 0);
    geo_list_delete_with(list, geo_free_data);
}

TEST(SplineProjection, FootOnTheEllipseAndOnItsOffset)
{
    SplinePtr s = ellipseSpline(A, B);
    geo_param start, end;
    geo_spline_domain(s.get(), &start, &end);
    for (const double theta : {0.5, 2.0, 4.0}) {
        const geo_point p = ellipseAt(theta), n = ellipseNormal(theta);
        // x lies on the normal through p, so p is its foot on the ellipse at distance 0.4, and the
        // point 0.2 inwards along the same normal is its foot on the offset curve.
        const geo_point x = {p.x + 0.4 * n.x, p.y + 0.4 * n.y};
        geo_param param;
        geo_point foot;
        // The previous round left the offset at -0.2.
        s->offset = 0;
        ASSERT_TRUE(geo_spline_project_point(s.get(), &start, &end, &x, &param, &foot)) << theta;
        EXPECT_POINT_NEAR(foot, p, 1e-9);
        s->offset = -0.2;
        ASSERT_TRUE(geo_spline_project_point(s.get(), &start, &end, &x, &param, &foot)) << theta;
        EXPECT_POINT_NEAR(foot, (geo_point{p.x - 0.2 * n.x, p.y - 0.2 * n.y}), 1e-8);
    }
}

TEST(SplineProjection, APointBeyondThePieceEndDoesNotProjectOntoIt)
{
    const SplinePtr s = makeSpline(3, {0, 0, 1, 1, 1, 1, 2, 0, 1}, {0, 0, 0, 1, 1, 1});
    double u, d;
    geo_point foot;
    const geo_point beyond = {3, -1};
    // From (3, -1) the distance is still shrinking when the curve ends at (2, 0), so no
    // perpendicular foot exists within the piece and the end point is not offered instead.
    EXPECT_FALSE(geo_bezier_closest_point(s->points, 3, 0, &beyond, &u, &foot, &d));
    const geo_point above = {1, 2};
    // The curve's top is (1, 0.5) at u = 0.5, directly below (1, 2), which gives the distance 1.5.
    ASSERT_TRUE(geo_bezier_closest_point(s->points, 3, 0, &above, &u, &foot, &d));
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(d, 1.5, 1e-12);
}

TEST(SplineNearPoint, AnswersWithinTheDistanceOnly)
{
    const SplinePtr s = ellipseSpline(A, B);
    geo_param start, end;
    geo_spline_domain(s.get(), &start, &end);
    const geo_point p = ellipseAt(2.5), n = ellipseNormal(2.5);
    const geo_point x = {p.x + 0.3 * n.x, p.y + 0.3 * n.y};
    geo_param param;
    double found = 0;
    // The point is 0.3 from the curve: a limit of 0.5 finds it and a limit of 0.2 must not.
    ASSERT_TRUE(geo_spline_near_point(s.get(), &start, &end, &x, 0.5, &param, &found));
    EXPECT_NEAR(found, 0.3, 1e-9);
    EXPECT_FALSE(geo_spline_near_point(s.get(), &start, &end, &x, 0.2, &param, &found));
}

TEST(SplineEdge, EdgeOperationsReachTheSplineRecord)
{
    // release() gives up the test's ownership of the record, which the edge then holds.
    const EdgePtr e(geo_edge_new_spline(ellipseSpline(A, B).release()));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, GEO_EDGE_SPLINE);
    EXPECT_EQ(e->start.t, 0);
    EXPECT_EQ(e->end.t, 4);
    EXPECT_TRUE(geo_edge_is_closed(e.get()));
    geo_point mid;
    ASSERT_TRUE(geo_edge_mid_point(e.get(), &mid));
    // The edge runs over 0 to 4, so its middle is t = 2, the vertex opposite the start.
    EXPECT_POINT_NEAR(mid, (geo_point{-A, 0}), 1e-12);
    const EdgePtr offset(geo_edge_offset(e.get(), 0.25));
    ASSERT_TRUE(offset);
    geo_point p;
    ASSERT_TRUE(geo_edge_start_point(offset.get(), &p));
    EXPECT_POINT_NEAR(p, (geo_point{A + 0.25, 0}), 1e-12);
    EXPECT_NEAR(offset->box.xmax, e->box.xmax + 0.25, 1e-15);
    const EdgePtr copy(geo_edge_copy(e.get()));
    // p still holds the start of the offset edge, (3.25, 0). The original's start must stay at (3,
    // 0), which would fail if the copy shared its control points.
    geo_edge_rotate_cs(copy.get(), &p, 0, 1);
    ASSERT_TRUE(geo_edge_start_point(e.get(), &p));
    EXPECT_POINT_NEAR(p, (geo_point{A, 0}), 1e-15);
}

TEST(SplineEdge, RefusedRecordsMakeNoEdge)
{
    // The middle control point has weight 0, which is refused just like a null record.
    EXPECT_EQ(geo_edge_new_spline(makeSpline(3, {0, 0, 1, 1, 1, 0, 2, 0, 1}, {0, 0, 0, 1, 1, 1}).release()), nullptr);
    EXPECT_EQ(geo_edge_new_spline(nullptr), nullptr);
}

} // namespace
