// Splines for tests: owning handles, builders, and an evaluator of its own by the Cox-de Boor
// recursion of the basis functions, so that the kernel's de Boor pyramid is checked against
// numbers it did not make.
#pragma once

#include "geometry/kernel/Spline.h"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct SplineFree {
    void operator()(geo_spline* s) const { geo_spline_free(s); }
};
using SplinePtr = std::unique_ptr<geo_spline, SplineFree>;

// A spline from (x, y, w) triples in Cartesian form and its knots.
inline SplinePtr makeSpline(int order, const std::vector<double>& xyw, const std::vector<double>& knots)
{
    const int count = static_cast<int>(xyw.size() / 3);
    SplinePtr s(geo_spline_new(count, order));
    if (!s)
        return s;
    for (int i = 0; i < count; ++i) {
        const double w = xyw[3 * i + 2];
        s->points[3 * i] = xyw[3 * i] * w;
        s->points[3 * i + 1] = xyw[3 * i + 1] * w;
        s->points[3 * i + 2] = w;
    }
    geo_spline_set_knots(knots.empty() ? nullptr : knots.data(), s.get());
    return s;
}

// The full ellipse x = a cos, y = b sin as a rational quadratic of four quarter pieces over 0..4.
inline SplinePtr ellipseSpline(double a, double b)
{
    const double w = std::sqrt(0.5);
    return makeSpline(3,
                      {a, 0, 1, a, b, w, 0, b, 1, -a, b, w, -a, 0, 1, -a, -b, w, 0, -b, 1, a, -b, w, a, 0, 1},
                      {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
}

// Derivative r of basis function N(i, p) at t, by the recursion on the degree.
inline double basis(const std::vector<double>& u, int i, int p, int r, double t, int lastSpan)
{
    if (r == 0 && p == 0) {
        if (t == u[lastSpan + 1])
            return i == lastSpan ? 1.0 : 0.0; // the domain's end belongs to the last span
        return u[i] <= t && t < u[i + 1] ? 1.0 : 0.0;
    }
    if (p == 0)
        return 0.0;
    const auto ratio = [](double a, double b) { return b == 0 ? 0.0 : a / b; };
    if (r == 0)
        return ratio(t - u[i], u[i + p] - u[i]) * basis(u, i, p - 1, 0, t, lastSpan)
            + ratio(u[i + p + 1] - t, u[i + p + 1] - u[i + 1]) * basis(u, i + 1, p - 1, 0, t, lastSpan);
    return p * (ratio(basis(u, i, p - 1, r - 1, t, lastSpan), u[i + p] - u[i])
                - ratio(basis(u, i + 1, p - 1, r - 1, t, lastSpan), u[i + p + 1] - u[i + 1]));
}

// Derivative r of the homogeneous curve (X, Y, W) at t.
inline std::vector<double> homogeneousAt(const geo_spline& s, double t, int r)
{
    const std::vector<double> u(s.knots, s.knots + s.count + s.order);
    std::vector<double> out(3, 0.0);
    for (int i = 0; i < s.count; ++i) {
        const double n = basis(u, i, s.order - 1, r, t, s.count - 1);
        for (int c = 0; c < 3; ++c)
            out[c] += n * s.points[3 * i + c];
    }
    return out;
}

inline geo_point cartesianAt(const geo_spline& s, double t)
{
    const std::vector<double> h = homogeneousAt(s, t, 0);
    return {h[0] / h[2], h[1] / h[2]};
}
