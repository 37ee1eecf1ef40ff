#pragma once
// The New Job Setup dialog: the job's material (from "Materials.txt"), custom start code,
// units, Z-step strategy, comment flag and rapid and clearance heights. It edits the caller's
// JobSetup and writes it only when OK finds every value acceptable. Switching the units
// converts the heights shown, so that they stay the same heights.
#include "app/SmallDialog.h"
#include "operations/base/UnitSystem.h"
#include "operations/params/JobSetup.h"

class wxCheckBox;
class wxListBox;
class wxRadioBox;
class wxTextCtrl;

class NewJob : public SmallDialog {
public:
    static constexpr int kId = 10024;
    enum ControlId {
        ID_MATERIAL_LIST = 10026,
        ID_CUSTOM_CODE = 10028,
        ID_Z_STRATEGY = 10090,
        ID_UNITS = 10119,
        ID_RAPID_HEIGHT = 10124,
        ID_CLEARANCE_HEIGHT = 10166,
        ID_COMMENTS = 10167,
    };
    // The strategy choices; the texts, blanks included, are the values stored.
    static constexpr const char* kStrategies[] = {"Equal ", " As Entered"};

    NewJob() = default;
    explicit NewJob(wxWindow* parent, wxWindowID id = kId, const wxString& caption = _("New Job Setup"),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE);

    // Fills the fields from the record and the material list from "Materials.txt", creating
    // the file with its default materials when it is missing. The record is kept and written
    // on an accepted OK.
    void SetData(JobSetup* job);

    wxListBox* materialList = nullptr;
    wxTextCtrl* customCodeText = nullptr;
    wxRadioBox* unitsRadio = nullptr;
    wxRadioBox* zStrategyRadio = nullptr;
    wxCheckBox* commentsCheck = nullptr;
    wxTextCtrl* rapidHeightText = nullptr;
    wxTextCtrl* clearanceHeightText = nullptr;
    JobSetup* job = nullptr;

private:
    void CreateControls() override;
    void OnOK(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnUnits(wxCommandEvent& event);

    int shownUnits = UnitSystem::kInch;  // the units of the heights in the fields

    wxDECLARE_DYNAMIC_CLASS(NewJob);
};
