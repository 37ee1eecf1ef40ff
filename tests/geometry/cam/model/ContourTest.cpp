#include "tests/geometry/cam/Shapes.h"

#include "tests/geometry/kernel/Polylines.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/WalkedOrientation.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/RecordPools.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>

namespace {

TEST(ContourTest, SignedAreaFollowsTheDirectionOfTravel)
{
    ContourPtr ccw(polygonContour(rectangle(0, 0, 1, 1)));
    ContourPtr cw(polygonContour(reversed(rectangle(0, 0, 1, 1))));
    EXPECT_NEAR(cam_contour_area(ccw.get()), 1.0, 1e-12);
    EXPECT_NEAR(cam_contour_area(cw.get()), -1.0, 1e-12);
    EXPECT_EQ(cam_contour_orientation(ccw.get()), CAM_CCW);
    EXPECT_EQ(cam_contour_orientation(cw.get()), CAM_CW);
}

TEST(ContourTest, RegionAreaSubtractsItsIslands)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(4, 4, 6, 6)))}));
    EXPECT_NEAR(cam_region_area(region.get()), 96.0, 1e-9);
}

TEST(ContourTest, FullCircleIsClosedAndHasTheCircleArea)
{
    ContourPtr circle(circleContour(1, 2, 3));
    EXPECT_TRUE(circle->closed);
    EXPECT_NEAR(cam_contour_area(circle.get()), 3.141592653589793 * 9, 1e-9);
}

TEST(ContourTest, ASliverIsThinnerThanTheToleranceOnAverageWhateverItsArea)
{
    struct SliverCase {
        const char* name;
        std::vector<geo_point> corners; // in point tolerances
        bool closed;
        bool sliver;
        int orientation;
    };
    const SliverCase cases[] = {
        {"a long needle a quarter tolerance high", {{0, 0}, {1e6, 0}, {1e6, 0.25}}, true, true, CAM_NO_ORIENTATION},
        {"a long strip half a tolerance wide", {{0, 0}, {1e6, 0}, {1e6, 0.5}, {0, 0.5}}, true, true,
         CAM_NO_ORIENTATION},
        {"a long strip four tolerances wide", {{0, 0}, {1e6, 0}, {1e6, 4}, {0, 4}}, true, false, CAM_CCW},
        // Its area is far below the tolerance, yet it is some thirty tolerances wide.
        {"a small triangle", {{0, 0}, {100, 0}, {0, 100}}, true, false, CAM_CCW},
        {"a small clockwise triangle", {{0, 0}, {0, 100}, {100, 0}}, true, false, CAM_CW},
        {"an open needle", {{0, 0}, {1e6, 0}, {1e6, 0.25}}, false, false, CAM_NO_ORIENTATION},
    };
    for (const double tolerance : {1e-12, 1e-6}) {
        ToleranceScope scope{tolerance};
        const double p = geo_point_tolerance();
        for (const SliverCase& c : cases) {
            std::vector<geo_point> corners;
            for (const geo_point& q : c.corners)
                corners.push_back({q.x * p, q.y * p});
            ContourPtr contour(polygonContour(corners, c.closed));
            cam_contour_update_closed(contour.get());
            EXPECT_EQ(cam_contour_is_sliver(contour.get()), c.sliver) << c.name << " at " << tolerance;
            EXPECT_EQ(cam_contour_orientation(contour.get()), c.orientation) << c.name << " at " << tolerance;
        }
    }
    EXPECT_FALSE(cam_contour_is_sliver(nullptr));
}

TEST(ContourTest, ASmallCircleOfTwoHalvesIsASliverOnlyWithinTheTolerance)
{
    // A circle of radius r is a sliver when r <= p; its halves are longer than their boxes are
    // wide and high together.
    struct CircleCase {
        double radius; // in point tolerances
        bool sliver;
    };
    for (const double tolerance : {1e-12, 1e-6}) {
        ToleranceScope scope{tolerance};
        const double p = geo_point_tolerance();
        for (const CircleCase& c : {CircleCase{0.97, true}, CircleCase{1.03, false}, CircleCase{3, false}}) {
            const geo_point right = {c.radius * p, 0}, left = {-c.radius * p, 0};
            ContourPtr circle(cam_contour_new(nullptr, nullptr));
            cam_contour_push_edge(circle.get(), geo_edge_new_arc_bulge(&right, &left, 1), 0);
            cam_contour_push_edge(circle.get(), geo_edge_new_arc_bulge(&left, &right, 1), 0);
            ASSERT_EQ(geo_list_count(circle->uses), 2) << c.radius;
            ASSERT_TRUE(circle->closed) << c.radius;
            EXPECT_EQ(cam_contour_is_sliver(circle.get()), c.sliver) << c.radius << " at " << tolerance;
            EXPECT_EQ(cam_contour_orientation(circle.get()), c.sliver ? CAM_NO_ORIENTATION : CAM_CCW)
                << c.radius << " at " << tolerance;
        }
    }
}

// A closed contour of the edges, in order.
cam_contour* contourOfEdgeList(const std::vector<geo_edge*>& edges)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (geo_edge* e : edges)
        cam_contour_push_edge(c, e, 0);
    return c;
}

TEST(ContourTest, OrientationAndSliversFollowTheAreaOverTheLengthNearTheBound)
{
    // Each shape (p the point tolerance) either way round, at both tolerances: a sliver exactly
    // where twice its area is within p times its length, else oriented by its area's sign.
    for (const double tolerance : {1e-12, 1e-6}) {
        ToleranceScope scope{tolerance};
        const double p = geo_point_tolerance();
        auto pt = [](double x, double y) { return geo_point{x, y}; };
        auto line = [](geo_point a, geo_point b) { return geo_edge_new_line(&a, &b); };
        auto arc = [](geo_point a, geo_point b, double bulge) { return geo_edge_new_arc_bulge(&a, &b, bulge); };
        // A strip 10 long and w wide whose long sides bow in by s, as arcs.
        auto bowedStrip = [&](double w, double s) {
            return contourOfEdgeList({arc(pt(0, 0), pt(10, 0), -2 * s / 10), line(pt(10, 0), pt(10, w)),
                                      arc(pt(10, w), pt(0, w), -2 * s / 10), line(pt(0, w), pt(0, 0))});
        };
        auto lens = [&](double s) {
            return contourOfEdgeList({arc(pt(0, 0), pt(10, 0), 2 * s / 10), arc(pt(10, 0), pt(0, 0), 2 * s / 10)});
        };
        // A quarter disc whose arc is the first half of a half circle's record.
        auto quarterDisc = [&]() {
            const geo_point centre = {0, 0}, from = {1, 0}, to = {-1, 0};
            geo_edge* half = geo_edge_new_arc_center(&centre, &from, &to, 1);
            const geo_param start = {0, 0}, middle = {0.5, 0};
            geo_edge_set_range(half, &start, &middle);
            return contourOfEdgeList({line(pt(0, 0), pt(1, 0)), half, line(pt(0, 1), pt(0, 0))});
        };
        struct Case {
            const char* name;
            cam_contour* contour;
            bool sliver;
        };
        const Case cases[] = {
            {"strip 0.9 p wide", polygonContour(rectangle(0, 0, 10, 0.9 * p)), true},
            {"strip 1.1 p wide", polygonContour(rectangle(0, 0, 10, 1.1 * p)), false},
            {"strip 2.5 p wide, its sides bowing in by 1.2 p", bowedStrip(2.5 * p, 1.2 * p), true},
            {"strip 2.5 p wide, its sides bowing in by 0.9 p", bowedStrip(2.5 * p, 0.9 * p), false},
            {"lens 0.7 p high on each side", lens(0.7 * p), true},
            {"lens 0.8 p high on each side", lens(0.8 * p), false},
            {"more than a half circle closed by its chord", contourOfEdgeList({arc(pt(0, 0), pt(1, 0), 2),
                                                                              line(pt(1, 0), pt(0, 0))}),
             false},
            {"quarter disc of part of an arc's record", quarterDisc(), false},
        };
        for (const Case& c : cases) {
            ContourPtr contour(c.contour);
            ASSERT_TRUE(contour->closed) << c.name;
            for (const bool backwards : {false, true}) {
                if (backwards)
                    cam_contour_reverse(contour.get());
                const double area = cam_contour_area(contour.get());
                // The shape lies on the side of the bound it was made for.
                ASSERT_EQ(cam_area_is_sliver(area, cam_contour_length(contour.get())), c.sliver)
                    << c.name << " at " << tolerance;
                EXPECT_EQ(cam_contour_is_sliver(contour.get()), c.sliver) << c.name << " at " << tolerance;
                EXPECT_EQ(cam_contour_orientation(contour.get()),
                          c.sliver ? CAM_NO_ORIENTATION : area > 0 ? CAM_CCW : CAM_CW)
                    << c.name << " at " << tolerance << (backwards ? ", backwards" : "");
            }
        }
    }
}

TEST(ContourTest, ALinesFootJustBeyondItsEndStillWinsWhereItsBoxLiesFarther)
{
    // At tolerance 1e-6 a line 100 long takes feet up to 1e-4 beyond its ends. The point lies
    // 5e-5 beyond the end of the second line and 1e-6 above it; the first line, 1.6e-5 above
    // the point, is nearer than that line's box by more than the tolerance but not nearer than
    // its foot.
    ToleranceScope scope{1e-6};
    const double h = 1e-6, beyond = 5e-5, first = h + 1.6e-5;
    const geo_point a0 = {20, first}, a1 = {-100, first}, b0 = {-90, 0}, b1 = {10, 0}, p = {10 + beyond, h};
    ContourPtr lines(contourOfEdgeList({geo_edge_new_line(&a0, &a1), geo_edge_new_line(&b0, &b1)}));
    cam_contour_pos pos;
    geo_point foot;
    ASSERT_TRUE(cam_contour_nearest_point(lines.get(), &p, false, &pos, &foot));
    EXPECT_EQ(pos.use, cam_contour_last_use(lines.get()));
    EXPECT_NEAR(foot.x, 10 + beyond, 1e-12);
    EXPECT_NEAR(foot.y, 0, 1e-12);
}

TEST(ContourTest, OfTwoCandidatesAboutAsNearTheOnePassedSquarelyWins)
{
    // From the origin: a far line first, then a line ending 1 away that p lies off at a slant,
    // then a line whose foot lies 1 + p / 2 away square across it.
    const double h = geo_point_tolerance() / 2;
    const geo_point a0 = {-100, 50}, a1 = {100, 50}, b0 = {5, -5}, b1 = {1, 0}, c0 = {-1 - h, -5}, c1 = {-1 - h, 5};
    ContourPtr lines(contourOfEdgeList({geo_edge_new_line(&a0, &a1), geo_edge_new_line(&b0, &b1),
                                        geo_edge_new_line(&c0, &c1)}));
    const geo_point origin = {0, 0};
    cam_contour_pos pos;
    geo_point foot;
    ASSERT_TRUE(cam_contour_nearest_point(lines.get(), &origin, true, &pos, &foot));
    EXPECT_EQ(pos.use, cam_contour_last_use(lines.get()));
    EXPECT_DOUBLE_EQ(foot.x, -1 - h);
    EXPECT_NEAR(foot.y, 0, 1e-12);
}

// A contour run backwards use by use, as cam_contour_reverse leaves it.
cam_contour* runBackwards(cam_contour* contour)
{
    cam_contour_reverse(contour);
    return contour;
}

// The orientation gathered over a walk of the uses is the contour's, where the estimate decides
// and where the area and length have to be weighed (a sliver, a needle-thin loop), also with
// arcs and with uses run against their edges.
TEST(ContourTest, TheOrientationGatheredUseByUseIsTheContours)
{
    const double tol = geo_point_tolerance();
    const std::vector<RingUse> slot = {{false, {0, 0}, {}, {10, 0}},
                                       {true, {10, 0}, {12, 2}, {10, 4}},
                                       {false, {10, 4}, {}, {0, 4}},
                                       {true, {0, 4}, {-2, 2}, {0, 0}}};
    const struct {
        const char* name;
        cam_contour* contour;
        int orientation;
    } cases[] = {
        {"counter-clockwise square", polygonContour(rectangle(0, 0, 10, 10)), CAM_CCW},
        {"clockwise square", polygonContour(reversed(rectangle(0, 0, 10, 10))), CAM_CW},
        {"circle", circleContour(1, 2, 3), CAM_CCW},
        {"needle a quarter tolerance high", polygonContour({{0, 0}, {1e6 * tol, 0}, {1e6 * tol, 0.25 * tol}}),
         CAM_NO_ORIENTATION},
        {"strip two tolerances wide", polygonContour({{0, 0}, {1e6 * tol, 0}, {1e6 * tol, 2 * tol}, {0, 2 * tol}}),
         CAM_CCW},
        {"open path", polygonContour(rectangle(0, 0, 10, 10), false), CAM_NO_ORIENTATION},
        {"square run backwards", runBackwards(polygonContour(rectangle(0, 0, 10, 10))), CAM_CW},
        {"slot of lines and arcs", ringOfUses(slot).release(), CAM_CCW},
        {"slot run backwards", runBackwards(ringOfUses(slot).release()), CAM_CW},
    };
    for (const auto& c : cases) {
        ContourPtr contour(c.contour);
        // The second tally is given the records' ends as a walk reads them (none for the circle,
        // whose edge runs past its record's end).
        cam_orientation_tally tally(contour.get()), givenEnds(contour.get());
        for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
            const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
            tally.add(use);
            geo_point ends[2];
            givenEnds.add(use, wholeRecordEnds(use->edge, &ends[0], &ends[1]) ? &ends : nullptr);
        }
        EXPECT_EQ(tally.orientation(), c.orientation) << c.name;
        EXPECT_EQ(givenEnds.orientation(), c.orientation) << c.name;
        EXPECT_EQ(cam_contour_orientation(contour.get()), c.orientation) << c.name;
    }
}

// The orientation weighed over the contour's uses as a walk making them would.
cam_walked_orientation walkedOver(const cam_contour* contour)
{
    cam_walked_orientation walked;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        walked.add(use, startOf(use), endOf(use));
    }
    return walked;
}

// The orientation weighed as the uses were made, for the box the loop ends with, wherever that
// weighing proves one; the loop's own must be the same. The table runs along the edges of what
// is proven: strips either side of the width where the lengths' bound stops deciding, loops of
// both orientations far from the origin, arcs whose chords turn the other way, and gaps at the
// joints that move the terms about a reference far from the box's centre.
TEST(ContourTest, AnOrientationProvenAsTheUsesAreMadeIsTheFinishedLoops)
{
    const double tol = geo_point_tolerance();
    const double far = 1e6;
    const std::vector<RingUse> slot = {{false, {0, 0}, {}, {10, 0}},
                                       {true, {10, 0}, {12, 2}, {10, 4}},
                                       {false, {10, 4}, {}, {0, 4}},
                                       {true, {0, 4}, {-2, 2}, {0, 0}}};
    // Two chords turning clockwise under an arc most of a circle round: counter-clockwise.
    const std::vector<RingUse> tentUnderArc = {{false, {0, 0}, {}, {1, 0.1}},
                                               {false, {1, 0.1}, {}, {2, 0}},
                                               {true, {2, 0}, {1, 3}, {0, 0}}};
    auto strip = [tol](double width) {
        return polygonContour({{0, 0}, {1e6 * tol, 0}, {1e6 * tol, width * tol}, {0, width * tol}});
    };
    const struct {
        const char* name;
        cam_contour* contour;
        bool proven;
        int orientation;
    } cases[] = {
        {"counter-clockwise square", polygonContour(rectangle(0, 0, 10, 10)), true, CAM_CCW},
        {"clockwise square", polygonContour(reversed(rectangle(0, 0, 10, 10))), true, CAM_CW},
        {"square far from the origin", polygonContour(rectangle(far, far, far + 10, far + 10)), true, CAM_CCW},
        {"clockwise square far from the origin", polygonContour(reversed(rectangle(-far, far, 10 - far, far + 10))),
         true, CAM_CW},
        {"many-sided polygon", polygonContour(ellipse(50, 30, 2000)), true, CAM_CCW},
        {"strip just wider than twice the tolerance", strip(2.1), true, CAM_CCW},
        {"strip just narrower than twice the tolerance", strip(1.9), false, CAM_CCW},
        {"strip just wider than the tolerance", strip(1.1), false, CAM_CCW},
        {"sliver just narrower than the tolerance", strip(0.9), false, CAM_NO_ORIENTATION},
        {"slot of lines and arcs", ringOfUses(slot).release(), true, CAM_CCW},
        {"slot run backwards", runBackwards(ringOfUses(slot).release()), true, CAM_CW},
        {"chords turning clockwise under a large arc", ringOfUses(tentUnderArc).release(), false, CAM_CCW},
        {"ring climbing by gaps within the tolerance", ringOfUses(climbingRing(1000 * tol, 0.9 * tol, 20)).release(),
         false, CAM_NO_ORIENTATION},
        {"climbing ring run backwards", runBackwards(ringOfUses(climbingRing(1000 * tol, 0.9 * tol, 20)).release()),
         false, CAM_NO_ORIENTATION},
    };
    for (const auto& c : cases) {
        ContourPtr contour(c.contour);
        const cam_walked_orientation walked = walkedOver(contour.get());
        int orientation = -1;
        const bool proven = walked.proven(contour->box, &orientation);
        EXPECT_EQ(proven, c.proven) << c.name;
        EXPECT_EQ(cam_contour_orientation(contour.get()), c.orientation) << c.name;
        if (proven) {
            EXPECT_EQ(orientation, c.orientation) << c.name;
        }
    }
}

// Only whole records of lines and arcs are weighed: a loop with a use trimmed inside its edge is
// left to its own walk.
TEST(ContourTest, AnOrientationIsNotProvenForALoopWithATrimmedUse)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    cam_edge_use* first = cam_contour_first_use(square.get());
    first->edge->end.t = 0.5;
    const cam_walked_orientation walked = walkedOver(square.get());
    int orientation = -1;
    EXPECT_FALSE(walked.proven(square->box, &orientation));
}

TEST(ContourTest, OpenContourHasNoOrientationAndIsNotReversedBySettingOne)
{
    ContourPtr open(polygonContour(rectangle(0, 0, 1, 1), false));
    EXPECT_FALSE(open->closed);
    EXPECT_EQ(cam_contour_orientation(open.get()), CAM_NO_ORIENTATION);
    cam_contour_set_orientation(open.get(), 0);
    EXPECT_EQ(cam_contour_first_use(open.get())->direction, 1);
}

TEST(ContourTest, ReversingTwiceRestoresDirectionsAndSwapsCornerCodesEachTime)
{
    ContourPtr c(polygonContour(rectangle(0, 0, 1, 1)));
    cam_contour_first_use(c.get())->corner = CAM_CORNER_CONVEX;
    cam_contour_last_use(c.get())->corner = CAM_CORNER_CONCAVE;
    cam_contour_reverse(c.get());
    EXPECT_EQ(cam_contour_orientation(c.get()), CAM_CW);
    // Each joint now ends the use that was after it, seen from the other side.
    const auto* beforeLast = static_cast<cam_edge_use*>(geo_node_data(c->uses->last->previous));
    EXPECT_EQ(beforeLast->corner, CAM_CORNER_CONCAVE);
    EXPECT_EQ(cam_contour_last_use(c.get())->corner, CAM_CORNER_CONVEX);
    EXPECT_EQ(cam_contour_first_use(c.get())->corner, CAM_CORNER_UNKNOWN);
    cam_contour_reverse(c.get());
    EXPECT_EQ(cam_contour_first_use(c.get())->corner, CAM_CORNER_CONVEX);
    EXPECT_EQ(cam_contour_last_use(c.get())->corner, CAM_CORNER_CONCAVE);
    EXPECT_EQ(cam_contour_first_use(c.get())->direction, 1);
}

TEST(ContourTest, StartingAtACornerSplitsNothingAndAtMidEdgeSplitsTheEdge)
{
    ContourPtr c(polygonContour(rectangle(0, 0, 10, 10)));
    cam_edge_use* second = static_cast<cam_edge_use*>(geo_node_data(geo_list_second(c->uses)));
    cam_contour_pos atCorner = {second, second->edge->start};
    ASSERT_EQ(cam_contour_start_at(c.get(), &atCorner), 1);
    EXPECT_EQ(geo_list_count(c->uses), 4);
    EXPECT_EQ(cam_contour_first_use(c.get()), second);

    cam_contour_pos mid = {second, {0.5, 1}};
    ASSERT_EQ(cam_contour_start_at(c.get(), &mid), 1);
    EXPECT_EQ(geo_list_count(c->uses), 5);
    geo_point s;
    cam_contour_start_point(c.get(), &s);
    EXPECT_NEAR(s.x, 10, 1e-12);
    EXPECT_NEAR(s.y, 5, 1e-12);
    EXPECT_TRUE(c->closed);
    EXPECT_NEAR(cam_contour_area(c.get()), 100, 1e-9);
}

TEST(ContourTest, StartingAtTheEndOfTheLastUseLeavesTheContourAsItIs)
{
    ContourPtr c(polygonContour(rectangle(0, 0, 10, 10)));
    cam_edge_use* first = cam_contour_first_use(c.get());
    cam_edge_use* last = cam_contour_last_use(c.get());
    cam_contour_pos end = {last, last->edge->end};
    EXPECT_EQ(cam_contour_start_at(c.get(), &end), 1);
    EXPECT_EQ(cam_contour_first_use(c.get()), first);
}

TEST(ContourTest, StartingAnOpenContourAnywhereFails)
{
    ContourPtr c(polygonContour(rectangle(0, 0, 10, 10), false));
    cam_contour_pos pos = {cam_contour_first_use(c.get()), {0.5, 1}};
    EXPECT_EQ(cam_contour_start_at(c.get(), &pos), 0);
}

TEST(ContourTest, CollinearLinesOfOneOriginMergeButBoundaryAndIslandStayApart)
{
    ContourPtr c(polygonContour({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false));
    cam_contour_mark_boundary(c.get());
    EXPECT_EQ(cam_contour_merge_collinear(c.get()), 2);
    EXPECT_EQ(geo_list_count(c->uses), 1);

    ContourPtr mixed(polygonContour({{0, 0}, {1, 0}, {2, 0}}, false));
    cam_contour_first_use(mixed.get())->flags = CAM_USE_BOUNDARY;
    cam_contour_last_use(mixed.get())->flags = CAM_USE_ISLAND;
    EXPECT_EQ(cam_contour_merge_collinear(mixed.get()), 0);
}

TEST(ContourTest, NearestPointBeyondACornerIsTheCorner)
{
    ContourPtr c(polygonContour(rectangle(0, 0, 10, 10)));
    const geo_point p = {12, 13};
    geo_point foot;
    cam_contour_pos pos;
    ASSERT_TRUE(cam_contour_nearest_point(c.get(), &p, &pos, &foot));
    EXPECT_NEAR(foot.x, 10, 1e-12);
    EXPECT_NEAR(foot.y, 10, 1e-12);
}

TEST(ContourTest, RegionCopyIsDeepAndRemembersItsSource)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    region->tag = 7;
    RegionPtr copy(cam_region_copy(region.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag, 7);
    EXPECT_EQ(copy->source, region.get());
    EXPECT_NE(cam_region_outer(copy.get()), cam_region_outer(region.get()));
    EXPECT_EQ(cam_contour_first_use(cam_region_outer(copy.get()))->source,
              cam_contour_first_use(cam_region_outer(region.get())));
    EXPECT_NEAR(cam_region_area(copy.get()), 100, 1e-9);
}

// A span copy is closed exactly when its uses meet: the whole of a closed contour, not a part
// of it, and never a copy of an open path.
TEST(ContourTest, SpanCopyIsClosedOnlyWhenItsUsesMeet)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ContourPtr path(polygonContour(rectangle(0, 0, 10, 10), false));
    struct Case {
        const char* name;
        const cam_contour* contour;
        int first, last; // use indices; -1 for the contour's end
        bool closed;
        int uses;
    };
    const Case cases[] = {
        {"whole square", square.get(), -1, -1, true, 4},
        {"three sides of the square", square.get(), 0, 2, false, 3},
        {"last side alone", square.get(), 3, 3, false, 1},
        {"whole open path", path.get(), -1, -1, false, 3},
    };
    for (const Case& c : cases) {
        ContourPtr copy(cam_contour_copy_span(c.contour, c.first < 0 ? nullptr : useAt(c.contour, c.first),
                                              c.last < 0 ? nullptr : useAt(c.contour, c.last)));
        ASSERT_TRUE(copy) << c.name;
        EXPECT_EQ(copy->closed, c.closed) << c.name;
        EXPECT_EQ(geo_list_count(copy->uses), c.uses) << c.name;
    }
}

// A copy made backwards as it is copied is the copy reversed afterwards, to the bit: the same
// edges run the other way, every joint's code and values moved to the use now before it, the
// same box and closed flag.
TEST(ContourTest, ACopyMadeBackwardsIsTheCopyReversed)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    useAt(square.get(), 0)->corner = CAM_CORNER_CONVEX;
    useAt(square.get(), 0)->corner_values[0] = 0.5;
    useAt(square.get(), 3)->corner = CAM_CORNER_CONCAVE;
    useAt(square.get(), 3)->corner_values[1] = -2;
    // The top side's edge turned round and run backwards: the same path.
    cam_edge_use* top = useAt(square.get(), 2);
    const geo_point left = {0, 10}, right = {10, 10};
    geo_edge_free(top->edge);
    top->edge = geo_edge_new_line(&left, &right);
    top->direction = -1;
    ContourPtr path(polygonContour({{0, 0}, {4, 1}, {6, 5}}, false));
    useAt(path.get(), 1)->corner = CAM_CORNER_TANGENT;
    ContourPtr ring = barrelRing();
    useAt(ring.get(), 1)->corner = CAM_CORNER_CONVEX;
    ContourPtr single(circleContour(1, 2, 3));
    const struct {
        const char* name;
        const cam_contour* contour;
    } cases[] = {{"square with a use run backwards", square.get()},
                 {"open path", path.get()},
                 {"ring of lines and arcs", ring.get()},
                 {"one whole circle", single.get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContourPtr expected(cam_contour_copy_span(c.contour, nullptr, nullptr));
        cam_contour_reverse(expected.get());
        cam_contour_copier copier(c.contour, true);
        for (geo_list_node* n = geo_list_first(c.contour->uses); n; n = geo_node_next(n))
            copier.add(static_cast<cam_edge_use*>(geo_node_data(n)));
        ContourPtr copy(copier.finish());
        ASSERT_TRUE(copy && expected);
        EXPECT_EQ(copy->closed, expected->closed);
        EXPECT_EQ(copy->source, c.contour);
        EXPECT_EQ(std::memcmp(&copy->box, &expected->box, sizeof(geo_bbox)), 0);
        ASSERT_EQ(geo_list_count(copy->uses), geo_list_count(expected->uses));
        for (int k = 0; k < geo_list_count(copy->uses); ++k) {
            const cam_edge_use* a = useAt(copy.get(), k);
            const cam_edge_use* b = useAt(expected.get(), k);
            EXPECT_EQ(a->contour, copy.get()) << k;
            EXPECT_EQ(a->source, b->source) << k;
            EXPECT_EQ(a->direction, b->direction) << k;
            EXPECT_EQ(a->corner, b->corner) << k;
            EXPECT_EQ(std::memcmp(a->corner_values, b->corner_values, sizeof a->corner_values), 0) << k;
            EXPECT_EQ(a->edge->type, b->edge->type) << k;
            const geo_point s = startOf(a), e = endOf(a), sb = startOf(b), eb = endOf(b);
            EXPECT_EQ(std::memcmp(&s, &sb, sizeof s), 0) << k;
            EXPECT_EQ(std::memcmp(&e, &eb, sizeof e), 0) << k;
        }
    }
}

// A copier that runs out of nothing to copy, or is never finished, leaves nothing behind.
TEST(ContourTest, ACopierOfNoContourMakesNoCopy)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 1, 1)));
    cam_contour_copier none(nullptr, false);
    none.add(cam_contour_first_use(square.get()));
    EXPECT_EQ(none.finish(), nullptr);
    cam_contour_copier abandoned(square.get(), true);
    abandoned.add(cam_contour_first_use(square.get())); // freed with the copier
}

// A copy takes its records from the pools of the thread that makes it; it may be freed on
// another thread, while that thread's pools are in use and after the maker has ended.
TEST(ContourTest, ACopyMadeOnOneThreadIsFreedOnAnother)
{
    ContourPtr ellipseContour(polygonContour(ellipse(10, 6, 64)));
    ContourPtr held(cam_contour_copy_span(ellipseContour.get(), nullptr, nullptr)); // keeps this thread's pools in use
    ContourPtr forward, backward;
    std::thread maker([&] {
        ContourPtr own(cam_contour_copy_span(ellipseContour.get(), nullptr, nullptr));
        forward.reset(cam_contour_copy_span(ellipseContour.get(), nullptr, nullptr));
        cam_contour_copier copier(own.get(), true);
        for (geo_list_node* n = geo_list_first(own->uses); n; n = geo_node_next(n))
            copier.add(static_cast<cam_edge_use*>(geo_node_data(n)));
        backward.reset(copier.finish());
    });
    maker.join();
    ASSERT_TRUE(forward && backward);
    EXPECT_EQ(geo_list_count(forward->uses), geo_list_count(ellipseContour->uses));
    EXPECT_EQ(geo_list_count(backward->uses), geo_list_count(ellipseContour->uses));
    EXPECT_EQ(std::memcmp(&forward->box, &ellipseContour->box, sizeof(geo_bbox)), 0);
    EXPECT_NEAR(cam_contour_area(backward.get()), -cam_contour_area(ellipseContour.get()), 1e-9);
    std::thread freer([&] { forward.reset(); });
    freer.join();
    backward.reset();
}

// Freeing a contour gives every record it owns back where it came from, whatever its edges'
// types: the live counts of the pools of nodes, uses, edges, lines and arcs (which corners share)
// are what they were before it was made. A record left out, or given to another kind's pool,
// moves them; the leak checker sees a record freed nowhere.
TEST(ContourTest, FreeingAContourGivesEveryRecordBackToItsPool)
{
    const geo_point a = {0, 0}, b = {10, 0}, c = {10, 10}, alongX = {1, 0}, alongY = {0, 1};
    auto ofEdges = [](std::vector<geo_edge*> edges) {
        cam_contour* contour = cam_contour_new(nullptr, nullptr);
        for (geo_edge* edge : edges)
            cam_contour_push_edge(contour, edge, 0);
        return contour;
    };
    const struct {
        const char* name;
        std::function<cam_contour*()> make;
        int uses;
    } cases[] = {
        {"lines", [] { return polygonContour(rectangle(0, 0, 10, 10)); }, 4},
        {"lines and arcs", [] { return barrelRing().release(); }, 4},
        {"a whole circle", [] { return circleContour(1, 2, 3); }, 1},
        {"a corner between lines",
         [&] { return ofEdges({geo_edge_new_line(&a, &b), geo_edge_new_corner(&b, &alongX, &alongY),
                               geo_edge_new_line(&b, &c)}); },
         3},
        {"a polyline", [&] { return ofEdges({geo_edge_new_polyline(chain({0, 0, 0.5, 4, 0, 0, 4, 4, 0}))}); }, 1},
        {"no uses", [] { return cam_contour_new(nullptr, nullptr); }, 0},
    };
    const cam_use_record_pools pools = cam_use_record_pools_of_thread();
    const std::pair<const char*, geo_cache*> kinds[] = {{"nodes", pools.nodes}, {"uses", pools.uses},
                                                        {"edges", pools.edges}, {"lines", pools.lines},
                                                        {"arcs", pools.arcs}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<int> before;
        for (const auto& kind : kinds)
            before.push_back(kind.second->live());
        cam_contour* contour = k.make();
        ASSERT_NE(contour, nullptr);
        EXPECT_EQ(geo_list_count(contour->uses), k.uses);
        cam_contour_free(contour);
        for (size_t i = 0; i < std::size(kinds); ++i)
            EXPECT_EQ(kinds[i].second->live(), before[i]) << kinds[i].first;
    }
}

// A contour filled by deferred pushes keeps its old closed flag until it is updated.
TEST(ContourTest, DeferredPushesLeaveTheClosedFlagToTheCaller)
{
    const std::vector<geo_point> pts = rectangle(0, 0, 10, 10);
    ContourPtr c(cam_contour_new(nullptr, nullptr));
    for (size_t i = 0; i < pts.size(); ++i) {
        cam_edge_use* use = cam_edge_use_new(nullptr, geo_edge_new_line(&pts[i], &pts[(i + 1) % pts.size()]), 1);
        ASSERT_TRUE(cam_contour_push_use_deferred(c.get(), use, 0));
        EXPECT_EQ(use->contour, c.get());
    }
    EXPECT_FALSE(c->closed);
    EXPECT_NEAR(c->box.xmax, 10, 1e-12);
    EXPECT_NEAR(c->box.ymax, 10, 1e-12);
    EXPECT_TRUE(cam_contour_update_closed(c.get()));
}

// Uses are recycled through a pool: a use made in the block of a freed one starts clean, and a
// freed use takes its edge with it (the leak checker sees an edge left behind).
TEST(ContourTest, ANewUseStartsCleanInTheBlockOfAFreedOne)
{
    const geo_point a = {0, 0}, b = {1, 0};
    cam_edge_use* held = cam_edge_use_new(nullptr, geo_edge_new_line(&a, &b), 1); // keeps the pool in use
    cam_edge_use* old = cam_edge_use_new(nullptr, geo_edge_new_line(&a, &b), -1);
    ASSERT_TRUE(held && old);
    old->flags = CAM_USE_ISLAND | CAM_USE_CAP;
    old->corner = CAM_CORNER_CONCAVE;
    old->source = held;
    const auto oldBlock = reinterpret_cast<std::uintptr_t>(old);
    cam_edge_use_free(old);
    cam_edge_use* fresh = cam_edge_use_new(nullptr, geo_edge_new_line(&b, &a), 1);
    ASSERT_NE(fresh, nullptr);
    if (GEO_POOL_CAPACITY > 0) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fresh), oldBlock) << "the freed use's block is taken again";
    }
    EXPECT_EQ(fresh->contour, nullptr);
    EXPECT_EQ(fresh->source, nullptr);
    EXPECT_EQ(fresh->direction, 1);
    EXPECT_EQ(fresh->flags, 0u);
    EXPECT_EQ(fresh->corner, CAM_CORNER_UNKNOWN);
    cam_edge_use_free(fresh);
    cam_edge_use_free(held);
}

} // namespace
