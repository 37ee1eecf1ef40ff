// Where an edge crosses a family of equally spaced parallel lines: the scan lines of a raster.
// Line i of the family (0 <= i < n) holds the points P with (P - origin) . (-dy, dx) = i x
// spacing, for the unit direction (dx, dy); each crossing is filed in the list of its line.
#pragma once

#include "geometry/kernel/Edge.h"
#include "geometry/kernel/List.h"

struct geo_scan_hit {
    double x, y;
    geo_param param; // on the edge
    void* owner;     // the caller's, passed through
    unsigned char interior; // a true crossing strictly inside the edge's span
};

// A new record (freed with geo_free_data); null when out of memory.
geo_scan_hit* geo_scan_hit_new(double x, double y, double t, int span, void* owner, unsigned char interior);
// The same appended to the list; null when either allocation fails.
geo_scan_hit* geo_scan_hit_add(geo_list* list, double x, double y, double t, int span, void* owner,
                               unsigned char interior);

// Files the edge's crossings with lines 0 .. n - 1 in lists[i]; a touching line files nothing
// unless it touches at an end of the edge; a spline files each meeting, interior only where it
// crosses. Returns the number of hits added, or -1 when a record cannot be made or for a
// polyline edge, which the raster never holds (hits added before stay).
int geo_edge_scanline_hits(const geo_edge* edge, const geo_point* origin, double spacing, double dx, double dy,
                           void* owner, geo_list** lists, int n);
