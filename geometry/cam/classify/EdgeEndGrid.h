// The end points of a list's edges in a grid of square cells keyed by the chaining gap, so that
// a chain's next edge is found among the ends near the chain's two ends instead of among all.
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Point.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

    // Marks the items that travel against the way their ends run (ends given as start, end):
    // they join a contour as they travel reversed.
    void markBackward(const std::function<bool(const void* data)>& backward);
    // Whether items were marked, and whether the node's item is marked backward.
    bool directed() const { return directed_; }
    bool backward(const geo_list_node* node) const;

    // The node of the edge that cam_edges_nearest_end finds, with its ends, distance and kind,
    // when that distance is within the gap; null otherwise. With forwardOnly, only the edges
    // that would join the contour as they travel (CAM_CHAIN_APPEND, CAM_CHAIN_PREPEND, or the
    // reversed kinds for an item marked backward) count.
    geo_list_node* nearestWithinGap(const geo_point& contourEnd, const geo_point& contourStart, geo_point* edgeStart,
                                    geo_point* edgeEnd, double* distance, int* kind, bool forwardOnly = false) const;
    // nearestWithinGap; but where that edge would join against the way it travels and one that
    // joins as it travels lies no more than the point tolerance farther, that one. At a point
    // where two stretches of outline meet, the chain then goes on along the way it came.
    geo_list_node* nearestAlongTravel(const geo_point& contourEnd, const geo_point& contourStart, geo_point* edgeStart,
                                      geo_point* edgeEnd, double* distance, int* kind) const;
    // Forgets the edge of the node, taken off its list.
    void remove(const geo_list_node* node);

private:
    struct Item {
        geo_list_node* node; // null once removed
        geo_point start, end;
        bool backward;
    };
    // An end in its cell's chain of ends.
    struct Entry {
        std::uint32_t item, next;
    };
    // A slot of an open-addressed table: a key of two numbers (a cell's row and column, or a
    // node's address) and the first entry of the cell's chain or the node's item; empty while
    // the value is none.
    struct Slot {
        std::int64_t a, b;
        std::uint32_t value;
    };
    struct Best {
        std::uint32_t item;
        double distance;
        int kind;
    };
    bool cellOf(const geo_point& p, std::int64_t* row, std::int64_t* col) const;
    // The cell index of a coordinate.
    std::int64_t indexOf(double v) const;
    void consider(std::uint32_t item, const geo_point& contourEnd, const geo_point& contourStart, bool forwardOnly,
                  Best& best) const;
    // Visits the items with an end in the cells that the gap about the point reaches into.
    template <class Visit> void forEachNear(const geo_point& p, Visit visit) const;
    // Slots for the keys, at most half of them taken, so that every probe ends at the key or a gap.
    static std::vector<Slot> slotsFor(std::size_t keys);
    // The slot holding the key, or the empty one where it would go.
    static std::size_t slotOf(const std::vector<Slot>& slots, std::int64_t a, std::int64_t b);

    double gap_, cell_;
    bool everywhere_; // a gap without bound: every edge is a candidate
    bool directed_ = false;
    std::vector<Item> items_; // in list order, so that the lower index wins a tie
    std::vector<Entry> entries_; // one per finite end
    std::vector<Slot> cells_; // the cells holding ends
    std::vector<Slot> itemOf_; // by the node's address
    // The items about the contour start searched last, kept by the searches: a chain growing at
    // its end searches about the same start again and again.
    mutable geo_point lastStart_ = {0, 0};
    mutable bool haveStart_ = false;
    mutable std::vector<std::uint32_t> startItems_;
};
