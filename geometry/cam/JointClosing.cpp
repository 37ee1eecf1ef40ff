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
#include <utility>

namespace {

// Tangents continue each other when 1 - dot and |cross| of the unit tangents stay below these.
constexpr double kSmoothJointDot = 1e-6;
constexpr double kSmoothJointCross = 0.000174532925199433; // sin of 0.01 degree

geo_arc* jointArcOf(const cam_edge_use* use)
{
    return static_cast<geo_arc*>(use->edge->curve);
}

// A use's start and end as travelled, or none: most are the ends of whole records, read
// without evaluating the edge.
struct JointEnds {
    geo_point start, end;
    bool found;
};

JointEnds jointEndsOf(const cam_edge_use* use)
{
    JointEnds ends;
    if (use->edge && wholeRecordEnds(use->edge, &ends.start, &ends.end)) {
        if (use->direction < 0)
            std::swap(ends.start, ends.end);
        ends.found = true;
    } else
        ends.found = cam_edge_use_start_point(use, &ends.start) && cam_edge_use_end_point(use, &ends.end);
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

// Every round removes a use or moves on by one, so this ends within the contour's uses. A closed
// contour keeps two uses at least: one alone could not close on itself.
void tidyJointUses(cam_contour* contour, double gap)
{
    const int fewest = contour->closed ? 3 : 2;
    // Of the pair's first use and its second; a merged use is weighed again.
    JointLength lengthA, lengthB;
    geo_list_node* n = geo_list_first(contour->uses);
    while (n && n->next) {
        auto* a = static_cast<cam_edge_use*>(geo_node_data(n));
        auto* b = static_cast<cam_edge_use*>(geo_node_data(n->next));
        if (!a->edge || !b->edge) {
            n = n->next;
        } else if (jointUsesMergeable(a, b, gap, lengthA, lengthB) && mergeJointUses(a, b)) {
            lengthA = {};
            dropJointUse(contour, n->next);
        } else if (geo_list_count(contour->uses) >= fewest && jointUseIsShort(a, lengthA, gap)) {
            geo_list_node* next = n->next;
            dropJointUse(contour, n);
            n = next;
            std::swap(lengthA, lengthB);
        } else {
            n = n->next;
            std::swap(lengthA, lengthB);
        }
    }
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

} // namespace

double cam_contour_close_joints(cam_contour* contour, double gap)
{
    if (!contour || (contour->flags & CAM_CONTOUR_JOINTS_CLOSED))
        return 0;
    contour->flags |= CAM_CONTOUR_JOINTS_CLOSED;
    tidyJointUses(contour, gap);
    double largest = 0;
    // Each use's ends are found once, as the second use of one joint and the first of the next,
    // and again where a join moved them.
    geo_list_node* n = geo_list_first(contour->uses);
    JointEnds ofA = n ? jointEndsOf(static_cast<cam_edge_use*>(geo_node_data(n))) : JointEnds{};
    for (; n && n->next; n = n->next) {
        auto* b = static_cast<cam_edge_use*>(geo_node_data(n->next));
        JointEnds ofB = jointEndsOf(b);
        const double joint = closeJoint(static_cast<cam_edge_use*>(geo_node_data(n)), ofA, b, ofB);
        largest = std::max(largest, joint);
        if (joint > geo_point_tolerance())
            ofB = jointEndsOf(b);
        ofA = ofB;
    }
    cam_edge_use* first = cam_contour_first_use(contour);
    cam_edge_use* last = cam_contour_last_use(contour);
    // A contour its maker closed across a larger gap is closed too.
    if (first != last) {
        const JointEnds ofLast = jointEndsOf(last), ofFirst = jointEndsOf(first);
        if (ofLast.found && ofFirst.found && (contour->closed || geo_point_dist(&ofLast.end, &ofFirst.start) <= gap))
            largest = std::max(largest, closeJoint(last, ofLast, first, ofFirst));
    }
    cam_contour_update_bbox(contour);
    cam_contour_update_closed(contour);
    return largest;
}
