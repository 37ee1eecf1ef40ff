#include "core/interp/CutterCompCorners.h"

#include "core/interp/InterpreterErrors.h"

#include <cmath>
#include <initializer_list>

namespace {

// Offset ends closer than this meet without a corner (arcs), and two unit directions closer
// than this are the same direction.
constexpr double kMeetTolerance = 0.0001;
constexpr double kHalfTurn = 3.141592653589793;
// A corner this near a half turn reverses the path, as one this near no turn goes straight on
// (cgeo_ccw_angle): the rounding of the words that write a reversal, and of the angle itself,
// leaves it a hair to either side, and the tool goes round the programmed corner.
constexpr double kReversal = 1e-5;

pose_cart Add(pose_cart a, pose_cart b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

pose_cart Sub(pose_cart a, pose_cart b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

pose_cart Scale(pose_cart a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}

double PlaneDistance(pose_cart a, pose_cart b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The unit vector of a; (0, 0, 0) for a zero vector.
pose_cart Unit(pose_cart a)
{
    pose_cart u;
    if (pose_cart_unit(a, &u) != PoseStatus::Ok) return {};
    return u;
}

// The offset of a straight move along `direction`: its normal of length r on the side.
pose_cart SideOffset(pose_cart direction, double r, int side)
{
    pose_cart n;
    if (side == CompCorner::kRight) cgeo_right_normal(direction, r, &n);
    else cgeo_left_normal(direction, r, &n);
    return n;
}

// The radial offset of an arc at a point of it: towards the centre when the tool runs on the
// inner side of the arc.
pose_cart RadialOffset(pose_cart point, pose_cart centre, int turn, double r, int side)
{
    const bool inner = (side == CompCorner::kRight && turn != 1) || (side == CompCorner::kLeft && turn == 1);
    return Scale(Unit(Sub(point, centre)), inner ? -r : r);
}

// The corner angle between the offset directions at the end of the current move and at the
// start of the next one: clockwise under G42, counter-clockwise under G41.
double CornerAngle(pose_cart current, pose_cart next, int side)
{
    const pose_cart origin;
    return side == CompCorner::kRight ? cgeo_cw_angle(origin, current, origin, next)
                                      : cgeo_ccw_angle(origin, current, origin, next);
}

bool SameDirection(pose_cart u, pose_cart v)
{
    return PlaneDistance(Unit(u), Unit(v)) < kMeetTolerance;
}

// The tangent point from p to the tool circle about c; false (and 70 in the corner) when p lies
// inside that circle.
bool Tangent(CompCorner& c, pose_cart p, pose_cart centre, int flag, pose_cart& out)
{
    pose_cart t;
    if (cgeo_tangent_point(p, centre, c.radius, flag, &t) != 0) {
        c.error = kErrorCutterGougingWithCutterRadiusComp;
        return false;
    }
    out = {t.x, t.y, c.end.z};
    return true;
}

// Both solvers do nothing for a next straight move without length in the plane, and work in
// the plane of the current move's end.
bool Flatten(CompCorner& c)
{
    if (c.next_straight && c.corner.x == c.next_end.x && c.corner.y == c.next_end.y) return false;
    const double axis = c.end.z;
    for (pose_cart* p : {&c.start, &c.centre, &c.corner, &c.next_centre, &c.next_end}) p->z = axis;
    return true;
}

// Offsets the straight move from a to b sideways; the direction of its offset. An end that is
// kept (the start of the first move, the end of the move after the last) stays, and the offset
// direction is taken between it and the other, offset end.
pose_cart OffsetStraight(const CompCorner& c, pose_cart& a, pose_cart& b, bool keep_a, bool keep_b)
{
    const pose_cart n = SideOffset(Sub(b, a), c.radius, c.side);
    if (!keep_a) a = Add(a, n);
    if (!keep_b) b = Add(b, n);
    return keep_a || keep_b ? SideOffset(Sub(b, a), c.radius, c.side) : n;
}

// An inside join whose offset paths do not cross: the current move ends on the next one's
// offset start where the two nearly touch, and gouges otherwise.
void MeetOrGouge(CompCorner& c, pose_cart offset_end)
{
    c.end = offset_end;
    if (PlaneDistance(c.end, c.corner) < kMeetTolerance) c.end = {c.corner.x, c.corner.y, c.end.z};
    else c.error = kErrorCutterGougingWithCutterRadiusComp;
}

// The circle-circle join of two offset arcs at an inside corner.
void JoinArcs(CompCorner& c, pose_cart programmed_corner, pose_cart& out)
{
    pose_cart meet;
    if (cgeo_circle_circle_intersect(c.end, programmed_corner, c.centre, c.corner, c.next_centre, &meet) != 0) {
        c.error = kErrorCutterGougingWithCutterRadiusComp;
        return;
    }
    out = {meet.x, meet.y, c.end.z};
}

// Where p lies along a move from a to b: for a straight move the distance along it from a (in
// units of its length), for an arc the sweep from a in its turn (in units of its sweep); the
// move itself spans 0 to 1. Angles past the end of an arc that lie nearer its start count back
// from 0, so that a point just before the start is negative.
double Along(pose_cart a, pose_cart b, pose_cart p, bool straight, pose_cart centre, int turn)
{
    if (straight) {
        const pose_cart d = Sub(b, a), q = Sub(p, a);
        const double length2 = d.x * d.x + d.y * d.y;
        return length2 > 0 ? (q.x * d.x + q.y * d.y) / length2 : 0;
    }
    if (PlaneDistance(p, a) < kMeetTolerance) return 0;
    double radius = 0;
    const double sweep = cgeo_arc_angle(a, b, centre, turn, kPlaneXY, &radius);
    double at = cgeo_arc_angle(a, p, centre, turn, kPlaneXY, &radius);
    if (sweep <= 0 || at < 0) return 0;
    if (at > sweep && 2 * kHalfTurn - at < at - sweep) at -= 2 * kHalfTurn;
    return at / sweep;
}

int OutsideStartFlag(int side)
{
    return side == CompCorner::kRight ? 2 : 1;
}

int OutsideEndFlag(int side)
{
    return side == CompCorner::kLeft ? 2 : 1;
}

}  // namespace

bool comp_corner_solve(CompCorner& c, bool default_solver)
{
    return default_solver ? comp_corner_solve_b(c) : comp_corner_solve_a(c);
}

bool comp_corner_solve_b(CompCorner& c)
{
    if (!Flatten(c)) return false;
    const pose_cart programmed = c.corner;
    const bool first = c.end_mode == CompCorner::kFirstMove;
    const bool last = c.end_mode == CompCorner::kLastMove;

    pose_cart current_offset;
    if (c.straight) {
        current_offset = OffsetStraight(c, c.start, c.end, first, false);
    } else {
        c.start = Add(c.start, RadialOffset(c.start, c.centre, c.turn, c.radius, c.side));
        current_offset = RadialOffset(c.end, c.centre, c.turn, c.radius, c.side);
        c.end = Add(c.end, current_offset);
    }
    pose_cart next_offset;
    if (c.next_straight) {
        next_offset = OffsetStraight(c, c.corner, c.next_end, false, last);
    } else {
        next_offset = RadialOffset(c.corner, c.next_centre, c.next_turn, c.radius, c.side);
        if (!c.straight || !last) {
            c.next_end = Add(c.next_end, RadialOffset(c.next_end, c.next_centre, c.next_turn, c.radius, c.side));
            c.corner = Add(c.corner, next_offset);
        }
    }

    double angle = CornerAngle(current_offset, next_offset, c.side);
    if (!c.straight && !c.next_straight && PlaneDistance(c.end, c.corner) < kMeetTolerance) angle = 0;

    if (angle >= kHalfTurn - kReversal) {
        if (c.next_straight && last) Tangent(c, c.next_end, programmed, OutsideEndFlag(c.side), c.corner);
        if (c.straight && first) Tangent(c, c.start, programmed, OutsideStartFlag(c.side), c.end);
        c.corner_arc = true;
        return true;
    }
    const pose_cart offset_end = c.end;
    if (first || angle == 0) {
        c.end = c.corner;
        return true;
    }
    if (c.straight && c.next_straight) {
        if (last) {
            c.corner = c.end;
            return true;
        }
        // Lines that turn have a crossing; parallel ones (no turn) meet at the corner.
        pose_cart meet;
        if (cgeo_line_line_intersect(c.start, c.end, c.corner, c.next_end, &meet) != 1) meet = c.corner;
        c.end = {meet.x, meet.y, c.end.z};
    } else if (c.straight) {
        // A line that misses the offset arc meets it only where the two nearly touch.
        if (cgeo_line_circle_intersect(c.start, c.end, c.corner, c.next_centre, &c.end) != 1)
            MeetOrGouge(c, offset_end);
    } else if (c.next_straight) {
        if (last || PlaneDistance(c.start, c.end) == 0) return true;
        if (cgeo_circle_line_intersect(c.start, c.centre, c.end, c.corner, c.next_end, &c.end) != 1)
            MeetOrGouge(c, offset_end);
    } else {
        JoinArcs(c, programmed, c.end);
    }
    // The offset moves meet at the end of the current one and the start of the next: a meeting
    // point behind where the tool starts the current move, or past the end of the next, would
    // run that move backwards, the tool cutting into the contour (a move shorter than its
    // corners need).
    const pose_cart from = c.tool ? pose_cart{c.tool->x, c.tool->y, c.end.z} : c.start;
    if (c.error == 0 && (Along(from, offset_end, c.end, c.straight, c.centre, c.turn) < 0 ||
                         Along(c.corner, c.next_end, c.end, c.next_straight, c.next_centre, c.next_turn) > 1))
        c.error = kErrorCutterGougingWithCutterRadiusComp;
    return true;
}

bool comp_corner_solve_a(CompCorner& c)
{
    if (!Flatten(c)) return false;
    const bool right = c.side == CompCorner::kRight;
    if (c.straight) comp_offset_segment(c.start, c.end, c.radius, right);
    else comp_offset_arc_ends(c.start, c.end, c.centre, c.turn != 1, c.radius, right);
    if (c.next_straight) comp_offset_segment(c.corner, c.next_end, c.radius, right);
    else comp_offset_arc_ends(c.corner, c.next_end, c.next_centre, c.next_turn != 1, c.radius, right);

    const pose_cart ahead = Sub(c.end, c.start);
    if (c.straight && c.next_straight) {
        // Sides that go on in the same direction join where they meet; otherwise they cross
        // (parallel ones that turn back never do: outside).
        const pose_cart next_ahead = Sub(c.next_end, c.corner);
        pose_cart meet = c.end;
        bool outside = false;
        if (!SameDirection(next_ahead, ahead)) {
            outside = cgeo_line_line_intersect(c.start, c.end, c.corner, c.next_end, &meet) != 1 ||
                      (PlaneDistance(meet, c.end) > c.radius && SameDirection(Sub(meet, c.end), ahead));
            meet.z = c.end.z;
        }
        if (c.end_mode == CompCorner::kOrdinary) {
            if (outside) c.corner_arc = true;
            else c.end = meet;
        } else if (c.end_mode == CompCorner::kFirstMove) {
            if (outside) c.corner_arc = Tangent(c, c.start, c.end, OutsideStartFlag(c.side), c.end);
            else c.end = c.corner;
        } else if (outside) {
            c.corner_arc = Tangent(c, c.next_end, c.end, OutsideEndFlag(c.side), c.corner);
        }
    } else if (c.straight) {
        pose_cart meet = c.corner;
        const bool found = cgeo_line_circle_intersect(c.start, c.end, c.corner, c.next_centre, &meet) == 1;
        meet.z = c.end.z;
        if (!found || (PlaneDistance(meet, c.end) > c.radius && SameDirection(Sub(meet, c.end), ahead)))
            c.corner_arc = true;
        else
            c.end = c.corner = meet;
    } else if (c.next_straight) {
        pose_cart meet = c.corner;
        const bool found = cgeo_circle_line_intersect(c.start, c.centre, c.end, c.corner, c.next_end, &meet) == 1;
        if (!found || (PlaneDistance(meet, c.corner) > c.radius &&
                       SameDirection(Sub(meet, c.corner), Sub(c.corner, c.next_end))))
            c.corner_arc = true;
    } else {
        const pose_cart current_offset = RadialOffset(c.end, c.centre, c.turn, c.radius, c.side);
        const pose_cart next_offset = RadialOffset(c.corner, c.next_centre, c.next_turn, c.radius, c.side);
        const double angle =
            PlaneDistance(c.end, c.corner) < kMeetTolerance ? 0 : CornerAngle(current_offset, next_offset, c.side);
        if (angle >= kHalfTurn) c.corner_arc = true;
        else if (c.end_mode == CompCorner::kFirstMove || angle == 0) c.end = c.corner;
        else {
            JoinArcs(c, c.end, c.end);
            c.corner = c.end;
        }
    }
    return true;
}

void comp_extend_point(pose_cart p, pose_cart& q, double d)
{
    q = Add(q, Scale(Unit(Sub(q, p)), d));
}

void comp_extend_point_rev(pose_cart& q, pose_cart p, double d)
{
    comp_extend_point(p, q, d);
}

void comp_offset_segment(pose_cart& a, pose_cart& b, double d, bool right)
{
    const pose_cart n = SideOffset(Sub(b, a), d, right ? CompCorner::kRight : CompCorner::kLeft);
    a = Add(a, n);
    b = Add(b, n);
}

void comp_offset_arc_ends(pose_cart& a, pose_cart& b, pose_cart c, bool clockwise, double d, bool right)
{
    const double outward = clockwise != right ? d : -d;
    a = Add(a, Scale(Unit(Sub(a, c)), outward));
    b = Add(b, Scale(Unit(Sub(b, c)), outward));
}

void comp_side_point(pose_cart p, pose_cart q, bool left, double d, pose_cart& out)
{
    out = Add(p, SideOffset(Sub(p, q), d, left ? CompCorner::kLeft : CompCorner::kRight));
}

void comp_side_point_inv(pose_cart p, pose_cart q, bool left, double d, pose_cart& out)
{
    comp_side_point(p, q, !left, d, out);
}

pose_cart comp_travel_direction(pose_cart start, pose_cart centre, pose_cart end, bool straight, int turn,
                                bool at_end)
{
    if (straight) return Unit(Sub(end, start));
    // A quarter turn ahead of the radius: counter-clockwise (left of it) for a positive turn.
    return cgeo_side_normal(centre, at_end ? end : start, turn > 0);
}
