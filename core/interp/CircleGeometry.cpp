#include "core/interp/CircleGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

pose_cart Minus(pose_cart a, pose_cart b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

pose_cart Plus(pose_cart a, pose_cart b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

pose_cart Times(pose_cart a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}

double Distance(pose_cart a, pose_cart b)
{
    double d;
    pose_cart_dist(a, b, &d);
    return d;
}

// The signed turn from direction p1->p2 to direction p3->p4, positive counter-clockwise seen
// from +Z; 0 when either direction has no length.
double SignedTurn(pose_cart p1, pose_cart p2, pose_cart p3, pose_cart p4)
{
    pose_cart u, v;
    if (pose_cart_unit(Minus(p2, p1), &u) != PoseStatus::Ok) return 0;
    if (pose_cart_unit(Minus(p4, p3), &v) != PoseStatus::Ok) return 0;
    double cosine;
    pose_cart_dot(u, v, &cosine);
    double a = cgeo_acos(cosine);
    if (std::fabs(a) < 1e-5) a = 0;
    if (v.y * u.x - v.x * u.y < 0) a = -a;
    return a;
}

// Where the line l1l2 crosses the circle through q about c: the foot of the perpendicular from
// the centre, plus and minus the half chord along the line. False when the half chord squared
// is at most `touch` (the line misses or only touches) or the line has no length.
bool ChordEnds(pose_cart l1, pose_cart l2, pose_cart q, pose_cart c, double touch, pose_cart* minus,
               pose_cart* plus)
{
    pose_cart u;
    if (pose_cart_unit(Minus(l1, l2), &u) != PoseStatus::Ok) return false;
    const double r = Distance(c, q);
    const pose_cart foot = cgeo_foot_point(l1, l2, c);
    const double e = Distance(c, foot);
    const double half_chord_squared = r * r - e * e;
    if (half_chord_squared <= touch) return false;
    const pose_cart half_chord = Times(u, std::sqrt(half_chord_squared));
    *minus = Minus(foot, half_chord);
    *plus = Plus(foot, half_chord);
    return true;
}

// The candidate nearer to ref; `plus` on a tie.
pose_cart Nearer(pose_cart ref, pose_cart minus, pose_cart plus)
{
    return Distance(ref, minus) < Distance(ref, plus) ? minus : plus;
}

int Normal(pose_cart direction, double length, bool left, pose_cart* out)
{
    pose_cart s;
    if (pose_cart_unit(direction, &s) != PoseStatus::Ok) {
        *out = {0, 0, 0};
        return PoseStatus::NotNormalized;
    }
    s = Times(s, length);
    *out = left ? pose_cart{-s.y, s.x, s.z} : pose_cart{s.y, -s.x, s.z};
    return PoseStatus::Ok;
}

constexpr int kArc = 3;

bool IsStraight(const cgeo_segment& s)
{
    return s.kind == 1 || s.kind == 2;
}

// The direction of travel on an arc at a point of it: a quarter turn ahead of the radius,
// counter-clockwise or clockwise.
pose_cart ArcTangent(const cgeo_segment& arc, pose_cart point)
{
    return cgeo_side_normal(arc.centre, point, arc.ccw);
}

}  // namespace

double cgeo_cw_angle(pose_cart p1, pose_cart p2, pose_cart p3, pose_cart p4)
{
    const double a = SignedTurn(p1, p2, p3, p4);
    return a > 1e-5 ? std::fabs(a - kPoseTwoPi) : std::fabs(a);
}

double cgeo_ccw_angle(pose_cart p1, pose_cart p2, pose_cart p3, pose_cart p4)
{
    const double a = SignedTurn(p1, p2, p3, p4);
    return a < 0 && std::fabs(a) > 1e-6 ? a + kPoseTwoPi : a;
}

double cgeo_acos(double x)
{
    x = std::clamp(x, -1.0, 1.0);
    // At +-1 the quotient is an infinity and atan gives exactly -+pi/2.
    return std::atan(-x / std::sqrt(1 - x * x)) + 2 * std::atan(1.0);
}

double cgeo_acos_clamped(double x)
{
    if (x <= -1) return kPosePi;
    if (x >= 1) return 0;
    return std::acos(x);
}

double cgeo_sweep_angle(pose_cart p1, pose_cart p2, pose_cart p3, bool clockwise)
{
    return clockwise ? cgeo_cw_angle(p2, p1, p2, p3) : cgeo_ccw_angle(p2, p1, p2, p3);
}

double cgeo_travel_time(double acceleration, double velocity, double start, double end)
{
    if (start == end) return 0;
    if (!(acceleration > 0) || !(velocity > 0)) return kPoseUnset;
    const double d = std::fabs(end - start);
    // Too short to reach the velocity: accelerate for half the way, decelerate for the rest.
    if (velocity > std::sqrt(d * acceleration)) return 2 * std::sqrt(d / acceleration);
    return (d - velocity * velocity / acceleration) / velocity + 2 * velocity / acceleration;
}

bool cgeo_angle_in_sweep(double start, double sweep, double angle, int direction)
{
    if (start < 0) start += kPoseTwoPi;
    if (direction < 0) {
        if (angle > start) angle -= kPoseTwoPi;
        return start >= angle && angle >= start - sweep;
    }
    if (angle < start) angle += kPoseTwoPi;
    return start <= angle && angle <= start + sweep;
}

int cgeo_line_line_intersect(pose_cart p1, pose_cart p2, pose_cart p3, pose_cart p4, pose_cart* out)
{
    const double dy1 = p2.y - p1.y, dx1 = p1.x - p2.x, c1 = dx1 * p1.y + p1.x * dy1;
    const double dy2 = p4.y - p3.y, dx2 = p3.x - p4.x, c2 = dx2 * p3.y + p3.x * dy2;
    const double det = dx2 * dy1 - dy2 * dx1;
    if (det != 0) {
        const pose_cart crossing{(dx2 * c1 - c2 * dx1) / det, (c2 * dy1 - dy2 * c1) / det, 0};
        // Nearly parallel lines may cross beyond the range of a double: no crossing either.
        if (std::isfinite(crossing.x) && std::isfinite(crossing.y)) {
            *out = crossing;
            return 1;
        }
    }
    *out = {0, 0, 0};
    return 0;
}

int cgeo_circle_circle_intersect(pose_cart q1, pose_cart ref, pose_cart c1, pose_cart q2, pose_cart c2,
                                 pose_cart* out)
{
    const double r1 = Distance(c1, q1), r2 = Distance(c2, q2);
    const double dx = c2.x - c1.x, dy = c2.y - c1.y;
    const double d = std::hypot(dx, dy);
    // Concentric circles meet everywhere or nowhere: no single point to give.
    if (d > r1 + r2 || std::fabs(r1 - r2) > d || d <= kPoseTolerance) {
        *out = ref;
        return -1;
    }
    // a: distance from c1 to the chord's midpoint; h: half the chord (0 when rounding puts
    // touching circles a hair apart).
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    const double mx = c1.x + a * dx / d, my = c1.y + a * dy / d;
    const double h = pose_sqrt(r1 * r1 - a * a);
    const pose_cart minus{mx - h * dy / d, my + h * dx / d, ref.z};
    const pose_cart plus{mx + h * dy / d, my - h * dx / d, ref.z};
    *out = Nearer(ref, minus, plus);
    return 0;
}

int cgeo_circle_line_intersect(pose_cart q, pose_cart c, pose_cart ref, pose_cart l1, pose_cart l2, pose_cart* out)
{
    pose_cart minus, plus, hit = l1;
    const bool found = ChordEnds(l1, l2, q, c, 0.0001, &minus, &plus);
    if (found) hit = Nearer(ref, minus, plus);
    out->x = hit.x;
    out->y = hit.y;
    return found;
}

int cgeo_line_circle_intersect(pose_cart l1, pose_cart l2, pose_cart q, pose_cart c, pose_cart* out)
{
    pose_cart minus, plus;
    if (!ChordEnds(l1, l2, q, c, 0, &minus, &plus)) {
        *out = q;
        return 0;
    }
    const pose_cart hit = Nearer(l2, minus, plus);
    out->x = hit.x;
    out->y = hit.y;
    return 1;
}

pose_cart cgeo_foot_point(pose_cart l1, pose_cart l2, pose_cart p)
{
    pose_cart u;
    if (pose_cart_unit(Minus(l2, l1), &u) != PoseStatus::Ok) return l1;
    double t;
    pose_cart_dot(u, Minus(p, l1), &t);
    return Plus(l1, Times(u, t));
}

int cgeo_right_normal(pose_cart direction, double length, pose_cart* out)
{
    return Normal(direction, length, false, out);
}

int cgeo_left_normal(pose_cart direction, double length, pose_cart* out)
{
    return Normal(direction, length, true, out);
}

pose_cart cgeo_side_normal(pose_cart p1, pose_cart p2, bool left)
{
    pose_cart n;
    Normal(Minus(p2, p1), 1, left, &n);
    return n;
}

int cgeo_tangent_point(pose_cart p, pose_cart c, double radius, int side, pose_cart* out)
{
    const double f = std::hypot(c.x - p.x, c.y - p.y);
    if (f < radius) {
        *out = p;
        return -1;
    }
    // g: the tangent's length; alpha: the angle between the tangent and the line p->c.
    const double g = pose_sqrt(f * f - radius * radius);
    const double alpha = f > 0 ? std::acos(std::min(1.0, g / f)) : 0;
    const double beta = std::atan2(c.y - p.y, c.x - p.x);
    const double theta = side == 1 ? beta + alpha : beta - alpha;
    *out = {p.x + g * std::cos(theta), p.y + g * std::sin(theta), 0};
    return 0;
}

double cgeo_arc_angle(pose_cart start, pose_cart end, pose_cart centre, int turn, int plane, double* radius)
{
    pose_cart normal;
    switch (plane) {
    case kPlaneXY: normal = {0, 0, 1}; break;
    case kPlaneXZ: normal = {0, 1, 0}; break;
    case kPlaneYZ: normal = {1, 0, 0}; break;
    default: return -1.0;
    }
    // One pass: only the sense of the turn counts.
    pose_circle circle;
    const int status = pose_circle_init({start, {}}, {end, {}}, centre, normal, turn < 0 ? -1 : 1, &circle);
    *radius = circle.radius;
    return status == PoseStatus::Ok ? circle.angle : -1.0;
}

double cgeo_helix_length(double radius, double sweep, double axial)
{
    return std::sqrt(radius * sweep * radius * sweep + axial * axial);
}

double cgeo_corner_angle_deg(const cgeo_segment& first, const cgeo_segment& second)
{
    const pose_cart out = first.kind == kArc ? ArcTangent(first, first.end) : Minus(first.end, first.start);
    const pose_cart in = second.kind == kArc ? ArcTangent(second, second.start) : Minus(second.end, second.start);
    double out_length, in_length, dot;
    pose_cart_mag(out, &out_length);
    pose_cart_mag(in, &in_length);
    if (out_length == 0 || in_length == 0) return 0;
    pose_cart_dot(out, in, &dot);
    return std::acos(std::clamp(dot / (out_length * in_length), -1.0, 1.0)) * 57.29577951308232;
}

cgeo_corner cgeo_corner_measure(const cgeo_segment& first, const cgeo_segment& second)
{
    const bool arc1 = first.kind == kArc, arc2 = second.kind == kArc;
    if (!(arc1 || IsStraight(first)) || !(arc2 || IsStraight(second))) return {1, -1, 1.0};
    // Each direction as a pair of points a -> b.
    pose_cart a1 = first.start, b1 = first.end, a2 = second.start, b2 = second.end;
    bool clockwise = true;
    if (arc1 && arc2) {
        // Both directions point backwards along their arcs, which keeps the angle between them.
        a1 = first.end;
        b1 = Plus(first.end, cgeo_side_normal(first.end, first.centre, first.ccw));
        b2 = Plus(second.start, cgeo_side_normal(second.start, second.centre, second.ccw));
        clockwise = first.ccw == second.ccw;
    } else if (arc1) {
        a1 = Minus(first.end, ArcTangent(first, first.end));
    } else if (arc2) {
        b2 = Plus(second.start, ArcTangent(second, second.start));
    }
    cgeo_corner corner;
    corner.angle = std::fabs(clockwise ? cgeo_cw_angle(a1, b1, a2, b2) : cgeo_ccw_angle(a1, b1, a2, b2));
    if (corner.angle > kPosePi) corner.angle = kPoseTwoPi - corner.angle;
    corner.incline = pose_incline_diff(a1, b1, a2, b2);
    return corner;
}
