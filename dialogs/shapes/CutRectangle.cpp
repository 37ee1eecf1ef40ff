/*
 * Lays out the rectangle form, ties its number fields to RectangleParams, and gathers the fields
 * and radio choices into one view for the sketch. The controls must all exist before a sketch is
 * asked for, since their pointers are used unchecked.
 */
#include "dialogs/shapes/CutRectangle.h"

#include "dialogs/shapes/ShapeSketches.h"

#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

CutRectangle::CutRectangle(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
    : ShapeDialog("Cut a rectangle")
{
    CreateDialog(parent, id, title, pos, size, style);
}

void CutRectangle::BuildControls()
{
    auto [left, grid] = CreateFieldColumn(ID_PREVIEW, "Coordinates of Reference Point");
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &RectangleParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &RectangleParams::Yorign);
    lengthText = BindNumber(AddNumberField(grid, ID_LENGTH, "Length"), &RectangleParams::Length);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Width"), &RectangleParams::Width);
    cornerRadiusText = BindNumber(AddNumberField(grid, ID_CORNER_RADIUS, "Corner Radius"), &RectangleParams::CorR);
    rotateAngleText = BindNumber(AddNumberField(grid, ID_ROTATE_ANGLE, "Rotate Angle"), &RectangleParams::RotAngle);
    referenceRadio = CreateReferenceChoice(ID_REFERENCE);
    left->Add(referenceRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    AddCutChoices(left, ID_DIRECTION, directionRadio, ID_TYPE, "Type", typeRadio);
    ZColumn z;
    // The callback takes typeRadio from the dialog when it runs, so the cut choices are added
    // before the Z column is created.
    z.below = [this](wxSizer* column) { stepOverSlider = AddStepOver(column, ID_STEP_OVER, "% Step Over", typeRadio); };
    SetColumns(left, CreateZColumn(zTopText, zDepthText, zStepText, z), false);
}

Sketch CutRectangle::BuildSketch() const
{
    // Position, rotation and Z levels are left out, so the sketch does not follow them. The three
    // choices go in as zero-based button indexes, which ties the order of the radio buttons to
    // what ShapeSketches::Rectangle expects.
    ShapeSketches::RectangleView view;
    view.length = SketchNumber(lengthText);
    view.width = SketchNumber(widthText);
    view.cornerRadius = SketchNumber(cornerRadiusText);
    view.reference = referenceRadio->GetSelection();
    view.direction = directionRadio->GetSelection();
    view.cutType = typeRadio->GetSelection();
    return ShapeSketches::Rectangle(view);
}
