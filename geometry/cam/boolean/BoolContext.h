// The working records of a region boolean: each operand's context holds the pieces cut from
// its edges, sorted by where they lie against the other operand.
#pragma once

#include "geometry/cam/model/Contour.h"

// A stretch of one operand's edge between two cuts.
struct cam_bool_piece {
    cam_edge_use* source_use; // the operand's use it was cut from (not owned)
    geo_edge* edge;           // owned; null once handed to the result
    geo_edge* key;            // the edge, to find the piece again after chaining
    // The run of its contour it belongs to: the pieces of one run come from uses that follow
    // each other along the contour, none of them meeting the other region or beside one that
    // does, so they lie on one side of it. kAloneRun: the piece is classified on its own.
    int run;
    // The edge is the whole source use's own, taken over instead of copied: the use points to
    // it until the piece lets go of it, and then to nothing.
    bool whole;
};

inline constexpr int kAloneRun = -1;

// In numeric tolerances: pieces no longer than this are dropped when the operands are cut, so
// the pieces of one operand may leave gaps up to this wide.
inline constexpr double kShortPiece = 10;

// Pieces are carved side by side from blocks that their context frees with it.
struct cam_bool_piece_block;

// One operand's pieces: pieces not classified yet (or undetermined), then the pieces inside
// or outside the other region, and those on its boundary running the same or the opposite
// way as the coinciding piece there.
struct cam_bool_context {
    cam_region* region; // not owned
    geo_list* pieces;
    geo_list* inside;
    geo_list* outside;
    geo_list* same;
    geo_list* opposite;
    int runs; // the runs are numbered from 0
    cam_bool_piece_block* blocks; // owned; the last one carved from first
};

// Null when out of memory.
cam_bool_context* cam_bool_context_new(cam_region* region);
// Frees the lists with the pieces still in them and their edges; null-safe.
void cam_bool_context_free(cam_bool_context* context);
// A piece of the context's, of the run owning the edge (the source's own where whole); null when
// out of memory (the caller keeps the edge).
cam_bool_piece* cam_bool_piece_new(cam_bool_context* context, cam_edge_use* source, geo_edge* edge, int run,
                                   bool whole = false);
// Hands the piece's edge over (null when handed before); a whole piece's use lets go of it too.
geo_edge* cam_bool_piece_take_edge(cam_bool_piece* piece);
// Frees the piece's edge, for a piece taken off the lists; its record goes with its context.
void cam_bool_piece_drop(void* piece);

// Cleans and snaps both regions onto each other in place, then cuts every edge of each at its
// crossings with the other region into the contexts' pieces, numbering their runs; the
// stretches where two contours of one region run back along each other leave no piece. Regions
// apart (cam_bool_apart) are only cleaned and cut where their own contours share stretches;
// then b may be null, for a result that takes none of its pieces.
void cam_bool_split(cam_bool_context* a, cam_bool_context* b, bool apart = false);
// Sorts a's pieces against b's, then b's remaining pieces against a's; a run's pieces take the
// side of the first of them found inside or outside.
void cam_bool_classify_pieces(cam_bool_context* a, cam_bool_context* b);
// Whether the regions' uses keep apart by far more than the booleans snap and cut within
// (cam_tolerance_scale point tolerances, between the boxes of all their uses): nothing of one
// then touches the other.
bool cam_bool_apart(const cam_region* a, const cam_region* b);
// Files every piece of regions apart as lying outside the other, as their classification would.
void cam_bool_file_apart(cam_bool_context* a, cam_bool_context* b);

// Sets the kernel's numeric tolerance (and with it the point tolerance) for a scope and
// restores the old one at its end.
class cam_tolerance_scope {
public:
    explicit cam_tolerance_scope(double tolerance);
    ~cam_tolerance_scope();
    cam_tolerance_scope(const cam_tolerance_scope&) = delete;
    cam_tolerance_scope& operator=(const cam_tolerance_scope&) = delete;

private:
    double saved_;
};
