#include "dialogs/shapes/Link.h"

#include "dialogs/shapes/SlotSketches.h"

#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

Link::Link(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : ShapeDialog("Cut a rectangle")
{
    CreateDialog(parent, id, title, pos, size, style);
}

void Link::BuildControls()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreatePreview(ID_PREVIEW), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(CreateText("Coordinates of Referene Point"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxFlexGridSizer* grid = CreateFieldGrid();
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &LinkParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &LinkParams::Yorign);
    lengthText = BindNumber(AddNumberField(grid, ID_LENGTH, "Length"), &LinkParams::Length);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Width"), &LinkParams::Width);
    radius1Text = BindNumber(AddNumberField(grid, ID_RADIUS1, "Radius1"), &LinkParams::R1);
    radius2Text = BindNumber(AddNumberField(grid, ID_RADIUS2, "Radius2"), &LinkParams::R2);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    directionRadio = BindChoice(CreateChoice(ID_DIRECTION, "Direction of Cut", {"CW", "CCW"}), &LinkParams::Direction);
    left->Add(directionRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(CreatePicture(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    AddZFields(right, zTopText, zDepthText, zStepText);
    right->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetColumns(left, right, false);
}

Sketch Link::BuildSketch() const
{
    return SlotSketches::Link(SketchNumber(lengthText), SketchNumber(widthText), SketchNumber(radius1Text),
                              SketchNumber(radius2Text));
}
