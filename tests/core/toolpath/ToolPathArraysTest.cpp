#include "core/toolpath/ToolPathArrays.h"
#include "tests/core/toolpath/RecordedPath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace {

using recorded::Arc;
using recorded::Line;
using recorded::Rapid;

constexpr std::uint32_t kRapidColour = 0x0000FF;
constexpr std::uint32_t kLineColour = 0x00FF00;
constexpr std::uint32_t kArcColour = 0xFF0000;

ToolPathArraySettings Settings(std::vector<int> lineCounts = {8}, int orientation = -1)
{
    ToolPathArraySettings settings;
    settings.rapid_colour = kRapidColour;
    settings.line_colour = kLineColour;
    settings.arc_colour = kArcColour;
    settings.rotary_orientation = orientation;
    settings.container_line_counts = std::move(lineCounts);
    return settings;
}

ToolPathArrays Build(const std::vector<ToolPathDisplayRecord>& records, const ToolPathArraySettings& settings = Settings())
{
    ToolPathArrays arrays;
    EXPECT_TRUE(ToolPathArrayBuilder(settings).Build(records, arrays));
    return arrays;
}

void ExpectVertex(const ToolPathVertex& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-4);
    EXPECT_NEAR(v.y, y, 1e-4);
    EXPECT_NEAR(v.z, z, 1e-4);
}

TEST(ToolPathArraysTest, ModeRunsGetAJointVertexAndAStripEntry)
{
    const auto arrays = Build({Rapid(0, 0, 5), Rapid(10, 0, 5), Line(10, 0, 0), Line(20, 0, 0)});
    ASSERT_EQ(arrays.vertices.size(), 6u);  // origin, two rapid ends, joint, two feed ends
    ASSERT_EQ(arrays.strips.size(), 2u);
    EXPECT_EQ(arrays.strips[0].first_vertex, 0);
    EXPECT_EQ(arrays.strips[0].mode, kModeRapid);
    EXPECT_EQ(arrays.strips[1].first_vertex, 4);
    EXPECT_EQ(arrays.strips[1].mode, kModeLine);
    EXPECT_EQ(arrays.first_vertex, (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(arrays.visited_count, 4);
    ExpectVertex(arrays.vertices[3], 10, 0, 5);  // the joint: where the feed starts, in its colour
    EXPECT_EQ(arrays.vertices[3].colour, kLineColour);
    EXPECT_EQ(arrays.vertices[2].colour, kRapidColour);
}

TEST(ToolPathArraysTest, FirstMotionIsDrawnFromTheOrigin)
{
    const auto arrays = Build({Line(10, 0, 0), Line(10, 10, 0), Line(0, 10, 0), Line(0, 0, 0)});
    ASSERT_EQ(arrays.vertices.size(), 5u);  // all four sides of the square
    const float expected[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 5; ++i) ExpectVertex(arrays.vertices[i], expected[i][0], expected[i][1], 0);
    EXPECT_FLOAT_EQ(arrays.maxima[0], 10);
    EXPECT_FLOAT_EQ(arrays.maxima[1], 10);
    EXPECT_FLOAT_EQ(arrays.minima[0], 0);
    EXPECT_FLOAT_EQ(arrays.minima[1], 0);
    EXPECT_FLOAT_EQ(arrays.maxima[3], -999999.0f);  // A is not widened
}

TEST(ToolPathArraysTest, ExtentsFrameTheProgramsMovesNotTheLeadInFromTheOrigin)
{
    struct Case {
        const char* name;
        std::vector<ToolPathDisplayRecord> records;
        int orientation;
        std::array<float, 3> maxima;
        std::array<float, 3> minima;
    };
    const Case cases[] = {
        {"a square at X/Y 100 to 110, entered with a rapid",
         {Rapid(100, 100, 5), Line(100, 100, -1), Line(110, 100, -1), Line(110, 110, -1), Line(100, 110, -1),
          Line(100, 100, -1)},
         -1,
         {110, 110, 5},
         {100, 100, -1}},
        {"a single move", {Line(100, 50, 2)}, -1, {100, 50, 2}, {100, 50, 2}},
        // The lead-in turns A by 90 about X: its points spiral out of the origin to (0, 0, 10).
        {"a rotary lead-in", {Line(0, 10, 0, 90), Line(5, 10, 0, 90)}, 0, {5, 0, 10}, {0, 0, 10}},
        // A first arc is a move of the program: all of it is framed, its start included.
        {"a first arc, a full circle", {Arc({0, 0, 0}, {5, 0, 0}, true)}, -1, {10, 5, 0}, {0, -5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto arrays = Build(c.records, Settings({8}, c.orientation));
        ExpectVertex(arrays.vertices[0], 0, 0, 0);  // still drawn from the origin
        // A subdivided circle falls short of its extremes by less than 0.01.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(arrays.maxima[axis], c.maxima[axis], 0.01) << axis;
            EXPECT_NEAR(arrays.minima[axis], c.minima[axis], 0.01) << axis;
        }
    }
}

TEST(ToolPathArraysTest, ArcsGetNinePointsPerRadian)
{
    struct Case {
        const char* name;
        ToolPathDisplayRecord arc;  // from (10, 0, 0) about the origin
        int points;
        float maxY;
        float minY;
    };
    const Case cases[] = {
        {"full clockwise circle", Arc({10, 0, 0}, {0, 0, 0}, false), 56, 10, -10},
        {"quarter counter-clockwise", Arc({0, 10, 0}, {0, 0, 0}, true), 14, 10, 0},
        {"three quarters clockwise", Arc({0, 10, 0}, {0, 0, 0}, false), 42, 10, -10},
        {"half counter-clockwise", Arc({-10, 0, 0}, {0, 0, 0}, true), 28, 10, 0},
        {"small arc at least five", Arc({9.99f, 0.447f, 0}, {0, 0, 0}, true), 5, 0.447f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto arrays = Build({Rapid(10, 0, 0), c.arc});
        // origin, rapid end, the joint at the arc's start, then the arc's points after its start
        ASSERT_EQ(arrays.vertices.size(), 2u + c.points);
        EXPECT_EQ(arrays.strips.back().first_vertex, 3);
        EXPECT_EQ(arrays.strips.back().mode, kModeArc);
        ExpectVertex(arrays.vertices[2], 10, 0, 0);
        EXPECT_EQ(arrays.vertices[2].colour, kArcColour);
        ExpectVertex(arrays.vertices.back(), c.arc.end[0], c.arc.end[1], 0);
        for (std::size_t i = 2; i < arrays.vertices.size(); ++i)
            EXPECT_NEAR(std::hypot(arrays.vertices[i].x, arrays.vertices[i].y), 10, 0.01) << i;
        EXPECT_NEAR(arrays.maxima[1], c.maxY, 0.3);
        EXPECT_NEAR(arrays.minima[1], c.minY, 0.3);
    }
}

TEST(ToolPathArraysTest, EveryVertexMovesThePathOnwardsAcrossArcsThatMeet)
{
    // A half circle there and back: the second starts where the first ends, and past the
    // joint (the colour change at the first start) no point is drawn twice.
    const auto arrays =
        Build({Rapid(10, 0, 0), Arc({-10, 0, 0}, {0, 0, 0}, true), Arc({10, 0, 0}, {0, 0, 0}, true)});
    ASSERT_EQ(arrays.vertices.size(), 2u + 28 + 27);
    EXPECT_EQ(arrays.first_vertex, (std::vector<int>{0, 2, 30}));
    for (std::size_t i = 3; i < arrays.vertices.size(); ++i) {
        const auto& a = arrays.vertices[i - 1];
        const auto& b = arrays.vertices[i];
        EXPECT_FALSE(a.x == b.x && a.y == b.y && a.z == b.z) << i;
    }
}

TEST(ToolPathArraysTest, AnArcToleranceBoundsTheChordsOfArcsOfAnySize)
{
    struct Case {
        const char* name;
        double tolerance;
        int points;  // of the half circle of radius 10
        bool bounded;  // the tolerance, not a fixed count, sets the points
    };
    const Case cases[] = {
        {"no tolerance", 0.0, 28, false},
        {"coarse: chords of 0.28 radians", 0.1, 13, true},
        {"finer than nine a radian", 1e-4, 353, true},
        {"at most a thousand chords a radian", 1e-12, 3143, false},
        {"two chords stray 2.9 of the 6 allowed", 6.0, 3, true},
        {"wider than the radius: the chord alone", 20.0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolPathArraySettings settings = Settings();
        settings.arc_tolerance = c.tolerance;
        const auto arrays = Build({Rapid(10, 0, 0), Arc({-10, 0, 0}, {0, 0, 0}, true)}, settings);
        ASSERT_EQ(arrays.vertices.size(), 2u + c.points);
        ExpectVertex(arrays.vertices[2], 10, 0, 0);
        ExpectVertex(arrays.vertices.back(), -10, 0, 0);
        if (!c.bounded) continue;
        for (std::size_t i = 3; i < arrays.vertices.size(); ++i) {
            // The middle of each chord lies within the tolerance of the arc.
            const auto& a = arrays.vertices[i - 1];
            const auto& b = arrays.vertices[i];
            EXPECT_GE(std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2), 10 - c.tolerance - 1e-5) << i;
        }
    }
}

// The largest distance of a chord's middle from its arc, in the window's pixels, over the
// chords of the arc vertices first..last (inclusive) about the centre at that radius.
double WorstChordPixels(const ToolPathArrays& arrays, std::size_t first, std::size_t last, float cx, float radius,
                        double pixelsPerUnit)
{
    double worst = 0.0;
    for (std::size_t i = first + 1; i <= last; ++i) {
        const auto& a = arrays.vertices[i - 1];
        const auto& b = arrays.vertices[i];
        const double middle = std::hypot((a.x + b.x) / 2 - cx, (a.y + b.y) / 2);
        worst = std::max(worst, (radius - middle) * pixelsPerUnit);
    }
    return worst;
}

TEST(ToolPathArraysTest, ArcsNearAZoomedWindowGetItsHalfPixelAndTheRestKeepThePathsTolerance)
{
    // A row of 400 full circles of radius 10, 15 apart, as a large pocket's rings lie; a window
    // of 200 x 100 pixels zoomed on the right of the first circle at 40 pixels a unit, where a
    // circle spans 800 pixels and nine points a radian would stray 0.6 of a pixel.
    constexpr int kCircles = 400;
    constexpr float kRadius = 10.0f;
    constexpr float kSpacing = 15.0f;
    std::vector<ToolPathDisplayRecord> records;
    for (int i = 0; i < kCircles; ++i) {
        const float x = kSpacing * i;
        records.push_back(Rapid(x + kRadius, 0, 0));
        records.push_back(Arc({x + kRadius, 0, 0}, {x, 0, 0}, true));
    }
    ToolPathArraySettings settings = Settings();
    settings.arc_tolerance = 1.0;  // half a pixel of the whole row in view
    const float top[4] = {0, 0, 0, 1};
    const double pan[3] = {0, 0, 0};
    const double centre[3] = {kRadius, 0, 0};
    constexpr double kPixelsPerUnit = 40.0;
    const ToolPathView::WindowMap window =
        ToolPathView::MapOfView({200 / kPixelsPerUnit, 100 / kPixelsPerUnit}, top, 1.0, pan, centre, 200, 100);
    settings.arc_views = {{window, 0.5 / kPixelsPerUnit}};
    const auto arrays = Build(records, settings);
    EXPECT_TRUE(arrays.has_distant_arcs);
    EXPECT_EQ(arrays.arc_views, settings.arc_views);

    // The circle in the window, and the next (within a window's width of it), to half a pixel.
    // An arc's vertices: from the joint at its start up to the one before the next record's.
    const auto arcVertices = [&](int circle) {
        const std::size_t record = 2 * static_cast<std::size_t>(circle) + 1;
        const std::size_t last = record + 1 < arrays.first_vertex.size() ? arrays.first_vertex[record + 1] - 1u
                                                                         : arrays.vertices.size() - 1;
        return std::pair<std::size_t, std::size_t>(arrays.first_vertex[record], last);
    };
    for (const int circle : {0, 1}) {
        const auto [first, last] = arcVertices(circle);
        EXPECT_LE(WorstChordPixels(arrays, first, last, kSpacing * circle, kRadius, kPixelsPerUnit), 0.5) << circle;
        EXPECT_GT(last - first, 9 * 2 * std::numbers::pi) << circle;
    }
    // A distant circle keeps the tolerance of the whole path, and so the whole row costs
    // little more than it does unzoomed.
    const auto [first, last] = arcVertices(kCircles - 1);
    EXPECT_LE(WorstChordPixels(arrays, first, last, kSpacing * (kCircles - 1), kRadius, 1.0), 1.0);
    EXPECT_LT(last - first, 20u);
    ToolPathArraySettings unzoomed = settings;
    unzoomed.arc_views.clear();
    EXPECT_LT(arrays.vertices.size(), Build(records, unzoomed).vertices.size() + 1000);

    // Without the window every arc is drawn to the window's tolerance.
    ToolPathArraySettings everywhere = unzoomed;
    everywhere.arc_tolerance = 0.5 / kPixelsPerUnit;
    EXPECT_GT(Build(records, everywhere).vertices.size(), 5 * arrays.vertices.size());
}

TEST(ToolPathArraysTest, RecordsHandedOverByChunksBuildTheSameArrays)
{
    const std::vector<ToolPathDisplayRecord> records{Rapid(10, 0, 5, 1), Line(10, 0, 0, 0, 2),
                                                     Arc({-10, 0, 0}, {0, 0, 0}, true), Line(-10, 5, 0, 0, 4),
                                                     Rapid(0, 0, 5, 6)};
    const auto whole = Build(records);
    ToolPathArrays chunked;
    // One record a chunk, from a buffer that every call overwrites.
    ToolPathDisplayRecord buffer{};
    const auto oneByOne = [&](std::size_t first) {
        buffer = records[first];
        return std::span<const ToolPathDisplayRecord>(&buffer, 1);
    };
    ASSERT_TRUE(ToolPathArrayBuilder(Settings()).Build(records.size(), oneByOne, chunked));
    ASSERT_EQ(chunked.vertices.size(), whole.vertices.size());
    for (std::size_t i = 0; i < whole.vertices.size(); ++i) {
        EXPECT_EQ(chunked.vertices[i].x, whole.vertices[i].x) << i;
        EXPECT_EQ(chunked.vertices[i].y, whole.vertices[i].y) << i;
        EXPECT_EQ(chunked.vertices[i].z, whole.vertices[i].z) << i;
        EXPECT_EQ(chunked.vertices[i].colour, whole.vertices[i].colour) << i;
    }
    EXPECT_EQ(chunked.first_vertex, whole.first_vertex);
    EXPECT_EQ(chunked.line_tables, whole.line_tables);
    EXPECT_EQ(chunked.maxima, whole.maxima);
    EXPECT_EQ(chunked.minima, whole.minima);

    // A chunk that cannot be had fails the build and leaves the arrays as they were.
    const auto failsAtThree = [&](std::size_t first) {
        return first < 3 ? oneByOne(first) : std::span<const ToolPathDisplayRecord>();
    };
    EXPECT_FALSE(ToolPathArrayBuilder(Settings()).Build(records.size(), failsAtThree, chunked));
    EXPECT_EQ(chunked.vertices.size(), whole.vertices.size());
}

TEST(ToolPathArraysTest, VerticesFilledIntoCallerMemoryMatchTheBuiltOnes)
{
    // Five runs of modes: a table grown run by run would be larger than they need.
    const std::vector<ToolPathDisplayRecord> records{Rapid(10, 0, 5, 1), Line(10, 0, 0, 0, 2),
                                                     Arc({-10, 0, 0}, {0, 0, 0}, true), Line(-10, 5, 0, 0, 4),
                                                     Rapid(0, 0, 5, 6)};
    const auto whole = Build(records);
    const auto chunks = [&](std::size_t first) { return std::span(records).subspan(first); };
    ToolPathArrayBuilder builder(Settings());
    int counted = 0;
    int strips = 0;
    ASSERT_TRUE(builder.CountVertices(records.size(), chunks, counted, strips));
    ASSERT_EQ(counted, static_cast<int>(whole.vertices.size()));
    ASSERT_EQ(strips, static_cast<int>(whole.strips.size()));

    std::vector<ToolPathVertex> memory(static_cast<std::size_t>(counted));
    ToolPathArrays filled;
    ASSERT_TRUE(builder.Fill(records.size(), chunks, memory, strips, filled));
    EXPECT_TRUE(filled.vertices.empty());
    for (std::size_t i = 0; i < memory.size(); ++i) {
        EXPECT_EQ(memory[i].x, whole.vertices[i].x) << i;
        EXPECT_EQ(memory[i].y, whole.vertices[i].y) << i;
        EXPECT_EQ(memory[i].z, whole.vertices[i].z) << i;
        EXPECT_EQ(memory[i].colour, whole.vertices[i].colour) << i;
    }
    EXPECT_EQ(filled.first_vertex, whole.first_vertex);
    EXPECT_EQ(filled.line_tables, whole.line_tables);
    EXPECT_EQ(filled.strips.capacity(), filled.strips.size());  // allocated once, at its size

    // Memory of another size than the records make is refused, never written past.
    for (const std::size_t size : {memory.size() - 1, memory.size() + 1}) {
        std::vector<ToolPathVertex> other(size);
        ToolPathArrays untouched;
        EXPECT_FALSE(builder.Fill(records.size(), chunks, other, strips, untouched)) << size;
        EXPECT_TRUE(untouched.first_vertex.empty()) << size;
    }
}

TEST(ToolPathArraysTest, ArcsInTheOtherPlanesTurnAboutTheirNormal)
{
    // G18 (normal +Y) counter-clockwise from +Z towards +X; G19 (normal +X) from +Y towards +Z.
    const auto zx = Build({Rapid(0, 0, 10), Arc({10, 0, 0}, {0, 0, 0}, true, {0, 1, 0})});
    ASSERT_EQ(zx.vertices.size(), 2u + 14);
    const double angle = 7.0 / 13.0 * std::numbers::pi / 2;
    ExpectVertex(zx.vertices[2 + 7], 10 * std::sin(angle), 0, 10 * std::cos(angle));
    const auto yz = Build({Rapid(0, 10, 0), Arc({0, 0, 10}, {0, 0, 0}, true, {1, 0, 0})});
    ASSERT_EQ(yz.vertices.size(), 2u + 14);
    EXPECT_GT(yz.vertices[2 + 7].z, 0);
    EXPECT_GT(yz.vertices[2 + 7].y, 0);
}

TEST(ToolPathArraysTest, RotaryMovesAreSubdividedAndWrapped)
{
    struct Case {
        const char* name;
        int orientation;
        ToolPathDisplayRecord move;  // from (0, 10, 0, A 0)
        int points;
    };
    const Case cases[] = {
        {"90 degrees at radius 10 about X", 0, Line(0, 10, 0, 90), 11},
        {"no rotary change", 0, Line(5, 10, 0, 0), 1},
        {"no rotary axis configured", -1, Line(0, 10, 0, 90), 5},
        {"long turn capped", 0, Line(0, 10, 0, 3600), 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto arrays = Build({Rapid(0, 10, 0), c.move}, Settings({8}, c.orientation));
        ASSERT_EQ(arrays.vertices.size(), 3u + c.points);
    }
    // About X the point (0, 10, 0) turned by A 90 ends near (0, 0, 10).
    const auto wrapped = Build({Rapid(0, 10, 0), Line(0, 10, 0, 90)}, Settings({8}, 0));
    ExpectVertex(wrapped.vertices.back(), 0, std::cos(90 * 0.017453) * 10, std::sin(90 * 0.017453) * 10);
    const auto unwrapped = Build({Rapid(0, 10, 0), Line(0, 10, 0, 90)}, Settings({8}, -1));
    ExpectVertex(unwrapped.vertices.back(), 0, 10, 0);
}

TEST(ToolPathArraysTest, RotaryHelpersTurnAboutTheConfiguredCentre)
{
    ToolPathArraySettings settings = Settings({8}, 2);
    settings.rotary_centre = {1, 1, 0};
    ToolPathArrayBuilder builder(settings);
    double point[3] = {1, 2, 5};  // about Z from +Y towards +X
    builder.RotateAboutRotaryAxis(std::numbers::pi / 2, point);
    EXPECT_NEAR(point[0], 2, 1e-9);
    EXPECT_NEAR(point[1], 1, 1e-9);
    EXPECT_NEAR(point[2], 5, 1e-9);

    double notAboutX[4] = {3, 2, 0, 90};
    builder.RotateAboutXDegrees(notAboutX);
    EXPECT_EQ(notAboutX[1], 2);
    EXPECT_EQ(notAboutX[2], 0);
    settings.rotary_orientation = 0;
    double offAxis[4] = {3, 2, 0, 90};
    ToolPathArrayBuilder(settings).RotateAboutXDegrees(offAxis);
    EXPECT_NEAR(offAxis[1], 1, 1e-9);
    EXPECT_NEAR(offAxis[2], 1, 1e-9);
}

TEST(ToolPathArraysTest, LineTablesTellTheVerticesDrawnThroughEachLine)
{
    // Records on lines 0, 2 and 5 of an 8-line main program and a 4-line sub-program.
    ToolPathDisplayRecord sub = Line(3, 3, 0, 0, 1);
    sub.container = 1;
    const auto arrays = Build({Line(1, 0, 0, 0, 0), Line(2, 0, 0, 0, 2), sub, Line(4, 0, 0, 0, 5)}, Settings({8, 4}));
    ASSERT_EQ(arrays.line_tables.size(), 2u);
    // Line 2's motion ends where line 5's begins, the sub-program's move included.
    EXPECT_EQ(arrays.line_tables[0], (std::vector<int>{2, 2, 4, 4, 4, 5, 5, 5}));
    // Lines after a container's last record end with the whole path.
    EXPECT_EQ(arrays.line_tables[1], (std::vector<int>{3, 5, 5, 5}));
}

TEST(ToolPathArraysTest, RecordsOutsideTheProgramReachNoTable)
{
    ToolPathDisplayRecord unknownContainer = Line(2, 0, 0, 0, 1);
    unknownContainer.container = 9;
    const auto arrays = Build({Line(1, 0, 0, 0, 0), Line(1, 1, 0, 0, 99), Line(1, 2, 0, 0, -4), unknownContainer},
                              Settings({3}));
    EXPECT_EQ(arrays.vertices.size(), 5u);  // still drawn
    EXPECT_EQ(arrays.line_tables[0], (std::vector<int>{5, 5, 5}));
}

TEST(ToolPathArraysTest, NoRecordsBuildNothing)
{
    ToolPathArrays arrays;
    arrays.visited_count = 42;
    EXPECT_FALSE(ToolPathArrayBuilder(Settings()).Build({}, arrays));
    EXPECT_EQ(arrays.visited_count, 42);
}

}  // namespace
