#pragma once
// The sketches of the hole-pattern dialogs, from the values their fields show: fixed schematics
// of the bolt circle and the line of holes, and the rectangular array drawn to scale (its
// longer side 260 pixels about the panel's centre, never moved or rotated). A sketch draws at
// most kMaxMarkers hole markers: more would only cover one another.
#include "dialogs/shapes/Sketch.h"

namespace HoleSketches {

inline constexpr int kMaxMarkers = 1000;

// The circle of radius 100 about the panel's centre, the first hole (red, on a dashed radius)
// at the start angle in degrees and the others black, counter-clockwise from it. The count is
// the whole part of what is typed.
Sketch Circle(double holes, double startAngle);

// A line 250 pixels long from a reference point at the lower left (the lower right for
// directions beyond 90 degrees), the holes spread evenly along it; holes is taken as typed.
Sketch Line(double holes, double angle);

struct RectangleView {
    double length = 0, width = 0;
    double holesInLength = 0, holesInWidth = 0;  // as typed
    int reference = 0;                           // 0 NW, 1 NE, 2 centre, 3 SW, 4 SE
    int pattern = 0;                             // 0 outline only, else the full array
};
Sketch Rectangle(const RectangleView& view);

}  // namespace HoleSketches
