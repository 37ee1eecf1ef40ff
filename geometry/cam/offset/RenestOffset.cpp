#include "geometry/cam/offset/RenestOffset.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>

namespace {


bool pushConnector(cam_contour* contour, const geo_point* a, const geo_point* b, bool arc, bool front)
{
    if (geo_point_equal(a, b))
        return true;
    constexpr double kHalfCircleBulge = 1;
    cam_edge_use* use = cam_contour_push_edge(
        contour, arc ? geo_edge_new_arc_bulge(a, b, kHalfCircleBulge) : geo_edge_new_line(a, b), front);
    if (use)
        use->flags = CAM_USE_ISLAND;
    return use != nullptr;
}

// The point beside the end of an open run on its offset side (to the right of travel for a
// positive distance).
geo_point besideEnd(const cam_edge_use* use, bool atStart, double distance)
{
    geo_point p = {0, 0}, t = {0, 0};
    atStart ? cam_edge_use_start_point(use, &p) : cam_edge_use_end_point(use, &p);
    atStart ? cam_edge_use_start_tangent(use, &t) : cam_edge_use_end_tangent(use, &t);
    const double length = std::hypot(t.x, t.y);
    const double k = length > 0 ? distance / length : 0;
    return {p.x + k * t.y, p.y - k * t.x};
}

// The offset of an open run goes round both of its ends; only the stretch on the offset side,
// from beside the run's start to beside its end, moves the island. Left whole when those points
// are not joints of the offset.
void keepOffsetSide(cam_contour* piece, const cam_contour* run, double distance)
{
    const geo_point from = besideEnd(cam_contour_first_use(run), true, distance);
    const geo_point to = besideEnd(cam_contour_last_use(run), false, distance);
    geo_list_node *first = nullptr, *last = nullptr;
    for (geo_list_node* n = geo_list_first(piece->uses); n; n = geo_node_next(n)) {
        geo_point a, b;
        cam_edge_use_start_point(dataOf<cam_edge_use>(n), &a);
        cam_edge_use_end_point(dataOf<cam_edge_use>(n), &b);
        if (!first && geo_point_equal(&a, &from))
            first = n;
        if (first && geo_point_equal(&b, &to))
            last = n;
    }
    if (!last)
        return;
    while (geo_list_first(piece->uses) != first) {
        cam_edge_use_free(geo_list_first_data(piece->uses));
        geo_list_remove_first(piece->uses);
    }
    while (geo_node_next(piece->uses) != last) {
        cam_edge_use_free(geo_list_last_data(piece->uses));
        geo_list_remove_last(piece->uses);
    }
    cam_contour_update_closed(piece);
    cam_contour_update_bbox(piece);
}

// Whether the offset pieces of an open run reach from beside its start to beside its end: where
// a short use of the run was taken out as its joints were closed, they stand beside what is left.
bool besideBothEnds(const geo_list* pieces, const cam_contour* run, double distance)
{
    const geo_point from = besideEnd(cam_contour_first_use(run), true, distance);
    const geo_point to = besideEnd(cam_contour_last_use(run), false, distance);
    geo_point first, last;
    return geo_list_count(pieces) &&
           cam_contour_start_point(static_cast<const cam_contour*>(geo_list_first_data(pieces)), &first) &&
           cam_contour_end_point(static_cast<const cam_contour*>(geo_list_last_data(pieces)), &last) &&
           geo_point_equal(&first, &from) && geo_point_equal(&last, &to);
}

// Offsets one island run into pieces (appended to out); an open run gets its connectors on the
// first and last piece.
bool offsetIslandRun(cam_contour* run, double distance, const cam_offset_options* options, bool arcs,
                     geo_list* out)
{
    geo_list* pieces = geo_list_new();
    if (!pieces)
        return false;
    cam_contour_update_closed(run);
    bool ok = (run->closed ? cam_contour_offset(run, distance, options, pieces)
                           : cam_contour_offset_side(run, distance, options, pieces)) == CAM_OK;
    for (geo_list_node* n = geo_list_first(pieces); n && ok; n = geo_node_next(n))
        cam_contour_add_use_flags(dataOf<cam_contour>(n), CAM_USE_ISLAND);
    geo_point runStart, runEnd, first, last;
    if (ok && !run->closed && geo_list_count(pieces) && cam_contour_start_point(run, &runStart) &&
        cam_contour_end_point(run, &runEnd)) {
        auto* head = static_cast<cam_contour*>(geo_list_first_data(pieces));
        auto* tail = static_cast<cam_contour*>(geo_list_last_data(pieces));
        ok = cam_contour_start_point(head, &first) && cam_contour_end_point(tail, &last) &&
             pushConnector(head, &runStart, &first, arcs, 1) && pushConnector(tail, &last, &runEnd, arcs, 0);
    }
    geo_list_splice(out, pieces);
    geo_list_delete_with(pieces, cam_contour_free);
    return ok;
}

// Where a line connector runs back along the line wall it leaves (an island stretch offset
// towards the wall it ends on), the contour would go out and back along one line: a spike of no
// width. The wall is cut short where the connector ends instead; true when a spike was folded.
bool foldSpike(cam_contour* contour)
{
    if (geo_list_count(contour->uses) < 3)
        return false;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        geo_list_node* m = n->next ? n->next : geo_list_first(contour->uses);
        auto* a = dataOf<cam_edge_use>(n);
        auto* b = dataOf<cam_edge_use>(m);
        geo_point ta, tb, from, to;
        if (!a->edge || !b->edge || a->edge->type != GEO_EDGE_LINE || b->edge->type != GEO_EDGE_LINE || !cam_edge_use_end_tangent(a, &ta) ||
            !cam_edge_use_start_tangent(b, &tb) || !geo_vec_normalize(&ta, &ta) || !geo_vec_normalize(&tb, &tb) ||
            std::fabs(geo_vec_cross(&ta, &tb)) > geo_numeric_tolerance() || geo_vec_dot(&ta, &tb) >= 0)
            continue;
        cam_edge_use_start_point(a, &from);
        cam_edge_use_end_point(b, &to);
        geo_edge* line = geo_point_equal(&from, &to) ? nullptr : geo_edge_new_line(&from, &to);
        if (line) {
            // What is left runs along the longer of the two and comes from it.
            if (geo_edge_length(b->edge) > geo_edge_length(a->edge))
                a->flags = b->flags;
            geo_edge_free(a->edge);
            a->edge = line;
            a->direction = 1;
        } else {
            geo_list_remove(contour->uses, n);
            cam_edge_use_free(a);
        }
        geo_list_remove(contour->uses, m);
        cam_edge_use_free(b);
        return true;
    }
    return false;
}

} // namespace

int cam_contour_offset_side(const cam_contour* contour, double distance, const cam_offset_options* options,
                            geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    geo_list* pieces = geo_list_new();
    if (!pieces)
        return CAM_OUT_OF_MEMORY;
    int result = cam_contour_offset_uncapped(contour, distance, options, pieces);
    if (result != CAM_OK || !besideBothEnds(pieces, contour, distance)) {
        geo_list_for_each(pieces, cam_contour_free);
        geo_list_clear(pieces);
        result = cam_contour_offset(contour, distance, options, pieces);
        if (result == CAM_OK && geo_list_count(pieces) == 1)
            keepOffsetSide(static_cast<cam_contour*>(geo_list_first_data(pieces)), contour, distance);
    }
    geo_list_splice(out, pieces);
    geo_list_delete_with(pieces, cam_contour_free);
    return result;
}

bool cam_contour_settle_outer_origins(cam_contour* contour)
{
    bool changed = false;
    for (geo_list_node* n = geo_list_first(contour ? contour->uses : nullptr); n; n = geo_node_next(n)) {
        auto* a = dataOf<cam_edge_use>(n);
        cam_edge_use* b = cam_edge_use_next(a);
        if (!b || (a->flags & b->flags) || cam_edge_use_convexity(a, b) != CAM_CORNER_CONCAVE)
            continue;
        changed = changed || a->flags != CAM_USE_BOUNDARY || b->flags != CAM_USE_BOUNDARY;
        a->flags = b->flags = CAM_USE_BOUNDARY;
    }
    return changed;
}

void cam_contour_settle_island_origins(cam_contour* contour)
{
    bool wall = false;
    for (geo_list_node* n = geo_list_first(contour ? contour->uses : nullptr); n && !wall; n = geo_node_next(n))
        wall = dataOf<cam_edge_use>(n)->flags & CAM_USE_BOUNDARY;
    for (geo_list_node* n = geo_list_first(contour ? contour->uses : nullptr); n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        use->flags = wall ? std::uint32_t{CAM_USE_BOUNDARY} : use->flags & CAM_USE_ISLAND;
    }
}

cam_contour* cam_contour_take_flag_run(cam_contour* contour)
{
    const cam_edge_use* first = cam_contour_first_use(contour);
    cam_contour* run = first ? cam_contour_new(nullptr, nullptr) : nullptr;
    if (!run)
        return nullptr;
    run->source = contour->source ? contour->source : contour;
    run->flags = first->flags;
    const std::uint32_t bits = first->flags;
    // Each round moves one use, so this ends within the contour's uses.
    for (geo_list_node* n = geo_list_first(contour->uses); n;) {
        auto* use = dataOf<cam_edge_use>(n);
        if (use != first && !(use->flags & bits))
            break;
        geo_list_node* next = geo_node_next(n);
        if (!cam_contour_push_use(run, use, 0)) {
            // The moved uses go back in front, in their order.
            while (geo_list_count(run->uses)) {
                auto* moved = static_cast<cam_edge_use*>(geo_list_last_data(run->uses));
                geo_list_remove_last(run->uses);
                if (!cam_contour_push_use(contour, moved, 1))
                    cam_edge_use_free(moved);
            }
            cam_contour_free(run);
            return nullptr;
        }
        geo_list_remove(contour->uses, n);
        n = next;
    }
    cam_contour_update_closed(contour);
    cam_contour_update_bbox(contour);
    return run;
}

geo_list* cam_region_contour_offset_runs(cam_contour* contour, double distance, bool connector_arcs)
{
    geo_list* pieces = geo_list_new();
    cam_offset_options* sharp = cam_offset_options_set_corner_mode(nullptr, CAM_CORNER_MODE_SHARP);
    bool ok = contour && pieces && sharp;
    if (ok)
        cam_contour_start_at_run(contour);
    // Each run takes at least one use off the contour.
    while (ok && geo_list_count(contour->uses)) {
        cam_contour* run = cam_contour_take_flag_run(contour);
        if (!run) {
            ok = false;
        } else if ((run->flags & kOrigins) == CAM_USE_ISLAND) {
            ok = offsetIslandRun(run, distance, sharp, connector_arcs, pieces);
            cam_contour_free(run);
        } else if (!geo_list_append(pieces, run)) {
            cam_contour_free(run);
            ok = false;
        }
    }
    cam_offset_options_free(sharp);
    if (!ok) {
        geo_list_delete_with(pieces, cam_contour_free);
        return nullptr;
    }
    return pieces;
}

geo_list* cam_region_offset_renest(const cam_region* region, double distance, bool connector_arcs, geo_list* out)
{
    if (!region || !std::isfinite(distance) || (!out && !(out = geo_list_new())))
        return nullptr;
    if (std::fabs(distance) <= geo_point_tolerance()) {
        cam_region* copy = cam_region_copy(region);
        if (copy && geo_list_append(out, copy))
            return out;
        cam_region_free(copy);
        return nullptr;
    }
    cam_region* work = cam_region_copy(region);
    geo_list* pieces = geo_list_new();
    bool ok = work && pieces;
    for (geo_list_node* c = work ? geo_list_first(work->contours) : nullptr; c && ok; c = geo_node_next(c)) {
        auto* contour = dataOf<cam_contour>(c);
        if (contour == cam_region_outer(work)) {
            // Each settled joint makes the wall longer, so this ends within the contour's uses.
            for (int i = 0; i <= geo_list_count(contour->uses) && cam_contour_settle_outer_origins(contour); ++i) {
            }
        } else {
            cam_contour_settle_island_origins(contour);
        }
        geo_list* runs = cam_region_contour_offset_runs(contour, distance, connector_arcs);
        ok = runs != nullptr;
        if (ok)
            geo_list_splice(pieces, runs);
        geo_list_delete(runs);
    }
    cam_region_free(work);
    geo_list* joined = ok ? cam_contours_join_shared_ends(pieces) : nullptr;
    geo_list_delete_with(pieces, cam_contour_free);
    for (geo_list_node* n = geo_list_first(joined); n; n = geo_node_next(n)) {
        auto* contour = dataOf<cam_contour>(n);
        // Each fold takes a use away, so this ends within the contour's uses.
        for (int i = geo_list_count(contour->uses); i > 0 && foldSpike(contour); --i) {
        }
        cam_contour_update_closed(contour);
        cam_contour_update_bbox(contour);
    }
    geo_list* nested = joined ? cam_regions_from_contours(joined, out, false) : nullptr;
    geo_list_delete_with(joined, cam_contour_free);
    return nested;
}
