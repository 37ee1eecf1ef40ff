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
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreatePreview(ID_PREVIEW), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateText("Coordinates of Reference Point"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxFlexGridSizer* grid = CreateFieldGrid();
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &RectangleParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &RectangleParams::Yorign);
    lengthText = BindNumber(AddNumberField(grid, ID_LENGTH, "Length"), &RectangleParams::Length);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Width"), &RectangleParams::Width);
    cornerRadiusText = BindNumber(AddNumberField(grid, ID_CORNER_RADIUS, "Corner Radius"), &RectangleParams::CorR);
    rotateAngleText = BindNumber(AddNumberField(grid, ID_ROTATE_ANGLE, "Rotate Angle"), &RectangleParams::RotAngle);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    referenceRadio =
        BindChoice(CreateChoice(ID_REFERENCE, "Reference Point", {"NW", "NE", "Cen", "SW", "SE"}), &RectangleParams::Orign);
    left->Add(referenceRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    directionRadio = BindChoice(CreateChoice(ID_DIRECTION, "Direction of Cut", {"CW", "CCW"}), &RectangleParams::Direction);
    typeRadio = BindChoice(CreateChoice(ID_TYPE, "Type", {"Inside", "Outside", "Groove", "Pocket"}), &RectangleParams::InOut);
    choices->Add(directionRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    choices->Add(typeRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    left->Add(choices, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(CreatePicture(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    AddZFields(right, zTopText, zDepthText, zStepText);
    stepOverSlider = BindStepOver(AddStepOverSlider(right, ID_STEP_OVER, "% Step Over"), &RectangleParams::StepOver);
    StepOverForPocketOnly(stepOverSlider, typeRadio);
    right->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetColumns(left, right, false);
}

Sketch CutRectangle::BuildSketch() const
{
    ShapeSketches::RectangleView view;
    view.length = SketchNumber(lengthText);
    view.width = SketchNumber(widthText);
    view.cornerRadius = SketchNumber(cornerRadiusText);
    view.reference = referenceRadio->GetSelection();
    view.direction = directionRadio->GetSelection();
    view.cutType = typeRadio->GetSelection();
    return ShapeSketches::Rectangle(view);
}
