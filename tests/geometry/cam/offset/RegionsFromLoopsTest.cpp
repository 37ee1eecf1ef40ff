/*
 * Checks how cam_regions_from_loops sorts a loose list of contours into regions, where a
 * counter-clockwise loop bounds material and a clockwise one inside it is an island. The tests
 * build contours from literal coordinates, pass the list in, and judge the result by region count,
 * contours per region and net area, so a wrongly nested island shows up as a wrong area. The call
 * empties the input list and hands back the region list, either a new one or the one passed in.
 */
#include "tests/geometry/cam/Shapes.h"

#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/RegionLists.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

namespace {

TEST(RegionsFromLoopsTest, OuterLoopTakesTheIslandsInsideItAndOthersFormTheirOwnRegions)
{
    // The island comes before the loop that holds it, so nesting can't rely on input order. The
    // last contour, built with false, must leave no trace in the counts or areas below.
    ContourListPtr loops(contourList({polygonContour(reversed(rectangle(2, 2, 4, 4))), polygonContour(rectangle(20, 0, 25, 5)),
                                   polygonContour(rectangle(0, 0, 10, 10)), polygonContour(rectangle(1, 1, 2, 2), false)}));
    RegionListPtr regions(cam_regions_from_loops(loops.get(), nullptr));
    ASSERT_TRUE(regions);
    // The contours have left the input list, which itself still belongs to the caller.
    EXPECT_EQ(geo_list_count(loops.get()), 0);
    ASSERT_EQ(geo_list_count(regions.get()), 2);
    // Farthest right first.
    auto* first = static_cast<cam_region*>(geo_list_first_data(regions.get()));
    // The right edges are at x = 25 and x = 10, so the 10 by 10 square comes last: 100 - 4 = 96
    // with its island.
    auto* second = static_cast<cam_region*>(geo_list_last_data(regions.get()));
    EXPECT_NEAR(cam_region_area(first), 25, 1e-9);
    EXPECT_EQ(geo_list_count(second->contours), 2);
    EXPECT_NEAR(cam_region_area(second), 96, 1e-9);
    EXPECT_EQ(cam_contour_orientation(cam_region_outer(second)), CAM_CCW);
}

// The ray from the island's probe point (12, 10) runs through the diamond's right vertex: it is
// cast again, and the island still nests.
TEST(RegionsFromLoopsTest, AnIslandLevelWithAVertexOfTheOuterLoopIsItsIsland)
{
    ContourListPtr loops(contourList({polygonContour({{10, 0}, {20, 10}, {10, 20}, {0, 10}}),
                                      polygonContour({{12, 11}, {12, 9}, {8, 9}, {8, 11}})}));
    RegionListPtr regions(cam_regions_from_loops(loops.get(), nullptr));
    ASSERT_EQ(geo_list_count(regions.get()), 1);
    auto* region = static_cast<cam_region*>(geo_list_first_data(regions.get()));
    EXPECT_EQ(geo_list_count(region->contours), 2);
    // The diamond's diagonals are both 20, giving 200; the island is 4 by 2.
    EXPECT_NEAR(cam_region_area(region), 200 - 8, 1e-9);
}

TEST(RegionsFromLoopsTest, ACounterClockwiseLoopInsideTheOuterLoopAndNoIslandAddsNothing)
{
    // Material within material: the outer loop with its island alone.
    ContourListPtr loops(contourList({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(rectangle(1, 1, 3, 3)),
                                      polygonContour(reversed(rectangle(6, 6, 8, 8)))}));
    RegionListPtr regions(cam_regions_from_loops(loops.get(), nullptr));
    ASSERT_EQ(geo_list_count(regions.get()), 1);
    auto* region = static_cast<cam_region*>(geo_list_first_data(regions.get()));
    EXPECT_EQ(geo_list_count(region->contours), 2);
    // The inner counter-clockwise square also has area 4, so counting it as material would bring
    // the area back to 100.
    EXPECT_NEAR(cam_region_area(region), 100 - 4, 1e-9);
}

TEST(RegionsFromLoopsTest, ClockwiseLoopAroundEverythingDropsItAll)
{
    ContourListPtr loops(contourList({polygonContour(reversed(rectangle(0, 0, 10, 10))), polygonContour(rectangle(2, 2, 4, 4)),
                                   polygonContour(reversed(rectangle(2.5, 2.5, 3, 3)))}));
    RegionListPtr regions(cam_regions_from_loops(loops.get(), nullptr));
    ASSERT_TRUE(regions);
    // An empty list, not null, is the result when nothing survives, and the input is still used
    // up.
    EXPECT_EQ(geo_list_count(regions.get()), 0);
    EXPECT_EQ(geo_list_count(loops.get()), 0);
}

TEST(RegionsFromLoopsTest, LoopCancelledByAnIslandOnItYieldsNoRegion)
{
    ContourListPtr loops(contourList({polygonContour(reversed(rectangle(0, 0, 10, 10))), polygonContour(rectangle(0, 0, 10, 10)),
                                   polygonContour(rectangle(20, 0, 21, 1))}));
    RegionListPtr regions(cam_regions_from_loops(loops.get(), nullptr));
    ASSERT_TRUE(regions);
    // The coinciding squares leave 100 - 100 = 0, so just the unit square remains.
    ASSERT_EQ(geo_list_count(regions.get()), 1);
    EXPECT_NEAR(cam_region_area(static_cast<cam_region*>(geo_list_first_data(regions.get()))), 1, 1e-9);
}

TEST(RegionsFromLoopsTest, ASmallLoopOfSomeWidthBoundsARegionThoughItsAreaIsBelowTheTolerance)
{
    for (const double tolerance : {1e-12, 1e-6}) {
        // Must precede the leg computation, which reads the tolerance in force.
        ToleranceScope scope{tolerance};
        // Some thirty point tolerances wide: material a pass must reach.
        const double leg = 100 * geo_point_tolerance();
        ContourListPtr loops(contourList({polygonContour({{0, 0}, {leg, 0}, {0, leg}})}));
        RegionListPtr regions(cam_regions_from_loops(loops.get(), nullptr));
        ASSERT_EQ(geo_list_count(regions.get()), 1) << tolerance;
        // The margin scales with the area, leg * leg / 2, because a fixed 1e-9 could let a tiny
        // triangle pass with an area of zero.
        EXPECT_NEAR(cam_region_area(static_cast<cam_region*>(geo_list_first_data(regions.get()))), leg * leg / 2,
                    1e-9 * leg * leg)
            << tolerance;
    }
}

TEST(RegionsFromLoopsTest, AppendsToTheGivenList)
{
    RegionListPtr out(geo_list_new());
    ContourListPtr first(contourList({polygonContour(rectangle(0, 0, 1, 1))}));
    ContourListPtr second(contourList({polygonContour(rectangle(5, 0, 6, 1))}));
    // Given a list, the call returns that same pointer, so the result must not go into a second
    // RegionListPtr; out already owns it.
    EXPECT_EQ(cam_regions_from_loops(first.get(), out.get()), out.get());
    cam_regions_from_loops(second.get(), out.get());
    EXPECT_EQ(geo_list_count(out.get()), 2);
    ContourListPtr none(geo_list_new());
    // With null, the caller owns the new list, even when there were no loops to fill it.
    RegionListPtr empty(cam_regions_from_loops(none.get(), nullptr));
    EXPECT_EQ(geo_list_count(empty.get()), 0);
}

} // namespace
