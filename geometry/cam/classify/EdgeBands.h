// The edges of a list sorted into horizontal bands by their height, so that a ray cast towards
// +x from a point meets only the edges of the point's band instead of the whole list.
#pragma once

#include "geometry/kernel/Edge.h"
#include "geometry/kernel/List.h"

#include <cstddef>
#include <vector>

// A cast from a point meets the edges that reach within this many numeric tolerances of its
// height.
inline constexpr double kCastMargin = 10;

class EdgeBands {
public:
    // Indexes the list's edges for casts at the current numeric tolerance; the list must
    // outlive the bands and stay unchanged.
    explicit EdgeBands(const geo_list* edges);
    // Indexes them for searches that reach the margin from a height (a cast's margin or more).
    EdgeBands(const geo_list* edges, double margin);

    const geo_list* edges() const { return edges_; }
    // The edges a cast from height y can meet at the current numeric tolerance, in list order;
    // null when that may be any edge of the list (no bands, or a coarser tolerance now).
    const std::vector<const geo_edge*>* near(double y) const;

private:
    std::size_t bandOf(double y) const;

    const geo_list* edges_;
    double margin_, bottom_ = 0, height_ = 0;
    std::vector<std::vector<const geo_edge*>> bands_;
};
