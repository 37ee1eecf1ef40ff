/*
 * Two closed contours built from curves, an ellipse as one spline edge and a square with a bulge
 * as one polyline edge, are asked where given points lie. Each builder returns a single edge,
 * contourOf wraps it in a contour, and ContourPtr holds that for the length of a test. Every case
 * carries one point and the answer expected from each contour, so one run checks both. Orientation
 * is checked first, because inside and outside depend on the direction of travel.
 */
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/kernel/Polyline.h"
#include "geometry/kernel/Spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A contour of one edge.
cam_contour* contourOf(geo_edge* edge)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    cam_edge_use* use = cam_edge_use_new(c, edge, 1);
    // The use belongs to the contour only once the push succeeds; after a refusal it has to be
    // freed here.
    if (!cam_contour_push_use(c, use, 0))
        cam_edge_use_free(use);
    return c;
}

// The ellipse x = 3 cos, y = sin as a rational quadratic spline, counter-clockwise.
geo_edge* ellipseEdge()
{
    const double w = std::sqrt(0.5);
    const double xyw[27] = {3, 0, 1, 3, 1, w, 0, 1, 1, -3, 1, w, -3, 0, 1, -3, -1, w, 0, -1, 1, 3, -1, w, 3, 0, 1};
    const double knots[12] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    geo_spline* s = geo_spline_new(9, 3);
    for (int i = 0; i < 9; ++i) {
        // Points are stored already multiplied by their weight: the corner (3, 1) with weight w
        // goes in as (3w, w, w). Unweighted coordinates would bend the curve off the ellipse.
        s->points[3 * i] = xyw[3 * i] * xyw[3 * i + 2];
        s->points[3 * i + 1] = xyw[3 * i + 1] * xyw[3 * i + 2];
        s->points[3 * i + 2] = xyw[3 * i + 2];
    }
    geo_spline_set_knots(knots, s);
    return geo_edge_new_spline(s);
}

// A unit square whose right side bulges out in a half circle, as one polyline.
geo_edge* bulgedSquareEdge()
{
    geo_polyline* pl = geo_polyline_new(5, 5);
    // Each triple is x, y and the bulge of the span that leaves the vertex. Bulge 1 from (1, 0) to
    // (1, 1) is a half circle of radius 0.5 reaching x = 1.5, hence 1.3 inside and 1.7 outside.
    // The fifth vertex repeats the first to close the outline.
    const double xyb[15] = {0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
        geo_polyline_set_vertex(pl, i, xyb[3 * i], xyb[3 * i + 1], xyb[3 * i + 2]);
    return geo_edge_new_polyline(pl);
}

struct CurveCase {
    const char* name;
    geo_point p;
    int ellipse;
    int square;
};

std::ostream& operator<<(std::ostream& os, const CurveCase& c) { return os << c.name; }

class CurveContoursClassify : public testing::TestWithParam<CurveCase> {};

TEST_P(CurveContoursClassify, PointAsExpected)
{
    const ContourPtr ellipse(contourOf(ellipseEdge()));
    const ContourPtr square(contourOf(bulgedSquareEdge()));
    EXPECT_EQ(cam_contour_orientation(ellipse.get()), CAM_CCW);
    EXPECT_EQ(cam_contour_orientation(square.get()), CAM_CCW);
    EXPECT_EQ(cam_contour_classify_point(ellipse.get(), &GetParam().p), GetParam().ellipse);
    EXPECT_EQ(cam_contour_classify_point(square.get(), &GetParam().p), GetParam().square);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurveContoursClassify,
                         testing::Values(CurveCase{"centre_of_both", {0.5, 0.4}, CAM_INSIDE, CAM_INSIDE},
                                         CurveCase{"in_the_bulge", {1.3, 0.5}, CAM_INSIDE, CAM_INSIDE},
                                         CurveCase{"beyond_the_bulge", {1.7, 0.5}, CAM_INSIDE, CAM_OUTSIDE},
                                         CurveCase{"far_right", {3.5, 0.2}, CAM_OUTSIDE, CAM_OUTSIDE},
                                         // Level with the ellipse's start and the square's corners.
                                         CurveCase{"level_with_the_start", {-1, 0}, CAM_INSIDE, CAM_OUTSIDE},
                                         CurveCase{"on_the_ellipse", {0, -1}, CAM_ON_BOUNDARY, CAM_OUTSIDE}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
