#include "geometry/cam/combine/Combine.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourCuts.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/IsectRecords.h"
#include "geometry/cam/model/JointClosing.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <tuple>
#include <vector>

namespace {

// Pieces chain onto an end this close (in point tolerances) before any other ...
constexpr double kExactMatch = 0.1;
// ... and onto the nearest end within this distance; a loop closes within it too.
constexpr double kLoopClosing = CAM_LOOP_REACH_TOLERANCES;

// A place on a loop: a use and an edge parameter there.
struct LoopPlace {
    cam_edge_use* use;
    double t;
};

LoopPlace placeOf(const cam_isect_vertex* v)
{
    return {v->use, v->param.t};
}

bool atUseStart(const LoopPlace& p)
{
    return std::fabs(p.t - cam_edge_use_start_param(p.use).t) <= geo_numeric_tolerance();
}

bool atUseEnd(const LoopPlace& p)
{
    return std::fabs(p.t - cam_edge_use_end_param(p.use).t) <= geo_numeric_tolerance();
}

geo_point pointBetween(const cam_edge_use* use, double t0, double t1)
{
    return cam_edge_use_mid_between(use, t0, t1);
}

// A point of the stretch from w forward to v; false when the stretch has none (v at the start
// of an open contour).
bool sampleBefore(const LoopPlace& w, const LoopPlace& v, geo_point& out)
{
    const double n = geo_numeric_tolerance();
    if (w.use == v.use && before(v.use->direction, w.t, v.t) && std::fabs(v.t - w.t) > n) {
        out = pointBetween(v.use, w.t, v.t);
        return true;
    }
    if (!atUseStart(v)) {
        out = pointBetween(v.use, cam_edge_use_start_param(v.use).t, v.t);
        return true;
    }
    const cam_edge_use* prev = cam_edge_use_prev(v.use);
    if (!prev)
        return false;
    out = w.use == prev && !atUseEnd(w) ? pointBetween(prev, w.t, cam_edge_use_end_param(prev).t)
                                        : wholeUseMiddle(prev);
    return true;
}

// The mirror image: a point of the stretch from v forward to w.
bool sampleAfter(const LoopPlace& v, const LoopPlace& w, geo_point& out)
{
    const double n = geo_numeric_tolerance();
    if (w.use == v.use && before(v.use->direction, v.t, w.t) && std::fabs(v.t - w.t) > n) {
        out = pointBetween(v.use, v.t, w.t);
        return true;
    }
    if (!atUseEnd(v)) {
        out = pointBetween(v.use, v.t, cam_edge_use_end_param(v.use).t);
        return true;
    }
    const cam_edge_use* next = cam_edge_use_next(v.use);
    if (!next)
        return false;
    out = w.use == next && !atUseStart(w) ? pointBetween(next, cam_edge_use_start_param(next).t, w.t)
                                          : wholeUseMiddle(next);
    return true;
}

std::vector<cam_isect_vertex*> verticesOf(const cam_contour* loop)
{
    std::vector<cam_isect_vertex*> vs;
    for (geo_list_node* n = geo_list_first(loop->vertices); n; n = geo_node_next(n))
        vs.push_back(dataOf<cam_isect_vertex>(n));
    return vs;
}

// The side of the stretches next to the node's vertex, walking back (or on) past stretches
// that lie on the contour tested.
int sideWalk(const geo_list_node* node, const cam_region* region, bool backward)
{
    const auto* v = dataOf<cam_isect_vertex>(node);
    const cam_contour* loop = v->use->contour;
    const cam_contour* other = v->partner ? v->partner->use->contour : nullptr;
    if (!region && !other)
        return CAM_UNDETERMINED;
    const std::vector<cam_isect_vertex*> vs = verticesOf(loop);
    const long m = static_cast<long>(vs.size());
    long j = 0;
    while (j < m && vs[j] != v)
        ++j;
    const double p = geo_point_tolerance();
    // Each round moves one vertex farther: at most once round the loop.
    for (long round = 0; round <= m && j < m; ++round) {
        long k = -1;
        for (long s = 1; s < m && k < 0; ++s) {
            long c = backward ? j - s : j + s;
            if (c < 0 || c >= m) {
                if (!loop->closed)
                    break;
                c = (c + m) % m;
            }
            if (geo_point_dist(&vs[c]->point, &vs[j]->point) > p)
                k = c;
        }
        LoopPlace far = placeOf(vs[j]);
        if (k >= 0)
            far = placeOf(vs[k]);
        else if (!loop->closed) {
            cam_edge_use* end = backward ? cam_contour_first_use(loop) : cam_contour_last_use(loop);
            far = {end, backward ? cam_edge_use_start_param(end).t : cam_edge_use_end_param(end).t};
        }
        geo_point sample;
        const bool sampled = backward ? sampleBefore(far, placeOf(vs[j]), sample)
                                      : sampleAfter(placeOf(vs[j]), far, sample);
        if (!sampled)
            return CAM_UNDETERMINED;
        const int side =
            region ? cam_region_side_of_point(region, &sample) : cam_contour_side_of_point(other, &sample);
        if (side == CAM_INSIDE || side == CAM_OUTSIDE)
            return side;
        if (k < 0)
            return CAM_UNDETERMINED;
        j = k;
    }
    return CAM_UNDETERMINED;
}

// The middle of a piece: of its stretch on one use, else of the longer of its two partial uses.
geo_point pieceMiddle(const cam_isect_piece& piece)
{
    if (piece.start_use == piece.end_use)
        return pointBetween(piece.start_use, piece.start_param.t, piece.end_param.t);
    const double rest = std::fabs(cam_edge_use_end_param(piece.start_use).t - piece.start_param.t);
    const double begin = std::fabs(piece.end_param.t - cam_edge_use_start_param(piece.end_use).t);
    return rest >= begin ? pointBetween(piece.start_use, piece.start_param.t, cam_edge_use_end_param(piece.start_use).t)
                         : pointBetween(piece.end_use, cam_edge_use_start_param(piece.end_use).t, piece.end_param.t);
}

// Sets the sides of the stretch a shared-stretch start mark begins: in when kept, else out.
void setSharedSides(cam_isect_vertex* start, cam_isect_vertex* end, bool kept)
{
    start->flags &= ~std::uint32_t{CAM_ISECT_AFTER_IN | CAM_ISECT_AFTER_OUT};
    end->flags &= ~std::uint32_t{CAM_ISECT_BEFORE_IN | CAM_ISECT_BEFORE_OUT};
    cam_isect_set_side_flags(start, kept ? CAM_ISECT_AFTER_IN : CAM_ISECT_AFTER_OUT);
    cam_isect_set_side_flags(end, kept ? CAM_ISECT_BEFORE_IN : CAM_ISECT_BEFORE_OUT);
}

// Among the vertices at one place, the ends of shared stretches go first and their starts
// last, so that a shared stretch runs from its start mark straight to its end mark whatever
// order the crossings were found in.
void endsFirstStartsLast(cam_contour* loop)
{
    constexpr std::uint32_t kStarts = CAM_ISECT_SAME_START | CAM_ISECT_OPPOSITE_START;
    constexpr std::uint32_t kEnds = CAM_ISECT_SAME_END | CAM_ISECT_OPPOSITE_END;
    const int count = geo_list_count(loop->vertices);
    // A bubble sort of the runs at one place: at most one pass per vertex.
    for (int pass = 0; pass < count; ++pass) {
        bool swapped = false;
        for (geo_list_node* n = geo_list_first(loop->vertices); n && geo_node_next(n); n = geo_node_next(n)) {
            const auto* v = dataOf<cam_isect_vertex>(n);
            const auto* w = dataOf<cam_isect_vertex>(geo_node_next(n));
            const bool misplaced = (hasAny(v, kStarts) && !hasAny(w, kStarts)) || (hasAny(w, kEnds) && !hasAny(v, kEnds));
            // Found out of travel order, w may lie at the end of the use before v's.
            if (misplaced && (cam_isect_same_place(v, w) || cam_isect_same_place(w, v))) {
                geo_node_swap_data(n, geo_node_next(n));
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

// A stretch two loops share running the same way bounds the combined area once: the earlier
// loop of the list keeps it and the later one yields its copy. One they share running opposite
// ways has the material of only one of them on either side: neither copy bounds the area.
void settleSharedStretches(geo_list* loops)
{
    constexpr std::uint32_t kMarks =
        CAM_ISECT_SAME_START | CAM_ISECT_SAME_END | CAM_ISECT_OPPOSITE_START | CAM_ISECT_OPPOSITE_END;
    auto settle = [](cam_isect_vertex* start, cam_isect_vertex* end, bool kept) {
        setSharedSides(start, end, kept);
        start->flags &= ~kMarks;
        end->flags &= ~kMarks;
    };
    for (geo_list_node* l = geo_list_first(loops); l; l = geo_node_next(l)) {
        const auto* loop = dataOf<cam_contour>(l);
        for (geo_list_node* n = geo_list_first(loop->vertices); n && geo_node_next(n); n = geo_node_next(n)) {
            auto* v = dataOf<cam_isect_vertex>(n);
            auto* w = dataOf<cam_isect_vertex>(geo_node_next(n));
            if (hasAny(v, CAM_ISECT_DONE) || hasAny(w, CAM_ISECT_DONE))
                continue;
            if (hasAny(v, CAM_ISECT_OPPOSITE_START) && hasAny(w, CAM_ISECT_OPPOSITE_END)) {
                settle(v, w, false);
                continue;
            }
            if (!hasAny(v, CAM_ISECT_SAME_START) || !hasAny(w, CAM_ISECT_SAME_END))
                continue;
            settle(v, w, true);
            cam_isect_vertex* p = v->partner;
            cam_isect_vertex* q = w->partner;
            if (p && q && hasAny(p, CAM_ISECT_SAME_START) && hasAny(q, CAM_ISECT_SAME_END))
                settle(p, q, false);
        }
    }
}

// The unit directions in which a loop leaves a point of it, backwards along the stretch that
// arrives there and forwards along the one that goes on: at a joint those of the two uses met
// there, passing over uses shorter than the point tolerance (whose tangents are noise). False
// where a tangent cannot be had.
bool directionsAt(const cam_isect_vertex* v, geo_point& back, geo_point& on)
{
    const double tol = geo_point_tolerance();
    const auto tiny = [tol](const cam_edge_use* u) {
        return u->edge && u->edge->box.xmax - u->edge->box.xmin <= tol && u->edge->box.ymax - u->edge->box.ymin <= tol;
    };
    // Each step passes one use: at most once round the loop.
    const int uses = geo_list_count(v->use->contour->uses);
    const auto pass = [&](cam_edge_use* u, cam_edge_use* (*step)(const cam_edge_use*)) {
        for (int k = 0; u && tiny(u) && k < uses; ++k)
            u = step(u);
        return u && !tiny(u) ? u : nullptr;
    };
    geo_point start, end;
    if (!cam_edge_use_start_point(v->use, &start) || !cam_edge_use_end_point(v->use, &end))
        return false;
    const bool atStart = geo_point_dist(&v->point, &start) <= tol;
    const bool atEnd = geo_point_dist(&v->point, &end) <= tol;
    bool ok;
    if (atEnd || atStart) {
        const cam_edge_use* arriving = pass(atEnd ? v->use : cam_edge_use_prev(v->use), cam_edge_use_prev);
        const cam_edge_use* leaving = pass(atEnd ? cam_edge_use_next(v->use) : v->use, cam_edge_use_next);
        ok = arriving && leaving && arriving != leaving && cam_edge_use_end_tangent(arriving, &back) &&
             cam_edge_use_start_tangent(leaving, &on);
    } else {
        ok = !tiny(v->use) && cam_edge_use_tangent_at(v->use, &v->param, &on);
        back = on;
    }
    back = {-back.x, -back.y};
    return ok && geo_vec_normalize(&back, &back) && geo_vec_normalize(&on, &on);
}

constexpr double kFullTurn = 2 * std::numbers::pi;

// The angle from a to b counter-clockwise, in [0, 2 pi).
double turnFrom(const geo_point& a, const geo_point& b)
{
    const double t = std::atan2(geo_vec_cross(&a, &b), geo_vec_dot(&a, &b));
    return t < 0 ? t + kFullTurn : t;
}

// Whether the loops of a vertex and its partner only touch there: both stretches of the
// partner's loop leave the point into one of the two angles the vertex's loop makes there. The
// kinds made for each pair of uses meeting at such a point (the joints of both loops, or a joint
// on the side of the other) tell nothing: each pair's tangents say crossing, and the order of
// the vertices at the place decided which stretches of the loops were kept. Directions within
// the numeric tolerance of each other (a shared stretch, a tangency) are left to the kinds.
bool onlyTouch(const cam_isect_vertex* v)
{
    const cam_isect_vertex* p = v->partner;
    geo_point a[2], b[2];
    if (!p || p->use->contour == v->use->contour || hasAny(v, CAM_ISECT_DONE) ||
        hasAny(v, CAM_ISECT_SAME_START | CAM_ISECT_SAME_END | CAM_ISECT_OPPOSITE_START | CAM_ISECT_OPPOSITE_END) ||
        !directionsAt(v, a[0], a[1]) || !directionsAt(p, b[0], b[1]))
        return false;
    const double n = geo_numeric_tolerance();
    const double span = turnFrom(a[0], a[1]);
    if (span <= n || span >= kFullTurn - n)
        return false;
    bool first[2];
    for (int k = 0; k < 2; ++k) {
        const double t = turnFrom(a[0], b[k]);
        if (t <= n || t >= kFullTurn - n || std::fabs(t - span) <= n)
            return false;
        first[k] = t < span;
    }
    return first[0] == first[1];
}

// Drops the vertices, with their partners, where two loops only touch (onlyTouch).
void dropTouches(geo_list* loops)
{
    for (geo_list_node* l = geo_list_first(loops); l; l = geo_node_next(l))
        for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(l)->vertices); n; n = geo_node_next(n))
            if (onlyTouch(dataOf<cam_isect_vertex>(n)))
                cam_isect_set_done(dataOf<cam_isect_vertex>(n), true);
    for (geo_list_node* l = geo_list_first(loops); l; l = geo_node_next(l))
        cam_contour_remove_done_vertices(dataOf<cam_contour>(l), true);
}

// Makes the loop the owner of the uses from the node on.
void adoptFrom(geo_list_node* n, cam_contour* loop)
{
    for (; n; n = geo_node_next(n))
        dataOf<cam_edge_use>(n)->contour = loop;
}

// Moves the nodes after first and before last, which lie in that order in the list, onto the
// tail of target: when they are all the list holds but its ends, at once.
void moveBetween(geo_list* list, geo_list_node* first, geo_list_node* last, geo_list* target)
{
    if (geo_node_next(first) == last)
        return;
    if (first != geo_list_first(list) || last != geo_node_next(list)) {
        geo_list_move_range(list, geo_node_next(first), last, target);
        return;
    }
    geo_list ends = {};
    geo_list_move_range(list, first, geo_node_next(first), &ends);
    geo_list_move_range(list, last, nullptr, &ends);
    geo_list_splice(target, list);
    geo_list_splice(list, &ends);
}

// Appends the piece's stretch to the loop's uses, which the loop owns from then on. Its end
// uses are always copied (trimmed); with take, the uses lying whole between them move out of
// their contour into the loop, where their copies would have gone: no vertex and no later piece
// can point at them, since a piece runs between two vertices that follow each other along the
// contour.
void appendPieceStretch(const cam_isect_piece& piece, bool take, cam_contour* loop)
{
    geo_list* uses = loop->uses;
    cam_contour* contour = piece.start_use->contour;
    // The sole piece of a contour of one use moves that use over, trimmed as its copy would be.
    cam_edge_use* only = piece.start_use;
    if (take && piece.sole && before(only->direction, piece.start_param.t, piece.end_param.t) &&
        !nearParam(piece.start_param.t, piece.end_param.t)) {
        geo_list_splice(uses, contour->uses);
        only->contour = loop;
        // Both ends at once, the edge's box worked out once; as the use's span where the edge
        // refuses the range.
        const bool back = only->direction < 0;
        if (!geo_edge_set_range(only->edge, back ? &piece.end_param : &piece.start_param,
                                back ? &piece.start_param : &piece.end_param))
            cam_edge_use_set_span(only, &piece.start_param, &piece.end_param);
        if (!(only->edge->end.t - only->edge->start.t > geo_numeric_tolerance())) {
            geo_list_remove_last(uses);
            cam_edge_use_free(only);
        }
        return;
    }
    geo_list_node* first = take && contour && piece.start_use != piece.end_use
                               ? geo_list_find(contour->uses, piece.start_use)
                               : nullptr;
    // A stretch to the contour's last use ends at its last node.
    geo_list_node* last = first && geo_list_last_data(contour->uses) == piece.end_use ? geo_node_next(contour->uses)
                                                                                        : geo_node_next(first);
    while (last && geo_node_data(last) != piece.end_use)
        last = geo_node_next(last);
    // A stretch running past the contour's end back to its start is copied.
    if (!last) {
        geo_list_node* tail = geo_node_next(uses);
        cam_contour_copy_between(piece.start_use, &piece.start_param, piece.end_use, &piece.end_param, 0, uses);
        adoptFrom(tail ? geo_node_next(tail) : geo_list_first(uses), loop);
        return;
    }
    auto keep = [uses, loop](cam_edge_use* copy) {
        if (!copy)
            return;
        copy->contour = loop;
        if (!geo_list_append(uses, copy))
            cam_edge_use_free(copy);
    };
    keep(cam_edge_use_copy_trimmed(piece.start_use, &piece.start_param, nullptr));
    // A use spanning no parameter has no copy; the others move over together.
    cam_use_read_ahead ahead(last->previous, false, true);
    for (geo_list_node* n = last->previous; n != first;) {
        ahead.step();
        geo_list_node* previous = n->previous;
        auto* use = dataOf<cam_edge_use>(n);
        if (!(use->edge->end.t - use->edge->start.t > geo_numeric_tolerance())) {
            geo_list_remove(contour->uses, n);
            cam_edge_use_free(use);
        } else
            use->contour = loop;
        n = previous;
    }
    moveBetween(contour->uses, first, last, uses);
    keep(cam_edge_use_copy_trimmed(piece.end_use, nullptr, &piece.end_param));
}

} // namespace

int cam_contour_side_of_point(const cam_contour* contour, const geo_point* p)
{
    if (!contour || !p)
        return CAM_UNDETERMINED;
    if (contour->closed)
        return cam_contour_classify_point(contour, p);
    cam_contour_pos pos;
    geo_point foot, point, tangent = {0, 0};
    if (!cam_contour_nearest_point(contour, p, true, &pos, &foot) ||
        !cam_edge_use_point_tangent_at(pos.use, &pos.param, &point, &tangent))
        return CAM_UNDETERMINED;
    const double tol = geo_point_tolerance();
    if (std::fabs(p->x - foot.x) <= tol && std::fabs(p->y - foot.y) <= tol)
        return CAM_ON_BOUNDARY;
    geo_point away;
    geo_vec_sub(p, &foot, &away);
    return geo_vec_cross(&tangent, &away) < 0 ? CAM_OUTSIDE : CAM_INSIDE;
}

int cam_region_side_of_point(const cam_region* region, const geo_point* p)
{
    const cam_contour* first = region ? cam_region_outer(region) : nullptr;
    if (!first || !p)
        return CAM_UNDETERMINED;
    if (!first->closed) {
        cam_contour_pos pos;
        geo_point foot;
        return cam_contour_side_of_point(cam_region_nearest_contour(region, p, true, &pos, &foot), p);
    }
    const int r = cam_region_classify_point(region, p);
    if (cam_contour_orientation(first) != CAM_CW || r >= CAM_ON_BOUNDARY)
        return r;
    return r == CAM_INSIDE ? CAM_OUTSIDE : CAM_INSIDE;
}

int cam_isect_side_before(const geo_list_node* vertex, const cam_region* region)
{
    return vertex ? sideWalk(vertex, region, true) : CAM_UNDETERMINED;
}

int cam_isect_side_after(const geo_list_node* vertex, const cam_region* region)
{
    return vertex ? sideWalk(vertex, region, false) : CAM_UNDETERMINED;
}

void cam_isect_classify_sides(geo_list_node* vertex, const cam_region* region)
{
    auto* v = dataOf<cam_isect_vertex>(vertex);
    if (hasAny(v, CAM_ISECT_DONE))
        return;
    if (geo_list_count(v->use->contour->vertices) == 1) {
        cam_isect_set_done(v, true);
        return;
    }
    // The stretch a shared-stretch mark begins or ends is settled with its partner loop's copy:
    // the mark decides only its other side, and stays.
    const bool starts = hasAny(v, CAM_ISECT_SAME_START | CAM_ISECT_OPPOSITE_START);
    const bool ends = hasAny(v, CAM_ISECT_SAME_END | CAM_ISECT_OPPOSITE_END);
    const int sideBefore = hasAny(v, CAM_ISECT_BEFORE_IN)    ? CAM_INSIDE
                           : hasAny(v, CAM_ISECT_BEFORE_OUT) ? CAM_OUTSIDE
                           : ends                            ? CAM_UNDETERMINED
                                                             : cam_isect_side_before(vertex, region);
    const int sideAfter = hasAny(v, CAM_ISECT_AFTER_IN)    ? CAM_INSIDE
                          : hasAny(v, CAM_ISECT_AFTER_OUT) ? CAM_OUTSIDE
                          : starts                         ? CAM_UNDETERMINED
                                                           : cam_isect_side_after(vertex, region);
    if (sideBefore < CAM_ON_BOUNDARY)
        cam_isect_set_side_flags(v, sideBefore == CAM_INSIDE ? CAM_ISECT_BEFORE_IN : CAM_ISECT_BEFORE_OUT);
    if (sideAfter < CAM_ON_BOUNDARY)
        cam_isect_set_side_flags(v, sideAfter == CAM_INSIDE ? CAM_ISECT_AFTER_IN : CAM_ISECT_AFTER_OUT);
    if (sideBefore < CAM_ON_BOUNDARY && sideBefore == sideAfter)
        cam_isect_set_done(v, false);
}

void cam_contour_classify_vertices(cam_contour* loop, const cam_region* region)
{
    if (!loop || !loop->vertices)
        return;
    for (geo_list_node* n = geo_list_first(loop->vertices); n; n = geo_node_next(n))
        cam_isect_classify_sides(n, region);
}

bool cam_isect_merge_coincident(cam_contour* loop)
{
    bool changed = false;
    cam_use_cursor uses(loop);
    for (geo_list_node* n = geo_list_first(loop->vertices); n && geo_node_next(n); n = geo_node_next(n)) {
        auto* v = dataOf<cam_isect_vertex>(n);
        auto* w = dataOf<cam_isect_vertex>(geo_node_next(n));
        // Where several uses meet at one point, w may lie at the end of the use before v's.
        if (!cam_isect_same_place(v, w, uses) && !cam_isect_same_place(w, v, uses))
            continue;
        cam_isect_vertex* drop = cam_isect_duplicate_choice(v, w);
        if (!drop || hasAny(drop, CAM_ISECT_DONE))
            continue;
        // The vertex that stays keeps a link to the contour crossed there.
        cam_isect_vertex* keep = drop == v ? w : v;
        if (!keep->partner && drop->partner) {
            keep->partner = drop->partner;
            keep->partner->partner = keep;
            drop->partner = nullptr;
        }
        cam_isect_set_done(drop, false);
        changed = true;
    }
    if (changed)
        cam_contour_remove_done_vertices(loop, false);
    return !changed;
}

bool cam_isect_cancel_overlaps(cam_contour* loop)
{
    bool changed = false;
    cam_use_cursor uses(loop);
    for (geo_list_node* n = geo_list_first(loop->vertices); n && geo_node_next(n); n = geo_node_next(n)) {
        auto* v = dataOf<cam_isect_vertex>(n);
        auto* w = dataOf<cam_isect_vertex>(geo_node_next(n));
        const bool touching = (hasAny(v, CAM_ISECT_SAME_END) && hasAny(w, CAM_ISECT_SAME_START)) ||
                              (hasAny(v, CAM_ISECT_OPPOSITE_END) && hasAny(w, CAM_ISECT_OPPOSITE_START));
        if (touching && !hasAny(v, CAM_ISECT_DONE) && !hasAny(w, CAM_ISECT_DONE) &&
            cam_isect_same_place(v, w, uses)) {
            cam_isect_set_done(v, true);
            cam_isect_set_done(w, true);
            changed = true;
        }
    }
    if (changed)
        cam_contour_remove_done_vertices(loop, true);
    return !changed;
}

void cam_contour_settle_vertices(cam_contour* loop)
{
    if (!loop || !loop->vertices)
        return;
    // Every pass that changes something removes a vertex.
    const int passes = geo_list_count(loop->vertices) + 1;
    for (int k = 0; k < passes && !cam_isect_merge_coincident(loop); ++k) {
    }
    for (int k = 0; k < passes && !cam_isect_cancel_overlaps(loop); ++k) {
    }
    cam_contour_classify_vertices(loop, nullptr);
}

void cam_contour_mark_ends(cam_contour* loop)
{
    cam_edge_use* first = cam_contour_first_use(loop);
    cam_edge_use* last = cam_contour_last_use(loop);
    if (!first || !last)
        return;
    auto* v = loop->vertices ? static_cast<cam_isect_vertex*>(geo_list_first_data(loop->vertices)) : nullptr;
    if (v && v->use == first && atUseStart(placeOf(v))) {
        cam_isect_unlink_partner(v);
        v->flags = (v->flags & ~std::uint32_t{CAM_ISECT_DONE}) | CAM_ISECT_AFTER_IN;
    } else {
        const geo_param start = cam_edge_use_start_param(first);
        cam_isect_vertex_new(first, &start, nullptr, nullptr, CAM_ISECT_KIND_OUT_IN, nullptr);
    }
    auto* w = static_cast<cam_isect_vertex*>(geo_list_last_data(loop->vertices));
    if (w && w != v && w->use == last && atUseEnd(placeOf(w))) {
        cam_isect_unlink_partner(w);
        w->flags = (w->flags & ~std::uint32_t{CAM_ISECT_DONE}) | CAM_ISECT_BEFORE_IN;
    } else {
        const geo_param end = cam_edge_use_end_param(last);
        cam_isect_vertex_new_last(last, &end, CAM_ISECT_KIND_IN_OUT);
    }
}

void cam_isect_collect_pieces(cam_contour* contour, cam_piece_pred pred, cam_isect_pieces* pieces)
{
    if (!contour || !contour->vertices || !pred || !pieces)
        return;
    cam_contour_remove_done_vertices(contour, false);
    int count = 0;
    for (geo_list_node* n = geo_list_first(contour->vertices); n && geo_node_next(n); n = geo_node_next(n)) {
        const auto* v = dataOf<cam_isect_vertex>(n);
        const auto* w = dataOf<cam_isect_vertex>(geo_node_next(n));
        if (!pred(v, w))
            continue;
        pieces->add({v->use, v->param, w->use, w->param, v->point, w->point});
        ++count;
    }
    // The contour's vertices lie on its own uses: no piece of another contour points into them.
    if (count == 1 && geo_list_count(contour->uses) == 1)
        pieces->items.back().sole = true;
}

bool cam_piece_pred_combine(const cam_isect_vertex* v, const cam_isect_vertex* w)
{
    if (v->use == w->use && std::fabs(v->param.t - w->param.t) <= geo_numeric_tolerance())
        return false;
    return (hasAny(v, CAM_ISECT_AFTER_IN) && hasAny(w, CAM_ISECT_BEFORE_IN)) ||
           (hasAny(v, CAM_ISECT_OPPOSITE_START) && hasAny(w, CAM_ISECT_OPPOSITE_END)) ||
           (hasAny(v, CAM_ISECT_OPPOSITE_START) && hasAny(w, CAM_ISECT_AFTER_IN)) ||
           (hasAny(v, CAM_ISECT_BEFORE_IN) && hasAny(w, CAM_ISECT_OPPOSITE_END));
}

void cam_pieces_drop_inside_islands(const geo_list* loops, cam_isect_pieces* pieces)
{
    std::vector<const cam_contour*> islands;
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n)) {
        const auto* loop = dataOf<cam_contour>(n);
        if (loop->closed && cam_contour_orientation(loop) == CAM_CW)
            islands.push_back(loop);
    }
    if (islands.empty() || !pieces)
        return;
    for (cam_isect_piece& piece : pieces->items) {
        if (piece.taken)
            continue;
        const geo_point middle = pieceMiddle(piece);
        for (const cam_contour* island : islands)
            if (island != piece.start_use->contour && cam_contour_classify_point(island, &middle) == CAM_OUTSIDE) {
                pieces->take(piece);
                break;
            }
    }
}

namespace {

// Whether a use copied into a loop is its original to the bit: the same ends as travelled, the
// same box, and still outlasting the closing; its ends go to start and end.
bool copiedAsIs(const cam_edge_use* copy, const cam_edge_use* original, double gap)
{
    geo_point start, end, s, e;
    return copy && copy != original && travelledEnds(copy, &start, &end) && travelledEnds(original, &s, &e) &&
           geo_point_same_bits(&start, &s) && geo_point_same_bits(&end, &e) &&
           !std::memcmp(&copy->edge->box, &original->edge->box, sizeof(geo_bbox)) &&
           cam_joint_use_outlasts(copy, start, end, gap);
}

// A loop of one piece that is its raw contour whole, whose offset walk found closing would change
// nothing there (CAM_CONTOUR_JOINTS_CLOSED, see RawOffset.cpp's PieceWalk), closes as it is with
// that contour's box: the uses inside the piece moved over unchanged, and its first and last
// ones, copied as trimmed at their own ends, are checked to be their originals.
struct WholeClosedContour {
    const cam_contour* contour;
    int count;
    cam_edge_use *first, *last;

    explicit WholeClosedContour(const cam_contour* from)
        : contour(from), count(geo_list_count(from->uses)), first(cam_contour_first_use(from)),
          last(cam_contour_last_use(from))
    {
    }

    bool closes(const cam_isect_piece& piece, const cam_contour* loop, double gap) const
    {
        return (contour->flags & CAM_CONTOUR_JOINTS_CLOSED) && count >= 2 && piece.start_use == first &&
               piece.end_use == last && geo_list_count(loop->uses) == count &&
               copiedAsIs(cam_contour_first_use(loop), first, gap) && copiedAsIs(cam_contour_last_use(loop), last, gap);
    }
};

// The orientation of a loop made of the contour whole: as the offset walk proved it, if it did.
int wholeLoopOrientation(const cam_contour* from, const cam_contour* loop)
{
    if (loop->closed && (from->flags & CAM_CONTOUR_WALKED_CCW))
        return CAM_CCW;
    if (loop->closed && (from->flags & CAM_CONTOUR_WALKED_CW))
        return CAM_CW;
    return cam_contour_orientation(loop);
}

// Where several raw uses cross within the point tolerance of each other (the cusp of an inward
// offset past a curve's smallest radius of curvature), a stretch may seem valid beside the one
// that is, by less than the tolerance, though no valid stretch leads into it. A loop begun there
// runs into the valid loop and round it back to a piece it has taken: the stretch before that
// piece is the loop's tail, which goes to tail (open), and the rest closes. False when the loop's
// end meets none of its later pieces' starts or out of memory.
bool cutTail(cam_contour* loop, const std::vector<std::pair<geo_point, geo_list_node*>>& begins, cam_contour** tail)
{
    geo_point end;
    if (!cam_contour_end_point(loop, &end))
        return false;
    const double exact = kExactMatch * geo_point_tolerance();
    for (std::size_t k = 1; k < begins.size(); ++k) {
        if (geo_point_dist(&begins[k].first, &end) > exact || !begins[k].second)
            continue;
        cam_contour* cut = cam_contour_new(nullptr, nullptr);
        if (!cut)
            return false;
        geo_list_move_range(loop->uses, geo_list_first(loop->uses), geo_node_next(begins[k].second), cut->uses);
        adoptFrom(geo_list_first(cut->uses), cut);
        cut->source = loop->source;
        cam_contour_update_closed(cut);
        cam_contour_close_joints(cut, geo_point_tolerance());
        *tail = cut;
        return true;
    }
    return false;
}

// A start more than this many cells from the origin is left out of the index: it lies farther
// than the loop closing from any point inside, and a loop ending out there is searched the
// whole way. Within it, the rounding of a point's cell stays far below a cell.
constexpr double kIndexedCells = 1e12;

bool startCellOf(const geo_point& p, double size, std::int64_t* row, std::int64_t* col)
{
    const double r = std::floor(p.y / size), c = std::floor(p.x / size);
    if (!(std::fabs(r) < kIndexedCells) || !(std::fabs(c) < kIndexedCells))
        return false;
    *row = static_cast<std::int64_t>(r);
    *col = static_cast<std::int64_t>(c);
    return true;
}

void indexStarts(cam_isect_pieces& pieces, double size)
{
    pieces.startCells.clear();
    for (std::size_t k = 0; k < pieces.items.size(); ++k) {
        std::int64_t row, col;
        if (startCellOf(pieces.items[k].start, size, &row, &col))
            pieces.startCells.push_back({row, col, k});
    }
    std::sort(pieces.startCells.begin(), pieces.startCells.end(), [](const auto& a, const auto& b) {
        return std::tie(a.row, a.col, a.item) < std::tie(b.row, b.col, b.item);
    });
    pieces.startsIndexed = pieces.items.size();
    pieces.startCellSize = size;
}

// The pieces from `from` on not taken whose starts may lie within reach of the point, in their
// order: those in the cells about it (an index of the starts, cells twice the reach wide), or,
// for a point outside the index, every one. The walk over every piece left, wherever a loop's
// next start lay off its end by a rounding, made the loops of a smooth outline's offset
// quadratic in its uses.
const std::vector<std::size_t>& startsNear(cam_isect_pieces& pieces, const geo_point& point, double reach,
                                           std::size_t from)
{
    thread_local std::vector<std::size_t> near;
    near.clear();
    const std::vector<cam_isect_piece>& items = pieces.items;
    const double size = 2 * reach;
    std::int64_t row, col;
    if (!startCellOf(point, size, &row, &col)) {
        for (std::size_t k = from; k < items.size(); ++k)
            if (!items[k].taken)
                near.push_back(k);
        return near;
    }
    if (pieces.startsIndexed != items.size() || pieces.startCellSize != size)
        indexStarts(pieces, size);
    for (std::int64_t r = row - 1; r <= row + 1; ++r)
        for (std::int64_t c = col - 1; c <= col + 1; ++c) {
            const cam_isect_pieces::StartCell key = {r, c, 0};
            auto at = std::lower_bound(pieces.startCells.begin(), pieces.startCells.end(), key,
                                       [](const auto& a, const auto& b) { return std::tie(a.row, a.col) < std::tie(b.row, b.col); });
            for (; at != pieces.startCells.end() && at->row == r && at->col == c; ++at)
                if (at->item >= from && !items[at->item].taken)
                    near.push_back(at->item);
        }
    std::sort(near.begin(), near.end());
    return near;
}

// Whether a loop could go on past the piece: its end closes the loop at start, or another
// piece not taken starts there. reach: the loop closing, which the index of starts is made for.
bool leadsOn(cam_isect_pieces& pieces, std::size_t piece, const geo_point& start, double exact, double reach)
{
    const geo_point end = pieces.items[piece].end;
    if (geo_point_dist(&end, &start) <= exact)
        return true;
    for (std::size_t k : startsNear(pieces, end, reach, pieces.firstLeft))
        if (k != piece && geo_point_dist(&pieces.items[k].start, &end) <= exact)
            return true;
    return false;
}

// Where many raw uses cross within the point tolerance of each other (the cusp of an inward
// offset past a smooth outline's smallest radius of curvature), several pieces may start at the
// end of a loop's piece, a stray stretch beside the valid one that runs within the tolerance of
// it. A loop that took the stray comes to a dead end at the stray's end: the stray's uses go
// and a piece beside it that leads on takes its place. The stray stays taken. Null when none
// does.
cam_isect_piece* pieceBesideStray(cam_isect_pieces& pieces, const geo_point& strayStart, const geo_point& start,
                                  double exact, double reach)
{
    // leadsOn asks for starts again: the candidates are copied first.
    const std::vector<std::size_t> candidates = startsNear(pieces, strayStart, reach, pieces.firstLeft);
    for (std::size_t k : candidates)
        if (geo_point_dist(&pieces.items[k].start, &strayStart) <= exact && leadsOn(pieces, k, start, exact, reach))
            return &pieces.items[k];
    return nullptr;
}

// The piece left that goes on from a loop's end, as the walk over the pieces left in their order
// finds it: the nearest start within reach (the later of equal ones), or the first at the very
// end point, where the walk stops; its distance into nearest. Past the first piece left, only
// the starts near the end are weighed.
cam_isect_piece* continuation(cam_isect_pieces& pieces, const geo_point& end, double reach, double* nearest)
{
    std::vector<cam_isect_piece>& items = pieces.items;
    cam_isect_piece* piece = nullptr;
    *nearest = reach;
    // False once the walk stops.
    auto weigh = [&](std::size_t k) {
        cam_isect_piece& candidate = items[k];
        if (candidate.taken)
            return true;
        const double d = geo_point_dist(&candidate.start, &end);
        if (d <= *nearest) {
            *nearest = d;
            piece = &candidate;
        }
        return *nearest > 0;
    };
    const std::size_t first = pieces.firstLeft;
    if (!(reach > 0) || first >= items.size() || !weigh(first))
        return piece;
    for (std::size_t k : startsNear(pieces, end, reach, first + 1))
        if (!weigh(k))
            break;
    return piece;
}

// Moves the first piece that may be left on past the pieces taken.
void skipTaken(cam_isect_pieces& pieces)
{
    while (pieces.firstLeft < pieces.items.size() && pieces.items[pieces.firstLeft].taken)
        ++pieces.firstLeft;
}

// Where a loop goes on from a piece's end to a start off it by more than the exact match yet
// within the point tolerance, the closing would leave the joint as it is (a wider gap it joins):
// the two uses meet there (cam_edge_uses_meet_near). Left open, each such gap took a triangle off
// the area the loop encloses and left a hole a ray could pass.
void meetAcrossGap(cam_edge_use* a, cam_edge_use* b)
{
    geo_point end, start;
    if (!a || !b || !cam_edge_use_end_point(a, &end) || !cam_edge_use_start_point(b, &start))
        return;
    const double gap = geo_point_dist(&end, &start);
    if (gap > kExactMatch * geo_point_tolerance() && gap <= geo_point_tolerance())
        cam_edge_uses_meet_near(a, b);
}

} // namespace

cam_contour* cam_loop_from_pieces(cam_isect_pieces* pieces, bool takeUses, int* orientation, cam_contour** tail)
{
    if (!pieces || !pieces->left)
        return nullptr;
    skipTaken(*pieces);
    std::vector<cam_isect_piece>& items = pieces->items;
    cam_isect_piece* piece = pieces->firstLeft < items.size() ? &items[pieces->firstLeft] : nullptr;
    // The loop owns its uses as they come: no walk over them all to hand them over.
    cam_contour* loop = piece ? cam_contour_new(nullptr, nullptr) : nullptr;
    if (!loop)
        return nullptr;
    const double p = geo_point_tolerance();
    const geo_point start = piece->start;
    const cam_contour* from = piece->start_use->contour;
    const geo_bbox fromBox = from->box;
    const WholeClosedContour whole(from);
    const cam_isect_piece firstPiece = *piece;
    int taken = 0;
    bool closed = false;
    // Where each piece begins: its start and the loop's last use before it.
    std::vector<std::pair<geo_point, geo_list_node*>> begins;
    // Whether each piece began within the exact match of the end of the one before.
    std::vector<bool> exactStart;
    geo_point reached = start; // the end of the last piece
    // Each round takes one piece.
    while (piece) {
        exactStart.push_back(!begins.empty() && geo_point_dist(&piece->start, &reached) <= kExactMatch * p);
        begins.emplace_back(piece->start, geo_node_next(loop->uses));
        appendPieceStretch(*piece, takeUses, loop);
        if (geo_list_node* before = begins.back().second; before && !exactStart.back())
            if (geo_list_node* after = geo_node_next(before))
                meetAcrossGap(dataOf<cam_edge_use>(before), dataOf<cam_edge_use>(after));
        const geo_point end = piece->end;
        reached = end;
        pieces->take(*piece);
        ++taken;
        piece = nullptr;
        // The nearest start continues the loop, and only one at the very end point stops the
        // search: where many raw uses cross within the point tolerance of each other (the cusp
        // of an inward offset past a smooth outline's smallest radius of curvature), a stray
        // stretch may start within the exact match of the end beside the valid stretch that
        // starts there.
        double nearest;
        skipTaken(*pieces);
        piece = continuation(*pieces, end, kLoopClosing * p, &nearest);
        const bool continued = piece && nearest <= kExactMatch * p;
        // A dead end after a piece that began at the very end of the one before.
        cam_isect_piece* beside = !piece && exactStart.back() && geo_point_dist(&start, &end) > kLoopClosing * p
                                      ? pieceBesideStray(*pieces, begins.back().first, start, kExactMatch * p,
                                                         kLoopClosing * p)
                                      : nullptr;
        if (beside) {
            for (geo_list_node* last = geo_node_next(loop->uses); last && last != begins.back().second;
                 last = geo_node_next(loop->uses)) {
                cam_edge_use_free(dataOf<cam_edge_use>(last));
                geo_list_remove_last(loop->uses);
            }
            begins.pop_back();
            exactStart.pop_back();
            --taken;
            piece = beside;
            continue;
        }
        // The loop closes near its start unless a piece continues its end exactly and the start
        // lies farther: a piece shorter than the closing distance (the offset of a short corner
        // use between two concave joints) would otherwise close on itself, and the loop of the
        // others across the gap it leaves.
        const double closing = geo_point_dist(&start, &end);
        if (geo_list_count(loop->uses) && closing <= kLoopClosing * p && (!continued || closing <= kExactMatch * p)) {
            closed = true;
            break;
        }
    }
    if (!geo_list_count(loop->uses)) {
        cam_contour_free(loop);
        return nullptr;
    }
    loop->source = from->source ? from->source : const_cast<cam_contour*>(from);
    // A loop whose end meets one of its later pieces exactly, and its own start only within the
    // closing reach, began on a stray beside the valid stretch (as at the tip where an offset's
    // two branches cross past a smooth outline's smallest radius of curvature): closed onto the
    // stray, its joints would meet raw lines nearly parallel to it at their crossings, far out.
    if (tail && (!closed || geo_point_dist(&start, &reached) > kExactMatch * p))
        closed = cutTail(loop, begins, tail) || closed;
    // The loop's own joint closes it onto its first piece.
    if (closed && taken > 1)
        meetAcrossGap(cam_contour_last_use(loop), cam_contour_first_use(loop));
    cam_contour_update_closed(loop);
    if (closed)
        loop->closed = 1;
    // Only uses within the point tolerance go: a tool path that lost a short corner arc would
    // have its neighbours rebuilt off their distance, into the wall. The closing also gives the
    // loop its box.
    // A loop of one piece is most often a whole contour, whose box it takes over.
    if (takeUses && taken == 1 && whole.closes(firstPiece, loop, p)) {
        loop->flags |= CAM_CONTOUR_JOINTS_CLOSED;
        loop->box = fromBox;
        cam_contour_update_closed(loop);
        if (orientation)
            *orientation = wholeLoopOrientation(from, loop);
    } else if (orientation)
        cam_loop_close_joints(loop, p, taken == 1 ? &fromBox : nullptr, orientation);
    else
        cam_contour_close_joints(loop, p);
    return loop;
}

geo_list* cam_loops_from_pieces(cam_isect_pieces* pieces, geo_list* out, bool takeUses, cam_known_orientations* known)
{
    if (!out)
        out = geo_list_new();
    if (!out)
        return nullptr;
    // Each loop takes at least one piece.
    while (pieces && pieces->left > 0) {
        int orientation = CAM_NO_ORIENTATION;
        cam_contour* tail = nullptr;
        cam_contour* loop = cam_loop_from_pieces(pieces, takeUses, &orientation, &tail);
        if (!loop)
            break;
        if (tail && !geo_list_append(out, tail))
            cam_contour_free(tail);
        // A closed loop without orientation is a sliver.
        if ((loop->closed && orientation == CAM_NO_ORIENTATION) || !geo_list_append(out, loop))
            cam_contour_free(loop);
        else if (known && loop->closed)
            known->push_back({loop, orientation});
    }
    return out;
}

void cam_contours_combine_pieces(geo_list* loops, geo_list* out)
{
    cam_isect_pieces pieces;
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n))
        cam_isect_collect_pieces(dataOf<cam_contour>(n), cam_piece_pred_combine, &pieces);
    cam_pieces_drop_inside_islands(loops, &pieces);
    cam_loops_from_pieces(&pieces, out);
}

geo_list* cam_contours_combine(geo_list* loops, geo_list* out)
{
    if (!out)
        out = geo_list_new();
    if (!out || !loops)
        return out;
    cam_contours_make_vertices(loops, false, false);
    dropTouches(loops);
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n))
        endsFirstStartsLast(dataOf<cam_contour>(n));
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n))
        cam_contour_settle_vertices(dataOf<cam_contour>(n));
    settleSharedStretches(loops);
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n))
        cam_contour_mark_ends(dataOf<cam_contour>(n));
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n))
        cam_contour_remove_done_vertices(dataOf<cam_contour>(n), true);
    cam_contours_combine_pieces(loops, out);
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n))
        cam_contour_clear_vertices(dataOf<cam_contour>(n));
    return out;
}

bool cam_isect_sample_between(const cam_isect_vertex* v, const cam_isect_vertex* w, geo_point* sample)
{
    return v && w && sample && sampleAfter(placeOf(v), placeOf(w), *sample);
}
