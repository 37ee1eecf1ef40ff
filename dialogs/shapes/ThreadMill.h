#pragma once
// The dialog of a milled thread: the hole's or boss's centre, the thread's diameter and pitch
// (threads per inch in an inch job), the top and bottom of the thread, inside or outside, its
// hand and the milling direction. Two pictures explain the diameter; there is no sketch.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opThreadmill.h"

class wxRadioBox;
class wxStaticText;

class ThreadMill : public ShapeDialog<opThreadmill> {
public:
    static constexpr int kId = 10113;
    enum ControlId {
        ID_X = 10114,
        ID_Y = 10115,
        ID_DIAMETER = 10116,
        ID_PITCH = 10117,
        ID_Z_TOP = 10126,
        ID_Z_BOTTOM = 10127,
        ID_IN_OUT = 10120,
        ID_HAND = 10121,
        ID_MILLING = 10122,
    };

    ThreadMill(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Thread Dizi",
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    // Shows the record; the pitch is named as the job's units take it.
    void SetData(ThreadMillParams* record, const JobSetup* job, const ToolRecord* tool);

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* diameterText = nullptr;
    wxStaticText* pitchLabel = nullptr;
    wxTextCtrl* pitchText = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxTextCtrl* zBottomText = nullptr;
    wxRadioBox* inOutRadio = nullptr;
    wxRadioBox* handRadio = nullptr;
    wxRadioBox* millingRadio = nullptr;

private:
    void BuildControls() override;
};
