/*
 * Paints the tap picture into a new bitmap on each request, so no image file is needed. FindBitmap
 * matches the name exactly.
 */
#include "dialogs/holes_tools/ToolPictures.h"

#include <wx/dcmemory.h>

namespace ToolPictures {
namespace {

wxBitmap DrawTap()
{
    wxBitmap picture(kTapWidth, kTapHeight);
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.SetBrush(wxBrush(wxColour(200, 200, 200)));
    const int axis = kTapHeight / 2;
    dc.DrawRectangle(10, axis - 14, 30, 28);     // square drive
    dc.DrawRectangle(40, axis - 18, 110, 36);    // shank
    dc.DrawRectangle(150, axis - 24, 110, 48);   // threaded body
    const wxPoint point[] = {{260, axis - 24}, {278, axis - 12}, {278, axis + 12}, {260, axis + 24}};
    dc.DrawPolygon(4, point);                    // chamfered point
    // The thread: short slanted crests along the body.
    for (int x = 156; x < 270; x += 8) {
        // Past the body's end at x = 260 the crests follow the chamfer, which drops 12 pixels over
        // 18: at x = 268 the top lies 8 * 12 / 18 = 5 pixels lower.
        const int top = x < 260 ? axis - 24 : axis - 24 + (x - 260) * 12 / 18;
        dc.DrawLine(x, top, x + 6, 2 * axis - top);
    }
    // The bitmap must leave the drawing context before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return picture;
}

}  // namespace

wxBitmap FindBitmap(const wxString& name)
{
    if (name == "Bitmaps/tap.xpm") return DrawTap();
    return wxNullBitmap;
}

}  // namespace ToolPictures
