// POCKET over regions whose islands have features far under the join gap (scale 1, the polyline
// operation's tolerance), the values random cases' to the bit. The pocket must go on past them,
// cut all the tool reaches and keep the tool off the walls.
#include "tests/geometry/cam/Shapes.h"
#include "tests/geometry/cam/Toolpath.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/strategy/Strategies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pocket_tiny_feature_test {

constexpr double kTolerance = 1e-6;
constexpr double kJoinGap = 1e-4;
// Spacing of the points the clearance is checked at, and of the grid the coverage is.
constexpr double kSampleStep = 0.01;
constexpr double kCoverageStep = 0.05;

struct TinyFeatureCase {
    std::string name;
    std::vector<std::vector<geo_point>> loops;
    double radius, stepover, angle;
};

void PrintTo(const TinyFeatureCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<TinyFeatureCase> kCases = {
    // Two 18 x 30 halves joined by a neck narrower than the tool; in the left half a 6 x 3
    // island, its left side dented 1.5e-7 deep: the tool centre's outline round the dent has a
    // corner there the width of nothing, and the offset of each ring past it has a join arc about
    // that corner which keeps the distance only at its end.
    {"an_island_dented_beside_a_neck",
     {{{0, 30}, {18, 30}, {18, 15.07726533294638}, {22, 15.07726533294638}, {22, 30}, {40, 30}, {40, 0}, {22, 0},
       {22, 14.92273466705362}, {18, 14.92273466705362}, {18, 0}, {0, 0}},
      {{2, 3.2976644180824808}, {8, 3.2976644180824808}, {8, 0.29766441808248068}, {2, 0.29766441808248068},
       {2, 1.7913947716568042}, {1.9999998519350088, 1.791330461008958}, {1.9999997522918491, 1.7913947716568042}}},
     0.30205169171479646, 0.44829016242271025, 0},
    // An island flush with the top wall and two squares meeting at a corner, one with a spike
    // 5e-5 long on its top. A ring round the islands keeps a small region between the flush
    // island and the spiked one; where the offset of the spike's arc crosses the start of the raw
    // offset of the square's top, that crossing goes, and the stretch from it to the next
    // crossing passed for invalid by the marks of the crossing gone: the valid stretch leaving
    // the crossing's partner went with it, the small region was lost and POCKET failed.
    {"a_spiked_island_meeting_another_at_a_corner_beside_one_flush_with_the_wall",
     {{{0, 0}, {40, 0}, {40, 30}, {0, 30}},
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
      {{25, 29}, {29, 29}, {29, 28.021317824418091}, {29, 25}, {25, 25}}},
     0.31933857222738599, 0.30617989762860992, -2.8497940663933656},
};

class PocketTinyFeature : public testing::TestWithParam<TinyFeatureCase> {};

TEST_P(PocketTinyFeature, CutsAllTheToolReachesKeepingItOffTheWalls)
{
    const TinyFeatureCase& c = GetParam();
    ToleranceScope tolerance{kTolerance};
    RegionListPtr material = polygonMaterial(c.loops, kJoinGap);
    ASSERT_EQ(geo_list_count(material.get()), 1);
    auto* region = static_cast<cam_region*>(geo_list_first_data(material.get()));
    RegionListPtr centres(geo_list_new());
    ASSERT_EQ(cam_region_offset(region, -c.radius, centres.get()), CAM_OK);
    PocketParamsPtr params = centreStartPocket(c.radius, c.stepover);
    cam_pocket_params_set_angle(params.get(), c.angle);
    cam_pocket_params_set_direction(params.get(), CAM_POCKET_CCW);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_pocket_run(centres.get(), params.get(), moves.get()), CAM_OK);
    const std::vector<geo_point> cut = cutPoints(moves.get(), kSampleStep);
    EXPECT_GE(smallestClearance(region, cut), c.radius - kJoinGap);
    for (geo_list_node* n = geo_list_first(centres.get()); n; n = geo_node_next(n))
        EXPECT_LE(widestUncutPatch(region, static_cast<cam_region*>(geo_node_data(n)), cut, c.radius, kCoverageStep),
                  c.stepover);
}

INSTANTIATE_TEST_SUITE_P(Table, PocketTinyFeature, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TinyFeatureCase>& info) { return info.param.name; });

} // namespace pocket_tiny_feature_test
