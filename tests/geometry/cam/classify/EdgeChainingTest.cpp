// Chaining edges and edge uses by nearest ends, the orderings that pick outer contours, and the
// builders that take edge lists to regions.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/kernel/EdgeOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {


geo_edge* line(double x0, double y0, double x1, double y1)
{
    const geo_point a = {x0, y0}, b = {x1, y1};
    return geo_edge_new_line(&a, &b);
}

// Appends the four sides in order of travel, each ending where the next begins; the modulo joins
// the last corner to the first. The list receives new edges at its end, so callers can add loose
// lines before or after them and still know which edge is first or last.
void appendSquareEdges(geo_list* edges, double x0, double y0, double x1, double y1)
{
    const std::vector<geo_point> pts = rectangle(x0, y0, x1, y1);
    for (size_t i = 0; i < pts.size(); ++i)
        geo_list_append(edges, geo_edge_new_line(&pts[i], &pts[(i + 1) % pts.size()]));
}

TEST(EdgeChainingTest, NearestEndTiesGoToTheFirstEdgeAndTheFirstKind)
{
    EdgeListPtr edges(geo_list_new());
    geo_list_append(edges.get(), line(10, 1, 10, -1)); // both ends 1 from the contour's start
    geo_list_append(edges.get(), line(11, 0, 12, 0));  // its start also 1 from it, but later
    // The contour runs from (10, 0) to (0, 0), so its start, not its end, is the one near both
    // edges. Three edge ends tie at distance 1 from it, and only the order of the search can
    // settle which is taken.
    const geo_point end = {0, 0}, start = {10, 0};
    double distance;
    int kind;
    geo_point s, e;
    geo_list_node* n = cam_edges_nearest_end(edges.get(), &end, &start, &s, &e, &distance, &kind);
    ASSERT_EQ(n, geo_list_first(edges.get()));
    EXPECT_EQ(kind, CAM_CHAIN_PREPEND_REVERSED); // start-to-start comes before start-to-end
    EXPECT_NEAR(distance, 1, 1e-12);
    // The ends come back as the edge stores them, (10, 1) then (10, -1), even though the kind says
    // the edge will be used reversed.
    EXPECT_DOUBLE_EQ(s.y, 1);
    EXPECT_DOUBLE_EQ(e.y, -1);
    EdgeListPtr empty(geo_list_new());
    // An empty list gives null, and the two end points may be passed as null when the caller has
    // no use for them.
    EXPECT_EQ(cam_edges_nearest_end(empty.get(), &end, &start, nullptr, nullptr, &distance, &kind), nullptr);
}

TEST(EdgeChainingTest, UsesInAnyOrderAndDirectionChainIntoOneClosedContour)
{
    UseListPtr uses(geo_list_new());
    geo_list_append(uses.get(), cam_edge_use_new(nullptr, line(0, 0, 10, 0), 1));
    geo_list_append(uses.get(), cam_edge_use_new(nullptr, line(0, 10, 10, 10), 1)); // against travel
    geo_list_append(uses.get(), cam_edge_use_new(nullptr, line(0, 0, 0, 10), 1));   // against travel
    geo_list_append(uses.get(), cam_edge_use_new(nullptr, line(10, 0, 10, 10), 1));
    geo_list_append(uses.get(), cam_edge_use_new(nullptr, line(50, 50, 60, 60), 1)); // meets nothing
    // The four sides link up only if the chaining turns two of them round. The diagonal at (50,
    // 50) forms no closed contour, so it must not appear in the result.
    ContourListPtr closed(cam_contours_from_uses(nullptr, 1e-9, uses.get()));
    ASSERT_EQ(geo_list_count(closed.get()), 1);
    auto* square = static_cast<cam_contour*>(geo_list_first_data(closed.get()));
    EXPECT_TRUE(square->closed);
    EXPECT_EQ(geo_list_count(square->uses), 4);
    // The sign of the area depends on which way round the chain was travelled, which this test
    // leaves open, so the absolute value is compared.
    EXPECT_NEAR(std::fabs(cam_contour_area(square)), 100, 1e-12);
    EXPECT_EQ(geo_list_count(uses.get()), 1); // the loose line is back in the list
}

TEST(EdgeChainingTest, ClosedContourStartsWhereAnOriginRunBegins)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    // Read as a ring, the uses form two runs: boundary at 3 and 0, island at 1 and 2. The contour
    // at first begins at use 0, in the middle of the boundary run, since use 3 before it has the
    // same flag. Going forward, the first use whose flag differs from the one before it is use 1.
    const std::uint32_t flags[] = {CAM_USE_BOUNDARY, CAM_USE_ISLAND, CAM_USE_ISLAND, CAM_USE_BOUNDARY};
    for (int i = 0; i < 4; ++i)
        useAt(square.get(), i)->flags = flags[i];
    // The use is remembered by pointer before the call, because its position in the list changes
    // once the contour starts elsewhere.
    cam_edge_use* islandStart = useAt(square.get(), 1);
    cam_contour_start_at_run(square.get());
    EXPECT_EQ(cam_contour_first_use(square.get()), islandStart);
}

TEST(EdgeChainingTest, TwoEdgeListsNestIntoARegionAndGiveBackWhatDoesNotChain)
{
    EdgeListPtr boundary(geo_list_new()), islands(geo_list_new());
    appendSquareEdges(boundary.get(), 0, 0, 10, 10);
    appendSquareEdges(islands.get(), 2, 2, 4, 4);
    geo_list_append(islands.get(), line(20, 20, 30, 20));
    // Both lists are consumed as their edges chain: the boundary list ends up empty and the island
    // list keeps just the loose line. The region's area is 100 - 4 = 96, which shows that the
    // inner square became a hole. Each list's flag is carried over to the uses made from it.
    RegionListPtr out(cam_regions_from_two_edge_lists(boundary.get(), CAM_USE_BOUNDARY, islands.get(), CAM_USE_ISLAND,
                                                      1e-6, nullptr));
    ASSERT_EQ(geo_list_count(out.get()), 1);
    auto* region = static_cast<cam_region*>(geo_list_first_data(out.get()));
    EXPECT_EQ(geo_list_count(region->contours), 2);
    EXPECT_NEAR(cam_region_area(region), 96, 1e-12);
    EXPECT_EQ(cam_contour_first_use(cam_region_outer(region))->flags, CAM_USE_BOUNDARY);
    EXPECT_EQ(geo_list_count(boundary.get()), 0);
    EXPECT_EQ(geo_list_count(islands.get()), 1);
}

TEST(EdgeChainingTest, OuterContourComesFirstCounterClockwiseAndTheOthersClockwise)
{
    ContourListPtr contours(geo_list_new());
    geo_list_append(contours.get(), polygonContour(rectangle(2, 2, 4, 4)));
    // Both contours start out wrong on purpose: the small one is first and counter-clockwise, the
    // large one second and clockwise. The call has to swap them and reverse both, giving areas of
    // 100 and -4.
    geo_list_append(contours.get(), polygonContour(reversed(rectangle(0, 0, 10, 10))));
    cam_contours_orient_outer_first(contours.get());
    auto* first = static_cast<cam_contour*>(geo_list_first_data(contours.get()));
    auto* second = static_cast<cam_contour*>(geo_list_last_data(contours.get()));
    EXPECT_NEAR(cam_contour_area(first), 100, 1e-12);
    EXPECT_NEAR(cam_contour_area(second), -4, 1e-12);
}

TEST(EdgeChainingTest, NestingCandidatesRunFromRightToLeftThenLargerThenCounterClockwise)
{
    ContourListPtr contours(geo_list_new());
    geo_list_append(contours.get(), polygonContour(reversed(rectangle(2, 2, 4, 4))));
    geo_list_append(contours.get(), polygonContour(rectangle(6, 20, 10, 22))); // as far right, smaller
    geo_list_append(contours.get(), polygonContour(reversed(rectangle(0, 0, 10, 10))));
    geo_list_append(contours.get(), polygonContour(rectangle(0, 0, 10, 10)));
    // This line reaches x = 20, further right than any square, so it would head the candidates if
    // open contours were counted.
    geo_list_append(contours.get(), polygonContour({{0, 0}, {20, 0}}, false)); // open: no candidate
    const std::vector<cam_nest_candidate> c = cam_contours_nesting_candidates(contours.get());
    ASSERT_EQ(c.size(), 4u);
    EXPECT_TRUE(c[0].ccw);
    // Three steps on from the first node is the fourth contour, the counter-clockwise 10 by 10
    // square. Three candidates share a rightmost x of 10: area puts the two large squares (100)
    // before the small one (8), and direction then separates the two large ones.
    EXPECT_EQ(c[0].pos.use->contour, geo_node_data(geo_node_next(geo_list_first(contours.get()))->next->next));
    EXPECT_FALSE(c[1].ccw);
    EXPECT_DOUBLE_EQ(c[2].rightmost, 10);
    EXPECT_TRUE(c[2].ccw);
    EXPECT_DOUBLE_EQ(c[3].rightmost, 4);
}

TEST(EdgeChainingTest, RegionFromAnEdgeSoupKeepsInsideIslandsAndGivesBackTheRest)
{
    EdgeListPtr soup(geo_list_new());
    appendSquareEdges(soup.get(), 2, 2, 4, 4);
    appendSquareEdges(soup.get(), 0, 0, 10, 10);
    appendSquareEdges(soup.get(), -20, 0, -15, 5); // outside the outer contour
    // The largest square becomes the outer contour although it is not first in the soup. The
    // square at (2, 2) becomes its island, leaving 100 - 4 = 96, and the four edges of the square
    // to the left return to the soup.
    RegionPtr region(cam_region_from_edge_soup(soup.get(), nullptr, 1e-6));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(geo_list_count(region->contours), 2);
    EXPECT_NEAR(cam_contour_area(cam_region_outer(region.get())), 100, 1e-12);
    EXPECT_NEAR(cam_region_area(region.get()), 96, 1e-12);
    EXPECT_EQ(geo_list_count(soup.get()), 4);
    EdgeListPtr empty(geo_list_new());
    EXPECT_EQ(cam_region_from_edge_soup(empty.get(), nullptr, 1e-6), nullptr);
}

// One way for an edge to meet the open contour. A direction of 1 means the edge is used as stored
// and -1 that it is turned round; front tells whether its use goes before the contour's first use
// or after the last.
struct AttachCase {
    const char* name;
    geo_point a, b; // the edge
    int direction;
    bool front;
    geo_point start, end; // the contour's after attaching
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const AttachCase& c)
{
    return os << "{ " << c.name << " }";
}

class AttachByDistance : public testing::TestWithParam<AttachCase> {};

// The open contour runs from (0, 0) to (1, 0); the edge meets one of its ends within the gap.
TEST_P(AttachByDistance, TakesTheEdgeAtTheEndItMeets)
{
    const AttachCase& c = GetParam();
    ContourPtr contour(cam_contour_new(nullptr, nullptr));
    geo_point start = {0, 0}, end = {0, 0};
    // The first edge goes into an empty contour and moves start and end to (0, 0) and (1, 0). The
    // second call relies on those values to find the end that its edge meets.
    ASSERT_TRUE(cam_contour_attach_edge(nullptr, &start, &end, contour.get(), line(0, 0, 1, 0), nullptr,
                                        CAM_CHAIN_BY_DISTANCE, 0.01));
    cam_edge_use* use = cam_contour_attach_edge(nullptr, &start, &end, contour.get(),
                                                line(c.a.x, c.a.y, c.b.x, c.b.y), nullptr, CAM_CHAIN_BY_DISTANCE, 0.01);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->direction, c.direction);
    EXPECT_EQ(use == cam_contour_first_use(contour.get()), c.front);
    // The contour's ends are passed in and updated by the call: an edge added in front moves start
    // to its far end and leaves end alone, and an appended one does the reverse.
    EXPECT_NEAR(geo_point_dist(&start, &c.start), 0, 1e-12);
    EXPECT_NEAR(geo_point_dist(&end, &c.end), 0, 1e-12);
    EXPECT_FALSE(contour->closed);
}

// The cases pair each end of the edge with each end of the contour. Two of them leave a gap of
// 0.005, below the limit of 0.01, so a near miss must attach just as an exact meeting does. In
// "end at the end" the edge is stored from (1, 1) to (1, 0), so it is used with direction -1 and
// the contour then ends at (1, 1).
INSTANTIATE_TEST_SUITE_P(
    Kinds, AttachByDistance,
    testing::Values(AttachCase{"start at the end", {1, 0.005}, {1, 1}, 1, false, {0, 0}, {1, 1}},
                    AttachCase{"end at the end", {1, 1}, {1, 0}, -1, false, {0, 0}, {1, 1}},
                    AttachCase{"start at the start", {0, 0}, {0, 1}, -1, true, {0, 1}, {1, 0}},
                    AttachCase{"end at the start", {0, 1}, {0.005, 0}, 1, true, {0, 1}, {1, 0}}));

TEST(EdgeChainingTest, EdgeMeetingNoEndStaysTheCallers)
{
    ContourPtr contour(cam_contour_new(nullptr, nullptr));
    geo_point start, end;
    ASSERT_TRUE(cam_contour_attach_edge(nullptr, &start, &end, contour.get(), line(0, 0, 1, 0), nullptr,
                                        CAM_CHAIN_BY_DISTANCE, 0.01));
    // A refused edge is not taken over, so this pointer still owns it and frees it at the end of
    // the test.
    std::unique_ptr<geo_edge, void (*)(void*)> far(line(5, 5, 6, 6), geo_edge_free);
    EXPECT_EQ(cam_contour_attach_edge(nullptr, &start, &end, contour.get(), far.get(), nullptr,
                                      CAM_CHAIN_BY_DISTANCE, 0.01),
              nullptr);
    EXPECT_EQ(geo_list_count(contour->uses), 1);
    cam_edge_use* loose = cam_edge_use_new(nullptr, line(1, 0, 2, 0), 1);
    // The line starts exactly at the contour's end, yet choosing by distance is refused here
    // because the contour already has a use. The refusal leaves the use with the caller, so the
    // same one can be appended next.
    EXPECT_FALSE(cam_contour_attach_use(contour.get(), loose, CAM_CHAIN_BY_DISTANCE)) << "only an empty contour";
    EXPECT_TRUE(cam_contour_attach_use(contour.get(), loose, CAM_CHAIN_APPEND));
}

TEST(EdgeChainingTest, SquareSoupWithASmallGapClosesAndItsJointMeets)
{
    EdgeListPtr edges(geo_list_new());
    geo_list_append(edges.get(), line(10, 10, 10, 0));
    geo_list_append(edges.get(), line(0, 0, 0, 10));
    // The gap of 0.01 is half the chaining tolerance of 0.02, so the sides still chain. The much
    // tighter 1e-9 in the connection check passes only if the joint was really closed and not
    // merely tolerated.
    geo_list_append(edges.get(), line(10, 0, 0.01, 0)); // 0.01 short of the corner
    geo_list_append(edges.get(), line(10, 10, 0, 10));
    ContourListPtr contours(cam_contours_from_edge_soup(nullptr, edges.get(), nullptr, false, 0.02));
    ASSERT_EQ(geo_list_count(contours.get()), 1);
    EXPECT_EQ(geo_list_count(edges.get()), 0);
    auto* square = static_cast<cam_contour*>(geo_list_first_data(contours.get()));
    EXPECT_TRUE(square->closed);
    EXPECT_EQ(geo_list_count(square->uses), 4);
    EXPECT_TRUE(cam_contour_is_connected(square, 1e-9));
    EXPECT_NEAR(std::fabs(cam_contour_area(square)), 100, 0.1);
    // The short side reaches the corner its neighbour's line makes, and that is done once.
    EXPECT_NEAR(std::fabs(cam_contour_area(square)), 100, 1e-9);
    EXPECT_TRUE(square->flags & CAM_CONTOUR_JOINTS_CLOSED);
    // The count of joints closed is 0, since the flag records that the work was already done while
    // chaining.
    EXPECT_EQ(cam_contour_close_joints(square, 0.02), 0);
}

TEST(EdgeChainingTest, FullCircleIsHalvedBeforeChaining)
{
    EdgeListPtr edges(geo_list_new());
    const geo_point centre = {0, 0}, start = {2, 0};
    // The circle starts and ends at the same point, (2, 0). As two halves it gives the contour two
    // uses, and with radius 2 the area is 4 pi, positive for counter-clockwise.
    geo_list_append(edges.get(), geo_edge_new_circle(&centre, &start));
    ContourListPtr contours(cam_contours_from_edge_soup(nullptr, edges.get(), nullptr, false, 1e-6));
    ASSERT_EQ(geo_list_count(contours.get()), 1);
    auto* circle = static_cast<cam_contour*>(geo_list_first_data(contours.get()));
    EXPECT_TRUE(circle->closed);
    EXPECT_EQ(geo_list_count(circle->uses), 2);
    EXPECT_NEAR(cam_contour_area(circle), 4 * 3.141592653589793, 1e-9);
}

TEST(EdgeChainingTest, SoupGivesBackOpenChainsOrPutsThemAfterTheClosedOnes)
{
    for (bool giveBack : {false, true}) {
        EdgeListPtr edges(geo_list_new());
        geo_list_append(edges.get(), line(20, 0, 30, 0));
        appendSquareEdges(edges.get(), 0, 0, 1, 1);
        // The lone line heads the list, so finding the closed square first among the contours
        // shows that closed chains are moved ahead of open ones. Its pointer is kept to check that
        // the very same edge comes back, not a copy.
        geo_edge* lone = static_cast<geo_edge*>(geo_list_first_data(edges.get()));
        ContourListPtr contours(cam_contours_from_edge_soup(nullptr, edges.get(), nullptr, giveBack, 1e-6));
        ASSERT_EQ(geo_list_count(contours.get()), giveBack ? 1 : 2);
        EXPECT_TRUE(static_cast<cam_contour*>(geo_list_first_data(contours.get()))->closed);
        if (giveBack) {
            ASSERT_EQ(geo_list_count(edges.get()), 1);
            EXPECT_EQ(geo_list_first_data(edges.get()), lone);
        } else {
            EXPECT_FALSE(static_cast<cam_contour*>(geo_list_last_data(contours.get()))->closed);
        }
    }
}

// Two squares meeting at a corner, (1, 1), both travelled counter-clockwise; the upper one's
// edges are stored the other way round and said to travel backwards. Four ends meet at the
// corner, and the nearest ends alone sent the lower square's chain on up the upper's left side,
// against its travel.
TEST(EdgeChainingTest, EdgesSaidToTravelBackwardsChainTheWayTheyTravel)
{
    EdgeListPtr edges(geo_list_new());
    geo_list_append(edges.get(), line(0, 0, 1, 0));
    geo_list_append(edges.get(), line(1, 0, 1, 1));
    geo_list_append(edges.get(), line(1, 1, 1, 2)); // the upper square's left side, backwards
    geo_list_append(edges.get(), line(2, 1, 1, 1)); // its bottom, backwards
    geo_list_append(edges.get(), line(2, 2, 2, 1));
    geo_list_append(edges.get(), line(1, 2, 2, 2));
    geo_list_append(edges.get(), line(1, 1, 0, 1));
    geo_list_append(edges.get(), line(0, 1, 0, 0));
    std::vector<const geo_edge*> backward;
    for (geo_list_node* n = geo_list_first(edges.get()); n; n = geo_node_next(n))
        if (const auto* edge = static_cast<const geo_edge*>(geo_node_data(n)); edge->box.xmax > 1 || edge->box.ymax > 1)
            backward.push_back(edge);
    const auto travelsBackward = [&backward](const geo_edge* edge) {
        return std::find(backward.begin(), backward.end(), edge) != backward.end();
    };
    ContourListPtr contours(cam_contours_from_edge_soup(nullptr, edges.get(), nullptr, false, 1e-6, travelsBackward));
    // Both squares, apart or as one outline through the corner twice, counter-clockwise.
    double area = 0;
    for (geo_list_node* c = geo_list_first(contours.get()); c; c = geo_node_next(c)) {
        auto* contour = static_cast<cam_contour*>(geo_node_data(c));
        EXPECT_TRUE(contour->closed);
        area += cam_contour_area(contour);
        for (geo_list_node* u = geo_list_first(contour->uses); u; u = geo_node_next(u)) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(u));
            EXPECT_EQ(use->direction < 0, travelsBackward(use->edge));
        }
    }
    EXPECT_NEAR(area, 2, 1e-12);
}

TEST(EdgeChainingTest, ChainBeginsWithTheStartEdge)
{
    EdgeListPtr edges(geo_list_new());
    geo_list_append(edges.get(), line(20, 0, 30, 0));
    appendSquareEdges(edges.get(), 0, 0, 1, 1);
    // This is the square's left side, the last edge in the list, while the lone line is first.
    // Naming it as the start edge is what makes the chain follow the square.
    const auto* side = static_cast<geo_edge*>(geo_list_last_data(edges.get()));
    ContourPtr contour(cam_contour_chain_from_edges(nullptr, edges.get(), side, 1e-6));
    ASSERT_TRUE(contour);
    EXPECT_TRUE(contour->closed);
    EXPECT_EQ(geo_list_count(contour->uses), 4);
    ASSERT_EQ(geo_list_count(edges.get()), 1) << "the lone line is left";
    EdgeListPtr none(geo_list_new());
    // With no edges there is nothing to start from, and the result is null, not an empty contour.
    EXPECT_EQ(cam_contour_chain_from_edges(nullptr, none.get(), nullptr, 1e-6), nullptr);
}

} // namespace
