/*
 * Checks the kernel's edges through its C interface: building them, evaluating points and
 * tangents, offsetting, copying, rotating and measuring. An edge pairs a curve record with a
 * parameter range, a bounding box and a caller's tag, so the tests often change one of these and
 * then check that the others still agree. Expected values come from small hand-computed shapes,
 * while seeded random input and parameter sweeps compare two routes to the same result, in places
 * byte by byte. Edges sit in EdgePtr; raw records and lists are released by hand at the end of
 * their test. Positive offsets go to the right of the direction of travel throughout.
 */
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/GeometryExpect.h"
#include "tests/geometry/kernel/NonFinite.h"
#include "tests/geometry/kernel/ToleranceScope.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace {

using test_cases::PrintTo;

// The cast is unchecked, so the edge must already hold an arc record: a line's or corner's curve
// read this way would be misinterpreted. A corner qualifies only after geo_edge_corner_to_arc has
// succeeded on it.
const geo_arc* arcOf(const EdgePtr& e) { return static_cast<const geo_arc*>(e->curve); }

// The success flag is dropped; the NaN start value stands in for it, since a point left unwritten
// then fails a numeric comparison instead of passing by chance. The span passed is 0 whatever t
// is, so callers that care about spans must call geo_edge_point_at themselves.
geo_point pointAt(const geo_edge* e, double t)
{
    geo_param p = {t, 0};
    geo_point out = {nan, nan};
    geo_edge_point_at(e, &p, &out);
    return out;
}

TEST(EdgeConstructors, LineHasItsRangeSpansAndBox)
{
    const EdgePtr e = lineEdge(0, 0, 3, 4);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, GEO_EDGE_LINE);
    // A line's parameter runs from 0 to 1 while its span goes from 1 to 2. Arcs number theirs
    // differently: one ending at t 1 has end span 0, and a full circle ends at t 2 with span 1.
    EXPECT_EQ(e->start.t, 0);
    EXPECT_EQ(e->start.span, 1);
    EXPECT_EQ(e->end.t, 1);
    EXPECT_EQ(e->end.span, 2);
    EXPECT_EQ(e->box.xmax, 3);
    EXPECT_EQ(e->box.ymax, 4);
    EXPECT_EQ(e->tag, nullptr);
}

TEST(EdgeConstructors, ArcAboutACentreWithStartAtEndIsAFullCounterClockwiseCircle)
{
    // The second gap leaves start and end 5e-12 apart, which must still count as the same point;
    // otherwise the result would be a sliver of an arc and not a circle. The clockwise direction
    // asked for, -1, is overruled, as the check for direction 1 shows.
    for (const double gap : {0.0, 5e-12}) {
        const EdgePtr e = arcEdge(1, 1, 3, 1, 3, 1 + gap, -1);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->end.t, 2);
        EXPECT_EQ(e->end.span, 1);
        int direction = 0;
        ASSERT_TRUE(geo_edge_arc_direction(e.get(), &direction));
        EXPECT_EQ(direction, 1);
        // The centre is (1, 1) and the start (3, 1), so the radius is 2: the box reaches from 1 -
        // 2 = -1 to 1 + 2 = 3.
        EXPECT_NEAR(e->box.xmin, -1, 1e-14);
        EXPECT_NEAR(e->box.ymax, 3, 1e-14);
        double sweep;
        ASSERT_TRUE(geo_edge_arc_sweep(e.get(), &sweep));
        EXPECT_NEAR(sweep, GEO_TWO_PI, 1e-15);
    }
}

TEST(EdgeConstructors, CollinearThreePointsGiveAStraightArcEdge)
{
    const geo_point a = {0, 0}, m = {1, 1}, b = {2, 2};
    const EdgePtr e(geo_edge_new_arc_3pt(&a, &m, &b));
    ASSERT_TRUE(e);
    EXPECT_EQ(arcOf(e)->bulge, 0);
    double r;
    ASSERT_TRUE(geo_edge_arc_radius(e.get(), &r));
    EXPECT_EQ(r, -1);
    geo_point c;
    ASSERT_TRUE(geo_edge_arc_center(e.get(), &c));
    EXPECT_POINT_NEAR(c, b, 0);
}

TEST(EdgeConstructors, CircleAboutItsOwnStartIsAPoint)
{
    const geo_point c = {2, 3};
    const EdgePtr e(geo_edge_new_circle(&c, &c));
    ASSERT_TRUE(e);
    EXPECT_TRUE(geo_arc_is_degenerate(arcOf(e)));
    double r;
    // Starts at 5, which is no valid direction, so that the 0 checked below can only have been
    // written by the call.
    int direction = 5;
    geo_edge_arc_radius(e.get(), &r);
    geo_edge_arc_direction(e.get(), &direction);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(e->box.xmin, 2);
    EXPECT_EQ(e->box.xmax, 2);
    EXPECT_EQ(e->box.ymax, 3);
}

// A complement is the rest of the circle an arc lies on, so a line and a three-point arc with
// bulge 0 are both refused, having no circle. For the quarter from (1, 0) to (0, 1) the rest
// starts where the quarter ends and covers the other three quarters, 3π/2 at radius 1.
TEST(EdgeConstructors, ComplementNeedsARealArc)
{
    const EdgePtr line = lineEdge(0, 0, 1, 0);
    EXPECT_EQ(geo_edge_new_arc_complement(line.get()), nullptr);
    const geo_point a = {0, 0}, m = {1, 0}, b = {2, 0};
    const EdgePtr straight(geo_edge_new_arc_3pt(&a, &m, &b));
    EXPECT_EQ(geo_edge_new_arc_complement(straight.get()), nullptr);
    const EdgePtr quarter = arcEdge(0, 0, 1, 0, 0, 1, 1);
    const EdgePtr rest(geo_edge_new_arc_complement(quarter.get()));
    ASSERT_TRUE(rest);
    EXPECT_POINT_NEAR(pointAt(rest.get(), 0), (geo_point{0, 1}), 1e-15);
    EXPECT_NEAR(geo_edge_length(rest.get()), 3 * GEO_HALF_PI, 1e-14);
}

// The ray's length is not an argument but follows from the tolerance in force: with 1e-6 it is 10,
// so a ray from (1, 2) straight up ends at (1, 12).
TEST(EdgeConstructors, ProbeRayIsTheToleranceRatioLong)
{
    ToleranceScope scope(1e-6);
    const geo_point p = {1, 2};
    const EdgePtr e(geo_edge_new_line_at_angle(&p, GEO_HALF_PI));
    ASSERT_TRUE(e);
    geo_point end;
    geo_edge_end_point(e.get(), &end);
    EXPECT_POINT_NEAR(end, (geo_point{1, 12}), 1e-9);
}

// Arriving at (2, 0) heading down from (0, 0) means going over the top of the half circle about
// (1, 0). Only the sign of the tangent's y is checked, since its length is not what matters here.
TEST(EdgeConstructors, EndTangentArcArrivesAlongTheTangent)
{
    const geo_point p0 = {0, 0}, p1 = {2, 0}, down = {0, -1};
    const EdgePtr e(geo_edge_new_arc_end_tangent(&p0, &p1, &down));
    ASSERT_TRUE(e);
    geo_param end = e->end;
    geo_point tangent;
    ASSERT_TRUE(geo_edge_tangent_at(e.get(), &end, &tangent));
    EXPECT_NEAR(tangent.x, 0, 1e-12);
    EXPECT_LT(tangent.y, 0);
    EXPECT_POINT_NEAR(pointAt(e.get(), 0), p0, 1e-15);
    EXPECT_POINT_NEAR(pointAt(e.get(), 1), p1, 1e-15);
}

// Bad input must give a null edge and not one carrying NaN or infinity into later geometry. Each
// constructor gets its own bad argument, in varying positions.
TEST(EdgeConstructors, RefuseInputThatIsNotFiniteOrCannotMakeAnArc)
{
    const geo_point ok = {0, 0}, other = {1, 0}, bad = {nan, 0}, far = {inf, 0}, up = {0, 1};
    EXPECT_EQ(geo_edge_new_line(&ok, &bad), nullptr);
    EXPECT_EQ(geo_edge_new_line(&far, &ok), nullptr);
    EXPECT_EQ(geo_edge_new_line_at_angle(&ok, nan), nullptr);
    EXPECT_EQ(geo_edge_new_arc_bulge(&ok, &other, inf), nullptr);
    EXPECT_EQ(geo_edge_new_arc_3pt(&ok, &bad, &other), nullptr);
    EXPECT_EQ(geo_edge_new_arc_center(&bad, &ok, &other, 1), nullptr);
    EXPECT_EQ(geo_edge_new_circle(&ok, &far), nullptr);
    EXPECT_EQ(geo_edge_new_corner(&ok, &bad, &up), nullptr);
    // The start-tangent constructor takes start, tangent, end, whereas the end-tangent one takes
    // start, end, tangent. Here the start is also the end, leaving no chord; in the next call the
    // tangent is (0, 0), leaving no direction.
    EXPECT_EQ(geo_edge_new_arc_start_tangent(&ok, &up, &ok), nullptr) << "no chord";
    EXPECT_EQ(geo_edge_new_arc_start_tangent(&ok, &ok, &other), nullptr) << "no tangent";
}

// From (1, 3), straight above the centre, clockwise to (3, 1) is a quarter turn starting at angle
// π/2. The sweep comes back positive although the arc runs clockwise: the sense is carried by the
// direction alone, so the two must be read together.
TEST(EdgeQueries, ArcInfoReadsTheCircleAndTheStartAngle)
{
    const EdgePtr e = arcEdge(1, 1, 1, 3, 3, 1, -1);
    geo_point c;
    double r, start, sweep;
    int direction;
    ASSERT_TRUE(geo_edge_arc_info(e.get(), &c, &r, &start, &sweep, &direction));
    EXPECT_POINT_NEAR(c, (geo_point{1, 1}), 1e-14);
    EXPECT_NEAR(r, 2, 1e-14);
    EXPECT_NEAR(start, GEO_HALF_PI, 1e-14);
    EXPECT_NEAR(sweep, GEO_HALF_PI, 1e-14);
    EXPECT_EQ(direction, -1);
    const EdgePtr line = lineEdge(0, 0, 1, 1);
    EXPECT_FALSE(geo_edge_arc_info(line.get(), &c, &r, &start, &sweep, &direction));
    EXPECT_FALSE(geo_edge_arc_center(nullptr, &c));
}

TEST(LineRecord, OffsetMovesToTheRightOfTheDirection)
{
    geo_line l = {0, 0, 1, 0}, out;
    geo_line_offset(&l, 1, &out);
    EXPECT_EQ(out.y0, -1);
    EXPECT_EQ(out.y1, -1);
    // Input and output are the same record here, so the offset must not read a coordinate it has
    // already overwritten. The negative distance moves the line to the left, to y = 1.
    geo_line_offset(&l, -1, &l);
    EXPECT_EQ(l.y0, 1);
    EXPECT_EQ(l.x1, 1);
}

// A use run backwards knows its line's direction as the unit of the reversed direction: that
// negated is the unit the offset takes, to the bit, normalising being odd in its argument.
TEST(LineRecord, OffsetFromTheNegatedUnitOfTheReversedDirectionIsTheSame)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-1000, 1000), distance(-20, 20);
    // Ordinary lines, short ones, where rounding shows most, and huge ones, whose squares overflow.
    for (const double scale : {1.0, 1e-7, 1e300})
        for (int i = 0; i < 200; ++i) {
            const geo_point from = {coordinate(random), coordinate(random)};
            const geo_line line = {from.x, from.y, from.x + scale * coordinate(random), from.y + scale * coordinate(random)};
            const double d = distance(random);
            // Points from the line's end to its start, the opposite of the direction
            // geo_line_offset works with; it is then normalised in place and negated to give the
            // unit passed below.
            geo_point back = {line.x0 - line.x1, line.y0 - line.y1};
            ASSERT_TRUE(geo_vec_normalize(&back, &back));
            const geo_point u = {-back.x, -back.y};
            geo_line expected, got;
            geo_line_offset(&line, d, &expected);
            geo_line_offset_unit(&line, d, &u, &got);
            // Comparing bytes is stricter than comparing doubles: it also tells 0 from -0, so the
            // two routes have to agree down to the sign of a zero.
            EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << scale << " " << i;
        }
}

// A corner is a single point with two tangents, one arriving and one leaving. Its position is the
// vertex at any parameter tried here, but halfway between the ends there is no one tangent to
// give, so asking for the first derivative at 0.5 fails while asking for the point alone succeeds.
TEST(CornerRecord, TangentsExistOnlyAtTheTwoEnds)
{
    const geo_point v = {1, 1}, in = {1, 0}, out = {0, 1};
    geo_corner* c = geo_corner_new(&v, &in, &out);
    geo_point r[2];
    EXPECT_FALSE(geo_corner_eval(c, 0.5, 1, r));
    ASSERT_TRUE(geo_corner_eval(c, 0.5, 0, r));
    EXPECT_POINT_NEAR(r[0], v, 0);
    ASSERT_TRUE(geo_corner_eval(c, 1, 1, r));
    EXPECT_POINT_NEAR(r[1], out, 0);
    geo_cache unpooled; // a record of a pool is freed by giving it back to a pool
    geo_cache_give(&unpooled, c, nullptr);
}

// The tag is carried over as the same pointer, not as a copy of what it points to. The box must be
// that of the moved line, at y = -2, and a NaN distance gives no edge.
TEST(EdgeOffset, LineKeepsItsRangeAndTag)
{
    EdgePtr e = lineEdge(0, 0, 10, 0);
    int tag = 0;
    e->tag = &tag;
    const EdgePtr o(geo_edge_offset(e.get(), 2));
    ASSERT_TRUE(o);
    EXPECT_POINT_NEAR(pointAt(o.get(), 0), (geo_point{0, -2}), 0);
    EXPECT_POINT_NEAR(pointAt(o.get(), 1), (geo_point{10, -2}), 0);
    EXPECT_EQ(o->tag, &tag);
    EXPECT_EQ(o->box.ymax, -2);
    EXPECT_EQ(geo_edge_offset(e.get(), nan), nullptr);
}

// The right of a counter-clockwise arc is its outside, so +1 takes radius 5 to 6 and -4.5 takes it
// to 0.5. The sweep does not change, hence the bulge is equal exactly. At -5 the radius would
// reach 0 and the offset is refused.
TEST(EdgeOffset, ArcKeepsItsBulgeAndFailsWhenItWouldVanish)
{
    const EdgePtr e = arcEdge(0, 0, 5, 0, 0, 5, 1);
    const EdgePtr grown(geo_edge_offset(e.get(), 1));
    ASSERT_TRUE(grown);
    EXPECT_NEAR(geo_arc_radius(arcOf(grown)), 6, 1e-14);
    EXPECT_EQ(arcOf(grown)->bulge, arcOf(e)->bulge);
    EXPECT_EQ(geo_edge_offset(e.get(), -5), nullptr);
    const EdgePtr shrunk(geo_edge_offset(e.get(), -4.5));
    ASSERT_TRUE(shrunk);
    EXPECT_NEAR(geo_arc_radius(arcOf(shrunk)), 0.5, 1e-14);
    EXPECT_NEAR(shrunk->box.xmax, 0.5, 1e-14);
}

// A circle of radius 0 counts as a point that only grows outward: 1.5 gives a circle about (3, 4)
// whose box starts at 3 - 1.5 = 1.5, and a negative distance has no result.
TEST(EdgeOffset, PointEdgeGrowsIntoACircle)
{
    const geo_point c = {3, 4};
    const EdgePtr point(geo_edge_new_circle(&c, &c));
    const EdgePtr circle(geo_edge_offset(point.get(), 1.5));
    ASSERT_TRUE(circle);
    EXPECT_NEAR(geo_arc_radius(arcOf(circle)), 1.5, 1e-14);
    EXPECT_NEAR(circle->box.xmin, 1.5, 1e-14);
    EXPECT_EQ(geo_edge_offset(point.get(), -1.5), nullptr);
}

// The right of the arriving tangent (1, 0) is (0, -1) and that of the leaving tangent (0, 1) is
// (1, 0). At distance 1 these are the ends of the arc about the vertex, which turns the same way
// as the corner. Distance 0 would leave no arc, so it is refused.
TEST(EdgeOffset, CornerBecomesTheArcAboutItsVertex)
{
    const geo_point v = {0, 0}, in = {1, 0}, out = {0, 1};
    const EdgePtr corner(geo_edge_new_corner(&v, &in, &out));
    const EdgePtr a(geo_edge_offset(corner.get(), 1));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type, GEO_EDGE_ARC);
    EXPECT_POINT_NEAR(pointAt(a.get(), 0), (geo_point{0, -1}), 1e-15);
    EXPECT_POINT_NEAR(pointAt(a.get(), 1), (geo_point{1, 0}), 1e-15);
    EXPECT_EQ(geo_arc_direction(arcOf(a)), 1);
    EXPECT_EQ(a->start.t, 0);
    EXPECT_EQ(a->end.t, 1);
    EXPECT_EQ(geo_edge_offset(corner.get(), 0), nullptr);
}

// Corners of a few turns, offset by a distance either side.
struct CornerCase {
    // Becomes the last part of the test's name, so it has to be unique and hold only letters,
    // digits and underscores.
    const char* name;
    geo_point in, out;
    // Signed: positive lies to the right of the travel direction, which is the outside of a left
    // turn and the inside of a right turn.
    double d;
};

class CornerInPlace : public testing::TestWithParam<CornerCase> {};

// Two routes to one arc: geo_edge_offset leaves the corner alone and returns a new edge, while
// geo_edge_corner_to_arc rewrites the corner itself. The offset has to be made first, because the
// conversion destroys the corner it starts from.
TEST_P(CornerInPlace, BecomesBitForBitTheArcItsOffsetMakes)
{
    const CornerCase& c = GetParam();
    const geo_point v = {3.7, -1.3};
    EdgePtr corner(geo_edge_new_corner(&v, &c.in, &c.out));
    ASSERT_TRUE(corner);
    int tag = 0;
    corner->tag = &tag;
    const EdgePtr made(geo_edge_offset(corner.get(), c.d));
    ASSERT_TRUE(made);
    // Remembered so that the check after the conversion can show that no new record was put in its
    // place; pointers to the record held elsewhere then still point at the edge's curve.
    void* record = corner->curve;
    ASSERT_TRUE(geo_edge_corner_to_arc(corner.get(), c.d));
    EXPECT_EQ(corner->curve, record) << "the corner's record takes the arc";
    EXPECT_EQ(corner->type, GEO_EDGE_ARC);
    EXPECT_EQ(corner->tag, &tag);
    // Compares from the start of the record through the first byte of degenerate; whatever bytes
    // lie behind that are left out and may differ.
    EXPECT_EQ(std::memcmp(corner->curve, made->curve, offsetof(geo_arc, degenerate) + 1), 0);
    EXPECT_EQ(std::memcmp(&corner->box, &made->box, sizeof(geo_bbox)), 0);
    for (const auto& [in, offset] : {std::pair(corner->start, made->start), std::pair(corner->end, made->end)}) {
        EXPECT_EQ(in.t, offset.t);
        EXPECT_EQ(in.span, offset.span);
    }
}

// The third route skips the corner edge altogether. It must give the same bytes as converting a
// corner, but starts with no tag, as there is no earlier edge to take one from.
TEST_P(CornerInPlace, IsMadeAtOnceAsTheArcItWouldBecome)
{
    const CornerCase& c = GetParam();
    const geo_point v = {3.7, -1.3};
    EdgePtr corner(geo_edge_new_corner(&v, &c.in, &c.out));
    ASSERT_TRUE(corner);
    ASSERT_TRUE(geo_edge_corner_to_arc(corner.get(), c.d));
    // geo_edge_new_corner is given tangents of any length, but the direct constructor is handed
    // unit ones. For the tangent (3, 4), of length 5, that means passing (0.6, 0.8).
    geo_point u = c.in, w = c.out;
    geo_vec_normalize(&u, &u);
    geo_vec_normalize(&w, &w);
    const EdgePtr made(geo_edge_new_corner_arc(&v, &u, &w, c.d));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->type, GEO_EDGE_ARC);
    EXPECT_EQ(made->tag, nullptr);
    EXPECT_EQ(std::memcmp(corner->curve, made->curve, offsetof(geo_arc, degenerate) + 1), 0);
    EXPECT_EQ(std::memcmp(&corner->box, &made->box, sizeof(geo_bbox)), 0);
    for (const auto& [turned, at] : {std::pair(corner->start, made->start), std::pair(corner->end, made->end)}) {
        EXPECT_EQ(turned.t, at.t);
        EXPECT_EQ(turned.span, at.span);
    }
}

// Both tests above run on every case. The half turn matters because its tangents are exactly
// opposite: their cross product is 0 and does not say which way to turn. The unnormalised case
// shows that tangent lengths do not leak into the arc.
INSTANTIATE_TEST_SUITE_P(Turns, CornerInPlace,
                         testing::Values(CornerCase{"quarter_left_outside", {1, 0}, {0, 1}, 1},
                                         CornerCase{"quarter_left_inside", {1, 0}, {0, 1}, -2},
                                         CornerCase{"small_right_turn", {0.6, 0.8}, {0.8, 0.6}, 1.5},
                                         CornerCase{"half_turn", {0, 1}, {0, -1}, 0.25},
                                         CornerCase{"unnormalised_tangents", {3, 4}, {-2, 0.5}, 0.75}),
                         [](const testing::TestParamInfo<CornerCase>& info) { return std::string(info.param.name); });

// Corners at the edge of every shortcut taken in making their arcs at once: turns just short of
// and just past an axis direction, tiny turns and turns of nearly half a turn, out of each
// quadrant, either way round, offset to either side by radii from just past the point
// tolerance to far beyond the vertex's size, near the origin and far from it. Each
// arc is the record the corner becomes, and its box is the one the bulge's general sweep finds.
TEST(EdgeOffset, CornerArcsMadeAtOnceAreTheGeneralOnesAtTheEdgeOfEveryShortcut)
{
    for (const double from : {0.0, 0.3, GEO_PI / 2, 2.0, GEO_PI, 4.0, 3 * GEO_PI / 2, 5.9})
        for (const double side : {1.0, -1.0}) {
            // The turn onto the next axis direction that way round.
            const double past = std::fmod(from, GEO_PI / 2);
            // The angle left to the next multiple of π/2 in the direction of the turn. From 2.0,
            // past is about 0.429, so it is about 1.142 counter-clockwise and 0.429 clockwise.
            // Starting on an axis, past is 0 and the clockwise answer must be a whole quarter, not
            // 0.
            const double toAxis = side > 0 ? GEO_PI / 2 - past : past > 0 ? past : GEO_PI / 2;
            // Scaling toAxis by 1 ∓ 1e-12 puts the end tangent a hair before or behind the axis.
            // That decides whether the arc passes an extreme point of its circle, and so whether
            // the box reaches beyond the two end points.
            for (const double turn : {1e-12, 1e-7, 0.3, toAxis * (1 - 1e-12), toAxis * (1 + 1e-12), GEO_PI / 2,
                                      GEO_PI - 1e-9, GEO_PI})
                for (const double d : {0.5, -5.0, 2e-11, -2e-11, 1e9, -1e15})
                    for (const geo_point v : {geo_point{3.7, -1.3}, geo_point{1e6, -2e6}}) {
                        const double to = from + side * turn;
                        const geo_point in = {std::cos(from), std::sin(from)}, out = {std::cos(to), std::sin(to)};
                        const std::string what = "from " + std::to_string(from) + " turning " +
                                                 std::to_string(side * turn) + " by " + std::to_string(d);
                        EdgePtr corner(geo_edge_new_corner(&v, &in, &out));
                        ASSERT_TRUE(corner);
                        ASSERT_TRUE(geo_edge_corner_to_arc(corner.get(), d)) << what;
                        // A cosine and sine pair can miss unit length by a rounding error, and the
                        // comparison is to the bit, so both tangents are normalised before the
                        // direct constructor gets them.
                        geo_point u = in, w = out;
                        geo_vec_normalize(&u, &u);
                        geo_vec_normalize(&w, &w);
                        const EdgePtr made(geo_edge_new_corner_arc(&v, &u, &w, d));
                        ASSERT_TRUE(made) << what;
                        EXPECT_EQ(std::memcmp(corner->curve, made->curve, offsetof(geo_arc, degenerate) + 1), 0) << what;
                        geo_bbox swept;
                        // Works out the box from the finished arc's bulge over its whole range,
                        // independently of how the constructor found it. Comparing it by bytes
                        // means a shortcut may save work but not change even the last digit.
                        geo_bulge_bbox(arcOf(made), 0, 1, &swept);
                        EXPECT_EQ(std::memcmp(&swept, &made->box, sizeof swept), 0) << what;
                        EXPECT_EQ(std::memcmp(&corner->box, &made->box, sizeof swept), 0) << what;
                        EXPECT_EQ(made->end.t, 1);
                        EXPECT_EQ(made->end.span, 0);
                    }
        }
}

TEST(EdgeOffset, ACornerThatWouldNotOffsetStaysACorner)
{
    const geo_point v = {1, 2}, in = {1, 0}, out = {0, 1};
    EdgePtr corner(geo_edge_new_corner(&v, &in, &out));
    ASSERT_TRUE(corner);
    // The product 1e308 * 10 overflows to infinity. The same corner goes through all three
    // refusals, so the checks after the loop also show that a failed conversion leaves its type
    // and vertex as they were.
    for (const double d : {0.0, nan, 1e308 * 10})
        EXPECT_FALSE(geo_edge_corner_to_arc(corner.get(), d)) << d;
    EXPECT_EQ(corner->type, GEO_EDGE_CORNER);
    EXPECT_POINT_NEAR(static_cast<const geo_corner*>(corner->curve)->vertex, v, 0);
    for (const double d : {0.0, nan, 1e308 * 10})
        EXPECT_EQ(geo_edge_new_corner_arc(&v, &in, &out, d), nullptr) << d;
    const geo_point bad = {nan, 0}, far = {1e308, 0};
    EXPECT_EQ(geo_edge_new_corner_arc(&bad, &in, &out, 1), nullptr) << "no corner, so no arc";
    EXPECT_EQ(geo_edge_new_corner_arc(&v, &bad, &out, 1), nullptr);
    // Whatever is not finite, in any coordinate of the vertex or of either tangent, at any
    // distance either side.
    for (const double notFinite : {nan, inf, -inf})
        for (int slot = 0; slot < 6; ++slot)
            for (const double d : {1e-9, -1.0, 1e300}) {
                // Six slots cover two coordinates of three points: slot / 2 picks the point and an
                // odd slot its y. Slot 3, for example, is the y of the arriving tangent. The
                // points are rebuilt each time so that just one coordinate is bad.
                geo_point points[3] = {v, in, out};
                (slot % 2 ? points[slot / 2].y : points[slot / 2].x) = notFinite;
                EXPECT_EQ(geo_edge_new_corner_arc(&points[0], &points[1], &points[2], d), nullptr)
                    << notFinite << " in coordinate " << slot << " at " << d;
            }
    // Every input is finite here, but the arc's end is not: the vertex at x = 1e308 moved another
    // 1e308 to the right gives 2e308, more than a double holds. Checking the arguments alone would
    // therefore not be enough.
    EXPECT_EQ(geo_edge_new_corner_arc(&far, &in, &out, 1e308), nullptr) << "an arc out of range";
    EdgePtr line = lineEdge(0, 0, 1, 0);
    EXPECT_FALSE(geo_edge_corner_to_arc(line.get(), 1));
    EXPECT_EQ(line->type, GEO_EDGE_LINE);
    EXPECT_FALSE(geo_edge_corner_to_arc(nullptr, 1));
}

TEST(EdgeOffset, RandomArcsKeepTheirCentreAndMoveTheRadiusByTheDistance)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(-100, 100), radius(0.5, 20), angle(0, GEO_TWO_PI), d(-5, 5);
    for (int i = 0; i < 300; ++i) {
        const double cx = coordinate(random), cy = coordinate(random), r = radius(random);
        const double a0 = angle(random), a1 = angle(random);
        const int direction = i % 2 ? 1 : -1;
        const EdgePtr e = arcEdge(cx, cy, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1),
                                  cy + r * std::sin(a1), direction);
        ASSERT_TRUE(e);
        const double distance = d(random);
        // The right side is outside a counter-clockwise arc and inside a clockwise one, so the
        // distance changes sign with the direction. With r = 3 and distance -4, counter-clockwise
        // gives -1, which must be refused, and clockwise gives 7.
        const double expected = r + (direction == 1 ? distance : -distance);
        const EdgePtr o(geo_edge_offset(e.get(), distance));
        if (expected <= 1e-9) {
            EXPECT_FALSE(o) << i;
            continue;
        }
        ASSERT_TRUE(o) << i;
        geo_point c, source;
        geo_edge_arc_center(o.get(), &c);
        geo_edge_arc_center(e.get(), &source);
        EXPECT_POINT_NEAR(c, source, 1e-9) << i;
        // Measured against the radius the source arc really has, not against r, so that rounding
        // from building the source out of end points is not blamed on the offset.
        EXPECT_NEAR(geo_arc_radius(arcOf(o)), geo_arc_radius(arcOf(e)) + expected - r, 1e-9);
        // The offset point of the source at any parameter lies on the offset arc.
        geo_param mid;
        // Offsetting must keep the parametrisation too: the same t has to give matching points on
        // both arcs, not merely points on the same circle.
        geo_edge_mid_param(e.get(), &mid);
        geo_point p;
        ASSERT_TRUE(geo_edge_offset_point_at(e.get(), &mid, distance, &p));
        EXPECT_POINT_NEAR(p, pointAt(o.get(), mid.t), 1e-9);
    }
}

TEST(EdgeEvaluation, EndsOfTheRangeAreTheEndPointsAndTheOffsetPointIsOnTheRight)
{
    const EdgePtr line = lineEdge(0, 0, 10, 0);
    geo_param half = {0.5, 1};
    geo_point p;
    ASSERT_TRUE(geo_edge_offset_point_at(line.get(), &half, 1, &p));
    EXPECT_POINT_NEAR(p, (geo_point{5, -1}), 1e-15);
    const EdgePtr arc = arcEdge(0, 0, 0, 2, 2, 0, -1);
    geo_point s, e;
    ASSERT_TRUE(geo_edge_start_point(arc.get(), &s));
    ASSERT_TRUE(geo_edge_end_point(arc.get(), &e));
    EXPECT_POINT_NEAR(s, (geo_point{0, 2}), 1e-15);
    EXPECT_POINT_NEAR(e, (geo_point{2, 0}), 1e-15);
    // NaN as a parameter and infinity as a distance must both be reported as failures, not
    // evaluated into a meaningless point.
    geo_param bad = {nan, 0};
    EXPECT_FALSE(geo_edge_point_at(arc.get(), &bad, &p));
    EXPECT_FALSE(geo_edge_offset_point_at(line.get(), &half, inf, &p));
    const geo_point c = {0, 0};
    const EdgePtr point(geo_edge_new_circle(&c, &c));
    EXPECT_FALSE(geo_edge_offset_point_at(point.get(), &half, 1, &p)) << "a point has no normal";
}

TEST(EdgeCopy, IsDeepAndKeepsTypeRangeBoxAndTag)
{
    EdgePtr e = arcEdge(0, 0, 1, 0, 0, 1, 1);
    // Left without a value on purpose of the check: only its address is used, as the tag is
    // compared and never read through.
    int tag;
    e->tag = &tag;
    const EdgePtr copy(geo_edge_copy(e.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type, e->type);
    EXPECT_EQ(copy->end.t, e->end.t);
    EXPECT_EQ(copy->box.xmax, e->box.xmax);
    EXPECT_EQ(copy->tag, &tag);
    ASSERT_NE(copy->curve, e->curve);
    // Writing to the copy's record and finding the source's x0 still 1 shows that the two share no
    // curve data.
    static_cast<geo_arc*>(copy->curve)->x0 = 7;
    EXPECT_EQ(arcOf(e)->x0, 1);
    // geo_list_map deep-copies lists of edges.
    geo_list* list = geo_list_new();
    geo_list_append(list, e.get());
    geo_list* copies = geo_list_map(list, geo_edge_copy_data);
    ASSERT_EQ(geo_list_count(copies), 1);
    EXPECT_NE(geo_list_first_data(copies), e.get());
    // The first list only borrows the edge, which e still owns, so just the list is deleted. The
    // mapped list holds copies nobody else owns, so its edges are freed with it. Swapping the two
    // calls would free e twice and leak the copy.
    geo_list_delete(list);
    geo_list_delete_with(copies, geo_edge_free);
}

TEST(EdgeRotation, TurnsTheCurveAndItsBox)
{
    EdgePtr e = lineEdge(1, 0, 2, 0);
    const geo_point origin = {0, 0};
    // The angle is given as its cosine and sine, here 0 and 1 for a quarter turn
    // counter-clockwise. The line from (1, 0) to (2, 0) ends up from (0, 1) to (0, 2), and the box
    // has to follow.
    geo_edge_rotate_cs(e.get(), &origin, 0, 1);
    EXPECT_POINT_NEAR(pointAt(e.get(), 0), (geo_point{0, 1}), 1e-15);
    EXPECT_NEAR(e->box.xmin, 0, 1e-15);
    EXPECT_NEAR(e->box.xmax, 0, 1e-15);
    EXPECT_NEAR(e->box.ymin, 1, 1e-15);
    EXPECT_NEAR(e->box.ymax, 2, 1e-15);
}

TEST(EdgeMeasures, ClosedTestByType)
{
    EdgePtr line = lineEdge(0, 0, 1, 0);
    EXPECT_FALSE(geo_edge_is_closed(line.get()));
    const EdgePtr circle = circleEdge(0, 0, 1);
    EXPECT_TRUE(geo_edge_is_closed(circle.get()));
    const geo_param same = {0.5, 1};
    geo_edge_set_range(line.get(), &same, &same);
    EXPECT_TRUE(geo_edge_is_closed(line.get())) << "an empty range counts as closed";
}

TEST(EdgeMeasures, ProjectionAcceptsAToleranceBeyondALineButNotBeyondAnArc)
{
    const EdgePtr line = lineEdge(0, 0, 1, 0);
    geo_param t;
    geo_point foot;
    const geo_point justBeyond = {1 + 5e-13, 1}, further = {1 + 1e-9, 1};
    EXPECT_TRUE(geo_edge_project_point(line.get(), &justBeyond, &t, &foot));
    // The foot lies 5e-13 past the end, yet its span is 1 and not the 2 that the line's own end
    // parameter carries.
    EXPECT_EQ(t.span, 1);
    EXPECT_FALSE(geo_edge_project_point(line.get(), &further, &t, &foot));
    const EdgePtr arc = arcEdge(0, 0, 1, 0, 0, 1, 1);
    // The first point is about 5e-11 radians before the arc's start and is already refused. The
    // second lies at 45 degrees, halfway along the quarter, hence t = 0.5.
    const geo_point beforeStart = {2, -1e-10}, inside = {2, 2};
    EXPECT_FALSE(geo_edge_project_point(arc.get(), &beforeStart, &t, &foot));
    ASSERT_TRUE(geo_edge_project_point(arc.get(), &inside, &t, &foot));
    EXPECT_NEAR(t.t, 0.5, 1e-15);
}

TEST(EdgeMeasures, MiddleParameterCarriesTheSpanOfItsType)
{
    const EdgePtr line = lineEdge(0, 0, 1, 0);
    geo_param mid;
    geo_edge_mid_param(line.get(), &mid);
    EXPECT_EQ(mid.span, 1);
    EdgePtr circle = circleEdge(0, 0, 1);
    // The middle of 0.5 and 1.5 is 1, where the circle's two halves meet; the span of 1 shows that
    // this parameter is counted with the second half.
    const geo_param from = {0.5, 0}, to = {1.5, 1};
    ASSERT_NE(geo_edge_set_range(circle.get(), &from, &to), nullptr);
    geo_edge_mid_param(circle.get(), &mid);
    EXPECT_EQ(mid.t, 1);
    EXPECT_EQ(mid.span, 1);
    geo_point p, tangent;
    ASSERT_TRUE(geo_edge_mid_point_dir(circle.get(), -1, &p, &tangent));
    EXPECT_POINT_NEAR(p, (geo_point{-1, 0}), 1e-15);
    // At (-1, 0) counter-clockwise travel heads down; passing direction -1 flips the tangent, so
    // it points up.
    EXPECT_GT(tangent.y, 0) << "reversed from the counter-clockwise direction";
}

// A refused range must leave the edge unchanged, which is why start.t is checked before the valid
// change. On this line of length 4, the range 0.25 to 0.75 covers x from 1 to 3, and trimming the
// end to 0.5 then brings it down to 2, leaving length 1.
TEST(EdgeMeasures, RangeChangesRefuseAnEndBeforeTheStartAndRefreshTheBox)
{
    EdgePtr line = lineEdge(0, 0, 4, 0);
    const geo_param late = {0.75, 1}, early = {0.25, 1}, bad = {nan, 1};
    EXPECT_EQ(geo_edge_set_range(line.get(), &late, &early), nullptr);
    EXPECT_EQ(line->start.t, 0);
    EXPECT_EQ(geo_edge_set_range(line.get(), &bad, nullptr), nullptr);
    ASSERT_NE(geo_edge_set_range(line.get(), &early, &late), nullptr);
    EXPECT_EQ(line->box.xmin, 1);
    EXPECT_EQ(line->box.xmax, 3);
    geo_edge_trim_end(line.get(), 0.5);
    EXPECT_EQ(line->box.xmax, 2);
    EXPECT_EQ(line->end.span, 1);
    EXPECT_DOUBLE_EQ(geo_edge_length(line.get()), 1);
}

// A piece 1e-12 long is too short to become an edge and gives null. Measuring a length is more
// lenient about order: the parameters may come with the later one first and still give 0.25.
TEST(EdgeMeasures, CopyBetweenRefusesPiecesNoLongerThanTheTolerance)
{
    const EdgePtr line = lineEdge(0, 0, 1, 0);
    const geo_param a = {0.5, 1}, b = {0.5 + 1e-12, 1}, c = {0.75, 1};
    EXPECT_EQ(geo_edge_copy_between(line.get(), &a, &b), nullptr);
    const EdgePtr piece(geo_edge_copy_between(line.get(), &a, &c));
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->box.xmin, 0.5);
    EXPECT_EQ(piece->box.xmax, 0.75);
    EXPECT_DOUBLE_EQ(geo_edge_length_between(line.get(), &c, &a), 0.25) << "ascending order first";
}

TEST(EdgeMeasures, NearPointOnLinesAndArcs)
{
    const EdgePtr line = lineEdge(0, 0, 2, 0);
    // The second point lies beyond the line's end but about 0.224 from it, inside the limit of
    // 0.5, so the end itself counts as near. The third is 3 away and fails.
    const geo_point beside = {1, 0.3}, pastEnd = {2.2, 0.1}, farAway = {5, 0};
    geo_param t;
    double d;
    ASSERT_TRUE(geo_edge_near_point(line.get(), &beside, 0.5, &t, &d));
    EXPECT_DOUBLE_EQ(t.t, 0.5);
    EXPECT_DOUBLE_EQ(d, 0.3);
    EXPECT_TRUE(geo_edge_near_point(line.get(), &pastEnd, 0.5, &t, &d));
    EXPECT_FALSE(geo_edge_near_point(line.get(), &farAway, 0.5, &t, &d));
    const EdgePtr circle = circleEdge(0, 0, 1);
    const geo_point below = {0, -1.1};
    ASSERT_TRUE(geo_edge_near_point(circle.get(), &below, 0.2, &t, &d));
    // Each half of a circle takes one unit of t, so straight below the centre, three quarters of
    // the way round, is 1.5. The distance is 1.1 - 1 = 0.1.
    EXPECT_NEAR(t.t, 1.5, 1e-15);
    EXPECT_EQ(t.span, 1);
    EXPECT_NEAR(d, 0.1, 1e-15);
}

// A full circle has two extreme points along one axis and a straight line has none. The extrema
// are collected in the caller's list, so the caller has to free the entries along with the list.
TEST(EdgeMeasures, AxisExtremaOfAnArcEdge)
{
    const EdgePtr circle = circleEdge(1, 1, 2);
    geo_list* list = geo_list_new();
    EXPECT_EQ(geo_edge_axis_extrema(circle.get(), 1, list), 2);
    const EdgePtr line = lineEdge(0, 0, 1, 1);
    EXPECT_EQ(geo_edge_axis_extrema(line.get(), 1, list), 0);
    geo_list_delete_with(list, geo_free_data);
}

} // namespace
