#include "geometry/cam/pocket/Emission.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/combine/Combine.h"
#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/IsectRecords.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

// A line use from a to b; null when the points coincide or memory runs out.
cam_edge_use* lineUse(const geo_point* a, const geo_point* b)
{
    if (geo_point_equal(a, b))
        return nullptr;
    geo_edge* edge = geo_edge_new_line(a, b);
    cam_edge_use* use = edge ? cam_edge_use_new(nullptr, edge, 1) : nullptr;
    if (!use)
        geo_edge_free(edge);
    return use;
}

// Whether the segment crosses the contour anywhere but at its own ends (a touch is no crossing;
// a crossing through a vertex of the contour counts, which only makes the caller careful).
bool segmentCrossesContour(const cam_contour* contour, const geo_edge* segment, const geo_point* a,
                           const geo_point* b)
{
    const double tol = 10 * geo_point_tolerance();
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        if (!use->edge || !geo_bbox_overlap_margin(&use->edge->box, &segment->box, tol))
            continue;
        geo_list* found = geo_list_new();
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

// Whether p stands at least `clearance` from every contour of the region (always without one).
bool clearOfContours(const cam_region* region, const geo_point* p, double clearance)
{
    if (!region || clearance <= 0)
        return true;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n)) {
        cam_contour_pos pos;
        geo_point foot;
        if (cam_contour_nearest_point(dataOf<cam_contour>(n), p, &pos, &foot) &&
            geo_point_dist(&foot, p) < clearance - geo_point_tolerance())
            return false;
    }
    return true;
}

} // namespace

bool cam_segment_inside(const cam_region* region, const geo_point* a, const geo_point* b)
{
    if (!region)
        return true;
    geo_point mid;
    geo_point_mid(a, b, &mid);
    const int where = cam_region_classify_point(region, &mid);
    if (where != CAM_INSIDE && where != CAM_ON_BOUNDARY)
        return false;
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

void cam_link_to(double distance, int side, bool force_retract, const geo_point* tangent, const geo_point* target,
                 cam_move_list* moves, const cam_region* inside, double clearance)
{
    geo_point last;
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
        lead = {target->x + e * t.y, target->y - e * t.x};
    }
    // A lead point nearer the region's walls than the clearance (in a region narrower than the
    // distance) would plunge into them: the link then goes down at the target, which clears them.
    if (force_retract || !cam_segment_inside(inside, leadIn ? &lead : &last, target) ||
        (leadIn && !clearOfContours(inside, &lead, clearance))) {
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

bool cam_emit_contour_pieces(cam_move_list* moves, double link_distance, double split_limit,
                             const cam_contour* contour, const std::vector<cam_excursion>& excursions)
{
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
        if (!use || !cam_contour_push_use(piece, use, 0)) {
            cam_edge_use_free(use);
            cam_contour_free(piece);
            return false;
        }
        const cam_excursion* corner = nullptr;
        for (const cam_excursion& e : excursions)
            corner = e.use == index ? &e : corner;
        if (!corner)
            continue;
        geo_point a;
        cam_edge_use_end_point(use, &a);
        if (cam_edge_use* out = lineUse(&a, &corner->target); out && !cam_contour_push_use(piece, out, 0))
            cam_edge_use_free(out);
        const bool added = cam_moves_add_contour(moves, 0, piece);
        piece = nullptr;
        if (!added)
            return false;
        if (!geo_point_equal(&a, &corner->target))
            cam_moves_add_feed(moves, 0, &corner->target, &a);
    }
    if (piece && geo_list_count(piece->uses))
        return cam_moves_add_contour(moves, 0, piece);
    cam_contour_free(piece);
    return true;
}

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
        if (cam_edge_use_start_tangent(cam_contour_first_use(rest), &t) && geo_vec_normalize(&t, &t))
            geo_line_point_along(&start, &t, -split_limit, &entry);
    }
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

// The side flags a stretch gets at the vertices before and after it: kept, or dropped.
struct ClipSides {
    std::uint32_t after, before, droppedAfter, droppedBefore;
};
constexpr ClipSides kClipOutside = {CAM_ISECT_AFTER_OUT, CAM_ISECT_BEFORE_OUT, CAM_ISECT_AFTER_IN,
                                    CAM_ISECT_BEFORE_IN};
constexpr ClipSides kClipInside = {CAM_ISECT_AFTER_IN, CAM_ISECT_BEFORE_IN, CAM_ISECT_AFTER_OUT,
                                   CAM_ISECT_BEFORE_OUT};

bool onOneParam(const cam_isect_vertex* v, const cam_isect_vertex* w)
{
    return v->use == w->use && std::fabs(v->param.t - w->param.t) <= geo_numeric_tolerance();
}

// Whether nothing lies between v and the vertex w after it: one place of one use, or the end of
// a use and the start of the next (found with the cursor over their contour).
bool nothingBetween(const cam_isect_vertex* v, const cam_isect_vertex* w, cam_use_cursor& uses)
{
    const double n = geo_numeric_tolerance();
    return onOneParam(v, w) ||
           (uses.next(v->use) == w->use && std::fabs(v->param.t - cam_edge_use_end_param(v->use).t) <= n &&
            std::fabs(w->param.t - cam_edge_use_start_param(w->use).t) <= n);
}

// The stretches outside every region (kept outside), or inside the one contour (kept inside).
bool keptOutside(const cam_isect_vertex* v, const cam_isect_vertex* w)
{
    return !onOneParam(v, w) && hasAny(v, kClipOutside.after) && hasAny(w, kClipOutside.before);
}

bool keptInside(const cam_isect_vertex* v, const cam_isect_vertex* w)
{
    return !onOneParam(v, w) && hasAny(v, kClipInside.after) && hasAny(w, kClipInside.before);
}

// A cutting contour whose uses' boxes keep this many point tolerances off the clipped
// contour's box crosses none of its uses (the crossing search passes over contours much nearer):
// it is not copied to be cut against.
constexpr double kFarCutter = 1e6;

bool farCutter(const geo_bbox& box, const cam_contour* cutter)
{
    geo_bbox reach = box;
    geo_bbox_inflate(&reach, kFarCutter * geo_point_tolerance());
    return cam_contour_uses_keep_off(cutter, &reach);
}

// What a clipping works on: a copy of the contour (its vertices the ends and the crossings) and
// copies of the cutting contours, which take the partner vertices.
struct ClipWork {
    cam_contour* contour = nullptr;
    std::vector<cam_contour*> cutters;
    geo_list* scratch = geo_list_new();
    ~ClipWork()
    {
        cam_contour_clear_vertices(contour);
        cam_contour_free(contour);
        for (cam_contour* c : cutters)
            cam_contour_free(c);
        geo_list_delete(scratch);
    }
};

// The vertices at the contour's two ends, which bound its first and last stretch; the end's
// goes last even where it meets the start. False when out of memory.
bool addEndVertices(cam_contour* contour, cam_isect_vertex*& start, cam_isect_vertex*& end)
{
    cam_edge_use* first = cam_contour_first_use(contour);
    cam_edge_use* last = cam_contour_last_use(contour);
    const geo_param s = cam_edge_use_start_param(first), e = cam_edge_use_end_param(last);
    start = cam_isect_vertex_new(first, &s, nullptr, nullptr, CAM_ISECT_KIND_OUT_IN, nullptr);
    end = start ? cam_isect_vertex_new_last(last, &e, CAM_ISECT_KIND_IN_OUT) : nullptr;
    return end != nullptr;
}

// Puts the contour's vertices in travel order, the start's first and the end's last: a vertex at
// the end of a closed contour's last use lies where its first use starts, and may have been
// put among the vertices there.
void sortAlongTravel(cam_contour* contour, const cam_isect_vertex* start, const cam_isect_vertex* end)
{
    std::unordered_map<const cam_edge_use*, int> order;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        order.emplace(dataOf<cam_edge_use>(n), static_cast<int>(order.size()));
    // Each vertex's rank worked out once, not at every comparison of the sort.
    struct Ranked {
        std::pair<int, double> rank;
        geo_list_node* node;
    };
    std::vector<Ranked> nodes;
    for (geo_list_node* n = geo_list_first(contour->vertices); n; n = geo_node_next(n)) {
        const auto* v = dataOf<cam_isect_vertex>(n);
        const int place = v == start ? -1 : v == end ? static_cast<int>(order.size()) : order[v->use];
        nodes.push_back({{place, v->param.t * v->use->direction}, n});
    }
    std::stable_sort(nodes.begin(), nodes.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    for (const Ranked& r : nodes)
        geo_list_move_to_back(contour->vertices, r.node);
}

// Joins the open contours that continue one another until none does: the first whose start is
// another's end is appended to that one, or the first whose end is another's start takes that
// one appended.
void joinContinuing(std::vector<cam_contour*>& contours)
{
    auto continues = [](const cam_contour* a, const cam_contour* b) {
        geo_point end, start;
        return a != b && !a->closed && !b->closed && cam_contour_end_point(a, &end) &&
               cam_contour_start_point(b, &start) && geo_point_equal(&end, &start);
    };
    // Each join takes one contour out.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < contours.size() && !joined; ++i)
            for (size_t j = 0; j < contours.size() && !joined; ++j) {
                const bool after = continues(contours[j], contours[i]);
                if (!after && !continues(contours[i], contours[j]))
                    continue;
                const size_t head = after ? j : i, tail = after ? i : j;
                if (!cam_contour_append(contours[head], contours[tail]))
                    continue;
                cam_contour_free(contours[tail]);
                contours.erase(contours.begin() + static_cast<long>(tail));
                joined = true;
            }
    }
    for (cam_contour* c : contours)
        cam_contour_update_closed(c);
}

// A point of the stretch from v on to w, in the middle of its longest piece of one use: the
// piece of a use left beyond a crossing may be shorter than the point tolerance, and a point
// there would lie on the contour crossed. False when the stretch has no point.
bool stretchSample(const cam_isect_vertex* v, const cam_isect_vertex* w, cam_use_cursor& uses, geo_point* sample)
{
    if (!cam_isect_sample_between(v, w, sample))
        return false;
    const auto ahead = [](const cam_edge_use* use, double a, double b) { return use->direction < 0 ? b < a : a < b; };
    if (v->use == w->use && ahead(v->use, v->param.t, w->param.t))
        return true;
    struct Piece {
        const cam_edge_use* use;
        double from, to;
    } best = {v->use, v->param.t, cam_edge_use_end_param(v->use).t};
    double longest = cam_edge_use_length(v->use, &v->param, nullptr);
    // The stretch ends on w's use within one round of the contour's uses.
    const cam_edge_use* use = uses.next(v->use);
    for (int k = geo_list_count(v->use->contour->uses); use && use != w->use && k > 0; --k) {
        const double length = cam_edge_use_length(use, nullptr, nullptr);
        if (length > longest) {
            longest = length;
            best = {use, cam_edge_use_start_param(use).t, cam_edge_use_end_param(use).t};
        }
        use = uses.next(use);
    }
    if (use != w->use)
        return true;
    if (cam_edge_use_length(use, nullptr, &w->param) > longest)
        best = {use, cam_edge_use_start_param(use).t, w->param.t};
    *sample = cam_edge_use_mid_between(best.use, best.from, best.to);
    return true;
}

// The stretches of the contour between its crossings with the cutting contours whose points
// pass `keeps`, appended to out as contours. The contour is cut at its ends and at every crossing
// (partner vertices on the cutting contours); a stretch is judged by a point inside it, a vertex
// with a kept or a dropped stretch on both sides goes, and the kept stretches are chained into
// contours, those that continue one another joined (on a closed contour round its start).
template <class Keeps>
bool clipContour(const cam_contour* contour, const std::vector<const cam_contour*>& cutters, Keeps keeps,
                 ClipSides kept, cam_piece_pred pred, geo_list* out)
{
    if (!contour || !geo_list_count(contour->uses))
        return true;
    ClipWork work;
    cam_isect_vertex *start = nullptr, *end = nullptr;
    if (!work.scratch || !(work.contour = cam_contour_copy_span(contour, nullptr, nullptr)) ||
        !addEndVertices(work.contour, start, end))
        return false;
    cam_contour* w = work.contour;
    for (const cam_contour* c : cutters) {
        if (farCutter(w->box, c))
            continue;
        cam_contour* copy = cam_contour_copy_span(c, nullptr, nullptr);
        if (!copy)
            return false;
        work.cutters.push_back(copy);
        cam_contour_intersect_contour(w, copy, 0, work.scratch, CAM_ISECT_INSERT_BACK);
    }
    // The vertices came in the sweep's order, each appended: sorted stably, those at one place
    // keep the order they were made in, as ordered insertion would have kept it.
    sortAlongTravel(w, start, end);
    // A crossing's sign tells the side of the one contour crossed, not of the regions together
    // (which may overlap) nor of a cutting contour run either way: the sides are sampled. Plain,
    // a crossing at an end gives way to the end's vertex.
    for (geo_list_node* n = geo_list_first(w->vertices); n; n = geo_node_next(n)) {
        auto* v = dataOf<cam_isect_vertex>(n);
        if (v != start && v != end && hasAny(v, CAM_ISECT_SIDES))
            v->flags = CAM_ISECT_PLAIN;
    }
    // Every pass that changes something removes a vertex.
    const int passes = geo_list_count(w->vertices) + 1;
    for (int k = 0; k < passes; ++k) {
        const bool merged = cam_isect_merge_coincident(w);
        if (cam_isect_cancel_overlaps(w) && merged)
            break;
    }
    for (geo_list_node* n = geo_list_first(w->vertices); n; n = geo_node_next(n))
        dataOf<cam_isect_vertex>(n)->flags &= ~CAM_ISECT_SIDES;
    cam_use_cursor uses(w);
    for (geo_list_node* n = geo_list_first(w->vertices); n && geo_node_next(n); n = geo_node_next(n)) {
        auto* v = dataOf<cam_isect_vertex>(n);
        auto* next = dataOf<cam_isect_vertex>(geo_node_next(n));
        geo_point sample;
        if (nothingBetween(v, next, uses) || !stretchSample(v, next, uses, &sample))
            continue;
        const bool keep = keeps(sample);
        cam_isect_set_side_flags(v, keep ? kept.after : kept.droppedAfter);
        cam_isect_set_side_flags(next, keep ? kept.before : kept.droppedBefore);
    }
    // A crossing with the same side before and after it (a touch, a crossing into an overlapping
    // region) cuts nothing; the ends bound the stretches round the start of a closed contour.
    for (geo_list_node* n = geo_list_first(w->vertices); n; n = geo_node_next(n)) {
        auto* v = dataOf<cam_isect_vertex>(n);
        const bool keptBoth = hasAny(v, kept.before) && hasAny(v, kept.after);
        const bool droppedBoth = hasAny(v, kept.droppedBefore) && hasAny(v, kept.droppedAfter);
        if (v != start && v != end && (keptBoth || droppedBoth))
            cam_isect_set_done(v, false);
    }
    geo_list* made = geo_list_new();
    if (!made)
        return false;
    cam_isect_pieces pieces;
    cam_isect_collect_pieces(w, pred, &pieces);
    cam_loops_from_pieces(&pieces, made);
    std::vector<cam_contour*> loops;
    for (geo_list_node* n = geo_list_first(made); n; n = geo_node_next(n))
        loops.push_back(dataOf<cam_contour>(n));
    geo_list_delete(made);
    joinContinuing(loops);
    bool ok = true;
    for (cam_contour* c : loops)
        if (!geo_list_append(out, c)) {
            cam_contour_free(c);
            ok = false;
        }
    return ok;
}

// The clipping into out, or into a new list when out is null; null when out of memory (a new
// list is then freed).
template <class Keeps>
geo_list* clipInto(const cam_contour* contour, const std::vector<const cam_contour*>& cutters, Keeps keeps,
                   ClipSides kept, cam_piece_pred pred, geo_list* out)
{
    geo_list* list = out ? out : geo_list_new();
    if (list && clipContour(contour, cutters, keeps, kept, pred, list))
        return list;
    if (!out)
        geo_list_delete_with(list, cam_contour_free);
    return nullptr;
}

} // namespace

geo_list* cam_contour_clip_by_regions(const cam_contour* contour, const geo_list* regions, geo_list* out)
{
    std::vector<const cam_contour*> cutters;
    for (geo_list_node* r = geo_list_first(regions); r; r = geo_node_next(r))
        for (geo_list_node* c = geo_list_first(dataOf<cam_region>(r)->contours); c; c = geo_node_next(c))
            cutters.push_back(dataOf<cam_contour>(c));
    const auto outside = [regions](const geo_point& p) {
        return cam_regions_classify_point(regions, &p) == CAM_OUTSIDE;
    };
    return clipInto(contour, cutters, outside, kClipOutside, keptOutside, out);
}

geo_list* cam_contour_clip_by_region(const cam_contour* contour, const cam_contour* region_contour, geo_list* out)
{
    if (!region_contour)
        return out ? out : geo_list_new();
    const auto inside = [region_contour](const geo_point& p) {
        return cam_contour_classify_point(region_contour, &p) == CAM_INSIDE;
    };
    return clipInto(contour, {region_contour}, inside, kClipInside, keptInside, out);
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

bool cam_path_add_use(geo_list* paths, geo_point* end_out, cam_edge_use* use)
{
    geo_point start;
    if (!paths || !use || !cam_edge_use_start_point(use, &start)) {
        cam_edge_use_free(use);
        return false;
    }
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

bool cam_path_add_uses(bool joined, geo_point* end_out, geo_list* uses, geo_list* paths)
{
    if (!uses || !paths)
        return false;
    bool ok = true;
    if (!joined) {
        while (geo_list_count(uses)) {
            auto* use = static_cast<cam_edge_use*>(geo_list_first_data(uses));
            geo_list_remove_first(uses);
            ok = cam_path_add_use(paths, end_out, use) && ok;
        }
        return ok;
    }
    geo_point start;
    if (!cam_edge_use_start_point(static_cast<cam_edge_use*>(geo_list_first_data(uses)), &start))
        return true;
    dropLooseEnd(paths, start);
    cam_contour* path = pathEndingAt(paths, start);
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
