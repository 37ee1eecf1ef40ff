#include "dialogs/shapes/BrowseFilePicker.h"

#include <wx/generic/filepickerg.h>
#include <wx/intl.h>

// Created here, not through wxFilePickerCtrl's own constructor: only then does the creation
// reach this class's CreatePicker.
BrowseFilePicker::BrowseFilePicker(wxWindow* parent, wxWindowID id, const wxString& wildcard, long style)
{
    Create(parent, id, wxEmptyString, wxEmptyString, wildcard, wxDefaultPosition, wxDefaultSize, style);
}

wxFileDirPickerWidgetBase* BrowseFilePicker::CreatePicker(wxWindow* parent, const wxString& path,
                                                          const wxString& message, const wxString& wildcard)
{
    return new wxGenericFileButton(parent, wxID_ANY, wxGetTranslation(wxFilePickerWidgetLabel), path, message,
                                   wildcard, wxDefaultPosition, wxDefaultSize, GetPickerStyle(GetWindowStyle()));
}
