/*
 * Checks polylines built from (x, y, bulge) triples, and their conversion to splines. One running
 * parameter addresses the whole polyline: its integer part picks the segment and its fraction the
 * place within it, and child chains carry on the numbering after the main chain. Evaluation,
 * length, box, extrema and nearest-point search all use that parameter, and the spline tests
 * require the converted curve to keep it.
 */
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Polyline.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/GeometryExpect.h"
#include "tests/geometry/kernel/Polylines.h"
#include "tests/geometry/kernel/Splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

geo_point pointAt(const geo_polyline* pl, double t)
{
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value;
    // after a failure the caller still gets an initialised point.
    geo_point p{};
    EXPECT_TRUE(geo_polyline_eval(pl, t, 0, &p)) << "t " << t;
    return p;
}

TEST(Polyline, LineThenHalfCircleEvaluatesMeasuresAndCounts)
{
    // A bulge is the tangent of a quarter of the sweep, so 1 means a half circle. It runs from (1,
    // 0) to (1, 2) about (1, 1), passing (2, 1) halfway.
    const PolylinePtr pl(chain({0, 0, 0, 1, 0, 1, 1, 2, 0}));
    // The total is one more than the number of segments: two segments give 3 here.
    EXPECT_EQ(geo_polyline_segment_total(pl.get()), 3);
    EXPECT_POINT_NEAR(pointAt(pl.get(), 1.5), (geo_point{2, 1}), 1e-15);
    EXPECT_POINT_NEAR(pointAt(pl.get(), 0.25), (geo_point{0.25, 0}), 1e-15);
    EXPECT_NEAR(geo_polyline_length(pl.get(), 0, 2), 1 + GEO_PI, 1e-12);
    // Half of the unit line plus half of the half circle, which has radius 1.
    EXPECT_NEAR(geo_polyline_length(pl.get(), 0.5, 1.5), 0.5 + GEO_HALF_PI, 1e-12);
    EXPECT_NEAR(geo_polyline_curvature_at(pl.get(), 1.2), 1.0, 1e-12);
    geo_bbox box;
    geo_polyline_bbox(pl.get(), 0, 2, &box);
    // No vertex has an x above 1; the 2 comes from the arc's swell, so a box of the vertices alone
    // would fail.
    EXPECT_NEAR(box.xmax, 2, 1e-12);
    EXPECT_NEAR(box.ymax, 2, 1e-12);
    EXPECT_NEAR(box.xmin, 0, 1e-12);
}

TEST(Polyline, ParameterBelowZeroGivesTheFirstVertexAndFails)
{
    const PolylinePtr pl(chain({3, 4, 0, 5, 4, 0}));
    // Evaluating with one derivative fills two entries, the point and then the derivative.
    geo_point p[2];
    EXPECT_FALSE(geo_polyline_eval(pl.get(), -0.5, 1, p));
    EXPECT_POINT_NEAR(p[0], (geo_point{3, 4}), 0);
    EXPECT_FALSE(geo_polyline_eval(pl.get(), std::nan(""), 0, p));
}

TEST(Polyline, ChildSegmentsFollowTheMainChain)
{
    PolylinePtr pl(chain({0, 0, 0, 1, 0, 0, 2, 0, 0}));
    ASSERT_TRUE(geo_polyline_add_child(pl.get(), chain({10, 10, 0, 12, 10, 0})));
    EXPECT_EQ(geo_polyline_segment_total(pl.get()), 4);
    // The main chain uses parameters 0 to 2 and the child 2 to 3, with no segment bridging the gap
    // from (2, 0) to (10, 10). So 2.5 is the middle of the child.
    EXPECT_POINT_NEAR(pointAt(pl.get(), 2.5), (geo_point{11, 10}), 1e-15);
    EXPECT_POINT_NEAR(pointAt(pl.get(), 1.5), (geo_point{1.5, 0}), 1e-15);
    geo_point s, e;
    ASSERT_TRUE(geo_polyline_segment_info(pl.get(), 2, &s, &e, nullptr));
    EXPECT_POINT_NEAR(s, (geo_point{10, 10}), 0);
    // Segment indices run from 0 to 2 here, although the total is 4.
    EXPECT_FALSE(geo_polyline_segment_info(pl.get(), 3, &s, &e, nullptr));
    const PolylinePtr copy(geo_polyline_copy(pl.get()));
    EXPECT_POINT_NEAR(pointAt(copy.get(), 2.5), (geo_point{11, 10}), 1e-15);
    double t;
    geo_point foot;
    const geo_point q = {11, 9};
    ASSERT_TRUE(geo_polyline_param_of_point(pl.get(), 0, 3, &q, &t, &foot));
    EXPECT_NEAR(t, 2.5, 1e-12);
}

TEST(Polyline, AddingAnArcSetsTheBulgeOfTheLastVertex)
{
    PolylinePtr pl(chain({0, 0, 0, 1, 0, 0}));
    // The arc starts at the last vertex, so one vertex is added and no joining segment.
    const geo_arc arc = {1, 0, 0.5, 3, 0, 0};
    ASSERT_EQ(geo_polyline_add_arc(pl.get(), &arc), pl.get());
    ASSERT_EQ(pl->count, 3);
    // Vertices take three doubles each, so index 5 is the bulge of vertex 1 and index 6 the x of
    // the new vertex 2.
    EXPECT_EQ(pl->vertices[5], 0.5);
    EXPECT_EQ(pl->vertices[6], 3);
    // A tangent arc continues the last segment's direction.
    const geo_point end = {5, 0};
    geo_polyline_add_tangent_arc(pl.get(), &end);
    ASSERT_EQ(pl->count, 4);
    geo_point d1[2], d2[2];
    // The direction is sampled just before and just after the joint at 2. The cross product
    // divided by both lengths is the sine of the angle between them, which vanishes for a smooth
    // joint.
    geo_polyline_eval(pl.get(), 2 - 1e-9, 1, d1);
    geo_polyline_eval(pl.get(), 2 + 1e-9, 1, d2);
    EXPECT_NEAR(geo_vec_cross(&d1[1], &d2[1]) / (geo_vec_length(&d1[1]) * geo_vec_length(&d2[1])), 0, 1e-6);
}

TEST(Polyline, ExtremumAtASharedVertexIsRecordedOnce)
{
    // Two quarter circles about (0,0) meeting at the top (0,1), where y is greatest.
    const double q = std::tan(GEO_PI / 8);
    const PolylinePtr pl(chain({1, 0, q, 0, 1, q, -1, 0, 0}));
    geo_list* list = geo_list_new();
    // Axis 1 selects y. Both arcs reach the maximum at parameter 1, one at its end and the other
    // at its start, and must yield a single record.
    EXPECT_EQ(geo_polyline_axis_extrema(pl.get(), 0, 2, 1, list), 1);
    ASSERT_EQ(geo_list_count(list), 1);
    const auto* e = static_cast<const geo_extremum*>(geo_list_first_data(list));
    EXPECT_NEAR(e->t, 1, 1e-12);
    EXPECT_NEAR(e->value, 1, 1e-12);
    // The records belong to the list's user, so they are freed along with it.
    geo_list_delete_with(list, geo_free_data);
}

TEST(PolylineToSpline, QuarterAndHalfCircleGiveSevenPointsAndSplitKnots)
{
    const double q = std::tan(GEO_PI / 8);
    const PolylinePtr pl(chain({1, 0, q, 0, 1, 1, 0, -1, 0}));
    const SplinePtr s(geo_spline_from_polyline(pl.get()));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, 7);
    // The quarter circle takes one quadratic piece and the half circle two, split at 1.5. Three
    // pieces sharing ends need 3 * 2 + 1 = 7 points, and 7 + 3 = 10 knots.
    EXPECT_EQ(std::vector<double>(s->knots, s->knots + 10), (std::vector<double>{0, 0, 0, 1, 1, 1.5, 1.5, 2, 2, 2}));
    ASSERT_TRUE(geo_spline_is_valid(s.get()));
    // The spline's parameter is the polyline's.
    for (const double t : {0.0, 0.3, 1.0, 1.25, 1.5, 1.9, 2.0})
        EXPECT_POINT_NEAR(cartesianAt(*s, t), pointAt(pl.get(), t), 1e-12) << "t " << t;
}

TEST(PolylineToSpline, LineAndWholeCircleKeepTheirParameters)
{
    const geo_line line = {1, 1, 3, 2};
    const SplinePtr l(geo_spline_from_line(&line));
    EXPECT_POINT_NEAR(cartesianAt(*l, 0.5), (geo_point{2, 1.5}), 1e-15);
    const geo_arc arc = {1, 0, std::tan(GEO_PI / 8), 0, 1, 0};
    const SplinePtr c(geo_spline_from_arc(&arc, true));
    ASSERT_TRUE(c);
    // Nine points make four quadratic pieces with shared ends, 4 * 2 + 1.
    EXPECT_EQ(c->count, 9);
    for (const double t : {0.0, 0.4, 1.0, 1.3, 2.0}) {
        geo_point p;
        geo_arc_eval(&arc, t, 0, &p);
        EXPECT_POINT_NEAR(cartesianAt(*c, t), p, 1e-12) << "t " << t;
    }
}

} // namespace
