// The lists of hits the intersection routines build: typed access, removal, and the parameter
// tolerance a hit's order allows.
#pragma once

#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/List.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>

inline geo_hit* hitOf(const geo_list_node* node) { return static_cast<geo_hit*>(geo_node_data(node)); }

inline void removeHit(geo_list* hits, geo_list_node* node)
{
    geo_free(geo_node_data(node));
    geo_list_remove(hits, node);
}

// The k-th root of the numeric tolerance for a root of multiplicity k.
inline double orderTolerance(int order)
{
    const double tol = geo_numeric_tolerance();
    if (order == 2)
        return std::sqrt(tol);
    if (order > 2)
        return std::pow(tol, 1.0 / order);
    return tol;
}
