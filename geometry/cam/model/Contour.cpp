#include "geometry/cam/model/Contour.h"

#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/Intersections.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/RecordPools.h"
#include "geometry/kernel/SpanQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <new>

namespace {

geo_list_node* nodeOf(const cam_edge_use* use)
{
    return use && use->contour ? geo_list_find(use->contour->uses, use) : nullptr;
}

// Frees the edge; a line's or an arc's records go straight to the pools given, without the
// kernel's dispatch on the type, as geo_edge_free gives them back.
void freeEdge(geo_edge* edge, const cam_use_record_pools& pools)
{
    if (!edge || !edge->curve || (edge->type != GEO_EDGE_LINE && edge->type != GEO_EDGE_ARC)) {
        geo_edge_free(edge);
        return;
    }
    geo_cache_give(edge->type == GEO_EDGE_LINE ? pools.lines : pools.arcs, edge->curve, nullptr);
    edge->curve = nullptr;
    geo_cache_give(pools.edges, edge, nullptr);
}

// A use given back leaves no edge nor contour behind.
void forgetRecords(cam_edge_use* use)
{
    use->edge = nullptr;
    use->contour = nullptr;
}

// The pool's destructor: the use's edge goes with it.
void releaseUse(void* block)
{
    auto* use = static_cast<cam_edge_use*>(block);
    geo_edge_free(use->edge);
    forgetRecords(use);
}

// One pool of uses and one of contours per thread, released with the thread.
geo_cache& usePool()
{
    thread_local geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
    return pool;
}

geo_cache& contourPool()
{
    thread_local geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
    return pool;
}

} // namespace

// --- Edge uses -------------------------------------------------------------------------

cam_edge_use* cam_edge_use_alloc() { return static_cast<cam_edge_use*>(geo_cache_take(&usePool(), sizeof(cam_edge_use))); }

cam_edge_use* cam_edge_use_new(cam_contour* contour, geo_edge* edge, int direction)
{
    cam_edge_use* use = cam_edge_use_alloc();
    if (!use)
        return nullptr;
    *use = {.edge = edge,
            .direction = direction < 0 ? -1 : 1,
            .flags = 0,
            .corner = CAM_CORNER_UNKNOWN,
            .contour = contour,
            .source = nullptr,
            .spare = nullptr,
            .corner_values = {0, 0}};
    return use;
}

cam_use_record_pools cam_use_record_pools_of_thread()
{
    return {geo_list_node_pool(), &usePool(), geo_edge_pool(), geo_line_pool(), geo_arc_pool()};
}

namespace {

// A copy of the edge; a line's or an arc's records are copied here, from the pools given, without
// the kernel's dispatch on the type: nearly all uses copied are of lines and arcs (an offset's
// corners are arcs). The kernel copies no arc of a bulge that is no finite number.
inline geo_edge* copyEdge(const geo_edge* edge, const cam_use_record_pools& pools)
{
    const bool line = edge->type == GEO_EDGE_LINE;
    if (!edge->curve ||
        !(line || (edge->type == GEO_EDGE_ARC && std::isfinite(static_cast<const geo_arc*>(edge->curve)->bulge))))
        return geo_edge_copy(edge);
    auto* copy = static_cast<geo_edge*>(geo_cache_take(pools.edges, sizeof(geo_edge)));
    void* curve = !copy ? nullptr
                  : line ? geo_cache_take(pools.lines, sizeof(geo_line))
                         : geo_cache_take(pools.arcs, sizeof(geo_arc));
    if (!curve) {
        geo_cache_give(pools.edges, copy, nullptr);
        return nullptr;
    }
    *copy = *edge;
    if (line)
        *static_cast<geo_line*>(curve) = *static_cast<const geo_line*>(edge->curve);
    else
        *static_cast<geo_arc*>(curve) = *static_cast<const geo_arc*>(edge->curve);
    copy->curve = curve;
    return copy;
}

// A joint's corner code as the joint ends the other use once the list runs backwards: convex
// and concave swap.
int reversedCorner(int code)
{
    return code == CAM_CORNER_CONVEX ? CAM_CORNER_CONCAVE : code == CAM_CORNER_CONCAVE ? CAM_CORNER_CONVEX : code;
}

// A copy of the use in the contour given, with its records from the pools given and its record
// written once: run the other way when reversed, the joint at its end being joint's (its code
// swapped by reversedCorner when reversed). Null when out of memory or the use has no edge.
inline cam_edge_use* copyUse(const cam_edge_use* use, const cam_use_record_pools& pools, cam_contour* contour,
                             bool reversed, const cam_edge_use& joint)
{
    if (!use || !use->edge)
        return nullptr;
    geo_edge* edge = copyEdge(use->edge, pools);
    if (!edge)
        return nullptr;
    auto* copy = static_cast<cam_edge_use*>(geo_cache_take(pools.uses, sizeof(cam_edge_use)));
    if (!copy) {
        geo_edge_free(edge);
        return nullptr;
    }
    *copy = {.edge = edge,
             .direction = (use->direction < 0) != reversed ? -1 : 1,
             .flags = use->flags,
             .corner = reversed ? reversedCorner(joint.corner) : joint.corner,
             .contour = contour,
             .source = use->source ? use->source : const_cast<cam_edge_use*>(use),
             .spare = nullptr,
             .corner_values = {joint.corner_values[0], joint.corner_values[1]}};
    return copy;
}

} // namespace

cam_edge_use* cam_edge_use_copy(const cam_edge_use* use)
{
    return use ? copyUse(use, cam_use_record_pools_of_thread(), use->contour, false, *use) : nullptr;
}

cam_edge_use* cam_edge_use_copy_trimmed(const cam_edge_use* use, const geo_param* start, const geo_param* end)
{
    cam_edge_use* copy = cam_edge_use_copy(use);
    if (!copy)
        return nullptr;
    cam_edge_use_set_span(copy, start, end);
    if (!(copy->edge->end.t - copy->edge->start.t > geo_numeric_tolerance())) {
        cam_edge_use_free(copy);
        return nullptr;
    }
    return copy;
}

void cam_edge_use_free(void* use)
{
    geo_cache_give(&usePool(), use, releaseUse);
}

bool cam_edge_use_offset_point_at(const cam_edge_use* use, const geo_param* param, double d, geo_point* point)
{
    return use && use->edge && geo_edge_offset_point_at(use->edge, param, use->direction < 0 ? -d : d, point);
}

bool cam_edge_use_start_offset_point(const cam_edge_use* use, double d, geo_point* point)
{
    if (!use || !use->edge)
        return false;
    const geo_param p = cam_edge_use_start_param(use);
    return cam_edge_use_offset_point_at(use, &p, d, point);
}

bool cam_edge_use_mid_point(const cam_edge_use* use, geo_point* point)
{
    return use && use->edge && geo_edge_mid_point(use->edge, point);
}

bool cam_edge_use_mid_point_tangent(const cam_edge_use* use, geo_point* point, geo_point* tangent)
{
    geo_param mid;
    return use && use->edge && geo_edge_mid_param(use->edge, &mid) &&
           cam_edge_use_point_tangent_at(use, &mid, point, tangent);
}

bool cam_edge_use_mid_pos(cam_edge_use* use, geo_point* point, cam_contour_pos* pos)
{
    geo_param mid;
    if (!use || !use->edge || !geo_edge_mid_param(use->edge, &mid) || !geo_edge_point_at(use->edge, &mid, point))
        return false;
    if (pos)
        *pos = {use, mid};
    return true;
}

bool cam_edge_use_is_closed(const cam_edge_use* use)
{
    return use && use->edge && geo_edge_is_closed(use->edge);
}

void cam_edge_use_set_span(cam_edge_use* use, const geo_param* start, const geo_param* end)
{
    if (!use || !use->edge)
        return;
    if (use->direction < 0) {
        const geo_param* t = start;
        start = end;
        end = t;
    }
    if (start)
        geo_edge_set_start_param(use->edge, start);
    if (end)
        geo_edge_set_end_param(use->edge, end);
}

// --- Contours --------------------------------------------------------------------------

cam_contour* cam_contour_new(cam_region* region, geo_list* uses)
{
    auto* contour = static_cast<cam_contour*>(geo_cache_take(&contourPool(), sizeof(cam_contour)));
    if (!contour)
        return nullptr;
    *contour = cam_contour{};
    contour->region = region;
    contour->uses = uses ? uses : geo_list_new();
    if (!contour->uses) {
        geo_cache_give(&contourPool(), contour, nullptr);
        return nullptr;
    }
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        dataOf<cam_edge_use>(n)->contour = contour;
    cam_contour_update_bbox(contour);
    cam_contour_update_closed(contour);
    return contour;
}

void cam_contour_free(void* contour)
{
    auto* c = static_cast<cam_contour*>(contour);
    if (!c)
        return;
    cam_contour_clear_vertices(c);
    // The uses freed as cam_edge_use_free frees them, with the pools looked up once: a
    // contour's records go together, most of them when an offset ends. A contour whose uses
    // were taken over (a raw offset's) needs none of them.
    if (!geo_list_count(c->uses)) {
        geo_list_delete_with(c->uses, nullptr);
    } else {
        const cam_use_record_pools pools = cam_use_record_pools_of_thread();
        // Freeing reads each use and its edge, not the curve record. It goes from the last use
        // back: the walk that read a long contour last (a measure, a copy) went from its first,
        // and its last uses are still in the processor's cache.
        cam_use_read_ahead ahead(geo_node_next(c->uses), false, true);
        geo_list_delete_each(
            c->uses, pools.nodes,
            [&pools, &ahead](void* data) {
                ahead.step();
                auto* use = static_cast<cam_edge_use*>(data);
                if (!use)
                    return;
                freeEdge(use->edge, pools);
                forgetRecords(use);
                geo_cache_give(pools.uses, use, nullptr);
            },
            true);
    }
    geo_cache_give(&contourPool(), c, nullptr);
}

cam_edge_use* cam_contour_first_use(const cam_contour* contour)
{
    return contour ? static_cast<cam_edge_use*>(geo_list_first_data(contour->uses)) : nullptr;
}

cam_edge_use* cam_contour_last_use(const cam_contour* contour)
{
    return contour ? static_cast<cam_edge_use*>(geo_list_last_data(contour->uses)) : nullptr;
}

bool cam_contour_start_point(const cam_contour* contour, geo_point* point)
{
    return cam_edge_use_start_point(cam_contour_first_use(contour), point);
}

bool cam_contour_end_point(const cam_contour* contour, geo_point* point)
{
    return cam_edge_use_end_point(cam_contour_last_use(contour), point);
}

bool cam_contour_start_point_tangent(const cam_contour* contour, geo_point* point, geo_point* tangent)
{
    return cam_edge_use_start_point_tangent(cam_contour_first_use(contour), point, tangent);
}

bool cam_contour_end_point_tangent(const cam_contour* contour, geo_point* point, geo_point* tangent)
{
    return cam_edge_use_end_point_tangent(cam_contour_last_use(contour), point, tangent);
}

bool cam_contour_start_offset_point(const cam_contour* contour, double d, geo_point* point)
{
    return cam_edge_use_start_offset_point(cam_contour_first_use(contour), d, point);
}

bool cam_contour_is_smooth_closed(const cam_contour* contour)
{
    geo_point start, end;
    return contour && contour->closed && cam_contour_start_point_tangent(contour, nullptr, &start) &&
           cam_contour_end_point_tangent(contour, nullptr, &end) && geo_vec_parallel(&start, &end);
}

bool cam_contour_push_use(cam_contour* contour, cam_edge_use* use, unsigned char front)
{
    if (!cam_contour_push_use_deferred(contour, use, front))
        return false;
    cam_contour_update_closed(contour);
    return true;
}

namespace {

// The use, just put in the contour's list, belongs to it: the contour's box grows by its edge's.
void joinContour(cam_contour* contour, cam_edge_use* use)
{
    use->contour = contour;
    if (geo_list_count(contour->uses) == 1)
        geo_bbox_copy(&use->edge->box, &contour->box);
    else
        geo_bbox_add_box(&contour->box, &use->edge->box);
}

} // namespace

bool cam_contour_push_use_deferred(cam_contour* contour, cam_edge_use* use, unsigned char front)
{
    if (!contour || !use || !use->edge || !geo_list_push(contour->uses, use, front))
        return false;
    joinContour(contour, use);
    return true;
}

cam_edge_use* cam_contour_push_edge(cam_contour* contour, geo_edge* edge, unsigned char front)
{
    cam_edge_use* use = edge ? cam_edge_use_new(nullptr, edge, 1) : nullptr;
    if (use && cam_contour_push_use(contour, use, front))
        return use;
    if (use)
        cam_edge_use_free(use);
    else
        geo_edge_free(edge);
    return nullptr;
}

bool cam_contour_update_closed(cam_contour* contour)
{
    if (!contour)
        return false;
    geo_point s, e;
    contour->closed = cam_contour_start_point(contour, &s) && cam_contour_end_point(contour, &e) &&
                      geo_point_equal(&s, &e);
    return contour->closed;
}

bool cam_contour_is_connected(const cam_contour* contour, double gap)
{
    if (!contour)
        return false;
    geo_point end, start;
    bool haveEnd = contour->closed && cam_contour_end_point(contour, &end);
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        if (!cam_edge_use_start_point(use, &start) || (haveEnd && geo_point_dist(&start, &end) > gap) ||
            !cam_edge_use_end_point(use, &end))
            return false;
        haveEnd = true;
    }
    return true;
}

void cam_contour_update_bbox(cam_contour* contour)
{
    geo_point s;
    if (!cam_contour_start_point(contour, &s))
        return;
    // Grown in a local box, which the compiler keeps in registers over the walk.
    geo_bbox box;
    geo_bbox_from_point(&box, &s);
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        geo_bbox_add_box(&box, &dataOf<cam_edge_use>(n)->edge->box);
    contour->box = box;
}

namespace {

// The joint at the end of a use of a reversed list is the one at the end of the use after it,
// which was before it: its values move over and convex and concave swap.
void takeReversedJoint(cam_edge_use* use, const cam_edge_use& joint)
{
    use->corner_values[0] = joint.corner_values[0];
    use->corner_values[1] = joint.corner_values[1];
    use->corner = reversedCorner(joint.corner);
}

} // namespace

cam_contour_copier::cam_contour_copier(const cam_contour* contour, bool reversed)
    : reversed_(reversed), pools_(cam_use_record_pools_of_thread())
{
    copy_ = contour ? cam_contour_new(nullptr, nullptr) : nullptr;
    if (!copy_)
        return;
    copy_->flags = contour->flags;
    copy_->source = contour->source ? contour->source : const_cast<cam_contour*>(contour);
}

cam_contour_copier::~cam_contour_copier() { cam_contour_free(copy_); }

void cam_contour_copier::add(const cam_edge_use* use)
{
    if (!copy_)
        return;
    // The records come from the pools looked up once, the node linked in place and the box
    // grown here: this is the whole work of a copy of a contour, made for every offset. A copy
    // made backwards takes the joint of the use before it, the first's at the end.
    cam_edge_use* u = copyUse(use, pools_, copy_, reversed_, reversed_ && last_ ? *last_ : *use);
    auto* node = u ? static_cast<geo_list_node*>(geo_cache_take(pools_.nodes, sizeof(geo_list_node))) : nullptr;
    if (!node) {
        cam_edge_use_free(u);
        cam_contour_free(copy_);
        copy_ = nullptr;
        return;
    }
    node->data = u;
    geo_list_link_end(copy_->uses, node, reversed_);
    if (first_)
        geo_bbox_add_box(&copy_->box, &u->edge->box);
    else
        copy_->box = u->edge->box;
    first_ = first_ ? first_ : u;
    last_ = use;
}

cam_contour* cam_contour_copier::finish()
{
    if (!copy_)
        return nullptr;
    if (reversed_ && first_)
        takeReversedJoint(first_, *last_);
    cam_contour_update_closed(copy_);
    cam_contour* copy = copy_;
    copy_ = nullptr;
    return copy;
}

cam_contour* cam_contour_copy_span(const cam_contour* contour, const cam_edge_use* first, const cam_edge_use* last)
{
    if (!contour)
        return nullptr;
    cam_contour_copier copier(contour, false);
    bool copying = first == nullptr;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        copying = copying || use == first;
        if (!copying)
            continue;
        copier.add(use);
        if (use == last)
            break;
    }
    return copier.finish();
}

cam_edge_use* cam_edge_use_prev(const cam_edge_use* use)
{
    geo_list_node* node = nodeOf(use);
    if (!node)
        return nullptr;
    if (node->previous)
        return dataOf<cam_edge_use>(node->previous);
    return cam_contour_update_closed(use->contour) ? cam_contour_last_use(use->contour) : nullptr;
}

cam_edge_use* cam_edge_use_next(const cam_edge_use* use)
{
    geo_list_node* node = nodeOf(use);
    if (!node)
        return nullptr;
    if (node->next)
        return dataOf<cam_edge_use>(node->next);
    return cam_contour_update_closed(use->contour) ? cam_contour_first_use(use->contour) : nullptr;
}

namespace {

// Rebuilds the use so that its end (as travelled) is at the point: lines as lines, arcs
// through their old middle, or straight where that arc would outturn the old one.
void moveEdgeEnd(cam_edge_use* use, const geo_point* p, bool atEnd)
{
    geo_point s, m, e;
    cam_edge_use_start_point(use, &s);
    cam_edge_use_end_point(use, &e);
    (atEnd ? e : s) = *p;
    geo_edge* edge = nullptr;
    if (use->edge->type == GEO_EDGE_ARC && cam_edge_use_mid_point(use, &m)) {
        edge = geo_edge_new_arc_3pt(&s, &m, &e);
        double before = 0, after = 0;
        if (edge && geo_edge_arc_sweep(use->edge, &before) && geo_edge_arc_sweep(edge, &after) &&
            !geo_arc_sweep_kept(before, after)) {
            geo_edge_free(edge);
            edge = geo_edge_new_line(&s, &e);
        }
    } else if (use->edge->type == GEO_EDGE_LINE) {
        edge = geo_edge_new_line(&s, &e);
    }
    if (!edge)
        return;
    cam_edge_use_replace_edge(use, edge);
    use->direction = 1;
    // Rebuilt so short or flat that the kernel takes it as straight: it becomes the line it is.
    cam_edge_use_straighten(use);
}

// The vertices on the use lying before the parameter as travelled: that stretch is now the copy's.
void moveVerticesBefore(cam_contour* contour, const cam_edge_use* use, cam_edge_use* copy, double t)
{
    for (geo_list_node* n = geo_list_first(contour->vertices); n; n = geo_node_next(n)) {
        auto* v = dataOf<cam_isect_vertex>(n);
        if (v->use == use && !nearParam(v->param.t, t) && before(use->direction, v->param.t, t))
            v->use = copy;
    }
}

// After the uses were rotated, the vertex list begins with the first vertex, in list order, of
// the earliest use in the new order that carries any.
void rotateVerticesToFirstUse(cam_contour* contour)
{
    if (geo_list_count(contour->vertices) < 2)
        return;
    for (geo_list_node* u = geo_list_first(contour->uses); u; u = geo_node_next(u))
        for (geo_list_node* n = geo_list_first(contour->vertices); n; n = geo_node_next(n))
            if (dataOf<cam_isect_vertex>(n)->use == dataOf<cam_edge_use>(u)) {
                geo_list_rotate_to(contour->vertices, n);
                return;
            }
}

} // namespace

void cam_edge_uses_meet(cam_edge_use* a, cam_edge_use* b)
{
    geo_point e, s, m;
    if (!cam_edge_use_end_point(a, &e) || !cam_edge_use_start_point(b, &s) || geo_point_equal(&e, &s))
        return;
    geo_point_mid(&e, &s, &m);
    moveEdgeEnd(a, &m, true);
    moveEdgeEnd(b, &m, false);
}

cam_edge_use* cam_contour_split_at(cam_contour* contour, const cam_contour_pos* pos)
{
    if (!contour || !pos || !pos->use || !cam_contour_update_closed(contour))
        return nullptr;
    cam_edge_use* use = pos->use;
    geo_list_node* node = geo_list_find(contour->uses, use);
    if (!node)
        return nullptr;
    if (nearParam(pos->param.t, cam_edge_use_start_param(use).t) ||
        nearParam(pos->param.t, cam_edge_use_end_param(use).t))
        return use;
    // The copy keeps the stretch before the position and goes in front of the use.
    cam_edge_use* before = cam_edge_use_copy(use);
    if (!before)
        return nullptr;
    cam_edge_use_set_span(before, nullptr, &pos->param);
    cam_edge_use_set_span(use, &pos->param, nullptr);
    if (before->corner == CAM_CORNER_NOT_KEPT)
        before->corner = CAM_CORNER_TANGENT;
    if (!geo_list_insert_before(contour->uses, node, before)) {
        cam_edge_use_free(before);
        return nullptr;
    }
    moveVerticesBefore(contour, use, before, pos->param.t);
    return before;
}

int cam_contour_start_at(cam_contour* contour, const cam_contour_pos* pos)
{
    if (!pos)
        return 1;
    if (!contour || !geo_list_count(contour->uses) || !cam_contour_update_closed(contour))
        return 0;
    cam_edge_use* use = pos->use;
    if (!use)
        return 1;
    geo_list_node* node = geo_list_find(contour->uses, use);
    if (!node)
        return 0;
    geo_list_node* newFirst = node;
    if (nearParam(pos->param.t, cam_edge_use_end_param(use).t)) {
        if (!node->next)
            return 1;
        newFirst = node->next;
    } else if (!cam_contour_split_at(contour, pos)) {
        return 0;
    }
    if (!geo_list_rotate_to(contour->uses, newFirst))
        return 0;
    rotateVerticesToFirstUse(contour);
    return 1;
}

void cam_edge_use_list_reverse(geo_list* uses)
{
    if (!uses || !geo_list_count(uses))
        return;
    geo_list_reverse(uses);
    // Each corner code belongs to the joint at the end of its use: after reversal that joint
    // ends the use now before it, and convex and concave swap.
    const cam_edge_use firstJoint = *static_cast<cam_edge_use*>(geo_list_first_data(uses));
    for (geo_list_node* n = geo_list_first(uses); n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        use->direction = -use->direction;
        takeReversedJoint(use, n->next ? *dataOf<cam_edge_use>(n->next) : firstJoint);
    }
}

void cam_contour_reverse(cam_contour* contour)
{
    if (!contour)
        return;
    cam_edge_use_list_reverse(contour->uses);
    // Vertex parameters are edge parameters: only the order along the contour turns round.
    geo_list_reverse(contour->vertices);
}

namespace {

bool mixedOrigin(const cam_edge_use* a, const cam_edge_use* b)
{
    return ((a->flags & CAM_USE_BOUNDARY) && (b->flags & CAM_USE_ISLAND)) ||
           ((a->flags & CAM_USE_ISLAND) && (b->flags & CAM_USE_BOUNDARY));
}

// Both lines of one origin whose joint lies on the segment from a's start to b's end.
bool collinearPair(const cam_edge_use* a, const cam_edge_use* b)
{
    if (a->edge->type != GEO_EDGE_LINE || b->edge->type != GEO_EDGE_LINE || mixedOrigin(a, b))
        return false;
    geo_point s, m, e, foot;
    cam_edge_use_start_point(a, &s);
    cam_edge_use_end_point(a, &m);
    cam_edge_use_end_point(b, &e);
    if (geo_point_equal(&s, &e))
        return false;
    const double t = geo_point_project_segment(&s, &e, &m, &foot);
    return t > 0 && t < 1 && geo_point_equal(&foot, &m);
}

void mergeInto(cam_edge_use* a, const cam_edge_use* b)
{
    geo_point s, e;
    cam_edge_use_start_point(a, &s);
    cam_edge_use_end_point(b, &e);
    geo_edge* line = geo_edge_new_line(&s, &e);
    if (!line)
        return;
    geo_edge_inherit_tag(a->edge, line);
    geo_edge_free(a->edge);
    a->edge = line;
    a->direction = 1;
    a->flags &= b->flags;
    a->corner = b->corner;
}

} // namespace

int cam_contour_merge_collinear(cam_contour* contour)
{
    if (!contour)
        return 0;
    int merged = 0;
    // Each merge removes a use, so the passes end after at most as many rounds as uses.
    for (bool changed = true; changed && geo_list_count(contour->uses) > 1;) {
        changed = false;
        for (geo_list_node* n = geo_list_first(contour->uses); n && n->next;) {
            auto* a = dataOf<cam_edge_use>(n);
            auto* b = dataOf<cam_edge_use>(n->next);
            if (!collinearPair(a, b)) {
                n = n->next;
                continue;
            }
            mergeInto(a, b);
            geo_list_remove(contour->uses, n->next);
            cam_edge_use_free(b);
            ++merged;
            changed = true;
        }
        if (geo_list_count(contour->uses) > 2 && contour->closed) {
            auto* last = cam_contour_last_use(contour);
            auto* first = cam_contour_first_use(contour);
            if (collinearPair(last, first)) {
                mergeInto(last, first);
                geo_list_remove_first(contour->uses);
                cam_edge_use_free(first);
                ++merged;
                changed = true;
            }
        }
    }
    cam_contour_update_closed(contour);
    return merged;
}

namespace {

void setOrigin(cam_contour* contour, std::uint32_t set, std::uint32_t clear)
{
    if (!contour)
        return;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        use->flags = (use->flags | set) & ~clear;
    }
}

} // namespace

void cam_contour_mark_boundary(cam_contour* contour)
{
    setOrigin(contour, CAM_USE_BOUNDARY, CAM_USE_ISLAND);
}

void cam_contour_mark_island(cam_contour* contour)
{
    setOrigin(contour, CAM_USE_ISLAND, CAM_USE_BOUNDARY);
}

void cam_contour_release_edges(cam_contour* contour, geo_list* edges)
{
    if (!contour)
        return;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        if (edges && use->edge && geo_list_append(edges, use->edge))
            use->edge = nullptr;
    }
    cam_contour_free(contour);
}

// --- Regions ---------------------------------------------------------------------------

cam_region* cam_region_new(geo_list* contours)
{
    auto* region = new (std::nothrow) cam_region{};
    if (!region)
        return nullptr;
    region->contours = contours ? contours : geo_list_new();
    if (!region->contours) {
        delete region;
        return nullptr;
    }
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        dataOf<cam_contour>(n)->region = region;
    return region;
}

void cam_region_free(void* region)
{
    auto* r = static_cast<cam_region*>(region);
    if (!r)
        return;
    geo_list_delete_with(r->contours, cam_contour_free);
    delete r;
}

cam_region* cam_region_copy(const cam_region* region)
{
    if (!region)
        return nullptr;
    cam_region* copy = cam_region_new(nullptr);
    if (!copy)
        return nullptr;
    copy->tag = region->tag;
    copy->source = region->source ? region->source : const_cast<cam_region*>(region);
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n)) {
        cam_contour* c = cam_contour_copy_span(dataOf<cam_contour>(n), nullptr, nullptr);
        if (!c || !geo_list_append(copy->contours, c)) {
            cam_contour_free(c);
            cam_region_free(copy);
            return nullptr;
        }
        c->region = copy;
    }
    return copy;
}

cam_contour* cam_region_outer(const cam_region* region)
{
    return region ? static_cast<cam_contour*>(geo_list_first_data(region->contours)) : nullptr;
}

cam_region* cam_region_of_contour(const cam_contour* contour)
{
    return contour ? contour->region : nullptr;
}

void cam_region_free_shell(cam_region* region)
{
    if (!region)
        return;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        if (dataOf<cam_contour>(n)->region == region)
            dataOf<cam_contour>(n)->region = nullptr;
    geo_list_delete(region->contours);
    delete region;
}

void cam_region_mark_boundary(cam_region* region)
{
    if (!region)
        return;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        cam_contour_mark_boundary(dataOf<cam_contour>(n));
}

void cam_region_mark_island(cam_region* region)
{
    if (!region)
        return;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        cam_contour_mark_island(dataOf<cam_contour>(n));
}

void cam_edge_use_rebuild_end(cam_edge_use* use, const geo_point* point, bool atEnd)
{
    if (use && use->edge && point)
        moveEdgeEnd(use, point, atEnd);
}
