#pragma once
// The About box: the program's banner, what the program is, and its version line.
#include "app/SmallDialog.h"

#include <wx/bitmap.h>

class wxStaticText;

class About : public SmallDialog {
public:
    static constexpr int kId = 10149;
    static constexpr int ID_VERSION_LABEL = 10232;
    static constexpr const char* kVersionText = "Corvane Version 2.0.4x";

    About() = default;
    explicit About(wxWindow* parent, wxWindowID id = kId, const wxString& caption = _("About DevIzev"),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_DIALOG_STYLE);

    void SetVersionText(const wxString& text);

    // The 310 x 85 banner for "Bitmaps/Pellora_Red.xpm", an empty bitmap for any other name.
    static wxBitmap FindBitmap(const wxString& name);

    wxStaticText* versionLabel = nullptr;

private:
    void CreateControls() override;

    wxDECLARE_DYNAMIC_CLASS(About);
};
