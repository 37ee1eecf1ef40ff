/*
 * Binds each entry field to one member of the hole-line record, so the base dialog can move values
 * between the two. The sketch is built from the numbers shown in the fields, not from the record.
 */
#include "dialogs/holes_tools/LineHoles.h"

#include "dialogs/holes_tools/HoleSketches.h"

#include <wx/panel.h>

#include <numbers>

namespace {
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
}  // namespace

LineHoles::LineHoles(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                     long style)
    : HoleDialog("Line of Holes")
{
    CreateDialog(parent, id, title, pos, size, style);
}

void LineHoles::BuildControls()
{
    auto [left, grid] = CreateFieldColumn(ID_PREVIEW, "Coordinates of Reference Point");
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &HoleLineParams::Xstart);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &HoleLineParams::Ystart);
    numberText = BindCount(AddNumberField(grid, ID_NUMBER, "Number of Holes"), &HoleLineParams::Num);
    incrementText = BindNumber(AddNumberField(grid, ID_INCREMENT, "Increment"), &HoleLineParams::Inc);
    // The factor relates the typed degrees to the radians of the record: a typed 90 stands for
    // about 1.5708. BuildSketch passes on the number shown, which is in degrees.
    angleText = BindNumber(AddNumberField(grid, ID_ANGLE, "Angle"), &HoleLineParams::Angle, kDegreesPerRadian);
    SetColumns(left, CreateCycleColumn(false), true);
}

Sketch LineHoles::BuildSketch() const
{
    return HoleSketches::Line(SketchNumber(numberText), SketchNumber(angleText));
}
