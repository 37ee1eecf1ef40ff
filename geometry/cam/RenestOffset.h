// The offset of a region that keeps its boundary stretches where they are and moves only the
// stretches that come from islands: the walls of the part stay, the islands grow or shrink.
#pragma once

#include "geometry/cam/Contour.h"

// Appends to out the regions made of the region's boundary stretches, unchanged, and its island
// stretches offset by distance (sharp corners; new uses flagged CAM_USE_ISLAND), nested again.
// An island stretch that does not close on itself is tied back to its ends by connectors:
// half-circle arcs with connector_arcs set, lines otherwise. A copy when |distance| is within
// the point tolerance. Null when out of memory or an island stretch cannot be offset.
geo_list* cam_region_offset_renest(const cam_region* region, double distance, bool connector_arcs, geo_list* out);
