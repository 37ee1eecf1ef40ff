// The offset of a region that keeps its boundary stretches where they are and moves only the
// stretches that come from islands: the walls of the part stay, the islands grow or shrink.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/offset/OffsetOptions.h"

// Appends to out the regions made of the region's boundary stretches, unchanged, and its island
// stretches offset by distance (sharp corners; new uses flagged CAM_USE_ISLAND), nested again.
// An island stretch that does not close on itself is tied back to its ends by connectors:
// half-circle arcs with connector_arcs set, lines otherwise. A copy when |distance| is within
// the point tolerance. Null when out of memory or an island stretch cannot be offset.
geo_list* cam_region_offset_renest(const cam_region* region, double distance, bool connector_arcs, geo_list* out);

// Origins of the outer contour: where two uses that share no flag bit meet in a concave corner,
// the island stretch meets the wall inside the material, so both become wall (flags exactly
// CAM_USE_BOUNDARY). True when a use changed; repeated until nothing changes.
bool cam_contour_settle_outer_origins(cam_contour* contour);
// Origins of an island contour: touched by the wall anywhere, it is wall whole (every use's
// flags exactly CAM_USE_BOUNDARY); otherwise every use keeps only CAM_USE_ISLAND.
void cam_contour_settle_island_origins(cam_contour* contour);
// Moves the contour's leading uses that share a flag bit with its first use into a new contour
// whose flags are that use's. Null for an empty contour or when out of memory (nothing moved).
cam_contour* cam_contour_take_flag_run(cam_contour* contour);
// Cuts the settled contour into runs, which empties it, and returns them (a new list): wall runs
// and runs without CAM_USE_ISLAND as they are, island runs offset by distance as open stretches
// with sharp corners, their uses flagged CAM_USE_ISLAND, tied back to the ends of a run that
// does not close by connectors (half circles with connector_arcs set, lines otherwise). A
// contour that begins inside a run is first turned to begin at one. Null when out of memory or
// an island run cannot be offset.
geo_list* cam_region_contour_offset_runs(cam_contour* contour, double distance, bool connector_arcs);

// The offset of an open contour on its offset side only (to the right of travel for a positive
// distance): from beside its start to beside its end, without the turns round its ends. Made
// without those turns (cam_contour_offset_uncapped) where that reaches from beside the start to
// beside the end; otherwise the stretch of its outline between those points, or the whole
// outline where they are not on it. Appended to out; CAM_OK or the result of the offset.
int cam_contour_offset_side(const cam_contour* contour, double distance, const cam_offset_options* options,
                            geo_list* out);
