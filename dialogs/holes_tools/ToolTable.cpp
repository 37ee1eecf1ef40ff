/*
 * Shows the slots of a ToolTableStore as grid rows and writes the rows back, row r standing for
 * tool r + 1. Loading fills the cells from a store opened on fileName; saving reads the rows into
 * entries first, puts them into the store, then has the store write its file. The pointer table is
 * set only while it holds a store that opened, so a null one makes a save ask for a file. fileName
 * may run ahead of it, since it is set before an open is tried and keeps that name when the open
 * fails.
 */
#include "dialogs/holes_tools/ToolTable.h"

#include "common/GridColumns.h"
#include "common/MessageBox.h"
#include "common/Numbers.h"
#include "common/PathField.h"
#include "dialogs/holes_tools/ToolTableFolder.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

constexpr const char* kWildcard = "Tool table (*.wtl)|*.wtl";
const char* const kColumnLabels[] = {"Tool Dia", "Units", "Flutes", "Type", "Ramp Angle", "Description"};

// The choice editors offer the same strings that ReadRow compares with, so a picked text maps back
// to its number.
wxArrayString Choices(const char* const* texts, size_t count)
{
    wxArrayString choices;
    for (size_t i = 0; i < count; ++i) choices.Add(texts[i]);
    return choices;
}

// Takes spaces and tabs off both ends: " 0.25 " has its first kept character at 1 and its last at
// 4, which gives the 4 characters "0.25". A text of blanks alone gives an empty string, which
// ReadRow treats as a cell not filled in.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

ToolTable::ToolTable(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                     long style)
    : OperationDialog("")
{
    // Called in this body, not in the base constructor, so a virtual call made during it reaches
    // the overrides of ToolTable.
    CreateDialog(parent, id, title, pos, size, style);
}

ToolTable::~ToolTable() = default;

void ToolTable::SetFileChooser(FileChooser chooser)
{
    chooseFile = std::move(chooser);
}

// The controls are children of the dialog, which destroys them with itself; the member pointers
// own nothing and must not be deleted.
void ToolTable::BuildControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    auto* title = new wxStaticText(this, wxID_STATIC, "Tool Table");
    title->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    column->Add(title, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    toolGrid = new wxGrid(this, ID_GRID, wxDefaultPosition, wxSize(470, 300), wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL);
    toolGrid->SetDefaultColSize(50);
    toolGrid->SetDefaultRowSize(25);
    toolGrid->SetColLabelSize(25);
    toolGrid->SetRowLabelSize(50);
    // The rows and columns must exist before the labels and column attributes below can be set on
    // them.
    toolGrid->CreateGrid(ToolTableStore::kSlots, kColumns, wxGrid::wxGridSelectCells);
    for (int c = 0; c < kColumns; ++c) toolGrid->SetColLabelValue(c, kColumnLabels[c]);
    for (int r = 0; r < ToolTableStore::kSlots; ++r) toolGrid->SetRowLabelValue(r, wxString::Format("Tool#%i", r + 1));
    const auto columnEditor = [this](int c, wxGridCellEditor* editor) {
        // The grid takes over the attribute and the attribute its editor, so neither is deleted
        // here, and each column needs an editor of its own.
        auto* attr = new wxGridCellAttr;
        attr->SetEditor(editor);
        toolGrid->SetColAttr(c, attr);
    };
    // The number cells keep the text as typed, as the dialogs' number fields do, for OK to take or
    // refuse by name: the toolkit's float editor would drop a text it cannot read for the cell's
    // old value, round a value to its decimals and read "0x10" as 16.
    columnEditor(kDiameter, new wxGridCellTextEditor);
    columnEditor(kUnits, new wxGridCellChoiceEditor(Choices(ToolTexts::kUnits, std::size(ToolTexts::kUnits))));
    // The range binds only what is typed in this editor. A count loaded from a file is shown as it
    // is, and ReadRow checks for a whole number, not for this range.
    columnEditor(kFlutes, new wxGridCellNumberEditor(1, kMaxFlutes));
    columnEditor(kType, new wxGridCellChoiceEditor(Choices(ToolTexts::kTypes, std::size(ToolTexts::kTypes))));
    columnEditor(kRampAngle, new wxGridCellTextEditor);
    toolGrid->SetColSize(kType, 50);
    toolGrid->SetColSize(kDescription, 125);
    toolGrid->SetRowLabelSize(60);
    FitGridToContents(*toolGrid);
    column->Add(toolGrid, 1, wxEXPAND | wxALL, kBorder);

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(CreateText("Tool File:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    fileText = new wxTextCtrl(this, ID_FILE, wxEmptyString, wxDefaultPosition, wxSize(175, -1));
    fileRow->Add(fileText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    loadButton = new wxButton(this, ID_LOAD, "Load");
    fileRow->Add(loadButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    saveButton = new wxButton(this, ID_SAVE, "Save");
    fileRow->Add(saveButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    column->Add(fileRow, 0, wxEXPAND | wxALL, kBorder);
    column->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    loadButton->Bind(wxEVT_BUTTON, &ToolTable::OnLoad, this);
    saveButton->Bind(wxEVT_BUTTON, &ToolTable::OnSave, this);
}

std::string ToolTable::ChooseFile(long style) const
{
    const wxString folder = wxString::FromUTF8(ToolTableFolder::Path());
    // A replaced chooser gets the bare style; the prompt and must-exist flags below are for the
    // toolkit's dialog alone.
    if (chooseFile) return chooseFile("Select Tool File", folder, kWildcard, style).utf8_string();
    const long flags = style | (style == wxFD_SAVE ? wxFD_OVERWRITE_PROMPT : wxFD_FILE_MUST_EXIST);
    // The dialog needs a parent window that is not const, while this method is const; the cast
    // bridges the two.
    return wxFileSelector("Select Tool File", folder, wxEmptyString, wxEmptyString, kWildcard, flags,
                          const_cast<ToolTable*>(this))
        .utf8_string();
}

bool ToolTable::LoadToolFile()
{
    // The old table is let go before the new one is tried, so after a failed load no table is open
    // and the next save picks its file anew.
    table.reset();
    if (fileName.empty()) return false;
    // The store goes into a local first, so that table never points to one that failed to open.
    auto store = std::make_unique<ToolTableStore>(fileName);
    if (!store->IsOpen()) return false;
    table = std::move(store);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    fileText->ChangeValue(wxString::FromUTF8(fileName));
    ShowPathEnd(*fileText);
    if (!table->Notes().empty()) {
        std::string text = "The tool table \"" + fileName + "\" has lines that give no tool; they are kept as they are:";
        for (const std::string& note : table->Notes()) text += "\r" + note;
        MessageBox::Show(text, "Tool Table", wxOK | wxICON_WARNING);
    }
    // Empty slots are written as empty cells too; otherwise rows of the table shown before would
    // remain and be saved into this one.
    for (int number = 1; number <= ToolTableStore::kSlots; ++number) {
        ToolTableEntry t;
        const bool held = table->Get(number, t);
        const std::string cells[] = {held ? Numbers::Fixed(t.diameter, 4) : "",
                                     held ? ToolTexts::UnitsText(t.units) : "",
                                     held ? Numbers::Int(t.flutes) : "",
                                     held ? ToolTexts::TypeText(t.type) : "",
                                     held ? Numbers::Fixed(t.rampAngle, 4) : "",
                                     held ? t.description : ""};
        for (int c = 0; c < kColumns; ++c) toolGrid->SetCellValue(number - 1, c, wxString::FromUTF8(cells[c]));
    }
    FitGridToContents(*toolGrid);
    // The new texts can change the column widths, so the window's size and its minimum are worked
    // out again.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    return true;
}

void ToolTable::ReportUnableToSave(const std::string& reason) const
{
    MessageBox::Show("Unable to save Tool table file" + fileName + (reason.empty() ? "" : "\r" + reason), "Error...",
                     wxOK | wxICON_ERROR);
}

bool ToolTable::OpenForSaving(const std::string& name)
{
    // Set before the open is tried, because ReportUnableToSave names the file from it.
    fileName = name;
    // Opening a file that exists reads its tools and kept lines, so a save to it merges: if it
    // holds tool 9 and row 9 of the grid is blank, tool 9 stays in it.
    table = std::make_unique<ToolTableStore>(fileName);
    if (!table->IsOpen()) {
        table.reset();
        ReportUnableToSave({});
        return false;
    }
    fileText->ChangeValue(wxString::FromUTF8(fileName));
    ShowPathEnd(*fileText);
    return true;
}

// Three outcomes: true with an entry, true with none for a blank row, and false for a refused one.
// Only the first reason found is reported, since each later check needs why to be empty still.
bool ToolTable::ReadRow(int row, std::optional<ToolTableEntry>& entry) const
{
    entry.reset();
    std::string cells[kColumns];
    std::string joined;
    for (int c = 0; c < kColumns; ++c) {
        cells[c] = toolGrid->GetCellValue(row, c).utf8_string();
        joined += cells[c];
    }
    if (std::all_of(joined.begin(), joined.end(), [](char ch) { return ch == ' '; })) return true;

    ToolTableEntry t;
    t.number = row + 1;
    t.description = cells[kDescription];
    // An empty or unknown type text counts as type 0, "HSS".
    t.type = ToolTexts::TypeOf(cells[kType], 0);
    // Only the exact text "MM" means millimetres here, so a cell left empty gives inches;
    // ToolTexts::UnitsOf would give 1 for it.
    t.units = cells[kUnits] == ToolTexts::kUnits[1] ? 1 : 0;
    std::string why = ToolTexts::CheckDescription(t.description);
    int column = kDescription;
    double flutes = 0;
    const std::string diameter = Trimmed(cells[kDiameter]);
    const std::string flutesText = Trimmed(cells[kFlutes]);
    const std::string ramp = Trimmed(cells[kRampAngle]);
    if (why.empty() && diameter.empty()) {
        why = "a tool needs its diameter (0 removes it)";
        column = kDiameter;
    } else if (why.empty() && !Numbers::ParseWholeDouble(diameter, t.diameter)) {
        why = "\"" + diameter + "\" is not a number";
        column = kDiameter;
    } else if (why.empty() && t.diameter > 0 && !(ToolTableStore::AsWritten(t.diameter) > 0)) {
        // A typed 0 asks for removal, but 0.00004 would turn into 0.0000 and remove the tool
        // unasked, so it is refused. 0.00006 becomes 0.0001 and passes.
        why = "\"" + diameter + "\" is 0.0000 in the table's four decimals, which removes the tool";
        column = kDiameter;
    } else if (why.empty() && !flutesText.empty() &&
               (!Numbers::ParseWholeDouble(flutesText, flutes) || flutes != std::trunc(flutes) ||
                std::fabs(flutes) > std::numeric_limits<int>::max())) {
        // The count is parsed as a real, so 2.5 is caught by the comparison with its whole part,
        // and a value beyond the int range is caught before the cast below. An empty cell skips
        // the check and leaves 0.
        why = "\"" + flutesText + "\" is not a whole number";
        column = kFlutes;
    } else if (why.empty() && !ramp.empty() && !Numbers::ParseWholeDouble(ramp, t.rampAngle)) {
        why = "\"" + ramp + "\" is not a number";
        column = kRampAngle;
    }
    if (!why.empty()) {
        ShowInvalid("Tool#" + std::to_string(row + 1) + ", \"" + kColumnLabels[column] + "\": " + why);
        // Puts the cursor on the refused cell, so the user lands where the correction is needed.
        toolGrid->SetGridCursor(row, column);
        return false;
    }
    t.flutes = static_cast<int>(flutes);
    entry = t;
    return true;
}

bool ToolTable::SaveToolFile()
{
    // A cell being edited holds its text in the editor until it is saved into the grid.
    if (toolGrid->IsCellEditControlEnabled()) toolGrid->SaveEditControlValue();
    if (!table) {
        const std::string chosen = ChooseFile(wxFD_SAVE);
        if (chosen.empty() || !OpenForSaving(chosen)) return false;
    }
    // Every row is read before any is stored: a refused row leaves the table as it was.
    std::vector<ToolTableEntry> tools;
    for (int row = 0; row < ToolTableStore::kSlots; ++row) {
        std::optional<ToolTableEntry> entry;
        if (!ReadRow(row, entry)) return false;
        if (entry) tools.push_back(*entry);
    }
    // This changes the store in memory only; the file changes in Write. If that fails, the store
    // keeps these values and another save tries again.
    for (const ToolTableEntry& t : tools) table->Set(t);
    if (const std::string error = table->Write(); !error.empty()) {
        ReportUnableToSave(error);
        return false;
    }
    return true;
}

void ToolTable::OnLoad(wxCommandEvent&)
{
    const std::string chosen = ChooseFile(wxFD_OPEN);
    if (chosen.empty()) return;
    // LoadToolFile takes its name from this member, so it has to be set first.
    fileName = chosen;
    LoadToolFile();
}

// The text field decides the target. The open table's own name saves straight to it, and another
// name is asked about first. An empty field brings up the file chooser without a question.
void ToolTable::OnSave(wxCommandEvent&)
{
    const std::string typed = fileText->GetValue().utf8_string();
    bool toNewFile = !table || typed != table->GetFileName();
    if (toNewFile && !typed.empty() &&
        MessageBox::Show("Save to New File: " + typed, "File save", wxYES_NO) != wxYES) {
        // After a No the save goes on to the open table, so the field shows that table's name
        // again. With no table open, SaveToolFile asks for a file instead.
        if (table) fileText->ChangeValue(wxString::FromUTF8(table->GetFileName()));
        toNewFile = false;
    }
    if (toNewFile) {
        // From here the former table is closed, even if the chooser is then cancelled or the new
        // file does not open; the grid keeps its rows.
        table.reset();
        const std::string name = typed.empty() ? ChooseFile(wxFD_SAVE) : typed;
        if (name.empty() || !OpenForSaving(name)) return;
    }
    if (SaveToolFile()) MessageBox::Show("Tool table saved to: " + fileName, "File save", wxOK);
}

// OK ends the dialog only once the table is written: the caller then takes its file name.
bool ToolTable::AcceptValues()
{
    if (!SaveToolFile()) return false;
    // A successful save guarantees an open table here. The name is taken from it before the store
    // is released, as it is the file really written.
    fileName = table->GetFileName();
    table.reset();
    return true;
}
