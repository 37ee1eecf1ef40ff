// The offset that keeps a region's walls and moves only its island stretches.
#include "Toolpath.h"

#include "geometry/cam/RenestOffset.h"
#include "geometry/cam/ReturnCodes.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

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

} // namespace
