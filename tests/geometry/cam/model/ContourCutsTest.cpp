// Positions along contours and the cuts and copies made at them, with the nearest-point forms
// they rest on.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/model/ContourCuts.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/kernel/EdgeOperations.h"

#include <gtest/gtest.h>

namespace {


geo_point pointOf(const cam_edge_use* use, const geo_param& t)
{
    geo_point p = {0, 0};
    cam_edge_use_point_at(use, &t, &p);
    return p;
}

TEST(ContourCutsTest, PositionsCompareAlongTravel)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    cam_edge_use* a = useAt(square.get(), 0);
    cam_edge_use* b = useAt(square.get(), 2);
    EXPECT_EQ(cam_contour_pos_compare(a, 0.5, a, 0.5 + 1e-13), 0);
    EXPECT_EQ(cam_contour_pos_compare(a, 0.2, a, 0.5), -1);
    EXPECT_EQ(cam_contour_pos_compare(a, 0.5, a, 0.2), 1);
    EXPECT_EQ(cam_contour_pos_compare(a, 0.9, b, 0.1), -1);
    EXPECT_EQ(cam_contour_pos_compare(b, 0.1, a, 0.9), 1);
    a->direction = -1; // travelled backwards, the larger parameter comes first
    EXPECT_EQ(cam_contour_pos_compare(a, 0.5, a, 0.2), -1);
}

TEST(ContourCutsTest, NearestPointBeyondACornerIsTheCornerOnlyWithEnds)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const geo_point p = {12, -1};
    cam_contour_pos pos;
    geo_point foot;
    ASSERT_TRUE(cam_contour_nearest_point(square.get(), &p, true, &pos, &foot));
    EXPECT_DOUBLE_EQ(foot.x, 10);
    EXPECT_DOUBLE_EQ(foot.y, 0);
    // Without ends only feet inside an edge's range count: the right side's line, level with p
    // below its range, has none; the bottom's neither. A point beside the right side has one.
    EXPECT_FALSE(cam_contour_nearest_point(square.get(), &p, false, &pos, &foot));
    const geo_point beside = {12, 4};
    ASSERT_TRUE(cam_contour_nearest_point(square.get(), &beside, false, &pos, &foot));
    EXPECT_EQ(pos.use, useAt(square.get(), 1));
    EXPECT_DOUBLE_EQ(foot.y, 4);
}

TEST(ContourCutsTest, EquallyNearCandidatesKeepTheEarlierAndFlagsFilter)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const geo_point centre = {5, 5};
    cam_contour_pos pos;
    geo_point foot;
    ASSERT_TRUE(cam_contour_nearest_point(square.get(), &centre, true, &pos, &foot));
    EXPECT_EQ(pos.use, useAt(square.get(), 0));
    useAt(square.get(), 2)->flags = CAM_USE_ISLAND;
    ASSERT_TRUE(cam_contour_nearest_point_flagged(square.get(), &centre, CAM_USE_ISLAND, true, &pos, &foot));
    EXPECT_EQ(pos.use, useAt(square.get(), 2));
    EXPECT_DOUBLE_EQ(foot.y, 10);
    EXPECT_FALSE(cam_contour_nearest_point_flagged(square.get(), &centre, CAM_USE_BOUNDARY, true, &pos, &foot));
}

TEST(ContourCutsTest, ClosestContourOfAListAndOfARegion)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10)),
                               polygonContour(reversed(rectangle(4, 4, 6, 6)))}));
    const geo_point p = {5, 3};
    geo_point foot;
    EXPECT_EQ(cam_contours_closest_point(region->contours, &p, true, nullptr, &foot), region->contours->last);
    EXPECT_DOUBLE_EQ(foot.y, 4);
    const geo_point q = {5, 1};
    EXPECT_EQ(cam_region_nearest_contour(region.get(), &q, true, nullptr, &foot), cam_region_outer(region.get()));
    EXPECT_EQ(cam_region_nearest_contour(nullptr, &q, true, nullptr, &foot), nullptr);
}

TEST(ContourCutsTest, SplittingAtTheNearestPositionCutsTheSideThere)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const geo_point p = {3, -1};
    geo_point at;
    cam_edge_use* copy = cam_contour_split_at_nearest(square.get(), &p, &at);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(geo_list_count(square->uses), 5);
    EXPECT_DOUBLE_EQ(at.x, 3);
    EXPECT_DOUBLE_EQ(pointOf(copy, cam_edge_use_end_param(copy)).x, 3);
}

TEST(ContourCutsTest, CircleCutAtItsYExtremaGivesPiecesInTravelOrder)
{
    ContourPtr circle(circleContour(0, 0, 2));
    cam_contour_split_at_extrema(circle.get(), 1);
    ASSERT_EQ(geo_list_count(circle->uses), 3);
    EXPECT_NEAR(pointOf(useAt(circle.get(), 0), cam_edge_use_end_param(useAt(circle.get(), 0))).y, 2, 1e-12);
    EXPECT_NEAR(pointOf(useAt(circle.get(), 1), cam_edge_use_end_param(useAt(circle.get(), 1))).y, -2, 1e-12);
    EXPECT_TRUE(circle->closed);
    EXPECT_NEAR(cam_contour_area(circle.get()), 4 * 3.141592653589793, 1e-9);
    // Lines have no interior extrema; uses without the bits are left whole.
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    EXPECT_EQ(cam_edge_use_split_at_extrema(useAt(square.get(), 0), 0), nullptr);
    ContourPtr other(circleContour(0, 0, 2));
    cam_contour_split_at_extrema_flagged(other.get(), 1, CAM_USE_ISLAND);
    EXPECT_EQ(geo_list_count(other->uses), 1);
}

TEST(ContourCutsTest, TrimmingAClosedContourStartsAtTheFirstUse)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const geo_param from = {0.5, 1}, to = {0.5, 1};
    EXPECT_EQ(cam_contour_trim_closed(square.get(), useAt(square.get(), 2), &from, useAt(square.get(), 0), &to), 0);
    // From the middle of the top side round by the left side to the middle of the bottom.
    EXPECT_EQ(geo_list_count(square->uses), 3);
    EXPECT_NEAR(cam_contour_length(square.get()), 20, 1e-12);
    geo_point s;
    ASSERT_TRUE(cam_contour_start_point(square.get(), &s));
    EXPECT_DOUBLE_EQ(s.x, 5);
    EXPECT_DOUBLE_EQ(s.y, 10);
}

TEST(ContourCutsTest, EndsThatOvershootAreTrimmedBackToWhereTheyCross)
{
    // The first side starts a little left of the corner, the last ends a little below it.
    ContourPtr square(polygonContour({{-0.001, 0}, {10, 0}, {10, 10}, {0, 10}, {0, -0.001}}, false));
    EXPECT_FALSE(cam_contour_close_by_trim(square.get(), 1e-4)); // farther apart than the limit
    ASSERT_TRUE(cam_contour_close_by_trim(square.get(), 0.01));
    EXPECT_TRUE(square->closed);
    EXPECT_NEAR(cam_contour_area(square.get()), 100, 1e-9);
    EXPECT_FALSE(cam_contour_close_by_trim(square.get(), 0.01)); // closed already
}

TEST(ContourCutsTest, CopyingOnAOneUseCircleWrapsPastItsEnd)
{
    ContourPtr circle(circleContour(0, 0, 1));
    cam_edge_use* a = useAt(circle.get(), 0);
    const geo_param quarter = {0.25, 0}, threeQuarters = {0.75, 0};
    UseListPtr forward(geo_list_new());
    EXPECT_EQ(cam_contour_copy_between(a, &quarter, a, &threeQuarters, 0, forward.get()), 1);
    EXPECT_EQ(geo_list_count(forward.get()), 1);
    UseListPtr around(geo_list_new());
    EXPECT_EQ(cam_contour_copy_between(a, &threeQuarters, a, &quarter, 0, around.get()), 1);
    EXPECT_EQ(geo_list_count(around.get()), 2);
    UseListPtr whole(geo_list_new());
    EXPECT_EQ(cam_contour_copy_between(a, &quarter, a, &quarter, 0, whole.get()), 1);
    EXPECT_EQ(geo_list_count(whole.get()), 1); // a full circle on its own is copied whole
}

TEST(ContourCutsTest, CopyingAStretchMarksWholeUsesAndStopsAtMarkedOnes)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const geo_param half = {0.5, 1};
    constexpr std::uint32_t kUsed = 0x10000;
    UseListPtr out(geo_list_new());
    // From the middle of the top side round to the middle of the right side, across the seam.
    EXPECT_EQ(cam_contour_copy_between(useAt(square.get(), 2), &half, useAt(square.get(), 1), &half, kUsed, out.get()),
              1);
    EXPECT_EQ(geo_list_count(out.get()), 4);
    EXPECT_EQ(useAt(square.get(), 2)->flags & kUsed, 0u);
    EXPECT_EQ(useAt(square.get(), 3)->flags & kUsed, kUsed);
    EXPECT_EQ(useAt(square.get(), 0)->flags & kUsed, kUsed);
    // The left side is marked now: a second walk across it stops there.
    UseListPtr again(geo_list_new());
    EXPECT_EQ(cam_contour_copy_between(useAt(square.get(), 2), &half, useAt(square.get(), 0), &half, kUsed, again.get()),
              0);
    EXPECT_EQ(geo_list_count(again.get()), 1);
}

TEST(ContourCutsTest, NearSampleIsFoundWithinTheDistanceOnly)
{
    ContourPtr a(polygonContour(rectangle(0, 0, 10, 10)));
    ContourPtr b(polygonContour(rectangle(10.5, 2, 20, 4)));
    geo_point onA, onB;
    cam_contour_pos posA, posB;
    ASSERT_TRUE(cam_contour_find_near_sample(a.get(), b.get(), 1, false, &onA, &onB, &posA, &posB));
    EXPECT_EQ(posA.use, useAt(a.get(), 1));
    EXPECT_LE(geo_point_dist(&onA, &onB), 1);
    EXPECT_FALSE(cam_contour_find_near_sample(a.get(), b.get(), 0.4, true, &onA, &onB, &posA, &posB));
}

} // namespace
