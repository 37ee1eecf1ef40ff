#pragma once
// The corner solvers of cutter radius compensation: they offset the move being compensated and
// the move after it by the tool radius and decide how the two offset paths meet. Points are in
// plane order (x first, y second, z the axis coordinate); a turn is +1 counter-clockwise and -1
// clockwise in that order. Plain functions without shared state, shared by the dialects.
#include "core/interp/CircleGeometry.h"

#include <optional>

// What a solver works on. The corner enters as the programmed end of the current move (the
// programmed start of the next one) and leaves as the compensated start of the next move.
struct CompCorner {
    static constexpr int kLeft = 410;   // G41
    static constexpr int kRight = 420;  // G42
    // End modes.
    static constexpr int kOrdinary = 0;
    static constexpr int kFirstMove = 1;  // the move that starts compensation (not offset at its start)
    static constexpr int kLastMove = 2;   // the move before compensation ends (the next move not offset)

    pose_cart start;   // in/out
    // Where the tool stands as the current move starts, when known: the inside corner before it
    // may have ended the move before past the current move's offset start.
    std::optional<pose_cart> tool;
    pose_cart centre;  // arc centre of the current move
    pose_cart end;     // in/out: becomes the compensated end of the current move
    bool straight = true;
    int turn = 0;
    pose_cart corner;  // in/out
    pose_cart next_centre;
    pose_cart next_end;  // in/out
    bool next_straight = true;
    int next_turn = 0;
    double radius = 0;
    int side = kLeft;
    int end_mode = kOrdinary;
    bool corner_arc = false;  // out: the offset paths are joined round the programmed corner
    // out: 70 (gouging) when the offset paths cannot be joined: a tangent from inside the tool
    // circle, offset circles that do not meet. The points are then left as far as solved.
    int error = 0;
};

// comp_corner_solve_b when `default_solver`, else comp_corner_solve_a (G40.2). False when the
// next move is a straight move that ends at the corner in the plane (nothing changed).
bool comp_corner_solve(CompCorner& c, bool default_solver);
// The default solver: offset directions compared by their angle; outside corners are joined
// by an arc about the programmed corner, inside corners at the intersection of the paths.
bool comp_corner_solve_b(CompCorner& c);
// The solver of G40.2: the offset paths are extended to meet unless that needs more than the
// radius, then the corner is closed by the caller.
bool comp_corner_solve_a(CompCorner& c);

// q moved on by d along the direction p -> q.
void comp_extend_point(pose_cart p, pose_cart& q, double d);
// The same with the arguments in the other order.
void comp_extend_point_rev(pose_cart& q, pose_cart p, double d);
// a and b moved sideways by d: to the right of a -> b when `right`, else to the left.
void comp_offset_segment(pose_cart& a, pose_cart& b, double d, bool right);
// a and b moved radially by d about c: outward when the two flags differ, else inward.
void comp_offset_arc_ends(pose_cart& a, pose_cart& b, pose_cart c, bool clockwise, double d, bool right);
// p plus the left (flag set) or right normal of length d of the direction q -> p.
void comp_side_point(pose_cart p, pose_cart q, bool left, double d, pose_cart& out);
// The same with the sense of the flag reversed.
void comp_side_point_inv(pose_cart p, pose_cart q, bool left, double d, pose_cart& out);

// The unit direction of travel of a move at its end (`at_end`) or its start, in plane order:
// along a straight move, along the tangent of an arc.
pose_cart comp_travel_direction(pose_cart start, pose_cart centre, pose_cart end, bool straight, int turn,
                                bool at_end);
