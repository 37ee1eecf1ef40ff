/*
 * Checks the kernel's free functions on vectors, points and boxes, which take plain structs by
 * pointer and write results through an output pointer. The normalising tests fill that output with
 * a sentinel first, so that a refused input can be shown to leave it alone. The renormalising
 * tests build vectors at and around unit length and pass them through one helper, which runs both
 * functions and compares their answers and bytes. Expectations close to the tolerance rest on the
 * default value, except in the two tests where a ToleranceScope sets another.
 */
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/NonFinite.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

TEST(Vector, NormaliseGivesAUnitVectorOrLeavesTheOutputAlone)
{
    // The 9s are a sentinel that no unit vector can contain, so a write is visible. Here the
    // length is 5, which gives 3/5 and 4/5.
    geo_point v = {3, 4}, out = {9, 9};
    ASSERT_TRUE(geo_vec_normalize(&v, &out));
    EXPECT_DOUBLE_EQ(out.x, 0.6);
    EXPECT_DOUBLE_EQ(out.y, 0.8);
    // Huge components stay in range because the L1 division comes first.
    v = {1e300, 1e300};
    ASSERT_TRUE(geo_vec_normalize(&v, &out));
    EXPECT_NEAR(out.x, std::sqrt(0.5), 1e-15);
    // One vector shorter than the default tolerance, one with a component that is not a number,
    // and one of infinite length: none has a usable direction.
    for (const geo_point bad : {geo_point{1e-13, 0}, geo_point{nan, 1}, geo_point{inf, 0}}) {
        out = {9, 9};
        EXPECT_FALSE(geo_vec_normalize(&bad, &out));
        EXPECT_EQ(out.x, 9);
        EXPECT_FALSE(geo_vec_normalize_l1(&bad, &out));
        EXPECT_EQ(out.x, 9);
    }
    // The L1 norm is the sum of the magnitudes, 3 + 1 = 4, so the components become 3/4 and -1/4
    // and keep their signs.
    v = {3, -1};
    ASSERT_TRUE(geo_vec_normalize_l1(&v, &out));
    EXPECT_DOUBLE_EQ(out.x, 0.75);
    EXPECT_DOUBLE_EQ(out.y, -0.25);
}

// Normalising again and renormalising agree bit for bit, in the result and in the answer, with
// the output left alone wherever normalising fails.
void expectRenormalisedAsNormalised(const geo_point& v, const std::string& what)
{
    // Both outputs start from the same sentinel, so the byte comparison also holds when both calls
    // refuse the vector and write nothing.
    geo_point normalised = {9, 9}, renormalised = {9, 9};
    const bool normalises = geo_vec_normalize(&v, &normalised);
    EXPECT_EQ(geo_vec_renormalize(&v, &renormalised), normalises) << what;
    // Comparing bytes is stricter than ==, which would let 0.0 pass for -0.0.
    EXPECT_EQ(std::memcmp(&normalised, &renormalised, sizeof normalised), 0)
        << what << ": " << normalised.x << " " << normalised.y << " against " << renormalised.x << " "
        << renormalised.y;
}

TEST(Vector, RenormalisingAUnitVectorIsNormalisingItAgainBitForBit)
{
    // Directions all round, those next to the axes and the diagonals included, at many lengths.
    constexpr int directions = 4000;
    // With 4000 steps, i = 500 falls on a diagonal and i = 1000 on an axis, up to the rounding of
    // the sine and cosine.
    for (int i = 0; i < directions; ++i) {
        const double angle = 2 * M_PI * i / directions;
        // The shortest length, 1e-9, still exceeds the default tolerance, so the assertion below
        // can demand success; the square of 1e200 would overflow.
        for (const double length : {1e-9, 0.37, 1.0, 3.0, 7e5, 1e200}) {
            const geo_point raw = {length * std::cos(angle), length * std::sin(angle)};
            geo_point unit = raw;
            ASSERT_TRUE(geo_vec_normalize(&raw, &unit));
            expectRenormalisedAsNormalised(unit, "direction " + std::to_string(i));
        }
    }
    // The tiny components vanish when their squares are added to one, yet they and the sign of
    // -0.0 must come out the same from both functions.
    for (const geo_point nearAxis : {geo_point{1, 1e-17}, geo_point{-1e-300, 1}, geo_point{0, -1}, geo_point{-0.0, 1},
                                     geo_point{M_SQRT1_2, -M_SQRT1_2}}) {
        geo_point unit = nearAxis;
        geo_vec_normalize(&nearAxis, &unit);
        expectRenormalisedAsNormalised(unit, "next to an axis");
    }
}

// Square sums on every step next to one that the lookup holds, and past its last step on
// either side, where the vector is normalised as any other.
TEST(Vector, RenormalisingIsExactOnEveryStepNextToOneAndBeyond)
{
    // Doubles just below one are 2^-53 apart and those just above are 2^-52 apart, so the two
    // factors make x move by exactly one representable value per pass.
    for (int below = -60; below <= 60; ++below) {
        const double x = below < 0 ? 1 + below * 0x1p-53 : 1 + below * 0x1p-52;
        // The square of y shifts the sum by a few more steps: 1e-8 adds 1e-16, under half a step
        // above one, while 1.3e-7 adds 1.69e-14, about 76 steps.
        for (const double y : {0.0, 1e-8, 2e-8, 3e-8, 5e-8, -8e-8, 1.3e-7}) {
            expectRenormalisedAsNormalised({x, y}, "x " + std::to_string(below) + " steps from one, y " + std::to_string(y));
            expectRenormalisedAsNormalised({y, -x}, "turned a quarter");
        }
    }
}

TEST(Vector, RenormalisingAnyOtherVectorNormalisesIt)
{
    // The second vector looks like a unit vector, but its square sum is about 1.00000016, hundreds
    // of millions of steps from one. The list also mixes in vectors that normalising refuses,
    // where both answers must be false.
    for (const geo_point v : {geo_point{3, 4}, geo_point{0.6, 0.8000001}, geo_point{1e300, 1e300}, geo_point{1e-13, 0},
                              geo_point{nan, 1}, geo_point{1, inf}, geo_point{0, 0}, geo_point{1.5, 0}})
        expectRenormalisedAsNormalised(v, std::to_string(v.x) + " " + std::to_string(v.y));
}

// Where the tolerance reaches the length of a unit vector, it has no direction to either.
TEST(Vector, RenormalisingKeepsTheToleranceOfNormalising)
{
    const ToleranceScope scope(1.5);
    for (const geo_point v : {geo_point{1, 0}, geo_point{M_SQRT1_2, M_SQRT1_2}, geo_point{0.6, -0.8}})
        expectRenormalisedAsNormalised(v, std::to_string(v.x) + " " + std::to_string(v.y));
}

// Lengths and distances stay exact where the squares of the components overflow or fall
// below the normal range.
TEST(Vector, LengthsAreRightAtEveryScale)
{
    struct Case {
        geo_point v;
        double length;
    };
    // For the fifth case the expected length itself overflows to infinity, as 1.5e308 * 1.414
    // exceeds the largest double, about 1.8e308. In the sixth, an infinite component outweighs one
    // that is not a number.
    const Case cases[] = {
        {{3, 4}, 5},
        {{-3e200, 4e200}, 5e200},
        {{3e-200, -4e-200}, 5e-200},
        {{1e-160, 0}, 1e-160},
        {{1.5e308, 1.5e308}, 1.5e308 * std::sqrt(2.0)},
        {{inf, nan}, inf},
        {{0, 0}, 0},
        {{-0.0, -0.0}, 0},
        // Squares that vanish although the components do not.
        {{1e-170, -1e-170}, 1e-170 * std::sqrt(2.0)},
        {{0, 4.9e-324}, 4.9e-324},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_DOUBLE_EQ(geo_vec_length(&c.v), c.length);
        const geo_point origin = {0, 0};
        EXPECT_DOUBLE_EQ(geo_point_dist(&c.v, &origin), c.length);
        // The comparison above treats 0.0 and -0.0 as equal, so the sign needs its own check.
        EXPECT_FALSE(std::signbit(geo_vec_length(&c.v))) << "never a negative zero";
    }
    const geo_point notANumber = {nan, 1};
    EXPECT_TRUE(std::isnan(geo_vec_length(&notANumber))) << "not a number stays one";
}

TEST(Vector, ParallelAcceptsAntiparallelAndNullVectorsOnly)
{
    // The null vector counts as parallel to x, so a true answer does not promise that both vectors
    // have a direction.
    const geo_point x = {1, 0}, minus2x = {-2, 0}, tilted = {1, 1e-6}, null = {0, 0};
    EXPECT_TRUE(geo_vec_parallel(&x, &minus2x));
    EXPECT_FALSE(geo_vec_parallel(&x, &tilted));
    EXPECT_TRUE(geo_vec_parallel(&x, &null));
}

TEST(Vector, AngleOfTheNullVectorIsZero)
{
    // Straight down is reported as three quarters of a turn and not as minus a quarter.
    const geo_point null = {0, 0}, down = {0, -2};
    EXPECT_EQ(geo_vec_angle(&null), 0.0);
    EXPECT_NEAR(geo_vec_angle(&down), GEO_THREE_HALF_PI, 1e-15);
}

TEST(Point, SideIsPositiveOnTheRightOfTheDirection)
{
    // The last point lies 1e-12 off the line and still counts as on it.
    const geo_point a = {0, 0}, v = {1, 0}, below = {0, -1}, above = {0, 1}, on = {5, 1e-12};
    EXPECT_EQ(geo_point_side(&below, &a, &v), 1);
    EXPECT_EQ(geo_point_side(&above, &a, &v), -1);
    EXPECT_EQ(geo_point_side(&on, &a, &v), 0);
}

TEST(Point, SegmentCoordinatesMeasureAlongAndAcrossInSegmentLengths)
{
    // Both distances are 1 and the segment is 2 long, hence 0.5 and 0.5. The across value is
    // positive on the left of the direction, the opposite sign to geo_point_side.
    const geo_point a = {0, 0}, b = {2, 0}, p = {1, 1};
    double t, s;
    geo_point_segment_coords(&a, &b, &p, &t, &s);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(s, 0.5);
    geo_point foot;
    EXPECT_DOUBLE_EQ(geo_point_project_segment(&a, &b, &p, &foot), 0.5);
    EXPECT_DOUBLE_EQ(foot.x, 1);
    EXPECT_DOUBLE_EQ(foot.y, 0);
}

TEST(Point, RotationAboutACentreMayWriteIntoThePoint)
{
    geo_point p = {2, 1};
    const geo_point c = {1, 1};
    // The arguments 0 and 1 are the cosine and sine of a quarter turn: the offset (1, 0) from the
    // centre becomes (0, 1). As input and output are the same point, both coordinates must be read
    // before either is written.
    geo_point_rotate_about_cs(&p, &c, 0, 1, &p);
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.y, 2);
}

TEST(Box, TouchingBoxesOverlapAndBoxesApartByMoreThanTheToleranceDoNot)
{
    // The gap of 2e-11 is wider than the default tolerance but narrower than the margin of 1e-10
    // used below.
    const geo_bbox unit = {0, 0, 1, 1}, touching = {1, 0, 2, 1}, apart = {1 + 2e-11, 0, 2, 1};
    EXPECT_TRUE(geo_bbox_overlap(&unit, &touching));
    EXPECT_FALSE(geo_bbox_overlap(&unit, &apart));
    EXPECT_TRUE(geo_bbox_overlap_margin(&unit, &apart, 1e-10));
    const geo_bbox above = {0, 1.5, 1, 2};
    EXPECT_FALSE(geo_bbox_overlap(&unit, &above));
    EXPECT_FALSE(geo_bbox_overlap(&above, &unit));
}

TEST(Box, IsResolvedWhereThePointToleranceHoldsManyRoundingsOfItsCoordinates)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        double tolerance;
        geo_bbox box;
        double reach;
        bool resolved;
    };
    // The reach adds to the largest coordinate: 40 + 2 stays below the limit of about 88, 40 + 60
    // does not. A larger tolerance raises the limit, so 1e5 passes at 1e-6 though it fails at
    // 1e-12. Values that are not finite make the box unresolved.
    const Case cases[] = {
        {1e-12, {0, 0, 40, 30}, 2, true},        // the millimetre scale at the default tolerance
        {1e-12, {0, 0, 40, 30}, 60, false},      // grown past about 88
        {1e-12, {-100, 0, 40, 30}, 0, false},    // a negative side counts by its magnitude
        {1e-12, {1e5, 1e5, 1e5 + 1, 1e5 + 1}, 0, false},
        {1e-6, {1e5, 1e5, 1e5 + 1, 1e5 + 1}, 0, true},
        {1e-6, {0, 0, 4e5, 3e5}, 3e4, true},
        {1e-6, {0, 0, 1e8, 1}, 0, false},
        {1e-6, {0, 0, 1, 1}, nan, false},
        {1e-6, {0, 0, inf, 1}, 0, false},
        {1e-6, {nan, 0, 1, 1}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tolerance << " " << c.box.xmin << " " << c.box.xmax << " " << c.reach);
        const ToleranceScope scope(c.tolerance);
        EXPECT_EQ(geo_bbox_resolved(&c.box, c.reach), c.resolved);
    }
}

TEST(Box, GrowsByPointsAndBoxesAndIsBuiltAboutACentre)
{
    geo_bbox box;
    const geo_point points[] = {{1, 1}, {-1, 3}, {2, -2}};
    geo_bbox_of_points(points, 3, &box);
    EXPECT_EQ(box.xmin, -1);
    EXPECT_EQ(box.ymin, -2);
    EXPECT_EQ(box.xmax, 2);
    EXPECT_EQ(box.ymax, 3);
    // A null centre stands for the origin, and the sign of a size is dropped: -4 by 2 gives half
    // sizes of 2 and 1.
    geo_bbox_from_center(&box, nullptr, -4, 2);
    EXPECT_EQ(box.xmin, -2);
    EXPECT_EQ(box.xmax, 2);
    EXPECT_EQ(box.ymin, -1);
    EXPECT_EQ(box.ymax, 1);
    const geo_bbox other = {5, -7, 6, 0};
    // The result may replace an input. The union spans x from -2 to 6, which puts the centre at 2.
    geo_bbox_union(&box, &other, &box);
    EXPECT_EQ(box.xmax, 6);
    EXPECT_EQ(box.ymin, -7);
    geo_point c;
    geo_bbox_center(&box, &c);
    EXPECT_EQ(c.x, 2);
}

TEST(Box, WeightedPointsFailOnAnyWeightOfZero)
{
    // Triples hold coordinates already multiplied by the weight, then the weight: (2, 2, 2) is the
    // point (1, 1), (0, 3, 1) is (0, 3) and (4, 0, 2) is (2, 0).
    const double good[] = {2, 2, 2, 0, 3, 1, 4, 0, 2};
    geo_bbox box;
    ASSERT_NE(geo_bbox_of_weighted_points(good, 3, &box), nullptr);
    EXPECT_EQ(box.xmin, 0);
    EXPECT_EQ(box.xmax, 2);
    EXPECT_EQ(box.ymax, 3);
    // The zero visits the first, middle and last weight in turn, so a check that skips one
    // position is caught.
    for (int zeroed = 0; zeroed < 3; ++zeroed) {
        double bad[9];
        std::copy(good, good + 9, bad);
        bad[3 * zeroed + 2] = 0;
        EXPECT_EQ(geo_bbox_of_weighted_points(bad, 3, &box), nullptr) << zeroed;
    }
}

} // namespace
