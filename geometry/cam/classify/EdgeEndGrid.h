// The end points of a list's edges in a grid of square cells keyed by the chaining gap, so that
// a chain's next edge is found among the ends near the chain's two ends instead of among all.
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Point.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace cam_chaining {
// The nearest of one edge's ends to a contour's end or start, with its kind: the first smallest
// distance in the order 10, 11, 0, 1.
void nearestOfFour(const geo_point& contourEnd, const geo_point& contourStart, const geo_point& edgeStart,
                   const geo_point& edgeEnd, double& distance, int& kind);
} // namespace cam_chaining

class EdgeEndGrid {
public:
    // Indexes the edges of the list whose ends can be computed, in list order.
    EdgeEndGrid(const geo_list* edges, double gap);
    // The same for a list of other records, whose two ends the function gives (false where it
    // cannot): edge uses, as travelled.
    using EndsOf = bool (*)(const void* data, geo_point* start, geo_point* end);
    EdgeEndGrid(const geo_list* items, double gap, EndsOf ends);

    // The node of the edge that cam_edges_nearest_end finds, with its ends, distance and kind,
    // when that distance is within the gap; null otherwise. With forwardOnly, only the edges
    // that would join the contour as they run (CAM_CHAIN_APPEND, CAM_CHAIN_PREPEND) count.
    geo_list_node* nearestWithinGap(const geo_point& contourEnd, const geo_point& contourStart, geo_point* edgeStart,
                                    geo_point* edgeEnd, double* distance, int* kind, bool forwardOnly = false) const;
    // Forgets the edge of the node, taken off its list.
    void remove(const geo_list_node* node);

private:
    struct Item {
        geo_list_node* node; // null once removed
        geo_point start, end;
    };
    struct Entry {
        std::int64_t row, col;
        std::uint32_t item;
    };
    struct Best {
        std::uint32_t item;
        double distance;
        int kind;
    };
    bool cellOf(const geo_point& p, std::int64_t* row, std::int64_t* col) const;
    void consider(std::uint32_t item, const geo_point& contourEnd, const geo_point& contourStart, bool forwardOnly,
                  Best& best) const;
    void searchAround(const geo_point& p, const geo_point& contourEnd, const geo_point& contourStart, bool forwardOnly,
                      Best& best) const;

    double gap_, cell_;
    bool everywhere_; // a gap without bound: every edge is a candidate
    std::vector<Item> items_; // in list order, so that the lower index wins a tie
    std::vector<Entry> entries_; // one per finite end, sorted by row and column
    std::unordered_map<const geo_list_node*, std::uint32_t> itemOf_;
};
