/*
 * Builds a dialog in two stages and gives derived dialogs their number handling. Create makes the
 * window, has the derived class fill it, and only then fits and centres it. Field text passes
 * through NumberField both ways, so reading, showing and converting agree on what a number is.
 */
#include "app/SmallDialog.h"

#include "app/Pictures.h"
#include "common/MessageBox.h"
#include "common/NumberField.h"
#include "dialogs/shapes/FieldText.h"
#include "operations/base/UnitSystem.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <string>

wxIMPLEMENT_ABSTRACT_CLASS(SmallDialog, wxDialog);

bool SmallDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog")) return false;
    // Pure virtual here, so Create must not run from this class's constructor; the window already
    // exists and can parent the controls.
    CreateControls();
    SetIcon(FindIcon("CORVANE_ICON_V2-32.xpm"));
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

wxIcon SmallDialog::FindIcon(const wxString& name)
{
    return Pictures::FindIcon(name);
}

bool SmallDialog::ReadNumber(wxTextCtrl* field, const wxString& label, double& value, bool allowNegative)
{
    double number = 0;
    std::string refusal;
    // With allowNegative false, -0.5 is refused here and 0 passes; the range is checked only for a
    // number that got this far.
    if (!NumberField::Read(*field, number) || (!allowNegative && number < 0))
        refusal = (label + (allowNegative ? _(" must be a number") : _(" must be a number of 0 or more"))).utf8_string();
    else
        refusal = FieldText::OutOfRange(label.utf8_string(), number);
    if (refusal.empty()) {
        value = number;
        return true;
    }
    MessageBox::Show(refusal, _("Invalid Entry").utf8_string(), wxOK | wxICON_EXCLAMATION);
    field->SetFocus();
    return false;
}

void SmallDialog::ConvertField(wxTextCtrl* field, int from, int to, int decimals)
{
    double number = 0;
    if (!NumberField::Read(*field, number)) return;
    // Converts the number read, not the field's text: 1 inch becomes 25.4 mm, and decimals affects
    // only how it is shown.
    NumberField::Show(*field, UnitSystem::Convert(number, from, to), decimals);
}

void SmallDialog::ShowNumber(wxTextCtrl* field, double value, int decimals)
{
    NumberField::Show(*field, value, decimals);
}

void SmallDialog::AddOkCancelHelp(wxSizer* column)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_HELP, _("&Help")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}
