// The type-independent face of geo_edge: evaluation at a geo_param, offset, copy and rotation,
// and the measures and parameter operations the intersection and the strategies use. Each
// operation dispatches on the edge type to the line, arc, polyline, corner and spline records;
// a parameter that is not a finite number gives the operation's failure value.
#pragma once

#include "geometry/kernel/Edge.h"

#include <cmath>

// --- Evaluation ------------------------------------------------------------------------
// out[0] the point, out[1..n] the derivatives with respect to t.
bool geo_edge_eval(const geo_edge* edge, const geo_param* param, int n, geo_point* out);
// geo_edge_point_tangent for every type, out of line.
bool geo_edge_point_tangent_any(const geo_edge* edge, const geo_param* param, geo_point* point, geo_point* derivative);

// A line's, or an arc's within its record (0..1), point and derivative as the type's own
// evaluation gives them; false for any other edge or parameter.
inline bool geo_edge_point_tangent_direct(const geo_edge* edge, const geo_param* param, geo_point* point,
                                          geo_point* derivative)
{
    if (!edge || !edge->curve || !param || !std::isfinite(param->t))
        return false;
    const double t = param->t;
    if (edge->type == GEO_EDGE_LINE) {
        geo_line_point_tangent(static_cast<const geo_line*>(edge->curve), t, point, derivative);
        return true;
    }
    const auto* arc = static_cast<const geo_arc*>(edge->curve);
    if (edge->type != GEO_EDGE_ARC || arc->degenerate || !(t >= 0 && t <= 1))
        return false;
    // The record's ends are stored: most points asked of arcs are there.
    if (!derivative && (t == 0 || t == 1)) {
        if (point)
            *point = t == 0 ? geo_point{arc->x0, arc->y0} : geo_point{arc->x1, arc->y1};
        return true;
    }
    geo_bulge_point_deriv(arc, t, point, derivative);
    return true;
}

// Inline for lines and arcs: the offsets ask for uses' ends and tangents at every joint.
inline bool geo_edge_point_at(const geo_edge* edge, const geo_param* param, geo_point* point)
{
    return geo_edge_point_tangent_direct(edge, param, point, nullptr) || geo_edge_eval(edge, param, 0, point);
}
inline bool geo_edge_point_tangent(const geo_edge* edge, const geo_param* param, geo_point* point,
                                   geo_point* derivative)
{
    return geo_edge_point_tangent_direct(edge, param, point, derivative) ||
           geo_edge_point_tangent_any(edge, param, point, derivative);
}
bool geo_edge_tangent_at(const geo_edge* edge, const geo_param* param, geo_point* derivative);
bool geo_edge_start_point(const geo_edge* edge, geo_point* point);
bool geo_edge_end_point(const geo_edge* edge, geo_point* point);
// The point at distance d along the unit right normal at param.
bool geo_edge_offset_point_at(const geo_edge* edge, const geo_param* param, double d, geo_point* point);

// --- Box, copy and motion -------------------------------------------------------------------
void geo_edge_update_bbox(geo_edge* edge);
void geo_edge_copy_into(const geo_edge* src, geo_edge* dst);
geo_edge* geo_edge_copy(const geo_edge* edge);
// Shaped as the copy function of geo_list_map.
void* geo_edge_copy_data(void* edge);
geo_edge* geo_edge_rotate_cs(geo_edge* edge, const geo_point* centre, double c, double s);

// --- Offset (positive d to the right of travel) ---------------------------------------------
geo_edge* geo_edge_offset(const geo_edge* edge, double d);
int geo_edge_offset_into(const geo_edge* edge, double d, geo_list* list);

// --- Measures and parameter operations --------------------------------------------------------
// geo_edge_length for every type, out of line.
double geo_edge_length_any(const geo_edge* edge);
// Inline for lines, the most common edges, whose length is one square root; an arc over its
// whole record (as most are) goes straight to the length geo_arc_length gives it.
inline double geo_edge_length(const geo_edge* edge)
{
    if (edge && edge->curve && edge->type == GEO_EDGE_ARC && edge->start.t == 0 && edge->end.t == 1 &&
        !static_cast<const geo_arc*>(edge->curve)->degenerate)
        return geo_bulge_length(static_cast<const geo_arc*>(edge->curve));
    if (!edge || !edge->curve || edge->type != GEO_EDGE_LINE || !std::isfinite(edge->start.t) ||
        !std::isfinite(edge->end.t))
        return geo_edge_length_any(edge);
    const double a = edge->start.t, b = edge->end.t;
    return a > b ? geo_line_length(static_cast<const geo_line*>(edge->curve), b, a)
                 : geo_line_length(static_cast<const geo_line*>(edge->curve), a, b);
}
double geo_edge_length_between(const geo_edge* edge, const geo_param* a, const geo_param* b);
bool geo_edge_near_point(const geo_edge* edge, const geo_point* p, double distance, geo_param* param, double* found);
geo_param* geo_edge_mid_param(const geo_edge* edge, geo_param* out);
bool geo_edge_mid_point(const geo_edge* edge, geo_point* point);
bool geo_edge_mid_point_dir(const geo_edge* edge, int direction, geo_point* point, geo_point* tangent);
bool geo_edge_project_point(const geo_edge* edge, const geo_point* p, geo_param* param, geo_point* foot);
geo_edge* geo_edge_copy_between(const geo_edge* edge, const geo_param* a, const geo_param* b);
bool geo_edge_is_closed(const geo_edge* edge);
void geo_edge_inherit_tag(const geo_edge* oldEdge, geo_edge* newEdge);
geo_edge* geo_edge_set_start_param(geo_edge* edge, const geo_param* param);
geo_edge* geo_edge_set_end_param(geo_edge* edge, const geo_param* param);
geo_edge* geo_edge_set_range(geo_edge* edge, const geo_param* start, const geo_param* end);
// geo_edge_param_span for every type, out of line.
geo_param* geo_edge_param_span_any(const geo_edge* edge, geo_param* param);
// Inline for lines and arcs, whose span follows from the parameter alone.
inline geo_param* geo_edge_param_span(const geo_edge* edge, geo_param* param)
{
    if (edge->type == GEO_EDGE_LINE)
        param->span = 1;
    else if (edge->type == GEO_EDGE_ARC)
        geo_param_sync_span(param);
    else
        geo_edge_param_span_any(edge, param);
    return param;
}
geo_edge* geo_edge_trim_end(geo_edge* edge, double t);
int geo_edge_axis_extrema(const geo_edge* edge, int axis, geo_list* list);
// The line or arc edge of segment i of a polyline edge's range (counted from its start span),
// cut to the range at its ends; null past the last segment or for other types.
geo_edge* geo_edge_polyline_piece(const geo_edge* edge, int i);
