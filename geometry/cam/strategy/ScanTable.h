// Where a family of equally spaced parallel lines crosses the boundary of a contour or region:
// the scan lines of a raster, each cut into the stretches that lie inside.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <functional>
#include <vector>

// How a crossing lies on its edge use.
enum : int {
    CAM_SCAN_CROSSING = 1, // strictly inside the use's span
    CAM_SCAN_AT_JOINT = 2, // at an end of the use (a joint of the boundary)
};

// The crossings of all lines, in line order and along the lines within each; entries come in
// pairs, the entry and the exit of one stretch inside.
struct cam_scan_table {
    std::vector<geo_point> points;
    std::vector<cam_contour_pos> positions; // where each point lies on the boundary
    std::vector<int> kinds;                 // CAM_SCAN_CROSSING or CAM_SCAN_AT_JOINT
    std::vector<int> lines;                 // the line of each point, 0 the first of the family

    int count() const { return static_cast<int>(points.size()); }
    // Swaps entry i with entry count - 1 - i: the lines run the other way, last line first.
    void reverse();
};

// Scan lines along (cos angle, sin angle), `spacing` apart, one of them through the origin (the
// centre of the contour's box when null). The first line is the one at or beyond the box on
// the side the family advances from (at angle 0, at or below the box's lowest y), and enough
// follow to cover the box. Lines that only touch the contour are dropped. False, with an empty
// table, for an open or empty contour, a spacing that is not positive, more than
// CAM_MAX_PASSES lines, or a curve the lines cannot be crossed with.
bool cam_scan_contour(const cam_contour* contour, const geo_point* origin, double spacing, double angle,
                      cam_scan_table* table);

// Where a point lies against the scanned boundary (CAM_INSIDE, CAM_OUTSIDE, ...).
using cam_scan_classify = std::function<int(const geo_point&)>;
// The crossings of `count` lines of the family through `origin` (line i at i x spacing from it
// across the direction) with the contours, appended to the table: those where a line goes from
// outside to inside or on the boundary, as `classify` tells, or back (the others graze the
// boundary or meet it at a joint). False when a crossing cannot be computed.
bool cam_scan_contours(const std::vector<const cam_contour*>& contours, const geo_point& origin, double spacing,
                       double angle, int count, const cam_scan_classify& classify, cam_scan_table* table);
