// Where a pocket's loops start and where its nodes are entered, on small trees whose seams
// the rules fix exactly: the walk from the loop the cut begins at out to the root, the
// placement of the loops the walk does not reach, and the order the branches are cut in.
#include "tests/geometry/cam/Shapes.h"
#include "tests/geometry/cam/Toolpath.h"

#include "geometry/cam/pocket/PocketSeams.h"
#include "geometry/cam/pocket/PocketTree.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

namespace pocket_seams_test {

struct TreeFree {
    void operator()(cam_pocket_node* n) const { cam_pocket_node_free(n); }
};
using TreePtr = std::unique_ptr<cam_pocket_node, TreeFree>;

// A node of the loops (outermost first) under parent (null for the root); the tree owns both.
cam_pocket_node* treeNode(cam_pocket_node* parent, std::vector<cam_contour*> loops)
{
    auto* node = new cam_pocket_node{};
    node->parent = parent;
    for (cam_contour* loop : loops)
        node->loops.push_back({loop, {}, false});
    if (parent)
        parent->children.push_back(node);
    return node;
}

// A loop running along an island's outline, clockwise, from the first point.
cam_contour* islandLoop(const std::vector<geo_point>& clockwise)
{
    cam_contour* c = polygonContour(clockwise);
    cam_contour_mark_island(c);
    return c;
}

geo_point seamAt(const cam_contour* c)
{
    geo_point p = {0, 0};
    cam_contour_start_point(c, &p);
    return p;
}

void expectAt(const geo_point& got, const geo_point& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// The loops' seams, in order, at the points given.
void expectSeams(const std::vector<const cam_contour*>& loops, const std::vector<geo_point>& at)
{
    for (size_t i = 0; i < loops.size(); ++i) {
        SCOPED_TRACE(i);
        expectAt(seamAt(loops[i]), at[i], "seam");
    }
}

// The node parted after its first loop: the branch holding the loops after it; null when
// the node holds other loops or branches.
const cam_pocket_node* partedAfterFirst(const cam_pocket_node* node)
{
    return node->loops.size() == 1 && node->children.size() == 1 ? node->children.front() : nullptr;
}

class PocketSeams : public ::testing::Test {
protected:
    void SetUp() override { geo_set_tolerance(1e-6); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

// A square wall round a loop along an island, four from the wall at the middle of the
// island's first edge, where the seams begin. The loop's ends come within a stepover; the
// middles of its left and right edges lie equally far from its seam, the left one first.
std::vector<geo_point> barIsland() { return {{9, 4}, {1, 4}, {1, 6}, {9, 6}}; }

struct OutwardCase {
    const char* name;
    std::vector<geo_point> wall;   // the root's loop, counter-clockwise
    std::vector<geo_point> island; // the branch's only loop, clockwise, marked as an island
    bool centre;
    geo_point wallSeam, islandSeam, entry;
    friend std::ostream& operator<<(std::ostream& os, const OutwardCase& c) { return os << c.name; }
};

// From the centre the branch's loop moves its seam to the middle of its first edge whose
// nearest wall point is within a stepover; cut from the wall in, the loop keeps its seam and
// the wall starts at the point nearest it, too far to feed over, so the branch is entered at
// its seam. A triangle's corner that reaches towards the wall takes the seam in both ways,
// the branch then entered on the wall. With nothing within reach the wall keeps the nearest.
const OutwardCase kOutwardCases[] = {
    {"bar_from_the_centre", rectangle(0, 0, 10, 10), barIsland(), true, {0, 5}, {1, 5}, {0, 5}},
    {"bar_from_the_wall", rectangle(0, 0, 10, 10), barIsland(), false, {5, 0}, {5, 4}, {5, 4}},
    {"corner_from_the_centre", rectangle(0, 0, 10, 10), {{2, 4}, {8, 4}, {5, 1.2}}, true, {5, 0}, {5, 1.2}, {5, 0}},
    {"corner_from_the_wall", rectangle(0, 0, 10, 10), {{2, 4}, {8, 4}, {5, 1.2}}, false, {5, 0}, {5, 1.2}, {5, 0}},
    {"nothing_within_reach", rectangle(0, 0, 20, 20), {{12, 8}, {8, 8}, {8, 12}, {12, 12}}, true, {10, 0}, {10, 8},
     {10, 8}},
};

class PocketSeamsOutward : public PocketSeams, public ::testing::WithParamInterface<OutwardCase> {};

TEST_P(PocketSeamsOutward, TheWallStartsWhereTheBranchLoopMeetsItAndTheBranchIsEnteredThere)
{
    const OutwardCase& c = GetParam();
    TreePtr root(treeNode(nullptr, {polygonContour(c.wall)}));
    cam_pocket_node* branch = treeNode(root.get(), {islandLoop(c.island)});
    ASSERT_TRUE(cam_pocket_place_seams(root.get(), nullptr, c.centre, 1.5));
    expectAt(seamAt(root->loops.front().contour), c.wallSeam, "wall");
    expectAt(seamAt(branch->loops.front().contour), c.islandSeam, "island");
    expectAt(branch->entry_point, c.entry, "entry");
    EXPECT_EQ(root->start_contour, c.centre ? branch->loops.front().contour : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Trees, PocketSeamsOutward, ::testing::ValuesIn(kOutwardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// From the centre, a branch's outer loop whose seam lies out of reach of the wall keeps that
// seam when the first place it meets the wall within reach (its right end) lies out of reach
// of the loop inside it, cut just before it: moving the seam would only move the lift. The
// wall starts where that place meets it, as the search found.
TEST_F(PocketSeams, FromTheCentreALoopKeepsItsSeamWhereTheMeetingPointLeavesTheLoopInside)
{
    cam_contour* wall = polygonContour(rectangle(0, 0, 10, 10));
    cam_contour* bar = polygonContour(rectangle(1, 4, 9, 6));
    cam_contour* island = islandLoop({{5.5, 4.5}, {4.5, 4.5}, {4.5, 5.5}, {5.5, 5.5}});
    TreePtr root(treeNode(nullptr, {wall}));
    cam_pocket_node* branch = treeNode(root.get(), {bar, island});
    ASSERT_TRUE(cam_pocket_place_seams(root.get(), nullptr, true, 1.5));
    expectAt(seamAt(island), {5, 4.5}, "island");
    expectAt(seamAt(bar), {5, 4}, "bar");
    expectAt(seamAt(wall), {10, 5}, "wall");
    expectAt(branch->entry_point, {5, 4}, "entry");
    EXPECT_EQ(branch->loops.size(), 2u);
}

// One node: the wall, a loop three inside it and a loop along an island within that. The jump
// from the middle loop out to the wall is out of reach, so the node parts there: the middle
// loop alone in a branch, and the island loop in a branch of that entered where the middle
// loop starts and ends, so the tool stays down from one to the other.
TEST_F(PocketSeams, AJumpOutOfReachInsideANodePartsItAtTheLoopInside)
{
    for (bool centre : {false, true}) {
        SCOPED_TRACE(centre);
        cam_contour* wall = polygonContour(rectangle(0, 0, 10, 10));
        cam_contour* middle = polygonContour(rectangle(3, 3, 7, 7));
        cam_contour* island = islandLoop({{5.5, 4}, {4.5, 4}, {4.5, 6}, {5.5, 6}});
        TreePtr root(treeNode(nullptr, {wall, middle, island}));
        ASSERT_TRUE(cam_pocket_place_seams(root.get(), nullptr, centre, 1.5));
        expectSeams({wall, middle, island}, {{5, 0}, {5, 3}, {5, 4}});
        const cam_pocket_node* alone = partedAfterFirst(root.get());
        ASSERT_NE(alone, nullptr);
        ASSERT_EQ(alone->loops.size(), 1u);
        EXPECT_EQ(alone->loops.front().contour, middle);
        expectAt(alone->entry_point, {5, 3}, "middle's entry");
        ASSERT_EQ(alone->children.size(), 1u);
        const cam_pocket_node* inner = alone->children.front();
        ASSERT_EQ(inner->loops.size(), 1u);
        EXPECT_EQ(inner->loops.front().contour, island);
        expectAt(inner->entry_point, {5, 3}, "island's entry");
        EXPECT_EQ(root->start_contour, centre ? island : nullptr);
    }
}

// Cut from the wall in, a jump out of reach restarts the loops from there in along their
// nearest points while each stays within reach of the one before: here a triangle whose
// tip comes near the wall, and an island loop in a branch inside it. The branch is entered on
// the triangle, where the triangle now starts.
TEST_F(PocketSeams, LoopsRestartedInwardsEnterTheirBranchesOnTheLoopBefore)
{
    cam_contour* wall = polygonContour(rectangle(0, 0, 10, 10));
    cam_contour* triangle = polygonContour({{5, 1.2}, {8, 4}, {2, 4}});
    cam_contour* island = islandLoop({{5.5, 2.5}, {4.5, 2.5}, {4.5, 3}, {5.5, 3}});
    TreePtr root(treeNode(nullptr, {wall, triangle}));
    cam_pocket_node* branch = treeNode(root.get(), {island});
    ASSERT_TRUE(cam_pocket_place_seams(root.get(), nullptr, false, 1.5));
    const geo_point wallSeam = seamAt(wall), triangleSeam = seamAt(triangle), islandSeam = seamAt(island);
    expectAt(branch->entry_point, triangleSeam, "branch entry");
    EXPECT_LE(geo_point_dist(&triangleSeam, &islandSeam), 1.5);
    EXPECT_LE(geo_point_dist(&wallSeam, &triangleSeam), 1.5);
    EXPECT_NEAR(wallSeam.y, 0, 1e-9);
    // The triangle parts from the wall: too far from its first seam.
    const cam_pocket_node* alone = partedAfterFirst(root.get());
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->loops.front().contour, triangle);
}

// Cut from the wall in, the triangle restarts at its tip nearest the wall, and the island loop
// inside it can no longer follow on within a stepover: it parts into a branch of its own,
// entered on the triangle's top edge, half a unit from its seam.
TEST_F(PocketSeams, ALoopTheRestartLeavesOutOfReachIsEnteredOnTheLoopBefore)
{
    cam_contour* triangle = polygonContour({{5, 1.2}, {8, 4}, {2, 4}});
    cam_contour* island = islandLoop({{5.5, 3.5}, {4.5, 3.5}, {4.5, 3.8}, {5.5, 3.8}});
    TreePtr root(treeNode(nullptr, {polygonContour(rectangle(0, 0, 10, 10))}));
    cam_pocket_node* branch = treeNode(root.get(), {triangle, island});
    ASSERT_TRUE(cam_pocket_place_seams(root.get(), nullptr, false, 1.5));
    expectAt(seamAt(root->loops.front().contour), {5, 0}, "wall");
    expectAt(seamAt(triangle), {5, 1.2}, "triangle");
    expectAt(branch->entry_point, {5, 0}, "triangle's entry");
    const cam_pocket_node* part = partedAfterFirst(branch);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->loops.front().contour, island);
    expectAt(seamAt(island), {5, 3.5}, "island");
    expectAt(part->entry_point, {5, 4}, "island's entry");
}

// A node of three loops whose outer wall runs far off along a slant: the middle square's seam
// (nearest the inner square's) is out of reach of the wall, so the node parts there. The pair
// of mutually nearest points would move the square's seam to its corner, out of reach of the
// inner square's seam; the square keeps its seam, and the wall starts at its point nearest it.
TEST_F(PocketSeams, APartingKeepsTheSeamsOfTheLoopsInsideWithinReach)
{
    cam_contour* wall = polygonContour({{-10, 16}, {16, -10}, {40, 40}});
    cam_contour* square = polygonContour(rectangle(8, 8, 12, 12));
    cam_contour* inner = polygonContour(rectangle(9, 9, 11, 11));
    TreePtr root(treeNode(nullptr, {wall, square, inner}));
    ASSERT_TRUE(cam_pocket_place_seams(root.get(), nullptr, false, 1.5));
    expectSeams({wall, square, inner}, {{4, 2}, {10, 8}, {10, 9}});
    const cam_pocket_node* branch = partedAfterFirst(root.get());
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->loops.size(), 2u);
    expectAt(branch->entry_point, {10, 8}, "entry");
}

// A leaf loop without island edges starts at the first point dividing its edges into 2, 3, ...
// equal parts (every edge at 2 first) within a stepover of the loop before it. A diamond with
// its corners half a unit from the wall first comes within reach a sixth of the way along its
// first edge; one with its corners two away never does and keeps its start. The wall starts
// where the branch is entered: on the wall when that is within reach, else at the diamond's
// seam.
TEST_F(PocketSeams, ALeafLoopStartsAtTheFirstDivisionPointWithinReachOfTheLoopBefore)
{
    struct Row {
        double gap;
        geo_point seam, entry, wallSeam;
    };
    const double sixth = 5.5 / 6;
    const Row rows[] = {
        {0.5, {6 + sixth, 0.5 + sixth}, {6 + sixth, 0}, {6 + sixth, 0}},
        {2, {6, 2}, {6, 2}, {6, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gap);
        const double g = row.gap, far = 12 - g;
        cam_contour* diamond = polygonContour({{6, g}, {far, 6}, {6, far}, {g, 6}});
        TreePtr root(treeNode(nullptr, {polygonContour(rectangle(0, 0, 12, 12))}));
        cam_pocket_node* leaf = treeNode(root.get(), {diamond});
        ASSERT_TRUE(cam_pocket_place_seams(root.get(), nullptr, false, 1.5));
        expectAt(seamAt(diamond), row.seam, "diamond");
        expectAt(leaf->entry_point, row.entry, "entry");
        expectAt(seamAt(root->loops.front().contour), row.wallSeam, "wall");
    }
}

// Branches are cut nearest first from where the one before ends: the branch entered nearest
// the wall's start first, then each next nearest the deepest last node of the one before. A
// is nearest the wall's start (the origin), B next nearest, but C lies nearer A, so A, C, B;
// with a node D inside A out by B, A starts at its corner nearest D, the walk through A ends
// in D and B comes before C. The loops are far from each other, so each branch is entered at
// its seam.
TEST_F(PocketSeams, BranchesAreOrderedAndCutNearestFirstFromWhereTheBranchBeforeEnds)
{
    struct Row {
        bool withD;
        std::vector<geo_point> order; // the points the walk links down at, after the wall
    };
    const geo_point a = {10, 10}, b = {14, 4}, c = {10, 13}, d = {14, 6};
    const geo_point nearD = {10.5, 10}; // A's corner nearest D, where A then starts
    const Row rows[] = {{false, {a, c, b}}, {true, {nearD, d, b, c}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.withD);
        TreePtr root(treeNode(nullptr, {polygonContour(rectangle(0, 0, 40, 20))}));
        auto square = [](const geo_point& p) { return polygonContour(rectangle(p.x, p.y, p.x + 0.5, p.y + 0.5)); };
        for (const geo_point& p : {a, b, c}) {
            cam_pocket_node* branch = treeNode(root.get(), {square(p)});
            if (row.withD && p.x == a.x && p.y == a.y)
                treeNode(branch, {square(d)});
        }
        ASSERT_TRUE(cam_pocket_place_seams(root.get(), nullptr, false, 1));
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(cam_pocket_emit(root.get(), 1, 1, nullptr, moves.get()), CAM_OK);
        std::vector<geo_point> downAt;
        for (const cam_move* m : movesOf(moves.get()))
            if (m->type == CAM_MOVE_LINK_PLUNGE) {
                const auto* at = static_cast<const cam_move_point*>(m->payload);
                downAt.push_back({at->x, at->y});
            }
        ASSERT_EQ(downAt.size(), row.order.size()) << moveLetters(moves.get());
        for (size_t i = 0; i < downAt.size(); ++i)
            expectAt(downAt[i], row.order[i], "link plunge");
    }
}

// Begun at a start point in a square pocket, the loop the point lies in starts at its point
// nearest the start point, and each loop outside it straight out from there. The loops inside
// move into a branch entered on that loop, a stepover at most from the branch's seam.
TEST_F(PocketSeams, AStartPointSetsTheSeamsOfItsLoopAndTheLoopsOutsideIt)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    const geo_point start = {5, 2.3};
    int result = 0;
    TreePtr tree(cam_pocket_tree_build(region.get(), 1, 0.5, &start, false, false, &result));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->loops.size(), 3u);
    EXPECT_EQ(tree->start_contour, tree->loops.back().contour);
    expectAt(seamAt(tree->loops[2].contour), {5, 2}, "start loop");
    expectAt(seamAt(tree->loops[1].contour), {5, 1}, "second loop");
    expectAt(seamAt(tree->loops[0].contour), {5, 0}, "wall loop");
    ASSERT_EQ(tree->children.size(), 1u);
    const cam_pocket_node* inner = tree->children.front();
    const geo_point seam = seamAt(inner->loops.front().contour);
    geo_point foot;
    ASSERT_TRUE(cam_contour_nearest_point(tree->start_contour, &inner->entry_point, nullptr, &foot));
    EXPECT_LT(geo_point_dist(&foot, &inner->entry_point), 1e-9);
    EXPECT_LE(geo_point_dist(&inner->entry_point, &seam), 1 + 1e-9);
}

// A start point on a loop, in a square pocket cut a stepover of 1 at a time (loops at 0, 1, 2,
// 3, 4 and 4.5 in from the wall), with or without an island by the left wall that the loop
// 2 in runs along. The cut begins at that loop when the point can reach the loop inside it;
// a point on a loop that cannot (by a corner, at the innermost loop, along an island's
// outline leaving the loops inside behind) begins at the loop outside it, nearest the point,
// as a point just outside would, unless that loop lies out of reach too. A point on the wall
// always begins there. The loops inside the start loop move into its only branch. The start
// loop starts at the point, or where it comes within reach of the loop outside it when that
// lies within reach of the point (the island's corner here).
struct OnLoopCase {
    const char* name;
    bool island;
    geo_point start;
    double startInset;  // how far in from the right wall the start loop lies
    geo_point seam;     // the start loop's
    std::optional<geo_point> wallSeam;
    double branchInset; // the same for the first loop of the start loop's branch
    friend std::ostream& operator<<(std::ostream& os, const OnLoopCase& c) { return os << c.name; }
};

const OnLoopCase kOnLoopCases[] = {
    {"on_the_wall", false, {5, 0}, 0, {5, 0}, geo_point{5, 0}, 1},
    {"on_the_walls_corner", false, {10, 10}, 0, {10, 10}, geo_point{10, 10}, 1},
    {"on_a_loop_its_next_lies_a_stepover_from", false, {5, 1}, 1, {5, 1}, geo_point{5, 0}, 2},
    {"on_a_loop_by_a_corner_its_next_leaves", false, {1.5, 1}, 0, {1.5, 0}, geo_point{1.5, 0}, 1},
    {"on_the_innermost_loop", false, {5, 4.5}, 4, {5, 4}, geo_point{5, 0}, 4.5},
    {"on_an_islands_edge_out_of_reach_of_both_neighbours", true, {2.5, 4}, 2, {2, 4}, std::nullopt, 3},
    {"on_an_islands_edge_its_next_follows", true, {3.5, 5}, 2, {3.5, 5}, std::nullopt, 3},
};

class PocketSeamsOnLoop : public PocketSeams, public ::testing::WithParamInterface<OnLoopCase> {};

cam_region* onLoopSquare(bool island)
{
    std::vector<cam_contour*> contours = {polygonContour(rectangle(0, 0, 10, 10))};
    if (island)
        contours.push_back(polygonContour(reversed(rectangle(1.5, 4, 3.5, 6))));
    return regionOf(contours);
}

TEST_P(PocketSeamsOnLoop, AStartPointOnALoopBeginsAtItOrTheLoopOutsideIt)
{
    const OnLoopCase& c = GetParam();
    RegionPtr region(onLoopSquare(c.island));
    int result = 0;
    TreePtr tree(cam_pocket_tree_build(region.get(), 1, 0.5, &c.start, false, false, &result));
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->start_contour);
    EXPECT_NEAR(tree->start_contour->box.xmax, 10 - c.startInset, 1e-9);
    expectAt(seamAt(tree->start_contour), c.seam, "start loop");
    if (c.wallSeam)
        expectAt(seamAt(tree->loops.front().contour), *c.wallSeam, "wall loop");
    const cam_pocket_node* node = cam_pocket_node_of_contour(tree.get(), tree->start_contour);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->loops.back().contour, tree->start_contour);
    ASSERT_EQ(node->children.size(), 1u);
    const cam_pocket_node* branch = node->children.front();
    ASSERT_FALSE(branch->loops.empty());
    EXPECT_NEAR(branch->loops.front().contour->box.xmax, 10 - c.branchInset, 1e-9);
}

// Wherever the loops start, the tool goes down at the start point and cuts on from there
// (rest material on or off): a start loop moved off it would lift the tool at once.
TEST_P(PocketSeamsOnLoop, TheToolGoesDownAtTheStartPointAndCutsOnFromThere)
{
    const OnLoopCase& c = GetParam();
    RegionListPtr regions(geo_list_new());
    geo_list_append(regions.get(), onLoopSquare(c.island));
    for (unsigned char rest : {0, 1}) {
        SCOPED_TRACE(int{rest});
        std::unique_ptr<cam_pocket_params, void (*)(cam_pocket_params*)> params(cam_pocket_params_new(),
                                                                                cam_pocket_params_free);
        cam_pocket_params_set_offset(params.get(), 0.5);
        cam_pocket_params_set_stepover(params.get(), 1);
        cam_pocket_params_set_radius_limit(params.get(), rest);
        cam_pocket_params_set_start(params.get(), &c.start);
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(cam_pocket_run(regions.get(), params.get(), moves.get()), CAM_OK);
        const std::vector<const cam_move*> list = movesOf(moves.get());
        ASSERT_GE(list.size(), 2u);
        ASSERT_EQ(list[0]->type, CAM_MOVE_PLUNGE);
        const auto* down = static_cast<const cam_move_point*>(list[0]->payload);
        expectAt({down->x, down->y}, c.start, "plunge");
        EXPECT_TRUE(list[1]->type == CAM_MOVE_CONTOUR || list[1]->type == CAM_MOVE_FEED) << moveLetters(moves.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Squares, PocketSeamsOnLoop, ::testing::ValuesIn(kOnLoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace pocket_seams_test
