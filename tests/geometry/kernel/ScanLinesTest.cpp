// Crossings of edges with a family of parallel scan lines, filed per line.
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/ScanLines.h"

#include "Splines.h"
#include "ToleranceScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Owns one hit list per scan line, with the index in lists being the line number. Pass it by
// reference: a copy would hold the same list pointers, and both destructors would delete them.
struct Family {
    std::vector<geo_list*> lists;
    explicit Family(int n) : lists(n)
    {
        for (geo_list*& l : lists)
            l = geo_list_new();
    }
    ~Family()
    {
        for (geo_list* l : lists)
            geo_list_delete_with(l, geo_free_data);
    }
    // The pointers are borrowed from the lists and stay valid only while the family lives.
    std::vector<const geo_scan_hit*> on(int line) const
    {
        std::vector<const geo_scan_hit*> hits;
        for (geo_list_node* n = geo_list_first(lists[line]); n; n = geo_node_next(n))
            hits.push_back(static_cast<const geo_scan_hit*>(geo_node_data(n)));
        return hits;
    }
};

// Files the edge's hits on a family through the origin with spacing 1. Line i lies i units to the
// left of the direction, so the default (1, 0) makes it y = i. The result is the number of hits
// filed.
int hits(const geo_edge* edge, Family& family, double dx = 1, double dy = 0)
{
    const geo_point origin = {0, 0};
    return geo_edge_scanline_hits(edge, &origin, 1, dx, dy, nullptr, family.lists.data(),
                                  static_cast<int>(family.lists.size()));
}

TEST(ScanLinesTest, LineCrossingFourLinesIsFiledOnEach)
{
    const geo_point a = {0.5, -1}, b = {0.5, 3.5};
    geo_edge* edge = geo_edge_new_line(&a, &b);
    Family family(5);
    EXPECT_EQ(hits(edge, family), 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(family.on(i).size(), 1u);
        EXPECT_DOUBLE_EQ(family.on(i)[0]->y, i);
        EXPECT_TRUE(family.on(i)[0]->interior);
    }
    EXPECT_TRUE(family.on(4).empty());
    geo_edge_free(edge);
}

TEST(ScanLinesTest, HitsAtTheEndsOfALineAreNotInterior)
{
    const geo_point a = {0, 0}, b = {0, 2};
    geo_edge* edge = geo_edge_new_line(&a, &b);
    Family family(5);
    EXPECT_EQ(hits(edge, family), 3);
    EXPECT_FALSE(family.on(0)[0]->interior);
    EXPECT_TRUE(family.on(1)[0]->interior);
    EXPECT_FALSE(family.on(2)[0]->interior);
    geo_edge_free(edge);
}

TEST(ScanLinesTest, LineAlongTheScanDirectionHasNoHits)
{
    const geo_point a = {0, 1}, b = {5, 1};
    geo_edge* edge = geo_edge_new_line(&a, &b);
    Family family(5);
    EXPECT_EQ(hits(edge, family), 0);
    geo_edge_free(edge);
}

TEST(ScanLinesTest, CircleIsCrossedTwiceAndTouchedNowhereBetweenItsEnds)
{
    const geo_point centre = {0, 2}, start = {1, 2};
    geo_edge* circle = geo_edge_new_circle(&centre, &start);
    Family family(5);
    EXPECT_EQ(hits(circle, family), 2);
    ASSERT_EQ(family.on(2).size(), 2u);
    EXPECT_NEAR(std::fabs(family.on(2)[0]->x), 1, 1e-9);
    EXPECT_NEAR(family.on(2)[0]->x, -family.on(2)[1]->x, 1e-9);
    EXPECT_TRUE(family.on(1).empty());
    EXPECT_TRUE(family.on(3).empty());
    geo_edge_free(circle);
}

TEST(ScanLinesTest, DegenerateArcIsOneHitOnlyWhenItLiesOnALine)
{
    const struct {
        geo_point at;
        int hits;
    } cases[] = {{{4, 2}, 1}, {{4, 2.5}, 0}};
    for (const auto& c : cases) {
        // The smart pointer frees the edge even when an ASSERT leaves the test early.
        std::unique_ptr<geo_edge, void (*)(void*)> point(geo_edge_new_circle(&c.at, &c.at), geo_edge_free);
        ASSERT_TRUE(point);
        Family family(5);
        EXPECT_EQ(hits(point.get(), family), c.hits) << c.at.y;
        if (c.hits) {
            ASSERT_EQ(family.on(2).size(), 1u);
            EXPECT_EQ(family.on(2)[0]->interior, 0);
            EXPECT_DOUBLE_EQ(family.on(2)[0]->x, 4);
        }
    }
}

// An arc whose bulge the tolerance takes as none has no radius (its end stands for its centre):
// it crosses the lines where its chord does, at either tolerance.
TEST(ScanLinesTest, NearlyStraightArcCrossesTheLinesAsItsChord)
{
    for (double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(tolerance);
        ToleranceScope scope(tolerance);
        const geo_point a = {0.5, -1}, b = {0.5, 3.5};
        std::unique_ptr<geo_edge, void (*)(void*)> arc(geo_edge_new_arc_bulge(&a, &b, tolerance / 8), geo_edge_free);
        ASSERT_TRUE(arc);
        Family family(5);
        EXPECT_EQ(hits(arc.get(), family), 4);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(family.on(i).size(), 1u);
            EXPECT_NEAR(family.on(i)[0]->x, 0.5, 1e-9);
            EXPECT_DOUBLE_EQ(family.on(i)[0]->y, i);
            EXPECT_EQ(family.on(i)[0]->param.span, 0);
            EXPECT_NEAR(family.on(i)[0]->param.t, (i + 1) / 4.5, 1e-9);
            EXPECT_TRUE(family.on(i)[0]->interior);
        }
    }
}

TEST(ScanLinesTest, NewHitHoldsWhatItIsGiven)
{
    int owner = 0;
    // The arguments are x, y, the parameter within the span, the span index, the owner and the
    // interior flag.
    geo_scan_hit* hit = geo_scan_hit_new(1.5, -2, 0.25, 1, &owner, 1);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->x, 1.5);
    EXPECT_EQ(hit->y, -2);
    EXPECT_EQ(hit->param.t, 0.25);
    EXPECT_EQ(hit->param.span, 1);
    EXPECT_EQ(hit->owner, &owner);
    EXPECT_EQ(hit->interior, 1);
    geo_free_data(hit);
}

TEST(ScanLinesTest, VerticalFamilyCountsLinesToTheRight)
{
    // Direction (0, 1): line i holds the points with x = -i.
    const geo_point a = {-3, 0.5}, b = {1, 0.5};
    geo_edge* edge = geo_edge_new_line(&a, &b);
    Family family(4);
    // The edge runs from x = -3 to x = 1 and meets x = 0, -1, -2 and -3. The last is its own start
    // point, which counts as a hit too.
    EXPECT_EQ(hits(edge, family, 0, 1), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(family.on(i)[0]->x, -i);
    geo_edge_free(edge);
}

// The ellipse x = 3 cos, y = 2.5 sin as one spline edge.
geo_edge* ellipseEdge()
{
    // release() gives up the smart pointer's hold on the spline, so from here on the raw pointer
    // belongs with the edge.
    return geo_edge_new_spline(ellipseSpline(3, 2.5).release());
}

TEST(ScanLinesTest, SplineIsCrossedTwiceOnEachLineThroughIt)
{
    geo_edge* edge = ellipseEdge();
    ASSERT_NE(edge, nullptr);
    Family family(5);
    const geo_point origin = {0, -2};
    EXPECT_GT(geo_edge_scanline_hits(edge, &origin, 1, 1, 0, nullptr, family.lists.data(), 5), 0);
    // From the ellipse's equation, x = 3 sqrt(1 - (1 / 2.5)^2) = 3 sqrt(0.84), about 2.75.
    const double x = 3 * std::sqrt(1 - 0.16); // at y = +-1
    for (int line : {1, 3}) {
        ASSERT_EQ(family.on(line).size(), 2u) << line;
        for (const geo_scan_hit* h : family.on(line)) {
            EXPECT_NEAR(std::fabs(h->x), x, 1e-9);
            EXPECT_NEAR(h->y, line - 2, 1e-9);
            EXPECT_EQ(h->interior, 1);
        }
    }
    geo_edge_free(edge);
}

TEST(ScanLinesTest, SplineUnderATurnedFamilyGivesPointsInPlace)
{
    geo_edge* edge = ellipseEdge();
    ASSERT_NE(edge, nullptr);
    Family family(4);
    // Direction (0, 1): line 1 holds the points with x = -1.
    EXPECT_GT(hits(edge, family, 0, 1), 0);
    ASSERT_EQ(family.on(1).size(), 2u);
    const double y = 2.5 * std::sqrt(1 - 1.0 / 9);
    for (const geo_scan_hit* h : family.on(1)) {
        // Hits carry coordinates in the plane of the edge, not in a frame turned to the scan
        // direction. At x = -1 the ellipse has y = 2.5 sqrt(8 / 9), about 2.357, on either side.
        EXPECT_NEAR(h->x, -1, 1e-9);
        EXPECT_NEAR(std::fabs(h->y), y, 1e-9);
    }
    EXPECT_NEAR(family.on(1)[0]->y, -family.on(1)[1]->y, 1e-9);
    geo_edge_free(edge);
}

} // namespace
