/*
 * Lets five preview colours be edited live, with the preview itself holding the working values.
 * Building the dialog fills the pickers from the preview and keeps a copy of those colours; each
 * pick is then written straight to the preview. Accepting therefore reads the preview and not the
 * pickers, while cancelling writes the copy back. The labels, the opening colours, the copy and
 * the control ids are all indexed by the Picker enum, so they must change together.
 */
#include "dialogs/holes_tools/ToolpathColors.h"

#include <wx/clrpicker.h>
#include <wx/confbase.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

const char* const kLabels[] = {"Background Top", "Background Bottom", "Rapid", "Line", "Arc"};

}  // namespace

unsigned ToolpathColors::Word(const wxColour& colour)
{
    // The unsigned factors keep the sum unsigned: red 255, green 128, blue 0 gives 255 + 32768 =
    // 33023.
    return colour.Red() + colour.Green() * 256u + colour.Blue() * 65536u;
}

wxColour ToolpathColors::Colour(unsigned word)
{
    // Undoes Word: 33023 gives back red 255, green 128, blue 0. Bits above the lowest 24 are
    // ignored.
    return wxColour(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, wxALPHA_OPAQUE);
}

ToolpathColors::ToolpathColors(wxWindow* parent, PreviewColours& preview, wxConfigBase& settings, wxWindowID id,
                               const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : OperationDialog(""), preview(preview), settings(settings)
{
    // Called from this body because a base constructor could not reach this class's overrides, and
    // the two references would not be bound yet.
    CreateDialog(parent, id, title, pos, size, style);
}

void ToolpathColors::BuildControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Toolpath Colors");
    // Four columns hold two label and picker pairs a row, so five pickers take three rows.
    auto* grid = new wxFlexGridSizer(4, 0, 0);
    for (int p = 0; p < kPickers; ++p) {
        grid->Add(new wxStaticText(group->GetStaticBox(), wxID_STATIC, kLabels[p]), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        pickers[p] = new wxColourPickerCtrl(group->GetStaticBox(), kFirstPickerId + p, *wxBLACK, wxDefaultPosition,
                                            wxDefaultSize, wxCLRP_DEFAULT_STYLE, wxDefaultValidator, "colourpicker");
        grid->Add(pickers[p], 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        pickers[p]->Bind(wxEVT_COLOURPICKER_CHANGED, &ToolpathColors::OnColourChanged, this);
    }
    group->Add(grid, 0, wxALL, kBorder);
    column->Add(group, 1, wxEXPAND | wxALL, kBorder);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, "&OK"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "&Cancel"));
    buttons->Realize();
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // wxDialog turns Escape and the close box into a Cancel click, so this one handler restores
    // the colours for them too.
    Bind(wxEVT_BUTTON, &ToolpathColors::OnCancel, this, wxID_CANCEL);

    const PreviewColours::Background background = preview.GetBackground();
    const PreviewColours::Path path = preview.GetPath();
    const unsigned opening[] = {background.top, background.bottom, path.rapid, path.line, path.arc};
    std::array<wxColour, kPickers> colours;
    for (int p = 0; p < kPickers; ++p) {
        colours[p] = Colour(opening[p]);
        pickers[p]->SetColour(colours[p]);
    }
    SetInitialColours(colours);
}

// The other colours of the picker's group keep what the preview has now, the highlight included.
void ToolpathColors::OnColourChanged(wxColourPickerEvent& event)
{
    // The id gives the picker's index: 10162 - 10160 = 2, which is kRapid.
    const int picker = event.GetId() - kFirstPickerId;
    const unsigned word = Word(event.GetColour());
    if (picker == kBackgroundTop || picker == kBackgroundBottom) {
        PreviewColours::Background background = preview.GetBackground();
        (picker == kBackgroundTop ? background.top : background.bottom) = word;
        preview.SetBackground(background);
        return;
    }
    PreviewColours::Path path = preview.GetPath();
    (picker == kRapid ? path.rapid : picker == kLine ? path.line : path.arc) = word;
    preview.SetPath(path);
}

bool ToolpathColors::AcceptValues()
{
    const PreviewColours::Background background = preview.GetBackground();
    const PreviewColours::Path path = preview.GetPath();
    const std::pair<const char*, unsigned> keys[] = {
        {"TPbackgroundTop", background.top}, {"TPbackgroundBot", background.bottom}, {"TPrapColor", path.rapid},
        {"TPlinColor", path.line},           {"TParcColor", path.arc},               {"TPhighColor", path.highlight},
    };
    // The current group is state of the shared settings object; left at "/Colors", it would
    // redirect later relative keys of other code.
    const wxString previous = settings.GetPath();
    settings.SetPath("/Colors");
    // The largest result of Word, 16777215, fits even a 32-bit signed long.
    for (const auto& [key, word] : keys) settings.Write(key, static_cast<long>(word));
    settings.SetPath(previous);
    return true;
}

// The highlight is not edited here: it stays as the preview has it now.
void ToolpathColors::OnCancel(wxCommandEvent& event)
{
    PreviewColours::Path path = preview.GetPath();
    path.rapid = Word(initial[kRapid]);
    path.line = Word(initial[kLine]);
    path.arc = Word(initial[kArc]);
    preview.SetPath(path);
    preview.SetBackground({Word(initial[kBackgroundTop]), Word(initial[kBackgroundBottom])});
    // Without Skip the toolkit's own Cancel handling would not run and the dialog would stay open.
    event.Skip();
}
