/*
 * Edits one tool record through a one-row grid, the cutting data fields and a page of tapping
 * data. SetData spreads the record over the controls and loads the tool table into the choice;
 * picking a tool there refills the row and works out its cutting data. The two calculation buttons
 * read the row back into a temporary record, so typed changes count before OK. AcceptValues
 * collects everything into a copy, validates it and then assigns it to the caller's record.
 * SetData must have been given a record, or AcceptValues refuses.
 */
#include "dialogs/holes_tools/ToolSelect.h"

#include "common/GridColumns.h"
#include "common/MessageBox.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "dialogs/holes_tools/FeedsAndSpeeds.h"
#include "dialogs/holes_tools/ToolPictures.h"
#include "dialogs/holes_tools/ToolTableFolder.h"
#include "dialogs/holes_tools/ToolTableStore.h"
#include "dialogs/shapes/FieldText.h"
#include "operations/records/opTool.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

constexpr int kTapFieldWidth = 60;
constexpr int kDiameterDecimals = 4;
constexpr int kRampAngleDecimals = 3;
constexpr const char* kNoSelection = "No Selection";
const char* const kColumnLabels[] = {"Tool #", "Tool Dia", "Units", "Flutes", "Type", "Ramp Angle", "Description"};

wxArrayString Choices(const char* const* texts, size_t count)
{
    wxArrayString choices;
    for (size_t i = 0; i < count; ++i) choices.Add(texts[i]);
    return choices;
}

// The text of one entry in the tool choice, for example "Tool#:3 Dia:0.2500 Units:Inch" followed
// by the type and description. Units of 1 read as MM, and every other value as Inch.
std::string ListText(const ToolTableEntry& t)
{
    return "Tool#:" + Numbers::Int(t.number) + " Dia:" + Numbers::Fixed(t.diameter, 4) +
           " Units:" + (t.units == 1 ? "MM" : "Inch") + " " + ToolTexts::TypeText(t.type) + "  Dec:" + t.description;
}

// The description as the record holds it: its first 63 bytes, no character cut.
void SetDescription(ToolRecord& tool, const std::string& text)
{
    // One byte is held back for the terminating zero.
    const std::string_view kept = Text::Utf8Prefix(text, sizeof tool.Description - 1);
    // Clearing the whole array first supplies that zero and removes the tail of a longer earlier
    // description.
    std::memset(tool.Description, 0, sizeof tool.Description);
    std::memcpy(tool.Description, kept.data(), kept.size());
}

// Fills just the seven members the grid row shows. The others stay as a new ToolRecord has them,
// so the result serves for display and calculation and does not replace the caller's record.
ToolRecord FromTable(const ToolTableEntry& t)
{
    ToolRecord tool;
    tool.ToolNum = t.number;
    tool.UserDia = t.diameter;
    tool.ToolUnits = t.units;
    tool.Flutes = t.flutes;
    tool.Type = t.type;
    tool.RampAngle = t.rampAngle;
    SetDescription(tool, t.description);
    return tool;
}

}  // namespace

ToolSelect::ToolSelect(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : CuttingDataDialog("Tool Select", 2)
{
    CreateDialog(parent, id, title, pos, size, style);
}

void ToolSelect::BuildControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    column->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    notebook = new wxNotebook(this, ID_NOTEBOOK);
    // The page order is part of the data: SetData and AcceptValues treat page 0 as a milling tool
    // and page 1 as a tap.
    notebook->AddPage(CreateMillPage(), "Dizi");
    notebook->AddPage(CreateTapPage(), "Tap");
    column->Add(notebook, 0, wxEXPAND | wxALL, kBorder);
    AddCoolantAndButtons(column);
    FitPagesWhenShown({notebook});

    // The handlers are bound after the pages are built, since toolChoice and
    // calcToolPropertiesButton are null until CreateMillPage has run.
    toolChoice->Bind(wxEVT_CHOICE, &ToolSelect::OnToolChosen, this);
    calcToolPropertiesButton->Bind(wxEVT_BUTTON, &ToolSelect::OnCalcToolProperties, this);
    calcFeedSpeedButton->Bind(wxEVT_BUTTON, &ToolSelect::OnCalcFeedAndSpeed, this);
}

wxPanel* ToolSelect::CreateMillPage()
{
    millPage = new wxPanel(notebook, ID_MILL_PAGE, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* page = new wxBoxSizer(wxVERTICAL);
    millPage->SetSizer(page);

    wxStaticBoxSizer* current = CreateGroup(millPage, "Current Tool Settings");
    wxWindow* box = current->GetStaticBox();
    auto* pick = new wxBoxSizer(wxHORIZONTAL);
    pick->Add(new wxStaticText(box, wxID_STATIC, "Select from tool table:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    toolChoice = new wxChoice(box, ID_TOOL_CHOICE);
    pick->Add(toolChoice, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    current->Add(pick, 0, wxEXPAND);

    toolGrid = new wxGrid(box, ID_TOOL_GRID, wxDefaultPosition, wxSize(600, 50), wxSTATIC_BORDER);
    toolGrid->SetDefaultColSize(50);
    toolGrid->SetDefaultRowSize(18);
    toolGrid->SetColLabelSize(18);
    toolGrid->SetRowLabelSize(0);
    // The row and columns must exist before labels, sizes and editors can be set for them. Row 0
    // is the only row, and the columns follow the Column enum.
    toolGrid->CreateGrid(1, kColumns, wxGrid::wxGridSelectCells);
    toolGrid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTER);
    toolGrid->EnableGridLines(false);
    for (int c = 0; c < kColumns; ++c) toolGrid->SetColLabelValue(c, kColumnLabels[c]);
    toolGrid->SetColSize(kRampAngle, 75);
    toolGrid->SetColSize(kDescription, 250);
    FitGridToContents(*toolGrid);
    // The grid takes ownership of the editors handed to it, so they are not deleted here.
    toolGrid->SetCellEditor(0, kToolNumber, new wxGridCellNumberEditor(1, kMaxToolNumber));
    // The number cells keep the text as typed for OK to take or refuse by name (see ToolTable).
    toolGrid->SetCellEditor(0, kDiameter, new wxGridCellTextEditor);
    // The editor offers only the listed texts; ReadToolRow turns the chosen one back into a number
    // through ToolTexts.
    toolGrid->SetCellEditor(0, kUnits, new wxGridCellChoiceEditor(Choices(ToolTexts::kUnits, std::size(ToolTexts::kUnits))));
    toolGrid->SetCellEditor(0, kFlutes, new wxGridCellNumberEditor(1, kMaxFlutes));
    toolGrid->SetCellEditor(0, kType, new wxGridCellChoiceEditor(Choices(ToolTexts::kTypes, std::size(ToolTexts::kTypes))));
    toolGrid->SetCellEditor(0, kRampAngle, new wxGridCellTextEditor);
    current->Add(toolGrid, 0, wxALL, kBorder);
    calcToolPropertiesButton = new wxButton(box, ID_CALC_TOOL_PROPERTIES, "Calc Tool Properties");
    current->Add(calcToolPropertiesButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    page->Add(current, 0, wxEXPAND | wxALL, kBorder);

    wxStaticBoxSizer* properties = CreateGroup(millPage, "Tool Properties");
    AddSurfaceSpeedAndChipLoad(properties);
    AddCalcFeedSpeedButton(properties);
    page->Add(properties, 0, wxEXPAND | wxALL, kBorder);
    page->Add(CreateFeedSpeedGroup(millPage), 0, wxEXPAND | wxALL, kBorder);
    return millPage;
}

wxPanel* ToolSelect::CreateTapPage()
{
    tapPage = new wxPanel(notebook, ID_TAP_PAGE, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* page = new wxBoxSizer(wxVERTICAL);
    tapPage->SetSizer(page);
    auto* title = new wxStaticText(tapPage, wxID_STATIC, "Tap");
    title->SetFont(wxFont(20, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    page->Add(title, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    page->Add(new wxStaticBitmap(tapPage, wxID_STATIC, ToolPictures::FindBitmap("Bitmaps/tap.xpm"), wxDefaultPosition,
                                 wxSize(ToolPictures::kTapWidth, ToolPictures::kTapHeight)),
              0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    // The position of each label is the value stored in the record: 0 for RH and 1 for LH, and
    // likewise 0 for Rigid and 1 for Floating.
    const wxString hands[] = {"RH", "LH"};
    const wxString holders[] = {"Rigid", "Floating"};
    handRadio = new wxRadioBox(tapPage, ID_HAND, "Hand", wxDefaultPosition, wxDefaultSize, 2, hands, 1, wxRA_SPECIFY_ROWS);
    holderRadio = new wxRadioBox(tapPage, ID_HOLDER, "Holder", wxDefaultPosition, wxDefaultSize, 2, holders, 1,
                                 wxRA_SPECIFY_ROWS);
    radios->Add(handRadio, 0, wxALL, kBorder);
    radios->Add(holderRadio, 0, wxALL, kBorder);
    page->Add(radios, 0, wxALIGN_CENTER_HORIZONTAL);

    auto* fields = new wxFlexGridSizer(6, 0, 0);
    pitchText = AddNumberField(fields, ID_PITCH, "TPI", tapPage, kTapFieldWidth);
    // Kept because SetData changes the caption between TPI and a pitch in mm.
    pitchLabel = LabelOf(pitchText);
    tapRpmText = AddNumberField(fields, ID_TAP_RPM, "Tap RPM", tapPage, kTapFieldWidth);
    dwellText = AddNumberField(fields, ID_DWELL, "Dwell", tapPage, kTapFieldWidth);
    repsText = AddNumberField(fields, ID_REPS, "Number Reps", tapPage, kTapFieldWidth);
    retractRpmText = AddNumberField(fields, ID_RETRACT_RPM, "Retract RPM", tapPage, kTapFieldWidth);
    page->Add(fields, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    return tapPage;
}

void ToolSelect::SetData(ToolRecord* r, const JobSetup* j)
{
    if (!r) return;
    record = r;
    job = j;
    FillToolRow(*r);
    // Of takes the cutting data out of the tool record; AcceptValues puts it back with ApplyTo.
    ShowCuttingData(ToolStrategyRecord::Of(*r));
    // Any stored value other than 1 selects the first button, so the index stays within the box's
    // two entries.
    handRadio->SetSelection(r->TapHand == 1 ? 1 : 0);
    holderRadio->SetSelection(r->TapHolder == 1 ? 1 : 0);
    ShowValue(pitchText, r->TapPitch, 1);
    ShowValue(tapRpmText, r->TapRPM, 0);
    ShowValue(dwellText, r->TapDwell, 3);
    ShowValue(repsText, r->TapReps, 0);
    ShowValue(retractRpmText, r->TapRetRPM, 0);
    // Units of 0 mean inches. Only the captions depend on this here; the pitch is passed on as
    // stored, without conversion.
    const bool metric = Job().Units != 0;
    unitLabel->SetLabel(metric ? "Current job is in METRIC units" : "Current job is in INCH units");
    pitchLabel->SetLabel(metric ? "Pitch in mm" : "TPI");
    notebook->SetSelection(r->ToolType != 0 ? 1 : 0);
    // This leaves the choice at "No Selection". Setting a selection from code sends no choice
    // event, so the row keeps the caller's tool.
    LoadToolList();
    Layout();
}

// The job's own table, or the default one of its units; a missing file is not created here.
// Lines of the table that give no tool are named once, as the list is filled.
void ToolSelect::LoadToolList()
{
    // The vector and the choice are emptied together, because OnToolChosen relies on item n of the
    // choice being listed[n - 1]. The early returns below leave just "No Selection" and an empty
    // vector, which still agree.
    listed.clear();
    toolChoice->Clear();
    toolChoice->Append(kNoSelection);
    toolChoice->SetSelection(0);
    const std::string name = ToolTableFolder::TableInUse(Job().ToolTableName, Job().Units);
    if (!wxFileName::FileExists(wxString::FromUTF8(name))) return;
    ToolTableStore store(name);
    if (!store.IsOpen()) return;
    if (!store.Notes().empty()) {
        std::string text = "The tool table \"" + name + "\" has lines that give no tool:";
        for (const std::string& note : store.Notes()) text += "\r" + note;
        MessageBox::Show(text, "Tool Table", wxOK | wxICON_WARNING);
    }
    // Empty slots are skipped, so an item's position is not its tool number: a table holding only
    // tools 2 and 5 gives items 1 and 2.
    for (int number = 1; number <= ToolTableStore::kSlots; ++number) {
        ToolTableEntry entry;
        if (!store.Get(number, entry)) continue;
        listed.push_back(entry);
        toolChoice->Append(wxString::FromUTF8(ListText(entry)));
    }
}

void ToolSelect::FillToolRow(const ToolRecord& tool)
{
    // Both shown values are renewed with every fill, because ReadToolRow hands them to ReadNumber
    // along with the cell texts. Left over from an earlier tool, they would not match the row.
    shownDiameter = ShownNumber(tool.UserDia, kDiameterDecimals);
    shownRampAngle = ShownNumber(tool.RampAngle, kRampAngleDecimals);
    // The texts stand in the order of the Column enum, since the loop below uses one index for
    // both.
    const std::string cells[] = {Numbers::Int(tool.ToolNum),
                                 shownDiameter.Text(),
                                 ToolTexts::UnitsText(tool.ToolUnits),
                                 Numbers::Int(tool.Flutes),
                                 ToolTexts::TypeText(tool.Type),
                                 shownRampAngle.Text(),
                                 std::string(std::string_view(JobLine::FixedText(tool.Description)))};
    for (int c = 0; c < kColumns; ++c) toolGrid->SetCellValue(0, c, wxString::FromUTF8(cells[c]));
    FitGridToContents(*toolGrid);
    RefitPages(*notebook);  // the page and the dialog grow with a longer row
}

// Reads the cells into the given record and stops at the first number that fails. The record may
// be partly filled by then, so callers pass a temporary or a copy and drop it on false.
bool ToolSelect::ReadToolRow(ToolRecord& tool) const
{
    // A cell being edited holds its text in the editor until it is saved into the grid.
    if (toolGrid->IsCellEditControlEnabled()) toolGrid->SaveEditControlValue();
    auto cell = [this](int c) { return toolGrid->GetCellValue(0, c).utf8_string(); };
    std::string message;
    double number = 0, flutes = 0;
    const bool read = FieldText::ReadNumber(cell(kToolNumber), kColumnLabels[kToolNumber], number, message) &&
                      FieldText::ReadNumber(cell(kDiameter), kColumnLabels[kDiameter], tool.UserDia, message,
                                            shownDiameter) &&
                      FieldText::ReadNumber(cell(kFlutes), kColumnLabels[kFlutes], flutes, message) &&
                      FieldText::ReadNumber(cell(kRampAngle), kColumnLabels[kRampAngle], tool.RampAngle, message,
                                            shownRampAngle);
    if (read) {
        // Tool number and flutes are read as doubles and checked before the casts below: 2.5 fails
        // the trunc comparison, as does a NaN, and a value beyond the int range would make the
        // cast undefined.
        for (auto [value, label] : {std::pair{number, kToolNumber}, std::pair{flutes, kFlutes}}) {
            if (value != std::trunc(value) || std::fabs(value) > std::numeric_limits<int>::max()) {
                message = std::string(kColumnLabels[label]) + " must be a whole number";
                break;
            }
        }
    }
    // The message is tested instead of the read flag, because the whole-number check can also set
    // it after all the reads succeeded.
    if (!message.empty()) {
        ShowInvalid(message);
        return false;
    }
    tool.ToolNum = static_cast<int>(number);
    tool.Flutes = static_cast<int>(flutes);
    tool.ToolUnits = ToolTexts::UnitsOf(cell(kUnits));
    tool.Type = ToolTexts::TypeOf(cell(kType), FeedsAndSpeeds::kCarbideTin);
    SetDescription(tool, cell(kDescription));
    return true;
}

// Writes the surface speed and chip load into their fields, where CalcFeedAndSpeed picks them up.
// When ChipLoad gives no value, the chip load field keeps its earlier text.
void ToolSelect::CalcToolProperties(const ToolRecord& tool)
{
    ShowWorkedOut(sfmText, FeedsAndSpeeds::SurfaceSpeed(tool.Type, Job()), 0);
    const double diameter = FeedsAndSpeeds::DiameterInJobUnits(tool.UserDia, tool.ToolUnits, Job());
    if (const auto load = FeedsAndSpeeds::ChipLoad(diameter, tool.Type, Job())) ShowWorkedOut(chipLoadText, *load, 4);
}

void ToolSelect::CalcFeedAndSpeed(const ToolRecord& tool)
{
    // The base's version must be named in full, since this class's function of the same name hides
    // it.
    CuttingDataDialog::CalcFeedAndSpeed(FeedsAndSpeeds::DiameterInJobUnits(tool.UserDia, tool.ToolUnits, Job()),
                                        tool.Flutes);
}

// Choosing a stored tool changes only what the dialog shows.
void ToolSelect::OnToolChosen(wxCommandEvent&)
{
    const int item = toolChoice->GetSelection();
    // Item 0 is "No Selection" and leaves the row as it is; item 1 is listed[0].
    if (item < 1 || item > static_cast<int>(listed.size())) return;
    const ToolRecord tool = FromTable(listed[item - 1]);
    FillToolRow(tool);
    // This has to come before the feed and speed calculation, which works from the surface speed
    // and chip load fields filled here.
    CalcToolProperties(tool);
    CalcFeedAndSpeed(tool);
}

void ToolSelect::OnCalcToolProperties(wxCommandEvent&)
{
    ToolRecord tool;
    if (ReadToolRow(tool)) CalcToolProperties(tool);
}

void ToolSelect::OnCalcFeedAndSpeed(wxCommandEvent&)
{
    ToolRecord tool;
    if (ReadToolRow(tool)) CalcFeedAndSpeed(tool);
}

bool ToolSelect::AcceptValues()
{
    if (!record) return false;
    // Starting from a copy keeps the members that have no control here, and leaves the caller's
    // record untouched when a later check fails.
    ToolRecord edited = *record;
    // The page open at the moment of OK decides whether the tool is a tap.
    edited.ToolType = notebook->GetSelection() == 1 ? 1 : 0;
    if (!ReadToolRow(edited)) return false;
    // UserDia stays as typed, in the tool's own units, while ToolDia holds the diameter in the
    // job's units. It is worked out anew on each OK so that the two agree.
    edited.ToolDia = FeedsAndSpeeds::DiameterInJobUnits(edited.UserDia, edited.ToolUnits, Job());
    ToolStrategyRecord cutting;
    if (!ReadCuttingData(cutting)) return false;
    // The ramp angle is typed in the grid and not among the cutting data fields, so it must be
    // carried over before ApplyTo writes the cutting data into the edited tool.
    cutting.RampAngle = edited.RampAngle;
    cutting.ApplyTo(edited);
    edited.TapHand = handRadio->GetSelection();
    edited.TapHolder = holderRadio->GetSelection();
    // The tapping fields are read whichever page is open, so an unreadable one stops OK for a
    // milling tool too.
    for (auto [field, value] : {std::pair{pitchText, &edited.TapPitch}, std::pair{tapRpmText, &edited.TapRPM},
                                std::pair{dwellText, &edited.TapDwell}, std::pair{repsText, &edited.TapReps},
                                std::pair{retractRpmText, &edited.TapRetRPM}})
        if (!ReadNumber(field, *value)) return false;
    // The tool dialog checks the tool alone: no tool comes before it.
    const std::string message = opTool(edited).Validate(Job(), nullptr);
    if (!message.empty()) {
        ShowInvalid(message);
        return false;
    }
    *record = edited;
    return true;
}
