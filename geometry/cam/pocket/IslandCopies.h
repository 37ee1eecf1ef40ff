// The uses of a region's islands that the regions a stepover inside (an offset less those
// islands) keep whole copies of, and from them smaller operands for the rest booleans of a
// level, which then cost in proportion to where rest can be rather than to the islands' size.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <unordered_map>
#include <utility>
#include <vector>

struct cam_island_copies {
    std::vector<const cam_contour*> islands;
    std::vector<std::vector<const cam_edge_use*>> uses; // each island's, in travel order
    std::vector<std::vector<char>> copied;              // whether a region of next copies the use whole
    // Each use of next that is such a copy: the island and the index of the use copied.
    std::unordered_map<const cam_edge_use*, std::pair<int, int>> copies;
};

// Finds which uses of r's islands the regions of next copy whole (bit for bit the same ends and
// middle); false when out of memory.
bool cam_island_copies_find(const cam_region* r, const geo_list* next, cam_island_copies* out);

// The runs of the island's uses that no region of next copies whole, as open contours in the
// island's order, appended to runs; one null run stands for the whole island when none of its
// uses is copied. A copied use lies on a next region's outline, never outside them all, so only
// these runs can hold stretches of the island outside the next regions. False when out of memory.
bool cam_island_uncopied_runs(const cam_island_copies& copies, int island, std::vector<cam_contour*>& runs);

// Copies of r and of the regions of next in which runs of copied island uses far from every
// other outline are each replaced by one line (the same line in both), for the rest of r
// against next grown by the tool radius: the parts of r shrunk by the radius outside the grown
// regions are the same. *shortened tells whether any run was replaced; when none was, nothing
// is made. False when out of memory.
bool cam_rest_operands_shortened(const cam_island_copies& copies, const cam_region* r, const geo_list* next,
                                 double radius, cam_region** r_out, geo_list* next_out, bool* shortened);
