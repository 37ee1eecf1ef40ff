#include "geometry/cam/strategy/ScanTable.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/ScanLines.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>

namespace {

// Points tried along a stretch whose middle lies on the boundary.
constexpr int kStretchProbes = 8;

// Where the stretch of the line between two hits lies: by its middle, or, when that lies on the
// boundary, by the first of the other probes that does not (a line a hair from a nearly level
// edge over part of the stretch still runs inside beyond it).
int stretchWhere(const geo_scan_hit* a, const geo_scan_hit* b, const cam_scan_classify& classify)
{
    const auto at = [&](int k) {
        const double f = static_cast<double>(k) / kStretchProbes;
        return classify({a->x + (b->x - a->x) * f, a->y + (b->y - a->y) * f});
    };
    int where = at(kStretchProbes / 2);
    for (int k = 1; k < kStretchProbes && where == CAM_ON_BOUNDARY; ++k)
        if (k != kStretchProbes / 2)
            where = at(k);
    return where;
}

// The kept crossings of one line, appended to the table. Hits at the same point are one; when
// every hit crosses cleanly in the middle of its use and they pair up, all are kept; otherwise
// the stretches between hits are classified and a hit is kept only where the line goes from
// outside to inside or back (so a line that grazes a corner or runs past a joint keeps none).
void keepCrossings(geo_list* hits, int line, double dx, double dy, const cam_scan_classify& classify,
                   cam_scan_table* table)
{
    std::vector<const geo_scan_hit*> sorted;
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n))
        sorted.push_back(static_cast<const geo_scan_hit*>(geo_node_data(n)));
    const auto along = [dx, dy](const geo_scan_hit* h) { return h->x * dx + h->y * dy; };
    std::sort(sorted.begin(), sorted.end(),
              [&](const geo_scan_hit* a, const geo_scan_hit* b) { return along(a) < along(b); });
    std::vector<const geo_scan_hit*> unique;
    bool clean = true;
    for (const geo_scan_hit* h : sorted) {
        const geo_point p = {h->x, h->y};
        if (!unique.empty()) {
            const geo_point q = {unique.back()->x, unique.back()->y};
            if (geo_point_dist(&p, &q) <= 10 * geo_point_tolerance()) {
                clean = false;
                continue;
            }
        }
        clean = clean && h->interior;
        unique.push_back(h);
    }
    const size_t n = unique.size();
    // where[i]: the stretch after hit i; outside before the first and after the last.
    std::vector<int> where(n, CAM_OUTSIDE);
    for (size_t i = 0; i + 1 < n; ++i)
        where[i] = clean && n % 2 == 0 ? (i % 2 == 0 ? CAM_INSIDE : CAM_OUTSIDE)
                                       : stretchWhere(unique[i], unique[i + 1], classify);
    // in[i]: the stretch after hit i lies inside, or on the boundary within a run of stretches
    // that enters the inside somewhere (a line only along the boundary merely touches it).
    std::vector<bool> in(n, false);
    for (size_t i = 0; i < n;) {
        size_t end = i;
        bool enters = false;
        for (; end < n && (where[end] == CAM_INSIDE || where[end] == CAM_ON_BOUNDARY); ++end)
            enters = enters || where[end] == CAM_INSIDE;
        std::fill(in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(end), enters);
        i = std::max(end, i + 1);
    }
    for (size_t i = 0; i < n; ++i) {
        if (in[i] == (i > 0 && in[i - 1]))
            continue;
        const geo_scan_hit* h = unique[i];
        // A hit at a joint is the joint itself: the line's point may lie a rounding error along
        // the curve beyond it, inside the contour met there (a notch between two rings).
        const cam_contour_pos pos = {static_cast<cam_edge_use*>(h->owner), h->param};
        geo_point p = {h->x, h->y}, joint;
        if (!h->interior && cam_edge_use_point_at(pos.use, &pos.param, &joint) && geo_point_equal(&joint, &p))
            p = joint;
        table->points.push_back(p);
        table->positions.push_back(pos);
        table->kinds.push_back(h->interior ? CAM_SCAN_CROSSING : CAM_SCAN_AT_JOINT);
        table->lines.push_back(line);
    }
}

} // namespace

void cam_scan_table::reverse()
{
    std::reverse(points.begin(), points.end());
    std::reverse(positions.begin(), positions.end());
    std::reverse(kinds.begin(), kinds.end());
    std::reverse(lines.begin(), lines.end());
}

bool cam_scan_contours(const std::vector<const cam_contour*>& contours, const geo_point& origin, double spacing,
                       double angle, int count, const cam_scan_classify& classify, cam_scan_table* table)
{
    if (count <= 0)
        return true;
    const double dx = std::cos(angle), dy = std::sin(angle);
    std::vector<geo_list*> hits(count, nullptr);
    bool ok = true;
    for (geo_list*& list : hits)
        ok = (list = geo_list_new()) != nullptr && ok;
    for (const cam_contour* contour : contours)
        for (geo_list_node* n = geo_list_first(contour->uses); n && ok; n = geo_node_next(n)) {
            auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
            ok = geo_edge_scanline_hits(use->edge, &origin, spacing, dx, dy, use, hits.data(), count) >= 0;
        }
    for (int i = 0; i < count && ok; ++i)
        keepCrossings(hits[i], i, dx, dy, classify, table);
    for (geo_list* list : hits)
        geo_list_delete_with(list, geo_free_data);
    return ok;
}

bool cam_scan_contour(const cam_contour* contour, const geo_point* origin, double spacing, double angle,
                      cam_scan_table* table)
{
    if (!table)
        return false;
    *table = {};
    if (!contour || !contour->closed || !geo_list_count(contour->uses) || !std::isfinite(spacing) ||
        spacing <= geo_point_tolerance() || !std::isfinite(angle) || (origin && !geo_point_is_finite(origin)))
        return false;
    const geo_bbox& box = contour->box;
    const geo_point o = origin ? *origin : geo_point{(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
    // Levels across the family, measured from o along the normal the lines advance by.
    const double nx = -std::sin(angle), ny = std::cos(angle);
    double lo = INFINITY, hi = -INFINITY;
    for (const geo_point& corner : {geo_point{box.xmin, box.ymin}, geo_point{box.xmax, box.ymin},
                                    geo_point{box.xmin, box.ymax}, geo_point{box.xmax, box.ymax}}) {
        const double level = (corner.x - o.x) * nx + (corner.y - o.y) * ny;
        lo = std::min(lo, level);
        hi = std::max(hi, level);
    }
    const double first = std::floor(lo / spacing + geo_numeric_tolerance());
    const double lines = std::ceil((hi - first * spacing) / spacing) + 1;
    if (!std::isfinite(first) || !(lines <= CAM_MAX_PASSES))
        return false;
    const geo_point start = {o.x + first * spacing * nx, o.y + first * spacing * ny};
    const bool ok = cam_scan_contours(
        {contour}, start, spacing, angle, static_cast<int>(lines),
        [contour](const geo_point& p) { return cam_contour_classify_point(contour, &p); }, table);
    if (!ok)
        *table = {};
    return ok;
}
