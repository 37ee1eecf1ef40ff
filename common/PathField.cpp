/*
 * Scrolls a path field to its end and can repeat that on each text event.
 */
#include "common/PathField.h"

#include <wx/textctrl.h>

void ShowPathEnd(wxTextCtrl& field)
{
    const wxString path = field.GetValue();
    if (path.empty())
        field.UnsetToolTip();
    else
        field.SetToolTip(path);
    field.SetInsertionPointEnd();
    field.ShowPosition(field.GetLastPosition());
}

void FollowPathEnd(wxTextCtrl& field)
{
    field.Bind(wxEVT_TEXT, [&field](wxCommandEvent& event) {
        // Skipping lets other handlers of the event run too.
        event.Skip();
        ShowPathEnd(field);
    });
    ShowPathEnd(field);
}
