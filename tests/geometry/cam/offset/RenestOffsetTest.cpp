// The offset that keeps a region's walls and moves only its island stretches.
#include "tests/geometry/cam/Toolpath.h"

#include "geometry/cam/offset/RenestOffset.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class RenestOffsetTest : public ::testing::Test {
protected:
    void SetUp() override { geo_set_tolerance(1e-6); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

// A 20 x 20 square whose top side comes from an island.
cam_region* squareWithIslandTop()
{
    cam_contour* outer = polygonContour(rectangle(0, 0, 20, 20));
    cam_contour_mark_boundary(outer);
    for (geo_list_node* n = geo_list_first(outer->uses); n; n = geo_node_next(n)) {
        auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        geo_point a, b;
        cam_edge_use_start_point(use, &a);
        cam_edge_use_end_point(use, &b);
        if (a.y == 20 && b.y == 20)
            use->flags = CAM_USE_ISLAND;
    }
    return regionOf({outer});
}

TEST_F(RenestOffsetTest, IslandStretchesMoveAndTheWallsStay)
{
    // The top side grows 1 into the square; lines or half circles of diameter 1 tie it back to
    // the walls, which stay where they are.
    RegionPtr region(squareWithIslandTop());
    for (bool arcs : {false, true}) {
        SCOPED_TRACE(arcs);
        RegionListPtr out(geo_list_new());
        ASSERT_NE(cam_region_offset_renest(region.get(), -1, arcs, out.get()), nullptr);
        ASSERT_EQ(geo_list_count(out.get()), 1);
        const auto* result = static_cast<const cam_region*>(geo_list_first_data(out.get()));
        ASSERT_EQ(geo_list_count(result->contours), 1);
        EXPECT_NEAR(cam_region_area(result), 20 * 19 + (arcs ? 2 * GEO_PI / 8 : 0), 1e-6);
        int walls = 0;
        for (geo_list_node* n = geo_list_first(cam_region_outer(result)->uses); n; n = geo_node_next(n)) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
            geo_point a, b;
            cam_edge_use_start_point(use, &a);
            cam_edge_use_end_point(use, &b);
            if (use->flags == CAM_USE_BOUNDARY)
                ++walls;
            else
                EXPECT_EQ(use->flags, std::uint32_t{CAM_USE_ISLAND});
            EXPECT_LE(std::max(a.y, b.y), 20 + 1e-9);
        }
        EXPECT_EQ(walls, 3);
    }
}

// Whether the contour somewhere turns straight back on itself (a spike of no width).
bool turnsStraightBack(const cam_contour* contour)
{
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        geo_list_node* m = n->next ? n->next : geo_list_first(contour->uses);
        geo_point a, b;
        cam_edge_use_end_tangent(static_cast<const cam_edge_use*>(geo_node_data(n)), &a);
        cam_edge_use_start_tangent(static_cast<const cam_edge_use*>(geo_node_data(m)), &b);
        geo_vec_normalize(&a, &a);
        geo_vec_normalize(&b, &b);
        if (std::fabs(geo_vec_cross(&a, &b)) < 1e-9 && geo_vec_dot(&a, &b) < 0)
            return true;
    }
    return false;
}

TEST_F(RenestOffsetTest, LineTiesCutTheWallsShortInsteadOfRunningBackAlongThem)
{
    // The top side moved down 1 is tied to the side walls by lines along them: the walls end
    // at y = 19 rather than running up to 20 and back down the tie.
    RegionPtr region(squareWithIslandTop());
    RegionListPtr out(geo_list_new());
    ASSERT_NE(cam_region_offset_renest(region.get(), -1, false, out.get()), nullptr);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    const cam_contour* outer = cam_region_outer(static_cast<const cam_region*>(geo_list_first_data(out.get())));
    EXPECT_FALSE(turnsStraightBack(outer));
    EXPECT_EQ(geo_list_count(outer->uses), 4);
    EXPECT_NEAR(outer->box.ymax, 19, 1e-9);
}

TEST_F(RenestOffsetTest, NoDistanceGivesACopy)
{
    RegionPtr region(squareWithIslandTop());
    RegionListPtr out(geo_list_new());
    ASSERT_NE(cam_region_offset_renest(region.get(), 0, false, out.get()), nullptr);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    EXPECT_NEAR(cam_region_area(static_cast<const cam_region*>(geo_list_first_data(out.get()))), 400, 1e-9);
}

} // namespace

namespace {

// The joints of a contour from its start to its end, and how many of its uses are arcs.
struct Outline {
    std::vector<geo_point> joints;
    int arcs = 0;
};

Outline outlineOf(const cam_contour* contour)
{
    Outline o;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        geo_point p;
        cam_edge_use_start_point(use, &p);
        o.joints.push_back(p);
        o.arcs += use->edge->type == GEO_EDGE_ARC;
    }
    geo_point end;
    if (cam_contour_end_point(contour, &end))
        o.joints.push_back(end);
    return o;
}

// An open contour offset on one side only: from beside its start to beside its end, neither
// end turned round; a left turn cut short on its inner side and rounded on its outer side.
TEST_F(RenestOffsetTest, OneSidedOffsetOfAnOpenContourRunsFromBesideItsStartToBesideItsEnd)
{
    struct Case {
        const char* name;
        std::vector<geo_point> points;
        double distance;
        std::vector<geo_point> joints;
        int arcs;
    };
    const Case cases[] = {
        {"line, right", {{0, 0}, {10, 0}}, 1, {{0, -1}, {10, -1}}, 0},
        {"line, left", {{0, 0}, {10, 0}}, -1, {{0, 1}, {10, 1}}, 0},
        {"left turn, inner side", {{0, 0}, {10, 0}, {10, 10}}, -1, {{0, 1}, {9, 1}, {9, 10}}, 0},
        {"left turn, outer side", {{0, 0}, {10, 0}, {10, 10}}, 1, {{0, -1}, {10, -1}, {11, 0}, {11, 10}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourPtr run(polygonContour(c.points, false));
        ContourListPtr out(geo_list_new());
        ASSERT_EQ(cam_contour_offset_side(run.get(), c.distance, nullptr, out.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(out.get()), 1);
        const Outline o = outlineOf(static_cast<const cam_contour*>(geo_list_first_data(out.get())));
        ASSERT_EQ(o.joints.size(), c.joints.size());
        for (size_t i = 0; i < c.joints.size(); ++i) {
            EXPECT_NEAR(o.joints[i].x, c.joints[i].x, 1e-6) << i;
            EXPECT_NEAR(o.joints[i].y, c.joints[i].y, 1e-6) << i;
        }
        EXPECT_EQ(o.arcs, c.arcs);
    }
}

// A run along a circle (centre (16.5, 25), radius 2.5) into a corner and on past it, offset on
// its left by 0.9: the turn round its far end starts within 0.9 of the run's other leg. The
// offset beside it must still reach from beside its start to beside its end, every point of it
// 0.9 from the run (measured here on the circle and the legs), at both tolerances.
TEST(OneSidedOffset, ReachesBesideTheEndWhereTheTurnRoundTheEndStartsTooNearTheRun)
{
    const geo_point centre = {16.5, 25}, corner = {14, 22}, end = {13.4, 22};
    const double radius = 2.5, d = 0.9, from = -1.2;
    const geo_point start = {centre.x + radius * std::cos(from), centre.y + radius * std::sin(from)};
    const geo_point mid = {centre.x + radius * std::cos((from - GEO_PI) / 2), centre.y + radius * std::sin((from - GEO_PI) / 2)};
    const geo_point left = {centre.x - radius, centre.y};
    const auto distance = [&](const geo_point& p) {
        const auto toSegment = [&](const geo_point& a, const geo_point& b) {
            const double vx = b.x - a.x, vy = b.y - a.y;
            const double t = std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
            return std::hypot(p.x - a.x - t * vx, p.y - a.y - t * vy);
        };
        // The arc runs clockwise from angle `from` down round to pi (below the centre).
        double a = std::atan2(p.y - centre.y, p.x - centre.x);
        const bool onArc = a <= from && a >= -GEO_PI;
        const double toArc = onArc ? std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - radius)
                                   : std::min(std::hypot(p.x - start.x, p.y - start.y), std::hypot(p.x - left.x, p.y - left.y));
        return std::min({toArc, toSegment(left, corner), toSegment(corner, end)});
    };
    for (const double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(tolerance);
        geo_set_tolerance(tolerance);
        ContourPtr run(cam_contour_new(nullptr, nullptr));
        for (geo_edge* edge : {geo_edge_new_arc_3pt(&start, &mid, &left), geo_edge_new_line(&left, &corner),
                               geo_edge_new_line(&corner, &end)})
            ASSERT_TRUE(cam_contour_push_use(run.get(), cam_edge_use_new(run.get(), edge, 1), 0));
        ContourListPtr out(geo_list_new());
        ASSERT_EQ(cam_contour_offset_side(run.get(), -d, nullptr, out.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(out.get()), 1);
        const auto* offset = static_cast<const cam_contour*>(geo_list_first_data(out.get()));
        geo_point first, last;
        ASSERT_TRUE(cam_contour_start_point(offset, &first));
        ASSERT_TRUE(cam_contour_end_point(offset, &last));
        const geo_point besideStart = {centre.x + (radius + d) * std::cos(from), centre.y + (radius + d) * std::sin(from)};
        EXPECT_NEAR(first.x, besideStart.x, 1e-6);
        EXPECT_NEAR(first.y, besideStart.y, 1e-6);
        EXPECT_NEAR(last.x, end.x, 1e-6);
        EXPECT_NEAR(last.y, end.y - d, 1e-6);
        for (geo_list_node* n = geo_list_first(offset->uses); n; n = geo_node_next(n))
            for (int i = 0; i <= 16; ++i) {
                const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
                geo_param q = {use->edge->start.t + (use->edge->end.t - use->edge->start.t) * i / 16, 0};
                geo_param_sync_span(&q);
                geo_point p;
                ASSERT_TRUE(geo_edge_point_at(use->edge, &q, &p));
                EXPECT_NEAR(distance(p), d, 1e-6) << p.x << ", " << p.y;
            }
    }
    geo_set_tolerance(1e-12);
}

} // namespace

namespace renest_runs_test {

class RenestRunsTest : public ::testing::Test {
protected:
    void SetUp() override { geo_set_tolerance(1e-6); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

// A contour of the polygon whose uses carry the flags, in order.
cam_contour* flaggedPolygon(const std::vector<geo_point>& points, const std::vector<std::uint32_t>& flags,
                            bool closed = true)
{
    cam_contour* contour = polygonContour(points, closed);
    size_t i = 0;
    for (geo_list_node* n = geo_list_first(contour->uses); n && i < flags.size(); n = geo_node_next(n))
        static_cast<cam_edge_use*>(geo_node_data(n))->flags = flags[i++];
    return contour;
}

std::vector<std::uint32_t> flagsOf(const cam_contour* contour)
{
    std::vector<std::uint32_t> flags;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        flags.push_back(static_cast<const cam_edge_use*>(geo_node_data(n))->flags);
    return flags;
}

const cam_region* onlyRegion(const geo_list* regions)
{
    EXPECT_EQ(geo_list_count(regions), 1);
    return static_cast<const cam_region*>(geo_list_first_data(regions));
}

constexpr std::uint32_t kWall = CAM_USE_BOUNDARY, kIsland = CAM_USE_ISLAND;

void expectAt(const geo_point& p, const geo_point& q)
{
    EXPECT_NEAR(p.x, q.x, 1e-12);
    EXPECT_NEAR(p.y, q.y, 1e-12);
}

// The closed polygon's sides as loose line edges.
geo_list* polygonEdges(const std::vector<geo_point>& points)
{
    geo_list* edges = geo_list_new();
    for (size_t i = 0; i < points.size(); ++i)
        geo_list_append(edges, geo_edge_new_line(&points[i], &points[(i + 1) % points.size()]));
    return edges;
}

TEST_F(RenestRunsTest, RunsAreTheLeadingUsesThatShareABitWithTheFirst)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> uses;
        std::vector<std::vector<std::uint32_t>> runs;
    };
    const Case cases[] = {
        {"alternating", {kWall, kWall, kIsland, kIsland, kWall}, {{kWall, kWall}, {kIsland, kIsland}, {kWall}}},
        {"a use of both origins joins the run before it", {kWall, kWall | kIsland, kIsland},
         {{kWall, kWall | kIsland}, {kIsland}}},
        {"other bits count too", {CAM_USE_CAP | kIsland, CAM_USE_CAP, kWall}, {{CAM_USE_CAP | kIsland, CAM_USE_CAP}, {kWall}}},
        {"no flags: one use a run", {0, 0}, {{0}, {0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<geo_point> points;
        for (size_t i = 0; i <= c.uses.size(); ++i)
            points.push_back({double(i), double(i % 2)});
        ContourPtr contour(flaggedPolygon(points, c.uses, false));
        std::vector<std::vector<std::uint32_t>> runs;
        geo_point joint = {0, 0};
        while (geo_list_count(contour->uses)) {
            ContourPtr run(cam_contour_take_flag_run(contour.get()));
            ASSERT_NE(run, nullptr);
            EXPECT_EQ(run->flags, flagsOf(run.get()).front());
            // Runs follow each other along the contour.
            expectAt(startOf(cam_contour_first_use(run.get())), joint);
            joint = endOf(cam_contour_last_use(run.get()));
            runs.push_back(flagsOf(run.get()));
        }
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(cam_contour_take_flag_run(contour.get()), nullptr);
    }
}

TEST_F(RenestRunsTest, AnIslandStretchMeetingTheWallInAConcaveCornerBecomesWall)
{
    // An L: the inner side from (10, 10) up to (10, 20) comes from an island (and was cut).
    const std::vector<geo_point> l = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    ContourPtr outer(flaggedPolygon(l, {kWall, kWall, kWall, kIsland | CAM_USE_CAP, kWall, kWall}));
    EXPECT_TRUE(cam_contour_settle_outer_origins(outer.get()));
    EXPECT_EQ(flagsOf(outer.get()), std::vector<std::uint32_t>(6, kWall));
    EXPECT_FALSE(cam_contour_settle_outer_origins(outer.get()));

    // Met only in convex corners, it stays island.
    ContourPtr square(flaggedPolygon(rectangle(0, 0, 20, 20), {kWall, kWall, kIsland, kWall}));
    EXPECT_FALSE(cam_contour_settle_outer_origins(square.get()));
    EXPECT_EQ(flagsOf(square.get()), (std::vector<std::uint32_t>{kWall, kWall, kIsland, kWall}));
}

TEST_F(RenestRunsTest, AnIslandTouchedByTheWallIsWallWhole)
{
    ContourPtr touched(flaggedPolygon(reversed(rectangle(8, 8, 12, 12)), {kIsland, kWall | CAM_USE_CAP, kIsland, 0}));
    cam_contour_settle_island_origins(touched.get());
    EXPECT_EQ(flagsOf(touched.get()), std::vector<std::uint32_t>(4, kWall));
    ContourPtr free(flaggedPolygon(reversed(rectangle(8, 8, 12, 12)), {kIsland | CAM_USE_CAP, kIsland, 0, kIsland}));
    cam_contour_settle_island_origins(free.get());
    EXPECT_EQ(flagsOf(free.get()), (std::vector<std::uint32_t>{kIsland, kIsland, 0, kIsland}));
}

TEST_F(RenestRunsTest, AnIslandContourWithAnyWallUseStaysWholeAndCountsAsWall)
{
    for (bool touched : {false, true}) {
        SCOPED_TRACE(touched);
        cam_contour* island = flaggedPolygon(reversed(rectangle(8, 8, 12, 12)),
                                             {kIsland, touched ? kWall : kIsland, kIsland, kIsland});
        RegionPtr region(regionOf({flaggedPolygon(rectangle(0, 0, 20, 20), {kWall, kWall, kWall, kWall}), island}));
        RegionListPtr out(geo_list_new());
        ASSERT_NE(cam_region_offset_renest(region.get(), -1, false, out.get()), nullptr);
        const cam_region* result = onlyRegion(out.get());
        ASSERT_EQ(geo_list_count(result->contours), 2);
        // The island stays 4 x 4, or grows by 1 with sharp corners.
        EXPECT_NEAR(cam_region_area(result), 400 - (touched ? 16 : 36), 1e-6);
        const std::vector<std::uint32_t> kept =
            flagsOf(static_cast<const cam_contour*>(geo_list_last_data(result->contours)));
        if (touched)
            EXPECT_EQ(kept, std::vector<std::uint32_t>(4, kWall));
        else
            EXPECT_EQ(kept, std::vector<std::uint32_t>(kept.size(), kIsland));
    }
}

TEST_F(RenestRunsTest, AnOuterContourBeginningInsideAnIslandStretchMovesItAsOne)
{
    // The top side, from an island, in two uses; the contour begins between them.
    const std::vector<geo_point> points = {{10, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 20}};
    for (bool arcs : {false, true}) {
        SCOPED_TRACE(arcs);
        RegionPtr region(regionOf({flaggedPolygon(points, {kIsland, kWall, kWall, kWall, kIsland})}));
        RegionListPtr out(geo_list_new());
        ASSERT_NE(cam_region_offset_renest(region.get(), -1, arcs, out.get()), nullptr);
        const cam_region* result = onlyRegion(out.get());
        ASSERT_EQ(geo_list_count(result->contours), 1);
        EXPECT_NEAR(cam_region_area(result), 20 * 19 + (arcs ? 2 * GEO_PI / 8 : 0), 1e-6);
        // No connector at the seam: only the top side's ends are tied to the walls.
        int arcUses = 0;
        for (geo_list_node* n = geo_list_first(cam_region_outer(result)->uses); n; n = geo_node_next(n))
            arcUses += static_cast<const cam_edge_use*>(geo_node_data(n))->edge->type == GEO_EDGE_ARC;
        EXPECT_EQ(arcUses, arcs ? 2 : 0);
    }
}

TEST_F(RenestRunsTest, WallsStayForTheToolRadiusThatFollows)
{
    // As a pocket is prepared: the island moves by the radius and the island margin, the wall
    // stays, and the region offset by the radius then gives an 18 x 18 outer contour.
    EdgeListPtr boundary(polygonEdges(rectangle(0, 0, 20, 20)));
    EdgeListPtr islands(polygonEdges(rectangle(8, 8, 12, 12)));
    RegionListPtr prepared(geo_list_new());
    ASSERT_EQ(cam_regions_from_boundary_and_islands(boundary.get(), islands.get(), -1, 0, nullptr, 0, 1e-4,
                                                    prepared.get()),
              CAM_OK);
    RegionListPtr offset(geo_list_new());
    ASSERT_EQ(cam_region_offset(onlyRegion(prepared.get()), -1, offset.get()), CAM_OK);
    const cam_region* region = onlyRegion(offset.get());
    ASSERT_EQ(geo_list_count(region->contours), 2);
    cam_contour* outer = cam_region_outer(region);
    cam_contour_update_bbox(outer);
    EXPECT_NEAR(outer->box.xmin, 1, 1e-6);
    EXPECT_NEAR(outer->box.ymin, 1, 1e-6);
    EXPECT_NEAR(outer->box.xmax, 19, 1e-6);
    EXPECT_NEAR(outer->box.ymax, 19, 1e-6);
    EXPECT_NEAR(std::fabs(cam_contour_area(outer)), 18 * 18, 1e-6);
    // The 4 x 4 island grown by 1 with sharp corners, then by 1 with round ones.
    EXPECT_NEAR(cam_region_area(region), 18 * 18 - (36 + 24 + GEO_PI), 1e-3);
}

} // namespace renest_runs_test
