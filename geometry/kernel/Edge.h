// geo_edge, the kernel's one curve type: a typed curve segment that owns its curve record,
// carries the parameter range in use with the box of that range, and a user tag. This header
// also holds the line and corner records and the record-level constructors of lines, arcs and
// corners.
//
// Every type switch of the kernel names lines, arcs, polylines and corners and treats every
// other type as a spline. The polyline and spline records live in Polyline.h and Spline.h.
#pragma once

#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/Point.h"

#include <cmath>

enum : int {
    GEO_EDGE_LINE = 0,
    GEO_EDGE_ARC = 1,
    GEO_EDGE_POLYLINE = 2,
    GEO_EDGE_ARC_SPLINE = 3,
    GEO_EDGE_SPLINE = 4,
    GEO_EDGE_CORNER = 6,
};

// A position on an edge: the curve parameter and the index of the piece that holds it (a line
// 1, an arc 0 on the arc and 1 on its complement, a corner 0).
struct geo_param {
    double t;
    int span;
};

// The fields every walk over edges reads (type, curve and range) come first, within one cache
// line of most records.
struct geo_edge {
    int type;
    void* curve; // owned; null only while the edge is being built
    geo_param start;
    geo_param end;
    geo_bbox box; // of the curve between start and end
    void* tag; // the user's, not owned; inherited by copies, offsets and replacements
};

struct geo_polyline;
struct geo_spline;

struct geo_line {
    double x0, y0, x1, y1;
};

// A zero-length curve at a vertex carrying the change of direction there.
struct geo_corner {
    geo_point vertex;
    geo_point tangent_in;
    geo_point tangent_out;
};

// The span as the integer part of t (0 for a parameter that is not a finite number of sane size).
inline void geo_param_sync_span(geo_param* param)
{
    const double t = param->t;
    param->span = std::isfinite(t) && std::fabs(t) < 2e9 ? static_cast<int>(t) : 0;
}

// --- Edge lifecycle and constructors (null for impossible or non-finite input) ---------------
geo_edge* geo_edge_alloc();
geo_edge* geo_edge_new_empty();
void geo_edge_free_curve(void* edge); // the edge pool's destructor
void geo_edge_free(void* edge);       // also the destructor of edge lists
geo_edge* geo_edge_new_line(const geo_point* p0, const geo_point* p1);
geo_edge* geo_edge_new_line_dir(const geo_point* p, const geo_point* v);
// A probe ray of length geo_tolerance_ratio().
geo_edge* geo_edge_new_line_at_angle(const geo_point* p, double angle);
geo_edge* geo_edge_new_corner(const geo_point* vertex, const geo_point* tangentIn, const geo_point* tangentOut);
geo_edge* geo_edge_new_arc_bulge(const geo_point* p0, const geo_point* p1, double bulge);
geo_edge* geo_edge_new_arc_3pt(const geo_point* start, const geo_point* mid, const geo_point* end);
geo_edge* geo_edge_new_arc_start_tangent(const geo_point* p0, const geo_point* tangent, const geo_point* p1);
geo_edge* geo_edge_new_arc_end_tangent(const geo_point* p0, const geo_point* p1, const geo_point* tangent);
geo_edge* geo_edge_new_arc_complement(const geo_edge* edge);
// A full counter-clockwise circle over 0..2; a point when the start is at the centre.
geo_edge* geo_edge_new_circle(const geo_point* centre, const geo_point* start);
// direction +1 counter-clockwise, -1 clockwise; a full circle when start and end coincide.
geo_edge* geo_edge_new_arc_center(const geo_point* centre, const geo_point* start, const geo_point* end, int direction);
// Edges over a whole polyline (0 .. segments) or a spline's domain. They take the record, which
// is freed when it is not one the kernel can work on (no segment, non-finite values, a spline
// refused by geo_spline_is_valid) or when the edge cannot be made.
geo_edge* geo_edge_new_polyline(geo_polyline* polyline);
geo_edge* geo_edge_new_spline(geo_spline* spline);
// geo_polyline_segment_total of a polyline edge's record; 0 for other types.
int geo_edge_polyline_segment_count(const geo_edge* edge);

// --- Arc edge queries (false, output untouched, when the edge is not an arc) -----------------
bool geo_edge_arc_radius(const geo_edge* edge, double* radius);
bool geo_edge_arc_center(const geo_edge* edge, geo_point* centre);
bool geo_edge_arc_direction(const geo_edge* edge, int* direction);
bool geo_edge_arc_start_angle(geo_edge* edge, double* angle);
bool geo_edge_arc_sweep(const geo_edge* edge, double* sweep);
bool geo_edge_arc_info(geo_edge* edge, geo_point* centre, double* radius, double* startAngle, double* sweep,
                       int* direction);

// --- Line records ----------------------------------------------------------------------
geo_line* geo_line_alloc();
void geo_line_free(geo_line* line);
geo_line* geo_line_new(const geo_point* p0, const geo_point* p1);
geo_line* geo_line_dup(const geo_line* line);
void geo_line_set(const geo_point* p0, const geo_point* p1, geo_line* line);
void geo_line_copy_to(const geo_line* src, geo_line* dst);
bool geo_line_eval(const geo_line* line, double t, int n, geo_point* out);
// Inline: uses' ends and tangents, asked for at every joint, are mostly on lines.
inline void geo_line_point_tangent(const geo_line* line, double t, geo_point* point, geo_point* derivative)
{
    if (point)
        *point = {(1 - t) * line->x0 + t * line->x1, (1 - t) * line->y0 + t * line->y1};
    if (derivative)
        *derivative = {line->x1 - line->x0, line->y1 - line->y0};
}
double geo_line_param_of_point(const geo_line* line, const geo_point* p, geo_point* foot);
// Positive d moves the line to the right of its direction; out may be the line.
void geo_line_offset(const geo_line* line, double d, geo_line* out);
// The same with the line's direction as it takes it, through geo_vec_normalize. Inline, as the
// box below: every line of an offset is moved and boxed so.
inline void geo_line_offset_unit(const geo_line* line, double d, const geo_point* u, geo_line* out)
{
    *out = {line->x0 + d * u->y, line->y0 - d * u->x, line->x1 + d * u->y, line->y1 - d * u->x};
}
inline double geo_line_length(const geo_line* line, double a, double b)
{
    const geo_point d = {line->x1 - line->x0, line->y1 - line->y0};
    return geo_vec_length(&d) * (b - a);
}
inline void geo_line_bbox(const geo_line* line, double a, double b, geo_bbox* box)
{
    geo_point p;
    geo_line_point_tangent(line, a, &p, nullptr);
    geo_bbox_from_point(box, &p);
    geo_line_point_tangent(line, b, &p, nullptr);
    geo_bbox_add_point(box, &p);
}
void geo_line_rotate_cs(const geo_line* line, const geo_point* centre, double c, double s, geo_line* out);
bool geo_line_is_horizontal(const geo_line* line);

// --- Arc records -----------------------------------------------------------------------
geo_arc* geo_arc_alloc();
void geo_arc_free(geo_arc* arc);
void geo_arc_set_bulge(const geo_point* p0, const geo_point* p1, double bulge, geo_arc* arc);
void geo_arc_copy_to(const geo_arc* src, geo_arc* dst);
geo_arc* geo_arc_dup(const geo_arc* arc);
geo_arc* geo_arc_new_3pt(const geo_point* start, const geo_point* mid, const geo_point* end);
geo_arc* geo_arc_new_start_tangent(const geo_point* p0, const geo_point* tangent, const geo_point* p1);
geo_arc* geo_arc_new_end_tangent(const geo_point* p0, const geo_point* p1, const geo_point* tangent);
geo_arc* geo_arc_new_center(const geo_point* centre, const geo_point* start, const geo_point* end, int direction);
void geo_arc_set_circle_radius(const geo_point* centre, double r, geo_arc* arc);
void geo_arc_set_circle(const geo_point* centre, const geo_point* start, geo_arc* arc);
geo_arc* geo_arc_new_circle(const geo_point* centre, const geo_point* start);

// --- Corner records --------------------------------------------------------------------
geo_corner* geo_corner_new(const geo_point* vertex, const geo_point* tangentIn, const geo_point* tangentOut);
geo_corner* geo_corner_new_from_array(const geo_point points[3]);
bool geo_corner_eval(const geo_corner* corner, double t, int n, geo_point* out);
bool geo_corner_point_tangent(const geo_corner* corner, double t, geo_point* point, geo_point* derivative);
bool geo_corner_offset(const geo_corner* corner, double d, geo_arc* out);
// Turns a corner edge, in place, into the arc geo_edge_offset makes of it at d: the corner
// record's block takes the arc record (the two records share a pool), the range becomes 0..1
// and the box the arc's. False, the edge unchanged, for any other edge and where the offset
// fails or is not finite.
bool geo_edge_corner_to_arc(geo_edge* edge, double d);
// The arc edge that geo_edge_new_corner and then geo_edge_corner_to_arc at d make, from the
// tangents as geo_bulge_corner_arc_unit takes them; null where either step fails.
geo_edge* geo_edge_new_corner_arc(const geo_point* vertex, const geo_point* u, const geo_point* v, double d);
