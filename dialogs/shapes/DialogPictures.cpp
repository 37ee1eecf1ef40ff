/*
 * Finds the dialogs' pictures by name in a table of drawing functions, and the application icon in
 * a compiled-in XPM. A picture is drawn when it is asked for, so no image file has to be found at
 * run time.
 */
#include "dialogs/shapes/DialogPictures.h"

#include "dialogs/shapes/FeaturePictures.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <iterator>

#include "resources/CORVANE_ICON_V2-32.xpm"

namespace DialogPictures {
namespace {

constexpr int kSize = 300;
// The section of the work: its top face, and the floors of the three passes cut into it.
constexpr int kTop = 130, kPass = 35, kPasses = 3;
constexpr int kPocketLeft = 95, kPocketRight = 205;

// Draws on a bitmap through a memory DC, from back to front: the work first, then the mill, the
// pass lines and the labels, so that later parts stay visible over earlier ones.
wxBitmap MillMeasure()
{
    wxBitmap picture(kSize, kSize);
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));

    // The work, with each pass a step narrower than the one above it.
    const int floor = kTop + kPass * kPasses;
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(*wxLIGHT_GREY_BRUSH);
    // The side walls run from y 130 to 280; the block under the pocket starts at floor, 130 + 3 x
    // 35 = 235, and ends at 280 as well.
    dc.DrawRectangle(10, kTop, kPocketLeft - 10, kSize - 20 - kTop);
    dc.DrawRectangle(kPocketRight, kTop, kSize - 10 - kPocketRight, kSize - 20 - kTop);
    dc.DrawRectangle(kPocketLeft, floor, kPocketRight - kPocketLeft, kSize - 20 - floor);
    for (int p = 1; p < kPasses; ++p) {
        const int inset = 12 * (kPasses - p);
        dc.DrawRectangle(kPocketLeft, kTop + kPass * p, inset, floor - kTop - kPass * p);
        dc.DrawRectangle(kPocketRight - inset, kTop + kPass * p, inset, floor - kTop - kPass * p);
    }

    // The end mill above the work, its flutes drawn as slanted lines.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(200, 200, 210)));
    dc.DrawRectangle(135, 15, 30, 50);
    dc.DrawRectangle(140, 65, 20, 55);
    // Five lines, each 8 pixels higher at its right end; the lowest starts at y 118, still inside
    // the cutter, which ends at 120.
    for (int y = 70; y < 120; y += 10) dc.DrawLine(140, y + 8, 160, y);

    // The passes.
    dc.SetPen(wxPen(*wxBLUE, 2));
    // The lines lie at y 165, 200 and 235 and reach 30 pixels past both pocket walls.
    for (int p = 1; p <= kPasses; ++p) dc.DrawLine(kPocketLeft - 30, kTop + kPass * p, kPocketRight + 30, kTop + kPass * p);

    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Z Top", 15, kTop - 18);
    dc.SetPen(wxPen(*wxBLUE, 1));
    // The bracket stands at x 250 and spans 165 to 200, the height of one pass.
    const int bracket = kPocketRight + 45;
    dc.DrawLine(bracket, kTop + kPass, bracket, kTop + 2 * kPass);
    dc.DrawLine(bracket - 5, kTop + kPass, bracket + 5, kTop + kPass);
    dc.DrawLine(bracket - 5, kTop + 2 * kPass, bracket + 5, kTop + 2 * kPass);
    dc.DrawText("Z Step", bracket - 40, kTop + kPass + 10);
    dc.DrawText("Z Depth", kPocketLeft + 30, floor + 6);
    // The bitmap has to be released from the DC before it is handed out, as a bitmap still
    // selected into one must not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return picture;
}

struct Picture {
    const char* name;
    // A function and not a finished bitmap, so the static table creates no wxBitmap before the
    // toolkit is started.
    wxBitmap (*draw)();
};
const Picture kPictures[] = {
    {"Bitmaps/MILLMEASURE.xpm", MillMeasure},
    {"Bitmaps/ENGRAVEMEASURE.xpm", FeaturePictures::EngraveMeasure},
    {"Bitmaps/Inside_Thread.xpm", FeaturePictures::InsideThread},
    {"Bitmaps/Outside_Thread.xpm", FeaturePictures::OutsideThread},
    {"Bitmaps/Gear.xpm", FeaturePictures::Gear},
    {"Bitmaps/GearAxisLocation.xpm", FeaturePictures::GearAxisLocation},
    {"Bitmaps/GearCutDepth.xpm", FeaturePictures::GearCutDepth},
    {"Bitmaps/SPLINEMEASURE2.xpm", FeaturePictures::SplineShaft},
    {"Bitmaps/SPLINEMEASURE.xpm", FeaturePictures::SplineDepths},
};

}  // namespace

wxBitmap FindBitmap(const wxString& name)
{
    // The match is exact, case and folder included. Nothing is cached: each successful lookup
    // draws the picture anew.
    const auto picture = std::find_if(std::begin(kPictures), std::end(kPictures),
                                      [&name](const Picture& p) { return name == p.name; });
    return picture == std::end(kPictures) ? wxNullBitmap : picture->draw();
}

wxIcon FindIcon(const wxString& name)
{
    if (name == "CORVANE_ICON_V2-32.xpm") return wxIcon(CORVANE_ICON_V2_32_xpm);
    return wxNullIcon;
}

}  // namespace DialogPictures
