#include "geometry/cam/strategy/Profile.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/Turns.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

geo_point unitStartTangent(const cam_edge_use* use)
{
    geo_point t = {1, 0};
    if (cam_edge_use_start_tangent(use, &t))
        geo_vec_normalize(&t, &t);
    return t;
}

geo_point unitEndTangent(const cam_edge_use* use)
{
    geo_point t = {1, 0};
    if (cam_edge_use_end_tangent(use, &t))
        geo_vec_normalize(&t, &t);
    return t;
}

cam_edge_use* newUse(geo_edge* edge)
{
    cam_edge_use* use = edge ? cam_edge_use_new(nullptr, edge, 1) : nullptr;
    if (!use)
        geo_edge_free(edge);
    return use;
}

// The polygon replacing a round corner from a (tangent ta) to b (tangent tb), turned by
// sweep about a radius r.
std::vector<geo_point> cornerPolygon(const geo_point& a, const geo_point& ta, const geo_point& b,
                                     const geo_point& tb, double r, double sweep, bool sharp)
{
    if (sharp && sweep < GEO_PI - 1e-6) {
        const double k = r * std::tan(sweep / 2);
        return {a, {a.x + k * ta.x, a.y + k * ta.y}, b};
    }
    const double k = r * std::tan(sweep / 4);
    return {a, {a.x + k * ta.x, a.y + k * ta.y}, {b.x - k * tb.x, b.y - k * tb.y}, b};
}

} // namespace

void cam_profile_start_at_corner(cam_contour* contour)
{
    if (!contour || !cam_contour_update_closed(contour))
        return;
    const double tol = geo_numeric_tolerance();
    for (geo_list_node* n = geo_list_first(contour->uses); n && n->next; n = n->next) {
        const geo_point t1 = unitEndTangent(dataOf<cam_edge_use>(n));
        const geo_point t2 = unitStartTangent(dataOf<cam_edge_use>(n->next));
        if (std::fabs(geo_vec_cross(&t1, &t2)) > tol) {
            geo_list_rotate_to(contour->uses, n->next);
            return;
        }
    }
}

void cam_profile_square_corners(cam_contour* contour, double d, const cam_offset_options* options)
{
    if (!contour || !std::isfinite(d) || std::fabs(d) <= geo_point_tolerance())
        return;
    const int sign = d > 0 ? 1 : -1;
    for (geo_list_node* n = geo_list_first(contour->uses); n;) {
        geo_list_node* next = n->next;
        auto* use = dataOf<cam_edge_use>(n);
        double r;
        int arcDirection;
        if (!geo_edge_arc_radius(use->edge, &r) || !geo_edge_arc_direction(use->edge, &arcDirection) ||
            std::fabs(r - std::fabs(d)) > geo_point_tolerance() || arcDirection * use->direction != sign) {
            n = next;
            continue;
        }
        geo_point a, b;
        cam_edge_use_start_point(use, &a);
        cam_edge_use_end_point(use, &b);
        const geo_point ta = unitStartTangent(use), tb = unitEndTangent(use);
        // The turn of the tangent along the arc, in (0, 2 pi).
        double sweep = std::atan2(sign * geo_vec_cross(&ta, &tb), geo_vec_dot(&ta, &tb));
        if (sweep <= 0)
            sweep += GEO_TWO_PI;
        const std::vector<geo_point> poly =
            cornerPolygon(a, ta, b, tb, r, sweep, options && options->corner_mode == CAM_CORNER_MODE_SHARP);
        bool ok = true;
        for (size_t i = 0; i + 1 < poly.size() && ok; ++i) {
            if (geo_point_equal(&poly[i], &poly[i + 1]))
                continue;
            cam_edge_use* line = newUse(geo_edge_new_line(&poly[i], &poly[i + 1]));
            ok = line && geo_list_insert_before(contour->uses, n, line);
            if (ok)
                line->contour = contour;
            else if (line)
                cam_edge_use_free(line);
        }
        if (ok) {
            geo_list_remove(contour->uses, n);
            cam_edge_use_free(use);
        }
        n = next;
    }
    cam_contour_update_bbox(contour);
}

namespace {

// The start point and unit start tangent of the contour; false without a first use.
bool startOf(const cam_contour* contour, geo_point* p, geo_point* t)
{
    cam_edge_use* first = cam_contour_first_use(contour);
    if (!first || !cam_edge_use_start_point(first, p))
        return false;
    *t = unitStartTangent(first);
    return true;
}

// The three leads arriving at p along t, from the side of turn (left of t for +1); null for a
// lead of no size.
geo_edge* normalLead(const geo_point& p, const geo_point& t, double length, int turn)
{
    const geo_point side = quarterTurn(t, turn);
    const geo_point from = {p.x + length * side.x, p.y + length * side.y};
    return length > geo_point_tolerance() ? geo_edge_new_line(&from, &p) : nullptr;
}

geo_edge* tangentLead(const geo_point& p, const geo_point& t, double length)
{
    const geo_point from = {p.x - length * t.x, p.y - length * t.y};
    return length > geo_point_tolerance() ? geo_edge_new_line(&from, &p) : nullptr;
}

geo_edge* arcLead(const geo_point& p, const geo_point& t, double radius, int turn)
{
    const geo_point side = quarterTurn(t, turn);
    const geo_point from = {p.x - radius * t.x + radius * side.x, p.y - radius * t.y + radius * side.y};
    return radius > geo_point_tolerance() ? geo_edge_new_arc_end_tangent(&from, &p, &t) : nullptr;
}

// The lead of the block's type for the contour, or null for none.
geo_edge* leadEdge(const cam_contour* contour, const cam_profile_params* params, int turn)
{
    geo_point p, t;
    if (!startOf(contour, &p, &t))
        return nullptr;
    switch (params->lead_type) {
    case CAM_LEAD_NORMAL: return normalLead(p, t, params->lead_length, turn);
    case CAM_LEAD_TANGENT: return tangentLead(p, t, params->lead_length);
    case CAM_LEAD_ARC: return arcLead(p, t, params->lead_radius, turn);
    default: return nullptr;
    }
}

bool putLead(cam_contour* contour, geo_edge* lead)
{
    cam_edge_use* use = newUse(lead);
    if (!use || !cam_contour_push_use(contour, use, 1)) {
        cam_edge_use_free(use);
        return false;
    }
    cam_contour_update_closed(contour);
    return true;
}

} // namespace

bool cam_profile_lead_normal(cam_contour* contour, double length, int turn)
{
    geo_point p, t;
    return startOf(contour, &p, &t) && putLead(contour, normalLead(p, t, length, turn));
}

bool cam_profile_lead_tangent(cam_contour* contour, double length)
{
    geo_point p, t;
    if (!startOf(contour, &p, &t) || !putLead(contour, tangentLead(p, t, length)))
        return false;
    cam_profile_merge_lines(contour);
    return true;
}

bool cam_profile_lead_arc(cam_contour* contour, double radius, int turn)
{
    geo_point p, t;
    return startOf(contour, &p, &t) && putLead(contour, arcLead(p, t, radius, turn));
}

void cam_profile_add_lead(cam_contour* contour, const cam_profile_params* params, int turn)
{
    switch (params->lead_type) {
    case CAM_LEAD_NORMAL: cam_profile_lead_normal(contour, params->lead_length, turn); break;
    case CAM_LEAD_TANGENT: cam_profile_lead_tangent(contour, params->lead_length); break;
    case CAM_LEAD_ARC: cam_profile_lead_arc(contour, params->lead_radius, turn); break;
    default: break;
    }
}

void cam_profile_merge_lines(cam_contour* contour)
{
    if (!contour)
        return;
    const double tol = geo_numeric_tolerance();
    for (geo_list_node* n = geo_list_first(contour->uses); n && n->next;) {
        auto* a = dataOf<cam_edge_use>(n);
        auto* b = dataOf<cam_edge_use>(n->next);
        geo_point from, to;
        const geo_point t1 = unitEndTangent(a), t2 = unitStartTangent(b);
        geo_edge* line = nullptr;
        if (a->edge && b->edge && a->edge->type == GEO_EDGE_LINE && b->edge->type == GEO_EDGE_LINE &&
            std::fabs(geo_vec_cross(&t1, &t2)) < tol * tol && cam_edge_use_start_point(a, &from) &&
            cam_edge_use_end_point(b, &to) && !geo_point_equal(&from, &to))
            line = geo_edge_new_line(&from, &to);
        if (!line) {
            n = n->next;
            continue;
        }
        geo_edge_free(a->edge);
        a->edge = line;
        a->direction = 1;
        geo_list_remove(contour->uses, n->next);
        cam_edge_use_free(b);
    }
    cam_contour_update_closed(contour);
    cam_contour_update_bbox(contour);
}

bool cam_profile_lead_fits(const cam_contour* loop, const cam_profile_params* params, int turn,
                           const cam_region* within)
{
    geo_edge* lead = leadEdge(loop, params, turn);
    geo_point p, middle;
    if (!lead || !cam_contour_start_point(loop, &p) || !geo_edge_mid_point(lead, &middle)) {
        geo_edge_free(lead);
        return true;
    }
    // Where the lead meets the loop away from its end, it crosses to the loop's other side; where
    // it meets another contour of the region, it crosses into another wall's reach.
    const double atTheEnd = 0.05 * geo_edge_length(lead);
    bool fits = true;
    geo_list* hits = geo_list_new();
    const auto meetsOnlyAtTheEnd = [&](const cam_contour* contour) {
        for (geo_list_node* n = geo_list_first(contour->uses); n && hits && fits; n = geo_node_next(n)) {
            geo_edge_intersect(lead, dataOf<cam_edge_use>(n)->edge, hits);
            for (geo_list_node* h = geo_list_first(hits); h && fits; h = geo_node_next(h)) {
                const geo_point at = {dataOf<geo_hit>(h)->x, dataOf<geo_hit>(h)->y};
                fits = geo_point_dist(&at, &p) <= atTheEnd;
            }
            geo_list_delete_with(hits, geo_free_data);
            hits = geo_list_new();
        }
    };
    meetsOnlyAtTheEnd(loop);
    for (geo_list_node* c = geo_list_first(within ? within->contours : nullptr); c && fits; c = geo_node_next(c))
        meetsOnlyAtTheEnd(dataOf<cam_contour>(c));
    geo_list_delete_with(hits, geo_free_data);
    geo_edge_free(lead);
    // The classification's inside is the left of the travel: the lead must be on its side.
    const bool left = cam_contour_classify_point(loop, &middle) == CAM_INSIDE;
    return fits && left == (turn > 0);
}

namespace {

// Resolves "the side of the side point" against a closed contour or region outline.
void resolveSide(cam_profile_params* params, int where)
{
    const bool inside = where == CAM_INSIDE;
    params->side = (params->direction && inside) || (!params->direction && !inside) ? CAM_PROFILE_SIDE_LEFT
                                                                                   : CAM_PROFILE_SIDE_RIGHT;
}

// Makes the start of a closed contour fit its lead: the middle of its first use when the
// start is a corner; for a tangent lead, the first corner turning to the lead's side (none:
// the block switches to arc leads).
void prepareStart(cam_contour* r, cam_profile_params* params, int sign)
{
    const double tol = geo_numeric_tolerance();
    if (params->lead_type == CAM_LEAD_TANGENT) {
        for (geo_list_node* n = geo_list_first(r->uses); n; n = n->next) {
            geo_list_node* m = n->next ? n->next : geo_list_first(r->uses);
            const geo_point t1 = unitEndTangent(dataOf<cam_edge_use>(n)), t2 = unitStartTangent(dataOf<cam_edge_use>(m));
            if (geo_vec_cross(&t1, &t2) * sign > tol * tol) {
                geo_list_rotate_to(r->uses, m);
                return;
            }
        }
        params->lead_type = CAM_LEAD_ARC;
    }
    const geo_point t1 = unitStartTangent(cam_contour_first_use(r)), t2 = unitEndTangent(cam_contour_last_use(r));
    if (std::fabs(geo_vec_cross(&t1, &t2)) > tol * tol || geo_vec_dot(&t1, &t2) < 0) {
        cam_edge_use* first = cam_contour_first_use(r);
        const geo_param s = cam_edge_use_start_param(first), e = cam_edge_use_end_param(first);
        cam_contour_pos pos = {first, {(s.t + e.t) / 2, 0}};
        geo_edge_param_span(first->edge, &pos.param);
        cam_contour_start_at(r, &pos);
    }
}

// The part of the open offset of an open contour that runs beside it on the side of d: the
// offset comes from the other side round the start, runs along the source's way on the side of
// d and turns round the end; the part kept is from beside the start to beside the end. Null when
// it cannot be found.
cam_contour* besideOpen(const cam_contour* source, const cam_contour* offset, double d)
{
    geo_point s, e;
    cam_contour_start_point(source, &s);
    cam_contour_end_point(source, &e);
    const geo_point ts = unitStartTangent(cam_contour_first_use(source));
    const geo_point te = unitEndTangent(cam_contour_last_use(source));
    const geo_point a = {s.x + d * ts.y, s.y - d * ts.x}, b = {e.x + d * te.y, e.y - d * te.x};
    cam_contour_pos from, to;
    geo_point foot;
    if (!cam_contour_nearest_point(offset, &a, &from, &foot) || !cam_contour_nearest_point(offset, &b, &to, &foot) ||
        !geo_list_find(offset->uses, from.use) || !geo_list_find(offset->uses, to.use))
        return nullptr;
    const bool inOrder = [&] {
        for (geo_list_node* n = geo_list_find(offset->uses, from.use); n; n = geo_node_next(n))
            if (dataOf<cam_edge_use>(n) == to.use)
                return true;
        return false;
    }();
    if (!inOrder)
        return nullptr;
    cam_contour* part = cam_contour_copy_span(offset, from.use, to.use);
    if (!part || !geo_list_count(part->uses)) {
        cam_contour_free(part);
        return nullptr;
    }
    cam_edge_use* first = cam_contour_first_use(part);
    cam_edge_use* last = cam_contour_last_use(part);
    const geo_param lastStart = cam_edge_use_start_param(last);
    const geo_param firstEnd = cam_edge_use_end_param(first);
    if (first == last) {
        cam_edge_use_set_span(first, &from.param, &to.param);
    } else {
        cam_edge_use_set_span(first, &from.param, &firstEnd);
        cam_edge_use_set_span(last, &lastStart, &to.param);
    }
    cam_contour_update_closed(part);
    return part;
}

// Whether the lead-in and the lead-out of a loop keep to their side of it.
struct LeadRoom {
    bool in = true, out = true;
};

LeadRoom leadRoom(cam_contour* loop, const cam_profile_params* params, int turn, const cam_region* within)
{
    LeadRoom room;
    room.in = cam_profile_lead_fits(loop, params, turn, within);
    cam_contour_reverse(loop);
    room.out = cam_profile_lead_fits(loop, params, -turn, within);
    cam_contour_reverse(loop);
    return room;
}

// The loop, or a copy of it restarted in the middle of one of its longer uses, where both
// leads keep to their side; the loop as it is when no start gives them room, with room
// telling which of its leads still fit. A loop replaced is freed.
cam_contour* startWhereLeadsFit(cam_contour* loop, const cam_profile_params* params, int turn,
                                const cam_region* within, LeadRoom& room)
{
    constexpr size_t kStartsTried = 16;
    room = leadRoom(loop, params, turn, within);
    if (room.in && room.out)
        return loop;
    std::vector<std::pair<double, int>> uses;
    int index = 0;
    for (geo_list_node* n = geo_list_first(loop->uses); n; n = geo_node_next(n))
        uses.emplace_back(-geo_edge_length(dataOf<cam_edge_use>(n)->edge), index++);
    std::sort(uses.begin(), uses.end());
    uses.resize(std::min(uses.size(), kStartsTried));
    for (const auto& [length, at] : uses) {
        cam_contour* copy = cam_contour_copy_span(loop, nullptr, nullptr);
        geo_list_node* node = copy ? geo_list_first(copy->uses) : nullptr;
        for (int k = 0; k < at && node; ++k)
            node = geo_node_next(node);
        if (node) {
            auto* use = dataOf<cam_edge_use>(node);
            const geo_param s = cam_edge_use_start_param(use), e = cam_edge_use_end_param(use);
            cam_contour_pos pos = {use, {(s.t + e.t) / 2, 0}};
            geo_edge_param_span(use->edge, &pos.param);
            cam_contour_start_at(copy, &pos);
            if (const LeadRoom there = leadRoom(copy, params, turn, within); there.in && there.out) {
                cam_contour_free(loop);
                room = there;
                return copy;
            }
        }
        cam_contour_free(copy);
    }
    return loop;
}

void emitProfile(cam_contour* r, cam_move_list* moves)
{
    geo_point start, end, last;
    cam_contour_start_point(r, &start);
    cam_contour_end_point(r, &end);
    const bool standing = cam_moves_last_point(moves, &last);
    cam_moves_add_rapid(moves, 0, standing ? &last : nullptr, &start);
    cam_moves_add_plunge(moves, 0, &start);
    cam_moves_add_contour(moves, 0, r);
    cam_moves_add_retract(moves, 0, &end);
}

// An offset's failure as the profile reports it: running out of memory and coordinates the
// tolerance does not resolve say so, anything else is a failed offset.
int offsetFailure(int result)
{
    return result == CAM_OUT_OF_MEMORY || result == CAM_COORDINATES_TOO_LARGE ? result : int{CAM_OFFSET_FAILED};
}

bool usableContour(const cam_contour* c)
{
    return c && geo_list_count(c->uses) && cam_contour_is_connected(c, 100 * geo_point_tolerance()) &&
           cam_contour_length(c) > geo_point_tolerance();
}

// cam_profile_contour; a loop's leads keep clear of the region's other contours too.
int profileContour(cam_contour* contour, cam_profile_params* params, cam_move_list* moves, const cam_region* within)
{
    if (!params || !moves || !std::isfinite(params->offset))
        return CAM_BAD_PARAMETERS;
    if (contour && geo_list_count(contour->uses)) {
        cam_contour_update_bbox(contour);
        if (!geo_bbox_resolved(&contour->box, params->offset))
            return CAM_COORDINATES_TOO_LARGE;
    }
    if (!usableContour(contour) || (contour->closed && cam_contours_cross({contour})))
        return CAM_OFFSET_FAILED;
    const bool closed = cam_contour_update_closed(contour);
    geo_point s, e;
    if (!closed && params->start_given && cam_contour_start_point(contour, &s) && cam_contour_end_point(contour, &e) &&
        geo_point_dist(&e, &params->start_point) < geo_point_dist(&s, &params->start_point))
        cam_contour_reverse(contour);
    if (params->side == CAM_PROFILE_SIDE_OF_POINT) {
        if (closed) {
            resolveSide(params, cam_contour_classify_point(contour, &params->side_point));
        } else {
            cam_contour_pos pos;
            geo_point foot, t = {1, 0};
            cam_contour_nearest_point(contour, &params->side_point, &pos, &foot);
            cam_edge_use_point_tangent_at(pos.use, &pos.param, &foot, &t);
            const geo_point v = {params->side_point.x - foot.x, params->side_point.y - foot.y};
            params->side = geo_vec_cross(&t, &v) < 0 ? CAM_PROFILE_SIDE_RIGHT : CAM_PROFILE_SIDE_LEFT;
        }
    }
    const int offsetSign = cam_profile_offset_sign(params);
    const double magnitude = std::fabs(params->offset);
    const double d = offsetSign * magnitude;
    geo_list* list = geo_list_new();
    if (!list)
        return CAM_OUT_OF_MEMORY;
    if (magnitude > 10 * geo_numeric_tolerance()) {
        params->offset_options.corner_mode = CAM_CORNER_MODE_ROUND;
        geo_list* loops = geo_list_new();
        const int result = loops ? cam_contour_offset(contour, d, &params->offset_options, loops) : CAM_OUT_OF_MEMORY;
        if (result == CAM_OK && !closed) {
            // Around an open contour the offset runs round both ends: the side wanted is one part.
            for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n))
                if (cam_contour* part = besideOpen(contour, dataOf<cam_contour>(n), d)) {
                    geo_list_append(list, part);
                    break;
                }
        } else if (result == CAM_OK) {
            geo_list_splice(list, loops);
        }
        geo_list_delete_with(loops, cam_contour_free);
        if (result == CAM_OK && !closed && !geo_list_count(list)) {
            geo_list_delete(list);
            return CAM_OFFSET_FAILED;
        }
        // A closed contour whose offset vanishes has nowhere the tool fits: nothing to cut.
        if (result == CAM_OK && !geo_list_count(list)) {
            geo_list_delete(list);
            return CAM_NO_REGIONS;
        }
        if (result != CAM_OK) {
            geo_list_delete_with(list, cam_contour_free);
            return offsetFailure(result);
        }
    } else if (cam_contour* copy = cam_contour_copy_span(contour, nullptr, nullptr)) {
        geo_list_append(list, copy);
    }
    cam_profile_apply_corner_mode(params);
    int sign = 1;
    while (geo_list_count(list)) {
        auto* r = static_cast<cam_contour*>(geo_list_first_data(list));
        geo_list_remove_first(list);
        const bool loop = cam_contour_update_closed(r);
        if (loop && !params->direction && params->reverse_closed) {
            cam_contour_reverse(r);
            sign = -1;
        } else if (!loop) {
            sign = offsetSign;
        }
        if (params->corner_mode != CAM_PROFILE_CORNER_ROUND)
            cam_profile_square_corners(r, sign * magnitude, &params->offset_options);
        if (loop)
            cam_profile_start_at_corner(r);
        cam_profile_merge_lines(r);
        if (loop) {
            if (params->start_given) {
                cam_contour_pos pos;
                geo_point foot;
                if (cam_contour_nearest_point(r, &params->start_point, &pos, &foot)) {
                    geo_list_node* node = geo_list_find(r->uses, pos.use);
                    if (node)
                        geo_list_rotate_to(r->uses, node);
                }
            }
            prepareStart(r, params, sign);
        }
        // The leads come from the side away from the material: for a loop that depends on
        // which way the offset went, for an open contour on the side it was offset to.
        const int turn = loop ? -(sign * offsetSign) : -sign;
        LeadRoom room;
        if (loop)
            r = startWhereLeadsFit(r, params, turn, within, room);
        if (room.in)
            cam_profile_add_lead(r, params, turn);
        cam_contour_reverse(r);
        if (room.out)
            cam_profile_add_lead(r, params, -turn);
        cam_contour_reverse(r);
        cam_contour_update_bbox(r);
        emitProfile(r, moves);
    }
    geo_list_delete(list);
    return CAM_OK;
}

// The region's profile; alternate: the walls cut inside and the islands outside; outerOnly:
// the outer loop of each offset region alone.
int profileRegions(cam_region* region, cam_profile_params* params, cam_move_list* moves, bool alternate,
                   bool outerOnly = false)
{
    if (!params || !moves || !std::isfinite(params->offset))
        return CAM_BAD_PARAMETERS;
    if (!region || !geo_list_count(region->contours))
        return CAM_OFFSET_FAILED;
    if (!cam_region_resolved(region, params->offset))
        return CAM_COORDINATES_TOO_LARGE;
    cam_profile_params work = *params;
    if (alternate)
        work.side = CAM_PROFILE_SIDE_LEFT;
    else if (work.side == CAM_PROFILE_SIDE_OF_POINT)
        resolveSide(&work, cam_region_classify_point(region, &work.side_point));
    const double magnitude = std::fabs(work.offset);
    const double d = alternate ? -magnitude : cam_profile_offset_sign(&work) * magnitude;
    geo_list* regions = geo_list_new();
    if (!regions)
        return CAM_OUT_OF_MEMORY;
    int result = CAM_OK;
    if (magnitude > geo_numeric_tolerance()) {
        work.offset_options.corner_mode = CAM_CORNER_MODE_ROUND;
        result = cam_region_offset(region, d, &work.offset_options, regions);
    } else {
        cam_region* copy = cam_region_copy(region);
        result = copy && geo_list_append(regions, copy) ? CAM_OK : CAM_OUT_OF_MEMORY;
        if (result != CAM_OK)
            cam_region_free(copy);
    }
    if (result != CAM_OK) {
        geo_list_delete_with(regions, cam_region_free);
        return offsetFailure(result);
    }
    // A region the offset takes away whole is narrower than the tool: nothing can be cut.
    if (!geo_list_count(regions)) {
        geo_list_delete(regions);
        return CAM_NO_REGIONS;
    }
    cam_profile_apply_corner_mode(&work);
    work.offset = 0;
    work.allowance = 0;
    if (alternate) {
        work.reverse_closed = 0;
        geo_point mid;
        if (!work.start_given && geo_edge_mid_point(cam_contour_first_use(cam_region_outer(region))->edge, &mid)) {
            work.start_point = mid;
            work.start_given = 1;
        }
    }
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n)) {
        const int outerSign = alternate ? (work.direction ? 1 : -1)
                                        : ((work.side == CAM_PROFILE_SIDE_LEFT) == (work.direction != 0) ? -1 : 1);
        geo_list_node* outer = geo_list_first(dataOf<cam_region>(n)->contours);
        for (geo_list_node* c = outer; c && (c == outer || !outerOnly); c = geo_node_next(c)) {
            auto* contour = dataOf<cam_contour>(c);
            // Every island lies on the other side of its wall from the outer contour.
            const int contourSign = c == outer ? outerSign : -outerSign;
            if (alternate && !work.direction)
                cam_contour_reverse(contour);
            if (work.corner_mode != CAM_PROFILE_CORNER_ROUND)
                cam_profile_square_corners(contour, contourSign * magnitude, &work.offset_options);
            cam_profile_start_at_corner(contour);
            cam_profile_merge_lines(contour);
            // The profile takes its own copy: the offset region is freed below.
            // A contour that cannot be cut fails the run; the others are still cut.
            const int single = profileContour(contour, &work, moves, dataOf<cam_region>(n));
            result = result > 0 ? single : result;
            if (single == CAM_OUT_OF_MEMORY)
                break;
        }
    }
    geo_list_delete_with(regions, cam_region_free);
    params->lead_type = work.lead_type;
    return result;
}

} // namespace

int cam_profile_contour(cam_contour* contour, cam_profile_params* params, cam_move_list* moves)
{
    return profileContour(contour, params, moves, nullptr);
}

int cam_profile_regions(cam_region* region, cam_profile_params* params, cam_move_list* moves)
{
    return params && params->alternate == 1 ? cam_profile_regions_alternate(region, params, moves)
                                            : profileRegions(region, params, moves, false);
}

int cam_profile_regions_alternate(cam_region* region, cam_profile_params* params, cam_move_list* moves)
{
    return profileRegions(region, params, moves, true);
}

int cam_profile_region_outer(cam_region* region, cam_profile_params* params, cam_move_list* moves)
{
    return profileRegions(region, params, moves, true, true);
}
