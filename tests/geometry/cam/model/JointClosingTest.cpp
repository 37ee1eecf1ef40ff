// Closing the joints of a built contour: short uses dropped, continuing uses merged, every
// joint met with the join for its edge types, and all of it once per contour.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/combine/Combine.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/JointClosing.h"
#include "geometry/cam/model/UseJoins.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace joint_closing_test {

geo_edge* segment(double x0, double y0, double x1, double y1)
{
    const geo_point a = {x0, y0}, b = {x1, y1};
    return geo_edge_new_line(&a, &b);
}

// The arc about (cx, cy) from the angle a0 to a1, in degrees, counter-clockwise where a1 > a0.
geo_edge* arcDegrees(double cx, double cy, double r, double a0, double a1)
{
    const double k = GEO_PI / 180;
    const geo_point c = {cx, cy}, s = {cx + r * std::cos(a0 * k), cy + r * std::sin(a0 * k)},
                    e = {cx + r * std::cos(a1 * k), cy + r * std::sin(a1 * k)};
    return geo_edge_new_arc_center(&c, &s, &e, a1 > a0 ? 1 : -1);
}

// A contour of the edges run forward, each use with the flags given (0 where none).
cam_contour* contourOfEdges(const std::vector<geo_edge*>& edges, const std::vector<std::uint32_t>& flags = {})
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (size_t i = 0; i < edges.size(); ++i) {
        cam_edge_use* use = cam_contour_push_edge(c, edges[i], 0);
        if (use && i < flags.size())
            use->flags = flags[i];
    }
    return c;
}

void expectPoint(const geo_point& p, double x, double y, double tolerance = 1e-12)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

constexpr double kGap = 0.02;

TEST(JointClosingTest, AContourIsClosedOnceAndTheLargestGapIsReported)
{
    // A square with gaps of 0.004 and 0.01 at two corners and none at the others.
    ContourPtr square(contourOfEdges({segment(0, 0, 10, 0), segment(10, 0.004, 10, 10), segment(10, 10, 0, 10),
                                      segment(0, 10.01, 0, 0)}));
    EXPECT_NEAR(cam_contour_close_joints(square.get(), kGap), 0.01, 1e-12);
    EXPECT_TRUE(square->flags & CAM_CONTOUR_JOINTS_CLOSED);
    EXPECT_TRUE(square->closed);
    EXPECT_TRUE(cam_contour_is_connected(square.get(), 0));
    // Opened again, a second call leaves it alone.
    const geo_point off = {10, 0.5};
    cam_edge_use_rebuild_end(cam_contour_first_use(square.get()), &off, true);
    EXPECT_EQ(cam_contour_close_joints(square.get(), kGap), 0);
    expectPoint(endOf(cam_contour_first_use(square.get())), 10, 0.5);
    EXPECT_EQ(cam_contour_close_joints(nullptr, kGap), 0);
}

TEST(JointClosingTest, AShortArcWhoseEndMovesBackPastItsStartBecomesALine)
{
    // A clockwise arc of 0.06 degrees from the origin, heading left: its end moved 0.02 to the
    // right of its start, an arc through its old middle would run nearly the whole circle.
    ContourPtr c(contourOfEdges({arcDegrees(0, 1, 1, -90, -90.06)}));
    cam_edge_use* use = cam_contour_first_use(c.get());
    const geo_point right = {0.02, 0};
    cam_edge_use_rebuild_end(use, &right, true);
    EXPECT_EQ(use->edge->type, GEO_EDGE_LINE);
    expectPoint(startOf(use), 0, 0);
    expectPoint(endOf(use), 0.02, 0);
    // A longer arc whose end moves a little keeps its turn.
    ContourPtr quarter(contourOfEdges({arcDegrees(0, 0, 1, 0, 90)}));
    use = cam_contour_first_use(quarter.get());
    const geo_point near = {-0.01, 1};
    cam_edge_use_rebuild_end(use, &near, true);
    double sweep = 0;
    ASSERT_TRUE(geo_edge_arc_sweep(use->edge, &sweep));
    EXPECT_NEAR(sweep, GEO_HALF_PI, 0.02);
}

TEST(JointClosingTest, LinesMeetWhereTheirCarriersCrossNotHalfwayAcrossTheGap)
{
    // Each side keeps its line: the corner closes at (10, 0), and the closing pair at (0, 0).
    ContourPtr square(contourOfEdges({segment(0, 0, 10, 0), segment(10, 0.01, 10, 10), segment(10, 10, 0, 10),
                                      segment(0, 10, 0, 0.01)}));
    cam_contour_close_joints(square.get(), kGap);
    ASSERT_EQ(geo_list_count(square->uses), 4);
    expectPoint(endOf(useAt(square.get(), 0)), 10, 0);
    expectPoint(startOf(useAt(square.get(), 1)), 10, 0);
    expectPoint(endOf(useAt(square.get(), 3)), 0, 0);
    expectPoint(startOf(useAt(square.get(), 0)), 0, 0);
    EXPECT_NEAR(cam_contour_area(square.get()), 100, 1e-9);
}

TEST(JointClosingTest, OpenEndsFartherApartThanTheGapStayOpen)
{
    ContourPtr open(contourOfEdges({segment(0, 0, 10, 0), segment(10, 0, 10, 10), segment(10, 10, 0, 10),
                                    segment(0, 10, 0, 0.5)}));
    EXPECT_EQ(cam_contour_close_joints(open.get(), kGap), 0);
    EXPECT_FALSE(open->closed);
    expectPoint(endOf(useAt(open.get(), 3)), 0, 0.5);
}

TEST(JointClosingTest, AShortUseGoesAndItsNeighboursMeet)
{
    // A chamfer of 0.007 at (10, 0): the sides meet in a sharp corner instead.
    ContourPtr chamfered(contourOfEdges({segment(0, 0, 9.995, 0), segment(9.995, 0, 10, 0.005),
                                         segment(10, 0.005, 10, 10), segment(10, 10, 0, 10), segment(0, 10, 0, 0)}));
    cam_contour_close_joints(chamfered.get(), kGap);
    ASSERT_EQ(geo_list_count(chamfered->uses), 4);
    expectPoint(endOf(useAt(chamfered.get(), 0)), 10, 0, 1e-9);
    EXPECT_NEAR(cam_contour_area(chamfered.get()), 100, 1e-9);

    // One shorter than the point tolerance goes too, and its neighbours meet all the same, halfway
    // across it: left apart by as much, they would take a thin triangle off the area each time.
    const double t = 0.3 * geo_point_tolerance();
    ContourPtr fine(contourOfEdges({segment(0, 0, 10 - t, 0), segment(10 - t, 0, 10, t), segment(10, t, 10, 10),
                                    segment(10, 10, 0, 10), segment(0, 10, 0, 0)}));
    cam_contour_close_joints(fine.get(), kGap);
    ASSERT_EQ(geo_list_count(fine->uses), 4);
    expectPoint(endOf(useAt(fine.get(), 0)), 10 - t / 2, t / 2, 1e-15);
    expectPoint(startOf(useAt(fine.get(), 1)), 10 - t / 2, t / 2, 1e-15);

    // Beside an arc, which rebuilt so short a way off could swing wide, the line moves its end to
    // the arc's start.
    ContourPtr rounded(contourOfEdges({segment(0, 0, 10 - t, 0), segment(10 - t, 0, 10, t),
                                       arcDegrees(5, t, 5, 0, 180), segment(0, t, 0, 0)}));
    cam_contour_close_joints(rounded.get(), kGap);
    ASSERT_EQ(geo_list_count(rounded->uses), 3);
    expectPoint(endOf(useAt(rounded.get(), 0)), 10, t, 1e-15);
    expectPoint(startOf(useAt(rounded.get(), 1)), 10, t, 1e-15);

    // Between two arcs the longer one moves its end (rebuilt through its old middle): the shorter
    // one stays as it was.
    ContourPtr arcs(contourOfEdges({arcDegrees(0, 0, 10, 180, 270), segment(0, -10, t, -10),
                                    arcDegrees(t, -7, 3, 270, 450), segment(t, -4, -10, 0)}));
    cam_contour_close_joints(arcs.get(), kGap);
    ASSERT_EQ(geo_list_count(arcs->uses), 3);
    expectPoint(endOf(useAt(arcs.get(), 0)), t, -10, 1e-13);
    expectPoint(startOf(useAt(arcs.get(), 1)), t, -10, 1e-15);

    // The last use is never taken for short.
    ContourPtr hook(contourOfEdges({segment(0, 0, 10, 0), segment(10, 0, 10.003, 0.004)}));
    cam_contour_close_joints(hook.get(), kGap);
    EXPECT_EQ(geo_list_count(hook->uses), 2);
}

TEST(JointClosingTest, AFinePolygonOfUsesShorterThanTheGapKeepsItsShape)
{
    // Forty sides of 0.0157 round a circle of radius 0.1: each use dropped is judged after its
    // neighbours met, so every other one stays, stretched to the corner of the two beside it.
    constexpr int kSides = 40;
    constexpr double kRadius = 0.1;
    std::vector<geo_edge*> sides;
    for (int i = 0; i < kSides; ++i) {
        const double a0 = 2 * GEO_PI * i / kSides, a1 = 2 * GEO_PI * (i + 1) / kSides;
        sides.push_back(segment(kRadius * std::cos(a0), kRadius * std::sin(a0), kRadius * std::cos(a1),
                                kRadius * std::sin(a1)));
    }
    ContourPtr polygon(contourOfEdges(sides));
    const double area = cam_contour_area(polygon.get());
    cam_contour_close_joints(polygon.get(), kGap);
    EXPECT_EQ(geo_list_count(polygon->uses), kSides / 2);
    EXPECT_TRUE(cam_contour_is_connected(polygon.get(), 0));
    // The twenty sides that stay, met at their carriers' crossings, bound the polygon within them.
    const double inradius = kRadius * std::cos(GEO_PI / kSides);
    EXPECT_NEAR(cam_contour_area(polygon.get()), kSides * inradius * inradius * std::tan(2 * GEO_PI / kSides) / 2, 1e-12);
    EXPECT_GT(cam_contour_area(polygon.get()), area);
}

TEST(JointClosingTest, UsesThatContinueEachOtherMergeWhenTheirFlagsAgree)
{
    struct Case {
        const char* name;
        std::vector<geo_edge* (*)()> edges;
        std::vector<std::uint32_t> flags;
        int uses;
    };
    // An open run: its last use is never dropped, so only a merge takes it.
    const Case cases[] = {
        {"lines, one short", {[] { return segment(0, 0, 5, 0); }, [] { return segment(5, 0, 5.005, 0); }}, {1, 1}, 1},
        {"lines, other flags", {[] { return segment(0, 0, 5, 0); }, [] { return segment(5, 0, 5.005, 0); }}, {1, 2}, 2},
        {"lines, both long", {[] { return segment(0, 0, 5, 0); }, [] { return segment(5, 0, 10, 0); }}, {1, 1}, 2},
        {"lines, turning", {[] { return segment(0, 0, 5, 0); }, [] { return segment(5, 0, 5.005, 0.001); }}, {1, 1}, 2},
        {"arcs of one circle", {[] { return arcDegrees(0, 0, 10, 0, 90); }, [] { return arcDegrees(0, 0, 10, 90, 90.05); }},
         {2, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<geo_edge*> edges;
        for (auto make : c.edges)
            edges.push_back(make());
        ContourPtr run(contourOfEdges(edges, c.flags));
        const geo_point start = startOf(cam_contour_first_use(run.get())), end = endOf(cam_contour_last_use(run.get()));
        cam_contour_close_joints(run.get(), kGap);
        ASSERT_EQ(geo_list_count(run->uses), c.uses);
        expectPoint(startOf(cam_contour_first_use(run.get())), start.x, start.y, 1e-9);
        expectPoint(endOf(cam_contour_last_use(run.get())), end.x, end.y, 1e-9);
        const cam_edge_use* first = cam_contour_first_use(run.get());
        if (first->edge->type == GEO_EDGE_ARC) {
            double radius = 0;
            ASSERT_TRUE(geo_edge_arc_radius(first->edge, &radius));
            EXPECT_NEAR(radius, 10, 1e-9);
        }
    }
}

TEST(JointClosingTest, AUseOverPartOfItsRecordIsWeighedByThePartItUses)
{
    // A use turning up between two others, over a part of a record far longer than the gap: it
    // goes where that part is shorter than the gap, whatever the record's length.
    struct Case {
        const char* name;
        geo_edge* (*record)();
        double t0, t1; // the part used
        int uses;
    };
    const Case cases[] = {
        {"a short part of a long line", [] { return segment(5, 0, 5, 10); }, 0, 0.001, 2},
        {"a long part of a long line", [] { return segment(5, 0, 5, 10); }, 0, 0.5, 3},
        {"a short part at the far end of a long line", [] { return segment(5, -9.99, 5, 0.01); }, 0.999, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geo_edge* part = c.record();
        const geo_param from = {c.t0, 0}, to = {c.t1, 0};
        ASSERT_TRUE(geo_edge_set_range(part, &from, &to));
        geo_point end;
        ASSERT_TRUE(geo_edge_end_point(part, &end));
        ContourPtr run(contourOfEdges({segment(0, 0, 5, 0), part, segment(end.x, end.y, 0, 20)}));
        cam_contour_close_joints(run.get(), kGap);
        EXPECT_EQ(geo_list_count(run->uses), c.uses);
        EXPECT_TRUE(cam_contour_is_connected(run.get(), 1e-9));
        expectPoint(startOf(cam_contour_first_use(run.get())), 0, 0);
        expectPoint(endOf(cam_contour_last_use(run.get())), 0, 20);
    }
}

TEST(JointClosingTest, TwoShortUsesMergedIntoALongOneStay)
{
    // Each half is shorter than the gap, the merged base is not: it stays and meets the side.
    ContourPtr run(contourOfEdges({segment(0, 0, 0.015, 0), segment(0.015, 0, 0.03, 0), segment(0.03, 0, 0.03, 5)}));
    cam_contour_close_joints(run.get(), kGap);
    ASSERT_EQ(geo_list_count(run->uses), 2);
    expectPoint(startOf(useAt(run.get(), 0)), 0, 0);
    expectPoint(endOf(useAt(run.get(), 0)), 0.03, 0);
    expectPoint(endOf(useAt(run.get(), 1)), 0.03, 5);
}

TEST(JointClosingTest, AnArcReachingIntoItsComplementKeepsItsFarEndWhenJoined)
{
    // The unit circle's quarter from 90 to 180 degrees, used from its middle on through its
    // complement; a line ends just short of where it starts.
    geo_edge* arc = arcDegrees(0, 0, 1, 90, 180);
    const geo_param from = {0.5, 0}, to = {1.5, 1};
    geo_edge_set_range(arc, &from, &to);
    const double k = GEO_PI / 180;
    const geo_point start = {std::cos(135 * k), std::sin(135 * k)};
    ContourPtr pair(contourOfEdges({segment(-2, start.y, start.x - 0.001, start.y), arc}));
    cam_edge_use* line = useAt(pair.get(), 0);
    cam_edge_use* turn = useAt(pair.get(), 1);
    expectPoint(startOf(turn), start.x, start.y);
    const geo_point farEnd = endOf(turn);
    ASSERT_TRUE(cam_edge_uses_join(line, turn));
    // The line's carrier crosses the circle where the arc starts: the arc stays as it was.
    expectPoint(endOf(line), start.x, start.y, 1e-9);
    expectPoint(startOf(turn), start.x, start.y, 1e-9);
    expectPoint(endOf(turn), farEnd.x, farEnd.y, 1e-9);
    geo_point centre;
    double radius = 0;
    ASSERT_TRUE(geo_edge_arc_center(turn->edge, &centre) && geo_edge_arc_radius(turn->edge, &radius));
    expectPoint(centre, 0, 0, 1e-9);
    EXPECT_NEAR(radius, 1, 1e-9);
}

TEST(JointClosingTest, ACircleOfALongAndAShortArcStaysACircle)
{
    // Merged, the two arcs would start and end at one point; without the short one the long one
    // could not close.
    struct Case {
        const char* name;
        double a0, a1, a2;
    };
    const Case cases[] = {
        {"short last", 0, 359.9, 360},
        {"short first", 0, 0.1, 360},
        {"short first, clockwise", 0, -0.1, -360}, // a clockwise arc need not be flat to be short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourPtr circle(contourOfEdges({arcDegrees(0, 0, 1, c.a0, c.a1), arcDegrees(0, 0, 1, c.a1, c.a2)}));
        ASSERT_TRUE(circle->closed);
        cam_contour_close_joints(circle.get(), kGap);
        EXPECT_TRUE(circle->closed);
        EXPECT_NEAR(std::fabs(cam_contour_area(circle.get())), GEO_PI, 1e-9);
    }
}

TEST(JointClosingTest, AnArcLeavingALineRunningBackAlongItMovesToTheLinesEnd)
{
    // A half circle turning back 0.005 beyond the line's end: its far end and far tangent stay,
    // the line stays, and the arc is rebuilt to start where the line ends.
    const geo_point centre = {10.005, 1}, from = {10.005, 0}, to = {10.005, 2};
    ContourPtr hook(contourOfEdges({segment(0, 0, 10, 0), geo_edge_new_arc_center(&centre, &from, &to, 1)}));
    EXPECT_NEAR(cam_contour_close_joints(hook.get(), kGap), 0.005, 1e-12);
    ASSERT_EQ(geo_list_count(hook->uses), 2);
    expectPoint(startOf(useAt(hook.get(), 0)), 0, 0);
    expectPoint(endOf(useAt(hook.get(), 0)), 10, 0);
    expectPoint(startOf(useAt(hook.get(), 1)), 10, 0, 1e-9);
    expectPoint(endOf(useAt(hook.get(), 1)), 10.005, 2, 1e-9);
    geo_point tangent;
    ASSERT_TRUE(cam_edge_use_end_tangent(useAt(hook.get(), 1), &tangent));
    EXPECT_NEAR(tangent.y, 0, 1e-9);
    EXPECT_LT(tangent.x, 0);
}

TEST(JointClosingTest, AShortLineFoldedBackAtAFlatArcsEndGoesAndTheArcKeepsItsBulge)
{
    // The top of a 40 x 30 rectangle: an arc bulging 0.0114 out over 27.3, then a line of 6.3e-5
    // run back along its end tangent, then the side on to the corner, which passes the arc's end
    // 2e-7 below it. The fold, shorter than the gap, goes; the arc meets the side where it
    // crosses the side's carrier beside its end, not where the carrier cuts its circle near the
    // corner 27 away, which would leave the bulge out of the region.
    ToleranceScope tolerance{1e-6};
    const geo_point corner = {40, 30}, arcEnd = {12.657233204063521, 30.000000000150415},
                    foldEnd = {12.65729639922508, 29.999999795017391};
    const double bulge = 0.00083292178349275952;
    ContourPtr top(contourOfEdges({segment(0, 0, 40, 0), segment(40, 0, 40, 30),
                                   geo_edge_new_arc_bulge(&corner, &arcEnd, bulge),
                                   geo_edge_new_line(&arcEnd, &foldEnd), segment(foldEnd.x, foldEnd.y, 0, 30),
                                   segment(0, 30, 0, 0)}));
    cam_contour_close_joints(top.get(), 1e-4);
    ASSERT_EQ(geo_list_count(top->uses), 5);
    const cam_edge_use* arc = useAt(top.get(), 2);
    ASSERT_EQ(arc->edge->type, GEO_EDGE_ARC);
    const geo_point met = endOf(arc);
    EXPECT_LT(geo_point_dist(&arcEnd, &met), 2e-4);
    const double sweep = 4 * std::atan(bulge), chord = 40 - arcEnd.x, radius = chord / (2 * std::sin(sweep / 2));
    const double segment = radius * radius / 2 * (sweep - std::sin(sweep));
    EXPECT_NEAR(std::fabs(cam_contour_area(top.get())), 1200 + segment, 1e-4);
}

TEST(JointClosingTest, GapsCloseAtTheEndsEachUseIsTravelledBy)
{
    // A square with its corner at (10, 10) cut by a quarter circle about it, gaps of 0.004 at
    // (10, 0) and 0.01 below the arc; run either way, its first side a whole line or half of a
    // longer one.
    struct Case {
        const char* name;
        bool reversed, trimmed;
    };
    const Case cases[] = {
        {"forward", false, false},
        {"backward", true, false},
        {"forward, first side trimmed", false, true},
        {"backward, first side trimmed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geo_edge* bottom = c.trimmed ? segment(0, 0, 20, 0) : segment(0, 0, 10, 0);
        if (c.trimmed) {
            const geo_param from = {0, 0}, to = {0.5, 0};
            geo_edge_set_range(bottom, &from, &to);
        }
        ContourPtr cut(contourOfEdges({bottom, segment(10, 0.004, 10, 8.99), arcDegrees(10, 10, 1, 270, 180),
                                       segment(9, 10, 0, 10), segment(0, 10, 0, 0)}));
        if (c.reversed)
            cam_contour_reverse(cut.get());
        EXPECT_NEAR(cam_contour_close_joints(cut.get(), kGap), 0.01, 1e-12);
        EXPECT_TRUE(cut->closed);
        EXPECT_TRUE(cam_contour_is_connected(cut.get(), 0));
        EXPECT_EQ(geo_list_count(cut->uses), 5);
        EXPECT_NEAR(cam_contour_area(cut.get()), (c.reversed ? -1 : 1) * (100 - GEO_PI / 4), 1e-9);
    }
}

// The box of a contour of lines closed at its joints is the box of its uses' ends, wherever the
// joints moved them: at the first and last uses too, and after uses went from either end.
TEST(JointClosingTest, TheBoxSpansTheUsesAsClosed)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> lines; // x0, y0, x1, y1 each
    };
    const Case cases[] = {
        {"one line", {{0, 0, 10, 0}}},
        {"open path", {{0, 0, 10, 0}, {10, 0, 10, 10}}},
        {"last use overshooting the first's start",
         {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, -0.01}}},
        {"first use falling short of the second's start",
         {{0, 0, 9.99, 0}, {10, -0.01, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}}},
        {"short use at the start", {{0, 0, 0.001, 0}, {0.001, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}}},
        {"short use at the end", {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0.001, 0.001}, {0.001, 0.001, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<geo_edge*> edges;
        for (const auto& l : c.lines)
            edges.push_back(segment(l[0], l[1], l[2], l[3]));
        ContourPtr contour(contourOfEdges(edges));
        cam_contour_close_joints(contour.get(), kGap);
        geo_bbox ends = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
            for (const geo_point& p : {startOf(static_cast<cam_edge_use*>(geo_node_data(n))),
                                       endOf(static_cast<cam_edge_use*>(geo_node_data(n)))}) {
                ends.xmin = std::min(ends.xmin, p.x);
                ends.ymin = std::min(ends.ymin, p.y);
                ends.xmax = std::max(ends.xmax, p.x);
                ends.ymax = std::max(ends.ymax, p.y);
            }
        EXPECT_EQ(contour->box.xmin, ends.xmin);
        EXPECT_EQ(contour->box.ymin, ends.ymin);
        EXPECT_EQ(contour->box.xmax, ends.xmax);
        EXPECT_EQ(contour->box.ymax, ends.ymax);
    }
}


// The limits at which a use outlasts the closing, bit for bit: a line's chord past twice the gap,
// an arc's within its half turn past four times it (a power of two, so the limits are exact).
TEST(JointClosingTest, AUseOutlastsTheClosingOnlyPastItsLimit)
{
    constexpr double gap = 1.0 / 64;
    const double justOver = std::nextafter(1.0, 2.0);
    struct Case {
        const char* name;
        geo_edge* edge;
        bool outlasts;
    };
    const Case cases[] = {
        {"line of twice the gap", segment(0, 0, 2 * gap, 0), false},
        {"line just past twice the gap", segment(0, 0, 2 * gap * justOver, 0), true},
        {"line of the gap", segment(0, 0, gap, 0), false},
        {"arc over a quarter turn well past the limit", arcDegrees(0, 0, 1, 0, 90), true},
        {"arc over three quarter turns", arcDegrees(0, 0, 1, 0, 270), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourPtr contour(contourOfEdges({c.edge}));
        const cam_edge_use* use = cam_contour_first_use(contour.get());
        EXPECT_EQ(cam_joint_use_outlasts(use, startOf(use), endOf(use), gap), c.outlasts);
    }
    // An arc whose chord is four times the gap to the bit, and one an ulp longer.
    for (const double reach : {4 * gap, 4 * gap * justOver}) {
        SCOPED_TRACE(reach);
        const geo_point s = {0, 0}, m = {2 * gap, gap / 8}, e = {reach, 0};
        ContourPtr contour(contourOfEdges({geo_edge_new_arc_3pt(&s, &m, &e)}));
        const cam_edge_use* use = cam_contour_first_use(contour.get());
        ASSERT_EQ(endOf(use).x, reach);
        EXPECT_EQ(cam_joint_use_outlasts(use, startOf(use), endOf(use), gap), reach > 4 * gap);
    }
}

// A walk over uses it reads whole asks the same of each record's chord, read once: the limits
// to the bit for lines and arcs, either way round, an arc at its half turn and just past it,
// and ends that carry a NaN or an infinity.
TEST(JointClosingTest, AWholeRecordOutlastsTheClosingAsAnyUseOfItDoes)
{
    constexpr double gap = 1.0 / 64;
    const double justOver = std::nextafter(1.0, 2.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto arc = [](double reach, double bulge) {
        const geo_point s = {0, 0}, e = {reach, 0};
        return geo_edge_new_arc_bulge(&s, &e, bulge);
    };
    // The kernel makes no line to such an end, but a record moved in place (as by an offset far
    // out) may hold one.
    auto lineMovedTo = [](double x) {
        geo_edge* line = segment(0, 0, 1, 0);
        static_cast<geo_line*>(line->curve)->x1 = x;
        return line;
    };
    struct Case {
        const char* name;
        geo_edge* edge;
        int direction;
        bool outlasts;
    };
    const Case cases[] = {
        {"line of twice the gap", segment(0, 0, 2 * gap, 0), 1, false},
        {"line an ulp past twice the gap", segment(0, 0, 2 * gap * justOver, 0), 1, true},
        {"line an ulp past twice the gap, run backwards", segment(0, 0, 2 * gap * justOver, 0), -1, true},
        {"flat arc of four times the gap across", arc(4 * gap, 0.1), 1, false},
        {"flat arc an ulp wider", arc(4 * gap * justOver, 0.1), 1, true},
        {"flat arc an ulp wider, run backwards", arc(4 * gap * justOver, -0.1), -1, true},
        {"half circle well past the limit", arc(1, 1), 1, true},
        {"arc just past its half turn", arc(1, justOver), 1, false},
        {"line to a point at infinity", lineMovedTo(inf), 1, true},
        {"line with an end that is not a number", lineMovedTo(nan), 1, false},
    };
    const cam_joint_limits limits(gap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourPtr contour(contourOfEdges({c.edge}));
        cam_edge_use* use = cam_contour_first_use(contour.get());
        use->direction = c.direction;
        ASSERT_TRUE(wholeRecord(use->edge));
        geo_point start, end;
        ASSERT_TRUE(travelledEnds(use, &start, &end));
        EXPECT_EQ(limits.wholeOutlasts(use->edge, geo_point_dist2(&end, &start)), c.outlasts);
        EXPECT_EQ(cam_joint_use_outlasts(use, start, end, gap), c.outlasts);
    }
}

// Whether a joint stays as the closing leaves it: where its ends lie within the point tolerance.
// The distance is told by its square away from the tolerance and measured near it; the cases
// lie at the tolerance on an axis and just inside and outside it across, either side of where
// the squares stop deciding, and at a tolerance whose square is too small to be exact. Ends that
// are one point stay, even at infinity; a NaN never does.
TEST(JointClosingTest, AJointStaysOnlyWithinThePointTolerance)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double across = std::sqrt(0.5);
    struct Case {
        const char* name;
        geo_point start;
        geo_point offset; // of the end from the start, in point tolerances
        bool stays;
    };
    const Case cases[] = {
        {"one point", {3, 4}, {0, 0}, true},
        {"zeros of either sign", {-0.0, -0.0}, {0, 0}, true},
        {"the tolerance along an axis", {0, 0}, {1, 0}, true},
        {"an ulp past the tolerance along an axis", {0, 0}, {std::nextafter(1.0, 2.0), 0}, false},
        {"the tolerance less a part in a billion across", {0, 0}, {across * (1 - 1e-9), across * (1 - 1e-9)}, true},
        {"the tolerance and a part in a billion across", {0, 0}, {across * (1 + 1e-9), across * (1 + 1e-9)}, false},
        {"the tolerance less a part in 100,000 across", {0, 0}, {across * (1 - 1e-5), -across * (1 - 1e-5)}, true},
        {"the tolerance and a part in 100,000 across", {0, 0}, {-across * (1 + 1e-5), across * (1 + 1e-5)}, false},
        {"far apart", {0, 0}, {1e6, 1e6}, false},
        {"one point at infinity", {inf, -inf}, {0, 0}, true},
        {"a point at infinity and a finite one", {0, 0}, {inf, 0}, false},
        {"an end that is not a number", {0, 0}, {nan, 0}, false},
    };
    // The default tolerance, a coarse one, and one whose square lies below the exact squares.
    // Setting them scales the point tolerance with rounding: the later tests get the set back whole.
    const geo_tolerance_set saved = geo_thread_tolerances;
    for (const double tolerance : {1e-12, 1e-6, 1e-153}) {
        geo_set_tolerance(tolerance);
        const double p = geo_point_tolerance();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at the tolerance " << tolerance);
            const geo_point end = {c.start.x + c.offset.x * p, c.start.y + c.offset.y * p};
            EXPECT_EQ(cam_joint_stays(end, c.start), c.stays);
        }
    }
    geo_thread_tolerances = saved;
}

// A slot 10 long and 2 wide, its half circles' ends (evaluated off their centres) taken as the
// lines' ends, so that every joint meets to the bit.
std::vector<geo_edge*> slotMeetingItsArcs()
{
    geo_edge* right = arcDegrees(10, 1, 1, -90, 90);
    geo_edge* left = arcDegrees(0, 1, 1, 90, 270);
    geo_point rs, re, ls, le;
    geo_edge_start_point(right, &rs);
    geo_edge_end_point(right, &re);
    geo_edge_start_point(left, &ls);
    geo_edge_end_point(left, &le);
    return {geo_edge_new_line(&le, &rs), right, geo_edge_new_line(&re, &ls), left};
}

// A closed contour of uses that all outlast the closing, whose joints meet to the bit, keeps
// every use and every end as it was: continuing lines that would merge were they short, arcs
// meeting their neighbours exactly.
TEST(JointClosingTest, AContourOfUsesOutlastingTheClosingIsLeftAsItIs)
{
    constexpr double gap = 1.0 / 64;
    const double side = 2 * gap * std::nextafter(1.0, 2.0);
    struct Case {
        const char* name;
        std::vector<geo_edge*> edges;
    };
    const Case cases[] = {
        {"square just past the limit on every side",
         {segment(0, 0, side, 0), segment(side, 0, side, side), segment(side, side, 0, side), segment(0, side, 0, 0)}},
        {"square of sides cut in two continuing lines",
         {segment(0, 0, 5, 0), segment(5, 0, 10, 0), segment(10, 0, 10, 5), segment(10, 5, 10, 10),
          segment(10, 10, 0, 10), segment(0, 10, 0, 0)}},
        {"slot of two half circles", slotMeetingItsArcs()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourPtr contour(contourOfEdges(c.edges));
        contour->closed = 1;
        std::vector<const cam_edge_use*> uses;
        std::vector<geo_point> ends;
        for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
            ASSERT_TRUE(cam_joint_use_outlasts(use, startOf(use), endOf(use), gap));
            uses.push_back(use);
            ends.push_back(startOf(use));
            ends.push_back(endOf(use));
        }
        EXPECT_EQ(cam_contour_close_joints(contour.get(), gap), 0);
        size_t k = 0;
        for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n), ++k) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
            ASSERT_LT(k, uses.size());
            EXPECT_EQ(use, uses[k]);
            const geo_point start = startOf(use), end = endOf(use);
            EXPECT_EQ(std::memcmp(&ends[2 * k], &start, sizeof start), 0) << "use " << k;
            EXPECT_EQ(std::memcmp(&ends[2 * k + 1], &end, sizeof end), 0) << "use " << k;
        }
        EXPECT_EQ(k, uses.size());
        EXPECT_TRUE(contour->closed);
    }
}

// A loop through the points, its last use ending the given distance above the first point (an
// open path has no last use back); marked closed as the loops' assembly marks it.
ContourPtr loopThrough(const std::vector<geo_point>& points, bool closed, double lastGap = 0)
{
    std::vector<geo_edge*> edges;
    for (size_t k = 0; k + 1 < points.size(); ++k)
        edges.push_back(segment(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y));
    if (closed)
        edges.push_back(segment(points.back().x, points.back().y, points[0].x, points[0].y + lastGap));
    ContourPtr loop(contourOfEdges(edges));
    loop->closed = closed;
    return loop;
}

// A diamond 10 long and twice the half height across, each side cut into the given number of
// lines, counter-clockwise.
std::vector<geo_point> diamond(double halfHeight, int linesPerSide)
{
    const geo_point corners[] = {{0, 0}, {5, -halfHeight}, {10, 0}, {5, halfHeight}};
    std::vector<geo_point> points;
    for (int side = 0; side < 4; ++side) {
        const geo_point& a = corners[side];
        const geo_point& b = corners[(side + 1) % 4];
        for (int k = 0; k < linesPerSide; ++k) {
            const double t = static_cast<double>(k) / linesPerSide;
            points.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    return points;
}

// A square ring 10 wide and half a unit thick, slit at its right side and run counter-clockwise
// from its corner at the origin, each of its sides cut into the given number of lines: about
// the middle of its box the terms of the outer sides are positive and those of the inner ones
// negative, and its last two sides alone outweigh the whole ring's area.
std::vector<geo_point> slitRing(int linesPerSide)
{
    const geo_point corners[] = {{0, 0},     {10, 0},     {10, 4.9},   {9.5, 4.9},  {9.5, 0.5}, {0.5, 0.5},
                                 {0.5, 9.5}, {9.5, 9.5}, {9.5, 5.1}, {10, 5.1}, {10, 10},   {0, 10}};
    const int count = static_cast<int>(std::size(corners));
    std::vector<geo_point> points;
    for (int side = 0; side < count; ++side) {
        const geo_point& a = corners[side];
        const geo_point& b = corners[(side + 1) % count];
        for (int k = 0; k < linesPerSide; ++k) {
            const double t = static_cast<double>(k) / linesPerSide;
            points.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    return points;
}

// The orientation found as the joints close is the one the closed loop has, whatever guess of
// its box is given: slit rings and diamonds about the sliver bound, where uses left out of the
// sum, or counted twice, tip the answer (the long ones past runs of uses counted together), a
// closing joint that moves the first use after it was counted, and a path left open.
TEST(JointClosingTest, TheOrientationFoundWhileClosingIsTheClosedLoops)
{
    const double p = geo_point_tolerance();
    struct Case {
        const char* name;
        std::vector<geo_point> points;
        bool closed;
        double lastGap;
        int orientation;
    };
    const Case cases[] = {
        {"counter-clockwise square", rectangle(0, 0, 10, 10), true, 0, CAM_CCW},
        {"clockwise square", reversed(rectangle(0, 0, 10, 10)), true, 0, CAM_CW},
        {"diamond a little thicker than a sliver", diamond(1.2 * p, 1), true, 0, CAM_CCW},
        {"diamond a little thinner than a sliver", diamond(0.8 * p, 1), true, 0, CAM_NO_ORIENTATION},
        {"long diamond a little thicker than a sliver", diamond(1.2 * p, 20), true, 0, CAM_CCW},
        {"clockwise long diamond", reversed(diamond(1.2 * p, 20)), true, 0, CAM_CW},
        {"slit ring", slitRing(1), true, 0, CAM_CCW},
        {"long slit ring", slitRing(7), true, 0, CAM_CCW},
        {"clockwise long slit ring", reversed(slitRing(7)), true, 0, CAM_CW},
        {"square whose last use ends off its start", rectangle(0, 0, 10, 10), true, 0.004, CAM_CCW},
        {"square with a short use", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.01}}, true, 0, CAM_CCW},
        {"open path", {{0, 0}, {10, 0}, {10, 10}}, false, 0, CAM_NO_ORIENTATION},
    };
    enum class Guess { OwnBox, OtherBox, None };
    for (const Case& c : cases) {
        ContourPtr reference = loopThrough(c.points, c.closed, c.lastGap);
        const double largest = cam_contour_close_joints(reference.get(), kGap);
        const int orientation = cam_contour_orientation(reference.get());
        EXPECT_EQ(orientation, c.orientation) << c.name;
        const geo_bbox own = reference->box;
        const geo_bbox other = {own.xmin + 1, own.ymin, own.xmax + 1, own.ymax};
        for (const Guess guess : {Guess::OwnBox, Guess::OtherBox, Guess::None}) {
            SCOPED_TRACE(testing::Message() << c.name << ", guess " << static_cast<int>(guess));
            ContourPtr loop = loopThrough(c.points, c.closed, c.lastGap);
            const geo_bbox* box = guess == Guess::OwnBox ? &own : guess == Guess::OtherBox ? &other : nullptr;
            int found = -1;
            EXPECT_EQ(cam_loop_close_joints(loop.get(), kGap, box, &found), largest);
            EXPECT_EQ(found, orientation);
            EXPECT_EQ(geo_list_count(loop->uses), geo_list_count(reference->uses));
            EXPECT_EQ(loop->closed, reference->closed);
            EXPECT_TRUE(loop->box.xmin == own.xmin && loop->box.ymin == own.ymin && loop->box.xmax == own.xmax &&
                        loop->box.ymax == own.ymax);
        }
    }
}

} // namespace joint_closing_test
