// Closing the joints of a contour once it is built: short uses dropped, uses that continue
// each other merged, and every joint made to meet with the kernel's join for its edge types.
#include "geometry/cam/model/JointClosing.h"

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/cam/model/UseJoins.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/SpanQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Tangents continue each other when 1 - dot and |cross| of the unit tangents stay below these.
constexpr double kSmoothJointDot = 1e-6;
constexpr double kSmoothJointCross = 0.000174532925199433; // sin of 0.01 degree

geo_arc* jointArcOf(const cam_edge_use* use)
{
    return static_cast<geo_arc*>(use->edge->curve);
}

// A use's start and end as travelled, or none.
struct JointEnds {
    geo_point start, end;
    bool found;
};

JointEnds jointEndsOf(const cam_edge_use* use)
{
    JointEnds ends;
    ends.found = travelledEnds(use, &ends.start, &ends.end);
    return ends;
}

// What the tidying and the closing ask of a use, read once as the tidying reaches it: its ends
// as travelled and their distance, which is no longer than the use and decides without weighing
// its length where it passes twice a limit (room for rounding). Each use is the second of one
// pair and the first of the next; a use merged with the next is read again.
struct JointUse {
    cam_edge_use* use = nullptr;
    JointEnds ends{};
    double chordSquared = -1; // -1 where the ends are not found
    double length = -1;       // -1 until weighed

    void read(cam_edge_use* u)
    {
        use = u;
        length = -1;
        ends = jointEndsOf(u);
        chordSquared = ends.found ? geo_point_dist2(&ends.end, &ends.start) : -1;
    }

    // Whether the use is longer than the limit.
    bool exceeds(double limit)
    {
        if (chordSquared > cam_joint_chord_limit2(limit))
            return true;
        if (length < 0)
            length = geo_edge_length(use->edge);
        return length > limit;
    }
};

bool jointUseIsShort(JointUse& use, double gap)
{
    const geo_edge* edge = use.use->edge;
    if (edge->type == GEO_EDGE_LINE)
        return !use.exceeds(gap);
    if (edge->type != GEO_EDGE_ARC)
        return false;
    return !(cam_joint_within_own_half_turn(use.use) && use.exceeds(gap / CAM_JOINT_CHORD_OF_HALF_TURN)) &&
           geo_arc_span_is_short(jointArcOf(use.use), edge->start.t, edge->end.t, gap);
}

// Both arcs of one circle within the gap, or both lines.
bool jointCarriersAgree(const cam_edge_use* a, const cam_edge_use* b, double gap)
{
    if (a->edge->type != b->edge->type)
        return false;
    if (a->edge->type == GEO_EDGE_LINE)
        return true;
    if (a->edge->type != GEO_EDGE_ARC)
        return false;
    geo_point ca, cb;
    geo_arc_center(jointArcOf(a), &ca);
    geo_arc_center(jointArcOf(b), &cb);
    return geo_point_dist(&ca, &cb) < gap &&
           std::fabs(geo_arc_radius(jointArcOf(a)) - geo_arc_radius(jointArcOf(b))) < gap;
}

bool jointUsesMergeable(JointUse& ofA, JointUse& ofB, double gap)
{
    const cam_edge_use* a = ofA.use;
    const cam_edge_use* b = ofB.use;
    if (a->flags != b->flags || (ofA.exceeds(gap) && ofB.exceeds(gap)) || !jointCarriersAgree(a, b, gap))
        return false;
    geo_point end, start, ta, tb;
    if (!cam_edge_use_end_point_tangent(a, &end, &ta) || !cam_edge_use_start_point_tangent(b, &start, &tb) ||
        !(geo_point_dist(&end, &start) < gap) || !geo_vec_normalize(&ta, &ta) || !geo_vec_normalize(&tb, &tb))
        return false;
    return 1 - geo_vec_dot(&ta, &tb) < kSmoothJointDot && std::fabs(geo_vec_cross(&ta, &tb)) < kSmoothJointCross;
}

// Replaces a by one edge from its start to b's end (an arc through the middle of the longer of
// the two); false, nothing changed, when that edge cannot be made, as where the two close a
// circle.
bool mergeJointUses(cam_edge_use* a, const cam_edge_use* b)
{
    geo_point s, m, e;
    cam_edge_use_start_point(a, &s);
    cam_edge_use_end_point(b, &e);
    if (geo_point_equal(&s, &e))
        return false;
    geo_edge* merged = nullptr;
    if (a->edge->type == GEO_EDGE_LINE) {
        merged = geo_edge_new_line(&s, &e);
    } else {
        const cam_edge_use* longer = geo_edge_length(a->edge) >= geo_edge_length(b->edge) ? a : b;
        if (cam_edge_use_mid_point(longer, &m))
            merged = geo_edge_new_arc_3pt(&s, &m, &e);
    }
    if (!merged)
        return false;
    geo_edge_inherit_tag(a->edge, merged);
    geo_edge_free(a->edge);
    a->edge = merged;
    a->direction = 1;
    // The joint at the merged use's end is b's.
    a->corner = b->corner;
    a->corner_values[0] = b->corner_values[0];
    a->corner_values[1] = b->corner_values[1];
    return true;
}

void dropJointUse(cam_contour* contour, geo_list_node* node)
{
    cam_edge_use_free(geo_node_data(node));
    geo_list_remove(contour->uses, node);
}

// cam_edge_uses_meet_near, a's end and b's start given.
void meetNear(cam_edge_use* a, const geo_point& end, cam_edge_use* b, const geo_point& start)
{
    bool moveA = a->edge->type == GEO_EDGE_LINE, moveB = b->edge->type == GEO_EDGE_LINE;
    if (!moveA && !moveB) {
        if (a->edge->type != GEO_EDGE_ARC || b->edge->type != GEO_EDGE_ARC)
            return;
        (geo_edge_length(a->edge) >= geo_edge_length(b->edge) ? moveA : moveB) = true;
    }
    geo_point meet = moveA ? start : end;
    if (moveA && moveB)
        geo_point_mid(&end, &start, &meet);
    if (moveA)
        cam_edge_use_rebuild_end(a, &meet, true);
    if (moveB)
        cam_edge_use_rebuild_end(b, &meet, false);
}

// Makes a's end and b's start one point; the gap they had. Ends within the point tolerance
// already meet: there the join could only move a joint that crossings put in place (it falls
// back to a biarc where the kernel misses the crossing of a nearly straight arc). Where the
// tidying dropped a short use between them (rejoin), their ends lay that use apart, and the gap
// is closed as cam_edge_uses_meet_near closes it.
double closeJoint(cam_edge_use* a, const JointEnds& ofA, cam_edge_use* b, const JointEnds& ofB, bool rejoin)
{
    if (!ofA.found || !ofB.found)
        return 0;
    // Nearly every joint the raw offset and the loops' assembly make is one point already.
    if (ofA.end.x == ofB.start.x && ofA.end.y == ofB.start.y)
        return 0;
    const double gap = geo_point_dist(&ofA.end, &ofB.start);
    // cam_joint_stays says where this leaves the joint.
    if (gap > geo_point_tolerance()) {
        if (!cam_edge_uses_join(a, b))
            cam_edge_uses_meet(a, b);
    } else if (rejoin) {
        meetNear(a, ofA.end, b, ofB.start);
    }
    return gap;
}

// Closes the joints of the uses the tidying has passed, each as the tidying moves on from it,
// and gathers the boxes of those whose joints are both closed: all but the first and the last,
// whose joint with each other comes last. Where the tidying drops a use, the uses before and after
// it are joined at once, however near their ends lie (closeJoint's rejoin), so the next use is
// judged with its start where it ends up. Given a tally, adds each use to it as its joint with
// the next one closes: in travel order, and final unless the closing joint of the last and the
// first moves the first (each use owns its edge; a join edits only the two uses it joins).
class JointCloser {
public:
    explicit JointCloser(cam_orientation_tally* tally) : tally_(tally) {}

    void pass(cam_edge_use* use, const JointEnds& ends)
    {
        if (previous_) {
            // Each use's ends are found once, and again where a join moved them.
            const double joint = closeJoint(previous_, ofPrevious_, use, ends, false);
            largest_ = std::max(largest_, joint);
            ofPrevious_ = joint > geo_point_tolerance() ? jointEndsOf(use) : ends;
            if (previous_ != first_)
                geo_bbox_add_box(&inner_, &previous_->edge->box);
            if (tally_)
                toTally(previous_);
        } else {
            first_ = use;
            ofPrevious_ = ends;
        }
        previous_ = use;
    }

    // The tidying dropped the use before next: joins next to the last use passed, or before
    // any has passed to the contour's last use where it is closed (an open contour's first use
    // goes with its start); whether that moved next's start.
    bool rejoin(cam_contour* contour, cam_edge_use* next)
    {
        cam_edge_use* before = previous_ ? previous_ : contour->closed ? cam_contour_last_use(contour) : nullptr;
        if (!before || before == next)
            return false;
        const JointEnds ofBefore = previous_ ? ofPrevious_ : jointEndsOf(before);
        const double joint = closeJoint(before, ofBefore, next, jointEndsOf(next), true);
        largest_ = std::max(largest_, joint);
        if (!(joint > 0))
            return false;
        if (previous_)
            ofPrevious_ = jointEndsOf(previous_);
        return true;
    }

    double largest() const { return largest_; }

    // Adds the last use to the tally once its joint with the first has closed.
    void finishTally()
    {
        if (!tally_)
            return;
        if (previous_)
            toTally(previous_);
        flushTally();
    }

    // The contour's box as cam_contour_update_bbox makes it, boxes added in the uses' order.
    void updateBox(cam_contour* contour) const
    {
        geo_point s;
        if (!first_ || !cam_contour_start_point(contour, &s))
            return;
        geo_bbox_from_point(&contour->box, &s);
        geo_bbox_add_box(&contour->box, &first_->edge->box);
        geo_bbox_add_box(&contour->box, &inner_);
        if (previous_ != first_)
            geo_bbox_add_box(&contour->box, &previous_->edge->box);
    }

private:
    // Uses go to the tally in runs, read again while their records are still in the cache.
    static constexpr int kTallyRun = 32;

    void toTally(const cam_edge_use* use)
    {
        run_[runCount_++] = use;
        if (runCount_ == kTallyRun)
            flushTally();
    }

    void flushTally()
    {
        tally_->add(run_.data(), runCount_);
        runCount_ = 0;
    }

    static constexpr double kInf = std::numeric_limits<double>::infinity();
    cam_orientation_tally* tally_;
    std::array<const cam_edge_use*, kTallyRun> run_{};
    int runCount_ = 0;
    cam_edge_use* first_ = nullptr;
    cam_edge_use* previous_ = nullptr;
    JointEnds ofPrevious_{};
    double largest_ = 0;
    geo_bbox inner_ = {kInf, kInf, -kInf, -kInf};
};

// Every round removes a use or moves on by one, so this ends within the contour's uses. A closed
// contour keeps two uses at least: one alone could not close on itself. The uses it moves on
// from are final and go to the closer.
void tidyJointUses(cam_contour* contour, double gap, JointCloser& closer)
{
    const int fewest = contour->closed ? 3 : 2;
    // The pair's first use and its second, swapped as the tidying moves on.
    JointUse first, second;
    JointUse* a = &first;
    JointUse* b = &second;
    geo_list_node* n = geo_list_first(contour->uses);
    while (n) {
        if (a->use != geo_node_data(n))
            a->read(static_cast<cam_edge_use*>(geo_node_data(n)));
        auto* next = n->next ? static_cast<cam_edge_use*>(geo_node_data(n->next)) : nullptr;
        if (next && a->use->edge && next->edge) {
            if (b->use != next)
                b->read(next);
            if (jointUsesMergeable(*a, *b, gap) && mergeJointUses(a->use, next)) {
                a->use = nullptr;
                dropJointUse(contour, n->next);
                continue;
            }
            if (geo_list_count(contour->uses) >= fewest && jointUseIsShort(*a, gap)) {
                geo_list_node* after = n->next;
                dropJointUse(contour, n);
                n = after;
                // The next use is read again where the join moved its start.
                if (closer.rejoin(contour, next))
                    b->use = nullptr;
                std::swap(a, b);
                continue;
            }
        }
        closer.pass(a->use, a->ends);
        std::swap(a, b);
        n = n->next;
    }
}

// What closing a contour's joints found: the largest gap, and whether the tally given holds
// every use as it ended, in order.
struct ClosedJoints {
    double largest = 0;
    bool tallied = false;
};

// What this keeps is relied on where closing is skipped: cam_joint_use_outlasts and
// cam_joint_stays say which uses and joints it leaves as they are (RawOffset.cpp's PieceWalk
// flags raw contours by them, whose loops cam_loop_from_pieces then closes as they are), and
// Offset.cpp's keepsJoints does so for the working source. A change here must be kept there.
ClosedJoints closeJoints(cam_contour* contour, double gap, cam_orientation_tally* tally)
{
    if (!contour || (contour->flags & CAM_CONTOUR_JOINTS_CLOSED))
        return {};
    contour->flags |= CAM_CONTOUR_JOINTS_CLOSED;
    JointCloser closer(tally);
    tidyJointUses(contour, gap, closer);
    ClosedJoints closed{closer.largest(), true};
    cam_edge_use* first = cam_contour_first_use(contour);
    cam_edge_use* last = cam_contour_last_use(contour);
    // A contour its maker closed across a larger gap is closed too.
    if (first != last) {
        const JointEnds ofLast = jointEndsOf(last), ofFirst = jointEndsOf(first);
        if (ofLast.found && ofFirst.found && (contour->closed || geo_point_dist(&ofLast.end, &ofFirst.start) <= gap)) {
            const double joint = closeJoint(last, ofLast, first, ofFirst, false);
            closed.largest = std::max(closed.largest, joint);
            // A join there moved the first use after it was tallied.
            closed.tallied = !(joint > geo_point_tolerance());
        }
    }
    closer.finishTally();
    closer.updateBox(contour);
    cam_contour_update_closed(contour);
    return closed;
}

} // namespace

void cam_edge_uses_meet_near(cam_edge_use* a, cam_edge_use* b)
{
    geo_point end, start;
    if (a && b && a != b && a->edge && b->edge && cam_edge_use_end_point(a, &end) &&
        cam_edge_use_start_point(b, &start) && !(end.x == start.x && end.y == start.y))
        meetNear(a, end, b, start);
}

double cam_contour_close_joints(cam_contour* contour, double gap)
{
    return closeJoints(contour, gap, nullptr).largest;
}

double cam_loop_close_joints(cam_contour* loop, double gap, const geo_bbox* guess, int* orientation)
{
    geo_point reference{};
    if (guess)
        geo_bbox_center(guess, &reference);
    cam_orientation_tally tally(loop, reference);
    const ClosedJoints closed = closeJoints(loop, gap, guess ? &tally : nullptr);
    geo_point centre{};
    if (loop)
        geo_bbox_center(&loop->box, &centre);
    // The tally's terms are those cam_contour_orientation sums where the reference is the
    // centre of the loop's box as it ends.
    const bool asOriented = guess && closed.tallied && geo_point_same_bits(&centre, &reference);
    if (orientation)
        *orientation = asOriented ? tally.orientation() : cam_contour_orientation(loop);
    return closed.largest;
}
