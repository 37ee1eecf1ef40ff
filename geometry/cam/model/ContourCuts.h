// Positions along a contour and the cuts and copies made at them: ordering two positions,
// splitting at the position nearest a point, cutting uses at their x or y extrema, trimming
// a closed contour, copying the stretch between two positions, and sampling one contour for
// a point near another.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <cstdint>

// 0 when both positions are on one use within the numeric tolerance; on one use -1 when a
// comes first as travelled, else 1; on different uses -1 when b's use follows a's use in the
// contour's list, else 1.
int cam_contour_pos_compare(const cam_edge_use* a, double ta, const cam_edge_use* b, double tb);

// Splits a closed contour at its position nearest p (use ends counting), written to at;
// the use that now begins there (see cam_contour_split_at), or null.
cam_edge_use* cam_contour_split_at_nearest(cam_contour* contour, const geo_point* p, geo_point* at);

// Trimmed copies of the use between its interior extrema in the axis (0 x, 1 y), in travel
// order; extrema within the point tolerance of an end are left out. Null when the use has no
// interior extremum or out of memory.
geo_list* cam_edge_use_split_at_extrema(const cam_edge_use* use, int axis);
// Replaces every use (with the bits: only uses having any of them) by its pieces.
void cam_contour_split_at_extrema(cam_contour* contour, int axis);
void cam_contour_split_at_extrema_flagged(cam_contour* contour, int axis, std::uint32_t bits);

// Rotates a closed contour to begin at the first use's start, then trims it (see
// cam_contour_trim). Returns the closed byte.
int cam_contour_trim_closed(cam_contour* contour, cam_edge_use* first, const geo_param* firstParam,
                            cam_edge_use* last, const geo_param* lastParam);

// Closes an open contour whose ends lie within the limit by cutting its last and first uses
// back to where their curves meet nearest those ends (when that lies within the limit of
// both). True when the contour was closed so; false for a closed contour.
bool cam_contour_close_by_trim(cam_contour* contour, double limit);

// Copies the stretch from (a, ta) forward along a's contour to (b, tb) into out (a use list).
// Uses copied whole get mark in their flags. 1 when the stretch was copied to its end, 0 when
// a use other than a and b carrying any bit of mark stopped it (what was copied stays in out).
int cam_contour_copy_between(cam_edge_use* a, const geo_param* ta, cam_edge_use* b, const geo_param* tb,
                             std::uint32_t mark, geo_list* out);

// Samples contour a, ever finer, for a point whose nearest point on b lies within the distance;
// false when none is found. With ends the use ends are samples and nearest candidates too.
bool cam_contour_find_near_sample(const cam_contour* a, const cam_contour* b, double distance, bool ends,
                                  geo_point* onA, geo_point* onB, cam_contour_pos* posA, cam_contour_pos* posB);

// Where the segment from `from` to `to` first meets the contour at least `beyond` from `from`:
// the point (at) and its position (pos, may be null); false when it does not.
bool cam_contour_segment_hit(const cam_contour* contour, const geo_point* from, const geo_point* to, double beyond,
                             cam_contour_pos* pos, geo_point* at);
