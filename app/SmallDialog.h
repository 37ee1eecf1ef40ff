#pragma once
// The common frame of the program's small modal dialogs: created without a parent by the
// commands that show them, with the program icon, fitted to their controls and centred.
// OK and Cancel end the modal run through the toolkit's own button handling, which the
// dialogs' OK handlers let continue only when the values are acceptable.
#include <wx/dialog.h>
#include <wx/icon.h>

class wxSizer;
class wxTextCtrl;

class SmallDialog : public wxDialog {
public:
    // Creates the window and its controls, sets the program icon, fits and centres the dialog.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);

    // The program icon (Pictures::FindIcon), under the name every small dialog looks it up by.
    static wxIcon FindIcon(const wxString& name);

protected:
    virtual void CreateControls() = 0;

    // The centred row of "OK", "Cancel" and "&Help" buttons below the controls.
    void AddOkCancelHelp(wxSizer* column);

    // Shows the number with that many decimals, remembered with the field (NumberField::Show):
    // left as shown, it reads back as the number itself.
    static void ShowNumber(wxTextCtrl* field, double value, int decimals);

    // The field's number (NumberField::Read) into value. Otherwise (letters, an empty field, a
    // negative number where none is allowed, or one beyond the range of FieldText::OutOfRange,
    // which every operation of the job would refuse) says so under "Invalid Entry", puts the
    // focus on the field and returns false with value untouched.
    static bool ReadNumber(wxTextCtrl* field, const wxString& label, double& value, bool allowNegative);

    // Shows the field's number again in the other units (UnitSystem), with the decimals it is
    // shown with, when the user switches units; a field that holds no number stays as it is.
    static void ConvertField(wxTextCtrl* field, int from, int to, int decimals);

private:
    wxDECLARE_ABSTRACT_CLASS(SmallDialog);
};
