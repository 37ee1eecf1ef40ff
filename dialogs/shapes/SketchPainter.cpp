/*
 * Replays a sketch's shapes on a wxDC in their stored order, so later ones lie over earlier ones.
 * Paint sets the background, brush, font and text colour once and the pen for each shape;
 * PaintShape relies on the brush being transparent whenever it starts.
 */
#include "dialogs/shapes/SketchPainter.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace SketchPainter {
namespace {

const wxColour& ColourOf(SketchColour colour)
{
    switch (colour) {
    case SketchColour::Black: return *wxBLACK;
    case SketchColour::Blue: return *wxBLUE;
    case SketchColour::Red: return *wxRED;
    case SketchColour::Green: return *wxGREEN;
    }
    // Reached only by a value outside the enumeration.
    return *wxBLACK;
}

wxPen PenOf(const SketchPen& pen)
{
    const wxColour& colour = ColourOf(pen.colour);
    const wxPenStyle style = pen.dash == SketchDash::DotDash     ? wxPENSTYLE_DOT_DASH
                             : pen.dash == SketchDash::ShortDash ? wxPENSTYLE_SHORT_DASH
                                                                 : wxPENSTYLE_SOLID;
    return wxPen(colour, pen.width, style);
}

void PaintShape(const SketchShape& s, wxDC& dc)
{
    using Kind = SketchShape::Kind;
    switch (s.kind) {
    case Kind::Line: dc.DrawLine(s.a.x, s.a.y, s.b.x, s.b.y); break;
    case Kind::Arc: dc.DrawArc(s.a.x, s.a.y, s.b.x, s.b.y, s.c.x, s.c.y); break;
    case Kind::Pie:
        // wxWidgets fills an arc with the current brush, which turns the same call into a slice.
        // The transparent brush must be put back afterwards, or the following closed shapes would
        // be filled and hide what lies beneath.
        dc.SetBrush(wxBrush(ColourOf(s.pen.colour)));
        dc.DrawArc(s.a.x, s.a.y, s.b.x, s.b.y, s.c.x, s.c.y);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        break;
    case Kind::Ellipse: dc.DrawEllipse(s.a.x, s.a.y, s.b.x, s.b.y); break;
    case Kind::Rectangle: dc.DrawRectangle(s.a.x, s.a.y, s.b.x, s.b.y); break;
    case Kind::RoundedRectangle: {
        // A corner radius beyond half the shorter side has no shape of its own: round fully.
        const double half = std::min(std::abs(s.b.x), std::abs(s.b.y)) / 2.0;
        // In a box of 260 by 130 a radius of 80 becomes 65. The lower limit matters because
        // wxWidgets reads a negative radius as a proportion of the shorter side; an infinite or
        // NaN radius rounds fully.
        const double radius = std::isfinite(s.radius) ? std::clamp(s.radius, 0.0, half) : half;
        dc.DrawRoundedRectangle(s.a.x, s.a.y, s.b.x, s.b.y, radius);
        break;
    }
    case Kind::Text: dc.DrawText(wxString::FromUTF8(s.text), s.a.x, s.a.y); break;
    }
}

}  // namespace

wxFont LabelFont()
{
    return wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
}

void Paint(const Sketch& sketch, wxDC& dc)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    // Clear fills with the background brush, so that is set first.
    dc.Clear();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetFont(LabelFont());
    dc.SetTextForeground(*wxBLACK);
    for (const SketchShape& shape : sketch.Shapes()) {
        dc.SetPen(PenOf(shape.pen));
        PaintShape(shape, dc);
    }
}

}  // namespace SketchPainter
