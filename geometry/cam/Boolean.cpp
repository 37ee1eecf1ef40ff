#include "geometry/cam/Boolean.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/Snapping.h"
#include "geometry/cam/Stretches.h"
#include "geometry/cam/UseIndex.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Where a stretch of one operand lies against the other region.
enum class Side { Inside, Outside, Same, Opposite, Unknown };

// The point and the tangent as travelled in the middle of the stretch.
bool middleOf(const cam_stretch& s, const std::vector<cam_edge_use*>& uses, geo_point* p, geo_point* tangent)
{
    if (s.pieces.empty())
        return false;
    const cam_piece& piece = s.pieces[s.pieces.size() / 2];
    const cam_edge_use* use = uses[piece.use];
    geo_param t = {(piece.from + piece.to) / 2, 0};
    geo_edge_param_span(use->edge, &t);
    return cam_edge_use_point_tangent_at(use, &t, p, tangent);
}

Side sideOf(const cam_stretch& s, const std::vector<cam_edge_use*>& uses, const cam_region* other)
{
    geo_point p, tangent;
    if (!middleOf(s, uses, &p, &tangent))
        return Side::Unknown;
    switch (cam_region_classify_point(other, &p)) {
    case CAM_INSIDE:
        return Side::Inside;
    case CAM_OUTSIDE:
        return Side::Outside;
    case CAM_ON_BOUNDARY:
        break;
    default:
        return Side::Unknown;
    }
    // On the other boundary: compare the directions of travel there.
    double best = std::numeric_limits<double>::infinity();
    geo_point otherTangent = {0, 0};
    for (geo_list_node* n = geo_list_first(other->contours); n; n = geo_node_next(n)) {
        cam_contour_pos pos;
        geo_point foot, t;
        if (!cam_contour_nearest_point(static_cast<cam_contour*>(geo_node_data(n)), &p, &pos, &foot))
            continue;
        const double d = geo_point_dist(&p, &foot);
        if (d < best && cam_edge_use_point_tangent_at(pos.use, &pos.param, nullptr, &t)) {
            best = d;
            otherTangent = t;
        }
    }
    return geo_vec_dot(&tangent, &otherTangent) > 0 ? Side::Same : Side::Opposite;
}

bool keep(cam_bool_op op, bool first, Side side, bool* reverse)
{
    *reverse = false;
    switch (op) {
    case CAM_BOOL_UNION:
        return side == Side::Outside || (first && side == Side::Same);
    case CAM_BOOL_INTERSECT:
        return side == Side::Inside || (first && side == Side::Same);
    case CAM_BOOL_SUBTRACT:
        *reverse = !first && side == Side::Inside;
        return (first && (side == Side::Outside || side == Side::Opposite)) || *reverse;
    }
    return false;
}

// Unit tangents whose cross product stays below this run the same or the opposite way.
constexpr double kParallelThreshold = 0.000174532925199433;
// Near a use end, tangent crossings lie this far (times the scale) from where the curves
// truly touch: the root of a near-zero discriminant.
constexpr double kTangentSnap = 1e-6;

geo_param paramOf(const cam_edge_use* use, double t)
{
    geo_param p = {t, 0};
    geo_edge_param_span(use->edge, &p);
    return p;
}

bool unitTangentAt(const cam_edge_use* use, double t, geo_point* tangent)
{
    const geo_param p = paramOf(use, t);
    return cam_edge_use_point_tangent_at(use, &p, nullptr, tangent) && geo_vec_normalize(tangent, tangent);
}

// Moves a crossing where the two uses run tangentially, close to an end of one of them, onto
// that end: two outlines that touch where one of them turns must be cut at the same place.
void snapTangentCrossing(cam_use_crossing& x, cam_edge_use* a, cam_edge_use* b, double snap)
{
    geo_point ta, tb;
    if (!unitTangentAt(a, x.a.t, &ta) || !unitTangentAt(b, x.b.t, &tb) ||
        std::fabs(geo_vec_cross(&ta, &tb)) > kParallelThreshold)
        return;
    cam_use_place* places[] = {&x.a, &x.b};
    cam_edge_use* uses[] = {a, b};
    for (int k = 0; k < 2; ++k) {
        for (const geo_param& end : {cam_edge_use_start_param(uses[k]), cam_edge_use_end_param(uses[k])}) {
            geo_point q;
            if (!cam_edge_use_point_at(uses[k], &end, &q) || geo_point_dist(&q, &x.point) > snap)
                continue;
            geo_param on;
            geo_point foot;
            if (!geo_edge_project_point(uses[1 - k]->edge, &q, &on, &foot) || geo_point_dist(&foot, &q) > snap)
                continue;
            places[k]->t = end.t;
            places[1 - k]->t = on.t;
            x.point = q;
            return;
        }
    }
}

double scaleOf(const std::vector<cam_contour*>& contours)
{
    double scale = 1;
    for (const cam_contour* c : contours)
        scale = std::max({scale, std::fabs(c->box.xmin), std::fabs(c->box.xmax), std::fabs(c->box.ymin),
                          std::fabs(c->box.ymax)});
    return scale;
}

} // namespace

namespace {

struct RegionFree {
    void operator()(cam_region* r) const { cam_region_free(r); }
};
using RegionCopy = std::unique_ptr<cam_region, RegionFree>;

// Edges shorter than this many numeric tolerances are dropped before a boolean.
constexpr double kTinyEdge = 100;

double scaleOf(const cam_region* a, const cam_region* b)
{
    std::vector<cam_contour*> contours;
    for (const cam_region* r : {a, b})
        for (geo_list_node* n = geo_list_first(r->contours); n; n = geo_node_next(n))
            contours.push_back(static_cast<cam_contour*>(geo_node_data(n)));
    return scaleOf(contours);
}

} // namespace

geo_list* cam_region_boolean(const cam_region* a0, const cam_region* b0, cam_bool_op op, geo_list* out)
{
    if (!out)
        out = geo_list_new();
    if (!out || !a0 || !b0)
        return out;
    // Copies snapped onto each other, so that outlines a hair apart coincide and are cut alike.
    RegionCopy ca(cam_region_copy(a0)), cb(cam_region_copy(b0));
    if (!ca || !cb)
        return out;
    const cam_region* a = ca.get();
    const cam_region* b = cb.get();
    {
        const double snapTol = std::max(100 * geo_point_tolerance(), 1e-9 * scaleOf(a, b));
        for (cam_region* r : {ca.get(), cb.get()})
            cam_region_remove_tiny_edges(r, kTinyEdge * geo_numeric_tolerance());
        cam_region_snap_vertices(ca.get(), b, snapTol);
        cam_region_snap_vertices(cb.get(), a, snapTol);
    }
    std::vector<cam_contour*> contours;
    std::vector<int> operand;
    for (const cam_region* r : {a, b})
        for (geo_list_node* n = geo_list_first(r->contours); n; n = geo_node_next(n)) {
            contours.push_back(static_cast<cam_contour*>(geo_node_data(n)));
            operand.push_back(r == a ? 0 : 1);
        }
    const double scale = scaleOf(contours);
    const double tol = std::max(100 * geo_point_tolerance(), 1e-9 * scale);
    const double snap = std::max(tol, kTangentSnap * scale);
    const std::vector<std::vector<cam_edge_use*>> loops = cam_loops_of(contours);
    std::vector<std::vector<std::vector<double>>> cuts(loops.size());
    for (size_t l = 0; l < loops.size(); ++l)
        cuts[l].resize(loops[l].size());
    // Each operand is cut only where the other one meets it.
    cam_use_index_crossings(contours, tol, [&](const cam_use_crossing& x) {
        if (operand[x.a.loop] == operand[x.b.loop])
            return;
        cam_use_crossing snapped = x;
        snapTangentCrossing(snapped, loops[x.a.loop][x.a.index], loops[x.b.loop][x.b.index], snap);
        cuts[x.a.loop][x.a.index].push_back(snapped.a.t);
        cuts[x.b.loop][x.b.index].push_back(snapped.b.t);
    });
    std::vector<cam_stretch> kept;
    for (size_t l = 0; l < loops.size(); ++l) {
        const bool first = operand[l] == 0;
        for (cam_stretch& s : cam_loop_stretches(static_cast<int>(l), loops[l], cuts[l], tol)) {
            bool reverse;
            if (!keep(op, first, sideOf(s, loops[l], first ? b : a), &reverse))
                continue;
            if (reverse)
                cam_stretch_reverse(s);
            kept.push_back(std::move(s));
        }
    }
    geo_list* result = geo_list_new();
    if (!result)
        return out;
    cam_stretches_to_loops(kept, loops, tol, result);
    cam_regions_from_contours(result, out, true);
    geo_list_delete(result);
    return out;
}

geo_list* cam_region_union(const cam_region* a, const cam_region* b, geo_list* out)
{
    return cam_region_boolean(a, b, CAM_BOOL_UNION, out);
}

geo_list* cam_region_subtract(const cam_region* a, const cam_region* b, geo_list* out)
{
    return cam_region_boolean(a, b, CAM_BOOL_SUBTRACT, out);
}

geo_list* cam_region_intersect(const cam_region* a, const cam_region* b, geo_list* out)
{
    return cam_region_boolean(a, b, CAM_BOOL_INTERSECT, out);
}

geo_list* cam_regions_union_all(geo_list* regions, geo_list* out)
{
    if (!out)
        out = geo_list_new();
    if (!out || !regions)
        return out;
    // Every merge takes two regions and gives back one, and a region that merges with none
    // leaves the list, so the rounds are bounded by the number of regions.
    while (geo_list_count(regions) > 1) {
        geo_list_node* first = geo_list_first(regions);
        auto* r = static_cast<cam_region*>(geo_node_data(first));
        bool merged = false;
        for (geo_list_node* n = geo_node_next(first); n; n = geo_node_next(n)) {
            auto* other = static_cast<cam_region*>(geo_node_data(n));
            const cam_contour* ro = cam_region_outer(r);
            const cam_contour* oo = cam_region_outer(other);
            if (!ro || !oo || !geo_bbox_overlap(&ro->box, &oo->box))
                continue;
            geo_list* united = cam_region_union(r, other, nullptr);
            if (united && geo_list_count(united) == 1) {
                geo_list_remove(regions, n);
                geo_list_remove_first(regions);
                cam_region_free(r);
                cam_region_free(other);
                geo_list_push(regions, geo_list_first_data(united), 1);
                geo_list_clear(united);
                merged = true;
            }
            geo_list_delete_with(united, cam_region_free);
            if (merged)
                break; // n is gone with the merged region
        }
        if (!merged) {
            geo_list_remove_first(regions);
            geo_list_append(out, r);
        }
    }
    if (geo_list_count(regions)) {
        geo_list_append(out, geo_list_first_data(regions));
        geo_list_clear(regions);
    }
    return out;
}
