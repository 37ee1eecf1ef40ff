// CONTOUR PASSES: the rest areas of a region for a radius (what a disc of that radius rolled
// inside the region cannot reach) and the pockets cut in them with a smaller tool.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/Moves.h"
#include "geometry/cam/strategy/Strategies.h"

// The region minus its opening (the inward offset by radius grown back by radius), appended
// to out (a new list when null), which is returned; areas of at most |radius| x the point
// tolerance are dropped. Walls of the region are flagged boundary, the opening's island.
// Null when out of memory, the radius is not finite, an offset fails or the opening does not
// cover the tool centre's region (the whole region would pass for rest); result, when given,
// says which: CAM_OK, CAM_OUT_OF_MEMORY, CAM_BAD_PARAMETERS or CAM_OFFSET_FAILED.
geo_list* cam_region_rest_areas(const cam_region* region, double radius, geo_list* out, int* result = nullptr);

// The regions the small tool's centre sweeps to cut the rest areas, in cutting order (the
// leftmost area first, then each time the nearest): each area offset run by run, its walls
// inwards by |pass_offset| and the outline it shares with the opening outwards (the runs joined
// again where they part; nothing where the walls stand nearer than twice the offset), minus
// the other areas whose boxes overlap it, appended to out. The uses keep their origin. CAM_OK, CAM_OFFSET_FAILED, CAM_OUT_OF_MEMORY or CAM_BAD_PARAMETERS.
int cam_passes_regions(const geo_list* rest_areas, double pass_offset, geo_list* out);

// Pockets the rest areas, nearest first, with pass_stepover and pass_offset in the regions of
// cam_passes_regions, each clipped to the safe areas (the material's regions offset inwards by
// |pass_offset|: where the small tool's centre clears every wall and island). Finishes the move
// list. The last pocket's result, CAM_NO_CUT_REGION when nothing was cut, or the first failure.
int cam_passes_emit(const geo_list* rest_areas, const geo_list* safe_areas, const cam_pocket_params* params,
                    cam_move_list* moves);
