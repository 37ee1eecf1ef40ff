// What an offset takes beyond its one distance: how the corners that open up on the offset
// side are joined, and distances of their own for single edge uses or whole contours.
#pragma once

#include <vector>

// Corner modes of an offset.
enum : int {
    CAM_CORNER_MODE_ROUND = 0,  // an arc about the vertex
    CAM_CORNER_MODE_SHARP = 1,  // the two offsets extended until they meet (square at a half turn)
    CAM_CORNER_MODE_SQUARE = 2, // cut straight across where the arc would be farthest out
};

// The distance of one source edge use or one source contour (a use's own distance wins over
// its contour's). Copies of a use take the distance of the use they were copied from.
struct cam_offset_override {
    const void* key;
    double distance;
};

struct cam_offset_options {
    int corner_mode = CAM_CORNER_MODE_ROUND;
    std::vector<cam_offset_override> overrides;
};

// Null when out of memory.
cam_offset_options* cam_offset_options_new();
// Sets the corner mode of the options, created when null; returns them (null when out of memory).
cam_offset_options* cam_offset_options_set_corner_mode(cam_offset_options* options, int mode);
// Gives the use or contour its own distance, replacing an earlier one; false for null options
// or key, or when out of memory.
bool cam_offset_options_set_distance(cam_offset_options* options, const void* key, double distance);
void cam_offset_options_free(cam_offset_options* options);
// The override's magnitude with the sign of d (the override itself when d is within the point
// tolerance).
double cam_offset_override_signed(const cam_offset_override* o, double d);
// The key's distance: its override signed as above; d when the key has none.
double cam_offset_options_lookup(const cam_offset_options* options, const void* key, double d);
// The largest magnitude among d and the overrides, signed as above.
double cam_offset_options_max(const cam_offset_options* options, double d);
