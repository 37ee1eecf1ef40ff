#include "geometry/kernel/ScanLines.h"

#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Spline.h"
#include "geometry/kernel/SplineIntersection.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct Family {
    geo_point origin;
    double spacing, dx, dy;
    int n;

    double f(const geo_point& p) const { return (p.x - origin.x) * -dy + (p.y - origin.y) * dx; }
    // The lines whose level lies in [lo, hi], clamped to the family.
    void range(double lo, double hi, int* first, int* last) const
    {
        const double tol = geo_numeric_tolerance();
        const double a = std::clamp(std::floor(lo / spacing + 1 - tol), -1.0, static_cast<double>(n));
        const double b = std::clamp(std::floor(hi / spacing + tol), -1.0, static_cast<double>(n));
        *first = std::max(0, static_cast<int>(a));
        *last = std::min(n - 1, static_cast<int>(b));
    }
};

// The hits of the segment a-b whose parameters run from ta to tb on the edge, filed with span.
int segmentHits(const geo_point& a, const geo_point& b, double ta, double tb, int span, const Family& fam,
                void* owner, geo_list** lists)
{
    const double fa = fam.f(a), fb = fam.f(b);
    if (std::fabs(fb - fa) <= geo_point_tolerance())
        return 0; // runs along the lines
    int first, last, added = 0;
    fam.range(std::min(fa, fb), std::max(fa, fb), &first, &last);
    const double tol = geo_numeric_tolerance();
    for (int i = first; i <= last; ++i) {
        const double u = (i * fam.spacing - fa) / (fb - fa);
        if (!geo_scan_hit_add(lists[i], a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), ta + u * (tb - ta), span, owner,
                              u > tol && u < 1 - tol))
            return -1;
        ++added;
    }
    return added;
}

int lineHits(const geo_edge* edge, const Family& fam, void* owner, geo_list** lists)
{
    geo_point a, b;
    if (!geo_edge_start_point(edge, &a) || !geo_edge_end_point(edge, &b))
        return 0;
    return segmentHits(a, b, edge->start.t, edge->end.t, 1, fam, owner, lists);
}

int arcHits(const geo_edge* edge, const Family& fam, void* owner, geo_list** lists)
{
    geo_point c, s, e;
    double r;
    if (!geo_edge_arc_center(edge, &c) || !geo_edge_arc_radius(edge, &r) || !geo_edge_start_point(edge, &s) ||
        !geo_edge_end_point(edge, &e))
        return 0;
    const double ptol = geo_point_tolerance(), tol = geo_numeric_tolerance();
    const auto* arc = static_cast<const geo_arc*>(edge->curve);
    if (!geo_arc_is_degenerate(arc) && geo_bulge_is_straight(arc))
        // Nearly straight (the kernel gives it no radius): it crosses the lines as its chord does.
        return segmentHits(s, e, edge->start.t, edge->end.t, 0, fam, owner, lists);
    if (!std::isfinite(r) || r <= ptol) {
        // A point: on a line only when it lies on it.
        int first, last;
        fam.range(fam.f(c), fam.f(c), &first, &last);
        if (first != last)
            return 0;
        return geo_scan_hit_add(lists[first], c.x, c.y, edge->start.t, 0, owner, 0) ? 1 : -1;
    }
    const double h = fam.f(c);
    int first, last, added = 0;
    fam.range(h - r, h + r, &first, &last);
    for (int i = first; i <= last; ++i) {
        const double w = h - i * fam.spacing, u = r * r - w * w;
        if (u < -tol * r * r)
            continue;
        const geo_point q = {c.x + w * fam.dy, c.y - w * fam.dx};
        const bool touch = u <= tol * r * r;
        const double root = touch ? 0 : std::sqrt(u);
        for (int side : {1, -1}) {
            const geo_point p = {q.x + side * root * fam.dx, q.y + side * root * fam.dy};
            const bool atStart = geo_point_dist(&p, &s) <= ptol, atEnd = atStart || geo_point_dist(&p, &e) <= ptol;
            // At an end the end's own parameter serves: a projection there may fall a rounding
            // error outside the span and be refused.
            geo_param param = atStart ? edge->start : edge->end;
            geo_point foot;
            if (!atEnd && (!geo_edge_project_point(edge, &p, &param, &foot) || geo_point_dist(&foot, &p) > 1e3 * ptol))
                continue;
            // A line touching the circle inside the span does not cross it.
            if (touch && !atEnd)
                continue;
            if (!geo_scan_hit_add(lists[i], p.x, p.y, param.t, param.span, owner, !touch && !atEnd))
                return -1;
            ++added;
        }
    }
    return added;
}

struct SplineFree {
    void operator()(geo_spline* s) const { geo_spline_free(s); }
};
struct HitListFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, geo_free_data); }
};

// The spline member: the scan lines are made horizontal by turning a copy of the spline about
// the origin, each is intersected with it, and the hit points are turned back.
int splineHits(const geo_edge* edge, const Family& fam, void* owner, geo_list** lists)
{
    const double tol = geo_numeric_tolerance();
    const bool horizontal = std::fabs(fam.dx - 1) <= tol && std::fabs(fam.dy) <= tol;
    const auto* own = static_cast<const geo_spline*>(edge->curve);
    std::unique_ptr<geo_spline, SplineFree> turned(horizontal ? nullptr : geo_spline_copy(own));
    std::unique_ptr<geo_list, HitListFree> hits(geo_list_new());
    if ((!horizontal && !turned) || !hits)
        return -1;
    if (turned)
        geo_spline_rotate_cs(turned.get(), &fam.origin, fam.dx, -fam.dy);
    const geo_spline* spline = turned ? turned.get() : own;
    // The curve lies within its box, so the lines beyond the corners' levels meet nothing.
    const geo_bbox& b = edge->box;
    const double levels[] = {fam.f({b.xmin, b.ymin}), fam.f({b.xmax, b.ymin}), fam.f({b.xmin, b.ymax}),
                             fam.f({b.xmax, b.ymax})};
    int first, last, added = 0;
    fam.range(*std::min_element(levels, levels + 4), *std::max_element(levels, levels + 4), &first, &last);
    for (int i = first; i <= last; ++i) {
        const geo_point origin = {fam.origin.x, fam.origin.y + i * fam.spacing};
        geo_spline_axis_hits(spline, &edge->start, &edge->end, &origin, 0, hits.get());
        for (geo_list_node* n = geo_list_first(hits.get()); n; n = geo_node_next(n)) {
            const auto* h = static_cast<const geo_hit*>(geo_node_data(n));
            geo_point p = {h->x, h->y};
            if (turned)
                geo_point_rotate_about_cs(&p, &fam.origin, fam.dx, fam.dy, &p);
            const bool interior =
                h->order % 2 != 0 && h->first.t > edge->start.t + tol && h->first.t < edge->end.t - tol;
            if (!geo_scan_hit_add(lists[i], p.x, p.y, h->first.t, h->first.span, owner, interior ? 1 : 0))
                return -1;
            ++added;
        }
        for (geo_list_node* n = geo_list_first(hits.get()); n; n = geo_node_next(n))
            geo_free_data(geo_node_data(n));
        geo_list_clear(hits.get());
    }
    return added;
}

} // namespace

geo_scan_hit* geo_scan_hit_new(double x, double y, double t, int span, void* owner, unsigned char interior)
{
    auto* hit = static_cast<geo_scan_hit*>(geo_alloc(sizeof(geo_scan_hit)));
    if (hit)
        *hit = {x, y, {t, span}, owner, interior};
    return hit;
}

geo_scan_hit* geo_scan_hit_add(geo_list* list, double x, double y, double t, int span, void* owner,
                               unsigned char interior)
{
    geo_scan_hit* hit = geo_scan_hit_new(x, y, t, span, owner, interior);
    if (!hit)
        return nullptr;
    if (!geo_list_append(list, hit))
        return static_cast<geo_scan_hit*>(geo_free(hit));
    return hit;
}

int geo_edge_scanline_hits(const geo_edge* edge, const geo_point* origin, double spacing, double dx, double dy,
                           void* owner, geo_list** lists, int n)
{
    if (!edge || !origin || !lists || n <= 0 || !(spacing > 0) || !std::isfinite(spacing))
        return 0;
    const Family fam = {*origin, spacing, dx, dy, n};
    switch (edge->type) {
    case GEO_EDGE_LINE: return lineHits(edge, fam, owner, lists);
    case GEO_EDGE_ARC: return arcHits(edge, fam, owner, lists);
    case GEO_EDGE_CORNER: return 0; // no extent
    case GEO_EDGE_POLYLINE: return -1; // the raster's contours hold no polylines
    default: return splineHits(edge, fam, owner, lists);
    }
}
