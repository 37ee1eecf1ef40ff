/*
 * Orders, cuts and copies along a contour, whose uses form a list and may run their edges forwards
 * or backwards. A place on it is a use plus a parameter on that use's edge, and order within one
 * use follows the use's direction instead of the bare parameter. Searches and edge intersections
 * supply such places, and trimmed copies or new spans then make the cuts. Splitting at extrema
 * replaces uses by new ones and frees the old, so pointers to replaced uses do not outlive the
 * call. Where spans are changed in place, the contour's box and closed state are worked out again
 * afterwards.
 */
#include "geometry/cam/model/ContourCuts.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The sampling passes of the near-sample search: each fraction of a use's span a third of the
// last, down to this one.
constexpr double kFirstFraction = 0.5;
// The passes run at 0.5, 0.165, about 0.054 and about 0.018 of the span; the next value, about
// 0.006, is below the last fraction and ends the search.
constexpr double kFractionStep = 0.33;
constexpr double kLastFraction = 0.01;

} // namespace

int cam_contour_pos_compare(const cam_edge_use* a, double ta, const cam_edge_use* b, double tb)
{
    // Two null uses also count as the same use here: 0 within the tolerance, else 1.
    if (a == b) {
        if (std::fabs(ta - tb) <= geo_numeric_tolerance())
            return 0;
        return a && before(a->direction, ta, tb) ? -1 : 1;
    }
    // The walk below runs from a to the end of the list without wrapping, so on a closed contour a
    // use listed before a gives 1, as does a use the list does not hold.
    if (!a || !b || !a->contour)
        return 1;
    // b's use follows a's use when it comes later in the list.
    for (geo_list_node* n = geo_list_find(a->contour->uses, a); n; n = geo_node_next(n))
        if (geo_node_data(n) == b)
            return -1;
    return 1;
}

cam_edge_use* cam_contour_split_at_nearest(cam_contour* contour, const geo_point* p, geo_point* at)
{
    cam_contour_pos pos;
    geo_point foot;
    // With use ends as candidates a foot can be found even where p projects inside no edge. The
    // foot reaches the caller after a successful split, so on null the output is untouched.
    if (!cam_contour_nearest_point(contour, p, true, &pos, &foot))
        return nullptr;
    cam_edge_use* use = cam_contour_split_at(contour, &pos);
    if (use && at)
        *at = foot;
    return use;
}

geo_list* cam_edge_use_split_at_extrema(const cam_edge_use* use, int axis)
{
    if (!use || !use->edge)
        return nullptr;
    geo_list* extrema = geo_list_new();
    if (!extrema)
        return nullptr;
    // The extrema arrive as heap records; the cuts below copy what they need, so the records can
    // be freed before the pieces are made.
    geo_edge_axis_extrema(use->edge, axis, extrema);
    geo_point s, e;
    std::vector<geo_param> cuts;
    if (cam_edge_use_start_point(use, &s) && cam_edge_use_end_point(use, &e))
        for (geo_list_node* n = geo_list_first(extrema); n; n = geo_node_next(n)) {
            const auto* x = dataOf<geo_extremum>(n);
            const geo_param at = {x->t, x->span};
            geo_point q;
            // An extremum at either end would cut off a piece without extent, so it is dropped by
            // comparing points, not parameters.
            if (cam_edge_use_point_at(use, &at, &q) && !geo_point_equal(&q, &s) && !geo_point_equal(&q, &e))
                cuts.push_back(at);
        }
    geo_list_delete_with(extrema, geo_free_data);
    if (cuts.empty())
        return nullptr;
    // Consecutive cuts bound one piece, so they must stand in travel order; on a use run backwards
    // that is falling parameter order.
    std::sort(cuts.begin(), cuts.end(),
              [use](const geo_param& a, const geo_param& b) { return before(use->direction, a.t, b.t); });
    geo_list* pieces = geo_list_new();
    // One more piece than cuts. With cuts at 0.25 and 0.75 on a forward use the pieces run from
    // the start to 0.25, from 0.25 to 0.75, and from 0.75 to the end, a null bound standing for
    // the use's own end.
    for (size_t i = 0; pieces && i <= cuts.size(); ++i) {
        cam_edge_use* piece =
            cam_edge_use_copy_trimmed(use, i ? &cuts[i - 1] : nullptr, i < cuts.size() ? &cuts[i] : nullptr);
        if (piece && !geo_list_append(pieces, piece))
            cam_edge_use_free(piece);
    }
    return pieces;
}

namespace {

// Shared walk of both public versions; keep chooses the uses to cut. A use without interior
// extrema stays in the list as the same object.
template <class Keep> void splitAtExtrema(cam_contour* contour, int axis, Keep keep)
{
    for (geo_list_node* n = geo_list_first(contour ? contour->uses : nullptr); n;) {
        // Taken before any change, because n may be removed below; it also keeps the walk from
        // visiting the new pieces.
        geo_list_node* next = geo_node_next(n);
        auto* use = dataOf<cam_edge_use>(n);
        geo_list* pieces = keep(use) ? cam_edge_use_split_at_extrema(use, axis) : nullptr;
        if (pieces && geo_list_count(pieces)) {
            // The pieces go in while n is still in the list, since n marks their place; the
            // original use is removed and freed afterwards.
            for (geo_list_node* p = geo_list_first(pieces); p; p = geo_node_next(p)) {
                auto* piece = dataOf<cam_edge_use>(p);
                if (!cam_contour_insert_use(contour, n, piece, 1))
                    cam_edge_use_free(piece);
            }
            geo_list_remove(contour->uses, n);
            cam_edge_use_free(use);
        }
        // Frees the list alone: the pieces in it belong to the contour by now.
        geo_list_delete(pieces);
        n = next;
    }
}

} // namespace

void cam_contour_split_at_extrema_flagged(cam_contour* contour, int axis, std::uint32_t bits)
{
    // One shared bit is enough, and with bits of 0 no use is cut.
    splitAtExtrema(contour, axis, [bits](const cam_edge_use* u) { return (u->flags & bits) != 0; });
}

void cam_contour_split_at_extrema(cam_contour* contour, int axis)
{
    splitAtExtrema(contour, axis, [](const cam_edge_use*) { return true; });
}

int cam_contour_trim_closed(cam_contour* contour, cam_edge_use* first, const geo_param* firstParam,
                            cam_edge_use* last, const geo_param* lastParam)
{
    // With the list beginning at first, the stretch to last no longer runs over the end of the
    // list. An open contour cannot be rotated and goes straight to the trim.
    if (first && cam_contour_update_closed(contour)) {
        const cam_contour_pos start = {first, cam_edge_use_start_param(first)};
        cam_contour_start_at(contour, &start);
    }
    return cam_contour_trim(contour, first, firstParam, last, lastParam);
}

bool cam_contour_close_by_trim(cam_contour* contour, double limit)
{
    cam_edge_use* first = cam_contour_first_use(contour);
    cam_edge_use* last = cam_contour_last_use(contour);
    geo_point start, end;
    // A contour of a single use is refused, since its first and last use are the same edge and
    // there is no pair to intersect.
    if (!first || first == last || cam_contour_update_closed(contour) || !cam_contour_start_point(contour, &start) ||
        !cam_contour_end_point(contour, &end) || geo_point_dist(&start, &end) > limit)
        return false;
    geo_list* hits = geo_list_new();
    if (!hits)
        return false;
    // The order of the edges matters: a hit's first parameter lies on the last use, its second on
    // the first use.
    geo_edge_intersect_raw(last->edge, first->edge, hits);
    const double lastEnd = cam_edge_use_end_param(last).t, firstStart = cam_edge_use_start_param(first).t;
    const geo_hit* best = nullptr;
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n)) {
        const auto* h = dataOf<geo_hit>(n);
        // Parameter travel cut from both uses. With the last use ending at 10 and the first
        // starting at 0, a hit at (9.5, 0.2) costs 0.7 and beats one at (4, 3), which costs 9.
        auto cost = [&](const geo_hit* x) {
            return std::fabs(x->first.t - lastEnd) + std::fabs(x->second.t - firstStart);
        };
        if (!best || cost(h) < cost(best))
            best = h;
    }
    bool closed = false;
    if (best) {
        const geo_point at = {best->x, best->y};
        // The cost compares parameters, which need not be lengths, so the chosen hit must still
        // pass the limit as a real distance from both ends. Other hits are not tried.
        if (geo_point_dist(&at, &end) <= limit && geo_point_dist(&at, &start) <= limit) {
            geo_param tl = best->first, tf = best->second;
            geo_edge_param_span(last->edge, &tl);
            geo_edge_param_span(first->edge, &tf);
            // Just the meeting ends move: last keeps its start and first keeps its end.
            cam_edge_use_set_span(last, nullptr, &tl);
            cam_edge_use_set_span(first, &tf, nullptr);
            cam_contour_update_bbox(contour);
            closed = cam_contour_update_closed(contour);
        }
    }
    // best points into this list, so the records are freed after its last use.
    geo_list_delete_with(hits, geo_free_data);
    return closed;
}

int cam_contour_copy_between(cam_edge_use* a, const geo_param* ta, cam_edge_use* b, const geo_param* tb,
                             std::uint32_t mark, geo_list* out)
{
    if (!a || !b || !ta || !tb || !out || !a->contour)
        return 0;
    const double tol = geo_numeric_tolerance();
    // A copy belongs to out once appended; one that cannot be appended is freed here.
    auto keep = [out](cam_edge_use* copy) {
        if (copy && !geo_list_append(out, copy))
            cam_edge_use_free(copy);
    };
    if (a == b && std::fabs(ta->t - tb->t) <= tol) {
        // Nothing to copy, unless the use is a whole closed edge on its own.
        if (geo_edge_is_closed(a->edge))
            keep(cam_edge_use_copy(a));
        return 1;
    }
    const int count = geo_list_count(a->contour->uses);
    // On a lone use with tb behind ta the stretch is in two parts: from 0.8 to 0.2 on a forward
    // use it copies 0.8 to the end, then the start to 0.2.
    if (a == b && count == 1 && !before(a->direction, ta->t, tb->t)) {
        // Forward from ta wraps past the use's end.
        keep(cam_edge_use_copy_trimmed(a, ta, nullptr));
        keep(cam_edge_use_copy_trimmed(a, nullptr, tb));
        a->flags |= mark;
        return 1;
    }
    geo_list_node* node = geo_list_find(a->contour->uses, a);
    // At most one round and back to a.
    for (int step = 0; node && step <= count; ++step) {
        auto* use = dataOf<cam_edge_use>(node);
        // When b is a itself, the first step ends the stretch unless tb lies behind ta. In that
        // case the walk goes round and stops at a the second time, which is why the loop allows
        // one step more than there are uses: with three uses, step 3 is a again.
        const bool isA = step == 0, isB = use == b && (step > 0 || !before(a->direction, tb->t, ta->t));
        if (!isA && !isB && (use->flags & mark))
            return 0;
        const geo_param* from = isA ? ta : nullptr;
        const geo_param* to = isB ? tb : nullptr;
        // A missing bound counts as whole, and so does a bound within the tolerance of the use's
        // own end.
        const bool whole = (!from || std::fabs(from->t - cam_edge_use_start_param(use).t) <= tol) &&
                           (!to || std::fabs(to->t - cam_edge_use_end_param(use).t) <= tol);
        keep(cam_edge_use_copy_trimmed(use, from, to));
        if (whole)
            use->flags |= mark;
        if (isB)
            return 1;
        // The list is walked as a ring, going on from its last use to its first.
        node = geo_node_next(node) ? geo_node_next(node) : geo_list_first(a->contour->uses);
    }
    return 1;
}

bool cam_contour_find_near_sample(const cam_contour* a, const cam_contour* b, double distance, bool ends,
                                  geo_point* onA, geo_point* onB, cam_contour_pos* posA, cam_contour_pos* posB)
{
    if (!a || !b)
        return false;
    const double tol = geo_numeric_tolerance();
    // Coarse passes come first, so a broad approach is found with few searches of b. The first
    // sample near enough is returned, which need not be the nearest one.
    for (double f = kFirstFraction; f >= kLastFraction; f *= kFractionStep)
        for (geo_list_node* n = geo_list_first(a->uses); n; n = geo_node_next(n)) {
            auto* use = dataOf<cam_edge_use>(n);
            const double t0 = cam_edge_use_start_param(use).t, t1 = cam_edge_use_end_param(use).t;
            // Negative when the use runs against its parameter, so the samples follow travel order
            // either way.
            const double step = f * (t1 - t0);
            if (step == 0)
                continue;
            // With ends the start is the first sample and the end may be reached; without them
            // samples keep one step inside.
            const int steps = static_cast<int>(std::floor(1 / f + tol));
            // At the fraction 0.5 there are two steps: with ends the samples are the start, middle
            // and end, without them just the middle. The tolerance keeps the floor from losing a
            // step to rounding.
            for (int i = ends ? 0 : 1; i <= (ends ? steps : steps - 1); ++i) {
                geo_param t = {t0 + i * step, 0};
                geo_edge_param_span(use->edge, &t);
                geo_point p, q;
                cam_contour_pos at;
                if (!cam_edge_use_point_at(use, &t, &p) || !cam_contour_nearest_point(b, &p, ends, &at, &q) ||
                    geo_point_dist(&p, &q) > distance)
                    continue;
                if (onA)
                    *onA = p;
                if (onB)
                    *onB = q;
                if (posA)
                    *posA = {use, t};
                if (posB)
                    *posB = at;
                return true;
            }
        }
    return false;
}

bool cam_contour_segment_hit(const cam_contour* contour, const geo_point* from, const geo_point* to, double beyond,
                             cam_contour_pos* pos, geo_point* at)
{
    // A null contour or a failed allocation leaves hits null; the loop is then skipped and the
    // result is false.
    geo_edge* segment = contour ? geo_edge_new_line(from, to) : nullptr;
    geo_list* hits = segment ? geo_list_new() : nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (geo_list_node* n = hits ? geo_list_first(contour->uses) : nullptr; n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        geo_edge_intersect(segment, use->edge, hits);
        for (geo_list_node* h = geo_list_first(hits); h; h = geo_node_next(h)) {
            const auto* hit = dataOf<geo_hit>(h);
            const geo_point q = {hit->x, hit->y};
            const double dist = geo_point_dist(&q, from);
            // The lower bound lets a segment that starts on the contour pass over its own starting
            // point. Of equally near hits the earlier one stays.
            if (dist >= beyond && dist < best) {
                best = dist;
                *at = q;
                if (pos)
                    *pos = {use, hit->second};
            }
        }
        // The list is reused for the next use, so this use's hits must go first or they would be
        // read again as hits on that one.
        geo_list_for_each(hits, geo_free_data);
        geo_list_clear(hits);
    }
    geo_list_delete(hits);
    geo_edge_free(segment);
    // best stays infinite until a hit is accepted, so it doubles as the found flag.
    return std::isfinite(best);
}
