// A pocket begun at a start point lying on one of its loops, written as a program and run
// through rs274: the tool goes down at the point, cuts on from there, and what it sweeps at
// depth leaves nothing standing within its reach.
#include "CoverCheck.h"
#include "WallCheck.h"
#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/Moves.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Tolerance.h"
#include "operations/paths/PocketPathBuilder.h"
#include "operations/writer/GCodeFormat.h"
#include "operations/writer/GCodeWriter.h"
#include "tests/core/interp/Rs274Reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pocket_start_point_test {

constexpr double kRadius = 0.6, kStepover = 1, kDepth = -1, kClear = 2;

// The kernel tolerance the strategies work with, for the test's scope.
struct StrategyTolerance {
    double previous = geo_get_tolerance();
    StrategyTolerance() { geo_set_tolerance(1e-6); }
    ~StrategyTolerance() { geo_set_tolerance(previous); }
};

// A square wall and a small island by its left side, counter-clockwise round the material
// kept outside the pocket and clockwise round the island: the tool centre keeps to the square
// from 0 to 10, out of the island grown to [1.5, 3.5] x [4, 6].
const std::vector<WallCheck::Pt> kWall = {{-0.6, -0.6}, {10.6, -0.6}, {10.6, 10.6}, {-0.6, 10.6}};
const std::vector<WallCheck::Pt> kIsland = {{2.1, 4.6}, {2.1, 5.4}, {2.9, 5.4}, {2.9, 4.6}};

WallCheck::Contour wallsOf(const std::vector<WallCheck::Pt>& corners)
{
    WallCheck::Contour walls;
    for (size_t i = 0; i < corners.size(); ++i) {
        WallCheck::Wall wall;
        wall.a = corners[i], wall.b = corners[(i + 1) % corners.size()];
        walls.push_back(wall);
    }
    return walls;
}

cam_contour* contourOf(const std::vector<WallCheck::Pt>& corners)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (size_t i = 0; i < corners.size(); ++i) {
        const geo_point a = {corners[i].x, corners[i].y};
        const geo_point b = {corners[(i + 1) % corners.size()].x, corners[(i + 1) % corners.size()].y};
        cam_contour_push_use(c, cam_edge_use_new(c, geo_edge_new_line(&a, &b), 1), 0);
    }
    return c;
}

// The program of the pocket's moves: down at each plunge from the clearance height, feeds and
// contours at depth, up before each travel.
std::string programOf(const cam_move_list* moves)
{
    std::string text;
    GCodeWriter writer(text);
    writer.SetFeed(100);
    for (geo_list_node* n = geo_list_first(moves->moves); n; n = geo_node_next(n)) {
        const auto* move = static_cast<const cam_move*>(geo_node_data(n));
        if (move->type == CAM_MOVE_PLUNGE || move->type == CAM_MOVE_LINK_PLUNGE) {
            const auto* p = static_cast<const cam_move_point*>(move->payload);
            writer.LinearMove(0, UnknownValue, UnknownValue, kClear);
            writer.LinearMove(0, p->x, p->y, kClear);
            writer.LinearMove(1, UnknownValue, UnknownValue, kDepth);
        } else if (move->type == CAM_MOVE_RETRACT) {
            writer.LinearMove(0, UnknownValue, UnknownValue, kClear);
        } else if (move->type == CAM_MOVE_FEED) {
            const auto* s = static_cast<const cam_move_segment*>(move->payload);
            writer.LinearMove(1, s->bx, s->by, kDepth);
        } else if (move->type == CAM_MOVE_CONTOUR) {
            PocketPathBuilder::WriteContour(writer, static_cast<const cam_contour*>(move->payload), kDepth);
        }
    }
    writer.LinearMove(0, UnknownValue, UnknownValue, kClear);
    return text;
}

struct StartCase {
    const char* name;
    geo_point start;
};

class PocketStartPoint : public testing::TestWithParam<StartCase> {};

// On the wall, on a loop a stepover in by a corner, on the island's edges, and on the innermost
// loop; with rest material handled and without (the cover checked with).
TEST_P(PocketStartPoint, GoesDownAtThePointAndLeavesNothingStanding)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty())
        GTEST_SKIP() << "rs274 is not installed";
    StrategyTolerance tolerance;
    geo_list* contours = geo_list_new();
    geo_list_append(contours, contourOf(kWall));
    geo_list_append(contours, contourOf(kIsland));
    std::unique_ptr<cam_region, void (*)(cam_region*)> material(cam_region_new(contours),
                                                                [](cam_region* r) { cam_region_free(r); });
    std::unique_ptr<geo_list, void (*)(geo_list*)> centres(geo_list_new(), [](geo_list* l) {
        geo_list_delete_with(l, cam_region_free);
    });
    ASSERT_EQ(cam_region_offset(material.get(), -kRadius, centres.get()), CAM_OK);
    for (unsigned char rest : {1, 0}) {
        SCOPED_TRACE(int{rest});
        std::unique_ptr<cam_pocket_params, void (*)(cam_pocket_params*)> params(cam_pocket_params_new(),
                                                                                cam_pocket_params_free);
        cam_pocket_params_set_offset(params.get(), kRadius);
        cam_pocket_params_set_stepover(params.get(), kStepover);
        cam_pocket_params_set_start(params.get(), &GetParam().start);
        cam_pocket_params_set_radius_limit(params.get(), rest);
        std::unique_ptr<cam_move_list, void (*)(cam_move_list*)> moves(cam_moves_new(),
                                                                 [](cam_move_list* m) { cam_moves_free(m); });
        ASSERT_EQ(cam_pocket_run(centres.get(), params.get(), moves.get()), CAM_OK);

        const auto trace = Rs274Reference::Run(rs274, "G21 G17 G90 G40 G49 G80\n" + programOf(moves.get()) + "M2\n");
        ASSERT_EQ(trace.error, "");
        // Down at the start point, then on at depth without a lift.
        std::vector<const Rs274Reference::Move*> feeds;
        for (const auto& m : trace.moves)
            if (m.kind != Rs274Reference::MoveKind::Traverse)
                feeds.push_back(&m);
        ASSERT_GE(feeds.size(), 2u);
        EXPECT_NEAR(feeds[0]->end.x, GetParam().start.x, 1e-4);
        EXPECT_NEAR(feeds[0]->end.y, GetParam().start.y, 1e-4);
        EXPECT_NEAR(feeds[0]->end.z, kDepth, 1e-4);
        EXPECT_NEAR(feeds[1]->start.z, kDepth, 1e-4);
        EXPECT_NEAR(feeds[1]->end.z, kDepth, 1e-4);

        // Without rest material handled, what the loops leave beside the island stays.
        if (!rest)
            continue;
        const CoverCheck::Uncut uncut =
            CoverCheck::UncutArea({wallsOf(kWall), wallsOf(kIsland)}, trace, kRadius, kDepth, false);
        EXPECT_LT(uncut.area, kRadius * kRadius * 1e-4) << uncut.Describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Points, PocketStartPoint,
                         testing::Values(StartCase{"OnTheWall", {5, 0}}, StartCase{"ByACornerOfALoop", {1.5, 1}},
                                         StartCase{"OnTheIslandsEdge", {2.5, 4}},
                                         StartCase{"OnTheIslandsSide", {3.5, 5}},
                                         StartCase{"OnTheInnermostLoop", {5, 4.6}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace pocket_start_point_test
