/*
 * Edits a job's general settings in a dialog bound to the caller's record. SetData must come
 * first: it stores the record's address, fills the fields and lists the materials of the file,
 * creating that file if need be. OnUnits converts the heights on display while the record stays
 * untouched. OnOK first reads and tests everything, then writes the record in one go, and last
 * copies the chosen material's speeds and factors into it from a fresh reading of the file.
 */
#include "app/NewJob.h"

#include "app/AppFolders.h"
#include "app/DialogHelp.h"
#include "app/MaterialFile.h"
#include "app/MaterialTable.h"
#include "common/MessageBox.h"
#include "common/NumberField.h"
#include "common/Text.h"
#include "operations/base/DepthPasses.h"
#include "operations/records/DepthChecks.h"
#include "operations/records/Operation.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>
#include <string>

wxIMPLEMENT_DYNAMIC_CLASS(NewJob, SmallDialog);

namespace {
// Used both for showing the heights and for converting them, so a height keeps the same precision
// after a switch of units.
constexpr int kHeightDecimals = 4;
// The top of the work that every operation dialog starts from.
constexpr double kWorkTop = 0;

// Why an operation on the work top could not rapid above its clearance plane, empty when it
// could: heights refused here would refuse every operation added to the job.
std::string WorkTopClearanceRefusal(double rapid, double clear)
{
    // Only the two heights are filled in; the other settings stay as a new JobSetup has them.
    JobSetup heights;
    heights.Rapid = rapid;
    heights.Clear = clear;
    return CheckClearance(heights, kWorkTop);
}
}  // namespace

NewJob::NewJob(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
               long style)
{
    Create(parent, id, caption, pos, size, style);
}

void NewJob::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    const int centred = wxALIGN_CENTER_HORIZONTAL | wxALL;

    auto* title = new wxStaticText(this, wxID_STATIC, _("Job Settings"));
    title->SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial"));
    column->Add(title, 0, centred, 5);
    column->Add(new wxStaticLine(this, wxID_STATIC), 0, wxGROW | wxALL, 5);

    auto* materialRow = new wxBoxSizer(wxHORIZONTAL);
    materialRow->Add(new wxStaticText(this, wxID_STATIC, _("Material")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    materialList = new wxListBox(this, ID_MATERIAL_LIST, wxDefaultPosition, wxSize(-1, 70), 0, nullptr, wxLB_SINGLE);
    materialRow->Add(materialList, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(materialRow, 0, centred, 5);

    auto* codeRow = new wxBoxSizer(wxHORIZONTAL);
    codeRow->Add(new wxStaticText(this, wxID_STATIC, _("Custom Code")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    customCodeText = new wxTextCtrl(this, ID_CUSTOM_CODE, "", wxDefaultPosition, wxSize(200, -1), wxTE_MULTILINE);
    codeRow->Add(customCodeText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(codeRow, 0, centred, 5);

    auto* choiceRow = new wxBoxSizer(wxHORIZONTAL);
    // The position is the stored value: 0 inch, 1 metric. Reordering the choices would change the
    // meaning of job->Units.
    const wxString units[] = {_("Inch"), _("Metric")};
    unitsRadio = new wxRadioBox(this, ID_UNITS, _("Units"), wxDefaultPosition, wxDefaultSize, 2, units, 1,
                                wxRA_SPECIFY_ROWS);
    choiceRow->Add(unitsRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxString strategies[std::size(kStrategies)];
    // Left untranslated, since SetData compares these texts with the job's and OnOK stores them;
    // the button's position is the index into kStrategies.
    for (size_t i = 0; i < std::size(kStrategies); ++i) strategies[i] = kStrategies[i];
    zStrategyRadio = new wxRadioBox(this, ID_Z_STRATEGY, _("Z Step Strategy"), wxDefaultPosition, wxDefaultSize,
                                    std::size(kStrategies), strategies, 1, wxRA_SPECIFY_ROWS);
    choiceRow->Add(zStrategyRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    commentsCheck = new wxCheckBox(this, ID_COMMENTS, _("Use Gcode Comments"));
    commentsCheck->SetValue(true);
    choiceRow->Add(commentsCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(choiceRow, 0, centred, 5);

    auto* heightRow = new wxBoxSizer(wxHORIZONTAL);
    // Adds a label and its field to heightRow and returns the field, which the caller keeps in a
    // member for SetData, OnUnits and OnOK.
    auto addHeight = [&](const wxString& label, int id) {
        heightRow->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* field = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(70, -1));
        WidenToNumbers(*field);
        heightRow->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return field;
    };
    rapidHeightText = addHeight(_("Rapid Height"), ID_RAPID_HEIGHT);
    clearanceHeightText = addHeight(_("Clearance Height"), ID_CLEARANCE_HEIGHT);
    column->Add(heightRow, 0, centred, 5);

    AddOkCancelHelp(column);

    Bind(wxEVT_BUTTON, &NewJob::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &MaterialTable::OnCancel, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &NewJob::OnHelp, this, wxID_HELP);
    // Bound to this control's id because the strategy box sends the same kind of event, and
    // choosing a strategy must not convert the heights.
    Bind(wxEVT_RADIOBOX, &NewJob::OnUnits, this, ID_UNITS);
    // A list box that takes the focus without a selection selects its first row under GTK,
    // which would choose a material for the user: the focus starts in the custom code instead.
    customCodeText->SetFocus();
}

// The caller's record must outlive the dialog's use of it, as OnOK writes through the stored
// pointer. A null record is ignored, and while none has been set OnOK does nothing and the dialog
// stays open.
void NewJob::SetData(JobSetup* record)
{
    if (!record) return;
    job = record;
    customCodeText->SetValue(wxString::FromUTF8(job->CustomCode));
    // Letter case is ignored but blanks count. A text that matches neither choice leaves the
    // selection as it was.
    for (size_t i = 0; i < std::size(kStrategies); ++i)
        if (wxString::FromUTF8(job->Strategy).IsSameAs(kStrategies[i], false)) zStrategyRadio->SetSelection(i);
    // Other values leave the radio box alone. Setting a selection from code sends no event, so
    // OnUnits does not run and the heights below are shown just as the job holds them.
    if (job->Units == 0 || job->Units == 1) unitsRadio->SetSelection(job->Units);
    commentsCheck->SetValue(job->UseGcodeComments);
    ShowNumber(rapidHeightText, job->Rapid, kHeightDecimals);
    ShowNumber(clearanceHeightText, job->Clear, kHeightDecimals);
    // Taken from the radio box rather than from the job, so it is right even when job->Units was
    // neither 0 nor 1.
    shownUnits = unitsRadio->GetSelection();

    MaterialFile materials;
    std::string error;
    // A failure is reported but does not end the filling: the list is then empty, and OnOK refuses
    // for want of a material.
    if (!materials.ReadOrCreate(AppFolders::StandardMaterialsFile(), error))
        MessageBox::Show(error, _("Material Table").utf8_string(), wxOK | wxICON_ERROR);
    // Emptied first, so that a second call does not list the materials twice.
    materialList->Clear();
    for (const auto& row : materials.rows) materialList->Append(wxString::FromUTF8(row.Name));
    // MatNum counts from 1 and the list from 0: MatNum 3 selects list row 2. A number outside the
    // list, 0 included, selects nothing, and the user has to choose.
    if (job->MatNum >= 1 && job->MatNum <= static_cast<int>(materialList->GetCount()))
        materialList->SetSelection(job->MatNum - 1);
}

// Everything that can be refused is tested before the first write to the job, so a refused OK
// leaves the record whole and the dialog open.
void NewJob::OnOK(wxCommandEvent& event)
{
    if (!job) return;
    const int selected = materialList->GetSelection();
    if (selected == wxNOT_FOUND) {
        MessageBox::Show(_("You must select a material").utf8_string(), _("Material Selection Error").utf8_string(),
                         wxOK | wxICON_INFORMATION);
        return;
    }
    // Read into locals, not into the job, because the tests that follow can still refuse them. The
    // second field is read only once the first has been accepted.
    double rapid = 0, clear = 0;
    if (!ReadNumber(rapidHeightText, _("Rapid Height"), rapid, true) ||
        !ReadNumber(clearanceHeightText, _("Clearance Height"), clear, true))
        return;
    // The heights are tested as a pair, in the units now on display. The refusal's text also
    // decides which field gets the focus: the negative clearance message points to the clearance
    // height, every other one to the rapid height.
    if (const std::string refusal = WorkTopClearanceRefusal(rapid, clear); !refusal.empty()) {
        MessageBox::Show(refusal, _("Invalid Entry").utf8_string(), wxOK | wxICON_EXCLAMATION);
        (refusal == kNegativeClearanceMessage ? clearanceHeightText : rapidHeightText)->SetFocus();
        return;
    }
    // Both go into the job's line, whose fields "|" separates: refused here, not later.
    const std::string material = Text::WithoutInvisibleMarks(materialList->GetString(selected).utf8_string());
    const std::string customCode = customCodeText->GetValue().utf8_string();
    if (material.find('|') != std::string::npos || customCode.find('|') != std::string::npos) {
        MessageBox::Show(std::string(kBarInTextMessage), _("Invalid Entry").utf8_string(), wxOK | wxICON_EXCLAMATION);
        return;
    }

    // Nothing below refuses any more, so the record is written as a whole.
    job->Units = unitsRadio->GetSelection();
    job->Material = material;
    job->CustomCode = customCode;
    job->Strategy = kStrategies[zStrategyRadio->GetSelection()];
    // The strategy is handed on by this call as well as stored in the job; both must get the same
    // text.
    SetZStepStrategy(job->Strategy);
    job->UseGcodeComments = commentsCheck->GetValue();
    job->Rapid = rapid;
    job->Clear = clear;
    // Counted from 1, the way SetData reads it: the first list row is stored as 1.
    job->MatNum = selected + 1;
    // The file as it is now: a material whose row has gone keeps the job's values.
    MaterialFile materials;
    // Never shown: if the file cannot be read now, the job keeps the speeds and factors it had and
    // OK still goes through.
    std::string error;
    // Read, not ReadOrCreate, so accepting the job does not create a file. The lookup uses
    // job->Material, which must be set by now.
    if (materials.Read(AppFolders::StandardMaterialsFile(), error))
        if (const MaterialRow* row = materials.Find(job->Material)) row->ApplyTo(*job);
    event.Skip();
}

// Works on the fields alone; the job gets the new units and heights together on OK.
void NewJob::OnUnits(wxCommandEvent&)
{
    const int units = unitsRadio->GetSelection();
    for (wxTextCtrl* field : {rapidHeightText, clearanceHeightText})
        ConvertField(field, shownUnits, units, kHeightDecimals);
    // Must follow the conversions, which need the old units. With 0.5 inch shown, a switch to
    // metric gives 12.7; if shownUnits still said inch, switching back would convert inch to inch
    // and leave 12.7 standing.
    shownUnits = units;
}

void NewJob::OnHelp(wxCommandEvent& event)
{
    event.Skip();
    DialogHelp::Show("New Job");
}
