// Spline evaluation and the searches over its Bezier pieces: point and derivatives of the
// offset curve, integration by Gauss-Legendre rules, the points where x or y is extreme, the
// projection of a point and the test whether the curve passes within a distance of a point.
//
// Pieces are rational Bezier pieces of `order` weighted points with the spline's offset. Value
// pairs (v w, w) describe a one-dimensional rational function whose value is (v w) / w.
#pragma once

#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/Spline.h"

// Receives the point and derivatives (pairs) of the offset curve with respect to the spline
// parameter and writes its values.
using geo_integrand = void (*)(const double* derivatives, double* out);

// Point and m derivatives (m + 1 points); false outside the domain, at a vanishing weight or for a
// record geo_spline_is_valid refuses.
bool geo_spline_eval(const geo_spline* spline, const geo_param* param, int m, geo_point* out);
// The point of the offset curve and the NURBS tangent scaled by W^2 (not normalised).
bool geo_spline_point_tangent(const geo_spline* spline, const geo_param* param, geo_point* point,
                              geo_point* tangent);
// out (c values) = the integral of the integrand over [start, end]; m derivatives are passed.
bool geo_spline_integrate(const geo_spline* spline, const geo_param* start, const geo_param* end, int m, int c,
                          double tolerance, geo_integrand integrand, double* out);
bool geo_bezier_integrate(const double* points, int n, double offset, double t0, double t1, int m, int c,
                          double tolerance, geo_integrand integrand, double* out);
// Appends geo_extremum records where coordinate `axis` is extreme; their number, -1 when out of
// memory. Kind +1 an interior maximum, -1 a minimum, 0 the ends of a constant stretch; a record
// at a piece end carries the direction of the value next to it.
int geo_spline_axis_extrema(const geo_spline* spline, const geo_param* start, const geo_param* end, int axis,
                            geo_list* list);
int geo_bezier_axis_extrema(const double* pairs, int n, double a, double b, int span, geo_list* list);
bool geo_extremum_add(geo_list* list, double t, int span, double value, int kind);
// The largest (maximum set) or smallest value of the pairs over [0, 1] and its parameter.
bool geo_bezier_extreme_value(const double* pairs, int n, bool maximum, double* t, double* value);
// The nearest point of the offset piece to x: its parameter, foot and distance.
bool geo_bezier_closest_point(const double* points, int n, double offset, const geo_point* x, double* u,
                              geo_point* foot, double* distance);
bool geo_spline_project_point(const geo_spline* spline, const geo_param* start, const geo_param* end,
                              const geo_point* x, geo_param* param, geo_point* foot);
// Whether the range passes within r of x; with a distance asked for, the nearest such point.
bool geo_spline_near_point(const geo_spline* spline, const geo_param* start, const geo_param* end, const geo_point* x,
                           double r, geo_param* param, double* distance);
bool geo_bezier_near_point(const double* points, int n, double offset, const geo_point* x, double r, double t0,
                           double t1, double* t, double* distance);

// Integrands of length and area: from (x, y, x', y'), |(x', y')| and (x y' - y x') / 2.
void geo_integrand_speed(const double* derivatives, double* out);
void geo_integrand_area(const double* derivatives, double* out);
