#pragma once
// The pictures built into the program, looked up by the names the windows ask for.
#include <wx/bitmap.h>
#include <wx/icon.h>

namespace Pictures {

// The banner for "Bitmaps/PELLORA1.xpm"; an empty bitmap for any other name.
wxBitmap FindBitmap(const wxString& name);
// The application icon for "CORVANE_ICON_V2-32.xpm"; an empty icon for any other name.
wxIcon FindIcon(const wxString& name);

// The four 30 x 20 tiles of the move buttons, pure red transparent: 0 and 1 the disabled and
// normal up arrow, 2 and 3 the disabled and normal down arrow.
wxBitmap MoveButtonTile(int index);

}  // namespace Pictures
