#include "core/toolpath/Trackball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

void ExpectQuat(const float q[4], float x, float y, float z, float w)
{
    EXPECT_NEAR(q[0], x, 1e-6);
    EXPECT_NEAR(q[1], y, 1e-6);
    EXPECT_NEAR(q[2], z, 1e-6);
    EXPECT_NEAR(q[3], w, 1e-6);
}

TEST(TrackballTest, DragsTurnTheBall)
{
    float q[4] = {9, 9, 9, 9};
    tb_quat_from_drag(q, 0.3f, -0.2f, 0.3f, -0.2f);
    EXPECT_EQ(q[0], 0.0f);
    EXPECT_EQ(q[1], 0.0f);
    EXPECT_EQ(q[2], 0.0f);
    EXPECT_EQ(q[3], 1.0f);

    // A short drag to the right from the centre turns about -Y by twice asin(chord / 1.6).
    tb_quat_from_drag(q, 0, 0, 0.1f, 0);
    const double z2 = std::sqrt(0.64 - 0.01);
    const double half = std::asin(std::hypot(0.1, 0.8 - z2) / 1.6);
    ExpectQuat(q, 0, static_cast<float>(-std::sin(half)), 0, static_cast<float>(std::cos(half)));

    // Corner to corner: the chord exceeds the diameter, so the turn is pi.
    tb_quat_from_drag(q, -1, -1, 1, 1);
    EXPECT_NEAR(q[3], 0, 1e-6);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2], 1, 1e-5);
}

TEST(TrackballTest, SurfaceIsASphereInsideAndAHyperbolaOutside)
{
    EXPECT_FLOAT_EQ(tb_sphere_depth(0.8f, 0, 0), 0.8f);
    EXPECT_FLOAT_EQ(tb_sphere_depth(0.8f, 10, 0), 0.8f * 0.8f / 2 / 10);
    const float edge = 0.8f / std::numbers::sqrt2_v<float>;
    EXPECT_NEAR(tb_sphere_depth(0.8f, edge - 1e-4f, 0), tb_sphere_depth(0.8f, edge + 1e-4f, 0), 1e-3);
}

TEST(TrackballTest, AxisRotationsAndComposition)
{
    float axis[3] = {0, 0, 2};  // normalised in place
    float quarter[4];
    tb_quat_from_axis(axis, std::numbers::pi_v<float> / 2, quarter);
    EXPECT_FLOAT_EQ(axis[2], 1);
    const float s = static_cast<float>(std::sin(std::numbers::pi / 4));
    ExpectQuat(quarter, 0, 0, s, s);

    const float identity[4] = {0, 0, 0, 1};
    float out[4];
    tb_quat_compose(identity, quarter, out);
    ExpectQuat(out, 0, 0, s, s);
    tb_quat_compose(out, out, out);  // in place: two quarter turns about Z make a half turn
    ExpectQuat(out, 0, 0, 1, 0);

    // First X then Y is the product qy * qx.
    float x[3] = {1, 0, 0};
    float y[3] = {0, 1, 0};
    float qx[4];
    float qy[4];
    tb_quat_from_axis(x, std::numbers::pi_v<float> / 2, qx);
    tb_quat_from_axis(y, std::numbers::pi_v<float> / 2, qy);
    tb_quat_compose(qx, qy, out);
    ExpectQuat(out, 0.5f, 0.5f, -0.5f, 0.5f);
}

TEST(TrackballTest, EveryNinetyEighthCompositionRenormalises)
{
    const float drifted[4] = {0, 0, 0, 1.01f};
    const float identity[4] = {0, 0, 0, 1};
    float out[4];
    while (tb_compose_count() != 0) tb_quat_compose(identity, identity, out);
    for (int i = 1; i <= 97; ++i) {
        tb_quat_compose(drifted, identity, out);
        ASSERT_FLOAT_EQ(out[3], 1.01f) << i;
    }
    EXPECT_EQ(tb_compose_count(), 97);
    tb_quat_compose(drifted, identity, out);
    EXPECT_EQ(tb_compose_count(), 0);
    EXPECT_FLOAT_EQ(out[3], 1.01f / (1.01f * 1.01f));

    float q[4] = {0, 0, 0, 2};
    tb_quat_normalize(q);
    ExpectQuat(q, 0, 0, 0, 0.5f);
}

TEST(TrackballTest, MatricesAreForGlMultMatrix)
{
    float m[16];
    const float identity[4] = {0, 0, 0, 1};
    tb_quat_matrix(m, identity);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

    const float halfAboutX[4] = {1, 0, 0, 0};
    tb_quat_matrix(m, halfAboutX);
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[5], -1);
    EXPECT_EQ(m[10], -1);

    // A quarter turn about Z: element 1 (row 1 of column 0 as OpenGL reads it) is -1, the
    // transpose of the usual matrix.
    float z[3] = {0, 0, 1};
    float quarter[4];
    tb_quat_from_axis(z, std::numbers::pi_v<float> / 2, quarter);
    tb_quat_matrix(m, quarter);
    EXPECT_NEAR(m[1], -1, 1e-6);
    EXPECT_NEAR(m[4], 1, 1e-6);
    EXPECT_NEAR(m[0], 0, 1e-6);
    EXPECT_EQ(m[15], 1);
}

}  // namespace
