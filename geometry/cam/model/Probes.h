// Where a probe line or another edge meets the uses of contours: crossing records, and the
// first crossing of a probe ray.
//
// A probe is the kernel's line from a point at an angle (geo_edge_new_line_at_angle); its
// parameter grows along the ray, so the crossing with the smallest positive probe parameter is
// the first one the ray meets.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/kernel/EdgeIntersection.h"

#include <cstdint>

// One crossing: the kernel hit's first parameter lies on the probe (or the given edge), its
// second on the crossed use's edge. Order GEO_HIT_OVERLAP_END marks an end of a coincident
// stretch (an end of the use lying on the probe), GEO_HIT_CROSSING a plain crossing. Freed
// with geo_free_data.
struct cam_crossing {
    cam_edge_use* use;   // the position's use, or null
    cam_edge_use* other; // the crossed use
    geo_hit hit;
};

// Options of the crossing records.
enum : std::uint32_t {
    CAM_CROSS_RAW = 0x1,       // intersect the whole carrier curves (no clipping to the probe)
    CAM_CROSS_ANY_ORDER = 0x2, // keep touching hits too, not only plain crossings
    CAM_CROSS_BOUNDARY = 0x4,  // keep hits at the probe's start (down to minus the tolerance)
};

// Appends the crossings of the probe with the use to the list; their number, or -1 when a
// record cannot be made. Hits count on the use's span taken half-open along travel (its start
// as travelled in, its end out), so a vertex shared by two consecutive uses counts once; hits
// behind the probe's start are dropped. Where the use lies along the probe, its two ends ahead
// of the probe's start become records of order GEO_HIT_OVERLAP_END.
int cam_edge_use_crossings(cam_edge_use* use, const geo_edge* probe, std::uint32_t options, geo_list* crossings);
// The same over every use of a list, a contour or a region; the total, or -1.
int cam_uses_crossings(const geo_list* uses, const geo_edge* probe, std::uint32_t options, geo_list* crossings);
int cam_contour_crossings(const cam_contour* contour, const geo_edge* probe, std::uint32_t options,
                          geo_list* crossings);
int cam_region_crossings(const cam_region* region, const geo_edge* probe, std::uint32_t options,
                         geo_list* crossings);

// The hits of the use's edge with the edge (raw carriers or clipped), kept where they lie on
// the use's span widened by the numeric tolerance, as crossing records; their number, or -1.
int cam_edge_use_intersect_edge(cam_edge_use* use, const geo_edge* edge, bool raw, geo_list* crossings);
int cam_contour_intersect_edge(const cam_contour* contour, const geo_edge* edge, bool raw, geo_list* crossings);

// The crossing nearest along the probe: one ahead of its start by more than the numeric
// tolerance, or one at its start unless it ends a coincident stretch. Null when none.
const cam_crossing* cam_probe_first_hit(const geo_list* crossings);
// The first crossing of the ray from p at the angle with the uses (or the region's contours):
// its point and position. False when the ray meets nothing.
bool cam_contour_probe_first_hit(const geo_list* uses, const geo_point* p, double angle, geo_point* point,
                                 cam_contour_pos* pos);
bool cam_region_probe_first_hit(const cam_region* region, const geo_point* p, double angle, geo_point* point,
                                cam_contour_pos* pos);
