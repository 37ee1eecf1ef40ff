/*
 * Lets GoogleTest print a shape in readable form and gives the tests short builders for expected
 * shapes. PrintTo is found through the namespace of its argument, so it has to stay in the same
 * namespace as SketchShape. The builders fill the fields by position and leave those a kind does
 * not use empty.
 */
#pragma once
// Sketch shapes print as "Line blue/1/short-dash (150,100)-(170,95)" in failure messages.
#include "dialogs/shapes/Sketch.h"

#include <ostream>

inline void PrintTo(const SketchShape& s, std::ostream* os)
{
    // The tables are indexed by the enumerators' values, so a change to an enum's order or length
    // needs the same change here.
    static const char* const kinds[] = {"Line", "Arc", "Pie", "Ellipse", "Rectangle", "RoundedRectangle", "Text"};
    static const char* const colours[] = {"black", "blue", "red", "green"};
    static const char* const dashes[] = {"solid", "dot-dash", "short-dash"};
    *os << kinds[static_cast<int>(s.kind)] << ' ' << colours[static_cast<int>(s.pen.colour)] << '/' << s.pen.width
        << '/' << dashes[static_cast<int>(s.pen.dash)] << " (" << s.a.x << ',' << s.a.y << ")-(" << s.b.x << ','
        << s.b.y << ')';
    if (s.kind == SketchShape::Kind::Arc || s.kind == SketchShape::Kind::Pie) *os << " about (" << s.c.x << ',' << s.c.y << ')';
    if (s.kind == SketchShape::Kind::RoundedRectangle) *os << " r " << s.radius;
    if (s.kind == SketchShape::Kind::Text) *os << " \"" << s.text << '"';
}

// Shapes as the tests write them.
namespace SketchShapes {
inline SketchShape Line(SketchPen pen, SketchPoint a, SketchPoint b)
{
    return {SketchShape::Kind::Line, pen, a, b, {}, 0, {}};
}
// Equal from and to points stand for a full circle, as in the reference mark.
inline SketchShape Arc(SketchPen pen, SketchPoint from, SketchPoint to, SketchPoint centre)
{
    return {SketchShape::Kind::Arc, pen, from, to, centre, 0, {}};
}
// The second point is a size, not the opposite corner, and PrintTo shows it as it stands.
inline SketchShape Ellipse(SketchPen pen, SketchPoint corner, SketchPoint size)
{
    return {SketchShape::Kind::Ellipse, pen, corner, size, {}, 0, {}};
}
inline SketchShape Rectangle(SketchPen pen, SketchPoint corner, SketchPoint size)
{
    return {SketchShape::Kind::Rectangle, pen, corner, size, {}, 0, {}};
}
inline SketchShape RoundedRectangle(SketchPen pen, SketchPoint corner, SketchPoint size, double radius)
{
    return {SketchShape::Kind::RoundedRectangle, pen, corner, size, {}, radius, {}};
}
inline SketchShape Text(SketchPoint corner, const char* text)
{
    return {SketchShape::Kind::Text, SketchPens::kOutline, corner, {}, {}, 0, text};
}
}  // namespace SketchShapes
