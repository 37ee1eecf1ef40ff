#pragma once
// The read-only listing of the program in a fixed-width font, with an OK button; the window can
// be resized.
#include "app/SmallDialog.h"

class wxTextCtrl;
class wxMouseEvent;

class ListOps : public SmallDialog {
    wxDECLARE_DYNAMIC_CLASS(ListOps);

public:
    ListOps() = default;
    ListOps(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    // Appends to the listing (which starts empty) and shows it from its first line.
    void SetText(const wxString& text);

    wxTextCtrl* listingText = nullptr;

private:
    void CreateControls() override;
    // The text control's own context menu (copy, select all) follows a right click.
    void OnTextRightUp(wxMouseEvent& event);

    bool passRightClick = true;
};
