// Root finders under the spline code: the isolation of every root of a polynomial in
// Bernstein form on [0, 1], and the Newton refinements that turn a start value into a converged
// parameter for the intersection, extremum, projection and offset routines.
//
// Every refinement takes a bounded number of steps, keeps its value inside its interval by the
// rule stated with it, and reports failure through its result with its output at a defined
// value. Bezier pieces are weighted triples (x w, y w, w), evaluated on their offset curve.
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Point.h"

// One result of the isolation; records of a geo_list in ascending t, freed with geo_free_data.
struct geo_root {
    double t;
    double end;       // end of a zero stretch (multiplicity < 0)
    int multiplicity; // k >= 1 a root; GEO_ROOT_STRETCH or GEO_ROOT_TOUCHING_STRETCH
};

enum : int {
    GEO_ROOT_STRETCH = -1,          // the polynomial vanishes on [t, end]
    GEO_ROOT_TOUCHING_STRETCH = -2, // a zero stretch across which the polynomial keeps its sign
};

// Appends the roots in [0, 1] of the polynomial with n Bernstein coefficients; the number of
// records appended (for n = 2 and 3, the solver's root count).
int geo_bernstein_roots(const double* coefficients, int n, geo_list* roots);
// Isolation on [a, b] whose piece coefficients are given, lead and trail coefficients taken as
// zero; the number of records appended, -1 when out of memory.
int geo_bernstein_isolate(const double* whole, const double* piece, int n, double a, int lead, double b, int trail,
                          geo_list* roots);
bool geo_roots_add(double t, int multiplicity, geo_list* roots);
bool geo_roots_add_stretch(double a, double b, geo_list* roots);
// Marks the stretch record of the node as touching when the polynomial has one sign around it.
void geo_roots_check_stretch(int n, geo_list_node* node, const double* coefficients);

// Root of the polynomial on [a, b] from x0: 1 on success, else 0 (x the interval's middle when
// it left the interval); hands over to geo_bernstein_multiroot where f and f' both vanish.
int geo_bernstein_newton(const double* c, int n, double a, double b, double x0, double* x);
// Multiple root by Schroeder's step: the multiplicity estimate, 0 or -1 on failure.
int geo_bernstein_multiroot(const double* c, int n, double a, double b, double x0, double* x);

// Where coordinate `axis` of the offset piece equals c: the start value, and its refinement
// (false with the start value restored).
bool geo_bezier_coord_guess(const double* points, int n, double offset, int axis, double c, double* u);
bool geo_bezier_coord_newton(const double* points, int n, double offset, int axis, double c, double* u);
// The same with the multiplicity of a multiple root, from 0.5: the estimate, 0 or -1 on failure.
int geo_bezier_coord_multiroot(const double* points, int n, double offset, int axis, double c, double* u);

// P(u) = Q(v) for two offset pieces from the given start values.
bool geo_bezier_pair_newton(const double* p, int np, double dp, const double* q, int nq, double dq, double* u,
                            double* v, double tolU, double tolV);
// Contact of two pieces already turned so that their common direction is +x: the contact order,
// 0 when none is found, -1 when there is none.
int geo_bezier_tangent_newton(const double* a, int na, double da, const double* b, int nb, double db, double* u,
                              double* v, double tolU, double tolV);
// Extremum of the rational function given by (x w, w) pairs, from u; value (optional) is x/w there.
bool geo_rational_extremum_newton(const double* pairs, int n, double* u, double* value);
// Foot of x on a piece without offset: the start value, and its refinement.
void geo_bezier_project_guess(const double* points, int n, const geo_point* x, double* u);
bool geo_bezier_project_newton(const double* points, int n, const geo_point* x, double* u);
