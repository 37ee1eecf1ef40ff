// Closing the joints of a contour once it is built: short uses dropped, uses that continue
// each other merged, and every joint made to meet with the kernel's join for its edge types.
#include "geometry/cam/Contour.h"

#include "geometry/cam/UseHelpers.h"
#include "geometry/cam/UseJoins.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/SpanQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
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

// Whether a use is longer than a limit, its length weighed once while the tidying passes it:
// each use is the second of one pair and the first of the next. A whole record's chord, no
// longer than the use, decides without weighing where it passes twice the limit (room for
// rounding).
struct JointLength {
    const cam_edge_use* use = nullptr;
    double chordSquared = -1; // -1 where the use is not a whole record
    double length = -1;       // -1 until weighed

    bool exceeds(const cam_edge_use* u, double limit)
    {
        if (u != use) {
            use = u;
            length = -1;
            chordSquared = wholeRecordChord2(u->edge);
        }
        if (chordSquared > 4 * limit * limit)
            return true;
        if (length < 0)
            length = geo_edge_length(u->edge);
        return length > limit;
    }
};

// An arc within its own half turn is at least this fraction of its length across (2 / pi, with
// room for rounding): one longer than the gap by that much cannot be short.
constexpr double kChordOfHalfTurn = 0.5;

bool jointUseIsShort(const cam_edge_use* use, JointLength& length, double gap)
{
    const geo_edge* edge = use->edge;
    if (edge->type == GEO_EDGE_LINE)
        return !length.exceeds(use, gap);
    if (edge->type != GEO_EDGE_ARC)
        return false;
    const bool ownHalfTurn = edge->start.t >= 0 && edge->end.t <= 1 && std::fabs(geo_arc_bulge(jointArcOf(use))) <= 1;
    return !(ownHalfTurn && length.exceeds(use, gap / kChordOfHalfTurn)) &&
           geo_arc_span_is_short(jointArcOf(use), edge->start.t, edge->end.t, gap);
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

bool jointUsesMergeable(const cam_edge_use* a, const cam_edge_use* b, double gap, JointLength& lengthA,
                        JointLength& lengthB)
{
    if (a->flags != b->flags || (lengthA.exceeds(a, gap) && lengthB.exceeds(b, gap)) ||
        !jointCarriersAgree(a, b, gap))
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

// Makes a's end and b's start one point; the gap they had. Ends within the point tolerance
// already meet: there the join could only move a joint that crossings put in place (it falls
// back to a biarc where the kernel misses the crossing of a nearly straight arc).
double closeJoint(cam_edge_use* a, const JointEnds& ofA, cam_edge_use* b, const JointEnds& ofB)
{
    if (!ofA.found || !ofB.found)
        return 0;
    // Nearly every joint the raw offset and the loops' assembly make is one point already.
    if (ofA.end.x == ofB.start.x && ofA.end.y == ofB.start.y)
        return 0;
    const double gap = geo_point_dist(&ofA.end, &ofB.start);
    if (gap > geo_point_tolerance() && !cam_edge_uses_join(a, b))
        cam_edge_uses_meet(a, b);
    return gap;
}

// Closes the joints of the uses the tidying has passed, each as the tidying moves on from it,
// and gathers the boxes of those whose joints are both closed: all but the first and the last,
// whose joint with each other comes last.
class JointCloser {
public:
    void pass(cam_edge_use* use)
    {
        JointEnds ends = jointEndsOf(use);
        if (previous_) {
            // Each use's ends are found once, and again where a join moved them.
            const double joint = closeJoint(previous_, ofPrevious_, use, ends);
            largest_ = std::max(largest_, joint);
            if (joint > geo_point_tolerance())
                ends = jointEndsOf(use);
            if (previous_ != first_)
                geo_bbox_add_box(&inner_, &previous_->edge->box);
        } else
            first_ = use;
        previous_ = use;
        ofPrevious_ = ends;
    }

    double largest() const { return largest_; }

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
    static constexpr double kInf = std::numeric_limits<double>::infinity();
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
    // Of the pair's first use and its second; a merged use is weighed again.
    JointLength lengthA, lengthB;
    geo_list_node* n = geo_list_first(contour->uses);
    while (n) {
        auto* a = static_cast<cam_edge_use*>(geo_node_data(n));
        auto* b = n->next ? static_cast<cam_edge_use*>(geo_node_data(n->next)) : nullptr;
        if (b && a->edge && b->edge) {
            if (jointUsesMergeable(a, b, gap, lengthA, lengthB) && mergeJointUses(a, b)) {
                lengthA = {};
                dropJointUse(contour, n->next);
                continue;
            }
            if (geo_list_count(contour->uses) >= fewest && jointUseIsShort(a, lengthA, gap)) {
                geo_list_node* next = n->next;
                dropJointUse(contour, n);
                n = next;
                std::swap(lengthA, lengthB);
                continue;
            }
            std::swap(lengthA, lengthB);
        }
        closer.pass(a);
        n = n->next;
    }
}

} // namespace

double cam_contour_close_joints(cam_contour* contour, double gap)
{
    if (!contour || (contour->flags & CAM_CONTOUR_JOINTS_CLOSED))
        return 0;
    contour->flags |= CAM_CONTOUR_JOINTS_CLOSED;
    JointCloser closer;
    tidyJointUses(contour, gap, closer);
    double largest = closer.largest();
    cam_edge_use* first = cam_contour_first_use(contour);
    cam_edge_use* last = cam_contour_last_use(contour);
    // A contour its maker closed across a larger gap is closed too.
    if (first != last) {
        const JointEnds ofLast = jointEndsOf(last), ofFirst = jointEndsOf(first);
        if (ofLast.found && ofFirst.found && (contour->closed || geo_point_dist(&ofLast.end, &ofFirst.start) <= gap))
            largest = std::max(largest, closeJoint(last, ofLast, first, ofFirst));
    }
    closer.updateBox(contour);
    cam_contour_update_closed(contour);
    return largest;
}
