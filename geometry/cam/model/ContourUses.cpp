/*
 * Finds, measures and edits the uses that make up a contour, a list walked in travel order.
 * Searches filter that list from either end, and one shared search for the rightmost point serves
 * both the plain query and the pass that also sums area and length. A contour's box, its closed
 * state and each use's pointer back to its contour must agree with the list, so inserting,
 * appending and trimming refresh them. Functions that change a single use's edge leave the
 * contour's box and closed state as they were, so their caller has to update those afterwards.
 */
#include "geometry/cam/model/ContourUses.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/SpanQueries.h"
#include "geometry/kernel/SplineQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <limits>
#include <tuple>

namespace {

// Walks forward and stops at the first use that keep accepts. A null contour is searched as a null
// list, and null comes back when nothing matches.
template <class Keep> cam_edge_use* firstUse(const cam_contour* contour, Keep keep)
{
    for (geo_list_node* n = geo_list_first(contour ? contour->uses : nullptr); n; n = geo_node_next(n))
        if (keep(dataOf<cam_edge_use>(n)))
            return dataOf<cam_edge_use>(n);
    return nullptr;
}

// Mirror of firstUse, following the previous links from the list's tail. Both the contour and its
// list are tested because the tail is read directly.
template <class Keep> cam_edge_use* lastUse(const cam_contour* contour, Keep keep)
{
    for (geo_list_node* n = contour && contour->uses ? contour->uses->last : nullptr; n; n = n->previous)
        if (keep(dataOf<cam_edge_use>(n)))
            return dataOf<cam_edge_use>(n);
    return nullptr;
}

// A line's length or an arc's extent over the edge's span; 0 for other edge types.
double extentOf(const geo_edge* edge)
{
    switch (edge->type) {
    case GEO_EDGE_LINE:
        return geo_line_span_length(static_cast<const geo_line*>(edge->curve), edge->start.t, edge->end.t);
    case GEO_EDGE_ARC:
        return geo_arc_span_extent(static_cast<const geo_arc*>(edge->curve), edge->start.t, edge->end.t);
    default:
        return 0;
    }
}

// Raises maxX (and the parameter) where the edge reaches further right.
bool rightmostOf(const geo_edge* edge, double* maxX, geo_param* param)
{
    switch (edge->type) {
    case GEO_EDGE_LINE:
        return geo_line_rightmost(static_cast<const geo_line*>(edge->curve), edge->start.t, edge->end.t, maxX,
                                  &param->t);
    case GEO_EDGE_ARC:
        return geo_arc_rightmost(static_cast<const geo_arc*>(edge->curve), edge->start.t, edge->end.t, maxX,
                                 &param->t);
    // The spline search gets whole parameters, both for the ends and for the result, where the
    // line and arc searches deal in t alone. That is why the caller fills in the span for lines
    // and arcs afterwards.
    case GEO_EDGE_ARC_SPLINE:
    case GEO_EDGE_SPLINE:
        return geo_spline_rightmost(static_cast<const geo_spline*>(edge->curve), &edge->start, &edge->end, maxX,
                                    param);
    default:
        return false;
    }
}

// Takes the use off the contour and frees it. The use is read from the node before the removal,
// since the node is not to be relied on after it. Box and closed state are left stale, so a caller
// can free several uses and refresh once.
void freeUseAt(cam_contour* contour, geo_list_node* node)
{
    auto* use = dataOf<cam_edge_use>(node);
    geo_list_remove(contour->uses, node);
    cam_edge_use_free(use);
}

} // namespace

// One shared bit is enough: bits 6 matches a use with flags 2. With bits 0 nothing matches.
cam_edge_use* cam_contour_first_use_with(const cam_contour* contour, std::uint32_t bits)
{
    return firstUse(contour, [bits](const cam_edge_use* u) { return (u->flags & bits) != 0; });
}

// A use qualifies only when it has none of the bits, so bits 0 accepts the first use whatever its
// flags.
cam_edge_use* cam_contour_first_use_without(const cam_contour* contour, std::uint32_t bits)
{
    return firstUse(contour, [bits](const cam_edge_use* u) { return (u->flags & bits) == 0; });
}

cam_edge_use* cam_contour_last_use_without(const cam_contour* contour, std::uint32_t bits)
{
    return lastUse(contour, [bits](const cam_edge_use* u) { return (u->flags & bits) == 0; });
}

// Solid means a line or arc with a span of positive length. Splines have extent 0 here, so a
// spline at the end of the contour is passed over, as is a use without an edge.
cam_edge_use* cam_contour_last_solid_use(const cam_contour* contour)
{
    return lastUse(contour, [](const cam_edge_use* u) { return u->edge && extentOf(u->edge) > 0; });
}

// Prefers the middle of the first use that has an edge, away from the corners where uses join. If
// that cannot be evaluated, the start of the contour's first use serves instead. False means the
// contour is empty or neither point could be had; pos is optional and is written only on success.
bool cam_contour_probe_point(const cam_contour* contour, geo_point* point, cam_contour_pos* pos)
{
    cam_edge_use* first = cam_contour_first_use(contour);
    if (!first)
        return false;
    cam_edge_use* use = firstUse(contour, [](const cam_edge_use* u) { return u->edge != nullptr; });
    geo_param mid;
    if (use && geo_edge_mid_param(use->edge, &mid) && cam_edge_use_point_at(use, &mid, point)) {
        if (pos)
            *pos = {use, mid};
        return true;
    }
    if (!cam_edge_use_start_point(first, point))
        return false;
    if (pos)
        *pos = {first, cam_edge_use_start_param(first)};
    return true;
}

namespace {

// The search for the rightmost point, use by use in travel order from the first use's start.
struct RightmostSearch {
    double maxX = -std::numeric_limits<double>::infinity();
    cam_contour_pos best = {};

    // False (the maximum left at minus infinity) where the contour has no start point.
    bool begin(const cam_contour* contour)
    {
        cam_edge_use* first = cam_contour_first_use(contour);
        geo_point start;
        if (!cam_edge_use_start_point(first, &start))
            return false;
        // Starting from a real point of the contour gives pos a valid place even when no edge
        // reaches further right. It also lets the box test in add skip edges at once: with a start
        // at x = 3, an edge whose box ends at 3 is skipped and one ending at 5 is searched.
        maxX = start.x;
        best = {first, cam_edge_use_start_param(first)};
        return true;
    }

    void add(cam_edge_use* use)
    {
        // An edge whose box ends short of the maximum cannot raise it.
        if (!use->edge || use->edge->box.xmax <= maxX)
            return;
        geo_param param = {0, 0};
        if (rightmostOf(use->edge, &maxX, &param)) {
            best.use = use;
            best.param = param;
            if (use->edge->type == GEO_EDGE_LINE || use->edge->type == GEO_EDGE_ARC)
                geo_edge_param_span(use->edge, &best.param);
        }
    }
};

} // namespace

// Gives minus infinity and leaves pos untouched when the contour has no start point. The edges'
// boxes must be current, because an edge is skipped on its box alone.
double cam_contour_rightmost(const cam_contour* contour, cam_contour_pos* pos)
{
    RightmostSearch search;
    if (!search.begin(contour))
        return search.maxX;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        search.add(dataOf<cam_edge_use>(n));
    if (pos)
        *pos = search.best;
    return search.maxX;
}

// Gathers area, length and rightmost point in a single walk over the uses. Contour, area and
// length must not be null, while pos and reader are optional. Area and length are set even when
// the contour has no start point; the result is then minus infinity and pos stays as it was.
double cam_contour_measure(const cam_contour* contour, double* area, double* length, cam_contour_pos* pos,
                           cam_edge_reader* reader)
{
    geo_point centre;
    // The area terms are taken about the box centre, so the box must be up to date before the
    // call. A reference close to the contour keeps the coordinates in the products small, and with
    // them the rounding.
    geo_bbox_center(&contour->box, &centre);
    double a = 0.0, l = 0.0;
    RightmostSearch search;
    const bool started = search.begin(contour);
    cam_use_read_ahead ahead(geo_list_first(contour->uses), true);
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        // Stepped exactly once per use, so that the read-ahead keeps pace with the walk.
        ahead.step();
        auto* use = dataOf<cam_edge_use>(n);
        a += cam_edge_use_area_term(use, &centre);
        l += geo_edge_length(use->edge);
        if (started)
            search.add(use);
        if (reader)
            reader->read(use->edge);
    }
    *area = a;
    *length = l;
    if (started && pos)
        *pos = search.best;
    return search.maxX;
}

// Inside a use the answer is true without looking at the curve. At either end the tangent there is
// compared with that of the neighbour it joins, and a missing neighbour, as at the end of an open
// contour, or a tangent that cannot be had makes it false.
bool cam_contour_pos_is_smooth(const cam_contour_pos* pos)
{
    if (!pos || !pos->use || !pos->use->edge)
        return false;
    const cam_edge_use* use = pos->use;
    geo_point here, there;
    if (nearParam(pos->param.t, cam_edge_use_start_param(use).t)) {
        const cam_edge_use* prev = cam_edge_use_prev(use);
        return prev && cam_edge_use_start_tangent(use, &here) && cam_edge_use_end_tangent(prev, &there) &&
               geo_vec_parallel(&here, &there);
    }
    if (nearParam(pos->param.t, cam_edge_use_end_param(use).t)) {
        const cam_edge_use* next = cam_edge_use_next(use);
        return next && cam_edge_use_end_tangent(use, &here) && cam_edge_use_start_tangent(next, &there) &&
               geo_vec_parallel(&here, &there);
    }
    return true;
}

// Remembers the node it found, so asking for uses in travel order costs about a step each instead
// of a scan from the start. The remembered node must stay in the list as long as the cursor is
// used. A miss returns null and keeps the old place.
geo_list_node* cam_use_cursor::find(const cam_edge_use* use)
{
    // On from the last place to the end, then from the start up to it.
    for (geo_list_node* n = at_ ? at_ : geo_list_first(contour_->uses); n; n = geo_node_next(n))
        if (n->data == use)
            return at_ = n;
    for (geo_list_node* n = geo_list_first(contour_->uses); n && n != at_; n = geo_node_next(n))
        if (n->data == use)
            return at_ = n;
    return nullptr;
}

cam_edge_use* cam_use_cursor::next(const cam_edge_use* use)
{
    // A use of another contour is not in this list, so the general lookup answers for it.
    if (!use || !contour_ || use->contour != contour_)
        return cam_edge_use_next(use);
    const geo_list_node* node = find(use);
    if (!node)
        return nullptr;
    if (node->next)
        return dataOf<cam_edge_use>(node->next);
    // Past the last use the walk wraps to the first only if the contour is closed; on an open one
    // it ends with null.
    return cam_contour_update_closed(use->contour) ? cam_contour_first_use(use->contour) : nullptr;
}

// True when one use ends and the other starts within tol of p, and the uses between them, in
// travel order, add up to no more than the point tolerance. The places are indices below count
// around the contour. Neighbours with nothing between them do not qualify.
bool cam_uses_meet_across_short_run(const cam_edge_use* a, int placeA, const cam_edge_use* b, int placeB, int count,
                                    const geo_point* p, double tol)
{
    if (!a || !b || !p || count < 1)
        return false;
    const double shortRun = geo_point_tolerance();
    // Both ways round are tried. With count 10, a at place 8 and b at place 1, the way from a to b
    // has (1 - 8 - 1 + 10) % 10 = 2 uses between, places 9 and 0; the way from b to a has (8 - 1 -
    // 1 + 10) % 10 = 6.
    for (const auto& [from, to, between] : {std::tuple{a, b, (placeB - placeA - 1 + count) % count},
                                            std::tuple{b, a, (placeA - placeB - 1 + count) % count}}) {
        // The ends are weighed first: most hits of two uses lie nowhere near both.
        geo_point end, start;
        // Written as a negated comparison so that a distance that is not a number is rejected too.
        if (between < 1 || !cam_edge_use_end_point(from, &end) || !cam_edge_use_start_point(to, &start) ||
            !(geo_point_dist(&end, p) <= tol) || !(geo_point_dist(&start, p) <= tol))
            continue;
        cam_use_cursor uses(from->contour);
        double length = 0;
        const cam_edge_use* k = uses.next(from);
        // Stops as soon as the run is too long, or after the expected number of uses, so a walk
        // that does not meet the other use still ends.
        for (int steps = 0; k && k != to && steps < between && length <= shortRun; ++steps, k = uses.next(k))
            length += cam_edge_use_length(k, nullptr, nullptr);
        // The length is tested again because the last use added may have carried it over the limit
        // just as the walk arrived.
        if (k == to && length <= shortRun)
            return true;
    }
    return false;
}

// Without a node the use goes to an end of the list through cam_contour_push_use. Contour and use
// are changed only after the list has accepted the new entry, so a false return here leaves both
// as they were.
bool cam_contour_insert_use(cam_contour* contour, geo_list_node* node, cam_edge_use* use, unsigned char before)
{
    if (!contour || !use || !use->edge)
        return false;
    if (!node)
        return cam_contour_push_use(contour, use, before);
    if (!(before ? geo_list_insert_before(contour->uses, node, use) : geo_list_insert_after(contour->uses, node, use)))
        return false;
    use->contour = contour;
    // An insertion can only enlarge the box, so adding the new edge's box is enough and no full
    // recomputation is needed.
    geo_bbox_add_box(&contour->box, &use->edge->box);
    cam_contour_update_closed(contour);
    return true;
}

void cam_contour_append_uses(cam_contour* contour, geo_list* uses)
{
    if (!contour || !uses)
        return;
    // The uses get their new owner before the splice, while the list still holds just the ones
    // being moved.
    for (geo_list_node* n = geo_list_first(uses); n; n = geo_node_next(n))
        dataOf<cam_edge_use>(n)->contour = contour;
    geo_list_splice(contour->uses, uses);
    cam_contour_update_bbox(contour);
    cam_contour_update_closed(contour);
}

// The use owns its edge: the old one is freed once its tag has passed to the new one. A null edge
// leaves the old one in place, and passing the current edge does nothing, since it would otherwise
// be freed while still in use.
void cam_edge_use_replace_edge(cam_edge_use* use, geo_edge* edge)
{
    if (!use || !edge || edge == use->edge)
        return;
    if (use->edge) {
        geo_edge_inherit_tag(use->edge, edge);
        geo_edge_free(use->edge);
    }
    use->edge = edge;
}

// Turns an arc whose radius is not positive, or cannot be read, into a line between its end
// points. If an end cannot be evaluated or the line cannot be made, the arc stays and the result
// is false.
bool cam_edge_use_straighten(cam_edge_use* use)
{
    double radius = 0;
    if (!use || !use->edge || use->edge->type != GEO_EDGE_ARC ||
        (geo_edge_arc_radius(use->edge, &radius) && radius > 0))
        return false;
    geo_point start, end;
    geo_edge* line = geo_edge_start_point(use->edge, &start) && geo_edge_end_point(use->edge, &end)
                         ? geo_edge_new_line(&start, &end)
                         : nullptr;
    cam_edge_use_replace_edge(use, line);
    return line != nullptr;
}

namespace {

// Refits the use's edge so that its start (atEnd false) or end as travelled lies at the point.
bool setEndPoint(cam_edge_use* use, const geo_point* point, bool atEnd)
{
    if (!use || !use->edge || !point)
        return false;
    geo_edge* e = use->edge;
    // Translates the end as travelled into the edge's own end. With a direction of -1 the
    // travelled end (atEnd true) is the edge's start, so the start setter is chosen.
    const bool atEdgeEnd = (use->direction > 0) == atEnd;
    switch (e->type) {
    case GEO_EDGE_LINE:
        (atEdgeEnd ? geo_line_set_end : geo_line_set_start)(static_cast<geo_line*>(e->curve), point, e->start.t,
                                                            e->end.t);
        break;
    case GEO_EDGE_ARC:
        (atEdgeEnd ? geo_arc_set_end : geo_arc_set_start)(static_cast<geo_arc*>(e->curve), point, e->start.t,
                                                          e->end.t);
        break;
    // Other edge types are not refitted; the use is left unchanged.
    default:
        return false;
    }
    geo_edge_update_bbox(e);
    return true;
}

} // namespace

bool cam_edge_use_set_end_point(cam_edge_use* use, const geo_point* point)
{
    return setEndPoint(use, point, true);
}

bool cam_edge_use_set_start_point(cam_edge_use* use, const geo_point* point)
{
    return setEndPoint(use, point, false);
}

// Cuts the contour down to the stretch from first to last, where null stands for the list's own
// first or last use. First must not come after last in the list, because everything ahead of it is
// freed before the tail is cut. If either use is not in the list nothing is cut, but box and
// closed state are still refreshed. Returns the closed state after the trim.
int cam_contour_trim(cam_contour* contour, cam_edge_use* first, const geo_param* firstParam, cam_edge_use* last,
                     const geo_param* lastParam)
{
    if (!contour)
        return 0;
    geo_list_node* firstNode = first ? geo_list_find(contour->uses, first) : geo_list_first(contour->uses);
    geo_list_node* lastNode = last ? geo_list_find(contour->uses, last) : contour->uses->last;
    if (firstNode && lastNode) {
        while (geo_list_first(contour->uses) != firstNode)
            freeUseAt(contour, geo_list_first(contour->uses));
        while (contour->uses->last != lastNode)
            freeUseAt(contour, contour->uses->last);
        auto* a = dataOf<cam_edge_use>(firstNode);
        auto* b = dataOf<cam_edge_use>(lastNode);
        if (first && firstParam)
            cam_edge_use_set_span(a, firstParam, nullptr);
        if (last && lastParam)
            cam_edge_use_set_span(b, nullptr, lastParam);
        // A collapsed end use goes; the same use at both ends goes once.
        auto collapsed = [](const cam_edge_use* u) {
            // Compares the edge's own parameters, so the use's direction does not matter. The
            // negated form counts a span that is not a number as collapsed.
            return !(u->edge->end.t - u->edge->start.t > geo_numeric_tolerance());
        };
        if (collapsed(b))
            freeUseAt(contour, lastNode);
        // When both ends are the same use, a may already be freed here, so the pointers are
        // compared before a is read.
        if (a != b && collapsed(a))
            freeUseAt(contour, firstNode);
    }
    cam_contour_update_bbox(contour);
    return cam_contour_update_closed(contour);
}

// Returns the sum of what the merge reports for each contour, and 0 for a null region.
int cam_region_merge_collinear(cam_region* region)
{
    int merged = 0;
    for (geo_list_node* n = geo_list_first(region ? region->contours : nullptr); n; n = geo_node_next(n))
        merged += cam_contour_merge_collinear(dataOf<cam_contour>(n));
    return merged;
}
