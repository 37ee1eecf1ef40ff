#pragma once
// The dialog of splines round a shaft on the rotary axis: where the slots start and end along X,
// their width and number, and the Z levels. Two pictures explain the values; there is no sketch.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opSpline.h"

class Spline : public ShapeDialog<opSpline> {
public:
    static constexpr int kId = 10112;
    enum ControlId {
        ID_X1 = 10062,
        ID_X2 = 10063,
        ID_WIDTH = 10172,
        ID_COUNT = 10065,
        ID_Z_TOP = 10173,
        ID_Z_DEPTH = 10042,
        ID_Z_STEP = 10043,
    };

    Spline(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Spline",
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    wxTextCtrl* x1Text = nullptr;
    wxTextCtrl* x2Text = nullptr;
    wxTextCtrl* widthText = nullptr;
    wxTextCtrl* countText = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxTextCtrl* zDepthText = nullptr;
    wxTextCtrl* zStepText = nullptr;

private:
    void BuildControls() override;
};
