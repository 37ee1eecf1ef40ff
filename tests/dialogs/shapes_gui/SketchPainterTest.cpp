#include "dialogs/shapes/ShapeSketches.h"
#include "dialogs/shapes/SketchPainter.h"
#include "dialogs/shapes/SlotSketches.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <limits>

namespace {

wxImage Painted(const Sketch& sketch)
{
    wxBitmap bitmap(Sketch::kPanelSize, Sketch::kPanelSize);
    {
        wxMemoryDC dc(bitmap);
        SketchPainter::Paint(sketch, dc);
    }
    return bitmap.ConvertToImage();
}

bool IsColour(const wxImage& image, int x, int y, unsigned char r, unsigned char g, unsigned char b)
{
    return image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b;
}

}  // namespace

TEST(SketchPainter, PaintsTheOutlineOnAClearedPanel)
{
    ShapeSketches::RectangleView view;
    view.length = 40;
    view.width = 20;
    const wxImage image = Painted(ShapeSketches::Rectangle(view));
    EXPECT_TRUE(IsColour(image, 5, 5, 255, 255, 255));      // cleared
    // The bottom edge of the outline, at y 215 with a pen 2 pixels wide.
    EXPECT_TRUE(IsColour(image, 100, 214, 0, 0, 0) || IsColour(image, 100, 215, 0, 0, 0));
    EXPECT_TRUE(IsColour(image, 100, 120, 255, 255, 255));  // outlines only: the inside stays clear
}

TEST(SketchPainter, PaintsDegenerateSketchesWithoutComplaint)
{
    // A toolkit assertion would fail the test through the toolkit environment.
    ShapeSketches::RectangleView view;
    view.length = 1e-300;
    view.width = 1e-310;
    view.cornerRadius = std::numeric_limits<double>::max();
    Painted(ShapeSketches::Rectangle(view));
    view.length = 10;
    view.width = -10;
    view.cornerRadius = -3;
    Painted(ShapeSketches::Rectangle(view));
    Painted(ShapeSketches::Surface(std::numeric_limits<double>::max(), 1, 2));
    Painted(ShapeSketches::Circle(-1, 9));
}

TEST(SketchPainter, WritesALabelInBlackFromItsTopLeftCorner)
{
    Sketch sketch;
    sketch.Text({220, 130}, "StartAngle");
    const wxImage image = Painted(sketch);
    int black = 0;
    for (int y = 130; y < 150; ++y)
        for (int x = 220; x < 300; ++x) black += IsColour(image, x, y, 0, 0, 0) ? 1 : 0;
    EXPECT_GT(black, 20);
    for (int x = 0; x < 300; ++x) EXPECT_TRUE(IsColour(image, x, 125, 255, 255, 255)) << x;  // nothing above it
}

// The names a sketch writes stand whole inside its panel, clear of its edges, in the font they
// are painted in, whatever the values drawn.
TEST(SketchPainter, EveryLabelOfTheSlotSketchesStandsInsideThePanel)
{
    const Sketch sketches[] = {
        SlotSketches::ArcSlot(2, 0.5, 30, 90), SlotSketches::ArcSlot(2, 0.5, 0, 360),
        SlotSketches::ArcSlot(0, 0, 0, 0),     SlotSketches::KeywaySlot(2, 30, 0.5),
        SlotSketches::KeywaySlot(2, 0, 0.5),
    };
    wxBitmap bitmap(Sketch::kPanelSize, Sketch::kPanelSize);
    wxMemoryDC dc(bitmap);
    dc.SetFont(SketchPainter::LabelFont());
    constexpr int kRoom = 4;  // pixels between a label and the panel's edge
    int labels = 0;
    for (const Sketch& sketch : sketches) {
        for (const SketchShape& shape : sketch.Shapes()) {
            if (shape.kind != SketchShape::Kind::Text) continue;
            ++labels;
            const wxSize size = dc.GetTextExtent(wxString::FromUTF8(shape.text));
            EXPECT_GE(shape.a.x, kRoom) << shape.text;
            EXPECT_GE(shape.a.y, kRoom) << shape.text;
            EXPECT_LE(shape.a.x + size.x, Sketch::kPanelSize - kRoom) << shape.text << " is " << size.x << " wide";
            EXPECT_LE(shape.a.y + size.y, Sketch::kPanelSize - kRoom) << shape.text << " is " << size.y << " high";
        }
    }
    EXPECT_GE(labels, 4);
}
