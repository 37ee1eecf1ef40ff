/*
 * Shrinks a window to its display's client area before clamping its position; otherwise a window
 * too large would give std::clamp an upper bound below the lower.
 */
#include "app/OnScreen.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>

void KeepOnScreen(wxTopLevelWindow& window)
{
    const int index = wxDisplay::GetFromWindow(&window);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    wxRect rect = window.GetScreenRect();
    if (area.Contains(rect)) return;
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    // GetRight() is the last column inside, hence the + 1: in an area from 0, 1920 wide, a window
    // 800 wide may start at 1120 at most.
    rect.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
    rect.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
    window.SetSize(rect);
}
