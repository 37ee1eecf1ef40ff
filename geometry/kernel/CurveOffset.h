// Offsets of polylines and spline polygons, and the edges they become: the mitred offset of a
// control polygon cut into runs where a corner cannot be mitred, the offset of a bulge polyline
// cut into runs of offset segments joined by arcs at convex corners and trimmed at concave ones,
// and the nearness of a point to a line span.
#pragma once

#include "geometry/kernel/Polyline.h"

// A GEO_EDGE_SPLINE edge of order 2 through the points (weight 1) over the spline's domain, its
// knots copied or uniform (-1, 0, 1, ...) when null; null when out of memory or for bad input.
geo_edge* geo_edge_new_spline_polygon(const geo_point* points, int count, const double* knots);
// The offset points of the first run of a polygon, moved d to the right of travel with mitred
// corners. Returns the number of points of the run: it ends before a corner whose mitre folds
// back, at a leg that reverses the one before, and at a repeated point. A result below 2 makes
// no run.
int geo_points_offset_chain(const geo_point* points, int count, double d, geo_point* out);
// Whether a point of the line within [a, b] (widened by r over the line's larger coordinate
// extent) lies within r of x; t and the distance of its foot.
bool geo_line_near_point(const geo_line* line, double a, double b, const geo_point* x, double r, double* t,
                         double* distance);
// The polyline and each child offset by d into runs: a new list of new polylines (freed with
// geo_polyline_free); null for a distance of 0 or when out of memory.
geo_list* geo_polyline_offset(const geo_polyline* polyline, double d);
// Offset edges of a polyline or spline edge appended to the list: their number (for an order-2
// spline the runs made and the vertices skipped).
int geo_curve_edge_offset_into(const geo_edge* edge, double d, geo_list* list);
