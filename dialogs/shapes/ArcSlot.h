#pragma once
// The dialog of an arc slot: the arc's centre and radius, the slot's width, where it starts and
// how far it sweeps, and the Z levels.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opSlotArc.h"

class ArcSlot : public ShapeDialog<opSlotArc> {
public:
    static constexpr int kId = 10005;
    enum ControlId {
        ID_PREVIEW = 10146,
        ID_X = 10062,
        ID_Y = 10063,
        ID_RADIUS = 10065,
        ID_WIDTH = 10015,
        ID_START_ANGLE = 10066,
        ID_ARC_ANGLE = 10006,
        ID_Z_TOP = 10041,
        ID_Z_DEPTH = 10042,
        ID_Z_STEP = 10043,
    };

    ArcSlot(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Arc Slot",
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    Sketch BuildSketch() const override;

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* radiusText = nullptr;
    wxTextCtrl* widthText = nullptr;
    wxTextCtrl* startAngleText = nullptr;
    wxTextCtrl* arcAngleText = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxTextCtrl* zDepthText = nullptr;
    wxTextCtrl* zStepText = nullptr;

private:
    void BuildControls() override;
};
