#pragma once
// The dialog of a rectangular array of holes: the reference point and which point of the
// rectangle it is, length, width, the number of holes along each, the outline or the full
// array, and the rotation about the reference point, with the hole cycle and its Z values.
#include "dialogs/holes_tools/HoleDialog.h"
#include "operations/records/opHolePatterns.h"

class RectHoles : public HoleDialog<opHoleRectangle> {
public:
    static constexpr int kId = 10081;
    enum ControlId {
        ID_PREVIEW = 10144,
        ID_X = 10076,
        ID_Y = 10077,
        ID_LENGTH = 10078,
        ID_WIDTH = 10079,
        ID_NUMBER_IN_LENGTH = 10080,
        ID_NUMBER_IN_WIDTH = 10082,
        ID_ROTATE_ANGLE = 10195,
        ID_REFERENCE = 10037,
        ID_PATTERN = 10083,
    };

    RectHoles(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Rectangle of Holes",
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    Sketch BuildSketch() const override;

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* lengthText = nullptr;
    wxTextCtrl* widthText = nullptr;
    wxTextCtrl* numberInLengthText = nullptr;
    wxTextCtrl* numberInWidthText = nullptr;
    wxTextCtrl* rotateAngleText = nullptr;
    wxRadioBox* referenceRadio = nullptr;
    wxRadioBox* patternRadio = nullptr;

private:
    void BuildControls() override;
    HolePoint CheckPoint(const HoleRectangleParams& r) const override { return {r.Xstart, r.Ystart}; }
};
