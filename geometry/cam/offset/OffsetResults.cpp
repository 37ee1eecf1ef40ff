#include "geometry/cam/offset/OffsetResults.h"

#include "geometry/cam/offset/Bridges.h"
#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/Turns.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>

namespace {

// A point at least this many point tolerances nearer the source than its one distance keeps it
// nowhere: a valid point lies no nearer its nearest point than the distance less a tolerance
// (on the offset of a use, a join arc or a corner polygon), and the nearest-point rule's ties
// carry the answer a tolerance at a time, never this far.
constexpr double kClearlyNearer = 1000;

// The unit right normal of the use's travel at its start (end).
bool endNormal(const cam_edge_use* use, bool atStart, geo_point* normal)
{
    geo_point tangent;
    const geo_param at = atStart ? cam_edge_use_start_param(use) : cam_edge_use_end_param(use);
    if (!use || !cam_edge_use_point_tangent_at(use, &at, nullptr, &tangent) || !geo_vec_normalize(&tangent, &tangent))
        return false;
    *normal = {tangent.y, -tangent.x};
    return true;
}

// Whether p lies on the polygon that a sharp or square corner mode puts in place of the join
// arc about the vertex v: on the tangent to that arc at either of its ends (where the offsets
// of the two uses meeting there end) or, cut square, at its middle.
bool onCornerPolygon(const cam_edge_use* use, bool atStart, const geo_point& v, double distance,
                     const cam_offset_options* options, const geo_point& p)
{
    const int mode = options ? options->corner_mode : CAM_CORNER_MODE_ROUND;
    if (mode != CAM_CORNER_MODE_SHARP && mode != CAM_CORNER_MODE_SQUARE)
        return false;
    const cam_edge_use* other = atStart ? cam_edge_use_prev(use) : cam_edge_use_next(use);
    geo_point n1, n2;
    if (!endNormal(use, atStart, &n1) || (other && !endNormal(other, !atStart, &n2)))
        return false;
    const double side = distance < 0 ? -1 : 1;
    // The end of an open source is capped: half round from one side's offset to the other's,
    // its middle straight on beyond the end.
    if (!other)
        n2 = {-n1.x, -n1.y};
    geo_point middle = other ? geo_point{n1.x + n2.x, n1.y + n2.y}
                             : (atStart ? geo_point{side * n1.y, -side * n1.x} : geo_point{-side * n1.y, side * n1.x});
    // A sharp corner turning back on itself lies arbitrarily far out: it is cut square too.
    const bool square = mode == CAM_CORNER_MODE_SQUARE || geo_vec_dot(&n1, &n2) <= geo_numeric_tolerance() - 1;
    const bool hasMiddle = square && geo_vec_normalize(&middle, &middle);
    const geo_point away = {p.x - v.x, p.y - v.y};
    const double tol = geo_numeric_tolerance(), reach = std::fabs(distance);
    auto onTangent = [&](const geo_point& n) { return std::fabs(side * geo_vec_dot(&away, &n) - reach) <= tol; };
    // Cut square, the offsets extended end at the cut.
    if (hasMiddle && side * geo_vec_dot(&away, &middle) > reach + tol)
        return false;
    return onTangent(n1) || onTangent(n2) || (hasMiddle && onTangent(middle));
}

// Whether p lies on the bridge where the distance changes at the vertex v, the start (end) of
// the use.
bool onDistanceBridge(const cam_edge_use* use, bool atStart, const geo_point& v, double d,
                      const cam_offset_options* options, const geo_point& p)
{
    const cam_edge_use* other = atStart ? cam_edge_use_prev(use) : cam_edge_use_next(use);
    const cam_edge_use* before = atStart ? other : use;
    const cam_edge_use* after = atStart ? use : other;
    geo_point t1, t2;
    if (!other || !geo_list_count(options ? options->overrides : nullptr) || !cam_edge_use_end_tangent(before, &t1) ||
        !cam_edge_use_start_tangent(after, &t2) || !geo_vec_normalize(&t1, &t1) || !geo_vec_normalize(&t2, &t2))
        return false;
    const double da = cam_offset_options_lookup(options, before, d), db = cam_offset_options_lookup(options, after, d);
    return da > 0 && db > 0 && cam_offset_point_on_bridge(&v, &t1, &t2, da, db, options, &p);
}

// The sagitta, per unit of distance, of the join arc of a turn at the corner threshold.
const double kLargestSagitta = 1 - std::sqrt((1 + std::sqrt(1 - kTurnThreshold * kTurnThreshold)) / 2);

// How far inside the distance the raw offset may pass the vertex at the start (end) of the use:
// where the source turns there by less than the corner threshold, no join arc is made and the
// gap between the two offsets is closed across by its middle, the arc's sagitta inside it.
double chordSagitta(const cam_edge_use* use, bool atStart, double distance)
{
    const cam_edge_use* other = atStart ? cam_edge_use_prev(use) : cam_edge_use_next(use);
    geo_point n1, n2;
    if (!other || !endNormal(use, atStart, &n1) || !endNormal(other, !atStart, &n2))
        return 0;
    const double dot = geo_vec_dot(&n1, &n2);
    if (!(dot > 0) || !(std::fabs(geo_vec_cross(&n1, &n2)) < kTurnThreshold))
        return 0;
    return std::fabs(distance) * (1 - std::sqrt((1 + std::min(dot, 1.0)) / 2));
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
        const geo_point at = {q.x + distance * tangent.y, q.y - distance * tangent.x};
        if (std::fabs(p->x - at.x) <= tol && std::fabs(p->y - at.y) <= tol)
            return true;
    }
    // Nearest a vertex of the source, the offset runs round it at the distance. Among nearly
    // equal distances the nearest-point rule may keep a candidate up to the point tolerance
    // farther than the nearest (a vertex beside another the offset shrinks to a point), so the
    // distance is kept within that tolerance.
    const bool atStart = std::fabs(pos.param.t - cam_edge_use_start_param(pos.use).t) <= tol;
    const bool atEnd = std::fabs(pos.param.t - cam_edge_use_end_param(pos.use).t) <= tol;
    if (!atStart && !atEnd)
        return false;
    // The sagitta is weighed (finding a use's neighbour walks its contour) only within the
    // largest it can be.
    const double off = std::fabs(distance) - geo_point_dist(p, &q);
    if (std::fabs(off) <= tol ||
        (off > 0 && off <= tol + std::fabs(distance) * kLargestSagitta &&
         off <= tol + chordSagitta(pos.use, atStart, distance)))
        return true;
    return onCornerPolygon(pos.use, atStart, q, distance, options, *p) ||
           onDistanceBridge(pos.use, atStart, q, d, options, *p);
}

// Whether p keeps the distance though its candidate q (p squarely across q's use, on its offset
// side) lies farther than the distance by more than the tolerance: where many source points lie
// about equally far, as about an outline's centre of curvature, the nearest-point rule's chain
// of near ties can carry the candidate that far from the very nearest. p keeps the distance
// when no point of the source lies nearer than the distance less the tolerance and one lies
// nearer than the distance and the tolerance.
bool keepsDistancePastTies(const cam_nearest_uses& source, const cam_contour_pos& pos, const geo_point& q, double d,
                           const cam_offset_options* options, const geo_point* p)
{
    geo_point tangent;
    const double distance = cam_offset_options_lookup(options, pos.use, d);
    const double tol = geo_point_tolerance(), reach = std::fabs(distance);
    if (!(geo_point_dist(p, &q) > reach + tol) ||
        !cam_edge_use_point_tangent_at(pos.use, &pos.param, nullptr, &tangent) ||
        !geo_vec_normalize(&tangent, &tangent))
        return false;
    const geo_point away = {p->x - q.x, p->y - q.y};
    const geo_point side = {distance * tangent.y, -distance * tangent.x};
    if (!(std::fabs(geo_vec_dot(&away, &tangent)) <= tol) || !(geo_vec_dot(&away, &side) > 0))
        return false;
    cam_contour_pos nearest;
    geo_point foot;
    using outcome = cam_nearest_uses::outcome;
    return source.nearestUnlessNearer(p, reach + tol, &nearest, &foot) == outcome::nearer &&
           source.nearestUnlessNearer(p, reach - tol, &nearest, &foot) != outcome::nearer;
}

bool hasOwnDistances(const cam_offset_options* options)
{
    return options && geo_list_count(options->overrides);
}

// Where the distance changes from use to use, the nearest point alone does not tell which use
// an offset point belongs to: p is valid when it comes no nearer any use than that use's
// distance (but to the uses about a vertex whose bridge it lies on) and keeps the distance from
// one of them as the offset runs there.
bool keepsOwnDistances(const cam_contour* source, double d, const cam_offset_options* options, const geo_point* p)
{
    const double tol = geo_point_tolerance();
    // Beside the middle of its nearest use, p lies on the offset side of it.
    cam_contour_pos nearest;
    geo_point foot, tangent;
    if (cam_contour_nearest_point(source, p, true, &nearest, &foot) &&
        std::fabs(nearest.param.t - cam_edge_use_start_param(nearest.use).t) > tol &&
        std::fabs(nearest.param.t - cam_edge_use_end_param(nearest.use).t) > tol &&
        cam_edge_use_point_tangent_at(nearest.use, &nearest.param, nullptr, &tangent) &&
        geo_vec_normalize(&tangent, &tangent)) {
        const geo_point away = {p->x - foot.x, p->y - foot.y};
        if (std::copysign(1.0, d) * geo_vec_cross(&tangent, &away) > tol)
            return false;
    }
    bool kept = false;
    for (geo_list_node* n = geo_list_first(source ? source->uses : nullptr); n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        cam_contour_pos pos;
        geo_point q, start, end;
        if (!cam_uses_nearest_point({use}, p, true, &pos, &q))
            continue;
        if (geo_point_dist(p, &q) < std::fabs(cam_offset_options_lookup(options, use, d)) - tol &&
            !(cam_edge_use_start_point(use, &start) && onDistanceBridge(use, true, start, d, options, *p)) &&
            !(cam_edge_use_end_point(use, &end) && onDistanceBridge(use, false, end, d, options, *p)))
            return false;
        kept = kept || keepsDistance(pos, q, d, options, p);
    }
    return kept;
}

} // namespace

bool cam_offset_point_is_valid(const cam_contour* source, double d, const cam_offset_options* options,
                               const geo_point* p)
{
    return cam_offset_point_is_valid(cam_nearest_uses(source), d, options, p);
}

bool cam_offset_point_is_valid(const cam_nearest_uses& source, double d, const cam_offset_options* options,
                               const geo_point* p, const cam_edge_use* hint)
{
    if (p && hasOwnDistances(options))
        return keepsOwnDistances(source.contour(), d, options, p);
    cam_contour_pos pos;
    geo_point q;
    const double tol = geo_point_tolerance();
    const double limit = std::fabs(d) - kClearlyNearer * tol;
    // A point keeps the distance only from an answer no nearer than the distance less a tolerance
    // and a half and the largest sagitta (keepsDistance; keepsDistancePastTies wants it farther
    // still), with a tolerance more for the rounding.
    const double least = std::fabs(d) * (1 - kLargestSagitta) - 2.5 * tol;
    switch (source.nearestUnlessNearer(p, limit, &pos, &q, hint, least)) {
    case cam_nearest_uses::outcome::none:
        return true;
    case cam_nearest_uses::outcome::nearer:
        return false;
    case cam_nearest_uses::outcome::found:
        break;
    }
    // Without distances of its own, the judgement weighs the answer, the distance and the
    // corner mode alone.
    const int mode = options ? options->corner_mode : CAM_CORNER_MODE_ROUND;
    bool valid = false;
    if (p && source.recall(d, mode, &valid))
        return valid;
    valid = keepsDistance(pos, q, d, options, p) || keepsDistancePastTies(source, pos, q, d, options, p);
    if (p)
        source.keep(d, mode, valid);
    return valid;
}

bool cam_offset_result_is_valid(const cam_contour* source, const cam_contour* result, double d,
                                const cam_offset_options* options)
{
    return cam_offset_result_is_valid(cam_nearest_uses(source), result, d, options);
}

bool cam_offset_result_is_valid(const cam_nearest_uses& source, const cam_contour* result, double d,
                                const cam_offset_options* options)
{
    geo_point start;
    if (!source.contour() || !result || (source.contour()->closed && !result->closed) ||
        !cam_contour_start_point(result, &start))
        return false;
    // The start lies on the result's first use, offset from a use of the source.
    return cam_offset_point_is_valid(source, d, options, &start, cam_contour_first_use(result));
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
                geo_list_remove(contours, n);
            } else if (region) {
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
        if (where == CAM_ON_BOUNDARY && n != geo_list_first(region->contours) &&
            (!cam_contour_nearest_point(c, p, false, nullptr, &foot) || geo_point_dist(p, &foot) > reach))
            return n;
    }
    return nullptr;
}
