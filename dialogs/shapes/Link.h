#pragma once
// The dialog of a link: two round ends of their own radii, their centres a length apart, joined
// by straight edges a width apart, placed by the centre of the first end; the direction of cut
// and the Z levels.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opLink.h"

class wxRadioBox;

class Link : public ShapeDialog<opLink> {
public:
    static constexpr int kId = 10156;
    enum ControlId {
        ID_PREVIEW = 10143,
        ID_X = 10039,
        ID_Y = 10040,
        ID_LENGTH = 10036,
        ID_WIDTH = 10038,
        ID_RADIUS1 = 10092,
        ID_RADIUS2 = 10157,
        ID_DIRECTION = 10087,
        ID_Z_TOP = 10041,
        ID_Z_DEPTH = 10042,
        ID_Z_STEP = 10043,
    };

    Link(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Link", const wxPoint& pos = wxDefaultPosition,
         const wxSize& size = wxDefaultSize, long style = kStyle);

    Sketch BuildSketch() const override;

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* lengthText = nullptr;
    wxTextCtrl* widthText = nullptr;
    wxTextCtrl* radius1Text = nullptr;
    wxTextCtrl* radius2Text = nullptr;
    wxRadioBox* directionRadio = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxTextCtrl* zDepthText = nullptr;
    wxTextCtrl* zStepText = nullptr;

private:
    void BuildControls() override;
};
