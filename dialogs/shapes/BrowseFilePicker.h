#pragma once
// The toolkit's file picker shown as a "Browse" button on every platform. GTK's own picker
// shows the chosen file's name in the button, shortened to the button's width ("d..."); the
// dialogs that use this one show the path in a field of their own.
#include <wx/filepicker.h>

class BrowseFilePicker : public wxFilePickerCtrl {
public:
    // No path or prompt; the wildcard and the wxFLP_* style as wxFilePickerCtrl takes them.
    BrowseFilePicker(wxWindow* parent, wxWindowID id, const wxString& wildcard, long style);

protected:
    wxFileDirPickerWidgetBase* CreatePicker(wxWindow* parent, const wxString& path, const wxString& message,
                                            const wxString& wildcard) override;
};
