#pragma once
// "Edit Tool table": the 128 tools of a ".wtl" table as the rows of a grid. Load replaces the
// grid from another table, Save writes the grid to the open table (or, asked first, to a new
// file), and OK saves and hands the table's file name back to the caller. Cancel writes nothing.
//
// A row holds a tool when any of its cells holds more than blanks. Such a row is refused, and
// nothing written, when its description holds "|", when a number column holds no number, or
// when it has no diameter; a diameter of 0 removes the tool. A row emptied altogether leaves
// the table's tool of that number as it was. A save that fails says why and leaves the file
// as it was.
#include "dialogs/holes_tools/ToolTableStore.h"
#include "dialogs/shapes/OperationDialog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class wxGrid;
class wxButton;

class ToolTable : public OperationDialog {
public:
    static constexpr int kId = 10134;
    enum ControlId {
        ID_GRID = 10069,
        ID_LOAD = 10074,
        ID_FILE = 10104,
        ID_SAVE = 10154,
    };
    enum Column { kDiameter, kUnits, kFlutes, kType, kRampAngle, kDescription, kColumns };
    static constexpr int kMaxFlutes = 50;

    // Asks for a table file: (title, folder, wildcard, wxFD_OPEN or wxFD_SAVE) -> the path, empty
    // when cancelled.
    using FileChooser =
        std::function<wxString(const wxString& title, const wxString& folder, const wxString& wildcard, long style)>;

    ToolTable(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Edit Tool table",
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);
    ~ToolTable() override;

    Sketch BuildSketch() const override { return {}; }

    void SetFileName(const std::string& name) { fileName = name; }
    const std::string& GetFileName() const { return fileName; }
    // Replaces the file dialog (tests answer it); an empty chooser restores the dialog.
    void SetFileChooser(FileChooser chooser);

    // Opens the named table (creating it when missing in an existing folder) and shows its
    // tools; lines of it that give no tool are named in a box. False, the grid as it was, when
    // there is no name or the table does not open.
    bool LoadToolFile();
    // Stores the rows into the open table (asking for a file when none is open) and writes it.
    // False, after saying why, when a row is refused, no file was chosen or the write failed.
    bool SaveToolFile();

    wxGrid* toolGrid = nullptr;
    wxTextCtrl* fileText = nullptr;
    wxButton* loadButton = nullptr;
    wxButton* saveButton = nullptr;

private:
    void BuildControls() override;
    bool AcceptValues() override;
    void OnLoad(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    // The file the user picks in a dialog titled "Select Tool File"; empty when cancelled.
    std::string ChooseFile(long style) const;
    // Opens (or creates) the table a save goes to; false after saying it cannot.
    bool OpenForSaving(const std::string& name);
    // The tool a row holds, if any; false (after an "Invalid Entry" box naming the row and the
    // column) when the row cannot be stored.
    bool ReadRow(int row, std::optional<ToolTableEntry>& entry) const;
    void ReportUnableToSave(const std::string& reason) const;

    std::unique_ptr<ToolTableStore> table;
    std::string fileName;
    FileChooser chooseFile;
};
