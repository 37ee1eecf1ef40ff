/*
 * Works out how two edge uses turn where they meet, and reshapes whole contours: joins them, marks
 * their uses, cuts them into runs by origin, moves their start and finds a point inside. Joining
 * goes through cam_contour_append, which moves the uses of one contour into another and leaves the
 * emptied one for the caller to free. Chaining open contours by shared ends builds on it,
 * reversing a piece first where its direction does not fit. Splitting works on copies and leaves
 * its input as it was.
 */
#include "geometry/cam/ContourEdits.h"

#include "geometry/cam/ContourQueries.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

// Cross products of unit tangents below this count as no turn.
constexpr double kTurnThreshold = 0.000174532925199433;

} // namespace

// The curvature is the cross product of the first and second derivative over the cubed speed. On a
// circle of radius 5 run by angle both derivatives have length 5, so 25 / 125 gives 0.2, and with
// direction -1 it gives -0.2. Both outputs are optional and stay untouched when the answer is
// false.
bool cam_edge_curvature_sign(const geo_param* param, const cam_edge_use* use, double* curvature, int* sign)
{
    geo_point d[3];
    if (!param || !use || !use->edge || !geo_edge_eval(use->edge, param, 2, d))
        return false;
    const double speed = geo_vec_length(&d[1]);
    // Written as a negated comparison so that a speed that is not a number is refused as well as
    // one too small to divide by.
    if (!(speed > geo_numeric_tolerance()))
        return false;
    // Running the edge backwards turns the other way.
    const double k = use->direction * geo_vec_cross(&d[1], &d[2]) / (speed * speed * speed);
    if (curvature)
        *curvature = k;
    if (sign)
        *sign = std::fabs(k) <= geo_point_tolerance() ? 0 : k > 0 ? 1 : -1;
    return true;
}

// The code is also stored in the corner field of a, so the result describes the joint at the end
// of a. A missing use or edge returns before that and leaves the field as it was. Where a tangent
// cannot be had, or either edge is a corner edge, the joint counts as tangent.
int cam_edge_use_convexity(cam_edge_use* a, const cam_edge_use* b, geo_point* endTangent, geo_point* startTangent)
{
    if (!a || !b || !a->edge || !b->edge)
        return CAM_CORNER_UNKNOWN;
    geo_point t1, t2;
    const bool tangents = cam_edge_use_end_tangent(a, &t1) && cam_edge_use_start_tangent(b, &t2) &&
                          geo_vec_normalize(&t1, &t1) && geo_vec_normalize(&t2, &t2);
    if (tangents && endTangent)
        *endTangent = t1;
    if (tangents && startTangent)
        *startTangent = t2;
    int code = CAM_CORNER_TANGENT;
    if (tangents && a->edge->type != GEO_EDGE_CORNER && b->edge->type != GEO_EDGE_CORNER) {
        // For unit tangents these are the sine and cosine of the turn. From (1, 0) to (0, 1) the
        // cross product is 1, a left turn and convex; to (0, -1) it is -1, concave. Near zero the
        // sine cannot tell going straight on from turning back, so the cosine decides.
        const double s = geo_vec_cross(&t1, &t2), c = geo_vec_dot(&t1, &t2);
        if (s > kTurnThreshold)
            code = CAM_CORNER_CONVEX;
        else if (s < -kTurnThreshold)
            code = CAM_CORNER_CONCAVE;
        else if (c < 0) {
            // Turning back: the side each use curves to says whether the corner closes.
            const geo_param end = cam_edge_use_end_param(a), start = cam_edge_use_start_param(b);
            // Preset to zero because the calls below may fail; a use without a curvature is then
            // treated as straight.
            double k1 = 0, k2 = 0;
            int c1 = 0, c2 = 0;
            cam_edge_curvature_sign(&end, a, &k1, &c1);
            cam_edge_curvature_sign(&start, b, &k2, &c2);
            // With curvatures -0.1 and then 0.2 the corner is concave, since the second use bends
            // harder; with -0.2 and then 0.1 it is convex. Two straight uses have signs 0 and 0
            // and come out concave.
            const bool concave = c1 < 0 ? c2 > 0 && std::fabs(k1) < std::fabs(k2)
                                        : c2 >= 0 || std::fabs(k1) > std::fabs(k2);
            code = concave ? CAM_CORNER_CONCAVE : CAM_CORNER_CONVEX;
        }
    }
    a->corner = code;
    return code;
}

// Nothing here checks that the end of first touches the start of second; the caller has to order
// and reverse them beforehand.
bool cam_contour_append(cam_contour* first, cam_contour* second)
{
    if (!first || !second)
        return false;
    // Both uses at the joint are fetched before the splice, because afterwards the last use of
    // first is the one that came from second.
    cam_edge_use* last = cam_contour_last_use(first);
    cam_edge_use* next = cam_contour_first_use(second);
    // The owner has to be changed while the uses can still be walked as the list of second.
    for (geo_list_node* n = geo_list_first(second->uses); n; n = geo_node_next(n))
        dataOf<cam_edge_use>(n)->contour = first;
    geo_list_splice(first->uses, second->uses);
    // An empty contour on either side leaves no joint to update.
    if (last && next)
        cam_edge_uses_meet(last, next);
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

// Takes the contours off the given list and returns the chains in a new one, which the caller owns
// together with its contours. The emptied input list itself is not freed.
geo_list* cam_contours_join_shared_ends(geo_list* contours)
{
    geo_list* chains = geo_list_new();
    if (!chains || !contours)
        return chains;
    // Each round takes one contour off the list into a chain, so the joining ends.
    while (geo_list_count(contours)) {
        auto* piece = static_cast<cam_contour*>(geo_list_first_data(contours));
        geo_list_remove_first(contours);
        geo_point s, e;
        bool joined = false;
        for (geo_list_node* n = geo_list_first(chains); n && endsOf(piece, &s, &e); n = geo_node_next(n)) {
            auto* chain = dataOf<cam_contour>(n);
            geo_point cs, ce;
            if (chain->closed || !endsOf(chain, &cs, &ce))
                continue;
            // The back is tried first. With a chain from (0, 0) to (10, 0) and a piece from (20,
            // 0) to (10, 0), the ends meet at (10, 0), so the piece is reversed and then appended,
            // and the chain ends at (20, 0). The points s and e are stale after the reversal but
            // are not read again for this piece.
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
                // At the front the piece becomes the head and takes over the uses of the chain. It
                // already stands before the chain in the list, so removing the old node keeps the
                // order of the chains.
                cam_contour_append(piece, chain);
                geo_list_remove(chains, n);
                cam_contour_free(chain);
            } else {
                cam_contour_free(piece);
            }
            // The search has to stop here, since node n may have been removed and can no longer be
            // stepped from.
            joined = true;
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

// A new run starts where a use has an origin flag that the current run does not share; a use
// without one stays in the current run. Uses flagged boundary, none, island give two runs, the
// first holding two uses. The result is null on failure and an empty list for a null contour.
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
        if (!run || (own && !(own & origin))) {
            run = cam_contour_new(nullptr, nullptr);
            if (!run || !geo_list_append(runs, run)) {
                cam_contour_free(run);
                // The new run is freed on its own because it did not get into the list.
                geo_list_delete_with(runs, cam_contour_free);
                return nullptr;
            }
            // Splitting a contour that already has a source passes that source on, so the runs do
            // not point at an intermediate contour.
            run->source = contour->source ? contour->source : const_cast<cam_contour*>(contour);
            // A use with both flags opens a boundary run, so a following use flagged only as
            // island starts another.
            origin = own & CAM_USE_BOUNDARY ? CAM_USE_BOUNDARY : own;
        }
        run->flags |= origin;
        cam_edge_use* copy = cam_edge_use_copy(use);
        if (!copy || !cam_contour_push_use(run, copy, 0)) {
            cam_edge_use_free(copy);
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
    if (!contour || !p || !contour->closed || !cam_contour_nearest_point(contour, p, &pos, &foot) ||
        !cam_contour_start_at(contour, &pos))
        return 0;
    // The start is read back from the contour after the move, not taken from the foot computed
    // before it.
    if (start)
        cam_contour_start_point(contour, start);
    return 1;
}

// Goes inward from the middle of the longest edge to the first crossing and takes the point
// halfway. For a counter-clockwise square from (0, 0) to (10, 10) that starts with its bottom
// edge, the probe leaves (5, 0) upwards, hits at (5, 10) and gives (5, 5).
bool cam_contour_interior_point(const cam_contour* contour, geo_point* p)
{
    const int orientation = cam_contour_orientation(contour);
    if (!p || orientation == CAM_NO_ORIENTATION)
        return false;
    const cam_edge_use* longest = nullptr;
    double length = 0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        const double l = geo_edge_length(use->edge);
        if (l > length) {
            longest = use;
            length = l;
        }
    }
    geo_point mid, tangent;
    geo_param half;
    if (!longest || !geo_edge_mid_param(longest->edge, &half) ||
        !cam_edge_use_point_tangent_at(longest, &half, &mid, &tangent) || !geo_vec_normalize(&tangent, &tangent))
        return false;
    // The bounded area lies left of a counter-clockwise contour, right of a clockwise one.
    const double side = orientation == CAM_CCW ? 1 : -1;
    const geo_point across = {-side * tangent.y, side * tangent.x};
    // Width plus height is at least the diagonal of the box, so twice that surely carries the
    // probe out through the far side.
    const double reach = 2 * (contour->box.xmax - contour->box.xmin + contour->box.ymax - contour->box.ymin);
    geo_point far;
    geo_line_point_along(&mid, &across, reach, &far);
    geo_edge* probe = geo_edge_new_line(&mid, &far);
    geo_list* hits = geo_list_new();
    double nearest = std::numeric_limits<double>::infinity();
    for (geo_list_node* n = geo_list_first(contour->uses); probe && hits && n; n = geo_node_next(n)) {
        geo_edge_intersect(probe, dataOf<cam_edge_use>(n)->edge, hits);
        for (geo_list_node* h = geo_list_first(hits); h; h = geo_node_next(h)) {
            auto* hit = dataOf<geo_hit>(h);
            const geo_point q = {hit->x, hit->y};
            const double d = geo_point_dist(&q, &mid);
            // The probe starts on the contour itself, so hits close to its start are ignored;
            // otherwise the halfway point would fall on the edge.
            if (d > 100 * geo_point_tolerance() && d < nearest)
                nearest = d;
            // The hits are owned here: their data is freed one by one before the list is cleared
            // for the next edge.
            geo_free_data(hit);
        }
        geo_list_clear(hits);
    }
    geo_list_delete(hits);
    geo_edge_free(probe);
    // Also reached when the probe or the hit list could not be made, as the loop is then skipped
    // and the distance stays infinite.
    if (!std::isfinite(nearest))
        return false;
    geo_line_point_along(&mid, &across, nearest / 2, p);
    return true;
}
