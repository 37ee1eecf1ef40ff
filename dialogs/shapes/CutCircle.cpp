/*
 * Lays out the circle form, ties its centre and diameter to CircleParams, and draws a sketch
 * chosen by the two radio boxes alone.
 */
#include "dialogs/shapes/CutCircle.h"

#include "dialogs/shapes/ShapeSketches.h"

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

CutCircle::CutCircle(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : ShapeDialog("Cut a Circle")
{
    CreateDialog(parent, id, title, pos, size, style);
}

void CutCircle::BuildControls()
{
    auto [left, grid] = CreateFieldColumn(ID_PREVIEW, "Coordinates of Circle Center");
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &CircleParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &CircleParams::Yorign);
    diameterText = BindNumber(AddNumberField(grid, ID_DIAMETER, "Diameter"), &CircleParams::Dia);
    AddCutChoices(left, ID_DIRECTION, directionRadio, ID_TYPE, "Type", typeRadio);
    ZColumn z;
    z.besideZTop = [this] { return spiralCheck = CreateSpiral(ID_SPIRAL); };
    // Reads typeRadio when the callback runs, so AddCutChoices has to come before CreateZColumn;
    // otherwise the step-over would be given a null type choice.
    z.below = [this](wxSizer* column) { stepOverSlider = AddStepOver(column, ID_STEP_OVER, "% step Over", typeRadio); };
    SetColumns(left, CreateZColumn(zTopText, zDepthText, zStepText, z), false);
}

Sketch CutCircle::BuildSketch() const
{
    // The diameter is not passed: the picture shows the kind of cut and its direction, not the
    // size entered.
    return ShapeSketches::Circle(typeRadio->GetSelection(), directionRadio->GetSelection());
}
