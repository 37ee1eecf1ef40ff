#include "dialogs/shapes/PolylineSketch.h"
#include "operations/paths/PlaneGeometry.h"
#include "tests/dialogs/shapes/SketchShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace SketchShapes;

namespace {

constexpr SketchPen kBlack{SketchColour::Black, 2, SketchDash::Solid};

PolylineEntity Open(double x, double y) { return {kPolylineOpen, x, y}; }
PolylineEntity LineTo(double x, double y) { return {kPolylineLine, x, y}; }
PolylineEntity Close() { return {kPolylineClose}; }

// The contour's shapes, without the origin marker's four slices.
std::vector<SketchShape> Contour(const PolylineSketch::Preview& p)
{
    std::vector<SketchShape> out;
    for (const SketchShape& s : p.sketch.Shapes())
        if (s.kind != SketchShape::Kind::Pie) out.push_back(s);
    return out;
}

}  // namespace

TEST(PolylineSketch, FitsTheExtentWithItsMarginsAndTheOriginInside)
{
    const auto p = PolylineSketch::Draw({Open(0, 0), LineTo(2, 0), LineTo(2, 1), Close()});
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->mapping.scale, 480 / 2.2);
    EXPECT_NEAR(p->mapping.xOrigin, 21.818, 1e-3);
    EXPECT_NEAR(p->mapping.yOrigin, 489.091, 1e-3);
    const std::vector<SketchShape> expected = {
        Line(kBlack, {21, 489}, {458, 489}), Line(kBlack, {458, 489}, {458, 270}), Line(kBlack, {458, 270}, {21, 489})};
    EXPECT_EQ(Contour(*p), expected);
    // The origin marker: red quarters up-right and down-left, green ones up-left and down-right.
    const SketchPen red{SketchColour::Red, 1, SketchDash::Solid}, green{SketchColour::Green, 1, SketchDash::Solid};
    const auto& shapes = p->sketch.Shapes();
    ASSERT_GE(shapes.size(), 4u);
    const std::vector<SketchShape> marker(shapes.begin(), shapes.begin() + 4);
    auto pie = [](SketchPen pen, SketchPoint a, SketchPoint b) {
        return SketchShape{SketchShape::Kind::Pie, pen, a, b, {21, 489}, 0, {}};
    };
    EXPECT_EQ(marker, (std::vector<SketchShape>{pie(red, {31, 489}, {21, 479}), pie(red, {11, 489}, {21, 499}),
                                                pie(green, {21, 474}, {6, 489}), pie(green, {21, 504}, {36, 489})}));
}

TEST(PolylineSketch, PointsRightOfAndAboveTheOriginStandNearTheCorner)
{
    const auto p = PolylineSketch::Draw({Open(1, 1), LineTo(3, 1), LineTo(3, 2)});
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->mapping.scale, 480 / 3.1);
    const std::vector<SketchShape> expected = {Line(kBlack, {164, 335}, {474, 335}),
                                               Line(kBlack, {474, 335}, {474, 180})};
    EXPECT_EQ(Contour(*p), expected);
    EXPECT_EQ(p->mapping.At(0, 0), (SketchPoint{10, 490}));
}

TEST(PolylineSketch, AListWithoutWidthOrHeightHasNoScaleAndAnEmptyOneIsBlank)
{
    EXPECT_FALSE(PolylineSketch::Draw({Open(1, 1)}));
    EXPECT_FALSE(PolylineSketch::Draw({Open(0, 0), LineTo(5, 0)}));
    EXPECT_FALSE(PolylineSketch::Draw({Open(2, 0), LineTo(2, 5)}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(PolylineSketch::Draw({Open(nan, 0), LineTo(2, nan)}));
    const auto blank = PolylineSketch::Draw({});
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->sketch.Shapes().empty());
}

TEST(PolylineSketch, ArcsRunTheirWayAboutTheirCentres)
{
    // Blanks widen the extent to the square from (0, -2) to (2, 2); a radius arc's bulge reaches
    // a little past it. Each arc is drawn in the mapping of its own list.
    auto arcOf = [](PolylineEntity arc, geo_point from, geo_point to, geo_point centre) {
        const auto p = PolylineSketch::Draw({Open(0, 0), arc, {kPolylineBlank, 0, 2}, {kPolylineBlank, 2, -2}});
        if (!p) return ::testing::AssertionFailure() << "nothing drawn";
        const std::vector<SketchShape> shapes = Contour(*p);
        const PolylineSketch::Mapping& m = p->mapping;
        const SketchShape expected = Arc(kBlack, m.At(from.x, from.y), m.At(to.x, to.y), m.At(centre.x, centre.y));
        if (shapes.empty() || !(shapes.front() == expected)) return ::testing::AssertionFailure() << "another arc";
        return ::testing::AssertionSuccess();
    };
    // Clockwise about (1, 0): the upper half, drawn from the end back to the start.
    EXPECT_TRUE(arcOf({kPolylineCwAbsCentre, 2, 0, 1, 0}, {2, 0}, {0, 0}, {1, 0}));
    EXPECT_TRUE(arcOf({kPolylineCcwAbsCentre, 2, 0, 1, 0}, {0, 0}, {2, 0}, {1, 0}));
    EXPECT_TRUE(arcOf({kPolylineCwIncCentre, 2, 0, 1, 0}, {2, 0}, {0, 0}, {1, 0}));
    // Radius 1.25: the clockwise arc's centre left of the chord, the counter-clockwise one's right.
    EXPECT_TRUE(arcOf({kPolylineCwRadius, 2, 0, 0, 0, 1.25}, {2, 0}, {0, 0}, {1, 0.75}));
    EXPECT_TRUE(arcOf({kPolylineCcwRadius, 2, 0, 0, 0, 1.25}, {0, 0}, {2, 0}, {1, -0.75}));
    // Through a point right of the chord: counter-clockwise; left of it: clockwise.
    EXPECT_TRUE(arcOf({kPolylinePointOnArc, 2, 0, 1, -1}, {0, 0}, {2, 0}, {1, 0}));
    EXPECT_TRUE(arcOf({kPolylinePointOnArc, 2, 0, 1, 1}, {2, 0}, {0, 0}, {1, 0}));
    // No centre: nothing drawn.
    for (PolylineEntity none : {PolylineEntity{kPolylineCwRadius, 2, 0, 0, 0, 0.5}, PolylineEntity{kPolylinePointOnArc, 2, 0, 1, 0}}) {
        const auto p = PolylineSketch::Draw({Open(0, 0), none, {kPolylineBlank, 0, 2}, {kPolylineBlank, 2, -2}});
        ASSERT_TRUE(p);
        EXPECT_TRUE(Contour(*p).empty());
    }
}

TEST(PolylineSketch, AnArcBetweenPointsOnOneLineHasTheHeightOfItsBulge)
{
    // The upper half circle from (0, 0) to (2, 0): its top at (1, 1) bounds the height.
    const auto p = PolylineSketch::Draw({Open(0, 0), {kPolylineCwAbsCentre, 2, 0, 1, 0}});
    ASSERT_TRUE(p) << "the open contour with its arc is drawn";
    EXPECT_DOUBLE_EQ(p->mapping.scale, 480 / 2.2);
    const PolylineSketch::Mapping& m = p->mapping;
    EXPECT_EQ(Contour(*p), std::vector<SketchShape>{Arc(kBlack, m.At(2, 0), m.At(0, 0), m.At(1, 0))});
    EXPECT_GE(m.At(1, 1).y, 0) << "the bulge stays in the panel";
    // A bulge past the points' extent widens it: the lower half reaches y = -1.
    const auto lower = PolylineSketch::Draw({Open(0, 0), LineTo(2, 0), {kPolylineCwAbsCentre, 0, 0, 1, 0}, Close()});
    ASSERT_TRUE(lower);
    EXPECT_LE(lower->mapping.At(1, -1).y, PolylineSketch::kPanelSize);
}

TEST(PolylineSketch, OnlyTheFirstTwentyEntitiesCount)
{
    std::vector<PolylineEntity> list = {Open(0, 0)};
    for (int i = 1; i < 20; ++i) list.push_back(LineTo(i, i % 2));
    const auto twenty = PolylineSketch::Draw(list);
    list.push_back(LineTo(500, 500));
    const auto more = PolylineSketch::Draw(list);
    ASSERT_TRUE(twenty && more);
    EXPECT_EQ(more->sketch.Shapes(), twenty->sketch.Shapes());
}
