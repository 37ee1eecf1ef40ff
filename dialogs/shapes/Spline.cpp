/*
 * Lays out the spline dialog: one column with a picture, the unit label and the number fields, and
 * one with the Z levels and a second picture. Each field is bound to its SplineParams member as it
 * is created, and the text pointers are kept in the class.
 */
#include "dialogs/shapes/Spline.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

Spline::Spline(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
               long style)
    : ShapeDialog("Spline")
{
    CreateDialog(parent, id, title, pos, size, style);
}

void Spline::BuildControls()
{
    const wxSize square(Sketch::kPanelSize, Sketch::kPanelSize);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreatePicture("Bitmaps/SPLINEMEASURE2.xpm", square, wxSUNKEN_BORDER), 0,
              wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    wxFlexGridSizer* grid = CreateFieldGrid();
    x1Text = BindNumber(AddNumberField(grid, ID_X1, "X1"), &SplineParams::X1);
    x2Text = BindNumber(AddNumberField(grid, ID_X2, "X2"), &SplineParams::X2);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Slot Width"), &SplineParams::SlotWidth);
    // The number of splines goes through BindCount, unlike the measurements around it.
    countText = BindCount(AddNumberField(grid, ID_COUNT, "Num Splines"), &SplineParams::NumTeeth);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    left->Add(CreateText("Y zero  must be center of stock"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    ZColumn z;
    z.picture = CreatePicture("Bitmaps/SPLINEMEASURE.xpm", square, wxSUNKEN_BORDER);
    // Only the top field's id is set here; the depth and step ids stay as ZColumn has them.
    z.ids.top = ID_Z_TOP;
    SetColumns(left, CreateZColumn(zTopText, zDepthText, zStepText, z), false);
}
