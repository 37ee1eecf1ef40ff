#pragma once
// The dialog of a keyway slot: where its centre line starts, its length and angle, the slot's
// width, the finish allowance on its sides and the Z levels.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opSlotLinear.h"

class KeywaySlot : public ShapeDialog<opSlotLinear> {
public:
    static constexpr int kId = 10017;
    enum ControlId {
        ID_PREVIEW = 10147,
        ID_X = 10062,
        ID_Y = 10063,
        ID_LENGTH = 10065,
        ID_ANGLE = 10015,
        ID_WIDTH = 10066,
        ID_FINISH = 10006,
        ID_Z_TOP = 10041,
        ID_Z_DEPTH = 10042,
        ID_Z_STEP = 10043,
    };

    KeywaySlot(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Keyway Slot",
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    Sketch BuildSketch() const override;

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* lengthText = nullptr;
    wxTextCtrl* angleText = nullptr;
    wxTextCtrl* widthText = nullptr;
    wxTextCtrl* finishText = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxTextCtrl* zDepthText = nullptr;
    wxTextCtrl* zStepText = nullptr;

private:
    void BuildControls() override;
};
