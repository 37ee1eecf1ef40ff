// Intersection vertices: where two contours (or two uses of one contour) cross, a pair of
// vertices, one on each, linked as partners and kept in each contour's vertex list in travel
// order. Each vertex carries what is known of the stretches before and after it, so that the
// stretches can be picked and reassembled into loops.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/ContourUses.h"

#include <cstdint>

// Vertex flags. "In" is the side the loop's material lies on (left of its travel): for
// combining, the stretch lies on the material side of the contour crossed.
enum : std::uint32_t {
    CAM_ISECT_PLAIN = 0x1,        // a crossing whose sides are not yet known
    CAM_ISECT_BEFORE_IN = 0x2,
    CAM_ISECT_BEFORE_OUT = 0x4,
    CAM_ISECT_AFTER_IN = 0x8,
    CAM_ISECT_AFTER_OUT = 0x10,
    CAM_ISECT_SAME_START = 0x20,  // a stretch shared with the partner's contour, same way
    CAM_ISECT_SAME_END = 0x40,
    CAM_ISECT_OPPOSITE_START = 0x80, // a shared stretch running the opposite way
    CAM_ISECT_OPPOSITE_END = 0x100,
    CAM_ISECT_DONE = 0x200,       // to be removed
};
inline constexpr std::uint32_t CAM_ISECT_SIDES =
    CAM_ISECT_BEFORE_IN | CAM_ISECT_BEFORE_OUT | CAM_ISECT_AFTER_IN | CAM_ISECT_AFTER_OUT;

// Kinds of a new vertex (its partner gets the mirror flags).
enum : int {
    CAM_ISECT_KIND_PLAIN = 1,
    CAM_ISECT_KIND_IN_OUT = 2,   // vertex: before in, after out; partner: before out, after in
    CAM_ISECT_KIND_OUT_IN = 8,   // the reverse
    CAM_ISECT_KIND_SAME_START = 32,
    CAM_ISECT_KIND_SAME_END = 64,
    CAM_ISECT_KIND_OPPOSITE_START = 128, // partner gets the end mark
    CAM_ISECT_KIND_OPPOSITE_END = 256,
};

// Joint flags of two contours being intersected.
enum : int {
    CAM_JOINT_A_TO_B = 0x1, // the end of A meets the start of B
    CAM_JOINT_B_TO_A = 0x2, // the end of B meets the start of A (the list's closing joint)
};

struct cam_isect_vertex {
    geo_point point;
    cam_isect_vertex* partner; // the vertex at the same place on the other contour, or null
    cam_edge_use* use;
    geo_param param;
    std::uint32_t flags;
};

// A vertex on use a at pa (the point computed there when not given) with its partner on b at
// pb when b is given; both go into their contours' vertex lists in travel order. Kinds 16 and
// 4 are the same as 2 and 8. Null when out of memory or a use has no contour.
cam_isect_vertex* cam_isect_vertex_new(cam_edge_use* a, const geo_param* pa, cam_edge_use* b, const geo_param* pb,
                                       int kind, const geo_point* point);
// A vertex without partner on the use at the parameter (its point computed there), put last in
// its contour's list: the end of a contour's last stretch goes last even where a closed contour
// meets its start. Null when out of memory or the use has no contour.
cam_isect_vertex* cam_isect_vertex_new_last(cam_edge_use* use, const geo_param* param, int kind);
// Where cam_isect_vertex_new_flags puts a new vertex in its contour's list.
enum : int {
    CAM_ISECT_INSERT_FRONT = 0,
    CAM_ISECT_INSERT_BACK = 1,
    CAM_ISECT_INSERT_ORDERED = 2, // in travel order, after the vertices at its place
};
// The same with the flags of each given (the raster's cut ends) and the insertion mode. With tie
// set, an ordered vertex goes before one at its place when it is plain and the other is not, or
// when its stretch before is outside and the other's on the material side. The partner's point
// is the vertex's when not given.
cam_isect_vertex* cam_isect_vertex_new_flags(cam_edge_use* a, const geo_param* pa, std::uint32_t flagsA,
                                             const geo_point* pointA, cam_edge_use* b, const geo_param* pb,
                                             std::uint32_t flagsB, const geo_point* pointB, bool tie, int mode);
// 0 when the two vertices of one contour lie at one place (one use within the numeric
// tolerance, or the end of one use and the start of the next within the point tolerance),
// -1 when a comes first as travelled, else 1.
int cam_isect_vertex_compare(const cam_isect_vertex* a, const cam_isect_vertex* b);
// Puts the vertex into its contour's list before the first vertex it precedes, after those
// at its place. False when out of memory.
bool cam_isect_vertex_insert(cam_isect_vertex* vertex);
// The next vertex of the list after the node's, or null.
cam_isect_vertex* cam_isect_vertex_next(const geo_list_node* node);
// Marks the vertex done (its partner too when asked).
void cam_isect_set_done(cam_isect_vertex* vertex, bool partner);
// Makes the vertex and its partner plain crossings again: their sides not yet known.
void cam_isect_set_crossing(cam_isect_vertex* vertex);
// Sets side bits, clearing the plain bit.
void cam_isect_set_side_flags(cam_isect_vertex* vertex, std::uint32_t sides);
void cam_isect_unlink_partner(cam_isect_vertex* vertex);
// Takes the vertex out of its contour's list and frees it (unlinking its partner).
void cam_isect_remove(cam_isect_vertex* vertex);
// Frees the done vertices of the contour, and their partners too when asked.
void cam_contour_remove_done_vertices(cam_contour* contour, bool partners);
// Whether any vertex of the contour is marked done.
bool cam_contour_has_done_vertices(const cam_contour* contour);
void cam_contour_clear_vertices(cam_contour* contour);
void cam_region_clear_vertices(cam_region* region);
// Whether two consecutive vertices of a list lie at one place: within the point tolerance, on
// one use or on consecutive uses.
bool cam_isect_same_place(const cam_isect_vertex* a, const cam_isect_vertex* b);
// The same, finding the use after a's with the cursor over their contour.
bool cam_isect_same_place(const cam_isect_vertex* a, const cam_isect_vertex* b, cam_use_cursor& uses);
// Which of two vertices at one place goes: a, b, or null for neither.
cam_isect_vertex* cam_isect_duplicate_choice(cam_isect_vertex* a, cam_isect_vertex* b);

// The point of the use halfway between the two edge parameters.
geo_point cam_edge_use_mid_between(const cam_edge_use* use, double t0, double t1);

// Vertices for the hits between use a (of contour A) and use b (of contour B); joint tells
// which ends of the contours meet. The scratch list holds the kernel's hits and is left
// empty. Returns the number of hits.
int cam_edge_uses_make_vertices(cam_edge_use* b, cam_edge_use* a, int joint, geo_list* scratch);
// Every use of A against every use of B (for A = B each use against itself and the later
// ones); 0 when the boxes do not meet. The vertices go into their lists as mode says
// (cam_isect_vertex_new_flags): a caller that sorts its list afterwards appends them, as the
// sweep meets them out of travel order and finding each one's place walks the list.
int cam_contour_intersect_contour(cam_contour* a, cam_contour* b, int joint, geo_list* scratch,
                                  int mode = CAM_ISECT_INSERT_ORDERED);
// cam_contour_intersect_contour of the contour with every contour of the region, no ends meeting.
int cam_contour_intersect_region(cam_contour* contour, const cam_region* region, geo_list* scratch);
// Whether the edge is a line whose ends lie level within the point tolerance.
bool cam_edge_is_horizontal_line(const geo_edge* edge);
// Vertices for the crossings of every contour of the list with every later one (and with
// itself when self is set); with closed set the last contour's end meets the first's start.
// With slanted set, two lines running the same way that the kernel takes for one stretch but
// that lie askew by more than the numeric tolerance meet as crossing lines do (the raw offsets
// of neighbouring short edges of a finely divided curve). False when out of memory.
bool cam_contours_make_vertices(geo_list* contours, bool self, bool closed, bool slanted = false);
