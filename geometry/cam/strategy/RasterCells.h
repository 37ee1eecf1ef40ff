// The cells of a raster: a region split by horizontal cut lines into pieces that every
// horizontal line crosses at most once, so that one zig-zag clears each.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <cstdint>
#include <vector>

// Edge-use flags of the cells' uses.
enum : std::uint32_t {
    CAM_RASTER_CUT = 0x4,                 // the raster has run along the use
    CAM_RASTER_CUT_WEST = 0x8,            // a cut line running towards -x: part of its cell's top
    CAM_RASTER_CUT_EAST = 0x10,           // a cut line running towards +x: part of its cell's bottom
    CAM_RASTER_START_REACHED = 0x20,      // a pass has reached the use's start: the next may go on from there
    CAM_RASTER_END_REACHED = 0x40,        // the same at the use's end
    CAM_RASTER_ENTERED_AT_START = 0x80,   // the cell was entered at the use's start
    CAM_RASTER_ENTERED_AT_END = 0x100,    // the cell was entered at the use's end
    CAM_RASTER_CUT_UNCLASSIFIED = 0x200,  // a cut line whose class is not yet known
    CAM_RASTER_START_USE = 0x400,         // the raster of the use's cell starts here
};
inline constexpr std::uint32_t CAM_RASTER_CUT_LINE = CAM_RASTER_CUT_WEST | CAM_RASTER_CUT_EAST;
inline constexpr std::uint32_t CAM_RASTER_REACHED = CAM_RASTER_START_REACHED | CAM_RASTER_END_REACHED;

// Contour flags of the cells.
enum : std::uint32_t {
    CAM_RASTER_CELL_FINISHED = 0x4,
    CAM_RASTER_CELL_WEST = 0x8,   // the cell has cut lines of that class
    CAM_RASTER_CELL_EAST = 0x10,
    CAM_RASTER_START_PIECE = 0x400, // where the raster starts; with 0x10 the piece above a split, with 8 below
};

// The cells of a region whose passes run along x: closed counter-clockwise contours of copied
// boundary pieces (keeping their boundary and island flags) and cut lines. A cut runs from
// every event point (where the boundary turns back in y with the material beyond the turn: an
// island's top or bottom, a notch's inner corner) to the nearest boundary towards +x, and in a
// second run over the cells turned half round towards -x, where it stays inside the region.
// Without events the one cell is a copy of the outer contour. A split point inside a cell
// splits that cell along the horizontal through it into the piece above (flagged
// CAM_RASTER_START_PIECE | CAM_RASTER_CELL_EAST) and the piece below (... | CAM_RASTER_CELL_WEST),
// the split line's two uses flagged CAM_RASTER_START_USE. A split point on a cell's outline
// splits nothing: that cell is restarted there (cam_raster_cells_restart_at).
// Empty (nothing owned) when the region cannot be split so; the caller frees the cells
// otherwise.
std::vector<cam_contour*> cam_raster_cells(const cam_region* region, const geo_point* split);

// Restarts the first cell whose outline passes through the point at the point: the use there
// is split (a cut line's twin across with it, so that the two still pair), the first and the
// last use are flagged CAM_RASTER_START_USE with their ends at the point reached, the cell is
// flagged CAM_RASTER_START_PIECE and moves to the front. False when no outline passes there.
bool cam_raster_cells_restart_at(std::vector<cam_contour*>& cells, const geo_point& p);
