// The shared steps that turn contours into moves: the link from where the tool stands to the
// next cut, the cutting of one loop (whole, or in pieces with corner excursions), the cutting
// of rest contours and the clipping of a contour against regions.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/Moves.h"

#include <cstdint>
#include <vector>

// A corner of a loop where the cut leaves the loop to clear the material the loops miss: from
// the end of use `use` (index in the loop) out to `target` and back.
struct cam_excursion {
    int use;
    geo_point target;
};

// Moves the tool to the target. Without a last position: a plunge there. With force_retract:
// retract, rapid and link plunge (nothing when already there). Otherwise a feed at depth when
// the target is within `distance`; farther, and with a tangent, a retract, a rapid to a lead
// point `distance` beside the target (right of the tangent for side 1, left for side 0), a link
// plunge and a feed to the target; farther without a tangent, a feed. With a region given,
// a feed that would leave it is replaced by the retracting link, as is a lead point nearer than
// `clearance` to the region's contours.
void cam_link_to(double distance, int side, bool force_retract, const geo_point* tangent, const geo_point* target,
                 cam_move_list* moves, const cam_region* inside = nullptr, double clearance = 0);

// Cuts a copy of the loop. When the link distance exceeds the split limit and the loop has
// excursions, it is cut in pieces that each end at a marked corner with a line out to its
// target and a feed back; otherwise as one contour move. False when out of memory.
bool cam_emit_contour_pieces(cam_move_list* moves, double link_distance, double split_limit,
                             const cam_contour* contour, const std::vector<cam_excursion>& excursions);

// Cuts an open rest contour: retract, rapid to the nearest point of the loops (or to the point
// split_limit before its start when the loops are farther), link plunge, feed to its start
// and the contour. A feed that would leave `inside` (when given) becomes a rapid to the start.
void cam_emit_rest_contour(const std::vector<const cam_contour*>& loops, double split_limit, cam_move_list* moves,
                           const cam_contour* rest, const cam_region* inside);

// The pieces of the contour outside every region of the list, appended to out (a new list
// when null) as contours, which is returned; null when out of memory. Stretches running along
// an outline are not outside; pieces that continue one another (round a closed contour's
// start) are one. The contour and the regions are left as they are.
geo_list* cam_contour_clip_by_regions(const cam_contour* contour, const geo_list* regions, geo_list* out);
// The pieces of the contour on the material side of one closed contour (inside a
// counter-clockwise one), appended likewise.
geo_list* cam_contour_clip_by_region(const cam_contour* contour, const cam_contour* region_contour, geo_list* out);

// Raster path assembly (paths: geo_list of cam_contour). A use flagged CAM_USE_LOOSE_END ends a
// boundary stretch away from a pass; it is dropped when the next use starts where it starts.
enum : std::uint32_t { CAM_USE_LOOSE_END = 0x800 };
// Appends the use to the last path when that path is empty or ends where the use starts, else
// starts a new path with it, after dropping a trailing loose end of the last path that starts
// where the use starts (and the path, when that empties it). *end_out (when given) gets the
// use's end. False when out of memory; the use is then freed.
bool cam_path_add_use(geo_list* paths, geo_point* end_out, cam_edge_use* use);
// The uses (a geo_list of cam_edge_use, emptied) one by one as above when joined is false;
// otherwise all together after the same check, on the last path when that path is empty or
// ends where they start, else as a new path. *end_out gets the end of the path that took them.
bool cam_path_add_uses(bool joined, geo_point* end_out, geo_list* uses, geo_list* paths);

// Whether the straight move from a to b stays inside the region (on its boundary counts).
bool cam_segment_inside(const cam_region* region, const geo_point* a, const geo_point* b);
