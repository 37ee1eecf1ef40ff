// Finding and editing single uses: searches by origin bits and extent, probe and rightmost
// points, smoothness at positions, inserting, replacing, trimming and splitting.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/kernel/EdgeOperations.h"

#include <gtest/gtest.h>

namespace {

// Builds a position from a use's place in the contour and a parameter t. The second member of the
// parameter goes in as 0 and is filled from the edge itself, so callers give only t. The use is
// dereferenced unchecked, so i must name an existing one.
cam_contour_pos posOn(const cam_contour* c, int i, double t)
{
    cam_contour_pos pos = {useAt(c, i), {t, 0}};
    geo_edge_param_span(pos.use->edge, &pos.param);
    return pos;
}

TEST(ContourUsesTest, UsesAreFoundByTheirOriginBits)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    // Uses 1 and 2 share the island bit and use 2 also carries the cap bit, so a search that tests
    // the bits differently, or runs from the wrong end, lands on another use.
    useAt(square.get(), 1)->flags = CAM_USE_ISLAND;
    useAt(square.get(), 2)->flags = CAM_USE_ISLAND | CAM_USE_CAP;
    EXPECT_EQ(cam_contour_first_use_with(square.get(), CAM_USE_ISLAND), useAt(square.get(), 1));
    // A mask of 0 excludes nothing, so the very first use qualifies.
    EXPECT_EQ(cam_contour_first_use_without(square.get(), 0), useAt(square.get(), 0));
    EXPECT_EQ(cam_contour_first_use_without(square.get(), CAM_USE_ISLAND), useAt(square.get(), 0));
    // The search runs from the end: use 3 has no cap bit and is the answer before use 2 is
    // reached.
    EXPECT_EQ(cam_contour_last_use_without(square.get(), CAM_USE_CAP), useAt(square.get(), 3));
    EXPECT_EQ(cam_contour_first_use_with(square.get(), CAM_USE_BOUNDARY), nullptr);
    EXPECT_EQ(cam_contour_first_use_with(nullptr, CAM_USE_BOUNDARY), nullptr);
}

// The cursor starts each search where the last ended: whatever the order of the questions, it
// answers as the contour does, round a closed contour's end, at an open one's, and for a use of
// another contour.
TEST(ContourUsesTest, CursorFindsTheNextUseAsTheContourDoesInAnyOrder)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ContourPtr path(polygonContour({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, false));
    const struct {
        const char* name;
        const cam_contour* contour;
        std::vector<int> order; // places of the uses asked about, in turn
    } cases[] = {
        {"closed, in travel order round its end", square.get(), {0, 1, 2, 3, 0}},
        {"closed, backwards", square.get(), {3, 2, 1, 0}},
        {"closed, skipping about", square.get(), {2, 0, 3, 1, 1}},
        {"open, to its end and back", path.get(), {0, 2, 1, 0, 2}},
    };
    for (const auto& c : cases) {
        // One cursor serves the whole order, so each question meets the state left by the one
        // before. A fresh cursor per question would hide mistakes in resuming, such as for the
        // repeated 1, 1, where the same use is asked about twice.
        cam_use_cursor cursor(c.contour);
        for (int place : c.order) {
            const cam_edge_use* use = useAt(c.contour, place);
            EXPECT_EQ(cursor.next(use), cam_edge_use_next(use)) << c.name << ", use " << place;
        }
        // Asked last, when the cursor already remembers a place in its own contour; that place
        // must not decide the answer for a use found elsewhere.
        const cam_edge_use* other = useAt(c.contour == path.get() ? square.get() : path.get(), 0);
        EXPECT_EQ(cursor.next(other), cam_edge_use_next(other)) << c.name << ", another contour's use";
    }
}

TEST(ContourUsesTest, LastSolidUseSkipsCornerEdges)
{
    ContourPtr path(polygonContour({{0, 0}, {10, 0}, {10, 5}}, false));
    // The path arrives at (10, 5) heading (0, 1), which is the corner's incoming direction; the
    // outgoing one turns straight back.
    const geo_point vertex = {10, 5}, in = {0, 1}, out = {0, -1};
    cam_edge_use* cap = cam_edge_use_new(path.get(), geo_edge_new_corner(&vertex, &in, &out), 1);
    // The push must succeed before the search means anything: without the corner edge at the end,
    // use 1 would be the last use anyway and the check would pass for nothing.
    ASSERT_TRUE(cam_contour_push_use(path.get(), cap, 0));
    EXPECT_EQ(cam_contour_last_solid_use(path.get()), useAt(path.get(), 1));
    ContourPtr empty(cam_contour_new(nullptr, nullptr));
    EXPECT_EQ(cam_contour_last_solid_use(empty.get()), nullptr);
}

TEST(ContourUsesTest, ProbePointIsTheMiddleOfTheFirstUse)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    geo_point p;
    cam_contour_pos pos;
    ASSERT_TRUE(cam_contour_probe_point(square.get(), &p, &pos));
    EXPECT_DOUBLE_EQ(p.x, 5);
    EXPECT_DOUBLE_EQ(p.y, 0);
    EXPECT_EQ(pos.use, useAt(square.get(), 0));
    EXPECT_DOUBLE_EQ(pos.param.t, 0.5);
    ContourPtr empty(cam_contour_new(nullptr, nullptr));
    EXPECT_FALSE(cam_contour_probe_point(empty.get(), &p, &pos));
}

TEST(ContourUsesTest, RightmostIsReachedOnTheEdgeThatGoesFurthest)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    cam_contour_pos pos;
    EXPECT_DOUBLE_EQ(cam_contour_rightmost(square.get(), &pos), 10);
    EXPECT_EQ(pos.use, useAt(square.get(), 0)); // the first edge already reaches x = 10
    ContourPtr circle(circleContour(1, 1, 2));
    // Centre x 1 plus radius 2 gives 3.
    EXPECT_NEAR(cam_contour_rightmost(circle.get(), &pos), 3, 1e-12);
    geo_point p;
    ASSERT_TRUE(cam_edge_use_point_at(pos.use, &pos.param, &p));
    EXPECT_NEAR(p.x, 3, 1e-12);
    // At the extreme, x hardly depends on y: an error of 1e-6 in y moves x by only about 2.5e-13
    // here. The check on x therefore says little about y, which needs its own.
    EXPECT_NEAR(p.y, 1, 1e-9);
    ContourPtr empty(cam_contour_new(nullptr, nullptr));
    // With no uses the result is hugely negative, so any ordinary x compares greater. This call
    // also passes null for the position.
    EXPECT_LT(cam_contour_rightmost(empty.get(), nullptr), -1e300);
}

TEST(ContourUsesTest, PositionsAreSmoothInsideUsesAndAtTangentJointsOnly)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const cam_contour_pos mid = posOn(square.get(), 0, 0.5), corner = posOn(square.get(), 0, 1);
    // Parameter 0 of the first use is where the closed contour starts and ends, so its neighbour
    // there is the last use, coming down at a right angle.
    const cam_contour_pos seam = posOn(square.get(), 0, 0);
    EXPECT_TRUE(cam_contour_pos_is_smooth(&mid));
    EXPECT_FALSE(cam_contour_pos_is_smooth(&corner));
    EXPECT_FALSE(cam_contour_pos_is_smooth(&seam));
    // A straight line cut in two: the joint goes straight on; an open start has no neighbour.
    ContourPtr path(polygonContour({{0, 0}, {5, 0}, {10, 0}}, false));
    const cam_contour_pos joint = posOn(path.get(), 0, 1), start = posOn(path.get(), 0, 0);
    EXPECT_TRUE(cam_contour_pos_is_smooth(&joint));
    EXPECT_FALSE(cam_contour_pos_is_smooth(&start));
}

TEST(ContourUsesTest, InsertedAndAppendedUsesJoinTheContour)
{
    ContourPtr path(polygonContour({{0, 0}, {10, 0}}, false));
    const geo_point a = {10, 0}, b = {10, 10}, c = {0, 10}, o = {0, 0};
    // Created without a contour; the insertion sets the owner and grows the box, whose top was at
    // y = 0.
    cam_edge_use* up = cam_edge_use_new(nullptr, geo_edge_new_line(&a, &b), 1);
    ASSERT_TRUE(cam_contour_insert_use(path.get(), geo_list_first(path->uses), up, 0));
    EXPECT_EQ(up->contour, path.get());
    EXPECT_DOUBLE_EQ(path->box.ymax, 10);
    geo_list* more = geo_list_new();
    geo_list_append(more, cam_edge_use_new(nullptr, geo_edge_new_line(&b, &c), 1));
    geo_list_append(more, cam_edge_use_new(nullptr, geo_edge_new_line(&c, &o), 1));
    cam_contour_append_uses(path.get(), more);
    // Only the list goes here. The uses now belong to the path and are still read through it
    // below.
    geo_list_delete(more);
    EXPECT_EQ(geo_list_count(path->uses), 4);
    // No call closes the path: the last appended line ends at (0, 0), where the first begins.
    EXPECT_TRUE(path->closed);
    EXPECT_EQ(useAt(path.get(), 3)->contour, path.get());
    EXPECT_NEAR(cam_contour_area(path.get()), 100, 1e-12);
}

TEST(ContourUsesTest, ReplacedEdgePassesItsTagAndEndPointsMoveAsTravelled)
{
    ContourPtr path(polygonContour({{0, 0}, {10, 0}}, false));
    cam_edge_use* use = useAt(path.get(), 0);
    // Only the address matters, as a tag that can be recognised after the edge is replaced.
    int owner = 0;
    use->edge->tag = &owner;
    const geo_point s = {0, 0}, e = {0, 5};
    cam_edge_use_replace_edge(use, geo_edge_new_line(&s, &e));
    EXPECT_EQ(use->edge->tag, &owner);
    // Travelled backwards, the use ends at the edge's start.
    use->direction = -1;
    const geo_point moved = {1, 1};
    // The edge runs from (0, 0) to (0, 5), so travel in reverse ends at (0, 0). That point moves
    // to (1, 1), while the travelled start stays at y = 5.
    ASSERT_TRUE(cam_edge_use_set_end_point(use, &moved));
    geo_point end, start;
    ASSERT_TRUE(cam_edge_use_end_point(use, &end));
    ASSERT_TRUE(cam_edge_use_start_point(use, &start));
    EXPECT_NEAR(end.x, 1, 1e-12);
    EXPECT_NEAR(end.y, 1, 1e-12);
    EXPECT_NEAR(start.y, 5, 1e-12);
}

TEST(ContourUsesTest, TrimmingKeepsTheStretchBetweenTwoPositions)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    cam_edge_use* first = useAt(square.get(), 0);
    cam_edge_use* last = useAt(square.get(), 2);
    const geo_param half = {0.5, 1};
    // The stretch runs from (5, 0) through the whole right side to (5, 10), giving 5 + 10 + 5 =
    // 20. The fourth use lies outside it and is removed.
    EXPECT_EQ(cam_contour_trim(square.get(), first, &half, last, &half), 0);
    EXPECT_EQ(geo_list_count(square->uses), 3);
    EXPECT_NEAR(cam_contour_length(square.get()), 20, 1e-12);
    // An end use whose span collapses goes.
    const geo_param end = {1, 1};
    // The parameter refers to the edge as already trimmed, so 1 is its end at (10, 0) and nothing
    // of it remains. The null last use leaves the far end alone: 10 + 5 = 15.
    cam_contour_trim(square.get(), useAt(square.get(), 0), &end, nullptr, nullptr);
    EXPECT_EQ(geo_list_count(square->uses), 2);
    EXPECT_NEAR(cam_contour_length(square.get()), 15, 1e-12);
}

TEST(ContourUsesTest, SplittingAtMidEdgeAddsACopyAndAtACornerNothing)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    cam_edge_use* use = useAt(square.get(), 1);
    use->corner = CAM_CORNER_CONVEX;
    const cam_contour_pos corner = posOn(square.get(), 1, 1);
    // The position is already a joint, so the use ending there is returned and the count stays at
    // 4.
    EXPECT_EQ(cam_contour_split_at(square.get(), &corner), use);
    EXPECT_EQ(geo_list_count(square->uses), 4);
    const cam_contour_pos mid = posOn(square.get(), 1, 0.25);
    // A quarter of the way from (10, 0) to (10, 10) is (10, 2.5). The copy takes the part before
    // the cut and place 1; the original use follows it with the rest.
    cam_edge_use* copy = cam_contour_split_at(square.get(), &mid);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(geo_list_count(square->uses), 5);
    EXPECT_EQ(useAt(square.get(), 1), copy);
    EXPECT_EQ(copy->corner, CAM_CORNER_CONVEX); // the copy keeps its code
    geo_point p;
    ASSERT_TRUE(cam_edge_use_end_point(copy, &p));
    EXPECT_NEAR(p.y, 2.5, 1e-12);
    EXPECT_NEAR(cam_contour_area(square.get()), 100, 1e-12);
    ContourPtr open(polygonContour({{0, 0}, {10, 0}}, false));
    const cam_contour_pos onOpen = posOn(open.get(), 0, 0.5);
    // An open contour is refused even at mid edge, where the closed square was split.
    EXPECT_EQ(cam_contour_split_at(open.get(), &onOpen), nullptr);
}

TEST(ContourUsesTest, RegionMergesTheCollinearLinesOfEveryContour)
{
    // Each contour has one needless vertex, (5, 0) in the outer and (2, 4) in the inner, which
    // runs the opposite way round as a hole.
    RegionPtr region(regionOf({polygonContour({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}),
                               polygonContour({{2, 2}, {2, 4}, {2, 6}, {4, 6}, {4, 2}})}));
    // The count is summed over the contours, one merge in each. Dropping those vertices leaves the
    // area at 100 - 2 * 4 = 92.
    EXPECT_EQ(cam_region_merge_collinear(region.get()), 2);
    EXPECT_NEAR(cam_region_area(region.get()), 92, 1e-12);
}

} // namespace
