// Loose edge lists before they are chained: where a point lies against them, and their
// preparation into edges that chain (full circles halved, polylines taken apart).
#pragma once

#include "geometry/kernel/Edge.h"
#include "geometry/kernel/List.h"

// Where p lies against the closed outlines the edges form: CAM_INSIDE, CAM_OUTSIDE or
// CAM_ON_BOUNDARY (within ten times the numeric tolerance of an edge). A ray from p towards
// +x counts the crossings; a ray through an edge's end, along an edge or touching one is cast
// again with the edges turned about p. CAM_UNDETERMINED only when no cast comes clean.
int cam_edges_classify_point(const geo_list* edges, const geo_point* p);
// The same test against the edges of a list of edge uses, read through the uses: no list of
// them is made unless the first cast is ambiguous.
int cam_uses_classify_point(const geo_list* uses, const geo_point* p);
// The same test for many points against one list: the first cast meets only the edges of p's
// band.
class EdgeBands;
int cam_edges_classify_point_in_bands(const EdgeBands* bands, const geo_point* p);

// Cuts every full circle into two halves and replaces every polyline by one line or arc edge
// per segment, in place. True when something was split.
bool cam_edges_explode(geo_list* edges);
