/*
 * Builds the keyway dialog from the base class's parts: a preview with its grid of fields on the
 * left, the Z levels on the right. Each field is bound to its record member when created, and
 * BuildSketch reads the fields back whenever the preview is painted.
 */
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
    auto [left, grid] = CreateFieldColumn(ID_PREVIEW, "Coordinates of Reference Point");
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &KeywaySlotParams::Xorign);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &KeywaySlotParams::Yorign);
    lengthText = BindNumber(AddNumberField(grid, ID_LENGTH, "Length"), &KeywaySlotParams::Length);
    angleText = BindNumber(AddNumberField(grid, ID_ANGLE, "Angle"), &KeywaySlotParams::Angle);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Slot Width"), &KeywaySlotParams::SlotWidth);
    finishText = BindNumber(AddNumberField(grid, ID_FINISH, "Finish Pass"), &KeywaySlotParams::Finish);
    // The three pointers are filled by this call; the flag centres the Z column against the taller
    // left one.
    SetColumns(left, CreateZColumn(zTopText, zDepthText, zStepText), true);
}

Sketch KeywaySlot::BuildSketch() const
{
    // Works from the texts as they stand, not from the record, so the picture follows the typing.
    // The position and the finish allowance are not passed on and leave the picture unchanged.
    return SlotSketches::KeywaySlot(SketchNumber(lengthText), SketchNumber(angleText), SketchNumber(widthText));
}
