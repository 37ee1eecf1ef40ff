#include "dialogs/shapes/SurfaceD.h"

#include "dialogs/shapes/ShapeSketches.h"

#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

SurfaceD::SurfaceD(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : ShapeDialog("Surface stock")
{
    CreateDialog(parent, id, title, pos, size, style);
}

void SurfaceD::BuildControls()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreatePreview(ID_PREVIEW), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateBoldText("Tool starts and ends off work"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateText("Coordinates of Reference Point"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxFlexGridSizer* grid = CreateFieldGrid();
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &SurfaceParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &SurfaceParams::Yorign);
    lengthText = BindNumber(AddNumberField(grid, ID_LENGTH, "Length"), &SurfaceParams::Length);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Width"), &SurfaceParams::Width);
    rotateAngleText = BindNumber(AddNumberField(grid, ID_ROTATE_ANGLE, "Rotate Angle"), &SurfaceParams::RotAngle);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    referenceRadio =
        BindChoice(CreateChoice(ID_REFERENCE, "Reference Point", {"NW", "NE", "Cen", "SW", "SE"}), &SurfaceParams::Orign);
    left->Add(referenceRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(CreatePicture(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    AddZFields(right, zTopText, zDepthText, zStepText);
    stepOverSlider = BindStepOver(AddStepOverSlider(right, ID_STEP_OVER, "% Step Over"), &SurfaceParams::StepOver);
    right->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetColumns(left, right, true);
}

Sketch SurfaceD::BuildSketch() const
{
    return ShapeSketches::Surface(SketchNumber(lengthText), SketchNumber(widthText), referenceRadio->GetSelection());
}
