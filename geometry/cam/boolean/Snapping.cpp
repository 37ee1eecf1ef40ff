#include "geometry/cam/boolean/Snapping.h"

#include "geometry/cam/boolean/BoolContext.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/UseBoxes.h"
#include "geometry/cam/model/UseJoins.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// An overlap chain is snapped when its length differs from the own chord by at most this
// fraction (or the snapping distance over the chord, when smaller).
constexpr double kChainLengthSlack = 0.05;
// Units in the last place of the coordinates a snap may move a point beyond its distance.
constexpr double kRoundingUlps = 4;
// How far, in lengths of the tiny edge dropped between them, the join of two uses may move their
// joint from the nearer of the dropped edge's ends. The join refits two lines to meet where their
// carriers cross, or between their far ends where they nearly run back along each other; at the
// tip of a hairpin sliver that point lies anywhere along the sliver.
constexpr double kTinyJoinReach = 10;

// The points an edge is rebuilt through, in the edge's own direction.
struct EdgePoints {
    geo_point start, mid, end;
};

bool edgePoints(const geo_edge* edge, EdgePoints* out)
{
    return edge && geo_edge_start_point(edge, &out->start) && geo_edge_mid_point(edge, &out->mid) &&
           geo_edge_end_point(edge, &out->end);
}

// Replaces the use's edge by the line from start to end or the arc through the three points;
// other edge types and closed arcs are left alone.
void rebuild(cam_edge_use* use, const EdgePoints& p)
{
    geo_edge* edge = nullptr;
    if (use->edge->type == GEO_EDGE_LINE)
        edge = geo_edge_new_line(&p.start, &p.end);
    else if (use->edge->type == GEO_EDGE_ARC && !geo_edge_is_closed(use->edge))
        edge = geo_edge_new_arc_3pt(&p.start, &p.mid, &p.end);
    if (edge)
        cam_edge_use_replace_edge(use, edge);
}

// Moves the use's end as travelled (or its start) to the point.
void moveUseEnd(cam_edge_use* use, const geo_point& q, bool atTravelEnd)
{
    EdgePoints p;
    if (!use || !edgePoints(use->edge, &p))
        return;
    ((use->direction > 0) == atTravelEnd ? p.end : p.start) = q;
    rebuild(use, p);
}

// A use of a contour with its node in the contour's list, so that its neighbours are found
// without searching the list for it.
struct UseAt {
    cam_edge_use* use;
    geo_list_node* node;
};

// The use before or after (across the seam only while the contour is closed), as
// cam_edge_use_prev and cam_edge_use_next find them.
cam_edge_use* neighbour(const UseAt& at, bool after)
{
    if (geo_list_node* n = after ? at.node->next : at.node->previous)
        return dataOf<cam_edge_use>(n);
    cam_contour* contour = at.use->contour;
    return !cam_contour_update_closed(contour) ? nullptr
           : after                            ? cam_contour_first_use(contour)
                                              : cam_contour_last_use(contour);
}

// Rebuilds a snapped use through the points and takes its neighbours' joints along, so that
// snapping never opens its own contour: the kernel's raised tolerance can find an overlap
// farther away than the distance the chains close over.
void rebuildSnapped(const UseAt& at, const EdgePoints& p)
{
    cam_edge_use* use = at.use;
    geo_point start, end;
    if (!cam_edge_use_start_point(use, &start) || !cam_edge_use_end_point(use, &end))
        return;
    // Taken first: the seam of a closed contour is crossed only while it stays closed.
    cam_edge_use* prev = neighbour(at, false);
    cam_edge_use* next = neighbour(at, true);
    rebuild(use, p);
    geo_point moved, joint;
    if (prev && prev != use && cam_edge_use_start_point(use, &moved) && cam_edge_use_end_point(prev, &joint) &&
        geo_point_equal(&joint, &start))
        moveUseEnd(prev, moved, true);
    if (next && next != use && cam_edge_use_end_point(use, &moved) && cam_edge_use_start_point(next, &joint) &&
        geo_point_equal(&joint, &end))
        moveUseEnd(next, moved, false);
}

// Whether the points lie within the distance, give or take the rounding of their coordinates:
// the kernel finds overlaps within its point tolerance at the raised numeric tolerance, farther
// than the distance, and a snap moves nothing farther.
bool withinSnap(const geo_point& a, const geo_point& b, double distance)
{
    const double size = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    return geo_point_dist(&a, &b) <= distance + kRoundingUlps * std::numeric_limits<double>::epsilon() * size;
}

bool pointOn(const geo_edge* edge, double t, geo_point* point)
{
    geo_param param = {t, 0};
    geo_edge_param_span(edge, &param);
    return geo_edge_point_at(edge, &param, point);
}

geo_point hitPoint(const geo_hit& h)
{
    return {h.x, h.y};
}

// The hits of the own edge with the other's, sorted along the own edge, each closer than the
// distance to the next dropped; found with the kernel's tolerance at the distance.
std::vector<geo_hit> nearHits(const geo_edge* own, const geo_edge* other, double distance, geo_list* scratch)
{
    {
        const cam_tolerance_scope raised(distance);
        geo_edge_intersect(own, other, scratch);
    }
    std::vector<geo_hit> all;
    for (geo_list_node* n = geo_list_first(scratch); n; n = geo_node_next(n))
        all.push_back(*dataOf<geo_hit>(n));
    geo_list_for_each(scratch, geo_free_data);
    geo_list_clear(scratch);
    std::sort(all.begin(), all.end(), [](const geo_hit& a, const geo_hit& b) { return a.first.t < b.first.t; });
    std::vector<geo_hit> kept;
    for (size_t i = 0; i < all.size(); ++i) {
        const geo_point p = hitPoint(all[i]);
        const geo_point q = i + 1 < all.size() ? hitPoint(all[i + 1]) : p;
        if (i + 1 == all.size() || geo_point_dist(&p, &q) >= distance)
            kept.push_back(all[i]);
    }
    return kept;
}

cam_bool_touch touchAt(cam_edge_use* own, cam_edge_use* other, const geo_hit& h)
{
    const geo_point p = hitPoint(h);
    return {CAM_TOUCH_POINT, h.first.t, -1, own, other, h.second.t, -1, p, p, nullptr};
}

// The touch or overlap the own use, whose edge runs through the points, makes with the other
// use, if any.
bool touchOf(cam_edge_use* own, const EdgePoints& ends, cam_edge_use* other, double distance, geo_list* scratch,
             cam_bool_touch* out)
{
    const std::vector<geo_hit> hits = nearHits(own->edge, other->edge, distance, scratch);
    auto nearEnd = [&](const geo_hit& h, const geo_point& end) {
        const geo_point p = hitPoint(h);
        return geo_point_dist(&p, &end) <= distance;
    };
    if (hits.size() == 1) {
        if (!nearEnd(hits[0], ends.start) && !nearEnd(hits[0], ends.end))
            return false;
        *out = touchAt(own, other, hits[0]);
        return true;
    }
    if (hits.size() != 2 || hits[0].order > 0 || hits[1].order > 0)
        return false;
    const geo_hit &h0 = hits[0], &h1 = hits[1];
    const bool atStart = nearEnd(h0, ends.start), atEnd = nearEnd(h1, ends.end);
    if (atStart && atEnd)
        *out = {CAM_TOUCH_OVERLAP, h0.first.t, h1.first.t, own, other, h0.second.t, h1.second.t,
                hitPoint(h0), hitPoint(h1), nullptr};
    else if (atStart || atEnd)
        *out = touchAt(own, other, atStart ? h0 : h1);
    else
        return false;
    return true;
}

// Sorted along the own edge and thinned: a touch followed closely by another record or lying
// close to the end of the overlap chain before it goes, and an overlap that starts close to
// the end of the chain before it joins that chain. Returns the touches and chain heads.
std::vector<cam_bool_touch*> thin(std::vector<cam_bool_touch>& records, double distance)
{
    std::sort(records.begin(), records.end(),
              [](const cam_bool_touch& a, const cam_bool_touch& b) { return a.start < b.start; });
    std::vector<cam_bool_touch*> kept;
    cam_bool_touch* chainEnd = nullptr;
    auto closeTo = [distance](const geo_point& a, const geo_point& b) { return geo_point_dist(&a, &b) <= distance; };
    for (size_t i = 0; i < records.size(); ++i) {
        cam_bool_touch& r = records[i];
        const bool afterChain = chainEnd && closeTo(r.start_point, chainEnd->end_point);
        if (r.kind == CAM_TOUCH_POINT) {
            const bool followed = i + 1 < records.size() && closeTo(r.start_point, records[i + 1].start_point);
            if (!followed && !afterChain)
                kept.push_back(&r);
            continue;
        }
        if (afterChain)
            chainEnd->next = &r;
        else
            kept.push_back(&r);
        chainEnd = &r;
    }
    return kept;
}

void applyTouch(const cam_bool_touch& t, geo_list_node* node, double distance)
{
    EdgePoints p;
    geo_point q;
    if (!edgePoints(t.own->edge, &p) || !pointOn(t.other->edge, t.other_start, &q))
        return;
    geo_point& moved = geo_point_dist(&t.start_point, &p.start) <= distance ? p.start
                       : geo_point_dist(&t.start_point, &p.end) <= distance ? p.end
                                                                             : p.mid;
    if (!withinSnap(moved, q, distance))
        return;
    moved = q;
    rebuildSnapped({t.own, node}, p);
}

void applyChain(const cam_bool_touch& head, geo_list_node* node, double distance)
{
    const cam_bool_touch* tail = &head;
    while (tail->next)
        tail = tail->next;
    EdgePoints p;
    if (!edgePoints(head.own->edge, &p))
        return;
    const double chord = geo_point_dist(&p.start, &p.end);
    if (!(chord > 0))
        return;
    const double slack = std::min(distance / chord, kChainLengthSlack);
    const double ratio = geo_point_dist(&head.start_point, &tail->end_point) / chord;
    if (ratio < 1 - slack || ratio > 1 + slack)
        return;
    EdgePoints snapped = p;
    if (!pointOn(head.other->edge, head.other_start, &snapped.start) ||
        !pointOn(tail->other->edge, tail->other_end, &snapped.end))
        return;
    // The middle goes onto the nearest of the edges the chain runs along.
    double best = std::numeric_limits<double>::infinity();
    for (const cam_bool_touch* r = &head; r; r = r->next) {
        geo_param t;
        geo_point foot;
        if (geo_edge_project_point(r->other->edge, &p.mid, &t, &foot) && geo_point_dist(&foot, &p.mid) < best) {
            best = geo_point_dist(&foot, &p.mid);
            snapped.mid = foot;
        }
    }
    if (!withinSnap(p.start, snapped.start, distance) || !withinSnap(p.end, snapped.end, distance) ||
        !withinSnap(p.mid, snapped.mid, distance))
        return;
    rebuildSnapped({head.own, node}, snapped);
}

// The nearest start of a use within the distance, or the nearest point of the outline when
// byOutline is set; false when none lies within it.
bool nearestOf(const cam_use_boxes& uses, const geo_point& p, double distance, bool byOutline, geo_point* out)
{
    double best = std::numeric_limits<double>::infinity();
    geo_bbox at;
    geo_bbox_from_point(&at, &p);
    uses.near(at, distance, [&](const cam_edge_use* use) {
        geo_point q;
        geo_param t;
        const bool found = byOutline ? geo_edge_project_point(use->edge, &p, &t, &q) : cam_edge_use_start_point(use, &q);
        if (found && geo_point_dist(&p, &q) < best) {
            best = geo_point_dist(&p, &q);
            *out = q;
        }
    });
    return best < distance;
}

// Every joint of the contour: the start of each use with the use before it (the last one for
// a closed contour's first use).
template <class Visit> void forEachJoint(cam_contour* contour, Visit visit)
{
    const bool closed = cam_contour_update_closed(contour);
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        cam_edge_use* prev = n->previous ? dataOf<cam_edge_use>(n->previous)
                                         : closed ? cam_contour_last_use(contour) : nullptr;
        visit(prev, dataOf<cam_edge_use>(n));
    }
}

void refresh(cam_contour* contour)
{
    cam_contour_update_bbox(contour);
    cam_contour_update_closed(contour);
}

// Closes the gap a dropped tiny edge of the given length leaves between before and after: with
// the join for their edge types where that keeps the joint within reach of the gap, else
// halfway across it.
void closeTinyGap(cam_edge_use* before, cam_edge_use* after, double length)
{
    geo_point end, start, joint;
    if (!cam_edge_use_end_point(before, &end) || !cam_edge_use_start_point(after, &start))
        return;
    geo_edge* keptBefore = geo_edge_copy(before->edge);
    geo_edge* keptAfter = geo_edge_copy(after->edge);
    if (keptBefore && keptAfter && cam_edge_uses_join(before, after)) {
        const double reach = kTinyJoinReach * length;
        if (cam_edge_use_end_point(before, &joint) &&
            std::min(geo_point_dist(&joint, &end), geo_point_dist(&joint, &start)) <= reach) {
            geo_edge_free(keptBefore);
            geo_edge_free(keptAfter);
            return;
        }
        cam_edge_use_replace_edge(before, std::exchange(keptBefore, nullptr));
        cam_edge_use_replace_edge(after, std::exchange(keptAfter, nullptr));
    }
    geo_edge_free(keptBefore);
    geo_edge_free(keptAfter);
    cam_edge_uses_meet(before, after);
}

} // namespace

void cam_region_remove_tiny_edges(cam_region* region, double length)
{
    for (geo_list_node* c = geo_list_first(region ? region->contours : nullptr); c; c = geo_node_next(c)) {
        auto* contour = dataOf<cam_contour>(c);
        const bool closed = cam_contour_update_closed(contour);
        for (geo_list_node* n = geo_list_first(contour->uses); n && geo_list_count(contour->uses) > 2;) {
            geo_list_node* next = geo_node_next(n);
            auto* use = dataOf<cam_edge_use>(n);
            if (!use->edge || !(geo_edge_length(use->edge) < length)) {
                n = next;
                continue;
            }
            cam_edge_use* before = n->previous ? dataOf<cam_edge_use>(n->previous)
                                               : closed ? cam_contour_last_use(contour) : nullptr;
            cam_edge_use* after = next ? dataOf<cam_edge_use>(next) : closed ? cam_contour_first_use(contour) : nullptr;
            geo_list_remove(contour->uses, n);
            cam_edge_use_free(use);
            if (before && after)
                closeTinyGap(before, after, length);
            n = next;
        }
        refresh(contour);
    }
}

bool cam_region_snap_edges(cam_region* own, const cam_use_boxes& theirs, double distance)
{
    geo_list* scratch = geo_list_new();
    if (!own || !scratch) {
        geo_list_delete(scratch);
        return false;
    }
    bool moved = false;
    // The box test the kernel makes at the raised tolerance, made before raising it.
    const double reach = geo_point_tolerance() + geo_tolerance_ratio() * distance;
    for (geo_list_node* c = geo_list_first(own->contours); c; c = geo_node_next(c)) {
        auto* mine = dataOf<cam_contour>(c);
        // Islands snap only where they run along the other outline: a touch at one point
        // between an island and the other's outline is cut as it lies.
        const bool outer = mine == cam_region_outer(own);
        for (geo_list_node* n = geo_list_first(mine->uses); n; n = geo_node_next(n)) {
            auto* use = dataOf<cam_edge_use>(n);
            if (!use->edge)
                continue;
            // The use's points are weighed once the other outline comes near it.
            EdgePoints ends;
            std::optional<bool> hasEnds;
            std::vector<cam_bool_touch> records;
            theirs.near(use->edge->box, reach, [&](cam_edge_use* other) {
                if (!hasEnds)
                    hasEnds = edgePoints(use->edge, &ends);
                cam_bool_touch t;
                if (*hasEnds && touchOf(use, ends, other, distance, scratch, &t))
                    records.push_back(t);
            });
            for (const cam_bool_touch* r : thin(records, distance)) {
                if (r->kind != CAM_TOUCH_POINT)
                    applyChain(*r, n, distance);
                else if (outer)
                    applyTouch(*r, n, distance);
                moved = moved || r->kind != CAM_TOUCH_POINT || outer;
            }
        }
        refresh(mine);
    }
    geo_list_delete(scratch);
    return moved;
}

bool cam_region_snap_vertices(cam_region* a, const cam_use_boxes& uses, double distance)
{
    if (!a)
        return false;
    bool moved = false;
    for (const bool byOutline : {false, true})
        for (geo_list_node* c = geo_list_first(a->contours); c; c = geo_node_next(c)) {
            auto* contour = dataOf<cam_contour>(c);
            forEachJoint(contour, [&](cam_edge_use* prev, cam_edge_use* next) {
                geo_point p, q;
                if (!cam_edge_use_start_point(next, &p) || !nearestOf(uses, p, distance, byOutline, &q) ||
                    geo_point_equal(&p, &q))
                    return;
                if (prev)
                    moveUseEnd(prev, q, true);
                moveUseEnd(next, q, false);
                moved = true;
            });
            // An open contour's end is a joint too.
            cam_edge_use* last = cam_contour_last_use(contour);
            geo_point p, q;
            if (!contour->closed && cam_edge_use_end_point(last, &p) && nearestOf(uses, p, distance, byOutline, &q)) {
                moveUseEnd(last, q, true);
                moved = true;
            }
            refresh(contour);
        }
    return moved;
}
