/*
 * Checks the link, arc slot and keyway slot sketches against pixels worked out by hand. The
 * expected lists follow the drawing order, which differs between the sketches: the arc slot begins
 * with its mark, the other two with the centre lines. Coordinates are cut to whole pixels, so
 * 236.7 becomes 236. Angles turn counter-clockwise from the right, which means toward smaller y on
 * this canvas.
 */
#include "dialogs/shapes/SlotSketches.h"
#include "tests/dialogs/shapes/SketchShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace SketchShapes;
using namespace SketchParts;
using namespace SketchPens;

namespace {

constexpr SketchPen kThinOutline{SketchColour::Black, 1, SketchDash::Solid};
constexpr SketchPen kAngleArc{SketchColour::Blue, 1, SketchDash::Solid};

}  // namespace

TEST(LinkSketch, SpansTwoHundredSixtyPixelsWithTheMarkOnTheFirstEnd)
{
    // Scale 260 / 6: the centres at 63.3 and 236.7, the edges 21.7 pixels from the line.
    const Sketch sketch = SlotSketches::Link(4, 1, 1, 1);
    // The span is 4 + 1 + 1 = 6. An edge half a unit from the line meets an end of radius 1 at
    // sqrt(1 - 0.25) = 0.866 from its centre, or 37.5 pixels, which gives x 100 and 199.
    const std::vector<SketchShape> expected = Joined({
        CentreLines(220),
        Mark({63, 150}),
        {Arc(kThinOutline, {100, 128}, {100, 171}, {63, 150}), Arc(kThinOutline, {199, 171}, {199, 128}, {236, 150}),
         Line(kThinOutline, {100, 128}, {199, 128}), Line(kThinOutline, {100, 171}, {199, 171})},
    });
    EXPECT_EQ(sketch.Shapes(), expected);
}

TEST(LinkSketch, DrawsAnEndAsHalfACircleWhenTheWidthIsItsDiameterOrMore)
{
    // The first end has a radius of 1. At width 3 the edges lie 1.5 from the line, beyond that
    // circle, so there is no crossing point and the arc stays a half circle.
    for (double width : {2.0, 3.0}) {
        const Sketch sketch = SlotSketches::Link(4, width, 1, 2);
        const auto& shapes = sketch.Shapes();
        ASSERT_EQ(shapes.size(), 9u) << width;
        // The first end meets the edges right above and below its centre.
        EXPECT_EQ(shapes[5].a.x, shapes[5].c.x) << width;
        EXPECT_EQ(shapes[5].b.x, shapes[5].c.x) << width;
    }
}

TEST(LinkSketch, DrawsOnlyTheCentreLinesWithoutAScale)
{
    EXPECT_EQ(SlotSketches::Link(0, 0, 0, 0).Shapes(), CentreLines(220));
    // The ends of -1 cancel the length: 2 - 1 - 1 = 0 leaves nothing to scale by.
    EXPECT_EQ(SlotSketches::Link(2, 1, -1, -1).Shapes(), CentreLines(220));
    EXPECT_TRUE(AllPixelsBounded(SlotSketches::Link(1e-300, 1e300, 1e-310, 0)));
}

TEST(ArcSlotSketch, DrawsAQuarterSlotWithItsCapsAndTheLabel)
{
    // Scale 80: centre line 80 pixels out, edges at 60 and 100.
    const Sketch sketch = SlotSketches::ArcSlot(1, 0.5, 0, 90);
    // The outer edge is 1 + 0.5 / 2 = 1.25 from the centre, or 100 pixels. The caps are half
    // circles of radius 20, with their points ordered so that they bulge away from the slot.
    const std::vector<SketchShape> expected = Joined({
        Mark({150, 150}),
        CentreLines(275),
        {Line(kCentreLine, {150, 150}, {230, 150}), Line(kCentreLine, {150, 150}, {150, 70}),
         Arc(kCentreLine, {230, 150}, {150, 70}, {150, 150}), Arc(kOutline, {210, 150}, {250, 150}, {230, 150}),
         Arc(kOutline, {150, 50}, {150, 90}, {150, 70}), Arc(kOutline, {210, 150}, {150, 90}, {150, 150}),
         Arc(kOutline, {250, 150}, {150, 50}, {150, 150}), Text({200, 130}, "StartAngle")},
    });
    EXPECT_EQ(sketch.Shapes(), expected);
}

TEST(ArcSlotSketch, ShowsAPositiveStartAngleAsAnArcFromTheXAxis)
{
    // 80 * cos 30 = 69.3 and 80 * sin 30 = 40 give the point (219, 110). The angle's arc comes
    // after the label, so the last shape tells whether it was drawn.
    const Sketch sketch = SlotSketches::ArcSlot(1, 0.5, 30, 90);
    // The centre start point: 80 pixels out at 30 degrees.
    EXPECT_EQ(sketch.Shapes().back(), Arc(kAngleArc, {230, 150}, {219, 110}, {150, 150}));
    EXPECT_EQ(SlotSketches::ArcSlot(1, 0.5, -30, 90).Shapes().back(), Text({200, 130}, "StartAngle"));
}

TEST(ArcSlotSketch, DrawsFullCirclesForAnArcAngleOfZero)
{
    const std::vector<SketchShape> shapes = SlotSketches::ArcSlot(1, 0.5, 0, 0).Shapes();
    ASSERT_EQ(shapes.size(), 13u);
    EXPECT_EQ(shapes[7], Arc(kCentreLine, {230, 150}, {230, 150}, {150, 150}));
    EXPECT_EQ(shapes[10], Arc(kOutline, {210, 150}, {210, 150}, {150, 150}));
}

TEST(ArcSlotSketch, KeepsTheFixedPartsWithoutAScale)
{
    const std::vector<SketchShape> fixed = Joined({Mark({150, 150}), CentreLines(275), {Text({200, 130}, "StartAngle")}});
    EXPECT_EQ(SlotSketches::ArcSlot(0, 0, 45, 90).Shapes(), fixed);
    // A width of -1 still leaves an outer edge at 1 - 0.5 = 0.5, so a negative width is enough by
    // itself to drop the scaled parts.
    EXPECT_EQ(SlotSketches::ArcSlot(1, -1, 45, 90).Shapes(), fixed);
    EXPECT_TRUE(AllPixelsBounded(SlotSketches::ArcSlot(1e-300, 1e-310, 1e300, std::nan(""))));
}

TEST(KeywaySlotSketch, DrawsALevelSlotOfOneHundredTwentyPixels)
{
    // Scale 30: the far end 90 pixels right, the sides 15 pixels from the centre line.
    const Sketch sketch = SlotSketches::KeywaySlot(3, 0, 1);
    // The scale is 120 / (3 + 1): the length plus half the width at either end.
    const std::vector<SketchShape> expected = Joined({
        CentreLines(275),
        {Line(kCentreLine, {150, 150}, {240, 150})},
        Mark({150, 150}),
        {Line(kOutline, {150, 165}, {240, 165}), Line(kOutline, {150, 135}, {240, 135}),
         Arc(kOutline, {150, 135}, {150, 165}, {150, 150}), Arc(kOutline, {240, 165}, {240, 135}, {240, 150})},
    });
    EXPECT_EQ(sketch.Shapes(), expected);
}

TEST(KeywaySlotSketch, TurnsTheSlotByItsAngleAndNamesAPositiveOne)
{
    const std::vector<SketchShape> up = SlotSketches::KeywaySlot(3, 90, 1).Shapes();
    ASSERT_EQ(up.size(), 12u);
    EXPECT_EQ(up[2], Line(kCentreLine, {150, 150}, {150, 60}));
    EXPECT_EQ(up[6], Line(kOutline, {165, 150}, {165, 60}));
    EXPECT_EQ(up[10], Text({200, 130}, "Angle"));
    EXPECT_EQ(up[11], Arc(kAngleArc, {240, 150}, {150, 60}, {150, 150}));
    // Below the centre line, without the angle's name or arc.
    const std::vector<SketchShape> down = SlotSketches::KeywaySlot(3, -90, 1).Shapes();
    ASSERT_EQ(down.size(), 10u);
    EXPECT_EQ(down[2], Line(kCentreLine, {150, 150}, {150, 240}));
}

TEST(KeywaySlotSketch, IsTheSameForTheSameProportionsInAnyUnits)
{
    // The scales are 120 / 60 = 2 and 120 / 6 = 20, so both slots are 100 pixels long between
    // centres and 20 wide.
    EXPECT_EQ(SlotSketches::KeywaySlot(50, 30, 10).Shapes(), SlotSketches::KeywaySlot(5, 30, 1).Shapes());
}

TEST(KeywaySlotSketch, ClosesIntoOneCircleForALengthOfZero)
{
    const std::vector<SketchShape> shapes = SlotSketches::KeywaySlot(0, 0, 1).Shapes();
    ASSERT_EQ(shapes.size(), 10u);
    // The scale of 120 / 1 puts the edges 60 pixels from the centre, which both caps share.
    EXPECT_EQ(shapes[8], Arc(kOutline, {150, 90}, {150, 210}, {150, 150}));
    EXPECT_EQ(SlotSketches::KeywaySlot(0, 0, 0).Shapes(), Joined({CentreLines(275), Mark({150, 150})}));
}
