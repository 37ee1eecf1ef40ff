/*
 * Checks how a flat list of contours is sorted into regions, each an outer contour with the
 * islands directly inside it. One way of sorting decides by nesting depth alone, the other keeps
 * the orientations the contours come with. The tests build the list from small polygons and judge
 * the regions by their number and net area, in which islands count as removed.
 */
#include "Shapes.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/ContourQueries.h"

#include <gtest/gtest.h>

namespace {

// Gives null once the index runs past the end, so the tests assert the region count before they
// dereference the result.
cam_region* nthRegion(const geo_list* regions, int index)
{
    geo_list_node* n = geo_list_first(regions);
    while (n && index--)
        n = geo_node_next(n);
    return n ? static_cast<cam_region*>(geo_node_data(n)) : nullptr;
}

TEST(NestingTest, SquaresInsideSquaresAlternateBetweenOuterAndIsland)
{
    // Orientations as they come; nesting decides them.
    ContourListPtr contours(contourList({polygonContour(rectangle(4, 4, 6, 6)), polygonContour(rectangle(0, 0, 10, 10)),
                                          polygonContour(reversed(rectangle(2, 2, 8, 8)))}));
    // The squares have areas 4, 100 and 36. Depth makes the 100 an outer contour, the 36 its
    // island and the 4 a new outer contour, so the areas are 100 - 36 = 64 and 4. The largest
    // comes first although it was second in the input.
    RegionListPtr regions(cam_regions_from_contours_by_nesting(contours.get(), nullptr));
    ASSERT_EQ(geo_list_count(regions.get()), 2);
    // The contours have moved into the regions, which leaves the source list empty.
    EXPECT_EQ(geo_list_count(contours.get()), 0);
    const cam_region* big = nthRegion(regions.get(), 0);
    const cam_region* small = nthRegion(regions.get(), 1);
    EXPECT_EQ(geo_list_count(big->contours), 2);
    EXPECT_NEAR(cam_region_area(big), 64, 1e-9);
    EXPECT_EQ(cam_contour_orientation(cam_region_outer(big)), CAM_CCW);
    EXPECT_EQ(geo_list_count(small->contours), 1);
    EXPECT_NEAR(cam_region_area(small), 4, 1e-9);
}

TEST(NestingTest, KeepingOrientationsTakesOnlyTheIslandsDirectlyInside)
{
    // Four levels: the clockwise innermost square belongs to the counter-clockwise one around
    // it, not to the outermost.
    ContourListPtr contours(contourList({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(1, 1, 9, 9))),
                                          polygonContour(rectangle(2, 2, 8, 8)), polygonContour(reversed(rectangle(3, 3, 7, 7)))}));
    RegionListPtr regions(cam_regions_from_contours(contours.get(), nullptr, true));
    ASSERT_EQ(geo_list_count(regions.get()), 2);
    // Were the innermost square given to the outermost contour, the areas would be 100 - 64 - 16 =
    // 20 and 36 instead of 36 and 20.
    EXPECT_NEAR(cam_region_area(nthRegion(regions.get(), 0)), 100 - 64, 1e-9);
    EXPECT_NEAR(cam_region_area(nthRegion(regions.get(), 1)), 36 - 16, 1e-9);
}

TEST(NestingTest, KeepingOrientationsDropsAClockwiseContourOutsideEverything)
{
    ContourListPtr contours(contourList({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(20, 0, 21, 1))),
                                          polygonContour({{0, 0}, {1, 0}}, false)}));
    RegionListPtr regions(cam_regions_from_contours(contours.get(), nullptr, true));
    // Neither the clockwise square, which has no contour around it, nor the open two-point contour
    // makes a region.
    ASSERT_EQ(geo_list_count(regions.get()), 1);
    EXPECT_NEAR(cam_region_area(nthRegion(regions.get(), 0)), 100, 1e-9);
}

TEST(NestingTest, IslandStartingOnTheOuterContourIsStillAnIsland)
{
    // The first vertex (0, 4) and the whole side from (0, 6) back to it lie on the outer contour's
    // left side, so that vertex alone cannot show what is inside. The island takes 2 * 2 = 4 from
    // 100.
    ContourListPtr contours(contourList({polygonContour(rectangle(0, 0, 10, 10)), polygonContour({{0, 4}, {2, 4}, {2, 6}, {0, 6}})}));
    RegionListPtr regions(cam_regions_from_contours_by_nesting(contours.get(), nullptr));
    ASSERT_EQ(geo_list_count(regions.get()), 1);
    EXPECT_NEAR(cam_region_area(nthRegion(regions.get(), 0)), 96, 1e-9);
}

} // namespace
