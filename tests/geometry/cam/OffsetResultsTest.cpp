// Judging offset results against their source, and sorting open loops and shut-out points.
#include "Shapes.h"

#include "geometry/cam/OffsetResults.h"

#include <gtest/gtest.h>

namespace {

struct OffsetPointCase {
    const char* name;
    geo_point p;
    bool valid;
};

TEST(OffsetResultsTest, PointsAreValidAtTheDistanceBesideSidesAndRoundVertices)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    // The point (h, -h) from a vertex is at distance 1, since 0.5 + 0.5 = 1, and lies on the
    // diagonal in the middle of the join arc.
    const double h = std::sqrt(0.5);
    // The apex (11, -1) is 1.41 from the vertex (10, 0) and so too far for a round corner. The
    // point (5, 1) has the right distance, but a positive offset of this contour lies outside it.
    const OffsetPointCase cases[] = {
        {"beside the bottom", {5, -1}, true},
        {"too near the bottom", {5, -0.5}, false},
        {"on the join arc round a vertex", {10 + h, -h}, true},
        {"at the sharp corner's apex", {11, -1}, false},
        {"inside, on the wrong side", {5, 1}, false},
    };
    for (const OffsetPointCase& c : cases)
        EXPECT_EQ(cam_offset_point_is_valid(square.get(), 1, nullptr, &c.p), c.valid) << c.name;
    // The bottom side keeps 2 of its own.
    cam_offset_options options;
    // An own distance replaces the common one for its side: (5, -2) becomes valid and (5, -1),
    // valid before, is now too near.
    ASSERT_TRUE(cam_offset_options_set_distance(&options, useAt(square.get(), 0), 2));
    const geo_point two = {5, -2}, one = {5, -1};
    EXPECT_TRUE(cam_offset_point_is_valid(square.get(), 1, &options, &two));
    EXPECT_FALSE(cam_offset_point_is_valid(square.get(), 1, &options, &one));
}

struct CornerPointCase {
    const char* name;
    int mode;
    geo_point p;
    bool valid;
};

// Nearest a vertex, a sharp or square corner mode keeps the points of its own corner polygon:
// the two offsets extended, and with square corners the cut across the middle of the join.
TEST(OffsetResultsTest, PointsOnTheCornerPolygonOfTheModeAreValid)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const double h = std::sqrt(0.5);
    // The cut crosses the diagonal at right angles through (10 + h, -h), so a step of (0.2, 0.2)
    // stays on it. It meets the bottom offset at x = 10.41, which is why the square case on that
    // line uses 10.2.
    const geo_point onCut = {10 + h + 0.2, -h + 0.2};
    const CornerPointCase cases[] = {
        {"sharp apex", CAM_CORNER_MODE_SHARP, {11, -1}, true},
        {"sharp, the bottom offset extended", CAM_CORNER_MODE_SHARP, {10.5, -1}, true},
        {"sharp, the side offset extended", CAM_CORNER_MODE_SHARP, {11, -0.5}, true},
        {"sharp, on the square cut", CAM_CORNER_MODE_SHARP, onCut, false},
        {"sharp, inside the corner", CAM_CORNER_MODE_SHARP, {10.5, -0.9}, false},
        {"square, on the cut", CAM_CORNER_MODE_SQUARE, onCut, true},
        {"square, the bottom offset extended", CAM_CORNER_MODE_SQUARE, {10.2, -1}, true},
        {"square, the sharp apex", CAM_CORNER_MODE_SQUARE, {11, -1}, false},
        {"round, the sharp apex", CAM_CORNER_MODE_ROUND, {11, -1}, false},
        {"round, on the square cut", CAM_CORNER_MODE_ROUND, onCut, false},
    };
    for (const CornerPointCase& c : cases) {
        // Fresh options for each case, so that no corner mode carries over to the next one.
        cam_offset_options options;
        ASSERT_TRUE(cam_offset_options_set_corner_mode(&options, c.mode));
        EXPECT_EQ(cam_offset_point_is_valid(square.get(), 1, &options, &c.p), c.valid) << c.name;
        // The form that takes the result of cam_nearest_uses has to give the same verdict as the
        // one that takes the contour.
        EXPECT_EQ(cam_offset_point_is_valid(cam_nearest_uses(square.get()), 1, &options, &c.p), c.valid) << c.name;
    }
}

TEST(OffsetResultsTest, OpenResultOfAClosedSourceIsRejected)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ContourPtr open(polygonContour({{0, -1}, {10, -1}}, false));
    ContourPtr closed(polygonContour(rectangle(-1, -1, 11, 11)));
    // The start (-0.5, -0.5) is sqrt(0.5) from the vertex (0, 0), the distance passed below. The
    // sides are only 0.5 away, so the loop is accepted for its start and not for each of its
    // points.
    ContourPtr near(polygonContour(rectangle(-0.5, -0.5, 10.5, 10.5)));
    EXPECT_FALSE(cam_offset_result_is_valid(square.get(), open.get(), 1, nullptr));
    // The loop starts at (-1, -1), the apex of a sharp corner: not at the distance.
    EXPECT_FALSE(cam_offset_result_is_valid(square.get(), closed.get(), 1, nullptr));
    EXPECT_TRUE(cam_offset_result_is_valid(square.get(), near.get(), std::sqrt(0.5), nullptr));
}

TEST(OffsetResultsTest, OpenLoopsAreDroppedOrGivenRegionsOfTheirOwn)
{
    ContourListPtr loops(geo_list_new());
    geo_list_append(loops.get(), polygonContour(rectangle(0, 0, 1, 1)));
    geo_list_append(loops.get(), polygonContour({{0, 0}, {5, 0}}, false));
    geo_list_append(loops.get(), polygonContour({{0, 2}, {5, 2}}, false));
    // Both open contours leave the list for regions of their own, and the closed one stays behind.
    RegionListPtr regions(cam_contours_open_to_regions(loops.get(), nullptr));
    EXPECT_EQ(geo_list_count(regions.get()), 2);
    EXPECT_EQ(geo_list_count(loops.get()), 1);
    // The list has no open contour left by now, so one is added to give the dropping something to
    // remove.
    geo_list_append(loops.get(), polygonContour({{0, 3}, {5, 3}}, false));
    cam_contours_drop_open(loops.get(), nullptr);
    ASSERT_EQ(geo_list_count(loops.get()), 1);
    EXPECT_TRUE(static_cast<cam_contour*>(geo_list_first_data(loops.get()))->closed);
}

TEST(OffsetResultsTest, ContourShuttingAPointOutIsTheOneItLiesOutsideOf)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10)),
                               polygonContour(reversed(rectangle(4, 4, 6, 6)))}));
    // One point for each answer: in the hole, in the material, outside everything, and on the
    // island's left side.
    const geo_point inIsland = {5, 5}, inMaterial = {1, 1}, beyond = {20, 20}, onIsland = {4, 5};
    // The result is the contour's node in the region's list, not the contour. The island was added
    // second and is therefore the last node.
    EXPECT_EQ(cam_region_contour_excluding(0, region.get(), &inIsland), region->contours->last);
    EXPECT_EQ(cam_region_contour_excluding(0, region.get(), &beyond), geo_list_first(region->contours));
    EXPECT_EQ(cam_region_contour_excluding(0, region.get(), &inMaterial), nullptr);
    // A point on the contour itself does not count as shut out.
    EXPECT_EQ(cam_region_contour_excluding(0, region.get(), &onIsland), nullptr);
}

} // namespace
