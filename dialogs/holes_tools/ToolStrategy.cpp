/*
 * Edits a strategy record against the tool already in use. SetData keeps the three pointers and
 * shows the record; OK reads the fields into a copy, validates it against the job and tool, and
 * assigns it back only when no message results.
 */
#include "dialogs/holes_tools/ToolStrategy.h"

#include "operations/records/opToolStrategy.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace {
constexpr int kPropertyWidth = 60;
}  // namespace

ToolStrategy::ToolStrategy(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
    : CuttingDataDialog("Change Tool Stragegy", 3)
{
    CreateDialog(parent, id, title, pos, size, style);
}

void ToolStrategy::BuildControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    wxStaticBoxSizer* properties = CreateGroup(this, "Tool Properties");
    // The returned grid already holds the surface speed and chip load, so the ramp angle joins
    // them in the same group.
    wxSizer* grid = AddSurfaceSpeedAndChipLoad(properties);
    rampAngleText = AddNumberField(grid, ID_RAMP_ANGLE, "Ramp Angle", properties->GetStaticBox(), kPropertyWidth);
    AddCalcFeedSpeedButton(properties);
    column->Add(properties, 0, wxEXPAND | wxALL, kBorder);
    column->Add(CreateFeedSpeedGroup(this), 0, wxEXPAND | wxALL, kBorder);
    AddCoolantAndButtons(column);
    calcFeedSpeedButton->Bind(wxEVT_BUTTON, &ToolStrategy::OnCalcFeedAndSpeed, this);
}

void ToolStrategy::SetData(ToolStrategyRecord* r, const JobSetup* j, const ToolRecord* t)
{
    if (!r) return;
    record = r;
    job = j;
    tool = t;
    ShowCuttingData(*r);
    ShowValue(rampAngleText, r->RampAngle, 3);
}

void ToolStrategy::OnCalcFeedAndSpeed(wxCommandEvent&)
{
    // Without a current tool the button does nothing. ToolDia is the diameter ToolSelect has
    // worked out in the job's units, so no conversion is needed.
    if (tool) CalcFeedAndSpeed(tool->ToolDia, tool->Flutes);
}

bool ToolStrategy::AcceptValues()
{
    if (!record) return false;
    ToolStrategyRecord edited = *record;
    // Reading stops at the first field that fails, with the caller's record still unchanged.
    if (!ReadCuttingData(edited) || !ReadNumber(rampAngleText, edited.RampAngle)) return false;
    const std::string message = opToolStrategy(edited).Validate(Job(), tool);
    if (!message.empty()) {
        ShowInvalid(message);
        return false;
    }
    *record = edited;
    return true;
}
