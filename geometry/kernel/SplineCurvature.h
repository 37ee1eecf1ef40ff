// Curvature of splines and of their offsets, the table of a spline's curvature extrema, and the
// parameter ranges on which an offset of the spline is regular: with k the signed curvature and
// D the total offset distance, the offset is regular where 1 + D k > 0 and has a cusp where it
// vanishes. Between two consecutive extrema of k, 1 + D k changes sign at most once.
//
// Also the Bernstein products that build the curvature polynomials. Products of polynomials
// whose top term cancels are returned in the degree of the product, not reduced.
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Spline.h"

// One parameter range (element of geo_spline_regular_ranges' list, freed with geo_free_data).
struct geo_offset_range {
    geo_param start;
    geo_param end;
};

// Curvature at the parameter (its span already found) of the NURBS, or with |d| above the point
// tolerance of its offset by d: k / (1 + d k). False when it cannot be formed.
bool geo_spline_offset_curvature(const double* points, int order, const double* knots, double d,
                                 const geo_param* param, double* out);
bool geo_bezier_offset_curvature(const double* piece, int count, double d, double u, double* out);
// Computes the table of curvature extrema once; the number of entries.
int geo_spline_curvature_table(geo_spline* spline);
// Appends a geo_curvature_entry (freed with geo_free_data) at each extremum; the number added.
int geo_spline_curvature_extrema(const double* points, int count, int order, const double* knots, geo_list* entries);
// The ranges within [start, end] on which the spline offset by a further d is regular, appended
// to the list; the number of records in the list.
int geo_spline_regular_ranges(geo_spline* spline, const geo_param* start, const geo_param* end, double d,
                              geo_list* ranges);
// 1 + D k = 0 between a and b; converges to a point where the offset at the spline's own
// distance keeps 1 + d k >= 0.
bool geo_spline_cusp_newton(const geo_spline* spline, double D, double d, geo_param* x, const geo_param* a,
                            const geo_param* b);

// Plane vectors: out = A.B (na + nb - 1 coefficients).
void geo_bernstein_dot(const double* a, int na, const double* b, int nb, double* out);
// Weighted points: pairs (X_P X_Q + Y_P Y_Q, W_P W_Q).
void geo_bernstein_rational_dot(const double* p, int na, const double* q, int nb, double* out);
// cross(H, H') of a plane vector polynomial with m coefficients (2m - 2 coefficients).
void geo_bernstein_cross_derivative(const double* h, int m, double* out);
// (W X' - W' X, W Y' - W' Y) of a weighted piece of n points (2n - 2 vector coefficients).
void geo_bezier_derivative_numerator(const double* p, int n, double* out);
