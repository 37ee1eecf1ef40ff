#include "geometry/cam/UseIndex.h"

#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"

#include <algorithm>

namespace {

struct Entry {
    cam_edge_use* use;
    int loop, index;
    geo_point start, end;
};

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

} // namespace

void cam_use_index_crossings(const std::vector<cam_contour*>& contours, double tol,
                             const std::function<void(const cam_use_crossing&)>& hit)
{
    std::vector<Entry> entries;
    std::vector<int> counts;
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
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.use->edge->box.xmin < b.use->edge->box.xmin; });
    geo_list* hits = geo_list_new();
    if (!hits)
        return;
    for (size_t i = 0; i < entries.size(); ++i) {
        const geo_bbox& bi = entries[i].use->edge->box;
        for (size_t j = i + 1; j < entries.size() && entries[j].use->edge->box.xmin <= bi.xmax + tol; ++j) {
            const geo_bbox& bj = entries[j].use->edge->box;
            if (bj.ymin > bi.ymax + tol || bj.ymax < bi.ymin - tol)
                continue;
            const Entry& a = entries[i];
            const Entry& b = entries[j];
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
