// The kernel's tolerances, the one operation that changes them together, and the angle
// function that depends on them.
//
// Each thread holds its own set, starting at the initial values: a toolpath build sets the
// tolerance it needs on its own thread and can never disturb another thread's work.
#pragma once

// The calling thread's tolerances, read inline: the kernel asks for them in every comparison.
struct geo_tolerance_set {
    double numeric;
    double point;
    double tiny;
};
extern constinit thread_local geo_tolerance_set geo_thread_tolerances;

// Parameter comparisons and near-zero tests (initially 1e-12).
inline double geo_numeric_tolerance() { return geo_thread_tolerances.numeric; }
// Coordinate comparisons; always ten times the numeric tolerance (initially 1e-11).
inline double geo_point_tolerance() { return geo_thread_tolerances.point; }
// Stopping threshold of Newton steps; 0.01 times the numeric tolerance (initially 1e-14).
inline double geo_tiny_tolerance() { return geo_thread_tolerances.tiny; }

// Sets the numeric tolerance to x and scales the point tolerance by the same factor, so that
// restoring an old value restores the old point tolerance. A value that is not a positive
// finite number leaves the tolerances as they are.
void geo_set_tolerance(double x);
double geo_get_tolerance();
// Point tolerance over numeric tolerance (10).
double geo_tolerance_ratio();

// Direction angle of the vector (x, y) in [0, 2 pi), snapped to the axes within the point
// tolerance. Note the argument order: y first.
double geo_angle_of(double y, double x);

inline constexpr double GEO_PI = 3.141592653589793;
inline constexpr double GEO_HALF_PI = 1.570796326794897;
inline constexpr double GEO_THREE_HALF_PI = 4.7123889803846915;
inline constexpr double GEO_TWO_PI = 6.283185307179586;
