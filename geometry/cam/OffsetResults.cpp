/*
 * Checks offset results against their source contour and deals with contours that did not close. A
 * point is valid when it lies where its nearest source point, moved by the distance in force
 * there, would land; a whole result is judged by its start point alone. Open contours are either
 * freed or moved into regions of their own, and both walks edit the list they go through. A last
 * search finds the contour of a region that rules a point out.
 */
#include "geometry/cam/OffsetResults.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>

namespace {

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

// Whether p keeps the distance from q, its nearest point of the source at pos.
bool keepsDistance(const cam_contour_pos& pos, const geo_point& q, double d, const cam_offset_options* options,
                   const geo_point* p)
{
    geo_point tangent;
    const double distance = cam_offset_options_lookup(options, pos.use, d);
    const double tol = geo_point_tolerance();
    if (cam_edge_use_point_tangent_at(pos.use, &pos.param, nullptr, &tangent) &&
        geo_vec_normalize(&tangent, &tangent)) {
        // A positive distance steps to the right of the tangent: with tangent (1, 0) and distance
        // 2 the expected point is (q.x, q.y - 2).
        const geo_point at = {q.x + distance * tangent.y, q.y - distance * tangent.x};
        if (std::fabs(p->x - at.x) <= tol && std::fabs(p->y - at.y) <= tol)
            return true;
    }
    // Nearest a vertex of the source, the offset runs round it at the distance.
    const bool atVertex = std::fabs(pos.param.t - cam_edge_use_start_param(pos.use).t) <= tol ||
                          std::fabs(pos.param.t - cam_edge_use_end_param(pos.use).t) <= tol;
    // Only the length counts here, as points round a vertex lie in many directions from it, not
    // just along one use's normal.
    return atVertex && std::fabs(std::fabs(distance) - geo_point_dist(p, &q)) <= geo_numeric_tolerance();
}

} // namespace

bool cam_offset_point_is_valid(const cam_contour* source, double d, const cam_offset_options* options,
                               const geo_point* p)
{
    cam_contour_pos pos;
    geo_point q;
    // A null point or a failed nearest search counts as valid, since there is nothing to measure
    // against.
    return !p || !cam_contour_nearest_point(source, p, true, &pos, &q) || keepsDistance(pos, q, d, options, p);
}

bool cam_offset_point_is_valid(const cam_nearest_uses& source, double d, const cam_offset_options* options,
                               const geo_point* p)
{
    cam_contour_pos pos;
    geo_point q;
    return !p || !source.nearest(p, &pos, &q) || keepsDistance(pos, q, d, options, p);
}

bool cam_offset_result_is_valid(const cam_contour* source, const cam_contour* result, double d,
                                const cam_offset_options* options)
{
    geo_point start;
    // A closed source needs a closed result, while an open source accepts either.
    if (!source || !result || (source->closed && !result->closed) || !cam_contour_start_point(result, &start))
        return false;
    return cam_offset_point_is_valid(source, d, options, &start);
}

void cam_contours_drop_open(geo_list* contours, geo_list_node* from)
{
    for (geo_list_node* n = from ? from : geo_list_first(contours); n;) {
        geo_list_node* next = geo_node_next(n);
        auto* c = dataOf<cam_contour>(n);
        if (!cam_contour_update_closed(c)) {
            geo_list_remove(contours, n);
            cam_contour_free(c);
        }
        n = next;
    }
}

geo_list* cam_contours_open_to_regions(geo_list* contours, geo_list* out)
{
    if (!out)
        out = geo_list_new();
    for (geo_list_node* n = geo_list_first(contours); n && out;) {
        geo_list_node* next = geo_node_next(n);
        auto* c = dataOf<cam_contour>(n);
        if (!cam_contour_update_closed(c)) {
            geo_list* one = geo_list_new();
            cam_region* region = one && geo_list_append(one, c) ? cam_region_new(one) : nullptr;
            if (region && geo_list_append(out, region)) {
                // Unlinked only once out holds the region, so a failed allocation leaves the
                // contour in its old list.
                geo_list_remove(contours, n);
            } else if (region) {
                // Emptied first so that c, still listed in contours, does not go with the region;
                // its region pointer is then cleared so it cannot refer to freed memory.
                geo_list_clear(region->contours);
                cam_region_free(region);
                c->region = nullptr;
            } else {
                geo_list_delete(one);
            }
        }
        n = next;
    }
    return out;
}

geo_list_node* cam_region_contour_excluding(double margin, const cam_region* region, const geo_point* p)
{
    const double reach = geo_point_tolerance() + margin;
    for (geo_list_node* n = geo_list_first(region ? region->contours : nullptr); n; n = geo_node_next(n)) {
        const auto* c = dataOf<cam_contour>(n);
        const int where = cam_contour_classify_point(c, p);
        if (where == CAM_OUTSIDE)
            return n;
        geo_point foot;
        // Lying on the first contour does not exclude p, but on a later one the nearest point must
        // also be within reach: with reach 0.5, a foot 0.8 away returns that contour.
        if (where == CAM_ON_BOUNDARY && n != geo_list_first(region->contours) &&
            (!cam_contour_nearest_point(c, p, false, nullptr, &foot) || geo_point_dist(p, &foot) > reach))
            return n;
    }
    return nullptr;
}
