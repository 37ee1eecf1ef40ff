// The grid of edge ends finds the same next edge as the nearest-end scan of the list, and
// chaining through it grows the same contours.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/cam/classify/EdgeEndGrid.h"
#include "geometry/kernel/EdgeOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace edge_end_grid_test {

geo_edge* segment(geo_point a, geo_point b)
{
    return geo_edge_new_line(&a, &b);
}

struct Query {
    geo_point contourEnd, contourStart;
};

// Both searches over the list from the contour's ends: the scan's answer counts only within the
// gap, where the chain would take it.
void expectSameAsScan(const geo_list* edges, const Query& q, double gap)
{
    const EdgeEndGrid grid(edges, gap);
    double scanDistance = 0, gridDistance = 0;
    int scanKind = 0, gridKind = 0;
    geo_point scanStart, scanEnd, gridStart, gridEnd;
    geo_list_node* scan =
        cam_edges_nearest_end(edges, &q.contourEnd, &q.contourStart, &scanStart, &scanEnd, &scanDistance, &scanKind);
    if (scan && !(scanDistance <= gap))
        scan = nullptr;
    geo_list_node* found =
        grid.nearestWithinGap(q.contourEnd, q.contourStart, &gridStart, &gridEnd, &gridDistance, &gridKind);
    ASSERT_EQ(found, scan);
    if (!scan)
        return;
    EXPECT_EQ(gridKind, scanKind);
    EXPECT_EQ(gridDistance, scanDistance);
    EXPECT_EQ(gridStart.x, scanStart.x);
    EXPECT_EQ(gridEnd.y, scanEnd.y);
}

TEST(EdgeEndGridTest, TiesAndEndsAtTheGapGoWhereTheListScanSendsThem)
{
    const double g = 0.5;
    const geo_point o = {0, 0}, far = {100, 100};
    struct Case {
        const char* what;
        std::vector<std::pair<geo_point, geo_point>> edges;
        Query query;
    };
    const double outside = std::nextafter(g, 1.0);
    const std::vector<Case> cases = {
        // Equal distances in cells above, right of and below the contour's end: the list's order
        // decides, not the cells'.
        {"four starts equally near", {{{0, g}, {5, 5}}, {{g, 0}, {5, 6}}, {{0, -g}, {5, 7}}, {{-g, 0}, {5, 8}}},
         {o, far}},
        {"four ends equally near, reversed", {{{5, 5}, {0, -g}}, {{5, 6}, {-g, 0}}, {{5, 7}, {0, g}}},
         {o, far}},
        {"the end and the start equally near, kind order", {{{0, g}, {100, 100 + g}}}, {o, far}},
        {"the contour's start before its end in the list", {{{100 - g, 100}, {7, 7}}, {{g, 0}, {8, 8}}}, {o, far}},
        {"an end exactly at the gap", {{{g, 0}, {9, 9}}}, {o, far}},
        {"an end just beyond the gap", {{{outside, 0}, {9, 9}}}, {o, far}},
        {"beyond the gap first, within it second", {{{0, outside}, {9, 9}}, {{-g, 0}, {9, 8}}}, {o, far}},
        {"a nearer end later in the list wins", {{{g, 0}, {9, 9}}, {{0, g / 2}, {9, 8}}}, {o, far}},
        {"contour ends far from the origin", {{{1e6 + g, -1e6}, {0, 0}}, {{1e6, -1e6 - g}, {1, 1}}},
         {{1e6, -1e6}, far}},
        {"nothing near", {{{3, 3}, {4, 4}}}, {o, far}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EdgeListPtr edges(geo_list_new());
        for (const auto& [a, b] : c.edges)
            geo_list_append(edges.get(), segment(a, b));
        expectSameAsScan(edges.get(), c.query, g);
    }
}

// Asked for edges that join as they run, the grid passes over an edge met reversed, however
// near or early in the list, for one whose start meets the contour's end or whose end meets its
// start.
TEST(EdgeEndGridTest, ForwardOnlyTakesEdgesThatJoinTheContourAsTheyRun)
{
    const geo_point o = {0, 0}, start = {10, 0};
    EdgeListPtr edges(geo_list_new());
    geo_list_append(edges.get(), segment({5, 5}, o));           // its end at the contour's end
    geo_list_append(edges.get(), segment({0, 0.1}, {6, 6}));     // its start near the contour's end
    geo_list_append(edges.get(), segment({10.2, 0}, {7, 7}));    // its start near the contour's start
    const EdgeEndGrid grid(edges.get(), 0.5);
    int kind = 0;
    double distance = 0;
    EXPECT_EQ(grid.nearestWithinGap(o, start, nullptr, nullptr, &distance, &kind), geo_list_first(edges.get()));
    EXPECT_EQ(kind, CAM_CHAIN_APPEND_REVERSED);
    EXPECT_EQ(grid.nearestWithinGap(o, start, nullptr, nullptr, &distance, &kind, true), geo_list_second(edges.get()));
    EXPECT_EQ(kind, CAM_CHAIN_APPEND);
    EXPECT_NEAR(distance, 0.1, 1e-15);
    // An edge whose end meets the contour's start is put before it.
    EdgeListPtr before(geo_list_new());
    geo_list_append(before.get(), segment(start, {8, 8}));
    geo_list_append(before.get(), segment({9, 9}, {10, 0.2}));
    const EdgeEndGrid other(before.get(), 0.5);
    EXPECT_EQ(other.nearestWithinGap(o, start, nullptr, nullptr, &distance, &kind, true), geo_list_second(before.get()));
    EXPECT_EQ(kind, CAM_CHAIN_PREPEND);
}

TEST(EdgeEndGridTest, LatticeSoupsAgreeWithTheListScanAtEveryQuery)
{
    // Ends on a lattice as fine as the gap make exact ties and ends exactly at the gap common.
    std::mt19937 random(45);
    std::uniform_int_distribution<int> coord(-6, 6);
    const auto latticePoint = [&](double step) { return geo_point{coord(random) * step, coord(random) * step}; };
    for (double gap : {0.5, 0.25, 1e-9}) {
        SCOPED_TRACE(gap);
        EdgeListPtr edges(geo_list_new());
        for (int i = 0; i < 60; ++i) {
            const geo_point a = latticePoint(gap), b = latticePoint(gap);
            if (a.x != b.x || a.y != b.y)
                geo_list_append(edges.get(), segment(a, b));
        }
        for (int q = 0; q < 200; ++q)
            expectSameAsScan(edges.get(), {latticePoint(gap), latticePoint(gap)}, gap);
    }
}

TEST(EdgeEndGridTest, UnboundedGapsAndFarCoordinatesAgreeWithTheListScan)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double scale, gap;
    };
    const std::vector<Case> cases = {
        {"a gap without bound takes the nearest of all", 1, inf},
        {"a gap too large for cells", 1, 1e308},
        {"coordinates far beyond the gap", 1e300, 1e-9},
        {"coordinates near zero", 1e-300, 1e-310},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EdgeListPtr edges(geo_list_new());
        const double k = c.scale;
        geo_list_append(edges.get(), segment({3 * k, 0}, {4 * k, 0}));
        geo_list_append(edges.get(), segment({0, 2 * k}, {-k, 2 * k}));
        geo_list_append(edges.get(), segment({-2 * k, 0}, {5 * k, 5 * k}));
        for (const Query& q : {Query{{0, 0}, {9 * k, 9 * k}}, Query{{-2 * k, 0}, {3 * k, 0}},
                               Query{{inf, 0}, {0, 2 * k}}, Query{{NAN, 0}, {0, 0}}})
            expectSameAsScan(edges.get(), q, c.gap);
    }
}

// The order in which the chain took the edges of the list, by their places in it, with the
// direction of each use.
std::vector<int> chainOrder(const cam_contour* contour, const std::vector<geo_edge*>& original)
{
    std::vector<int> order;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        const auto at = std::find(original.begin(), original.end(), use->edge) - original.begin();
        order.push_back(static_cast<int>(at + 1) * use->direction);
    }
    return order;
}

TEST(EdgeEndGridTest, ChainTakesTheEdgesTheListScanWouldTake)
{
    // A shuffled ellipse with every third segment reversed and, at every fifth vertex, a spur
    // starting at the same point: the chain meets ties at every spur.
    const std::vector<geo_point> pts = ellipse(50, 30, 300);
    std::vector<std::pair<geo_point, geo_point>> pieces;
    for (size_t i = 0; i < pts.size(); ++i) {
        const geo_point& a = pts[i];
        const geo_point& b = pts[(i + 1) % pts.size()];
        pieces.push_back(i % 3 ? std::pair{a, b} : std::pair{b, a});
        if (i % 5 == 0)
            pieces.push_back({a, {a.x * 1.01, a.y * 1.01}});
    }
    std::shuffle(pieces.begin(), pieces.end(), std::mt19937(7));
    const double gap = 1e-6;
    const auto soup = [&](std::vector<geo_edge*>& made) {
        geo_list* edges = geo_list_new();
        for (const auto& [a, b] : pieces) {
            made.push_back(segment(a, b));
            geo_list_append(edges, made.back());
        }
        return edges;
    };
    std::vector<geo_edge*> indexedEdges, scannedEdges;
    EdgeListPtr indexed(soup(indexedEdges)), scanned(soup(scannedEdges));
    ContourPtr byGrid(cam_contour_new(nullptr, nullptr)), byScan(cam_contour_new(nullptr, nullptr));
    ASSERT_TRUE(cam_contour_chain(byGrid.get(), indexed.get(), nullptr, gap));
    // The chain with the written search: the first edge, then the nearest end while within the gap.
    geo_point start, end;
    geo_edge* first = static_cast<geo_edge*>(geo_list_first_data(scanned.get()));
    ASSERT_TRUE(cam_contour_attach_edge(nullptr, &start, &end, byScan.get(), first, nullptr, CAM_CHAIN_BY_DISTANCE, gap));
    geo_list_remove_first(scanned.get());
    while (geo_point_dist(&start, &end) > gap) {
        geo_point s, e;
        double distance;
        int kind;
        geo_list_node* n = cam_edges_nearest_end(scanned.get(), &end, &start, &s, &e, &distance, &kind);
        if (!n || distance > gap)
            break;
        ASSERT_TRUE(cam_contour_attach_edge(&s, &start, &end, byScan.get(), static_cast<geo_edge*>(geo_node_data(n)),
                                            &e, kind, gap));
        geo_list_remove(scanned.get(), n);
    }
    EXPECT_EQ(chainOrder(byGrid.get(), indexedEdges), chainOrder(byScan.get(), scannedEdges));
    EXPECT_EQ(geo_list_count(indexed.get()), geo_list_count(scanned.get()));
    EXPECT_EQ(byGrid->closed, byScan->closed);
}

TEST(EdgeEndGridTest, SoupOfManySquaresChainsEverySquareOnce)
{
    // One grid serves the whole soup while contour after contour leaves it.
    EdgeListPtr edges(geo_list_new());
    constexpr int kSide = 20;
    for (int i = 0; i < kSide; ++i)
        for (int j = kSide; j-- > 0;) {
            const std::vector<geo_point> pts = rectangle(i * 2, j * 2, i * 2 + 1, j * 2 + 1);
            for (size_t k = pts.size(); k-- > 0;)
                geo_list_append(edges.get(), segment(pts[k], pts[(k + 1) % pts.size()]));
        }
    ContourListPtr contours(cam_contours_from_edge_soup(nullptr, edges.get(), nullptr, false, 1e-9));
    ASSERT_EQ(geo_list_count(contours.get()), kSide * kSide);
    EXPECT_EQ(geo_list_count(edges.get()), 0);
    for (geo_list_node* n = geo_list_first(contours.get()); n; n = geo_node_next(n)) {
        const auto* square = static_cast<cam_contour*>(geo_node_data(n));
        EXPECT_TRUE(square->closed);
        EXPECT_NEAR(std::fabs(cam_contour_area(square)), 1, 1e-12);
    }
}

} // namespace edge_end_grid_test
