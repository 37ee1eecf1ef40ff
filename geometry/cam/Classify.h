// Where a point lies against contours and regions, the chaining of loose edges into contours,
// and the nesting of closed contours into regions.
#pragma once

#include "geometry/cam/Contour.h"

// Classification results.
enum : int {
    CAM_INSIDE = 0,
    CAM_OUTSIDE = 1,
    CAM_ON_BOUNDARY = 2,
    CAM_UNDETERMINED = 3,
};

// Crossings of the ray from p at the angle (cos, sin) with the contour's uses: a count, or
// GEO_RAY_ON_SPAN / GEO_RAY_AMBIGUOUS (the first negative part).
int cam_contour_ray_crossings_dir(const cam_contour* contour, const geo_point* p, double c, double s);
// Against every contour of the region, re-casting at other angles while a cast is ambiguous.
int cam_region_classify_point(const cam_region* region, const geo_point* p);
// CAM_INSIDE on the material side of a closed contour (left of a counter-clockwise one).
int cam_contour_classify_point(const cam_contour* contour, const geo_point* p);
// The first region whose answer is inside or on the boundary decides; else outside.
int cam_regions_classify_point(const geo_list* regions, const geo_point* p);

// Chains loose line and arc edges (taken from the list) into contours by nearest ends within
// the gap, closing the remaining gaps at the joints. Closed contours come first.
geo_list* cam_contours_from_edges(geo_list* edges, double gap);

// Groups closed contours into regions appended to out (a new list when null), which is
// returned. By orientation (byOrientation set): counter-clockwise contours are outer contours
// and each clockwise one becomes an island of the smallest outer contour around it; a
// clockwise contour inside none is dropped. By nesting (clear): the depth of containment
// decides, and each contour is oriented to match. Open contours are dropped. The list is left
// empty.
geo_list* cam_regions_from_contours(geo_list* contours, geo_list* out, bool byOrientation);
// Chains the edges, then nests the closed contours into regions.
geo_list* cam_regions_from_edges(geo_list* edges, double gap, geo_list* out);
