/*
 * Lays out the controls of a regular polygon and ties each to a member of the operation's record
 * through the Bind calls. BuildControls fills the control pointers; BuildSketch later reads some
 * of them back to describe the preview, so it needs a dialog whose controls are already made.
 */
#include "dialogs/shapes/PolygonW.h"

#include "dialogs/shapes/ShapeSketches.h"

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

PolygonW::PolygonW(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : ShapeDialog("PolygonW")
{
    // The pure virtual BuildControls can reach this class only once the base part is constructed,
    // so the window is created here and not in the base constructor.
    CreateDialog(parent, id, title, pos, size, style);
}

void PolygonW::BuildControls()
{
    auto [left, grid] = CreateFieldColumn(ID_PREVIEW, "Coordinates of Polygon Center ");
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &PolygonParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &PolygonParams::Yorign);
    auto* formRow = new wxBoxSizer(wxHORIZONTAL);
    formRadio = BindChoice(CreateChoice(ID_FORM, "Form", {"&InsideFlats", "&AroundPoints"}), &PolygonParams::Form);
    formRow->Add(formRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    diameterText = BindNumber(AddNumberField(formRow, ID_DIAMETER, "Diameter"), &PolygonParams::Dia);
    left->Add(formRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    wxFlexGridSizer* sidesRow = CreateFieldGrid();
    sidesText = BindCount(AddNumberField(sidesRow, ID_SIDES, "Number  of Sides"), &PolygonParams::NumSides);
    startAngleText = BindNumber(AddNumberField(sidesRow, ID_START_ANGLE, "Start Angle"), &PolygonParams::StartAngle);
    left->Add(sidesRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    AddCutChoices(left, ID_DIRECTION, directionRadio, ID_CUT_LINE, "Cut Line", cutLineRadio);
    ZColumn z;
    // The step-over row takes cutLineRadio, so AddCutChoices must have filled that pointer before
    // the column is built.
    z.besideZTop = [this] { return spiralCheck = CreateSpiral(ID_SPIRAL); };
    z.below = [this](wxSizer* column) {
        stepOverSlider = AddStepOver(column, ID_STEP_OVER, "% Step Over", cutLineRadio);
    };
    SetColumns(left, CreateZColumn(zTopText, zDepthText, zStepText, z), false);
}

// Half-typed text counts as 0 here and raises no message. The centre and diameter are not passed
// on, so changing them leaves the picture as it is.
Sketch PolygonW::BuildSketch() const
{
    ShapeSketches::PolygonView view;
    view.sides = SketchCount(sidesText);
    view.startAngle = SketchNumber(startAngleText);
    view.form = formRadio->GetSelection();
    view.direction = directionRadio->GetSelection();
    view.cutType = cutLineRadio->GetSelection();
    return ShapeSketches::Polygon(view);
}
