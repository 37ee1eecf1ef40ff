// The type-independent face of geo_edge: evaluation at a geo_param, offset, copy and rotation,
// and the measures and parameter operations the intersection and the strategies use. Each
// operation dispatches on the edge type to the line, arc, polyline, corner and spline records;
// a parameter that is not a finite number gives the operation's failure value.
#pragma once

#include "geometry/kernel/Edge.h"

// --- Evaluation ------------------------------------------------------------------------
// out[0] the point, out[1..n] the derivatives with respect to t.
bool geo_edge_eval(const geo_edge* edge, const geo_param* param, int n, geo_point* out);
bool geo_edge_point_at(const geo_edge* edge, const geo_param* param, geo_point* point);
bool geo_edge_point_tangent(const geo_edge* edge, const geo_param* param, geo_point* point, geo_point* derivative);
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
double geo_edge_length(const geo_edge* edge);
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
geo_param* geo_edge_param_span(const geo_edge* edge, geo_param* param);
geo_edge* geo_edge_trim_end(geo_edge* edge, double t);
int geo_edge_axis_extrema(const geo_edge* edge, int axis, geo_list* list);
// The line or arc edge of segment i of a polyline edge's range (counted from its start span),
// cut to the range at its ends; null past the last segment or for other types.
geo_edge* geo_edge_polyline_piece(const geo_edge* edge, int i);
