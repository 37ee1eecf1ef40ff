#pragma once
// The dialog of a regular polygon: its centre, its diameter across the flats or around the
// points, the number of sides and the angle of the first corner, the direction of cut and the
// side of the outline cut, the Z levels, the spiral step and, for a pocket, the step-over.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opPolygon.h"

class wxCheckBox;
class wxRadioBox;
class wxSlider;

class PolygonW : public ShapeDialog<opPolygon> {
public:
    static constexpr int kId = 10014;
    enum ControlId {
        ID_PREVIEW = 10142,
        ID_X = 10039,
        ID_Y = 10040,
        ID_FORM = 10034,
        ID_DIAMETER = 10036,
        ID_SIDES = 10197,
        ID_START_ANGLE = 10016,
        ID_DIRECTION = 10087,
        ID_CUT_LINE = 10089,
        ID_Z_TOP = 10041,
        ID_SPIRAL = 10187,
        ID_Z_DEPTH = 10042,
        ID_Z_STEP = 10043,
        ID_STEP_OVER = 10044,
    };

    PolygonW(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Polygon",
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    Sketch BuildSketch() const override;

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxRadioBox* formRadio = nullptr;
    wxTextCtrl* diameterText = nullptr;
    wxTextCtrl* sidesText = nullptr;
    wxTextCtrl* startAngleText = nullptr;
    wxRadioBox* directionRadio = nullptr;
    wxRadioBox* cutLineRadio = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxCheckBox* spiralCheck = nullptr;
    wxTextCtrl* zDepthText = nullptr;
    wxTextCtrl* zStepText = nullptr;
    wxSlider* stepOverSlider = nullptr;

private:
    void BuildControls() override;
};
