/*
 * Turns XPM data compiled into the program into wxWidgets pictures, so no image file has to be
 * found at run time; each call builds its object anew.
 */
#include "app/Pictures.h"

#include <wx/image.h>

#include "resources/Bitmaps/MoveButtons.xpm"
#include "resources/Bitmaps/PELLORA1.xpm"
#include "resources/CORVANE_ICON_V2-32.xpm"

namespace Pictures {

wxBitmap FindBitmap(const wxString& name)
{
    if (name == "Bitmaps/PELLORA1.xpm") return wxBitmap(PELLORA1_xpm);
    return wxNullBitmap;
}

wxIcon FindIcon(const wxString& name)
{
    if (name == "CORVANE_ICON_V2-32.xpm") return wxIcon(CORVANE_ICON_V2_32_xpm);
    return wxNullIcon;
}

wxBitmap MoveButtonTile(int index)
{
    wxImage strip(MoveButtons_xpm);
    // The mask is set before cutting because GetSubImage carries it into each tile.
    strip.SetMaskColour(255, 0, 0);
    const int width = strip.GetWidth() / 4;
    return wxBitmap(strip.GetSubImage(wxRect(index * width, 0, width, strip.GetHeight())));
}

}  // namespace Pictures
