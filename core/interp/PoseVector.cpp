// Scalars, coordinate conversions and vector operations of the pose library.
#include "core/interp/PoseMath.h"
#include "core/interp/PoseReport.h"

#include <cmath>

// Each thread has its own copy, so pose_error_text() describes the calling thread's status and no
// other's.
thread_local int pose_error = PoseStatus::Ok;

namespace {

// Written to the output by the operations here that can fail, so a caller that ignores the status
// does not go on with a stale vector.
constexpr pose_cart kUnsetCart{kPoseUnset, kPoseUnset, kPoseUnset};

}  // namespace

double pose_sqrt(double x)
{
    // Zero, negative and NaN input all fail the comparison and give 0, so rounding just below zero
    // cannot produce a NaN.
    return x > 0 ? std::sqrt(x) : 0.0;
}

void pose_sincos(double angle, double* sine, double* cosine)
{
    *sine = std::sin(angle);
    *cosine = std::cos(angle);
}

// The order of the two lines matters: inclinations of 45 and 90 degrees give -45, which becomes
// 135, while the swapped call gives 45.
double pose_incline_diff(pose_cart a1, pose_cart b1, pose_cart a2, pose_cart b2)
{
    auto inclination = [](pose_cart a, pose_cart b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        // The planar length is never negative, so the angle from +z lies between 0 and pi.
        // Coincident points count as inclination 0.
        return std::atan2(pose_sqrt(dx * dx + dy * dy), b.z - a.z);
    };
    const double diff = inclination(a1, b1) - inclination(a2, b2);
    return diff < 0 ? diff + kPosePi : diff;
}

const char* pose_error_text()
{
    // Reading the text leaves the status as it is. The results are string literals, so the pointer
    // stays valid and must not be freed.
    switch (pose_error) {
    case PoseStatus::Ok: return "";
    case PoseStatus::Error: return "unspecified error";
    case PoseStatus::NotImplemented: return "not implemented";
    case PoseStatus::NotNormalized: return "expected normalized value";
    case PoseStatus::DivideByZero: return "divide by zero";
    default: return "unassigned error";
    }
}

int pose_cart_to_sph(pose_cart v, pose_sph* out)
{
    // Phi is measured from the +z axis, not up from the xy plane: (0, 0, 5) gives theta 0, phi 0,
    // r 5, and a vector in the plane gives phi pi/2.
    const double planar = pose_sqrt(v.x * v.x + v.y * v.y);
    *out = {std::atan2(v.y, v.x), std::atan2(planar, v.z), pose_sqrt(v.x * v.x + v.y * v.y + v.z * v.z)};
    return pose_report(PoseStatus::Ok);
}

int pose_cart_to_cyl(pose_cart v, pose_cyl* out)
{
    *out = {std::atan2(v.y, v.x), pose_sqrt(v.x * v.x + v.y * v.y), v.z};
    return pose_report(PoseStatus::Ok);
}

int pose_sph_to_cart(pose_sph v, pose_cart* out)
{
    // With phi counted from +z, the sine gives the part in the xy plane and the cosine the height.
    const double planar = v.r * std::sin(v.phi);
    *out = {planar * std::cos(v.theta), planar * std::sin(v.theta), v.r * std::cos(v.phi)};
    return pose_report(PoseStatus::Ok);
}

int pose_sph_to_cyl(pose_sph v, pose_cyl* out)
{
    *out = {v.theta, v.r * std::sin(v.phi), v.r * std::cos(v.phi)};
    return pose_report(PoseStatus::Ok);
}

int pose_cyl_to_cart(pose_cyl v, pose_cart* out)
{
    *out = {v.r * std::cos(v.theta), v.r * std::sin(v.theta), v.z};
    return pose_report(PoseStatus::Ok);
}

int pose_cyl_to_sph(pose_cyl v, pose_sph* out)
{
    *out = {v.theta, std::atan2(v.r, v.z), pose_sqrt(v.r * v.r + v.z * v.z)};
    return pose_report(PoseStatus::Ok);
}

// Returns a truth value, not a status, and leaves pose_error alone. Each component is compared by
// itself, and a NaN in either vector makes them unequal.
int pose_cart_equal(pose_cart a, pose_cart b)
{
    return std::fabs(a.x - b.x) < kPoseTolerance && std::fabs(a.y - b.y) < kPoseTolerance &&
           std::fabs(a.z - b.z) < kPoseTolerance;
}

int pose_cart_dot(pose_cart a, pose_cart b, double* out)
{
    *out = a.x * b.x + a.y * b.y + a.z * b.z;
    return pose_report(PoseStatus::Ok);
}

// The operands are copies, so out may point at the caller's own a or b. Swapping the operands
// flips the sign: x cross y is +z.
int pose_cart_cross(pose_cart a, pose_cart b, pose_cart* out)
{
    *out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return pose_report(PoseStatus::Ok);
}

int pose_cart_mag(pose_cart a, double* out)
{
    *out = pose_sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return pose_report(PoseStatus::Ok);
}

int pose_cart_dist(pose_cart a, pose_cart b, double* out)
{
    return pose_cart_mag({b.x - a.x, b.y - a.y, b.z - a.z}, out);
}

int pose_cart_add(pose_cart a, pose_cart b, pose_cart* out)
{
    *out = {a.x + b.x, a.y + b.y, a.z + b.z};
    return pose_report(PoseStatus::Ok);
}

int pose_cart_sub(pose_cart a, pose_cart b, pose_cart* out)
{
    *out = {a.x - b.x, a.y - b.y, a.z - b.z};
    return pose_report(PoseStatus::Ok);
}

int pose_cart_scale(pose_cart a, double k, pose_cart* out)
{
    *out = {a.x * k, a.y * k, a.z * k};
    return pose_report(PoseStatus::Ok);
}

int pose_cart_div(pose_cart a, double k, pose_cart* out)
{
    // Only an exact zero is refused; a tiny k still divides and may overflow to infinity.
    if (k == 0) {
        *out = kUnsetCart;
        return pose_report(PoseStatus::DivideByZero);
    }
    *out = {a.x / k, a.y / k, a.z / k};
    return pose_report(PoseStatus::Ok);
}

int pose_cart_neg(pose_cart a, pose_cart* out)
{
    *out = {-a.x, -a.y, -a.z};
    return pose_report(PoseStatus::Ok);
}

int pose_cart_unit(pose_cart a, pose_cart* out)
{
    double length;
    pose_cart_mag(a, &length);
    // Besides the zero vector this catches components so small that their squares underflow to 0.
    // Otherwise (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    if (length == 0) {
        *out = kUnsetCart;
        return pose_report(PoseStatus::NotNormalized);
    }
    *out = {a.x / length, a.y / length, a.z / length};
    return pose_report(PoseStatus::Ok);
}

int pose_cart_is_unit(pose_cart a)
{
    return std::fabs(pose_sqrt(a.x * a.x + a.y * a.y + a.z * a.z) - 1) < kPoseTolerance;
}

int pose_cart_inv(pose_cart a, pose_cart* out)
{
    // Dividing by the squared length gives the vector whose dot product with a is 1: (0, 0, 2)
    // becomes (0, 0, 0.5).
    const double square = a.x * a.x + a.y * a.y + a.z * a.z;
    if (square == 0) {
        *out = kUnsetCart;
        return pose_report(PoseStatus::NotNormalized);
    }
    *out = {a.x / square, a.y / square, a.z / square};
    return pose_report(PoseStatus::Ok);
}

int pose_cart_proj(pose_cart a, pose_cart direction, pose_cart* out)
{
    // Normalising first makes the length of direction irrelevant: a (3, 4, 0) on (2, 0, 0) uses u
    // (1, 0, 0), along 3, and gives (3, 0, 0).
    pose_cart u;
    if (pose_cart_unit(direction, &u) != PoseStatus::Ok) {
        *out = kUnsetCart;
        return pose_report(PoseStatus::NotNormalized);
    }
    double along;
    pose_cart_dot(a, u, &along);
    return pose_cart_scale(u, along, out);
}

int pose_cart_plane_proj(pose_cart a, pose_cart normal, pose_cart* out)
{
    pose_cart along;
    if (pose_cart_proj(a, normal, &along) != PoseStatus::Ok) {
        *out = kUnsetCart;
        return pose_report(PoseStatus::NotNormalized);
    }
    // Taking away the part along the normal leaves the part in the plane: (3, 4, 0) with normal
    // (2, 0, 0) gives (0, 4, 0).
    return pose_cart_sub(a, along, out);
}
