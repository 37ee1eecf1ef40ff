// The planner's path records: a straight line and a circle (with helix and spiral parts)
// between two poses.
#include "core/interp/PoseMath.h"
#include "core/interp/PoseReport.h"

#include <cmath>

int pose_line_init(pose_pose start, pose_pose end, pose_line* out)
{
    pose_line line;
    pose_quat start_inverse;
    pose_quat_inv(start.rot, &start_inverse);
    const int turned = pose_quat_mult(start_inverse, end.rot, &line.rotation);
    pose_quat_angle(line.rotation, &line.angle);
    // One radian about the axis, so that pose_line_point scales it by the angle it needs.
    int scaled = PoseStatus::Ok;
    if (line.angle > kPoseTolerance) scaled = pose_quat_scale(line.rotation, 1 / line.angle, &line.rotation);
    line.start = start;
    line.end = end;
    const int moved = pose_cart_sub(end.tran, start.tran, &line.direction);
    pose_cart_mag(line.direction, &line.length);
    int unit = PoseStatus::Ok;
    if (std::fabs(line.length) < kPoseTolerance)
        line.direction = {1, 0, 0};
    else
        unit = pose_cart_unit(line.direction, &line.direction);
    line.length_zero = line.length <= kPoseTolerance;
    line.angle_zero = line.angle <= kPoseTolerance;
    *out = line;
    return pose_report_steps({turned, scaled, moved, unit});
}

int pose_line_point(const pose_line& line, double distance, pose_pose* out)
{
    pose_pose point;
    pose_cart travel;
    int moved = PoseStatus::Ok;
    if (line.length_zero)
        point.tran = line.end.tran;
    else
        moved = pose_report_steps(
            {pose_cart_scale(line.direction, distance, &travel), pose_cart_add(line.start.tran, travel, &point.tran)});
    int turned = PoseStatus::Ok;
    if (line.angle_zero) {
        point.rot = line.end.rot;
    } else {
        // On a pure rotation the distance is the angle; otherwise the turn keeps pace with it.
        const double angle = line.length_zero ? distance : distance * line.angle / line.length;
        pose_quat part;
        turned = pose_report_steps(
            {pose_quat_scale(line.rotation, angle, &part), pose_quat_mult(line.start.rot, part, &point.rot)});
    }
    *out = point;
    return pose_report_steps({moved, turned});
}

int pose_circle_init(pose_pose start, pose_pose end, pose_cart center, pose_cart normal, int turns,
                     pose_circle* out)
{
    out->start = start;
    pose_cart rise;
    pose_cart_sub(start.tran, center, &rise);
    if (pose_cart_proj(rise, normal, &rise) != PoseStatus::Ok) return PoseStatus::Error;

    pose_circle circle;
    circle.start = start;
    pose_cart_add(center, rise, &circle.center);
    pose_cart_unit(normal, &circle.normal);
    if (turns < 0) {
        turns = -1 - turns;
        pose_cart_neg(circle.normal, &circle.normal);
    }
    circle.turns = turns;
    pose_cart_dist(start.tran, circle.center, &circle.radius);
    pose_cart_sub(start.tran, circle.center, &circle.radial);
    pose_cart_cross(circle.normal, circle.radial, &circle.perpendicular);

    // The end split into its part in the plane (the end radius) and its rise along the axis.
    pose_cart end_radial;
    pose_cart_sub(end.tran, circle.center, &circle.helix);
    pose_cart_plane_proj(circle.helix, circle.normal, &end_radial);
    double end_radius;
    pose_cart_mag(end_radial, &end_radius);
    circle.spiral = end_radius - circle.radius;
    pose_cart_sub(circle.helix, end_radial, &circle.helix);

    // A start or end on the axis has no direction to measure the sweep from.
    if (circle.radius <= kPoseTolerance || end_radius <= kPoseTolerance) {
        circle.angle = 0;
        *out = circle;
        return pose_report(PoseStatus::NotNormalized);
    }
    pose_cart_unit(end_radial, &end_radial);
    pose_cart_scale(end_radial, circle.radius, &end_radial);

    double cosine;
    pose_cart_dot(circle.radial, end_radial, &cosine);
    cosine /= circle.radius * circle.radius;
    // Within about 1.4e-7 radian of the start counts as the start: a full circle below.
    if (cosine > 0.99999999999999)
        circle.angle = 0;
    else if (cosine < -1)
        circle.angle = kPosePi;
    else
        circle.angle = std::acos(cosine);
    pose_cart side;
    double turn_sense;
    pose_cart_cross(circle.radial, end_radial, &side);
    pose_cart_dot(side, circle.normal, &turn_sense);
    if (turn_sense < 0) circle.angle = kPoseTwoPi - circle.angle;
    if (circle.angle == 0) circle.angle = kPoseTwoPi;
    // A count above 1 adds that many full turns (2 adds two); 0 and 1 add none.
    if (turns > 1) circle.angle += turns * kPoseTwoPi;
    *out = circle;
    return pose_report(PoseStatus::Ok);
}

int pose_circle_point(const pose_circle& circle, double angle, pose_cart* out)
{
    double sine, cosine;
    pose_sincos(angle, &sine, &cosine);
    pose_cart on_circle{circle.radial.x * cosine + circle.perpendicular.x * sine,
                        circle.radial.y * cosine + circle.perpendicular.y * sine,
                        circle.radial.z * cosine + circle.perpendicular.z * sine};
    if (circle.angle == 0) {
        pose_cart_add(on_circle, circle.center, out);
        return pose_report(PoseStatus::DivideByZero);
    }
    // Spiral and helix grow in proportion to the angle travelled.
    const double part = angle / circle.angle;
    pose_cart outward, rise;
    pose_cart_unit(on_circle, &outward);
    pose_cart_scale(outward, circle.spiral * part, &outward);
    pose_cart_scale(circle.helix, part, &rise);
    pose_cart_add(on_circle, outward, &on_circle);
    pose_cart_add(on_circle, rise, &on_circle);
    pose_cart_add(on_circle, circle.center, out);
    return pose_report(PoseStatus::Ok);
}
