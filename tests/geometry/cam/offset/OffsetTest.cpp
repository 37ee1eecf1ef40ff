#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/ToleranceScope.h"
#include "tests/geometry/cam/DesignedBridges.h"
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

int countArcs(const cam_contour* c)
{
    int arcs = 0;
    for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n))
        arcs += static_cast<cam_edge_use*>(geo_node_data(n))->edge->type == GEO_EDGE_ARC;
    return arcs;
}

struct OffsetCase {
    const char* name;
    double d;
    int loops;
    double area;
    int arcs; // of the first loop
};

std::ostream& operator<<(std::ostream& os, const OffsetCase& c)
{
    return os << "{ " << c.name << ", d: " << c.d << " }";
}

class SquareOffset : public testing::TestWithParam<OffsetCase> {};

TEST_P(SquareOffset, GivesTheExpectedLoops)
{
    const OffsetCase& c = GetParam();
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset(square.get(), c.d, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), c.loops);
    if (!c.loops)
        return;
    auto* loop = static_cast<cam_contour*>(geo_list_first_data(out.get()));
    EXPECT_TRUE(loop->closed);
    EXPECT_NEAR(cam_contour_area(loop), c.area, 1e-9);
    EXPECT_EQ(countArcs(loop), c.arcs);
}

INSTANTIATE_TEST_SUITE_P(Cases, SquareOffset,
                         testing::Values(OffsetCase{"inward has sharp corners", -1, 1, 64, 0},
                                         OffsetCase{"outward has quarter circles", 1, 1, 140 + kPi, 4},
                                         OffsetCase{"inward beyond half the width is empty", -6, 0, 0, 0},
                                         OffsetCase{"tiny distance copies", 1e-12, 1, 100, 0}));

TEST(OffsetTest, LShapeInwardOffsetIsOneLoopAroundTheConcaveCorner)
{
    ContourPtr l(polygonContour({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}));
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset(l.get(), -1, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    auto* loop = static_cast<cam_contour*>(geo_list_first_data(out.get()));
    // Arms 8 by 2 and 6 by 2, and the unit square in the inner corner less the quarter circle
    // of radius 1 about the concave vertex.
    EXPECT_NEAR(cam_contour_area(loop), 8 * 2 + 6 * 2 + 1 - kPi / 4, 1e-9);
    EXPECT_EQ(countArcs(loop), 1);
}

TEST(OffsetTest, NarrowNeckSplitsTheInwardOffsetIntoTwoLoops)
{
    // Two 10 by 10 squares joined by a neck 2 high.
    ContourPtr dumbbell(polygonContour(
        {{0, 0}, {10, 0}, {10, 4}, {14, 4}, {14, 0}, {24, 0}, {24, 10}, {14, 10}, {14, 6}, {10, 6}, {10, 10}, {0, 10}}));
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset(dumbbell.get(), -1.5, out.get()), CAM_OK);
    EXPECT_EQ(geo_list_count(out.get()), 2);
    ContourListPtr thin(geo_list_new());
    ASSERT_EQ(cam_contour_offset(dumbbell.get(), -0.5, thin.get()), CAM_OK);
    EXPECT_EQ(geo_list_count(thin.get()), 1);
}

// A 10 by 10 square whose outline, at the corner (10, 10), runs once round a circle of radius 2
// of the given number of arcs, hung there outside the square: the contour touches itself.
cam_region* squareWithHungCircle(int arcs)
{
    const geo_point corner = {10, 10}, centre = {10 + 2 * std::cos(0.5), 10 + 2 * std::sin(0.5)};
    cam_contour* c = polygonContour({{0, 10}, {0, 0}, {10, 0}, {10, 10}}, false);
    const double from = std::atan2(corner.y - centre.y, corner.x - centre.x);
    for (int i = 0; i < arcs; ++i) {
        const double a = from + 2 * kPi * i / arcs, b = from + 2 * kPi * (i + 1) / arcs;
        const geo_point p = i ? geo_point{centre.x + 2 * std::cos(a), centre.y + 2 * std::sin(a)} : corner;
        const geo_point q = i + 1 < arcs ? geo_point{centre.x + 2 * std::cos(b), centre.y + 2 * std::sin(b)} : corner;
        cam_contour_push_use(c, cam_edge_use_new(c, geo_edge_new_arc_bulge(&p, &q, std::tan(kPi / arcs / 2)), 1), 0);
    }
    const geo_point top = {0, 10};
    cam_contour_push_use(c, cam_edge_use_new(c, geo_edge_new_line(&corner, &top), 1), 0);
    cam_contour_update_closed(c);
    cam_contour_update_bbox(c);
    return regionOf({c});
}

// Shrunk as one loop, the offset kept one side of the corner only: a circle of two arcs was lost,
// with success.
TEST(OffsetTest, ACircleHungAtACornerShrinksOnItsOwn)
{
    for (const int arcs : {2, 3}) {
        SCOPED_TRACE(testing::Message() << arcs << " arcs");
        RegionPtr region(squareWithHungCircle(arcs));
        ASSERT_NEAR(cam_region_area(region.get()), 100 + 4 * kPi, 1e-9);
        RegionListPtr out(geo_list_new());
        ASSERT_EQ(cam_region_offset(region.get(), -0.5, nullptr, out.get()), CAM_OK);
        EXPECT_EQ(geo_list_count(out.get()), 2);
        double area = 0;
        for (geo_list_node* n = geo_list_first(out.get()); n; n = geo_node_next(n))
            area += cam_region_area(static_cast<cam_region*>(geo_node_data(n)));
        EXPECT_NEAR(area, 81 + 2.25 * kPi, 1e-9);
    }
}

TEST(OffsetTest, CircleOffsetStaysOneArc)
{
    ContourPtr circle(circleContour(0, 0, 5));
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset(circle.get(), -2, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    auto* loop = static_cast<cam_contour*>(geo_list_first_data(out.get()));
    EXPECT_NEAR(cam_contour_area(loop), kPi * 9, 1e-9);
    EXPECT_EQ(countArcs(loop), geo_list_count(loop->uses));
    ContourListPtr gone(geo_list_new());
    EXPECT_EQ(cam_contour_offset(circle.get(), -6, gone.get()), CAM_OK);
    EXPECT_EQ(geo_list_count(gone.get()), 0);
}

TEST(OffsetTest, ReversingTheContourAndNegatingTheDistanceFlipsTheArea)
{
    const auto pts = std::vector<geo_point>{{0, 0}, {7, 1}, {9, 6}, {5, 4}, {2, 9}};
    ContourPtr ccw(polygonContour(pts));
    ContourPtr cw(polygonContour(reversed(pts)));
    ContourListPtr a(geo_list_new()), b(geo_list_new());
    ASSERT_EQ(cam_contour_offset(ccw.get(), 0.7, a.get()), CAM_OK);
    ASSERT_EQ(cam_contour_offset(cw.get(), -0.7, b.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(a.get()), 1);
    ASSERT_EQ(geo_list_count(b.get()), 1);
    EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(a.get()))),
                -cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(b.get()))), 1e-9);
}

TEST(OffsetTest, AConvexContourWithUsesRunBackwardsOffsetsAsOneRunningForward)
{
    // The same counter-clockwise pentagon, once of lines run forward, once of lines every
    // other of which runs backwards, offset both ways.
    const auto pts = std::vector<geo_point>{{0, 0}, {7, 1}, {9, 6}, {5, 8}, {1, 6}};
    ContourPtr forward(polygonContour(pts));
    ContourPtr backward(cam_contour_new(nullptr, nullptr));
    for (size_t k = 0; k < pts.size(); ++k) {
        const geo_point& a = pts[k];
        const geo_point& b = pts[(k + 1) % pts.size()];
        const bool back = k % 2 == 0;
        cam_edge_use* use = cam_contour_push_edge(backward.get(), back ? geo_edge_new_line(&b, &a)
                                                                       : geo_edge_new_line(&a, &b), 0);
        ASSERT_NE(use, nullptr);
        use->direction = back ? -1 : 1;
    }
    cam_contour_update_closed(backward.get());
    ASSERT_TRUE(backward->closed);
    for (const double d : {1.0, -1.0, 2.5, -2.5}) {
        ContourListPtr a(geo_list_new()), b(geo_list_new());
        ASSERT_EQ(cam_contour_offset(forward.get(), d, a.get()), CAM_OK) << d;
        ASSERT_EQ(cam_contour_offset(backward.get(), d, b.get()), CAM_OK) << d;
        ASSERT_EQ(geo_list_count(b.get()), geo_list_count(a.get())) << d;
        ASSERT_EQ(geo_list_count(a.get()), 1) << d;
        EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(b.get()))),
                    cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(a.get()))), 1e-9)
            << d;
    }
}

// A closed source whose neighbouring uses leave a gap wider than a hundred point tolerances is
// not offset; narrower gaps are. The uses run backwards in turn, so the ends checked are the
// ends as travelled.
TEST(OffsetTest, ASourceIsOffsetOnlyWhereItsJointsMeet)
{
    struct Case {
        const char* name;
        size_t joint; // the joint at the end of this use opens
        double tolerances;
        int result;
    };
    const Case cases[] = {
        {"narrow gap inside", 1, 10, CAM_OK},
        {"narrow gap closing the loop", 4, 10, CAM_OK},
        {"wide gap inside", 1, 1000, CAM_OFFSET_FAILED},
        {"wide gap after a backward use", 2, 1000, CAM_OFFSET_FAILED},
        {"wide gap closing the loop", 4, 1000, CAM_OFFSET_FAILED},
    };
    const auto pts = std::vector<geo_point>{{0, 0}, {7, 1}, {9, 6}, {5, 8}, {1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourPtr source(cam_contour_new(nullptr, nullptr));
        for (size_t k = 0; k < pts.size(); ++k) {
            const geo_point& a = pts[k];
            geo_point b = pts[(k + 1) % pts.size()];
            if (k == c.joint)
                b.y += c.tolerances * geo_point_tolerance();
            const bool back = k % 2 == 0;
            cam_edge_use* use =
                cam_contour_push_edge(source.get(), back ? geo_edge_new_line(&b, &a) : geo_edge_new_line(&a, &b), 0);
            ASSERT_NE(use, nullptr);
            use->direction = back ? -1 : 1;
        }
        source->closed = 1;
        ContourListPtr out(geo_list_new());
        EXPECT_EQ(cam_contour_offset(source.get(), 1, out.get()), c.result);
        EXPECT_EQ(geo_list_count(out.get()), c.result == CAM_OK ? 1 : 0);
    }
}

TEST(OffsetTest, RegionIslandGrowsAndBitesIntoTheShrunkOuterContour)
{
    RegionPtr region(
        regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(2, 2, 8, 8)))}));
    RegionListPtr apart(geo_list_new());
    ASSERT_EQ(cam_region_offset(region.get(), -0.5, apart.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(apart.get()), 1);
    auto* r = static_cast<cam_region*>(geo_list_first_data(apart.get()));
    EXPECT_EQ(geo_list_count(r->contours), 2);
    EXPECT_NEAR(cam_region_area(r), 81 - (49 - 1 + kPi * 0.25), 1e-9);

    // The ring is 2 wide: offset by 1.5 from both sides it vanishes.
    RegionListPtr none(geo_list_new());
    ASSERT_EQ(cam_region_offset(region.get(), -1.5, none.get()), CAM_OK);
    EXPECT_EQ(geo_list_count(none.get()), 0);
}

TEST(OffsetTest, IslandNearTheSideMergesWithTheOuterContour)
{
    RegionPtr region(
        regionOf({polygonContour(rectangle(0, 0, 20, 10)), polygonContour(reversed(rectangle(2, 4, 6, 6)))}));
    RegionListPtr out(geo_list_new());
    ASSERT_EQ(cam_region_offset(region.get(), -1.5, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    auto* r = static_cast<cam_region*>(geo_list_first_data(out.get()));
    // The grown island crosses the shrunk outer contour on its left: no island is left, the
    // outer contour runs around the bite.
    EXPECT_EQ(geo_list_count(r->contours), 1);
    EXPECT_GT(countArcs(cam_region_outer(r)), 0);
}

// Whether two lists of loops are the same to the bit: closed alike, uses of the same edge types
// from the same points to the same points.
void expectSameLoops(const geo_list* a, const geo_list* b)
{
    ASSERT_EQ(geo_list_count(a), geo_list_count(b));
    for (geo_list_node *m = geo_list_first(a), *n = geo_list_first(b); m && n; m = geo_node_next(m), n = geo_node_next(n)) {
        const auto* x = static_cast<const cam_contour*>(geo_node_data(m));
        const auto* y = static_cast<const cam_contour*>(geo_node_data(n));
        EXPECT_EQ(x->closed, y->closed);
        ASSERT_EQ(geo_list_count(x->uses), geo_list_count(y->uses));
        for (int k = 0; k < geo_list_count(x->uses); ++k) {
            const cam_edge_use *u = useAt(x, k), *v = useAt(y, k);
            EXPECT_EQ(u->edge->type, v->edge->type);
            const geo_point us = startOf(u), vs = startOf(v), ue = endOf(u), ve = endOf(v);
            EXPECT_TRUE(us.x == vs.x && us.y == vs.y && ue.x == ve.x && ue.y == ve.y) << "use " << k;
        }
    }
}

struct SeveralOffsetsCase {
    const char* name;
    std::vector<geo_point> pts;
    bool closed;
    // Signed distances in the order asked, each with whether the crossings were checked before.
    std::vector<std::pair<double, bool>> asked;
    int result;
};

std::ostream& operator<<(std::ostream& os, const SeveralOffsetsCase& c)
{
    return os << "{ " << c.name << " }";
}

class SeveralOffsets : public testing::TestWithParam<SeveralOffsetsCase> {};

TEST_P(SeveralOffsets, GiveWhatEachOffsetAloneGives)
{
    const SeveralOffsetsCase& c = GetParam();
    ContourPtr contour(polygonContour(c.pts, c.closed));
    cam_contour_offsets offsets(contour.get());
    for (const auto& [d, checked] : c.asked) {
        ContourListPtr shared(geo_list_new()), alone(geo_list_new());
        const int result = offsets.offset(d, checked, shared.get());
        EXPECT_EQ(result, checked ? cam_contour_offset_by_pieces(contour.get(), d, nullptr, alone.get())
                                  : cam_contour_offset(contour.get(), d, alone.get()))
            << "d " << d;
        EXPECT_EQ(result, c.result) << "d " << d;
        expectSameLoops(shared.get(), alone.get());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeveralOffsets,
    testing::Values(
        SeveralOffsetsCase{"a dumbbell inwards, the distances shrinking and growing",
                           {{0, 0}, {10, 0}, {10, 4}, {14, 4}, {14, 0}, {24, 0}, {24, 10}, {14, 10}, {14, 6}, {10, 6},
                            {10, 10}, {0, 10}},
                           true,
                           {{-1.5, false}, {-0.5, true}, {-0.9, true}, {-1.5, true}, {-6, true}},
                           CAM_OK},
        SeveralOffsetsCase{"an L shape inwards and outwards in turn",
                           {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}},
                           true,
                           {{-1, false}, {1, false}, {-0.5, true}, {0.5, true}, {0, false}, {-1, true}},
                           CAM_OK},
        SeveralOffsetsCase{"a clockwise dent outwards, where the copy is the working source",
                           reversed({{0, 0}, {7, 1}, {9, 6}, {5, 4}, {2, 9}}),
                           true,
                           {{-0.7, false}, {-0.3, true}, {0.7, false}, {0.3, true}},
                           CAM_OK},
        SeveralOffsetsCase{"an open chain on both sides",
                           {{0, 0}, {5, 0}, {5, 5}, {9, 8}},
                           false,
                           {{1, false}, {0.5, true}, {-1, false}, {-2, true}},
                           CAM_OK},
        SeveralOffsetsCase{"a bow tie, asked again",
                           {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
                           true,
                           {{-1, false}, {-0.5, false}, {1, false}},
                           CAM_OFFSET_FAILED}));

struct BadInput {
    const char* name;
    std::vector<geo_point> pts;
    bool closed;
    double d;
};

std::ostream& operator<<(std::ostream& os, const BadInput& c)
{
    return os << "{ " << c.name << " }";
}

class BadOffsetInput : public testing::TestWithParam<BadInput> {};

TEST_P(BadOffsetInput, FailsWithTheOffsetCode)
{
    const BadInput& c = GetParam();
    ContourPtr contour(polygonContour(c.pts, c.closed));
    ContourListPtr out(geo_list_new());
    EXPECT_EQ(cam_contour_offset(contour.get(), c.d, out.get()), CAM_OFFSET_FAILED);
    EXPECT_EQ(geo_list_count(out.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadOffsetInput,
    testing::Values(BadInput{"bow tie crosses itself", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, -1},
                    BadInput{"bow tie crossing at a shared vertex",
                             {{0, 0}, {2, 2}, {5, 5}, {5, -1}, {2, 2}, {0, 4}},
                             true,
                             -0.5},
                    BadInput{"open chain crossing itself at a shared vertex",
                             {{0, 0}, {2, 2}, {4, 4}, {4, 0}, {2, 2}, {0, 4}},
                             false,
                             1},
                    BadInput{"open chain crossing itself", {{0, 0}, {10, 0}, {10, 10}, {5, -5}}, false, 1},
                    // Every corner turns left, but twice round: it crosses itself.
                    BadInput{"five-pointed star turning left twice round, outward",
                             {{10, 0}, {-8.090169943749, 5.877852522925}, {3.090169943749, -9.510565162952},
                              {3.090169943749, 9.510565162952}, {-8.090169943749, -5.877852522925}},
                             true,
                             1},
                    BadInput{"five-pointed star turning left twice round, inward",
                             {{10, 0}, {-8.090169943749, 5.877852522925}, {3.090169943749, -9.510565162952},
                              {3.090169943749, 9.510565162952}, {-8.090169943749, -5.877852522925}},
                             true,
                             -1},
                    BadInput{"no area", {{0, 0}, {10, 0}, {20, 0}}, true, 1},
                    BadInput{"single vertex", {{1, 1}}, true, 1},
                    BadInput{"distance not finite", {{0, 0}, {1, 0}, {1, 1}}, true, std::nan("")},
                    BadInput{"distance infinite", {{0, 0}, {1, 0}, {1, 1}}, true, HUGE_VAL},
                    BadInput{"distance too large to offset by", {{0, 0}, {1, 0}, {1, 1}}, true, -1e300}));

struct OpenLineCase {
    const char* name;
    int mode;
    double d;
    geo_point start, end;
    double length;
    int arcs;
};

std::ostream& operator<<(std::ostream& os, const OpenLineCase& c)
{
    return os << "{ " << c.name << ", d: " << c.d << " }";
}

class OpenLineOffset : public testing::TestWithParam<OpenLineCase> {};

// The offset of the line from (0, 0) to (10, 0) is one open contour from beside its start on the
// other side, round the start, along the offset side and round the end.
TEST_P(OpenLineOffset, TurnsRoundBothEndsFromTheOtherSide)
{
    const OpenLineCase& c = GetParam();
    ContourPtr line(polygonContour({{0, 0}, {10, 0}}, false));
    cam_offset_options options;
    options.corner_mode = c.mode;
    // The offset and the offset built from pieces alike.
    using Offset = int (*)(const cam_contour*, double, const cam_offset_options*, geo_list*);
    for (Offset offset :
         {static_cast<Offset>(cam_contour_offset), static_cast<Offset>(cam_contour_offset_by_pieces)}) {
        ContourListPtr out(geo_list_new());
        ASSERT_EQ(offset(line.get(), c.d, &options, out.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(out.get()), 1);
        auto* path = static_cast<cam_contour*>(geo_list_first_data(out.get()));
        EXPECT_FALSE(path->closed);
        geo_point s, e;
        ASSERT_TRUE(cam_contour_start_point(path, &s));
        ASSERT_TRUE(cam_contour_end_point(path, &e));
        EXPECT_NEAR(s.x, c.start.x, 1e-9);
        EXPECT_NEAR(s.y, c.start.y, 1e-9);
        EXPECT_NEAR(e.x, c.end.x, 1e-9);
        EXPECT_NEAR(e.y, c.end.y, 1e-9);
        EXPECT_NEAR(cam_contour_length(path), c.length, 1e-9);
        EXPECT_EQ(countArcs(path), c.arcs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenLineOffset,
    testing::Values(OpenLineCase{"round, right", CAM_CORNER_MODE_ROUND, 1, {0, 1}, {10, 1}, 10 + 2 * kPi, 2},
                    OpenLineCase{"round, left", CAM_CORNER_MODE_ROUND, -1, {0, -1}, {10, -1}, 10 + 2 * kPi, 2},
                    OpenLineCase{"square ends", CAM_CORNER_MODE_SQUARE, 1, {0, 1}, {10, 1}, 18, 0},
                    OpenLineCase{"sharp ends are square", CAM_CORNER_MODE_SHARP, -1, {0, -1}, {10, -1}, 18, 0}));

// The outer contour has vertices at (10, 3) and (10, 7) on its right side.
TEST(OffsetTest, IslandThroughVerticesOfTheOuterContourFailsButOneTouchingItIsOffset)
{
    const std::vector<geo_point> outer = {{0, 0}, {10, 0}, {10, 3}, {10, 7}, {10, 10}, {0, 10}};
    RegionPtr crossing(regionOf({polygonContour(outer), polygonContour({{8, 5}, {10, 7}, {12, 5}, {10, 3}})}));
    RegionListPtr none(geo_list_new());
    EXPECT_EQ(cam_region_offset(crossing.get(), -0.5, none.get()), CAM_OFFSET_FAILED);
    EXPECT_EQ(geo_list_count(none.get()), 0);

    RegionPtr touching(regionOf({polygonContour(outer), polygonContour({{10, 3}, {8, 2}, {8, 4}})}));
    RegionListPtr out(geo_list_new());
    EXPECT_EQ(cam_region_offset(touching.get(), -0.5, out.get()), CAM_OK);
    EXPECT_EQ(geo_list_count(out.get()), 1);
}

// A convex outer contour whose sides keep off its islands meets none of them: its own sides
// need no search, but the islands' crossings are still found.
TEST(OffsetTest, IslandsCrossingInsideAConvexOuterContourFail)
{
    const struct {
        const char* name;
        std::vector<std::vector<geo_point>> islands;
        int result;
    } cases[] = {
        {"islands apart", {reversed(rectangle(2, 2, 6, 6)), reversed(rectangle(10, 2, 14, 6))}, CAM_OK},
        {"an island crossing itself", {{{5, 3}, {8, 7}, {8, 3}, {5, 7}}}, CAM_OFFSET_FAILED},
        {"two islands crossing", {reversed(rectangle(3, 3, 7, 7)), reversed(rectangle(5, 4, 9, 6))}, CAM_OFFSET_FAILED},
        {"an island through the wall", {reversed(rectangle(15, 3, 25, 7))}, CAM_OFFSET_FAILED},
    };
    for (const auto& c : cases)
        for (const double d : {0.5, -0.5}) {
            std::vector<cam_contour*> contours = {polygonContour(rectangle(0, 0, 20, 10))};
            for (const auto& island : c.islands)
                contours.push_back(polygonContour(island));
            RegionPtr region(regionOf(contours));
            RegionListPtr out(geo_list_new());
            EXPECT_EQ(cam_region_offset(region.get(), d, out.get()), c.result) << c.name << " at " << d;
            EXPECT_EQ(geo_list_count(out.get()), c.result == CAM_OK ? 1 : 0) << c.name << " at " << d;
        }
}

// An island's outline as the tool centre sees it: the rectangle grown by rho, clockwise, with a
// quarter arc at each corner.
cam_contour* roundedIsland(double x0, double y0, double x1, double y1, double rho)
{
    constexpr double kClockwiseQuarter = -0.41421356237309503;
    const std::vector<geo_point> at = {{x0 - rho, y0}, {x0 - rho, y1}, {x0, y1 + rho}, {x1, y1 + rho},
                                       {x1 + rho, y1}, {x1 + rho, y0}, {x1, y0 - rho}, {x0, y0 - rho}};
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (size_t i = 0; i < at.size(); ++i) {
        const geo_point &a = at[i], &b = at[(i + 1) % at.size()];
        cam_contour_push_edge(c, i % 2 ? geo_edge_new_arc_bulge(&a, &b, kClockwiseQuarter) : geo_edge_new_line(&a, &b), 0);
    }
    c->closed = 1;
    cam_contour_update_bbox(c);
    return c;
}

// Two ways a ring of a pocket at scale 0.001 (tolerance 1e-6) meets an island's grown outline,
// which passing them by let the tool through the island. A ring running 3.1e-6 inside the
// island's top and bottom sides, its left end inside the island, crosses the corner arcs where
// those sides end: the contact search takes that for the end of a stretch the two share, not a
// crossing, so only cam_contours_meet tells. A ring whose vertex dips 2.2e-4 into the island's
// rounded corner, its two uses crossing the island 8.9e-4 apart, crosses it: the sides, probed
// from a hundred point tolerances (1e-3) out of each crossing, lie beyond both.
TEST(OffsetTest, ARingAtAMillionthMeetsTheIslandItEntersAlongASideOrAtAVertex)
{
    ToleranceScope scope{1e-6};
    const double ring = 0.011043486;
    ContourPtr tall(roundedIsland(0.011, 0.012, 0.014, 0.018, 9.6006469868589923e-4));
    ContourPtr along(polygonContour({{ring, ring}, {0.024, ring}, {0.024, 0.03 - ring}, {ring, 0.03 - ring}}));
    EXPECT_FALSE(cam_contours_cross({along.get(), tall.get()}));
    EXPECT_TRUE(cam_contours_meet({along.get(), tall.get()}));

    ContourPtr slim(roundedIsland(0.011, 0.012, 0.014, 0.018, 5.697623e-4));
    ContourPtr dipping(cam_contour_new(nullptr, nullptr));
    const geo_point a = {0.0137456864, 0.0212543136}, vertex = {0.0107456864, 0.0182543136},
                    c = {-0.000745686384, 0.0182543136}, d = {-0.000745686384, 0.03}, e = {0.0137456864, 0.03};
    cam_contour_push_edge(dipping.get(), geo_edge_new_line(&a, &vertex), 0);
    cam_contour_push_edge(dipping.get(), geo_edge_new_arc_bulge(&vertex, &c, -0.41421356237309503), 0);
    for (const auto& [from, to] : {std::pair{c, d}, std::pair{d, e}, std::pair{e, a}})
        cam_contour_push_edge(dipping.get(), geo_edge_new_line(&from, &to), 0);
    dipping->closed = 1;
    cam_contour_update_bbox(dipping.get());
    EXPECT_TRUE(cam_contours_cross({dipping.get(), slim.get()}));
    EXPECT_TRUE(cam_contours_meet({dipping.get(), slim.get()}));

    // Apart, or one inside the other without touching, they neither cross nor meet.
    ContourPtr inside(polygonContour(rectangle(0.005, 0.005, 0.025, 0.025)));
    EXPECT_FALSE(cam_contours_meet({inside.get(), slim.get()}));
}

// A pocket's ring whose side cuts an island's grown circle (radius 0.0025587 at tolerance 1e-6)
// in a chord h deep crosses it at every depth. Where the chord is just longer than the crossing
// search's tolerance (0.001), the probe from one crossing lands on the other and the next one,
// twice as far, lies beyond both: the tool ran 5e-5 into the island.
TEST(OffsetTest, ARingCuttingAnIslandsCircleInAChordAboutTheSearchsToleranceCrossesIt)
{
    ToleranceScope scope{1e-6};
    constexpr double kClockwiseQuarter = -0.41421356237309503;
    const double cx = 0.027, cy = 0.005, radius = 0.0025587;
    for (const double depth : {4e-5, 5e-5, 5.08e-5, 5.2e-5, 6e-5}) {
        const double y = cy - radius + depth;
        ContourPtr ring(polygonContour(rectangle(0.02, y, 0.035, 0.01)));
        ContourPtr island(cam_contour_new(nullptr, nullptr));
        const geo_point q[4] = {{cx + radius, cy}, {cx, cy - radius}, {cx - radius, cy}, {cx, cy + radius}};
        for (int i = 0; i < 4; ++i)
            cam_contour_push_edge(island.get(), geo_edge_new_arc_bulge(&q[i], &q[(i + 1) % 4], kClockwiseQuarter), 0);
        island->closed = 1;
        cam_contour_update_bbox(island.get());
        EXPECT_TRUE(cam_contours_cross({ring.get(), island.get()})) << "a chord " << depth << " deep";
    }
}

// The regions the loops of each contour's own offset make, combined as the region offset
// combines them: the outer contour's loops and the islands' clockwise loops bound the area, the
// islands' other loops nest on their own.
RegionListPtr combinedContourOffsets(const std::vector<std::vector<geo_point>>& contours, double d)
{
    ContourListPtr loops(geo_list_new()), extra(geo_list_new());
    for (size_t k = 0; k < contours.size(); ++k) {
        ContourPtr source(polygonContour(contours[k]));
        ContourListPtr own(geo_list_new());
        EXPECT_EQ(cam_contour_offset(source.get(), d, own.get()), CAM_OK);
        while (auto* loop = static_cast<cam_contour*>(geo_list_first_data(own.get()))) {
            geo_list_remove_first(own.get());
            geo_list_append(k == 0 || cam_contour_orientation(loop) == CAM_CW ? loops.get() : extra.get(), loop);
        }
    }
    return RegionListPtr(cam_region_offset_combine(loops.get(), true, nullptr, extra.get()));
}

// A convex outline grown round islands that keep off it encloses their loops, and its own loop
// is not walked to nest them; the regions are those of the general combination to the last bit.
TEST(OffsetTest, AConvexOutlineGrownRoundItsIslandsNestsThemAsTheCombinationOfItsLoopsDoes)
{
    const struct {
        const char* name;
        std::vector<std::vector<geo_point>> islands;
        double d;
        int contours; // of the one region
    } cases[] = {
        {"a small island in the middle", {reversed(rectangle(-3, -2, 3, 2))}, 1.5, 2},
        {"two islands", {reversed(rectangle(-6, -2, -2, 2)), reversed(rectangle(2, -2, 6, 2))}, 0.5, 3},
        {"a large island in a thin ring", {reversed(rectangle(-6.5, -6.5, 6.5, 6.5))}, 0.05, 2},
        {"an island within an island",
         {reversed(rectangle(-6.5, -6.5, 6.5, 6.5)), reversed(rectangle(-3, -3, 3, 3))},
         0.05,
         2},
        {"an island shrinking to nothing", {reversed(rectangle(-1, -1, 1, 1))}, 1.5, 1},
        {"an island outside the outline", {reversed(rectangle(14, -2, 18, 2))}, 1, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<geo_point>> contours = {ellipse(10, 10, 64)};
        contours.insert(contours.end(), c.islands.begin(), c.islands.end());
        std::vector<cam_contour*> sources;
        for (const auto& pts : contours)
            sources.push_back(polygonContour(pts));
        RegionPtr region(regionOf(sources));
        RegionListPtr out(geo_list_new());
        ASSERT_EQ(cam_region_offset(region.get(), c.d, out.get()), CAM_OK) << c.name;
        RegionListPtr expected = combinedContourOffsets(contours, c.d);
        ASSERT_EQ(geo_list_count(out.get()), 1) << c.name;
        ASSERT_EQ(geo_list_count(expected.get()), 1) << c.name;
        const auto* got = static_cast<cam_region*>(geo_list_first_data(out.get()));
        const auto* want = static_cast<cam_region*>(geo_list_first_data(expected.get()));
        ASSERT_EQ(geo_list_count(got->contours), c.contours) << c.name;
        ASSERT_EQ(geo_list_count(want->contours), c.contours) << c.name;
        for (geo_list_node *g = geo_list_first(got->contours), *w = geo_list_first(want->contours); g && w;
             g = geo_node_next(g), w = geo_node_next(w)) {
            const auto* gc = static_cast<cam_contour*>(geo_node_data(g));
            const auto* wc = static_cast<cam_contour*>(geo_node_data(w));
            ASSERT_EQ(geo_list_count(gc->uses), geo_list_count(wc->uses)) << c.name;
            for (int k = 0; k < geo_list_count(gc->uses); ++k) {
                const geo_point gs = startOf(useAt(gc, k)), ws = startOf(useAt(wc, k));
                const geo_point ge = endOf(useAt(gc, k)), we = endOf(useAt(wc, k));
                EXPECT_TRUE(gs.x == ws.x && gs.y == ws.y && ge.x == we.x && ge.y == we.y) << c.name << ", use " << k;
            }
        }
    }
}

TEST(OffsetTest, ASmallTriangleOfSomeWidthIsOffsetThoughItsAreaIsBelowTheTolerance)
{
    for (const double tolerance : {1e-12, 1e-6}) {
        ToleranceScope scope{tolerance};
        // Its sides are ten times the joint closing distance; its area is below the tolerance at
        // the finer one.
        const double leg = 1000 * geo_point_tolerance(), d = 10 * geo_point_tolerance();
        ContourPtr triangle(polygonContour({{0, 0}, {leg, 0}, {0, leg}}));
        ContourListPtr out(geo_list_new());
        ASSERT_EQ(cam_contour_offset(triangle.get(), d, out.get()), CAM_OK) << tolerance;
        ASSERT_EQ(geo_list_count(out.get()), 1) << tolerance;
        // Grown by the distance along every side and round every corner.
        const double grown = leg * leg / 2 + (2 + std::sqrt(2.0)) * leg * d + 3.141592653589793 * d * d;
        EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(out.get()))), grown,
                    1e-6 * grown)
            << tolerance;
    }
}

TEST(OffsetTest, NullContourFails)
{
    ContourListPtr out(geo_list_new());
    EXPECT_EQ(cam_contour_offset(nullptr, 1, out.get()), CAM_OFFSET_FAILED);
    EXPECT_EQ(cam_region_offset(nullptr, 1, out.get()), CAM_OFFSET_FAILED);
}


TEST(OffsetTest, RepeatedVertexOffsetsLikeThePolygonWithoutIt)
{
    ContourPtr square(polygonContour({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset(square.get(), 1, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(out.get()))), 140 + kPi, 1e-9);
}

// A source whose joints are not all one point, or which has uses shorter than the gap its joints
// are closed within, is tidied before it is offset: to either side it offsets as the polygon
// without the flaw does.
TEST(OffsetTest, FlawsWithinTheJointGapOffsetLikeThePolygonWithoutThem)
{
    const double tol = geo_point_tolerance();
    const std::vector<geo_point> clean = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const struct {
        const char* name;
        std::vector<geo_point> corners;
    } cases[] = {
        {"repeated vertex", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"vertex a few tolerances off its corner", {{0, 0}, {10, 0}, {10 + 5 * tol, 0}, {10, 10}, {0, 10}}},
        {"side of fifty tolerances", {{0, 0}, {10, 0}, {10, 50 * tol}, {10, 10}, {0, 10}}},
    };
    for (const double d : {1.0, -1.0}) {
        ContourPtr square(polygonContour(clean));
        ContourListPtr expected(geo_list_new());
        ASSERT_EQ(cam_contour_offset(square.get(), d, expected.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(expected.get()), 1);
        const double area = cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(expected.get())));
        for (const auto& c : cases) {
            ContourPtr source(polygonContour(c.corners));
            ContourListPtr out(geo_list_new());
            ASSERT_EQ(cam_contour_offset(source.get(), d, out.get()), CAM_OK) << c.name << " at " << d;
            ASSERT_EQ(geo_list_count(out.get()), 1) << c.name << " at " << d;
            EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(out.get()))), area, 1e-6)
                << c.name << " at " << d;
        }
    }
}

// A side cut in three nearly in line turns at its cuts by less than the corner threshold, so no
// join arc is made there: the offsets' ends are joined across the gap, by its middle where they
// part, inside the distance by the arc's sagitta (3e-10 here, over the point tolerance of the
// default tolerance). That stretch still keeps the distance; the offset is the square's.
TEST(OffsetTest, ASideCutInThreeNearlyInLineShrinksLikeTheStraightSide)
{
    // A square of side 3 sqrt 2 turned by 45 degrees; its upper right side cut 2.19 and 3.04
    // along it, the second cut moved off the side.
    const auto turnedSquare = [](double dent) {
        const double off = dent / std::sqrt(2.0);
        return polygonContour({{35, 1}, {38, 4}, {36.45320710380534, 5.546792896194659},
                               {35.853070322 - off, 6.146929678 - off}, {35, 7}, {32, 4}});
    };
    ContourPtr square(turnedSquare(0));
    ContourListPtr expected(geo_list_new());
    ASSERT_EQ(cam_contour_offset(square.get(), -0.4, expected.get()), CAM_OK);
    const double area = cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(expected.get())));
    for (const double dent : {3.8e-5, -3.8e-5}) {
        ContourPtr source(turnedSquare(dent));
        ContourListPtr out(geo_list_new());
        ASSERT_EQ(cam_contour_offset(source.get(), -0.4, out.get()), CAM_OK) << dent;
        ASSERT_EQ(geo_list_count(out.get()), 1) << dent;
        EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(out.get()))), area, 1e-4) << dent;
    }
}

// The top side of a 40 x 30 rectangle runs left to x = 20, back right for 0.5 and on left again
// (a polyline point typed past the next one): a slit between the first two stretches and a fin
// between the last two, thinner than the joint gap, at the polyline operation's tolerance. Where
// the stretches part by more than the tolerance but turn by less than the corner threshold, the
// joint at the slit's closed end must still take its join arc: without it every offset, either
// way, failed. The slit and the fin hold less area than the check's slack, so each offset is the
// plain rectangle's.
TEST(OffsetTest, ASideThatFoldsBackOnItselfOffsetsLikeTheStraightSide)
{
    ToleranceScope scope{1e-6};
    for (const double d : {-1.0, -0.01, 0.01, 1.0}) {
        const double area = d < 0 ? (40 + 2 * d) * (30 + 2 * d) : 40 * 30 + 2 * d * 70 + kPi * d * d;
        for (const double fin : {1e-6, 5e-6, 1e-5, 2e-5, 5e-5, -1e-6, -5e-6, -1e-5, -2e-5, -5e-5}) {
            ContourPtr source(polygonContour({{0, 0}, {40, 0}, {40, 30}, {20, 30}, {20.5, 30 + fin}, {0, 30}}));
            ContourListPtr out(geo_list_new());
            ASSERT_EQ(cam_contour_offset(source.get(), d, out.get()), CAM_OK) << "fin " << fin << " at " << d;
            ASSERT_EQ(geo_list_count(out.get()), 1) << "fin " << fin << " at " << d;
            EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(out.get()))), area, 1e-3)
                << "fin " << fin << " at " << d;
        }
    }
}

// A side of an inch-sized rectangle folded back thinner than the tolerance (2e-7 to 9e-7 off
// line, 0.0074 back): the offsets of the fold's two outer stretches overlap within the numeric
// tolerance, though askew, and share that stretch; the offset of the fold's far side, beyond it,
// is a stray. The inward offset once joined the stray into its loop and came out with the side
// not moved in, given as success; the outward one left that side out.
TEST(OffsetTest, ASideFoldedBackWithinTheToleranceIsOffsetAsTheStraightSide)
{
    ToleranceScope scope{1e-6};
    const double w = 1.574804, h = 1.181103;
    const struct {
        double firstRise, secondRise, x, back, d;
    } cases[] = {{1.7077309486418083e-07, 9.1732669379386124e-07, 1.3704282448902521, 0.0074217424722979415,
                  -0.0006688996222458894},
                 {3.7397102056743353e-08, 2.1853628461608787e-07, 0.20631102004952498, 0.0091930227040875317,
                  0.00064883493246839453}};
    for (const auto& c : cases) {
        ContourPtr source(polygonContour(
            {{0, 0}, {w, 0}, {w, h}, {c.x, h + c.firstRise}, {c.x + c.back, h + c.secondRise}, {0, h}}));
        ContourListPtr out(geo_list_new());
        ASSERT_EQ(cam_contour_offset(source.get(), c.d, out.get()), CAM_OK) << c.d;
        ASSERT_EQ(geo_list_count(out.get()), 1) << c.d;
        const double area = c.d < 0 ? (w + 2 * c.d) * (h + 2 * c.d) : w * h + 2 * c.d * (w + h) + kPi * c.d * c.d;
        EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(out.get()))), area, 1e-5) << c.d;
    }
}

// A spike of no width on the top side of a 40 x 30 rectangle: the outline runs up (a fin) or down
// (a slit) 5 from x = 20 and back along the same line, back to a point beside its foot within
// the tolerance, or zigzagging out and back twice. It bounds nothing, so every offset is the
// plain rectangle's; before, the offsets that had to turn round its tip (out round a fin, in
// round a slit) failed, the turn at the tip showing no side.
TEST(OffsetTest, ASpikeOfNoWidthIsLeftOutOfTheOffset)
{
    const struct {
        const char* name;
        double tolerance;
        std::vector<double> heights; // of the turning points, the last back on the side
        double foot;                 // the last point's offset from the first foot along the side
    } spikes[] = {{"out and back", 1e-6, {1, 0}, 0},
                  {"back beside its foot", 1e-6, {1, 0}, -5e-7},
                  {"zigzag", 1e-6, {1, 0.2, 0.8, 0}, 0},
                  {"out and back at the default tolerance", 1e-12, {1, 0}, 0}};
    for (const auto& spike : spikes) {
        ToleranceScope scope{spike.tolerance};
        for (const double height : {5.0, -5.0})
            for (const double d : {-1.0, -0.01, 0.01, 1.0}) {
                std::vector<geo_point> outline = {{0, 0}, {40, 0}, {40, 30}, {20, 30}};
                for (const double h : spike.heights)
                    outline.push_back({20, 30 + h * height});
                outline.back().x += spike.foot;
                outline.push_back({0, 30});
                ContourPtr source(polygonContour(outline));
                ContourListPtr out(geo_list_new());
                ASSERT_EQ(cam_contour_offset(source.get(), d, out.get()), CAM_OK)
                    << spike.name << ", " << height << " at " << d;
                ASSERT_EQ(geo_list_count(out.get()), 1) << spike.name << ", " << height << " at " << d;
                const double area = d < 0 ? (40 + 2 * d) * (30 + 2 * d) : 40 * 30 + 2 * d * 70 + kPi * d * d;
                EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(out.get()))), area, 1e-5)
                    << spike.name << ", " << height << " at " << d;
            }
    }
}

// The top side of a 40 x 30 rectangle an arc (radius about 500, dipping 0.1) into (20, 30), then
// a line back along it to a point of its circle 0.02 on, and the rest of the side from there: a
// fold whose line keeps within 1e-7 of the arc. Every offset is that of the rectangle whose arc
// ends at that point, the fold left out; before, the inward ones failed.
// A 40 x 30 rectangle whose top is an arc from (40, 30) through middle to tip, a line run back
// from the tip to back and a line on to (0, 30); and the same with the arc ending at back and no
// fold.
struct FoldedTop {
    ContourPtr folded, cut;
};

FoldedTop foldedTop(const geo_point& middle, const geo_point& tip, const geo_point& back)
{
    const geo_point corner = {40, 30}, left = {0, 30};
    return {ringOfUses({{false, {0, 0}, {}, {40, 0}},
                        {false, {40, 0}, {}, corner},
                        {true, corner, middle, tip},
                        {false, tip, {}, back},
                        {false, back, {}, left},
                        {false, left, {}, {0, 0}}}),
            ringOfUses({{false, {0, 0}, {}, {40, 0}},
                        {false, {40, 0}, {}, corner},
                        {true, corner, middle, back},
                        {false, back, {}, left},
                        {false, left, {}, {0, 0}}})};
}

// Each offset of the folded contour succeeds and comes out as that of the contour cut short, in
// loops and, within the slack, in area.
void expectOffsetsAlike(const cam_contour* folded, const cam_contour* cut, std::initializer_list<double> distances,
                        double slack)
{
    for (const double d : distances) {
        ContourListPtr expected(geo_list_new()), out(geo_list_new());
        ASSERT_EQ(cam_contour_offset(cut, d, expected.get()), CAM_OK) << d;
        ASSERT_EQ(cam_contour_offset(folded, d, out.get()), CAM_OK) << d;
        ASSERT_EQ(geo_list_count(out.get()), geo_list_count(expected.get())) << d;
        EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(out.get()))),
                    cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(expected.get()))), slack)
            << d;
    }
}

TEST(OffsetTest, ALineFoldedBackAlongAnArcOffsetsAsTheArcCutShort)
{
    ToleranceScope scope{1e-6};
    const geo_point centre = {30, 530};
    const double radius = std::hypot(10.0, 500.0);
    const geo_point tip = {20, 30}, bottom = {30, 530 - radius};
    const double back = std::atan2(tip.y - centre.y, tip.x - centre.x) + 0.02 / radius;
    const geo_point fold = {centre.x + radius * std::cos(back), centre.y + radius * std::sin(back)};
    const FoldedTop top = foldedTop(bottom, tip, fold);
    expectOffsetsAlike(top.folded.get(), top.cut.get(), {-1.0, -0.01, 0.01, 1.0}, 1e-6);
}

TEST(OffsetTest, AFoldWhoseTipCrossesTheSideBeyondWithinTheToleranceOffsetsAsUnfolded)
{
    // A rectangle's top: a flat arc into (14.96, 30), a line of 0.024 run back along its end
    // tangent, 4.5e-7 off the arc at its tip, and the side on to the corner, which starts at the
    // tip and so crosses the arc 4.5e-7 deep just before it. The fold bounds nothing; with it
    // taken out nothing crosses, and the contour offsets as the arc cut short at the tip does.
    ToleranceScope scope{1e-6};
    const geo_point corner = {40, 30}, tip = {14.957229425353221, 30.000000482948749},
                    back = {14.980812908083518, 30.000010235427908};
    EdgePtr arc(geo_edge_new_arc_bulge(&corner, &tip, 0.0002163192427870701));
    geo_point middle;
    ASSERT_TRUE(geo_edge_mid_point(arc.get(), &middle));
    const FoldedTop top = foldedTop(middle, tip, back);
    expectOffsetsAlike(top.folded.get(), top.cut.get(), {-0.3997, -0.0777, -0.0177, 0.5}, 1e-5);
}

TEST(OffsetTest, ALineRunBackAlongAnArcWithinThePointToleranceOffsetsAsTheArcCutShort)
{
    // A line of 0.046 run back along the end tangent of an arc bulging 0.035 into a rectangle,
    // its tip 8.3e-6 off the arc: within the point tolerance, more than the numeric one. The
    // stretch between bounds nothing the kernel can tell apart: the offsets are those of the arc
    // cut short at the tip's foot with the side beyond starting there (the gap to the tip, left
    // open, broke the offset).
    ToleranceScope scope{1e-6};
    const geo_point corner = {40, 30}, tip = {33.968916083178982, 30.000000000652278},
                    back = {34.015286911930872, 29.998924528472816};
    EdgePtr arc(geo_edge_new_arc_bulge(&corner, &tip, -0.011594871341190315));
    geo_point middle, foot;
    geo_param along;
    ASSERT_TRUE(geo_edge_mid_point(arc.get(), &middle));
    ASSERT_TRUE(geo_edge_project_point(arc.get(), &back, &along, &foot));
    expectOffsetsAlike(foldedTop(middle, tip, back).folded.get(), foldedTop(middle, tip, foot).cut.get(),
                       {-1.0, -0.0177, 0.0177, 1.0}, 1e-6);
}

// A pocket ring at the scale of 0.001 as the rest of a pocket left it: along its top a shallow arc
// rises to a peak, where it meets the round of a corner, and the round was split there twice,
// 5e-8 apart. The piece between lies at the peak's joint: the ring does not cross itself there
// and offsets as the ring whose round is one use.
struct SpanOfEdge {
    bool arc;
    geo_point from, to;
    double bulge;
    geo_param start, end;
};

ContourPtr ringOfSpans(const std::vector<SpanOfEdge>& spans)
{
    ContourPtr ring(cam_contour_new(nullptr, nullptr));
    for (const SpanOfEdge& s : spans) {
        geo_edge* edge = s.arc ? geo_edge_new_arc_bulge(&s.from, &s.to, s.bulge) : geo_edge_new_line(&s.from, &s.to);
        cam_contour_push_edge(ring.get(), geo_edge_set_range(edge, &s.start, &s.end), 0);
    }
    ring->closed = 1;
    cam_contour_update_bbox(ring.get());
    return ring;
}

TEST(OffsetTest, ARoundSplitJustPastAPeakIsNotTakenForTheRingCrossingItself)
{
    ToleranceScope scope{1e-6};
    const geo_point roundFrom = {0.009552760500810109, 0.01200000024982728};
    const geo_point roundTo = {0.004892335331533104, 0.007339575080550276};
    const double roundBulge = -0.41421358445609857;
    const geo_param peak = {0.98372965277430147, 0}, splitPastPeak = {0.98373696541686528, 0},
                    roundEnd = {0.99703477663344964, 0};
    const std::vector<SpanOfEdge> ringAfterRound = {
        {false, {0.004911895535769872, 0.029999999998835847}, {0.004911895535769872, 0.0}, 0,
         {0.75534612942546553, 1}, {0.83627014880131723, 1}},
        {false, {0.0, 0.004911895535769872}, {0.017999999996391125, 0.004911895535769872}, 0,
         {0.27288308537525957, 1}, {0.72711691462474026, 1}},
        {false, {0.013088104460621253, 0.0}, {0.013088104460621253, 0.014775170173379593}, 0,
         {0.33244256940063061, 1}, {0.66072848010518004, 1}},
        {true, {0.013660424927365966, 0.01200000049720984}, {0.008999999510706402, 0.007339575080550276},
         -0.41421362221165364, {0.32706494568438155, 0}, {1, 0}},
        {false, {0.00899999964167364, 0.007339575080550276}, {0.00510525779100135, 0.007339576244703494}, 0, {0, 1},
         {1, 2}},
        {true, {0.00510525779100135, 0.007339576244703494}, {0.004878861058386974, 0.0073450926574878395},
         -0.011702646668182673, {0, 0}, {0.46448181506186875, 0}},
    };
    std::vector<SpanOfEdge> splitSpans = ringAfterRound, wholeSpans = ringAfterRound;
    splitSpans.push_back({true, roundFrom, roundTo, roundBulge, peak, splitPastPeak});
    splitSpans.push_back({true, roundFrom, roundTo, roundBulge, splitPastPeak, roundEnd});
    wholeSpans.push_back({true, roundFrom, roundTo, roundBulge, peak, roundEnd});
    ContourPtr splitRing = ringOfSpans(splitSpans), wholeRing = ringOfSpans(wholeSpans);
    for (const double d : {1e-4, 2.5e-4, 4e-4}) {
        ContourListPtr expected(geo_list_new()), out(geo_list_new());
        ASSERT_EQ(cam_contour_offset(wholeRing.get(), -d, expected.get()), CAM_OK) << d;
        ASSERT_EQ(cam_contour_offset(splitRing.get(), -d, out.get()), CAM_OK) << d;
        ASSERT_EQ(geo_list_count(out.get()), 1) << d;
        EXPECT_NEAR(cam_contours_area(out.get()), cam_contours_area(expected.get()), 1e-12) << d;
    }
}

// A pocket ring at the scale of 0.001, a rectangle whose left side dents in (by 1.5e-5 to 5.5e-5)
// where two arcs meet at a kink, closed as it was assembled: its joints are not tidied again at
// the joint gap, which would drop the dent. The lower arc runs into the side below it turning by
// the tilt: offset inwards by less than the point tolerance over the tilt, the two are joined by
// an arc shorter than the tolerance, and the offsets of the arc and of the side, running on past
// their ends, meet within the tolerance beside it. That is their joint, not the offset crossing
// itself: the stretch along the dent stays and the loop closes at the distance.
ContourPtr dentedRing(double lowerRadius, double tilt)
{
    constexpr double kSide = 0.0272, kTop = 0.0248, kBottom = 0.0056, kRight = 0.0348;
    constexpr double kUpperEnd = 0.0154, kLowerEnd = 0.0146, kLowerSweep = 0.0743;
    const geo_point lowerCentre = {kSide - lowerRadius * std::cos(tilt), kLowerEnd - lowerRadius * std::sin(tilt)};
    const geo_point lowerEnd = {kSide, kLowerEnd};
    const geo_point kink = {lowerCentre.x + lowerRadius * std::cos(tilt + kLowerSweep),
                            lowerCentre.y + lowerRadius * std::sin(tilt + kLowerSweep)};
    // The upper arc's centre lies level with its upper end, as far from it as from the kink.
    const double dx = kink.x - kSide, dy = kink.y - kUpperEnd;
    const geo_point upperEnd = {kSide, kUpperEnd}, upperCentre = {kSide + (dx * dx + dy * dy) / (2 * dx), kUpperEnd};
    const geo_point topLeft = {kSide, kTop}, bottomLeft = {kSide, kBottom}, bottomRight = {kRight, kBottom},
                    topRight = {kRight, kTop};
    ContourPtr ring(cam_contour_new(nullptr, nullptr));
    for (geo_edge* edge :
         {geo_edge_new_line(&topLeft, &upperEnd), geo_edge_new_arc_center(&upperCentre, &upperEnd, &kink, -1),
          geo_edge_new_arc_center(&lowerCentre, &kink, &lowerEnd, -1), geo_edge_new_line(&lowerEnd, &bottomLeft),
          geo_edge_new_line(&bottomLeft, &bottomRight), geo_edge_new_line(&bottomRight, &topRight),
          geo_edge_new_line(&topRight, &topLeft)})
        cam_contour_push_edge(ring.get(), edge, 0);
    ring->closed = 1;
    ring->flags |= CAM_CONTOUR_JOINTS_CLOSED;
    cam_contour_update_bbox(ring.get());
    return ring;
}

TEST(OffsetTest, ARingDentedByTwoArcsOffsetsInwardsAtTheDistanceAlongTheDent)
{
    ToleranceScope scope{1e-6};
    struct DentCase {
        double lowerRadius, tilt;
    };
    const DentCase cases[] = {{0.0054, 9.3e-4}, {0.02, 3e-4}, {0.0054, 5e-3}};
    for (const DentCase& c : cases) {
        ContourPtr ring = dentedRing(c.lowerRadius, c.tilt);
        for (const double d : {1e-4, 2.5e-4, 4e-4}) {
            ContourListPtr out(geo_list_new());
            ASSERT_EQ(cam_contour_offset(ring.get(), -d, out.get()), CAM_OK) << c.tilt << " " << d;
            ASSERT_EQ(geo_list_count(out.get()), 1) << c.tilt << " " << d;
            const auto* loop = static_cast<const cam_contour*>(geo_list_first_data(out.get()));
            EXPECT_TRUE(loop->closed) << c.tilt << " " << d;
            for (geo_list_node* n = geo_list_first(loop->uses); n; n = geo_node_next(n)) {
                const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
                geo_point middle, foot;
                ASSERT_TRUE(cam_edge_use_mid_point(use, &middle));
                for (const geo_point& p : {startOf(use), middle}) {
                    ASSERT_TRUE(cam_contour_nearest_point(ring.get(), &p, nullptr, &foot));
                    EXPECT_NEAR(geo_point_dist(&p, &foot), d, geo_point_tolerance())
                        << c.tilt << " " << d << " at " << p.x << " " << p.y;
                }
            }
        }
    }
}

TEST(OffsetTest, NonFiniteVertexLeavesAnOpenContourThatFailsToOffset)
{
    ContourPtr broken(polygonContour({{0, 0}, {10, 0}, {std::nan(""), 5}, {0, 10}}));
    ContourListPtr out(geo_list_new());
    EXPECT_EQ(cam_contour_offset(broken.get(), 1, out.get()), CAM_OFFSET_FAILED);
}

TEST(OffsetTest, EdgeSoupWithAMissingEdgeSkipsIt)
{
    geo_list* edges = geo_list_new();
    geo_list_append(edges, nullptr);
    const geo_point a = {0, 0}, b = {1, 0};
    geo_list_append(edges, geo_edge_new_line(&a, &b));
    geo_list* contours = cam_contours_from_edge_soup(nullptr, edges, nullptr, false, 1e-9);
    EXPECT_EQ(geo_list_count(contours), 1);
    geo_list_delete_with(contours, cam_contour_free);
    geo_list_delete(edges);
}

} // namespace

namespace {

TEST(OffsetOptionsTest, OwnDistancesTakeTheSideOfTheBaseDistance)
{
    int use = 0, contour = 0, other = 0;
    cam_offset_options* options = cam_offset_options_set_corner_mode(nullptr, CAM_CORNER_MODE_SQUARE);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->corner_mode, CAM_CORNER_MODE_SQUARE);
    ASSERT_TRUE(cam_offset_options_set_distance(options, &use, 3));
    ASSERT_TRUE(cam_offset_options_set_distance(options, &contour, -0.5));
    ASSERT_TRUE(cam_offset_options_set_distance(options, &use, 2)); // replaces the first
    EXPECT_EQ(geo_list_count(options->overrides), 2);
    EXPECT_DOUBLE_EQ(cam_offset_options_lookup(options, &use, -1), -2);
    EXPECT_DOUBLE_EQ(cam_offset_options_lookup(options, &contour, 1), 0.5);
    EXPECT_DOUBLE_EQ(cam_offset_options_lookup(options, &other, 1), 1);
    // With no base distance an own distance keeps its sign.
    EXPECT_DOUBLE_EQ(cam_offset_options_lookup(options, &contour, 0), -0.5);
    EXPECT_DOUBLE_EQ(cam_offset_options_max(options, -1), -2);
    EXPECT_DOUBLE_EQ(cam_offset_options_max(nullptr, 0.25), 0.25);
    EXPECT_FALSE(cam_offset_options_set_distance(nullptr, &use, 1));
    EXPECT_FALSE(cam_offset_options_set_distance(options, nullptr, 1));
    cam_offset_options_free(options);
}

struct BadDistances {
    const char* name;
    double d;
    double first, second; // own distances of the first two sides
};

std::ostream& operator<<(std::ostream& os, const BadDistances& c)
{
    return os << "{ " << c.name << " }";
}

class BadOwnDistances : public testing::TestWithParam<BadDistances> {};

TEST_P(BadOwnDistances, FailWithTheOffsetCode)
{
    const BadDistances& c = GetParam();
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    cam_offset_options options;
    auto* first = static_cast<cam_edge_use*>(geo_list_first_data(square->uses));
    auto* second = static_cast<cam_edge_use*>(geo_node_data(geo_list_second(square->uses)));
    ASSERT_TRUE(cam_offset_options_set_distance(&options, first, c.first));
    ASSERT_TRUE(cam_offset_options_set_distance(&options, second, c.second));
    ContourListPtr out(geo_list_new());
    EXPECT_EQ(cam_contour_offset(square.get(), c.d, &options, out.get()), CAM_OFFSET_FAILED);
    EXPECT_EQ(geo_list_count(out.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadOwnDistances,
                         testing::Values(BadDistances{"both sides without a base distance", 0, 1, -1},
                                         BadDistances{"own distance not finite", 1, std::nan(""), 1},
                                         BadDistances{"own distance infinite", -1, 1, HUGE_VAL},
                                         BadDistances{"own distance too large", 1, 1e200, 1}));

TEST(OffsetTest, CornerWhereTheDistanceChangesTakesTheCornerModeAsked)
{
    const int modes[] = {CAM_CORNER_MODE_ROUND, CAM_CORNER_MODE_SHARP, CAM_CORNER_MODE_SQUARE};
    for (const int mode : modes) {
        SCOPED_TRACE(mode);
        ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
        cam_offset_options options;
        options.corner_mode = mode;
        ASSERT_TRUE(cam_offset_options_set_distance(&options, geo_list_first_data(square->uses), 2));
        ContourListPtr out(geo_list_new());
        ASSERT_EQ(cam_contour_offset(square.get(), 1, &options, out.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(out.get()), 1);
        auto* loop = static_cast<cam_contour*>(geo_list_first_data(out.get()));
        EXPECT_TRUE(loop->closed);
        if (mode == CAM_CORNER_MODE_ROUND)
            EXPECT_GT(countArcs(loop), 0);
        else
            EXPECT_EQ(countArcs(loop), 0);
    }
}

TEST(OffsetTest, OwnDistancesOfZeroGiveACopy)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    cam_offset_options options;
    ASSERT_TRUE(cam_offset_options_set_distance(&options, square.get(), 0));
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset(square.get(), 2, &options, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    EXPECT_NEAR(cam_contour_area(static_cast<cam_contour*>(geo_list_first_data(out.get()))), 100, 1e-9);
}

} // namespace

namespace {

struct ArcCornerCase {
    const char* name;
    double bulge;     // of the triangle's second side, an arc (0: a line)
    double d;         // the other sides' distance
    double arc;       // the arc's own distance
};

std::ostream& operator<<(std::ostream& os, const ArcCornerCase& c)
{
    return os << "{ " << c.name << " }";
}

class ArcBesideSharpCorner : public testing::TestWithParam<ArcCornerCase> {};

// The bridges where the distance changes at the triangle's corners that open up on the offset
// side: every corner of the counter-clockwise triangle outward, none inward (travelled the other
// way, its corners close up).
std::vector<designed_bridges::Bridge> triangleBridges(const cam_contour* triangle, const std::vector<double>& distances,
                                                      bool outward)
{
    std::vector<designed_bridges::Bridge> bridges;
    const int n = static_cast<int>(distances.size());
    for (int k = 0; outward && k < n; ++k) {
        const cam_edge_use* in = useAt(triangle, k);
        const cam_edge_use* out = useAt(triangle, (k + 1) % n);
        geo_point ti, to;
        cam_edge_use_end_tangent(in, &ti);
        cam_edge_use_start_tangent(out, &to);
        geo_vec_normalize(&ti, &ti);
        geo_vec_normalize(&to, &to);
        if (std::fabs(distances[k] - distances[(k + 1) % n]) > 1e-12 && geo_vec_cross(&ti, &to) > 0)
            bridges.push_back(designed_bridges::bridgeAt(endOf(in), {ti.y, -ti.x}, {to.y, -to.x}, distances[k],
                                                         distances[(k + 1) % n]));
    }
    return bridges;
}

// How much nearer the source use p comes than the distance d: beside the middle of the use
// only on its offset side (the other side is the material's), at its ends the smaller of its
// and its neighbour's distances.
double nearerThan(const cam_contour* source, int index, const std::vector<double>& distances, bool outward,
                  const geo_point& p)
{
    const int n = static_cast<int>(distances.size());
    cam_edge_use* use = useAt(source, index);
    cam_contour_pos pos;
    geo_point foot, tangent;
    if (!cam_uses_nearest_point({use}, &p, true, &pos, &foot) ||
        !cam_edge_use_point_tangent_at(use, &pos.param, nullptr, &tangent) || !geo_vec_normalize(&tangent, &tangent))
        return INFINITY;
    const double dist = geo_point_dist(&p, &foot);
    const geo_point start = startOf(use), end = endOf(use);
    if (geo_point_dist(&foot, &end) <= 1e-9)
        return dist - std::min(distances[index], distances[(index + 1) % n]);
    if (geo_point_dist(&foot, &start) <= 1e-9)
        return dist - std::min(distances[index], distances[(index + n - 1) % n]);
    const geo_point away = {p.x - foot.x, p.y - foot.y};
    const bool offsetSide = outward ? geo_vec_cross(&tangent, &away) < 0 : geo_vec_cross(&tangent, &away) > 0;
    return offsetSide ? dist - distances[index] : INFINITY;
}

// A triangle whose second side is an arc with a distance of its own, meeting the sides before
// and after it at sharp corners: every point of the offset lies at its nearest edge's distance
// and no nearer to any other edge on its offset side, the arc's far side included, or on the
// bridge where the distance changes.
TEST_P(ArcBesideSharpCorner, OffsetKeepsEveryEdgesDistance)
{
    const ArcCornerCase& c = GetParam();
    const geo_point p0 = {0, 0}, p1 = {10, 0}, p2 = {5, 8.660254037844386};
    ContourPtr triangle(cam_contour_new(nullptr, nullptr));
    geo_edge* second = c.bulge == 0 ? geo_edge_new_line(&p1, &p2) : geo_edge_new_arc_bulge(&p1, &p2, c.bulge);
    for (geo_edge* e : {geo_edge_new_line(&p0, &p1), second, geo_edge_new_line(&p2, &p0)})
        ASSERT_TRUE(cam_contour_push_use(triangle.get(), cam_edge_use_new(triangle.get(), e, 1), 0));
    cam_contour_update_closed(triangle.get());
    const std::vector<double> distances = {std::fabs(c.d), std::fabs(c.arc), std::fabs(c.d)};
    cam_offset_options options;
    ASSERT_TRUE(cam_offset_options_set_distance(&options, geo_node_data(geo_list_second(triangle->uses)), c.arc));
    ContourListPtr out(geo_list_new());
    ASSERT_EQ(cam_contour_offset(triangle.get(), c.d, &options, out.get()), CAM_OK);
    ASSERT_GE(geo_list_count(out.get()), 1);
    const auto bridges = triangleBridges(triangle.get(), distances, c.d > 0);
    double nearest = INFINITY, farthest = -INFINITY;
    for (geo_list_node* n = geo_list_first(out.get()); n; n = geo_node_next(n))
        for (geo_list_node* u = geo_list_first(static_cast<cam_contour*>(geo_node_data(n))->uses); u; u = geo_node_next(u)) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(u));
            const geo_param a = cam_edge_use_start_param(use), b = cam_edge_use_end_param(use);
            constexpr int kSamples = 200;
            for (int k = 0; k <= kSamples; ++k) {
                geo_param t = {a.t + (b.t - a.t) * k / kSamples, 0};
                geo_edge_param_span(use->edge, &t);
                geo_point p;
                ASSERT_TRUE(geo_edge_point_at(use->edge, &t, &p));
                if (std::any_of(bridges.begin(), bridges.end(),
                                [&](const auto& bridge) { return designed_bridges::offBridge(bridge, p) <= 1e-9; }))
                    continue;
                double off = INFINITY, near = INFINITY;
                for (int e = 0; e < 3; ++e) {
                    off = std::min(off, cam_edge_distance(useAt(triangle.get(), e)->edge, &p) - distances[e]);
                    near = std::min(near, nearerThan(triangle.get(), e, distances, c.d > 0, p));
                }
                nearest = std::min(nearest, near);
                farthest = std::max(farthest, off);
            }
        }
    EXPECT_GE(nearest, -1e-6) << "a point of the offset lies nearer a source edge than its distance";
    EXPECT_LE(farthest, 1e-6) << "a point of the offset lies farther from every source edge than its distance";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcBesideSharpCorner,
    testing::Values(ArcCornerCase{"straight, farther out than the others", 0, 0.5, 2},
                    ArcCornerCase{"arc bulging out, farther out than the lines", 0.3, 0.5, 2},
                    ArcCornerCase{"arc bulging in, farther out than the lines", -0.15, 0.5, 2},
                    ArcCornerCase{"arc bulging out, nearer than the lines", 0.3, 2, 0.5},
                    ArcCornerCase{"arc bulging in, farther in than the lines", -0.15, -0.3, -1.2},
                    ArcCornerCase{"arc bulging out, farther in than the lines", 0.3, -0.3, -1.2}));

} // namespace
