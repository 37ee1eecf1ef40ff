/*
 * Classifies joints between uses, joins contours end to end, splits them by origin and finds
 * points on or inside them. A joint is judged from the unit tangents on both sides, and from
 * lengths and curvatures where the path turns back on itself. Joining moves uses from one contour
 * to another, so their back pointers, the box and the closed state are brought up to date with the
 * list. Chaining builds on that append, which adds at the end, and so it may reverse a contour or
 * swap which one absorbs the other.
 */
#include "geometry/cam/model/ContourEdits.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/Probes.h"
#include "geometry/cam/model/Turns.h"
#include "geometry/cam/model/UseJoins.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

bool cam_edge_curvature_sign(const geo_param* param, const cam_edge_use* use, double* curvature, int* sign)
{
    double k = 0;
    // Fails where the edge cannot be evaluated or its speed is within the numeric tolerance;
    // neither output is written then.
    if (!cam_edge_curvature_at(use, param, &k))
        return false;
    // Running the edge backwards turns the other way.
    k *= use->direction;
    if (curvature)
        *curvature = k;
    // The sign treats a nearly straight edge as straight, while the curvature is passed on as it
    // is: 0.5 on a use run backwards gives -0.5 and sign -1.
    if (sign)
        *sign = std::fabs(k) <= geo_point_tolerance() ? 0 : k > 0 ? 1 : -1;
    return true;
}

int cam_edge_use_convexity(cam_edge_use* a, const cam_edge_use* b, geo_point* endTangent, geo_point* startTangent)
{
    // Returns before a's stored corner code is touched.
    if (!a || !b || !a->edge || !b->edge)
        return CAM_CORNER_UNKNOWN;
    geo_point t1, t2;
    // Unit length matters because the classification compares the cross product, then the sine of
    // the turn, with a fixed threshold. If either tangent is missing, neither is written out and
    // the joint is classed as tangent.
    const bool tangents = cam_edge_use_end_tangent(a, &t1) && cam_edge_use_start_tangent(b, &t2) &&
                          geo_vec_normalize(&t1, &t1) && geo_vec_normalize(&t2, &t2);
    if (tangents && endTangent)
        *endTangent = t1;
    if (tangents && startTangent)
        *startTangent = t2;
    return cam_edge_use_convexity_from(a, b, tangents ? &t1 : nullptr, tangents ? &t2 : nullptr);
}

// Both uses must have an edge, as there is no check here; the inline classifier checks before it
// calls.
int cam_edge_use_turning_back_convexity(const cam_edge_use* a, const cam_edge_use* b, double turn)
{
    // The far end of the shorter line stands its length times the turn off the other line.
    if (a->edge->type == GEO_EDGE_LINE && b->edge->type == GEO_EDGE_LINE &&
        std::min(geo_edge_length(a->edge), geo_edge_length(b->edge)) * std::fabs(turn) > geo_numeric_tolerance())
        return turn > 0 ? CAM_CORNER_CONVEX : CAM_CORNER_CONCAVE;
    // Curvatures and signs start at 0, so a side that cannot be evaluated counts as straight.
    const geo_param end = cam_edge_use_end_param(a), start = cam_edge_use_start_param(b);
    double k1 = 0, k2 = 0;
    int c1 = 0, c2 = 0;
    cam_edge_curvature_sign(&end, a, &k1, &c1);
    cam_edge_curvature_sign(&start, b, &k2, &c2);
    // The signs give each side's bend and the sizes tell which bends harder. With -0.1 before the
    // joint and 0.5 after it the corner is concave; with 0.1 and -0.5 it is convex; two straight
    // sides give concave.
    const bool concave = c1 < 0 ? c2 > 0 && std::fabs(k1) < std::fabs(k2) : c2 >= 0 || std::fabs(k1) > std::fabs(k2);
    return concave ? CAM_CORNER_CONCAVE : CAM_CORNER_CONVEX;
}

bool cam_contour_append(cam_contour* first, cam_contour* second)
{
    if (!first || !second)
        return false;
    // Both uses at the joint are fetched before the splice, after which the last use of first
    // would be the one second brought along. Either is null when its contour is empty, and then
    // there is no joint to close.
    cam_edge_use* last = cam_contour_last_use(first);
    cam_edge_use* next = cam_contour_first_use(second);
    // Must run while second still holds its uses: after the splice its list no longer leads to
    // them.
    for (geo_list_node* n = geo_list_first(second->uses); n; n = geo_node_next(n))
        dataOf<cam_edge_use>(n)->contour = first;
    geo_list_splice(first->uses, second->uses);
    if (last && next)
        cam_edge_uses_join_or_meet(last, next);
    // The join may have moved ends, so the box and the closed state are worked out after it.
    cam_contour_update_bbox(first);
    cam_contour_update_closed(first);
    return true;
}

namespace {

bool endsOf(const cam_contour* c, geo_point* start, geo_point* end)
{
    return cam_contour_start_point(c, start) && cam_contour_end_point(c, end);
}

} // namespace

geo_list* cam_contours_join_shared_ends(geo_list* contours)
{
    geo_list* chains = geo_list_new();
    if (!chains || !contours)
        return chains;
    // Each round takes one contour off the list into a chain, so the joining ends.
    while (geo_list_count(contours)) {
        // The contour leaves the input list before it is placed, so from here it belongs to this
        // function until a chain takes it.
        auto* piece = static_cast<cam_contour*>(geo_list_first_data(contours));
        geo_list_remove_first(contours);
        geo_point s, e;
        bool joined = false;
        // A piece whose ends cannot be found matches no chain and starts one of its own.
        for (geo_list_node* n = geo_list_first(chains); n && endsOf(piece, &s, &e); n = geo_node_next(n)) {
            auto* chain = dataOf<cam_contour>(n);
            geo_point cs, ce;
            // A closed chain has no free end to join to.
            if (chain->closed || !endsOf(chain, &cs, &ce))
                continue;
            // The back is preferred when both ends would fit. For a chain from (0,0) to (5,0), a
            // piece from (9,0) to (5,0) touches the back with its end, so it is reversed to run
            // from (5,0) to (9,0) before it is appended.
            const bool back = geo_point_equal(&s, &ce) || geo_point_equal(&e, &ce);
            const bool front = !back && (geo_point_equal(&e, &cs) || geo_point_equal(&s, &cs));
            if (!back && !front)
                continue;
            // At the back the piece must start at the chain's end, at the front end at its start.
            if ((back && !geo_point_equal(&s, &ce)) || (front && !geo_point_equal(&e, &cs)))
                cam_contour_reverse(piece);
            if (back) {
                cam_contour_append(chain, piece);
                cam_contour_free(piece);
            } else if (geo_list_insert_before(chains, n, piece)) {
                // Appending works at the end only, so at the front the piece absorbs the chain
                // instead. It already stands in the list before the chain's node, which is then
                // removed, and the emptied chain is freed.
                cam_contour_append(piece, chain);
                geo_list_remove(chains, n);
                cam_contour_free(chain);
            } else {
                cam_contour_free(piece);
            }
            joined = true;
            // The node n may be gone by now, so the walk must not go on from it.
            break;
        }
        if (!joined && !geo_list_append(chains, piece))
            cam_contour_free(piece);
    }
    return chains;
}

void cam_contour_add_use_flags(cam_contour* contour, std::uint32_t bits)
{
    if (!contour)
        return;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        dataOf<cam_edge_use>(n)->flags |= bits;
}

void cam_region_add_use_flags(cam_region* region, std::uint32_t bits)
{
    if (!region)
        return;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        cam_contour_add_use_flags(dataOf<cam_contour>(n), bits);
}

geo_list* cam_contour_split_by_origin(const cam_contour* contour)
{
    geo_list* runs = geo_list_new();
    if (!runs || !contour)
        return runs;
    std::uint32_t origin = 0;
    cam_contour* run = nullptr;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        const std::uint32_t own = use->flags & (CAM_USE_BOUNDARY | CAM_USE_ISLAND);
        // A use opens a new run when it has an origin that the current run lacks. Boundary,
        // unmarked, island gives two runs, of two uses and one. Unmarked uses at the very start
        // form a run without origin, which the first marked use ends.
        if (!run || (own && !(own & origin))) {
            run = cam_contour_new(nullptr, nullptr);
            // A run that did not get into the list is not freed with it, so it is freed on its own
            // first.
            if (!run || !geo_list_append(runs, run)) {
                cam_contour_free(run);
                geo_list_delete_with(runs, cam_contour_free);
                return nullptr;
            }
            // A copy of a copy keeps pointing at the first source, so the link stays one step
            // long.
            run->source = contour->source ? contour->source : const_cast<cam_contour*>(contour);
            // A use with both bits counts as boundary.
            origin = own & CAM_USE_BOUNDARY ? CAM_USE_BOUNDARY : own;
        }
        run->flags |= origin;
        cam_edge_use* copy = cam_edge_use_copy(use);
        if (!copy || !cam_contour_push_use(run, copy, 0)) {
            cam_edge_use_free(copy);
            // The caller gets the complete set of runs or null; runs made so far are discarded.
            geo_list_delete_with(runs, cam_contour_free);
            return nullptr;
        }
    }
    return runs;
}

int cam_contour_start_at_nearest(cam_contour* contour, const geo_point* p, geo_point* start)
{
    cam_contour_pos pos;
    geo_point foot;
    // The closed test comes before the search, so an open contour is neither searched nor changed.
    if (!contour || !p || !contour->closed || !cam_contour_nearest_point(contour, p, &pos, &foot) ||
        !cam_contour_start_at(contour, &pos))
        return 0;
    // Read from the contour after the rotation, so it is the start the contour really has.
    if (start)
        cam_contour_start_point(contour, start);
    return 1;
}

bool cam_contour_interior_point(const cam_contour* contour, geo_point* p)
{
    // A null, open or sliver contour has no orientation, which rejects it here before any probe is
    // built.
    const int orientation = cam_contour_orientation(contour);
    const cam_edge_use* use = cam_contour_last_solid_use(contour);
    geo_point mid, tangent;
    if (!p || orientation == CAM_NO_ORIENTATION || !cam_edge_use_mid_point_tangent(use, &mid, &tangent))
        return false;
    // The bounded area lies left of a counter-clockwise contour, right of a clockwise one.
    const double across = orientation == CAM_CCW ? GEO_HALF_PI : -GEO_HALF_PI;
    // Perpendicular to the tangent, towards the inside: on a counter-clockwise contour with the
    // tangent at angle 0 the probe points straight up. The smart pointer frees it on each return
    // below.
    std::unique_ptr<geo_edge, void (*)(void*)> probe(geo_edge_new_line_at_angle(&mid, geo_vec_angle(&tangent) + across),
                                                     geo_edge_free);
    geo_list* list = geo_list_new();
    std::vector<cam_crossing> crossings;
    // The crossings are copied out by value, so their records can be freed before the sorting.
    if (probe && list && cam_uses_crossings(contour->uses, probe.get(), CAM_CROSS_RAW, list) > 0)
        for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n))
            crossings.push_back(*dataOf<cam_crossing>(n));
    geo_list_delete_with(list, geo_free_data);
    if (crossings.empty())
        return false;
    // In order along the probe, the stretches inside are from the start to the first crossing,
    // then from the second to the third, and so on: the middle of the widest one.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const cam_crossing& a, const cam_crossing& b) { return a.hit.first.t < b.hit.first.t; });
    const auto pointOf = [](const cam_crossing& c) { return geo_point{c.hit.x, c.hit.y}; };
    // The stretch from the probe's start to the first crossing is the answer unless a wider one
    // follows.
    geo_point far = pointOf(crossings[0]);
    geo_point_mid(&mid, &far, p);
    double gap = crossings[0].hit.first.t;
    // Crossings pair up as 1 and 2, 3 and 4, and so on; one left without a partner is ignored.
    // With crossings at 1, 3 and 7 the first gap is 1, the stretch from 3 to 7 is 4 wide, and its
    // middle is returned.
    for (std::size_t i = 1; i + 1 < crossings.size(); i += 2) {
        const double width = crossings[i + 1].hit.first.t - crossings[i].hit.first.t;
        // Equal widths keep the earlier stretch.
        if (!(width > gap))
            continue;
        gap = width;
        const geo_point a = pointOf(crossings[i]), b = pointOf(crossings[i + 1]);
        geo_point_mid(&a, &b, p);
    }
    return true;
}
