// A contour's intersection vertices stay in travel order, each on the use that holds its
// stretch, when the contour is rotated to a new start, split, or reversed.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/Intersections.h"
#include "geometry/cam/model/UseHelpers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace contour_vertex_order {

// Builds a square carrying six intersection vertices, performs one contour operation on it and
// checks what became of the vertex list. Each table entry names the operation, where it applies
// and the points expected in list order. The steps depend on order: the vertices go in first, an
// optional reversal comes next, and only then is the position for a start or split looked up,
// since the reversal renumbers the uses. The test finally walks the list, checking points, holding
// uses, flags and neighbour order.
geo_param paramAt(const cam_edge_use* use, geo_point p)
{
    geo_param param{};
    EXPECT_TRUE(cam_edge_use_project_point(use, &p, &param, nullptr));
    return param;
}

// The position on the contour's use at the index nearest the point.
cam_contour_pos posAt(const cam_contour* contour, int index, geo_point p)
{
    cam_edge_use* use = useAt(contour, index);
    return {use, paramAt(use, p)};
}

// A 10 by 10 square from (0, 0) counter-clockwise with vertices on every side, three on the
// bottom, made in a shuffled order.
ContourPtr squareWithVertices()
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const struct {
        int use;
        geo_point at;
    } places[] = {{2, {5, 10}}, {0, {8, 0}}, {3, {0, 5}}, {0, {2, 0}}, {1, {10, 5}}, {0, {5, 0}}};
    for (const auto& place : places) {
        cam_edge_use* use = useAt(square.get(), place.use);
        const geo_param t = paramAt(use, place.at);
        // Ordered insertion has to sort these, since neither the sides nor the points on the
        // bottom arrive in sequence; the list should come out as x = 2, 5, 8 on the bottom, then
        // right, top, left.
        EXPECT_NE(cam_isect_vertex_new_flags(use, &t, CAM_ISECT_BEFORE_IN | CAM_ISECT_AFTER_OUT, nullptr, nullptr,
                                             nullptr, 0, nullptr, false, CAM_ISECT_INSERT_ORDERED),
                  nullptr);
    }
    return square;
}

// Comparing through the use's direction lets this hold for a use whose parameter falls along its
// travel. A vertex at either end counts as inside. After a split at (4, 0), the vertex at (2, 0)
// fails here if it still names the piece that begins at x = 4.
bool withinSpan(const cam_isect_vertex* v)
{
    const double s = cam_edge_use_start_param(v->use).t, e = cam_edge_use_end_param(v->use).t;
    return (nearParam(v->param.t, s) || before(v->use->direction, s, v->param.t)) &&
           (nearParam(v->param.t, e) || before(v->use->direction, v->param.t, e));
}

enum class Operation { StartAt, SplitAt, Reverse };

struct OrderCase {
    const char* name;
    bool reversedFirst;
    Operation operation;
    // Counted after any first reversal. Reversed, the square runs left, top, right, bottom, so
    // index 3 is the bottom.
    int use; // the position's use and point for a start or a split
    geo_point at;
    std::vector<geo_point> expected; // the vertices' points in list order
};

// GoogleTest finds this through the namespace of its argument, so it must stay beside the type;
// otherwise failures print the raw bytes of the case.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

bool apply(const OrderCase& c, cam_contour* contour)
{
    if (c.reversedFirst)
        cam_contour_reverse(contour);
    if (c.operation == Operation::Reverse) {
        cam_contour_reverse(contour);
        return true;
    }
    const cam_contour_pos pos = posAt(contour, c.use, c.at);
    return c.operation == Operation::StartAt ? cam_contour_start_at(contour, &pos) == 1
                                             : cam_contour_split_at(contour, &pos) != nullptr;
}

const OrderCase kCases[] = {
    {"StartInsideAUseSplitsItAndBeginsAfterTheNewStart", false, Operation::StartAt, 0, {4, 0},
     {{5, 0}, {8, 0}, {10, 5}, {5, 10}, {0, 5}, {2, 0}}},
    {"StartInsideAUseRunningBackwardsKeepsItsTravelOrder", false, Operation::StartAt, 2, {7, 10},
     {{5, 10}, {0, 5}, {2, 0}, {5, 0}, {8, 0}, {10, 5}}},
    {"StartAtTheStartOfAUseRotatesTheVerticesWithTheUses", false, Operation::StartAt, 1, {10, 0},
     {{10, 5}, {5, 10}, {0, 5}, {2, 0}, {5, 0}, {8, 0}}},
    {"StartAtTheEndOfAUseBeginsWithTheNextUsesVertices", false, Operation::StartAt, 0, {10, 0},
     {{10, 5}, {5, 10}, {0, 5}, {2, 0}, {5, 0}, {8, 0}}},
    {"StartOnAReversedContourFollowsItsNewTravel", true, Operation::StartAt, 3, {6, 0},
     {{5, 0}, {2, 0}, {0, 5}, {5, 10}, {10, 5}, {8, 0}}},
    {"SplitLeavesTheOrderAndGivesTheStretchBeforeToTheCopy", false, Operation::SplitAt, 0, {4, 0},
     {{2, 0}, {5, 0}, {8, 0}, {10, 5}, {5, 10}, {0, 5}}},
    {"SplitOfAReversedContourGivesTheCopyTheStretchBefore", true, Operation::SplitAt, 3, {6, 0},
     {{0, 5}, {5, 10}, {10, 5}, {8, 0}, {5, 0}, {2, 0}}},
    {"ReverseTurnsTheOrderRound", false, Operation::Reverse, 0, {}, {{0, 5}, {5, 10}, {10, 5}, {8, 0}, {5, 0}, {2, 0}}},
};

class ContourVertexOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ContourVertexOrder, KeepsTheVerticesInTravelOrderOnTheUsesHoldingThem)
{
    const OrderCase& c = GetParam();
    ContourPtr square = squareWithVertices();
    ASSERT_EQ(geo_list_count(square->vertices), 6);
    ASSERT_TRUE(apply(c, square.get()));

    std::vector<const cam_isect_vertex*> vertices;
    for (geo_list_node* n = geo_list_first(square->vertices); n; n = geo_node_next(n))
        vertices.push_back(static_cast<const cam_isect_vertex*>(geo_node_data(n)));
    // Fatal, because the loop below indexes the expected points by the same counter.
    ASSERT_EQ(vertices.size(), c.expected.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const cam_isect_vertex* v = vertices[i];
        SCOPED_TRACE(testing::Message() << "vertex " << i << " at (" << v->point.x << ", " << v->point.y << ")");
        EXPECT_NEAR(v->point.x, c.expected[i].x, 1e-9);
        EXPECT_NEAR(v->point.y, c.expected[i].y, 1e-9);
        // Catches a vertex still pointing at a use that is no longer in the contour's list.
        EXPECT_NE(geo_list_find(square->uses, v->use), nullptr);
        EXPECT_TRUE(withinSpan(v));
        // The same flags are expected after a reversal as before it.
        EXPECT_EQ(v->flags, CAM_ISECT_BEFORE_IN | CAM_ISECT_AFTER_OUT);
        // The last vertex is not compared with the first, as the order runs from the contour's
        // start and does not wrap.
        if (i + 1 < vertices.size()) {
            EXPECT_EQ(cam_isect_vertex_compare(v, vertices[i + 1]), -1);
        }
    }
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Operations, ContourVertexOrder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

} // namespace contour_vertex_order
