// Snapping two regions onto each other before a boolean: tiny edges go, and the joints of
// each region that lie within the distance of the other region's joints, or else of its
// outline, move there, so that outlines a hair apart coincide.
#pragma once

#include "geometry/cam/Contour.h"

// Removes every use shorter than the length whose neighbours can be made to meet; contours
// left with fewer than two uses keep theirs.
void cam_region_remove_tiny_edges(cam_region* region, double length);
// Moves the joints of a onto b's joints, and then onto b's outline, within the distance.
void cam_region_snap_vertices(cam_region* a, const cam_region* b, double distance);
