/*
 * Lets the user pick or clear one folder, which is held both in path and in the picker's field.
 * SetPath sets the two together, and the clear button goes through it; a choice made in the picker
 * comes back through OnDirChanged, which updates path alone. No handler is bound for OK or Cancel,
 * so the toolkit's own handling closes the dialog. path follows each change at once, without
 * waiting for OK.
 */
#include "app/OutputSettings.h"

#include "common/PathField.h"

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Room for a folder's name of a few words beside the picker's button.
constexpr int kFolderFieldWidth = 300;

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(OutputSettings, SmallDialog);

OutputSettings::OutputSettings(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

void OutputSettings::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, _("Torvo4 Settings"));
    column->Add(group, 0, wxGROW | wxALL, 5);
    // The parent of the controls inside the group; the OK and Cancel buttons lie outside it and
    // belong to the dialog.
    wxStaticBox* box = group->GetStaticBox();

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    group->Add(row, 0, wxGROW | wxALL, 5);
    row->Add(new wxStaticText(box, wxID_STATIC, _("Torvo4 Directory")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    dirPicker = new wxDirPickerCtrl(box, ID_DIR_PICKER, wxEmptyString, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    // The folder's own name in view, however deep it lies; the whole path in the tooltip.
    dirPicker->GetTextCtrl()->SetMinSize(wxSize(kFolderFieldWidth, -1));
    FollowPathEnd(*dirPicker->GetTextCtrl());
    row->Add(dirPicker, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    group->Add(new wxButton(box, ID_CLEAR_PATH, _("Clear Path")), 0, wxALIGN_LEFT | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Puts the buttons into the platform's usual order, so it has to come after both have been
    // added.
    buttons->Realize();
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // The picker and the clear button are children of the box, but command events travel up
    // through the parents, so binding at the dialog catches them.
    Bind(wxEVT_DIRPICKER_CHANGED, &OutputSettings::OnDirChanged, this, ID_DIR_PICKER);
    Bind(wxEVT_BUTTON, &OutputSettings::OnClearPath, this, ID_CLEAR_PATH);
}

// Without a picker only path is set.
void OutputSettings::SetPath(const wxString& folder)
{
    path = folder;
    if (!dirPicker) return;
    dirPicker->SetPath(folder);
    ShowPathEnd(*dirPicker->GetTextCtrl());  // the picker changes the field without an event
}

// The picker already shows the new folder here, so SetPath is not needed.
void OutputSettings::OnDirChanged(wxFileDirPickerEvent& event)
{
    path = event.GetPath();
}

void OutputSettings::OnClearPath(wxCommandEvent&)
{
    SetPath(wxEmptyString);
}
