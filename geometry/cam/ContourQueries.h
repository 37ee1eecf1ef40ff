// Measures and searches on contours: signed area and orientation, length, nearest point.
#pragma once

#include "geometry/cam/Contour.h"

// Orientation of a closed contour.
enum : int {
    CAM_CCW = 0,
    CAM_CW = 1,
    CAM_NO_ORIENTATION = 2, // open, or of area within the point tolerance
};

// The use's signed share of its contour's area about the reference point.
double cam_edge_use_area_term(const cam_edge_use* use, const geo_point* reference);
// Counter-clockwise positive.
double cam_contour_area(const cam_contour* contour);
// The net area: an outer contour with clockwise islands.
double cam_region_area(const cam_region* region);
double cam_contour_length(const cam_contour* contour);
int cam_contour_orientation(const cam_contour* contour);
// Reverses a closed contour to run counter-clockwise (ccw non-zero) or clockwise.
void cam_contour_set_orientation(cam_contour* contour, int ccw);
// The nearest point of the contour (use ends included); false for an empty contour.
bool cam_contour_nearest_point(const cam_contour* contour, const geo_point* p, cam_contour_pos* pos, geo_point* foot);
// Distance from p to the nearest point of the edge; infinity when it cannot be measured.
double cam_edge_distance(const geo_edge* edge, const geo_point* p);
