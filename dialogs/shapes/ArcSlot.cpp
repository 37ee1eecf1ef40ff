#include "dialogs/shapes/ArcSlot.h"

#include "dialogs/shapes/SlotSketches.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

ArcSlot::ArcSlot(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style)
    : ShapeDialog("Arc Slot")
{
    CreateDialog(parent, id, title, pos, size, style);
}

void ArcSlot::BuildControls()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreatePreview(ID_PREVIEW), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateText("Coordinates of Arc Center"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxFlexGridSizer* grid = CreateFieldGrid();
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &ArcSlotParams::Xcen);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &ArcSlotParams::Ycen);
    radiusText = BindNumber(AddNumberField(grid, ID_RADIUS, "Arc Radius"), &ArcSlotParams::Radius);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Slot Width"), &ArcSlotParams::SlotWidth);
    startAngleText = BindNumber(AddNumberField(grid, ID_START_ANGLE, "Start Angle", nullptr, 50), &ArcSlotParams::StAngle);
    arcAngleText = BindNumber(AddNumberField(grid, ID_ARC_ANGLE, "Arc Angle"), &ArcSlotParams::ArcAngle);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(CreatePicture(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    AddZFields(right, zTopText, zDepthText, zStepText);
    right->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetColumns(left, right, false);
}

Sketch ArcSlot::BuildSketch() const
{
    return SlotSketches::ArcSlot(SketchNumber(radiusText), SketchNumber(widthText), SketchNumber(startAngleText),
                                 SketchNumber(arcAngleText));
}
