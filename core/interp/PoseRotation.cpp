// Orientations of the pose library: quaternions, rotation vectors, matrices, Euler angles and
// poses.
#include "core/interp/PoseMath.h"
#include "core/interp/PoseReport.h"

#include <cmath>

namespace {

// s >= 0: q and -q are the same rotation; the library hands out one of them.
pose_quat PositiveScalar(pose_quat q)
{
    // With s = 0 the quaternion passes through as it is, so a half turn can still come out with
    // its axis pointing either way; pose_quat_equal allows for that.
    return q.s < 0 ? pose_quat{-q.s, -q.x, -q.y, -q.z} : q;
}

pose_cart Column(double x, double y, double z)
{
    return {x, y, z};
}

// Columns, not rows: for axis 2 and a quarter turn the first column is (0, 1, 0), the image of X.
// An axis other than 0 and 1 is taken as Z, so callers keep to 0, 1 and 2.
pose_mat RotationAbout(int axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
    case 0: return {Column(1, 0, 0), Column(0, c, s), Column(0, -s, c)};
    case 1: return {Column(c, 0, -s), Column(0, 1, 0), Column(s, 0, c)};
    default: return {Column(c, s, 0), Column(-s, c, 0), Column(0, 0, 1)};
    }
}

// The matrix a b c: applied to a vector, c acts first and a last.
pose_mat Product(pose_mat a, pose_mat b, pose_mat c)
{
    pose_mat ab, abc;
    pose_mat_mult(a, b, &ab);
    pose_mat_mult(ab, c, &abc);
    return abc;
}

// Absolute and strict: a difference of exactly the tolerance is not near, and neither is NaN.
bool Near(double a, double b)
{
    return std::fabs(a - b) < kPoseTolerance;
}

// A conversion through an intermediate record: in -> mid by first, mid -> out by second.
template <class In, class Mid, class Out>
int Through(In in, Out* out, int (*first)(In, Mid*), int (*second)(Mid, Out*))
{
    Mid mid;
    // The braces matter: list elements are evaluated left to right, so mid is filled before second
    // reads it. Both steps run even when the first fails, so the outcome shows in the status, not
    // in whether out was written.
    return pose_report_steps({first(in, &mid), second(mid, out)});
}

}  // namespace

// Compares components without normalising. Apart from half turns, q and -q count as different, so
// both arguments should come from operations that hand out s >= 0.
int pose_quat_equal(pose_quat q1, pose_quat q2)
{
    if (Near(q1.s, q2.s) && Near(q1.x, q2.x) && Near(q1.y, q2.y) && Near(q1.z, q2.z)) return 1;
    // A half turn has s = 0, and (0, v) and (0, -v) are the same rotation.
    return Near(q1.s, 0) && Near(q1.x, -q2.x) && Near(q1.y, -q2.y) && Near(q1.z, -q2.z);
}

// For a quaternion with s >= 0 the angle lies between 0 and pi; a negative s gives one above pi.
int pose_quat_angle(pose_quat q, double* out)
{
    pose_rot r;
    const int status = pose_quat_to_rot(q, &r);
    *out = r.s;
    return status;
}

int pose_quat_normalize(pose_quat q, pose_quat* out)
{
    const double norm = pose_sqrt(q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z);
    // An exact test: a very short quaternion is still scaled up to unit length, and identity
    // stands in just when the root comes out as 0.
    if (norm == 0) {
        *out = pose_quat{};
        return pose_report(PoseStatus::NotNormalized);
    }
    *out = PositiveScalar({q.s / norm, q.x / norm, q.y / norm, q.z / norm});
    return pose_report(PoseStatus::Ok);
}

// The conjugate, which is the inverse for a unit quaternion; the length is not divided out. The
// sign of s stays as it was.
int pose_quat_inv(pose_quat q, pose_quat* out)
{
    *out = {q.s, -q.x, -q.y, -q.z};
    return pose_report(PoseStatus::Ok);
}

int pose_quat_is_norm(pose_quat q)
{
    // The squared length is tested, so the length itself may be off by about half the tolerance,
    // 5e-7.
    return Near(q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z, 1);
}

// Works on the rotation vector, where the angle can be multiplied directly: a quarter turn about Z
// with k = 0.5 gives an eighth. A result above pi comes back as the shorter turn the other way:
// the same quarter turn with k = 3 is 270 degrees, handed out as 90 degrees about -Z.
int pose_quat_scale(pose_quat q, double k, pose_quat* out)
{
    pose_rot r, scaled;
    return pose_report_steps({pose_quat_to_rot(q, &r), pose_rot_scale(r, k, &scaled), pose_rot_to_quat(scaled, out)});
}

int pose_quat_scale_div(pose_quat q, double k, pose_quat* out)
{
    pose_rot r, scaled;
    // The steps run in order whatever their statuses: k = 0 fails in the middle one and gives
    // NotNormalized, yet out is still written.
    return pose_report_steps(
        {pose_quat_to_rot(q, &r), pose_rot_scale_div(r, k, &scaled), pose_rot_to_quat(scaled, out)});
}

// Hamilton product, with q2 acting first. Two quarter turns about Z, (0.7071, 0, 0, 0.7071) each,
// give s = 0.5 - 0.5 = 0 and z = 1, a half turn. The length is not corrected, so unit factors are
// needed for a unit result.
int pose_quat_mult(pose_quat q1, pose_quat q2, pose_quat* out)
{
    *out = PositiveScalar({q1.s * q2.s - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z,
                           q1.s * q2.x + q1.x * q2.s + q1.y * q2.z - q1.z * q2.y,
                           q1.s * q2.y - q1.x * q2.z + q1.y * q2.s + q1.z * q2.x,
                           q1.s * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.s});
    return pose_report(PoseStatus::Ok);
}

int pose_quat_cart_mult(pose_quat q, pose_cart v, pose_cart* out)
{
    // v + 2s (w x v) + 2 w x (w x v), w the vector part.
    const pose_cart w{q.x, q.y, q.z};
    // Holds for a unit q. A quarter turn about Z on v = (1, 0, 0): wv = (0, 0.7071, 0), wwv =
    // (-0.5, 0, 0), and the sum is (1 - 1, 2 * 0.5, 0) = (0, 1, 0).
    pose_cart wv, wwv;
    pose_cart_cross(w, v, &wv);
    pose_cart_cross(w, wv, &wwv);
    *out = {v.x + 2 * (q.s * wv.x + wwv.x), v.y + 2 * (q.s * wv.y + wwv.y), v.z + 2 * (q.s * wv.z + wwv.z)};
    return pose_report(PoseStatus::Ok);
}

int pose_quat_axis_mult(pose_quat q, int axis, double angle, pose_quat* out)
{
    pose_quat turn;
    // On a wrong axis out is left untouched.
    if (pose_axis_angle_to_quat(axis, angle, &turn) != PoseStatus::Ok) return PoseStatus::Error;
    // As the right-hand factor the turn acts before q, that is, about the axis of the frame q has
    // already turned.
    return pose_quat_mult(q, turn, out);
}

int pose_quat_to_rot(pose_quat q, pose_rot* out)
{
    // For a unit quaternion h is the sine of half the angle. atan2 needs just the ratio of h to s,
    // so the angle comes out right for other lengths too. Near h = 0 the axis cannot be told, and
    // the record becomes all zeros, axis included.
    const double h = pose_sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (h > kPoseTolerance)
        *out = {2 * std::atan2(h, q.s), q.x / h, q.y / h, q.z / h};
    else
        *out = {0, 0, 0, 0};
    return pose_report(PoseStatus::Ok);
}

int pose_rot_to_quat(pose_rot r, pose_quat* out)
{
    // Catches the all-zero record of pose_quat_to_rot, which has no axis. Beyond this the axis is
    // used unnormalised, so it must be a unit vector.
    if (Near(r.s, 0)) {
        *out = pose_quat{};
        return pose_report(PoseStatus::Ok);
    }
    double sine, cosine;
    pose_sincos(r.s / 2, &sine, &cosine);
    *out = PositiveScalar({cosine, r.x * sine, r.y * sine, r.z * sine});
    return pose_report(PoseStatus::Ok);
}

int pose_axis_angle_to_quat(int axis, double angle, pose_quat* out)
{
    if (axis < 0 || axis > 2) return PoseStatus::Error;
    double sine, cosine;
    pose_sincos(angle / 2, &sine, &cosine);
    // One vector component receives the sine below; the conditional picks which field is assigned.
    pose_quat q{cosine, 0, 0, 0};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = sine;
    *out = PositiveScalar(q);
    return PoseStatus::Ok;
}

// The angle is not wrapped: it may exceed a full turn or become negative.
int pose_rot_scale(pose_rot r, double k, pose_rot* out)
{
    *out = {r.s * k, r.x, r.y, r.z};
    return pose_report(PoseStatus::Ok);
}

int pose_rot_scale_div(pose_rot r, double k, pose_rot* out)
{
    // Exact zero is the one refused divisor; the axis is kept while the angle is marked unset.
    if (k == 0) {
        *out = {kPoseUnset, r.x, r.y, r.z};
        return pose_report(PoseStatus::NotNormalized);
    }
    *out = {r.s / k, r.x, r.y, r.z};
    return pose_report(PoseStatus::Ok);
}

int pose_rot_normalize(pose_rot r, pose_rot* out)
{
    // Tested before the axis, so a zero rotation with a zero axis is Ok; a zero axis fails only
    // with a real angle.
    if (Near(r.s, 0)) {
        *out = {0, 0, 0, 0};
        return pose_report(PoseStatus::Ok);
    }
    pose_cart axis;
    if (pose_cart_unit({r.x, r.y, r.z}, &axis) != PoseStatus::Ok) {
        *out = {0, 0, 0, 0};
        return pose_report(PoseStatus::NotNormalized);
    }
    *out = {r.s, axis.x, axis.y, axis.z};
    return pose_report(PoseStatus::Ok);
}

int pose_rot_is_norm(pose_rot r)
{
    // Without an angle the axis has no meaning, so it is not checked.
    return Near(r.s, 0) || pose_cart_is_unit({r.x, r.y, r.z});
}

// Needs a unit axis, except that angle 0 gives the identity for any finite axis, since t and n are
// then 0.
int pose_rot_to_mat(pose_rot r, pose_mat* out)
{
    // Rodrigues' formula.
    const double c = std::cos(r.s), n = std::sin(r.s), t = 1 - c;
    const double x = r.x, y = r.y, z = r.z;
    *out = {Column(x * x * t + c, x * y * t + z * n, x * z * t - y * n),
            Column(x * y * t - z * n, y * y * t + c, y * z * t + x * n),
            Column(x * z * t + y * n, y * z * t - x * n, z * z * t + c)};
    return pose_report(PoseStatus::Ok);
}

// Needs a unit quaternion. Each term is a product of two components, so q and -q give the same
// matrix.
int pose_quat_to_mat(pose_quat q, pose_mat* out)
{
    const double s = q.s, x = q.x, y = q.y, z = q.z;
    *out = {Column(1 - 2 * (y * y + z * z), 2 * (x * y + s * z), 2 * (x * z - s * y)),
            Column(2 * (x * y - s * z), 1 - 2 * (x * x + z * z), 2 * (y * z + s * x)),
            Column(2 * (x * z + s * y), 2 * (y * z - s * x), 1 - 2 * (x * x + y * y))};
    return pose_report(PoseStatus::Ok);
}

int pose_mat_to_quat(pose_mat m, pose_quat* out)
{
    // The first letter is the column, the second the row: xy is the y component of the image of X.
    const double xx = m.x.x, xy = m.x.y, xz = m.x.z;
    const double yx = m.y.x, yy = m.y.y, yz = m.y.z;
    const double zx = m.z.x, zy = m.z.y, zz = m.z.z;
    pose_quat q;
    // For a rotation matrix 1 + trace is 4 s * s; pose_sqrt turns a slightly negative sum from
    // rounding into 0.
    q.s = pose_sqrt(1 + xx + yy + zz) / 2;
    if (std::fabs(q.s) > kPoseTolerance) {
        // Each difference of mirrored elements is 4 s times an axis component. A quarter turn
        // about Z has s = 0.7071, xy = 1 and yx = -1, so z = 2 / 2.8284 = 0.7071.
        q.x = (yz - zy) / (4 * q.s);
        q.y = (zx - xz) / (4 * q.s);
        q.z = (xy - yx) / (4 * q.s);
    } else {
        // A half turn: the axis from the diagonal, its signs from the largest component.
        q.s = 0;
        q.x = pose_sqrt(1 + xx - yy - zz) / 2;
        q.y = pose_sqrt(1 + yy - xx - zz) / 2;
        q.z = pose_sqrt(1 + zz - yy - xx) / 2;
        // The roots give sizes without signs. In a half turn xy is twice x times y, so its sign
        // tells whether the two agree; the largest component is taken as positive. For the axis
        // (0.7071, -0.7071, 0), xy = -1 and x is flipped, giving the opposite axis and the same
        // rotation.
        if (q.x > q.y && q.x > q.z) {
            if (xy < 0) q.y = -q.y;
            if (xz < 0) q.z = -q.z;
        } else if (q.y > q.z) {
            if (xy < 0) q.x = -q.x;
            if (yz < 0) q.z = -q.z;
        } else {
            if (xz < 0) q.x = -q.x;
            if (yz < 0) q.y = -q.y;
        }
    }
    return pose_quat_normalize(q, out);
}

int pose_mat_to_zyz(pose_mat m, pose_zyz* out)
{
    // The root is never negative, so y lies between 0 and pi.
    const double y = std::atan2(pose_sqrt(m.x.z * m.x.z + m.y.z * m.y.z), m.z.z);
    // At y = 0 or pi both Z turns share one line and cannot be told apart, so z is set to 0 and z2
    // carries the whole turn. The tolerance also covers the 8.7e-8 between kPosePi and pi.
    if (std::fabs(y) < kPoseTolerance)
        *out = {0, 0, std::atan2(-m.y.x, m.x.x)};
    else if (std::fabs(y - kPosePi) < kPoseTolerance)
        *out = {0, kPosePi, std::atan2(m.y.x, -m.x.x)};
    else
        *out = {std::atan2(m.z.y, m.z.x), y, std::atan2(m.y.z, -m.x.z)};
    return pose_report(PoseStatus::Ok);
}

int pose_mat_to_zyx(pose_mat m, pose_zyx* out)
{
    // -m.x.z is the sine of y and the root its cosine, which keeps y within a quarter turn either
    // side of 0.
    const double y = std::atan2(-m.x.z, pose_sqrt(m.x.x * m.x.x + m.x.y * m.x.y));
    // Here the Z and X turns share one line, so z is set to 0 and x takes both: z = 30, y = 90, x
    // = 50 degrees reads back as 0, 90, 20.
    if (std::fabs(y - kPoseHalfPi) < kPoseTolerance)
        *out = {0, kPoseHalfPi, std::atan2(m.y.x, m.y.y)};
    else if (std::fabs(y + kPoseHalfPi) < kPoseTolerance)
        *out = {0, -kPoseHalfPi, -std::atan2(m.y.z, m.y.y)};
    else
        *out = {std::atan2(m.x.y, m.x.x), y, std::atan2(m.y.z, m.z.z)};
    return pose_report(PoseStatus::Ok);
}

// Roll, pitch and yaw are the ZYX angles read backwards: the same matrix Rz Ry Rx.
int pose_mat_to_rpy(pose_mat m, pose_rpy* out)
{
    pose_zyx e;
    const int status = pose_mat_to_zyx(m, &e);
    *out = {e.x, e.y, e.z};
    return status;
}

// The rightmost factor acts first: z2 about Z, then y about Y, then z about Z.
int pose_zyz_to_mat(pose_zyz e, pose_mat* out)
{
    *out = Product(RotationAbout(2, e.z), RotationAbout(1, e.y), RotationAbout(2, e.z2));
    return pose_report(PoseStatus::Ok);
}

int pose_zyx_to_mat(pose_zyx e, pose_mat* out)
{
    *out = Product(RotationAbout(2, e.z), RotationAbout(1, e.y), RotationAbout(0, e.x));
    return pose_report(PoseStatus::Ok);
}

int pose_rpy_to_mat(pose_rpy e, pose_mat* out)
{
    // Filled by position in the field order z, y, x, hence yaw first.
    return pose_zyx_to_mat({e.yaw, e.pitch, e.roll}, out);
}

// The transpose, which is the inverse for orthonormal columns; scale or skew would not be undone.
int pose_mat_inv(pose_mat m, pose_mat* out)
{
    *out = {Column(m.x.x, m.y.x, m.z.x), Column(m.x.y, m.y.y, m.z.y), Column(m.x.z, m.y.z, m.z.z)};
    return pose_report(PoseStatus::Ok);
}

int pose_mat_cart_mult(pose_mat m, pose_cart v, pose_cart* out)
{
    *out = {m.x.x * v.x + m.y.x * v.y + m.z.x * v.z, m.x.y * v.x + m.y.y * v.y + m.z.y * v.z,
            m.x.z * v.x + m.y.z * v.y + m.z.z * v.z};
    return pose_report(PoseStatus::Ok);
}

// Each column of the product is m1 applied to that column of m2, so m2 acts first.
int pose_mat_mult(pose_mat m1, pose_mat m2, pose_mat* out)
{
    pose_mat product;
    pose_mat_cart_mult(m1, m2.x, &product.x);
    pose_mat_cart_mult(m1, m2.y, &product.y);
    pose_mat_cart_mult(m1, m2.z, &product.z);
    *out = product;
    return pose_report(PoseStatus::Ok);
}

int pose_mat_is_norm(pose_mat m)
{
    pose_cart xy;
    pose_cart_cross(m.x, m.y, &xy);
    // Unit columns with x cross y equal to z are also perpendicular and right-handed; a mirrored
    // matrix such as one with z = (0, 0, -1) beside the plain X and Y axes fails.
    return pose_cart_is_unit(m.x) && pose_cart_is_unit(m.y) && pose_cart_is_unit(m.z) && pose_cart_equal(xy, m.z);
}

int pose_mat_normalize(pose_mat m, pose_mat* out)
{
    *out = m;
    return pose_report(PoseStatus::NotImplemented);
}

int pose_rot_to_zyx(pose_rot r, pose_zyx* out)
{
    return Through(r, out, pose_rot_to_mat, pose_mat_to_zyx);
}

int pose_rot_to_rpy(pose_rot r, pose_rpy* out)
{
    pose_quat q;
    const int status = pose_rot_to_quat(r, &q);
    // Passes on the failing status itself, where Through would turn it into NotNormalized; after a
    // failed first step out is not written.
    return status != PoseStatus::Ok ? status : pose_quat_to_rpy(q, out);
}

int pose_quat_to_zyz(pose_quat q, pose_zyz* out)
{
    return Through(q, out, pose_quat_to_mat, pose_mat_to_zyz);
}

int pose_quat_to_zyx(pose_quat q, pose_zyx* out)
{
    return Through(q, out, pose_quat_to_mat, pose_mat_to_zyx);
}

int pose_quat_to_rpy(pose_quat q, pose_rpy* out)
{
    return Through(q, out, pose_quat_to_mat, pose_mat_to_rpy);
}

// Going through a quaternion with s >= 0 keeps the angle between 0 and pi.
int pose_mat_to_rot(pose_mat m, pose_rot* out)
{
    return Through(m, out, pose_mat_to_quat, pose_quat_to_rot);
}

int pose_zyz_to_quat(pose_zyz e, pose_quat* out)
{
    return Through(e, out, pose_zyz_to_mat, pose_mat_to_quat);
}

int pose_zyx_to_quat(pose_zyx e, pose_quat* out)
{
    return Through(e, out, pose_zyx_to_mat, pose_mat_to_quat);
}

int pose_rpy_to_quat(pose_rpy e, pose_quat* out)
{
    return Through(e, out, pose_rpy_to_mat, pose_mat_to_quat);
}

int pose_zyx_to_rot(pose_zyx e, pose_rot* out)
{
    return Through(e, out, pose_zyx_to_mat, pose_mat_to_rot);
}

int pose_rpy_to_rot(pose_rpy e, pose_rot* out)
{
    pose_quat q;
    const int status = pose_rpy_to_quat(e, &q);
    return status != PoseStatus::Ok ? status : pose_quat_to_rot(q, out);
}

int pose_rot_to_zyz(pose_rot, pose_zyz*)
{
    return PoseStatus::NotImplemented;
}

int pose_zyz_to_rot(pose_zyz, pose_rot*)
{
    return pose_report(PoseStatus::NotImplemented);
}

int pose_zyz_to_rpy(pose_zyz, pose_rpy*)
{
    return pose_report(PoseStatus::NotImplemented);
}

int pose_zyx_to_zyz(pose_zyx, pose_zyz*)
{
    return pose_report(PoseStatus::NotImplemented);
}

int pose_zyx_to_rpy(pose_zyx, pose_rpy*)
{
    return pose_report(PoseStatus::NotImplemented);
}

int pose_rpy_to_zyz(pose_rpy, pose_zyz*)
{
    return pose_report(PoseStatus::NotImplemented);
}

int pose_rpy_to_zyx(pose_rpy, pose_zyx*)
{
    return pose_report(PoseStatus::NotImplemented);
}

int pose_pose_to_hom(pose_pose p, pose_hom* out)
{
    out->tran = p.tran;
    return pose_quat_to_mat(p.rot, &out->rot);
}

int pose_hom_to_pose(pose_hom h, pose_pose* out)
{
    out->tran = h.tran;
    // The translation is already written when the rotation step reports, so a failure concerns the
    // orientation alone.
    return pose_mat_to_quat(h.rot, &out->rot);
}

int pose_pose_equal(pose_pose p1, pose_pose p2)
{
    return pose_quat_equal(p1.rot, p2.rot) && pose_cart_equal(p1.tran, p2.tran);
}

int pose_pose_inv(pose_pose p, pose_pose* out)
{
    pose_pose inverse;
    pose_cart turned;
    // p takes v to R v + t, so the inverse has the translation -(R inverse t). The rotation must
    // be inverted first, because the second step reads it. A quarter turn about Z with t = (1, 0,
    // 0) gives turned = (0, -1, 0) and the translation (0, 1, 0).
    const int status = pose_report_steps({pose_quat_inv(p.rot, &inverse.rot),
                                          pose_quat_cart_mult(inverse.rot, p.tran, &turned),
                                          pose_cart_neg(turned, &inverse.tran)});
    *out = inverse;
    return status;
}

int pose_pose_cart_mult(pose_pose p, pose_cart v, pose_cart* out)
{
    pose_cart turned;
    // Turn first, then shift: the translation is not rotated.
    return pose_report_steps({pose_quat_cart_mult(p.rot, v, &turned), pose_cart_add(turned, p.tran, out)});
}

int pose_pose_mult(pose_pose p1, pose_pose p2, pose_pose* out)
{
    pose_pose product;
    // The position of p2 is carried through the whole of p1, while the orientations simply
    // multiply.
    const int status = pose_report_steps(
        {pose_pose_cart_mult(p1, p2.tran, &product.tran), pose_quat_mult(p1.rot, p2.rot, &product.rot)});
    *out = product;
    return status;
}

int pose_hom_inv(pose_hom h, pose_hom* out)
{
    pose_hom inverse;
    pose_cart turned;
    // As in pose_pose_inv, with the transpose as the inverse rotation, so the columns of h.rot
    // must be orthonormal.
    const int status = pose_report_steps({pose_mat_inv(h.rot, &inverse.rot),
                                          pose_mat_cart_mult(inverse.rot, h.tran, &turned),
                                          pose_cart_neg(turned, &inverse.tran)});
    *out = inverse;
    return status;
}
