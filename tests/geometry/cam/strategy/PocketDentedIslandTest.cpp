// POCKET over a region whose island has a dent 1.5e-7 deep in one side (scale 1, the polyline
// operation's tolerance): the tool centre's outline round the dent has a corner there the width
// of nothing, and the offset of each ring past it has a join arc about that corner which keeps
// the distance only at its end, where the offset of the island's side goes on. The pocket must
// go on past the dent with the tool kept off the walls.
#include "tests/geometry/cam/Shapes.h"
#include "tests/geometry/cam/Toolpath.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/strategy/Strategies.h"

#include <gtest/gtest.h>

#include <vector>

namespace pocket_dented_island_test {

constexpr double kTolerance = 1e-6;
constexpr double kJoinGap = 1e-4;
constexpr double kToolRadius = 0.30205169171479646;
constexpr double kStepover = 0.44829016242271025;
// Spacing of the points the clearance is checked at.
constexpr double kSampleStep = 0.01;

// Two 18 x 30 halves joined by a neck 4 long and 0.155 high, narrower than the tool; in the left
// half a 6 x 3 island, its left side dented near its middle.
const std::vector<std::vector<geo_point>> kLoops = {
    {{0, 30}, {18, 30}, {18, 15.07726533294638}, {22, 15.07726533294638}, {22, 30}, {40, 30}, {40, 0}, {22, 0},
     {22, 14.92273466705362}, {18, 14.92273466705362}, {18, 0}, {0, 0}},
    {{2, 3.2976644180824808}, {8, 3.2976644180824808}, {8, 0.29766441808248068}, {2, 0.29766441808248068},
     {2, 1.7913947716568042}, {1.9999998519350088, 1.791330461008958}, {1.9999997522918491, 1.7913947716568042}},
};

TEST(PocketDentedIsland, ThePocketGoesOnPastTheDentKeepingTheToolOffTheWalls)
{
    ToleranceScope tolerance{kTolerance};
    EdgeListPtr edges(geo_list_new());
    for (const std::vector<geo_point>& loop : kLoops)
        for (size_t k = 0; k < loop.size(); ++k)
            geo_list_append(edges.get(), geo_edge_new_line(&loop[k], &loop[(k + 1) % loop.size()]));
    RegionListPtr material(geo_list_new());
    ASSERT_EQ(cam_regions_from_edge_list(edges.get(), nullptr, 0, kJoinGap, material.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(material.get()), 1);
    auto* region = static_cast<cam_region*>(geo_list_first_data(material.get()));
    cam_region_mark_boundary(region);
    RegionListPtr centres(geo_list_new());
    ASSERT_EQ(cam_region_offset(region, -kToolRadius, centres.get()), CAM_OK);
    std::unique_ptr<cam_pocket_params, void (*)(cam_pocket_params*)> params(cam_pocket_params_new(),
                                                                            cam_pocket_params_free);
    cam_pocket_params_set_offset(params.get(), kToolRadius);
    cam_pocket_params_set_stepover(params.get(), kStepover);
    cam_pocket_params_set_center_start(params.get(), 1);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_pocket_run(centres.get(), params.get(), moves.get()), CAM_OK);
    EXPECT_GE(smallestClearance(region, cutPoints(moves.get(), kSampleStep)), kToolRadius - kJoinGap);
}

} // namespace pocket_dented_island_test
