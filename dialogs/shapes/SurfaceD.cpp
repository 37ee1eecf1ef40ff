/*
 * Lays out the surfacing dialog and draws its preview. BuildControls creates the fields and binds
 * them to SurfaceParams, and BuildSketch reads the controls back, so it can run only once they
 * exist.
 */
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
    auto [left, grid] =
        CreateFieldColumn(ID_PREVIEW, "Coordinates of Reference Point", "Tool starts and ends off work");
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &SurfaceParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &SurfaceParams::Yorign);
    lengthText = BindNumber(AddNumberField(grid, ID_LENGTH, "Length"), &SurfaceParams::Length);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Width"), &SurfaceParams::Width);
    rotateAngleText = BindNumber(AddNumberField(grid, ID_ROTATE_ANGLE, "Rotate Angle"), &SurfaceParams::RotAngle);
    referenceRadio = CreateReferenceChoice(ID_REFERENCE);
    left->Add(referenceRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    ZColumn z;
    // The slider is created inside this callback, so stepOverSlider stays null until the callback
    // has run.
    z.below = [this](wxSizer* column) { stepOverSlider = AddStepOver(column, ID_STEP_OVER, "% Step Over"); };
    SetColumns(left, CreateZColumn(zTopText, zDepthText, zStepText, z), true);
}

Sketch SurfaceD::BuildSketch() const
{
    // The button's index is passed on as the reference number, so the buttons must keep the order
    // ScaledArea::Reference expects; no selection, -1, marks the centre. Position and rotation are
    // left out.
    return ShapeSketches::Surface(SketchNumber(lengthText), SketchNumber(widthText), referenceRadio->GetSelection());
}
