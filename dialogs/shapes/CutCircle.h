#pragma once
// The dialog of a circle cut: centre, diameter, direction, cut type (inside, outside, groove
// or pocket), the Z levels, the spiral step and, for a pocket, the step-over.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opCircle.h"

class wxCheckBox;
class wxRadioBox;
class wxSlider;

class CutCircle : public ShapeDialog<opCircle> {
public:
    static constexpr int kId = 10088;
    enum ControlId {
        ID_PREVIEW = 10142,
        ID_X = 10039,
        ID_Y = 10040,
        ID_DIAMETER = 10036,
        ID_DIRECTION = 10087,
        ID_TYPE = 10089,
        ID_Z_TOP = 10041,
        ID_SPIRAL = 10187,
        ID_Z_DEPTH = 10042,
        ID_Z_STEP = 10043,
        ID_STEP_OVER = 10044,
    };

    CutCircle(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Cut Circle",
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    Sketch BuildSketch() const override;

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* diameterText = nullptr;
    wxRadioBox* directionRadio = nullptr;
    wxRadioBox* typeRadio = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxCheckBox* spiralCheck = nullptr;
    wxTextCtrl* zDepthText = nullptr;
    wxTextCtrl* zStepText = nullptr;
    wxSlider* stepOverSlider = nullptr;

private:
    void BuildControls() override;
};
