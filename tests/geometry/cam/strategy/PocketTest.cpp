// POCKET and RASTER over a table of regions: the tool centre keeps its radius from the walls,
// and no patch wider than the stepover is left standing where the tool could reach; the
// pocket's loops run the way round the direction asks.
#include "tests/geometry/cam/ClipperReference.h"
#include "tests/geometry/cam/Toolpath.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/strategy/ContourPasses.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/pocket/PocketTree.h"
#include "geometry/cam/strategy/Raster.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

namespace {

constexpr double kToolRadius = 1.0;
constexpr double kPocketTol = 1e-3;

// A contour from lines and bulged arcs: (x, y, bulge of the span to the next point).
cam_contour* bulgeContour(const std::vector<std::array<double, 3>>& pts)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        const geo_point p = {a[0], a[1]}, q = {b[0], b[1]};
        geo_edge* e = a[2] == 0 ? geo_edge_new_line(&p, &q) : geo_edge_new_arc_bulge(&p, &q, a[2]);
        cam_edge_use* use = cam_edge_use_new(c, e, 1);
        if (!cam_contour_push_use(c, use, 0))
            cam_edge_use_free(use);
    }
    return c;
}

// An outline with a polygon island inside it marked as an island.
cam_region* regionWithMarkedIsland(const std::vector<geo_point>& outline, const std::vector<geo_point>& island)
{
    cam_contour* hole = polygonContour(reversed(island));
    cam_contour_mark_island(hole);
    return regionOf({polygonContour(outline), hole});
}

// tan(22.5 degrees): the bulge of a quarter arc.
constexpr double kQuarter = 0.41421356237309503;

struct RegionCase {
    const char* name;
    std::function<cam_region*()> make;
    double stepover;
    bool empty; // narrower than the tool: nothing to cut
    friend std::ostream& operator<<(std::ostream& os, const RegionCase& c) { return os << c.name; }
};

const RegionCase kRegions[] = {
    {"rectangle_with_fillets",
     [] {
         return regionOf({bulgeContour({{2, 0, 0}, {18, 0, kQuarter}, {20, 2, 0}, {20, 10, kQuarter},
                                        {18, 12, 0}, {2, 12, kQuarter}, {0, 10, 0}, {0, 2, kQuarter}})});
     },
     1.5, false},
    {"l_shape", [] { return regionOf({polygonContour({{0, 0}, {16, 0}, {16, 6}, {6, 6}, {6, 14}, {0, 14}})}); }, 1.2,
     false},
    {"circle", [] { return regionOf({circleContour(0, 0, 8)}); }, 1.8, false},
    {"slot_narrower_than_the_tool", [] { return regionOf({polygonContour(rectangle(0, 0, 20, 1.6))}); }, 1, true},
    {"dumbbell",
     [] {
         return regionOf({polygonContour({{0, 0}, {10, 0}, {10, 4}, {16, 4}, {16, 0}, {26, 0}, {26, 10}, {16, 10},
                                          {16, 7}, {10, 7}, {10, 10}, {0, 10}})});
     },
     1.5, false},
    {"polygon_with_an_island",
     [] {
         return regionOf({polygonContour({{0, 0}, {20, 0}, {24, 8}, {14, 16}, {2, 14}}),
                          polygonContour(reversed(rectangle(8, 5, 13, 9)))});
     },
     1.5, false},
    {"square_with_a_middle_island",
     [] {
         return regionOf({polygonContour(rectangle(0, 0, 20, 20)), polygonContour(reversed(rectangle(9, 9, 11, 11)))});
     },
     1.5, false},
    {"island_on_the_wall",
     [] { return regionOf({polygonContour(rectangle(0, 0, 20, 14)), polygonContour(reversed(rectangle(0, 5, 5, 9)))}); },
     1.5, false},
    // The gap between island and wall is narrower than the tool.
    {"island_near_the_wall",
     [] {
         return regionOf({polygonContour(rectangle(0, 0, 20, 14)), polygonContour(reversed(rectangle(1.5, 5, 5, 9)))});
     },
     1.5, false},
    // A long island marked as one: the loops part round it into two branches.
    {"marked_long_island",
     [] { return regionWithMarkedIsland(rectangle(0, 0, 30, 12), rectangle(5, 5, 25, 7)); },
     1.5, false},
    // An island marked as one, a tool's width from the wall: the loops beside it run partly
    // along its outline, farther than a stepover from the loop outside them.
    {"marked_island_a_tool_from_the_wall",
     [] { return regionWithMarkedIsland(rectangle(0, 0, 20, 14), rectangle(2.5, 5, 8, 9)); },
     1.5, false},
    // A wide island marked as one, nearer the top and bottom walls than the sides: the loops
    // part into strips above and below it, whose innermost loops run along the island.
    {"wide_marked_island",
     [] { return regionWithMarkedIsland(rectangle(0, 0, 22, 22), rectangle(6, 9, 16, 13)); },
     1.5, false},
    // An island of one arc: its top and bottom points are where the raster's cells part.
    {"square_with_a_round_island",
     [] {
         cam_contour* island = circleContour(10, 10, 3);
         cam_contour_reverse(island);
         return regionOf({polygonContour(rectangle(0, 0, 20, 20)), island});
     },
     1.5, false},
    // Three teeth, each a cell of the raster above the notches between them.
    {"saw_teeth",
     [] { return regionOf({polygonContour({{0, 0}, {24, 0}, {24, 16}, {18, 8}, {12, 16}, {6, 8}, {0, 16}})}); }, 1.5,
     false},
    // A U: the raster's base cell leads on into one arm through the cut they share.
    {"u_shape",
     [] { return regionOf({polygonContour({{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 8}, {10, 8}, {10, 20}, {0, 20}})}); },
     1.5, false},
    // An island under a notch from the left wall: the band between them has one cut at its
    // top, so the raster's passes across it take the count that ends them there.
    {"band_under_a_notch",
     [] {
         return regionOf({polygonContour({{0, 0}, {20, 0}, {20, 34}, {0, 34}, {0, 26}, {12, 26}, {12, 22}, {0, 22}}),
                          polygonContour(reversed(rectangle(8, 8, 12, 12)))});
     },
     1.5, false},
    // A spike 2 wide at its foot narrowing to a point 8 out: the tool reaches only its foot.
    {"thin_spike",
     [] { return regionOf({polygonContour({{0, 0}, {20, 0}, {20, 12}, {11, 12}, {10, 20}, {9, 12}, {0, 12}})}); }, 1.5,
     false},
};

class StrategyOverRegion : public ::testing::TestWithParam<RegionCase> {
protected:
    void SetUp() override
    {
        geo_set_tolerance(1e-6);
        material.reset(GetParam().make());
        centres.reset(geo_list_new());
        ASSERT_EQ(cam_region_offset(material.get(), -kToolRadius, centres.get()), CAM_OK);
        params.reset(cam_pocket_params_new());
        cam_pocket_params_set_offset(params.get(), kToolRadius);
        cam_pocket_params_set_stepover(params.get(), GetParam().stepover);
        moves.reset(cam_moves_new());
    }
    void TearDown() override { geo_set_tolerance(1e-12); }

    // The tool centre keeps the radius from every wall, and what it leaves is narrow.
    void expectClean(const std::vector<geo_point>& cut)
    {
        ASSERT_FALSE(cut.empty());
        EXPECT_GE(smallestClearance(material.get(), cut), kToolRadius - kPocketTol);
        const cam_region* reach = static_cast<const cam_region*>(geo_list_first_data(centres.get()));
        EXPECT_LE(widestUncutPatch(material.get(), reach, cut, kToolRadius, 0.1), GetParam().stepover);
    }

    struct ParamsFree {
        void operator()(cam_pocket_params* p) const { cam_pocket_params_free(p); }
    };
    RegionPtr material;
    RegionListPtr centres;
    std::unique_ptr<cam_pocket_params, ParamsFree> params;
    MovesPtr moves;
};

TEST_P(StrategyOverRegion, PocketKeepsTheToolInsideAndClearsTheRegion)
{
    const int result = cam_pocket_run(centres.get(), params.get(), moves.get());
    if (GetParam().empty) {
        EXPECT_EQ(result, CAM_NO_REGIONS);
        EXPECT_EQ(geo_list_count(moves->moves), 0);
        return;
    }
    ASSERT_EQ(result, CAM_OK);
    EXPECT_TRUE(allFinite(moves.get()));
    expectClean(cutPoints(moves.get(), 0.05));
    EXPECT_EQ(moveLetters(moves.get()).substr(0, 1), "P");
    EXPECT_EQ(moveLetters(moves.get()).substr(moveLetters(moves.get()).size() - 2), "RT");
}

TEST_P(StrategyOverRegion, PocketFromTheCentreClearsTheSame)
{
    if (GetParam().empty)
        GTEST_SKIP() << "nothing to cut";
    cam_pocket_params_set_center_start(params.get(), 1);
    ASSERT_EQ(cam_pocket_run(centres.get(), params.get(), moves.get()), CAM_OK);
    expectClean(cutPoints(moves.get(), 0.05));
}

TEST_P(StrategyOverRegion, RasterKeepsTheToolInsideAndClearsTheRegion)
{
    for (double angle : {0.0, 0.5}) {
        SCOPED_TRACE(angle);
        cam_pocket_params_set_angle(params.get(), angle);
        moves.reset(cam_moves_new());
        const int result = cam_raster_run(centres.get(), params.get(), moves.get());
        if (GetParam().empty) {
            EXPECT_EQ(result, CAM_NO_REGIONS);
            continue;
        }
        ASSERT_EQ(result, CAM_OK);
        EXPECT_TRUE(allFinite(moves.get()));
        expectClean(cutPoints(moves.get(), 0.05));
    }
}

TEST_P(StrategyOverRegion, PocketWithoutRestMaterialHandlingStillKeepsInside)
{
    if (GetParam().empty)
        GTEST_SKIP() << "nothing to cut";
    cam_pocket_params_set_radius_limit(params.get(), 0);
    ASSERT_EQ(cam_pocket_run(centres.get(), params.get(), moves.get()), CAM_OK);
    EXPECT_GE(smallestClearance(material.get(), cutPoints(moves.get(), 0.05)), kToolRadius - kPocketTol);
}

// With a direction asked every loop runs that way round the material outside it and the other
// way round an island, from the centre out and from the wall in alike; a stretch of an island
// outline cut on its own keeps the island on the same hand as the island loops do.
TEST_P(StrategyOverRegion, PocketLoopsRunTheAskedWayRoundTheMaterial)
{
    if (GetParam().empty)
        GTEST_SKIP() << "nothing to cut";
    const cam_region* reach = static_cast<const cam_region*>(geo_list_first_data(centres.get()));
    // An island on or near the wall is part of the wall the tool centre keeps away from.
    const bool islands = geo_list_count(reach->contours) > 1;
    for (int direction : {CAM_POCKET_CCW, CAM_POCKET_CW})
        for (unsigned char centreStart : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "direction " << direction << ", centre start " << int{centreStart});
            cam_pocket_params_set_direction(params.get(), direction);
            cam_pocket_params_set_center_start(params.get(), centreStart);
            moves.reset(cam_moves_new());
            ASSERT_EQ(cam_pocket_run(centres.get(), params.get(), moves.get()), CAM_OK);
            int loops = 0, islandCuts = 0;
            for (const cam_move* m : movesOf(moves.get())) {
                const auto* c = static_cast<const cam_contour*>(m->payload);
                geo_point a, b;
                if (m->type != CAM_MOVE_CONTOUR || !cam_contour_start_point(c, &a) || !cam_contour_end_point(c, &b))
                    continue;
                if (!geo_point_equal(&a, &b)) {
                    // An island's stretch lies on the island's edge; a piece between corner
                    // excursions does not.
                    const int hand = materialBeside(c, reach);
                    if (hand != 0) {
                        EXPECT_EQ(hand, direction) << "island stretch";
                        ++islandCuts;
                    }
                    continue;
                }
                const bool island = materialInside(c, reach);
                EXPECT_EQ(sampledArea(c) > 0 ? 1 : -1, island ? -direction : direction) << "loop " << loops;
                ++loops;
                islandCuts += island;
            }
            EXPECT_GT(loops, 1);
            EXPECT_EQ(islandCuts > 0, islands);
            expectClean(cutPoints(moves.get(), 0.05));
        }
}

// CONTOUR PASSES with a tool a quarter the size: its centre keeps its radius from every wall,
// and in every area the large tool cannot reach it leaves no patch wider than its stepover.
TEST_P(StrategyOverRegion, ContourPassesClearWhatTheToolCannotReachWithASmallerOne)
{
    constexpr double kSmall = kToolRadius / 4, kSmallStep = 0.3;
    RegionListPtr regions(geo_list_new());
    geo_list_append(regions.get(), cam_region_copy(material.get()));
    params->pass_offset = kSmall;
    params->pass_stepover = kSmallStep;
    params->emit_passes = 1;
    RegionListPtr rest(geo_list_new());
    const int result = cam_contour_passes_run(regions.get(), params.get(), rest.get(), moves.get());
    if (!geo_list_count(rest.get()))
        GTEST_SKIP() << "a disc of the radius reaches everywhere";
    ASSERT_EQ(result, CAM_OK);
    const std::vector<geo_point> cut = cutPoints(moves.get(), 0.02);
    ASSERT_FALSE(cut.empty());
    EXPECT_GE(smallestClearance(material.get(), cut), kSmall - kPocketTol);
    RegionListPtr smallReach(geo_list_new());
    ASSERT_EQ(cam_region_offset(material.get(), -kSmall, smallReach.get()), CAM_OK);
    for (geo_list_node* n = geo_list_first(rest.get()); n; n = geo_node_next(n))
        for (geo_list_node* r = geo_list_first(smallReach.get()); r; r = geo_node_next(r))
            EXPECT_LE(widestUncutPatch(static_cast<const cam_region*>(geo_node_data(n)),
                                       static_cast<const cam_region*>(geo_node_data(r)), cut, kSmall, 0.05),
                      kSmallStep);
}

// PROFILE of the region's contours (the outer one inside, the islands outside, with arc leads):
// the tool centre keeps its radius from every wall and island, leads included.
TEST_P(StrategyOverRegion, RegionProfileKeepsTheRadiusFromEveryWallAndIsland)
{
    using ProfileBlock = std::unique_ptr<cam_profile_params, decltype(&cam_profile_params_free)>;
    ProfileBlock profile(cam_profile_params_new(), &cam_profile_params_free);
    cam_profile_params_set_offset(profile.get(), kToolRadius);
    cam_profile_params_set_lead_type(profile.get(), CAM_LEAD_ARC);
    cam_profile_params_set_lead_radius(profile.get(), kToolRadius / 4);
    const int result = cam_profile_regions(material.get(), profile.get(), moves.get());
    if (GetParam().empty) {
        // Nothing to cut is said, not passed off as a profile cut.
        EXPECT_EQ(result, CAM_NO_REGIONS);
        EXPECT_EQ(cutPoints(moves.get(), 0.05).size(), 0u);
        return;
    }
    ASSERT_EQ(result, CAM_OK);
    EXPECT_GE(smallestClearance(material.get(), cutPoints(moves.get(), 0.02)), kToolRadius - kPocketTol);
}

// The nodes of the tree, parents before their children.
std::vector<const cam_pocket_node*> nodesOf(const cam_pocket_node* root)
{
    std::vector<const cam_pocket_node*> nodes = {root};
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes.insert(nodes.end(), nodes[i]->children.begin(), nodes[i]->children.end());
    return nodes;
}

geo_point seamPoint(const cam_contour* c)
{
    geo_point p = {0, 0};
    cam_contour_start_point(c, &p);
    return p;
}

// Within a node the tool steps from each loop's seam to the next one's without lifting, so the
// seams lie at most a stepover apart. A node is entered on the loop cut before it (its
// parent's last), a stepover at most from its first loop's seam, or at that seam itself.
TEST_P(StrategyOverRegion, PocketSeamsFollowOnWithinAStepoverInsideEachNode)
{
    if (GetParam().empty)
        GTEST_SKIP() << "nothing to cut";
    const double s = GetParam().stepover;
    for (bool centre : {false, true}) {
        SCOPED_TRACE(centre);
        int result = 0;
        cam_pocket_node* tree = cam_pocket_tree_build(static_cast<const cam_region*>(geo_list_first_data(centres.get())),
                                                      s, kToolRadius, nullptr, centre, true, &result);
        ASSERT_NE(tree, nullptr);
        for (const cam_pocket_node* node : nodesOf(tree)) {
            ASSERT_FALSE(node->loops.empty());
            if (node->parent) {
                const geo_point first = seamPoint(node->loops.front().contour);
                geo_point foot;
                ASSERT_TRUE(cam_contour_nearest_point(node->parent->loops.back().contour, &node->entry_point,
                                                      nullptr, &foot));
                const bool onLoopBefore = geo_point_dist(&foot, &node->entry_point) < 1e-6;
                EXPECT_TRUE(geo_point_equal(&node->entry_point, &first) ||
                            (onLoopBefore && geo_point_dist(&node->entry_point, &first) <= s + 1e-6))
                    << node->entry_point.x << " " << node->entry_point.y;
            }
            for (size_t i = 0; i + 1 < node->loops.size(); ++i) {
                const geo_point a = seamPoint(node->loops[i].contour), b = seamPoint(node->loops[i + 1].contour);
                EXPECT_LE(geo_point_dist(&a, &b), s + 1e-6) << "loop " << i;
            }
        }
        cam_pocket_node_free(tree);
    }
}

// The rest areas of the material for the radius do not overlap; the pockets the smaller tool
// cuts them with each keep their tool centre within one area (a neighbour's own pocket cuts
// it), and together they sweep all of the areas that the smaller tool can reach at all.
void expectPassPocketsKeepToTheirOwnAreas(const cam_region* material, double radius, double small)
{
    constexpr double kAreaTol = 2e-3;
    geo_list* regions = geo_list_new();
    geo_list_append(regions, cam_region_copy(material));
    RegionListPtr owned(regions);
    RegionListPtr rest(geo_list_new());
    cam_pocket_params* params = cam_pocket_params_new();
    cam_pocket_params_set_offset(params, radius);
    const int result = cam_contour_passes_run(regions, params, rest.get(), nullptr);
    cam_pocket_params_free(params);
    ASSERT_EQ(result, CAM_OK);
    std::vector<ClipperLib::Paths> areas;
    ClipperLib::Paths allAreas;
    for (geo_list_node* n = geo_list_first(rest.get()); n; n = geo_node_next(n)) {
        areas.push_back(regionPaths(static_cast<const cam_region*>(geo_node_data(n))));
        allAreas = clipperClip(allAreas, areas.back(), ClipperLib::ctUnion);
    }
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j)
            EXPECT_LT(clipperArea(clipperClip(areas[i], areas[j], ClipperLib::ctIntersection)), kAreaTol)
                << "areas " << i << " and " << j;

    RegionListPtr pockets(geo_list_new());
    ASSERT_EQ(cam_passes_regions(rest.get(), small, pockets.get()), CAM_OK);
    ClipperLib::Paths swept;
    int index = 0;
    for (geo_list_node* n = geo_list_first(pockets.get()); n; n = geo_node_next(n), ++index) {
        const ClipperLib::Paths pocket = regionPaths(static_cast<const cam_region*>(geo_node_data(n)));
        int areasEntered = 0;
        for (const ClipperLib::Paths& area : areas)
            areasEntered += clipperArea(clipperClip(pocket, area, ClipperLib::ctIntersection)) > kAreaTol;
        EXPECT_LE(areasEntered, 1) << "pocket " << index;
        swept = clipperClip(swept, clipperGrow(pocket, small), ClipperLib::ctUnion);
    }
    // What the smaller tool can reach of the areas: the material's opening for its radius.
    ClipperLib::Paths outline;
    for (geo_list_node* n = geo_list_first(material->contours); n; n = geo_node_next(n))
        outline.push_back(toClipper(contourSamples(static_cast<const cam_contour*>(geo_node_data(n)), 0.01)));
    const ClipperLib::Paths smallReach =
        clipperGrow(clipperGrow(clipperClip(outline, {}, ClipperLib::ctUnion), -small), small);
    const ClipperLib::Paths wanted = clipperClip(allAreas, smallReach, ClipperLib::ctIntersection);
    EXPECT_LT(clipperArea(clipperClip(wanted, swept, ClipperLib::ctDifference)), kAreaTol);
}

TEST_P(StrategyOverRegion, ContourPassPocketsKeepToTheirOwnRestAreasAndSweepThemAll)
{
    expectPassPocketsKeepToTheirOwnAreas(material.get(), kToolRadius, kToolRadius / 4);
}

// The regions the smaller tool's centre sweeps in the rest areas lie within the small radius of
// their own area, that far from every wall, and out of the other areas (their own pockets cut
// them); that they sweep the areas is shown above.
TEST_P(StrategyOverRegion, PassRegionsStayNearTheirAreaAndThePassOffsetFromTheWalls)
{
    constexpr double kAreaTol = 5e-3;
    RegionListPtr rest(cam_region_rest_areas(material.get(), kToolRadius, nullptr));
    ASSERT_NE(rest, nullptr);
    if (!geo_list_count(rest.get()))
        GTEST_SKIP() << "a disc of the radius reaches everywhere";
    std::vector<ClipperLib::Paths> areas;
    for (geo_list_node* n = geo_list_first(rest.get()); n; n = geo_node_next(n))
        areas.push_back(regionPaths(static_cast<const cam_region*>(geo_node_data(n))));
    // From a tool much smaller than the large one to one nearly as large.
    for (double small : {0.1 * kToolRadius, 0.25 * kToolRadius, 0.6 * kToolRadius, 0.9 * kToolRadius}) {
        SCOPED_TRACE(small);
        RegionListPtr pockets(geo_list_new());
        ASSERT_EQ(cam_passes_regions(rest.get(), small, pockets.get()), CAM_OK);
        const ClipperLib::Paths clear =
            clipperGrow(clipperClip(regionPaths(material.get()), {}, ClipperLib::ctUnion), -small);
        ClipperLib::Paths wanted, got;
        for (size_t i = 0; i < areas.size(); ++i) {
            ClipperLib::Paths mine = clipperClip(clipperGrow(areas[i], small), clear, ClipperLib::ctIntersection);
            for (size_t j = 0; j < areas.size(); ++j)
                if (j != i)
                    mine = clipperClip(mine, areas[j], ClipperLib::ctDifference);
            wanted = clipperClip(wanted, mine, ClipperLib::ctUnion);
        }
        for (geo_list_node* n = geo_list_first(pockets.get()); n; n = geo_node_next(n))
            got = clipperClip(got, regionPaths(static_cast<const cam_region*>(geo_node_data(n))), ClipperLib::ctUnion);
        if (clipperArea(wanted) > kAreaTol) {
            EXPECT_GT(clipperArea(got), 0);
        }
        EXPECT_LT(clipperArea(clipperClip(got, wanted, ClipperLib::ctDifference)), kAreaTol);
    }
}

// The link plunges that land off every contour cut before them, in material still standing.
std::vector<std::string> plungesIntoMaterial(const cam_move_list* moves)
{
    std::vector<const cam_contour*> cut;
    std::vector<std::string> faults;
    for (const cam_move* m : movesOf(moves)) {
        if (m->type == CAM_MOVE_CONTOUR)
            cut.push_back(static_cast<const cam_contour*>(m->payload));
        if (m->type != CAM_MOVE_LINK_PLUNGE)
            continue;
        const auto* at = static_cast<const cam_move_point*>(m->payload);
        const geo_point q = {at->x, at->y};
        const bool onCut = std::any_of(cut.begin(), cut.end(), [&](const cam_contour* c) {
            geo_point foot;
            return cam_contour_nearest_point(c, &q, nullptr, &foot) && geo_point_dist(&foot, &q) < 1e-6;
        });
        if (!onCut)
            faults.push_back(std::to_string(q.x) + " " + std::to_string(q.y));
    }
    return faults;
}

// POCKET's moves over the centres of the table's region for the tool radius, from the wall in
// or from the centre out; none when the run fails.
MovesPtr pocketMovesOf(const char* name, bool centre)
{
    const RegionCase* c = std::find_if(std::begin(kRegions), std::end(kRegions),
                                       [&](const RegionCase& r) { return std::string(r.name) == name; });
    MovesPtr moves(cam_moves_new());
    RegionPtr material(c->make());
    RegionListPtr centres(geo_list_new());
    cam_pocket_params* params = cam_pocket_params_new();
    cam_pocket_params_set_offset(params, kToolRadius);
    cam_pocket_params_set_stepover(params, c->stepover);
    cam_pocket_params_set_center_start(params, centre);
    if (cam_region_offset(material.get(), -kToolRadius, centres.get()) != CAM_OK ||
        cam_pocket_run(centres.get(), params, moves.get()) != CAM_OK)
        moves.reset(cam_moves_new());
    cam_pocket_params_free(params);
    return moves;
}

// Wherever a branch's first loop comes within a stepover of the loop cut before it, the branch
// is entered on that loop: the tool goes down where the material is gone and feeds over to the
// seam. In these shapes every branch does, cut from the wall in or from the centre out.
TEST(PocketEntryTest, BranchesAreEnteredOnALoopAlreadyCut)
{
    geo_set_tolerance(1e-6);
    for (const char* name : {"dumbbell", "polygon_with_an_island", "square_with_a_middle_island",
                             "square_with_a_round_island", "u_shape", "band_under_a_notch"})
        for (bool centre : {false, true}) {
            SCOPED_TRACE(std::string(name) + (centre ? " from the centre" : " from the wall"));
            MovesPtr moves = pocketMovesOf(name, centre);
            EXPECT_GT(movesOf(moves.get()).size(), 2u);
            EXPECT_EQ(plungesIntoMaterial(moves.get()), std::vector<std::string>{});
        }
    geo_set_tolerance(1e-12);
}

// A square round a middle island: the last loops are four corner slivers and the island's
// outline, each a branch. The island's loop starts within a stepover of where the sliver cut
// before it ends, so it follows on by a feed, without a lift to its entry point and back.
TEST(PocketEntryTest, ABranchTheToolStandsWithinAStepoverOfFollowsOnWithoutALift)
{
    geo_set_tolerance(1e-6);
    for (bool centre : {false, true}) {
        SCOPED_TRACE(centre);
        EXPECT_EQ(moveLetters(pocketMovesOf("square_with_a_middle_island", centre).get()),
                  "PCFCFCFCFCFCRTLFCRTLFCRTLFCFCRT");
    }
    geo_set_tolerance(1e-12);
}

INSTANTIATE_TEST_SUITE_P(Regions, StrategyOverRegion, ::testing::ValuesIn(kRegions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A strip a little wider than the large tool: at its ends the corner areas above and below
// almost meet, well within the smaller tool's reach of each other.
TEST(ContourPassesTest, PocketsOfCornerAreasThatAlmostMeetKeepToTheirOwn)
{
    geo_set_tolerance(1e-6);
    RegionPtr strip(regionOf({polygonContour(rectangle(0, 0, 10, 2.1))}));
    expectPassPocketsKeepToTheirOwnAreas(strip.get(), 1, 0.2);
    geo_set_tolerance(1e-12);
}

// A square of side 10 and a radius of 1 leave four corner areas, each a unit square less a
// quarter disc. The smaller tool's centre runs 0.25 inside their walls and 0.25 out into the
// opening: a square of side 0.75 less a quarter disc of radius 0.75, its lines still walls and
// its arc still the opening's outline. The two horns where the arc runs into the walls are cut
// off by a wall's line where the arc stands the joint gap (100 point tolerances) off the wall.
TEST(ContourPassesTest, CornerAreasOfASquareBecomeSmallerCornersWallByWallAndArcByArc)
{
    geo_set_tolerance(1e-6);
    constexpr double kPass = 0.25, kAreaTol = 1e-3, kPi = 3.14159265358979323846;
    const double gap = 100 * geo_point_tolerance();
    const double hornCut = std::sqrt(2 * 0.75 * gap - gap * gap); // along the wall from the tip
    RegionPtr square(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    RegionListPtr rest(cam_region_rest_areas(square.get(), 1, nullptr));
    ASSERT_NE(rest, nullptr);
    ASSERT_EQ(geo_list_count(rest.get()), 4);
    for (geo_list_node* n = geo_list_first(rest.get()); n; n = geo_node_next(n))
        EXPECT_NEAR(clipperArea(regionPaths(static_cast<const cam_region*>(geo_node_data(n)))), 1 - kPi / 4, kAreaTol);
    RegionListPtr centres(geo_list_new());
    ASSERT_EQ(cam_passes_regions(rest.get(), kPass, centres.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(centres.get()), 4);
    int index = 0;
    for (geo_list_node* n = geo_list_first(centres.get()); n; n = geo_node_next(n), ++index) {
        SCOPED_TRACE(index);
        const auto* region = static_cast<const cam_region*>(geo_node_data(n));
        ASSERT_EQ(geo_list_count(region->contours), 1);
        EXPECT_NEAR(clipperArea(regionPaths(region)), 0.75 * 0.75 * (1 - kPi / 4), kAreaTol);
        const geo_bbox& box = cam_region_outer(region)->box;
        EXPECT_NEAR(box.xmax - box.xmin, 0.75 - hornCut, hornCut / 4);
        EXPECT_NEAR(box.ymax - box.ymin, 0.75 - hornCut, hornCut / 4);
        EXPECT_NEAR(std::min(box.xmin, 10 - box.xmax), kPass, 1e-6);
        EXPECT_NEAR(std::min(box.ymin, 10 - box.ymax), kPass, 1e-6);
        int lines = 0, arcs = 0;
        for (geo_list_node* u = geo_list_first(cam_region_outer(region)->uses); u; u = geo_node_next(u)) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(u));
            if (use->edge->type == GEO_EDGE_LINE) {
                ++lines;
                EXPECT_EQ(use->flags & (CAM_USE_BOUNDARY | CAM_USE_ISLAND), CAM_USE_BOUNDARY);
                continue;
            }
            ++arcs;
            EXPECT_EQ(use->flags & (CAM_USE_BOUNDARY | CAM_USE_ISLAND), CAM_USE_ISLAND);
            geo_point centre, start;
            ASSERT_TRUE(geo_edge_arc_center(use->edge, &centre));
            cam_edge_use_start_point(use, &start);
            EXPECT_NEAR(geo_point_dist(&centre, &start), 1 - kPass, 1e-6);
        }
        EXPECT_EQ(lines, 4);
        EXPECT_EQ(arcs, 1);
    }
    // Cut leftmost first.
    EXPECT_NEAR(cam_region_outer(static_cast<const cam_region*>(geo_list_first_data(centres.get())))->box.xmin, kPass, 1e-6);
    geo_set_tolerance(1e-12);
}

// An island that touches the wall makes a corner with it on either side: two rest areas, not
// one joined along the wall by a slit of no width that the smaller tool's centre would follow
// out of the material.
TEST(ContourPassesTest, IslandTouchingTheWallLeavesACornerAreaOnEitherSide)
{
    geo_set_tolerance(1e-6);
    constexpr double kPi = 3.14159265358979323846;
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 20, 14)), polygonContour(reversed(rectangle(0, 5, 5, 9)))}));
    RegionListPtr rest(cam_region_rest_areas(region.get(), 1, nullptr));
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(geo_list_count(rest.get()), 6);
    for (geo_list_node* n = geo_list_first(rest.get()); n; n = geo_node_next(n))
        EXPECT_NEAR(clipperArea(regionPaths(static_cast<const cam_region*>(geo_node_data(n)))), 1 - kPi / 4, 1e-3);
    geo_set_tolerance(1e-12);
}

int contourMoves(const cam_move_list* moves)
{
    int n = 0;
    for (const cam_move* m : movesOf(moves))
        n += m->type == CAM_MOVE_CONTOUR;
    return n;
}

TEST(PocketTest, DumbbellBranchAwayFromTheCentreIsEnteredByALinkToItsEntryPoint)
{
    geo_set_tolerance(1e-6);
    // Two 10 x 10 bells joined by a neck 3 wide: the loops split into two branches. Cut from the
    // centre of the first branch, the other is entered by a retract, a rapid and a link plunge
    // at its entry point on the loop cut before it, a feed of at most a stepover over to its
    // outermost loop's seam, and cut from that loop in.
    RegionPtr region(regionOf({polygonContour({{0, 0}, {10, 0}, {10, 4}, {16, 4}, {16, 0}, {26, 0}, {26, 10}, {16, 10},
                                               {16, 7}, {10, 7}, {10, 10}, {0, 10}})}));
    int result = 0;
    cam_pocket_node* tree = cam_pocket_tree_build(region.get(), 1, 0.5, nullptr, true, false, &result);
    ASSERT_NE(tree, nullptr);
    const cam_pocket_node* branching = tree;
    while (branching->children.size() == 1)
        branching = branching->children.front();
    ASSERT_EQ(branching->children.size(), 2u);
    const cam_pocket_node* other = branching->children.back();
    const geo_point entry = other->entry_point;
    const geo_point firstSeam = seamPoint(other->loops.front().contour);
    EXPECT_LE(geo_point_dist(&entry, &firstSeam), 1 + 1e-9);
    EXPECT_GT(geo_point_dist(&entry, &firstSeam), 0.5); // on the branching loop, not the seam
    ASSERT_NE(tree->start_contour, nullptr);
    const geo_point start = seamPoint(tree->start_contour);
    MovesPtr moves(cam_moves_new());
    cam_moves_add_plunge(moves.get(), 0, &start);
    ASSERT_EQ(cam_pocket_emit(tree, 1, 1, region.get(), moves.get()), CAM_OK);
    const std::vector<const cam_move*> list = movesOf(moves.get());
    const std::string letters = moveLetters(moves.get());
    bool entered = false;
    for (size_t i = 2; i < list.size() && !entered; ++i) {
        const auto* at = static_cast<const cam_move_point*>(list[i]->payload);
        const geo_point plunge = {at->x, at->y};
        entered = letters.compare(i - 2, 3, "RTL") == 0 && geo_point_dist(&entry, &plunge) < 1e-9;
        // The branch's outermost loop is cut right after the feed from its entry to its seam.
        if (entered) {
            ASSERT_LT(i + 2, list.size());
            ASSERT_EQ(list[i + 1]->type, CAM_MOVE_FEED);
            const auto* feed = static_cast<const cam_move_segment*>(list[i + 1]->payload);
            EXPECT_NEAR(feed->bx, firstSeam.x, 1e-9);
            EXPECT_NEAR(feed->by, firstSeam.y, 1e-9);
            ASSERT_EQ(list[i + 2]->type, CAM_MOVE_CONTOUR);
            EXPECT_NEAR(cam_contour_length(static_cast<const cam_contour*>(list[i + 2]->payload)),
                        cam_contour_length(other->loops.front().contour), 1e-9);
        }
    }
    EXPECT_TRUE(entered) << letters;
    cam_pocket_node_free(tree);
    geo_set_tolerance(1e-12);
}

// The seams are chosen from the loop around an island outwards: that loop starts at the middle
// of an island edge, not at a corner, and the loops outside it each start within a stepover.
TEST(PocketTest, SeamsBeginAtTheMiddleOfAnIslandEdge)
{
    geo_set_tolerance(1e-6);
    constexpr double kStep = 1.5;
    RegionPtr region(regionWithMarkedIsland(rectangle(0, 0, 20, 20), rectangle(9, 9, 11, 11)));
    for (bool centre : {false, true}) {
        SCOPED_TRACE(centre);
        int result = 0;
        cam_pocket_node* tree = cam_pocket_tree_build(region.get(), kStep, kToolRadius, nullptr, centre, false, &result);
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(tree->children.empty());
        const cam_contour* innermost = tree->loops.back().contour;
        const geo_point seam = seamPoint(innermost);
        const geo_point middles[] = {{10, 9}, {11, 10}, {10, 11}, {9, 10}};
        EXPECT_TRUE(std::any_of(std::begin(middles), std::end(middles),
                                [&](const geo_point& m) { return geo_point_dist(&m, &seam) < 1e-6; }))
            << seam.x << " " << seam.y;
        for (size_t i = 0; i + 1 < tree->loops.size(); ++i) {
            const geo_point a = seamPoint(tree->loops[i].contour), b = seamPoint(tree->loops[i + 1].contour);
            EXPECT_LE(geo_point_dist(&a, &b), kStep + 1e-6) << "loop " << i;
        }
        if (centre) {
            EXPECT_EQ(tree->start_contour, innermost);
        }
        cam_pocket_node_free(tree);
    }
    geo_set_tolerance(1e-12);
}

// Whether a loop of the tree runs round the contour's outline: the same box and area.
bool treeHasLoopRound(const cam_pocket_node* node, const cam_contour* outline)
{
    for (const auto& loop : node->loops) {
        const geo_bbox& a = loop.contour->box;
        const geo_bbox& b = outline->box;
        if (std::fabs(std::fabs(cam_contour_area(loop.contour)) - std::fabs(cam_contour_area(outline))) < 1e-6 &&
            std::fabs(a.xmin - b.xmin) + std::fabs(a.ymin - b.ymin) + std::fabs(a.xmax - b.xmax) +
                    std::fabs(a.ymax - b.ymax) <
                1e-6)
            return true;
    }
    return std::any_of(node->children.begin(), node->children.end(),
                       [&](const cam_pocket_node* c) { return treeHasLoopRound(c, outline); });
}

// A ring a tool radius wide round an island with rounded corners: a stepover in leaves
// nothing, a tool radius in leaves only the slivers at the island's corners, and the island's
// outline still needs its loop, or its sides stay uncut.
TEST(PocketTest, IslandKeepsItsLoopWhenTheLastLoopsAreCornerSlivers)
{
    geo_set_tolerance(1e-6);
    constexpr double kStep = 1.5;
    cam_contour* island = bulgeContour({{9, 8, 0}, {11, 8, kQuarter}, {12, 9, 0}, {12, 11, kQuarter}, {11, 12, 0},
                                        {9, 12, kQuarter}, {8, 11, 0}, {8, 9, kQuarter}});
    cam_contour_reverse(island);
    cam_contour_mark_island(island);
    RegionPtr region(regionOf({polygonContour(rectangle(7, 7, 13, 13)), island}));
    for (bool rest : {false, true}) {
        SCOPED_TRACE(rest);
        int result = 0;
        cam_pocket_node* tree = cam_pocket_tree_build(region.get(), kStep, kToolRadius, nullptr, false, rest, &result);
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(treeHasLoopRound(tree, island));
        cam_pocket_node_free(tree);
    }
    geo_set_tolerance(1e-12);
}

// A square 22 wide round a wide island, for a tool of radius 1 with a stepover of 1.5: three
// loops go round the island, then the loops part into a strip below it and one above, each
// cut by a loop a stepover in and a last, narrower one. The outer loop of a strip runs along
// the island's edge, there farther than a stepover from the last loop round the island.
class PocketRoundAWideIsland : public ::testing::Test {
protected:
    static constexpr double kStep = 1.5;

    void SetUp() override
    {
        geo_set_tolerance(1e-6);
        material.reset(regionWithMarkedIsland(rectangle(0, 0, 22, 22), rectangle(6, 9, 16, 13)));
        centres.reset(geo_list_new());
        ASSERT_EQ(cam_region_offset(material.get(), -kToolRadius, centres.get()), CAM_OK);
        params = cam_pocket_params_new();
        cam_pocket_params_set_offset(params, kToolRadius);
        cam_pocket_params_set_stepover(params, kStep);
    }
    void TearDown() override
    {
        cam_pocket_params_free(params);
        geo_set_tolerance(1e-12);
    }

    std::string cut()
    {
        moves.reset(cam_moves_new());
        EXPECT_EQ(cam_pocket_run(centres.get(), params, moves.get()), CAM_OK);
        const std::vector<geo_point> points = cutPoints(moves.get(), 0.05);
        EXPECT_GE(smallestClearance(material.get(), points), kToolRadius - kPocketTol);
        const auto* reach = static_cast<const cam_region*>(geo_list_first_data(centres.get()));
        EXPECT_LE(widestUncutPatch(material.get(), reach, points, kToolRadius, 0.1), kStep);
        return moveLetters(moves.get());
    }

    RegionPtr material;
    RegionListPtr centres;
    cam_pocket_params* params = nullptr;
    MovesPtr moves;
};

// Cut from the centre, the strip's outer loop begins where the last loop round the island
// comes within reach, not nearest the innermost loop's seam on the island's edge: the tool
// stays down from the innermost loop out through the strip's other loop and the three round
// the island.
TEST_F(PocketRoundAWideIsland, FromTheCentreTheToolStaysDownOutToTheWall)
{
    cam_pocket_params_set_center_start(params, 1);
    EXPECT_EQ(cut().substr(0, 11), "PCFCFCFCFCR");
}

// Begun at a start point in the strip below the island (without rest material, whose loops
// would take the point first), likewise.
TEST_F(PocketRoundAWideIsland, FromAStartPointInAStripTheToolStaysDownOutToTheWall)
{
    const geo_point start = {11, 6.8};
    cam_pocket_params_set_start(params, &start);
    cam_pocket_params_set_radius_limit(params, 0);
    EXPECT_EQ(cut().substr(0, 12), "PFCFCFCFCFCR");
}

// Cut from the wall in, the strip's loops start along the points nearest the seam of the loop
// cut before each, which stay within reach: the first strip is entered on the last loop round
// the island where that loop ends, so the tool stays down from the wall through both of the
// strip's loops.
TEST_F(PocketRoundAWideIsland, FromTheWallInAStripsLoopsFollowOnWithoutLifting)
{
    EXPECT_EQ(cut().substr(0, 11), "PCFCFCFCFCR");
}

TEST(PocketTest, CornersTheNextLoopCannotReachGetExcursionsOnlyWithRestHandling)
{
    geo_set_tolerance(1e-6);
    // A stepover of 1.8 tool radii leaves a cusp in every square corner of the loops.
    RegionPtr material(regionOf({polygonContour(rectangle(0, 0, 12, 12))}));
    RegionListPtr centres(geo_list_new());
    ASSERT_EQ(cam_region_offset(material.get(), -kToolRadius, centres.get()), CAM_OK);
    const auto* reach = static_cast<const cam_region*>(geo_list_first_data(centres.get()));
    int pieces[2] = {0, 0};
    for (unsigned char rest : {0, 1}) {
        cam_pocket_params* params = cam_pocket_params_new();
        cam_pocket_params_set_offset(params, kToolRadius);
        cam_pocket_params_set_stepover(params, 1.8);
        cam_pocket_params_set_radius_limit(params, rest);
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(cam_pocket_run(centres.get(), params, moves.get()), CAM_OK);
        const std::vector<geo_point> cut = cutPoints(moves.get(), 0.05);
        EXPECT_GE(smallestClearance(material.get(), cut), kToolRadius - kPocketTol);
        pieces[rest] = contourMoves(moves.get());
        if (rest) {
            EXPECT_LE(widestUncutPatch(material.get(), reach, cut, kToolRadius, 0.05), 0.1);
        }
        cam_pocket_params_free(params);
    }
    EXPECT_GT(pieces[1], pieces[0]);
    geo_set_tolerance(1e-12);
}

// A square with one corner rounded by an arc of 75 sides on the grid of 1e-6, chained as the
// polyline operation chains it: the arc turns by less than its vertices' rounding, and the
// square's inward offsets fail from 0.4 to 0.97 times the arc's radius. The loop a stepover in
// (the tool diameter, past the radius) passes the arc by and has a rest corner there whose
// excursion cannot be placed; every offset the corner falls back on (0.53 to 1 tool radius)
// fails. The pocket must then refuse, not answer success with its outline alone.
TEST(PocketTest, ARestCornerWhoseFallbackOffsetsAllFailRefusesRatherThanLeaveThePocketUncut)
{
    // Restored however the test ends: an early assertion must not leave 1e-6 to the tests after.
    const ToleranceScope tolerance(1e-6);
    constexpr double kHalf = 0.025, kArcRadius = 0.002, kTool = 0.0017, kGrid = 1e-6, kGap = 2e-5;
    constexpr int kArcSides = 75;
    const double quarter = std::acos(-1.0) / 2;
    auto onGrid = [&](double v) { return std::round(v / kGrid) * kGrid; };
    std::vector<geo_point> outline;
    for (int i = 0; i <= kArcSides; ++i) {
        const double t = quarter * i / kArcSides;
        outline.push_back({onGrid(kHalf - kArcRadius + kArcRadius * std::cos(t)),
                           onGrid(kHalf - kArcRadius + kArcRadius * std::sin(t))});
    }
    outline.insert(outline.end(), {{-kHalf, kHalf}, {-kHalf, -kHalf}, {kHalf, -kHalf}});
    EdgeListPtr edges(geo_list_new());
    for (size_t i = 0; i < outline.size(); ++i)
        geo_list_append(edges.get(), geo_edge_new_line(&outline[i], &outline[(i + 1) % outline.size()]));
    RegionListPtr centres(geo_list_new());
    ASSERT_EQ(cam_regions_from_edge_list(edges.get(), nullptr, 0, kGap, centres.get()), CAM_OK);
    cam_pocket_params* params = cam_pocket_params_new();
    cam_pocket_params_set_offset(params, kTool);
    cam_pocket_params_set_stepover(params, 2 * kTool);
    MovesPtr moves(cam_moves_new());
    const int result = cam_pocket_run(centres.get(), params, moves.get());
    cam_pocket_params_free(params);
    if (result == CAM_OK) {
        // Where the offsets come to succeed, the pocket must clear the square.
        const auto* square = static_cast<const cam_region*>(geo_list_first_data(centres.get()));
        const std::vector<geo_point> cut = cutPoints(moves.get(), kTool / 4);
        EXPECT_LE(widestUncutPatch(square, square, cut, kTool, kTool / 4), 2 * kTool);
    } else {
        EXPECT_EQ(result, CAM_OFFSET_FAILED);
    }
}

} // namespace

namespace {

TEST(RasterTest, RectangleIsOneZigZagOfPassesAStepoverApartJoinedAtAlternateSides)
{
    geo_set_tolerance(1e-6);
    RegionListPtr regions(geo_list_new());
    geo_list_append(regions.get(), regionOf({polygonContour(rectangle(0, 0, 10, 4))}));
    cam_pocket_params* params = cam_pocket_params_new();
    cam_pocket_params_set_stepover(params, 1);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_raster_run(regions.get(), params, moves.get()), CAM_OK);
    EXPECT_EQ(moveLetters(moves.get()), "TPCRT");
    const auto* path = static_cast<const cam_contour*>(movesOf(moves.get())[2]->payload);
    // One cell: five passes 1 apart from the bottom side to the top side, four joins between.
    std::vector<std::pair<geo_point, geo_point>> uses;
    for (geo_list_node* n = geo_list_first(path->uses); n; n = geo_node_next(n)) {
        geo_point a, b;
        cam_edge_use_start_point(static_cast<cam_edge_use*>(geo_node_data(n)), &a);
        cam_edge_use_end_point(static_cast<cam_edge_use*>(geo_node_data(n)), &b);
        uses.push_back({a, b});
    }
    ASSERT_EQ(uses.size(), 9u);
    for (size_t i = 0; i < uses.size(); i += 2) {
        const auto& [a, b] = uses[i];
        EXPECT_NEAR(a.y, static_cast<double>(i / 2), 1e-9);
        EXPECT_NEAR(b.y, a.y, 1e-9);
        EXPECT_NEAR(std::fabs(b.x - a.x), 10, 1e-9);
        if (i + 1 < uses.size()) {
            EXPECT_NEAR(uses[i + 1].first.x, b.x, 1e-9); // joined up the side it ended at
        }
    }
    EXPECT_NE(uses[0].second.x, uses[2].second.x);
    cam_pocket_params_free(params);
    geo_set_tolerance(1e-12);
}

// A side that is an arc of a bulge the tolerance takes as none crosses the passes as its chord:
// the square is cut, never answered with success and no path.
TEST(RasterTest, SquareWithANearlyStraightArcSideIsCutAsTheSquare)
{
    for (double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(tolerance);
        geo_set_tolerance(tolerance);
        cam_contour* square = cam_contour_new(nullptr, nullptr);
        const std::vector<geo_point> corners = rectangle(0, 0, 10, 10);
        for (size_t i = 0; i < corners.size(); ++i) {
            const geo_point& a = corners[i];
            const geo_point& b = corners[(i + 1) % corners.size()];
            cam_contour_push_edge(square, i == 1 ? geo_edge_new_arc_bulge(&a, &b, tolerance / 8) : geo_edge_new_line(&a, &b), 0);
        }
        RegionListPtr regions(geo_list_new());
        geo_list_append(regions.get(), regionOf({square}));
        cam_pocket_params* params = cam_pocket_params_new();
        cam_pocket_params_set_stepover(params, 1);
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(cam_raster_run(regions.get(), params, moves.get()), CAM_OK);
        const std::vector<geo_point> cut = cutPoints(moves.get(), 0.1);
        double right = -INFINITY;
        for (const geo_point& p : cut)
            right = std::max(right, p.x);
        EXPECT_GT(cut.size(), 100u);
        EXPECT_NEAR(right, 10, 1e-6);
        cam_pocket_params_free(params);
        geo_set_tolerance(1e-12);
    }
}

TEST(RasterTest, RectangleAtFortyFiveDegreesIsCutAlongTheDiagonalAndLeftAsItWas)
{
    geo_set_tolerance(1e-6);
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 4))}));
    const cam_contour* outer = cam_region_outer(region.get());
    std::vector<geo_point> corners;
    for (geo_list_node* n = geo_list_first(outer->uses); n; n = geo_node_next(n)) {
        geo_point p;
        cam_edge_use_start_point(static_cast<cam_edge_use*>(geo_node_data(n)), &p);
        corners.push_back(p);
    }
    int result = 0;
    ContourListPtr paths(cam_raster_contours(region.get(), 1, 0, GEO_PI / 4, nullptr, &result));
    ASSERT_EQ(result, CAM_OK);
    ASSERT_TRUE(paths);
    // Every use is a pass at 45 degrees or a stretch along a side.
    std::vector<double> levels; // of the passes along the normal (1, -1) / sqrt 2
    for (geo_list_node* c = geo_list_first(paths.get()); c; c = geo_node_next(c))
        for (geo_list_node* n = geo_list_first(static_cast<cam_contour*>(geo_node_data(c))->uses); n;
             n = geo_node_next(n)) {
            geo_point a, b;
            cam_edge_use_start_point(static_cast<cam_edge_use*>(geo_node_data(n)), &a);
            cam_edge_use_end_point(static_cast<cam_edge_use*>(geo_node_data(n)), &b);
            const bool alongSide = std::fabs(a.x - b.x) < 1e-9 || std::fabs(a.y - b.y) < 1e-9;
            const bool atAngle = std::fabs(std::fabs(b.x - a.x) - std::fabs(b.y - a.y)) < 1e-9 && (b.x - a.x) * (b.y - a.y) > 0;
            EXPECT_TRUE(alongSide || atAngle) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
            if (atAngle)
                levels.push_back((a.x - a.y) / std::sqrt(2.0));
        }
    // The passes 1 apart along the normal, one through the centre (5, 2), as far as the
    // rectangle's width there, (10 + 4) / sqrt 2, allows: four to either side.
    std::sort(levels.begin(), levels.end());
    ASSERT_EQ(levels.size(), 9u);
    for (size_t k = 0; k < levels.size(); ++k) {
        EXPECT_NEAR(levels[k], (5.0 - 2.0) / std::sqrt(2.0) + (static_cast<double>(k) - 4), 1e-6);
    }
    int i = 0;
    for (geo_list_node* n = geo_list_first(outer->uses); n; n = geo_node_next(n), ++i) {
        geo_point p;
        cam_edge_use_start_point(static_cast<cam_edge_use*>(geo_node_data(n)), &p);
        EXPECT_EQ(p.x, corners[i].x);
        EXPECT_EQ(p.y, corners[i].y);
    }
    geo_set_tolerance(1e-12);
}

TEST(RasterTest, WallsAreNotRunAgainWhereLiftingTheToolCostsLess)
{
    // The disc's rows met its one-arc wall at its seam, and a join between two of them ran
    // the long way round the circle (42 along the wall for a join of 1.8). Above the polygon's
    // island, the last cell's way back down to the cell beside the island ran along 10 of wall
    // cut already, where the tool lifted travels 9.8: it is lifted now. (What is left are
    // pieces where passes along the cut lines meet the island's round corners.)
    struct Case {
        const char* row;
        long retracts; // between paths
    };
    const Case cases[] = {{"circle", 0}, {"polygon_with_an_island", 1}};
    geo_set_tolerance(1e-6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const RegionCase& row = *std::find_if(std::begin(kRegions), std::end(kRegions),
                                              [&c](const RegionCase& r) { return std::string(r.name) == c.row; });
        RegionPtr material(row.make());
        RegionListPtr centres(geo_list_new());
        ASSERT_EQ(cam_region_offset(material.get(), -kToolRadius, centres.get()), CAM_OK);
        cam_pocket_params* params = cam_pocket_params_new();
        cam_pocket_params_set_offset(params, kToolRadius);
        cam_pocket_params_set_stepover(params, row.stepover);
        MovesPtr moves(cam_moves_new());
        const int result = cam_raster_run(centres.get(), params, moves.get());
        cam_pocket_params_free(params);
        ASSERT_EQ(result, CAM_OK);
        EXPECT_LT(wallLengthRunTwice(moves.get(), static_cast<const cam_region*>(geo_list_first_data(centres.get()))), 0.25);
        const std::string letters = moveLetters(moves.get());
        EXPECT_EQ(std::count(letters.begin(), letters.end(), 'R'), c.retracts + 1) << letters;
    }
    geo_set_tolerance(1e-12);
}

} // namespace
