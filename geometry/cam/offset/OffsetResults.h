// Judging and sorting what an offset gives: whether a point or a result loop keeps its
// distance from the source, dropping open loops or giving each a region of its own, and the
// contour of a region that shuts a point out.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/NearestUses.h"
#include "geometry/cam/offset/OffsetOptions.h"

// Whether p lies at the distance from its nearest point of the source (the use's own distance
// from the options, else d) along the right normal there, or, nearest a vertex, on the join
// arc about it. A source without a nearest point takes any point.
bool cam_offset_point_is_valid(const cam_contour* source, double d, const cam_offset_options* options,
                               const geo_point* p);
// The same, finding the nearest point through the source's index; hint: the raw offset use p
// lies on or next to, when known (cam_nearest_uses::nearestUnlessNearer).
bool cam_offset_point_is_valid(const cam_nearest_uses& source, double d, const cam_offset_options* options,
                               const geo_point* p, const cam_edge_use* hint = nullptr);
// False for an open result of a closed source; else whether its start point is valid.
bool cam_offset_result_is_valid(const cam_contour* source, const cam_contour* result, double d,
                                const cam_offset_options* options);
// The same through the source's index.
bool cam_offset_result_is_valid(const cam_nearest_uses& source, const cam_contour* result, double d,
                                const cam_offset_options* options);

// Frees the open contours of the list from the node on (the whole list when null).
void cam_contours_drop_open(geo_list* contours, geo_list_node* from);
// Moves every open contour of the list into a region of its own appended to out (a new list
// when null), which is returned.
geo_list* cam_contours_open_to_regions(geo_list* contours, geo_list* out);

// The node of the first contour of the region that shuts p out: the first classifying p as
// outside, or, past the outer contour, one that has p on it without a foot within the point
// tolerance plus the margin. Null when none does.
geo_list_node* cam_region_contour_excluding(double margin, const cam_region* region, const geo_point* p);
