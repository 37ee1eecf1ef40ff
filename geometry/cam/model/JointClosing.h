// What closing a contour's joints (cam_contour_close_joints) leaves as it is, asked inline by the
// walks that make uses before any closing: a contour of uses that outlast the closing, joined at
// joints that stay, is left as it is. A raw contour's offset walk asks this of every use and
// joint it makes (RawOffset.cpp's PieceWalk), the loops' assembly of the uses it copies.
#pragma once

#include "geometry/cam/model/UseHelpers.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>

// An arc within its own half turn is at least this fraction of its length across (2 / pi, with
// room for rounding): one longer than the gap by that much cannot be short.
inline constexpr double CAM_JOINT_CHORD_OF_HALF_TURN = 0.5;

// The square a chord must pass to show its use longer than the limit: twice the limit's, room
// for the rounding of either.
inline double cam_joint_chord_limit2(double limit)
{
    return 4 * limit * limit;
}

// An arc use within its own record's half turn.
inline bool cam_joint_within_own_half_turn(const cam_edge_use* use)
{
    const geo_edge* edge = use->edge;
    return edge->start.t >= 0 && edge->end.t <= 1 &&
           std::fabs(geo_arc_bulge(static_cast<const geo_arc*>(edge->curve))) <= 1;
}

// Whether a use is too long for cam_contour_close_joints with the gap to drop it as short or to
// merge it with a neighbour that is so too: past these squares of its chord the closing never
// weighs its length, and finds it exceeding the gap (an arc's limit is the larger).
class cam_joint_limits {
public:
    explicit cam_joint_limits(double gap)
        : line2_(cam_joint_chord_limit2(gap)), arc2_(cam_joint_chord_limit2(gap / CAM_JOINT_CHORD_OF_HALF_TURN))
    {
    }

    // For any use, its ends as travelled given.
    bool outlasts(const cam_edge_use* use, const geo_point& start, const geo_point& end) const
    {
        const geo_edge* edge = use ? use->edge : nullptr;
        if (!edge || (edge->type != GEO_EDGE_LINE && edge->type != GEO_EDGE_ARC))
            return false;
        const double chord2 = geo_point_dist2(&end, &start);
        if (edge->type == GEO_EDGE_LINE)
            return chord2 > line2_;
        return chord2 > arc2_ && cam_joint_within_own_half_turn(use);
    }

    // For a use over its whole record (wholeRecord), its chord's square given: such an arc runs
    // within its half turn where its own bulge does.
    bool wholeOutlasts(const geo_edge* edge, double chord2) const
    {
        if (edge->type == GEO_EDGE_LINE)
            return chord2 > line2_;
        return chord2 > arc2_ && std::fabs(static_cast<const geo_arc*>(edge->curve)->bulge) <= 1;
    }

private:
    double line2_, arc2_;
};

// cam_joint_limits::outlasts at the gap, for a single question.
inline bool cam_joint_use_outlasts(const cam_edge_use* use, const geo_point& start, const geo_point& end, double gap)
{
    return cam_joint_limits(gap).outlasts(use, start, end);
}

// Squares this far from the limit's square lie on the same side of it as the lengths
// geo_plane_length gives: the squares, their sum and the root each round by a part in 2^53.
inline constexpr double CAM_JOINT_SURELY_WITHIN = 1 - 1.0 / (1 << 20);
inline constexpr double CAM_JOINT_SURELY_BEYOND = 1 + 1.0 / (1 << 20);

// Whether geo_plane_length(dx, dy) is no more than the limit: told by the squares where they are
// exact and lie clearly apart, else measured.
inline bool cam_joint_within(double dx, double dy, double limit)
{
    const double square = dx * dx + dy * dy, limit2 = limit * limit;
    if (geo_square_sum_is_exact(square) && geo_square_sum_is_exact(limit2)) {
        if (square < CAM_JOINT_SURELY_WITHIN * limit2)
            return true;
        if (square > CAM_JOINT_SURELY_BEYOND * limit2)
            return false;
    }
    return geo_plane_length(dx, dy) <= limit;
}

// Whether the closing leaves the joint of a use's end and the next one's start where it is:
// they are one point or lie within the point tolerance.
inline bool cam_joint_stays(const geo_point& end, const geo_point& start)
{
    return (end.x == start.x && end.y == start.y) ||
           cam_joint_within(end.x - start.x, end.y - start.y, geo_point_tolerance());
}

// Makes a's end and b's start, no farther apart than the point tolerance, one point without the
// kernel's join (so near, the carriers of nearly parallel lines may cross far off): two lines
// meet halfway, a line beside an arc moves its end to the arc's, and of two arcs the longer one
// moves its end, rebuilt through its old middle (a short arc so rebuilt could swing wide). Left
// open, such a gap takes a thin triangle off the area the uses enclose.
void cam_edge_uses_meet_near(cam_edge_use* a, cam_edge_use* b);

// cam_contour_close_joints for a loop just assembled, which also finds the loop's orientation as
// cam_contour_orientation then would: in the walk that closes the joints where a guess of the
// box is given, the loop's box ends with its centre and no join moved a use already passed;
// else in a walk of its own. The guess for a loop of one whole contour is that contour's box.
double cam_loop_close_joints(cam_contour* loop, double gap, const geo_bbox* guess, int* orientation);
