/*
 * Lays out the arc slot form and ties its number fields to members of ArcSlotParams. The sketch is
 * made from what the fields hold at that moment, so it can be built only once the controls exist.
 */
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
    auto [left, grid] = CreateFieldColumn(ID_PREVIEW, "Coordinates of Arc Center");
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &ArcSlotParams::Xcen);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &ArcSlotParams::Ycen);
    radiusText = BindNumber(AddNumberField(grid, ID_RADIUS, "Arc Radius"), &ArcSlotParams::Radius);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Slot Width"), &ArcSlotParams::SlotWidth);
    startAngleText = BindNumber(AddNumberField(grid, ID_START_ANGLE, "Start Angle", nullptr, 50), &ArcSlotParams::StAngle);
    arcAngleText = BindNumber(AddNumberField(grid, ID_ARC_ANGLE, "Arc Angle"), &ArcSlotParams::ArcAngle);
    // The three Z pointers are still null here; CreateZColumn sets them as it makes the fields.
    SetColumns(left, CreateZColumn(zTopText, zDepthText, zStepText), false);
}

Sketch ArcSlot::BuildSketch() const
{
    // The centre and the Z levels are not passed, so editing them leaves the drawn shape the same.
    return SlotSketches::ArcSlot(SketchNumber(radiusText), SketchNumber(widthText), SketchNumber(startAngleText),
                                 SketchNumber(arcAngleText));
}
