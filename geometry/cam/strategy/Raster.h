// RASTER: a region cleared by parallel straight passes at an angle. The region is split into
// cells that every pass crosses at most once; each cell is cut by one zig-zag whose passes are
// joined along the cell's sides, and a cell is left through a cut line it shares with the next.
#pragma once

#include "geometry/cam/model/Contour.h"

// The raster paths of the region (open contours of passes and boundary stretches), in cutting
// order; the region is not changed. The passes lie the stepover apart (taken as at most
// 2 x |offset| when the offset is set); between two cut lines they are spread evenly from one
// to the other. A start point begins the first path: from the start corner when the outer
// contour has one (a joint between two island-derived uses), else through the cell it lies in,
// split there, or on the outline of the cell it lies on, else with a line along the passes to
// the nearest boundary crossing. Null when
// the region is open, crossing itself or degenerate, cannot be split into cells, or the
// parameters are not usable; *result then says why (CAM_OFFSET_FAILED, CAM_BAD_PARAMETERS,
// CAM_TOO_MANY_PASSES, CAM_OUT_OF_MEMORY).
geo_list* cam_raster_contours(const cam_region* region, double stepover, double offset, double angle,
                              const geo_point* start_point, int* result);

// What the number of passes between two cut lines must be for the last pass to end where the
// next cell begins.
enum : int {
    CAM_RASTER_PARITY_FREE = 0,
    CAM_RASTER_PARITY_ODD = 1,
    CAM_RASTER_PARITY_EVEN = 2,
};
// The passes over the height between two cut lines: the fewest that lie at most the stepover
// apart (at least one), one more when their parity is not the one asked.
int cam_raster_pass_count(double height, double stepover, int parity);
