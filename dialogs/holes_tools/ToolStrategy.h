#pragma once
// "Tool Strategy": new cutting data for the tool in use, without a tool change. The values are
// shown as stored, whatever the job's units. "Calc Feed and Speed" works the speeds out from
// the surface speed and chip load shown, for the current tool's diameter and flutes.
#include "dialogs/holes_tools/CuttingDataDialog.h"
#include "operations/params/ToolRecord.h"

class ToolStrategy : public CuttingDataDialog {
public:
    static constexpr int kId = 10182;
    static constexpr int ID_RAMP_ANGLE = 10183;

    ToolStrategy(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Tool Strategy",
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    // Keeps the caller's record, job and current tool (none owned; they outlive the dialog) and
    // shows the record. A null record does nothing.
    void SetData(ToolStrategyRecord* record, const JobSetup* job, const ToolRecord* tool);

    wxTextCtrl* rampAngleText = nullptr;

private:
    void BuildControls() override;
    bool AcceptValues() override;
    void OnCalcFeedAndSpeed(wxCommandEvent& event);

    ToolStrategyRecord* record = nullptr;
    const ToolRecord* tool = nullptr;
};
