// RASTER: a region cleared by parallel straight passes at an angle, joined into zig-zag
// paths along the boundary wherever two passes end next to each other on it.
#pragma once

#include "geometry/cam/Contour.h"

// The raster paths of the region (open contours of lines and boundary stretches), in cutting
// order; the region is not changed. The passes lie at most the stepover apart (taken as at
// most 2 x |offset| when the offset is set), the outer ones just inside the region's extremes.
// A start point begins the first path (with a line from it when that stays inside; from a start
// point outside, a line along the passes to the nearest boundary crossing first). Null when
// the region is open, crossing itself or degenerate, or the parameters are not usable; *result
// then says why (CAM_OFFSET_FAILED, CAM_BAD_PARAMETERS, CAM_TOO_MANY_PASSES, CAM_OUT_OF_MEMORY).
geo_list* cam_raster_contours(const cam_region* region, double stepover, double offset, double angle,
                              const geo_point* start_point, int* result);
