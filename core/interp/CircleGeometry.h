#pragma once
// Plane geometry for the cutter compensation's corner solvers, the toolpath preview and the
// planner: angles between directions, arc sweeps, intersections of lines and circles, foot
// points, side normals and tangent points. Plain functions without shared state; any thread.
//
// Unless a function says otherwise it works in the XY plane. Angles are radians (except
// cgeo_corner_angle_deg); where a function adds or compares with pi or 2 pi it uses the
// single-precision values kPosePi and kPoseTwoPi, like the pose library. No function answers
// NaN: degenerate input (zero-length directions, parallel lines, concentric circles, a point
// inside a circle) has the failure result named at the function.
#include "core/interp/PoseMath.h"

// Plane codes: XY, XZ and YZ (G17, G18, G19) with the normals +Z, +Y and +X.
constexpr int kPlaneXY = 170;
constexpr int kPlaneXZ = 180;
constexpr int kPlaneYZ = 190;

// The clockwise and the counter-clockwise angle, in [0, 2 pi), that turns direction p1->p2 into
// direction p3->p4. A zero-length direction makes no turn: 0.
double cgeo_cw_angle(pose_cart p1, pose_cart p2, pose_cart p3, pose_cart p4);
double cgeo_ccw_angle(pose_cart p1, pose_cart p2, pose_cart p3, pose_cart p4);

// Arc cosine with the argument clamped to [-1, 1], so that a dot product of two unit vectors
// that rounds past 1 gives 0 (pi for -1).
double cgeo_acos(double x);

// The same clamp, but pi for the single-precision kPosePi at -1 and below.
double cgeo_acos_clamped(double x);

// The angle at the vertex p2 from the ray p2->p1 to the ray p2->p3, clockwise or not.
double cgeo_sweep_angle(pose_cart p1, pose_cart p2, pose_cart p3, bool clockwise);

// The time to travel from start to end with that acceleration and top velocity, starting and
// stopping at rest. kPoseUnset when the distance is not 0 and the acceleration or the velocity
// is not positive (the end is never reached).
double cgeo_travel_time(double acceleration, double velocity, double start, double end);

// Whether the angle lies in the sweep from the start angle (negative direction: clockwise).
bool cgeo_angle_in_sweep(double start, double sweep, double angle, int direction);

// The intersection of the infinite lines p1p2 and p3p4 (z = 0). 1 found; 0 for parallel,
// coinciding or zero-length lines, with (0, 0, 0) in out.
int cgeo_line_line_intersect(pose_cart p1, pose_cart p2, pose_cart p3, pose_cart p4, pose_cart* out);

// The intersection of circle 1 (through q1 about c1) and circle 2 (through q2 about c2) nearer
// to ref, with ref's Z. 0 found; -1 (ref in out) when they miss each other or are concentric.
int cgeo_circle_circle_intersect(pose_cart q1, pose_cart ref, pose_cart c1, pose_cart q2, pose_cart c2,
                                 pose_cart* out);

// The intersection of the circle (through q about c) with the line l1l2 nearer to ref. Writes
// only X and Y of out. 1 found; 0 when the line misses the circle, only touches it (within
// 0.0001 of the squared radius) or has no length: then X and Y of l1.
int cgeo_circle_line_intersect(pose_cart q, pose_cart c, pose_cart ref, pose_cart l1, pose_cart l2, pose_cart* out);

// The intersection of the line l1l2 with the circle (through q about c) nearer to l2. 1 found
// (only X and Y of out written); 0 when the line misses or touches the circle or has no length:
// then q in out.
int cgeo_line_circle_intersect(pose_cart l1, pose_cart l2, pose_cart q, pose_cart c, pose_cart* out);

// The foot of the perpendicular from p onto the line l1l2 (three-dimensional); l1 when the line
// has no length.
pose_cart cgeo_foot_point(pose_cart l1, pose_cart l2, pose_cart p);

// The right-hand and the left-hand normal of the direction, of that length; Z is the
// direction's Z scaled alike. NotNormalized with (0, 0, 0) for a zero direction.
int cgeo_right_normal(pose_cart direction, double length, pose_cart* out);
int cgeo_left_normal(pose_cart direction, double length, pose_cart* out);

// The unit left (or right) normal of p1->p2; (0, 0, 0) when p1 equals p2.
pose_cart cgeo_side_normal(pose_cart p1, pose_cart p2, bool left);

// The point where a tangent from p touches the circle of that radius about c (z = 0): side 1
// the tangent counter-clockwise of the line p->c, any other side the clockwise one. 0 found;
// -1 with p in out when p lies inside the circle.
int cgeo_tangent_point(pose_cart p, pose_cart c, double radius, int side, pose_cart* out);

// The sweep of the arc from start to end about centre in the plane (kPlaneXY, ...), in
// (0, 2 pi]: counter-clockwise about the plane's normal for turn >= 0, clockwise for turn < 0;
// an end at the start is a full circle; further turns are not added. The radius goes to
// *radius. -1.0 for another plane code, and for a start or end on the centre.
double cgeo_arc_angle(pose_cart start, pose_cart end, pose_cart centre, int turn, int plane, double* radius);

// The length of a helix of that radius, sweep and axial travel.
double cgeo_helix_length(double radius, double sweep, double axial);

// One planner segment: kind 1 feed or 2 rapid (straight), 3 arc about centre, counter-clockwise
// when ccw is set.
struct cgeo_segment {
    int kind = 1;
    pose_cart start, end, centre;
    bool ccw = false;
};

// The angle in degrees between the direction in which segment 1 ends and the direction in which
// segment 2 starts; 0 when either has no direction.
double cgeo_corner_angle_deg(const cgeo_segment& first, const cgeo_segment& second);

struct cgeo_corner {
    double angle = -1;   // corner angle in [0, pi]
    double incline = -1; // pose_incline_diff of the two directions
    double scale = 1.0;
};

// The corner angle and the inclination difference between the end of segment 1 and the start of
// segment 2; (1, -1, 1.0) for kinds it does not know.
cgeo_corner cgeo_corner_measure(const cgeo_segment& first, const cgeo_segment& second);
