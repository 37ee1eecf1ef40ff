#pragma once
// The material table editor: every material of "Materials.txt" in a grid of seven columns;
// OK stores the named rows back when every cell can be stored, Cancel writes nothing.
#include "app/SmallDialog.h"

#include <string>

class wxGrid;
class wxGridEvent;

class MaterialTable : public SmallDialog {
public:
    static constexpr int kId = 10134;
    static constexpr int ID_MATERIAL_GRID = 10085;
    // Rows the grid has at least, so that materials can be added.
    static constexpr int kMinimumRows = 8;

    MaterialTable() = default;
    explicit MaterialTable(wxWindow* parent, wxWindowID id = kId, const wxString& caption = _("Edit Material table"),
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                           long style = wxDEFAULT_DIALOG_STYLE);

    // The Cancel handler this dialog shares with the New Job dialog: the toolkit's own handling
    // then ends the modal run with wxID_CANCEL, and nothing is written.
    static void OnCancel(wxCommandEvent& event);

    wxGrid* materialGrid = nullptr;

private:
    void CreateControls() override;
    void LoadGrid();
    void OnOK(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnCellChanged(wxGridEvent& event);

    std::string path;  // the file read when the dialog was built, and written on OK
    std::string unreadable;  // why the file, which is there, could not be read: OK asks first

    wxDECLARE_DYNAMIC_CLASS(MaterialTable);
};
