#pragma once
// The dialog of surfacing: the area's length and width, its reference point and where that
// lies on the area, its rotation, the Z levels and the step-over between passes.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opSurface.h"

class wxRadioBox;
class wxSlider;

class SurfaceD : public ShapeDialog<opSurface> {
public:
    static constexpr int kId = 10028;
    enum ControlId {
        ID_PREVIEW = 10145,
        ID_X = 10039,
        ID_Y = 10040,
        ID_LENGTH = 10036,
        ID_WIDTH = 10038,
        ID_ROTATE_ANGLE = 10194,
        ID_REFERENCE = 10037,
        ID_Z_TOP = 10041,
        ID_Z_DEPTH = 10042,
        ID_Z_STEP = 10043,
        ID_STEP_OVER = 10044,
    };

    SurfaceD(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Surface Stock",
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    Sketch BuildSketch() const override;

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* lengthText = nullptr;
    wxTextCtrl* widthText = nullptr;
    wxTextCtrl* rotateAngleText = nullptr;
    wxRadioBox* referenceRadio = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxTextCtrl* zDepthText = nullptr;
    wxTextCtrl* zStepText = nullptr;
    wxSlider* stepOverSlider = nullptr;

private:
    void BuildControls() override;
};
