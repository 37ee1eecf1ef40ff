// The numeric layer under the curve code: low-degree root solvers, Bezier evaluation and
// subdivision by de Casteljau's algorithm in any dimension, Bernstein products, derivatives of
// rational curves and of their offsets, and the offset ends of rational Bezier pieces.
//
// Control points are flat arrays, point i at i*d. Plane rational curves use d = 3 with the
// weighted coordinates (x w, y w, w). Derivative arrays hold k+1 vectors, the point first.
// Work arrays live for one call. Orders and derivative counts are bounded: an operation given
// an order outside 1..GEO_MAX_BEZIER_ORDER, a dimension outside 1..GEO_MAX_DIMENSION or a
// derivative count outside 0..GEO_MAX_DERIVATIVES does nothing and returns false.
#pragma once

#include "geometry/kernel/Point.h"

inline constexpr int GEO_MAX_BEZIER_ORDER = 64;
inline constexpr int GEO_MAX_DIMENSION = 4;
inline constexpr int GEO_MAX_DERIVATIVES = 32;

// Root solvers: the number of roots (ascending, multiplicity 1 or 2), -1 when the equation
// vanishes identically. Roots are not restricted to [0, 1].
int geo_linear_root(double a, double b, double* root, int* multiplicity);
int geo_quadratic_roots(double a, double b, double c, double roots[2], int multiplicities[2]);
// a (1-t)^2 + 2 b t (1-t) + c t^2 = 0.
int geo_bernstein_quadratic_roots(double a, double b, double c, double roots[2], int multiplicities[2]);

// Point and derivatives 1..k at t into out ((k+1) d doubles).
bool geo_bezier_eval(const double* points, int n, int d, double t, int k, double* out);
// In-place kernel of geo_bezier_eval on an n-layer pyramid (layer j at j n d) whose first layer
// holds the control points: afterwards the point is layer n-1's first point and derivative r
// the first point of layer n-1-r.
bool geo_bezier_pyramid(double* work, int n, double t, int k, int d);
// The 2n-1 control points of the two halves (left 0..n-1, right n-1..2n-2).
bool geo_bezier_subdivide_half(const double* points, int n, int d, double* out);
bool geo_bezier_subdivide(const double* points, int n, int d, double t, double* out);
// The n control points of the piece over [0, t] or [t, 1]; out may be points.
bool geo_bezier_keep_left(const double* points, int n, int d, double t, double* out);
bool geo_bezier_keep_right(const double* points, int n, int d, double t, double* out);
// Row i of the m x m table holds C(i, 0) .. C(i, i); entries right of the diagonal untouched.
bool geo_binomial_table(int m, double* out);
// The n+m-1 Bernstein coefficients of the product of two scalar Bernstein polynomials.
bool geo_bernstein_product(const double* p, int n, const double* q, int m, double* out);
// Point and derivatives up to k ((k+1) points) of a plane cubic Bezier.
bool geo_cubic_eval(const geo_point* p0, const geo_point* p1, const geo_point* p2, const geo_point* p3, double t,
                    geo_point* out, int k);

// Cartesian derivatives 0..k (pairs) from the weighted derivatives 0..k (triples); false when
// the weight is within the numeric tolerance of 0.
bool geo_rational_derivs(const double* h, int k, double* out);
// Value and derivatives up to k (triples) of a quadratic in power form in three coordinates:
// coefficients are the constant, linear and square triples in this order.
void geo_quadratic3_eval(const double* coefficients, double t, int k, double* out);
// Speed s = |C'| and its derivatives up to k from C', C'', ..., C^(k+1) (pairs), with a
// binomial table of size k+1; false when |C'| is within the numeric tolerance.
bool geo_speed_derivs(const double* derivs, const double* binomials, int k, double* out);
// Right unit normal (y', -x') / |C'| and its derivatives up to k from C, C', ..., C^(k+1).
bool geo_normal_derivs(const double* derivs, int k, double* out);
// Point and derivatives up to k of the offset curve C + distance N, from C, ..., C^(k+1).
bool geo_offset_derivs(const double* derivs, double distance, int k, double* out);
// Signed curvature (positive turning left) from the weighted point and its first and second
// derivatives (nine doubles).
bool geo_rational_curvature(const double* h, double* out);

// Ends of a rational Bezier piece of n weighted points, moved by e to the right of travel.
bool geo_rbezier_start_dir(const double* points, int n, geo_point* dir);
bool geo_rbezier_end_dir(const double* points, int n, geo_point* dir);
bool geo_rbezier_start_with_dir(const double* points, int n, double e, geo_point* point, geo_point* dir);
bool geo_rbezier_end_with_dir(const double* points, int n, double e, geo_point* point, geo_point* dir);
bool geo_rbezier_start_point(const double* points, int n, double e, geo_point* point);
bool geo_rbezier_end_point(const double* points, int n, double e, geo_point* point);
// Point and derivatives up to k (pairs) of the offset of a rational Bezier piece.
bool geo_rbezier_eval_offset(const double* points, int n, double distance, double t, int k, double* out);
bool geo_rbezier_point_offset(const double* points, int n, double distance, double t, geo_point* out);
