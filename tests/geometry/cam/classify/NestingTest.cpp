/*
 * Checks how loose contours are sorted into regions, each an outer contour with the islands
 * directly inside it. Two calls are covered: cam_regions_from_contours_by_nesting, where
 * containment alone decides, and cam_regions_from_contours with its last argument true, where the
 * direction of each contour counts too. The tests fill a contour list, run one of the calls and
 * compare the number of regions and their net areas, outer minus islands, with values worked out
 * by hand.
 */
#include "tests/geometry/cam/Shapes.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourQueries.h"

#include <gtest/gtest.h>

namespace {

// Counts index down along the list, so 0 gives the first region, and an index past the end gives
// null rather than a bad read.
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
    RegionListPtr regions(cam_regions_from_contours_by_nesting(contours.get(), nullptr));
    ASSERT_EQ(geo_list_count(regions.get()), 2);
    // The call takes the contours out of the input list.
    EXPECT_EQ(geo_list_count(contours.get()), 0);
    // The region of the 10 by 10 square comes first although the innermost square was listed
    // first. Its area is 100 - 36 = 64.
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
    // Were the innermost square given to the outermost one, the areas would be 100 - 64 - 16 = 20
    // and 36 instead of 36 and 20.
    EXPECT_NEAR(cam_region_area(nthRegion(regions.get(), 0)), 100 - 64, 1e-9);
    EXPECT_NEAR(cam_region_area(nthRegion(regions.get(), 1)), 36 - 16, 1e-9);
}

TEST(NestingTest, KeepingOrientationsDropsAClockwiseContourOutsideEverything)
{
    ContourListPtr contours(contourList({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(20, 0, 21, 1))),
                                          polygonContour({{0, 0}, {1, 0}}, false)}));
    RegionListPtr regions(cam_regions_from_contours(contours.get(), nullptr, true));
    ASSERT_EQ(geo_list_count(regions.get()), 1);
    // The full 100 shows that neither of the other two contours was subtracted as an island.
    EXPECT_NEAR(cam_region_area(nthRegion(regions.get(), 0)), 100, 1e-9);
}

TEST(NestingTest, IslandStartingOnTheOuterContourIsStillAnIsland)
{
    // The island's first vertex (0, 4) lies on the outer's left side, so that point alone cannot
    // tell inside from outside. The area left is 100 - 4 = 96.
    ContourListPtr contours(contourList({polygonContour(rectangle(0, 0, 10, 10)), polygonContour({{0, 4}, {2, 4}, {2, 6}, {0, 6}})}));
    RegionListPtr regions(cam_regions_from_contours_by_nesting(contours.get(), nullptr));
    ASSERT_EQ(geo_list_count(regions.get()), 1);
    EXPECT_NEAR(cam_region_area(nthRegion(regions.get(), 0)), 96, 1e-9);
}


// A small region whose island lies on its right wall: both loops reach as far right, and the
// region's whole area is below the point tolerance though it is hundreds of tolerances wide.
class SmallRegionNesting : public testing::TestWithParam<double> {
protected:
    // As a fixture member it is constructed before the test body and outlives it, so contours are
    // built, nested and measured under one tolerance.
    ToleranceScope tolerance{GetParam()};
};

TEST_P(SmallRegionNesting, AnIslandOnTheRightWallStaysAnIslandWhateverTheOrientations)
{
    // With a tolerance of 1e-6 the side is 3e-4 and the area 9e-8, well below the tolerance.
    const double side = 300 * geo_point_tolerance();
    const std::vector<geo_point> outer = rectangle(0, 0, side, side), island = rectangle(side / 2, side / 3, side, 2 * side / 3);
    ASSERT_LT(side * side, geo_point_tolerance());
    struct Arrangement {
        const char* name;
        bool islandFirst, outerCcw, islandCcw;
    };
    const Arrangement arrangements[] = {{"clockwise outer, counter-clockwise island", false, false, true},
                                        {"both counter-clockwise, the island listed first", true, true, true},
                                        {"both clockwise, the island listed first", true, false, false}};
    for (const Arrangement& a : arrangements) {
        cam_contour* o = polygonContour(a.outerCcw ? outer : reversed(outer));
        cam_contour* i = polygonContour(a.islandCcw ? island : reversed(island));
        ContourListPtr contours(contourList(a.islandFirst ? std::vector<cam_contour*>{i, o} : std::vector<cam_contour*>{o, i}));
        RegionListPtr regions(cam_regions_from_contours_by_nesting(contours.get(), nullptr));
        EXPECT_EQ(geo_list_count(regions.get()), 1) << a.name;
        const cam_region* region = nthRegion(regions.get(), 0);
        // The count above is only an EXPECT, so an empty result must stop here before region is
        // dereferenced.
        ASSERT_NE(region, nullptr) << a.name;
        EXPECT_EQ(geo_list_count(region->contours), 2) << a.name;
        // The island covers 1/2 by 1/3 of the square, leaving 5/6. The margin scales with the area
        // because a fixed 1e-9 would exceed the whole area at the smaller tolerance.
        EXPECT_NEAR(cam_region_area(region), side * side * 5 / 6, 1e-9 * side * side) << a.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Tolerances, SmallRegionNesting, testing::Values(1e-12, 1e-6));

} // namespace
