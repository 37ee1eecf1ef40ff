// Loops combined into the area on the material side of them all: crossings as vertex pairs
// with side flags, shared stretches, the pieces kept and the loops and regions they make.
// Each case runs at the kernel's initial tolerance and at the coarser one of the polyline
// operations.
#include "tests/geometry/cam/Shapes.h"

#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/combine/Combine.h"
#include "geometry/cam/combine/TangentJoins.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Combining : public testing::TestWithParam<double> {
protected:
    ToleranceScope tolerance{GetParam()};
};

// Counter-clockwise outlines of material; islands are given clockwise.
ContourListPtr loopList(const std::vector<std::vector<geo_point>>& outlines)
{
    ContourListPtr loops(geo_list_new());
    for (const auto& outline : outlines)
        geo_list_append(loops.get(), polygonContour(outline));
    return loops;
}

double sumOfAreas(const geo_list* contours)
{
    double area = 0;
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n))
        area += cam_contour_area(static_cast<cam_contour*>(geo_node_data(n)));
    return area;
}

bool allClosed(const geo_list* contours)
{
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n))
        if (!static_cast<cam_contour*>(geo_node_data(n))->closed)
            return false;
    return true;
}

struct CombineCase {
    const char* name;
    std::vector<std::vector<geo_point>> loops;
    int count;   // loops made
    double area; // their signed areas summed
};

TEST_P(Combining, KeepsTheAreaOnTheMaterialSideOfEveryLoop)
{
    const CombineCase cases[] = {
        // The island's part outside the outer loop and the outer loop's part inside the
        // island go: one loop runs round the bite.
        {"island across the outer wall", {rectangle(0, 0, 10, 10), reversed(rectangle(-1, 4, 3, 6))}, 1, 100 - 6},
        {"two crossing islands merge", {reversed(rectangle(0, 0, 4, 4)), reversed(rectangle(2, 1, 6, 3))}, 1, -20},
        // Top and bottom sides shared, running the same way: kept once.
        {"two islands sharing two sides merge", {reversed(rectangle(0, 0, 4, 4)), reversed(rectangle(2, 0, 6, 4))}, 1,
         -24},
        {"loops that do not meet stay", {rectangle(0, 0, 10, 10), reversed(rectangle(2, 2, 4, 4))}, 2, 100 - 4},
        {"a loop inside an island goes", {reversed(rectangle(0, 0, 10, 10)), rectangle(2, 2, 4, 4)}, 1, -100},
        {"two outer loops overlapping keep what both cover",
         {rectangle(0, 0, 4, 4), rectangle(2, 1, 6, 3)}, 1, 4},
    };
    for (const CombineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContourListPtr loops = loopList(c.loops);
        ContourListPtr out(cam_contours_combine(loops.get(), nullptr));
        ASSERT_TRUE(out);
        EXPECT_EQ(geo_list_count(out.get()), c.count);
        EXPECT_TRUE(allClosed(out.get()));
        EXPECT_NEAR(sumOfAreas(out.get()), c.area, 1e-9);
        // The loops stay with the caller, without vertices.
        EXPECT_EQ(geo_list_count(loops.get()), static_cast<int>(c.loops.size()));
        for (geo_list_node* n = geo_list_first(loops.get()); n; n = geo_node_next(n))
            EXPECT_EQ(static_cast<cam_contour*>(geo_node_data(n))->vertices, nullptr);
    }
}

// A loop of two arcs of the given radius from a to b and back, counter-clockwise.
cam_contour* lensContour(geo_point a, geo_point b, double radius)
{
    const geo_point middle = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double h = std::sqrt(radius * radius - chord * chord / 4);
    // The centres lie either side of the chord, on its normal through the middle.
    const geo_point n = {(b.y - a.y) / chord, (a.x - b.x) / chord};
    const geo_point first = {middle.x - n.x * h, middle.y - n.y * h}, second = {middle.x + n.x * h, middle.y + n.y * h};
    cam_contour* lens = cam_contour_new(nullptr, nullptr);
    cam_contour_push_edge(lens, geo_edge_new_arc_center(&first, &a, &b, 1), 0);
    cam_contour_push_edge(lens, geo_edge_new_arc_center(&second, &b, &a, 1), 0);
    lens->closed = 1;
    cam_contour_update_bbox(lens);
    return lens;
}

TEST_P(Combining, LoopsThatOnlyTouchAtAPointComeOutWhole)
{
    // Each pair of uses meeting at the point seems to cross there; together they only touch,
    // and the loops are combined as loops apart are: whole, both of them.
    const std::vector<geo_point> ell = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    const std::vector<geo_point> bigEll = {{0, 0}, {250, 0}, {250, 210}, {210, 210}, {210, 300}, {0, 300}};
    struct Case {
        const char* name;
        std::vector<geo_point> outer;
        cam_contour* inner;
    };
    const Case cases[] = {
        {"a triangle in the inner corner", ell, polygonContour({{10, 10}, {4, 6}, {6, 4}})},
        {"a round lens in the inner corner", ell, lensContour({10, 10}, {5, 5}, 4)},
        {"a flat lens in the inner corner", ell, lensContour({10, 10}, {5, 5}, 10)},
        {"a lens leaning on the corner's lower side", ell, lensContour({10, 10}, {9, 4}, 4)},
        {"a lens leaning on the corner's upper side", ell, lensContour({10, 10}, {4, 9}, 4)},
        {"two join arcs between island corners", bigEll, lensContour({210, 210}, {190, 180}, 20.931657244108548)},
        {"a triangle in an outer corner", rectangle(0, 0, 20, 20), polygonContour({{20, 20}, {14, 16}, {16, 14}})},
        {"a triangle on a side", rectangle(0, 0, 20, 20), polygonContour({{10, 0}, {12, 3}, {8, 3}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourListPtr loops(geo_list_new());
        geo_list_append(loops.get(), polygonContour(c.outer));
        geo_list_append(loops.get(), c.inner);
        const double whole = sumOfAreas(loops.get());
        ContourListPtr out(cam_contours_combine(loops.get(), nullptr));
        EXPECT_EQ(geo_list_count(out.get()), 2);
        EXPECT_NEAR(sumOfAreas(out.get()), whole, 1e-9);
    }
}

TEST_P(Combining, LoopsTouchingAlongAStretchRunningOppositeWaysMakeNoSliver)
{
    // An island lying on the outer wall: its left side runs up the wall the outer loop runs down.
    ContourListPtr loops = loopList({rectangle(0, 0, 10, 10), reversed(rectangle(0, 2, 2, 8))});
    ContourListPtr out(cam_contours_combine(loops.get(), nullptr));
    for (geo_list_node* n = geo_list_first(out.get()); n; n = geo_node_next(n))
        EXPECT_GT(std::fabs(cam_contour_area(static_cast<cam_contour*>(geo_node_data(n)))), 1);
    RegionListPtr regions(cam_region_offset_combine(out.get(), true, nullptr, nullptr));
    ASSERT_EQ(geo_list_count(regions.get()), 1);
    EXPECT_NEAR(cam_region_area(static_cast<cam_region*>(geo_list_first_data(regions.get()))), 88, 1e-9);
}

TEST(CombiningGrownIslands, IslandsSharingAWholeSideGrowIntoOneRoundedHole)
{
    // The grown islands meet only where their top (bottom) sides and their corner arcs about the
    // shared side's ends run on into each other's: four uses end or start at each of those two
    // points, and two vertices found there, out of travel order, were not merged. Only at the
    // polyline operation's tolerance: at the kernel's own the tangent touches there come as
    // pairs of crossings a few nanometres apart, which still lose the hole.
    ToleranceScope tolerance(1e-6);
    constexpr double kGrowth = 0.7;
    // As the random case it was reduced from lies: far from the origin, each island clockwise
    // from the bottom of its left side, the right one first (the vertices' order hangs on it).
    constexpr double kFar = 1e5;
    auto island = [](double x0, double x1) {
        return std::vector<geo_point>{{kFar + x0, kFar + 11}, {kFar + x0, kFar + 15}, {kFar + x1, kFar + 15},
                                      {kFar + x1, kFar + 11}};
    };
    std::vector<cam_contour*> contours = {polygonContour(rectangle(kFar, kFar, kFar + 40, kFar + 30)),
                                          polygonContour(island(30, 34)), polygonContour(island(26, 30))};
    RegionPtr region(regionOf(contours));
    RegionListPtr out(geo_list_new());
    ASSERT_EQ(cam_region_offset(region.get(), -kGrowth, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    const auto* grown = static_cast<cam_region*>(geo_list_first_data(out.get()));
    EXPECT_EQ(geo_list_count(grown->contours), 2);
    // The outline shrunk by the growth, less the 8 x 4 hole grown by it with round corners.
    const double outer = (40 - 2 * kGrowth) * (30 - 2 * kGrowth);
    const double hole = 8 * 4 + 2 * kGrowth * (8 + 4) + GEO_PI * kGrowth * kGrowth;
    EXPECT_NEAR(cam_region_area(grown), outer - hole, 1e-6);
}

TEST_P(Combining, RegionsComeOnlyFromOuterLoopsWithArea)
{
    struct Case {
        const char* name;
        std::vector<std::vector<geo_point>> loops;
        int regions;
    };
    const Case cases[] = {
        {"a clockwise loop round everything leaves nothing", {rectangle(2, 2, 4, 4), reversed(rectangle(0, 0, 10, 10))},
         0},
        {"an outer loop of no area leaves nothing", {rectangle(0, 0, 10, 1e-13)}, 0},
        {"a lone clockwise loop leaves nothing", {reversed(rectangle(0, 0, 10, 10))}, 0},
        {"a lone counter-clockwise loop is one region", {rectangle(0, 0, 10, 10)}, 1},
        {"an outer loop with an island inside is one region", {rectangle(0, 0, 10, 10), reversed(rectangle(2, 2, 4, 4))},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourListPtr loops = loopList(c.loops);
        RegionListPtr regions(cam_region_offset_combine(loops.get(), true, nullptr, nullptr));
        EXPECT_EQ(geo_list_count(regions.get()), c.regions);
    }
}

TEST_P(Combining, CrossingVerticesArePartnersWithMirroredSides)
{
    // The outer loop runs down its left side across the island's top and bottom.
    ContourListPtr loops = loopList({rectangle(0, 0, 10, 10), reversed(rectangle(-1, 4, 3, 6))});
    ASSERT_TRUE(cam_contours_make_vertices(loops.get(), false, false));
    auto* outer = static_cast<cam_contour*>(geo_list_first_data(loops.get()));
    ASSERT_EQ(geo_list_count(outer->vertices), 2);
    auto* top = static_cast<cam_isect_vertex*>(geo_list_first_data(outer->vertices));
    auto* bottom = static_cast<cam_isect_vertex*>(geo_list_last_data(outer->vertices));
    EXPECT_NEAR(top->point.y, 6, 1e-12);
    EXPECT_NEAR(bottom->point.y, 4, 1e-12);
    // Above the island the wall is on the island's material side; inside it, not.
    EXPECT_EQ(top->flags, static_cast<std::uint32_t>(CAM_ISECT_BEFORE_IN | CAM_ISECT_AFTER_OUT));
    EXPECT_EQ(bottom->flags, static_cast<std::uint32_t>(CAM_ISECT_BEFORE_OUT | CAM_ISECT_AFTER_IN));
    ASSERT_NE(top->partner, nullptr);
    EXPECT_EQ(top->partner->partner, top);
    EXPECT_EQ(top->partner->flags, static_cast<std::uint32_t>(CAM_ISECT_BEFORE_OUT | CAM_ISECT_AFTER_IN));
    cam_contour_clear_vertices(outer);
    EXPECT_EQ(outer->vertices, nullptr);
    auto* island = static_cast<cam_contour*>(geo_list_last_data(loops.get()));
    for (geo_list_node* n = geo_list_first(island->vertices); n; n = geo_node_next(n))
        EXPECT_EQ(static_cast<cam_isect_vertex*>(geo_node_data(n))->partner, nullptr);
}

// A line along y = 0 and a zigzag crossing it three times: each crossing a partnered pair.
struct DoneCase {
    const char* name;
    bool zigzagMarked;  // the middle crossing is marked done on the zigzag, else on the line
    bool partnerMarked; // its partner is marked too
    bool partners;      // the removal from the marked contour takes the partners along
    int lineLeft, zigzagLeft;
};

TEST_P(Combining, RemovingDoneVerticesTakesPartnersOnlyWhenAsked)
{
    const DoneCase cases[] = {
        {"nothing marked", false, false, true, 3, 3},
        {"marked on the line, partners taken", false, false, true, 2, 2},
        {"marked on the line, partners left", false, false, false, 2, 3},
        {"marked on the zigzag with its partner, partners left", true, true, false, 3, 2},
        {"marked on the zigzag with its partner, partners taken", true, true, true, 2, 2},
    };
    for (const DoneCase& c : cases) {
        ContourListPtr list(geo_list_new());
        cam_contour* line = polygonContour({{0, 0}, {10, 0}}, false);
        cam_contour* zigzag = polygonContour({{1, -1}, {3, 1}, {5, -1}, {7, 1}}, false);
        geo_list_append(list.get(), line);
        geo_list_append(list.get(), zigzag);
        ASSERT_TRUE(cam_contours_make_vertices(list.get(), false, false)) << c.name;
        ASSERT_EQ(geo_list_count(line->vertices), 3) << c.name;
        ASSERT_EQ(geo_list_count(zigzag->vertices), 3) << c.name;
        cam_contour* marked = c.zigzagMarked ? zigzag : line;
        auto* middle = static_cast<cam_isect_vertex*>(geo_node_data(geo_list_second(marked->vertices)));
        if (c.lineLeft + c.zigzagLeft < 6)
            cam_isect_set_done(middle, c.partnerMarked);
        cam_contour_remove_done_vertices(marked, c.partners);
        EXPECT_EQ(geo_list_count(line->vertices), c.lineLeft) << c.name;
        EXPECT_EQ(geo_list_count(zigzag->vertices), c.zigzagLeft) << c.name;
        // What stays is not done, and a partner kept points back.
        for (const cam_contour* contour : {line, zigzag})
            for (geo_list_node* n = geo_list_first(contour->vertices); n; n = geo_node_next(n)) {
                const auto* v = static_cast<const cam_isect_vertex*>(geo_node_data(n));
                if (contour == marked) {
                    EXPECT_FALSE(v->flags & CAM_ISECT_DONE) << c.name;
                }
                if (v->partner) {
                    EXPECT_EQ(v->partner->partner, v) << c.name;
                }
            }
        cam_contour_clear_vertices(line);
        cam_contour_clear_vertices(zigzag);
    }
}

TEST_P(Combining, VerticesKeepTravelOrderWhateverOrderTheyComeIn)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    cam_edge_use* bottom = useAt(square.get(), 0);
    cam_edge_use* right = useAt(square.get(), 1);
    const geo_param late = {0.5, 0}, early = {0.25, 0}, end = {1, 0}, start = {0, 0};
    ASSERT_TRUE(cam_isect_vertex_new(right, &late, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr));
    ASSERT_TRUE(cam_isect_vertex_new(bottom, &early, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr));
    ASSERT_TRUE(cam_isect_vertex_new(bottom, &end, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr));
    ASSERT_TRUE(cam_isect_vertex_new(right, &start, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr));
    std::vector<geo_point> points;
    for (geo_list_node* n = geo_list_first(square->vertices); n; n = geo_node_next(n))
        points.push_back(static_cast<cam_isect_vertex*>(geo_node_data(n))->point);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_NEAR(points[0].x, 2.5, 1e-12);
    EXPECT_NEAR(points[3].y, 5, 1e-12);
    // The end of the bottom side and the start of the right side are one place.
    auto* second = static_cast<cam_isect_vertex*>(geo_node_data(geo_list_second(square->vertices)));
    auto* third = static_cast<cam_isect_vertex*>(geo_node_data(geo_node_next(geo_list_second(square->vertices))));
    EXPECT_EQ(cam_isect_vertex_compare(second, third), 0);
    EXPECT_TRUE(cam_isect_same_place(second, third));
    EXPECT_EQ(cam_isect_duplicate_choice(second, third), third);
}

TEST_P(Combining, VerticesOnAUseRunBackwardsKeepItsTravelOrderAndTiesTheirArrival)
{
    // One line travelled from (10, 0) to (0, 0): its parameter falls along the travel.
    ContourPtr line(cam_contour_new(nullptr, nullptr));
    const geo_point a = {0, 0}, b = {10, 0};
    cam_edge_use* use = cam_edge_use_new(line.get(), geo_edge_new_line(&a, &b), -1);
    ASSERT_TRUE(cam_contour_push_use(line.get(), use, 0));
    // Within the numeric tolerance of 0.5, and above it: one place, which keeps arrival order.
    const double tie = 0.5 + geo_numeric_tolerance() / 2;
    std::vector<cam_isect_vertex*> made;
    for (double t : {0.5, 0.75, 0.25, 0.9, tie}) {
        const geo_param at = {t, 0};
        made.push_back(cam_isect_vertex_new(use, &at, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr));
        ASSERT_NE(made.back(), nullptr);
    }
    std::vector<cam_isect_vertex*> listed;
    for (geo_list_node* n = geo_list_first(line->vertices); n; n = geo_node_next(n))
        listed.push_back(static_cast<cam_isect_vertex*>(geo_node_data(n)));
    EXPECT_EQ(listed, (std::vector<cam_isect_vertex*>{made[3], made[1], made[0], made[4], made[2]}));
}

TEST_P(Combining, SideOfAPointFollowsTheContoursTravel)
{
    ContourPtr open(polygonContour({{0, 0}, {10, 0}}, false));
    ContourPtr closed(polygonContour(reversed(rectangle(0, 0, 10, 10))));
    struct Case {
        const cam_contour* contour;
        geo_point p;
        int side;
    };
    const Case cases[] = {
        {open.get(), {5, 1}, CAM_INSIDE},     {open.get(), {5, -1}, CAM_OUTSIDE},
        {open.get(), {5, 0}, CAM_ON_BOUNDARY}, {closed.get(), {5, 5}, CAM_OUTSIDE},
        {closed.get(), {15, 5}, CAM_INSIDE},  {closed.get(), {10, 5}, CAM_ON_BOUNDARY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cam_contour_side_of_point(c.contour, &c.p), c.side) << c.p.x << ", " << c.p.y;
}

TEST_P(Combining, PiecesAreTakenBetweenVerticesWhoseSidesAgree)
{
    struct Case {
        std::uint32_t v, w;
        bool taken;
    };
    const Case cases[] = {
        {CAM_ISECT_AFTER_IN, CAM_ISECT_BEFORE_IN, true},
        {CAM_ISECT_AFTER_OUT, CAM_ISECT_BEFORE_OUT, false},
        {CAM_ISECT_AFTER_IN, CAM_ISECT_BEFORE_OUT, false},
        {CAM_ISECT_OPPOSITE_START, CAM_ISECT_OPPOSITE_END, true},
        {CAM_ISECT_SAME_START, CAM_ISECT_SAME_END, false},
    };
    ContourPtr line(polygonContour({{0, 0}, {10, 0}}, false));
    cam_edge_use* use = useAt(line.get(), 0);
    for (const Case& c : cases) {
        cam_isect_vertex v = {{2, 0}, nullptr, use, {0.2, 0}, c.v};
        cam_isect_vertex w = {{8, 0}, nullptr, use, {0.8, 0}, c.w};
        EXPECT_EQ(cam_piece_pred_combine(&v, &w), c.taken) << std::hex << c.v << " " << c.w;
        // Never a piece of no length.
        w.param = v.param;
        EXPECT_FALSE(cam_piece_pred_combine(&v, &w));
    }
}

// The stretch of a contour from one use's parameter to another's.
cam_isect_piece pieceBetween(cam_edge_use* from, double s, cam_edge_use* to, double t)
{
    cam_isect_piece piece{from, {s, 0}, to, {t, 0}, {}, {}};
    cam_edge_use_point_at(piece.start_use, &piece.start_param, &piece.start);
    cam_edge_use_point_at(piece.end_use, &piece.end_param, &piece.end);
    return piece;
}

TEST_P(Combining, AShortFirstPieceRunsOnIntoThePieceAtItsEndInsteadOfClosingOnItself)
{
    // Three pieces round the unit square, the first far shorter than the distance a loop
    // closes across: it must take the others on, not close alone and leave them a loop with
    // a gap where it was.
    ContourPtr square(polygonContour(rectangle(0, 0, 1, 1)));
    cam_edge_use* bottom = useAt(square.get(), 0);
    cam_edge_use* top = useAt(square.get(), 2);
    const double shortEnd = 0.5 + 40 * geo_point_tolerance();
    struct Cut {
        cam_edge_use* use;
        double t;
    };
    const Cut cuts[] = {{bottom, 0.5}, {bottom, shortEnd}, {top, 0.5}, {bottom, 0.5}};
    cam_isect_pieces pieces;
    for (int k = 0; k < 3; ++k)
        pieces.add(pieceBetween(cuts[k].use, cuts[k].t, cuts[k + 1].use, cuts[k + 1].t));
    ContourListPtr loops(cam_loops_from_pieces(&pieces, nullptr));
    EXPECT_EQ(pieces.left, 0);
    ASSERT_EQ(geo_list_count(loops.get()), 1);
    const auto* loop = static_cast<const cam_contour*>(geo_list_first_data(loops.get()));
    EXPECT_TRUE(loop->closed);
    EXPECT_NEAR(cam_contour_area(loop), 1, 1e-12);
    EXPECT_TRUE(cam_contour_is_connected(loop, 0));
}

TEST_P(Combining, ALoopThatTookAStrayToADeadEndGoesOnByThePieceBesideIt)
{
    // Half the bottom of the unit square, then two pieces at its end: a stray line starting at
    // the very end and leading nowhere, and the rest of the square starting a twentieth of the
    // point tolerance up its right side. Only the square's rest closes the loop; taken with
    // either flag of the uses.
    for (const bool takeUses : {false, true}) {
        ContourPtr square(polygonContour(rectangle(0, 0, 1, 1)));
        ContourPtr stray(polygonContour({{1, 0}, {1.5, 0.5}}, false));
        cam_edge_use* bottom = useAt(square.get(), 0);
        cam_edge_use* right = useAt(square.get(), 1);
        cam_isect_pieces pieces;
        pieces.add(pieceBetween(bottom, 0.5, bottom, 1));
        pieces.add(pieceBetween(useAt(stray.get(), 0), 0, useAt(stray.get(), 0), 1));
        pieces.add(pieceBetween(right, 0.05 * geo_point_tolerance(), bottom, 0.5));
        ContourListPtr loops(cam_loops_from_pieces(&pieces, nullptr, takeUses));
        EXPECT_EQ(pieces.left, 0) << takeUses;
        ASSERT_EQ(geo_list_count(loops.get()), 1) << takeUses;
        const auto* loop = static_cast<const cam_contour*>(geo_list_first_data(loops.get()));
        EXPECT_TRUE(loop->closed) << takeUses;
        EXPECT_NEAR(cam_contour_area(loop), 1, geo_point_tolerance()) << takeUses;
        EXPECT_TRUE(cam_contour_is_connected(loop, geo_point_tolerance())) << takeUses;
    }
}

TEST_P(Combining, ALoopGoesOnToTheNearestStartThoughNoneMeetsItsEndExactly)
{
    // The unit square's sides as pieces out of their order, each start moved off the end before
    // it by a rounding (below the exact match), so that the search weighs the starts about each
    // end: the corners lie on the borders of its cells, and the moves cross them either way.
    const double off = 0.05 * geo_point_tolerance();
    const geo_point moves[] = {{off, off}, {-off, -off}, {off, -off}, {-off, off}};
    for (const geo_point& move : moves) {
        ContourPtr square(polygonContour(rectangle(0, 0, 1, 1)));
        cam_isect_pieces pieces;
        for (int side : {0, 2, 3, 1}) {
            cam_isect_piece piece = pieceBetween(useAt(square.get(), side), 0, useAt(square.get(), side), 1);
            piece.start.x += move.x;
            piece.start.y += move.y;
            pieces.add(piece);
        }
        ContourListPtr loops(cam_loops_from_pieces(&pieces, nullptr));
        EXPECT_EQ(pieces.left, 0);
        ASSERT_EQ(geo_list_count(loops.get()), 1) << move.x << " " << move.y;
        const auto* loop = static_cast<const cam_contour*>(geo_list_first_data(loops.get()));
        EXPECT_TRUE(loop->closed);
        EXPECT_NEAR(cam_contour_area(loop), 1, 1e-9);
    }
}

TEST_P(Combining, UsesTakenIntoALoopBelongToItAndTheLoopHasTheBoxOfItsUses)
{
    // The unit square cut in the middle of two of its sides into two pieces: the first moves
    // the sides between the cuts out of the square (all of them but its ends, or some), the
    // second runs past the square's end back to its start and is copied.
    struct Case {
        const char* name;
        int from, to; // the sides cut
    };
    const Case cases[] = {
        {"from the first side to the last", 0, 3},
        {"from the first side to an inner one", 0, 2},
        {"from an inner side to the last", 1, 3},
    };
    for (const Case& c : cases) {
        ContourPtr square(polygonContour(rectangle(0, 0, 1, 1)));
        cam_edge_use* from = useAt(square.get(), c.from);
        cam_edge_use* to = useAt(square.get(), c.to);
        cam_isect_pieces pieces;
        pieces.add(pieceBetween(from, 0.5, to, 0.5));
        pieces.add(pieceBetween(to, 0.5, from, 0.5));
        ContourListPtr loops(cam_loops_from_pieces(&pieces, nullptr, true));
        ASSERT_EQ(geo_list_count(loops.get()), 1) << c.name;
        auto* loop = static_cast<cam_contour*>(geo_list_first_data(loops.get()));
        EXPECT_TRUE(loop->closed) << c.name;
        EXPECT_NEAR(cam_contour_area(loop), 1, 1e-12) << c.name;
        EXPECT_TRUE(cam_contour_is_connected(loop, 0)) << c.name;
        for (geo_list_node* n = geo_list_first(loop->uses); n; n = geo_node_next(n))
            EXPECT_EQ(static_cast<cam_edge_use*>(geo_node_data(n))->contour, loop) << c.name;
        // The square keeps the cut sides, each piece's ends copied, and the sides it did not give up.
        EXPECT_EQ(geo_list_count(square->uses), 4 - (c.to - c.from - 1)) << c.name;
        EXPECT_EQ(from->contour, square.get()) << c.name;
        EXPECT_EQ(to->contour, square.get()) << c.name;
        EXPECT_EQ(geo_list_count(loop->uses), 6) << c.name;
        const geo_bbox box = loop->box;
        cam_contour_update_bbox(loop);
        EXPECT_TRUE(box.xmin == loop->box.xmin && box.ymin == loop->box.ymin && box.xmax == loop->box.xmax &&
                    box.ymax == loop->box.ymax)
            << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Tolerances, Combining, testing::Values(1e-12, 1e-6));

struct TangentMergeCase {
    const char* name;
    double distance, angle;
    int start; // index of the node the merge starts at; -1 for none
    int count; // contours left
};

// Three open lines: the second starts 5e-4 past the first's end going straight on, the third
// turns a right angle at the second's end.
TEST(MergingTangentJoins, JoinsOpenContoursWithinTheTolerancesTheCallerGives)
{
    const TangentMergeCase cases[] = {
        {"a small gap going straight on joins, a corner does not", 1e-3, 1e-3, -1, 2},
        {"a gap wider than the distance stays", 1e-4, 1e-3, -1, 3},
        {"a turn within the angle joins too", 1e-3, 1.5, -1, 1},
        {"contours before the start stay as they are", 1e-3, 1.5, 1, 2},
    };
    for (const auto& c : cases) {
        ContourListPtr list(geo_list_new());
        for (const auto& line : std::vector<std::vector<geo_point>>{{{0, 0}, {1, 0}}, {{1.0005, 0}, {2, 0}}, {{2, 0}, {2, 1}}})
            geo_list_append(list.get(), polygonContour(line, false));
        geo_list_node* start = c.start < 0 ? nullptr : geo_list_first(list.get());
        for (int i = 0; i < c.start; ++i)
            start = geo_node_next(start);
        cam_contours_merge_tangent_joins(start, list.get(), c.distance, c.angle);
        EXPECT_EQ(geo_list_count(list.get()), c.count) << c.name;
        // Whatever joined, the path still runs from (0, 0) to (2, 1) without a gap.
        geo_point from, to;
        ASSERT_TRUE(cam_contour_start_point(static_cast<cam_contour*>(geo_list_first_data(list.get())), &from));
        ASSERT_TRUE(cam_contour_end_point(static_cast<cam_contour*>(geo_list_last_data(list.get())), &to));
        EXPECT_EQ(from.x, 0) << c.name;
        EXPECT_EQ(to.y, 1) << c.name;
        for (geo_list_node* n = geo_list_first(list.get()); n; n = geo_node_next(n))
            EXPECT_TRUE(cam_contour_is_connected(static_cast<cam_contour*>(geo_node_data(n)), 1e-12)) << c.name;
    }
}

// Tangents turned back on each other cross by nothing: a line that starts beside the first's end
// and runs back along it (the offset of a fold's far side) does not go on from it.
TEST(MergingTangentJoins, LeavesAStretchRunningBackBesideTheEndApart)
{
    ContourListPtr list(geo_list_new());
    geo_list_append(list.get(), polygonContour({{0, 0}, {1, 0}}, false));
    geo_list_append(list.get(), polygonContour({{1, 1e-3}, {0.5, 1e-3}}, false));
    cam_contours_merge_tangent_joins(nullptr, list.get(), 1e-2, 1e-2);
    EXPECT_EQ(geo_list_count(list.get()), 2);
}

} // namespace
