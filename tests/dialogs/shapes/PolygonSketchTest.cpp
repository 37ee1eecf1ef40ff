/*
 * Checks the polygon preview as an exact list of shapes in pixels. The polygon stands about (150,
 * 150) with its corners 100 away, and the shapes come in a fixed order: reference circle, centre
 * mark, outline, centre lines, then tool and path. Tests rely on that order when they pick shapes
 * from the front or the back of the list. Coordinates are cut to whole pixels, and y grows
 * downwards.
 */
#include "dialogs/shapes/ShapeSketches.h"
#include "tests/dialogs/shapes/SketchShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace SketchShapes;
using namespace SketchParts;
using namespace SketchPens;

namespace {

constexpr SketchPen kThinPath{SketchColour::Blue, 1, SketchDash::ShortDash};

// Leaves the start angle at its default, which puts the first corner to the right of the centre,
// at (250, 150).
ShapeSketches::PolygonView Hexagon(int cutType, int direction)
{
    ShapeSketches::PolygonView view;
    view.sides = 6;
    view.cutType = cutType;
    view.direction = direction;
    return view;
}

// The outline's lines: from the radius line to the closing line.
std::vector<SketchShape> Outline(const Sketch& sketch)
{
    // The radius line is drawn in the outline's pen and comes first, so n sides give n + 1 lines.
    std::vector<SketchShape> lines;
    for (const SketchShape& s : sketch.Shapes())
        if (s.pen == kOutline) lines.push_back(s);
    return lines;
}

}  // namespace

TEST(PolygonSketch, DrawsAHexagonInsideWithTheToolAtItsFirstCorner)
{
    const Sketch sketch = ShapeSketches::Polygon(Hexagon(ShapeSketches::kInside, ShapeSketches::kCounterClockwise));
    // The circle touching the flats has radius 100 * cos 30° = 86.6, cut to 86, hence the corner
    // at 64 and the size of 172. The tool, of radius 10, stands inside at (240, 150), and its path
    // leads to the next corner at radius 90: (195, 72).
    const std::vector<SketchShape> expected = Joined({
        {Ellipse(kCentreLine, {64, 64}, {172, 172})},
        Mark({150, 150}),
        {Line(kOutline, {150, 150}, {250, 150}), Line(kOutline, {250, 150}, {200, 63}),
         Line(kOutline, {200, 63}, {100, 63}), Line(kOutline, {100, 63}, {50, 150}),
         Line(kOutline, {50, 150}, {99, 236}), Line(kOutline, {99, 236}, {200, 236}),
         Line(kOutline, {200, 236}, {250, 150})},
        CentreLines(275),
        {Ellipse(kToolOutline, {230, 140}, {20, 20}), Line(kThinPath, {240, 150}, {195, 72})},
    });
    EXPECT_EQ(sketch.Shapes(), expected);
}

TEST(PolygonSketch, LeadsTheClockwisePathInFromThePreviousCorner)
{
    const Sketch sketch = ShapeSketches::Polygon(Hexagon(ShapeSketches::kInside, ShapeSketches::kClockwise));
    EXPECT_EQ(sketch.Shapes().back(), Line(kThinPath, {195, 227}, {240, 150}));
}

// The tool's centre stands at x = 240 inside, 260 outside and 250 on the outline. Its box begins
// 10 to the left of that.
TEST(PolygonSketch, PutsTheToolOnTheOutlineOutsideOrInside)
{
    const std::pair<int, SketchPoint> cases[] = {{ShapeSketches::kInside, {230, 140}},
                                                 {ShapeSketches::kOutside, {250, 140}},
                                                 {ShapeSketches::kGroove, {240, 140}}};
    for (const auto& [cutType, corner] : cases) {
        const std::vector<SketchShape> shapes = ShapeSketches::Polygon(Hexagon(cutType, 0)).Shapes();
        // The path's line comes last, so the tool is the shape before it.
        EXPECT_EQ(shapes[shapes.size() - 2], Ellipse(kToolOutline, corner, {20, 20})) << cutType;
    }
}

TEST(PolygonSketch, ShowsAPocketAsTheCirclesSpiralInAThinPen)
{
    const std::vector<SketchShape> shapes = ShapeSketches::Polygon(Hexagon(ShapeSketches::kPocket, ShapeSketches::kClockwise)).Shapes();
    EXPECT_EQ(shapes[shapes.size() - 3], Arc(kThinPath, {75, 150}, {200, 150}, {137, 150}));
    EXPECT_EQ(shapes.back(), Line(kThinPath, {75, 150}, {90, 175}));
}

TEST(PolygonSketch, SizesTheReferenceCircleByTheForm)
{
    struct Case {
        int sides, form;
        SketchShape circle;
    };
    // Inside the flats the radius is 100 * cos(180° / sides), cut: 50 for three sides, 70 for four
    // and 86 for six. Around the points it is the full 100.
    const Case cases[] = {
        {3, ShapeSketches::kInsideFlats, Ellipse(kCentreLine, {100, 100}, {100, 100})},
        {4, ShapeSketches::kInsideFlats, Ellipse(kCentreLine, {80, 80}, {140, 140})},
        {6, ShapeSketches::kInsideFlats, Ellipse(kCentreLine, {64, 64}, {172, 172})},
        {6, ShapeSketches::kAroundPoints, Ellipse(kCentreLine, {50, 50}, {200, 200})},
    };
    for (const Case& c : cases) {
        ShapeSketches::PolygonView view;
        view.sides = c.sides;
        view.form = c.form;
        EXPECT_EQ(ShapeSketches::Polygon(view).Shapes()[0], c.circle) << c.sides << " sides, form " << c.form;
    }
}

TEST(PolygonSketch, DrawsATriangleForFewerThanThreeSides)
{
    ShapeSketches::PolygonView triangle;
    triangle.sides = 3;
    // The smallest int is included because negating it or subtracting from it would overflow.
    for (int sides : {2, 0, -4, std::numeric_limits<int>::min()}) {
        ShapeSketches::PolygonView view;
        view.sides = sides;
        EXPECT_EQ(ShapeSketches::Polygon(view).Shapes(), ShapeSketches::Polygon(triangle).Shapes()) << sides;
    }
}

// Angles are in degrees and turn counter-clockwise on the screen, so 90 points straight up, to
// (150, 50).
TEST(PolygonSketch, PutsTheFirstCornerAtTheStartAngle)
{
    ShapeSketches::PolygonView view;
    view.sides = 5;
    view.startAngle = 90;
    EXPECT_EQ(Outline(ShapeSketches::Polygon(view))[0], Line(kOutline, {150, 150}, {150, 50}));
}

TEST(PolygonSketch, DrawsEveryCornerOnceAndBoundsHugeCounts)
{
    ShapeSketches::PolygonView view;
    view.sides = 8;
    EXPECT_EQ(Outline(ShapeSketches::Polygon(view)).size(), 9u);  // the radius line and eight sides
    // The sides drawn are limited to 720, which with the radius line makes 721.
    view.sides = std::numeric_limits<int>::max();
    view.startAngle = 1e300;  // adding a corner's angle no longer changes it
    EXPECT_EQ(Outline(ShapeSketches::Polygon(view)).size(), 721u);
    // No comparison with NaN holds, so the number of lines has to come from the count of sides and
    // not from the angle reached.
    view.startAngle = std::nan("");
    EXPECT_EQ(Outline(ShapeSketches::Polygon(view)).size(), 721u);
}

TEST(PolygonSketch, DrawsNoToolForACutLineItDoesNotKnow)
{
    const std::vector<SketchShape> shapes = ShapeSketches::Polygon(Hexagon(9, 0)).Shapes();
    // The vertical centre line is last, so neither a tool nor a path follows it.
    EXPECT_EQ(shapes.back(), Line(kCentreLine, {150, 25}, {150, 275}));
}
