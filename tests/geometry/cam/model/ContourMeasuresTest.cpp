// Measures of single uses (length between positions, curvature, projection) and of lists of
// contours, and the small helpers the strategies sort and map lists with.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/ContourQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using UsePtr = std::unique_ptr<cam_edge_use, void (*)(void*)>;

// The edge runs from a to b whatever the direction; with -1 the use travels from b to a. The
// deleter is a plain function pointer, so it has to be passed with each use.
UsePtr lineUse(geo_point a, geo_point b, int direction)
{
    return UsePtr(cam_edge_use_new(nullptr, geo_edge_new_line(&a, &b), direction), cam_edge_use_free);
}

TEST(ContourMeasures, AListOfAnOuterContourAndAnIslandHasTheNetArea)
{
    ContourListPtr contours(contourList({polygonContour(rectangle(0, 0, 10, 10)),
                                         polygonContour(reversed(rectangle(4, 4, 6, 6)))}));
    // Areas are signed: the outer square gives 100 and the clockwise island -4. Adding the sizes
    // alone would give 104.
    EXPECT_NEAR(cam_contours_area(contours.get()), 96, 1e-9);
    EXPECT_EQ(cam_contours_area(nullptr), 0);
}

TEST(ContourMeasures, AUsesLengthRunsBetweenPositionsAsTravelledAndLeavesItsSpan)
{
    // Travelled from (10, 0) back to (0, 0): (3, 0) lies 7 along it.
    UsePtr use = lineUse({0, 0}, {10, 0}, -1);
    // The span is saved to show that measuring part of the use does not leave its edge trimmed.
    const geo_param spanBefore[2] = {use->edge->start, use->edge->end};
    const geo_point at = {3, 0};
    geo_param param;
    geo_point foot;
    ASSERT_TRUE(cam_edge_use_project_point(use.get(), &at, &param, &foot));
    EXPECT_NEAR(cam_edge_use_length(use.get(), nullptr, nullptr), 10, 1e-12);
    // A null position stands for the use's own start or end as travelled: from x = 10 to 3 is 7,
    // and on from 3 to 0 is 3.
    EXPECT_NEAR(cam_edge_use_length(use.get(), nullptr, &param), 7, 1e-12);
    EXPECT_NEAR(cam_edge_use_length(use.get(), &param, nullptr), 3, 1e-12);
    EXPECT_EQ(use->edge->start.t, spanBefore[0].t);
    EXPECT_EQ(use->edge->end.t, spanBefore[1].t);
    EXPECT_EQ(cam_edge_use_length(nullptr, nullptr, nullptr), 0);
}

TEST(ContourMeasures, AProjectionCountsOnlyWithinTheUsesRange)
{
    UsePtr use = lineUse({0, 0}, {10, 0}, 1);
    // The first point drops to (4, 0) inside the line; the second would drop to x = 12, past the
    // end at 10, and is refused rather than moved to the end.
    const geo_point above = {4, 2}, beyond = {12, 1};
    geo_param param;
    geo_point foot;
    ASSERT_TRUE(cam_edge_use_project_point(use.get(), &above, &param, &foot));
    EXPECT_NEAR(foot.x, 4, 1e-12);
    EXPECT_NEAR(foot.y, 0, 1e-12);
    EXPECT_FALSE(cam_edge_use_project_point(use.get(), &beyond, &param, &foot));
    EXPECT_FALSE(cam_edge_use_project_point(nullptr, &above, &param, &foot));
}

// The edge's curvature is the edge's whichever way the use runs; the sign the convexity weighs
// follows the use.
TEST(ContourMeasures, CurvatureIsTheEdgesAndItsSignTheUses)
{
    // Half a circle of radius 2, counter-clockwise from (2, 0) over (0, 2), so its curvature is 1
    // / 2 for either direction of the use.
    const geo_point s = {2, 0}, m = {0, 2}, e = {-2, 0};
    for (int direction : {1, -1}) {
        UsePtr arc(cam_edge_use_new(nullptr, geo_edge_new_arc_3pt(&s, &m, &e), direction), cam_edge_use_free);
        geo_param mid;
        geo_edge_mid_param(arc->edge, &mid);
        cam_edge_use_param_span(arc.get(), &mid);
        double k = 0, signed_k = 0;
        int sign = 0;
        ASSERT_TRUE(cam_edge_curvature_at(arc.get(), &mid, &k));
        EXPECT_NEAR(k, 0.5, 1e-12) << "direction " << direction;
        ASSERT_TRUE(cam_edge_curvature_sign(&mid, arc.get(), &signed_k, &sign));
        // Run backwards, the same arc bends to the right, so the signed value becomes -0.5 and the
        // sign -1.
        EXPECT_NEAR(signed_k, 0.5 * direction, 1e-12) << "direction " << direction;
        EXPECT_EQ(sign, direction);
    }
    UsePtr line = lineUse({0, 0}, {10, 0}, -1);
    const geo_param start = cam_edge_use_start_param(line.get());
    // Starting from 1 shows that the call really writes 0 for a line.
    double k = 1;
    ASSERT_TRUE(cam_edge_curvature_at(line.get(), &start, &k));
    EXPECT_EQ(k, 0);
    EXPECT_FALSE(cam_edge_curvature_at(nullptr, &start, &k));
}

TEST(ContourMeasures, TheSortPredicateAndIdentityServeListHelpers)
{
    std::vector<double> values = {3, -1, 2.5, -1, 0};
    std::sort(values.begin(), values.end(), cam_double_less);
    EXPECT_EQ(values, (std::vector<double>{-1, -1, 0, 2.5, 3}));
    // Equal values must compare false: std::sort needs a strict ordering, and the list above holds
    // -1 twice.
    EXPECT_FALSE(cam_double_less(1, 1));
    int x = 0;
    // The very same pointer comes back, not a copy of what it points to.
    EXPECT_EQ(cam_identity(&x), &x);
}

} // namespace
