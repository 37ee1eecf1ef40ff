#pragma once
// The Machine Max Settings dialog: the machine's maximum spindle speed, feed and plunge rate,
// the feeds in inches or millimetres a minute (switching the units converts them).
// It edits the caller's MachineLimits and writes them only when OK finds all three acceptable;
// storing them and copying them into the job is the caller's.
#include "app/MachineLimits.h"
#include "app/SmallDialog.h"

class wxRadioBox;
class wxTextCtrl;

class MachineSettings : public SmallDialog {
public:
    static constexpr int kId = 10099;
    enum ControlId { ID_MAX_RPM = 10174, ID_MAX_FEED = 10175, ID_MAX_PLUNGE = 10176, ID_FEED_UNITS = 10178 };

    MachineSettings() = default;
    explicit MachineSettings(wxWindow* parent, wxWindowID id = kId,
                             const wxString& caption = _("Machine Max Settings"),
                             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                             long style = wxDEFAULT_DIALOG_STYLE);

    // Shows the limits ("%.1f" for the spindle, "%.2f" for the feeds) and keeps the record.
    void SetData(MachineLimits* limits);

    wxTextCtrl* maxRpmText = nullptr;
    wxTextCtrl* maxFeedText = nullptr;
    wxTextCtrl* maxPlungeText = nullptr;
    wxRadioBox* feedUnitsRadio = nullptr;  // 0 "Inch/min", 1 "mm/min"
    MachineLimits* limits = nullptr;

private:
    void CreateControls() override;
    void OnOK(wxCommandEvent& event);
    void OnFeedUnits(wxCommandEvent& event);

    int shownFeedUnits = UnitSystem::kInch;  // the units of the feeds in the fields

    wxDECLARE_DYNAMIC_CLASS(MachineSettings);
};
