// Combining closed loops (the offsets of a region's outer contour and islands) into the area
// that lies on the material side of all of them: the loops are cut at their crossings, every
// stretch is kept or dropped by the side of the loops it crosses, and the kept stretches are
// reassembled into loops.
#pragma once

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/Intersections.h"
#include "geometry/cam/model/JointClosing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A stretch of one contour between two consecutive vertices.
struct cam_isect_piece {
    cam_edge_use* start_use;
    geo_param start_param;
    cam_edge_use* end_use;
    geo_param end_param;
    geo_point start, end;
    // The one piece of a contour of one use: nothing else points into that use.
    bool sole = false;
    // Chained into a loop or dropped: the piece stays where it was collected.
    bool taken = false;
};

// The pieces waiting to be chained into loops, held by value in the order they were collected
// (a tangled offset makes one for every stretch between its crossings).
struct cam_isect_pieces {
    std::vector<cam_isect_piece> items;
    std::size_t firstLeft = 0; // every piece before it is taken
    int left = 0;              // the pieces not taken

    void add(const cam_isect_piece& piece)
    {
        items.push_back(piece);
        ++left;
    }
    void take(cam_isect_piece& piece)
    {
        piece.taken = true;
        --left;
    }

    // The pieces' starts in square cells, for finding the piece that goes on from a loop's end
    // (Combine.cpp): made by the first search that needs it, again once pieces have come.
    struct StartCell {
        std::int64_t row, col;
        std::size_t item;
    };
    std::vector<StartCell> startCells;
    std::size_t startsIndexed = 0;
    double startCellSize = 0;
};

using cam_piece_pred = bool (*)(const cam_isect_vertex* v, const cam_isect_vertex* w);

// Side answers: CAM_INSIDE (0) the material side, CAM_OUTSIDE (1), CAM_ON_BOUNDARY (2) and
// CAM_UNDETERMINED (3), as the classification of points gives them.
int cam_contour_side_of_point(const cam_contour* contour, const geo_point* p);
int cam_region_side_of_point(const cam_region* region, const geo_point* p);

// The side of the partner's contour (of the region when given) that the stretch before (after)
// the vertex lies on; a stretch lying on that contour hands over to the stretches farther back
// (on). CAM_UNDETERMINED when no stretch decides.
int cam_isect_side_before(const geo_list_node* vertex, const cam_region* region);
int cam_isect_side_after(const geo_list_node* vertex, const cam_region* region);
// Sets the side flags of a vertex not done; done when both sides agree.
void cam_isect_classify_sides(geo_list_node* vertex, const cam_region* region);
void cam_contour_classify_vertices(cam_contour* loop, const cam_region* region);
// One pass over the loop's vertices; true when it changed nothing.
bool cam_isect_merge_coincident(cam_contour* loop);
bool cam_isect_cancel_overlaps(cam_contour* loop);
// Merges coincident vertices and cancels touching overlaps until nothing changes, then
// classifies the sides of every vertex.
void cam_contour_settle_vertices(cam_contour* loop);
// Vertices at the loop's ends: its start begins a stretch on the material side, its end
// closes one.
void cam_contour_mark_ends(cam_contour* loop);

// Appends a piece for every two consecutive vertices of the contour the predicate accepts.
void cam_isect_collect_pieces(cam_contour* contour, cam_piece_pred pred, cam_isect_pieces* pieces);
bool cam_piece_pred_combine(const cam_isect_vertex* v, const cam_isect_vertex* w);
// Drops (takes) the pieces lying inside a clockwise loop of the list other than their own.
void cam_pieces_drop_inside_islands(const geo_list* loops, cam_isect_pieces* pieces);
// How far, in point tolerances, a loop of pieces reaches from its end to the start of the piece
// that goes on, and from its end back to its start to close.
inline constexpr double CAM_LOOP_REACH_TOLERANCES = 100;
// Chains pieces end to start into one loop, taking them; null when none is left.
// The loop's uses are copies; with takeUses the uses lying whole inside a piece are moved out of
// the piece's contour instead, which the caller then only frees (its vertices, in travel order,
// mark where the pieces begin and end). The loop's orientation goes to orientation when given.
// With tail given, a loop that runs back into one of its own pieces closes there, and the
// stretch before that piece goes to tail as an open contour; so too where the loop's end also
// lies within the closing reach of its start, but not at it.
cam_contour* cam_loop_from_pieces(cam_isect_pieces* pieces, bool takeUses = false, int* orientation = nullptr,
                                  cam_contour** tail = nullptr);
// Every loop the pieces make, appended to out (a new list when null), which is returned, the
// tails cut off loops that run back into themselves as open contours; closed loops of no area
// are dropped. The closed loops kept and their orientations go to known when given.
geo_list* cam_loops_from_pieces(cam_isect_pieces* pieces, geo_list* out, bool takeUses = false,
                                cam_known_orientations* known = nullptr);
void cam_contours_combine_pieces(geo_list* loops, geo_list* out);

// The loops of the area on the material side of every loop of the list, appended to out (a
// new list when null), which is returned. The loops stay with the caller, their vertex lists
// cleared.
geo_list* cam_contours_combine(geo_list* loops, geo_list* out);
// A point inside the stretch from v on to w, the vertex after it in its contour's list; false
// when there is none (v at the end of an open contour).
bool cam_isect_sample_between(const cam_isect_vertex* v, const cam_isect_vertex* w, geo_point* sample);
