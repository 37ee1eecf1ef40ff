/*
 * Turns mouse drags into rotations and rotations into OpenGL matrices. tb_quat_from_drag lifts
 * both window points onto the ball with tb_sphere_depth and passes an axis and angle to
 * tb_quat_from_axis. tb_quat_compose chains such turns, and tb_quat_matrix expands the result. The
 * one piece of state is the composition counter, shared without a lock by all callers.
 */
#include "core/toolpath/Trackball.h"

#include <cmath>

namespace {
constexpr float kBallRadius = 0.8f;
// Renormalise when the counter passes this many compositions.
constexpr int kComposeLimit = 97;
int compose_count = 0;
}  // namespace

void tb_vec_zero(float v[3])
{
    tb_vec_set(v, 0.0f, 0.0f, 0.0f);
}

void tb_vec_set(float v[3], float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void tb_vec_sub(const float a[3], const float b[3], float out[3])
{
    tb_vec_set(out, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

void tb_vec_add(const float a[3], const float b[3], float out[3])
{
    tb_vec_set(out, a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}

void tb_vec_copy(const float from[3], float to[3])
{
    tb_vec_set(to, from[0], from[1], from[2]);
}

void tb_vec_cross(const float a[3], const float b[3], float out[3])
{
    // Built in a temporary so that out may be a or b.
    const float t[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    tb_vec_copy(t, out);
}

float tb_vec_length(const float v[3])
{
    return static_cast<float>(std::sqrt(static_cast<double>(tb_vec_dot(v, v))));
}

void tb_vec_scale(float v[3], float factor)
{
    tb_vec_set(v, v[0] * factor, v[1] * factor, v[2] * factor);
}

void tb_vec_normalize(float v[3])
{
    tb_vec_scale(v, 1.0f / tb_vec_length(v));
}

float tb_vec_dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float tb_sphere_depth(float r, float x, float y)
{
    const float d = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y)));
    // With r = 0.8 the sphere ends at d = 0.566, where both formulas give 0.566; at d = 1 the
    // sheet's height is 0.32. The centre, d = 0, takes this branch, so the division below does not
    // meet it.
    if (d < r * 0.7071067811865476) return static_cast<float>(std::sqrt(static_cast<double>(r * r - d * d)));
    const float t = r / 1.41421354f;
    return t * t / d;
}

void tb_quat_from_axis(float axis[3], float phi, float q[4])
{
    // The axis must have unit length: only then do sin and cos of the half angle make a unit
    // quaternion.
    tb_vec_normalize(axis);
    const double half = phi * 0.5;
    tb_vec_copy(axis, q);
    tb_vec_scale(q, static_cast<float>(std::sin(half)));
    q[3] = static_cast<float>(std::cos(half));
}

void tb_quat_from_drag(float q[4], float x1, float y1, float x2, float y2)
{
    // Equal points would give a zero axis, which cannot be normalised.
    if (x1 == x2 && y1 == y2) {
        tb_vec_zero(q);
        q[3] = 1.0f;
        return;
    }
    float p1[3];
    float p2[3];
    tb_vec_set(p1, x1, y1, tb_sphere_depth(kBallRadius, x1, y1));
    tb_vec_set(p2, x2, y2, tb_sphere_depth(kBallRadius, x2, y2));
    float axis[3];
    // p2 x p1 is the reverse of the turn from p1 to p2; the transposed loading of tb_quat_matrix's
    // result reverses it again.
    tb_vec_cross(p2, p1, axis);
    float difference[3];
    tb_vec_sub(p1, p2, difference);
    // A chord c spans the angle 2 asin(c / 2r): from (0, 0) to (0.4, 0) the chord is 0.414, t is
    // 0.259 and phi is 30 degrees.
    float t = tb_vec_length(difference) / (2.0f * kBallRadius);
    // Points on the sheet can lie further apart than the ball's diameter, and asin is undefined
    // above 1.
    if (t > 1.0f) t = 1.0f;
    if (t < -1.0f) t = -1.0f;
    const float phi = 2.0f * static_cast<float>(std::asin(static_cast<double>(t)));
    tb_quat_from_axis(axis, phi, q);
}

void tb_quat_compose(const float q1[4], const float q2[4], float dest[4])
{
    float t1[3];
    float t2[3];
    float t3[3];
    tb_vec_copy(q1, t1);
    tb_vec_scale(t1, q2[3]);
    tb_vec_copy(q2, t2);
    tb_vec_scale(t2, q1[3]);
    tb_vec_cross(q2, q1, t3);
    // Taken before dest is written, because dest may be one of the inputs.
    const float w = q1[3] * q2[3] - tb_vec_dot(q1, q2);
    float sum[3];
    tb_vec_add(t1, t2, sum);
    tb_vec_add(t3, sum, dest);
    dest[3] = w;
    if (++compose_count > kComposeLimit) {
        compose_count = 0;
        tb_quat_normalize(dest);
    }
}

int tb_compose_count()
{
    return compose_count;
}

void tb_quat_normalize(float q[4])
{
    const float s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    for (int i = 0; i < 4; ++i) q[i] /= s;
}

void tb_quat_matrix(float m[16], const float q[4])
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Written row by row, while glMultMatrixf reads columns, so OpenGL applies the transpose, the
    // inverse turn.
    const float matrix[16] = {
        1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (z * x + y * w), 0.0f,
        2.0f * (x * y + z * w), 1.0f - 2.0f * (z * z + x * x), 2.0f * (y * z - x * w), 0.0f,
        2.0f * (z * x - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (y * y + x * x), 0.0f,
        0.0f, 0.0f, 0.0f, 1.0f,
    };
    for (int i = 0; i < 16; ++i) m[i] = matrix[i];
}
