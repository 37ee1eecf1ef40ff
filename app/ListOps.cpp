/*
 * Shows a text in a resizable dialog and widens the window to suit it. SetText writes through the
 * text control, which is null until CreateControls has run, so the window must be created first.
 * Right clicks on the listing pass through a handler here before the control's own.
 */
#include "app/ListOps.h"

#include "app/OnScreen.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(ListOps, SmallDialog);

namespace {
constexpr int kListingId = 10000;
}

ListOps::ListOps(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                 long style)
{
    Create(parent, id, caption, pos, size, style);
}

void ListOps::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    listingText = new wxTextCtrl(this, kListingId, wxEmptyString, wxDefaultPosition, wxSize(400, 500),
                                 wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL, wxDefaultValidator, "text");
    listingText->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));  // columns of G-code line up
    // Proportion 1 gives the listing all the extra height when the window is resized; the button
    // row keeps its own.
    column->Add(listingText, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* ok = new wxButton(this, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    listingText->Bind(wxEVT_RIGHT_UP, &ListOps::OnTextRightUp, this);
}

// The listing widens to its longest line, comments and all, as far as the display allows; the
// font is fixed-width, so the longest line is the one of most characters.
void ListOps::SetText(const wxString& text)
{
    // Appending leaves the view at the end of the text, hence the move back to the start.
    listingText->AppendText(text);
    listingText->SetInsertionPoint(0);
    listingText->ShowPosition(0);
    size_t longest = 0, length = 0;
    for (const wxUniChar c : listingText->GetValue()) {
        // Either line-end character restarts the count: "G0 X1" and then "M30" count 5 and 3, so
        // longest stays 5.
        length = c == '\n' || c == '\r' ? 0 : length + 1;
        longest = std::max(longest, length);
    }
    const int textWidth = listingText->GetTextExtent(wxString('0', longest)).x;
    // The scroll bar's width is added so that it takes no room from the longest line.
    const int width = listingText->GetSizeFromTextSize(textWidth).x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    if (width > listingText->GetSize().x) {
        // Fit works from minimum sizes, so the minimum is raised first. Centre comes last, to
        // place the window at its final size.
        listingText->SetMinSize(wxSize(width, listingText->GetMinSize().y));
        Fit();
        KeepOnScreen(*this);
        Centre();
    }
}

void ListOps::OnTextRightUp(wxMouseEvent& event)
{
    if (passRightClick) event.Skip();
}
