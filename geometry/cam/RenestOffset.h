// The offset of a region that keeps its boundary stretches where they are and moves only the
// stretches that come from islands: the walls of the part stay, the islands grow or shrink.
#pragma once

#include "geometry/cam/Contour.h"
#include "geometry/cam/OffsetOptions.h"

// Appends to out the regions made of the region's boundary stretches, unchanged, and its island
// stretches offset by distance (sharp corners; new uses flagged CAM_USE_ISLAND), nested again.
// An island stretch that does not close on itself is tied back to its ends by connectors:
// half-circle arcs with connector_arcs set, lines otherwise. A copy when |distance| is within
// the point tolerance. Null when out of memory or an island stretch cannot be offset.
geo_list* cam_region_offset_renest(const cam_region* region, double distance, bool connector_arcs, geo_list* out);

// The offset of an open contour on its offset side only (to the right of travel for a positive
// distance): the stretch of its outline from beside its start to beside its end, without the
// turns round its ends; the whole outline where the offset splits. Appended to out; CAM_OK or
// the result of cam_contour_offset.
int cam_contour_offset_side(const cam_contour* contour, double distance, const cam_offset_options* options,
                            geo_list* out);
