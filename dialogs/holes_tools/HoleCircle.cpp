/*
 * Ties the text fields of a bolt-circle dialog to members of its record, and draws the sketch from
 * what the fields hold at the moment, not from the record.
 */
#include "dialogs/holes_tools/HoleCircle.h"

#include "dialogs/holes_tools/HoleSketches.h"

#include <wx/panel.h>

HoleCircle::HoleCircle(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : HoleDialog("Drill Circle")
{
    CreateDialog(parent, id, title, pos, size, style);
}

// Sets the field pointers that BuildSketch reads; they are null until this has run.
void HoleCircle::BuildControls()
{
    auto [left, grid] = CreateFieldColumn(ID_PREVIEW, "Coordinated of Circle Center");
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &HoleCircleParams::Xcen);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &HoleCircleParams::Ycen);
    numberText = BindCount(AddNumberField(grid, ID_NUMBER, "Number of Holes"), &HoleCircleParams::Num);
    diameterText = BindNumber(AddNumberField(grid, ID_DIAMETER, "Circle Diameter"), &HoleCircleParams::Dia);
    startAngleText = BindNumber(AddNumberField(grid, ID_START_ANGLE, "Start Angle"), &HoleCircleParams::StAng);
    SetColumns(left, CreateCycleColumn(false), true);
}

Sketch HoleCircle::BuildSketch() const
{
    // Centre and diameter are not passed on, as the sketch draws its circle at a fixed size.
    return HoleSketches::Circle(SketchNumber(numberText), SketchNumber(startAngleText));
}
