/*
 * Checks the kernel functions that bound a Bezier piece: geo_bezier_turn_class sorts the piece
 * into a turn class and fills a cone of directions, and the hull functions build or compare
 * outlines from class, cone and end points. The hull tests follow that order: piece makes the
 * weighted points, classOf gives class and cone, and both go on to the hull call. Class and cone
 * must come from the same classOf call, as they describe one piece together. The last tests take
 * the point-in-hull and cone overlap functions on their own.
 */
#include "geometry/kernel/Cone.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Piece {
    std::vector<double> points; // weighted triples
    // The ends are plain coordinates, not multiplied by their weights, since the hull functions
    // take them as points.
    geo_point s, e;
};

// Turns plain x, y, weight triples into the stored form, so {1, 1, w} becomes {w, w, w}. The list
// must hold at least one whole triple, because the ends are read from the first and the last
// without a check.
Piece piece(const std::vector<double>& xyw)
{
    Piece p;
    for (std::size_t i = 0; i < xyw.size(); i += 3)
        p.points.insert(p.points.end(), {xyw[i] * xyw[i + 2], xyw[i + 1] * xyw[i + 2], xyw[i + 2]});
    p.s = {xyw[0], xyw[1]};
    p.e = {xyw[xyw.size() - 3], xyw[xyw.size() - 2]};
    return p;
}

int classOf(const Piece& p, geo_cone* cone, int entry = GEO_TURN_FLAT)
{
    // cls goes in as the entry class and comes back as the result, so a caller can pass down a
    // class it already knows.
    int cls = entry;
    geo_bezier_turn_class(p.points.data(), static_cast<int>(p.points.size() / 3), &cls, cone);
    return cls;
}

struct HullCase {
    const char* name;
    std::vector<double> xyw;
    int cls;
    int hullPoints;
};

TEST(TurnClass, ClassAndHullOfTypicalPieces)
{
    // With a middle weight of sqrt(0.5), the cosine of 45 degrees, three control points at a right
    // angle trace an exact quarter circle.
    const double w = std::sqrt(0.5);
    const std::vector<HullCase> cases = {
        {"straight", {0, 0, 1, 1, 1, 1, 3, 3, 1}, GEO_TURN_FLAT, 2},
        {"counter_clockwise_quarter", {1, 0, 1, 1, 1, w, 0, 1, 1}, GEO_TURN_LEFT, 3},
        {"clockwise_quarter", {0, 1, 1, 1, 1, w, 1, 0, 1}, GEO_TURN_RIGHT, 3},
        {"s_cubic", {0, 0, 1, 1, 1, 1, 2, -1, 1, 3, 0, 1}, GEO_TURN_FLAT, 4},
    };
    for (const HullCase& c : cases) {
        const Piece p = piece(c.xyw);
        geo_cone cone;
        EXPECT_EQ(classOf(p, &cone), c.cls) << c.name;
        geo_point hull[GEO_HULL_POINTS];
        EXPECT_EQ(geo_bezier_hull_polygon(&cone, &p.s, &p.e, hull, c.cls), c.hullPoints) << c.name;
        // The chord's middle lies in the hull.
        if (c.hullPoints > 2) {
            const geo_point mid = {(p.s.x + p.e.x) / 2, (p.s.y + p.e.y) / 2};
            EXPECT_TRUE(geo_point_in_fan(hull, c.hullPoints, &mid)) << c.name;
        }
    }
}

TEST(TurnClass, ALoopSpansAHalfTurnAndItsHullAlwaysMayMeet)
{
    // The legs (4, 4), (-8, 0) and (4, -3.5) turn left by 135 and then about 139 degrees, 274 in
    // all, which is more than a half turn. The other piece is some 95 away in each axis and still
    // counts as a possible meeting.
    const Piece loop = piece({0, 0, 1, 4, 4, 1, -4, 4, 1, 0, 0.5, 1});
    geo_cone cone;
    const int cls = classOf(loop, &cone);
    EXPECT_EQ(std::abs(cls), GEO_TURN_WIDE);
    const Piece far = piece({100, 100, 1, 101, 100, 1});
    geo_cone farCone;
    const int farClass = classOf(far, &farCone);
    EXPECT_TRUE(geo_bezier_hulls_may_meet(&loop.s, &loop.e, cls, &cone, &far.s, &far.e, farClass, &farCone));
}

TEST(TurnClass, AHalfOfALeftTurningPieceKeepsItsClassFromTheEnds)
{
    // The legs (0, 0.5) and (-0.2, 0.4) turn left. The first of them, at unit length, is the (0,
    // 1) expected in the cone below.
    const Piece half = piece({1, 0, 1, 1, 0.5, 1, 0.8, 0.9, 1});
    geo_cone cone;
    EXPECT_EQ(classOf(half, &cone, GEO_TURN_LEFT), GEO_TURN_LEFT);
    EXPECT_NEAR(cone.first.x, 0, 1e-15);
    EXPECT_NEAR(cone.first.y, 1, 1e-15);
}

TEST(HullTest, SeparatedPiecesCannotMeetAndCrossingOnesMay)
{
    const double w = std::sqrt(0.5);
    const Piece arc = piece({1, 0, 1, 1, 1, w, 0, 1, 1});
    const Piece crossing = piece({0, 0, 1, 2, 2, 1});
    const Piece apart = piece({2, 2, 1, 3, 2.5, 1});
    geo_cone a, b, c;
    const int ca = classOf(arc, &a), cb = classOf(crossing, &b), cc = classOf(apart, &c);
    EXPECT_TRUE(geo_bezier_hulls_may_meet(&arc.s, &arc.e, ca, &a, &crossing.s, &crossing.e, cb, &b));
    EXPECT_FALSE(geo_bezier_hulls_may_meet(&arc.s, &arc.e, ca, &a, &apart.s, &apart.e, cc, &c));
    // Inside the hull's box but below its triangle: the edges decide.
    const Piece corner = piece({-0.5, -0.5, 1, 0.2, 0.2, 1});
    geo_cone k;
    const int ck = classOf(corner, &k);
    EXPECT_FALSE(geo_bezier_hulls_may_meet(&arc.s, &arc.e, ca, &a, &corner.s, &corner.e, ck, &k));
    // Touching the hull's apex within the point tolerance is meeting.
    const double pt = geo_point_tolerance();
    // The start is pt / 2 off in each axis, so about 0.71 pt from the apex (1, 1).
    const Piece touching = piece({1 + pt / 2, 1 + pt / 2, 1, 2, 1.2, 1});
    geo_cone t;
    const int ct = classOf(touching, &t);
    EXPECT_TRUE(geo_bezier_hulls_may_meet(&arc.s, &arc.e, ca, &a, &touching.s, &touching.e, ct, &t));
}

TEST(PointInTriangle, EdgePointsAndPointsWithinTheToleranceCountAsInside)
{
    const geo_point a = {0, 0}, b = {1, 0}, c = {0, 1};
    const double pt = geo_point_tolerance();
    const geo_point onEdge = {0.5, 0}, justOut = {0.5, -pt}, out = {0.5, -0.01}, inside = {0.25, 0.25};
    EXPECT_TRUE(geo_point_in_triangle(&a, &b, &c, &onEdge));
    EXPECT_TRUE(geo_point_in_triangle(&a, &b, &c, &justOut));
    EXPECT_FALSE(geo_point_in_triangle(&a, &b, &c, &out));
    EXPECT_TRUE(geo_point_in_triangle(&a, &b, &c, &inside));
    // (0.9, 0.9) is outside the triangle a, b, c, as its coordinates sum to 1.8, but it is on the
    // fan's diagonal to (1, 1). Two points make no triangle, so that fan holds nothing.
    const geo_point fan[4] = {a, b, {1, 1}, c};
    const geo_point corner = {0.9, 0.9};
    EXPECT_TRUE(geo_point_in_fan(fan, 4, &corner));
    EXPECT_FALSE(geo_point_in_fan(fan, 2, &corner));
}

TEST(Cones, DisjointConesDoNotOverlapUpToReversal)
{
    // East spans 0 to 45 degrees and north about 102 to 135. Reversed, north spans about 282 to
    // 315, so it misses east either way.
    const geo_cone east = {{1, 0}, {std::sqrt(0.5), std::sqrt(0.5)}};
    const geo_cone north = {{-0.2, 0.98}, {-std::sqrt(0.5), std::sqrt(0.5)}};
    const geo_cone west = {{-1, 0.01}, {-0.9, -0.3}};
    EXPECT_FALSE(geo_cones_overlap(&east, &north));
    EXPECT_TRUE(geo_cones_overlap(&east, &west)); // west reversed lies within east
}

} // namespace
