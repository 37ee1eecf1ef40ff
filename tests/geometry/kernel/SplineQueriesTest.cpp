/*
 * Checks the rightmost point, ray crossings and enclosed area of a closed ellipse spline, and the
 * ray and area queries of a polyline edge. The spline cases locate the ends of a parameter range
 * first and pass them with the query, so the same curve can be asked about in part or as a whole.
 * Expected values follow from the half axes 3 and 1 or from simple areas.
 */
#include "geometry/kernel/SplineQueries.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/Polylines.h"
#include "tests/geometry/kernel/Splines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

geo_param param(const geo_spline& s, double t)
{
    geo_param p = {t, s.order - 1};
    geo_spline_param_span(&s, &p);
    return p;
}

TEST(SplineRightmost, EllipseReachesItsVertexAlsoWhenOffset)
{
    SplinePtr s = ellipseSpline(3, 1);
    const geo_param a = param(*s, 0.5), b = param(*s, 3.5);
    // The maximum starts far below any x on the curve, so the starting value cannot be mistaken
    // for a result.
    double maxX = -1e9;
    geo_param at;
    // Between 0.5 and 3.5 the largest x lies at an end of the range.
    ASSERT_TRUE(geo_spline_rightmost(s.get(), &a, &b, &maxX, &at));
    EXPECT_NEAR(maxX, std::fmax(cartesianAt(*s, 0.5).x, cartesianAt(*s, 3.5).x), 1e-9);
    const geo_param start = param(*s, 0), end = param(*s, 4);
    double whole = -1e9;
    ASSERT_TRUE(geo_spline_rightmost(s.get(), &start, &end, &whole, &at));
    EXPECT_NEAR(whole, 3, 1e-12);
    s->offset = 0.5;
    double offset = -1e9;
    ASSERT_TRUE(geo_spline_rightmost(s.get(), &start, &end, &offset, &at));
    // At the vertex (3, 0) the outward normal points along x, so the offset of 0.5 adds in full.
    EXPECT_NEAR(offset, 3.5, 1e-9);
}

TEST(SplineRightmost, AnEmptyFirstPieceStillSearchesTheLaterSpans)
{
    const SplinePtr s = ellipseSpline(3, 1);
    // The stretch from a to the knot at 1 is shorter than the numeric tolerance. The search must
    // not stop there, since the largest x is reached only at t = 4.
    const geo_param a = param(*s, 1 - geo_numeric_tolerance() / 2), b = param(*s, 4);
    double maxX = -1e9;
    geo_param at;
    ASSERT_TRUE(geo_spline_rightmost(s.get(), &a, &b, &maxX, &at));
    EXPECT_NEAR(maxX, 3, 1e-12);
    EXPECT_NEAR(at.t, 4, 1e-9);
}

TEST(SplineRays, CountsCrossingsAndTellsPointsOnTheCurve)
{
    const SplinePtr s = ellipseSpline(3, 1);
    const geo_param a = param(*s, 0), b = param(*s, 4);
    // The default ray runs towards larger x. From (0, 0.2) it leaves the ellipse once, near x =
    // 2.94, while from (5, 0.2) the curve lies behind it.
    const geo_point centre = {0, 0}, above = {0, 0.2}, right = {5, 0.2}, low = {0, -0.5};
    EXPECT_EQ(geo_spline_ray_crossings(s.get(), &a, &b, &above, true), 1);
    EXPECT_EQ(geo_spline_ray_crossings(s.get(), &a, &b, &right, true), 0);
    EXPECT_EQ(geo_spline_ray_crossings(s.get(), &a, &b, &low, true), 1);
    const geo_point on = cartesianAt(*s, 1.3);
    EXPECT_EQ(geo_spline_ray_crossings(s.get(), &a, &b, &on, true), GEO_RAY_ON_SPAN);
    // The ray through the curve's own start is ambiguous.
    EXPECT_EQ(geo_spline_ray_crossings(s.get(), &a, &b, &centre, true), GEO_RAY_AMBIGUOUS);
    // Turned upwards from the centre the ray crosses once at the top.
    EXPECT_EQ(geo_spline_ray_crossings_dir(s.get(), &a, &b, &centre, 0, 1, true), 1);
}

TEST(SplineArea, EllipseEnclosesPiAB)
{
    const SplinePtr s = ellipseSpline(3, 1);
    const geo_param a = param(*s, 0), b = param(*s, 4);
    const geo_point reference = {1, -2};
    EXPECT_NEAR(geo_spline_area_term(s.get(), &a, &b, nullptr), 3 * GEO_PI, 1e-9);
    // Around a closed curve the area does not depend on the reference point, so moving it to (1,
    // -2) must leave 3·pi unchanged.
    EXPECT_NEAR(geo_spline_area_term(s.get(), &a, &b, &reference), 3 * GEO_PI, 1e-9);
}

TEST(EdgeRays, APolylineEdgeAnswersPieceByPiece)
{
    // A unit square with a half-circle bulging out of its right side.
    const EdgePtr e(geo_edge_new_polyline(chain({0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0})));
    const geo_point inBulge = {1.3, 0.5}, outside = {1.6, 0.5}, inSquare = {0.5, 0.3};
    // An odd count means inside. The half circle about (1, 0.5) reaches x = 1.5, so 1.3 is inside
    // and 1.6 outside.
    EXPECT_EQ(geo_edge_ray_crossings_dir(e.get(), &inBulge, 1, 0, true) % 2, 1);
    EXPECT_EQ(geo_edge_ray_crossings_dir(e.get(), &outside, 1, 0, true), 0);
    EXPECT_EQ(geo_edge_ray_crossings_dir(e.get(), &inSquare, 1, 0, true) % 2, 1);
    // The half disc of radius 0.5 adds pi·0.25/2 = pi/8 to the unit square.
    EXPECT_NEAR(geo_edge_area_term(e.get(), nullptr), 1 + GEO_PI / 8, 1e-12);
}

} // namespace
