// Union, difference and intersection of regions. Both operands are cleaned and snapped onto
// each other, every edge is cut at its crossings with the other region into pieces, each
// piece is classified against the other region by one sample point, and the wanted pieces are
// chained back into nested regions. Pieces on both boundaries count once when they run the
// same way (union, intersection); the difference keeps those of the first running opposite
// ways.
#pragma once

#include "geometry/cam/model/Contour.h"

enum cam_bool_op : int {
    CAM_BOOL_UNION = 0,
    CAM_BOOL_SUBTRACT = 1, // a minus b
    CAM_BOOL_INTERSECT = 2,
};

// Appends the result regions to out (a new list when null) and returns it; null when out of
// memory or when the point tolerance does not resolve the operands' coordinates
// (cam_region_resolved; nothing is appended). The operands are left as they are: the work is
// done on copies. The result's uses keep the origin flags of the uses they were cut from.
geo_list* cam_region_boolean(const cam_region* a, const cam_region* b, cam_bool_op op, geo_list* out);
geo_list* cam_region_union(const cam_region* a, const cam_region* b, geo_list* out);
geo_list* cam_region_subtract(const cam_region* a, const cam_region* b, geo_list* out);
geo_list* cam_region_intersect(const cam_region* a, const cam_region* b, geo_list* out);

// Merges the regions of the list into out (a new list when null), which is returned; the
// list is left empty and the regions that were merged are freed. Null, with the list and out
// left as they are, when the point tolerance does not resolve a region's coordinates.
geo_list* cam_regions_union_all(geo_list* regions, geo_list* out);
