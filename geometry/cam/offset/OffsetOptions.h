// What an offset takes beyond its one distance: how the corners that open up on the offset
// side are joined, and distances of their own for single edge uses, whole contours or the use
// through a point.
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Point.h"

// Corner modes of an offset.
enum : int {
    CAM_CORNER_MODE_ROUND = 0,  // an arc about the vertex
    CAM_CORNER_MODE_SHARP = 1,  // the two offsets extended until they meet (square at a half turn)
    CAM_CORNER_MODE_SQUARE = 2, // cut straight across where the arc would be farthest out
};

// The distance of one edge use or contour (the key), or, with a null key, of the use through
// the point (x, y). A use's own distance wins over its contour's; copies of a use take the
// distance of the use they were copied from.
struct cam_offset_override {
    const void* key;
    double x, y; // only with a null key
    double distance;
};

struct cam_offset_options {
    geo_list* overrides = nullptr; // cam_offset_override records, owned; null when none
    int corner_mode = CAM_CORNER_MODE_ROUND;
    int spare = 0;

    cam_offset_options() = default;
    // Copies own copies of the overrides (std::bad_alloc when out of memory).
    cam_offset_options(const cam_offset_options& other);
    cam_offset_options& operator=(const cam_offset_options& other);
    ~cam_offset_options();
};

// Null when out of memory.
cam_offset_options* cam_offset_options_new();
// Sets the corner mode of the options, created when null; returns them (null when out of memory).
cam_offset_options* cam_offset_options_set_corner_mode(cam_offset_options* options, int mode);
// Frees the override records, their list and the options.
void cam_offset_options_free(cam_offset_options* options);

// A new override record (freed with geo_free_data); the point is read only with a null key.
// Null when out of memory.
cam_offset_override* cam_offset_override_new(const void* key, const geo_point* point, double distance);
// Gives the key (or, with a null key, the point) its own distance in the list, replacing an
// earlier one; false for a null list, a null key without a point, or when out of memory.
bool cam_offset_overrides_set(geo_list* overrides, const void* key, const geo_point* point, double distance);
// The same on the options' list, created when missing; false for null options.
bool cam_offset_options_set_distance(cam_offset_options* options, const void* key, double distance);
bool cam_offset_options_set_point_distance(cam_offset_options* options, const geo_point* point, double distance);

// The override's magnitude with the sign of d (the override itself when d is within the point
// tolerance).
double cam_offset_override_signed(const cam_offset_override* o, double d);
// The override of the key, else (with a point) the point override within the point tolerance of
// the point; null when neither is in the list.
const cam_offset_override* cam_offset_override_find(const geo_list* overrides, const void* key,
                                                    const geo_point* point);
// The element's distance: its override signed as above; d when it has none.
double cam_offset_override_lookup(const geo_list* overrides, const void* key, const geo_point* point, double d);
double cam_offset_options_lookup(const cam_offset_options* options, const void* key, double d);
// The largest magnitude among d and the overrides, signed as above.
double cam_offset_override_max(const geo_list* overrides, double d);
double cam_offset_options_max(const cam_offset_options* options, double d);
