#pragma once
// The dialog of a list of up to twenty holes, typed into a grid of X and Y or read from a
// comma-separated file, with the hole cycle and its Z values. A row with both cells empty is no
// hole; any other row must hold two numbers. Importing a file replaces the whole grid and says
// under the file's name what it skipped or left out, or why it could not read the file. The
// dialog can be resized: the grid and the file's row take the room.
#include "dialogs/holes_tools/HoleDialog.h"
#include "common/NumberField.h"
#include "operations/records/opHolePatterns.h"

#include <array>

class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxGrid;

class HoleList : public HoleDialog<opHoleList> {
public:
    static constexpr int kId = 10084;
    enum ControlId {
        ID_GRID = 10085,
        ID_CSV_FILE = 10098,
        ID_LIST_HOLE_DIAMETER = 10151,
    };

    HoleList(wxWindow* parent, wxWindowID id = kId, const wxString& title = "List of Holes",
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = kStyle | wxRESIZE_BORDER);

    // The list has no sketch.
    Sketch BuildSketch() const override { return {}; }

    // Fills the dialog as the other hole dialogs do, and the grid with the holes in use.
    void SetData(HoleListParams* r, const JobSetup* j, const ToolRecord* t);
    // Reads the file into the grid, as choosing it in the file picker does.
    void ImportCsv(const wxString& path);

    wxGrid* holeGrid = nullptr;
    wxFilePickerCtrl* csvPicker = nullptr;
    wxStaticText* importMessage = nullptr;

private:
    void BuildControls() override;
    HolePoint CheckPoint(const HoleListParams&) const override { return {}; }
    bool ReadMore(HoleListParams& edited) override;
    void OnCsvFileChanged(wxFileDirPickerEvent& event);
    // After new values: the columns as wide as their numbers, and the dialog as large as its
    // controls need.
    void ShowWhole();

    // The X and Y of each row as SetData showed them; an imported file's rows are read as typed.
    std::array<std::array<ShownNumber, 2>, HoleListParams::kEntries> shownHoles;
};
