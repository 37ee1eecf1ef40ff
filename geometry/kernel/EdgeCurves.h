// The curve record an edge holds, typed, for callers that have checked the edge's type.
#pragma once

#include "geometry/kernel/Edge.h"
#include "geometry/kernel/Polyline.h"
#include "geometry/kernel/Spline.h"

inline const geo_line* lineOf(const geo_edge* e) { return static_cast<const geo_line*>(e->curve); }
inline const geo_arc* arcOf(const geo_edge* e) { return static_cast<const geo_arc*>(e->curve); }
inline const geo_corner* cornerOf(const geo_edge* e) { return static_cast<const geo_corner*>(e->curve); }
inline const geo_polyline* polylineOf(const geo_edge* e) { return static_cast<const geo_polyline*>(e->curve); }
inline const geo_spline* splineOf(const geo_edge* e) { return static_cast<const geo_spline*>(e->curve); }
