#include "geometry/cam/model/UseIndex.h"

#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/Turns.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"

#include <algorithm>
#include <cmath>

namespace {

struct Entry {
    cam_edge_use* use;
    int loop, index;
    geo_bbox box; // the edge's, read while the edge is at hand
    geo_point start, end;
    // A line's unit direction from start to end, found once rather than for every pair it
    // meets; false for an arc or a line of no length.
    bool hasDirection;
    geo_point direction;
    // An arc's centre, likewise.
    bool hasCentre;
    geo_point centre;
};

// An entry's box beside its index, in the order of the sweep: the sweep reads only these.
struct Swept {
    geo_bbox box;
    int entry;
};

// Whether the hit is the joint where use a ends and use b starts on one contour.
bool atJoint(const Entry& a, const Entry& b, int count, const geo_point& p, double tol)
{
    if (a.loop != b.loop)
        return false;
    const bool aThenB = b.index == (a.index + 1) % count;
    const bool bThenA = a.index == (b.index + 1) % count;
    return (aThenB && geo_point_dist(&a.end, &p) <= tol) || (bThenA && geo_point_dist(&b.end, &p) <= tol);
}

// Whether a, followed by b on one contour, can meet b nowhere but at their joint: two lines
// that do not turn back on each other, or a line touching an arc's circle at the joint (a
// tangent meets a circle once).
bool meetOnlyAtJoint(const Entry& a, const Entry& b, int count)
{
    if (a.loop != b.loop || count < 3 || b.index != (a.index + 1) % count || !geo_point_equal(&a.end, &b.start))
        return false;
    const bool lineA = a.use->edge->type == GEO_EDGE_LINE, lineB = b.use->edge->type == GEO_EDGE_LINE;
    const Entry& line = lineA ? a : b;
    const Entry& other = lineA ? b : a;
    if (!(lineA || lineB) || !line.hasDirection)
        return false;
    const geo_point& dir = line.direction;
    if (lineA && lineB) {
        const geo_point& next = b.direction;
        return !b.hasDirection ||
               !(std::fabs(geo_vec_cross(&dir, &next)) <= kTurnThreshold && geo_vec_dot(&dir, &next) < 0);
    }
    if (!other.hasCentre)
        return false;
    geo_point radius;
    geo_vec_sub(&a.end, &other.centre, &radius);
    return std::fabs(geo_vec_dot(&radius, &dir)) <= kTurnThreshold * geo_vec_length(&radius);
}

} // namespace

void cam_use_index_crossings(const std::vector<cam_contour*>& contours, double tol,
                             const std::function<void(const cam_use_crossing&)>& hit)
{
    std::vector<Entry> entries;
    std::vector<int> counts;
    size_t total = 0;
    for (const cam_contour* c : contours)
        total += static_cast<size_t>(geo_list_count(c->uses));
    entries.reserve(total);
    for (size_t l = 0; l < contours.size(); ++l) {
        int i = 0;
        for (geo_list_node* n = geo_list_first(contours[l]->uses); n; n = geo_node_next(n), ++i) {
            auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
            Entry e = {use, static_cast<int>(l), i, use->edge->box, {}, {}, false, {}, false, {}};
            cam_edge_use_start_point(use, &e.start);
            cam_edge_use_end_point(use, &e.end);
            if (use->edge->type == GEO_EDGE_LINE) {
                geo_vec_sub(&e.end, &e.start, &e.direction);
                e.hasDirection = geo_vec_normalize(&e.direction, &e.direction);
            }
            e.hasCentre = geo_edge_arc_center(use->edge, &e.centre);
            entries.push_back(e);
        }
        counts.push_back(i);
    }
    // Sorted by the left side of their boxes, so that each use meets only those that begin
    // before it ends. A contour's boxes rise and fall along x in long runs, which a merge sort
    // takes in its stride and which drive a quicksort into its slow fallback; the entries come
    // in index order, so ties keep it as a sort of the pairs would.
    std::vector<std::pair<double, int>> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = {entries[i].box.xmin, static_cast<int>(i)};
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
    std::vector<Swept> swept(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        swept[i] = {entries[order[i].second].box, order[i].second};
    geo_list* hits = geo_list_new();
    if (!hits)
        return;
    for (size_t i = 0; i < swept.size(); ++i) {
        const Entry& a = entries[swept[i].entry];
        const geo_bbox& bi = swept[i].box;
        for (size_t j = i + 1; j < swept.size() && swept[j].box.xmin <= bi.xmax + tol; ++j) {
            const geo_bbox& bj = swept[j].box;
            if (bj.ymin > bi.ymax + tol || bj.ymax < bi.ymin - tol)
                continue;
            const Entry& b = entries[swept[j].entry];
            if (meetOnlyAtJoint(a, b, counts[a.loop]) || meetOnlyAtJoint(b, a, counts[a.loop]))
                continue;
            geo_edge_intersect(a.use->edge, b.use->edge, hits);
            for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n)) {
                const auto* h = static_cast<const geo_hit*>(geo_node_data(n));
                const geo_point p = {h->x, h->y};
                if (atJoint(a, b, counts[a.loop], p, tol))
                    continue;
                const bool aInterior = geo_point_dist(&p, &a.start) > tol && geo_point_dist(&p, &a.end) > tol;
                const bool bInterior = geo_point_dist(&p, &b.start) > tol && geo_point_dist(&p, &b.end) > tol;
                hit({{a.loop, a.index, h->first.t, aInterior}, {b.loop, b.index, h->second.t, bInterior}, p, h->order});
            }
            clearHits(hits);
        }
    }
    geo_list_delete(hits);
}

std::vector<std::vector<cam_edge_use*>> cam_loops_of(const std::vector<cam_contour*>& contours)
{
    std::vector<std::vector<cam_edge_use*>> loops;
    for (const cam_contour* c : contours) {
        loops.emplace_back();
        for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n))
            loops.back().push_back(static_cast<cam_edge_use*>(geo_node_data(n)));
    }
    return loops;
}
