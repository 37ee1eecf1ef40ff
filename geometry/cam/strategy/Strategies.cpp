#include "geometry/cam/strategy/Strategies.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/strategy/ContourPasses.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/pocket/PocketTree.h"
#include "geometry/cam/strategy/Raster.h"
#include "geometry/cam/offset/RegionLists.h"
#include "geometry/cam/offset/RenestOffset.h"
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Chains the edges into contours marked with the origin bits; false when out of memory. Open
// chains are freed and counted as left over.
bool chainMarked(geo_list* edges, double gap, std::uint32_t mark, geo_list* contours, bool* leftOver)
{
    geo_list* chained = cam_contours_from_edge_soup(nullptr, edges, nullptr, false, gap);
    if (!chained)
        return false;
    while (geo_list_count(chained)) {
        auto* c = static_cast<cam_contour*>(geo_list_first_data(chained));
        geo_list_remove_first(chained);
        if (!c->closed) {
            *leftOver = true;
            cam_contour_free(c);
            continue;
        }
        if (mark == CAM_USE_BOUNDARY)
            cam_contour_mark_boundary(c);
        else if (mark == CAM_USE_ISLAND)
            cam_contour_mark_island(c);
        if (!geo_list_append(contours, c)) {
            cam_contour_free(c);
            geo_list_delete_with(chained, cam_contour_free);
            return false;
        }
    }
    geo_list_delete(chained);
    *leftOver = *leftOver || geo_list_count(edges) > 0;
    return true;
}

// Whether the region's islands cross its outer contour or each other, though no contour crosses
// itself.
bool islandsCross(const cam_region* region)
{
    std::vector<const cam_contour*> contours;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        contours.push_back(dataOf<cam_contour>(n));
    if (contours.size() < 2 || !cam_contours_cross(contours))
        return false;
    return std::none_of(contours.begin(), contours.end(), [](const cam_contour* c) { return cam_contours_cross({c}); });
}

// Whether the material made of a region whose islands cross can be its material: taking the
// islands out again only gives back what the nesting took twice or beyond the outer contour, so
// it holds at least the region's area and at most the outer contour's, within the point
// tolerance along the contours. Otherwise the boolean went wrong, and the region stays as it is
// (refused as crossing by the offsets) rather than be cut as another shape.
bool materialFits(const cam_region* region, const geo_list* material)
{
    double length = 0;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        length += cam_contour_length(dataOf<cam_contour>(n));
    double area = 0;
    for (geo_list_node* n = geo_list_first(material); n; n = geo_node_next(n))
        area += cam_region_area(dataOf<cam_region>(n));
    const double slack = geo_point_tolerance() * length;
    const double outer = std::fabs(cam_contour_area(dataOf<cam_contour>(geo_list_first(region->contours))));
    return area >= cam_region_area(region) - slack && area <= outer + slack;
}

// Replaces each region whose islands cross its outer contour or each other (an island's corner
// through the wall's fillet) by the outer contour minus the islands' union, so that every
// strategy and offset is given contours that only touch. False when out of memory.
bool takeOutCrossingIslands(geo_list* regions)
{
    for (geo_list_node* n = geo_list_first(regions), *next = nullptr; n; n = next) {
        next = geo_node_next(n);
        auto* region = dataOf<cam_region>(n);
        if (!islandsCross(region))
            continue;
        cam_owned_regions material;
        if (!material.list || !cam_region_material(region, material.list))
            return false;
        if (!materialFits(region, material.list))
            continue;
        while (material.count()) {
            cam_region* piece = material.first();
            geo_list_remove_first(material.list);
            if (!geo_list_insert_before(regions, n, piece)) {
                cam_region_free(piece);
                return false;
            }
        }
        geo_list_remove(regions, n);
        cam_region_free(region);
    }
    return true;
}

// Whether the point tolerance resolves the edges' coordinates grown by reach.
bool edgesResolved(const geo_list* edges, double reach)
{
    for (geo_list_node* n = geo_list_first(edges); n; n = geo_node_next(n))
        if (!geo_bbox_resolved(&dataOf<geo_edge>(n)->box, reach))
            return false;
    return true;
}

// Nests the contours into regions, runs `then` on them and removes the keep-out areas into out.
template <class Then>
int finishRegions(geo_list* contours, bool leftOver, const geo_list* keepout_edges, double keepout_distance,
                  double gap, geo_list* out, Then then)
{
    geo_list* regions = cam_regions_from_contours(contours, nullptr, false);
    geo_list_delete_with(contours, cam_contour_free);
    if (!regions)
        return CAM_OUT_OF_MEMORY;
    if (!takeOutCrossingIslands(regions)) {
        geo_list_delete_with(regions, cam_region_free);
        return CAM_OUT_OF_MEMORY;
    }
    int result = geo_list_count(regions) ? then(regions) : CAM_NO_REGION;
    if (result > 0)
        result = cam_regions_minus_keepout(regions, keepout_edges, keepout_distance, gap, out);
    geo_list_delete_with(regions, cam_region_free);
    if (result <= 0)
        return result;
    return leftOver ? CAM_OK_UNUSED_EDGES : CAM_OK;
}

} // namespace

int cam_regions_from_edge_list(const geo_list* edges, const geo_list* keepout_edges, double keepout_distance,
                               double gap, geo_list* out)
{
    return cam_regions_from_edge_list_marked(edges, keepout_edges, keepout_distance, gap, 0, out);
}

int cam_regions_from_edge_list_marked(const geo_list* edges, const geo_list* keepout_edges,
                                      double keepout_distance, double gap, int mark, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    if (!edgesResolved(edges, 0) || !edgesResolved(keepout_edges, keepout_distance))
        return CAM_COORDINATES_TOO_LARGE;
    geo_list* copy = cam_edges_copy(edges);
    geo_list* contours = geo_list_new();
    bool leftOver = false;
    const std::uint32_t bits = mark == 1 ? std::uint32_t{CAM_USE_BOUNDARY} : mark == 2 ? std::uint32_t{CAM_USE_ISLAND} : 0u;
    const bool chained = copy && contours && chainMarked(copy, gap, bits, contours, &leftOver);
    geo_list_delete_with(copy, geo_edge_free);
    if (!chained) {
        geo_list_delete_with(contours, cam_contour_free);
        return CAM_OUT_OF_MEMORY;
    }
    return finishRegions(contours, leftOver, keepout_edges, keepout_distance, gap, out,
                         [](geo_list*) { return CAM_OK; });
}

int cam_regions_from_boundary_and_islands(const geo_list* boundary_edges, const geo_list* island_edges,
                                          double distance, int renest_flag, const geo_list* keepout_edges,
                                          double keepout_distance, double gap, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    if (!std::isfinite(distance))
        return CAM_BAD_PARAMETERS;
    if (!edgesResolved(boundary_edges, 0) || !edgesResolved(island_edges, distance) ||
        !edgesResolved(keepout_edges, keepout_distance))
        return CAM_COORDINATES_TOO_LARGE;
    geo_list* boundary = boundary_edges ? cam_edges_copy(boundary_edges) : geo_list_new();
    geo_list* islands = island_edges ? cam_edges_copy(island_edges) : geo_list_new();
    geo_list* contours = geo_list_new();
    bool leftOver = false;
    const bool chained = boundary && islands && contours &&
                         chainMarked(boundary, gap, CAM_USE_BOUNDARY, contours, &leftOver) &&
                         chainMarked(islands, gap, CAM_USE_ISLAND, contours, &leftOver);
    geo_list_delete_with(boundary, geo_edge_free);
    geo_list_delete_with(islands, geo_edge_free);
    if (!chained) {
        geo_list_delete_with(contours, cam_contour_free);
        return CAM_OUT_OF_MEMORY;
    }
    // The offset regions replace the nested ones in the list; only the island stretches move.
    auto offsetAll = [distance, renest_flag](geo_list* regions) {
        geo_list* offset = geo_list_new();
        int result = offset ? CAM_OK : CAM_OUT_OF_MEMORY;
        for (geo_list_node* n = geo_list_first(regions); n && result == CAM_OK; n = geo_node_next(n))
            if (!cam_region_offset_renest(dataOf<cam_region>(n), distance, renest_flag != 0, offset))
                result = CAM_OUT_OF_MEMORY;
        geo_list_for_each(regions, cam_region_free);
        geo_list_clear(regions);
        geo_list_splice(regions, offset);
        geo_list_delete_with(offset, cam_region_free);
        return result;
    };
    return finishRegions(contours, leftOver, keepout_edges, keepout_distance, gap, out, offsetAll);
}

int cam_pocket_run(geo_list* regions, cam_pocket_params* params, cam_move_list* moves)
{
    if (!regions || !geo_list_count(regions))
        return CAM_NO_REGIONS;
    if (!params || !moves)
        return CAM_BAD_PARAMETERS;
    bool startGiven = params->start_given, centerStart = params->center_start;
    const geo_point p = params->start_point;
    int result = CAM_OUT_OF_MEMORY;
    // A region left uncut fails the run, though the regions after it are still cut.
    int failure = CAM_OK;
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n)) {
        const auto* region = dataOf<cam_region>(n);
        if (startGiven) {
            const int where = cam_region_classify_point(region, &p);
            if (where != CAM_INSIDE && where != CAM_ON_BOUNDARY) {
                startGiven = false;
                centerStart = true;
            }
        }
        cam_pocket_node* tree =
            cam_pocket_tree_build(region, params->stepover, params->offset, params->start_given ? &p : nullptr,
                                  centerStart || startGiven, params->radius_limit, &result);
        if (!tree) {
            failure = failure > 0 ? result : failure;
            continue;
        }
        geo_point start = p, last;
        if (!startGiven) {
            cam_contour_start_point(tree->start_contour ? tree->start_contour : cam_pocket_node_first_contour(tree),
                                    &start);
            if (cam_moves_last_point(moves, &last)) {
                cam_moves_add_retract(moves, 0, &last);
                cam_moves_add_rapid(moves, 0, &last, &start);
            }
        }
        cam_moves_add_plunge(moves, 0, &start);
        const double s = cam_pocket_stepover(params->stepover, params->offset);
        result = cam_pocket_emit(tree, s, params->radius_limit ? std::fabs(params->offset) : s, region, moves,
                                 params->direction, std::fabs(params->offset));
        cam_pocket_node_free(tree);
        if (result <= 0 && failure > 0)
            failure = result;
    }
    if (result > 0)
        cam_moves_finish(moves);
    params->start_given = startGiven;
    params->center_start = centerStart;
    return failure > 0 ? result : failure;
}

int cam_raster_region(const cam_region* region, const cam_pocket_params* params, cam_move_list* moves)
{
    if (!params || !moves)
        return CAM_BAD_PARAMETERS;
    int result = CAM_OK;
    geo_list* paths = cam_raster_contours(region, params->stepover, params->offset, params->angle,
                                          params->start_given ? &params->start_point : nullptr, &result);
    if (!paths)
        return result;
    while (geo_list_count(paths) && result > 0) {
        auto* path = static_cast<cam_contour*>(geo_list_first_data(paths));
        geo_list_remove_first(paths);
        result = cam_moves_add_path(path, nullptr, nullptr, moves);
        if (result <= 0)
            cam_contour_free(path);
    }
    geo_list_delete_with(paths, cam_contour_free);
    return result;
}

int cam_raster_run(geo_list* regions, cam_pocket_params* params, cam_move_list* moves)
{
    if (!regions || !geo_list_count(regions))
        return CAM_NO_REGIONS;
    if (!params || !moves)
        return CAM_BAD_PARAMETERS;
    // With a start point inside a region, that region is cut first.
    if (params->start_given && geo_list_count(regions) > 1)
        for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n))
            if (cam_region_classify_point(dataOf<cam_region>(n), &params->start_point) == CAM_INSIDE) {
                geo_list_move_to_front(regions, n);
                break;
            }
    // Only the first region begins at the start point: the flag is off for the others and comes
    // back once all are cut (it stays off when a later region fails).
    const unsigned char startGiven = params->start_given;
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n)) {
        const int result = cam_raster_region(dataOf<cam_region>(n), params, moves);
        if (result <= 0)
            return result;
        params->start_given = 0;
    }
    params->start_given = startGiven;
    cam_moves_finish(moves);
    return CAM_OK;
}

int cam_contour_passes_run(geo_list* regions, cam_pocket_params* params, geo_list* out_regions,
                           cam_move_list* moves)
{
    if (!regions || !geo_list_count(regions))
        return CAM_NO_REGIONS;
    if (!params || !std::isfinite(params->offset))
        return CAM_BAD_PARAMETERS;
    geo_list* rest = out_regions ? out_regions : geo_list_new();
    if (!rest)
        return CAM_OUT_OF_MEMORY;
    const int before = geo_list_count(rest);
    int result = CAM_OK;
    // A region that cannot be offset says so rather than passing for memory running out.
    for (geo_list_node* n = geo_list_first(regions); n && result == CAM_OK; n = geo_node_next(n))
        if ((result = cam_region_check(dataOf<cam_region>(n))) == CAM_OK)
            cam_region_rest_areas(dataOf<cam_region>(n), params->offset, rest, &result);
    const double tol = geo_point_tolerance();
    if (result == CAM_OK && std::fabs(params->min_area) > tol) {
        // Only the areas this run added are weighed.
        geo_list_node* n = geo_list_first(rest);
        for (int i = 0; n && i < before; ++i)
            n = geo_node_next(n);
        while (n) {
            geo_list_node* next = geo_node_next(n);
            if (cam_region_area(dataOf<cam_region>(n)) <= params->min_area) {
                cam_region_free(geo_node_data(n));
                geo_list_remove(rest, n);
            }
            n = next;
        }
    }
    if (result == CAM_OK && moves && params->emit_passes) {
        // Where the small tool's centre clears every wall and island of the material: the pass
        // regions are clipped to it. Where that offset fails the run fails with it, since
        // unclipped passes may cut into an island.
        cam_owned_regions safe;
        result = safe.list ? CAM_OK : CAM_OUT_OF_MEMORY;
        for (geo_list_node* n = geo_list_first(regions); n && result == CAM_OK && geo_list_count(rest);
             n = geo_node_next(n))
            result = cam_region_offset(dataOf<cam_region>(n), -std::fabs(params->pass_offset), safe.list);
        if (result == CAM_OK)
            result = cam_passes_emit(rest, safe.list, params, moves);
    }
    if (!out_regions)
        geo_list_delete_with(rest, cam_region_free);
    return result;
}
