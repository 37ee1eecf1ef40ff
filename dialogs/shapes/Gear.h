#pragma once
// The dialog of a gear cut on the rotary axis: where the cut runs along X, the blank's diameter,
// the number of teeth, how the blank is set up against the cutter, the tooth depth and the depth
// of each pass. Three pictures explain the values; there is no sketch.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opGear.h"

class wxRadioBox;

class Gear : public ShapeDialog<opGear> {
public:
    static constexpr int kId = 10100;
    enum ControlId {
        ID_X_ORIGIN = 10101,
        ID_X_END = 10102,
        ID_DIAMETER = 10107,
        ID_TEETH = 10108,
        ID_SETUP = 10103,
        ID_TOOTH_DEPTH = 10105,
        ID_STEP_DEPTH = 10106,
    };

    Gear(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Gear", const wxPoint& pos = wxDefaultPosition,
         const wxSize& size = wxDefaultSize, long style = kStyle);

    wxTextCtrl* xOriginText = nullptr;
    wxTextCtrl* xEndText = nullptr;
    wxTextCtrl* diameterText = nullptr;
    wxTextCtrl* teethText = nullptr;
    wxRadioBox* setupRadio = nullptr;
    wxTextCtrl* toothDepthText = nullptr;
    wxTextCtrl* stepDepthText = nullptr;

private:
    void BuildControls() override;
};
