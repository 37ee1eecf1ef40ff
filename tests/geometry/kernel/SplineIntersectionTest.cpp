/*
 * Checks where splines, lines, arcs and polylines meet each other or themselves. The cases collect
 * hits in a list that frees itself, compare the count and position with values solved by hand, and
 * often evaluate both curves at the parameters stored in a hit to see that they reach the same
 * point. The first parameter of a hit belongs to the first curve passed and the second to the
 * other. Further cases cover tangency, overlap, joints between pieces, conversion to splines and
 * extreme numbers.
 */
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/SplineIntersection.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/GeometryExpect.h"
#include "tests/geometry/kernel/Polylines.h"
#include "tests/geometry/kernel/Splines.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Owns the list and its hits, so a failed ASSERT that leaves the test early still frees them. It
// must not be copied, because both copies would delete the same list.
struct HitList {
    geo_list* list = geo_list_new();
    ~HitList() { geo_list_delete_with(list, geo_free_data); }
    std::vector<geo_hit> all() const
    {
        // Hits are copied by value, so the vector does not depend on the list's nodes.
        std::vector<geo_hit> out;
        for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n))
            out.push_back(*static_cast<const geo_hit*>(geo_node_data(n)));
        return out;
    }
};

geo_point pointOn(const geo_edge* e, const geo_param& p)
{
    // ASSERT cannot be used in a function that returns a value, so a failed evaluation is recorded
    // by EXPECT and the test goes on; q is zeroed to be defined even then.
    geo_point q{};
    EXPECT_TRUE(geo_edge_point_at(e, &p, &q)) << "t " << p.t;
    return q;
}

// Every hit lies on both edges, at the parameters it names, within the tolerance.
void expectOnBoth(const std::vector<geo_hit>& hits, const geo_edge* a, const geo_edge* b, double tolerance)
{
    // An empty vector passes without any check, so callers also have to check the number of hits.
    for (const geo_hit& h : hits) {
        EXPECT_POINT_NEAR(pointOn(a, h.first), (geo_point{h.x, h.y}), tolerance);
        EXPECT_POINT_NEAR(pointOn(b, h.second), (geo_point{h.x, h.y}), tolerance);
    }
}

EdgePtr ellipseEdge(double a, double b) { return EdgePtr(geo_edge_new_spline(ellipseSpline(a, b).release())); }

TEST(SplineLine, EllipseCrossesAChordTwiceOnBothCurves)
{
    const EdgePtr ellipse = ellipseEdge(3, 1);
    const EdgePtr line = lineEdge(-5, 0.5, 5, 0.5);
    HitList hits;
    ASSERT_EQ(geo_edge_intersect(ellipse.get(), line.get(), hits.list), 2);
    expectOnBoth(hits.all(), ellipse.get(), line.get(), 1e-9);
    for (const geo_hit& h : hits.all()) {
        // At y = 0.5 the ellipse gives x²/9 = 0.75, so the crossings are at x = ±2.598.
        EXPECT_NEAR(std::fabs(h.x), 3 * std::sqrt(0.75), 1e-9);
        EXPECT_EQ(h.order, GEO_HIT_CROSSING);
    }
    // The other way round the line comes first.
    HitList swapped;
    // Swapping the arguments must swap the parameters too; expectOnBoth would otherwise evaluate
    // the line at an ellipse parameter.
    ASSERT_EQ(geo_edge_intersect(line.get(), ellipse.get(), swapped.list), 2);
    expectOnBoth(swapped.all(), line.get(), ellipse.get(), 1e-9);
}

TEST(SplineLine, AQuadraticTouchingTheLineAtItsVertexIsOneTangency)
{
    // These heights give y = 0.25·(1 - 2t)², a double root at t = 0.5 with x = 2t = 1. Near a
    // double root, an error of 1e-12 in y moves t by about 1e-6, hence the wider tolerance below.
    const SplinePtr s = makeSpline(3, {0, 0.25, 1, 1, -0.25, 1, 2, 0.25, 1}, {0, 0, 0, 1, 1, 1});
    const geo_line line = {-1, 0, 3, 0};
    HitList hits;
    const geo_param a = {0, 2}, b = {1, 2};
    geo_spline_line_intersect(s.get(), &a, &b, &line, hits.list);
    const auto all = hits.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].order, 2);
    EXPECT_NEAR(all[0].x, 1, 1e-6);
    EXPECT_NEAR(all[0].first.t, 0.5, 1e-6);
}

TEST(SplineLine, ASplineAlongTheLineGivesTheTwoOuterEndsOfTheStretch)
{
    // Three spans lie end to end from x = 0 to 3. Only the outer ends may be reported, not the
    // joints at 1 and 2.
    const SplinePtr s = makeSpline(2, {0, 0, 1, 1, 0, 1, 2, 0, 1, 3, 0, 1}, {});
    const geo_line line = {-1, 0, 5, 0};
    HitList hits;
    geo_param a, b;
    geo_spline_domain(s.get(), &a, &b);
    geo_spline_line_intersect(s.get(), &a, &b, &line, hits.list);
    const auto all = hits.all();
    ASSERT_EQ(all.size(), 2u);
    for (const geo_hit& h : all)
        EXPECT_EQ(h.order, GEO_HIT_TOUCHING_END);
    // A sum of 3 and a difference of 3 fix the two x values as 0 and 3 without relying on their
    // order.
    EXPECT_NEAR(all[0].x + all[1].x, 3, 1e-12);
    EXPECT_NEAR(std::fabs(all[0].x - all[1].x), 3, 1e-12);
}

TEST(SplineLine, ALineShorterThanThePointToleranceMeetsNothing)
{
    const SplinePtr s = ellipseSpline(3, 1);
    const double tiny = geo_point_tolerance() / 2;
    // The line starts on the ellipse's vertex, so it would touch the curve if its length were not
    // below the tolerance.
    const geo_line line = {3, 0, 3 + tiny, 0};
    HitList hits;
    geo_param a, b;
    geo_spline_domain(s.get(), &a, &b);
    EXPECT_EQ(geo_spline_line_intersect(s.get(), &a, &b, &line, hits.list), 0);
}

TEST(SplinePieces, IdenticalPiecesMeetAtBothEndsForwardsAndBackwards)
{
    const SplinePtr s = makeSpline(3, {0, 0, 1, 1, 2, 0.7, 2, 0, 1}, {0, 0, 0, 1, 1, 1});
    // The control points of s in reverse order with the same weights: the same curve, with r(t) =
    // s(1 - t).
    const SplinePtr r = makeSpline(3, {2, 0, 1, 1, 2, 0.7, 0, 0, 1}, {0, 0, 0, 1, 1, 1});
    const geo_bezier_piece p = {s->points, 3, 0, 0, 1, 2}, q = {r->points, 3, 0, 0, 1, 2};
    HitList same, reversed;
    EXPECT_EQ(geo_bezier_pair_hits(&p, &p, same.list), 2);
    for (const geo_hit& h : same.all()) {
        EXPECT_EQ(h.order, GEO_HIT_OVERLAP_END);
        EXPECT_EQ(h.first.t, h.second.t);
    }
    EXPECT_EQ(geo_bezier_pair_hits(&p, &q, reversed.list), 2);
    const auto all = reversed.all();
    ASSERT_EQ(all.size(), 2u);
    // Parameter 0 on one piece pairs with 1 on the other because they run in opposite directions.
    // These checks also rely on the hits coming in order of the first parameter.
    EXPECT_EQ(all[0].first.t, 0);
    EXPECT_EQ(all[0].second.t, 1);
    EXPECT_EQ(all[1].first.t, 1);
    EXPECT_EQ(all[1].second.t, 0);
}

TEST(SplineSpline, TwoEllipsesCrossAtFourPointsOnBoth)
{
    const EdgePtr wide = ellipseEdge(3, 1), tall = ellipseEdge(1, 3);
    HitList hits;
    geo_edge_intersect(wide.get(), tall.get(), hits.list);
    const auto all = hits.all();
    ASSERT_EQ(all.size(), 4u);
    expectOnBoth(all, wide.get(), tall.get(), 1e-9);
    for (const geo_hit& h : all) {
        // Subtracting x²/9 + y² = 1 from x² + y²/9 = 1 leaves x² = y², and so x² = 0.9, with one
        // crossing in each quadrant.
        EXPECT_NEAR(std::fabs(h.x), std::sqrt(0.9), 1e-9);
        EXPECT_NEAR(std::fabs(h.y), std::sqrt(0.9), 1e-9);
    }
}

TEST(SplineArc, EllipseAndCircleCrossOnBothCurves)
{
    const EdgePtr ellipse = ellipseEdge(3, 1);
    const EdgePtr circle = circleEdge(0, 0, 2);
    HitList hits;
    geo_edge_intersect(ellipse.get(), circle.get(), hits.list);
    const auto all = hits.all();
    ASSERT_EQ(all.size(), 4u);
    expectOnBoth(all, ellipse.get(), circle.get(), 1e-9);
    // Putting y² = 4 - x² into the ellipse equation gives 8x²/9 = 3, so x² = 27/8 and y² = 5/8.
    for (const geo_hit& h : all)
        EXPECT_NEAR(h.x * h.x, 27.0 / 8, 1e-8);
}

TEST(SplineArc, ACrossingAtTheArcsQuarterBoundaryIsRecordedOnce)
{
    // The quarter arc from (2, 0) to (0, 2) is cut into pieces at its middle (sqrt 2, sqrt 2),
    // arc parameter 0.5; a vertical line through it.
    const double r = std::sqrt(2.0);
    const SplinePtr s = makeSpline(2, {r, 1, 1, r, 3, 1}, {});
    const geo_arc circle = {2, 0, std::tan(GEO_PI / 8), 0, 2, 0};
    HitList hits;
    geo_param a, b;
    geo_spline_domain(s.get(), &a, &b);
    geo_spline_arc_intersect(s.get(), &a, &b, &circle, hits.list);
    const auto all = hits.all();
    // The crossing lies at the end of one arc piece and the start of the next; both can find it,
    // but only one hit may remain.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NEAR(all[0].second.t, 0.5, 1e-9);
    EXPECT_POINT_NEAR((geo_point{all[0].x, all[0].y}), (geo_point{r, r}), 1e-9);
}

// De Casteljau on a plain cubic, written here.
geo_point cubicAt(const std::vector<geo_point>& p, double t)
{
    std::vector<geo_point> q = p;
    // The points are blended in place. Going upwards is essential, since q[i + 1] must still hold
    // the value of the previous round when q[i] is formed.
    for (int r = 1; r < 4; ++r)
        for (int i = 0; i < 4 - r; ++i)
            q[i] = {(1 - t) * q[i].x + t * q[i + 1].x, (1 - t) * q[i].y + t * q[i + 1].y};
    return q[0];
}

TEST(SplineSelf, ALoopCrossesItselfOnceAndAGentleCurveNever)
{
    // The curve is symmetric about x = 0.5 and its height is 9t(1 - t). It meets itself at (0.5,
    // 0.5625) for t of about 0.067 and 0.933.
    const std::vector<geo_point> loop = {{0, 0}, {3, 3}, {-2, 3}, {1, 0}};
    const SplinePtr s = makeSpline(4, {0, 0, 1, 3, 3, 1, -2, 3, 1, 1, 0, 1}, {0, 0, 0, 0, 1, 1, 1, 1});
    HitList hits;
    geo_param a, b;
    geo_spline_domain(s.get(), &a, &b);
    geo_spline_self_intersect(s.get(), &a, &b, hits.list);
    const auto all = hits.all();
    ASSERT_EQ(all.size(), 1u);
    // A curve trivially meets itself at equal parameters; the gap, about 0.87 here, shows that the
    // hit is a real crossing.
    EXPECT_GT(std::fabs(all[0].first.t - all[0].second.t), 0.1);
    EXPECT_POINT_NEAR(cubicAt(loop, all[0].first.t), cubicAt(loop, all[0].second.t), 1e-9);
    const SplinePtr gentle = makeSpline(4, {0, 0, 1, 1, 1, 1, 2, 1, 1, 3, 0, 1}, {0, 0, 0, 0, 1, 1, 1, 1});
    HitList none;
    // a and b can be reused because both cubics have the same order and knots.
    EXPECT_EQ(geo_spline_self_intersect(gentle.get(), &a, &b, none.list), 0);
    EXPECT_EQ(geo_list_count(none.list), 0);
}

TEST(PolylineHits, LineAndArcCrossingsOnBothCurves)
{
    // The numbers come in threes: x, y and bulge. A bulge of 1 makes the second piece a half
    // circle about (2, 1) that reaches x = 3, so the line x = 2.5 cuts it twice. The unit circle
    // meets only the straight piece, at (1, 0).
    const EdgePtr pl(geo_edge_new_polyline(chain({0, 0, 0, 2, 0, 1, 2, 2, 0})));
    const EdgePtr line = lineEdge(2.5, -1, 2.5, 3);
    HitList hits;
    EXPECT_EQ(geo_edge_intersect(pl.get(), line.get(), hits.list), 2);
    expectOnBoth(hits.all(), pl.get(), line.get(), 1e-9);
    const EdgePtr circle = circleEdge(0, 0, 1);
    HitList arcHits;
    EXPECT_EQ(geo_edge_intersect(pl.get(), circle.get(), arcHits.list), 1);
    expectOnBoth(arcHits.all(), pl.get(), circle.get(), 1e-9);
}

TEST(PolylineHits, ASharedVertexIsNoSelfCrossingButARealCrossingIs)
{
    const PolylinePtr zigzag(chain({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0}));
    HitList none;
    EXPECT_EQ(geo_polyline_self_intersect(zigzag.get(), none.list), 0);
    // The first and third pieces cross at (1, 1), away from any vertex.
    const EdgePtr bow(geo_edge_new_polyline(chain({0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 2, 0})));
    HitList hits;
    EXPECT_EQ(geo_edge_self_intersect(bow.get(), hits.list), 1);
    expectOnBoth(hits.all(), bow.get(), bow.get(), 1e-12);
}

TEST(PolylineHits, PolylineAgainstASplineGoesThroughItsSplineForm)
{
    // One straight piece along y = 0.5, longer than the ellipse is wide, so it crosses at x =
    // ±2.598 as the plain line does.
    const EdgePtr pl(geo_edge_new_polyline(chain({-4, 0.5, 0, 4, 0.5, 0})));
    const EdgePtr ellipse = ellipseEdge(3, 1);
    HitList hits;
    EXPECT_EQ(geo_edge_intersect(pl.get(), ellipse.get(), hits.list), 2);
    expectOnBoth(hits.all(), pl.get(), ellipse.get(), 1e-9);
}

TEST(SplineConversion, EveryCurveKeepsItsParametersAsASpline)
{
    const EdgePtr arc = arcEdge(0, 0, 1, 0, 0, 1, 1);
    const EdgePtr pl(geo_edge_new_polyline(chain({0, 0, 0.4, 1, 0, -1, 1, 2, 0})));
    const EdgePtr line = lineEdge(1, 1, 4, 5);
    for (const geo_edge* e : {arc.get(), pl.get(), line.get()}) {
        const EdgePtr s(geo_edge_to_spline_edge(e));
        ASSERT_TRUE(s);
        for (const double f : {0.0, 0.3, 0.5, 0.8, 1.0}) {
            geo_param p = {e->start.t + f * (e->end.t - e->start.t), 0};
            geo_edge_param_span(e, &p);
            // The spline form keeps t but may number its spans differently, so the span is looked
            // up again on the spline.
            geo_param q = p;
            geo_edge_param_span(s.get(), &q);
            EXPECT_POINT_NEAR(pointOn(s.get(), q), pointOn(e, p), 1e-12) << "type " << e->type << " t " << p.t;
        }
    }
}

TEST(SplineHostile, BadSplinesMeetNothingAndNeverHang)
{
    // A piece whose end weight is tiny but positive, and huge coordinates.
    const SplinePtr tinyWeight = makeSpline(3, {0, -1, 1e-9, 1, 1, 1, 2, -1, 1}, {0, 0, 0, 1, 1, 1});
    // Squaring 1e300 overflows a double to infinity, from which NaN can follow.
    const SplinePtr huge = makeSpline(3, {-1e300, -1e300, 1, 0, 1e300, 1, 1e300, -1e300, 1}, {0, 0, 0, 1, 1, 1});
    const geo_line line = {-10, 0, 10, 0};
    for (const geo_spline* s : {tinyWeight.get(), huge.get()}) {
        HitList hits;
        geo_param a, b;
        geo_spline_domain(s, &a, &b);
        geo_spline_line_intersect(s, &a, &b, &line, hits.list);
        geo_spline_self_intersect(s, &a, &b, hits.list);
        geo_spline_spline_intersect(s, &a, &b, tinyWeight.get(), &a, &b, hits.list);
        // No particular number of hits is demanded: having none is acceptable, but a reported hit
        // must be finite. Reaching this loop at all shows that the searches ended.
        for (const geo_hit& h : hits.all()) {
            EXPECT_TRUE(std::isfinite(h.x) && std::isfinite(h.y));
            EXPECT_TRUE(std::isfinite(h.first.t) && std::isfinite(h.second.t));
        }
    }
}

} // namespace
