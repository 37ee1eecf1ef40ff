// Region booleans over lists: one region minus many, and the removal of keep-out areas.
#pragma once

#include "geometry/cam/classify/EdgeLists.h"
#include "geometry/cam/model/Contour.h"

#include <cstddef>
#include <memory>
#include <vector>

// A copy of the region minus every region of the list in turn; the pieces are appended to
// out (a new list when null), which is returned; null when out of memory.
geo_list* cam_region_subtract_list(const cam_region* region, const geo_list* regions, geo_list* out);
// The list's regions merged first (the list is left as it is), then subtracted as above.
geo_list* cam_region_subtract_union(const cam_region* region, const geo_list* regions, geo_list* out);
// Replaces every region of the list by its difference with the region (the old ones are freed),
// gathering the differences in scratch, an empty working list left empty. False when out of
// memory (the list then holds what was done so far) or when scratch is missing or not empty.
bool cam_regions_subtract_region(const cam_region* region, geo_list* scratch, geo_list* list);
// Moves the regions of the list into out, each minus the keep-out areas: the regions the
// keep-out edges chain into (within gap), grown by |distance|. The keep-out edges are copied.
// CAM_OK (also when there are no keep-out edges), or CAM_OUT_OF_MEMORY when out of memory or a
// keep-out area cannot be grown (the list then keeps the regions not yet moved).
int cam_regions_minus_keepout(geo_list* regions, const geo_list* keepout_edges, double distance, double gap,
                              geo_list* out);

// A loop of a list known without walking it to nest the others: convex, counter-clockwise and
// round the inner box grown by the margin; every other loop lies in it, its uses keep off their
// boxes by the point tolerance and its rightmost point lies beyond theirs by more than that.
struct cam_enclosing_loop {
    const cam_contour* loop = nullptr;
    geo_bbox inner{};
    double margin = 0;
};

// One walk over each of a few loops (2 to kMost) for all that nesting them asks, the uses of a
// long loop read from memory once: cam_contour_measure's results, the rays from every loop's
// probe point cast over it (cam_ray_casts), and whether its uses keep off each other loop's box.
// Fewer or more loops are not walked. An enclosing loop, when given, is not walked either where
// bounds of its measures nest the loops as its measures would (see measure).
class cam_loop_walks {
public:
    static constexpr int kMost = 8;
    explicit cam_loop_walks(const geo_list* loops, const cam_enclosing_loop* enclosing = nullptr);
    ~cam_loop_walks();
    cam_loop_walks(const cam_loop_walks&) = delete;
    cam_loop_walks& operator=(const cam_loop_walks&) = delete;
    bool walked() const { return !walks_.empty(); }
    // Whether no two loops can cross: every loop closed, and of every two the uses of one keep
    // off the other's box (within the point tolerance). False when not walked.
    bool apart() const;
    // cam_contour_measure of the loop as walked; of a loop not walked, measured now. Of the
    // enclosing loop left unwalked: its box's right side, a bound its area exceeds and one its
    // length stays within, and its first use's start; they rank it first and decide its region
    // as its own measures would.
    double measure(const cam_contour* loop, double* area, double* length, cam_contour_pos* pos) const;
    // The answer of the first cast from the loop's probe point over against's edges (see
    // cam_ray_casts); CAM_UNDETERMINED where either was not walked; CAM_INSIDE over the
    // enclosing loop left unwalked.
    int answer(const cam_contour* loop, const cam_contour* against) const;

private:
    struct Walk {
        const cam_contour* loop;
        double rightmost, area, length;
        cam_contour_pos pos;
        std::vector<char> keepsOff; // each other loop's box
        std::unique_ptr<cam_ray_casts> casts; // null for the enclosing loop left unwalked
    };
    size_t indexOf(const cam_contour* loop) const;
    bool walkByBounds(const cam_enclosing_loop& enclosing, Walk& walk) const;
    std::vector<Walk> walks_;
};

// Nests closed loops (an offset's combined loops) into regions appended to out (a new list when
// null), which is returned. The loops are ranked as nesting candidates; a clockwise loop that no
// outer loop encloses is dropped with everything inside it; each counter-clockwise loop then
// takes every later loop around whose probe point it lies as its islands, and forms a region
// when the loops' net area is positive and no sliver (`cam_area_is_sliver` with their total
// length). The loops move into the regions or are freed; the list is left empty. Walks of the
// loops, when given, were made of them as they are (some of them may have gone since).
geo_list* cam_regions_from_loops(geo_list* loops, geo_list* out, const cam_loop_walks* walks = nullptr);

// CAM_OK for a region that can be offset and cut: every contour closed, connected, of some
// area and crossing no other; else CAM_OFFSET_FAILED (CAM_OUT_OF_MEMORY when out of memory,
// CAM_COORDINATES_TOO_LARGE where the point tolerance does not resolve its coordinates).
int cam_region_check(const cam_region* region);

// Copies of the edges in a new list; null when out of memory (nothing stays allocated).
geo_list* cam_edges_copy(const geo_list* edges);

// A region of a copy of the contour alone, turned counter-clockwise (ccw) or clockwise; null
// when out of memory.
cam_region* cam_region_of_contour_copy(const cam_contour* contour, bool ccw);
// The material of the region whatever its contours' contact: its outer contour minus the union of
// its islands, each turned counter-clockwise, as regions appended to out. False when out of
// memory.
bool cam_region_material(const cam_region* region, geo_list* out);

// A list of regions owned with them, for working lists.
struct cam_owned_regions {
    geo_list* list = geo_list_new(); // null when out of memory
    cam_owned_regions() = default;
    cam_owned_regions(const cam_owned_regions&) = delete;
    cam_owned_regions& operator=(const cam_owned_regions&) = delete;
    ~cam_owned_regions();
    int count() const { return geo_list_count(list); }
    cam_region* first() const { return static_cast<cam_region*>(geo_list_first_data(list)); }
    // Frees the regions, keeping the list.
    void clear();
};
