// POCKET of a 40 x 30 pocket with an island flush with the top wall and two square islands meeting
// at a corner, one of them with a spike 5e-5 long on its top side (scale 1, the polyline
// operation's tolerance). A ring round the islands leaves a small region between the flush island
// and the spiked one; where the offset of the spike's arc crosses the start of the raw offset of
// the square's top, that crossing goes, and the stretch from it to the next crossing passed for
// invalid by the marks of the crossing gone: the valid stretch leaving the crossing's partner went
// with it, the small region was lost and POCKET answered CAM_OFFSET_FAILED.
#include "tests/geometry/cam/Shapes.h"
#include "tests/geometry/cam/Toolpath.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/strategy/Strategies.h"

#include <gtest/gtest.h>

#include <vector>

namespace pocket_spiked_island_test {

constexpr double kTolerance = 1e-6;
constexpr double kJoinGap = 1e-4;
// The random case's values, to the bit.
constexpr double kToolRadius = 0.31933857222738599;
constexpr double kStepover = 0.30617989762860992;
constexpr double kAngle = -2.8497940663933656;
// Spacing of the points the clearance and the coverage are checked at.
constexpr double kSampleStep = 0.01;

const std::vector<std::vector<geo_point>> kLoops = {
    {{0, 0}, {40, 0}, {40, 30}, {0, 30}},
    {{12, 30}, {18, 30}, {18, 26.5}, {12, 26.5}},
    {{21, 21},
     {25, 21},
     {25, 25},
     {23.744834148847648, 25},
     {23.103953885582175, 24.999999652481144},
     {23.103953885581934, 24.999998194578549},
     {23.104007269303391, 24.999998194569699},
     {23.103953885581866, 24.999997787841533},
     {21, 25}},
    {{25, 29}, {29, 29}, {29, 28.021317824418091}, {29, 25}, {25, 25}},
};

TEST(PocketSpikedIsland, CutsTheRegionBetweenTheIslandsKeepingTheToolOffTheWalls)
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
    cam_pocket_params_set_angle(params.get(), kAngle);
    cam_pocket_params_set_center_start(params.get(), 1);
    cam_pocket_params_set_direction(params.get(), CAM_POCKET_CCW);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_pocket_run(centres.get(), params.get(), moves.get()), CAM_OK);
    const std::vector<geo_point> cut = cutPoints(moves.get(), kSampleStep);
    EXPECT_GE(smallestClearance(region, cut), kToolRadius - kJoinGap);
    EXPECT_LE(widestUncutPatch(region, static_cast<cam_region*>(geo_list_first_data(centres.get())), cut, kToolRadius,
                               5 * kSampleStep),
              kStepover);
}

} // namespace pocket_spiked_island_test
