#pragma once
// The sketches of the circle, rectangle and surface dialogs, from the values their controls
// show. The circle's is a fixed schematic of its cut type and direction; the rectangle and the
// surface are drawn to scale, their larger side 260 pixels long about the panel's centre, but
// never moved or rotated.
#include "dialogs/shapes/Sketch.h"

#include <optional>

namespace ShapeSketches {

// Cut types and directions as the records number them.
enum CutType { kInside = 0, kOutside = 1, kGroove = 2, kPocket = 3 };
enum Direction { kClockwise = 0, kCounterClockwise = 1 };
// Reference points: 0 north-west, 1 north-east, 2 centre, 3 south-west, 4 south-east.

// An area of length by width scaled so that its larger side is 260 pixels, centred on the panel.
struct ScaledArea {
    double scale, left, right, top, bottom;

    // None when the larger side is not above zero: there is no scale to draw it with.
    static std::optional<ScaledArea> Of(double length, double width)
    {
        const double larger = length > width ? length : width;
        if (!(larger > 0)) return std::nullopt;
        const double s = 260 / larger, middle = Sketch::kCentre;
        return ScaledArea{s, middle - s * length / 2, middle + s * length / 2, middle - s * width / 2,
                          middle + s * width / 2};
    }

    SketchPoint Corner() const { return Sketch::At(left, top); }
    SketchPoint Size() const { return Sketch::At(right - left, bottom - top); }

    SketchPoint Reference(int reference) const
    {
        switch (reference) {
        case 0: return Sketch::At(left, top);
        case 1: return Sketch::At(right, top);
        case 3: return Sketch::At(left, bottom);
        case 4: return Sketch::At(right, bottom);
        default: return {Sketch::kCentre, Sketch::kCentre};
        }
    }
};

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
