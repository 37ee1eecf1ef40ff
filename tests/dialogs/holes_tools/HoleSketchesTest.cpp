/*
 * Checks the hole sketches by searching the list of shapes that Circle, Line and Rectangle return,
 * without painting anything. Has looks for one exact shape, such as a centre line or a reference
 * mark, while Markers picks out the hole markers in drawing order so that their number, places and
 * pens can be checked. Coordinates are pixels with y growing downwards, so an angle of 90 degrees
 * points to a smaller y. Exact comparison is kept for points that truncation cannot shift, and
 * ExpectNear serves those that come out of sines and cosines.
 */
#include "dialogs/holes_tools/HoleSketches.h"
#include "tests/dialogs/shapes/SketchPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace SketchShapes;
using namespace SketchPens;

namespace {

constexpr SketchPen kHole{SketchColour::Black, 2, SketchDash::Solid};
constexpr SketchPen kArrayHole{SketchColour::Black, 1, SketchDash::Solid};

// The centres of the hole markers (20 x 20 ellipses) in drawing order, with their pens.
struct Marker {
    SketchPoint centre;
    SketchPen pen;
};

// An ellipse is stored by its top left corner and its size, so half the size, 10, is added to get
// the centre. The size is what tells a marker from other ellipses: the 200 x 200 hole circle is
// passed over.
std::vector<Marker> Markers(const Sketch& sketch)
{
    std::vector<Marker> markers;
    for (const SketchShape& s : sketch.Shapes())
        if (s.kind == SketchShape::Kind::Ellipse && s.b == SketchPoint{20, 20})
            markers.push_back({{s.a.x + 10, s.a.y + 10}, s.pen});
    return markers;
}

// Pixels are truncated, so a point computed as 149.99... lands on 149.
void ExpectNear(SketchPoint actual, SketchPoint expected)
{
    // One pixel of slack on each axis; the actual point is printed on failure.
    EXPECT_LE(std::abs(actual.x - expected.x), 1) << actual.x << "," << actual.y;
    EXPECT_LE(std::abs(actual.y - expected.y), 1) << actual.x << "," << actual.y;
}

bool Has(const Sketch& sketch, const SketchShape& shape)
{
    for (const SketchShape& s : sketch.Shapes())
        if (s == shape) return true;
    return false;
}

TEST(HoleCircleSketch, FourHolesFromAngleZeroRunCounterClockwiseFromTheRight)
{
    const Sketch sketch = HoleSketches::Circle(4, 0);
    EXPECT_TRUE(Has(sketch, Ellipse(kCentreLine, {50, 50}, {200, 200})));
    EXPECT_TRUE(Has(sketch, Line(kCentreLine, {150, 150}, {250, 150}))) << "the dashed radius to the first hole";
    EXPECT_TRUE(Has(sketch, Line(kCentreLine, {25, 150}, {275, 150})));
    EXPECT_TRUE(Has(sketch, Line(kCentreLine, {150, 25}, {150, 275})));
    // The mark is given by a point 6 pixels left of its centre, used as both start and end. The
    // other sketches mark their reference points the same way.
    EXPECT_TRUE(Has(sketch, Arc(kMark, {144, 150}, {144, 150}, {150, 150})));
    const std::vector<Marker> markers = Markers(sketch);
    ASSERT_EQ(markers.size(), 4u);
    // The circle has its centre at (150, 150) and a radius of 100, so angle 0 gives exactly (250,
    // 150). This first hole alone is drawn with kMark.
    EXPECT_EQ(markers[0].centre, (SketchPoint{250, 150}));
    EXPECT_EQ(markers[0].pen, kMark);
    const SketchPoint others[] = {{150, 50}, {50, 150}, {150, 250}};
    for (int i = 0; i < 3; ++i) {
        ExpectNear(markers[i + 1].centre, others[i]);
        EXPECT_EQ(markers[i + 1].pen, kHole);
    }
}

TEST(HoleCircleSketch, TheStartAngleMovesTheFirstHole)
{
    // Up on the screen is a smaller y: 150 - 100 = 50 for 90 degrees, and 150 + 100 = 250 for -90.
    ExpectNear(Markers(HoleSketches::Circle(6, 90))[0].centre, {150, 50});
    ExpectNear(Markers(HoleSketches::Circle(6, -90))[0].centre, {150, 250});
    // A count is typed as a whole number: 3.7 holes are three.
    EXPECT_EQ(Markers(HoleSketches::Circle(3.7, 0)).size(), 3u);
}

TEST(HoleCircleSketch, WithoutACountOnlyTheFirstHoleIsDrawn)
{
    for (double holes : {0.0, -3.0, 0.5, std::numeric_limits<double>::quiet_NaN()}) {
        const std::vector<Marker> markers = Markers(HoleSketches::Circle(holes, 30));
        ASSERT_EQ(markers.size(), 1u) << holes;
        EXPECT_EQ(markers[0].pen, kMark);
    }
}

TEST(HoleCircleSketch, AHugeCountDrawsABoundedNumberOfMarkersRoundTheWholeCircle)
{
    const std::vector<Marker> markers = Markers(HoleSketches::Circle(1e12, 0));
    // Fatal, because the next line indexes into the list. The marker halfway through it must lie
    // opposite the first, which shows that the limited number is spread over the full turn and not
    // bunched at its start.
    ASSERT_EQ(markers.size(), static_cast<size_t>(HoleSketches::kMaxMarkers));
    ExpectNear(markers[HoleSketches::kMaxMarkers / 2].centre, {50, 150});
}

TEST(LineHolesSketch, FiveHolesAtAngleZeroSpreadOverTheLine)
{
    const Sketch sketch = HoleSketches::Line(5, 0);
    EXPECT_TRUE(Has(sketch, Line(kCentreLine, {25, 250}, {275, 250})));
    EXPECT_TRUE(Has(sketch, Arc(kMark, {19, 250}, {19, 250}, {25, 250})));
    EXPECT_TRUE(Has(sketch, Line(kHole, {25, 250}, {275, 250}))) << "the direction line";
    const std::vector<Marker> markers = Markers(sketch);
    ASSERT_EQ(markers.size(), 5u);
    // Five holes leave four gaps of 250 / 4 = 62.5 pixels; 87.5 and 212.5 are truncated to 87 and
    // 212.
    const int xs[] = {25, 87, 150, 212, 275};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(markers[i].centre, (SketchPoint{xs[i], 250})) << i;
        EXPECT_EQ(markers[i].pen, kHole);
    }
}

TEST(LineHolesSketch, BeyondNinetyDegreesTheLineStartsAtTheRight)
{
    const Sketch up = HoleSketches::Line(3, 90);
    EXPECT_EQ(Markers(up)[0].centre, (SketchPoint{25, 250}));
    ExpectNear(Markers(up)[2].centre, {25, 0});
    const Sketch back = HoleSketches::Line(2, 135);
    EXPECT_TRUE(Has(back, Arc(kMark, {269, 250}, {269, 250}, {275, 250})));
    // The line keeps its length of 250 pixels, and 250 * cos 45 is about 177, taken off both x and
    // y.
    ExpectNear(Markers(back)[1].centre, {275 - 177, 250 - 177});
}

TEST(LineHolesSketch, AFractionOfAHoleDrawsOneBeyondTheEndAndOneHoleOnlyTheFirst)
{
    // The spacing is 250 / (2.5 - 1), about 166.7 pixels, so the third marker falls two spacings
    // from the start, 333 pixels, past the line's end at 275.
    const std::vector<Marker> fraction = Markers(HoleSketches::Line(2.5, 0));
    ASSERT_EQ(fraction.size(), 3u);
    EXPECT_EQ(fraction[2].centre.x, 25 + 333);
    for (double holes : {1.0, 0.0, -2.0, std::numeric_limits<double>::infinity()})
        EXPECT_LE(Markers(HoleSketches::Line(holes, 0)).size(), static_cast<size_t>(HoleSketches::kMaxMarkers))
            << holes;
    EXPECT_EQ(Markers(HoleSketches::Line(1, 0)).size(), 1u);
}

TEST(RectHolesSketch, TheLongerSideIs260PixelsAboutTheCentre)
{
    struct Case {
        double length, width;
        SketchPoint corner, size;
    };
    // For 4 x 2 the scale is 260 / 4 = 65 pixels to a unit, which makes the width 130 and puts the
    // corner at 150 - 130 = 20 and 150 - 65 = 85.
    const Case cases[] = {{4, 2, {20, 85}, {260, 130}}, {2, 4, {85, 20}, {130, 260}}, {3, 3, {20, 20}, {260, 260}}};
    for (const Case& c : cases) {
        HoleSketches::RectangleView view;
        view.length = c.length;
        view.width = c.width;
        EXPECT_TRUE(Has(HoleSketches::Rectangle(view), Rectangle(kCentreLine, c.corner, c.size)))
            << c.length << " x " << c.width;
    }
}

TEST(RectHolesSketch, TheReferenceMarkSitsOnTheChosenPoint)
{
    // In order of the reference number: top left, top right, centre, bottom left, bottom right.
    const SketchPoint expected[] = {{20, 85}, {280, 85}, {150, 150}, {20, 215}, {280, 215}};
    for (int reference = 0; reference < 5; ++reference) {
        HoleSketches::RectangleView view{4, 2, 2, 2, reference, 0};
        const SketchPoint p = expected[reference];
        EXPECT_TRUE(Has(HoleSketches::Rectangle(view), Arc(kMark, {p.x - 6, p.y}, {p.x - 6, p.y}, p))) << reference;
    }
}

TEST(RectHolesSketch, TheOutlineSharesItsCornersAndTheFullArrayFillsIt)
{
    // The values are length, width, holes in length, holes in width, reference and whether the
    // array is full. The outline comes to 2 * 4 + 2 * 3 = 14 markers with each corner counted
    // twice, the full array to 4 * 3 = 12.
    const std::vector<Marker> outline = Markers(HoleSketches::Rectangle({4, 2, 4, 3, 0, 0}));
    // Four along the top and the bottom, three down each side, drawn once each way.
    ASSERT_EQ(outline.size(), 14u);
    EXPECT_EQ(outline[0].centre, (SketchPoint{20, 85}));
    EXPECT_EQ(outline[1].centre, (SketchPoint{20, 215}));
    EXPECT_EQ(outline[0].pen, kArrayHole);
    const std::vector<Marker> full = Markers(HoleSketches::Rectangle({4, 2, 4, 3, 0, 1}));
    ASSERT_EQ(full.size(), 12u);
    // The full array runs down each column before moving right: the second marker is half of 130
    // below the first, at 85 + 65 = 150, and the last is the bottom right corner.
    EXPECT_EQ(full[1].centre, (SketchPoint{20, 150}));
    EXPECT_EQ(full[11].centre, (SketchPoint{280, 215}));
}

TEST(RectHolesSketch, ImpossibleValuesDrawNothingTheyCannotPlace)
{
    // No size: the axes alone.
    EXPECT_EQ(HoleSketches::Rectangle({0, 0, 4, 3, 0, 1}).Shapes().size(), 2u);
    // One hole in length has no spacing: only the sides' markers are placed.
    EXPECT_EQ(Markers(HoleSketches::Rectangle({4, 2, 1, 3, 0, 0})).size(), 6u);
    // A huge array is bounded.
    EXPECT_EQ(Markers(HoleSketches::Rectangle({4, 2, 1e9, 1e9, 0, 1})).size(),
              static_cast<size_t>(HoleSketches::kMaxMarkers));
    EXPECT_LE(Markers(HoleSketches::Rectangle({4, 2, 1e9, 1e9, 0, 0})).size(),
              static_cast<size_t>(HoleSketches::kMaxMarkers));
}

}  // namespace
