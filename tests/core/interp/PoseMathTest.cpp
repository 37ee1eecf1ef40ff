/*
 * Checks the vector, rotation, pose, line and circle routines of the pose library against
 * hand-worked values, round trips and failure cases. The routines take their inputs as arguments,
 * write through an output pointer and mostly return a status, so a typical test fills a local and
 * compares it with ExpectNear or ExpectSameRotation. Failures may also be recorded in the
 * per-thread pose_error, which keeps its value between calls; tests that check it set it first.
 * Two table-driven suites, for vector failures and for circles, run one shared body per table row.
 */
#include "core/interp/PoseMath.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <thread>

namespace {

using test_cases::PrintTo;

// Tight enough to catch a single-precision constant slipping into double arithmetic, since the
// float pi differs from the double pi by about 8.7e-8. Tests whose path goes through such a
// constant or through inverse trigonometry pass a wider tolerance or compare with 1e-9.
constexpr double kNear = 1e-12;

void ExpectNear(pose_cart actual, pose_cart expected, double tolerance = kNear)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares turns rather than raw components: pose_quat_equal accepts both signs of a half turn and
// allows a small tolerance. The components are streamed so that a failure shows numbers instead of
// just "false".
void ExpectSameRotation(pose_quat actual, pose_quat expected)
{
    EXPECT_TRUE(pose_quat_equal(actual, expected))
        << actual.s << " " << actual.x << " " << actual.y << " " << actual.z << " vs " << expected.s << " "
        << expected.x << " " << expected.y << " " << expected.z;
}

// Axis 0 is X, 1 is Y and 2 is Z. The returned status is dropped, so callers must keep to these
// three indices; others make the conversion return an error.
pose_quat About(int axis, double angle)
{
    pose_quat q;
    pose_axis_angle_to_quat(axis, angle, &q);
    return q;
}

// Compared exactly on purpose. These are the float values of pi widened to double, slightly above
// std::numbers::pi, and later tests rely on knowing which of the two a result was built from.
TEST(PoseMath, SinglePrecisionPiIsThePlannersPi)
{
    EXPECT_EQ(kPosePi, 3.1415927410125732);
    EXPECT_EQ(kPoseTwoPi, 6.2831854820251465);
    EXPECT_EQ(kPoseHalfPi, 1.5707963705062866);
}

TEST(PoseMath, VectorOperations)
{
    const pose_cart a{1, 2, 3}, b{4, -5, 6};
    double value;
    pose_cart v;
    // 1*4 + 2*(-5) + 3*6 = 12.
    pose_cart_dot(a, b, &value);
    EXPECT_EQ(value, 12);
    // x = 2*6 - 3*(-5) = 27, y = 3*4 - 1*6 = 6, z = 1*(-5) - 2*4 = -13. Swapping the arguments
    // would flip the signs.
    pose_cart_cross(a, b, &v);
    ExpectNear(v, {27, 6, -13});
    pose_cart_mag({3, 4, 12}, &value);
    EXPECT_EQ(value, 13);
    pose_cart_dist({1, 1, 1}, {4, 5, 1}, &value);
    EXPECT_EQ(value, 5);
    pose_cart_unit({0, 3, 4}, &v);
    ExpectNear(v, {0, 0.6, 0.8});
    // The inverse is the vector divided by its squared length: 2 / 4 = 0.5, so its dot product
    // with the original is 1.
    pose_cart_inv({0, 2, 0}, &v);
    ExpectNear(v, {0, 0.5, 0});
    // The target's length and sign cancel out: the dot product is -10, divided by the squared
    // length 4 gives -2.5, and -2.5 times -2 is 5.
    pose_cart_proj({3, 4, 5}, {0, 0, -2}, &v);
    ExpectNear(v, {0, 0, 5});
    // Removes the part along the normal, whose length of 7 must not matter.
    pose_cart_plane_proj({3, 4, 5}, {0, 0, 7}, &v);
    ExpectNear(v, {3, 4, 0});
    EXPECT_EQ(pose_cart_div({2, 4, 6}, 2, &v), PoseStatus::Ok);
    ExpectNear(v, {1, 2, 3});
    // These two lines bracket the comparison tolerance per component: 9e-7 apart still counts as
    // equal, 2e-6 does not.
    EXPECT_TRUE(pose_cart_equal({1, 2, 3}, {1 + 9e-7, 2, 3}));
    EXPECT_FALSE(pose_cart_equal({1, 2, 3}, {1, 2, 3 + 2e-6}));
}

// A unit test that takes the absolute difference: shorter vectors are not unit vectors.
TEST(PoseMath, UnitLengthTestsAreTwoSided)
{
    EXPECT_TRUE(pose_cart_is_unit({0, 0.6, 0.8}));
    EXPECT_FALSE(pose_cart_is_unit({0.5, 0, 0}));
    EXPECT_FALSE(pose_cart_is_unit({2, 0, 0}));
    EXPECT_TRUE(pose_rot_is_norm({1, 0, 0, 1}));
    EXPECT_TRUE(pose_rot_is_norm({0, 0, 0, 0.5}));  // no angle: any axis
    EXPECT_FALSE(pose_rot_is_norm({1, 0, 0, 0.5}));
    EXPECT_TRUE(pose_quat_is_norm(About(0, 1)));
    EXPECT_FALSE(pose_quat_is_norm({0.5, 0, 0, 0}));
}

// One failing call and the status it must give. The operation is a plain function pointer, so the
// table's lambdas cannot capture anything.
struct VectorFailure {
    std::string name;
    int (*operation)(pose_cart* out);
    int status;
};

const VectorFailure kVectorFailures[] = {
    {"unit of zero", [](pose_cart* o) { return pose_cart_unit({0, 0, 0}, o); }, PoseStatus::NotNormalized},
    {"divide by zero", [](pose_cart* o) { return pose_cart_div({1, 2, 3}, 0, o); }, PoseStatus::DivideByZero},
    {"inverse of zero", [](pose_cart* o) { return pose_cart_inv({0, 0, 0}, o); }, PoseStatus::NotNormalized},
    {"onto zero direction", [](pose_cart* o) { return pose_cart_proj({1, 2, 3}, {0, 0, 0}, o); },
     PoseStatus::NotNormalized},
    {"onto plane of zero normal", [](pose_cart* o) { return pose_cart_plane_proj({1, -2, 3}, {0, 0, 0}, o); },
     PoseStatus::NotNormalized},
};

class PoseVectorFailure : public testing::TestWithParam<VectorFailure> {};

TEST_P(PoseVectorFailure, FillsTheLargestDoubleAndReportsTheStatus)
{
    // pose_error holds whatever an earlier call left there, so without this reset a stale status
    // could satisfy the check below.
    pose_error = PoseStatus::Ok;
    // Starts from ordinary numbers so that finding kPoseUnset afterwards proves that the failing
    // call wrote all three components.
    pose_cart out{1, 1, 1};
    EXPECT_EQ(GetParam().operation(&out), GetParam().status);
    EXPECT_EQ(pose_error, GetParam().status);
    EXPECT_EQ(out.x, kPoseUnset);
    EXPECT_EQ(out.y, kPoseUnset);
    EXPECT_EQ(out.z, kPoseUnset);
    EXPECT_STRNE(pose_error_text(), "");
}

INSTANTIATE_TEST_SUITE_P(PoseMath, PoseVectorFailure, testing::ValuesIn(kVectorFailures), CaseName<VectorFailure>);

TEST(PoseMath, CoordinateConversionsRoundTrip)
{
    // The last point has x and z both zero, which puts it on the negative Y axis, where a
    // conversion using a plain quotient y / x would divide by zero.
    for (const pose_cart p : {pose_cart{1, 2, 3}, pose_cart{-4, 0.5, -2}, pose_cart{0, -3, 0}}) {
        pose_sph s;
        pose_cyl c;
        pose_cart back;
        pose_cart_to_sph(p, &s);
        pose_sph_to_cart(s, &back);
        ExpectNear(back, p);
        pose_cart_to_cyl(p, &c);
        pose_cyl_to_cart(c, &back);
        ExpectNear(back, p);
        // Works from the spherical form computed above, not from p, and the step after it works
        // from this cylindrical result, so the direct conversions between the two forms are
        // checked in both directions.
        pose_sph_to_cyl(s, &c);
        pose_cyl_to_cart(c, &back);
        ExpectNear(back, p);
        pose_cyl_to_sph(c, &s);
        pose_sph_to_cart(s, &back);
        ExpectNear(back, p);
    }
    pose_sph s;
    // Fixes the angle convention: phi is measured from the Z axis. An elevation above the XY plane
    // would be 0 for this point.
    pose_cart_to_sph({0, 1, 0}, &s);
    EXPECT_DOUBLE_EQ(s.theta, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(s.phi, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(s.r, 1);
}

TEST(PoseMath, ScalarHelpers)
{
    // A negative argument yields 0 instead of NaN.
    EXPECT_EQ(pose_sqrt(-4), 0);
    EXPECT_EQ(pose_sqrt(0), 0);
    EXPECT_EQ(pose_sqrt(9), 3);
    double s, c;
    pose_sincos(std::numbers::pi / 6, &s, &c);
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_DOUBLE_EQ(c, std::sqrt(3.0) / 2);
    // A vertical against a horizontal segment: pi/2 one way, pi/2 minus the double pi plus
    // the single-precision pi the other way.
    const pose_cart o{0, 0, 0}, up{0, 0, 1}, side{1, 0, 0};
    EXPECT_DOUBLE_EQ(pose_incline_diff(o, side, o, up), std::numbers::pi / 2);
    // The raw difference is 0 - pi/2, which is negative and gets a half turn added. Exact
    // comparison pins that half turn to kPosePi; the double pi would give a result about 8.7e-8
    // smaller.
    EXPECT_EQ(pose_incline_diff(o, up, o, side), -std::numbers::pi / 2 + kPosePi);
}

TEST(PoseMath, ErrorTexts)
{
    // The last entry stands for a code with no text of its own, which must still return a readable
    // string.
    const std::pair<int, const char*> texts[] = {{0, ""},
                                                 {-1, "unspecified error"},
                                                 {-2, "not implemented"},
                                                 {-3, "expected normalized value"},
                                                 {-4, "divide by zero"},
                                                 {-9, "unassigned error"}};
    for (const auto& [code, text] : texts) {
        pose_error = code;
        EXPECT_STREQ(pose_error_text(), text) << code;
    }
    pose_error = PoseStatus::Ok;
}

TEST(PoseMath, ErrorCodeBelongsToTheThread)
{
    pose_error = PoseStatus::Ok;
    // Joining before the check below makes sure the failure has already happened on the other
    // thread, so an untouched value here shows that the error code is thread-local. It is also
    // required because destroying a joinable std::thread terminates the program.
    std::thread([] {
        pose_cart out;
        pose_cart_div({1, 1, 1}, 0, &out);
        EXPECT_EQ(pose_error, PoseStatus::DivideByZero);
    }).join();
    EXPECT_EQ(pose_error, PoseStatus::Ok);
}

TEST(PoseMath, QuaternionProductKeepsScalarPositive)
{
    pose_quat product;
    // The raw product is s = -0.28, x = 2 * 0.6 * 0.8 = 0.96. A quaternion and its negation
    // describe the same turn, so both components are negated to make s positive.
    pose_quat_mult({0.6, 0.8, 0, 0}, {0.6, 0.8, 0, 0}, &product);  // s = 0.36 - 0.64
    EXPECT_DOUBLE_EQ(product.s, 0.28);
    EXPECT_DOUBLE_EQ(product.x, -0.96);

    // A quarter turn about Z, then one about X, sends X to Z.
    pose_quat xz;
    // The right-hand factor acts first: the turn about Z takes X to Y, then the one about X takes
    // Y to Z. With the arguments swapped, X would end up at Y.
    pose_quat_mult(About(0, std::numbers::pi / 2), About(2, std::numbers::pi / 2), &xz);
    pose_cart v;
    pose_quat_cart_mult(xz, {1, 0, 0}, &v);
    ExpectNear(v, {0, 0, 1});
    // The shortcut for multiplying by a turn about a coordinate axis puts that turn on the right,
    // so it must match the full product above.
    pose_quat_axis_mult(About(0, std::numbers::pi / 2), 2, std::numbers::pi / 2, &product);
    ExpectSameRotation(product, xz);
}

TEST(PoseMath, QuaternionEqualityKnowsBothSignsOfAHalfTurn)
{
    // With s = 0 a positive-scalar rule cannot choose between the two signs, so equality itself
    // has to accept both.
    EXPECT_TRUE(pose_quat_equal({0, 1, 0, 0}, {0, -1, 0, 0}));
    EXPECT_FALSE(pose_quat_equal({0, 1, 0, 0}, {0, 0, 1, 0}));
    EXPECT_TRUE(pose_quat_equal(About(1, 0.3), About(1, 0.3 + 1e-9)));
}

TEST(PoseMath, QuaternionFailuresAndEdges)
{
    // Not a unit quaternion, so the identity found after the failed call must have been written by
    // it.
    pose_quat q{0.3, 0.3, 0.3, 0.3};
    EXPECT_EQ(pose_quat_normalize({0, 0, 0, 0}, &q), PoseStatus::NotNormalized);
    ExpectSameRotation(q, pose_quat{});
    // Scaling gives -1, and the sign is then flipped to keep the scalar positive.
    EXPECT_EQ(pose_quat_normalize({-2, 0, 0, 0}, &q), PoseStatus::Ok);
    EXPECT_EQ(q.s, 1);

    pose_error = PoseStatus::Ok;
    EXPECT_EQ(pose_quat_axis_mult(pose_quat{}, 3, 1.0, &q), PoseStatus::Error);
    EXPECT_EQ(pose_axis_angle_to_quat(-1, 1.0, &q), PoseStatus::Error);
    EXPECT_EQ(pose_error, PoseStatus::Ok);  // those two leave the error code alone

    EXPECT_EQ(pose_quat_scale_div(About(2, 1), 0, &q), PoseStatus::NotNormalized);
    EXPECT_TRUE(std::isfinite(q.s) && std::isfinite(q.z));
    // Dividing a quaternion by a scalar divides its angle, not its components: 1 radian over 4 is
    // 0.25.
    EXPECT_EQ(pose_quat_scale_div(About(2, 1), 4, &q), PoseStatus::Ok);
    ExpectSameRotation(q, About(2, 0.25));
}

TEST(PoseMath, RotationVectors)
{
    pose_rot r{9, 9, 9, 9};
    pose_quat_to_rot(pose_quat{}, &r);
    EXPECT_EQ(r.s, 0);
    EXPECT_EQ(r.x, 0);
    // Begins as a half turn about X, so the identity expected next cannot be a leftover. An angle
    // of 5e-7 counts as no turn.
    pose_quat q{0, 1, 0, 0};
    pose_rot_to_quat({5e-7, 0, 0, 1}, &q);
    ExpectSameRotation(q, pose_quat{});

    pose_quat_to_rot(About(1, 0.75), &r);
    EXPECT_NEAR(r.s, 0.75, kNear);
    EXPECT_NEAR(r.y, 1, kNear);
    // A turn of 2.5 about -Z is the same as one of -2.5 about +Z.
    pose_rot_to_quat({2.5, 0, 0, -1}, &q);
    ExpectSameRotation(q, About(2, -2.5));

    EXPECT_EQ(pose_rot_scale_div({1, 0, 0, 1}, 0, &r), PoseStatus::NotNormalized);
    EXPECT_EQ(r.s, kPoseUnset);
    // An angle with a zero axis describes no turn, so this fails and leaves the angle at 0, unlike
    // the failed division above, which leaves kPoseUnset.
    EXPECT_EQ(pose_rot_normalize({1, 0, 0, 0}, &r), PoseStatus::NotNormalized);
    EXPECT_EQ(r.s, 0);
    EXPECT_EQ(pose_rot_normalize({1, 0, 3, 4}, &r), PoseStatus::Ok);
    EXPECT_DOUBLE_EQ(r.y, 0.6);
    // Here the angle is small enough to count as zero, so the axis is irrelevant: the call
    // succeeds and clears it even though its length is far from 1.
    EXPECT_EQ(pose_rot_normalize({1e-7, 5, 5, 5}, &r), PoseStatus::Ok);
    EXPECT_EQ(r.x, 0);
}

// Rodrigues' formula, the quaternion's matrix and back again all describe the same turn.
TEST(PoseMath, MatricesAgreeWithQuaternions)
{
    // The axes must be unit length, as the last one is (0.36 + 0.64 = 1). The 2.9 radian turn has
    // a negative trace, 1 + 2 cos(2.9) = -0.94, so the way back to a quaternion is also exercised
    // away from the easy positive-trace case.
    const pose_rot turns[] = {{0.4, 1, 0, 0}, {-1.2, 0, 1, 0}, {2.9, 0, 0, 1}, {1.0, 0.6, 0, 0.8}};
    for (const pose_rot& r : turns) {
        pose_mat from_rot, from_quat;
        pose_quat q, back;
        pose_rot_to_mat(r, &from_rot);
        pose_rot_to_quat(r, &q);
        pose_quat_to_mat(q, &from_quat);
        ExpectNear(from_rot.x, from_quat.x);
        ExpectNear(from_rot.y, from_quat.y);
        ExpectNear(from_rot.z, from_quat.z);
        EXPECT_TRUE(pose_mat_is_norm(from_rot));
        EXPECT_EQ(pose_mat_to_quat(from_rot, &back), PoseStatus::Ok);
        ExpectSameRotation(back, q);
    }
    // Half turns: the matrix's trace is -1 and the axis comes from the diagonal.
    const pose_cart axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6, -0.8, 0}, {0, 0.8, 0.6}};
    for (const pose_cart& a : axes) {
        const pose_rot half{std::numbers::pi, a.x, a.y, a.z};
        pose_mat m;
        pose_quat q, expected;
        pose_rot_to_mat(half, &m);
        pose_mat_to_quat(m, &q);
        pose_rot_to_quat(half, &expected);
        ExpectSameRotation(q, expected);
    }
    pose_mat m, inverse, product;
    pose_rot_to_mat({0.7, 0, 0.6, 0.8}, &m);
    pose_mat_inv(m, &inverse);
    pose_mat_mult(m, inverse, &product);
    ExpectNear(product.x, {1, 0, 0});
    ExpectNear(product.z, {0, 0, 1});
    // Its vectors have unit length and are perpendicular, so only a handedness check can reject
    // it.
    EXPECT_FALSE(pose_mat_is_norm({{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}));  // a mirror
    EXPECT_EQ(pose_mat_normalize(m, &product), PoseStatus::NotImplemented);
}

TEST(PoseMath, EulerAnglesRoundTrip)
{
    // The middle angle stays strictly between 0 and pi and the outer ones within one turn either
    // side of zero; otherwise a different triple could describe the same rotation and the round
    // trip would not return these numbers.
    const pose_zyz zyz_cases[] = {{0.3, 0.5, -0.7}, {-2.0, 1.2, 2.5}};
    for (const pose_zyz& e : zyz_cases) {
        pose_quat q;
        pose_zyz back;
        pose_zyz_to_quat(e, &q);
        pose_quat_to_zyz(q, &back);
        EXPECT_NEAR(back.z, e.z, 1e-9);
        EXPECT_NEAR(back.y, e.y, 1e-9);
        EXPECT_NEAR(back.z2, e.z2, 1e-9);
    }
    // For this order the middle angle must stay strictly between -pi/2 and pi/2 for the same
    // reason.
    const pose_zyx zyx_cases[] = {{0.3, 0.5, -0.7}, {-2.0, -1.2, 2.5}};
    for (const pose_zyx& e : zyx_cases) {
        pose_rot r;
        pose_zyx back;
        pose_rpy rpy;
        pose_zyx_to_rot(e, &r);
        pose_rot_to_zyx(r, &back);
        EXPECT_NEAR(back.z, e.z, 1e-9);
        EXPECT_NEAR(back.y, e.y, 1e-9);
        EXPECT_NEAR(back.x, e.x, 1e-9);
        // Roll, pitch and yaw are the same angles read backwards.
        pose_rot_to_rpy(r, &rpy);
        EXPECT_NEAR(rpy.roll, e.x, 1e-9);
        EXPECT_NEAR(rpy.pitch, e.y, 1e-9);
        EXPECT_NEAR(rpy.yaw, e.z, 1e-9);
        pose_rot from_rpy;
        pose_rpy_to_rot(rpy, &from_rpy);
        // Compared as rotations, because the two rotation vectors may express one turn
        // differently.
        pose_quat a, b;
        pose_rot_to_quat(r, &a);
        pose_rot_to_quat(from_rpy, &b);
        ExpectSameRotation(a, b);
    }
}

TEST(PoseMath, EulerAnglesAtTheirSingularities)
{
    pose_zyz zyz{1, 1, 1};
    // With a zero middle angle both outer turns are about Z, so only their sum is determined; the
    // conversion reports the first one as 0.
    pose_mat_to_zyz(pose_mat{}, &zyz);
    EXPECT_EQ(zyz.z, 0);
    EXPECT_EQ(zyz.y, 0);
    EXPECT_EQ(zyz.z2, 0);
    pose_mat half_about_y;
    pose_quat_to_mat(About(1, std::numbers::pi), &half_about_y);
    pose_mat_to_zyz(half_about_y, &zyz);
    // Exact, because at the singularity the angle is set to the single-precision constant rather
    // than computed.
    EXPECT_EQ(zyz.y, kPosePi);
    EXPECT_EQ(zyz.z, 0);

    // Pitch of a quarter turn: yaw folds into roll.
    pose_mat m;
    pose_rpy rpy;
    // At this pitch yaw and roll turn about the same line, so only their combination can be
    // recovered. Yaw went in as 0, which is why roll comes back as the original 0.4.
    pose_rpy_to_mat({0.4, std::numbers::pi / 2, 0}, &m);
    pose_mat_to_rpy(m, &rpy);
    EXPECT_EQ(rpy.pitch, kPoseHalfPi);
    EXPECT_EQ(rpy.yaw, 0);
    EXPECT_NEAR(rpy.roll, 0.4, 1e-9);
    pose_zyx zyx;
    // The opposite singularity, at minus a quarter turn. The first angle is again reported as 0.
    pose_zyx_to_mat({0, -std::numbers::pi / 2, 0.4}, &m);
    pose_mat_to_zyx(m, &zyx);
    EXPECT_EQ(zyx.y, -kPoseHalfPi);
    EXPECT_EQ(zyx.z, 0);
}

TEST(PoseMath, ConversionsNotBuiltWriteNothing)
{
    // The sevens are markers: finding them afterwards shows that the call did not touch its
    // output.
    pose_zyz zyz{7, 7, 7};
    pose_error = PoseStatus::Ok;
    EXPECT_EQ(pose_rot_to_zyz({1, 0, 0, 1}, &zyz), PoseStatus::NotImplemented);
    EXPECT_EQ(pose_error, PoseStatus::Ok);
    EXPECT_EQ(zyz.z, 7);
    pose_rpy rpy{7, 7, 7};
    EXPECT_EQ(pose_zyx_to_rpy({1, 2, 3}, &rpy), PoseStatus::NotImplemented);
    // Unlike the conversion above, this one also records its status in pose_error, so callers
    // cannot rely on pose_error alone to detect a missing conversion.
    EXPECT_EQ(pose_error, PoseStatus::NotImplemented);
    EXPECT_EQ(rpy.roll, 7);
}

TEST(PoseMath, PosesComposeAndInvert)
{
    const pose_pose p{{1, -2, 3}, About(2, 0.8)};
    pose_quat q;
    // Turns about X and Y do not commute with p's turn about Z, so a wrong order of composition
    // cannot pass unnoticed.
    pose_quat_mult(About(0, 0.3), About(1, -1.1), &q);
    const pose_pose other{{-4, 0.5, 2}, q};

    pose_pose inverse, identity, product, undone;
    pose_pose_inv(p, &inverse);
    pose_pose_mult(p, inverse, &identity);
    EXPECT_TRUE(pose_pose_equal(identity, pose_pose{}));
    pose_pose_mult(inverse, p, &identity);
    EXPECT_TRUE(pose_pose_equal(identity, pose_pose{}));

    // (p other) applied to a point is other, then p; undoing p gets other back.
    pose_pose_mult(p, other, &product);
    pose_pose_mult(inverse, product, &undone);
    EXPECT_TRUE(pose_pose_equal(undone, other));
    pose_cart direct, stepwise;
    pose_pose_cart_mult(product, {1, 1, 1}, &direct);
    pose_pose_cart_mult(other, {1, 1, 1}, &stepwise);
    // The same variable is input and output here, so the new coordinates must be computed from the
    // old ones before any is overwritten.
    pose_pose_cart_mult(p, stepwise, &stepwise);
    ExpectNear(direct, stepwise);

    // The matrix form inverts to the same pose.
    pose_hom h, h_inverse;
    pose_pose back;
    pose_pose_to_hom(p, &h);
    pose_hom_inv(h, &h_inverse);
    pose_hom_to_pose(h_inverse, &back);
    EXPECT_TRUE(pose_pose_equal(back, inverse));
}

TEST(PoseMath, LineBetweenPoses)
{
    pose_line line;
    // The offset is (3, 4, 0), hence length 5 and direction (0.6, 0.8, 0).
    EXPECT_EQ(pose_line_init({{1, 1, 0}, pose_quat{}}, {{4, 5, 0}, About(2, 0.5)}, &line), PoseStatus::Ok);
    EXPECT_DOUBLE_EQ(line.length, 5);
    ExpectNear(line.direction, {0.6, 0.8, 0});
    EXPECT_NEAR(line.angle, 0.5, kNear);
    EXPECT_FALSE(line.length_zero);
    EXPECT_FALSE(line.angle_zero);
    pose_pose at;
    // The argument is a distance along the line, not a fraction. At 2.5 of 5 the position is (1 +
    // 1.5, 1 + 2, 0) and the turn is half of 0.5.
    pose_line_point(line, 2.5, &at);
    ExpectNear(at.tran, {2.5, 3, 0});
    ExpectSameRotation(at.rot, About(2, 0.25));
    pose_line_point(line, 5, &at);
    ExpectSameRotation(at.rot, About(2, 0.5));
}

TEST(PoseMath, LineWithoutLengthTurnsByTheDistance)
{
    pose_line line;
    // With no offset there is nothing to normalize, yet initialization still leaves a usable unit
    // direction along X and marks the line as zero length.
    pose_line_init({{2, 3, 4}, pose_quat{}}, {{2, 3, 4}, About(0, 1.0)}, &line);
    ExpectNear(line.direction, {1, 0, 0});
    EXPECT_EQ(line.length, 0);
    EXPECT_TRUE(line.length_zero);
    pose_pose at;
    // With no distance to divide by, the argument is taken as the angle itself: 0.4 turns by 0.4
    // radians while the position stays put.
    pose_line_point(line, 0.4, &at);
    ExpectNear(at.tran, {2, 3, 4});
    ExpectSameRotation(at.rot, About(0, 0.4));
}

TEST(PoseMath, LineWithoutTurnKeepsTheEndOrientation)
{
    pose_line line;
    const pose_quat q = About(1, 0.2);
    pose_line_init({{0, 0, 0}, q}, {{0, 0, 3}, q}, &line);
    EXPECT_TRUE(line.angle_zero);
    pose_pose at;
    pose_line_point(line, 1, &at);
    ExpectNear(at.tran, {0, 0, 1});
    ExpectSameRotation(at.rot, q);

    // Exactly the tolerance long: still a direction, but counted as no length.
    pose_line_init({{0, 0, 0}, q}, {{0, 1e-6, 0}, q}, &line);
    ExpectNear(line.direction, {0, 1, 0});
    EXPECT_TRUE(line.length_zero);
}

// Circle tests look only at positions, so the orientation is left as the identity.
pose_pose At(double x, double y, double z)
{
    return {{x, y, z}, pose_quat{}};
}

// One arc with its expected sweep. The sign of turns gives the direction about the normal, while
// the expected angle is positive either way.
struct CircleCase {
    std::string name;
    pose_cart start, end, center, normal;
    int turns;
    double angle;
};

// Must stay above kCircles: globals in one source file are initialized in order of definition, and
// the table reads this value.
const double kQuarter = std::acos(0.0);
// Going clockwise to a point a quarter turn counter-clockwise leaves 2 pi - pi/2. A count of 1 or
// -1 adds no full turn, while 2 and -3 both add two: pi/2 + 4 pi, about 14.137. The normal of
// length 2 in the last row shows that it need not be a unit vector.
const CircleCase kCircles[] = {
    {"quarter counter-clockwise", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, 1, kQuarter},
    {"quarter clockwise by reversed normal", {1, 0, 0}, {0, -1, 0}, {0, 0, 0}, {0, 0, 1}, -1, kQuarter},
    {"three quarters clockwise", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, -1, kPoseTwoPi - kQuarter},
    {"end at start is a full circle", {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 1, kPoseTwoPi},
    {"end just past start is a full circle", {1, 0, 0}, {std::cos(1e-8), std::sin(1e-8), 0}, {0, 0, 0}, {0, 0, 1},
     1, kPoseTwoPi},
    {"turn count 2 adds two full turns", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, 2, kQuarter + 2 * kPoseTwoPi},
    {"turn count -3 adds two full turns clockwise", {1, 0, 0}, {0, -1, 0}, {0, 0, 0}, {0, 0, 1}, -3,
     kQuarter + 2 * kPoseTwoPi},
    {"half circle", {2, 0, 0}, {-2, 0, 0}, {0, 0, 0}, {0, 0, 1}, 1, std::numbers::pi},
    {"about the Y axis", {1, 0, 0}, {0, 0, -1}, {0, 0, 0}, {0, 2, 0}, 1, kQuarter},
};

class PoseCircle : public testing::TestWithParam<CircleCase> {};

TEST_P(PoseCircle, SweepAndEndPoint)
{
    const CircleCase& c = GetParam();
    pose_circle circle;
    ASSERT_EQ(pose_circle_init(At(c.start.x, c.start.y, c.start.z), At(c.end.x, c.end.y, c.end.z), c.center, c.normal,
                               c.turns, &circle),
              PoseStatus::Ok);
    EXPECT_DOUBLE_EQ(circle.angle, c.angle);
    pose_cart end;
    EXPECT_EQ(pose_circle_point(circle, circle.angle, &end), PoseStatus::Ok);
    // Wider than the default because full turns use the single-precision 2 pi, about 1.75e-7 too
    // large; two extra turns at radius 1 shift the end by some 3.5e-7.
    ExpectNear(end, c.end, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(PoseMath, PoseCircle, testing::ValuesIn(kCircles), CaseName<CircleCase>);

TEST(PoseMath, CircleExactFullTurn)
{
    pose_circle circle;
    pose_circle_init(At(1, 0, 0), At(1, 0, 0), {0, 0, 0}, {0, 0, 1}, 1, &circle);
    EXPECT_EQ(circle.angle, kPoseTwoPi);
    EXPECT_EQ(circle.turns, 1);
    // A negative count is stored as a reversed normal plus a non-negative count: -1 becomes 0
    // about -Z. Code reading the circle afterwards therefore sees only counter-clockwise sweeps
    // here.
    pose_circle_init(At(1, 0, 0), At(0, -1, 0), {0, 0, 0}, {0, 0, 1}, -1, &circle);
    EXPECT_EQ(circle.turns, 0);
    ExpectNear(circle.normal, {0, 0, -1});
}

// A helix with a spiral: the centre given below the start is moved up to it, the rise and the
// change of radius grow with the angle, and the end of the sweep is the end point.
TEST(PoseMath, HelixAndSpiral)
{
    pose_circle circle;
    // The start is 3 from the axis and the end 4, so the radius grows by 1 over the sweep; the
    // rise along the normal is 9 - 5 = 4.
    ASSERT_EQ(pose_circle_init(At(3, 0, 5), At(0, 4, 9), {0, 0, -2}, {0, 0, 1}, 1, &circle), PoseStatus::Ok);
    ExpectNear(circle.center, {0, 0, 5});
    EXPECT_DOUBLE_EQ(circle.radius, 3);
    EXPECT_DOUBLE_EQ(circle.spiral, 1);
    ExpectNear(circle.helix, {0, 0, 4});
    // The normal crossed with the start radius: Z x (3, 0, 0). It keeps the length of the radius
    // rather than being a unit vector.
    ExpectNear(circle.perpendicular, {0, 3, 0});
    pose_cart p;
    pose_circle_point(circle, circle.angle / 2, &p);
    // Halfway through the quarter turn the radius is 3 + 0.5, the height 5 + 2, and the sine and
    // cosine of 45 degrees are both sqrt(0.5).
    const double r = 3.5, h = std::sqrt(0.5);
    ExpectNear(p, {r * h, r * h, 7});
    pose_circle_point(circle, circle.angle, &p);
    ExpectNear(p, {0, 4, 9});
}

TEST(PoseMath, CircleFailuresAreNeverNaN)
{
    pose_circle circle;
    pose_error = PoseStatus::Ok;
    // The returned status and pose_error differ in this case, so both are checked.
    EXPECT_EQ(pose_circle_init(At(1, 0, 0), At(0, 1, 0), {0, 0, 0}, {0, 0, 0}, 1, &circle), PoseStatus::Error);
    EXPECT_EQ(pose_error, PoseStatus::NotNormalized);  // kept from the projection onto the normal
    // The start position is stored even though initialization fails.
    ExpectNear(circle.start.tran, {1, 0, 0});

    // Start on the centre, or end on the axis: no direction to measure the sweep from.
    const std::pair<pose_cart, pose_cart> degenerate[] = {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 3}}};
    for (const auto& [start, end] : degenerate) {
        EXPECT_EQ(pose_circle_init(At(start.x, start.y, start.z), At(end.x, end.y, end.z), {0, 0, 0}, {0, 0, 1}, 1,
                                   &circle),
                  PoseStatus::NotNormalized);
        EXPECT_EQ(circle.angle, 0);
        pose_cart p;
        // Spiral and rise are spread over the sweep angle, so an angle of 0 leaves no ratio to
        // form. The output starts uninitialized and must still be given finite values.
        EXPECT_EQ(pose_circle_point(circle, 0.5, &p), PoseStatus::DivideByZero);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

}  // namespace
