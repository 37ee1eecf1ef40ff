// Snapping two regions onto each other before a boolean, so that outlines a hair apart
// coincide and are cut alike: tiny edges go, the edges of one region that touch or run along
// the other's outline are moved onto it, and joints move onto the other region's joints and
// outline.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/UseBoxes.h"

// A near touch or overlap between an edge of one region and an edge use of the other.
struct cam_bool_touch {
    int kind;                       // CAM_TOUCH_POINT or CAM_TOUCH_OVERLAP
    double start, end;              // parameters on the own edge (end -1 for a touch)
    cam_edge_use* own;
    cam_edge_use* other;
    double other_start, other_end;  // parameters on the other edge (end -1 for a touch)
    geo_point start_point, end_point;
    cam_bool_touch* next;           // the following overlap of a chain of overlaps, or null
};

enum : int {
    CAM_TOUCH_POINT = 1,   // a touch at one point
    CAM_TOUCH_OVERLAP = 2, // an overlap along the whole own edge
};

// Removes every use of an edge shorter than the length and makes its neighbours meet with the
// join for their edge types, or halfway where that join would move their joint more than ten
// such lengths away (beside a hairpin); contours left with two uses keep them.
void cam_region_remove_tiny_edges(cam_region* region, double length);
// Moves the edges of own's contours that run along the other region's contours over their
// whole length onto them (an island flush with the other's hole as well as two outer contours),
// and the edges of own's outer contour that touch the other's contours within the distance at an
// end. No point moves farther than the distance, though the kernel, asked at the distance, finds
// overlaps within its point tolerance there. theirs are the boxes of the other region's uses
// (cam_use_boxes(other, false)), which one index serves while that region stays as it is.
// False when it moved nothing (rebuilt no edge and moved no end): an index of own's uses made
// before then serves still.
bool cam_region_snap_edges(cam_region* own, const cam_use_boxes& theirs, double distance);
// Moves the joints of a onto the other region's use starts, and then onto its outline, within
// the distance; theirs and the answer as above.
bool cam_region_snap_vertices(cam_region* a, const cam_use_boxes& theirs, double distance);
