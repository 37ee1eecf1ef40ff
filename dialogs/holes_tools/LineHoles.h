#pragma once
// The dialog of a line of holes: the first hole, the number of holes, the distance between
// neighbours and the line's direction (typed in degrees, held by the record in radians), with
// the hole cycle and its Z values.
#include "dialogs/holes_tools/HoleDialog.h"
#include "operations/records/opHolePatterns.h"

class LineHoles : public HoleDialog<opHoleLine> {
public:
    static constexpr int kId = 10028;
    enum ControlId {
        ID_PREVIEW = 10141,
        ID_X = 10076,
        ID_Y = 10077,
        ID_NUMBER = 10078,
        ID_INCREMENT = 10079,
        ID_ANGLE = 10080,
    };

    LineHoles(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Line of Holes",
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    Sketch BuildSketch() const override;

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* numberText = nullptr;
    wxTextCtrl* incrementText = nullptr;
    wxTextCtrl* angleText = nullptr;

private:
    void BuildControls() override;
    HolePoint CheckPoint(const HoleLineParams& r) const override { return {r.Xstart, r.Ystart}; }
};
