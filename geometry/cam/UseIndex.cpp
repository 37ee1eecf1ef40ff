#include "geometry/cam/UseIndex.h"

#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"

#include <algorithm>
#include <cmath>

namespace {

struct Entry {
    cam_edge_use* use;
    int loop, index;
    geo_point start, end;
};

// Cross products of unit tangents below this count as no turn.
constexpr double kTurnThreshold = 0.000174532925199433;

// Unit, as travelled; zero when there is none.
geo_point unitTangent(const cam_edge_use* use, bool atEnd)
{
    geo_point t = {0, 0};
    if (!(atEnd ? cam_edge_use_end_tangent(use, &t) : cam_edge_use_start_tangent(use, &t)) || !geo_vec_normalize(&t, &t))
        return {0, 0};
    return t;
}

void clearHits(geo_list* hits)
{
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n))
        geo_free_data(geo_node_data(n));
    geo_list_clear(hits);
}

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
// that do not turn back, or a line and a curve leaving the joint along one tangent (a line
// touches a circle once).
bool meetOnlyAtJoint(const Entry& a, const Entry& b, int count)
{
    if (a.loop != b.loop || count < 3 || b.index != (a.index + 1) % count || !geo_point_equal(&a.end, &b.start))
        return false;
    const bool lineA = a.use->edge->type == GEO_EDGE_LINE, lineB = b.use->edge->type == GEO_EDGE_LINE;
    if (!lineA && !lineB)
        return false;
    // A line's direction is its chord; a curve's is its tangent at the joint.
    geo_point ta, tb;
    geo_vec_sub(&a.end, &a.start, &ta);
    geo_vec_sub(&b.end, &b.start, &tb);
    if (!(lineA ? geo_vec_normalize(&ta, &ta) : (ta = unitTangent(a.use, true), true)) ||
        !(lineB ? geo_vec_normalize(&tb, &tb) : (tb = unitTangent(b.use, false), true)))
        return false;
    const double s = geo_vec_cross(&ta, &tb), c = geo_vec_dot(&ta, &tb);
    if (lineA && lineB)
        return !(std::fabs(s) <= kTurnThreshold && c < 0);
    return std::fabs(s) <= kTurnThreshold && c > 0;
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
            Entry e = {use, static_cast<int>(l), i, {}, {}};
            cam_edge_use_start_point(use, &e.start);
            cam_edge_use_end_point(use, &e.end);
            entries.push_back(e);
        }
        counts.push_back(i);
    }
    // Sorted by the left side of their boxes, so that each use meets only those that begin
    // before it ends.
    std::vector<std::pair<double, int>> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = {entries[i].use->edge->box.xmin, static_cast<int>(i)};
    std::sort(order.begin(), order.end());
    geo_list* hits = geo_list_new();
    if (!hits)
        return;
    for (size_t i = 0; i < order.size(); ++i) {
        const Entry& a = entries[order[i].second];
        const geo_bbox& bi = a.use->edge->box;
        for (size_t j = i + 1; j < order.size() && order[j].first <= bi.xmax + tol; ++j) {
            const Entry& b = entries[order[j].second];
            const geo_bbox& bj = b.use->edge->box;
            if (bj.ymin > bi.ymax + tol || bj.ymax < bi.ymin - tol)
                continue;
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
