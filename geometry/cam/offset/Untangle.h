// Untangling a raw offset: the raw offset contours (right of the source's travel) are cut at
// every crossing into pairs of partner vertices, each vertex learns whether the stretches before
// and after it keep the offset distance from the source, and the valid stretches are reassembled
// into loops.
#pragma once

#include "geometry/cam/combine/Combine.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/Intersections.h"
#include "geometry/cam/model/NearestUses.h"
#include "geometry/cam/offset/OffsetOptions.h"

// Side answers of a stretch next to a vertex.
enum : int {
    CAM_OFFSET_SIDE_INVALID = 0,
    CAM_OFFSET_SIDE_VALID = 1,
    CAM_OFFSET_SIDE_UNKNOWN = 3, // no stretch to sample
};

// The nearest vertex before (after) the node's in its list at a different place; null when
// none is.
geo_list_node* cam_isect_prev_distinct(const geo_list_node* vertex);
geo_list_node* cam_isect_next_distinct(const geo_list_node* vertex);
// A point of the stretch before (after) the node's vertex, up to the neighbouring vertex at a
// different place or the contour's end (round the seam of a closed contour). False when there
// is none: the vertex sits at the start (end) of an open contour.
bool cam_isect_sample_before(const geo_list_node* vertex, geo_point* sample);
bool cam_isect_sample_after(const geo_list_node* vertex, geo_point* sample);

// One pass over the contour's vertices: a near pair about a joint of consecutive uses
// collapses to one, and of two vertices at one place one goes (with their partners). True
// when the pass changed something.
bool cam_contour_settle_offset_vertices(cam_contour* contour);
// Decides the sides of the node's vertex by sampling the stretches before and after it against
// the source at distance d (distances right of the source's travel): a vertex with both sides
// alike crosses nothing that matters and is marked done with its partner.
void cam_isect_classify_offset(geo_list_node* vertex, const cam_nearest_uses& source, double d,
                               const cam_offset_options* options);
// Vertices at the contour's two ends that open and close its valid stretches, unless one sits
// there already.
void cam_contour_add_offset_end_vertices(cam_contour* contour, const cam_nearest_uses& source, double d,
                                         const cam_offset_options* options);
// Accepts the stretch from v to w when it is a valid part of the offset.
bool cam_piece_pred_offset(const cam_isect_vertex* v, const cam_isect_vertex* w);

// The valid stretches of raw contours taken while they are untangled, where nothing that follows
// can change their vertices any more: their pieces, in their order, and for each raw contour in
// the list's order the range of its pieces, or none where they are left to be collected.
struct cam_offset_early_pieces {
    struct Range {
        long begin, end; // begin -1: not collected
    };
    cam_isect_pieces pieces;
    std::vector<Range> ranges;
    // Whether valid stretches were dropped at crossings whose sides did not pair: the offset's
    // loops then have their uses' middles checked to lie at the distance.
    bool sidesMatched = false;
};

// Makes and classifies the vertices of the raw offset contours (in order, each following the
// one before; the last joins the first when the source is closed) of the source by d.
void cam_contours_untangle(const cam_contour* source, double d, const cam_offset_options* options,
                           geo_list* raw);
// The same, asking the source's index, which the caller may go on asking. Raw contours the
// caller knows to cross nowhere (the one raw loop of a convex source offset to its outside)
// are not searched for crossings.
// With early given, the pieces of every raw contour whose vertices are settled once its end
// vertices are made are collected there (as cam_contours_offset_to_loops collects them) and its
// vertex list emptied, while they are at hand.
// With matchSides unset, the valid stretches at crossings whose sides do not pair are left as
// they are (see sidesMatched).
void cam_contours_untangle(const cam_nearest_uses& source, double d, const cam_offset_options* options,
                           geo_list* raw, bool crossesNothing = false, cam_offset_early_pieces* early = nullptr,
                           bool matchSides = true);
// Assembles the valid stretches of untangled contours into loops appended to out (a new list
// when null), which is returned; open loops that continue one another smoothly are joined.
// The contours' vertex lists are emptied. The loops' uses are copies; with takeUses the uses
// lying whole inside a stretch move into the loops instead, and the contours are fit only to be
// freed. The closed loops and their orientations go to known when given. The pieces of the
// untangling's early collection (when given) stand in their contours' places.
geo_list* cam_contours_offset_to_loops(geo_list* contours, geo_list* out, bool takeUses = false,
                                       cam_known_orientations* known = nullptr,
                                       cam_offset_early_pieces* early = nullptr);
