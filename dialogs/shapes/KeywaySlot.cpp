#include "dialogs/shapes/KeywaySlot.h"

#include "dialogs/shapes/SlotSketches.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

KeywaySlot::KeywaySlot(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                       long style)
    : ShapeDialog("Keyway Slot")
{
    CreateDialog(parent, id, title, pos, size, style);
}

void KeywaySlot::BuildControls()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreatePreview(ID_PREVIEW), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateText("Coordinates of Reference Point"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxFlexGridSizer* grid = CreateFieldGrid();
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &KeywaySlotParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &KeywaySlotParams::Yorign);
    lengthText = BindNumber(AddNumberField(grid, ID_LENGTH, "Length"), &KeywaySlotParams::Length);
    angleText = BindNumber(AddNumberField(grid, ID_ANGLE, "Angle"), &KeywaySlotParams::Angle);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Slot Width"), &KeywaySlotParams::SlotWidth);
    finishText = BindNumber(AddNumberField(grid, ID_FINISH, "Finish Pass"), &KeywaySlotParams::Finish);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(CreatePicture(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    AddZFields(right, zTopText, zDepthText, zStepText);
    right->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetColumns(left, right, true);
}

Sketch KeywaySlot::BuildSketch() const
{
    return SlotSketches::KeywaySlot(SketchNumber(lengthText), SketchNumber(angleText), SketchNumber(widthText));
}
