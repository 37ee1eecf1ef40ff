#pragma once
// What the tool dialog and the tool strategy dialog share: the surface speed and chip load, the
// spindle speed, feed and plunge feed worked out from them and held to the machine's maxima
// (red where a maximum holds them), and the coolant. Neither dialog has a sketch.
#include "dialogs/shapes/OperationDialog.h"
#include "operations/params/ToolStrategyRecord.h"

class wxButton;
class wxCheckBox;
class wxStaticBoxSizer;

class CuttingDataDialog : public OperationDialog {
public:
    enum ControlId {
        ID_CALC_FEED_SPEED = 10050,
        ID_SFM = 10054,
        ID_RPM = 10055,
        ID_FEED = 10056,
        ID_PLUNGE = 10057,
        ID_CHIP_LOAD = 10058,
        ID_FLOOD = 10059,
        ID_MIST = 10060,
    };

    Sketch BuildSketch() const override { return {}; }

    // Writes the values into their fields, each replaced by the machine's maximum when it is at
    // or above it; the fields at a maximum turn red.
    void ShowFeedAndSpeed(double speed, double feed, double plunge);

    wxStaticText* sfmLabel = nullptr;
    wxTextCtrl* sfmText = nullptr;
    wxTextCtrl* chipLoadText = nullptr;
    wxButton* calcFeedSpeedButton = nullptr;
    wxTextCtrl* rpmText = nullptr;
    wxTextCtrl* feedText = nullptr;
    wxTextCtrl* plungeText = nullptr;
    wxCheckBox* floodCheck = nullptr;
    wxCheckBox* mistCheck = nullptr;

protected:
    CuttingDataDialog(const char* topic, int feedDecimals) : OperationDialog(topic), feedDecimals(feedDecimals) {}

    // Shows the number with the decimals given, remembered with the field (NumberField::Show).
    static void ShowValue(wxTextCtrl* field, double value, int decimals);
    // Shows a value the dialog works out as the number the field shows: OK stores, and further
    // working out starts from, what the user sees.
    static void ShowWorkedOut(wxTextCtrl* field, double value, int decimals);
    // A group box whose label is blue, its controls children of the parent's box.
    static wxStaticBoxSizer* CreateGroup(wxWindow* parent, const wxString& label);
    // "SFM" and "Chip Load" in a grid added to the group; further fields may follow in the grid.
    wxSizer* AddSurfaceSpeedAndChipLoad(wxStaticBoxSizer* group);
    // The "Calc Feed and Speed" button, under the group's other controls.
    void AddCalcFeedSpeedButton(wxStaticBoxSizer* group);
    // The "Feed Speed" group: spindle speed, feed and plunge, and the note about red values.
    wxSizer* CreateFeedSpeedGroup(wxWindow* parent);
    // The foot of the dialog: "Coolant" with "Flood" and "Mist", then the buttons.
    void AddCoolantAndButtons(wxSizer* column);

    // Shows the record's cutting data.
    void ShowCuttingData(const ToolStrategyRecord& data);
    // Reads the fields into the record; false (after an "Invalid Entry" box naming the field)
    // when one is no number. The ramp angle is not among them.
    bool ReadCuttingData(ToolStrategyRecord& data) const;
    // The speeds from the surface speed and chip load as shown, for a tool of that diameter
    // (job units) and number of flutes: nothing for a diameter not above 0, or (after saying
    // which) when one of the two fields is no number.
    void CalcFeedAndSpeed(double diameter, int flutes);

    // The job the values are worked out for and held to; empty settings until one is given.
    const JobSetup& Job() const { return job ? *job : noJob; }
    const JobSetup* job = nullptr;

private:
    // Red when the number of the speed, feed or plunge field (0 when it holds none) reaches
    // its maximum as the field shows it.
    void MarkLimit(wxTextCtrl* field);
    void OnLimitedValueChanged(wxCommandEvent& event);

    int feedDecimals;
    JobSetup noJob;
};
