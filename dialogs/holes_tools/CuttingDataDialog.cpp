/*
 * Builds the controls for surface speed, chip load, spindle speed, feeds and coolant, and carries
 * their values to and from a ToolStrategyRecord. The creating methods have to run before values
 * are shown or read, since they set the field pointers the other methods use. Stored and
 * calculated speeds both pass through ShowFeedAndSpeed, which holds them to the maxima of Job()
 * and colours the fields, while typed values are only coloured. The job should therefore be set
 * before anything is shown.
 */
#include "dialogs/holes_tools/CuttingDataDialog.h"

#include "common/NumberField.h"
#include "common/Numbers.h"
#include "dialogs/holes_tools/FeedsAndSpeeds.h"
#include "operations/base/UnitSystem.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <utility>

using FeedsAndSpeeds::kPlungeDecimals;
using FeedsAndSpeeds::kSpeedDecimals;

namespace {

constexpr int kPropertyWidth = 60;
constexpr int kFeedWidth = 50;
const wxColour kGroupLabel(0, 0, 255);
const wxColour kAtMaximum(255, 0, 0);

}  // namespace

void CuttingDataDialog::ShowValue(wxTextCtrl* field, double value, int decimals)
{
    NumberField::Show(*field, value, decimals);
}

// Rounding first makes the number remembered with the field equal to its text: 12.3456 at two
// decimals is kept as 12.35, so later calculations do not use hidden digits.
void CuttingDataDialog::ShowWorkedOut(wxTextCtrl* field, double value, int decimals)
{
    ShowValue(field, Numbers::Rounded(value, decimals), decimals);
}

wxStaticBoxSizer* CuttingDataDialog::CreateGroup(wxWindow* parent, const wxString& label)
{
    auto* group = new wxStaticBoxSizer(wxVERTICAL, parent, label);
    group->GetStaticBox()->SetForegroundColour(kGroupLabel);
    return group;
}

// The grid is already in the group when it is returned, so a caller adds further fields to it but
// must not add it to a sizer again. The label of the speed field is kept because ShowCuttingData
// changes its text with the job's units.
wxSizer* CuttingDataDialog::AddSurfaceSpeedAndChipLoad(wxStaticBoxSizer* group)
{
    wxWindow* box = group->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    sfmText = AddNumberField(grid, ID_SFM, "SFM", box, kPropertyWidth);
    sfmLabel = LabelOf(sfmText);
    chipLoadText = AddNumberField(grid, ID_CHIP_LOAD, "Chip Load", box, kPropertyWidth);
    group->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    return grid;
}

void CuttingDataDialog::AddCalcFeedSpeedButton(wxStaticBoxSizer* group)
{
    calcFeedSpeedButton = new wxButton(group->GetStaticBox(), ID_CALC_FEED_SPEED, "Calc Feed and Speed");
    group->Add(calcFeedSpeedButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
}

// Unlike the grid of surface speed and chip load, the returned group is in no sizer yet, and the
// caller has to place it.
wxSizer* CuttingDataDialog::CreateFeedSpeedGroup(wxWindow* parent)
{
    wxStaticBoxSizer* group = CreateGroup(parent, "Feed Speed");
    wxWindow* box = group->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    rpmText = AddNumberField(row, ID_RPM, "RPM", box, kFeedWidth);
    feedText = AddNumberField(row, ID_FEED, "Feed", box, kFeedWidth);
    plungeText = AddNumberField(row, ID_PLUNGE, "Plunge", box, kFeedWidth);
    group->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    group->Add(new wxStaticText(box, wxID_STATIC,
                                "Custom values may be entered to override calculated feed and speed. \n"
                                "Red values have been limited by machine max settings."),
               0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    for (wxTextCtrl* field : {rpmText, feedText, plungeText})
        field->Bind(wxEVT_TEXT, &CuttingDataDialog::OnLimitedValueChanged, this);
    return group;
}

void CuttingDataDialog::AddCoolantAndButtons(wxSizer* column)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(CreateText("Coolant"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    floodCheck = new wxCheckBox(this, ID_FLOOD, "Flood");
    mistCheck = new wxCheckBox(this, ID_MIST, "Mist");
    row->Add(floodCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    row->Add(mistCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    column->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    column->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
}

// A stored value above its maximum is replaced on display: a speed of 12000 with MaxRPM 10000
// appears as 10000 in red, and ReadCuttingData then returns 10000.
void CuttingDataDialog::ShowCuttingData(const ToolStrategyRecord& data)
{
    // The surface speed is the job's: feet a minute in an inch job, metres in a metric one.
    sfmLabel->SetLabel(UnitSystem::IsMetric(Job().Units) ? "SMM" : "SFM");
    ShowValue(sfmText, data.SFM, 0);
    ShowValue(chipLoadText, data.ChipLoad, 4);
    ShowFeedAndSpeed(data.Speed, data.Feed, data.Plunge);
    floodCheck->SetValue(data.Flood != 0);
    mistCheck->SetValue(data.Mist != 0);
}

void CuttingDataDialog::ShowFeedAndSpeed(double speed, double feed, double plunge)
{
    const JobSetup& j = Job();
    ShowValue(rpmText, FeedsAndSpeeds::Limited(speed, j.MaxRPM, kSpeedDecimals), kSpeedDecimals);
    ShowValue(feedText, FeedsAndSpeeds::Limited(feed, j.MaxFeed, feedDecimals), feedDecimals);
    ShowValue(plungeText, FeedsAndSpeeds::Limited(plunge, j.MaxPlunge, kPlungeDecimals), kPlungeDecimals);
    // Marked only after all three values are in place, so the colours match the limited numbers
    // and a field that is no longer at its maximum loses its red.
    for (wxTextCtrl* field : {rpmText, feedText, plungeText}) MarkLimit(field);
}

// Fields are read in the order listed and the first bad one ends the reading, so on false the
// record may be partly changed: with a bad RPM, SFM and ChipLoad are already new while Feed,
// Plunge and the coolant flags are still old. Callers should not use the record then.
bool CuttingDataDialog::ReadCuttingData(ToolStrategyRecord& data) const
{
    for (auto [field, value] : {std::pair{sfmText, &data.SFM}, std::pair{chipLoadText, &data.ChipLoad},
                                std::pair{rpmText, &data.Speed}, std::pair{feedText, &data.Feed},
                                std::pair{plungeText, &data.Plunge}})
        if (!ReadNumber(field, *value)) return false;
    data.Flood = floodCheck->GetValue() ? 1 : 0;
    data.Mist = mistCheck->GetValue() ? 1 : 0;
    return true;
}

void CuttingDataDialog::CalcFeedAndSpeed(double diameter, int flutes)
{
    // Written as a negation so that NaN is refused along with zero and negative diameters.
    if (!(diameter > 0)) return;
    double surfaceSpeed = 0;
    double chipLoad = 0;
    if (!ReadNumber(sfmText, surfaceSpeed) || !ReadNumber(chipLoadText, chipLoad)) return;
    // Worked out, so each is the number it is shown as (ShowWorkedOut).
    if (const auto cutting = FeedsAndSpeeds::Compute(diameter, surfaceSpeed, chipLoad, flutes, Job()))
        ShowFeedAndSpeed(Numbers::Rounded(cutting->speed, kSpeedDecimals), Numbers::Rounded(cutting->feed, feedDecimals),
                         Numbers::Rounded(cutting->plunge, kPlungeDecimals));
}

// Expects one of the three limited fields: whatever is neither rpmText nor feedText is compared
// with the plunge maximum.
void CuttingDataDialog::MarkLimit(wxTextCtrl* field)
{
    const JobSetup& j = Job();
    const auto [maximum, decimals] = field == rpmText    ? std::pair{j.MaxRPM, kSpeedDecimals}
                                     : field == feedText ? std::pair{j.MaxFeed, feedDecimals}
                                                         : std::pair{j.MaxPlunge, kPlungeDecimals};
    const bool atMaximum = FeedsAndSpeeds::AtMaximum(SketchNumber(field), maximum, decimals);
    field->SetForegroundColour(atMaximum ? kAtMaximum : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    field->Refresh();
}

// Typing follows the maxima as the calculation does.
void CuttingDataDialog::OnLimitedValueChanged(wxCommandEvent& event)
{
    for (wxTextCtrl* field : {rpmText, feedText, plungeText})
        if (event.GetEventObject() == field) MarkLimit(field);
    // Skipping lets other handlers of the text event run as well.
    event.Skip();
}
