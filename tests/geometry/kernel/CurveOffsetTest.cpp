/*
 * Checks offsets of polygons, polylines and spline edges against shapes whose offsets can be
 * worked out by hand. A positive distance lies to the right of travel and a negative one to the
 * left, so a counter-clockwise square grows with the first and shrinks with the second. Polygon
 * corners are mitred, while polyline corners get arcs on the outer side and are trimmed on the
 * inner side. Results arrive in lists, and a test must free the entries as well as the list:
 * freeRuns does so for polylines, geo_list_delete_with for edges.
 */
#include "geometry/kernel/CurveOffset.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/SplineEval.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/GeometryExpect.h"
#include "tests/geometry/kernel/Polylines.h"
#include "tests/geometry/kernel/Splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Copies the pointers in list order and takes no ownership: the runs still have to be freed
// through freeRuns.
std::vector<geo_polyline*> runsOf(geo_list* list)
{
    std::vector<geo_polyline*> out;
    for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n))
        out.push_back(static_cast<geo_polyline*>(geo_node_data(n)));
    return out;
}

// The runs go first and the list last, because the list is what leads to them.
void freeRuns(geo_list* list)
{
    for (geo_polyline* pl : runsOf(list))
        geo_polyline_free(pl);
    geo_list_delete(list);
}

// Every point of the run lies at |d| from the square of side 2 about the origin.
double distanceToSquare(const geo_point& p)
{
    // dx and dy tell how far the point is beyond the side lines at 1. Past a corner both are
    // positive and the distance is to the corner itself: (1.3, 1.4) gives 0.3 and 0.4, hence 0.5.
    // Beside a side only the larger one counts.
    const double dx = std::fabs(p.x) - 1, dy = std::fabs(p.y) - 1;
    if (dx > 0 && dy > 0)
        return std::hypot(dx, dy);
    return std::fmax(dx, dy) > 0 ? std::fmax(dx, dy) : std::fmax(dx, dy);
}

TEST(PolygonSplineEdge, UniformKnotsRunFromMinusOne)
{
    const geo_point pts[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const EdgePtr e(geo_edge_new_spline_polygon(pts, 4, nullptr));
    ASSERT_TRUE(e);
    const auto* s = static_cast<const geo_spline*>(e->curve);
    // Starting the knots at -1 puts vertex i at parameter i, so the four points give a range from
    // 0 to 3.
    EXPECT_EQ(std::vector<double>(s->knots, s->knots + 6), (std::vector<double>{-1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(e->start.t, 0);
    EXPECT_EQ(e->end.t, 3);
    geo_point p;
    // 1.5 lies between knots[2] = 1 and knots[3] = 2, halfway along the side from (1, 0) to (1,
    // 1).
    const geo_param mid = {1.5, 2};
    ASSERT_TRUE(geo_edge_point_at(e.get(), &mid, &p));
    EXPECT_POINT_NEAR(p, (geo_point{1, 0.5}), 1e-15);
}

TEST(PolygonOffset, MitresCornersAndEndsARunWhereTheMitreFoldsBack)
{
    const geo_point square[3] = {{0, 0}, {2, 0}, {2, 2}};
    geo_point out[3];
    // The distance -0.5 goes to the left, into the square. The middle corner moves along both axes
    // to the mitre, while the last point has one leg only and moves straight sideways.
    ASSERT_EQ(geo_points_offset_chain(square, 3, -0.5, out), 3);
    EXPECT_POINT_NEAR(out[1], (geo_point{1.5, 0.5}), 1e-15);
    EXPECT_POINT_NEAR(out[2], (geo_point{1.5, 2}), 1e-15);
    // A leg that reverses the previous one ends the run at that vertex, at its plain offset.
    const geo_point back[4] = {{0, 0}, {2, 0}, {1, 0}, {1, 3}};
    geo_point run[4];
    // Two of the four points are filled. The first leg runs along +x, so 0.5 to its right is y =
    // -0.5, and a mitre between opposite directions would have no finite tip.
    ASSERT_EQ(geo_points_offset_chain(back, 4, 0.5, run), 2);
    EXPECT_POINT_NEAR(run[1], (geo_point{2, -0.5}), 1e-15);
}

TEST(PolygonOffset, SplineEdgeOfASquareOffsetsIntoOneClosedRun)
{
    const geo_point pts[5] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    const EdgePtr e(geo_edge_new_spline_polygon(pts, 5, nullptr));
    geo_list* list = geo_list_new();
    EXPECT_EQ(geo_edge_offset_into(e.get(), 0.25, list), 1);
    ASSERT_EQ(geo_list_count(list), 1);
    const auto* s = static_cast<const geo_spline*>(static_cast<geo_edge*>(geo_list_first_data(list))->curve);
    ASSERT_EQ(s->count, 5);
    // Outwards (right of counter-clockwise travel) by 0.25, with the closing corner mitred too.
    EXPECT_POINT_NEAR((geo_point{s->points[0], s->points[1]}), (geo_point{-1.25, -1.25}), 1e-15);
    EXPECT_POINT_NEAR((geo_point{s->points[6], s->points[7]}), (geo_point{1.25, 1.25}), 1e-15);
    EXPECT_POINT_NEAR((geo_point{s->points[12], s->points[13]}), (geo_point{-1.25, -1.25}), 1e-15);
    geo_list_delete_with(list, geo_edge_free);
}

TEST(PolylineOffset, ClosedSquareOutwardsGetsArcsAndClosesAboutItsFirstVertex)
{
    const geo_polyline* pl = chain({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, -1, -1, 0});
    geo_list* runs = geo_polyline_offset(pl, 0.5);
    ASSERT_TRUE(runs);
    ASSERT_EQ(geo_list_count(runs), 1);
    const geo_polyline* out = runsOf(runs)[0];
    // The total is one more than the number of segments, nine for the eight expected here.
    const int segments = geo_polyline_segment_total(out) - 1;
    EXPECT_EQ(segments, 8); // four sides and four corner arcs
    // Twenty steps a segment sample the arcs between their ends too, where a wrong bulge would
    // show although the vertices are right.
    for (int i = 0; i <= 20 * segments; ++i) {
        geo_point p;
        ASSERT_TRUE(geo_polyline_eval(out, i / 20.0, 0, &p));
        EXPECT_NEAR(distanceToSquare(p), 0.5, 1e-12) << "t " << i / 20.0;
    }
    geo_point first, last;
    geo_polyline_eval(out, 0, 0, &first);
    geo_polyline_eval(out, segments, 0, &last);
    EXPECT_POINT_NEAR(first, last, 1e-12);
    // The sides keep their length of 2 each. The four quarter arcs of radius 0.5 add up to one
    // full circle, of length pi.
    EXPECT_NEAR(geo_polyline_length(out, 0, segments), 8 + GEO_PI, 1e-12);
    freeRuns(runs);
    geo_polyline_free(const_cast<geo_polyline*>(pl));
}

TEST(PolylineOffset, ClosedSquareInwardsIsTrimmedAtItsCorners)
{
    geo_polyline* pl = chain({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, -1, -1, 0});
    geo_list* runs = geo_polyline_offset(pl, -0.25);
    ASSERT_TRUE(runs);
    ASSERT_EQ(geo_list_count(runs), 1);
    const geo_polyline* out = runsOf(runs)[0];
    const int segments = geo_polyline_segment_total(out) - 1;
    EXPECT_EQ(segments, 4);
    // Each side of 2 loses 0.25 at both ends, which leaves 1.5.
    EXPECT_NEAR(geo_polyline_length(out, 0, segments), 4 * 1.5, 1e-12);
    geo_point first;
    geo_polyline_eval(out, 0, 0, &first);
    EXPECT_POINT_NEAR(first, (geo_point{-0.75, -0.75}), 1e-12);
    freeRuns(runs);
    geo_polyline_free(pl);
}

TEST(PolylineOffset, ASegmentWhoseOffsetVanishesIsSkipped)
{
    // A line, then a small counter-clockwise half circle of radius 0.2, then a line; offset left
    // by 0.5 the half circle would need a negative radius.
    geo_polyline* pl = chain({-2, 0, 0, 0, 0, 1, 0, 0.4, 0, -2, 0.4, 0});
    geo_list* runs = geo_polyline_offset(pl, -0.5);
    ASSERT_TRUE(runs);
    geo_arc half;
    // Segment 1 is the half circle: its bulge of 1 over a chord of 0.4 gives the radius 0.2, and
    // 0.2 - 0.5 is below zero.
    geo_polyline_segment(pl, 1, &half);
    geo_arc vanished;
    EXPECT_FALSE(geo_bulge_offset(&half, -0.5, &vanished));
    // The two offset lines joined by the arc about the corner: three segments.
    ASSERT_EQ(geo_list_count(runs), 1);
    const geo_polyline* out = runsOf(runs)[0];
    EXPECT_EQ(geo_polyline_segment_total(out), 4);
    geo_point start, end;
    geo_polyline_eval(out, 0, 0, &start);
    // The total of 4 means three segments, so parameter 3 is the end of the run. The return line
    // runs towards -x, where left is down, and goes from y = 0.4 to -0.1, below the first line's
    // 0.5.
    geo_polyline_eval(out, 3, 0, &end);
    EXPECT_POINT_NEAR(start, (geo_point{-2, 0.5}), 1e-12);
    EXPECT_POINT_NEAR(end, (geo_point{-2, -0.1}), 1e-12);
    freeRuns(runs);
    geo_polyline_free(pl);
}

TEST(PolylineOffset, ATinyDistanceCopiesTheEdge)
{
    const EdgePtr e(geo_edge_new_polyline(chain({0, 0, 0, 1, 0, 0.3, 2, 1, 0})));
    ASSERT_TRUE(e);
    geo_list* list = geo_list_new();
    // At half the point tolerance the offset can't be told from the edge, so one edge is still
    // added to the list.
    EXPECT_EQ(geo_edge_offset_into(e.get(), geo_point_tolerance() / 2, list), 1);
    geo_list_delete_with(list, geo_edge_free);
}

TEST(SplineOffsetInto, InwardEllipseOffsetSplitsAtItsCusps)
{
    const EdgePtr e(geo_edge_new_spline(ellipseSpline(3, 1).release()));
    geo_list* list = geo_list_new();
    // Near the ends of its long axis the ellipse bends more tightly than the distance of 1, so the
    // inward offset turns back on itself there. The parts that would run backwards are left out
    // and two pieces remain.
    ASSERT_EQ(geo_edge_offset_into(e.get(), -1, list), 2);
    for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n)) {
        const auto* piece = static_cast<const geo_edge*>(geo_node_data(n));
        // A piece carries the distance in its spline's offset field and differs from the others by
        // its parameter range, which must run forwards.
        EXPECT_EQ(static_cast<const geo_spline*>(piece->curve)->offset, -1);
        EXPECT_LT(piece->start.t, piece->end.t);
    }
    geo_list_delete_with(list, geo_edge_free);
}

TEST(LineNearPoint, WithinTheRangeWidenedByTheDistance)
{
    const geo_line line = {0, 0, 10, 0};
    double t, d;
    // On a line of length 10 the distance 0.5 widens the range 0 to 1 by 0.05 at each end. The
    // point past the end sits at 1.02 and is accepted, the far one at 1.2 is not.
    const geo_point above = {5, 0.3}, pastEnd = {10.2, 0.1}, far = {12, 0};
    ASSERT_TRUE(geo_line_near_point(&line, 0, 1, &above, 0.5, &t, &d));
    EXPECT_NEAR(t, 0.5, 1e-15);
    EXPECT_NEAR(d, 0.3, 1e-15);
    EXPECT_TRUE(geo_line_near_point(&line, 0, 1, &pastEnd, 0.5, &t, &d));
    EXPECT_FALSE(geo_line_near_point(&line, 0, 1, &far, 0.5, &t, &d));
}

} // namespace
