/*
 * Builds the link dialog: preview, position, size, the two end radii and the direction of cut on
 * the left, the Z levels on the right. Controls are bound to the record as they are made, while
 * the sketch is drawn from what the fields currently show.
 */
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
    auto [left, grid] = CreateFieldColumn(ID_PREVIEW, "Coordinates of Referene Point");
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &LinkParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &LinkParams::Yorign);
    lengthText = BindNumber(AddNumberField(grid, ID_LENGTH, "Length"), &LinkParams::Length);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Width"), &LinkParams::Width);
    radius1Text = BindNumber(AddNumberField(grid, ID_RADIUS1, "Radius1"), &LinkParams::R1);
    radius2Text = BindNumber(AddNumberField(grid, ID_RADIUS2, "Radius2"), &LinkParams::R2);
    // The order of the choices matters, as a radio box reports a position: CW is 0 and CCW is 1.
    directionRadio = BindChoice(CreateChoice(ID_DIRECTION, "Direction of Cut", {"CW", "CCW"}), &LinkParams::Direction);
    // Added to the column and not the grid, so it stands below all the fields.
    left->Add(directionRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    SetColumns(left, CreateZColumn(zTopText, zDepthText, zStepText), false);
}

Sketch Link::BuildSketch() const
{
    // Position and direction are left out, so changing them gives the same picture.
    return SlotSketches::Link(SketchNumber(lengthText), SketchNumber(widthText), SketchNumber(radius1Text),
                              SketchNumber(radius2Text));
}
