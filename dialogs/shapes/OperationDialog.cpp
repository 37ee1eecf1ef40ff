/*
 * The common ground of the operation dialogs: it creates the window, supplies the building blocks
 * for their layout, shows and reads field values, and keeps the preview up to date. A derived
 * constructor calls CreateDialog, which calls back into the derived BuildControls and then
 * connects the buttons and the preview. After that, a change in a watched control only updates
 * enabling and repaints, and OK closes the dialog once AcceptValues agrees. The label list filled
 * by AddNumberField lets refusals name the field.
 */
#include "dialogs/shapes/OperationDialog.h"

#include "common/MessageBox.h"
#include "common/NumberField.h"
#include "common/Numbers.h"
#include "dialogs/shapes/DialogPictures.h"
#include "dialogs/shapes/FieldText.h"
#include "dialogs/shapes/ShapeSketches.h"
#include "dialogs/shapes/SketchPainter.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>

// Must be called from the derived constructor and not from a base one, where the virtual
// BuildControls would not reach the derived class. If the window cannot be created it returns
// false before any control is made.
bool OperationDialog::CreateDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    // Keeps command events of the dialog's controls from climbing on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, pos, size, style, "dialog")) return false;
    BuildControls();
    Bind(wxEVT_BUTTON, &OperationDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &OperationDialog::OnHelp, this, wxID_HELP);
    // Tested only after BuildControls, which is where a dialog makes its preview, if it has one.
    if (previewPanel) previewPanel->Bind(wxEVT_PAINT, &OperationDialog::OnPreviewPaint, this);
    SetIcon(DialogPictures::FindIcon("CORVANE_ICON_V2-32.xpm"));
    // Fits the window to its contents and makes that its smallest size, so it has to follow the
    // building of the controls.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

void OperationDialog::SetColumns(wxSizer* left, wxSizer* right, bool centreRight)
{
    SetColumns(std::vector<wxSizer*>{left, right}, centreRight);
}

// Puts the columns side by side. The growing column takes the spare width and full height;
// otherwise the last one sits at the bottom unless centreLast is set, and the rest are centred.
// With three columns, centreLast false and none growing, the first two are centred and the third
// is at the bottom.
void OperationDialog::SetColumns(const std::vector<wxSizer*>& columns, bool centreLast, int growing)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < columns.size(); ++i) {
        const bool last = i + 1 == columns.size();
        const bool grows = static_cast<int>(i) == growing;
        const int place = grows                  ? static_cast<int>(wxEXPAND)
                          : last && !centreLast ? static_cast<int>(wxALIGN_BOTTOM)
                                                : static_cast<int>(wxALIGN_CENTER_VERTICAL);
        row->Add(columns[i], grows ? 1 : 0, place | wxALL, kBorder);
    }
    const bool fixed = growing == kNoColumn;
    // The row may stretch with the window only if one of its columns can make use of the room.
    top->Add(row, fixed ? 0 : 1, (fixed ? 0 : static_cast<int>(wxEXPAND)) | wxALL, kBorder);
    SetSizer(top);
}

wxPanel* OperationDialog::CreatePreview(int id, const wxSize& size)
{
    previewPanel = new wxPanel(this, id, wxDefaultPosition, size, wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    previewPanel->SetBackgroundColour(*wxWHITE);
    return previewPanel;
}

wxStaticText* OperationDialog::CreateUnitLabel()
{
    // The text is a placeholder until ShowUnits replaces it.
    unitLabel = CreateBoldText("Unit Label");
    return unitLabel;
}

wxStaticText* OperationDialog::CreateBoldText(const wxString& text)
{
    wxStaticText* label = CreateText(text);
    label->SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    return label;
}

wxStaticText* OperationDialog::CreateText(const wxString& text)
{
    return new wxStaticText(this, wxID_STATIC, text);
}

wxFlexGridSizer* OperationDialog::CreateFieldGrid()
{
    // Four columns make two pairs of label and field in each row.
    return new wxFlexGridSizer(4, 0, 0);
}

// Stacks the preview, the optional note, the unit label, the caption and an empty grid. The grid
// is returned with the column so that the caller can add fields to it, and it already has its
// place in the column.
OperationDialog::FieldColumn OperationDialog::CreateFieldColumn(int previewId, const wxString& caption,
                                                               const wxString& note)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(CreatePreview(previewId), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    if (!note.empty()) column->Add(CreateBoldText(note), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    column->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    column->Add(CreateText(caption), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    wxFlexGridSizer* grid = CreateFieldGrid();
    column->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    return {column, grid};
}

// Sizes the notebook for its largest page, so that changing pages does not change the dialog's
// size. It measures every page, sets the result as the notebook's minimum, lays the pages out
// again and fits the top window around them.
void OperationDialog::RefitPages(wxNotebook& pages)
{
    wxSize largest;
    for (size_t i = 0; i < pages.GetPageCount(); ++i) {
        wxWindow* page = pages.GetPage(i);
        for (wxWindow* child : page->GetChildren()) {
            // Best sizes are cached, so without this a label would still report the size measured
            // in its earlier font.
            child->InvalidateBestSize();
            if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && !field->IsMultiLine()) WidenToNumbers(*field);
        }
        largest.IncTo(page->GetBestSize());
    }
    wxSize size = pages.CalcSizeFromPage(largest);
    // Taking the larger of the two means repeated fittings can enlarge the notebook but never
    // shrink it.
    size.IncTo(pages.GetMinSize());
    pages.SetMinSize(size);
    for (size_t i = 0; i < pages.GetPageCount(); ++i) pages.GetPage(i)->Layout();
    wxGetTopLevelParent(&pages)->Fit();
}

namespace {

// Whether a control of the page shown wants more room than it has: its theme reached it after
// the pages were last fitted.
bool ShownPageWantsMore(wxNotebook& pages)
{
    wxWindow* page = pages.GetCurrentPage();
    if (!page) return false;
    for (wxWindow* child : page->GetChildren()) {
        // A hidden control takes no room in the layout and must not keep asking for a new fitting.
        if (!child->IsShown()) continue;
        child->InvalidateBestSize();
        const wxSize best = child->GetBestSize(), has = child->GetSize();
        if (best.x > has.x || best.y > has.y) return true;
    }
    return false;
}

// Idle rounds after a page change in which a late theme still refits the pages.
constexpr int kRefitWatchRounds = 20;

}  // namespace

// A page measures its labels in their own fonts only once the toolkit has shown it, on a busy
// machine some rounds later: the pages are fitted again when the dialog is shown, after a page
// is brought forward, and once more if a control of that page still wants more room within
// the next idle rounds.
void OperationDialog::FitPagesWhenShown(std::vector<wxNotebook*> notebooks)
{
    // The list is captured by value because the handler runs long after this function has
    // returned.
    Bind(wxEVT_SHOW, [notebooks](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            for (wxNotebook* pages : notebooks) RefitPages(*pages);
    });
    for (wxNotebook* pages : notebooks) {
        // Shared by the two handlers below, one count for each notebook; it starts at 0, so
        // nothing is watched until a page changes.
        auto watch = std::make_shared<int>(0);  // idle rounds left to watch the page brought forward
        pages->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [pages, watch](wxBookCtrlEvent& event) {
            event.Skip();
            // Put off until the current event has been dealt with, so that the new page is up
            // before it is measured.
            pages->CallAfter([pages, watch] {
                RefitPages(*pages);
                *watch = kRefitWatchRounds;
            });
        });
        pages->Bind(wxEVT_IDLE, [pages, watch](wxIdleEvent& idle) {
            idle.Skip();
            if (*watch <= 0) return;
            if (ShownPageWantsMore(*pages)) {
                RefitPages(*pages);
                *watch = 0;
                // One refit ends the watch, so a control that stays too small cannot cause a
                // fitting in every idle round.
                return;
            }
            // Idle events stop when nothing else happens, so further ones are requested while the
            // count lasts. From 20 it runs down to 0 and then lets the program rest.
            if (--*watch > 0) idle.RequestMore();
        });
    }
}

// Adds two items to the sizer, label then field, which is what the four-column grid counts on.
// Without a parent the controls belong to the dialog itself; fields on a notebook page need that
// page as parent.
wxTextCtrl* OperationDialog::AddNumberField(wxSizer* sizer, int id, const wxString& label, wxWindow* parent,
                                            int width)
{
    if (!parent) parent = this;
    auto* text = new wxStaticText(parent, wxID_STATIC, label);
    sizer->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* field = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1));
    WidenToNumbers(*field);
    sizer->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Remembered so that LabelOf and NameOf can find the label from the field; a field made in
    // another way has no entry here.
    labels.emplace_back(field, text);
    return field;
}

wxRadioBox* OperationDialog::CreateChoice(int id, const wxString& caption, const std::vector<wxString>& choices)
{
    // The 1 together with the rows flag sets all the choices out in a single row.
    return new wxRadioBox(this, id, caption, wxDefaultPosition, wxDefaultSize, static_cast<int>(choices.size()),
                          choices.data(), 1, wxRA_SPECIFY_ROWS);
}

wxSlider* OperationDialog::AddStepOverSlider(wxSizer* column, int id, const wxString& label)
{
    column->Add(CreateText(label), 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, kBorder);
    // 50 is only the position at creation. The limits are the ones StepOverPosition holds a value
    // to.
    auto* slider = new wxSlider(this, id, 50, FieldText::kStepOverMin, FieldText::kStepOverMax, wxDefaultPosition,
                                wxSize(200, -1), wxSL_HORIZONTAL | wxSL_LABELS | wxSL_TOP | wxSL_SELRANGE);
    column->Add(slider, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    return slider;
}

wxCheckBox* OperationDialog::CreateSpiralCheck(int id)
{
    auto* check = new wxCheckBox(this, id, "Spiral Z Step");
    // Set directly: help texts are kept by a help provider, and the program installs none.
    check->SetToolTip("Ignore Tool Ramp and Spiral down at Z Step per pass");
    return check;
}

wxWindow* OperationDialog::CreatePicture()
{
    return CreatePicture("Bitmaps/MILLMEASURE.xpm", wxSize(Sketch::kPanelSize, Sketch::kPanelSize), wxSUNKEN_BORDER);
}

wxWindow* OperationDialog::CreatePicture(const wxString& name, const wxSize& size, long border)
{
    return new wxStaticBitmap(this, wxID_STATIC, DialogPictures::FindBitmap(name), wxDefaultPosition, size, border);
}

// The three pointers are references to the caller's members and are set here. Z Top gets a row of
// its own, shared with the extra control if one is given; depth and step share the second row.
void OperationDialog::AddZFields(wxSizer* column, wxTextCtrl*& zTop, wxTextCtrl*& zDepth, wxTextCtrl*& zStep,
                                 wxWindow* besideZTop, const ZFieldIds& ids)
{
    auto* topRow = new wxBoxSizer(wxHORIZONTAL);
    zTop = AddNumberField(topRow, ids.top, "Z Top");
    if (besideZTop) topRow->Add(besideZTop, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    column->Add(topRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    auto* depthRow = new wxBoxSizer(wxHORIZONTAL);
    zDepth = AddNumberField(depthRow, ids.depth, "Z Depth");
    zStep = AddNumberField(depthRow, ids.step, ids.stepLabel);
    column->Add(depthRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
}

wxSizer* OperationDialog::CreateSideColumn(wxWindow* picture, const std::function<void(wxSizer*)>& rows)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    if (picture) column->Add(picture, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // Called at once and not kept, so the function may capture the caller's locals by reference.
    rows(column);
    column->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    return column;
}

wxSizer* OperationDialog::CreateButtons()
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The standard ids matter: CreateDialog binds OK and Help by them, and wxDialog itself closes
    // on Cancel.
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    buttons->Add(new wxButton(this, wxID_HELP, "&Help"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return buttons;
}

void OperationDialog::ShowUnits(const JobSetup* job)
{
    if (!unitLabel) return;
    // Without a job the label says inch, and any Units value other than 0 counts as metric.
    const bool metric = job && job->Units != 0;
    unitLabel->SetLabel(metric ? "Current job is in METRIC units" : "Current job is in INCH units");
}

void OperationDialog::ShowNumber(wxTextCtrl* field, double value)
{
    NumberField::Show(*field, value, FieldText::kDecimals);
}

void OperationDialog::ShowCount(wxTextCtrl* field, int value)
{
    NumberField::Show(*field, value, 0);
}

// Returns null for a field that AddNumberField did not create; NameOf then falls back to "A
// value".
wxStaticText* OperationDialog::LabelOf(const wxTextCtrl* field) const
{
    const auto named = std::find_if(labels.begin(), labels.end(), [field](const auto& l) { return l.first == field; });
    return named == labels.end() ? nullptr : named->second;
}

wxString OperationDialog::NameOf(const wxTextCtrl* field) const
{
    const wxStaticText* label = LabelOf(field);
    return label ? label->GetLabel() : wxString("A value");
}

void OperationDialog::RefuseField(wxTextCtrl* field, const std::string& message) const
{
    ShowInvalid(message);
    // Set after the message, so that the user returns to the field that has to be corrected.
    field->SetFocus();
}

// On failure the user has already been told and the field has the focus, so callers need only
// stop. The value is written after both checks and is untouched until then.
bool OperationDialog::ReadNumber(wxTextCtrl* field, double& value) const
{
    const std::string name = NameOf(field).utf8_string();
    double number = 0;
    if (!NumberField::Read(*field, number)) {
        RefuseField(field, FieldText::NotANumber(name));
        return false;
    }
    if (const std::string refusal = FieldText::OutOfRange(name, number); !refusal.empty()) {
        RefuseField(field, refusal);
        return false;
    }
    value = number;
    return true;
}

bool OperationDialog::ReadCount(wxTextCtrl* field, int& value) const
{
    std::string message;
    // The checks and the wording come from FieldText; only the message box and the focus are added
    // here.
    if (FieldText::ReadCount(field->GetValue().utf8_string(), NameOf(field).utf8_string(), value, message)) return true;
    RefuseField(field, message);
    return false;
}

// Unlike ReadNumber this shows no message, as it runs while the user is still typing. The value
// starts at 0 so that there is always a number to draw with.
double OperationDialog::SketchNumber(const wxTextCtrl* field)
{
    double value = 0;
    Numbers::ParseDouble(field->GetValue().utf8_string(), value);
    return value;
}

int OperationDialog::SketchCount(const wxTextCtrl* field)
{
    int value = 0;
    Numbers::ParseInt(field->GetValue().utf8_string(), value);
    return value;
}

void OperationDialog::ShowChoice(wxRadioBox* radio, long long choice)
{
    // Checked in the wide type before the cast. A number with no button selects the first: with
    // four choices, 4 and -1 both give 0.
    radio->SetSelection(choice >= 0 && choice < radio->GetCount() ? static_cast<int>(choice) : 0);
}

void OperationDialog::ShowInvalid(const std::string& message)
{
    MessageBox::Show(message, "Invalid Entry", wxOK);
}

void OperationDialog::Redraw()
{
    // Only asks for a repaint; the sketch itself is built in OnPreviewPaint.
    if (previewPanel) previewPanel->Refresh();
}

// Binds all four kinds of change whatever the control is, since a control simply never sends the
// kinds that are not its own.
void OperationDialog::WatchChanges(wxWindow* control)
{
    control->Bind(wxEVT_TEXT, &OperationDialog::OnControlChanged, this);
    control->Bind(wxEVT_RADIOBOX, &OperationDialog::OnControlChanged, this);
    control->Bind(wxEVT_CHECKBOX, &OperationDialog::OnControlChanged, this);
    control->Bind(wxEVT_SLIDER, &OperationDialog::OnControlChanged, this);
}

void OperationDialog::StepOverForPocketOnly(wxSlider* stepOver, wxRadioBox* cutType)
{
    // Only remembers the pair. The slider's state changes when ApplyEnabling next runs, so a
    // dialog must call that once for its initial state.
    pocketStepOver = stepOver;
    pocketCutType = cutType;
}

void OperationDialog::ApplyEnabling()
{
    if (pocketStepOver && pocketCutType) pocketStepOver->Enable(pocketCutType->GetSelection() == ShapeSketches::kPocket);
}

// A change only alters what the dialog shows; the record is written by OK alone.
void OperationDialog::OnControlChanged(wxCommandEvent& event)
{
    ApplyEnabling();
    Redraw();
    // Lets other handlers of the same event run as well.
    event.Skip();
}

// The values are checked here, not by the toolkit's validators, so that nothing is written
// unless the whole record is accepted.
void OperationDialog::OnOk(wxCommandEvent&)
{
    // A refusal leaves the dialog open. The event is not skipped, so wxDialog's own handling of OK
    // does not run and cannot close it regardless.
    if (AcceptValues()) EndModal(wxID_OK);
}

void OperationDialog::OnHelp(wxCommandEvent&)
{
    // Does nothing while no help function has been set.
    if (help) help(helpTopic);
}

void OperationDialog::OnPreviewPaint(wxPaintEvent&)
{
    // A paint handler has to create this DC even if it draws nothing, or the toolkit may keep
    // asking for the repaint.
    wxPaintDC dc(previewPanel);
    // The sketch is built afresh for each paint, so it shows the fields as they are now and
    // nothing has to be kept in step with them.
    SketchPainter::Paint(BuildSketch(), dc);
}
