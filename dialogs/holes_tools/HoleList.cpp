#include "dialogs/holes_tools/HoleList.h"

#include "common/GridColumns.h"
#include "common/PathField.h"
#include "dialogs/holes_tools/HoleCsv.h"
#include "dialogs/shapes/BrowseFilePicker.h"
#include "dialogs/shapes/FieldText.h"

#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

namespace {

constexpr int kRows = HoleListParams::kEntries;
// The width of the file's row and of the message under it: the field shows the end of the path,
// with room for a file's name, and the message lines are shortened to it; a resized dialog
// widens them.
constexpr int kFileRowWidth = 360;

}  // namespace

HoleList::HoleList(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : HoleDialog("List of Holes")
{
    CreateDialog(parent, id, title, pos, size, style);
}

// The grid and the file's row grow with the dialog; the Z values, cycle and buttons keep their
// size at the bottom right.
void HoleList::BuildControls()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    holeGrid = new wxGrid(this, ID_GRID, wxDefaultPosition, wxSize(160, 550),
                          wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL);
    holeGrid->SetDefaultColSize(50);
    holeGrid->SetDefaultRowSize(25);
    holeGrid->SetColLabelSize(25);
    holeGrid->SetRowLabelSize(50);
    holeGrid->CreateGrid(kRows, 2, wxGrid::wxGridSelectRows);
    holeGrid->SetColLabelValue(0, "X");
    holeGrid->SetColLabelValue(1, "Y");
    left->Add(holeGrid, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    csvPicker =
        new BrowseFilePicker(this, ID_CSV_FILE, "*.csv", wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
    csvPicker->SetToolTip("Select a comma seperated variable file");
    csvPicker->SetMinSize(wxSize(kFileRowWidth, -1));
    FollowPathEnd(*csvPicker->GetTextCtrl());
    left->Add(csvPicker, 0, wxEXPAND | wxALL, kBorder);
    importMessage = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition, wxSize(kFileRowWidth, -1),
                                     wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    left->Add(importMessage, 0, wxEXPAND | wxALL, kBorder);
    Bind(wxEVT_FILEPICKER_CHANGED, &HoleList::OnCsvFileChanged, this, ID_CSV_FILE);
    wxStaticText* units = CreateUnitLabel();
    units->SetFont(units->GetFont().Larger());  // 12 points: the list's column has room for it
    SetColumns({left, CreateCycleColumn(false, ID_LIST_HOLE_DIAMETER, units)}, false, 0);
}

void HoleList::SetData(HoleListParams* r, const JobSetup* j, const ToolRecord* t)
{
    if (!r) return;
    HoleDialog::SetData(r, j, t);
    for (int row = 0; row < kRows; ++row) {
        const HoleListEntry& hole = r->Holes[row];
        const double values[] = {hole.X, hole.Y};
        for (int column = 0; column < 2; ++column) {
            shownHoles[row][column] = hole.Used ? ShownNumber(values[column], FieldText::kDecimals) : ShownNumber();
            holeGrid->SetCellValue(row, column, wxString::FromUTF8(shownHoles[row][column].Text()));
        }
    }
    ShowWhole();
}

void HoleList::ShowWhole()
{
    FitGridToContents(*holeGrid);
    importMessage->InvalidateBestSize();  // its lines, which the sizer reads as its height
    const wxSize least = GetSizer()->ComputeFittingWindowSize(this);
    SetMinSize(least);
    wxSize size = GetSize();
    size.IncTo(least);  // a size the user gave it is kept where it is larger
    SetSize(size);
    Layout();
}

void HoleList::ImportCsv(const wxString& path)
{
    const HoleCsv::Import import = HoleCsv::ReadFile(path.utf8_string(), kRows);
    wxString message = wxString::FromUTF8(HoleCsv::Report(import, kRows));
    if (import.error.empty()) {
        holeGrid->ClearGrid();
        shownHoles = {};
        for (size_t row = 0; row < import.rows.size(); ++row) {
            holeGrid->SetCellValue(static_cast<int>(row), 0, wxString::FromUTF8(import.rows[row].x));
            holeGrid->SetCellValue(static_cast<int>(row), 1, wxString::FromUTF8(import.rows[row].y));
        }
        const wxString read = wxString::Format("%zu holes read from %s", import.rows.size(),
                                               wxFileName(path).GetFullName());
        message = message.empty() ? read : read + "\n" + message;
    }
    importMessage->SetLabel(message);
    importMessage->SetToolTip(message);  // the whole message where a line is shortened
    ShowPathEnd(*csvPicker->GetTextCtrl());
    ShowWhole();
}

void HoleList::OnCsvFileChanged(wxFileDirPickerEvent& event)
{
    ImportCsv(event.GetPath());
    event.Skip();
}

// A row with both cells empty is no hole and keeps the entry's old numbers; any other row is a
// hole only with two numbers.
bool HoleList::ReadMore(HoleListParams& edited)
{
    holeGrid->SaveEditControlValue();  // a cell still being typed in counts as typed
    static constexpr const char* kColumns[] = {" X", " Y"};
    for (int row = 0; row < kRows; ++row) {
        HoleListEntry& hole = edited.Holes[row];
        const wxString cells[] = {holeGrid->GetCellValue(row, 0).Strip(wxString::both),
                                  holeGrid->GetCellValue(row, 1).Strip(wxString::both)};
        hole.Used = !cells[0].empty() || !cells[1].empty();
        if (!hole.Used) continue;
        double* values[] = {&hole.X, &hole.Y};
        for (int column = 0; column < 2; ++column) {
            std::string message;
            const std::string name = "Row " + std::to_string(row + 1) + kColumns[column];
            if (FieldText::ReadNumber(cells[column].utf8_string(), name, *values[column], message,
                                      shownHoles[row][column]))
                continue;
            ShowInvalid(message);
            holeGrid->SetGridCursor(row, column);
            return false;
        }
    }
    return true;
}
