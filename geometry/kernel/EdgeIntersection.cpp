/*
 * Finds where two edges meet and appends the meetings to a caller's hit list. geo_edge_intersect
 * first checks a pair for finite values and meeting boxes, then solves it: lines and arcs in
 * closed form, polylines and splines by their own routines. The hits are gathered in a fresh list
 * and spliced onto the caller's, where clipping finds them again as the last n, so n must be the
 * exact count of the newest hits. Coincident line or arc pairs get the ends of their shared
 * stretch instead. Two lines can also be met without a list.
 */
#include "geometry/kernel/EdgeIntersection.h"

#include "geometry/kernel/EdgeCurves.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/HitLists.h"
#include "geometry/kernel/LineArcIntersection.h"
#include "geometry/kernel/ListRecords.h"
#include "geometry/kernel/SplineIntersection.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Guards the entry points, which afterwards read curve, range and box without asking: a null edge
// or one without a curve fails here too.
bool finiteEdge(const geo_edge* e)
{
    if (!e || !e->curve)
        return false;
    // x - x is 0 for a finite x and not a number otherwise: one test for all six values.
    const geo_bbox& b = e->box;
    const double zero = (e->start.t - e->start.t) + (e->end.t - e->end.t) + (b.xmin - b.xmin) + (b.ymin - b.ymin)
        + (b.xmax - b.xmax) + (b.ymax - b.ymax);
    // An infinity minus itself is NaN, NaN spreads through the sum and never equals 0, so a single
    // bad value fails the edge. This needs strict IEEE arithmetic: a build that folds x - x to 0
    // would pass them all.
    return zero == 0;
}

bool isLineOrArc(const geo_edge* e) { return e->type == GEO_EDGE_LINE || e->type == GEO_EDGE_ARC; }

geo_param paramOn(const geo_edge* e, double t)
{
    geo_param p = {t, 0};
    if (e->type == GEO_EDGE_LINE)
        p.span = 1;
    else
        geo_param_sync_span(&p);
    return p;
}

// The edge's range runs up to the closing point 2 of its circle but does not begin at 0.
bool endsAtClosingPoint(const geo_edge* e)
{
    // A range of 0.5 to 2 answers true. A full circle from 0 to 2 answers false, because its start
    // already covers the closing point and a hit there can stay at 0.
    const double tol = geo_numeric_tolerance();
    return e->type == GEO_EDGE_ARC && e->start.t > tol && e->end.t >= 2 - tol;
}

// The closed-form line and arc routines into their four-slot arrays.
int lineArcSlots(const geo_edge* first, const geo_edge* second, double* t1, double* t2, geo_point* points, int* orders,
                 unsigned char* flags)
{
    const auto* l1 = static_cast<const geo_line*>(first->curve);
    const auto* a1 = static_cast<const geo_arc*>(first->curve);
    const auto* l2 = static_cast<const geo_line*>(second->curve);
    const auto* a2 = static_cast<const geo_arc*>(second->curve);
    if (first->type == GEO_EDGE_LINE)
        return second->type == GEO_EDGE_LINE ? geo_line_line_cross(l1, l2, t1, t2, points, orders, flags)
                                             : geo_line_arc_intersect(l1, a2, t1, t2, points, orders, flags);
    // The routine wants the line first, so an arc and line pair goes in reversed. Passing t2
    // before t1 puts each parameter back on the side of its own edge.
    return second->type == GEO_EDGE_LINE ? geo_line_arc_intersect(l2, a1, t2, t1, points, orders, flags)
                                         : geo_arc_arc_intersect(a1, a2, t1, t2, points, orders, flags);
}

int rawLineArc(const geo_edge* first, const geo_edge* second, geo_list* hits)
{
    double t1[GEO_HIT_SLOTS], t2[GEO_HIT_SLOTS];
    geo_point points[GEO_HIT_SLOTS];
    int orders[GEO_HIT_SLOTS];
    unsigned char flags[GEO_HIT_SLOTS] = {};
    const int n = lineArcSlots(first, second, t1, t2, points, orders, flags);
    // Coincident carriers return before anything is added, so the caller can still record the ends
    // of the shared stretch instead.
    if (n < 0)
        return GEO_COINCIDENT;
    const double ptol = geo_point_tolerance();
    // A range that ends at the closing point 2 reads a hit there as 2, not 0.
    if (endsAtClosingPoint(first)) {
        for (int i = 0; i < n && i < 2; ++i)
            if (std::fabs(t1[i]) <= ptol)
                t1[i] = 2.0;
        // Moving 0 to 2 can break the ascending order on the first edge: hits at 0 and 1 become 2
        // and 1, and are swapped to 1 and 2. All five arrays swap together, as slot i describes
        // one hit across them.
        if (n == 2 && t1[1] < t1[0]) {
            std::swap(t1[0], t1[1]);
            std::swap(t2[0], t2[1]);
            std::swap(points[0], points[1]);
            std::swap(orders[0], orders[1]);
            std::swap(flags[0], flags[1]);
        }
    }
    if (endsAtClosingPoint(second))
        for (int i = 0; i < n && i < 2; ++i)
            if (std::fabs(t2[i]) <= ptol)
                t2[i] = 2.0;
    // geo_hits_add merges with whatever its list already holds. A separate list keeps this pair's
    // hits from being merged into ones the caller gathered earlier.
    geo_list* fresh = geo_list_new();
    if (!fresh)
        return 0;
    int added = 0;
    for (int i = 0; i < n; ++i) {
        const geo_param p1 = paramOn(first, t1[i]), p2 = paramOn(second, t2[i]);
        // Two slots that agree within tolerance make one record. Later steps count records from
        // the tail, so the result is the number appended, which can be less than n.
        if (geo_hits_add(fresh, &p1, &p2, &points[i], 0.0, orders[i], flags[i]))
            ++added;
    }
    geo_list_splice(hits, fresh);
    geo_list_delete(fresh);
    return added;
}

// The hit's parameter on side 1 or 2.
geo_param* sideParam(geo_hit* h, int side) { return side == 1 ? &h->first : &h->second; }

// Walks the last n hits from the tail; the visitor may free the node it is given.
template <typename Visit>
void forLastHits(geo_list* hits, int n, Visit visit)
{
    // On the list itself geo_node_next gives the tail, and on a node geo_list_first gives the one
    // before it. The walk ends early if the list holds fewer than n.
    geo_list_node* node = geo_node_next(hits);
    for (int i = 0; i < n && node; ++i) {
        geo_list_node* previous = geo_list_first(node);
        visit(node);
        node = previous;
    }
}

// The step in parameter that moves the edge's point by one numeric tolerance at its start: the
// tolerance over the speed there. A corner, which does not move, keeps the tolerance.
double paramTolerance(const geo_edge* e)
{
    // A line of length 10 has speed 10, so its parameter tolerance is a tenth of the numeric
    // tolerance: the same distance is a smaller step in parameter on a longer line.
    const double tol = geo_numeric_tolerance();
    geo_point pointAndSpeed[2];
    // Lines and arcs through the inline evaluation, which gives the same derivative.
    if (e->type == GEO_EDGE_CORNER ||
        !(geo_edge_point_tangent_direct(e, &e->start, nullptr, &pointAndSpeed[1]) ||
          geo_edge_eval(e, &e->start, 1, pointAndSpeed)))
        return tol;
    const double speed = geo_vec_length(&pointAndSpeed[1]);
    return speed > 0 && std::isfinite(speed) ? tol / speed : tol;
}

bool insideEdges(const geo_hit* h, const geo_edge* first, const geo_edge* second, double tol1, double tol2)
{
    // The comparisons are strict, so with tolerances of 0 a hit exactly on an end point is not
    // inside, and a NaN parameter never is.
    return first->start.t - tol1 < h->first.t && h->first.t < first->end.t + tol1 && second->start.t - tol2 < h->second.t
        && h->second.t < second->end.t + tol2;
}

bool isSpline(const geo_edge* e)
{
    return e->type != GEO_EDGE_LINE && e->type != GEO_EDGE_ARC && e->type != GEO_EDGE_POLYLINE
        && e->type != GEO_EDGE_CORNER;
}

// Drops the crossings at the end of a closed edge (they repeat its start); the hits left.
int dropAtClosedEnd(int side, const geo_edge* e, int n, geo_list* hits)
{
    return geo_edge_is_closed(e) ? n - geo_hits_drop_at_end(side, n, &e->end, hits) : n;
}

// A spline edge (type 3 and above) against a line or an arc, hits on the spline first.
void splineAgainst(const geo_edge* spline, const geo_edge* other, geo_list* hits)
{
    if (other->type == GEO_EDGE_LINE)
        geo_spline_line_intersect(splineOf(spline), &spline->start, &spline->end, lineOf(other), hits);
    else
        geo_spline_arc_intersect(splineOf(spline), &spline->start, &spline->end, arcOf(other), hits);
}

int splinePair(const geo_edge* a, const geo_edge* b, geo_list* hits)
{
    geo_spline_spline_intersect(splineOf(a), &a->start, &a->end, splineOf(b), &b->start, &b->end, hits);
    // The count takes in the whole list, so it must hold nothing but this pair's hits. Both edges
    // must hold spline records; callers convert a polyline first.
    int n = geo_list_count(hits);
    n = dropAtClosedEnd(1, a, n, hits);
    n = dropAtClosedEnd(2, b, n, hits);
    geo_hits_snap_params(n, hits, a, b);
    return n;
}

// Hits of a pair with a polyline or a spline, appended to the fresh list; their number.
int rawCurves(const geo_edge* first, const geo_edge* second, geo_list* fresh)
{
    if (isLineOrArc(first)) {
        if (second->type != GEO_EDGE_POLYLINE)
            splineAgainst(second, first, fresh);
        else if (first->type == GEO_EDGE_LINE)
            geo_polyline_line_intersect(polylineOf(second), lineOf(first), fresh);
        else
            geo_polyline_arc_intersect(polylineOf(second), arcOf(first), true, fresh);
        int n = geo_list_count(fresh);
        // The routines above report the curve as side 1, but here it is the second edge. The swap
        // has to come before the drop below, which looks for the curve on side 2.
        geo_hits_swap_sides(fresh, n);
        n = dropAtClosedEnd(2, second, n, fresh);
        if (isSpline(second))
            geo_hits_snap_params(n, fresh, first, second);
        return n;
    }
    if (first->type == GEO_EDGE_POLYLINE) {
        if (second->type == GEO_EDGE_LINE)
            return geo_polyline_line_intersect(polylineOf(first), lineOf(second), fresh);
        if (second->type == GEO_EDGE_ARC)
            return geo_polyline_arc_intersect(polylineOf(first), arcOf(second), true, fresh);
        if (second->type == GEO_EDGE_POLYLINE) {
            geo_polyline_polyline_intersect(polylineOf(first), polylineOf(second), fresh);
            const int n = dropAtClosedEnd(1, first, geo_list_count(fresh), fresh);
            return dropAtClosedEnd(2, second, n, fresh);
        }
        // A polyline meets a spline as a temporary spline edge, owned here and freed once the hits
        // are recorded. If the conversion fails the pair has no hits.
        geo_edge* converted = geo_edge_to_spline_edge(first);
        const int n = converted ? splinePair(converted, second, fresh) : 0;
        geo_edge_free(converted);
        return n;
    }
    if (isLineOrArc(second)) {
        splineAgainst(first, second, fresh);
        const int n = dropAtClosedEnd(1, first, geo_list_count(fresh), fresh);
        geo_hits_snap_params(n, fresh, first, second);
        return n;
    }
    if (second->type == GEO_EDGE_POLYLINE) {
        geo_edge* converted = geo_edge_to_spline_edge(second);
        const int n = converted ? splinePair(first, converted, fresh) : 0;
        geo_edge_free(converted);
        return n;
    }
    return splinePair(first, second, fresh);
}

// The raw hits of two distinct edges already checked.
int rawPair(const geo_edge* first, const geo_edge* second, geo_list* hits)
{
    if (isLineOrArc(first) && isLineOrArc(second))
        return rawLineArc(first, second, hits);
    // rawCurves relies on this exit: it takes whatever is not a line, arc or polyline for a spline
    // and would read a corner's record as one.
    if (first->type == GEO_EDGE_CORNER || second->type == GEO_EDGE_CORNER)
        return 0; // corners never meet
    geo_list* fresh = geo_list_new();
    if (!fresh)
        return 0;
    const int n = rawCurves(first, second, fresh);
    geo_list_splice(hits, fresh);
    geo_list_delete(fresh);
    return n;
}

} // namespace

// The order of a and b does not matter: 1 lies between 0.9 and 1.1 and between 1.1 and 0.9. If x
// equals either end, or a equals b, the answer is false.
bool geo_strictly_between(double x, double a, double b) { return (a < x && x < b) || (b < x && x < a); }

int geo_edge_intersect(const geo_edge* first, const geo_edge* second, geo_list* hits)
{
    if (!hits || !finiteEdge(first) || !finiteEdge(second))
        return 0;
    if (first == second)
        return geo_edge_self_intersect(first, hits);
    if (!geo_bbox_overlap(&first->box, &second->box))
        return 0;
    const int n = rawPair(first, second, hits);
    // The raw step added nothing for coincident lines or arcs. The overlap ends are worked out
    // from the two ranges, so they skip the clipping.
    if (n == GEO_COINCIDENT && first->type == GEO_EDGE_LINE && second->type == GEO_EDGE_LINE)
        return geo_line_overlap_hits(first, second, hits);
    if (n == GEO_COINCIDENT && first->type == GEO_EDGE_ARC && second->type == GEO_EDGE_ARC)
        return geo_arc_overlap_hits(first, second, hits);
    return geo_hits_clip_to_edges(n, first, second, hits);
}

int geo_edge_intersect_raw(const geo_edge* first, const geo_edge* second, geo_list* hits)
{
    if (!hits || !finiteEdge(first) || !finiteEdge(second))
        return 0;
    if (first == second)
        return geo_edge_self_intersect(first, hits);
    return rawPair(first, second, hits);
}

int geo_edge_self_intersect(const geo_edge* edge, geo_list* hits)
{
    if (!hits || !finiteEdge(edge))
        return 0;
    if (edge->type != GEO_EDGE_POLYLINE && edge->type != GEO_EDGE_SPLINE)
        return 0; // lines, arcs and corners never cross themselves
    geo_list* fresh = geo_list_new();
    if (!fresh)
        return 0;
    if (edge->type == GEO_EDGE_POLYLINE)
        geo_polyline_self_intersect(polylineOf(edge), fresh);
    else
        geo_spline_self_intersect(splineOf(edge), &edge->start, &edge->end, fresh);
    const int n = dropAtClosedEnd(1, edge, geo_list_count(fresh), fresh);
    if (edge->type == GEO_EDGE_SPLINE)
        geo_hits_snap_params(n, fresh, edge, edge);
    geo_list_splice(hits, fresh);
    geo_list_delete(fresh);
    return n;
}

bool geo_hits_add(geo_list* hits, const geo_param* first, const geo_param* second, const geo_point* point,
                  double quality, int order, unsigned char nearTangent)
{
    if (!hits)
        return false;
    for (geo_list_node* node = geo_node_next(hits); node; node = geo_list_first(node)) {
        geo_hit* h = hitOf(node);
        // Taking the higher of the two orders makes the match the same whichever hit came first.
        const double tol = orderTolerance(h->order > order ? h->order : order);
        if (std::fabs(h->first.t - first->t) > tol || std::fabs(h->second.t - second->t) > tol)
            continue;
        // A negative order marks an end of an overlap. It takes over a crossing at the same place
        // even with equal quality, which the test for a smaller residual would refuse, since
        // closed forms carry 0.
        const bool overlapEndReplacesCrossing = order < 0 && h->order > 0;
        if (overlapEndReplacesCrossing || quality < h->quality) {
            h->first = *first;
            h->second = *second;
            h->x = point->x;
            h->y = point->y;
            h->order = order;
            h->quality = quality;
        }
        return false;
    }
    return geo_list_append_record(hits, geo_hit{point->x, point->y, quality, *first, *second, order, nearTangent})
        != nullptr;
}

void geo_hits_swap_sides(geo_list* hits, int n)
{
    if (!hits)
        return;
    forLastHits(hits, n, [](geo_list_node* node) {
        geo_hit* h = hitOf(node);
        const geo_param first = h->first;
        h->first = h->second;
        h->second = first;
    });
}

int geo_hits_drop_at_end(int side, int n, const geo_param* param, geo_list* hits)
{
    if (!hits || (side != 1 && side != 2))
        return 0;
    const double tol = geo_numeric_tolerance();
    int removed = 0;
    forLastHits(hits, n, [&](geo_list_node* node) {
        geo_hit* h = hitOf(node);
        const geo_param* p = sideParam(h, side);
        // Overlap ends have a negative order and stay, because they bound a shared stretch. The
        // span must match as well as t.
        if (h->order > 0 && p->span == param->span && std::fabs(p->t - param->t) <= tol) {
            removeHit(hits, node);
            ++removed;
        }
    });
    // The caller has to take this off its own count before it walks the last n again.
    return removed;
}

void geo_param_snap(double tolerance, int span, const geo_edge* edge, double* t)
{
    const auto snapTo = [&](std::initializer_list<double> values) {
        for (const double v : values) {
            if (std::fabs(*t - v) <= tolerance) {
                *t = v;
                return;
            }
        }
    };
    switch (edge->type) {
    case GEO_EDGE_LINE:
        snapTo({0.0, 1.0});
        break;
    case GEO_EDGE_ARC:
        // The closing point 2 is not listed, so a parameter near 2 is neither rounded nor moved to
        // 0.
        snapTo({0.0, 0.5, 1.0, 1.5});
        break;
    case GEO_EDGE_POLYLINE:
        // Adding the tolerance before truncating reaches a whole number from just below: with a
        // tolerance of 0.001, 2.9995 gives 3.0005 and then 3, only 0.0005 away, so it snaps. 2.5
        // gives 2, too far away, and stays.
        if (std::isfinite(*t) && std::fabs(*t) < 2e9)
            snapTo({std::trunc(*t + tolerance)});
        break;
    case GEO_EDGE_CORNER:
        break;
    default:
        if (geo_spline_is_valid(splineOf(edge)))
            geo_spline_snap_knot(splineOf(edge), tolerance, t, span);
        break;
    }
}

void geo_hits_snap_params(int n, geo_list* hits, const geo_edge* first, const geo_edge* second)
{
    if (!hits || !first || !second)
        return;
    forLastHits(hits, n, [&](geo_list_node* node) {
        geo_hit* h = hitOf(node);
        const double tolerance = orderTolerance(h->order);
        geo_param_snap(tolerance, h->first.span, first, &h->first.t);
        geo_param_snap(tolerance, h->second.span, second, &h->second.t);
    });
}

int geo_hits_merge_duplicates(const geo_edge* first, const geo_edge* second, double tol1, double tol2, int n,
                              geo_list* hits)
{
    if (!hits)
        return n;
    const double tol = geo_numeric_tolerance();
    int removed = 0;
    geo_list_node* node = geo_list_first(hits);
    while (node && geo_node_next(node)) {
        geo_list_node* next = geo_node_next(node);
        geo_hit* r = hitOf(node);
        geo_hit* r2 = hitOf(next);
        // Moving on by one node, not two, lets the second record still pair with the one after it.
        if (r->near_tangent != GEO_NEAR_TANGENT_PAIR || r2->near_tangent != GEO_NEAR_TANGENT_PAIR) {
            node = next;
            continue;
        }
        geo_list_node* after = geo_node_next(next); // pairs never overlap
        const bool in1 = insideEdges(r, first, second, tol1, tol2);
        const bool in2 = insideEdges(r2, first, second, tol1, tol2);
        // With exactly one of the two inside, the near-tangent pair comes down to a plain
        // crossing, hence order 1, and the changed flag keeps it from being paired again.
        if (in1 != in2) {
            // The crossing inside the ranges stands for the pair.
            geo_hit* kept = in1 ? r : r2;
            kept->order = 1;
            kept->near_tangent = GEO_NEAR_TANGENT_KEPT;
            removeHit(hits, in1 ? next : node);
            ++removed;
        } else {
            // Both are inside or both outside. Read column by column, the arrays give the four
            // pairings of end points: start with start, end with start, start with end, end with
            // end.
            const geo_param* ends1[] = {&first->start, &first->end, &first->start, &first->end};
            const geo_param* ends2[] = {&second->start, &second->start, &second->end, &second->end};
            for (int c = 0; c < 4; ++c) {
                // Say the hits are at 0.999 and 1.001 on the first edge and at -0.001 and 0.001 on
                // the second. The first edge's end 1 and the second's start 0 lie between them, so
                // c = 1 is tried, and if the two points agree within tolerance the pair becomes
                // one hit at 1 and 0.
                if (!geo_strictly_between(ends1[c]->t, r->first.t, r2->first.t)
                    || !geo_strictly_between(ends2[c]->t, r->second.t, r2->second.t))
                    continue;
                geo_point p1, p2;
                if (geo_edge_point_at(first, ends1[c], &p1) && geo_edge_point_at(second, ends2[c], &p2)
                    && geo_point_dist(&p1, &p2) < tol) {
                    // The pair straddles a shared end point: that point is the meeting.
                    r->first = *ends1[c];
                    r->second = *ends2[c];
                    r->x = p1.x;
                    r->y = p1.y;
                    r->order = 1;
                    r->near_tangent = 0;
                    removeHit(hits, next);
                    ++removed;
                }
                // The first pairing that straddles settles it, whether or not its points agreed;
                // without agreement both records stay for the clipping.
                break;
            }
        }
        node = after;
    }
    return n - removed;
}

namespace {

// Whether the hit stays on the two edges' ranges: inside them, or just outside and moved onto an
// end point of one edge that lies on the other.
bool clipHit(geo_hit* h, const geo_edge* first, const geo_edge* second, double tol1, double tol2)
{
    if (insideEdges(h, first, second, tol1, tol2))
        return true;
    // A hit between one and two tolerances outside still gets a try at an end point. With an end
    // at 1 and a tolerance of 0.001, 1.0015 is tried and 1.003 is dropped.
    const bool farOutside = h->first.t < first->start.t - 2 * tol1 || h->first.t > first->end.t + 2 * tol1
        || h->second.t < second->start.t - 2 * tol2 || h->second.t > second->end.t + 2 * tol2;
    if (farOutside)
        return false;
    const double tol = geo_numeric_tolerance();
    struct EndTry {
        const geo_edge* own;
        const geo_param* end;
        const geo_edge* other;
        bool ownIsFirst;
    };
    const EndTry tries[] = {{first, &first->start, second, true},
                            {first, &first->end, second, true},
                            {second, &second->start, first, false},
                            {second, &second->end, first, false}};
    for (const EndTry& e : tries) {
        geo_point endPoint, foot;
        geo_param projected;
        if (!geo_edge_point_at(e.own, e.end, &endPoint) || !geo_edge_project_point(e.other, &endPoint, &projected, &foot))
            continue;
        // The foot may lie on the carrier beyond the other edge. Taking that edge's end point
        // instead makes the distance below one to the edge itself.
        if (projected.t < e.other->start.t)
            geo_edge_start_point(e.other, &foot);
        else if (projected.t > e.other->end.t)
            geo_edge_end_point(e.other, &foot);
        // Squares are compared to save the root, and the negated test also rejects a NaN distance.
        if (!(geo_point_dist2(&endPoint, &foot) < tol * tol))
            continue;
        (e.ownIsFirst ? h->first : h->second).t = e.end->t;
        (e.ownIsFirst ? h->second : h->first).t = projected.t;
        h->x = endPoint.x;
        h->y = endPoint.y;
        return true;
    }
    return false;
}

} // namespace

int geo_hits_clip_to_edges(int n, const geo_edge* first, const geo_edge* second, geo_list* hits)
{
    if (!hits || !first || !second)
        return n;
    const double tol1 = paramTolerance(first), tol2 = paramTolerance(second);
    // Merging has to come before clipping: clipping first could take away one record of a
    // near-tangent pair and leave the other flagged without its neighbour.
    const int m = geo_hits_merge_duplicates(first, second, tol1, tol2, n, hits);
    // There is nothing to clip. A negative n, such as GEO_COINCIDENT, reaches the caller
    // unchanged.
    if (m <= 0)
        return n;
    int removed = 0;
    forLastHits(hits, m, [&](geo_list_node* node) {
        if (clipHit(hitOf(node), first, second, tol1, tol2))
            return;
        removeHit(hits, node);
        ++removed;
    });
    return m - removed;
}

namespace {

// Whether two edges are finite lines, not one and the same, whose boxes meet: lines that may hit.
bool lineHitPossible(const geo_edge* first, const geo_edge* second)
{
    // finiteEdge comes first because it turns away null edges; the tests after it read through the
    // pointers.
    return finiteEdge(first) && finiteEdge(second) && first->type == GEO_EDGE_LINE && second->type == GEO_EDGE_LINE
        && first != second && geo_bbox_overlap(&first->box, &second->box);
}

// 1 when the line pair's single hit lies on both lines, clipped to them within their tolerances;
// else 0.
int clippedLineHit(const geo_edge* first, const geo_edge* second, geo_hit* hit)
{
    // Strictly inside both ranges a hit stays whatever the tolerances, which are never negative.
    // A single hit has no neighbour to merge with.
    if (insideEdges(hit, first, second, 0, 0))
        return 1;
    return clipHit(hit, first, second, paramTolerance(first), paramTolerance(second)) ? 1 : 0;
}

} // namespace

int geo_line_pair_hit(const geo_edge* first, const geo_edge* second, geo_hit* hit)
{
    // One line never crosses itself, and lines whose boxes part never meet.
    if (!hit || !lineHitPossible(first, second))
        return 0;
    double t1[GEO_HIT_SLOTS], t2[GEO_HIT_SLOTS];
    geo_point points[GEO_HIT_SLOTS];
    int orders[GEO_HIT_SLOTS];
    unsigned char flags[GEO_HIT_SLOTS] = {};
    const int n = geo_line_line_cross(lineOf(first), lineOf(second), t1, t2, points, orders, flags);
    if (n != 1)
        return n;
    *hit = {points[0].x, points[0].y, 0.0, paramOn(first, t1[0]), paramOn(second, t2[0]), orders[0], flags[0]};
    // The hit is already written when the clipping refuses it, so *hit is to be read only with a
    // result of 1.
    return clippedLineHit(first, second, hit);
}

int geo_line_pair_askew_hit(const geo_edge* first, const geo_edge* second, geo_hit* hit)
{
    if (!hit || !lineHitPossible(first, second))
        return 0;
    const geo_line* l1 = lineOf(first);
    const geo_line* l2 = lineOf(second);
    const geo_point d1 = {l1->x1 - l1->x0, l1->y1 - l1->y0}, d2 = {l2->x1 - l2->x0, l2->y1 - l2->y0};
    const geo_point w = {l2->x0 - l1->x0, l2->y0 - l1->y0};
    const double c = geo_vec_cross(&d1, &d2);
    // The cross product is both lengths times the sine of the angle, so this compares the sine
    // with the tolerance whatever the lengths. A line of zero length fails it too, and past it the
    // division by c has no zero divisor.
    if (!(std::fabs(c) > geo_numeric_tolerance() * geo_vec_length(&d1) * geo_vec_length(&d2)))
        return GEO_COINCIDENT;
    // Crossing t1 * d1 = w + t2 * d2 with d2 leaves t1, and with d1 leaves t2. For (0,0)-(4,0) and
    // (1,-1)-(1,3), d1 is (4,0), d2 (0,4), w (1,-1) and c 16; both parameters are 4 / 16 = 0.25,
    // at the point (1,0).
    const double t1 = geo_vec_cross(&w, &d2) / c, t2 = geo_vec_cross(&w, &d1) / c;
    *hit = {l1->x0 + t1 * d1.x, l1->y0 + t1 * d1.y, 0.0, paramOn(first, t1), paramOn(second, t2), GEO_HIT_CROSSING, 0};
    return clippedLineHit(first, second, hit);
}

namespace {

// Records the ends an overlap routine reports; the routine fills the slot arrays and returns how
// many it used. They go straight into the caller's list, so an end at a crossing already recorded
// takes over that record and is not counted.
template <typename Overlap>
int addOverlapHits(const geo_edge* first, const geo_edge* second, geo_list* hits, Overlap overlap)
{
    if (!hits || !finiteEdge(first) || !finiteEdge(second))
        return 0;
    double t1[GEO_HIT_SLOTS], t2[GEO_HIT_SLOTS];
    geo_point points[GEO_HIT_SLOTS];
    int orders[GEO_HIT_SLOTS];
    const int n = overlap(t1, t2, points, orders);
    int added = 0;
    for (int i = 0; i < n; ++i) {
        const geo_param p1 = paramOn(first, t1[i]), p2 = paramOn(second, t2[i]);
        if (geo_hits_add(hits, &p1, &p2, &points[i], 0.0, orders[i], 0))
            ++added;
    }
    return added;
}

} // namespace

int geo_line_overlap_hits(const geo_edge* first, const geo_edge* second, geo_list* hits)
{
    // The type test guards the casts below. Null is tested here because the types are read before
    // addOverlapHits gets to check the edges.
    if (!first || !second || first->type != GEO_EDGE_LINE || second->type != GEO_EDGE_LINE)
        return 0;
    return addOverlapHits(first, second, hits, [&](double* t1, double* t2, geo_point* points, int* orders) {
        return geo_line_line_overlap(static_cast<const geo_line*>(first->curve), first->start.t, first->end.t,
                                     static_cast<const geo_line*>(second->curve), second->start.t, second->end.t, t1,
                                     t2, points, orders);
    });
}

int geo_arc_overlap_hits(const geo_edge* first, const geo_edge* second, geo_list* hits)
{
    if (!first || !second || first->type != GEO_EDGE_ARC || second->type != GEO_EDGE_ARC)
        return 0;
    return addOverlapHits(first, second, hits, [&](double* t1, double* t2, geo_point* points, int* orders) {
        return geo_arc_arc_overlap(static_cast<const geo_arc*>(first->curve), first->start.t, first->end.t,
                                   static_cast<const geo_arc*>(second->curve), second->start.t, second->end.t, t1, t2,
                                   points, orders);
    });
}
