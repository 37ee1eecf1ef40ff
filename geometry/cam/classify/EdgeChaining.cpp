/*
 * Grows contours by repeatedly attaching the loose edge or edge use whose end lies nearest to
 * either end of the open chain. Loose edges are looked up in an EdgeEndGrid built once per list,
 * which must be told of every edge that leaves the list, and they chain only within the gap. Edge
 * uses are found by a linear scan and chain until the contour's own gap is the smaller one. Both
 * paths attach through the same helper, which reverses a use where the kind asks for it. The
 * remaining functions build on this: they part closed from open contours, orient and rank them,
 * assemble regions and hand unused edges back.
 */
#include "geometry/cam/classify/EdgeChaining.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/classify/EdgeEndGrid.h"
#include "geometry/cam/classify/EdgeLists.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Searches the list for the item with the strictly nearest end; ends(item, s, e) gives its
// ends as they would be attached.
template <class Ends>
geo_list_node* nearestEnd(const geo_list* list, const geo_point* contourEnd, const geo_point* contourStart,
                          Ends ends, double* distance, int* kind)
{
    geo_list_node* bestNode = nullptr;
    double best = std::numeric_limits<double>::infinity();
    int bestKind = CAM_CHAIN_APPEND;
    for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n)) {
        geo_point s, e;
        // An item whose ends cannot be evaluated is passed over and stays in the list.
        if (!ends(geo_node_data(n), &s, &e))
            continue;
        double d;
        int k;
        cam_chaining::nearestOfFour(*contourEnd, *contourStart, s, e, d, k);
        // Strictly less, so that of two equally near items the earlier in the list wins.
        // EdgeEndGrid breaks ties the same way, by the lower index, and the two must agree.
        // Starting from infinity also means that an item at an infinite or NaN distance is not
        // chosen.
        if (d < best) {
            best = d;
            bestKind = k;
            bestNode = n;
        }
    }
    // With nothing found the outputs stay untouched, so a caller may read them only after checking
    // the returned node.
    if (bestNode) {
        if (distance)
            *distance = best;
        if (kind)
            *kind = bestKind;
    }
    return bestNode;
}

// One common bit is enough: flags 1 and 3 count as the same, 1 and 2 do not. A use with no bits
// set matches nothing, not even another such use.
bool sameFlags(const cam_edge_use* a, const cam_edge_use* b)
{
    return (a->flags & b->flags) != 0;
}

// Makes the contour counter-clockwise (ccw set) or clockwise.
void orient(cam_contour* contour, bool ccw)
{
    cam_contour_update_closed(contour);
    cam_contour_set_orientation(contour, ccw ? 1 : 0);
}

} // namespace

geo_list_node* cam_edges_nearest_end(const geo_list* edges, const geo_point* contourEnd, const geo_point* contourStart,
                                     geo_point* edgeStart, geo_point* edgeEnd, double* distance, int* kind)
{
    if (!contourEnd || !contourStart)
        return nullptr;
    geo_list_node* n = nearestEnd(
        edges, contourEnd, contourStart,
        [](void* edge, geo_point* s, geo_point* e) {
            return geo_edge_start_point(static_cast<geo_edge*>(edge), s) &&
                   geo_edge_end_point(static_cast<geo_edge*>(edge), e);
        },
        distance, kind);
    // The search keeps only the winning node, so its ends are evaluated once more here. They come
    // in the edge's own direction and are not swapped for the reversed kinds; the kind alone says
    // how they meet the contour.
    if (n && edgeStart)
        geo_edge_start_point(dataOf<geo_edge>(n), edgeStart);
    if (n && edgeEnd)
        geo_edge_end_point(dataOf<geo_edge>(n), edgeEnd);
    return n;
}

geo_list_node* cam_uses_nearest_end(const geo_list* uses, const geo_point* contourEnd, const geo_point* contourStart,
                                    double* distance, int* kind)
{
    if (!contourEnd || !contourStart)
        return nullptr;
    return nearestEnd(
        uses, contourEnd, contourStart,
        [](void* use, geo_point* s, geo_point* e) {
            return cam_edge_use_start_point(static_cast<cam_edge_use*>(use), s) &&
                   cam_edge_use_end_point(static_cast<cam_edge_use*>(use), e);
        },
        distance, kind);
}

namespace {

// cam_contour_add_use_at_end, leaving the closed flag as it was where deferred.
bool addUseAtEnd(cam_edge_use* use, cam_contour* contour, bool keep, bool atBack, bool deferred)
{
    if (!contour || !use)
        return false;
    // The direction is flipped before the push, so that the contour receives the use as it will be
    // travelled. If the push fails the flip is undone below, which leaves the caller's use as it
    // was.
    if (!keep)
        use->direction = -use->direction;
    const unsigned char front = atBack ? 0 : 1;
    if (deferred ? cam_contour_push_use_deferred(contour, use, front) : cam_contour_push_use(contour, use, front))
        return true;
    if (!keep)
        use->direction = -use->direction;
    return false;
}

// cam_contour_attach_use, leaving the closed flag as it was where deferred.
bool attachUse(cam_contour* contour, cam_edge_use* use, int kind, bool deferred)
{
    switch (kind) {
    case CAM_CHAIN_BY_DISTANCE:
        // No distance is measured here: this kind only starts an empty contour, and on one that
        // has uses it fails. cam_contour_attach_edge relies on that refusal when none of the
        // edge's ends is near enough.
        return contour && !geo_list_count(contour->uses) && addUseAtEnd(use, contour, true, true, deferred);
    case CAM_CHAIN_PREPEND_REVERSED: return addUseAtEnd(use, contour, false, false, deferred);
    case CAM_CHAIN_PREPEND: return addUseAtEnd(use, contour, true, false, deferred);
    case CAM_CHAIN_APPEND: return addUseAtEnd(use, contour, true, true, deferred);
    case CAM_CHAIN_APPEND_REVERSED: return addUseAtEnd(use, contour, false, true, deferred);
    default: return false;
    }
}

} // namespace

bool cam_contour_add_use_at_end(cam_edge_use* use, cam_contour* contour, bool keep, bool atBack)
{
    return addUseAtEnd(use, contour, keep, atBack, false);
}

bool cam_contour_attach_use(cam_contour* contour, cam_edge_use* use, int kind)
{
    return attachUse(contour, use, kind, false);
}

cam_edge_use* cam_contour_attach_edge(const geo_point* edgeStart, geo_point* contourStart, geo_point* contourEnd,
                                      cam_contour* contour, geo_edge* edge, const geo_point* edgeEnd, int kind,
                                      double gap)
{
    geo_point s, e;
    // Given ends are copied and missing ones evaluated; the comma expressions only make the copy
    // count as success. A failed evaluation returns before a use exists, so nothing has to be
    // undone.
    if (!contour || !edge || !contourStart || !contourEnd || !(edgeStart ? (s = *edgeStart, true) : geo_edge_start_point(edge, &s)) ||
        !(edgeEnd ? (e = *edgeEnd, true) : geo_edge_end_point(edge, &e)))
        return nullptr;
    const double reach = std::fmax(gap, geo_point_tolerance());
    const auto near = [reach](const geo_point& a, const geo_point& b) { return geo_point_dist(&a, &b) <= reach; };
    const bool empty = !geo_list_count(contour->uses);
    // The first pair within reach decides, not the nearest one, and the contour's end is tried
    // before its start. With a reach of 0.1, an edge whose start is 0.08 and whose end is 0.01
    // from the contour's end is appended forward. When no pair is near, the kind stays
    // CAM_CHAIN_BY_DISTANCE and attachUse refuses it. A kind given explicitly is not checked
    // against the reach.
    if (!empty && kind == CAM_CHAIN_BY_DISTANCE)
        kind = near(s, *contourEnd)     ? CAM_CHAIN_APPEND
               : near(e, *contourEnd)   ? CAM_CHAIN_APPEND_REVERSED
               : near(s, *contourStart) ? CAM_CHAIN_PREPEND_REVERSED
               : near(e, *contourStart) ? CAM_CHAIN_PREPEND
                                        : kind;
    // On an empty contour front and back are the same, so only the direction matters: both prepend
    // kinds become a plain append, even the reversed one.
    if (empty && kind != CAM_CHAIN_APPEND_REVERSED)
        kind = CAM_CHAIN_APPEND;
    // The use starts with direction +1; attachUse turns it to -1 for the two reversed kinds.
    cam_edge_use* use = cam_edge_use_new(nullptr, edge, 1);
    // The closed flag is set below.
    if (!use || !attachUse(contour, use, kind, true)) {
        if (use)
            use->edge = nullptr; // the edge stays the caller's
        cam_edge_use_free(use);
        return nullptr;
    }
    // The caller's end points follow the chain without evaluating the contour again. For an edge
    // from (0,0) to (5,0) that starts a contour reversed, the start becomes (5,0) and the end
    // (0,0). Later only the side that grew moves: if the contour ends at (5,0) and an edge from
    // (9,0) to (5,0) is appended reversed, the new end is the edge's start, (9,0).
    if (empty) {
        const bool reversed = kind == CAM_CHAIN_APPEND_REVERSED;
        *contourStart = reversed ? e : s;
        *contourEnd = reversed ? s : e;
    } else if (kind == CAM_CHAIN_APPEND || kind == CAM_CHAIN_APPEND_REVERSED) {
        *contourEnd = kind == CAM_CHAIN_APPEND ? e : s;
    } else {
        *contourStart = kind == CAM_CHAIN_PREPEND ? s : e;
    }
    // The gap stays until the joints are closed.
    contour->closed = near(*contourStart, *contourEnd);
    return use;
}

namespace {

// Chaining with the grid of the list's ends: it finds the same edge as the nearest-end search
// whenever that edge lies within the gap, and the chain stops at any other. With edges marked
// in the grid, the chain begins the way its first edge travels and goes on along travel.
bool chainContour(cam_contour* contour, geo_list* edges, const geo_edge* startEdge, double gap, EdgeEndGrid& ends)
{
    // For an empty contour these zeros are placeholders that the first attached edge overwrites.
    geo_point start = {0, 0}, end = {0, 0};
    const bool empty = !geo_list_count(contour->uses);
    if (!empty && (!cam_contour_start_point(contour, &start) || !cam_contour_end_point(contour, &end)))
        return false;
    // A start edge that is not in the list is ignored: an empty contour then takes the list's
    // first edge, and one that already has uses goes straight to the search.
    geo_list_node* first = startEdge ? geo_list_find(edges, startEdge) : nullptr;
    if (!first && empty)
        first = geo_list_first(edges);
    // Only an empty contour can take its direction from the marks. In a grid without marks
    // backward is false, and CAM_CHAIN_BY_DISTANCE then attaches the first edge forward. On a
    // contour with uses the same kind makes the start edge attach only if it lies within the gap;
    // otherwise it stays in the list and the chain goes on without it.
    const int firstKind = empty && first && ends.backward(first) ? CAM_CHAIN_APPEND_REVERSED : CAM_CHAIN_BY_DISTANCE;
    if (first && cam_contour_attach_edge(nullptr, &start, &end, contour, dataOf<geo_edge>(first), nullptr, firstKind,
                                         gap)) {
        // The grid holds node pointers, so a node has to leave it together with the list.
        // Otherwise a later search could return a node that is no longer in the list and attach
        // its edge twice.
        ends.remove(first);
        geo_list_remove(edges, first);
    } else if (empty) {
        return false;
    }
    // Every round takes one edge off the list or stops.
    while (geo_list_count(edges) && geo_point_dist(&start, &end) > gap) {
        // The loop's distance test also covers the first edge alone: with a gap of 0.1, an edge
        // whose ends are 0.05 apart is already a finished contour and takes no neighbour.
        geo_point s, e;
        double distance;
        int kind;
        // Both searches return null when no end lies within the gap, which ends an open chain.
        // They return the edge's ends as the grid stored them, so the attach below need not
        // evaluate the edge again.
        geo_list_node* nearest = ends.directed() ? ends.nearestAlongTravel(end, start, &s, &e, &distance, &kind)
                                                 : ends.nearestWithinGap(end, start, &s, &e, &distance, &kind);
        if (!nearest)
            break;
        if (!cam_contour_attach_edge(&s, &start, &end, contour, dataOf<geo_edge>(nearest), &e, kind, gap))
            break; // out of memory: the edge stays in the list
        ends.remove(nearest);
        geo_list_remove(edges, nearest);
    }
    return true;
}

cam_contour* chainFromEdges(cam_region* region, geo_list* edges, const geo_edge* startEdge, double gap,
                            EdgeEndGrid& ends)
{
    cam_contour* contour = cam_contour_new(region, nullptr);
    if (!contour)
        return nullptr;
    // Either condition means that no edge was attached, so freeing the contour loses none.
    if (!chainContour(contour, edges, startEdge, gap, ends) || !geo_list_count(contour->uses)) {
        cam_contour_free(contour);
        return nullptr;
    }
    // The joints are closed only when the chain is complete. Until then the search works with the
    // edges' ends as the grid recorded them, and the chain's edges have left the grid by now.
    cam_contour_close_joints(contour, gap);
    return contour;
}

} // namespace

bool cam_contour_chain(cam_contour* contour, geo_list* edges, const geo_edge* startEdge, double gap)
{
    if (!contour || !edges)
        return false;
    // The gap is raised before the grid is built, because the grid sizes its cells by it and the
    // chaining loop must stop at the same distance the grid searches within.
    gap = std::fmax(gap, geo_point_tolerance());
    EdgeEndGrid ends(edges, gap);
    return chainContour(contour, edges, startEdge, gap, ends);
}

cam_contour* cam_contour_chain_from_edges(cam_region* region, geo_list* edges, const geo_edge* startEdge, double gap)
{
    if (!edges)
        return nullptr;
    gap = std::fmax(gap, geo_point_tolerance());
    EdgeEndGrid ends(edges, gap);
    return chainFromEdges(region, edges, startEdge, gap, ends);
}

geo_list* cam_contours_from_edge_soup(cam_region* region, geo_list* edges, const geo_edge* startEdge, bool giveBack,
                                      double gap, const cam_edge_direction& backward)
{
    geo_list* closed = geo_list_new();
    geo_list* open = geo_list_new();
    // The edges are taken apart before the grid is built, since the grid records the list's nodes
    // and the ends of their edges at construction and takes in none later.
    if (edges)
        cam_edges_explode(edges);
    gap = std::fmax(gap, geo_point_tolerance());
    // One grid for the whole soup: its edges only leave the list while the contours are chained.
    EdgeEndGrid ends(edges, gap);
    // The marks are stored on the grid's items, so they are set once it exists and before the
    // first chain. Without a callback the grid stays undirected and the plain nearest end decides.
    if (backward)
        ends.markBackward([&backward](const void* edge) { return backward(static_cast<const geo_edge*>(edge)); });
    // Every round takes at least one edge off the list or ends.
    while (closed && open && edges && geo_list_count(edges)) {
        const bool fromStartEdge = startEdge != nullptr;
        cam_contour* contour = chainFromEdges(region, edges, startEdge, gap, ends);
        // The start edge counts for the first round only; later contours begin at whatever edge
        // then heads the list.
        startEdge = nullptr;
        // A failure with a start edge says nothing about the list's first edge, so nothing is
        // dropped yet. The next round runs without a start edge, and if that fails too, the first
        // edge is the culprit.
        if (!contour && fromStartEdge)
            continue; // begin again from the list's first edge
        if (!contour) {
            // An edge that is missing or cannot be evaluated starts nothing: it is dropped.
            ends.remove(geo_list_first(edges));
            // The edge is freed while its node still heads the list; after the node is removed,
            // the same call would reach the next edge.
            geo_edge_free(geo_list_first_data(edges));
            geo_list_remove_first(edges);
            continue;
        }
        if (!geo_list_append(contour->closed ? closed : open, contour)) {
            // The edges go back to the list, but the grid has already struck them out, so chaining
            // cannot go on and the loop ends.
            cam_contour_release_edges(contour, edges);
            break;
        }
    }
    // The loop does not run when either list is missing, so no contour has been chained and the
    // edges are still in their list.
    if (!closed || !open) {
        geo_list_delete_with(closed, cam_contour_free);
        geo_list_delete_with(open, cam_contour_free);
        return nullptr;
    }
    if (giveBack) {
        for (geo_list_node* n = geo_list_first(open); n; n = geo_node_next(n))
            cam_contour_release_edges(dataOf<cam_contour>(n), edges);
        // Emptied so that the splice below adds none of the contours whose edges were given back.
        geo_list_clear(open);
    }
    geo_list_splice(closed, open);
    geo_list_delete(open);
    return closed;
}

bool cam_contour_chain_uses(cam_contour* contour, geo_list* uses)
{
    if (!contour || !uses)
        return false;
    if (!geo_list_count(contour->uses)) {
        auto* first = static_cast<cam_edge_use*>(geo_list_first_data(uses));
        // On failure the use is still in the list, because it is removed only after it has been
        // attached.
        if (!cam_contour_attach_use(contour, first, CAM_CHAIN_BY_DISTANCE))
            return false;
        geo_list_remove_first(uses);
    }
    geo_point start, end;
    // Every round takes one use off the list or stops.
    while (geo_list_count(uses) && cam_contour_start_point(contour, &start) && cam_contour_end_point(contour, &end)) {
        double distance;
        int kind;
        geo_list_node* n = cam_uses_nearest_end(uses, &end, &start, &distance, &kind);
        // No fixed gap limits the reach here; the contour's own opening does. With its ends 10
        // apart, a use 7 away is still attached. With its ends 0.5 apart and the nearest use also
        // 0.5 away, the chain stops, as closing is then no worse than going on.
        if (!n || geo_point_dist(&start, &end) <= distance)
            break;
        auto* use = dataOf<cam_edge_use>(n);
        if (!cam_contour_attach_use(contour, use, kind))
            break;
        geo_list_remove(uses, n);
    }
    return true;
}

void cam_contour_start_at_run(cam_contour* contour)
{
    cam_edge_use* first = cam_contour_first_use(contour);
    cam_edge_use* last = cam_contour_last_use(contour);
    // When the first and last uses share no bit, the contour already begins at a change of flags,
    // and a single use has nothing to rotate.
    if (!first || first == last || !sameFlags(first, last) || !cam_contour_update_closed(contour))
        return;
    // The walk starts at the second use, so each use has a predecessor to compare with. Flags 1,
    // 2, 2, 1 become 2, 2, 1, 1: the run of 1 that was split across the seam is whole again. If no
    // neighbours differ, the order stays. The walk ends at the rotation, which reorders the list
    // under it.
    for (geo_list_node* n = geo_node_next(geo_list_first(contour->uses)); n; n = geo_node_next(n))
        if (!sameFlags(dataOf<cam_edge_use>(n->previous), dataOf<cam_edge_use>(n))) {
            geo_list_rotate_to(contour->uses, n);
            return;
        }
}

cam_contour* cam_contour_from_uses(cam_region* region, geo_list* uses, double gap)
{
    cam_contour* contour = cam_contour_new(region, nullptr);
    if (!contour)
        return nullptr;
    if (!cam_contour_chain_uses(contour, uses)) {
        cam_contour_free(contour);
        return nullptr;
    }
    gap = std::fmax(gap, geo_point_tolerance());
    geo_point start, end;
    // The uses were chained without regard to the gap, so only here is it decided whether the ends
    // meet within it.
    contour->closed = cam_contour_start_point(contour, &start) && cam_contour_end_point(contour, &end) &&
                      geo_point_dist(&start, &end) <= gap;
    cam_contour_start_at_run(contour);
    cam_contour_close_joints(contour, gap);
    // The flag set above was judged on the ends as they were before the joints were closed, so it
    // is brought up to date; cam_contours_from_uses sorts by it.
    cam_contour_update_closed(contour);
    return contour;
}

geo_list* cam_contours_from_uses(cam_region* region, double gap, geo_list* uses)
{
    geo_list* closed = geo_list_new();
    geo_list* open = geo_list_new();
    // Every round takes at least one use off the list, or ends.
    while (closed && open && uses && geo_list_count(uses)) {
        cam_contour* contour = cam_contour_from_uses(region, uses, gap);
        // Nothing could start a chain, so the remaining uses stay in the list for the caller.
        if (!contour)
            break;
        if (contour->closed) {
            geo_list_append(closed, contour);
            continue;
        }
        // The uses of an open chain wait aside, so that the next chain starts elsewhere.
        for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
            dataOf<cam_edge_use>(n)->contour = nullptr;
        // The uses are moved out and their link to the contour cleared before it is freed, so that
        // they outlive it. They are not tried again in this call, which is what makes the loop
        // end.
        geo_list_splice(open, contour->uses);
        cam_contour_free(contour);
    }
    // The uses set aside return behind those still in the list after an early stop.
    if (uses && open)
        geo_list_splice(uses, open);
    geo_list_delete(open);
    return closed;
}

geo_list* cam_uses_from_edges(geo_list* edges, std::uint32_t bits, geo_list* out)
{
    if (!out || !edges)
        return out;
    while (geo_list_count(edges)) {
        auto* edge = static_cast<geo_edge*>(geo_list_first_data(edges));
        cam_edge_use* use = cam_edge_use_new(nullptr, edge, 1);
        // The edge leaves its list only after its use is safely in out. On failure it is detached
        // from the use before that is freed, so it and the edges after it remain in the list.
        if (!use || !geo_list_append(out, use)) {
            if (use)
                use->edge = nullptr;
            cam_edge_use_free(use);
            break;
        }
        use->flags = bits;
        geo_list_remove_first(edges);
    }
    return out;
}

void cam_uses_release_edges_by_flag(geo_list* uses, geo_list* a, std::uint32_t bitsA, geo_list* b,
                                    std::uint32_t bitsB)
{
    for (geo_list_node* n = geo_list_first(uses); n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        // The first set of bits has precedence: with bits 1 for a and 2 for b, a use with flags 3
        // gives its edge to a. An edge handed over is detached so that it survives its use; one
        // that matches neither stays with the use being freed.
        geo_list* to = (use->flags & bitsA) ? a : (use->flags & bitsB) ? b : nullptr;
        if (to && use->edge && geo_list_append(to, use->edge))
            use->edge = nullptr;
        cam_edge_use_free(use);
    }
    // The nodes still point to freed uses until the list is cleared.
    geo_list_clear(uses);
}

geo_list* cam_regions_from_two_edge_lists(geo_list* edgesA, std::uint32_t bitsA, geo_list* edgesB,
                                          std::uint32_t bitsB, double gap, geo_list* out)
{
    if (!out)
        out = geo_list_new();
    geo_list* uses = geo_list_new();
    if (!out || !uses) {
        geo_list_delete(uses);
        return out;
    }
    // Taken apart before wrapping, so that each piece gets its own use and bits. Edges that come
    // back at the end are therefore the pieces, not the edges as passed in.
    for (geo_list* edges : {edgesA, edgesB})
        if (edges)
            cam_edges_explode(edges);
    cam_uses_from_edges(edgesA, bitsA, uses);
    cam_uses_from_edges(edgesB, bitsB, uses);
    geo_list* contours = cam_contours_from_uses(nullptr, gap, uses);
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n))
        orient(dataOf<cam_contour>(n), true);
    if (contours)
        cam_regions_from_contours(contours, out, false);
    geo_list_delete(contours);
    // By now the list holds just the uses that ended in no closed contour, and their bits tell
    // which list each edge came from.
    cam_uses_release_edges_by_flag(uses, edgesA, bitsA, edgesB, bitsB);
    geo_list_delete(uses);
    return out;
}

void cam_contours_orient_outer_first(geo_list* contours)
{
    geo_list_node* outer = nullptr;
    double best = -std::numeric_limits<double>::infinity();
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n)) {
        const double x = cam_contour_rightmost(dataOf<cam_contour>(n), nullptr);
        // The first contour is taken whatever its x, so a non-empty list has an outer contour;
        // after that, strictly greater keeps the earlier one on ties.
        if (!outer || x > best) {
            best = x;
            outer = n;
        }
    }
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n))
        orient(dataOf<cam_contour>(n), n == outer);
    // Moved only after the orienting walk, so that the list is not reordered while it is being
    // traversed.
    if (outer)
        geo_list_move_to_front(contours, outer);
}

std::vector<cam_nest_candidate> cam_contours_nesting_candidates(const geo_list* contours, const cam_contour_measurer& measure)
{
    // The sort key holds the absolute area, so that a loop ranks by size whichever way it runs,
    // while the candidate inside keeps the signed area.
    struct Ranked {
        cam_nest_candidate candidate;
        double area, length;
    };
    std::vector<Ranked> ranked;
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n)) {
        auto* c = dataOf<cam_contour>(n);
        // An open contour encloses nothing and gives no candidate, so the result can be shorter
        // than the list.
        if (!cam_contour_update_closed(c))
            continue;
        double area = 0, length = 0;
        cam_contour_pos pos = {nullptr, {0, 0}};
        const double rightmost = measure ? measure(c, &area, &length, &pos) : cam_contour_measure(c, &area, &length, &pos);
        Ranked r = {{rightmost, pos, 0, 0, area, length}, std::fabs(area), length};
        // Counter-clockwise as cam_contour_orientation has it, without weighing the loop again.
        r.candidate.ccw = area > 0 && !cam_area_is_sliver(area, length);
        ranked.push_back(r);
    }
    const double p = geo_point_tolerance();
    // Whether a goes before b; stable, so that equal candidates keep the list's order. Two
    // areas count as equal only when the band between the loops is a sliver: a small region's
    // island reaching as far right as its wall is smaller by an area of some width.
    auto first = [p](const Ranked& a, const Ranked& b) {
        // With a tolerance of 0.001, loops reaching to 10.0000 and 10.0004 count as level and the
        // area decides, while one reaching to 10.01 goes before both.
        if (std::fabs(a.candidate.rightmost - b.candidate.rightmost) > p)
            return a.candidate.rightmost > b.candidate.rightmost;
        if (!cam_area_is_sliver(a.area - b.area, a.length + b.length))
            return a.area > b.area;
        return a.candidate.ccw && !b.candidate.ccw;
    };
    std::stable_sort(ranked.begin(), ranked.end(), first);
    std::vector<cam_nest_candidate> candidates;
    for (const Ranked& r : ranked)
        candidates.push_back(r.candidate);
    return candidates;
}

cam_region* cam_region_from_edge_soup(geo_list* edges, const geo_edge* firstEdge, double gap)
{
    if (!edges)
        return nullptr;
    // Only closed contours bound anything; open chains give their edges back.
    geo_list* contours = cam_contours_from_edge_soup(nullptr, edges, firstEdge, true, gap);
    if (!contours)
        return nullptr;
    // This puts the outer contour at the head, where the next line reads it and the loop after it
    // begins one node later.
    cam_contours_orient_outer_first(contours);
    cam_contour* outer = static_cast<cam_contour*>(geo_list_first_data(contours));
    for (geo_list_node* n = outer ? geo_node_next(geo_list_first(contours)) : nullptr; n;) {
        // Fetched first, because the node may be removed below.
        geo_list_node* next = geo_node_next(n);
        geo_point sample;
        auto* c = dataOf<cam_contour>(n);
        // A contour is kept only if a sample point can be found on it and the outer contour is
        // classified as holding it inside; in any other case its edges return to the list.
        if (!cam_contour_probe_point(c, &sample, nullptr) ||
            cam_contour_classify_contour(c, outer, &sample) != CAM_INSIDE) {
            cam_contour_release_edges(c, edges);
            geo_list_remove(contours, n);
        }
        n = next;
    }
    cam_region* region = outer ? cam_region_new(contours) : nullptr;
    // The contour list is handed to the region, so it is deleted here only when no region was
    // made.
    if (!region) {
        geo_list_delete_with(contours, cam_contour_free);
        return nullptr;
    }
    return region;
}
