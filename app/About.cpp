/*
 * Fills a small dialog with a column of four rows: the banner, a line saying what the program is,
 * the version line and an OK button. CreateControls takes the banner from FindBitmap, which paints
 * it in memory, and stores the version label in versionLabel. SetVersionText writes through that
 * pointer and the dialog's sizer, so it may be called only once the controls exist.
 */
#include "app/About.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

// Lets the toolkit create the dialog from its class name through the default constructor;
// versionLabel is then null until the controls are made.
wxIMPLEMENT_DYNAMIC_CLASS(About, SmallDialog);

About::About(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
             long style)
{
    Create(parent, id, caption, pos, size, style);
}

void About::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The dialog owns the column from here on, and the column owns the rows added to it, so
    // nothing here is deleted by hand.
    SetSizer(column);

    auto* pictureRow = new wxBoxSizer(wxHORIZONTAL);
    pictureRow->Add(new wxStaticBitmap(this, wxID_STATIC, FindBitmap("Bitmaps/Pellora_Red.xpm")), 0,
                    wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(pictureRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* whatRow = new wxBoxSizer(wxHORIZONTAL);
    whatRow->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* what = new wxStaticText(this, wxID_STATIC, _("A Rirode to generate G Code"));
    what->SetFont(wxFont(13, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    whatRow->Add(what, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    column->Add(whatRow, 0, wxALL, 5);

    // Shows the version from the start, so the box never shows a placeholder.
    versionLabel = new wxStaticText(this, ID_VERSION_LABEL, kVersionText);
    versionLabel->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Trebuchet MS"));
    versionLabel->SetForegroundColour(wxColour(128, 128, 128));
    column->Add(versionLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    column->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALIGN_RIGHT | wxALL, 5);
}

void About::SetVersionText(const wxString& text)
{
    versionLabel->SetLabel(text);
    // The new text may have another width, so the column is laid out again to keep the label
    // centred; the dialog keeps its size.
    GetSizer()->Layout();
}

// The banner is drawn rather than stored: a red band darkening to the right, with the
// program's name.
wxBitmap About::FindBitmap(const wxString& name)
{
    if (name != "Bitmaps/Pellora_Red.xpm") return wxNullBitmap;
    const wxSize size(310, 85);
    wxBitmap banner(size);
    wxMemoryDC dc(banner);
    dc.GradientFillLinear(wxRect(size), wxColour(200, 40, 45), wxColour(90, 10, 12), wxRIGHT);
    dc.SetFont(wxFont(30, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.SetTextForeground(*wxWHITE);
    const wxString title = "DevIzev";
    const wxSize extent = dc.GetTextExtent(title);
    // Half the space left over goes on each side: a title measuring 150 x 45 starts at x = (310 -
    // 150) / 2 = 80 and y = (85 - 45) / 2 = 20.
    dc.DrawText(title, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
    // Releases the banner from the drawing context, as the toolkit requires before a bitmap is
    // used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return banner;
}
