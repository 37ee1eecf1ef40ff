/*
 * Binds the entry fields and the pattern choice to members of the rectangular-array record, and
 * builds the preview from what the controls show at that moment. The selections of the two radio
 * boxes go to the sketch as plain indices, so the order of their entries carries meaning.
 */
#include "dialogs/holes_tools/RectHoles.h"

#include "dialogs/holes_tools/HoleSketches.h"

#include <wx/panel.h>

RectHoles::RectHoles(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                     long style)
    : HoleDialog("Rectangular Array of holes")
{
    // Called from this constructor's body because a virtual call made while the base is still
    // being constructed would not reach this class's overrides.
    CreateDialog(parent, id, title, pos, size, style);
}

void RectHoles::BuildControls()
{
    auto [left, grid] = CreateFieldColumn(ID_PREVIEW, "Coordinates of Reference Point");
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &HoleRectangleParams::Xstart);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &HoleRectangleParams::Ystart);
    lengthText = BindNumber(AddNumberField(grid, ID_LENGTH, "Length"), &HoleRectangleParams::Length);
    widthText = BindNumber(AddNumberField(grid, ID_WIDTH, "Width"), &HoleRectangleParams::Width);
    numberInLengthText =
        BindCount(AddNumberField(grid, ID_NUMBER_IN_LENGTH, "Number in Length"), &HoleRectangleParams::NumLength);
    numberInWidthText =
        BindCount(AddNumberField(grid, ID_NUMBER_IN_WIDTH, "Number in Width"), &HoleRectangleParams::NumWidth);
    rotateAngleText = BindNumber(AddNumberField(grid, ID_ROTATE_ANGLE, "Rotate Angle"), &HoleRectangleParams::RotAngle);
    referenceRadio = CreateReferenceChoice(ID_REFERENCE);
    left->Add(referenceRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    // The order of the labels matters: BuildSketch passes the index on, and the sketch takes 0 as
    // the outline and anything else as the full array.
    patternRadio =
        BindChoice(CreateChoice(ID_PATTERN, "Pattern", {"Outline Only", "Full Array"}), &HoleRectangleParams::Pattern);
    left->Add(patternRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    SetColumns(left, CreateCycleColumn(true), true);
}

Sketch RectHoles::BuildSketch() const
{
    HoleSketches::RectangleView view;
    view.length = SketchNumber(lengthText);
    view.width = SketchNumber(widthText);
    view.holesInLength = SketchNumber(numberInLengthText);
    view.holesInWidth = SketchNumber(numberInWidthText);
    // The index must follow the numbering of RectangleView::reference, from 0 for NW to 4 for SE.
    view.reference = referenceRadio->GetSelection();
    view.pattern = patternRadio->GetSelection();
    return HoleSketches::Rectangle(view);
}
