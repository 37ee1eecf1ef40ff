#include "dialogs/holes_tools/DrillCyclePictures.h"

#include <wx/dcmemory.h>

namespace DrillCyclePictures {
namespace {

constexpr int kSize = 300;
// The section of the work and the hole cut into it.
constexpr int kTop = 120, kBottom = 250, kHoleLeft = 125, kHoleRight = 175;

struct Named {
    DrillCycle::Picture picture;
    const char* name;
};
constexpr Named kNames[] = {
    {DrillCycle::Picture::Drilling, "Bitmaps/DRILLMEASURE.xpm"},
    {DrillCycle::Picture::Milled, "Bitmaps/HOLEMILL.xpm"},
    {DrillCycle::Picture::Tapping, "Bitmaps/TAPMEASURE.xpm"},
};

// A level of the hole's Z values: a blue line across the hole and its name beside it.
void Level(wxDC& dc, int y, const wxString& name)
{
    dc.SetPen(wxPen(*wxBLUE, 1, wxPENSTYLE_DOT_DASH));
    dc.DrawLine(kHoleLeft - 40, y, kHoleRight + 40, y);
    dc.DrawText(name, kHoleRight + 45, y - 8);
}

// The work in section with the hole, the tool above it and the Z levels.
wxBitmap Draw(DrillCycle::Picture picture)
{
    wxBitmap bitmap(kSize, kSize);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.SetTextForeground(*wxBLACK);

    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(*wxLIGHT_GREY_BRUSH);
    dc.DrawRectangle(10, kTop, kHoleLeft - 10, kSize - 20 - kTop);
    dc.DrawRectangle(kHoleRight, kTop, kSize - 10 - kHoleRight, kSize - 20 - kTop);
    dc.DrawRectangle(kHoleLeft, kBottom, kHoleRight - kHoleLeft, kSize - 20 - kBottom);

    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(200, 200, 210)));
    switch (picture) {
    case DrillCycle::Picture::Drilling: {
        // A drill with its pointed tip; the pecks as steps down the hole.
        dc.DrawRectangle(140, 20, 20, 70);
        const wxPoint tip[] = {{140, 90}, {160, 90}, {150, 105}};
        dc.DrawPolygon(3, tip);
        Level(dc, kTop + 45, "Z Step/Peck");
        break;
    }
    case DrillCycle::Picture::Milled: {
        // An end mill smaller than the hole, and its path round the hole's diameter.
        dc.DrawRectangle(143, 20, 14, 85);
        dc.SetPen(wxPen(*wxBLUE, 2, wxPENSTYLE_SHORT_DASH));
        dc.DrawLine(kHoleLeft, kTop - 15, kHoleRight, kTop - 15);
        dc.DrawText("Hole Diameter", kHoleLeft - 10, kTop - 35);
        Level(dc, kTop + 45, "Z Step/Peck");
        break;
    }
    case DrillCycle::Picture::Tapping: {
        // A tap, its threads as slanted strokes.
        dc.DrawRectangle(142, 20, 16, 85);
        for (int y = 50; y < 105; y += 8) dc.DrawLine(142, y + 5, 158, y);
        break;
    }
    }
    Level(dc, kTop, "Z Top");
    Level(dc, kBottom, "Z Depth");
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace

const char* NameOf(DrillCycle::Picture picture)
{
    for (const Named& n : kNames)
        if (n.picture == picture) return n.name;
    return "";
}

wxBitmap FindBitmap(const wxString& name)
{
    for (const Named& n : kNames)
        if (name == n.name) return Draw(n.picture);
    return wxNullBitmap;
}

}  // namespace DrillCyclePictures
