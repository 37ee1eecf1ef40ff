/*
 * Carries out on an edge of any type what depends on its curve: evaluation, boxes, copies,
 * rotation, offsets, lengths, projection and ranges. Typically an operation checks its input,
 * switches on edge->type and hands the typed record to the routine for that curve; apart from
 * geo_edge_is_closed, a default branch takes the type for a spline. The box is stored with the
 * edge, so functions that change a curve or range in place end with geo_edge_update_bbox.
 * Functions that make a new edge leave it to the caller to free and return null on failure.
 */
#include "geometry/kernel/EdgeOperations.h"

#include "geometry/kernel/CurveOffset.h"
#include "geometry/kernel/EdgeCurves.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Polyline.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/SplineEval.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>

namespace {


bool usable(const geo_edge* edge) { return edge && edge->curve; }
bool finiteParam(const geo_param* p) { return p && std::isfinite(p->t); }

} // namespace

// With n = 1 the point lands in out[0] and the first derivative in out[1], so out needs room for
// two.
bool geo_edge_eval(const geo_edge* edge, const geo_param* param, int n, geo_point* out)
{
    if (!usable(edge) || !finiteParam(param))
        return false;
    switch (edge->type) {
    case GEO_EDGE_LINE:
        return geo_line_eval(lineOf(edge), param->t, n, out);
    case GEO_EDGE_ARC:
        return geo_arc_eval(arcOf(edge), param->t, n, out);
    case GEO_EDGE_CORNER:
        return geo_corner_eval(cornerOf(edge), param->t, n, out);
    case GEO_EDGE_POLYLINE:
        return geo_polyline_eval(polylineOf(edge), param->t, n, out);
    default:
        // A spline gets the whole parameter, span included; the other curves are given t alone.
        return geo_spline_eval(splineOf(edge), param, n, out);
    }
}

bool geo_edge_point_tangent_any(const geo_edge* edge, const geo_param* param, geo_point* point, geo_point* derivative)
{
    if (!usable(edge) || !finiteParam(param))
        return false;
    switch (edge->type) {
    case GEO_EDGE_LINE:
        geo_line_point_tangent(lineOf(edge), param->t, point, derivative);
        return true;
    case GEO_EDGE_ARC:
        return geo_arc_point_tangent(arcOf(edge), param->t, point, derivative);
    case GEO_EDGE_CORNER:
        return geo_corner_point_tangent(cornerOf(edge), param->t, point, derivative);
    case GEO_EDGE_POLYLINE:
        return geo_polyline_point_tangent(polylineOf(edge), param->t, point, derivative);
    // The values go into a local pair first, so the caller's outputs stay untouched on failure and
    // either of them may be null.
    default: {
        geo_point out[2];
        if (!geo_spline_eval(splineOf(edge), param, 1, out))
            return false;
        if (point)
            *point = out[0];
        if (derivative)
            *derivative = out[1];
        return true;
    }
    }
}

bool geo_edge_tangent_at(const geo_edge* edge, const geo_param* param, geo_point* derivative)
{
    return geo_edge_point_tangent(edge, param, nullptr, derivative);
}

bool geo_edge_start_point(const geo_edge* edge, geo_point* point) { return edge && geo_edge_point_at(edge, &edge->start, point); }
bool geo_edge_end_point(const geo_edge* edge, geo_point* point) { return edge && geo_edge_point_at(edge, &edge->end, point); }

bool geo_edge_offset_point_at(const geo_edge* edge, const geo_param* param, double d, geo_point* point)
{
    geo_point derivs[2];
    double offset[2];
    if (!std::isfinite(d) || !geo_edge_eval(edge, param, 1, derivs))
        return false;
    // The helper takes plain coordinates: the point, then the first derivative, which gives the
    // direction to offset across.
    const double flat[4] = {derivs[0].x, derivs[0].y, derivs[1].x, derivs[1].y};
    if (!geo_offset_derivs(flat, d, 0, offset))
        return false;
    *point = {offset[0], offset[1]};
    return true;
}

// Lines, arcs and polylines are boxed over start to end, so this has to run after a change of
// range as well as after a change of curve.
void geo_edge_update_bbox(geo_edge* edge)
{
    if (!usable(edge))
        return;
    switch (edge->type) {
    case GEO_EDGE_LINE:
        geo_line_bbox(lineOf(edge), edge->start.t, edge->end.t, &edge->box);
        break;
    case GEO_EDGE_ARC:
        geo_arc_bbox(arcOf(edge), edge->start.t, edge->end.t, &edge->box);
        break;
    case GEO_EDGE_CORNER:
        geo_bbox_from_point(&edge->box, &cornerOf(edge)->vertex);
        break;
    case GEO_EDGE_POLYLINE:
        geo_polyline_bbox(polylineOf(edge), edge->start.t, edge->end.t, &edge->box);
        break;
    default:
        // No range is passed on, so trimming a spline edge does not tighten its box. An invalid
        // spline keeps the box it had.
        if (geo_spline_is_valid(splineOf(edge)))
            geo_spline_bbox(splineOf(edge), &edge->box);
        break;
    }
}

// dst must not own a curve yet: its pointer is overwritten, not freed. The curve itself is
// duplicated, so the two edges can be changed and freed apart.
void geo_edge_copy_into(const geo_edge* src, geo_edge* dst)
{
    dst->type = src->type;
    dst->start = src->start;
    dst->end = src->end;
    dst->box = src->box;
    dst->tag = src->tag;
    dst->curve = nullptr;
    if (!src->curve)
        return;
    switch (src->type) {
    case GEO_EDGE_LINE:
        dst->curve = geo_line_dup(lineOf(src));
        break;
    case GEO_EDGE_ARC:
        dst->curve = geo_arc_dup(arcOf(src));
        break;
    case GEO_EDGE_CORNER: {
        const geo_corner* c = cornerOf(src);
        dst->curve = geo_corner_new(&c->vertex, &c->tangent_in, &c->tangent_out);
        break;
    }
    case GEO_EDGE_POLYLINE:
        dst->curve = geo_polyline_copy(polylineOf(src));
        break;
    default:
        dst->curve = geo_spline_copy(splineOf(src));
        break;
    }
}

geo_edge* geo_edge_copy(const geo_edge* edge)
{
    if (!usable(edge))
        return nullptr;
    geo_edge* copy = geo_edge_alloc();
    if (!copy)
        return nullptr;
    geo_edge_copy_into(edge, copy);
    // A copy whose curve could not be duplicated is given up whole, so the caller gets a complete
    // edge or null.
    if (!copy->curve) {
        geo_edge_free(copy);
        return nullptr;
    }
    return copy;
}

void* geo_edge_copy_data(void* edge) { return geo_edge_copy(static_cast<const geo_edge*>(edge)); }

// Turns the curve in place and returns the same edge, also when the input is refused, so the
// result does not tell whether it turned.
geo_edge* geo_edge_rotate_cs(geo_edge* edge, const geo_point* centre, double c, double s)
{
    if (!usable(edge) || !std::isfinite(c) || !std::isfinite(s) || !geo_point_is_finite(centre))
        return edge;
    switch (edge->type) {
    case GEO_EDGE_LINE: {
        auto* line = static_cast<geo_line*>(edge->curve);
        geo_line_rotate_cs(line, centre, c, s, line);
        break;
    }
    case GEO_EDGE_ARC: {
        auto* arc = static_cast<geo_arc*>(edge->curve);
        geo_arc_rotate_cs(arc, centre, c, s, arc);
        break;
    }
    case GEO_EDGE_CORNER: {
        auto* corner = static_cast<geo_corner*>(edge->curve);
        geo_point_rotate_about_cs(&corner->vertex, centre, c, s, &corner->vertex);
        // The tangents are directions, so they turn without the centre; only the vertex is a
        // place.
        geo_vec_rotate_cs(&corner->tangent_in, c, s, &corner->tangent_in);
        geo_vec_rotate_cs(&corner->tangent_out, c, s, &corner->tangent_out);
        break;
    }
    case GEO_EDGE_POLYLINE:
        geo_polyline_rotate_cs(static_cast<geo_polyline*>(edge->curve), centre, c, s);
        break;
    default:
        geo_spline_rotate_cs(static_cast<geo_spline*>(edge->curve), centre, c, s);
        break;
    }
    // The upright box of a turned curve is not the old box turned, so it is measured anew.
    geo_edge_update_bbox(edge);
    return edge;
}

geo_edge* geo_edge_offset(const geo_edge* edge, double d)
{
    if (!usable(edge) || !std::isfinite(d))
        return nullptr;
    switch (edge->type) {
    case GEO_EDGE_LINE: {
        geo_edge* copy = geo_edge_copy(edge);
        if (copy) {
            auto* line = static_cast<geo_line*>(copy->curve);
            geo_line_offset(line, d, line);
            geo_edge_update_bbox(copy);
        }
        return copy;
    }
    case GEO_EDGE_ARC: {
        geo_edge* copy = geo_edge_copy(edge);
        if (!copy)
            return nullptr;
        auto* arc = static_cast<geo_arc*>(copy->curve);
        // The offset arc keeps the bulge, so the parameter range still fits it.
        if (!geo_arc_offset(arcOf(edge), d, arc) || arc->degenerate) {
            geo_edge_free(copy);
            return nullptr;
        }
        geo_edge_update_bbox(copy);
        return copy;
    }
    case GEO_EDGE_CORNER: {
        // A corner's offset is an arc, so the result has another type than the source. It is built
        // afresh, and the tag has to be carried over by hand.
        geo_arc record;
        if (!geo_corner_offset(cornerOf(edge), d, &record))
            return nullptr;
        const geo_point p0 = {record.x0, record.y0}, p1 = {record.x1, record.y1};
        geo_edge* arcEdge = geo_edge_new_arc_bulge(&p0, &p1, record.bulge);
        if (arcEdge)
            arcEdge->tag = edge->tag;
        return arcEdge;
    }
    case GEO_EDGE_POLYLINE: {
        // Only an offset that stays one polyline is one edge.
        geo_list* pieces = geo_list_new();
        if (!pieces)
            return nullptr;
        geo_edge* result = nullptr;
        // Both the reported number and the list must say one. That edge then passes from the list
        // to the caller; otherwise the pieces are freed here. Deleting the list afterwards leaves
        // the returned edge alone.
        if (geo_curve_edge_offset_into(edge, d, pieces) == 1 && geo_list_count(pieces) == 1)
            result = static_cast<geo_edge*>(geo_list_first_data(pieces));
        else
            geo_list_for_each(pieces, geo_edge_free);
        geo_list_delete(pieces);
        return result;
    }
    default: {
        // The record stands for its offset: the distances add up.
        geo_edge* copy = geo_edge_copy(edge);
        if (!copy)
            return nullptr;
        // A record with offset 2, offset again by 3, ends with 5; a negative d takes away.
        static_cast<geo_spline*>(copy->curve)->offset += d;
        // No point moves farther than the size of d, so widening the box by that much still covers
        // the curve, though it can be larger than needed.
        geo_bbox_inflate(&copy->box, std::fabs(d));
        return copy;
    }
    }
}

int geo_edge_offset_into(const geo_edge* edge, double d, geo_list* list)
{
    if (!list || !usable(edge))
        return 0;
    // These curves may come apart into several pieces, which geo_edge_offset cannot return; a
    // line, arc or corner gives one edge or none.
    if (edge->type != GEO_EDGE_LINE && edge->type != GEO_EDGE_ARC && edge->type != GEO_EDGE_CORNER)
        return geo_curve_edge_offset_into(edge, d, list);
    geo_edge* offset = geo_edge_offset(edge, d);
    if (!offset)
        return 0;
    if (!geo_list_append(list, offset)) {
        geo_edge_free(offset);
        return 0;
    }
    return 1;
}

namespace {

// Agreement of successive quadrature levels in a spline's length.
constexpr double kSplineLengthTolerance = 0.001;

double lengthOver(const geo_edge* edge, double a, double b)
{
    if (!usable(edge) || !std::isfinite(a) || !std::isfinite(b))
        return 0.0;
    // For these types the length is the same in either direction: 0.7 to 0.2 is measured as 0.2 to
    // 0.7. The test relies on the numeric order of the edge types.
    if (a > b && edge->type <= GEO_EDGE_POLYLINE) {
        const double t = a;
        a = b;
        b = t;
    }
    switch (edge->type) {
    case GEO_EDGE_LINE:
        return geo_line_length(lineOf(edge), a, b);
    case GEO_EDGE_ARC:
        return geo_arc_length(arcOf(edge), a, b);
    case GEO_EDGE_POLYLINE:
        return geo_polyline_length(polylineOf(edge), a, b);
    case GEO_EDGE_CORNER:
        return 0.0;
    default: {
        // A spline integrates from the first parameter to the second as they stand.
        geo_param from = {a, edge->start.span}, to = {b, edge->end.span};
        double length = 0.0;
        const geo_spline* spline = splineOf(edge);
        if (!geo_spline_is_valid(spline))
            return 0.0;
        geo_spline_param_span(spline, &from);
        geo_spline_param_span(spline, &to);
        // Integration runs from the lower to the higher parameter and the sign is put on after, so
        // 3 to 1 gives minus the length of 1 to 3. A failed integration gives 0, the same as no
        // length.
        if (a > b)
            return geo_spline_integrate(spline, &to, &from, 1, 1, kSplineLengthTolerance, geo_integrand_speed, &length)
                ? -length
                : 0.0;
        return geo_spline_integrate(spline, &from, &to, 1, 1, kSplineLengthTolerance, geo_integrand_speed, &length)
            ? length
            : 0.0;
    }
    }
}

} // namespace

double geo_edge_length_any(const geo_edge* edge) { return edge ? lengthOver(edge, edge->start.t, edge->end.t) : 0.0; }

// A null a or b stands for that end of the edge. On a spline the result is negative when a lies
// after b.
double geo_edge_length_between(const geo_edge* edge, const geo_param* a, const geo_param* b)
{
    if (!edge)
        return 0.0;
    return lengthOver(edge, a ? a->t : edge->start.t, b ? b->t : edge->end.t);
}

bool geo_edge_near_point(const geo_edge* edge, const geo_point* p, double distance, geo_param* param, double* found)
{
    if (!usable(edge) || !geo_point_is_finite(p) || !std::isfinite(distance))
        return false;
    geo_param local;
    if (!param)
        param = &local;
    double foundLocal;
    if (!found)
        found = &foundLocal;
    switch (edge->type) {
    case GEO_EDGE_LINE: {
        const geo_line* line = lineOf(edge);
        geo_point foot;
        const double t = geo_line_param_of_point(line, p, &foot);
        // The slack turns the distance into parameter. The larger side m is at most the length, so
        // the slack errs on the wide side: for (0,0)-(4,3) and a distance of 1, m is 4 and the
        // slack 0.25, where the length 5 would give 0.2. A line of zero length gets no slack.
        const double m = std::fmax(std::fabs(line->x1 - line->x0), std::fabs(line->y1 - line->y0));
        const double slack = m > 0 ? distance / m : 0.0;
        if (t < edge->start.t - slack || t > edge->end.t + slack)
            return false;
        // The foot lies on the carrier, so this is the distance to the infinite line; the
        // parameter test above is what ties the point to the edge.
        const double d = geo_point_dist(&foot, p);
        if (d > distance)
            return false;
        *param = {t, 1};
        *found = d;
        return true;
    }
    case GEO_EDGE_ARC: {
        double t;
        if (!geo_arc_near_point(arcOf(edge), edge->start.t, edge->end.t, p, distance, &t, found))
            return false;
        *param = {t, 0};
        geo_param_sync_span(param);
        return true;
    }
    case GEO_EDGE_POLYLINE: {
        double t;
        if (!geo_polyline_near_point(polylineOf(edge), edge->start.t, edge->end.t, p, distance, &t, found))
            return false;
        *param = {t, 0};
        geo_param_sync_span(param);
        return true;
    }
    case GEO_EDGE_CORNER:
        return false;
    default:
        return geo_spline_near_point(splineOf(edge), &edge->start, &edge->end, p, distance, param, found);
    }
}

geo_param* geo_edge_mid_param(const geo_edge* edge, geo_param* out)
{
    out->t = (edge->start.t + edge->end.t) / 2;
    // The mean span is only a first value: spans 1 and 4 give 2.5, cut to 2, and
    // geo_edge_param_span then settles it for the middle t. Adding as doubles keeps two large
    // spans from overflowing an int.
    const double span = (static_cast<double>(edge->start.span) + edge->end.span) / 2;
    out->span = static_cast<int>(span);
    return geo_edge_param_span(edge, out);
}

bool geo_edge_mid_point(const geo_edge* edge, geo_point* point)
{
    if (!edge)
        return false;
    geo_param mid;
    geo_edge_mid_param(edge, &mid);
    return geo_edge_point_tangent(edge, &mid, point, nullptr);
}

bool geo_edge_mid_point_dir(const geo_edge* edge, int direction, geo_point* point, geo_point* tangent)
{
    if (!edge)
        return false;
    geo_param mid;
    geo_edge_mid_param(edge, &mid);
    if (!geo_edge_point_tangent(edge, &mid, point, tangent))
        return false;
    // Only the tangent is reversed; the middle point is the same both ways. Any direction other
    // than -1 leaves the tangent as it is.
    if (direction == -1 && tangent)
        geo_vec_neg(tangent, tangent);
    return true;
}

bool geo_edge_project_point(const geo_edge* edge, const geo_point* p, geo_param* param, geo_point* foot)
{
    if (!usable(edge) || !geo_point_is_finite(p) || !std::isfinite(edge->start.t) || !std::isfinite(edge->end.t))
        return false;
    geo_param local;
    if (!param)
        param = &local;
    const double tol = geo_numeric_tolerance();
    switch (edge->type) {
    case GEO_EDGE_LINE: {
        const double t = geo_line_param_of_point(lineOf(edge), p, foot);
        *param = {t, 1};
        // The parameter is written even when the answer is false, so a caller can still see how
        // far beyond the range it fell. The tolerance is applied to t, not to a distance.
        return t >= edge->start.t - tol && t <= edge->end.t + tol;
    }
    case GEO_EDGE_ARC: {
        const geo_arc* arc = arcOf(edge);
        if (arc->degenerate) {
            // A point: every point projects onto it, never onto its placeholder circle.
            *param = {(edge->start.t + edge->end.t) / 2, 0};
            geo_param_sync_span(param);
            if (foot)
                geo_arc_center(arc, foot);
            return true;
        }
        double t;
        if (!geo_arc_param_of_point(arc, edge->start.t, edge->end.t, p, &t, foot))
            return false;
        *param = {t, 0};
        geo_param_sync_span(param);
        // Unlike for a line, the range is taken here without a tolerance.
        return t >= edge->start.t && t <= edge->end.t;
    }
    case GEO_EDGE_POLYLINE: {
        double t;
        if (!geo_polyline_param_of_point(polylineOf(edge), edge->start.t, edge->end.t, p, &t, foot))
            return false;
        *param = {t, 0};
        geo_param_sync_span(param);
        return true;
    }
    case GEO_EDGE_CORNER:
        return false;
    default:
        return geo_spline_project_point(splineOf(edge), &edge->start, &edge->end, p, param, foot);
    }
}

geo_edge* geo_edge_copy_between(const geo_edge* edge, const geo_param* a, const geo_param* b)
{
    if (!usable(edge) || (a && !finiteParam(a)) || (b && !finiteParam(b)))
        return nullptr;
    // A spline's length is negative when a lies after b, hence the absolute value. Corners have
    // length 0 and so never give a piece.
    if (std::fabs(geo_edge_length_between(edge, a, b)) <= geo_point_tolerance())
        return nullptr;
    geo_edge* copy = geo_edge_copy(edge);
    if (!copy)
        return nullptr;
    if (a)
        copy->start = *a;
    if (b)
        copy->end = *b;
    geo_edge_update_bbox(copy);
    return copy;
}

bool geo_edge_is_closed(const geo_edge* edge)
{
    if (!usable(edge))
        return false;
    const double tol = geo_numeric_tolerance();
    // A range without extent starts and ends at the same place, so it counts as closed whatever
    // the type, a line included.
    if (std::fabs(edge->end.t - edge->start.t) <= tol)
        return true;
    switch (edge->type) {
    case GEO_EDGE_LINE:
        return false;
    case GEO_EDGE_ARC:
        return edge->start.t <= tol && edge->end.t >= 2 - tol;
    default: {
        geo_point s, e;
        // Polylines, corners and splines are judged by position: both ends are evaluated and
        // compared. If either cannot be evaluated, the edge counts as open.
        return geo_edge_start_point(edge, &s) && geo_edge_end_point(edge, &e) && geo_point_equal(&s, &e);
    }
    }
}

void geo_edge_inherit_tag(const geo_edge* oldEdge, geo_edge* newEdge)
{
    if (oldEdge && newEdge)
        newEdge->tag = oldEdge->tag;
}

geo_edge* geo_edge_set_start_param(geo_edge* edge, const geo_param* param)
{
    // A refused parameter leaves the edge as it was. The new start is not compared with the end.
    if (!edge || !finiteParam(param))
        return edge;
    edge->start = *param;
    geo_edge_update_bbox(edge);
    return edge;
}

geo_edge* geo_edge_set_end_param(geo_edge* edge, const geo_param* param)
{
    if (!edge || !finiteParam(param))
        return edge;
    edge->end = *param;
    geo_edge_update_bbox(edge);
    return edge;
}

geo_edge* geo_edge_set_range(geo_edge* edge, const geo_param* start, const geo_param* end)
{
    // The tests come before the changes, so a refusal leaves the edge whole. It then returns null,
    // unlike the two setters above, so the result must not be assigned over the only pointer to
    // the edge.
    if (!edge || (start && !finiteParam(start)) || (end && !finiteParam(end)))
        return nullptr;
    // The order is checked only when both ends are given; a single new end is not compared with
    // the one that stays.
    if (start && end && end->t < start->t)
        return nullptr;
    if (start)
        edge->start = *start;
    if (end)
        edge->end = *end;
    geo_edge_update_bbox(edge);
    return edge;
}

geo_param* geo_edge_param_span_any(const geo_edge* edge, geo_param* param)
{
    switch (edge->type) {
    case GEO_EDGE_LINE:
        param->span = 1;
        break;
    case GEO_EDGE_ARC:
    case GEO_EDGE_POLYLINE:
        geo_param_sync_span(param);
        break;
    case GEO_EDGE_CORNER:
        param->span = 0;
        break;
    default:
        // An invalid spline leaves the span as the caller set it.
        if (geo_spline_is_valid(splineOf(edge)))
            geo_spline_param_span(splineOf(edge), param);
        break;
    }
    return param;
}

geo_edge* geo_edge_trim_end(geo_edge* edge, double t)
{
    if (!edge || !std::isfinite(t))
        return edge;
    edge->end.t = t;
    // The old span belonged to the old t, so it has to be worked out again.
    geo_edge_param_span(edge, &edge->end);
    geo_edge_update_bbox(edge);
    return edge;
}

int geo_edge_axis_extrema(const geo_edge* edge, int axis, geo_list* list)
{
    if (!usable(edge) || !list)
        return 0;
    switch (edge->type) {
    case GEO_EDGE_ARC:
        return geo_arc_axis_extrema(arcOf(edge), edge->start.t, edge->end.t, axis, list);
    case GEO_EDGE_POLYLINE:
        return geo_polyline_axis_extrema(polylineOf(edge), edge->start.t, edge->end.t, axis, list);
    // A straight line has its extremes at its ends and a corner is a single point, so neither adds
    // anything.
    case GEO_EDGE_LINE:
    case GEO_EDGE_CORNER:
        return 0;
    default:
        return geo_spline_axis_extrema(splineOf(edge), &edge->start, &edge->end, axis, list);
    }
}

geo_edge* geo_edge_polyline_piece(const geo_edge* edge, int i)
{
    if (!usable(edge) || edge->type != GEO_EDGE_POLYLINE || i < 0)
        return nullptr;
    // i counts from the edge's first span, k along the whole polyline: with a start span of 2, i =
    // 1 asks for segment 3. Past the end span the answer is null.
    const int k = i + edge->start.span;
    if (k > edge->end.span)
        return nullptr;
    geo_point start, end;
    double bulge;
    if (!geo_polyline_segment_info(polylineOf(edge), k, &start, &end, &bulge))
        return nullptr;
    const bool straight = std::fabs(bulge) <= geo_numeric_tolerance();
    geo_edge* piece = straight ? geo_edge_new_line(&start, &end) : geo_edge_new_arc_bulge(&start, &end, bulge);
    if (!piece)
        return nullptr;
    // The piece has its own parameter from 0 to 1, so k is taken off. For an edge from 2.25 to 4.5
    // with spans 2 and 4, the piece for k = 2 starts at 0.25 and the one for k = 4 ends at 0.5;
    // the piece between stays whole.
    if (k == edge->start.span)
        piece->start.t = edge->start.t - k;
    if (k == edge->end.span) {
        piece->end.t = edge->end.t - k;
        if (straight && piece->end.t < 1 - geo_numeric_tolerance())
            piece->end.span = 1;
    }
    piece->tag = edge->tag;
    return piece;
}
