/*
 * Shows the material file in a grid and writes the edited grid back. CreateControls builds the
 * grid and then has LoadGrid fill it, which also records the path and, if the file is there but
 * cannot be read, the reason. OnOK gathers the named rows, has MaterialFile::Check pass them and
 * asks before replacing an unreadable file. The event is skipped on to the toolkit, which closes
 * the dialog, only after a successful write; each earlier return leaves the dialog open with the
 * user's entries in it.
 */
#include "app/MaterialTable.h"

#include "app/AppFolders.h"
#include "app/DialogHelp.h"
#include "app/MaterialFile.h"
#include "common/GridColumns.h"
#include "common/MessageBox.h"
#include "common/Text.h"

#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>

wxIMPLEMENT_DYNAMIC_CLASS(MaterialTable, SmallDialog);

MaterialTable::MaterialTable(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

void MaterialTable::OnCancel(wxCommandEvent& event)
{
    event.Skip();
}

void MaterialTable::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    const int centred = wxALIGN_CENTER_HORIZONTAL | wxALL;
    const wxFont note(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma");

    auto* title = new wxStaticText(this, wxID_STATIC, _("Material Table"));
    title->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    column->Add(title, 0, centred, 5);

    materialGrid = new wxGrid(this, ID_MATERIAL_GRID, wxDefaultPosition, wxSize(550, 250),
                              wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL);
    materialGrid->SetDefaultColSize(70);
    materialGrid->SetDefaultRowSize(25);
    materialGrid->SetColLabelSize(25);
    materialGrid->SetRowLabelSize(50);
    // The grid has no columns until this call, so the headings can only be set after it.
    materialGrid->CreateGrid(kMinimumRows, MaterialRow::kFields, wxGrid::wxGridSelectCells);
    for (int c = 0; c < MaterialRow::kFields; ++c) materialGrid->SetColLabelValue(c, MaterialFile::ColumnNames[c]);
    column->Add(materialGrid, 0, centred, 5);

    for (const wxString& text : {_("Values are Surface Feet Per Minute"), _("Rirode will convert to metric units when needed")}) {
        auto* label = new wxStaticText(this, wxID_STATIC, text);
        label->SetFont(note);
        column->Add(label, 0, centred, 5);
    }

    AddOkCancelHelp(column);

    // Handlers bound at run time are tried before the toolkit's own. A handler that returns
    // without Skip() therefore stops the dialog from closing, which is how OnOK refuses.
    Bind(wxEVT_BUTTON, &MaterialTable::OnOK, this, wxID_OK);
    // OnCancel is static, so no object is passed to Bind.
    Bind(wxEVT_BUTTON, &MaterialTable::OnCancel, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &MaterialTable::OnHelp, this, wxID_HELP);
    materialGrid->Bind(wxEVT_GRID_CELL_CHANGED, &MaterialTable::OnCellChanged, this);

    // Needs the finished grid, and comes before the fitting so that the file's texts are there to
    // be measured.
    LoadGrid();
    FitGridToContents(*materialGrid);
}

// Every material of the file gets a row, plus one empty row to add to; a missing or unreadable
// file gives an empty grid, and lines that had to be read with care are named once. A file that
// is there but cannot be read is named too, and kept unless OK is confirmed.
void MaterialTable::LoadGrid()
{
    // Kept in the member, so that OK writes to the very file that was read here.
    path = AppFolders::StandardMaterialsFile();
    MaterialFile materials;
    std::string error;
    if (!materials.Read(path, error)) {
        std::error_code ec;
        // A missing file is no error: unreadable stays empty, and OK writes the file without
        // asking.
        if (!std::filesystem::exists(path, ec)) return;
        unreadable = error;
        MessageBox::Show(unreadable + "\rIt is kept as it is unless you replace it with this table.",
                         _("Material Table").utf8_string(), wxOK | wxICON_ERROR);
        return;
    }
    const int rows = static_cast<int>(materials.rows.size());
    // One row more than there are materials: 7 materials fit the 8 rows of the new grid, while 10
    // need 11, so 3 are appended.
    if (rows + 1 > materialGrid->GetNumberRows()) materialGrid->AppendRows(rows + 1 - materialGrid->GetNumberRows());
    for (int r = 0; r < rows; ++r) {
        const MaterialRow& row = materials.rows[r];
        materialGrid->SetCellValue(r, 0, wxString::FromUTF8(row.Name));
        for (int c = 1; c < MaterialRow::kFields; ++c)
            materialGrid->SetCellValue(r, c, wxString::FromUTF8(row.Values[c - 1]));
    }
    if (!materials.notes.empty()) {
        std::string text = "\"" + path + "\":";
        for (const auto& n : materials.notes) text += "\r" + n;
        MessageBox::Show(text, _("Material Table").utf8_string(), wxOK | wxICON_INFORMATION);
    }
}

// Keeps an empty row below the last named one, so the table can grow.
void MaterialTable::OnCellChanged(wxGridEvent& event)
{
    event.Skip();
    const int last = materialGrid->GetNumberRows() - 1;
    // Any edit in the last row is tested, not just one of its name: a value typed first adds
    // nothing, and the row is added once the name is there as well.
    if (event.GetRow() == last && !materialGrid->GetCellValue(last, 0).empty()) materialGrid->AppendRows(1);
}

void MaterialTable::OnOK(wxCommandEvent& event)
{
    // A cell being edited holds its text in the editor until it is saved into the grid.
    if (materialGrid->IsCellEditControlEnabled()) materialGrid->SaveEditControlValue();

    // A row without a name is no material: clearing a name removes that row alone.
    MaterialFile materials;
    // The grid row each gathered material came from, since skipped rows make the two numberings
    // differ.
    std::vector<int> gridRows;
    for (int r = 0; r < materialGrid->GetNumberRows(); ++r) {
        MaterialRow row;
        // Stripped before the empty test, so a name made up of invisible marks alone counts as no
        // name.
        row.Name = Text::WithoutInvisibleMarks(materialGrid->GetCellValue(r, 0).utf8_string());
        if (row.Name.empty()) continue;
        for (int c = 1; c < MaterialRow::kFields; ++c) row.Values[c - 1] = materialGrid->GetCellValue(r, c).utf8_string();
        materials.rows.push_back(std::move(row));
        gridRows.push_back(r);
    }
    const MaterialFile::Problem problem = MaterialFile::Check(materials.rows);
    if (!problem.what.empty()) {
        // Back from the material's index to its grid row: with grid rows 0 and 2 named and row 1
        // blank, gridRows is {0, 2}, so a problem in material 1 is shown as "Row 3".
        const int r = gridRows[problem.row];
        MessageBox::Show("Row " + std::to_string(r + 1) + ", \"" + MaterialFile::ColumnNames[problem.field] +
                             "\": " + problem.what,
                         _("Invalid Entry").utf8_string(), wxOK | wxICON_EXCLAMATION);
        // Field numbers and grid columns are the same, so the cursor lands on the refused cell.
        materialGrid->SetGridCursor(r, problem.field);
        return;
    }
    // The question comes up only if loading failed on an existing file; any answer but Yes returns
    // to the table with nothing written.
    if (!unreadable.empty() &&
        MessageBox::Show(unreadable + "\rReplace it with this table?", _("Material Table").utf8_string(),
                         wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    std::string error;
    if (!materials.Write(path, error)) {
        MessageBox::Show(error, _("Material Table").utf8_string(), wxOK | wxICON_ERROR);
        return;
    }
    // Reached only when the file has been written: the toolkit's own OK handling now closes the
    // dialog.
    event.Skip();
}

void MaterialTable::OnHelp(wxCommandEvent& event)
{
    event.Skip();
    DialogHelp::Show("Material");
}
