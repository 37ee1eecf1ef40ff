#pragma once
// The dialog of the user's own G-code: one box of text that goes into the program as typed.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opEnterGcode.h"

class EnterGCode : public ShapeDialog<opEnterGcode> {
public:
    static constexpr int kId = 10180;
    enum ControlId { ID_CODE = 10181 };

    EnterGCode(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Enter g Code",
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    wxTextCtrl* codeText = nullptr;

private:
    void BuildControls() override;
};
