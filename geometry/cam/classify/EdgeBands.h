// The edges of a list sorted into horizontal bands by their height, so that a ray cast towards
// +x from a point meets only the edges of the point's band instead of the whole list.
#pragma once

#include "geometry/kernel/Edge.h"
#include "geometry/kernel/List.h"

#include <cstddef>
#include <optional>
#include <span>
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
    // none when that may be any edge of the list (no bands, or a coarser tolerance now).
    using Band = std::span<const geo_edge* const>;
    std::optional<Band> near(double y) const;

private:
    std::size_t bandOf(double y) const;

    const geo_list* edges_;
    double margin_, bottom_ = 0, height_ = 0;
    // Band i holds entries_[starts_[i]] up to entries_[starts_[i + 1]]; no bands when empty.
    std::vector<std::size_t> starts_;
    std::vector<const geo_edge*> entries_;
};
