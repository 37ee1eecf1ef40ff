#include "geometry/cam/Classify.h"

#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/EdgeChaining.h"
#include "geometry/cam/EdgeLists.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/SplineQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

template <class Each> int sumOfParts(const geo_list* list, Each each)
{
    int count = 0;
    for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n)) {
        const int k = each(geo_node_data(n));
        if (k < 0)
            return k;
        count += k;
    }
    return count;
}

// The parameter step of the edge that moves its point by about the numeric tolerance.
double paramTolerance(const geo_edge* e)
{
    const double n = geo_numeric_tolerance();
    const geo_param a = e->start, b = {e->start.t + 100 * n, e->start.span};
    geo_point pa, pb;
    if (!geo_edge_point_at(e, &a, &pa) || !geo_edge_point_at(e, &b, &pb) || !(geo_point_dist(&pa, &pb) > 0))
        return n;
    return n * 100 * n / geo_point_dist(&pa, &pb);
}

bool atSpanEnd(const geo_edge* e, double t, double tp)
{
    return std::fabs(t - e->start.t) <= tp || std::fabs(t - e->end.t) <= tp;
}

// Whether the edge is a line lying along the ray's carrier within the point tolerance.
bool runsAlongRay(const geo_edge* e, const geo_point* p)
{
    const double ptol = geo_point_tolerance();
    geo_point s, t;
    return e->type == GEO_EDGE_LINE && geo_edge_start_point(e, &s) && geo_edge_end_point(e, &t) &&
           std::fabs(s.y - p->y) <= ptol && std::fabs(t.y - p->y) <= ptol;
}

// A line edge along the ray: the point on it, or the ray running along it, where the ends of
// its neighbours cannot tell whether the ray crosses or touches (cast again).
int alongRay(const geo_edge* e, const geo_point* p, double tp, bool boundary)
{
    geo_point foot;
    const double t = geo_line_param_of_point(static_cast<const geo_line*>(e->curve), p, &foot);
    return boundary && t > e->start.t - tp && t < e->end.t - tp ? GEO_RAY_ON_SPAN : GEO_RAY_AMBIGUOUS;
}

// Re-casts of an ambiguous classification before it gives up as undetermined.
constexpr int kMaxCasts = 1000;

int answer(int crossings)
{
    return crossings == GEO_RAY_ON_SPAN ? CAM_ON_BOUNDARY : (crossings % 2 ? CAM_INSIDE : CAM_OUTSIDE);
}

} // namespace

const std::int32_t cam_contour_classify_mode = 1;

namespace {

// Horizontal-ray crossings of the edge travelled along (direction +1) or against its parameter.
int edgeRayCrossings(const geo_edge* edge, int direction, const geo_point* p, bool boundary)
{
    if (!edge || !edge->curve || !p)
        return GEO_RAY_AMBIGUOUS;
    const geo_bbox& b = edge->box;
    const double ptol = geo_point_tolerance();
    if (p->x - ptol > b.xmax || p->y - ptol > b.ymax || p->y + ptol < b.ymin)
        return 0;
    if (edge->type != GEO_EDGE_LINE && edge->type != GEO_EDGE_ARC)
        return geo_edge_ray_crossings_dir(edge, p, 1, 0, boundary);
    const double tp = paramTolerance(edge);
    const geo_point ahead = {p->x + 1, p->y};
    std::unique_ptr<geo_edge, void (*)(void*)> ray(geo_edge_new_line(p, &ahead), geo_edge_free);
    geo_list* hits = geo_list_new();
    if (!ray || !hits) {
        geo_list_delete(hits);
        return GEO_RAY_AMBIGUOUS;
    }
    // Hits anywhere on the carriers; the edge's own span is taken half-open below.
    int count = 0;
    if (runsAlongRay(edge, p) || geo_edge_intersect_raw(edge, ray.get(), hits) < 0)
        count = alongRay(edge, p, tp, boundary);
    else
        for (geo_list_node* n = geo_list_first(hits); n && count >= 0; n = geo_node_next(n)) {
            const auto* hit = dataOf<geo_hit>(n);
            // A hit at the start of the span as travelled counts and one at its end does not,
            // so that a vertex shared by two consecutive edges counts once.
            const double t = hit->first.t;
            if (direction < 0 ? !(t >= edge->start.t + tp && t <= edge->end.t + tp)
                              : !(t >= edge->start.t - tp && t <= edge->end.t - tp))
                continue;
            const double u = hit->second.t;
            const bool touching = hit->order % 2 == 0;
            if (std::fabs(u) <= tp && boundary)
                count = GEO_RAY_ON_SPAN;
            else if (u > tp && touching && atSpanEnd(edge, t, tp))
                count = GEO_RAY_AMBIGUOUS; // touching here, crossing or not by the next span
            else if (u > tp)
                count += touching ? 2 : 1; // a touching hit keeps the parity
        }
    geo_list_delete_with(hits, geo_free_data);
    return count;
}

} // namespace

int cam_edge_ray_crossings(const geo_edge* edge, const geo_point* p, bool boundary)
{
    return edgeRayCrossings(edge, 1, p, boundary);
}

int cam_edge_ray_crossings_dir(const geo_edge* edge, const geo_point* p, double c, double s, bool boundary)
{
    if (!edge || !p)
        return GEO_RAY_AMBIGUOUS;
    const geo_bbox& b = edge->box;
    const double tol = geo_point_tolerance();
    // A ray that cannot reach the box adds nothing.
    if ((c > 0 && p->x - tol > b.xmax) || (c < 0 && p->x + tol < b.xmin) || (s > 0 && p->y - tol > b.ymax) ||
        (s < 0 && p->y + tol < b.ymin))
        return 0;
    return geo_edge_ray_crossings_dir(edge, p, c, s, boundary);
}

int cam_edge_use_ray_crossings(const cam_edge_use* use, const geo_point* p, bool boundary)
{
    return use ? edgeRayCrossings(use->edge, use->direction, p, boundary) : 0;
}

int cam_edge_use_ray_crossings_dir(const cam_edge_use* use, const geo_point* p, double c, double s, bool boundary)
{
    return use ? cam_edge_ray_crossings_dir(use->edge, p, c, s, boundary) : 0;
}

int cam_contour_ray_crossings(const cam_contour* contour, const geo_point* p, bool boundary)
{
    return contour ? sumOfParts(contour->uses,
                                [&](void* use) {
                                    return cam_edge_use_ray_crossings(static_cast<cam_edge_use*>(use), p, boundary);
                                })
                   : 0;
}

int cam_contour_ray_crossings_dir(const cam_contour* contour, const geo_point* p, double c, double s, bool boundary)
{
    return contour ? sumOfParts(contour->uses,
                                [&](void* use) {
                                    return cam_edge_use_ray_crossings_dir(static_cast<cam_edge_use*>(use), p, c, s,
                                                                          boundary);
                                })
                   : 0;
}

int cam_region_ray_crossings(const cam_region* region, const geo_point* p, bool boundary)
{
    return region ? sumOfParts(region->contours,
                               [&](void* contour) {
                                   return cam_contour_ray_crossings(static_cast<cam_contour*>(contour), p, boundary);
                               })
                  : 0;
}

int cam_region_ray_crossings_dir(const cam_region* region, const geo_point* p, double c, double s, bool boundary)
{
    return region ? sumOfParts(region->contours,
                               [&](void* contour) {
                                   return cam_contour_ray_crossings_dir(static_cast<cam_contour*>(contour), p, c, s,
                                                                        boundary);
                               })
                  : 0;
}

int cam_region_classify_point(const cam_region* region, const geo_point* p)
{
    if (!region || !p || !geo_point_is_finite(p))
        return CAM_UNDETERMINED;
    int k = cam_region_ray_crossings(region, p, true);

    if (k >= GEO_RAY_ON_SPAN)
        return answer(k);
    // An ambiguous cast (through a vertex or along a span): cast again at other angles, with
    // ever finer steps, up to a number of casts no real contour needs.
    const double n = geo_numeric_tolerance();
    int casts = 0;
    for (double step = GEO_HALF_PI; step > n && casts < kMaxCasts; step *= 0.51)
        for (double angle = step; angle < GEO_TWO_PI - n && casts++ < kMaxCasts; angle += step) {
            k = cam_region_ray_crossings_dir(region, p, std::cos(angle), std::sin(angle), true);
            if (k >= GEO_RAY_ON_SPAN)
                return answer(k);
        }
    return CAM_UNDETERMINED;
}

int cam_contour_classify_point(const cam_contour* contour, const geo_point* p)
{
    if (!contour)
        return CAM_UNDETERMINED;
    int result = CAM_UNDETERMINED;
    if (cam_contour_classify_mode) {
        geo_list* edges = geo_list_new();
        for (geo_list_node* n = geo_list_first(contour->uses); edges && n; n = geo_node_next(n))
            if (!geo_list_append(edges, dataOf<cam_edge_use>(n)->edge)) {
                geo_list_delete(edges);
                return CAM_UNDETERMINED;
            }
        if (edges)
            result = cam_edges_classify_point(edges, p);
        geo_list_delete(edges);
    } else {
        // A region shell around the one contour, without taking it from its own region.
        geo_list list = {};
        geo_list_node node = {nullptr, nullptr, const_cast<cam_contour*>(contour)};
        list.first = list.last = &node;
        list.count = 1;
        cam_region shell = {&list, nullptr, 0};
        result = cam_region_classify_point(&shell, p);
    }
    if (cam_contour_orientation(contour) == CAM_CCW || result >= CAM_ON_BOUNDARY)
        return result;
    return result == CAM_INSIDE ? CAM_OUTSIDE : CAM_INSIDE;
}

int cam_regions_classify_point(const geo_list* regions, const geo_point* p)
{
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n)) {
        const int r = cam_region_classify_point(dataOf<cam_region>(n), p);
        if (r == CAM_INSIDE || r == CAM_ON_BOUNDARY)
            return r;
    }
    return CAM_OUTSIDE;
}

// --- Nesting ---------------------------------------------------------------------------

namespace {

struct NestItem {
    cam_contour* contour;
    double area; // signed
    std::vector<geo_point> samples;
    int parent = -1;
    int depth = 0;
};

// The middles of the contour's uses, the longest use first: points away from its vertices.
std::vector<geo_point> samplePoints(const cam_contour* contour)
{
    std::vector<geo_point> samples;
    double longest = -1;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        geo_point mid;
        if (!cam_edge_use_mid_point(use, &mid))
            continue;
        samples.push_back(mid);
        const double l = geo_edge_length(use->edge);
        if (l > longest) {
            longest = l;
            std::swap(samples.front(), samples.back());
        }
    }
    return samples;
}

bool boxInside(const geo_bbox& a, const geo_bbox& b)
{
    return a.xmin >= b.xmin && a.xmax <= b.xmax && a.ymin >= b.ymin && a.ymax <= b.ymax;
}

// Whether contour b lies inside contour a (a's enclosed area, whatever its orientation). A
// sample on a's outline says nothing: the next one decides, and a contour lying wholly on a's
// outline counts as inside it.
bool encloses(const NestItem& a, const NestItem& b)
{
    if (std::fabs(a.area) <= std::fabs(b.area) || !boxInside(b.contour->box, a.contour->box))
        return false;
    for (const geo_point& sample : b.samples) {
        int r = cam_contour_classify_point(a.contour, &sample);
        if (r == CAM_ON_BOUNDARY)
            continue;
        if (a.area < 0 && r < CAM_ON_BOUNDARY)
            r = r == CAM_INSIDE ? CAM_OUTSIDE : CAM_INSIDE;
        return r == CAM_INSIDE;
    }
    return true;
}

} // namespace

geo_list* cam_regions_from_contours(geo_list* contours, geo_list* out, bool byOrientation)
{
    if (!out)
        out = geo_list_new();
    if (!out || !contours)
        return out;
    std::vector<NestItem> items;
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n)) {
        auto* c = dataOf<cam_contour>(n);
        cam_contour_update_closed(c);
        const double area = cam_contour_area(c);
        if (!c->closed || !(std::fabs(area) > geo_point_tolerance())) {
            cam_contour_free(c);
            continue;
        }
        items.push_back({c, area, {}});
    }
    // A lone contour nests in nothing: no sample needed.
    if (items.size() > 1)
        for (NestItem& item : items)
            item.samples = samplePoints(item.contour);
    geo_list_clear(contours);
    // Largest first, so that a parent always precedes its children.
    std::sort(items.begin(), items.end(),
              [](const NestItem& a, const NestItem& b) { return std::fabs(a.area) > std::fabs(b.area); });
    const int count = static_cast<int>(items.size());
    std::vector<cam_region*> regionOf(count, nullptr);
    for (int i = 0; i < count; ++i) {
        NestItem& item = items[i];
        const bool wantOuter = byOrientation ? item.area > 0 : true;
        for (int j = i - 1; j >= 0 && !(byOrientation && wantOuter); --j) {
            // The smallest enclosing contour of the kind this one nests in.
            if (byOrientation && (items[j].area > 0) == (item.area > 0))
                continue;
            if (!encloses(items[j], item))
                continue;
            item.parent = j;
            item.depth = items[j].depth + 1;
            break;
        }
        const bool outer = byOrientation ? wantOuter : item.depth % 2 == 0;
        if ((item.area > 0) != outer) // the area is known: no need to measure it again
            cam_contour_reverse(item.contour);
        item.area = outer ? std::fabs(item.area) : -std::fabs(item.area);
        if (outer) {
            regionOf[i] = cam_region_new(nullptr);
            if (regionOf[i] && geo_list_append(regionOf[i]->contours, item.contour)) {
                item.contour->region = regionOf[i];
                geo_list_append(out, regionOf[i]);
                continue;
            }
        } else if (item.parent >= 0 && regionOf[item.parent] &&
                   geo_list_append(regionOf[item.parent]->contours, item.contour)) {
            item.contour->region = regionOf[item.parent];
            continue;
        }
        cam_contour_free(item.contour);
    }
    return out;
}

geo_list* cam_regions_from_contours_by_nesting(geo_list* contours, geo_list* out)
{
    return cam_regions_from_contours(contours, out, false);
}

geo_list* cam_regions_from_edges(geo_list* edges, const geo_edge* firstEdge, double gap, geo_list* out)
{
    geo_list* contours = cam_contours_from_edge_soup(nullptr, edges, firstEdge, false, gap);
    if (!contours)
        return nullptr;
    out = cam_regions_from_contours_by_nesting(contours, out);
    geo_list_delete(contours);
    return out;
}
