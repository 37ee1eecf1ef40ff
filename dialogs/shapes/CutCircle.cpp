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
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreatePreview(ID_PREVIEW), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateText("Coordinates of Circle Center"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxFlexGridSizer* grid = CreateFieldGrid();
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &CircleParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &CircleParams::Yorign);
    diameterText = BindNumber(AddNumberField(grid, ID_DIAMETER, "Diameter"), &CircleParams::Dia);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    directionRadio = BindChoice(CreateChoice(ID_DIRECTION, "Direction of Cut", {"CW", "CCW"}), &CircleParams::Direction);
    typeRadio = BindChoice(CreateChoice(ID_TYPE, "Type", {"Inside", "Outside", "Groove", "Pocket"}), &CircleParams::InOut);
    choices->Add(directionRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    choices->Add(typeRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    left->Add(choices, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(CreatePicture(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    spiralCheck = BindFlag(CreateSpiralCheck(ID_SPIRAL), &CircleParams::SpiralStep);
    AddZFields(right, zTopText, zDepthText, zStepText, spiralCheck);
    stepOverSlider = BindStepOver(AddStepOverSlider(right, ID_STEP_OVER, "% step Over"), &CircleParams::StepOver);
    StepOverForPocketOnly(stepOverSlider, typeRadio);
    right->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetColumns(left, right, false);
}

Sketch CutCircle::BuildSketch() const
{
    return ShapeSketches::Circle(typeRadio->GetSelection(), directionRadio->GetSelection());
}
