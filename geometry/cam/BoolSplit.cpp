// Splitting the two operands of a boolean into pieces: cleaning, snapping onto each other and
// cutting every edge at its crossings with the other region.
#include "geometry/cam/BoolContext.h"
#include "geometry/cam/NodeData.h"

#include "geometry/cam/Snapping.h"
#include "geometry/cam/UseBoxes.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// In numeric tolerances: edges shorter than this are removed before snapping; edges and
// joints this close to the other outline are snapped onto it; pieces no longer are dropped.
constexpr double kTinyEdge = 100;
constexpr double kSnapDistance = 10;
constexpr double kShortPiece = 10;

// Edge parameters at which each use is cut.
using CutMap = std::unordered_map<const cam_edge_use*, std::vector<double>>;

// Intersects every use of a with the uses of b near it, once per pair, and files each hit as
// a cut of both: the two operands are cut at the same crossings even where the kernel would
// find a crossing from one side and miss it from the other.
CutMap cutsOf(const cam_region* a, const cam_region* b, geo_list* scratch)
{
    CutMap cuts;
    const cam_use_boxes others(b, false);
    for (geo_list_node* c = geo_list_first(a->contours); c; c = geo_node_next(c))
        for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(c)->uses); n; n = geo_node_next(n)) {
            const auto* use = dataOf<cam_edge_use>(n);
            if (!use->edge)
                continue;
            others.near(use->edge->box, geo_point_tolerance(), [&](const cam_edge_use* other) {
                geo_edge_intersect(use->edge, other->edge, scratch);
                for (geo_list_node* h = geo_list_first(scratch); h; h = geo_node_next(h)) {
                    cuts[use].push_back(dataOf<geo_hit>(h)->first.t);
                    cuts[other].push_back(dataOf<geo_hit>(h)->second.t);
                }
                geo_list_for_each(scratch, geo_free_data);
                geo_list_clear(scratch);
            });
        }
    return cuts;
}

// Cuts each use of the context's region at its cuts; every copy between two cuts longer than
// the limit becomes a piece.
void cut(cam_bool_context* own, CutMap& cuts, double shortPiece)
{
    for (geo_list_node* c = geo_list_first(own->region->contours); c; c = geo_node_next(c))
        for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(c)->uses); n; n = geo_node_next(n)) {
            auto* use = dataOf<cam_edge_use>(n);
            if (!use->edge)
                continue;
            std::vector<double> bounds = {use->edge->start.t};
            std::vector<double>& at = cuts[use];
            std::sort(at.begin(), at.end());
            for (double t : at)
                if (t > use->edge->start.t && t < use->edge->end.t)
                    bounds.push_back(t);
            bounds.push_back(use->edge->end.t);
            for (size_t i = 0; i + 1 < bounds.size(); ++i) {
                geo_param from = {bounds[i], 0}, to = {bounds[i + 1], 0};
                geo_edge_param_span(use->edge, &from);
                geo_edge_param_span(use->edge, &to);
                geo_edge* copy = bounds.size() == 2 ? geo_edge_copy(use->edge)
                                                    : geo_edge_copy_between(use->edge, &from, &to);
                if (!copy || !(geo_edge_length(copy) > shortPiece)) {
                    geo_edge_free(copy);
                    continue;
                }
                cam_bool_piece* piece = cam_bool_piece_new(use, copy);
                if (!piece || !geo_list_append(own->pieces, piece)) {
                    if (piece)
                        cam_bool_piece_free(piece);
                    else
                        geo_edge_free(copy);
                }
            }
        }
}

} // namespace

void cam_bool_split(cam_bool_context* a, cam_bool_context* b)
{
    if (!a || !b || !a->region || !b->region)
        return;
    const double tol = geo_numeric_tolerance();
    cam_region_remove_tiny_edges(a->region, kTinyEdge * tol);
    cam_region_remove_tiny_edges(b->region, kTinyEdge * tol);
    cam_region_snap_edges(b->region, a->region, kSnapDistance * tol);
    cam_region_snap_edges(a->region, b->region, kSnapDistance * tol);
    cam_region_snap_vertices(a->region, b->region, tol);
    cam_region_snap_vertices(b->region, a->region, tol);
    geo_list* scratch = geo_list_new();
    if (!scratch)
        return;
    CutMap cuts = cutsOf(a->region, b->region, scratch);
    geo_list_delete(scratch);
    cut(a, cuts, kShortPiece * tol);
    cut(b, cuts, kShortPiece * tol);
}
