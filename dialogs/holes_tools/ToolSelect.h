#pragma once
// "Select a New Tool": the job's current tool, either a milling tool (the "Dizi" page), whose
// spindle speed, feed and plunge are worked out from the job's material, the tool and the
// machine's maxima, or a tap with its tapping data (the "Tap" page). A tool may be taken from
// the job's tool table. OK checks the entries with a tool change built from them and only then
// writes the caller's record; nothing else writes it, and the tool table is only read.
#include "common/NumberField.h"
#include "dialogs/holes_tools/CuttingDataDialog.h"
#include "dialogs/holes_tools/ToolTableEntry.h"
#include "operations/params/ToolRecord.h"

#include <string>
#include <vector>

class wxChoice;
class wxGrid;
class wxNotebook;
class wxPanel;
class wxRadioBox;

class ToolSelect : public CuttingDataDialog {
public:
    static constexpr int kId = 10024;
    enum ControlId {
        ID_TOOL_GRID = 10025,
        ID_CALC_TOOL_PROPERTIES = 10052,
        ID_NOTEBOOK = 10053,
        ID_MILL_PAGE = 10086,
        ID_TAP_PAGE = 10093,
        ID_HAND = 10139,
        ID_HOLDER = 10140,
        ID_TOOL_CHOICE = 10170,
        ID_PITCH = 10227,
        ID_TAP_RPM = 10228,
        ID_DWELL = 10229,
        ID_REPS = 10230,
        ID_RETRACT_RPM = 10231,
    };
    // The columns of the tool grid's one row.
    enum Column { kToolNumber, kDiameter, kUnits, kFlutes, kType, kRampAngle, kDescription, kColumns };
    // Tool numbers the grid accepts; the tool table offers 1 to ToolTableStore::kSlots.
    static constexpr int kMaxToolNumber = 256;
    static constexpr int kMaxFlutes = 50;

    ToolSelect(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Select a New Tool",
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    // Shows the tool and offers the tools of the job's table ("ToolTableName", or the default
    // table of the job's units when it names none). Neither is owned; both outlive the dialog.
    // A null record does nothing.
    void SetData(ToolRecord* record, const JobSetup* job);

    // The grid row: shown from a tool, and read back (false, after an "Invalid Entry" box naming
    // the column, when a number column holds no number).
    void FillToolRow(const ToolRecord& tool);
    bool ReadToolRow(ToolRecord& tool) const;
    // The surface speed of the tool's type and the job's material, and (for a diameter above 0)
    // the chip load.
    void CalcToolProperties(const ToolRecord& tool);
    // The speeds from the surface speed and chip load as shown.
    void CalcFeedAndSpeed(const ToolRecord& tool);

    // The tools the tool choice offers after "No Selection", in its order.
    const std::vector<ToolTableEntry>& ListedTools() const { return listed; }

    wxNotebook* notebook = nullptr;
    wxPanel* millPage = nullptr;
    wxChoice* toolChoice = nullptr;
    wxGrid* toolGrid = nullptr;
    wxButton* calcToolPropertiesButton = nullptr;
    wxPanel* tapPage = nullptr;
    wxRadioBox* handRadio = nullptr;
    wxRadioBox* holderRadio = nullptr;
    wxStaticText* pitchLabel = nullptr;
    wxTextCtrl* pitchText = nullptr;
    wxTextCtrl* tapRpmText = nullptr;
    wxTextCtrl* dwellText = nullptr;
    wxTextCtrl* repsText = nullptr;
    wxTextCtrl* retractRpmText = nullptr;

private:
    void BuildControls() override;
    wxPanel* CreateMillPage();
    wxPanel* CreateTapPage();
    void LoadToolList();
    bool AcceptValues() override;
    void OnToolChosen(wxCommandEvent& event);
    void OnCalcToolProperties(wxCommandEvent& event);
    void OnCalcFeedAndSpeed(wxCommandEvent& event);

    ToolRecord* record = nullptr;
    std::vector<ToolTableEntry> listed;
    // The row's diameter and ramp angle as FillToolRow showed them.
    ShownNumber shownDiameter;
    ShownNumber shownRampAngle;
};
