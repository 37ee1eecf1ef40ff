/*
 * Compares the shapes that the surface, rectangle and circle sketches produce with pixels worked
 * out by hand. Shapes are compared by position, so the drawing order is checked too: in a full
 * sketch the centre lines, outline and mark take the first six places, and what follows is the
 * tool and its path. The canvas is centred on (150, 150) with y growing downward. Surfaces and
 * rectangles are scaled so that the larger side spans 260 pixels, while the circle has a fixed
 * size.
 */
#include "dialogs/shapes/ShapeSketches.h"
#include "tests/dialogs/shapes/SketchShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace SketchShapes;
using namespace SketchParts;
using namespace SketchPens;

namespace {

constexpr SketchPen kSurfacePath{SketchColour::Blue, 1, SketchDash::ShortDash};

// The shapes after the first n.
std::vector<SketchShape> After(const Sketch& sketch, size_t n)
{
    // The result is a copy, so callers can pass a temporary sketch. An n past the end gives an
    // empty list, because begin() + n would otherwise run beyond the vector.
    const auto& shapes = sketch.Shapes();
    return n >= shapes.size() ? std::vector<SketchShape>{} : std::vector<SketchShape>(shapes.begin() + n, shapes.end());
}

// The red mark's centre: the centre of its circle.
SketchPoint MarkAt(const Sketch& sketch)
{
    for (const SketchShape& s : sketch.Shapes())
        if (s.pen == kMark && s.kind == SketchShape::Kind::Arc) return s.c;
    // ADD_FAILURE records the failure and carries on; FAIL could not be used in a function that
    // returns a value.
    ADD_FAILURE() << "no reference mark";
    return {};
}

}  // namespace

TEST(SurfaceSketch, DrawsTheAreaToScaleWithTheToolStartingOffItsNorthWestCorner)
{
    const Sketch sketch = ShapeSketches::Surface(100, 50, 0);
    // The scale 260 / 100 = 2.6 makes the width 50 * 2.6 = 130 pixels, so the top edge is at 150 -
    // 65 = 85. The tool's box spans x 0 to 20 and touches the west edge from outside.
    const std::vector<SketchShape> expected = Joined({
        CentreLines(220),
        {Rectangle(kOutline, {20, 85}, {260, 130})},
        Mark({20, 85}),
        {Ellipse(kSurfacePath, {0, 85}, {20, 20}), Line(kSurfacePath, {15, 90}, {290, 90}),
         Line(kSurfacePath, {290, 90}, {290, 100}), Line(kSurfacePath, {290, 100}, {150, 100}),
         Line(kSurfacePath, {150, 100}, {170, 95}), Line(kSurfacePath, {150, 100}, {170, 105})},
    });
    EXPECT_EQ(sketch.Shapes(), expected);
}

TEST(SurfaceSketch, TakesItsScaleFromTheLargerSideAndFromTheWidthWhenEqual)
{
    EXPECT_EQ(ShapeSketches::Surface(50, 100, 0).Shapes()[2], Rectangle(kOutline, {85, 20}, {130, 260}));
    EXPECT_EQ(ShapeSketches::Surface(7, 7, 0).Shapes()[2], Rectangle(kOutline, {20, 20}, {260, 260}));
}

TEST(SurfaceSketch, PutsTheMarkOnTheChosenReferencePoint)
{
    // In order: north-west, north-east, centre, south-west and south-east of an outline that runs
    // from (20, 85) to (280, 215).
    const SketchPoint expected[] = {{20, 85}, {280, 85}, {150, 150}, {20, 215}, {280, 215}};
    for (int reference = 0; reference < 5; ++reference)
        EXPECT_EQ(MarkAt(ShapeSketches::Surface(100, 50, reference)), expected[reference]) << "reference " << reference;
}

TEST(AreaSketches, DrawOnlyTheCentreLinesWhenNoSideIsAboveZero)
{
    for (const auto& [length, width] : {std::pair{0.0, 0.0}, {-5.0, -2.0}, {0.0, -1.0}}) {
        EXPECT_EQ(ShapeSketches::Surface(length, width, 0).Shapes(), CentreLines(220)) << length << " x " << width;
        ShapeSketches::RectangleView view;
        view.length = length;
        view.width = width;
        EXPECT_EQ(ShapeSketches::Rectangle(view).Shapes(), CentreLines(220)) << length << " x " << width;
    }
}

TEST(AreaSketches, KeepEveryPixelWithinBoundsForExtremeSizes)
{
    const double huge = std::numeric_limits<double>::max();
    ShapeSketches::RectangleView view;
    // A length of 1e-300 needs a scale of about 1e302, which takes the huge corner radius past the
    // range of a double. AllPixelsBounded looks at the points, not at the radius.
    view.length = 1e-300;
    view.width = 1e-310;
    view.cornerRadius = huge;
    EXPECT_TRUE(AllPixelsBounded(ShapeSketches::Rectangle(view)));
    EXPECT_TRUE(AllPixelsBounded(ShapeSketches::Surface(huge, -huge, 4)));
}

TEST(RectangleSketch, DrawsTheOutlineToScaleWithTheToolInsideItsTopEdge)
{
    ShapeSketches::RectangleView view;
    view.length = 40;
    view.width = 20;
    view.cornerRadius = 2;
    // The tool's centre is expected at (33, 95): one corner radius right of the west edge and the
    // tool's own radius of 10 below the top edge.
    const Sketch sketch = ShapeSketches::Rectangle(view);
    // The corner radius of 2 is 13 pixels at the scale of 6.5.
    const std::vector<SketchShape> expected = Joined({
        CentreLines(220),
        {RoundedRectangle(kOutline, {20, 85}, {260, 130}, 13)},
        Mark({20, 85}),
        {Ellipse(kToolOutline, {23, 85}, {20, 20}), Line(kPath, {33, 95}, {113, 95}),
         Line(kPath, {113, 95}, {93, 85}), Line(kPath, {113, 95}, {93, 105})},
    });
    EXPECT_EQ(sketch.Shapes(), expected);
}

TEST(RectangleSketch, PlacesTheToolByCutTypeOnTheTopEdgeClockwiseAndTheBottomEdgeCounterClockwise)
{
    struct Case {
        int cutType, direction, toolY;
    };
    // The outline of 40 x 20 runs from y 85 to 215.
    const Case cases[] = {{0, 0, 95}, {1, 0, 75}, {2, 0, 85}, {0, 1, 205}, {1, 1, 225}, {2, 1, 215}};
    for (const Case& c : cases) {
        ShapeSketches::RectangleView view;
        view.length = 40;
        view.width = 20;
        view.cutType = c.cutType;
        view.direction = c.direction;
        const auto tool = After(ShapeSketches::Rectangle(view), 6);
        ASSERT_FALSE(tool.empty());
        // The box corner is the centre less the tool radius of 10. Cut type 0 puts the centre 10
        // pixels inside the edge, 1 puts it 10 outside and 2 on it: 95, 75 and 85 at the top edge.
        EXPECT_EQ(tool[0], Ellipse(kToolOutline, {10, c.toolY - 10}, {20, 20}))
            << "cut type " << c.cutType << ", direction " << c.direction;
    }
}

TEST(RectangleSketch, DrawsTheFixedZigZagOfAPocketMirroredByDirectionAndTurnedWhenTall)
{
    ShapeSketches::RectangleView view;
    view.cutType = ShapeSketches::kPocket;
    view.length = view.width = 10;  // a square is not tall
    view.direction = ShapeSketches::kClockwise;
    const auto squareClockwise = After(ShapeSketches::Rectangle(view), 6);
    ASSERT_EQ(squareClockwise.size(), 9u);
    EXPECT_EQ(squareClockwise[0], Ellipse(kToolOutline, {170, 140}, {20, 20}));
    EXPECT_EQ(squareClockwise[6], Line(kPath, {220, 130}, {220, 180}));
    EXPECT_EQ(squareClockwise[8], Line(kPath, {220, 180}, {210, 160}));

    view.direction = ShapeSketches::kCounterClockwise;
    // Mirroring about y 150 sends y to 300 - y, so 130 to 180 becomes 170 to 120.
    EXPECT_EQ(After(ShapeSketches::Rectangle(view), 6)[6], Line(kPath, {220, 170}, {220, 120}));

    view.width = 20;  // taller than wide
    const auto tall = After(ShapeSketches::Rectangle(view), 6);
    // A quarter turn about the centre sends (x, y) to (300 - y, x). The counter-clockwise stroke
    // from (220, 170) to (220, 120) therefore runs from (130, 220) to (180, 220).
    EXPECT_EQ(tall[0], Ellipse(kToolOutline, {140, 170}, {20, 20}));
    EXPECT_EQ(tall[6], Line(kPath, {130, 220}, {180, 220}));
}

TEST(RectangleSketch, MovesOnlyTheMarkWhenTheReferencePointChanges)
{
    ShapeSketches::RectangleView view;
    view.length = 40;
    view.width = 20;
    const Sketch northWest = ShapeSketches::Rectangle(view);
    view.reference = 4;
    const Sketch southEast = ShapeSketches::Rectangle(view);
    EXPECT_EQ(MarkAt(southEast), (SketchPoint{280, 215}));
    EXPECT_EQ(After(northWest, 6), After(southEast, 6));
}

TEST(CircleSketch, DrawsTheCircleItsCentreLinesAndMarkWhateverTheCut)
{
    // The frame has 1 + 2 + 3 = 6 shapes, the number that the path tests below skip.
    const std::vector<SketchShape> frame = Joined({
        {Ellipse({SketchColour::Black, 3, SketchDash::Solid}, {50, 50}, {200, 200})},
        CentreLines(275),
        Mark({150, 150}),
    });
    for (int type = 0; type < 4; ++type)
        for (int direction = 0; direction < 2; ++direction) {
            const Sketch sketch = ShapeSketches::Circle(type, direction);
            const auto& shapes = sketch.Shapes();
            ASSERT_GE(shapes.size(), frame.size());
            EXPECT_EQ(std::vector<SketchShape>(shapes.begin(), shapes.begin() + frame.size()), frame);
        }
}

TEST(CircleSketch, ShowsAQuarterOfTheToolPathInsideOnOrOutsideTheCircle)
{
    struct Case {
        int cutType, direction;
        SketchPoint from, to, toolCorner, end1;
    };
    // The circle's radius is 100; the path's is 75 inside, 125 outside and 100 on it. Arcs run
    // counter-clockwise from their first point, so a clockwise path is stored from its end, such
    // as (150, 225), back to its start at (225, 150), where the tool is drawn.
    const Case cases[] = {
        {0, 0, {150, 225}, {225, 150}, {215, 140}, {170, 240}}, {0, 1, {225, 150}, {150, 75}, {215, 140}, {165, 90}},
        {1, 0, {150, 275}, {275, 150}, {265, 140}, {170, 290}}, {1, 1, {275, 150}, {150, 25}, {265, 140}, {165, 40}},
        {2, 0, {150, 250}, {250, 150}, {240, 140}, {160, 240}}, {2, 1, {250, 150}, {150, 50}, {240, 140}, {165, 40}},
    };
    for (const Case& c : cases) {
        const auto path = After(ShapeSketches::Circle(c.cutType, c.direction), 6);
        ASSERT_EQ(path.size(), 4u);
        EXPECT_EQ(path[0], Arc(kPath, c.from, c.to, {150, 150})) << c.cutType << "/" << c.direction;
        EXPECT_EQ(path[1], Ellipse(kPath, c.toolCorner, {20, 20}));
        // The arrow points back along the path from where the tool ends.
        const SketchPoint tip = c.direction == 0 ? c.from : c.to;
        EXPECT_EQ(path[2], Line(kPath, tip, c.end1));
    }
}

TEST(CircleSketch, ShowsAPocketAsASpiralOfFiveHalfCirclesEndingInAnArrow)
{
    const auto clockwise = After(ShapeSketches::Circle(3, 0), 6);
    ASSERT_EQ(clockwise.size(), 7u);
    // The centre is halfway between the ends, cut to a whole pixel: (75 + 200) / 2 = 137.5 gives
    // 137. The counter-clockwise spiral mirrors this about x 150.
    EXPECT_EQ(clockwise[4], Arc(kPath, {75, 150}, {200, 150}, {137, 150}));
    EXPECT_EQ(clockwise[5], Line(kPath, {75, 150}, {60, 175}));
    const auto counterClockwise = After(ShapeSketches::Circle(3, 1), 6);
    ASSERT_EQ(counterClockwise.size(), 7u);
    EXPECT_EQ(counterClockwise[4], Arc(kPath, {100, 150}, {225, 150}, {162, 150}));
    EXPECT_EQ(counterClockwise[6], Line(kPath, {225, 150}, {210, 175}));
}

TEST(CircleSketch, DrawsNoPathForACutTypeItDoesNotKnow)
{
    EXPECT_EQ(ShapeSketches::Circle(7, 0).Shapes().size(), 6u);
}

TEST(SketchPixel, TruncatesTowardZeroAndHoldsNonFiniteValuesAtBounds)
{
    EXPECT_EQ(Sketch::Pixel(12.9), 12);
    EXPECT_EQ(Sketch::Pixel(-12.9), -12);
    // Converting NaN or an out-of-range double to int is undefined in C++, so these inputs need a
    // fixed result: 0 for NaN, the nearer bound for the rest.
    EXPECT_EQ(Sketch::Pixel(std::nan("")), 0);
    EXPECT_EQ(Sketch::Pixel(std::numeric_limits<double>::infinity()), 100000);
    EXPECT_EQ(Sketch::Pixel(-1e300), -100000);
}
