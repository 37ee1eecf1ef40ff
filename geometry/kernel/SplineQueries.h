// The spline members of the span queries (rightmost point, ray crossings, area term), worked
// knot span by knot span on the Bezier pieces of the curve the record stands for, and the
// dispatchers that answer the ray and area questions for an edge of any type.
#pragma once

#include "geometry/kernel/Spline.h"
#include "geometry/kernel/SpanQueries.h"

// The largest x of the curve over [start, end]. With a running maximum, it and the parameter
// are updated only when the curve reaches strictly further; without one the parameter is always
// written. True when some piece gave a maximum.
bool geo_spline_rightmost(const geo_spline* spline, const geo_param* start, const geo_param* end, double* maxX,
                          geo_param* param);
// The largest x of one rational piece of the curve offset by d, and its local parameter.
bool geo_spline_piece_max_x(const double* points, int count, double d, double* bestX, double* u);
// Crossings of the ray from q towards +x (or along (c, s)): a count, GEO_RAY_ON_SPAN when q lies
// on the curve and the flag is set, GEO_RAY_AMBIGUOUS for a crossing at an end of the range, a
// touching or the ray running along the curve.
int geo_spline_ray_crossings(const geo_spline* spline, const geo_param* start, const geo_param* end,
                             const geo_point* q, bool flag);
int geo_spline_ray_crossings_dir(const geo_spline* spline, const geo_param* start, const geo_param* end,
                                 const geo_point* q, double c, double s, bool flag);
// The range's signed share of a closed contour's area about the reference point.
double geo_spline_area_term(const geo_spline* spline, const geo_param* start, const geo_param* end,
                            const geo_point* reference);

// The same questions for an edge's span, whatever its type (a polyline piece by piece).
int geo_edge_ray_crossings_dir(const geo_edge* edge, const geo_point* q, double c, double s, bool flag);
double geo_edge_area_term(const geo_edge* edge, const geo_point* reference);
