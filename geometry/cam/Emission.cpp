/*
 * Turns cut contours into moves on a cam_move_list, linking them by feed or by retract, rapid and
 * plunge, and cuts contours into the pieces other code machines. The linking functions read the
 * list's last point as the tool's position, so moves must be added in travel order.
 * cam_segment_inside decides whether a straight feed may be used or the tool must lift. The
 * clipping functions split a contour at its crossings with other contours and keep the stretches
 * whose samples pass a test. The path functions chain single uses into contours by matching end to
 * start, and take over the uses they place.
 */
#include "geometry/cam/Emission.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/NodeData.h"
#include "geometry/cam/Stretches.h"
#include "geometry/cam/UseIndex.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>

namespace {

// A line use from a to b; null when the points coincide or memory runs out.
cam_edge_use* lineUse(const geo_point* a, const geo_point* b)
{
    if (geo_point_equal(a, b))
        return nullptr;
    geo_edge* edge = geo_edge_new_line(a, b);
    cam_edge_use* use = edge ? cam_edge_use_new(nullptr, edge, 1) : nullptr;
    // The use owns the edge once it is made. When no use could be made the edge still belongs to
    // this function, so it is freed here.
    if (!use)
        geo_edge_free(edge);
    return use;
}

// Whether the segment crosses the contour anywhere but at its own ends (a touch is no crossing;
// a crossing through a vertex of the contour counts, which only makes the caller careful).
bool segmentCrossesContour(const cam_contour* contour, const geo_edge* segment, const geo_point* a,
                           const geo_point* b)
{
    // Crossings within ten point tolerances of a or b are ignored, because a link may start or end
    // on the contour itself and would otherwise count as crossing it.
    const double tol = 10 * geo_point_tolerance();
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        if (!use->edge || !geo_bbox_overlap_margin(&use->edge->box, &segment->box, tol))
            continue;
        geo_list* found = geo_list_new();
        // Running out of memory counts as a crossing, so the caller takes the segment as not
        // inside.
        if (!found)
            return true;
        geo_edge_intersect(segment, use->edge, found);
        bool crossed = false;
        for (geo_list_node* h = geo_list_first(found); h && !crossed; h = geo_node_next(h)) {
            const auto* hit = dataOf<geo_hit>(h);
            const geo_point p = {hit->x, hit->y};
            crossed = hit->order == GEO_HIT_CROSSING && geo_point_dist(&p, a) > tol && geo_point_dist(&p, b) > tol;
        }
        geo_list_delete_with(found, geo_free_data);
        if (crossed)
            return true;
    }
    return false;
}

} // namespace

// Tests the midpoint first and then looks for crossings with the region's contours. A segment that
// crosses none stays on one side of them, so its midpoint speaks for its whole length. A null
// region sets no limit and gives true.
bool cam_segment_inside(const cam_region* region, const geo_point* a, const geo_point* b)
{
    if (!region)
        return true;
    geo_point mid;
    geo_point_mid(a, b, &mid);
    const int where = cam_region_classify_point(region, &mid);
    // A midpoint on the boundary is accepted, so a segment running along a contour can pass.
    if (where != CAM_INSIDE && where != CAM_ON_BOUNDARY)
        return false;
    // With both points the same there is no segment to intersect, and the midpoint's class alone
    // has decided.
    if (geo_point_equal(a, b))
        return true;
    geo_edge* segment = geo_edge_new_line(a, b);
    if (!segment)
        return false;
    bool inside = true;
    for (geo_list_node* n = geo_list_first(region->contours); n && inside; n = geo_node_next(n))
        inside = !segmentCrossesContour(dataOf<cam_contour>(n), segment, a, b);
    geo_edge_free(segment);
    return inside;
}

// Takes the tool from the list's last point to the target in one of three ways: a straight feed
// for a short gap, a lifted move to a lead point beside the target followed by a feed, or a lifted
// move that plunges at the target itself. The last is used when a retract is forced or the feed
// would leave the region.
void cam_link_to(double distance, int side, bool force_retract, const geo_point* tangent, const geo_point* target,
                 cam_move_list* moves, const cam_region* inside)
{
    geo_point last;
    // An empty list has no position to link from, so the plunge at the target is the whole link.
    if (!cam_moves_last_point(moves, &last)) {
        cam_moves_add_plunge(moves, 0, target);
        return;
    }
    const double tol = geo_point_tolerance();
    const double gap = geo_point_dist(&last, target);
    geo_point t, lead = *target;
    const bool leadIn = gap > distance + tol && tangent && geo_vec_normalize(tangent, &t);
    if (leadIn) {
        const double e = side ? distance : -distance;
        // The lead point lies at right angles to the tangent, on its right when side is non-zero
        // and on its left otherwise. With target (0, 0), tangent (1, 0) and distance 2, side 1
        // gives e = 2 and lead (0, -2); side 0 gives e = -2 and lead (0, 2).
        lead = {target->x + e * t.y, target->y - e * t.x};
    }
    // Only the part travelled by feed is tested: from the lead point with a lead-in, since the
    // tool reaches that point lifted, and from the last point without one.
    if (force_retract || !cam_segment_inside(inside, leadIn ? &lead : &last, target)) {
        // A tool already at the target within the tolerance gets no moves, even when a retract is
        // forced.
        if (gap > tol) {
            cam_moves_add_retract(moves, 0, &last);
            cam_moves_add_rapid(moves, 0, &last, target);
            cam_moves_add_link_plunge(moves, 0, target);
        }
        return;
    }
    if (leadIn) {
        cam_moves_add_retract(moves, 0, &last);
        cam_moves_add_rapid(moves, 0, &last, &lead);
        cam_moves_add_link_plunge(moves, 0, &lead);
        cam_moves_add_feed(moves, 0, &lead, target);
    } else if (gap > tol) {
        cam_moves_add_feed(moves, 0, &last, target);
    }
}

// Adds the contour as copies, broken after a use that has an excursion: the piece up to there runs
// on to the excursion's target, and a separate feed brings the tool back before the next piece
// begins. An excursion names its use by index in travel order. The contour passed in keeps its
// uses.
bool cam_emit_contour_pieces(cam_move_list* moves, double link_distance, double split_limit,
                             const cam_contour* contour, const std::vector<cam_excursion>& excursions)
{
    // Splitting needs a link distance above split_limit by more than the point tolerance. With
    // both at 1.0 the contour goes out whole.
    if (link_distance - geo_point_tolerance() <= split_limit || excursions.empty()) {
        cam_contour* copy = cam_contour_copy_span(contour, nullptr, nullptr);
        return copy && cam_moves_add_contour(moves, 0, copy);
    }
    cam_contour* piece = nullptr;
    int index = 0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n), ++index) {
        if (!piece && !(piece = cam_contour_new(nullptr, nullptr)))
            return false;
        cam_edge_use* use = cam_edge_use_copy(dataOf<cam_edge_use>(n));
        // A use that was not pushed belongs to no contour, so it is freed apart from the piece.
        // Pieces added earlier stay in the move list.
        if (!use || !cam_contour_push_use(piece, use, 0)) {
            cam_edge_use_free(use);
            cam_contour_free(piece);
            return false;
        }
        const cam_excursion* corner = nullptr;
        // Where several excursions name the same use, the last one in the vector wins.
        for (const cam_excursion& e : excursions)
            corner = e.use == index ? &e : corner;
        if (!corner)
            continue;
        geo_point a;
        cam_edge_use_end_point(use, &a);
        if (cam_edge_use* out = lineUse(&a, &corner->target); out && !cam_contour_push_use(piece, out, 0))
            cam_edge_use_free(out);
        const bool added = cam_moves_add_contour(moves, 0, piece);
        // The pointer is cleared whether or not the add succeeded: the piece is no longer this
        // function's, and the next use must start a new one.
        piece = nullptr;
        if (!added)
            return false;
        // The return feed starts the next piece where the contour was left. An excursion whose
        // target is the corner itself needs none.
        if (!geo_point_equal(&a, &corner->target))
            cam_moves_add_feed(moves, 0, &corner->target, &a);
    }
    // When the last use had an excursion, its piece has already gone out and nothing is left to
    // add.
    if (piece && geo_list_count(piece->uses))
        return cam_moves_add_contour(moves, 0, piece);
    cam_contour_free(piece);
    return true;
}

// Enters a rest contour from ground the given loops pass over: lift, rapid to an entry point,
// plunge, feed to the contour's start, then cut a copy of it. The entry is the nearest point of
// the loops if it lies within split_limit of the start, else a point set back from the start along
// its tangent.
void cam_emit_rest_contour(const std::vector<const cam_contour*>& loops, double split_limit, cam_move_list* moves,
                           const cam_contour* rest, const cam_region* inside)
{
    geo_point start, last;
    if (!cam_contour_start_point(rest, &start))
        return;
    const bool standing = cam_moves_last_point(moves, &last);
    if (standing)
        cam_moves_add_retract(moves, 0, &last);
    geo_point entry = start;
    // With no loops, or none that can be measured, this stays infinite and the set-back entry
    // below is chosen for any finite split_limit.
    double best = INFINITY;
    for (const cam_contour* loop : loops) {
        cam_contour_pos pos;
        geo_point foot;
        if (cam_contour_nearest_point(loop, &start, &pos, &foot) && geo_point_dist(&foot, &start) < best) {
            best = geo_point_dist(&foot, &start);
            entry = foot;
        }
    }
    geo_point t;
    if (best > split_limit) {
        entry = start;
        // If the tangent cannot be had, the entry remains the start and the tool plunges there.
        if (cam_edge_use_start_tangent(cam_contour_first_use(rest), &t) && geo_vec_normalize(&t, &t))
            geo_line_point_along(&start, &t, -split_limit, &entry);
    }
    // An entry whose feed would leave the region is given up for the start. The two points are
    // then equal, so the feed below is skipped.
    if (!cam_segment_inside(inside, &entry, &start))
        entry = start;
    cam_moves_add_rapid(moves, 0, standing ? &last : nullptr, &entry);
    cam_moves_add_link_plunge(moves, 0, &entry);
    if (!geo_point_equal(&entry, &start))
        cam_moves_add_feed(moves, 0, &entry, &start);
    if (cam_contour* copy = cam_contour_copy_span(rest, nullptr, nullptr))
        cam_moves_add_contour(moves, 0, copy);
}

namespace {

// The pieces of the contour between its crossings with the cutting contours whose sample points
// all pass `keeps`, appended to out as contours; on a closed contour a kept piece running over
// the start is one contour.
template <class Keeps>
geo_list* clipContour(const cam_contour* contour, std::vector<cam_contour*> contours, Keeps keeps, geo_list* out)
{
    // A list made here is returned to the caller; null comes back only when it cannot be made. An
    // empty or null contour leaves the list as it was.
    if (!out && !(out = geo_list_new()))
        return nullptr;
    if (!contour || !geo_list_count(contour->uses))
        return out;
    // The contour goes in front of its cutters so that it is loop 0, which the crossing filter and
    // the stretches below rely on.
    contours.insert(contours.begin(), const_cast<cam_contour*>(contour));
    const std::vector<std::vector<cam_edge_use*>> loops = cam_loops_of(contours);
    std::vector<std::vector<double>> cuts(loops[0].size());
    const double tol = geo_point_tolerance();
    // A crossing cuts the contour when exactly one of its two sides is on loop 0. Crossings of the
    // contour with itself, and of cutters with one another, are passed over.
    cam_use_index_crossings(contours, tol, [&](const cam_use_crossing& x) {
        if (x.a.loop == 0 && x.b.loop != 0)
            cuts[x.a.index].push_back(x.a.t);
        else if (x.b.loop == 0 && x.a.loop != 0)
            cuts[x.b.index].push_back(x.b.t);
    });
    const bool closed = cam_contour_update_closed(const_cast<cam_contour*>(contour));
    // The stretches run round the loop: an open contour is cut at its start too, so that no
    // stretch runs from its end on over its start.
    if (!closed)
        cuts[0].push_back(cam_edge_use_start_param(loops[0][0]).t);
    std::vector<cam_stretch> stretches = cam_loop_stretches(0, loops[0], cuts, tol);
    // Kept stretches in travel order; on a closed contour the last one joins the first when
    // both are kept and meet.
    std::vector<cam_contour*> kept;
    cam_contour* current = nullptr;
    geo_point currentEnd = {0, 0};
    for (const cam_stretch& s : stretches) {
        // One failing sample drops the whole stretch. Clearing current then makes the next kept
        // stretch start a contour of its own.
        bool keep = true;
        for (const geo_point& p : cam_stretch_samples(s, loops[0]))
            keep = keep && keeps(p);
        if (!keep) {
            current = nullptr;
            continue;
        }
        // Neighbouring kept stretches that meet go into one contour, so a cut with kept material
        // on both sides leaves no break.
        if (!current || !geo_point_equal(&currentEnd, &s.start)) {
            if (!(current = cam_contour_new(nullptr, nullptr)))
                break;
            kept.push_back(current);
        }
        for (const cam_piece& p : s.pieces) {
            const cam_edge_use* use = loops[0][p.use];
            geo_param from = {p.from, 0}, to = {p.to, 0};
            geo_edge_param_span(use->edge, &from);
            geo_edge_param_span(use->edge, &to);
            cam_edge_use* copy = cam_edge_use_copy_trimmed(use, &from, &to);
            if (copy && !cam_contour_push_use(current, copy, 0))
                cam_edge_use_free(copy);
        }
        currentEnd = s.end;
    }
    // A closed contour's start is no real break, but the stretches begin there. If A, B and C are
    // kept and C ends where A starts, A's uses move behind C's, leaving B and C+A, still in travel
    // order.
    if (closed && kept.size() > 1) {
        geo_point firstStart, lastEnd;
        if (cam_contour_start_point(kept.front(), &firstStart) && cam_contour_end_point(kept.back(), &lastEnd) &&
            geo_point_equal(&firstStart, &lastEnd)) {
            cam_contour* head = kept.front();
            while (geo_list_count(head->uses)) {
                auto* use = static_cast<cam_edge_use*>(geo_list_first_data(head->uses));
                geo_list_remove_first(head->uses);
                cam_contour_push_use(kept.back(), use, 0);
            }
            cam_contour_free(head);
            kept.erase(kept.begin());
        }
    }
    for (cam_contour* c : kept) {
        cam_contour_update_closed(c);
        // The list owns a contour once it is appended. One that received no uses, or could not be
        // appended, is freed.
        if (!geo_list_count(c->uses) || !geo_list_append(out, c))
            cam_contour_free(c);
    }
    return out;
}

} // namespace

// Keeps what lies outside the regions. The contours of each region, islands included, serve as
// cutters, and a stretch with a sample on a boundary is dropped because it does not classify as
// outside.
geo_list* cam_contour_clip_by_regions(const cam_contour* contour, const geo_list* regions, geo_list* out)
{
    std::vector<cam_contour*> cutters;
    for (geo_list_node* r = geo_list_first(regions); r; r = geo_node_next(r))
        for (geo_list_node* c = geo_list_first(dataOf<cam_region>(r)->contours); c; c = geo_node_next(c))
            cutters.push_back(dataOf<cam_contour>(c));
    return clipContour(
        contour, cutters, [regions](const geo_point& p) { return cam_regions_classify_point(regions, &p) == CAM_OUTSIDE; },
        out);
}

// Keeps the stretches whose samples lie strictly inside the one contour, so those running along it
// are dropped. With a null region contour nothing can be inside, and the list comes back with
// nothing added.
geo_list* cam_contour_clip_by_region(const cam_contour* contour, const cam_contour* region_contour, geo_list* out)
{
    if (!region_contour)
        return out ? out : geo_list_new();
    return clipContour(
        contour, {const_cast<cam_contour*>(region_contour)},
        [region_contour](const geo_point& p) { return cam_contour_classify_point(region_contour, &p) == CAM_INSIDE; },
        out);
}

namespace {

// Drops the last use of the last path when it is a loose end starting at p, and the path when
// that empties it.
void dropLooseEnd(geo_list* paths, const geo_point& p)
{
    auto* last = static_cast<cam_contour*>(geo_list_last_data(paths));
    cam_edge_use* tail = last ? cam_contour_last_use(last) : nullptr;
    geo_point start;
    if (!tail || !(tail->flags & CAM_USE_LOOSE_END) || !cam_edge_use_start_point(tail, &start) ||
        !geo_point_equal(&start, &p))
        return;
    geo_list_remove_last(last->uses);
    cam_edge_use_free(tail);
    if (!geo_list_count(last->uses)) {
        geo_list_remove_last(paths);
        cam_contour_free(last);
    }
}

// The last path when it is empty or ends at p, else a new path appended; null when out of memory.
cam_contour* pathEndingAt(geo_list* paths, const geo_point& p)
{
    auto* last = static_cast<cam_contour*>(geo_list_last_data(paths));
    geo_point end;
    // An empty last path is reused whatever p is, since it has no end to match.
    if (last && (!geo_list_count(last->uses) || (cam_contour_end_point(last, &end) && geo_point_equal(&end, &p))))
        return last;
    cam_contour* path = cam_contour_new(nullptr, nullptr);
    if (path && !geo_list_append(paths, path)) {
        cam_contour_free(path);
        return nullptr;
    }
    return path;
}

} // namespace

// Takes over the use in any case: it ends up in a path or is freed, so the caller must not free it
// after a false result.
bool cam_path_add_use(geo_list* paths, geo_point* end_out, cam_edge_use* use)
{
    geo_point start;
    if (!paths || !use || !cam_edge_use_start_point(use, &start)) {
        cam_edge_use_free(use);
        return false;
    }
    // The loose end must go before the path is looked up. If a path runs A to B with a loose end
    // from B to X, a new use starting at B removes that loose end, and the path then ends at B and
    // is continued instead of a new one being started.
    dropLooseEnd(paths, start);
    cam_contour* path = pathEndingAt(paths, start);
    if (!path || !cam_contour_push_use(path, use, 0)) {
        cam_edge_use_free(use);
        return false;
    }
    if (end_out)
        cam_edge_use_end_point(use, end_out);
    return true;
}

// Moves the uses out of their list into the paths. Unjoined, each use finds its own path by its
// start point; joined, the first use picks the path and the rest follow it without their ends
// being compared.
bool cam_path_add_uses(bool joined, geo_point* end_out, geo_list* uses, geo_list* paths)
{
    if (!uses || !paths)
        return false;
    bool ok = true;
    if (!joined) {
        while (geo_list_count(uses)) {
            auto* use = static_cast<cam_edge_use*>(geo_list_first_data(uses));
            geo_list_remove_first(uses);
            // The call stands before ok so that it still runs after a failure; the list is emptied
            // and the failure remembered.
            ok = cam_path_add_use(paths, end_out, use) && ok;
        }
        return ok;
    }
    geo_point start;
    if (!cam_edge_use_start_point(static_cast<cam_edge_use*>(geo_list_first_data(uses)), &start))
        return true;
    dropLooseEnd(paths, start);
    cam_contour* path = pathEndingAt(paths, start);
    // The loop goes on after a failure too, so that a use that finds no place is freed and not
    // left in the list.
    while (geo_list_count(uses)) {
        auto* use = static_cast<cam_edge_use*>(geo_list_first_data(uses));
        geo_list_remove_first(uses);
        if (!path || !cam_contour_push_use(path, use, 0)) {
            cam_edge_use_free(use);
            ok = false;
        }
    }
    if (path && end_out)
        cam_contour_end_point(path, end_out);
    return ok;
}
