// Bridges between offset contours at different distances.
#include "Shapes.h"

#include "geometry/cam/Bridges.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/RawOffset.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace bridges_test {

constexpr double kPi = 3.141592653589793;

// Frees the entries along with the list, since the lists of overrides own their data.
struct OverridesFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, geo_free_data); }
};
using OverridesPtr = std::unique_ptr<geo_list, OverridesFree>;

// One corner mode and the area the finished loop must have in it.
struct BridgeCase {
    const char* name;
    int mode;
    double area;
};

std::ostream& operator<<(std::ostream& os, const BridgeCase& c)
{
    return os << "{ " << c.name << " }";
}

class SquareWithAFartherSide : public testing::TestWithParam<BridgeCase> {};

// The 10 by 10 square offset by 1 with its right side at 2: the bridges make one loop round
// [-1, 12] x [-1, 11] whose four corners are joined in the corner mode.
void expectBridgedSquare(const BridgeCase& c);

TEST_P(SquareWithAFartherSide, IsBridgedIntoOneLoop)
{
    // At the kernel's default tolerance and at the polyline operation's.
    for (double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(tolerance);
        // The tolerance is global to the kernel, so it is put back after each round. A failed
        // ASSERT in the helper returns only from the helper, so the reset below still runs.
        geo_set_tolerance(tolerance);
        expectBridgedSquare(GetParam());
        geo_set_tolerance(1e-12);
    }
}

void expectBridgedSquare(const BridgeCase& c)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    OverridesPtr overrides(geo_list_new()), working(geo_list_new()), pieceOverrides(geo_list_new());
    // Use 1 is the right side, from (10, 0) to (10, 10). It gets distance 2 while the other sides
    // keep 1.
    ASSERT_TRUE(cam_offset_overrides_set(overrides.get(), useAt(square.get(), 1), nullptr, 2));
    cam_offset_options options;
    options.corner_mode = c.mode;
    geo_list* uses = cam_contour_offset_copy(square.get(), 1, overrides.get(), working.get());
    ASSERT_NE(uses, nullptr);
    ContourListPtr pieces(cam_contour_offset_pieces(square.get(), uses, 1, working.get(), pieceOverrides.get()));
    ASSERT_NE(pieces, nullptr);
    ContourListPtr raw(cam_contour_offset_raw(pieces.get(), 1, &options, pieceOverrides.get()));
    // Going round from (0, 0) the distances are 1, 2, 1, 1, so the offset falls into three runs:
    // the bottom, the right side, and the top with the left side.
    ASSERT_EQ(geo_list_count(raw.get()), 3);
    // The pieces are joined in place: the list shrinks from three contours to one closed loop.
    cam_offset_bridge_all(raw.get(), true, 1, &options, pieceOverrides.get());
    ASSERT_EQ(geo_list_count(raw.get()), 1);
    const auto* loop = static_cast<cam_contour*>(geo_list_first_data(raw.get()));
    EXPECT_TRUE(loop->closed);
    EXPECT_TRUE(cam_contour_is_connected(loop, geo_point_tolerance()));
    EXPECT_NEAR(cam_contour_area(loop), c.area, 1e-9);
    EXPECT_NEAR(loop->box.xmax, 12, 1e-12);
    EXPECT_NEAR(loop->box.ymin, -1, 1e-12);
    EXPECT_NEAR(loop->box.ymax, 11, 1e-12);
}

// The box is 13 by 12, so sharp corners give 156. Round corners of radius 1 lose 1 - pi/4 each,
// which leaves 152 + pi. Square corners each lose a triangle with legs 2 - sqrt(2), of area 3 - 2
// sqrt(2), which leaves 144 + 8 sqrt(2).
INSTANTIATE_TEST_SUITE_P(Modes, SquareWithAFartherSide,
                         testing::Values(BridgeCase{"round", CAM_CORNER_MODE_ROUND, 152 + kPi},
                                         BridgeCase{"sharp", CAM_CORNER_MODE_SHARP, 156},
                                         BridgeCase{"square", CAM_CORNER_MODE_SQUARE, 144 + 8 * std::sqrt(2.0)}));

// An open contour of one line, so a test can tell from the count of uses what a bridge has added.
cam_contour* lineContour(geo_point a, geo_point b)
{
    return polygonContour({a, b}, false);
}

TEST(BridgesTest, TheGrowingBridgeRunsOnThenTurnsAboutTheArc)
{
    // From distance 1 below a vertex at (10, 0) to distance 2 right of it.
    ContourPtr a(lineContour({0, -1}, {10, -1})), b(lineContour({12, 0}, {12, 10}));
    // The whole bridge goes onto the end of a: a line from (10, -1) to (11, -1), then an arc of
    // the smaller distance 1 about (11, 0) that ends at (12, 0), where b starts. So b keeps its
    // single use.
    cam_offset_bridge(b.get(), 1, 2, nullptr, a.get());
    ASSERT_EQ(geo_list_count(a->uses), 3);
    EXPECT_EQ(geo_list_count(b->uses), 1);
    const cam_edge_use* line = useAt(a.get(), 1);
    const cam_edge_use* arc = useAt(a.get(), 2);
    geo_point e, centre;
    double r = 0;
    ASSERT_TRUE(cam_edge_use_end_point(line, &e));
    EXPECT_NEAR(e.x, 11, 1e-12);
    EXPECT_NEAR(e.y, -1, 1e-12);
    ASSERT_TRUE(geo_edge_arc_center(arc->edge, &centre) && geo_edge_arc_radius(arc->edge, &r));
    EXPECT_NEAR(centre.x, 11, 1e-12);
    EXPECT_NEAR(centre.y, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
    ASSERT_TRUE(cam_edge_use_end_point(arc, &e));
    EXPECT_NEAR(e.x, 12, 1e-12);
    EXPECT_NEAR(e.y, 0, 1e-12);
}

TEST(BridgesTest, TheShrinkingBridgeArrivesOnALineBeforeTheNextContour)
{
    // From distance 2 right of a vertex at (10, 10) to distance 1 above it.
    ContourPtr a(lineContour({12, 0}, {12, 10})), b(lineContour({10, 11}, {0, 11}));
    // The mirror of the growing case, split between the contours: a gains the arc from (12, 10)
    // about (11, 10) to (11, 11), and b gains a line in front, from (11, 11) to its old start at
    // (10, 11).
    cam_offset_bridge(b.get(), 2, 1, nullptr, a.get());
    ASSERT_EQ(geo_list_count(a->uses), 2);
    ASSERT_EQ(geo_list_count(b->uses), 2);
    geo_point e, s, centre;
    ASSERT_TRUE(cam_contour_end_point(a.get(), &e) && cam_contour_start_point(b.get(), &s));
    EXPECT_NEAR(e.x, 11, 1e-12);
    EXPECT_NEAR(e.y, 11, 1e-12);
    // The two halves of the bridge must meet, or the loop would have a gap here.
    EXPECT_TRUE(geo_point_equal(&e, &s));
    ASSERT_TRUE(geo_edge_arc_center(useAt(a.get(), 1)->edge, &centre));
    EXPECT_NEAR(centre.x, 11, 1e-12);
    EXPECT_NEAR(centre.y, 10, 1e-12);
}

TEST(BridgesTest, NothingIsBridgedWhereNoForwardTurnJoinsTheEnds)
{
    struct Case {
        const char* name;
        geo_point a0, a1, b0, b1;
        double da, db;
    };
    // The first row has the ends of the growing bridge but no change of distance. In the others
    // the distance changes, but the ends already meet, the second line runs down instead of up, or
    // the lines are parallel. The last rises only 1e-9 over a length of 8, where a crossing point
    // would be ill-defined.
    for (const Case& c : {Case{"equal distances", {0, -1}, {10, -1}, {12, 0}, {12, 10}, 1, 1},
                          Case{"ends that meet", {0, -1}, {10, -1}, {10, -1}, {10, 10}, 1, 2},
                          Case{"turning away", {0, -1}, {10, -1}, {12, 0}, {12, -10}, 1, 2},
                          Case{"parallel", {0, -1}, {10, -1}, {12, 0}, {20, 0}, 1, 2},
                          Case{"nearly parallel", {0, -1}, {10, -1}, {12, 0}, {20, 1e-9}, 1, 2}}) {
        ContourPtr a(lineContour(c.a0, c.a1)), b(lineContour(c.b0, c.b1));
        cam_offset_bridge(b.get(), c.da, c.db, nullptr, a.get());
        // One use on each side means that neither contour was extended.
        EXPECT_EQ(geo_list_count(a->uses), 1) << c.name;
        EXPECT_EQ(geo_list_count(b->uses), 1) << c.name;
    }
}

} // namespace bridges_test
