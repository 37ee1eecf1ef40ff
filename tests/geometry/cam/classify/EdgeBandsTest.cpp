// Classifying through the bands of an edge list answers as the test over the whole list does.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/boolean/BoolContext.h"
#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/classify/EdgeBands.h"
#include "geometry/cam/classify/EdgeLists.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace edge_bands_test {

void appendOutline(geo_list* edges, const std::vector<geo_point>& pts)
{
    for (size_t i = 0; i < pts.size(); ++i)
        geo_list_append(edges, geo_edge_new_line(&pts[i], &pts[(i + 1) % pts.size()]));
}

// Every point gets the same answer through the bands as from the whole list.
void expectSameAnswers(const geo_list* edges, const EdgeBands& bands, const std::vector<geo_point>& points)
{
    for (const geo_point& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(cam_edges_classify_point_in_bands(&bands, &p), cam_edges_classify_point(edges, &p));
    }
}

TEST(EdgeBandsTest, PointsOnVerticesEdgesAndBandBordersAnswerAsTheWholeList)
{
    // An ellipse and a tall thin island that spans every band; the points lie on vertices (cast
    // again), on edges, at the heights of vertices and just off them, and at random.
    EdgeListPtr edges(geo_list_new());
    const std::vector<geo_point> outline = ellipse(100, 60, 400);
    appendOutline(edges.get(), outline);
    appendOutline(edges.get(), reversed(rectangle(-1, -59, 1, 59)));
    const EdgeBands bands(edges.get());
    std::vector<geo_point> points;
    const double n = geo_numeric_tolerance();
    for (size_t i = 0; i < outline.size(); i += 7) {
        const geo_point& v = outline[i];
        const geo_point& w = outline[(i + 1) % outline.size()];
        for (double dy : {0.0, 10 * n, 11 * n, -10 * n, -11 * n, 1e-9})
            points.push_back({v.x * 0.5, v.y + dy});
        points.push_back(v);
        points.push_back({(v.x + w.x) / 2, (v.y + w.y) / 2});
    }
    std::mt19937 random(45);
    std::uniform_real_distribution<double> x(-110, 110), y(-70, 70);
    for (int i = 0; i < 300; ++i)
        points.push_back({x(random), y(random)});
    points.push_back({0, 60});
    points.push_back({0, 1e6});
    expectSameAnswers(edges.get(), bands, points);
}

TEST(EdgeBandsTest, PointJustBelowALowestVertexIsOnTheBoundaryWhereverTheBandsBegin)
{
    // Teeth pointing down to heights 0, 1/8, ... 7/8, where bands of an eighth would begin: a
    // point a few tolerances below a tooth's tip lies on its steep side's line within the
    // boundary's reach, though the tooth's edges reach no lower than the tip.
    constexpr int kTeeth = 8;
    constexpr double kSteepWidth = 0.01;
    std::vector<geo_point> teeth = {{0, 1}};
    for (int i = 0; i < kTeeth; ++i) {
        teeth.push_back({i + 1 - kSteepWidth, static_cast<double>(i) / kTeeth});
        teeth.push_back({i + 1.0, 1});
    }
    EdgeListPtr edges(geo_list_new());
    appendOutline(edges.get(), reversed(teeth));
    const EdgeBands bands(edges.get());
    const double below = 5 * geo_numeric_tolerance();
    std::vector<geo_point> points;
    for (size_t i = 1; i < teeth.size(); i += 2) {
        points.push_back({teeth[i].x, teeth[i].y - below});
        EXPECT_EQ(cam_edges_classify_point_in_bands(&bands, &points.back()), CAM_ON_BOUNDARY) << teeth[i].y;
    }
    expectSameAnswers(edges.get(), bands, points);
}

TEST(EdgeBandsTest, BandsBuiltAtACoarseToleranceServeFinerOnesAndNotCoarser)
{
    EdgeListPtr edges(geo_list_new());
    appendOutline(edges.get(), ellipse(100, 60, 200));
    const geo_point nearTop = {0, 60 + 5e-12};
    {
        const EdgeBands bands(edges.get());
        const cam_tolerance_scope finer(geo_numeric_tolerance() / 100);
        EXPECT_TRUE(bands.near(0).has_value());
        expectSameAnswers(edges.get(), bands, {nearTop, {0, 0}});
    }
    const cam_tolerance_scope finer(geo_numeric_tolerance() / 100);
    const EdgeBands bands(edges.get());
    const cam_tolerance_scope coarser(geo_numeric_tolerance() * 1000);
    EXPECT_FALSE(bands.near(0).has_value()); // the whole list then
    expectSameAnswers(edges.get(), bands, {nearTop, {0, 0}, {0, 60}});
}

TEST(EdgeBandsTest, BandsWithAMarginHoldEveryEdgeReachingWithinItOfAHeightInListOrder)
{
    // An ellipse of short edges with a thin flat island along its axis: at heights on, just
    // inside and just beyond the margin of vertices, a band holds every edge whose height range
    // widened by the margin covers that height, in the order of the list.
    constexpr double kMargin = 2e-4;
    EdgeListPtr edges(geo_list_new());
    const std::vector<geo_point> outline = ellipse(100, 60, 2000);
    appendOutline(edges.get(), outline);
    appendOutline(edges.get(), reversed(rectangle(-50, -0.01, 50, 0.01)));
    const EdgeBands bands(edges.get(), kMargin);
    std::vector<double> heights;
    for (size_t i = 0; i < outline.size(); i += 37)
        for (double dy : {0.0, 0.99 * kMargin, -0.99 * kMargin, 1.01 * kMargin})
            heights.push_back(outline[i].y + dy);
    for (double y : {0.01 + kMargin, -0.01 - kMargin, 60 + kMargin})
        heights.push_back(y);
    for (double y : heights) {
        SCOPED_TRACE(y);
        const std::optional<EdgeBands::Band> band = bands.near(y);
        ASSERT_TRUE(band.has_value());
        std::vector<const geo_edge*> reaching;
        for (geo_list_node* n = geo_list_first(edges.get()); n; n = geo_node_next(n)) {
            const auto* edge = static_cast<const geo_edge*>(geo_node_data(n));
            if (edge->box.ymin - kMargin <= y && y <= edge->box.ymax + kMargin)
                reaching.push_back(edge);
        }
        std::vector<const geo_edge*> held;
        for (const geo_edge* edge : *band)
            if (std::find(reaching.begin(), reaching.end(), edge) != reaching.end())
                held.push_back(edge);
        EXPECT_EQ(held, reaching);
        EXPECT_LT(band->size(), geo_list_count(edges.get()) / 10u);
    }
}

TEST(EdgeBandsTest, WithoutCastingAgainARayAlongAnEdgeLeavesThePointUndetermined)
{
    EdgeListPtr edges(geo_list_new());
    appendOutline(edges.get(), rectangle(0, 0, 10, 10));
    const EdgeBands bands(edges.get());
    const geo_point along = {-5, 0}, clear = {-5, 5}, inside = {5, 5};
    EXPECT_EQ(cam_edges_classify_point_in_bands(&bands, &along, false), CAM_UNDETERMINED);
    EXPECT_EQ(cam_edges_classify_point_in_bands(&bands, &along), CAM_OUTSIDE);
    EXPECT_EQ(cam_edges_classify_point_in_bands(&bands, &clear, false), CAM_OUTSIDE);
    EXPECT_EQ(cam_edges_classify_point_in_bands(&bands, &inside, false), CAM_INSIDE);
}

TEST(EdgeBandsTest, EmptyListAndTallEdgesStillAnswer)
{
    EdgeListPtr none(geo_list_new());
    const EdgeBands empty(none.get());
    const geo_point origin = {0, 0};
    EXPECT_EQ(cam_edges_classify_point_in_bands(&empty, &origin), CAM_OUTSIDE);
    EXPECT_EQ(cam_edges_classify_point_in_bands(nullptr, &origin), CAM_UNDETERMINED);
    // Many edges each as tall as the whole list: fewer bands, the same answers.
    EdgeListPtr combs(geo_list_new());
    std::vector<geo_point> comb;
    for (int i = 0; i < 100; ++i) {
        comb.push_back({i * 2.0, 0});
        comb.push_back({i * 2.0 + 1, 100});
    }
    comb.push_back({200, -10});
    comb.push_back({0, -10});
    appendOutline(combs.get(), comb);
    const EdgeBands bands(combs.get());
    std::vector<geo_point> points;
    for (int i = 0; i < 50; ++i)
        points.push_back({i * 4.1 + 0.3, i * 2.0 - 5});
    expectSameAnswers(combs.get(), bands, points);
}

} // namespace edge_bands_test
