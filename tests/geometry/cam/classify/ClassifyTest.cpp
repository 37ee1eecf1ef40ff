#include "tests/geometry/cam/Shapes.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/cam/classify/EdgeLists.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/SpanQueries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RegionPointCase {
    const char* name;
    geo_point p;
    int expected;
};

std::ostream& operator<<(std::ostream& os, const RegionPointCase& c)
{
    return os << "{ " << c.name << ", (" << c.p.x << ", " << c.p.y << ") }";
}

class SquareWithIslandClassifies : public testing::TestWithParam<RegionPointCase> {};

TEST_P(SquareWithIslandClassifies, PointAsExpected)
{
    RegionPtr region(
        regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(4, 4, 6, 6)))}));
    EXPECT_EQ(cam_region_classify_point(region.get(), &GetParam().p), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SquareWithIslandClassifies,
                         testing::Values(RegionPointCase{"in material", {2, 3}, CAM_INSIDE},
                                         RegionPointCase{"in the island", {5, 5}, CAM_OUTSIDE},
                                         RegionPointCase{"outside", {12, 5}, CAM_OUTSIDE},
                                         RegionPointCase{"on an edge", {10, 5}, CAM_ON_BOUNDARY},
                                         RegionPointCase{"on the island edge", {4, 5}, CAM_ON_BOUNDARY},
                                         // The horizontal ray runs along the island's sides
                                         // and through vertices: it is cast again at an angle.
                                         RegionPointCase{"level with island sides", {1, 4}, CAM_INSIDE},
                                         RegionPointCase{"level with a vertex", {-1, 10}, CAM_OUTSIDE},
                                         RegionPointCase{"on a vertex", {10, 10}, CAM_ON_BOUNDARY}));

TEST(ClassifyTest, ClockwiseContourCountsItsRightSideAsMaterial)
{
    ContourPtr island(polygonContour(reversed(rectangle(0, 0, 2, 2))));
    const geo_point in = {1, 1}, out = {3, 1};
    EXPECT_EQ(cam_contour_classify_point(island.get(), &in), CAM_OUTSIDE);
    EXPECT_EQ(cam_contour_classify_point(island.get(), &out), CAM_INSIDE);
    // Rays along a side and through a vertex are cast again at an angle.
    for (const geo_point level : {geo_point{-1, 2}, geo_point{-1, 0}})
        EXPECT_EQ(cam_contour_classify_point(island.get(), &level), CAM_INSIDE) << level.x << ", " << level.y;
}

TEST(ClassifyTest, PointInsideACircleArcContour)
{
    ContourPtr circle(circleContour(0, 0, 1));
    const geo_point in = {0.5, 0}, out = {1.5, 0}, on = {0, 1};
    EXPECT_EQ(cam_contour_classify_point(circle.get(), &in), CAM_INSIDE);
    EXPECT_EQ(cam_contour_classify_point(circle.get(), &out), CAM_OUTSIDE);
    EXPECT_EQ(cam_contour_classify_point(circle.get(), &on), CAM_ON_BOUNDARY);
}

TEST(ClassifyTest, APointOnANearlyLevelFlatArcLiesOnIt)
{
    // The level ray from the point meets the arc at a graze, where an error of the crossing
    // across the ray grows by the inverse slope along it: from the arc's centre, 2,500 and
    // 250,000 away, it left the crossing too far from the point at the tolerance a boolean
    // classifies with under the polyline tolerance.
    constexpr double kClassifyingTolerance = 1e-8;
    for (const double bulge : {1e-3, 1e-5}) {
        const geo_point from = {0, 0}, to = {10, 1e-4};
        const std::unique_ptr<geo_edge, void (*)(void*)> arc(geo_edge_new_arc_bulge(&from, &to, bulge), geo_edge_free);
        ToleranceScope scope(kClassifyingTolerance);
        for (const double t : {0.3, 0.6}) {
            SCOPED_TRACE(testing::Message() << "bulge " << bulge << ", at " << t);
            const geo_param at = {t, 0};
            geo_point p;
            ASSERT_TRUE(geo_edge_point_at(arc.get(), &at, &p));
            EXPECT_EQ(cam_edge_ray_crossings(arc.get(), &p, true), GEO_RAY_ON_SPAN);
        }
    }
}

TEST(ClassifyTest, APointOfANearlyLevelArcLiesOnItsCopyMadeInHalves)
{
    // Slope 0.002, radius 280,000: the level ray meets the halves at a graze, and the rounding
    // between the two records put the crossing more than 1e-13 along the ray from the point.
    const geo_point from = {0.33898277076890992, 3.0152012435922564}, to = {-4.7443951845445076, 3.0055208293588427};
    const std::unique_ptr<geo_edge, void (*)(void*)> arc(
        geo_edge_new_arc_bulge(&from, &to, -4.5602111249497858e-06), geo_edge_free);
    geo_point p[5];
    for (int i = 0; i < 5; ++i) {
        const geo_param at = {0.25 * i, 0};
        ASSERT_TRUE(geo_edge_point_at(arc.get(), &at, &p[i]));
    }
    EdgeListPtr halves(geo_list_new());
    for (int half = 0; half < 2; ++half) {
        geo_arc record;
        geo_bulge_from_3pt(&p[2 * half], &p[2 * half + 1], &p[2 * half + 2], &record);
        geo_list_append(halves.get(), geo_edge_new_arc_bulge(&p[2 * half], &p[2 * half + 2], record.bulge));
    }
    // The tolerance a boolean classifies with under the default one.
    ToleranceScope scope(1e-14);
    for (const double t : {0.1, 0.3275471, 0.6, 0.9}) {
        const geo_param at = {t, 0};
        geo_point q;
        ASSERT_TRUE(geo_edge_point_at(arc.get(), &at, &q));
        EXPECT_EQ(cam_edges_classify_point(halves.get(), &q), CAM_ON_BOUNDARY) << "at " << t;
    }
}

TEST(ClassifyTest, APointAFewTolerancesInsideTheRoundedCornerOfASmallOutlineIsInside)
{
    // A square 1e-3 wide with its top right corner rounded (radius 7.5e-4), as a pocket's tool
    // centre area at the scale of 0.001: the ray from a point 5e-5 inside the arc meets it within
    // the arc's parameter tolerance, which once also stood for the distance along the ray, so
    // that the point was taken on the outline and a link cut across the corner.
    constexpr double kSide = 1e-3, kRadius = 7.5e-4, kDepth = 5e-5;
    const geo_point centre = {kSide - kRadius, kSide - kRadius};
    const geo_point corners[] = {{0, 0}, {kSide, 0}, {kSide, centre.y}, {centre.x, kSide}, {0, kSide}};
    for (const double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
        ToleranceScope scope(tolerance);
        cam_contour* outline = cam_contour_new(nullptr, nullptr);
        for (int i = 0; i < 5; ++i) {
            const geo_point &from = corners[i], &to = corners[(i + 1) % 5];
            cam_contour_push_edge(outline, i == 2 ? geo_edge_new_arc_bulge(&from, &to, std::tan(GEO_PI / 8))
                                                  : geo_edge_new_line(&from, &to), 0);
        }
        RegionPtr region(regionOf({outline}));
        for (const double angle : {0.01, 0.3, 1.2}) {
            SCOPED_TRACE(testing::Message() << "angle " << angle);
            const geo_point p = {centre.x + (kRadius - kDepth) * std::cos(angle),
                                 centre.y + (kRadius - kDepth) * std::sin(angle)};
            EXPECT_EQ(cam_region_classify_point(region.get(), &p), CAM_INSIDE);
        }
    }
}

TEST(ClassifyTest, NonFinitePointIsUndetermined)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 1, 1))}));
    const geo_point p = {std::nan(""), 0};
    EXPECT_EQ(cam_region_classify_point(region.get(), &p), CAM_UNDETERMINED);
}

geo_list* edgesOf(const std::vector<std::vector<geo_point>>& polygons)
{
    geo_list* edges = geo_list_new();
    for (const auto& pts : polygons)
        for (size_t i = 0; i < pts.size(); ++i)
            geo_list_append(edges, geo_edge_new_line(&pts[i], &pts[(i + 1) % pts.size()]));
    return edges;
}

TEST(ClassifyTest, EdgeSoupNestsIntoOuterContoursWithIslandsWhateverTheirDirections)
{
    // Outer square with a hole that holds a second, small region; edges shuffled and reversed.
    geo_list* edges = edgesOf({reversed(rectangle(0, 0, 10, 10)), rectangle(2, 2, 8, 8), rectangle(4, 4, 5, 5)});
    geo_list_reverse(edges);
    RegionListPtr regions(cam_regions_from_edges(edges, nullptr, 1e-9, nullptr));
    geo_list_delete(edges);
    ASSERT_EQ(geo_list_count(regions.get()), 2);
    auto* big = static_cast<cam_region*>(geo_list_first_data(regions.get()));
    auto* small = static_cast<cam_region*>(geo_list_last_data(regions.get()));
    ASSERT_EQ(geo_list_count(big->contours), 2);
    EXPECT_EQ(cam_contour_orientation(cam_region_outer(big)), CAM_CCW);
    EXPECT_EQ(cam_contour_orientation(static_cast<cam_contour*>(geo_list_last_data(big->contours))), CAM_CW);
    EXPECT_NEAR(cam_region_area(big), 64, 1e-9);
    EXPECT_NEAR(cam_region_area(small), 1, 1e-9);
}

TEST(ClassifyTest, ChainingClosesSmallGapsAndLeavesOpenChainsOpen)
{
    geo_list* edges = geo_list_new();
    const geo_point a = {0, 0}, b = {10, 0}, b2 = {10, 1e-7}, c = {10, 10}, d = {20, 20}, e = {30, 20};
    geo_list_append(edges, geo_edge_new_line(&a, &b));
    geo_list_append(edges, geo_edge_new_line(&b2, &c));
    geo_list_append(edges, geo_edge_new_line(&c, &a));
    geo_list_append(edges, geo_edge_new_line(&d, &e));
    geo_list* contours = cam_contours_from_edge_soup(nullptr, edges, nullptr, false, 1e-6);
    ASSERT_EQ(geo_list_count(contours), 2);
    auto* first = static_cast<cam_contour*>(geo_list_first_data(contours));
    auto* second = static_cast<cam_contour*>(geo_list_last_data(contours));
    EXPECT_TRUE(first->closed);
    EXPECT_FALSE(second->closed);
    EXPECT_NEAR(cam_contour_area(first), 50, 1e-5);
    geo_list_delete_with(contours, cam_contour_free);
    geo_list_delete(edges);
}

TEST(ClassifyTest, ByOrientationAClockwiseLoopOutsideEveryOuterIsDropped)
{
    geo_list* contours = geo_list_new();
    geo_list_append(contours, polygonContour(rectangle(0, 0, 10, 10)));
    geo_list_append(contours, polygonContour(reversed(rectangle(2, 2, 3, 3))));
    geo_list_append(contours, polygonContour(reversed(rectangle(20, 2, 23, 3))));
    RegionListPtr regions(cam_regions_from_contours(contours, nullptr, true));
    geo_list_delete(contours);
    ASSERT_EQ(geo_list_count(regions.get()), 1);
    EXPECT_NEAR(cam_region_area(static_cast<cam_region*>(geo_list_first_data(regions.get()))), 99, 1e-9);
}

} // namespace
