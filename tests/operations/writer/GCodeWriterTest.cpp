#include "operations/base/Angles.h"
#include "operations/base/UnitSystem.h"
#include "operations/writer/GCodeWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double U = UnknownValue;

class Writer : public testing::Test {
protected:
    std::string out;
    GCodeWriter w{out};
    JobSetup job;
    ToolRecord tool;

    void SetUp() override
    {
        tool.ToolDia = 0.25;
        tool.Plunge = 3;
        tool.Feed = 9;
    }
};

TEST_F(Writer, RepeatedWordsAreNotWritten)
{
    EXPECT_TRUE(w.LinearMove(0, 1, 2, U));
    EXPECT_FALSE(w.LinearMove(0, 1, 2, U));
    EXPECT_FALSE(w.LinearMove(1, 1, 2, U));  // same place, other mode: still nothing
    EXPECT_EQ(out, "G00 X1.0000 Y2.0000 \r\n");
    EXPECT_EQ(w.writtenMotion, 0);
}

TEST_F(Writer, FeedIsWrittenOnceAndNeverOnRapids)
{
    w.SetFeed(5);
    w.LinearMove(1, 3, 2, U);
    w.LinearMove(1, 3, 4, U);
    w.SetFeed(7);
    w.LinearMove(0, 0, 0, 1);
    w.LinearMove(1, 1, 0, U);
    EXPECT_EQ(out,
              "G01 X3.0000 Y2.0000 F5.00 \r\n"
              "Y4.0000 \r\n"
              "G00 X0.0000 Y0.0000 Z1.0000 \r\n"
              "G01 X1.0000 F7.00 \r\n");
}

TEST_F(Writer, InvalidModesAndOffsetsWriteNothing)
{
    EXPECT_FALSE(w.LinearMove(2, 1, 1, 1));
    EXPECT_FALSE(w.ArcMove(1, 1, 1, U, 1, 0));
    EXPECT_FALSE(w.ArcMove(2, 1, 1, U, 0, 0));
    EXPECT_EQ(w.curX, U);  // nothing recorded either
    EXPECT_EQ(out, "");
}

TEST_F(Writer, ArcsWriteOnlyNonZeroOffsetsAndFeedWhateverTheMotion)
{
    w.SetFeed(5);
    w.LinearMove(0, 0, 0, 0);
    EXPECT_TRUE(w.ArcMove(2, 1, 1, U, 0, 2));
    EXPECT_TRUE(w.ArcMove(2, 1, 1, U, -1, 0));  // full circle: no X and Y
    EXPECT_EQ(out,
              "G00 X0.0000 Y0.0000 Z0.0000 \r\n"
              "G02 X1.0000 Y1.0000 J2.0000 F5.00 \r\n"
              "I-1.0000 \r\n");
}

TEST_F(Writer, AnArcTooSmallForAControllerIsWrittenAsItsChord)
{
    w.SetFeed(5);
    w.LinearMove(0, 0, 0, 0);
    EXPECT_TRUE(w.ArcMove(3, 0.0012, 0, U, 0.0006, 0));   // a half circle a thousandth of a millimetre across
    EXPECT_TRUE(w.ArcMove(2, 0.0012, 0, -0.1, 0, 0.001));   // a whole one: straight down
    EXPECT_TRUE(w.ArcMove(2, 0.0052, 0, U, 0.002, 0));    // large enough to be an arc
    EXPECT_EQ(out,
              "G00 X0.0000 Y0.0000 Z0.0000 \r\n"
              "G01 X0.0012 F5.00 \r\n"
              "Z-0.1000 \r\n"
              "G02 X0.0052 I0.0020 \r\n");
}

// An arc that ends a hair from its start, below the fourth decimal, reads to a controller as
// one that ends where it starts: a whole circle. It is cut as the straight move it nearly is,
// the sign of a zero included; an arc given its own start is the whole circle it asks for.
TEST_F(Writer, ASliverOfAnArcIsCutStraightAndNotAsAWholeCircle)
{
    w.SetFeed(5);
    w.LinearMove(0, 0, 0, 0);
    const double sliver = 1e-5;  // radians of a circle of radius 1 about (-1, 0)
    EXPECT_TRUE(w.ArcMove(2, std::cos(sliver) - 1, -std::sin(sliver), -0.1, -1, 0));
    EXPECT_TRUE(w.ArcMove(2, 0.00003, 0.00002, U, -1, 0));
    EXPECT_TRUE(w.ArcMove(2, 0.00003, 0.00002, -0.2, -1, 0));  // the point it stands on: whole
    EXPECT_EQ(out,
              "G00 X0.0000 Y0.0000 Z0.0000 \r\n"
              "G01 X-0.0000 Y-0.0000 Z-0.1000 F5.00 \r\n"
              "X0.0000 Y0.0000 \r\n"
              "G02 Z-0.2000 I-1.0000 \r\n");
}

// The smallest arc is a length on the machine: in an inch job an arc of a thousandth of an inch
// is fifty times the millimetre limit and stays an arc; a chord there would pass a twentieth of a
// millimetre off it.
TEST_F(Writer, TheSmallestArcIsTheSameLengthInEitherUnit)
{
    const struct {
        int units;
        double radius;
        bool arc;
    } cases[] = {
        {UnitSystem::kMetric, 0.0019, false}, {UnitSystem::kMetric, 0.002, true},
        {UnitSystem::kInch, 0.0019, true},    {UnitSystem::kInch, 0.0001, true},
        {UnitSystem::kInch, 0.00007, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "units " << c.units << ", radius " << c.radius);
        w.Reset();
        w.SetUnits(c.units);
        w.SetFeed(5);
        w.LinearMove(0, 0, 0, 0);
        EXPECT_TRUE(w.ArcMove(3, 2 * c.radius, 0, U, c.radius, 0));
        EXPECT_EQ(w.writtenMotion, c.arc ? 3 : 1);
    }
}

// A controller measures an arc's radius from the numbers written: a half circle of a ten
// thousandth of an inch whose end the decimals put on its centre has none, and is refused
// ("Zero-radius arc"). It goes as its chord.
TEST_F(Writer, AnArcTheDecimalsLeaveWithoutRadiusIsWrittenAsItsChord)
{
    w.SetUnits(UnitSystem::kInch);
    w.SetFeed(5);
    w.LinearMove(0, 0, 0, 0);
    EXPECT_TRUE(w.ArcMove(3, 0.00014, 0.00014, U, 0.00007, 0.00007));
    EXPECT_TRUE(w.ArcMove(3, 0.0003, 0.0001, U, 0.0001, 0));  // as written, 0.0001 to either end
    EXPECT_EQ(out,
              "G00 X0.0000 Y0.0000 Z0.0000 \r\n"
              "G01 X0.0001 Y0.0001 F5.00 \r\n"
              "G03 X0.0003 Y0.0001 I0.0001 \r\n");
}

TEST_F(Writer, ArcFromRadiusFindsTheCentreOrWritesNothing)
{
    w.LinearMove(0, 0, 0, 0);
    w.SetFeed(10);
    EXPECT_TRUE(w.ArcMoveRadius(2, 2, 0, U, 1));
    EXPECT_FALSE(w.ArcMoveRadius(3, 10, 0, U, 1));
    EXPECT_FALSE(w.ArcMoveRadius(1, 3, 0, U, 1));
    EXPECT_EQ(out,
              "G00 X0.0000 Y0.0000 Z0.0000 \r\n"
              "G02 X2.0000 I1.0000 F10.00 \r\n");
}

TEST_F(Writer, RotationTurnsPointsAndFillsTheMissingAxis)
{
    w.rotCentreX = 0;
    w.rotCentreY = 0;
    w.rotAngle = 90;
    w.LinearMove(1, 1, 0, U);
    EXPECT_EQ(out, "G01 X0.0000 Y1.0000 \r\n");
    out.clear();
    w.LinearMove(1, U, 2, U);  // only Y given: the point (1, 2) is turned
    EXPECT_EQ(out.rfind("X-2.0000 ", 0), 0u) << out;
    double i = 1, j = 0;
    EXPECT_TRUE(w.RotateOffset(i, j));
    EXPECT_NEAR(i, 0, 1e-12);
    EXPECT_NEAR(j, 1, 1e-12);
}

TEST_F(Writer, RotationNeedsAllThreeValues)
{
    w.rotCentreX = 0;
    w.rotAngle = 90;
    double x = 1, y = 0;
    EXPECT_FALSE(w.RotatePoint(x, y));
    EXPECT_EQ(x, 1);
    double a = U, b = U;
    EXPECT_FALSE(w.RotatePoint(a, b));
    EXPECT_EQ(a, U);
}

TEST_F(Writer, ResetForgetsEverything)
{
    w.SetFeed(5);
    w.rotAngle = 10;
    w.LinearMove(1, 1, 1, 1);
    w.Reset();
    EXPECT_EQ(out, "");
    EXPECT_EQ(w.writtenMotion, -1);
    for (double v : {w.curX, w.curY, w.curZ, w.writtenX, w.writtenY, w.writtenZ, w.feed, w.writtenFeed,
                     w.rotCentreX, w.rotCentreY, w.rotAngle})
        EXPECT_EQ(v, U);
}

struct RadiusCase {
    double x1, y1, x2, y2, r;
    bool clockwise;
    bool ok;
    double i, j;
};

void PrintTo(const RadiusCase& c, std::ostream* os)
{
    *os << (c.clockwise ? "G2" : "G3") << " from " << c.x1 << ',' << c.y1 << " to " << c.x2 << ',' << c.y2
        << " R" << c.r;
}

class ArcCentre : public testing::TestWithParam<RadiusCase> {};

TEST_P(ArcCentre, FromRadius)
{
    const auto& c = GetParam();
    double i = 42, j = 42;
    ASSERT_EQ(ArcCentreFromRadius(c.x1, c.y1, c.x2, c.y2, c.r, c.clockwise, i, j), c.ok);
    EXPECT_NEAR(i, c.ok ? c.i : 42, 1e-9);
    EXPECT_NEAR(j, c.ok ? c.j : 42, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcCentre,
    testing::Values(RadiusCase{0, 0, 2, 0, 1, true, true, 1, 0},                    // half circle
                    RadiusCase{0, 0, 0, 0, 1, true, false, 0, 0},                   // no chord
                    RadiusCase{0, 0, 0.0001, 0, 0.0001, true, false, 0, 0},         // radius too small
                    RadiusCase{0, 0, 2.00005, 0, 1, false, true, 1.000025, 0},      // just over 2r
                    RadiusCase{0, 0, 3, 0, 1, true, false, 0, 0},                   // cannot span
                    RadiusCase{0, 0, 2, 0, std::sqrt(2.0), true, true, 1, -1},      // centre right of chord
                    RadiusCase{0, 0, 2, 0, std::sqrt(2.0), false, true, 1, 1}));    // left for CCW

TEST_F(Writer, RampAlongArcPlungesWithoutAUsableAngle)
{
    for (double angle : {0.0, 90.0, -5.0}) {
        w.Reset();
        w.LinearMove(0, 1, 0, 0);
        tool.RampAngle = angle;
        ArcRamp a{1, 0, -1, 0, 0, 1, false, -0.5};
        EXPECT_TRUE(w.RampAlongArc(a, job, tool));
        EXPECT_EQ(out, "G00 X1.0000 Y0.0000 Z0.0000 \r\nG01 Z-0.5000 \r\n") << angle;
    }
}

TEST_F(Writer, RampAlongArcGoesOutAndBackAndEndsAtTheStart)
{
    w.LinearMove(0, 1, 0, 0);
    tool.RampAngle = 10;
    ArcRamp a{1, 0, -1, 0, 0, 1, false, -0.25};
    w.RampAlongArc(a, job, tool);
    // The ramp is cut to 2.5 tool diameters of arc.
    EXPECT_NEAR(a.EndX, std::cos(0.625), 1e-12);
    EXPECT_NEAR(a.EndY, std::sin(0.625), 1e-12);
    EXPECT_EQ(out,
              "G00 X1.0000 Y0.0000 Z0.0000 \r\n"
              "G03 X0.8110 Y0.5851 Z-0.1085 I-1.0000 \r\n"
              "G02 X1.0000 Y0.0000 Z-0.2500 I-0.8110 J-0.5851 \r\n");
}

TEST_F(Writer, RampAlongArcStaysOnAnArcThatCrossesTheAnglesWrap)
{
    // A quarter circle counter-clockwise from 170 to 260 degrees, shorter than the ramp may be.
    const double a0 = 170 * kPi / 180, a1 = 260 * kPi / 180;
    for (bool clockwise : {false, true}) {
        w.Reset();
        tool.ToolDia = 1;
        tool.RampAngle = 10;
        const double startAngle = clockwise ? a1 : a0, endAngle = clockwise ? a0 : a1;
        ArcRamp a{std::cos(startAngle), std::sin(startAngle), -std::cos(startAngle), -std::sin(startAngle),
                  std::cos(endAngle),   std::sin(endAngle),   clockwise,            -0.25};
        w.LinearMove(0, a.StartX, a.StartY, 0);
        w.RampAlongArc(a, job, tool);
        EXPECT_NEAR(a.EndX, std::cos(endAngle), 1e-12) << clockwise;
        EXPECT_NEAR(a.EndY, std::sin(endAngle), 1e-12) << clockwise;
    }
}

TEST_F(Writer, LinkArcEntryWithoutACentrePlungesAndFlattensTheTool)
{
    w.LinearMove(0, 0, 0, 0);
    tool.RampAngle = 10;
    ArcRamp a{0, 0, 0, 0, 5, 0, true, -0.2};
    EXPECT_FALSE(w.LinkArcEntry(a, 0.5, job, tool));
    EXPECT_EQ(tool.RampAngle, 90);
    EXPECT_EQ(out, "G00 X0.0000 Y0.0000 Z0.0000 \r\nG01 Z-0.2000 \r\n");
}

TEST_F(Writer, HelixWithPitchWritesWholeTurnsThenThePart)
{
    w.LinearMove(0, 0.5, 0, 0);
    w.SetFeed(4);
    HelixEntry h{0, 0, false, -0.35, 2};
    EXPECT_TRUE(w.HelixDown(h, job, tool, 0.5, 0.1));
    EXPECT_EQ(out,
              "G00 X0.5000 Y0.0000 Z0.0000 \r\n"
              "G03 Z-0.1000 I-0.5000 F4.00 \r\n"
              "Z-0.2000 I-0.5000 \r\n"
              "Z-0.3000 I-0.5000 \r\n"
              "X-0.5000 Y0.0000 Z-0.3500 I-0.5000 \r\n");
    EXPECT_EQ(w.feed, tool.Feed);
}

// After its whole turns a helix feeds straight down what is too little for a part turn, and
// writes nothing more when the turns end at the target.
TEST_F(Writer, HelixEndsAtItsTargetAfterItsWholeTurns)
{
    const struct {
        double target, pitch;
        const char* turns;
    } cases[] = {
        {-0.3005, 0.1,
         "G03 Z-0.1000 I-0.5000 F4.00 \r\nZ-0.2000 I-0.5000 \r\nZ-0.3000 I-0.5000 \r\nG01 Z-0.3005 \r\n"},
        {-0.3, 0.15, "G03 Z-0.1500 I-0.5000 F4.00 \r\nZ-0.3000 I-0.5000 \r\n"},
    };
    for (const auto& c : cases) {
        w.Reset();
        w.LinearMove(0, 0.5, 0, 0);
        w.SetFeed(4);
        EXPECT_TRUE(w.HelixDown(HelixEntry{0, 0, false, c.target, 2}, job, tool, 0.5, c.pitch));
        EXPECT_EQ(out, std::string("G00 X0.5000 Y0.0000 Z0.0000 \r\n") + c.turns) << c.target;
    }
}

TEST_F(Writer, HelixWithoutRadiusOrDropPlungesInsteadOfLooping)
{
    for (double radius : {0.0, -0.1}) {
        w.Reset();
        w.LinearMove(0, 0, 0, 0);
        tool.RampAngle = 5;
        HelixEntry h{0, 0, true, -1, 0};
        EXPECT_TRUE(w.HelixDown(h, job, tool, radius, 0));
        EXPECT_EQ(out, "G00 X0.0000 Y0.0000 Z0.0000 \r\nG01 Z-1.0000 F3.00 \r\n") << radius;
    }
}

TEST_F(Writer, PocketEntryWithNoRoomDescendsAtTheEntryPoint)
{
    w.LinearMove(0, 0, 0, 0);
    tool.RampAngle = 5;
    HelixEntry h{0, 0, true, -1, 0.2};  // narrower than the tool
    EXPECT_TRUE(w.PocketEntry(h, job, tool));
    EXPECT_EQ(out, "G00 X0.0000 Y0.0000 Z0.0000 \r\nG01 Z-1.0000 F3.00 \r\n");
    EXPECT_EQ(w.feed, 9);
}

TEST_F(Writer, PocketEntryStraightWhenTheRampAngleIsUnusable)
{
    w.LinearMove(0, 1, 1, 0.1);
    tool.RampAngle = 0;
    HelixEntry h{2, 3, true, -0.5, 1};
    w.PocketEntry(h, job, tool);
    EXPECT_EQ(out,
              "G00 X1.0000 Y1.0000 Z0.1000 \r\n"
              "X2.0000 Y3.0000 \r\n"
              "G01 Z-0.5000 F3.00 \r\n");
    EXPECT_EQ(w.feed, 9);
    out.clear();
    EXPECT_TRUE(w.PocketEntry(h, job, tool));  // already at depth: nothing
    EXPECT_EQ(out, "");
}

TEST_F(Writer, ZigZagRampPlungesStraightAt100Degrees)
{
    w.LinearMove(0, 0, 0, 0);
    tool.RampAngle = 100;
    LineRamp l{0, 0, 1, 0, -0.5};
    w.ZigZagRamp(l, job, tool);
    EXPECT_EQ(out, "G00 X0.0000 Y0.0000 Z0.0000 \r\nG01 Z-0.5000 F3.00 \r\n");
    EXPECT_EQ(w.feed, 3);  // the plunge feed stays current
}

TEST_F(Writer, ZigZagRampLegsKeepTheSlope)
{
    tool.RampAngle = 30;
    struct Case {
        double target;
        const char* text;
    } cases[] = {
        {-1, "G00 X0.0000 Y0.0000 Z0.0000 \r\n"
             "G01 X0.6250 Z-0.3125 F3.00 \r\n"
             "X0.0000 Z-0.6250 \r\n"
             "X0.6250 Z-0.9375 \r\n"
             "X0.0000 Z-1.0000 \r\n"},
        {-0.2, "G00 X0.0000 Y0.0000 Z0.0000 \r\n"
               "G01 X0.4000 Z-0.2000 F3.00 \r\n"
               "X0.0000 \r\n"},
        {-0.7, "G00 X0.0000 Y0.0000 Z0.0000 \r\n"
               "G01 X0.6250 Z-0.3125 F3.00 \r\n"
               "X0.0000 Z-0.6250 \r\n"
               "X0.1500 Z-0.7000 \r\n"
               "X0.0000 \r\n"},
    };
    for (const auto& c : cases) {
        w.Reset();
        w.LinearMove(0, 0, 0, 0);
        LineRamp l{0, 0, 1, 0, c.target};
        w.ZigZagRamp(l, job, tool);
        EXPECT_EQ(out, c.text) << c.target;
        EXPECT_EQ(l.EndX, 0.625);
        EXPECT_EQ(w.feed, 9);
    }
}

TEST(GCodeFormat, NumbersEndWithOneBlank)
{
    EXPECT_EQ(FormatGCodeNumber(0), "00 ");
    EXPECT_EQ(FormatGCodeNumber(3), "03 ");
    EXPECT_EQ(FormatGCodeNumber(17), "17 ");
    EXPECT_EQ(FormatCoordinate(-1.23456), "-1.2346 ");
    EXPECT_EQ(FormatFeedRate(12.345), "12.35 ");
}

}  // namespace
