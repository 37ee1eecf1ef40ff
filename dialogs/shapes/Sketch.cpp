/*
 * Records outlines in the order they are added and draws nothing itself. The composite figures are
 * built from the basic shapes, and CentreLines and ReferenceMark switch the pen without restoring
 * it, so a caller wanting another pen sets it after them.
 */
#include "dialogs/shapes/Sketch.h"

#include <algorithm>
#include <cmath>

namespace {
// Far outside the panel, yet small enough for every drawing call's integer arithmetic.
constexpr double kPixelBound = 100000;
}  // namespace

int Sketch::Pixel(double value)
{
    // NaN passes through std::clamp unchanged, and converting it to int is undefined, so it is
    // caught first.
    if (std::isnan(value)) return 0;
    // Clamping must come before the cast, since a double beyond int's range has no defined
    // conversion; infinity becomes 100000.
    return static_cast<int>(std::clamp(value, -kPixelBound, kPixelBound));
}

void Sketch::Add(SketchShape::Kind kind, SketchPoint a, SketchPoint b, SketchPoint c, double radius)
{
    // The pen is copied into the shape, so a later SetPen affects later shapes only.
    shapes.push_back({kind, current, a, b, c, radius, {}});
}

void Sketch::Line(SketchPoint from, SketchPoint to)
{
    Add(SketchShape::Kind::Line, from, to);
}

void Sketch::Arc(SketchPoint from, SketchPoint to, SketchPoint centre)
{
    Add(SketchShape::Kind::Arc, from, to, centre);
}

void Sketch::Pie(SketchPoint from, SketchPoint to, SketchPoint centre)
{
    Add(SketchShape::Kind::Pie, from, to, centre);
}

void Sketch::Ellipse(SketchPoint corner, SketchPoint size)
{
    Add(SketchShape::Kind::Ellipse, corner, size);
}

void Sketch::Rectangle(SketchPoint corner, SketchPoint size)
{
    Add(SketchShape::Kind::Rectangle, corner, size);
}

void Sketch::RoundedRectangle(SketchPoint corner, SketchPoint size, double radius)
{
    Add(SketchShape::Kind::RoundedRectangle, corner, size, {}, radius);
}

// Text is always black, whatever pen the outlines were drawn with.
void Sketch::Text(SketchPoint corner, const std::string& text)
{
    shapes.push_back({SketchShape::Kind::Text, SketchPens::kOutline, corner, {}, {}, 0, text});
}

void Sketch::CentreLines(int bottom)
{
    SetPen(SketchPens::kCentreLine);
    Line({25, kCentre}, {275, kCentre});
    Line({kCentre, 25}, {kCentre, bottom});
}

void Sketch::ReferenceMark(SketchPoint p)
{
    SetPen(SketchPens::kMark);
    // Equal ends make a full circle, here 6 pixels from the centre.
    Arc({p.x - 6, p.y}, {p.x - 6, p.y}, p);
    Line({p.x - 10, p.y - 10}, {p.x + 10, p.y + 10});
    Line({p.x - 10, p.y + 10}, {p.x + 10, p.y - 10});
}

void Sketch::Tool(double x, double y)
{
    Ellipse({Pixel(x) - 10, Pixel(y) - 10}, {20, 20});
}
