// Bridges between offset contours at different distances.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/offset/Bridges.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/OffsetResults.h"
#include "geometry/cam/offset/RawOffset.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace bridges_test {

constexpr double kPi = 3.141592653589793;

struct OverridesFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, geo_free_data); }
};
using OverridesPtr = std::unique_ptr<geo_list, OverridesFree>;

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
        geo_set_tolerance(tolerance);
        expectBridgedSquare(GetParam());
        geo_set_tolerance(1e-12);
    }
}

void expectBridgedSquare(const BridgeCase& c)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    OverridesPtr overrides(geo_list_new()), working(geo_list_new()), pieceOverrides(geo_list_new());
    ASSERT_TRUE(cam_offset_overrides_set(overrides.get(), useAt(square.get(), 1), nullptr, 2));
    cam_offset_options options;
    options.corner_mode = c.mode;
    geo_list* uses = cam_contour_offset_copy(square.get(), 1, overrides.get(), working.get());
    ASSERT_NE(uses, nullptr);
    ContourListPtr pieces(cam_contour_offset_pieces(square.get(), uses, 1, working.get(), pieceOverrides.get()));
    ASSERT_NE(pieces, nullptr);
    ContourListPtr raw(cam_contour_offset_raw(pieces.get(), 1, &options, pieceOverrides.get()));
    ASSERT_EQ(geo_list_count(raw.get()), 3);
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

INSTANTIATE_TEST_SUITE_P(Modes, SquareWithAFartherSide,
                         testing::Values(BridgeCase{"round", CAM_CORNER_MODE_ROUND, 152 + kPi},
                                         BridgeCase{"sharp", CAM_CORNER_MODE_SHARP, 156},
                                         BridgeCase{"square", CAM_CORNER_MODE_SQUARE, 144 + 8 * std::sqrt(2.0)}));

cam_contour* lineContour(geo_point a, geo_point b)
{
    return polygonContour({a, b}, false);
}

TEST(BridgesTest, TheGrowingBridgeRunsOnThenTurnsAboutTheArc)
{
    // From distance 1 below a vertex at (10, 0) to distance 2 right of it.
    ContourPtr a(lineContour({0, -1}, {10, -1})), b(lineContour({12, 0}, {12, 10}));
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
    cam_offset_bridge(b.get(), 2, 1, nullptr, a.get());
    ASSERT_EQ(geo_list_count(a->uses), 2);
    ASSERT_EQ(geo_list_count(b->uses), 2);
    geo_point e, s, centre;
    ASSERT_TRUE(cam_contour_end_point(a.get(), &e) && cam_contour_start_point(b.get(), &s));
    EXPECT_NEAR(e.x, 11, 1e-12);
    EXPECT_NEAR(e.y, 11, 1e-12);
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
    for (const Case& c : {Case{"equal distances", {0, -1}, {10, -1}, {12, 0}, {12, 10}, 1, 1},
                          Case{"ends that meet", {0, -1}, {10, -1}, {10, -1}, {10, 10}, 1, 2},
                          Case{"turning away", {0, -1}, {10, -1}, {12, 0}, {12, -10}, 1, 2},
                          Case{"parallel", {0, -1}, {10, -1}, {12, 0}, {20, 0}, 1, 2},
                          Case{"nearly parallel", {0, -1}, {10, -1}, {12, 0}, {20, 1e-9}, 1, 2}}) {
        ContourPtr a(lineContour(c.a0, c.a1)), b(lineContour(c.b0, c.b1));
        cam_offset_bridge(b.get(), c.da, c.db, nullptr, a.get());
        EXPECT_EQ(geo_list_count(a->uses), 1) << c.name;
        EXPECT_EQ(geo_list_count(b->uses), 1) << c.name;
    }
}

// The offsets (right of travel) of two edges meeting at the vertex, the first arriving along ti
// at distance da, the second leaving along to at db: lines 10 long ending and starting there.
struct CornerOffsets {
    ContourPtr a, b;
};

CornerOffsets cornerOffsets(const geo_point& v, const geo_point& ti, const geo_point& to, double da, double db)
{
    const geo_point na = {ti.y, -ti.x}, nb = {to.y, -to.x};
    const geo_point end = {v.x + da * na.x, v.y + da * na.y}, start = {v.x + db * nb.x, v.y + db * nb.y};
    return {ContourPtr(lineContour({end.x - 10 * ti.x, end.y - 10 * ti.y}, end)),
            ContourPtr(lineContour(start, {start.x + 10 * to.x, start.y + 10 * to.y}))};
}

TEST(BridgesTest, TheArcTouchesBothOffsetsAtACornerThatIsNoRightAngle)
{
    // A turn of 120 degrees from distance 0.5 to 2: the arc of radius 0.5 about the point 1.5
    // from the second edge's line on the first edge's line, (10 + 1.5 / sin 60, 0), touches the
    // first offset at its line's point below the centre and the second offset behind its start.
    const double s = std::sqrt(3.0) / 2;
    CornerOffsets o = cornerOffsets({10, 0}, {1, 0}, {-0.5, s}, 0.5, 2);
    cam_offset_bridge(o.b.get(), 0.5, 2, nullptr, o.a.get());
    ASSERT_EQ(geo_list_count(o.a->uses), 3);
    ASSERT_EQ(geo_list_count(o.b->uses), 2);
    geo_point centre, p3, start;
    double r = 0;
    ASSERT_TRUE(geo_edge_arc_center(useAt(o.a.get(), 2)->edge, &centre) &&
                geo_edge_arc_radius(useAt(o.a.get(), 2)->edge, &r));
    EXPECT_NEAR(centre.x, 10 + 1.5 / s, 1e-12);
    EXPECT_NEAR(centre.y, 0, 1e-12);
    EXPECT_NEAR(r, 0.5, 1e-12);
    // The arc ends where the second offset's line is nearest the centre: centre + 0.5 (s, 0.5).
    ASSERT_TRUE(cam_contour_end_point(o.a.get(), &p3) && cam_contour_start_point(o.b.get(), &start));
    EXPECT_NEAR(p3.x, 10 + 1.5 / s + 0.5 * s, 1e-12);
    EXPECT_NEAR(p3.y, 0.25, 1e-12);
    EXPECT_TRUE(geo_point_equal(&p3, &start));
}

TEST(BridgesTest, ATurnUnderAQuarterIsBridgedStraightToTheFartherOffset)
{
    // Turning 60 degrees, the arc of the smaller distance would touch the farther offset past
    // its start: the arc leaves the nearer offset's line tangentially and ends at that start.
    const double s = std::sqrt(3.0) / 2;
    for (const auto& [da, db] : {std::pair{0.5, 2.0}, std::pair{2.0, 0.5}}) {
        CornerOffsets o = cornerOffsets({10, 0}, {1, 0}, {0.5, s}, da, db);
        geo_point bStart;
        ASSERT_TRUE(cam_contour_start_point(o.b.get(), &bStart));
        cam_offset_bridge(o.b.get(), da, db, nullptr, o.a.get());
        geo_point end, start;
        ASSERT_TRUE(cam_contour_end_point(o.a.get(), &end) && cam_contour_start_point(o.b.get(), &start));
        EXPECT_TRUE(geo_point_equal(&end, &start)) << da;
        EXPECT_GT(geo_list_count(o.a->uses), 1) << da;
        if (da < db) {
            EXPECT_TRUE(geo_point_equal(&start, &bStart)) << "the farther offset keeps its start";
        }
    }
}

TEST(BridgesTest, AtACornerThatClosesUpTheOffsetStoppingShortRunsOnToTheOther)
{
    // Turning right by 60 degrees from distance 0.5 to 1.5: the second offset starts beyond the
    // first one's line, y = -0.5, and begins there instead, 0.5 / (1.5 cos 30) back along it.
    const double s = std::sqrt(3.0) / 2;
    CornerOffsets o = cornerOffsets({10, 0}, {1, 0}, {0.5, -s}, 0.5, 1.5);
    cam_offset_bridge(o.b.get(), 0.5, 1.5, nullptr, o.a.get());
    EXPECT_EQ(geo_list_count(o.a->uses), 1);
    ASSERT_EQ(geo_list_count(o.b->uses), 2);
    geo_point start;
    ASSERT_TRUE(cam_contour_start_point(o.b.get(), &start));
    EXPECT_NEAR(start.y, -0.5, 1e-12);
    EXPECT_NEAR(start.x, 10 - 1.5 * s - 0.25 / s * 0.5, 1e-12);
}

TEST(BridgesTest, PointsOfTheBridgeAreValidOffsetPoints)
{
    // The 10 by 10 square offset by 1 with its right side at 2: the bridge at (10, 0) runs on
    // along y = -1 to x = 11 and round (11, 0) with radius 1 to (12, 0).
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    cam_offset_options options;
    ASSERT_TRUE(cam_offset_options_set_distance(&options, useAt(square.get(), 1), 2));
    const double h = std::sqrt(0.5);
    for (const geo_point& p : {geo_point{10.5, -1}, geo_point{11 + h, -h}, geo_point{12, 0}, geo_point{12, 5}})
        EXPECT_TRUE(cam_offset_point_is_valid(square.get(), 1, &options, &p)) << p.x << " " << p.y;
    for (const geo_point& p : {geo_point{11.5, -1}, geo_point{12, -0.5}, geo_point{11, -1.5}})
        EXPECT_FALSE(cam_offset_point_is_valid(square.get(), 1, &options, &p)) << p.x << " " << p.y;
}

TEST(BridgesTest, AnOffsetPointComesNoNearerAnyEdgeThanItsOwnDistance)
{
    // Inward (travelled clockwise) by 1 with the side x = 10 at 2.5: (8.75, 9) is 1 from the top,
    // its nearest edge, but within 2.5 of the right side.
    ContourPtr square(polygonContour(reversed(rectangle(0, 0, 10, 10))));
    cam_offset_options options;
    ASSERT_TRUE(cam_offset_options_set_distance(&options, useAt(square.get(), 1), 2.5));
    for (const geo_point& p : {geo_point{5, 9}, geo_point{7.5, 5}, geo_point{7.5, 9}})
        EXPECT_TRUE(cam_offset_point_is_valid(square.get(), 1, &options, &p)) << p.x << " " << p.y;
    const geo_point tooNear = {8.75, 9};
    EXPECT_FALSE(cam_offset_point_is_valid(square.get(), 1, &options, &tooNear));
}

} // namespace bridges_test
