#pragma once
// The frame every operation dialog shares: the sketch panel, the unit label, the numeric fields
// with their labels, the Z-levels picture and the "OK", "Cancel" and "&Help" buttons. The
// caller creates the dialog without a parent, hands it its record, runs it modally and destroys
// it. OK reads every field into a copy of the record and lets the operation check it; only a
// copy that passes is written to the caller's record and ends the run with wxID_OK. Cancel and
// the close box end it with wxID_CANCEL and write nothing.
#include "dialogs/shapes/Sketch.h"
#include "operations/params/JobSetup.h"

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class wxBoxSizer;
class wxCheckBox;
class wxFlexGridSizer;
class wxNotebook;
class wxPanel;
class wxRadioBox;
class wxSizer;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

class OperationDialog : public wxDialog {
public:
    // Opens a topic of the application's help book.
    using HelpHandler = std::function<void(const std::string& topic)>;

    // The toolkit's default dialog style: caption, system menu and close box.
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    // The least width of a numeric field, in pixels; it grows to show its numbers whole.
    static constexpr int kFieldWidth = 70;

    // Where the Help button sends the dialog's topic; without one the button does nothing.
    void SetHelpHandler(HelpHandler handler) { help = std::move(handler); }
    const char* HelpTopic() const { return helpTopic; }

    // The sketch of what the controls show now; dialogs without a preview panel show pictures
    // only.
    virtual Sketch BuildSketch() const { return {}; }

    wxPanel* previewPanel = nullptr;
    wxStaticText* unitLabel = nullptr;

protected:
    explicit OperationDialog(const char* topic) : helpTopic(topic) {}

    // Creates the window and its controls, sets the icon, fits the dialog to its controls and
    // centres it.
    bool CreateDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style);
    virtual void BuildControls() = 0;
    // Only a shown page knows the sizes its theme and fonts give its controls: when the dialog
    // is shown, each notebook grows (never shrinks) to its largest page, the pages are laid out
    // again and the dialog fits them.
    void FitPagesWhenShown(std::vector<wxNotebook*> notebooks);
    // Measures the pages again in the fonts the toolkit now gives them, grows the notebook (never
    // shrinks it) to the largest and fits the dialog round it: also after a page's controls were
    // given more to show.
    static void RefitPages(wxNotebook& pages);
    // Reads the fields, lets the operation check them and writes the record: false (after
    // saying why) keeps the dialog open with nothing written.
    virtual bool AcceptValues() = 0;

    // Building blocks of BuildControls. The columns side by side make the dialog's sizer; the
    // last one sits at the bottom of the row unless centred. A growing column (in a dialog
    // made resizable) takes the room the dialog gains, in both directions.
    void SetColumns(wxSizer* left, wxSizer* right, bool centreRight);
    void SetColumns(const std::vector<wxSizer*>& columns, bool centreLast, int growing = kNoColumn);
    static constexpr int kNoColumn = -1;
    // The preview panel, square unless the dialog's preview has a shape of its own.
    wxPanel* CreatePreview(int id, const wxSize& size = wxSize(Sketch::kPanelSize, Sketch::kPanelSize));
    wxStaticText* CreateUnitLabel();
    wxStaticText* CreateBoldText(const wxString& text);
    wxStaticText* CreateText(const wxString& text);
    // The grid of label and field pairs, two pairs to a row.
    wxFlexGridSizer* CreateFieldGrid();
    // The column most dialogs open with, top to bottom: the preview, a bold note where one is
    // given, the unit label, the caption over the fields and the grid of fields, which the
    // dialog fills and may add more rows under.
    struct FieldColumn {
        wxBoxSizer* column;
        wxFlexGridSizer* grid;
    };
    FieldColumn CreateFieldColumn(int previewId, const wxString& caption, const wxString& note = {});
    // A label and its numeric field, added to the sizer; the label names the field in messages.
    // Both are children of the parent given (a page or a group box), else of the dialog.
    wxTextCtrl* AddNumberField(wxSizer* sizer, int id, const wxString& label, wxWindow* parent = nullptr,
                               int width = kFieldWidth);
    wxRadioBox* CreateChoice(int id, const wxString& caption, const std::vector<wxString>& choices);
    // The step-over's label and slider (1 to 99 percent, 50 at first) as rows of the column.
    wxSlider* AddStepOverSlider(wxSizer* column, int id, const wxString& label);
    // "Spiral Z Step", with what it does as tooltip.
    wxCheckBox* CreateSpiralCheck(int id);
    // The Z-levels picture, or another of the dialog pictures with its size and border.
    wxWindow* CreatePicture();
    wxWindow* CreatePicture(const wxString& name, const wxSize& size, long border);
    static constexpr int kZTopId = 10041;
    static constexpr int kZDepthId = 10042;
    static constexpr int kZStepId = 10043;
    // The ids of the Z fields and the label of the step's.
    struct ZFieldIds {
        int top = kZTopId;
        int depth = kZDepthId;
        int step = kZStepId;
        const char* stepLabel = "Z Step";
    };
    // "Z Top" on its own row (with an extra control beside it), "Z Depth" and the step on the next.
    void AddZFields(wxSizer* column, wxTextCtrl*& zTop, wxTextCtrl*& zDepth, wxTextCtrl*& zStep, wxWindow* besideZTop,
                    const ZFieldIds& ids);
    // The column beside the fields, top to bottom: the picture where there is one, the rows that
    // `rows` adds, and the buttons.
    wxSizer* CreateSideColumn(wxWindow* picture, const std::function<void(wxSizer*)>& rows);
    wxSizer* CreateButtons();
    // The space around each control of the columns, in pixels.
    static constexpr int kBorder = 5;

    // The job's units in the unit label; values are taken as typed, in the job's units.
    void ShowUnits(const JobSetup* job);
    // Shows a number with four decimals, remembered with the field (NumberField::Show).
    static void ShowNumber(wxTextCtrl* field, double value);
    // Shows a count as a whole number, likewise.
    static void ShowCount(wxTextCtrl* field, int value);
    // The field's number (NumberField::Read: the number shown while its text is as shown) within
    // the range of FieldText::OutOfRange, or (after an "Invalid Entry" box naming it and focusing
    // it) false.
    bool ReadNumber(wxTextCtrl* field, double& value) const;
    // The field's whole number, or false after the same box.
    bool ReadCount(wxTextCtrl* field, int& value) const;
    // The label of a field made by AddNumberField, or null; messages name the field by its text.
    wxStaticText* LabelOf(const wxTextCtrl* field) const;
    // The leading number of a field for the sketch, 0 when it holds none.
    static double SketchNumber(const wxTextCtrl* field);
    // The leading whole number of a count field for the sketch, 0 when it holds none.
    static int SketchCount(const wxTextCtrl* field);
    // Selects the choice, or the first one for a number the radio box does not offer.
    static void ShowChoice(wxRadioBox* radio, long long choice);
    static void ShowInvalid(const std::string& message);
    // Draws the sketch again from the controls.
    void Redraw();
    // Redraws the sketch (and applies the enabling below) whenever the control changes.
    void WatchChanges(wxWindow* control);
    // The step-over counts only for a pocket: the slider is enabled while the cut type shows one.
    void StepOverForPocketOnly(wxSlider* stepOver, wxRadioBox* cutType);
    // Enables the controls that count for what the dialog shows now; run when it is filled and
    // after every change.
    virtual void ApplyEnabling();

private:
    void OnControlChanged(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnPreviewPaint(wxPaintEvent& event);
    // The field's name in messages: its label as it reads now.
    wxString NameOf(const wxTextCtrl* field) const;
    // Says why the field's text was refused and puts the cursor in it.
    void RefuseField(wxTextCtrl* field, const std::string& message) const;

    const char* helpTopic;
    HelpHandler help;
    wxSlider* pocketStepOver = nullptr;
    wxRadioBox* pocketCutType = nullptr;
    std::vector<std::pair<const wxTextCtrl*, wxStaticText*>> labels;
};
