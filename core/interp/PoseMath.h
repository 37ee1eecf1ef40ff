#pragma once
// Pose mathematics: positions, directions and orientations in three dimensions as small value
// records, and plain functions over them. The planner builds its line and circle segments from
// them, the cutter compensation and the circle helpers use the vector operations.
//
// Conventions:
// - Records are passed by value; a function writes its result through its last argument (a
//   pointer that must not be null) and returns a status from PoseStatus, which it also stores
//   in pose_error. Tests and comparisons answer 1 or 0 and leave pose_error alone, as do
//   pose_sqrt, pose_sincos and pose_incline_diff.
// - A composite operation built from several steps answers NotNormalized when any step failed.
// - Results that cannot be computed (division by zero, the unit vector of a zero vector) are
//   filled with kPoseUnset, never with NaN.
// - Angles are radians. Where the library speaks of pi (circle sweep, matrix-to-Euler
//   conversions, inclination difference) it uses pi rounded to single precision, as the
//   planner and the preview always have; their arcs and corners depend on it.
#include <cfloat>
#include <numbers>

namespace PoseStatus {

constexpr int Ok = 0;
constexpr int Error = -1;           // unspecified error
constexpr int NotImplemented = -2;  // the conversion is not built
constexpr int NotNormalized = -3;   // a value that had to be normalised (or non-zero) was not
constexpr int DivideByZero = -4;

}  // namespace PoseStatus

constexpr double kPoseTolerance = 1e-6;
constexpr double kPosePi = static_cast<float>(std::numbers::pi);          // 3.1415927410125732
constexpr double kPoseTwoPi = static_cast<float>(2 * std::numbers::pi);   // 6.2831854820251465
constexpr double kPoseHalfPi = static_cast<float>(std::numbers::pi / 2);  // 1.5707963705062866
constexpr double kPoseUnset = DBL_MAX;

// The status of the last operation of this thread. Each thread has its own, so that the GUI,
// the run loops and the toolpath worker never overwrite each other's.
extern thread_local int pose_error;

struct pose_cart {
    double x = 0, y = 0, z = 0;
};

// theta: angle in the XY plane from +X; phi: angle from +Z; r: distance from the origin.
struct pose_sph {
    double theta = 0, phi = 0, r = 0;
};

// theta: angle in the XY plane from +X; r: distance from the Z axis.
struct pose_cyl {
    double theta = 0, r = 0, z = 0;
};

// A rotation by angle a about the unit axis u is (cos(a/2), u sin(a/2)); operations that
// normalise or multiply hand it out with s >= 0.
struct pose_quat {
    double s = 1, x = 0, y = 0, z = 0;
};

// Rotation vector: s is the angle, (x, y, z) the unit axis.
struct pose_rot {
    double s = 0, x = 0, y = 0, z = 0;
};

// Rotation matrix by columns: x, y and z are the images of the X, Y and Z axes.
struct pose_mat {
    pose_cart x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// Euler angles: Rz(z) Ry(y) Rz(z2).
struct pose_zyz {
    double z = 0, y = 0, z2 = 0;
};

// Euler angles: Rz(z) Ry(y) Rx(x).
struct pose_zyx {
    double z = 0, y = 0, x = 0;
};

// Roll, pitch and yaw: Rz(yaw) Ry(pitch) Rx(roll).
struct pose_rpy {
    double roll = 0, pitch = 0, yaw = 0;
};

struct pose_pose {
    pose_cart tran;
    pose_quat rot;
};

struct pose_hom {
    pose_cart tran;
    pose_mat rot;
};

// The straight path between two poses; the orientation turns in proportion to the distance.
struct pose_line {
    pose_pose start;
    pose_pose end;
    pose_cart direction;  // unit vector start -> end; (1, 0, 0) when the positions coincide
    pose_quat rotation;   // start -> end orientation, rescaled to one radian about its axis
    double length = 0;
    double angle = 0;     // angle of the start -> end rotation
    int length_zero = 1;  // length <= kPoseTolerance
    int angle_zero = 1;   // angle <= kPoseTolerance
};

// A circle, helix or spiral through two poses, counter-clockwise about `normal`.
struct pose_circle {
    pose_cart center;         // moved along the axis into the plane of the start point
    pose_cart normal;         // unit axis
    pose_cart radial;         // centre -> start
    pose_cart perpendicular;  // normal x radial: a quarter turn ahead of radial
    pose_cart helix;          // total rise along the normal
    int turns = 0;
    double radius = 0;
    double angle = 0;         // total sweep; 0 marks a record that could not be built
    double spiral = 0;        // end radius minus start radius
    pose_pose start;
};

// Scalars.
double pose_sqrt(double x);  // 0 for x <= 0
void pose_sincos(double angle, double* sine, double* cosine);
// Inclination (angle from +Z) of a1->b1 minus that of a2->b2, plus pi when negative.
double pose_incline_diff(pose_cart a1, pose_cart b1, pose_cart a2, pose_cart b2);
const char* pose_error_text();  // text of pose_error; empty for Ok

// Coordinate conversions (always Ok).
int pose_cart_to_sph(pose_cart v, pose_sph* out);
int pose_cart_to_cyl(pose_cart v, pose_cyl* out);
int pose_sph_to_cart(pose_sph v, pose_cart* out);
int pose_sph_to_cyl(pose_sph v, pose_cyl* out);
int pose_cyl_to_cart(pose_cyl v, pose_cart* out);
int pose_cyl_to_sph(pose_cyl v, pose_sph* out);

// Vectors.
int pose_cart_equal(pose_cart a, pose_cart b);  // every component within the tolerance
int pose_cart_dot(pose_cart a, pose_cart b, double* out);
int pose_cart_cross(pose_cart a, pose_cart b, pose_cart* out);
int pose_cart_mag(pose_cart a, double* out);
int pose_cart_dist(pose_cart a, pose_cart b, double* out);
int pose_cart_add(pose_cart a, pose_cart b, pose_cart* out);
int pose_cart_sub(pose_cart a, pose_cart b, pose_cart* out);  // a - b
int pose_cart_scale(pose_cart a, double k, pose_cart* out);
int pose_cart_div(pose_cart a, double k, pose_cart* out);     // k = 0: DivideByZero
int pose_cart_neg(pose_cart a, pose_cart* out);
int pose_cart_unit(pose_cart a, pose_cart* out);              // zero vector: NotNormalized
int pose_cart_is_unit(pose_cart a);                           // |length - 1| < tolerance
int pose_cart_inv(pose_cart a, pose_cart* out);               // a / (a.a)
int pose_cart_proj(pose_cart a, pose_cart direction, pose_cart* out);
int pose_cart_plane_proj(pose_cart a, pose_cart normal, pose_cart* out);

// Quaternions.
int pose_quat_equal(pose_quat q1, pose_quat q2);  // also a half turn written with either sign
int pose_quat_angle(pose_quat q, double* out);
int pose_quat_normalize(pose_quat q, pose_quat* out);  // zero: identity and NotNormalized
int pose_quat_inv(pose_quat q, pose_quat* out);
int pose_quat_is_norm(pose_quat q);
int pose_quat_scale(pose_quat q, double k, pose_quat* out);      // angle times k
int pose_quat_scale_div(pose_quat q, double k, pose_quat* out);  // angle over k
int pose_quat_mult(pose_quat q1, pose_quat q2, pose_quat* out);  // q1 after q2
int pose_quat_cart_mult(pose_quat q, pose_cart v, pose_cart* out);
// q after a rotation by angle about X (axis 0), Y (1) or Z (2); another axis answers Error and
// leaves pose_error alone.
int pose_quat_axis_mult(pose_quat q, int axis, double angle, pose_quat* out);

// Rotation vectors.
int pose_quat_to_rot(pose_quat q, pose_rot* out);
int pose_rot_to_quat(pose_rot r, pose_quat* out);
int pose_axis_angle_to_quat(int axis, double angle, pose_quat* out);  // leaves pose_error alone
int pose_rot_scale(pose_rot r, double k, pose_rot* out);
int pose_rot_scale_div(pose_rot r, double k, pose_rot* out);  // k = 0: NotNormalized
int pose_rot_normalize(pose_rot r, pose_rot* out);
int pose_rot_is_norm(pose_rot r);
int pose_rot_to_mat(pose_rot r, pose_mat* out);

// Matrices and Euler angles.
int pose_quat_to_mat(pose_quat q, pose_mat* out);
int pose_mat_to_quat(pose_mat m, pose_quat* out);
int pose_mat_to_zyz(pose_mat m, pose_zyz* out);
int pose_mat_to_zyx(pose_mat m, pose_zyx* out);
int pose_mat_to_rpy(pose_mat m, pose_rpy* out);
int pose_zyz_to_mat(pose_zyz e, pose_mat* out);
int pose_zyx_to_mat(pose_zyx e, pose_mat* out);
int pose_rpy_to_mat(pose_rpy e, pose_mat* out);
int pose_mat_inv(pose_mat m, pose_mat* out);
int pose_mat_cart_mult(pose_mat m, pose_cart v, pose_cart* out);
int pose_mat_mult(pose_mat m1, pose_mat m2, pose_mat* out);
int pose_mat_is_norm(pose_mat m);
int pose_mat_normalize(pose_mat m, pose_mat* out);  // copies m; NotImplemented

// Conversions through an intermediate record.
int pose_rot_to_zyx(pose_rot r, pose_zyx* out);
int pose_rot_to_rpy(pose_rot r, pose_rpy* out);  // a failure answers the failing step's status
int pose_quat_to_zyz(pose_quat q, pose_zyz* out);
int pose_quat_to_zyx(pose_quat q, pose_zyx* out);
int pose_quat_to_rpy(pose_quat q, pose_rpy* out);
int pose_mat_to_rot(pose_mat m, pose_rot* out);
int pose_zyz_to_quat(pose_zyz e, pose_quat* out);
int pose_zyx_to_quat(pose_zyx e, pose_quat* out);
int pose_rpy_to_quat(pose_rpy e, pose_quat* out);
int pose_zyx_to_rot(pose_zyx e, pose_rot* out);
int pose_rpy_to_rot(pose_rpy e, pose_rot* out);  // a failure answers the failing step's status

// Not built: they write nothing and answer NotImplemented (pose_rot_to_zyz without storing it).
int pose_rot_to_zyz(pose_rot r, pose_zyz* out);
int pose_zyz_to_rot(pose_zyz e, pose_rot* out);
int pose_zyz_to_rpy(pose_zyz e, pose_rpy* out);
int pose_zyx_to_zyz(pose_zyx e, pose_zyz* out);
int pose_zyx_to_rpy(pose_zyx e, pose_rpy* out);
int pose_rpy_to_zyz(pose_rpy e, pose_zyz* out);
int pose_rpy_to_zyx(pose_rpy e, pose_zyx* out);

// Poses.
int pose_pose_to_hom(pose_pose p, pose_hom* out);
int pose_hom_to_pose(pose_hom h, pose_pose* out);
int pose_pose_equal(pose_pose p1, pose_pose p2);
int pose_pose_inv(pose_pose p, pose_pose* out);
int pose_pose_cart_mult(pose_pose p, pose_cart v, pose_cart* out);
int pose_pose_mult(pose_pose p1, pose_pose p2, pose_pose* out);  // p1 after p2
int pose_hom_inv(pose_hom h, pose_hom* out);

// Paths.
int pose_line_init(pose_pose start, pose_pose end, pose_line* out);
// The pose after travelling distance along the line (radians on a pure rotation).
int pose_line_point(const pose_line& line, double distance, pose_pose* out);
// A circle from start to end about center and normal. turns +1 (or 0) is one pass
// counter-clockwise about the normal, -1 one pass clockwise; n > 1 adds n full turns, -n - 1
// the same clockwise. Answers Error for a zero normal (only the start pose written), and
// NotNormalized with angle 0 when the start or the end lies on the axis (no direction to
// measure the sweep from).
int pose_circle_init(pose_pose start, pose_pose end, pose_cart center, pose_cart normal, int turns,
                     pose_circle* out);
// The position after turning by angle from the start; DivideByZero (the plain circle point)
// on a record with angle 0.
int pose_circle_point(const pose_circle& circle, double angle, pose_cart* out);
