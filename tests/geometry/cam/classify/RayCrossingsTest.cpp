#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/kernel/SpanQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

namespace {

struct RayCase {
    const char* name;
    geo_point p;
    int crossings;
};

std::ostream& operator<<(std::ostream& os, const RayCase& c)
{
    return os << "{ " << c.name << " }";
}

class SquareRay : public testing::TestWithParam<RayCase> {};

// The 10 by 10 square with an extra vertex halfway up its left side, where the side goes on
// the same way.
TEST_P(SquareRay, CountsEachCrossingOnce)
{
    ContourPtr square(polygonContour({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}));
    EXPECT_EQ(cam_contour_ray_crossings(square.get(), &GetParam().p, true), GetParam().crossings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareRay,
    testing::Values(RayCase{"centre", {5, 5}, 1}, RayCase{"right of it", {12, 5}, 0},
                    RayCase{"left of it", {-2, 3}, 2},
                    // The hit at the end of one side is dropped, the one at the start of the next
                    // kept.
                    RayCase{"through the side's own vertex", {-2, 5}, 2},
                    RayCase{"on a corner", {10, 10}, GEO_RAY_ON_SPAN}, RayCase{"on a side", {10, 5}, GEO_RAY_ON_SPAN},
                    RayCase{"on the vertex within a side", {0, 5}, GEO_RAY_ON_SPAN},
                    RayCase{"on the top", {5, 10}, GEO_RAY_ON_SPAN},
                    // The ray runs along the top: whether it crosses there depends on the sides.
                    RayCase{"level with the top", {-2, 10}, GEO_RAY_AMBIGUOUS},
                    RayCase{"level with the top but nearly", {-2, 10 + 1e-13}, GEO_RAY_AMBIGUOUS}));

TEST(RayCrossingsTest, PointOnAnEdgeIsIgnoredWithoutBoundaryDetection)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const geo_point onLeft = {0, 5};
    EXPECT_EQ(cam_contour_ray_crossings(square.get(), &onLeft, false), 1) << "the right side only";
}

TEST(RayCrossingsTest, TouchingACircleKeepsTheParity)
{
    ContourPtr circle(circleContour(0, 0, 1));
    const struct {
        geo_point p;
        int crossings;
    } cases[] = {{{-5, 1}, 2}, {{-5, 0}, 2}, {{0, 0.5}, 1}, {{-5, -1}, 2}, {{2, 0}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(cam_contour_ray_crossings(circle.get(), &c.p, true), c.crossings) << c.p.x << ", " << c.p.y;
}

// A diamond whose upper right side is stored from its upper end, used backwards.
cam_contour* diamondWithABackwardSide()
{
    const geo_point bottom = {0, -1}, right = {1, 0}, top = {0, 1}, left = {-1, 0};
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    const struct {
        geo_point a, b;
        int direction;
    } sides[] = {{bottom, right, 1}, {top, right, -1}, {top, left, 1}, {left, bottom, 1}};
    for (const auto& s : sides)
        cam_contour_push_use(c, cam_edge_use_new(c, geo_edge_new_line(&s.a, &s.b), s.direction), 0);
    return c;
}

TEST(RayCrossingsTest, VertexStartingABackwardUseCountsOnce)
{
    ContourPtr diamond(diamondWithABackwardSide());
    ASSERT_TRUE(diamond->closed);
    const geo_point centre = {0, 0};
    EXPECT_EQ(cam_contour_ray_crossings(diamond.get(), &centre, true), 1);
    RegionPtr region(regionOf({diamond.release()}));
    EXPECT_EQ(cam_region_classify_point(region.get(), &centre), CAM_INSIDE);
}

// Two quarter arcs meeting at the origin, both level there: the lower one ends at its top,
// the upper one starts at its bottom, and the outline crosses the x axis there. Closed by the
// lines (-1, 1) - (-1, -1) - (1, -1).
cam_contour* levelJointContour()
{
    const geo_point lowCentre = {0, -1}, highCentre = {0, 1}, a = {1, -1}, o = {0, 0}, b = {-1, 1}, c = {-1, -1};
    cam_contour* contour = cam_contour_new(nullptr, nullptr);
    cam_contour_push_edge(contour, geo_edge_new_arc_center(&lowCentre, &a, &o, 1), 0);
    cam_contour_push_edge(contour, geo_edge_new_arc_center(&highCentre, &o, &b, -1), 0);
    cam_contour_push_edge(contour, geo_edge_new_line(&b, &c), 0);
    cam_contour_push_edge(contour, geo_edge_new_line(&c, &a), 0);
    return contour;
}

TEST(RayCrossingsTest, TouchAtAJointIsCastAgain)
{
    RegionPtr region(regionOf({levelJointContour()}));
    cam_contour* contour = cam_region_outer(region.get());
    ASSERT_TRUE(contour->closed);
    const geo_point inside = {-0.5, 0};
    EXPECT_EQ(cam_contour_ray_crossings(contour, &inside, true), GEO_RAY_AMBIGUOUS);
    EXPECT_EQ(cam_region_classify_point(region.get(), &inside), CAM_INSIDE);
    const geo_point above = {-0.5, 0.5};
    EXPECT_EQ(cam_region_classify_point(region.get(), &above), CAM_OUTSIDE);
}

TEST(RayCrossingsTest, RegionSumsItsContoursAndStopsAtTheBoundary)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(4, 4, 6, 6)))}));
    const geo_point material = {2, 5}, island = {5, 5}, onIsland = {6, 5};
    EXPECT_EQ(cam_region_ray_crossings(region.get(), &material, true), 3);
    EXPECT_EQ(cam_region_ray_crossings(region.get(), &island, true), 2);
    EXPECT_EQ(cam_region_ray_crossings(region.get(), &onIsland, true), GEO_RAY_ON_SPAN);
    EXPECT_EQ(cam_region_ray_crossings_dir(region.get(), &material, 0, 1, true), 1) << "straight up";
}

TEST(RayCrossingsTest, ContourClassificationUsesThePointInEdgesTest)
{
    ASSERT_NE(cam_contour_classify_mode, 0);
    // Level with the island's sides and through its corners: the edge test turns the edges
    // until its cast comes clean.
    ContourPtr island(polygonContour(reversed(rectangle(4, 4, 6, 6))));
    const struct {
        geo_point p;
        int expected;
    } cases[] = {{{5, 5}, CAM_OUTSIDE}, {{5, 4}, CAM_ON_BOUNDARY}, {{2, 4}, CAM_INSIDE}, {{2, 6}, CAM_INSIDE}};
    for (const auto& c : cases)
        EXPECT_EQ(cam_contour_classify_point(island.get(), &c.p), c.expected) << c.p.x << ", " << c.p.y;
}

// A ray through a vertex where the outline turns back crosses it twice or not at all: the
// bottom of a notch between two teeth, the tip of a tooth; and a ray through the seam of a
// full circle travelled backwards crosses it once.
TEST(RayCrossingsTest, VertexWhereTheOutlineTurnsBackKeepsTheParity)
{
    RegionPtr teeth(regionOf({polygonContour({{0, 0}, {24, 0}, {24, 16}, {18, 8}, {12, 16}, {6, 8}, {0, 16}})}));
    cam_contour* island = circleContour(10, 10, 3);
    cam_contour_reverse(island);
    RegionPtr ring(regionOf({polygonContour(rectangle(0, 0, 20, 20)), island}));
    const struct {
        const char* what;
        const cam_region* region;
        geo_point p;
        int expected;
    } cases[] = {
        {"level with both notches' bottoms, in a tooth", teeth.get(), {9, 8}, CAM_INSIDE},
        {"level with the notches' bottoms, in the last tooth", teeth.get(), {21, 8}, CAM_INSIDE},
        {"level with the teeth's tips, between two", teeth.get(), {-3, 16}, CAM_OUTSIDE},
        {"in the round island, level with its seam", ring.get(), {10, 10}, CAM_OUTSIDE},
        {"beside the round island, level with its seam", ring.get(), {5, 10}, CAM_INSIDE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cam_region_classify_point(c.region, &c.p), c.expected) << c.what;
}

} // namespace
