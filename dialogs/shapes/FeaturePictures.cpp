/*
 * Draws the explanatory pictures of the feature dialogs in code, each with fixed pixel coordinates
 * on a white bitmap. Each public function makes a Canvas, paints back to front with the shared
 * helpers, and ends with Done, which hands the bitmap over. The canvas keeps its current pen,
 * brush and text colour between calls, so the order of the drawing steps matters: later shapes
 * cover earlier ones, and a line takes whichever pen was set last.
 */
#include "dialogs/shapes/FeaturePictures.h"

#include <wx/dcmemory.h>

#include <cmath>
#include <numbers>

namespace FeaturePictures {
namespace {

const wxColour kStock(200, 200, 200);
const wxColour kBrass(205, 170, 80);
const wxColour kSteel(190, 195, 210);
const wxColour kBlock(160, 190, 235);

// A white picture to draw on; the drawing ends when the canvas goes.
class Canvas {
public:
    Canvas(int width, int height) : picture(width, height), dc(picture)
    {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
        dc.SetTextForeground(*wxBLACK);
    }
    // The bitmap is taken out of the memory DC before it is returned, since a bitmap still
    // selected into a DC must not be used elsewhere. Nothing can be drawn on the canvas after
    // this.
    wxBitmap Done()
    {
        dc.SelectObject(wxNullBitmap);
        return picture;
    }
    // Sets the black outline pen along with the brush, so a coloured pen chosen earlier does not
    // carry over into the next shape.
    void Fill(const wxColour& colour)
    {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(colour));
    }
    void Pen(const wxColour& colour, int width = 1) { dc.SetPen(wxPen(colour, width)); }
    // A measure between two points, with end ticks across it and its name beside it.
    void Measure(int x1, int y1, int x2, int y2, const wxString& name, int textX, int textY)
    {
        Pen(*wxBLUE);
        dc.DrawLine(x1, y1, x2, y2);
        const bool across = y1 == y2;
        // The ticks reach 5 pixels to either side, at right angles to the measure: one from (30,
        // 158) to (140, 158) gets upright ticks from y 153 to 163. Only level and upright measures
        // are catered for. The thin blue pen stays selected afterwards.
        dc.DrawLine(x1 - (across ? 0 : 5), y1 - (across ? 5 : 0), x1 + (across ? 0 : 5), y1 + (across ? 5 : 0));
        dc.DrawLine(x2 - (across ? 0 : 5), y2 - (across ? 5 : 0), x2 + (across ? 0 : 5), y2 + (across ? 5 : 0));
        dc.DrawText(name, textX, textY);
    }

    // The bitmap must stay declared before the DC, because members are initialised in that order
    // and the DC is constructed on the bitmap.
    wxBitmap picture;
    wxMemoryDC dc;
};

// Slanted flank lines down a cylinder's side: its thread or its cutter's teeth.
void Threads(wxDC& dc, int left, int right, int top, int bottom, int pitch)
{
    // Each line climbs 6 pixels from left to right and is drawn only if it fits above the bottom.
    // From 70 to 270 with a pitch of 12, the first starts at y 76, the last at y 268, 17 in all.
    // The pitch must be above 0 or the loop would not end.
    for (int y = top; y + 6 <= bottom; y += pitch) dc.DrawLine(left, y + 6, right, y);
}

// A block of the colour with a cut out of it, seen from the side.
void CutBlock(Canvas& c, const wxColour& colour, const wxRect& block, const wxRect& cut)
{
    c.Fill(colour);
    c.dc.DrawRectangle(block);
    // Only the brush changes, so the cut keeps the black outline.
    c.dc.SetBrush(*wxWHITE_BRUSH);
    c.dc.DrawRectangle(cut);
}

// A thread mill: the shank, and the body with its teeth slanted like the thread they cut.
void ThreadCutter(Canvas& c, const wxRect& shank, const wxRect& body)
{
    c.Fill(kSteel);
    c.dc.DrawRectangle(shank);
    c.dc.DrawRectangle(body);
    c.Pen(*wxBLACK);
    Threads(c.dc, body.x, body.x + body.width, body.y + 2, body.y + body.height, 8);
}

// A disc cutter on a vertical arbor, centred on x.
void DiscCutter(Canvas& c, int x, int top, int discY, int bottom, int radius)
{
    c.Fill(kSteel);
    c.dc.DrawRectangle(x - 6, top, 12, bottom - top);
    c.dc.DrawRectangle(x - radius, discY - 6, 2 * radius, 12);
    c.Pen(*wxBLACK);
    // The teeth are slanted strokes 6 pixels apart across the disc's full thickness; a radius of
    // 45 gives 15 of them.
    for (int t = x - radius; t < x + radius; t += 6) c.dc.DrawLine(t, discY - 6, t + 3, discY + 6);
}

}  // namespace

wxBitmap EngraveMeasure()
{
    Canvas c(300, 300);
    c.Pen(wxColour(170, 190, 255));
    for (int y = 40; y < 300; y += 20) c.dc.DrawLine(0, y, 300, y);
    const int top = 170, groove = 215;
    c.Fill(kStock);
    // The polygon closes itself from the last point to the first. The V is 50 pixels wide and 45
    // deep, from y 170 to 215.
    const wxPoint block[] = {{20, top}, {125, top}, {150, groove}, {175, top}, {280, top}, {280, 280}, {20, 280}};
    c.dc.DrawPolygon(7, block);
    c.Fill(kSteel);
    c.dc.DrawRectangle(135, 20, 30, 90);
    // The point of the tool ends at y 215 - 45 = 170, just touching the stock's top.
    const wxPoint tip[] = {{135, 110}, {165, 110}, {150, groove - 45}};
    c.dc.DrawPolygon(3, tip);
    c.Pen(*wxBLUE, 2);
    c.dc.DrawLine(10, top, 120, top);
    c.dc.DrawLine(155, groove, 290, groove);
    c.dc.DrawText("Z Top", 25, top - 18);
    c.dc.DrawText("Z Depth", 200, groove + 4);
    return c.Done();
}

wxBitmap InsideThread()
{
    Canvas c(199, 300);
    // The cut is as high as the block, so the bore runs right through it, from x 60 to 139.
    CutBlock(c, kBlock, {10, 60, 179, 220}, {60, 60, 79, 220});
    c.Pen(*wxBLACK);
    // One strip of thread along each wall of the bore, 10 pixels wide; the cutter between them
    // keeps clear of both.
    Threads(c.dc, 60, 70, 70, 270, 12);
    Threads(c.dc, 129, 139, 70, 270, 12);
    ThreadCutter(c, {90, 10, 16, 190}, {80, 200, 36, 40});
    c.Pen(*wxBLACK, 2);
    // The line spans the whole bore from wall to wall, outer edge to outer edge of the thread
    // strips.
    c.dc.DrawLine(60, 150, 139, 150);
    c.dc.DrawText("Major", 75, 130);
    c.dc.DrawText("Dia", 85, 155);
    return c.Done();
}

wxBitmap OutsideThread()
{
    Canvas c(224, 300);
    c.Fill(kBlock);
    c.dc.DrawRectangle(30, 70, 100, 210);
    c.Pen(*wxBLACK);
    Threads(c.dc, 30, 130, 80, 270, 12);
    ThreadCutter(c, {172, 10, 16, 200}, {145, 210, 70, 36});
    c.Pen(*wxBLACK, 2);
    // The line stops 10 pixels short of the boss on each side (40 to 120 against 30 to 130), as
    // the minor diameter lies inside the outline.
    c.dc.DrawLine(40, 60, 120, 60);
    c.dc.DrawText("Minor Dia", 45, 40);
    return c.Done();
}

wxBitmap Gear()
{
    Canvas c(300, 170);
    c.Fill(kBrass);
    c.dc.DrawCircle(85, 90, 55);
    c.Pen(*wxBLACK);
    for (int t = 0; t < 24; ++t) {
        // 24 ticks, 15 degrees apart, run from radius 48 out to the rim at 55. For t = 6 the angle
        // is 90 degrees and the tick goes from (85, 138) to (85, 145).
        const double a = t * std::numbers::pi / 12;
        c.dc.DrawLine(85 + static_cast<int>(48 * std::cos(a)), 90 + static_cast<int>(48 * std::sin(a)),
                      85 + static_cast<int>(55 * std::cos(a)), 90 + static_cast<int>(55 * std::sin(a)));
    }
    // The ends match the blank's circle: 85 - 55 = 30 and 85 + 55 = 140. A change to the circle
    // must be repeated here, and likewise for the disc and its measure below.
    c.Measure(30, 158, 140, 158, "Stock Diameter", 40, 140);
    DiscCutter(c, 230, 10, 90, 160, 45);
    c.Measure(185, 120, 275, 120, "Tool Diameter", 190, 125);
    return c.Done();
}

wxBitmap GearAxisLocation()
{
    Canvas c(133, 218);
    DiscCutter(c, 66, 10, 109, 208, 22);
    // The order gives the numbers: 1 and 2 above the disc, 3 and 4 below it, left before right.
    const wxPoint blanks[] = {{28, 60}, {105, 60}, {28, 160}, {105, 160}};
    for (int i = 0; i < 4; ++i) {
        c.Fill(kBrass);
        c.dc.DrawCircle(blanks[i], 22);
        c.dc.DrawText(wxString::Format("%d", i + 1), blanks[i].x - 4, blanks[i].y - 8);
    }
    return c.Done();
}

wxBitmap GearCutDepth()
{
    Canvas c(300, 174);
    CutBlock(c, kBrass, {10, 90, 200, 80}, {90, 90, 40, 35});
    c.Fill(kSteel);
    // The cutter's lower end is at y 110, part of the way down a cut whose floor is at y 125.
    c.dc.DrawRectangle(100, 20, 20, 90);
    c.Measure(230, 90, 230, 125, "Depth", 238, 100);
    c.Pen(*wxRED);
    // Text takes the DC's foreground colour and not its pen, so it is switched to red here and
    // back to black before the next label.
    c.dc.SetTextForeground(*wxRED);
    c.dc.DrawLine(90, 60, 220, 60);
    c.dc.DrawText("Rapid Height", 200, 45);
    c.dc.SetTextForeground(*wxBLACK);
    c.Measure(60, 90, 60, 105, "Step Depth", 10, 70);
    // An arrowhead at the lower end of the step, drawn with the blue pen that Measure left
    // selected.
    c.dc.DrawLine(60, 105, 55, 98);
    c.dc.DrawLine(60, 105, 65, 98);
    return c.Done();
}

wxBitmap SplineShaft()
{
    Canvas c(300, 300);
    c.Pen(wxColour(210, 210, 210));
    for (int x = 20; x < 300; x += 20) c.dc.DrawLine(x, 0, x, 300);
    c.Fill(kSteel);
    c.dc.DrawRectangle(20, 90, 260, 120);
    c.dc.SetBrush(*wxWHITE_BRUSH);
    for (int y : {100, 135, 170, 200}) c.dc.DrawRoundedRectangle(70, y - 6, 160, 12, 6);
    // The measure gets no name of its own, because its two ends are labelled separately below.
    c.Measure(70, 240, 230, 240, wxEmptyString, 0, 0);
    c.dc.DrawText("X1", 62, 248);
    c.dc.DrawText("X2", 222, 248);
    // Spans the third slot, which is centred on y 170 and so runs from 164 to 176.
    c.Measure(245, 164, 245, 176, "Slot Width", 205, 143);
    return c.Done();
}

wxBitmap SplineDepths()
{
    Canvas c(300, 300);
    const int top = 150, step = 30, depth = 240;
    c.Fill(kStock);
    c.dc.DrawRectangle(10, top, 100, 140);
    c.dc.DrawRectangle(190, top, 100, 140);
    // The floor between the two side blocks leaves a slot 80 pixels wide, open from y 150 down to
    // 240.
    c.dc.DrawRectangle(110, depth, 80, 50);
    c.Fill(kSteel);
    c.dc.DrawRectangle(125, 30, 50, 70);
    c.dc.DrawRectangle(130, 100, 40, 60);
    c.Pen(*wxBLUE, 2);
    // One line for the bottom of each pass: y 180, 210 and 240, the last on the slot's floor.
    for (int y = top + step; y <= depth; y += step) c.dc.DrawLine(100, y, 200, y);
    c.dc.DrawText("Z Top", 230, top - 18);
    c.Measure(215, top, 215, top + step, "Z Step", 222, top + 8);
    c.dc.DrawText("Z Depth", 215, depth + 4);
    c.Fill(kSteel);
    c.dc.DrawCircle(255, 45, 35);
    c.Pen(*wxBLUE);
    c.dc.DrawLine(215, 45, 295, 45);
    c.dc.DrawText("Y Zero", 225, 85);
    return c.Done();
}

}  // namespace FeaturePictures
