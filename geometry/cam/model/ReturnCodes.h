// Result codes shared by the contour library's entry points; never renumbered.
#pragma once

enum : int {
    CAM_OK = 1,              // success
    CAM_OK_UNUSED_EDGES = 2, // success, but some input edges were left over after chaining
    CAM_OUT_OF_MEMORY = 0,   // a list, copy or record cannot be made
    CAM_NO_REGION = -1,      // no region could be formed from the edges
    CAM_NO_CUT_REGION = -2,  // contour-pass emission produced no region to cut
    CAM_OFFSET_FAILED = -4,  // an offset of a region or contour failed (degenerate or self-crossing input)
    CAM_NO_REGIONS = -5,     // the region list is null or empty (as where the tool fits nowhere)
};

// Results beyond the shared ones.
enum : int {
    CAM_BAD_PARAMETERS = -10,  // a stepover that is not a positive finite number, or a distance that is not finite
    CAM_TOO_MANY_PASSES = -11, // the stepover would make more than CAM_MAX_PASSES loops or lines
    // Coordinates (grown by the distances asked for) too large for the calling thread's point
    // tolerance to resolve (geo_bbox_resolved): nothing is made. A coarser tolerance, or the
    // shape moved nearer the origin, resolves them.
    CAM_COORDINATES_TOO_LARGE = -12,
};

// Bound on the loops of one pocket and the lines of one raster.
inline constexpr int CAM_MAX_PASSES = 100000;
