// The canvases' view maths without OpenGL: aspect fit, zoom steps, presets, the trackball
// mapping, the GL version text and the highlighted part of the path.
#include "core/program/GcodeString.h"
#include "core/toolpath/ToolPathView.h"
#include "core/toolpath/Trackball.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ToolPathView;

// Both sides take the larger number of units per pixel. For 10 x 10 in 400 x 200 that is 10 / 200
// = 0.05, so the width grows to 400 * 0.05 = 20. With {0, 4} in 200 x 100 the empty width counts
// as 100, 100 / 200 = 0.5 decides, and the height becomes 50.
TEST(ToolPathViewTest, AspectFitShowsTheWholeExtentWithSquarePixels)
{
    struct Case {
        ViewSize extent;
        int width, height;
        ViewSize fitted;
    };
    const Case cases[] = {
        {{10, 10}, 400, 200, {20, 10}},   // 10 / 400 < 10 / 200: the height decides
        {{10, 10}, 200, 400, {10, 20}},   // the width decides
        {{0, 0}, 300, 300, {100, 100}},   // an empty extent counts as 100
        {{0, 4}, 200, 100, {100, 50}},    // one empty side only
        {{8, 2}, 0, 100, {8, 2}},         // no pixels: left as it is
    };
    for (const Case& c : cases) {
        const ViewSize fitted = AspectFit(c.extent, c.width, c.height);
        EXPECT_DOUBLE_EQ(fitted.width, c.fitted.width) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(fitted.height, c.fitted.height) << c.width << "x" << c.height;
    }
}

// The sign of the zoom drops out: 1200 / 600 = 2 units a pixel at a zoom of 1 becomes 1 at -2. A
// result of 0 means that there is no usable view, and ArcTolerance takes a pixel of 0 in that
// sense.
TEST(ToolPathViewTest, APixelSpansTheFittedWidthOverTheClientWidthAtTheZoom)
{
    // NaN compares unequal to everything, so a test for a zoom of 0 would not catch it; it needs
    // its own case.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        ViewSize extent;
        int width, height;
        double zoom;
        double pixel;
    };
    const Case cases[] = {
        {"the width decides", {1200, 400}, 600, 600, 1.0, 2.0},
        {"the height decides", {100, 400}, 600, 200, 1.0, 2.0},
        {"zoomed in by ten", {1200, 400}, 600, 600, 10.0, 0.2},
        {"mirrored by a negative zoom", {1200, 400}, 600, 600, -2.0, 1.0},
        {"an empty extent counts as 100", {0, 0}, 100, 100, 1.0, 1.0},
        {"no pixels", {1200, 400}, 0, 600, 1.0, 0.0},
        {"a zoom of 0", {1200, 400}, 600, 600, 0.0, 0.0},
        {"a zoom that is no number", {1200, 400}, 600, 600, kNaN, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PixelSize(c.extent, c.width, c.height, c.zoom), c.pixel) << c.name;
}

TEST(ToolPathViewTest, ArcsAreSubdividedToHalfAPixelAtEveryZoom)
{
    // Without a view: a 20,000th of the path's largest extent.
    EXPECT_DOUBLE_EQ(ArcTolerance(1000.0, 2.0), 1.0);
    // With a pixel size given, the tolerance is half of it and the extent plays no part, which is
    // why an infinite extent still gives 1.0 below. With a pixel of 0 the extent decides: 1000 /
    // 20000 = 0.05. If that is NaN as well, the result is 0 and not NaN.
    EXPECT_DOUBLE_EQ(ArcTolerance(1000.0, 0.02), 0.01);
    EXPECT_DOUBLE_EQ(ArcTolerance(1000.0, 2e-6), 1e-6);
    EXPECT_DOUBLE_EQ(ArcTolerance(1000.0, 0.0), 0.05);
    EXPECT_DOUBLE_EQ(ArcTolerance(std::numeric_limits<double>::infinity(), 2.0), 1.0);
    EXPECT_DOUBLE_EQ(ArcTolerance(std::numeric_limits<double>::quiet_NaN(), 0.0), 0.0);

    // Rebuilt when the chords stray more than a pixel or are finer than an eighth of one.
    struct Case {
        double built, wanted;
        bool rebuilt;
    };
    // The wanted tolerance is half a pixel, so against 1.0 a built value of 2.0 is one whole pixel
    // and 0.25 is an eighth. Both limits still pass. The wide band keeps small zoom steps from
    // causing a rebuild each time.
    const Case cases[] = {
        {1.0, 1.0, false}, {2.0, 1.0, false}, {2.01, 1.0, true}, {0.25, 1.0, false},
        {0.24, 1.0, true}, {0.05, 0.05, false}, {0.0, 0.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArcsWantRebuilding(c.built, c.wanted), c.rebuilt) << c.built << " for " << c.wanted;
}

// A 200 x 100 window on a path of extent 20 x 10 centred on (10, 5, 0): 10 pixels a unit at a
// zoom of 1.
WindowMap TopMap(double zoom, std::array<double, 3> pan = {}, const float rotation[4] = nullptr)
{
    static const float kTop[4] = {0, 0, 0, 1};
    const double centre[3] = {10, 5, 0};
    // MapOfView expects an extent already fitted to the window. Here 200 / 20 and 100 / 10 are
    // both 10, so no AspectFit is needed.
    return MapOfView({20, 10}, rotation ? rotation : kTop, zoom, pan.data(), centre, 200, 100);
}

TEST(ToolPathViewTest, AWindowMapPlacesWorldPointsAsTheCanvasDrawsThem)
{
    // Each row of the map holds three factors and an offset. Pixels count from the lower left
    // corner, so at a zoom of 1 the point (10, 5, 0) lands on (100, 50).
    const auto place = [](const WindowMap& map, std::array<double, 3> p) {
        return std::array<double, 2>{map.x[0] * p[0] + map.x[1] * p[1] + map.x[2] * p[2] + map.x[3],
                                     map.y[0] * p[0] + map.y[1] * p[1] + map.y[2] * p[2] + map.y[3]};
    };
    struct Case {
        const char* name;
        WindowMap map;
        std::array<double, 3> point;
        std::array<double, 2> pixel;
    };
    // A quarter turn about X: world Z shows upright, mirrored as the canvases mirror it.
    float quarter[4] = {static_cast<float>(std::sin(std::numbers::pi / 4)), 0, 0,
                        static_cast<float>(std::cos(std::numbers::pi / 4))};
    // The zoom works about the centre: at 4 the scale is 40, so X 11 lies 40 pixels right of the
    // middle, at 140. The pan is in path units and is scaled too: at a zoom of 2, (1, -1) moves
    // the centre by 20 pixels each way, to (120, 30). In the quarter turn Y drops out and Z -2
    // shows 20 pixels above the middle.
    const Case cases[] = {
        {"the centre in the middle", TopMap(1), {10, 5, 0}, {100, 50}},
        {"a corner of the path at the corner", TopMap(1), {0, 0, 0}, {0, 0}},
        {"zoomed about the centre", TopMap(4), {11, 5, 0}, {140, 50}},
        {"panned with the path", TopMap(2, {1, -1, 0}), {10, 5, 0}, {120, 30}},
        {"depth does not move a point in the top view", TopMap(1), {0, 0, 7}, {0, 0}},
        {"turned: below Z 0 shows above", TopMap(1, {}, quarter), {10, 0, -2}, {100, 70}},
    };
    for (const Case& c : cases) {
        const auto at = place(c.map, c.point);
        EXPECT_NEAR(at[0], c.pixel[0], 1e-4) << c.name;
        EXPECT_NEAR(at[1], c.pixel[1], 1e-4) << c.name;
    }
    EXPECT_DOUBLE_EQ(TopMap(4).scale, 40.0);
    EXPECT_DOUBLE_EQ(TopMap(-4).scale, 40.0);  // mirrored, not smaller
    // A scale of exactly 0 marks a view that cannot be drawn. IsNearWindow and IsWithinNearRegion
    // both answer false for it.
    EXPECT_EQ(TopMap(0).scale, 0.0);
    const float top[4] = {0, 0, 0, 1};
    const double nowhere[3] = {0, 0, 0};
    EXPECT_EQ(MapOfView({20, 10}, top, 1.0, nowhere, nowhere, 0, 100).scale, 0.0);  // no pixels
    EXPECT_EQ(MapOfView({0, 10}, top, 1.0, nowhere, nowhere, 200, 100).scale, 0.0);
}

// The near region is the window plus one window's width or height on each side, here X 7 to 13 and
// Y 3.5 to 6.5. The curve itself must reach it, not the disc inside the curve.
TEST(ToolPathViewTest, ACircleIsNearAWindowThatShowsItOrThatAPanOfAWindowWouldShow)
{
    const WindowMap top = TopMap(10);  // 100 pixels a unit; the window shows 9 to 11 by 4.5 to 5.5
    float quarter[4] = {static_cast<float>(std::sin(std::numbers::pi / 4)), 0, 0,
                        static_cast<float>(std::cos(std::numbers::pi / 4))};
    const WindowMap side = TopMap(10, {}, quarter);  // X across, Z upright: X-Y circles edge on
    struct Case {
        const char* name;
        const WindowMap& map;
        // Centre, axis index (2 is Z, 1 is Y), start radius, end radius and the rise along the
        // axis.
        Circle circle;  // about Z unless said
        bool near;
    };
    // At X 13.1 a radius of 0.05 ends at 13.05, outside the region, while 0.2 reaches 12.9. The
    // ring of radius 5 misses because the farthest corner of the region is only about 3.35 from
    // the centre. A spiral covers the radii between its two ends, so 0.5 to 5 crosses the window.
    // A rise makes the same ring count as near, even seen from above.
    const Case cases[] = {
        {"inside", top, {{10, 5, 0}, 2, 0.1, 0.1, 0}, true},
        {"a window's width to the right", top, {{12.9, 5, 0}, 2, 0.05, 0.05, 0}, true},
        {"beyond it", top, {{13.1, 5, 0}, 2, 0.05, 0.05, 0}, false},
        {"beyond it, but large enough to reach it", top, {{13.1, 5, 0}, 2, 0.2, 0.2, 0}, true},
        {"below, beyond a window's height", top, {{10, 3.4, 0}, 2, 0.05, 0.05, 0}, false},
        {"far, passing through the window", top, {{100, 5, 0}, 2, 91, 91, 0}, true},
        {"far above in Z, seen from above", top, {{10, 5, 1000}, 2, 0.1, 0.1, 0}, true},
        {"a ring around the window and its near region", top, {{10, 5, 0}, 2, 5, 5, 0}, false},
        {"a spiral from inside the window to around it", top, {{10, 5, 0}, 2, 0.5, 5, 0}, true},
        {"a helix rising through its hole", top, {{10, 5, 0}, 2, 5, 5, 10}, true},
        {"the ring seen edge on", side, {{10, 5, 0}, 2, 5, 5, 0}, true},
        {"the ring about Y, seen face on from the side", side, {{10, 5, 0}, 1, 5, 5, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNearWindow(c.map, c.circle), c.near) << c.name;
    EXPECT_FALSE(IsNearWindow(WindowMap{}, {{10, 5, 0}, 2, 1e9, 1e9, 0}));  // a view without scale shows nothing
}

TEST(ToolPathViewTest, AViewStaysWithinTheNearRegionOfItsBuildUntilPannedOrTurnedAway)
{
    const WindowMap built = TopMap(10);
    // A quaternion holds half the angle, so this is a turn of 0.1 radians about Z.
    float turned[4] = {0, 0, static_cast<float>(std::sin(0.05)), static_cast<float>(std::cos(0.05))};
    struct Case {
        const char* name;
        WindowMap now;
        bool within;
    };
    // The built view covers X 7 to 13 with its near region. A zoom of 3.4 shows 10 / 3.4 = 2.94 to
    // each side of X 10 and fits; a zoom of 3 shows 3.33 and does not. A pan of -1.9 shows X 10.9
    // to 12.9, one of -2.2 reaches 13.2. A turned view is refused even though its zoom and pan are
    // unchanged.
    const Case cases[] = {
        {"the same view", built, true},
        {"zoomed in", TopMap(40), true},
        {"zoomed out nearly three times", TopMap(3.4), true},
        {"zoomed out further", TopMap(3), false},
        {"panned nearly a window's width", TopMap(10, {-1.9, 0, 0}), true},
        {"panned further", TopMap(10, {-2.2, 0, 0}), false},
        {"turned a little", TopMap(10, {}, turned), false},
        {"a view without scale", TopMap(0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWithinNearRegion(built, c.now), c.within) << c.name;
}

TEST(ToolPathViewTest, TheTopViewFramesTheExtentsOfXAcrossAndYUp)
{
    ToolPathRenderData render;
    const float maxima[4] = {1, 7, 0, 0};
    const float minima[4] = {-1, -3, -5, 0};
    std::copy(maxima, maxima + 4, render.maxima);
    std::copy(minima, minima + 4, render.minima);
    const float top[4] = {0, 0, 0, 1};

    const ViewFrame frame = FrameOfExtents(render, top);
    // Only X and Y set the size here: 1 - (-1) = 2 and 7 - (-3) = 10. The Z range of -5 to 0 goes
    // into the centre alone, as -2.5.
    EXPECT_DOUBLE_EQ(frame.extent.width, 2);
    EXPECT_DOUBLE_EQ(frame.extent.height, 10);  // whatever the depth
    EXPECT_FLOAT_EQ(frame.centre[0], 0);
    EXPECT_FLOAT_EQ(frame.centre[1], 2);
    EXPECT_FLOAT_EQ(frame.centre[2], -2.5f);
}

// Framed in any turn, the whole path shows: every corner of its box falls inside the window
// the canvases draw (MapOfView) at a zoom of 1, and the box touches two of its edges.
TEST(ToolPathViewTest, EveryViewFitsEveryCornerOfThePathsBox)
{
    // A pocket 100 x 60 cut 12 deep, with its rapids 5 above the work; a flat engraving; a
    // lathe profile in X and Z.
    struct Box {
        const char* name;
        float minima[3];
        float maxima[3];
    };
    const Box boxes[] = {
        {"pocket", {0, 0, -12}, {100, 60, 5}},
        {"flat", {-40, 10, 0}, {40, 12, 0}},
        {"lathe profile", {0, 0, -80}, {25, 0, 2}},
    };
    struct Turn {
        const char* name;
        float q[4];
    };
    // Six presets for each of the two machine kinds give 12 turns. They are tried with three boxes
    // in a wide and a tall window, so that either side gets to decide the fit.
    std::vector<Turn> turns;
    for (const Preset preset : {kTop, kBottom, kYPlus90, kYMinus90, kIsometric, kHome}) {
        Turn mill{"mill", {}};
        MillPreset(preset, mill.q);
        Turn lathe{"lathe", {}};
        LathePreset(preset, lathe.q);
        turns.push_back(mill);
        turns.push_back(lathe);
    }
    const double pan[3] = {0, 0, 0};
    for (const Box& box : boxes) {
        for (const Turn& turn : turns) {
            for (const auto& [width, height] : {std::pair{600, 400}, std::pair{300, 700}}) {
                ToolPathRenderData render;
                std::copy(box.minima, box.minima + 3, render.minima);
                std::copy(box.maxima, box.maxima + 3, render.maxima);
                // The frame depends on the turn, so it is taken before AspectFit, which in turn
                // must come before MapOfView.
                const ViewFrame frame = FrameOfExtents(render, turn.q);
                const double centre[3] = {frame.centre[0], frame.centre[1], frame.centre[2]};
                const WindowMap map =
                    MapOfView(AspectFit(frame.extent, width, height), turn.q, 1.0, pan, centre, width, height);
                ASSERT_GT(map.scale, 0.0);
                // Start values far outside any window, so the first corner replaces all four.
                double low[2] = {1e9, 1e9};
                double high[2] = {-1e9, -1e9};
                for (int corner = 0; corner < 8; ++corner) {
                    // Each bit of the corner number picks one axis: corner 5, binary 101, takes
                    // the maxima of X and Z and the minimum of Y.
                    double p[3];
                    for (int axis = 0; axis < 3; ++axis)
                        p[axis] = (corner >> axis) & 1 ? box.maxima[axis] : box.minima[axis];
                    const double at[2] = {map.x[0] * p[0] + map.x[1] * p[1] + map.x[2] * p[2] + map.x[3],
                                          map.y[0] * p[0] + map.y[1] * p[1] + map.y[2] * p[2] + map.y[3]};
                    for (int s = 0; s < 2; ++s) {
                        low[s] = std::min(low[s], at[s]);
                        high[s] = std::max(high[s], at[s]);
                    }
                }
                const std::string where = std::string(box.name) + " in a " + turn.name + " view, window " +
                                          std::to_string(width) + "x" + std::to_string(height);
                // A thousandth of a pixel, to allow for extents and quaternions held as floats.
                constexpr double kPixel = 1e-3;
                EXPECT_GE(low[0], -kPixel) << where;
                EXPECT_GE(low[1], -kPixel) << where;
                EXPECT_LE(high[0], width + kPixel) << where;
                EXPECT_LE(high[1], height + kPixel) << where;
                // Fitted, not merely inside: it spans the window's width or its height (unless a
                // side without extent counts as 100, AspectFit).
                if (frame.extent.width > 0 && frame.extent.height > 0) {
                    EXPECT_TRUE(std::fabs(high[0] - low[0] - width) < kPixel ||
                                std::fabs(high[1] - low[1] - height) < kPixel)
                        << where;
                }
            }
        }
    }
}

TEST(ToolPathViewTest, ZoomStepsOfDragsAndWheelNotches)
{
    // A drag changes the zoom by 3 percent of its value per pixel: 10 pixels down give 1 - 0.3 =
    // 0.7. At 34 pixels the factor is 1 - 1.02 = -0.02, hence the change of sign.
    EXPECT_DOUBLE_EQ(ZoomAfterDrag(2.0, 10), 2.0 * 0.7);   // down shrinks
    EXPECT_DOUBLE_EQ(ZoomAfterDrag(2.0, -10), 2.0 * 1.3);  // up enlarges
    EXPECT_DOUBLE_EQ(ZoomAfterDrag(2.0, 0), 2.0);
    EXPECT_LT(ZoomAfterDrag(1.0, 34), 0.0);  // unbounded: a long step mirrors the picture

    // Only the direction of the wheel counts, at 36 percent a step; a rotation of 240 with a notch
    // of 120 is still one step.
    EXPECT_DOUBLE_EQ(ZoomAfterWheel(1.0, 120, 120), 1.36);
    EXPECT_DOUBLE_EQ(ZoomAfterWheel(1.0, -120, 120), 0.64);
    EXPECT_DOUBLE_EQ(ZoomAfterWheel(1.0, 0, 120), 0.64);  // no rotation counts as negative
    EXPECT_DOUBLE_EQ(ZoomAfterWheel(0.5, 240, 120), 0.5 * 1.36);  // one step per event
}

TEST(ToolPathViewTest, ScreenToTrackballMirrorsXAndLetsYGrowDownwards)
{
    struct Case {
        int x, y;
        float tx, ty;
    };
    // X runs from 1 at the left edge to -1 at the right, Y from -1 at the top to 1 at the bottom.
    // For (150, 25) that is 1 - 2 * 150 / 200 = -0.5 and 2 * 25 / 100 - 1 = -0.5.
    const Case cases[] = {{0, 0, 1, -1}, {100, 50, 0, 0}, {200, 100, -1, 1}, {150, 25, -0.5f, -0.5f}};
    for (const Case& c : cases) {
        float tx = 9;
        float ty = 9;
        ScreenToTrackball(c.x, c.y, 200, 100, tx, ty);
        EXPECT_FLOAT_EQ(tx, c.tx) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(ty, c.ty) << c.x << "," << c.y;
    }
    float tx = 9;
    float ty = 9;
    // A window without pixels would mean a division by zero; the centre of the ball is returned
    // instead. The 9s set before show that both outputs are written.
    ScreenToTrackball(3, 4, 0, 0, tx, ty);
    EXPECT_EQ(tx, 0.0f);
    EXPECT_EQ(ty, 0.0f);
}

TEST(ToolPathViewTest, ParseGLVersionReadsMajorAndMinorDigits)
{
    struct Case {
        const char* text;
        int version;
    };
    // The major digit goes into the high byte and the minor digit into the low one, so versions
    // compare as plain numbers. The text has to begin with one digit, a point and a digit; "12.1"
    // fails on its second character and gives 0, as a null text does.
    const Case cases[] = {
        {"1.1", 0x101},   {"1.1.0", 0x101}, {"2.1.2", 0x201}, {"4.5.0", 0x405},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 0x405},   {"1.4 Mesa", 0x104},
        {nullptr, 0},     {"", 0},          {"1", 0},         {"1.", 0},
        {"x.1", 0},       {"12.1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseGLVersion(c.text), c.version) << (c.text ? c.text : "(null)");
}

// Quaternions in double: the product a * b (apply b, then a), independent of the trackball.
struct Quat {
    // The same order as the float[4] quaternions under test; the braced values such as {0, 0, 0,
    // 1} rely on it.
    double x, y, z, w;
};

// The arguments run the other way round from tb_quat_compose, which takes the turn to apply first
// as its first argument.
Quat Times(Quat a, Quat b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The angle is in radians and the axis is 0, 1 or 2 for X, Y or Z.
Quat About(int axis, double angle)
{
    Quat q{0, 0, 0, std::cos(angle / 2)};
    (&q.x)[axis] = std::sin(angle / 2);
    return q;
}

// A negative dot product means that got lies nearer to the negated form, so want is negated before
// comparing: got {0, 0, 0, -1} matches want {0, 0, 0, 1}.
void ExpectQuat(const float got[4], Quat want, const char* what)
{
    // A quaternion and its negation are the same rotation.
    const double sign = (got[3] * want.w + got[0] * want.x + got[1] * want.y + got[2] * want.z) < 0 ? -1 : 1;
    EXPECT_NEAR(got[0], sign * want.x, 1e-5) << what;
    EXPECT_NEAR(got[1], sign * want.y, 1e-5) << what;
    EXPECT_NEAR(got[2], sign * want.z, 1e-5) << what;
    EXPECT_NEAR(got[3], sign * want.w, 1e-5) << what;
}

TEST(ToolPathViewTest, MillPresets)
{
    float q[4];
    MillPreset(kTop, q);
    ExpectQuat(q, {0, 0, 0, 1}, "top");
    // On the mill home is the top view; LathePresets expects a different home.
    MillPreset(kHome, q);
    ExpectQuat(q, {0, 0, 0, 1}, "home");
    MillPreset(kBottom, q);
    ExpectQuat(q, About(0, 3.14159), "bottom");
    MillPreset(kYPlus90, q);
    ExpectQuat(q, About(1, 1.570795), "Y+90");
    MillPreset(kYMinus90, q);
    ExpectQuat(q, About(1, -1.570795), "Y-90");
    // Turned about Z, then tilted about X, then about Y.
    MillPreset(kIsometric, q);
    ExpectQuat(q, Times(About(1, 0.63), Times(About(0, -0.7853), About(2, -0.7853))), "isometric");
}

// Where a world direction ends up on the screen under the rotation and the canvases' scale
// with the mirrored Z axis (x to the right, y upwards).
std::vector<double> OnScreen(const float q[4], std::vector<double> world)
{
    float m[16];
    // The matrix comes in OpenGL's column order, so row r of column c is m[c * 4 + r]. A direction
    // has no position, so the 3 x 3 part is enough.
    tb_quat_matrix(m, q);
    // Mirrored before the turn, because it is the world axis that is flipped. Done afterwards it
    // would flip the screen's depth instead.
    world[2] = -world[2];
    std::vector<double> screen(3, 0.0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) screen[row] += m[col * 4 + row] * world[col];
    return screen;
}

TEST(ToolPathViewTest, LathePresets)
{
    float q[4];
    LathePreset(kHome, q);
    ExpectQuat(q, Times(About(1, 1.570795), About(0, -1.5)), "home");
    // At home +Z points to the right and +X downwards.
    const auto z = OnScreen(q, {0, 0, 1});
    EXPECT_GT(z[0], 0.99);
    EXPECT_NEAR(z[1], 0.0, 1e-3);
    const auto x = OnScreen(q, {1, 0, 0});
    // Home tilts by 1.5 radians, a little short of a right angle, so +X reaches only about
    // -sin(1.5) = -0.9975 on the screen. The limit of -0.99 leaves room for that.
    EXPECT_LT(x[1], -0.99);
    EXPECT_NEAR(x[0], 0.0, 1e-3);

    LathePreset(kIsometric, q);
    // Read from the inside: a tilt about X comes first, then the whole home turn, then a turn
    // about Y.
    ExpectQuat(q, Times(About(1, -0.63), Times(Times(About(1, 1.570795), About(0, -1.5)), About(0, -0.7853))),
               "isometric");
    LathePreset(kYPlus90, q);  // 45 degrees on the lathe
    ExpectQuat(q, About(1, 0.7853), "Y+");
    LathePreset(kYMinus90, q);
    ExpectQuat(q, About(1, -0.7853), "Y-");
    LathePreset(kTop, q);
    ExpectQuat(q, {0, 0, 0, 1}, "top");
    LathePreset(kBottom, q);
    ExpectQuat(q, About(0, 3.14159), "bottom");
    EXPECT_FALSE(IsPreset(6));
    EXPECT_FALSE(IsPreset(-1));
}

// Fills a render block by hand, without a recorder. Entry i of a line table is the number of
// vertices to highlight when line i is current.
class HighlightCountTest : public testing::Test {
protected:
    void SetUp() override
    {
        program.SetText("G0 X0\nG1 X1\nG1 X2\n");
        render.program = &program;
        // More than the 9 in the table, so a count limited by the table can be told from one
        // limited by the vertices.
        render.vertex_count = 12;
        Tables({{2, 5, 9}});
    }

    // Can be called again within a test. The render block gets pointers into storage, so storage
    // is replaced first and the rows, lengths and count are then all rebuilt from it.
    void Tables(std::vector<std::vector<int>> tables)
    {
        storage = std::move(tables);
        rows.clear();
        lengths.clear();
        for (const auto& table : storage) {
            rows.push_back(table.data());
            lengths.push_back(static_cast<int>(table.size()));
        }
        render.line_tables = rows.data();
        render.line_table_lengths = lengths.data();
        render.line_table_count = static_cast<int>(rows.size());
    }

    GcodeString program{nullptr};
    ToolPathRenderData render;
    // These three own the memory that render points into, so they have to live as long as render
    // is used.
    std::vector<std::vector<int>> storage;
    std::vector<const int*> rows;
    std::vector<int> lengths;
};

TEST_F(HighlightCountTest, TheCurrentLineIsTakenIntoTheProgram)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double line;
        int count;
    };
    // The line is cut to a whole number, 1.9 to 1, and held within the program: -3 gives the first
    // line, 7 the last. NaN counts as the first line. The range has to be limited before the
    // conversion, since converting 1e30 to int is undefined in C++.
    const Case cases[] = {{0, 2}, {1, 5}, {2, 9}, {7, 9}, {-3, 2}, {1.9, 5}, {nan, 2}, {1e30, 9}};
    for (const Case& c : cases) EXPECT_EQ(HighlightCount(render, c.line, 0), c.count) << c.line;
}

TEST_F(HighlightCountTest, TheCountStaysWithinTheVertices)
{
    // An entry of 40 is cut to the 12 vertices present and one of -4 is raised to 0, so the count
    // can go to a draw call as it is.
    Tables({{2, 5, 40}});
    EXPECT_EQ(HighlightCount(render, 2, 0), 12);
    Tables({{-4, 5, 9}});
    EXPECT_EQ(HighlightCount(render, 0, 0), 0);
    // A program replaced by a longer one since the tables were built.
    program.SetText("A\nB\nC\nD\nE\nF\n");
    Tables({{2, 5, 9}});
    EXPECT_EQ(HighlightCount(render, 5, 0), 9);
}

TEST_F(HighlightCountTest, NothingIsHighlightedWithoutTablesProgramOrContainer)
{
    EXPECT_EQ(HighlightCount(render, 1, 1), 0);   // no such container
    EXPECT_EQ(HighlightCount(render, 1, -1), 0);
    // The second table has length 0, so no entry of it may be read; the first one still answers.
    Tables({{2, 5, 9}, {}});
    EXPECT_EQ(HighlightCount(render, 1, 1), 0);   // an empty table
    EXPECT_EQ(HighlightCount(render, 1, 0), 5);
    render.file_running = true;                   // no highlight during a file run
    EXPECT_EQ(HighlightCount(render, 1, 0), 0);
    // Each condition is put back before the next one is broken, so every 0 has a single cause.
    render.file_running = false;
    render.program = nullptr;
    EXPECT_EQ(HighlightCount(render, 1, 0), 0);
    render.program = &program;
    render.line_tables = nullptr;
    EXPECT_EQ(HighlightCount(render, 1, 0), 0);
}

}  // namespace
