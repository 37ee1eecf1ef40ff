// The first half of a contour offset: offset edges on the right-hand side of travel with a join
// at every corner that opens up there, before self-crossings are removed. The contour is
// copied into working uses (an open one gets a half-turn cap at each end), cut into pieces at
// its concave corners and where the distance changes, with a corner use at every convex joint
// inside a piece; each piece's uses are then offset into one offset contour. Distances here are
// magnitudes to the right of travel: for the left side the caller reverses the contour first.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/offset/OffsetOptions.h"

// The override that gives the use its distance: keyed by the use or by its source, else a
// point override lying on the use away from its ends. Null when none does.
const cam_offset_override* cam_edge_use_find_override(const geo_list* overrides, const cam_edge_use* use);

// A loose use (direction +1, no flags) of a corner edge with the given tangents at the middle
// of a's end and b's start; its source is a's source (or a). Null when out of memory.
cam_edge_use* cam_corner_use_new(const cam_edge_use* a, const cam_edge_use* b, const geo_point* tangentIn,
                                 const geo_point* tangentOut);

// Loose copies of the contour's uses in a new list (null when out of memory); where a source
// use has a distance of its own in overrides, its copy gets the same in workingOverrides. An
// open contour gets its caps (below).
geo_list* cam_contour_offset_copy(const cam_contour* contour, double d, const geo_list* overrides,
                                  geo_list* workingOverrides);
// The same without copying, for a contour nothing else reads: its own uses are taken out of it
// (it is left empty) and become the working uses, looked up in overrides as they are.
geo_list* cam_contour_offset_take(cam_contour* contour, double d, const geo_list* overrides,
                                  geo_list* workingOverrides);
// Puts a half-turn corner use in front of the working uses at their start and appends one at
// their end (flag CAM_USE_CAP, code tangent; the use before the end cap becomes tangent too).
// Each cap takes the distance of the use it caps. False when out of memory.
bool cam_contour_offset_caps(double d, const geo_list* overrides, geo_list* workingOverrides, geo_list* uses);
// Moves the working uses into piece contours (a new list, returned; null when out of memory),
// cutting at concave joints and where the distance changes and putting a corner use into every
// convex joint of equal distance. A piece whose distance is not d gets it in pieceOverrides,
// keyed by the piece. The working list is freed.
geo_list* cam_contour_offset_pieces(const cam_contour* contour, geo_list* uses, double d,
                                    const geo_list* workingOverrides, geo_list* pieceOverrides);

// Appends the offset of the use by d to the right of travel to out as new loose uses with the
// use's direction and flags; a corner's arc becomes its polygon in the sharp and square modes.
// True when the kernel offset the edge (an arc whose radius would vanish fails).
bool cam_edge_use_offset(const cam_edge_use* use, double d, const cam_offset_options* options, geo_list* out);
// The same for every use of the list, in order; true when every one succeeded. Where one
// fails, the last use made before it gets code CAM_CORNER_UNKNOWN.
bool cam_edge_uses_offset(double d, const cam_offset_options* options, const geo_list* uses, geo_list* out);
// Replaces the arc edge (in the edge list) that offsets a corner by the lines of its polygon in
// the sharp and square corner modes; nothing in the round mode.
void cam_edge_offset_with_corner_mode(const cam_offset_options* options, geo_list* edges, geo_edge* arc);

// Offsets every piece by its distance (its override, else d) and returns the offset contours in
// a new list (null when out of memory); the pieces are taken, the list left empty. Once a piece
// fails, it and every later one are rebuilt from what was made by chaining nearest ends and
// closing by trim. Gaps between consecutive offset uses that the offset opened are closed.
// A piece that leaves nothing is freed (its override key then names no contour).
geo_list* cam_contour_offset_raw(geo_list* pieces, double d, const cam_offset_options* options,
                                 const geo_list* pieceOverrides);

// cam_contour_offset_raw of cam_contour_offset_pieces, in one walk over the working uses: each
// is offset as soon as both its joints are decided. The working list is freed; null when out of
// memory.
geo_list* cam_contour_offset_cut(const cam_contour* contour, geo_list* uses, double d, const cam_offset_options* options,
                                 const geo_list* workingOverrides, geo_list* pieceOverrides);

// Moves a chain of the uses, begun with the first and grown at either end by the nearest use
// end within the tolerance (the point tolerance at least), to out. 1 when every use was taken,
// 0 when the rest lie too far.
int cam_uses_chain_nearest(geo_list* uses, double tolerance, geo_list* out);

// Makes a's end and b's start meet where the gap between them is below 1.1 step (and above
// 1e-6): at their one crossing near the gap, the middle of the gap or of two close crossings;
// a use ten times longer than the other is left to the shorter one's end.
void cam_edge_uses_close_gap(cam_edge_use* a, cam_edge_use* b, double step);
// The same within every contour, from each contour's end to the next one's start and from the
// last contour's end to the first one's start.
void cam_contours_close_gaps(geo_list* contours, double step);
