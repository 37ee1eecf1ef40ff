#pragma once
// The pictures the operation dialogs show, built into the program and looked up by name.
#include <wx/bitmap.h>
#include <wx/icon.h>

namespace DialogPictures {

// The picture of the Z levels for "Bitmaps/MILLMEASURE.xpm" (300 x 300: an end mill above a
// stepped section of the work, its passes, "Z Top", "Z Step" and "Z Depth"), the pictures of the
// engraving, thread, gear and spline dialogs by their names; an empty bitmap for any other name.
wxBitmap FindBitmap(const wxString& name);
// The application icon for "CORVANE_ICON_V2-32.xpm"; an empty icon for any other name.
wxIcon FindIcon(const wxString& name);

}  // namespace DialogPictures
