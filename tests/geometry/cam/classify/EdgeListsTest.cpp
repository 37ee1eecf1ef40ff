// Loose edge lists: the point-in-edges test with its re-casts, and the preparation of an edge
// soup (full circles halved, polylines taken apart).
#include "tests/geometry/cam/Shapes.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/classify/EdgeBands.h"
#include "geometry/cam/classify/EdgeLists.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {


geo_list* edgesOf(const std::vector<geo_point>& pts)
{
    geo_list* edges = geo_list_new();
    for (size_t i = 0; i < pts.size(); ++i)
        geo_list_append(edges, geo_edge_new_line(&pts[i], &pts[(i + 1) % pts.size()]));
    return edges;
}

struct PointCase {
    const char* name;
    geo_point p;
    int expected;
};

std::ostream& operator<<(std::ostream& os, const PointCase& c)
{
    return os << c.name;
}

class PointInEdges : public testing::TestWithParam<PointCase> {};

// A square with a diamond island: rays from the cases pass through vertices and along sides.
TEST_P(PointInEdges, ClassifiesAsExpected)
{
    EdgeListPtr edges(edgesOf(rectangle(0, 0, 10, 10)));
    EdgeListPtr diamond(edgesOf({{5, 3}, {7, 5}, {5, 7}, {3, 5}}));
    geo_list_splice(edges.get(), diamond.get());
    EXPECT_EQ(cam_edges_classify_point(edges.get(), &GetParam().p), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointInEdges,
    testing::Values(PointCase{"between square and diamond", {1, 2}, CAM_INSIDE},
                    PointCase{"inside the diamond", {5, 5}, CAM_OUTSIDE},
                    PointCase{"ray through the diamond's side vertices", {1, 5}, CAM_INSIDE},
                    PointCase{"ray along the square's top", {-5, 10}, CAM_OUTSIDE},
                    PointCase{"ray along the bottom from inside it", {2, 0}, CAM_ON_BOUNDARY},
                    PointCase{"on the diamond", {6, 4}, CAM_ON_BOUNDARY},
                    PointCase{"at a vertex", {10, 10}, CAM_ON_BOUNDARY},
                    PointCase{"beyond the square", {12, 5}, CAM_OUTSIDE}),
    [](const testing::TestParamInfo<PointCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(EdgeListsTest, RaysThroughTheVerticesOfAManySidedOutlineAreCastAgainToTheRightAnswer)
{
    // From the height of each vertex right of the middle, the ray from the middle and the one
    // from left of the outline run through that vertex (and the second through its mirror image):
    // the answers come from the casts with the outline turned about the point.
    const std::vector<geo_point> outline = ellipse(10, 6, 96);
    EdgeListPtr edges(edgesOf(outline));
    for (const geo_point& v : outline) {
        if (!(v.x > 0.5) || !(std::fabs(v.y) < 5))
            continue;
        SCOPED_TRACE(testing::Message() << v.x << ", " << v.y);
        const geo_point middle = {0, v.y}, left = {-v.x - 1, v.y}, right = {v.x + 1, v.y};
        EXPECT_EQ(cam_edges_classify_point(edges.get(), &middle), CAM_INSIDE);
        EXPECT_EQ(cam_edges_classify_point(edges.get(), &left), CAM_OUTSIDE);
        EXPECT_EQ(cam_edges_classify_point(edges.get(), &right), CAM_OUTSIDE);
    }
}

TEST(EdgeListsTest, ARayThroughTheGapBetweenTwoPiecesEndsIsCastAgain)
{
    // A loop whose right side was cut at the point's height: rounding left the two pieces' ends
    // 1.1e-13 below and 3.2e-13 above the ray, beyond the cast's margin at the lowered tolerance
    // a boolean classifies at, within the end margin of pieces cut apart. Counted as it came, the
    // ray passed between them and the point inside was taken to lie outside.
    ToleranceScope tolerance(1e-14);
    const double endMargin = 1e-11;
    const geo_point corners[] = {{15, 24}, {19, 24}, {19, 28 - 1.1e-13}, {19, 28 + 3.2e-13}, {19, 30}, {15, 30}};
    EdgeListPtr edges(geo_list_new());
    for (int i : {0, 1, 3, 4, 5})
        geo_list_append(edges.get(), geo_edge_new_line(&corners[i], &corners[(i + 1) % 6]));
    const EdgeBands bands(edges.get(), endMargin);
    const geo_point inside = {17.69, 28}, outside = {21, 28};
    EXPECT_EQ(cam_edges_classify_point_in_bands(&bands, &inside, true, endMargin), CAM_INSIDE);
    EXPECT_EQ(cam_edges_classify_point_in_bands(&bands, &outside, true, endMargin), CAM_OUTSIDE);
}

TEST(EdgeListsTest, PointInsideACircleEdge)
{
    const geo_point c = {0, 0}, s = {2, 0};
    EdgeListPtr edges(geo_list_new());
    geo_list_append(edges.get(), geo_edge_new_circle(&c, &s));
    const geo_point in = {0.5, 0}, out = {3, 0}, on = {0, 2};
    EXPECT_EQ(cam_edges_classify_point(edges.get(), &in), CAM_INSIDE);
    EXPECT_EQ(cam_edges_classify_point(edges.get(), &out), CAM_OUTSIDE);
    EXPECT_EQ(cam_edges_classify_point(edges.get(), &on), CAM_ON_BOUNDARY);
    const geo_point bad = {std::nan(""), 0};
    EXPECT_EQ(cam_edges_classify_point(edges.get(), &bad), CAM_UNDETERMINED);
}

TEST(EdgeListsTest, ExplodingHalvesFullCirclesAndTakesPolylinesApart)
{
    EdgeListPtr edges(geo_list_new());
    const geo_point c = {0, 0}, s = {2, 0};
    geo_list_append(edges.get(), geo_edge_new_circle(&c, &s));
    geo_polyline* pl = geo_polyline_new(4, 4);
    geo_polyline_set_vertex(pl, 0, 10, 0, 0);
    geo_polyline_set_vertex(pl, 1, 20, 0, 1);
    geo_polyline_set_vertex(pl, 2, 20, 10, 0);
    geo_polyline_set_vertex(pl, 3, 10, 10, 0);
    geo_list_append(edges.get(), geo_edge_new_polyline(pl));
    ASSERT_EQ(geo_list_count(edges.get()), 2);
    EXPECT_TRUE(cam_edges_explode(edges.get()));
    ASSERT_EQ(geo_list_count(edges.get()), 5);
    double length = 0;
    int arcs = 0;
    for (geo_list_node* n = geo_list_first(edges.get()); n; n = geo_node_next(n)) {
        const auto* e = static_cast<const geo_edge*>(geo_node_data(n));
        EXPECT_NE(e->type, GEO_EDGE_POLYLINE);
        arcs += e->type == GEO_EDGE_ARC;
        length += geo_edge_length(e);
    }
    EXPECT_EQ(arcs, 3);
    const double pi = 3.141592653589793;
    EXPECT_NEAR(length, 4 * pi + 5 * pi + 10 + 10, 1e-9);
    // Nothing left to split.
    EXPECT_FALSE(cam_edges_explode(edges.get()));
}

} // namespace
