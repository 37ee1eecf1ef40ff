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
    CreateDialog(parent, id, title, pos, size, style);
}

void PolygonW::BuildControls()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreatePreview(ID_PREVIEW), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateText("Coordinates of Polygon Center "), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxFlexGridSizer* grid = CreateFieldGrid();
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &PolygonParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &PolygonParams::Yorign);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* formRow = new wxBoxSizer(wxHORIZONTAL);
    formRadio = BindChoice(CreateChoice(ID_FORM, "Form", {"&InsideFlats", "&AroundPoints"}), &PolygonParams::Form);
    formRow->Add(formRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    diameterText = BindNumber(AddNumberField(formRow, ID_DIAMETER, "Diameter"), &PolygonParams::Dia);
    left->Add(formRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxFlexGridSizer* sidesRow = CreateFieldGrid();
    sidesText = BindCount(AddNumberField(sidesRow, ID_SIDES, "Number  of Sides"), &PolygonParams::NumSides);
    startAngleText = BindNumber(AddNumberField(sidesRow, ID_START_ANGLE, "Start Angle"), &PolygonParams::StartAngle);
    left->Add(sidesRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    directionRadio = BindChoice(CreateChoice(ID_DIRECTION, "Direction of Cut", {"CW", "CCW"}), &PolygonParams::Direction);
    cutLineRadio =
        BindChoice(CreateChoice(ID_CUT_LINE, "Cut Line", {"Inside", "Outside", "Groove", "Pocket"}), &PolygonParams::InOut);
    choices->Add(directionRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    choices->Add(cutLineRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    left->Add(choices, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(CreatePicture(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    spiralCheck = BindFlag(CreateSpiralCheck(ID_SPIRAL), &PolygonParams::SpiralStep);
    AddZFields(right, zTopText, zDepthText, zStepText, spiralCheck);
    stepOverSlider = BindStepOver(AddStepOverSlider(right, ID_STEP_OVER, "% Step Over"), &PolygonParams::StepOver);
    StepOverForPocketOnly(stepOverSlider, cutLineRadio);
    right->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetColumns(left, right, false);
}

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
