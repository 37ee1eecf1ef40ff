// Oriented edge uses, the contours they chain into and the regions (an outer contour with its
// islands) that closed contours group into.
//
// A closed contour travelled counter-clockwise has its material on its left; a clockwise one
// (an island) on its right. Values "as travelled" follow the use's direction: the start of a
// use with direction -1 is its edge's end parameter, and its tangents are negated.
#pragma once

#include "geometry/kernel/Edge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/List.h"

#include <cstdint>

struct cam_contour;
struct cam_region;
struct geo_cache;

// Origin flags of a use (at most one of the first two is set).
enum : std::uint32_t {
    CAM_USE_BOUNDARY = 0x1,
    CAM_USE_ISLAND = 0x2,
    CAM_USE_CAP = 0x400, // cap or split edge made by the offsetting code
};

// Contour flags of this library (other bits belong to the strategies).
enum : std::uint32_t {
    CAM_CONTOUR_JOINTS_CLOSED = 0x2000, // cam_contour_close_joints has run
    // Set by the offset walk with CAM_CONTOUR_JOINTS_CLOSED, and cleared with it: the loop made
    // of the raw contour whole runs this way.
    CAM_CONTOUR_WALKED_CCW = 0x4000,
    CAM_CONTOUR_WALKED_CW = 0x8000,
};

// Joints and gaps of a contour lie within this many point tolerances.
constexpr double cam_tolerance_scale = 100;

// Classification of the joint at the end of a use.
enum : int {
    CAM_CORNER_UNKNOWN = 0,
    CAM_CORNER_CONVEX = 1,
    CAM_CORNER_TANGENT = 2,
    CAM_CORNER_CONCAVE = 3,
    CAM_CORNER_NOT_KEPT = 4, // a joint to drop; a split makes it tangent
};

// The fields every walk over uses reads (edge, direction) come first, in one cache line.
struct cam_edge_use {
    geo_edge* edge; // owned
    int direction;  // +1 along the edge's parameter, -1 against it
    std::uint32_t flags;
    int corner;           // CAM_CORNER_* of the joint at the end of this use
    cam_contour* contour; // owner, null while loose
    cam_edge_use* source; // the use this one was first copied from
    void* spare;          // always null
    // Values of the joint at the end of this use: copied with the use, moved with the corner
    // code on reversal; zero at creation.
    double corner_values[2];
};

struct cam_contour {
    cam_region* region;
    geo_list* uses; // cam_edge_use, in travel order
    cam_contour* source;
    geo_bbox box;
    unsigned char closed;
    std::uint32_t flags;
    geo_list* vertices; // cam_isect_vertex in travel order while crossings are worked out, else null
};

struct cam_region {
    geo_list* contours; // after nesting: the outer counter-clockwise contour, then the islands
    cam_region* source;
    int tag;
};

// A place on a contour.
struct cam_contour_pos {
    cam_edge_use* use;
    geo_param param;
};

// --- Edge uses (accessors return false on a null use or a use without edge) ---------------
// An uninitialised use from the thread's pool of uses, or null when out of memory.
cam_edge_use* cam_edge_use_alloc();
cam_edge_use* cam_edge_use_new(cam_contour* contour, geo_edge* edge, int direction);
cam_edge_use* cam_edge_use_copy(const cam_edge_use* use);
// A copy with its span set as travelled (null bounds keep the use's own); null when the span
// collapses within the numeric tolerance.
cam_edge_use* cam_edge_use_copy_trimmed(const cam_edge_use* use, const geo_param* start, const geo_param* end);
void cam_edge_use_free(void* use);
// Points and tangents of uses are inline, with the kernel's inline cases for lines and arcs:
// every stage of an offset asks for them at every joint.
// The edge parameters at the start and the end as travelled.
inline const geo_param* cam_edge_use_start_place(const cam_edge_use* use)
{
    return use->direction < 0 ? &use->edge->end : &use->edge->start;
}
inline const geo_param* cam_edge_use_end_place(const cam_edge_use* use)
{
    return use->direction < 0 ? &use->edge->start : &use->edge->end;
}
inline geo_param cam_edge_use_start_param(const cam_edge_use* use) { return *cam_edge_use_start_place(use); }
inline geo_param cam_edge_use_end_param(const cam_edge_use* use) { return *cam_edge_use_end_place(use); }
inline bool cam_edge_use_point_at(const cam_edge_use* use, const geo_param* param, geo_point* point)
{
    return use && use->edge && geo_edge_point_at(use->edge, param, point);
}
inline bool cam_edge_use_point_tangent_at(const cam_edge_use* use, const geo_param* param, geo_point* point,
                                          geo_point* tangent)
{
    if (!use || !use->edge || !geo_edge_point_tangent(use->edge, param, point, tangent))
        return false;
    if (tangent && use->direction < 0)
        *tangent = {-tangent->x, -tangent->y};
    return true;
}
inline bool cam_edge_use_tangent_at(const cam_edge_use* use, const geo_param* param, geo_point* tangent)
{
    return cam_edge_use_point_tangent_at(use, param, nullptr, tangent);
}
inline bool cam_edge_use_start_point(const cam_edge_use* use, geo_point* point)
{
    return use && use->edge && geo_edge_point_at(use->edge, cam_edge_use_start_place(use), point);
}
inline bool cam_edge_use_end_point(const cam_edge_use* use, geo_point* point)
{
    return use && use->edge && geo_edge_point_at(use->edge, cam_edge_use_end_place(use), point);
}
inline bool cam_edge_use_start_point_tangent(const cam_edge_use* use, geo_point* point, geo_point* tangent)
{
    return use && use->edge && cam_edge_use_point_tangent_at(use, cam_edge_use_start_place(use), point, tangent);
}
inline bool cam_edge_use_end_point_tangent(const cam_edge_use* use, geo_point* point, geo_point* tangent)
{
    return use && use->edge && cam_edge_use_point_tangent_at(use, cam_edge_use_end_place(use), point, tangent);
}
inline bool cam_edge_use_start_tangent(const cam_edge_use* use, geo_point* tangent)
{
    return cam_edge_use_start_point_tangent(use, nullptr, tangent);
}
inline bool cam_edge_use_end_tangent(const cam_edge_use* use, geo_point* tangent)
{
    return cam_edge_use_end_point_tangent(use, nullptr, tangent);
}
// The kernel's offset point at the signed distance d, positive always right of travel.
bool cam_edge_use_offset_point_at(const cam_edge_use* use, const geo_param* param, double d, geo_point* point);
bool cam_edge_use_start_offset_point(const cam_edge_use* use, double d, geo_point* point);
// At the edge's middle parameter; the tangent as travelled.
bool cam_edge_use_mid_point(const cam_edge_use* use, geo_point* point);
bool cam_edge_use_mid_point_tangent(const cam_edge_use* use, geo_point* point, geo_point* tangent);
// The middle point and, when pos is given, the position of the middle parameter.
bool cam_edge_use_mid_pos(cam_edge_use* use, geo_point* point, cam_contour_pos* pos);
bool cam_edge_use_is_closed(const cam_edge_use* use);
// Sets the span as travelled: for direction -1 the start argument sets the edge's end.
void cam_edge_use_set_span(cam_edge_use* use, const geo_param* start, const geo_param* end);

// --- Contours --------------------------------------------------------------------------
// A contour owning the given uses (the list is taken over; null makes an empty one).
cam_contour* cam_contour_new(cam_region* region, geo_list* uses);
void cam_contour_free(void* contour);
cam_edge_use* cam_contour_first_use(const cam_contour* contour);
cam_edge_use* cam_contour_last_use(const cam_contour* contour);
bool cam_contour_start_point(const cam_contour* contour, geo_point* point);
bool cam_contour_end_point(const cam_contour* contour, geo_point* point);
bool cam_contour_start_point_tangent(const cam_contour* contour, geo_point* point, geo_point* tangent);
bool cam_contour_end_point_tangent(const cam_contour* contour, geo_point* point, geo_point* tangent);
// The point at the signed normal distance d from the start, positive right of travel.
bool cam_contour_start_offset_point(const cam_contour* contour, double d, geo_point* point);
// Closed, and the end tangent parallel to the start tangent.
bool cam_contour_is_smooth_closed(const cam_contour* contour);
// False (nothing done) for a use without an edge; the caller keeps it then.
bool cam_contour_push_use(cam_contour* contour, cam_edge_use* use, unsigned char front);
// The same, leaving the closed flag as it was: for pushing many uses, the caller updating the
// flag once after the last.
bool cam_contour_push_use_deferred(cam_contour* contour, cam_edge_use* use, unsigned char front);
// Pushes the edge as a new use run forward and returns that use; null (the edge freed) for a
// null edge or when out of memory.
cam_edge_use* cam_contour_push_edge(cam_contour* contour, geo_edge* edge, unsigned char front);
bool cam_contour_update_closed(cam_contour* contour);
// Whether every use starts within the gap of where the use before it ends (the closing pair
// included when the contour is closed).
bool cam_contour_is_connected(const cam_contour* contour, double gap);
void cam_contour_update_bbox(cam_contour* contour);
// Copies of the uses from first through last (null: the contour's ends).
cam_contour* cam_contour_copy_span(const cam_contour* contour, const cam_edge_use* first, const cam_edge_use* last);
// The calling thread's pools a copy of uses takes its records from (a use and, for a line, its
// edge and line record; a list node for each use), and that freeing a contour gives them back
// to (an arc's record too), looked up once for a whole contour.
struct cam_use_record_pools {
    geo_cache* nodes;
    geo_cache* uses;
    geo_cache* edges;
    geo_cache* lines;
    geo_cache* arcs;
};
cam_use_record_pools cam_use_record_pools_of_thread();
// A copy made use by use, for a walk over the uses that asks other things of them too: add uses
// of the contour in travel order, then finish. The copy is the one cam_contour_copy_span makes of
// them, reversed (as cam_contour_reverse leaves it) when asked: each use then goes in front.
// finish hands the copy over; null when out of memory. A copy not handed over is freed.
class cam_contour_copier {
public:
    cam_contour_copier(const cam_contour* contour, bool reversed);
    ~cam_contour_copier();
    cam_contour_copier(const cam_contour_copier&) = delete;
    cam_contour_copier& operator=(const cam_contour_copier&) = delete;
    void add(const cam_edge_use* use);
    cam_contour* finish();

private:
    bool reversed_;
    cam_use_record_pools pools_;
    cam_contour* copy_ = nullptr;
    cam_edge_use* first_ = nullptr;      // the copy of the first use added
    const cam_edge_use* last_ = nullptr; // the last use added
};
// Neighbours; across the seam only when the contour is closed.
cam_edge_use* cam_edge_use_prev(const cam_edge_use* use);
cam_edge_use* cam_edge_use_next(const cam_edge_use* use);
// Rotates a closed contour to begin at the position, splitting its use there; 0 for an open
// or empty contour.
int cam_contour_start_at(cam_contour* contour, const cam_contour_pos* pos);
// Splits the use of a closed contour at the position: a copy ending there goes before the
// use, which now starts there, and the copy is returned. A position at either end of its use
// needs no split: the use itself is returned. Null for an open contour or on failure.
cam_edge_use* cam_contour_split_at(cam_contour* contour, const cam_contour_pos* pos);
void cam_contour_reverse(cam_contour* contour);
void cam_edge_use_list_reverse(geo_list* uses);
// Merges consecutive collinear lines of the same origin; returns the number merged.
int cam_contour_merge_collinear(cam_contour* contour);
void cam_contour_mark_boundary(cam_contour* contour);
void cam_contour_mark_island(cam_contour* contour);
// Closes the joints of a freshly built contour, once (CAM_CONTOUR_JOINTS_CLOSED is set; a later
// call does nothing and returns 0). First it tidies the uses: a use no longer than the gap
// goes (never the last, nor one of the last two of a closed contour), and two uses of equal
// flags that continue each other's line or circle, one of them within the gap, become one
// (not where they would close a circle). Then every pair of consecutive uses, and the
// last and the first where they lie within the gap or the contour is marked closed, are made
// to meet with the kernel's join for their edge types (halfway where it has none). Returns the
// largest gap met.
double cam_contour_close_joints(cam_contour* contour, double gap);
// Makes a's end and b's start meet halfway: both move to the middle of the gap.
void cam_edge_uses_meet(cam_edge_use* a, cam_edge_use* b);
// Moves every edge, detached from its use, to the end of the list; frees the uses and contour.
void cam_contour_release_edges(cam_contour* contour, geo_list* edges);

// --- Regions ---------------------------------------------------------------------------
cam_region* cam_region_new(geo_list* contours);
void cam_region_free(void* region);
cam_region* cam_region_copy(const cam_region* region);
cam_contour* cam_region_outer(const cam_region* region);
cam_region* cam_region_of_contour(const cam_contour* contour);
// Frees the region record and its list, not the contours, which are left without a region.
void cam_region_free_shell(cam_region* region);
void cam_region_mark_boundary(cam_region* region);
void cam_region_mark_island(cam_region* region);

// Rebuilds a line or arc use to end (atEnd) or start at the point as travelled: a line between
// its new ends, an arc through its new ends and its old middle (the line between them where that
// arc would not keep the old one's turn, see geo_arc_sweep_kept); the use then runs forward and
// the new edge keeps the old one's tag. Other types are left as they are.
void cam_edge_use_rebuild_end(cam_edge_use* use, const geo_point* point, bool atEnd);
