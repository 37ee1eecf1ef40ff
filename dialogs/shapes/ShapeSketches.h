#pragma once
// The sketches of the circle, rectangle and surface dialogs, from the values their controls
// show. The circle's is a fixed schematic of its cut type and direction; the rectangle and the
// surface are drawn to scale, their larger side 260 pixels long about the panel's centre, but
// never moved or rotated.
#include "dialogs/shapes/Sketch.h"

namespace ShapeSketches {

// Cut types and directions as the records number them.
enum CutType { kInside = 0, kOutside = 1, kGroove = 2, kPocket = 3 };
enum Direction { kClockwise = 0, kCounterClockwise = 1 };
// Reference points: 0 north-west, 1 north-east, 2 centre, 3 south-west, 4 south-east.

Sketch Circle(int cutType, int direction);

struct RectangleView {
    double length = 0, width = 0, cornerRadius = 0;
    int reference = 0, direction = 0, cutType = 0;
};
Sketch Rectangle(const RectangleView& view);

Sketch Surface(double length, double width, int reference);

}  // namespace ShapeSketches
