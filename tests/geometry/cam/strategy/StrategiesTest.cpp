// The entry points: region preparation from edge lists with keep-out areas, the order in
// which regions are cut, contour passes, and defined results for input that cannot be cut.
#include "tests/geometry/cam/Toolpath.h"

#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/offset/RegionLists.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Tolerance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Runs the pocket, raster, contour-pass and profile strategies and the region builders on small
// hand-made shapes, and judges them by return code, regions put out and moves written. Point lists
// become edge or region lists through edgesOf and regionsOf, pocketParams sets the tool, and the
// moves are read back as a list, as letters or as points along the cuts. Runs add to the move list
// they are given and may change the start flag in the parameters, so most loops here build both
// afresh for a case. The geometry tolerance is state shared by the whole library; the fixture sets
// it before a test and puts it back after.
struct PocketFree {
    void operator()(cam_pocket_params* p) const { cam_pocket_params_free(p); }
};
using PocketPtr = std::unique_ptr<cam_pocket_params, PocketFree>;


// Joins neighbouring points with lines. A closed list of n points gives n edges, the modulo
// leading the last one back to the first point; an open list stops one earlier. Four closed points
// give 4 edges, three open ones give 2, and an empty list gives none. The caller owns the returned
// list and wraps it in an EdgeListPtr.
geo_list* edgesOf(const std::vector<geo_point>& pts, bool closed = true)
{
    geo_list* edges = geo_list_new();
    for (size_t i = 0; i + (closed ? 0 : 1) < pts.size(); ++i)
        geo_list_append(edges, geo_edge_new_line(&pts[i], &pts[(i + 1) % pts.size()]));
    return edges;
}

// Keeps the order of the regions, on which the start point and cutting order tests depend. The
// callers build regions in place and keep no owner of their own, so the returned list has to be
// wrapped in a RegionListPtr.
geo_list* regionsOf(std::vector<cam_region*> regions)
{
    geo_list* list = geo_list_new();
    for (cam_region* r : regions)
        geo_list_append(list, r);
    return list;
}

// The offset comes first and the stepover second; both are plain doubles, so swapping them
// compiles. Everything else stays as cam_pocket_params_new leaves it, and tests that need an
// angle, a start point or pass settings set them afterwards.
PocketPtr pocketParams(double offset, double stepover)
{
    PocketPtr p(cam_pocket_params_new());
    cam_pocket_params_set_offset(p.get(), offset);
    cam_pocket_params_set_stepover(p.get(), stepover);
    return p;
}

// The tolerance belongs to the library and not to the fixture, so a value left behind would change
// the tests that run next. TearDown also runs after a failed assertion, and it covers a test that
// sets another tolerance in its own body.
class StrategiesTest : public ::testing::Test {
protected:
    void SetUp() override { geo_set_tolerance(1e-6); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

// A null list and an empty one have to answer alike in all three runs. One move list collects the
// six calls, so the single count at the end shows that none of them wrote anything.
TEST_F(StrategiesTest, NoRegionsGivesTheNoRegionsCodeAndNoMove)
{
    PocketPtr params = pocketParams(1, 1);
    MovesPtr moves(cam_moves_new());
    RegionListPtr empty(geo_list_new());
    // The cast gives both entries of the braced list the same type; a bare nullptr beside a
    // geo_list* would leave the loop without a type to deduce.
    for (geo_list* regions : {static_cast<geo_list*>(nullptr), empty.get()}) {
        EXPECT_EQ(cam_pocket_run(regions, params.get(), moves.get()), CAM_NO_REGIONS);
        EXPECT_EQ(cam_raster_run(regions, params.get(), moves.get()), CAM_NO_REGIONS);
        EXPECT_EQ(cam_contour_passes_run(regions, params.get(), nullptr, moves.get()), CAM_NO_REGIONS);
    }
    EXPECT_EQ(geo_list_count(moves->moves), 0);
}

// The closed flag is handed to polygonContour, so the same kind of point list can stand for an
// outline with a gap.
struct Broken {
    const char* name;
    std::vector<geo_point> points;
    bool closed;
};

// Three reasons for having no inside to cut: the first outline crosses itself at (5, 5), the
// second runs along y = 0 and encloses nothing, the third has no side from (10, 10) back to the
// start. Pocket and raster must give the same code, and neither may leave a half-written path in
// the list.
TEST_F(StrategiesTest, RegionsThatCannotBeCutGiveTheOffsetCodeWithoutAMove)
{
    const Broken cases[] = {
        {"self_crossing", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true},
        {"no_area", {{0, 0}, {10, 0}, {20, 0}}, true},
        {"open", {{0, 0}, {10, 0}, {10, 10}}, false},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        RegionListPtr regions(regionsOf({regionOf({polygonContour(c.points, c.closed)})}));
        PocketPtr params = pocketParams(0.5, 0.5);
        MovesPtr moves(cam_moves_new());
        EXPECT_EQ(cam_pocket_run(regions.get(), params.get(), moves.get()), CAM_OFFSET_FAILED);
        EXPECT_EQ(cam_raster_run(regions.get(), params.get(), moves.get()), CAM_OFFSET_FAILED);
        EXPECT_EQ(geo_list_count(moves->moves), 0);
    }
}

// One bad region must neither stop the run nor be hidden by a good one after it. With the bow-tie
// first this shows that the run goes on after a failure; with it last, that the earlier success
// does not become the answer.
TEST_F(StrategiesTest, ARegionThatCannotBeCutFailsTheRunWhileTheOthersAreCut)
{
    // Whatever the order, the square is cut and the bow-tie's failure is answered.
    const std::vector<geo_point> bowTie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    for (bool bowTieFirst : {true, false}) {
        SCOPED_TRACE(bowTieFirst);
        cam_region* square = regionOf({polygonContour(rectangle(20, 0, 30, 10))});
        cam_region* broken = regionOf({polygonContour(bowTie)});
        RegionListPtr regions(regionsOf(bowTieFirst ? std::vector{broken, square} : std::vector{square, broken}));
        PocketPtr params = pocketParams(0.5, 1);
        MovesPtr moves(cam_moves_new());
        EXPECT_EQ(cam_pocket_run(regions.get(), params.get(), moves.get()), CAM_OFFSET_FAILED);
        const std::vector<geo_point> cut = cutPoints(moves.get(), 0.5);
        ASSERT_FALSE(cut.empty());
        // The bow-tie lies between x = 0 and 10 and the square begins at x = 20, so a cut point
        // left of 20 could only come from the broken region.
        for (const geo_point& p : cut)
            EXPECT_GE(p.x, 20 - 1e-9);
    }
}

// Values that are negative or not finite are refused as parameters, while a tiny positive stepover
// is a valid number that asks for too much work. At 1e-5 the square of side 100 would take about
// 50 / 1e-5 = 5 million loops, or 10 million raster lines, and the run has to answer before it
// writes a move.
TEST_F(StrategiesTest, UnusableStepoversGiveDefinedCodes)
{
    RegionListPtr regions(regionsOf({regionOf({polygonContour(rectangle(0, 0, 100, 100))})}));
    struct Case {
        double offset, stepover;
        int code;
    };
    for (const Case& c : {Case{0.5, NAN, CAM_BAD_PARAMETERS}, Case{0.5, -1, CAM_BAD_PARAMETERS},
                          Case{0.5, INFINITY, CAM_BAD_PARAMETERS}, Case{NAN, 1, CAM_BAD_PARAMETERS},
                          Case{0, 1e-5, CAM_TOO_MANY_PASSES}}) {
        SCOPED_TRACE(c.stepover);
        PocketPtr params = pocketParams(c.offset, c.stepover);
        MovesPtr moves(cam_moves_new());
        EXPECT_EQ(cam_pocket_run(regions.get(), params.get(), moves.get()), c.code);
        EXPECT_EQ(cam_raster_run(regions.get(), params.get(), moves.get()), c.code);
        EXPECT_EQ(geo_list_count(moves->moves), 0);
    }
}

TEST_F(StrategiesTest, StepoverWiderThanTheToolIsNarrowedToTheToolDiameter)
{
    // A tool of radius 0.5 asked for loops 3 apart would leave ridges between them.
    RegionPtr material(regionOf({polygonContour(rectangle(0, 0, 12, 9))}));
    RegionListPtr centres(geo_list_new());
    // Pocket and raster take the region the tool's centre may reach, not the material, so the 12 x
    // 9 rectangle is first taken in by the radius: the centres get 11 x 8. The list is passed in
    // empty and the offset fills it.
    ASSERT_EQ(cam_region_offset(material.get(), -0.5, centres.get()), CAM_OK);
    PocketPtr params = pocketParams(0.5, 3);
    // Both runs share one signature, so the same check serves for each. The parameters and the
    // centres are reused in the second round, only the moves are new.
    for (auto run : {cam_pocket_run, cam_raster_run}) {
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(run(centres.get(), params.get(), moves.get()), CAM_OK);
        // The uncut patch is measured against both shapes: the material says what should be
        // cleared, the region of the centres says where the tool could have gone. Corners that the
        // round tool cannot enter are thus told apart from ridges between loops.
        const auto* reach = static_cast<const cam_region*>(geo_list_first_data(centres.get()));
        // Loops 3 apart would leave strips 2 wide; a diameter apart, no patch wider than that.
        EXPECT_LE(widestUncutPatch(material.get(), reach, cutPoints(moves.get(), 0.05), 0.5, 0.05), 1.0);
    }
}

// The point (5, 5) lies in the first square and not in the second. The first path must therefore
// plunge exactly there, and the second region must fall back on its own start instead of using a
// point that lies 15 to its left.
TEST_F(StrategiesTest, PocketStartPointInsideTheFirstRegionOnly)
{
    RegionListPtr regions(regionsOf({regionOf({polygonContour(rectangle(0, 0, 10, 10))}),
                                     regionOf({polygonContour(rectangle(20, 0, 30, 10))})}));
    PocketPtr params = pocketParams(0.5, 1);
    const geo_point start = {5, 5};
    cam_pocket_params_set_start(params.get(), &start);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_pocket_run(regions.get(), params.get(), moves.get()), CAM_OK);
    const std::vector<const cam_move*> list = movesOf(moves.get());
    ASSERT_FALSE(list.empty());
    // The type is checked before the payload is cast, because the payload is untyped and what it
    // points to depends on the kind of move.
    ASSERT_EQ(list.front()->type, CAM_MOVE_PLUNGE);
    const auto* plunge = static_cast<const cam_move_point*>(list.front()->payload);
    EXPECT_EQ(plunge->x, 5);
    EXPECT_EQ(plunge->y, 5);
    // The second region begins after a lift, at its innermost loop.
    bool second = false;
    // Move 0 is the plunge at the start point, checked above, so the search begins behind it and
    // finds the plunges of later paths.
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i]->type == CAM_MOVE_PLUNGE) {
            const auto* p = static_cast<const cam_move_point*>(list[i]->payload);
            // The second square has its middle at x = 25, so a plunge between 23 and 27 belongs to
            // an inner loop; one on the outermost loop could lie at 20 or 30.
            EXPECT_GT(p->x, 23);
            EXPECT_LT(p->x, 27);
            // Between regions the tool must be lifted first, then moved across, then lowered. Any
            // other order would drag it through the material between the squares.
            EXPECT_EQ(list[i - 1]->type, CAM_MOVE_RAPID);
            EXPECT_EQ(list[i - 2]->type, CAM_MOVE_RETRACT);
            second = true;
        }
    EXPECT_TRUE(second);
    // A pocket run uses the start point up: the flag is cleared afterwards and the parameters ask
    // for a start in the centre. Whoever runs a second pocket with the same parameters must set
    // the point again. A raster run that succeeds leaves the flag set instead.
    EXPECT_EQ(params->start_given, 0);
    EXPECT_EQ(params->center_start, 1);
}

// The start point decides which region goes first, not the place in the list: x = 45 lies in the
// square from 40 to 50, which is last of the three. The coordinates are compared exactly, so the
// first cut point has to be the given point itself and not a near one on a scan line.
TEST_F(StrategiesTest, RasterStartPointInsideTheThirdRegionCutsItFirst)
{
    RegionListPtr regions(regionsOf({regionOf({polygonContour(rectangle(0, 0, 10, 10))}),
                                     regionOf({polygonContour(rectangle(20, 0, 30, 10))}),
                                     regionOf({polygonContour(rectangle(40, 0, 50, 10))})}));
    PocketPtr params = pocketParams(0.5, 1);
    const geo_point start = {45, 5};
    cam_pocket_params_set_start(params.get(), &start);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_raster_run(regions.get(), params.get(), moves.get()), CAM_OK);
    const std::vector<geo_point> cut = cutPoints(moves.get(), 1);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.front().x, 45);
    EXPECT_EQ(cut.front().y, 5);
    // The flag is back after a run that ended well, so the same parameters can serve again.
    EXPECT_EQ(params->start_given, 1);
}

TEST_F(StrategiesTest, RasterOfOneRegionAddsItsPathsFromTheStartPointOnlyWhenItIsGiven)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    PocketPtr params = pocketParams(0.5, 1);
    const geo_point start = {5, 5};
    cam_pocket_params_set_start(params.get(), &start);
    for (bool given : {true, false}) {
        SCOPED_TRACE(given);
        // Only the flag is changed; the point stays stored in the parameters. The second round
        // thus shows that a stored point has no effect while its flag is 0.
        params->start_given = given;
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(cam_raster_region(region.get(), params.get(), moves.get()), CAM_OK);
        // The paths only (a start inside splits the square there; the half cut first is left
        // along its side into the other, so one path either way): the list is left open for
        // the next region.
        EXPECT_EQ(moveLetters(moves.get()), "TPC");
        const std::vector<geo_point> cut = cutPoints(moves.get(), 1);
        ASSERT_FALSE(cut.empty());
        EXPECT_EQ(geo_point_equal(&cut.front(), &start), given);
        // Unlike the runs over a list, the call for one region leaves the flag as it found it in
        // both rounds.
        EXPECT_EQ(params->start_given, given);
    }
    MovesPtr moves(cam_moves_new());
    // Missing parameters or a missing move list count as bad parameters, while a missing region
    // answers like one that cannot be cut. The last count shows that the refused calls left the
    // list empty.
    EXPECT_EQ(cam_raster_region(region.get(), nullptr, moves.get()), CAM_BAD_PARAMETERS);
    EXPECT_EQ(cam_raster_region(region.get(), params.get(), nullptr), CAM_BAD_PARAMETERS);
    EXPECT_EQ(cam_raster_region(nullptr, params.get(), moves.get()), CAM_OFFSET_FAILED);
    EXPECT_EQ(geo_list_count(moves->moves), 0);
}

// The first region begins at (5, 5) and the flag must be off by the time the second is cut. In the
// failing round the second region is a bow-tie, and the flag then stays 0, so a caller who tries
// again with the same parameters must set the start point anew.
TEST_F(StrategiesTest, RasterStartPointServesTheFirstRegionOnly)
{
    // A later region that fails leaves the flag cleared; a run that ends well gives it back.
    const geo_point start = {5, 5};
    for (bool laterFails : {false, true}) {
        SCOPED_TRACE(laterFails);
        RegionListPtr regions(regionsOf({regionOf({polygonContour(rectangle(0, 0, 10, 10))}),
                                         regionOf({polygonContour(laterFails ? std::vector<geo_point>{{20, 0}, {30, 10}, {30, 0}, {20, 10}}
                                                                             : rectangle(20, 0, 30, 10))})}));
        PocketPtr params = pocketParams(0.5, 1);
        cam_pocket_params_set_start(params.get(), &start);
        MovesPtr moves(cam_moves_new());
        EXPECT_EQ(cam_raster_run(regions.get(), params.get(), moves.get()), laterFails ? CAM_OFFSET_FAILED : CAM_OK);
        EXPECT_EQ(params->start_given, laterFails ? 0 : 1);
    }
}

// From (13, 6) the line along the passes meets the square at x = 10, 3 away, and at x = 0, 13
// away, so the path enters at (10, 6) although that means going backwards. From (5, 5) inside the
// island both walls, x = 4 and x = 6, are 1 away, and the one ahead, x = 6, wins. At a right angle
// the line runs upwards and the same rule picks y = 0.
TEST_F(StrategiesTest, RasterFromAStartPointOutsideComesInAlongThePasses)
{
    struct Case {
        const char* name;
        geo_point start, entry;
        double angle;
        bool island = false;
    };
    // The nearer crossing of the line through the start point along the passes; the one ahead
    // when both are as near.
    const Case cases[] = {
        {"left_of_the_square", {-4, 3}, {0, 3}, 0},
        {"right_of_the_square", {13, 6}, {10, 6}, 0},
        {"centred_below_at_a_right_angle", {5, -3}, {5, 0}, GEO_PI / 2},
        {"in_the_middle_of_an_island", {5, 5}, {6, 5}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cam_contour*> contours = {polygonContour(rectangle(0, 0, 10, 10))};
        // The island is listed after the outer contour and runs the other way round, which is how
        // the holes in these tests are built.
        if (c.island)
            contours.push_back(polygonContour(reversed(rectangle(4, 4, 6, 6))));
        RegionListPtr regions(regionsOf({regionOf(contours)}));
        PocketPtr params = pocketParams(0.5, 1);
        cam_pocket_params_set_start(params.get(), &c.start);
        cam_pocket_params_set_angle(params.get(), c.angle);
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(cam_raster_run(regions.get(), params.get(), moves.get()), CAM_OK);
        const std::vector<const cam_move*> list = movesOf(moves.get());
        // Moves that bring the tool into place come before the first contour, so the path is
        // searched for by type and not taken from a fixed index.
        const auto contour = std::find_if(list.begin(), list.end(),
                                          [](const cam_move* m) { return m->type == CAM_MOVE_CONTOUR; });
        ASSERT_NE(contour, list.end());
        const auto* path = static_cast<const cam_contour*>((*contour)->payload);
        // The way in is the first side of the cut path itself, not a separate move: it must run
        // from the start point straight to the entry.
        const auto* lead = cam_contour_first_use(path);
        geo_point a, b;
        cam_edge_use_start_point(lead, &a);
        cam_edge_use_end_point(lead, &b);
        EXPECT_NEAR(a.x, c.start.x, 1e-9);
        EXPECT_NEAR(a.y, c.start.y, 1e-9);
        EXPECT_NEAR(b.x, c.entry.x, 1e-6);
        EXPECT_NEAR(b.y, c.entry.y, 1e-6);
    }
}

// Three outcomes of chaining edges: all of them used, some left over beside a good region, and no
// closed ring at all. The builder must not take edges out of the caller's list, which the counts
// of 4 and 2 confirm.
TEST_F(StrategiesTest, RegionsFromEdgeListsReportLeftoversAndFailures)
{
    EdgeListPtr square(edgesOf(rectangle(0, 0, 10, 10)));
    RegionListPtr out(geo_list_new());
    EXPECT_EQ(cam_regions_from_edge_list(square.get(), nullptr, 0, 1e-4, out.get()), CAM_OK);
    EXPECT_EQ(geo_list_count(out.get()), 1);
    EXPECT_EQ(geo_list_count(square.get()), 4);

    // This line touches none of the square's sides. The square must still come out as a region,
    // with a code that tells the caller about the unused edge; treating that code as a failure
    // would throw away a usable result.
    const geo_point a = {20, 20}, b = {25, 20};
    geo_list_append(square.get(), geo_edge_new_line(&a, &b));
    RegionListPtr out2(geo_list_new());
    EXPECT_EQ(cam_regions_from_edge_list(square.get(), nullptr, 0, 1e-4, out2.get()), CAM_OK_UNUSED_EDGES);
    EXPECT_EQ(geo_list_count(out2.get()), 1);

    EdgeListPtr open(edgesOf({{0, 0}, {10, 0}, {10, 10}}, false));
    RegionListPtr out3(geo_list_new());
    EXPECT_EQ(cam_regions_from_edge_list(open.get(), nullptr, 0, 1e-4, out3.get()), CAM_NO_REGION);
    EXPECT_EQ(geo_list_count(open.get()), 2);
    EXPECT_EQ(geo_list_count(out3.get()), 0);
}

// The keep-out is widened by the margin of 1 before it is taken out, so it becomes a hole and the
// region ends up with two contours, the outer one and that hole.
TEST_F(StrategiesTest, KeepOutAreasAreGrownAndTakenOut)
{
    EdgeListPtr square(edgesOf(rectangle(0, 0, 20, 20)));
    EdgeListPtr keepout(edgesOf(rectangle(8, 8, 12, 12)));
    RegionListPtr out(geo_list_new());
    ASSERT_EQ(cam_regions_from_edge_list(square.get(), keepout.get(), 1, 1e-4, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    const auto* region = static_cast<const cam_region*>(geo_list_first_data(out.get()));
    EXPECT_EQ(geo_list_count(region->contours), 2);
    // 400 less a 4 x 4 square grown by 1 with round corners.
    EXPECT_NEAR(cam_region_area(region), 400 - (36 - 4 + GEO_PI), 1e-3);
    // The first point lies inside the keep-out as drawn. The second is 0.5 to the left of its side
    // at x = 8, so it is outside only because of the margin.
    const geo_point inKeepout = {10, 10.5}, inMargin = {7.5, 10};
    EXPECT_EQ(cam_region_classify_point(region, &inKeepout), CAM_OUTSIDE);
    EXPECT_EQ(cam_region_classify_point(region, &inMargin), CAM_OUTSIDE);
    EXPECT_EQ(geo_list_count(keepout.get()), 4);
}

// In this call 0 is the answer for failure. A distance that is not a number cannot be used for
// growing, and the keep-out must not be silently skipped then: the output stays empty and the
// caller still has its region.
TEST_F(StrategiesTest, KeepOutThatCannotBeGrownAnswersZeroAndKeepsTheRegions)
{
    EdgeListPtr keepout(edgesOf(rectangle(8, 8, 12, 12)));
    RegionListPtr regions(regionsOf({regionOf({polygonContour(rectangle(0, 0, 20, 20))})}));
    RegionListPtr out(geo_list_new());
    EXPECT_EQ(cam_regions_minus_keepout(regions.get(), keepout.get(), std::nan(""), 1e-4, out.get()), 0);
    EXPECT_EQ(geo_list_count(regions.get()), 1);
    EXPECT_EQ(geo_list_count(out.get()), 0);
}

// The distance of -1 applies to the islands alone and a negative value makes them larger: 8 to 12
// becomes 7 to 13. The grown island stays clear of the wall, so both settings of renest must give
// the same region.
TEST_F(StrategiesTest, BoundaryAndIslandsAreNestedAndOnlyTheIslandsMove)
{
    EdgeListPtr boundary(edgesOf(rectangle(0, 0, 20, 20)));
    EdgeListPtr islands(edgesOf(rectangle(8, 8, 12, 12)));
    for (int renest : {0, 1}) {
        SCOPED_TRACE(renest);
        RegionListPtr out(geo_list_new());
        ASSERT_EQ(cam_regions_from_boundary_and_islands(boundary.get(), islands.get(), -1, renest, nullptr, 0,
                                                        1e-4, out.get()),
                  CAM_OK);
        ASSERT_EQ(geo_list_count(out.get()), 1);
        const auto* region = static_cast<const cam_region*>(geo_list_first_data(out.get()));
        ASSERT_EQ(geo_list_count(region->contours), 2);
        // The wall stays where it is; the island grows by 1 with sharp corners.
        cam_contour_update_bbox(cam_region_outer(region));
        // The box is a stored value, so it is brought up to date by the call above before it is
        // read.
        const geo_bbox box = cam_region_outer(region)->box;
        EXPECT_NEAR(box.xmin, 0, 1e-9);
        EXPECT_NEAR(box.ymin, 0, 1e-9);
        EXPECT_NEAR(box.xmax, 20, 1e-9);
        EXPECT_NEAR(box.ymax, 20, 1e-9);
        // Sharp corners make the grown island a full 6 x 6 square, which leaves 364. The rounded
        // growth used for keep-outs would take out less, 32 + pi, and fail here.
        EXPECT_NEAR(cam_region_area(region), 20 * 20 - 6 * 6, 1e-6);
        // The flags tell later steps which input an edge came from. The wall must carry the
        // boundary flag and no other, hence the exact comparison; on the island only the one bit
        // is tested.
        const cam_edge_use* outer = cam_contour_first_use(cam_region_outer(region));
        EXPECT_EQ(outer->flags, std::uint32_t{CAM_USE_BOUNDARY});
        // The outer contour comes first in the list, so the island is the second entry.
        const auto* island = static_cast<const cam_contour*>(geo_node_data(geo_node_next(geo_list_first(region->contours))));
        EXPECT_TRUE(cam_contour_first_use(island)->flags & CAM_USE_ISLAND);
        EXPECT_EQ(geo_list_count(boundary.get()), 4);
        EXPECT_EQ(geo_list_count(islands.get()), 4);
    }

    // Two points in an open list give a single edge, which encloses nothing. The missing island
    // list is accepted, so the answer concerns the boundary alone.
    EdgeListPtr nothing(edgesOf({{0, 0}, {1, 0}}, false));
    RegionListPtr none(geo_list_new());
    EXPECT_EQ(cam_regions_from_boundary_and_islands(nothing.get(), nullptr, -1, 0, nullptr, 0, 1e-4, none.get()),
              CAM_NO_REGION);
}

TEST_F(StrategiesTest, RegionBuildersRefuseCoordinatesTheToleranceCannotResolve)
{
    // At the default tolerance (points 1e-11 apart) doubles near 100,000 lie 1.5e-11 apart;
    // near the origin the same shapes are built.
    geo_set_tolerance(1e-12);
    // The shift moves the boundary and the islands together and keepoutShift moves the keep-out
    // alone, so each source of large coordinates can be tried by itself. The two codes differ in
    // the last case because the builder from edge lists is given no island distance.
    struct Case {
        const char* name;
        double shift, keepoutShift, islandDistance;
        int fromEdges, fromBoundaryAndIslands;
    };
    const Case cases[] = {
        {"near_the_origin", 0, 0, -1, CAM_OK, CAM_OK},
        {"far_from_the_origin", 1e5, 1e5, -1, CAM_COORDINATES_TOO_LARGE, CAM_COORDINATES_TOO_LARGE},
        {"keep_out_far_from_the_origin", 0, 1e5, -1, CAM_COORDINATES_TOO_LARGE, CAM_COORDINATES_TOO_LARGE},
        {"islands_grown_far_beyond_the_origin", 0, 0, -1e5, CAM_OK, CAM_COORDINATES_TOO_LARGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double s = c.shift, k = c.keepoutShift;
        EdgeListPtr boundary(edgesOf(rectangle(s, s, s + 20, s + 20)));
        EdgeListPtr islands(edgesOf(rectangle(s + 8, s + 8, s + 12, s + 12)));
        EdgeListPtr keepout(edgesOf(rectangle(k + 2, k + 2, k + 4, k + 4)));
        RegionListPtr fromEdges(geo_list_new()), fromBoth(geo_list_new());
        EXPECT_EQ(cam_regions_from_edge_list(boundary.get(), keepout.get(), 0.5, 1e-4, fromEdges.get()), c.fromEdges);
        EXPECT_EQ(cam_regions_from_boundary_and_islands(boundary.get(), islands.get(), c.islandDistance, 0,
                                                        keepout.get(), 0.5, 1e-4, fromBoth.get()),
                  c.fromBoundaryAndIslands);
        // A refusal must leave the output empty, with no region built from rounded points, and
        // must not touch the boundary's edges.
        EXPECT_EQ(geo_list_count(fromEdges.get()), c.fromEdges == CAM_OK ? 1 : 0);
        if (c.fromBoundaryAndIslands != CAM_OK) {
            EXPECT_EQ(geo_list_count(fromBoth.get()), 0);
        }
        EXPECT_EQ(geo_list_count(boundary.get()), 4);
    }
}

// A disc of radius 1 rolling inside the square misses a patch in each corner: the unit square
// there less a quarter disc, 1 - pi / 4 or about 0.215. The regions given here are the material
// itself, not the area for the tool's centre.
TEST_F(StrategiesTest, ContourPassesFindTheCornersARoundToolCannotReach)
{
    RegionListPtr regions(regionsOf({regionOf({polygonContour(rectangle(0, 0, 10, 10))})}));
    PocketPtr params = pocketParams(1, 1);
    RegionListPtr rest(geo_list_new());
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_contour_passes_run(regions.get(), params.get(), rest.get(), moves.get()), CAM_OK);
    EXPECT_EQ(geo_list_count(rest.get()), 4);
    EXPECT_EQ(geo_list_count(moves->moves), 0); // not asked to cut them
    for (geo_list_node* n = geo_list_first(rest.get()); n; n = geo_node_next(n))
        EXPECT_NEAR(cam_region_area(static_cast<cam_region*>(geo_node_data(n))), 1 - GEO_PI / 4, 1e-3);

    // Areas no larger than the limit are dropped.
    params->min_area = 0.5;
    // With the limit at 0.5 all four patches of about 0.215 fall away and the run still succeeds
    // with an empty list. No move list is needed as long as the passes are not to be cut.
    RegionListPtr none(geo_list_new());
    ASSERT_EQ(cam_contour_passes_run(regions.get(), params.get(), none.get(), nullptr), CAM_OK);
    EXPECT_EQ(geo_list_count(none.get()), 0);

    // A circle leaves nothing for a smaller disc.
    RegionListPtr circle(regionsOf({regionOf({circleContour(0, 0, 5)})}));
    params->min_area = 0;
    RegionListPtr nothing(geo_list_new());
    ASSERT_EQ(cam_contour_passes_run(circle.get(), params.get(), nothing.get(), nullptr), CAM_OK);
    EXPECT_EQ(geo_list_count(nothing.get()), 0);
}

TEST_F(StrategiesTest, ContourPassesCutTheCornersWithTheSmallerTool)
{
    RegionPtr material(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    // The list gets a copy because the material keeps its own owner and is still needed below to
    // measure the clearance.
    RegionListPtr regions(regionsOf({cam_region_copy(material.get())}));
    PocketPtr params = pocketParams(1, 1);
    // The offset of 1 belongs to the larger tool that leaves the corners uncut; pass_offset is the
    // radius of the smaller one that follows. Without emit_passes the corners would be found but
    // not cut.
    params->pass_offset = 0.2;
    params->pass_stepover = 0.3;
    params->emit_passes = 1;
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_contour_passes_run(regions.get(), params.get(), nullptr, moves.get()), CAM_OK);
    const std::vector<geo_point> cut = cutPoints(moves.get(), 0.02);
    ASSERT_FALSE(cut.empty());
    // The centre of the small tool must keep its radius of 0.2 from the walls, or it would cut
    // into them.
    EXPECT_GE(smallestClearance(material.get(), cut), 0.2 - 1e-3);
    // Every corner is reached as far as the small tool can.
    for (const geo_point& corner : rectangle(0, 0, 10, 10)) {
        double nearest = INFINITY;
        for (const geo_point& p : cut)
            nearest = std::min(nearest, geo_point_dist(&p, &corner));
        // A centre 0.2 away from both walls of a corner is 0.2 * sqrt(2), about 0.283, from the
        // corner itself, and cannot come nearer.
        EXPECT_NEAR(nearest, 0.2 * std::sqrt(2.0), 1e-2);
    }
    // A full run closes its list with these two moves, which the raster of one region leaves off:
    // its letters end with C.
    EXPECT_EQ(moveLetters(moves.get()).substr(moveLetters(moves.get()).size() - 2), "RT");
}

} // namespace

namespace {

// Holds a recipe and not a region, so a shape is built only when its case runs and goes straight
// into the list that owns it.
struct Awkward {
    const char* name;
    std::function<cam_region*()> make;
};

// Shapes at the edge of what can be cut: every strategy gives a defined result, never a
// move to a point that is not finite.
TEST_F(StrategiesTest, AwkwardRegionsGiveDefinedResultsAndFiniteMoves)
{
    const Awkward cases[] = {
        {"smaller_than_the_stepover", [] { return regionOf({polygonContour(rectangle(0, 0, 0.3, 0.2))}); }},
        {"repeated_vertex", [] { return regionOf({polygonContour({{0, 0}, {8, 0}, {8, 0}, {8, 6}, {0, 6}})}); }},
        {"collinear_vertices", [] { return regionOf({polygonContour({{0, 0}, {4, 0}, {8, 0}, {8, 6}, {0, 6}})}); }},
        {"thin_sliver", [] { return regionOf({polygonContour({{0, 0}, {30, 0}, {30, 0.01}})}); }},
        {"far_from_the_origin", [] { return regionOf({polygonContour(rectangle(1e5, 1e5, 1e5 + 9, 1e5 + 7))}); }},
        {"island_touching_the_outer_contour",
         [] { return regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(0, 4, 3, 6)))}); }},
        {"island_outside_the_outer_contour",
         [] { return regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(20, 4, 23, 6)))}); }},
        {"island_crossing_the_outer_contour",
         [] { return regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(-2, 4, 3, 6)))}); }},
        {"contour_without_uses", [] { return regionOf({cam_contour_new(nullptr, nullptr)}); }},
    };
    // Bad parameters and too many passes are left out on purpose: the settings below are valid, so
    // a refusal has to come from the shape. Which of these codes a shape gets is not fixed here.
    const std::vector<int> defined = {CAM_OK, CAM_OFFSET_FAILED, CAM_NO_CUT_REGION, CAM_NO_REGIONS};
    for (const Awkward& c : cases) {
        SCOPED_TRACE(c.name);
        RegionListPtr regions(regionsOf({c.make()}));
        PocketPtr params = pocketParams(0.5, 0.8);
        params->pass_offset = 0.1;
        params->pass_stepover = 0.15;
        params->emit_passes = 1;
        // All four strategies write to this one list, so the check for finite points at the end
        // covers whatever any of them added, including a run that failed partway.
        MovesPtr moves(cam_moves_new());
        EXPECT_THAT(defined, ::testing::Contains(cam_pocket_run(regions.get(), params.get(), moves.get())));
        EXPECT_THAT(defined, ::testing::Contains(cam_raster_run(regions.get(), params.get(), moves.get())));
        EXPECT_THAT(defined,
                    ::testing::Contains(cam_contour_passes_run(regions.get(), params.get(), nullptr, moves.get())));
        // These parameters are freed by hand. The check in between is an EXPECT, which carries on
        // after a failure; an ASSERT would leave the function and skip the free.
        cam_profile_params* profile = cam_profile_params_new();
        EXPECT_THAT(defined, ::testing::Contains(cam_profile_regions(
                                 static_cast<cam_region*>(geo_list_first_data(regions.get())), profile, moves.get())));
        cam_profile_params_free(profile);
        EXPECT_TRUE(allFinite(moves.get()));
    }
}

// Each group spoils a single value and keeps the rest usable, so the code can be blamed on that
// value: the angle, one coordinate of the start point, the tool offset and the profile offset.
// Comparisons with NAN are false, so a plain range check would let it through.
TEST_F(StrategiesTest, ValuesThatAreNotFiniteAreRefused)
{
    RegionListPtr regions(regionsOf({regionOf({polygonContour(rectangle(0, 0, 10, 10))})}));
    MovesPtr moves(cam_moves_new());
    PocketPtr angle = pocketParams(0.5, 1);
    angle->angle = NAN;
    EXPECT_EQ(cam_raster_run(regions.get(), angle.get(), moves.get()), CAM_BAD_PARAMETERS);
    PocketPtr start = pocketParams(0.5, 1);
    const geo_point nowhere = {NAN, 1};
    cam_pocket_params_set_start(start.get(), &nowhere);
    EXPECT_EQ(cam_raster_run(regions.get(), start.get(), moves.get()), CAM_BAD_PARAMETERS);
    PocketPtr passes = pocketParams(INFINITY, 1);
    EXPECT_EQ(cam_contour_passes_run(regions.get(), passes.get(), nullptr, moves.get()), CAM_BAD_PARAMETERS);
    EXPECT_EQ(geo_list_count(moves->moves), 0);
    cam_profile_params* profile = cam_profile_params_new();
    profile->offset = NAN;
    EXPECT_EQ(cam_profile_regions(static_cast<cam_region*>(geo_list_first_data(regions.get())), profile, moves.get()),
              CAM_BAD_PARAMETERS);
    cam_profile_params_free(profile);
}

} // namespace
