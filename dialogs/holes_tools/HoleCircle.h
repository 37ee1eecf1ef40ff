#pragma once
// The dialog of a bolt circle: centre, number of holes, circle diameter and the angle of the
// first hole, with the hole cycle and its Z values.
#include "dialogs/holes_tools/HoleDialog.h"
#include "operations/records/opHolePatterns.h"

class HoleCircle : public HoleDialog<opHoleCircle> {
public:
    static constexpr int kId = 10028;
    enum ControlId {
        ID_PREVIEW = 10138,
        ID_X = 10062,
        ID_Y = 10063,
        ID_NUMBER = 10064,
        ID_DIAMETER = 10065,
        ID_START_ANGLE = 10066,
    };

    HoleCircle(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Hole Circle",
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    Sketch BuildSketch() const override;

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* numberText = nullptr;
    wxTextCtrl* diameterText = nullptr;
    wxTextCtrl* startAngleText = nullptr;

private:
    void BuildControls() override;
    HolePoint CheckPoint(const HoleCircleParams& r) const override { return {r.Xcen, r.Ycen}; }
};
