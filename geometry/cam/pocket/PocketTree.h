// The pocket of one region as a tree of nested loops: each loop the inward offset of the one
// before by the stepover; where the region splits, the loops branch. Rest material (corners
// a loop cannot reach, stretches of island outlines the loops pass by, the necks between
// branches) is cut by corner excursions, rest contours and small rest loops.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/pocket/Emission.h"
#include "geometry/cam/model/Moves.h"
#include "geometry/cam/model/ReturnCodes.h"

#include <vector>

// Which way round POCKET cuts its loops (cam_pocket_params::direction).
enum : int {
    CAM_POCKET_ANY_WAY = 0,  // as the walk comes: loops cut from the centre out run backwards
    CAM_POCKET_CCW = 1,      // loops about material outside them counter-clockwise, island loops clockwise
    CAM_POCKET_CW = -1,      // the other way round
};

struct cam_pocket_loop {
    cam_contour* contour; // owned
    // Corners where the cut goes out to a target and back: (corner point, target) pairs.
    std::vector<std::pair<geo_point, geo_point>> excursions;
    bool cut;
};

struct cam_pocket_node {
    std::vector<cam_pocket_loop> loops;        // outermost first
    std::vector<cam_pocket_node*> children;    // owned
    std::vector<cam_contour*> rest_contours;   // owned, open pieces of island outlines
    cam_pocket_node* parent;
    cam_contour* start_contour; // root only: the loop the cut begins at (cut inside-out to it)
    // Where the tool enters the node when it comes by a link (a retract, a rapid and a plunge):
    // a point of the loop cut before it within reach of its first loop's seam, else that seam.
    // Not used on the root.
    geo_point entry_point;
};

// Builds the tree of the region (not changed). offset is the distance of the last, narrower
// loop and the rest-material limit; the stepover is taken as at most 2 x |offset| when the
// offset is set. start_point (or null) picks the loop to begin at; center_start the innermost.
// Null with *result set to CAM_OUT_OF_MEMORY, CAM_OFFSET_FAILED (an open, self-crossing or
// degenerate region), CAM_BAD_PARAMETERS or CAM_TOO_MANY_PASSES.
cam_pocket_node* cam_pocket_tree_build(const cam_region* region, double stepover, double offset,
                                       const geo_point* start_point, bool center_start, bool rest_flag, int* result);

// The stepover a pocket uses: at most 2 x |offset| (the tool diameter) when the offset is
// set, since a wider one leaves ridges standing between the loops.
double cam_pocket_stepover(double stepover, double offset);

cam_contour* cam_pocket_node_first_contour(const cam_pocket_node* node);

// Walks the tree into moves: first from the start contour out to the root, then every loop
// not yet cut outside-in, each node not yet entered by a retracting link to its entry point
// (nothing when the tool stands there), the branches in their order (nearest entry point
// first where rest contours follow them), then the rest contours; links stay down only
// along moves inside `inside` (the region pocketed). direction (CAM_POCKET_*) sets which way
// round every loop and rest contour runs; CAM_POCKET_ANY_WAY cuts the loops from the start
// contour out reversed and the others as built. A link's lead point goes down only where it
// stands `clearance` (the tree's offset) from the contours of `inside`. CAM_OK or CAM_OUT_OF_MEMORY.
int cam_pocket_emit(cam_pocket_node* tree, double stepover, double split_limit, const cam_region* inside,
                    cam_move_list* moves, int direction = CAM_POCKET_ANY_WAY, double clearance = 0);

void cam_pocket_node_free(cam_pocket_node* node);
