// Whether two rings of a pocket, one a step inside the other, leave material standing between
// them: a bound cheap enough to ask at every level, before measuring what stands by booleans.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/NearestUses.h"

#include <optional>

#include <utility>
#include <vector>

// Straight moves of the tool besides a loop, from the first point to the second and back.
using cam_reach_segments = std::vector<std::pair<geo_point, geo_point>>;

// The nearest-point index of the loop last asked about as the next one, kept for the question
// after, where that loop is the ring: the rings of a pocket are asked about level by level.
struct cam_ring_reach_index {
    std::optional<cam_nearest_uses> next;
};

// Whether a tool of the given radius run along the closed loop ring, and along next, the loop
// of ring's offset inwards by step (with whatever that offset kept or cut off), and along the
// excursions out of next's corners, reaches every point inside ring that lies at least the
// radius from ring and not inside next's loop. True only where the bound shows it; false
// where it cannot: a stretch of ring whose offset next dropped (a lobe the next ring no longer
// enters), a corner too sharp for the band, a step of twice the radius or more, a curve other
// than a line or an arc, or a search grown too long. With index, its loop's index serves where
// that loop is the ring, and it keeps next's index after. ring_area, when the caller has it, is
// the ring's cam_contour_area.
bool cam_ring_band_reached(const cam_contour* ring, const cam_contour* next, const cam_reach_segments& excursions,
                           double step, double radius, cam_ring_reach_index* index = nullptr,
                           std::optional<double> ring_area = std::nullopt);
