#pragma once
// The Output Settings dialog: the folder of the external controller, from which the link
// looks for the controller's library. The caller stores the folder when OK ends the dialog.
#include "app/SmallDialog.h"

class wxDirPickerCtrl;
class wxFileDirPickerEvent;

class OutputSettings : public SmallDialog {
public:
    static constexpr int kId = 10189;
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;
    enum ControlId { ID_DIR_PICKER = 10190, ID_CLEAR_PATH = 10192 };

    OutputSettings() = default;
    explicit OutputSettings(wxWindow* parent, wxWindowID id = kId, const wxString& caption = _("Output Settings"),
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                            long style = kStyle);

    // The chosen folder, which the picker shows.
    void SetPath(const wxString& path);
    const wxString& GetPath() const { return path; }

    wxDirPickerCtrl* dirPicker = nullptr;

private:
    void CreateControls() override;
    void OnDirChanged(wxFileDirPickerEvent& event);
    void OnClearPath(wxCommandEvent& event);

    wxString path;

    wxDECLARE_DYNAMIC_CLASS(OutputSettings);
};
