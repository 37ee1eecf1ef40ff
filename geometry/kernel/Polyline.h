// geo_polyline, the bulge polyline: a chain of straight and circular segments stored as
// vertices with the bulge of the segment that starts at each, so that a whole contour is one
// curve. A main polyline may carry child polylines; its global parameter runs over the main
// chain's segments first and then each child's, one unit per segment.
//
// Segment i of a chain is the bulge arc from vertex i to vertex i+1. The routines hand segments
// out as copies, never as views into the vertex array.
#pragma once

#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/Spline.h"

struct geo_polyline {
    double* vertices;   // x, y and bulge for each vertex (the last bulge unused), owned
    int count;          // vertices
    int capacity;       // vertices the array has room for
    geo_list* children; // of geo_polyline, owned; null in children and when there are none
};

// The most vertices one chain may hold.
inline constexpr int GEO_MAX_POLYLINE_VERTICES = 1000000;

// --- Records -------------------------------------------------------------------------------
// Room for capacity vertices with count of them in use (unset); null when out of memory or for
// a count outside 0..capacity.
geo_polyline* geo_polyline_new(int capacity, int count);
geo_polyline* geo_polyline_copy(const geo_polyline* pl);
void geo_polyline_free(geo_polyline* pl);
// Room for at least count + extra vertices; null when the room cannot be made (the polyline is
// then released).
geo_polyline* geo_polyline_grow(geo_polyline* pl, int extra);
// Appends the arc that starts at the last vertex; null when growing fails.
geo_polyline* geo_polyline_add_arc(geo_polyline* pl, const geo_arc* arc);
// Appends the arc leaving the last vertex along the last segment's end direction.
geo_polyline* geo_polyline_add_tangent_arc(geo_polyline* pl, const geo_point* end);
// Appends the arc about the centre (of the two directions, the one that turns less).
geo_polyline* geo_polyline_add_arc_about(geo_polyline* pl, const geo_point* centre, const geo_point* end);
// Sets vertex i; false for an index outside the vertices in use.
bool geo_polyline_set_vertex(geo_polyline* pl, int i, double x, double y, double bulge);
// Appends a child chain (owned from then on); false when out of memory (the child is freed).
bool geo_polyline_add_child(geo_polyline* pl, geo_polyline* child);
// Whether every vertex is finite and the chain lengths are within the limits.
bool geo_polyline_is_valid(const geo_polyline* pl);

// --- Queries (global parameters) ---------------------------------------------------------------
// 1 plus the number of segments of the polyline and its children.
int geo_polyline_segment_total(const geo_polyline* pl);
// The segment with the given global index; false when there is none.
bool geo_polyline_segment(const geo_polyline* pl, int index, geo_arc* out);
bool geo_polyline_segment_info(const geo_polyline* pl, int index, geo_point* start, geo_point* end, double* bulge);
// Point and n derivatives; false (the first vertex) below 0 or beyond the chain.
bool geo_polyline_eval(const geo_polyline* pl, double t, int n, geo_point* out);
bool geo_polyline_point_tangent(const geo_polyline* pl, double t, geo_point* point, geo_point* derivative);
double geo_polyline_curvature_at(const geo_polyline* pl, double t);
void geo_polyline_bbox(const geo_polyline* pl, double a, double b, geo_bbox* box);
double geo_polyline_length(const geo_polyline* pl, double a, double b);
bool geo_polyline_near_point(const geo_polyline* pl, double a, double b, const geo_point* p, double limit, double* t,
                             double* distance);
bool geo_polyline_param_of_point(const geo_polyline* pl, double a, double b, const geo_point* p, double* t,
                                 geo_point* foot);
// Appends a geo_extremum for each stationary point of the axis within [a, b]; the number
// appended, -1 when out of memory.
int geo_polyline_axis_extrema(const geo_polyline* pl, double a, double b, int axis, geo_list* list);
// Rotates every vertex of the polyline and its children about the centre.
void geo_polyline_rotate_cs(geo_polyline* pl, const geo_point* centre, double c, double s);

// --- Conversion to NURBS records -------------------------------------------------------------
geo_spline* geo_spline_from_line(const geo_line* line);
// The arc's rational quadratic; with both set the whole circle over 0..2.
geo_spline* geo_spline_from_arc(const geo_arc* arc, bool both);
// One rational quadratic per segment (two for a half circle or more); its parameter is the
// polyline's global parameter.
geo_spline* geo_spline_from_polyline(const geo_polyline* pl);
