// The face of the pocketing library: the parameter blocks of its strategies, the preparation
// of regions from edge lists (with islands and keep-out areas) and the four strategies
// POCKET, RASTER, CONTOUR PASSES and PROFILE. Each strategy appends moves to a move list the
// caller owns and returns one of the result codes of ReturnCodes.h. Everything works in the
// kernel's units and tolerances of the calling thread.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/Moves.h"
#include "geometry/cam/offset/OffsetOptions.h"
#include "geometry/cam/pocket/PocketTree.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/kernel/List.h"
#include "geometry/kernel/Point.h"

// --- Parameter block of POCKET, RASTER and CONTOUR PASSES --------------------------------
struct cam_pocket_params {
    double offset;        // POCKET: distance of the last, narrower loop and the rest-material
                          // limit; CONTOUR PASSES: the radius whose unreachable areas are found
    double stepover;      // between pocket loops and between raster lines; taken as at most
                          // 2 x |offset| (the tool diameter) when offset is set, so no ridge
                          // is left standing between passes
    double angle;         // raster angle in radians from +x
    double pass_offset;   // offset of the pockets cut inside contour-pass rest areas
    double pass_stepover; // their stepover
    double min_area;      // contour-pass rest areas of at most this area are dropped
    geo_point start_point;
    unsigned char start_given;  // start_point is to be used
    unsigned char center_start; // begin a pocket at its innermost loop
    unsigned char aux_flag;     // the client's; not read
    unsigned char radius_limit; // handle rest material; loops split at corner excursions
    unsigned char emit_passes;  // CONTOUR PASSES also pockets its rest areas
    int direction;              // POCKET: CAM_POCKET_*
    geo_list* extra_edges;      // geo_edge; owned by the block, not read
};

cam_pocket_params* cam_pocket_params_new();
// Frees the block with its extra edges; null-safe.
void cam_pocket_params_free(cam_pocket_params* params);
// Setters: each stores the value and returns the block; a null block gets a new one with the
// defaults first (null when that fails).
cam_pocket_params* cam_pocket_params_set_offset(cam_pocket_params* params, double value);
cam_pocket_params* cam_pocket_params_set_stepover(cam_pocket_params* params, double value);
cam_pocket_params* cam_pocket_params_set_angle(cam_pocket_params* params, double value);
cam_pocket_params* cam_pocket_params_set_start(cam_pocket_params* params, const geo_point* value);
cam_pocket_params* cam_pocket_params_set_center_start(cam_pocket_params* params, unsigned char value);
cam_pocket_params* cam_pocket_params_set_aux_flag(cam_pocket_params* params, unsigned char value);
cam_pocket_params* cam_pocket_params_set_radius_limit(cam_pocket_params* params, unsigned char value);
cam_pocket_params* cam_pocket_params_set_direction(cam_pocket_params* params, int value);

// --- Parameter block of PROFILE ------------------------------------------------------------
// The side of the cut as travelled: the tool left or right of the contour, or on the side of
// side_point.
enum : int {
    CAM_PROFILE_SIDE_LEFT = 1,
    CAM_PROFILE_SIDE_RIGHT = 2,
    CAM_PROFILE_SIDE_OF_POINT = 4,
};

enum : int {
    CAM_LEAD_NORMAL = 1,  // a line at right angles to the start tangent
    CAM_LEAD_TANGENT = 2, // a line extending the start tangent backwards
    CAM_LEAD_ARC = 3,     // a quarter arc arriving along the start tangent
};

// How the profile's corners come out.
enum : int {
    CAM_PROFILE_CORNER_ROUND = 1,
    CAM_PROFILE_CORNER_SQUARE = 2,
    CAM_PROFILE_CORNER_SHARP = 3,
};

struct cam_profile_params {
    double offset;    // its magnitude; the sign comes from direction and side
    double stepover;  // the client's; not read
    double allowance; // the client's; not read
    unsigned char direction; // 1 or 0: with side the sign of the offset
    int int_option;          // the client's; not read
    geo_point side_point;    // for CAM_PROFILE_SIDE_OF_POINT
    int side;                // CAM_PROFILE_SIDE_*
    geo_point start_point;
    unsigned char start_given;
    unsigned char aux_byte; // the client's; not read
    int lead_type;          // CAM_LEAD_*; any other value adds no lead
    int lead_option;        // the client's; not read
    double lead_radius;
    double lead_length;
    double lead_out_radius; // stored; both ends use lead_radius
    double lead_out_length; // stored; both ends use lead_length
    // Distances of their own for single uses or contours of what is profiled (keyed by the
    // caller's contour and uses), and the corner mode (CAM_CORNER_MODE_*, from corner_mode) of
    // the corner clean-up; the offset itself always joins corners round.
    cam_offset_options offset_options;
    double tolerance;       // the client's; not read
    int corner_mode;        // CAM_PROFILE_CORNER_*
    int alternate;          // 1: regions are profiled by the alternating form
    unsigned char reverse_closed; // with direction 0, closed contours are cut reversed
};

cam_profile_params* cam_profile_params_new();
// Null-safe.
void cam_profile_params_free(cam_profile_params* params);
cam_profile_params* cam_profile_params_set_offset(cam_profile_params* params, double value);
cam_profile_params* cam_profile_params_set_stepover(cam_profile_params* params, double value);
cam_profile_params* cam_profile_params_set_allowance(cam_profile_params* params, double value);
cam_profile_params* cam_profile_params_set_direction(cam_profile_params* params, unsigned char value);
cam_profile_params* cam_profile_params_set_tolerance(cam_profile_params* params, double value);
cam_profile_params* cam_profile_params_set_int_option(cam_profile_params* params, int value);
cam_profile_params* cam_profile_params_set_side(cam_profile_params* params, int value);
cam_profile_params* cam_profile_params_set_side_point(cam_profile_params* params, const geo_point* value);
cam_profile_params* cam_profile_params_set_start(cam_profile_params* params, const geo_point* value);
cam_profile_params* cam_profile_params_set_lead_type(cam_profile_params* params, int value);
cam_profile_params* cam_profile_params_set_lead_radius(cam_profile_params* params, double value);
cam_profile_params* cam_profile_params_set_lead_length(cam_profile_params* params, double value);
cam_profile_params* cam_profile_params_set_lead_option(cam_profile_params* params, int value);
cam_profile_params* cam_profile_params_set_lead_out_radius(cam_profile_params* params, double value);
cam_profile_params* cam_profile_params_set_lead_out_length(cam_profile_params* params, double value);
cam_profile_params* cam_profile_params_set_corner_mode(cam_profile_params* params, int value);
cam_profile_params* cam_profile_params_set_alternate(cam_profile_params* params, int value);

// +1 or -1: the sign of the offset for the block's direction and side (any side but
// CAM_PROFILE_SIDE_LEFT counts as right).
int cam_profile_offset_sign(const cam_profile_params* params);
// Sets the corner mode of offset_options from corner_mode (round, square, sharp); other values
// leave it.
void cam_profile_apply_corner_mode(cam_profile_params* params);

// --- Region preparation ----------------------------------------------------------------
// The caller's edge lists are copied and left as they are; regions are appended to out.
// Results: CAM_OK, CAM_OK_UNUSED_EDGES, CAM_NO_REGION, CAM_OUT_OF_MEMORY, and
// CAM_COORDINATES_TOO_LARGE (nothing appended) where the point tolerance does not resolve the
// edges' coordinates, grown by the island and keep-out distances.

// Chains the edges (within gap) into nested counter-clockwise regions, removes the keep-out
// areas (their edges' regions grown by |keepout_distance|; none when keepout_edges is null).
int cam_regions_from_edge_list(const geo_list* edges, const geo_list* keepout_edges, double keepout_distance,
                               double gap, geo_list* out);
// As above; mark 1 flags every edge use as boundary, 2 as island.
int cam_regions_from_edge_list_marked(const geo_list* edges, const geo_list* keepout_edges,
                                      double keepout_distance, double gap, int mark, geo_list* out);
// Nests boundary and island edges together (either list may be null; boundary uses flagged
// CAM_USE_BOUNDARY, island uses CAM_USE_ISLAND), offsets the island stretches of each region by
// distance (negative grows the islands; the boundary stays where it is; renest_flag set ties an
// island stretch that ends on the boundary back with half-circle arcs, else with lines), then
// removes the keep-out areas. CAM_BAD_PARAMETERS for a distance that is not finite.
int cam_regions_from_boundary_and_islands(const geo_list* boundary_edges, const geo_list* island_edges,
                                          double distance, int renest_flag, const geo_list* keepout_edges,
                                          double keepout_distance, double gap, geo_list* out);

// --- Strategies ------------------------------------------------------------------------
// regions: geo_list of cam_region, never freed by a strategy. moves: the caller's, appended to.
// Regions (or a contour) whose coordinates the point tolerance does not resolve give
// CAM_COORDINATES_TOO_LARGE, with nothing cut for them.

// POCKET: nested inward offsets of each region by the stepover, joined by links, each run the
// way round that direction asks. Writes back start_given and center_start. CAM_NO_REGIONS, CAM_OFFSET_FAILED for a region that cannot
// be pocketed (open, self-crossing or degenerate; the other regions are still cut) or the first
// failing region's result, else the last region's result.
int cam_pocket_run(geo_list* regions, cam_pocket_params* params, cam_move_list* moves);
// RASTER: zig-zag passes at the angle over each region (already offset by the tool radius).
// With a start point inside a region that region comes first. CAM_NO_REGIONS,
// CAM_OFFSET_FAILED or CAM_OUT_OF_MEMORY from the first region that fails, else CAM_OK.
int cam_raster_run(geo_list* regions, cam_pocket_params* params, cam_move_list* moves);
// The raster paths of one region (from the stepover, offset, angle and, when start_given is
// set, the start point), each added as a path: retract, rapid and plunge, or the path alone
// where the tool already stands. A region without passes adds nothing and succeeds. The
// raster's failure (CAM_BAD_PARAMETERS, CAM_OFFSET_FAILED, CAM_TOO_MANY_PASSES,
// CAM_OUT_OF_MEMORY), the first failing path's result, or CAM_OK.
int cam_raster_region(const cam_region* region, const cam_pocket_params* params, cam_move_list* moves);
// CONTOUR PASSES: the rest areas of each region for the radius `offset` (what a disc of that
// radius rolled inside cannot reach), appended to out_regions when given; with emit_passes
// and moves they are pocketed too (the tool centre pass_offset inside the walls). CAM_NO_REGIONS,
// CAM_BAD_PARAMETERS, CAM_OFFSET_FAILED for a region that cannot be offset, CAM_OUT_OF_MEMORY,
// CAM_NO_CUT_REGION or a pocket's failure, else CAM_OK.
int cam_contour_passes_run(geo_list* regions, cam_pocket_params* params, geo_list* out_regions,
                           cam_move_list* moves);
// PROFILE of one contour at |offset| on the chosen side, with lead-in and lead-out: rapid,
// plunge, contour and retract per offset contour. An open contour may be reversed in place
// (to start nearer the start point). CAM_OFFSET_FAILED (nothing added), CAM_NO_REGIONS where the
// offset of a closed contour leaves nothing (the tool fits nowhere inside it), CAM_BAD_PARAMETERS
// for an offset that is not finite, or CAM_OK.
int cam_profile_contour(cam_contour* contour, cam_profile_params* params, cam_move_list* moves);
// PROFILE of every contour of the region, islands on the other side. With alternate 1 the
// outer contour is cut inside and the islands outside, whatever the side. CAM_OFFSET_FAILED,
// CAM_NO_REGIONS where the offset takes the whole region away (narrower than the tool),
// CAM_BAD_PARAMETERS, the first failing contour's result (the others are still cut) or CAM_OK.
int cam_profile_regions(cam_region* region, cam_profile_params* params, cam_move_list* moves);
// The alternating form, whatever the block's alternate: the outer contour inside, the islands
// outside, from the middle of the outer contour's first edge unless a start point is given.
int cam_profile_regions_alternate(cam_region* region, cam_profile_params* params, cam_move_list* moves);
// The outer loop alone of each region of the alternate profile's offset (the region shrunk by
// the offset, islands included): it follows the outer contour and runs round an island where
// the two meet, so that an inside profile keeps off the islands. Results as the alternate's.
int cam_profile_region_outer(cam_region* region, cam_profile_params* params, cam_move_list* moves);
