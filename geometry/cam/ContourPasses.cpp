/*
 * Finds the parts of a region that a circle of a given radius cannot reach and turns them into
 * pockets for a second pass. The rest areas are the region minus its opening, that is, the region
 * offset inward and back out again. They are then grown by the pass offset and limited to where
 * the tool centre may go, and each resulting pocket is built into a tree and emitted as moves.
 * Rest areas have to be computed by the caller first and handed to the later steps.
 */
#include "geometry/cam/ContourPasses.h"

#include "geometry/cam/Boolean.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/Offset.h"
#include "geometry/cam/PocketTree.h"
#include "geometry/cam/RegionLists.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <limits>

namespace {

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

// Offsets every region of the list by d into out; false when an offset fails.
bool offsetEach(const geo_list* regions, double d, geo_list* out)
{
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n))
        if (cam_region_offset(dataOf<cam_region>(n), d, out) != CAM_OK)
            return false;
    return true;
}

geo_point referencePoint(const cam_region* region)
{
    // The preset origin is the answer where the outer contour yields no start point.
    geo_point p = {0, 0};
    cam_contour_start_point(cam_region_outer(region), &p);
    return p;
}

// The areas in cutting order: the leftmost first, then each time the nearest to the last.
std::vector<const cam_region*> nearestFirst(const geo_list* areas)
{
    std::vector<const cam_region*> left;
    for (geo_list_node* n = geo_list_first(areas); n; n = geo_node_next(n))
        left.push_back(dataOf<cam_region>(n));
    std::vector<const cam_region*> order;
    while (!left.empty()) {
        // Index 0 is the fallback when no key beats infinity, so each round still removes one area
        // and the loop ends.
        size_t best = 0;
        double bestKey = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < left.size(); ++i) {
            const geo_point p = referencePoint(left[i]);
            geo_point q;
            // The first round compares x, later rounds the distance to the area chosen last.
            // Reference points (8, 0), (0, 0), (5, 0) are taken as (0, 0), (5, 0), (8, 0). On
            // equal keys the earlier area wins.
            const double key = order.empty() ? p.x : (q = referencePoint(order.back()), geo_point_dist(&p, &q));
            if (key < bestKey) {
                bestKey = key;
                best = i;
            }
        }
        order.push_back(left[best]);
        left.erase(left.begin() + static_cast<long>(best));
    }
    return order;
}

} // namespace

// Results are appended to out, or to a new list when it is null. The sign of the radius does not
// matter. In a square corner rounded by an opening of radius 2, the area left over is 4 minus pi,
// about 0.86.
geo_list* cam_region_rest_areas(const cam_region* region, double radius, geo_list* out)
{
    if (!out && !(out = geo_list_new()))
        return nullptr;
    const double r = std::fabs(radius);
    // A missing region or a radius within tolerance leaves no rest, which is a valid answer and
    // returns the list unchanged; a radius that is not finite is an error and returns null.
    if (!region || !std::isfinite(radius) || r <= geo_point_tolerance())
        return std::isfinite(radius) ? out : nullptr;
    cam_owned_regions inner, grown;
    bool ok = inner.list && grown.list && cam_region_offset(region, -r, inner.list) == CAM_OK &&
              offsetEach(inner.list, r, grown.list);
    geo_list* opening = ok ? cam_regions_union_all(grown.list, nullptr) : nullptr;
    // The marks below are written into the region, so they go on a copy and the caller's region
    // stays unmarked.
    cam_region* walls = ok && opening ? cam_region_copy(region) : nullptr;
    ok = walls != nullptr;
    // Entries that were in the list before this call are the caller's and must not be filtered, so
    // the sweep below starts after them.
    const int before = geo_list_count(out);
    if (ok) {
        for (geo_list_node* n = geo_list_first(opening); n; n = geo_node_next(n))
            cam_region_mark_island(dataOf<cam_region>(n));
        cam_region_mark_boundary(walls);
        ok = cam_region_subtract_list(walls, opening, out) != nullptr;
    }
    cam_region_free(walls);
    geo_list_delete_with(opening, cam_region_free);
    // Slivers along the walls where the opening meets them are no rest areas.
    geo_list_node* n = geo_list_first(out);
    for (int i = 0; n && i < before; ++i)
        n = geo_node_next(n);
    while (n) {
        geo_list_node* next = geo_node_next(n);
        // The limit is the area of a strip as long as the radius and one point tolerance wide.
        if (cam_region_area(dataOf<cam_region>(n)) <= r * geo_point_tolerance()) {
            cam_region_free(geo_node_data(n));
            geo_list_remove(out, n);
        }
        n = next;
    }
    return ok ? out : nullptr;
}

// A tool centre is allowed where it is within the pass offset of a rest area and at least that far
// inside a region. With an offset of 3 the area is grown by 3, the regions are shrunk by 3, and
// the two are intersected. Pieces appended before a failure stay in out.
int cam_passes_regions(const geo_list* rest_areas, const geo_list* regions, double pass_offset, geo_list* out)
{
    if (!out || !std::isfinite(pass_offset))
        return CAM_BAD_PARAMETERS;
    const double p = std::fabs(pass_offset);
    cam_owned_regions centres;
    if (!centres.list || !offsetEach(regions, -p, centres.list))
        return CAM_OFFSET_FAILED;
    const std::vector<const cam_region*> order = nearestFirst(rest_areas);
    for (const cam_region* area : order) {
        cam_owned_regions grown, pieces;
        if (!grown.list || !pieces.list || cam_region_offset(area, p, grown.list) != CAM_OK)
            return CAM_OFFSET_FAILED;
        for (geo_list_node* g = geo_list_first(grown.list); g; g = geo_node_next(g))
            for (geo_list_node* c = geo_list_first(centres.list); c; c = geo_node_next(c))
                if (!cam_region_intersect(dataOf<cam_region>(g), dataOf<cam_region>(c), pieces.list))
                    return CAM_OUT_OF_MEMORY;
        // Where another area lies within the small tool's reach, its own pocket cuts it: the
        // tool centre of this one keeps out of it, so the two are not cut twice.
        for (geo_list_node* q = geo_list_first(pieces.list); q; q = geo_node_next(q)) {
            const cam_region* piece = dataOf<cam_region>(q);
            // This list only borrows the areas, so it is deleted without freeing what it holds.
            geo_list* neighbours = geo_list_new();
            bool ok = neighbours != nullptr;
            // Comparing the outer boxes keeps distant areas out of the subtraction. The neighbours
            // are subtracted at their own size, not grown by the offset.
            for (const cam_region* other : order)
                if (ok && other != area && geo_bbox_overlap(&cam_region_outer(other)->box, &cam_region_outer(piece)->box))
                    ok = geo_list_append(neighbours, const_cast<cam_region*>(other)) != nullptr;
            // A piece without neighbours goes through here as well, with an empty list, because
            // this is its one way into out.
            ok = ok && cam_region_subtract_list(piece, neighbours, out) != nullptr;
            geo_list_delete(neighbours);
            if (!ok)
                return CAM_OUT_OF_MEMORY;
        }
    }
    return CAM_OK;
}

int cam_passes_emit(const geo_list* rest_areas, const geo_list* regions, const cam_pocket_params* params,
                    cam_move_list* moves)
{
    if (!params || !moves || !std::isfinite(params->pass_offset) || !std::isfinite(params->pass_stepover))
        return CAM_BAD_PARAMETERS;
    const double p = std::fabs(params->pass_offset);
    const double s = cam_pocket_stepover(params->pass_stepover, params->pass_offset);
    cam_owned_regions pockets;
    if (!pockets.list)
        return CAM_OUT_OF_MEMORY;
    int result = cam_passes_regions(rest_areas, regions, params->pass_offset, pockets.list);
    if (result != CAM_OK)
        return result;
    // This stays the answer when there are no pockets to cut.
    result = CAM_NO_CUT_REGION;
    for (geo_list_node* q = geo_list_first(pockets.list); q; q = geo_node_next(q)) {
        const auto* pocket = dataOf<cam_region>(q);
        cam_pocket_node* tree = cam_pocket_tree_build(pocket, params->pass_stepover, params->pass_offset, nullptr,
                                                      false, params->radius_limit, &result);
        // Without a tree, the reason is what the build wrote into result.
        if (!tree)
            return result;
        // A result of zero or less stops the run. Moves emitted for earlier pockets stay in the
        // list, but the finishing step below is not reached.
        result = cam_pocket_emit(tree, s, params->radius_limit ? p : s, pocket, moves);
        cam_pocket_node_free(tree);
        if (result <= 0)
            return result;
    }
    cam_moves_finish(moves);
    return result;
}
