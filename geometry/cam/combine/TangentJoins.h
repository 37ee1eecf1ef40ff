// Open loops that continue one another smoothly, joined into one.
#pragma once

#include "geometry/kernel/List.h"

// Joins each open contour of the list, from start on (the list's first when null), with the
// open contour after it wherever the first's end and the second's start lie within distance of
// each other and their unit tangents there point the same way, their cross product at most
// angle (a use without a tangent counts as going straight on); the joined contour is tried
// again with its new neighbour. The contours taken in are freed.
void cam_contours_merge_tangent_joins(geo_list_node* start, geo_list* list, double distance, double angle);
