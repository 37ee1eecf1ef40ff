// The cells of a raster: a region split by horizontal cut lines into pieces that every
// horizontal line crosses at most once, so that one zig-zag clears each.
#pragma once

#include "geometry/cam/Contour.h"

#include <cstdint>
#include <vector>

// Edge-use flags of the cells' uses.
enum : std::uint32_t {
    CAM_RASTER_CUT = 0x4,        // the raster has run along the use
    CAM_RASTER_CUT_WEST = 0x8,   // a cut line running towards -x: part of its cell's top
    CAM_RASTER_CUT_EAST = 0x10,  // a cut line running towards +x: part of its cell's bottom
};
inline constexpr std::uint32_t CAM_RASTER_CUT_LINE = CAM_RASTER_CUT_WEST | CAM_RASTER_CUT_EAST;

// The cells of a region whose passes run along x: closed counter-clockwise contours of copied
// boundary pieces (keeping their boundary and island flags) and cut lines. A cut runs from
// every event point (where the boundary turns back in y with the material beyond the turn: an
// island's top or bottom, a notch's inner corner) left and right to the nearest boundary, where
// it stays inside the region. A split point inside the region adds one more cut through it,
// unless it lies at the height of an event. Without events the one cell is a copy of the
// outer contour. Empty (nothing owned) when the region cannot be split so; the caller frees
// the cells otherwise.
std::vector<cam_contour*> cam_raster_cells(const cam_region* region, const geo_point* split);
