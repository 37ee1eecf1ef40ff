#pragma once
// The dialog of a rectangle cut: reference point and its place on the rectangle, length,
// width, corner radius, rotation, direction, cut type (inside, outside, groove or pocket), the
// Z levels and, for a pocket, the step-over.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opRectangle.h"

class wxRadioBox;
class wxSlider;

class CutRectangle : public ShapeDialog<opRectangle> {
public:
    static constexpr int kId = 10091;
    enum ControlId {
        ID_PREVIEW = 10143,
        ID_X = 10039,
        ID_Y = 10040,
        ID_LENGTH = 10036,
        ID_WIDTH = 10038,
        ID_CORNER_RADIUS = 10092,
        ID_ROTATE_ANGLE = 10193,
        ID_REFERENCE = 10037,
        ID_DIRECTION = 10087,
        ID_TYPE = 10089,
        ID_Z_TOP = 10041,
        ID_Z_DEPTH = 10042,
        ID_Z_STEP = 10043,
        ID_STEP_OVER = 10044,
    };

    CutRectangle(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Cut Rectangle",
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    Sketch BuildSketch() const override;

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* lengthText = nullptr;
    wxTextCtrl* widthText = nullptr;
    wxTextCtrl* cornerRadiusText = nullptr;
    wxTextCtrl* rotateAngleText = nullptr;
    wxRadioBox* referenceRadio = nullptr;
    wxRadioBox* directionRadio = nullptr;
    wxRadioBox* typeRadio = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxTextCtrl* zDepthText = nullptr;
    wxTextCtrl* zStepText = nullptr;
    wxSlider* stepOverSlider = nullptr;

private:
    void BuildControls() override;
};
