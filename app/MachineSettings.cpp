/*
 * Lets the user edit the machine limits and writes them back when OK finds all three numbers
 * readable. SetData keeps a pointer to the caller's record, which must therefore outlive the
 * dialog's use, and it needs the controls to exist already. Changing the units rewrites the two
 * feed fields at once, while the record stays untouched until OK.
 */
#include "app/MachineSettings.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(MachineSettings, SmallDialog);

namespace {
// Same order as MachineLimits::Fields: one index picks the label, the text control and the limit,
// so a change of order in one place would store a number in the wrong limit.
const char* const kLabels[] = {"Max Spindle RPM", "Max Feed Rate", "Max Plunge Rate"};
constexpr int kFeedDecimals = 2;
}

MachineSettings::MachineSettings(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

void MachineSettings::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    column->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // Addresses of the members, so that the loop can store each new control in its own member.
    wxTextCtrl** const fields[] = {&maxRpmText, &maxFeedText, &maxPlungeText};
    const int ids[] = {ID_MAX_RPM, ID_MAX_FEED, ID_MAX_PLUNGE};
    for (int i = 0; i < 3; ++i) {
        grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(kLabels[i]), wxDefaultPosition, wxDefaultSize,
                                   i == 0 ? wxALIGN_CENTRE_HORIZONTAL : wxALIGN_RIGHT),
                  0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        *fields[i] = new wxTextCtrl(this, ids[i]);
        grid->Add(*fields[i], 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Feed Rate Units"), wxDefaultPosition, wxDefaultSize,
                               wxALIGN_RIGHT),
              0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Listed in the order of the unit codes, 0 for inches and 1 for millimetres, because the
    // selection index is used directly as the unit.
    const wxString units[] = {_("Inch/min"), _("mm/min")};
    feedUnitsRadio = new wxRadioBox(this, ID_FEED_UNITS, wxEmptyString, wxDefaultPosition, wxDefaultSize, 2, units, 1,
                                    wxRA_SPECIFY_ROWS);
    grid->Add(feedUnitsRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0,
              wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    Bind(wxEVT_BUTTON, &MachineSettings::OnOK, this, wxID_OK);
    Bind(wxEVT_RADIOBOX, &MachineSettings::OnFeedUnits, this, ID_FEED_UNITS);
}

void MachineSettings::SetData(MachineLimits* record)
{
    // A null record is ignored, and one given earlier stays in use.
    if (!record) return;
    limits = record;
    wxTextCtrl* const fields[] = {maxRpmText, maxFeedText, maxPlungeText};
    for (int i = 0; i < 3; ++i) {
        const MachineLimits::Field& field = MachineLimits::Fields[i];
        ShowNumber(fields[i], limits->*field.value, field.decimals);
    }
    shownFeedUnits = UnitSystem::IsMetric(limits->FeedUnits) ? UnitSystem::kMetric : UnitSystem::kInch;
    feedUnitsRadio->SetSelection(shownFeedUnits);
}

void MachineSettings::OnFeedUnits(wxCommandEvent&)
{
    const int units = feedUnitsRadio->GetSelection();
    // The fields hold numbers in shownFeedUnits, so that is the unit to convert from: 100 becomes
    // 2540 on a switch to millimetres. It is updated only after both fields, or the second would
    // be converted from the wrong unit.
    for (wxTextCtrl* field : {maxFeedText, maxPlungeText}) ConvertField(field, shownFeedUnits, units, kFeedDecimals);
    shownFeedUnits = units;
}

void MachineSettings::OnOK(wxCommandEvent& event)
{
    if (!limits) return;
    wxTextCtrl* const fields[] = {maxRpmText, maxFeedText, maxPlungeText};
    // Numbers are read into a copy: if the plunge rate cannot be read, the speed and feed already
    // read are dropped with it and the record keeps its old values.
    MachineLimits edited = *limits;
    for (int i = 0; i < 3; ++i)
        if (!ReadNumber(fields[i], wxGetTranslation(kLabels[i]), edited.*MachineLimits::Fields[i].value, false)) return;
    // The feeds were read in the unit now selected, so both are stored together without
    // conversion.
    edited.FeedUnits = feedUnitsRadio->GetSelection();
    *limits = edited;
    // Skip lets the dialog's own OK handling run and close it. The early returns leave it out, so
    // the dialog stays open for a correction.
    event.Skip();
}
