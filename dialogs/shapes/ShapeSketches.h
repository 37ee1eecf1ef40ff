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

// Forms of a polygon: its diameter is that of the circle inside its flats or around its points.
enum PolygonForm { kInsideFlats = 0, kAroundPoints = 1 };
struct PolygonView {
    int sides = 0;  // fewer than 3 draw a triangle
    double startAngle = 0;
    int form = 0, direction = 0, cutType = 0;
};
// A fixed schematic: the polygon on a circle of 100 pixels radius, its first corner at the start
// angle, the tool at that corner on the side the cut type gives and the path to the next corner
// in the direction of cut; a pocket shows the circle's spiral.
Sketch Polygon(const PolygonView& view);

}  // namespace ShapeSketches
