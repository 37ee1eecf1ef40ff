/*
 * Pins down the order and coordinates in which circle, line, list and rectangle patterns visit
 * their holes, and the program text written from those patterns. The first tests pass a parameter
 * record straight to VisitingOrder and compare bare positions, plus the edge boundaries for
 * rectangles. The later ones build an operation from such a record, run GenerateGCode with a job
 * and a tool, and compare the text exactly, including double spaces and the \r\n line ends.
 */
#include "operations/emitters/HolePattern.h"
#include "operations/records/opHolePatterns.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test_cases::PrintTo;

using Points = std::vector<HolePoint>;

// Compares positions in order, so the right holes in another sequence fail. Edge boundaries are
// not looked at here; the rectangle test compares them itself.
void ExpectPoints(const HolePattern& got, const Points& want, const char* name)
{
    // A size mismatch leaves this helper at once, which keeps the indexing below within got.holes.
    // The calling test still runs on.
    ASSERT_EQ(got.holes.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got.holes[i].X, want[i].X, 1e-6) << name << " hole " << i;
        EXPECT_NEAR(got.holes[i].Y, want[i].Y, 1e-6) << name << " hole " << i;
    }
}

// Sets only the layout fields. Start point, rotation, depth and hole type keep the record's
// defaults unless the caller changes them afterwards.
HoleRectangleParams Rectangle(int orign, double length, double width, int numLength, int numWidth, int pattern)
{
    HoleRectangleParams p;
    p.Orign = orign;
    p.Length = length;
    p.Width = width;
    p.NumLength = numLength;
    p.NumWidth = numWidth;
    p.Pattern = pattern;
    return p;
}

TEST(HolePattern, CircleRunsCounterClockwiseFromTheStartAngle)
{
    HoleCircleParams p;
    p.Num = 4;
    p.Dia = 2;
    ExpectPoints(VisitingOrder(p), {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, "four");
    p.Num = 6;
    p.Dia = 10;
    // The start angle is in degrees, unlike the line's angle. With radius 5 around (1, -1), 30
    // degrees gives X = 1 + 5 cos 30 = 5.330127 and Y = -1 + 5 sin 30 = 1.5; the next of six holes
    // lies 60 degrees on, at (1, 4).
    p.StAng = 30;
    p.Xcen = 1;
    p.Ycen = -1;
    const auto six = VisitingOrder(p);
    ASSERT_EQ(six.holes.size(), 6u);
    EXPECT_NEAR(six.holes[0].X, 5.330127, 1e-6);
    EXPECT_NEAR(six.holes[0].Y, 1.5, 1e-6);
    EXPECT_NEAR(six.holes[1].X, 1, 1e-6);
    EXPECT_NEAR(six.holes[1].Y, 4, 1e-6);
}

TEST(HolePattern, LineStepsAlongItsAngleFromTheFirstHole)
{
    HoleLineParams p;
    p.Num = 3;
    p.Inc = 1;
    ExpectPoints(VisitingOrder(p), {{0, 0}, {1, 0}, {2, 0}}, "along X");
    p.Num = 1;
    ExpectPoints(VisitingOrder(p), {{0, 0}}, "one hole");
    p.Num = 2;
    p.Xstart = 1;
    p.Angle = 1.5707963267948966;  // radians
    ExpectPoints(VisitingOrder(p), {{1, 0}, {1, 1}}, "along Y");
}

// The entries are filled out of order to show that the index decides the sequence. Entry 7 has
// coordinates but its flag is false, so it must not appear.
TEST(HolePattern, ListTakesTheUsedEntriesInIndexOrder)
{
    HoleListParams p;
    p.Holes[19] = {19, -19, true};
    p.Holes[2] = {2, -2, true};
    p.Holes[5] = {5, -5, true};
    p.Holes[7] = {7, -7, false};
    ExpectPoints(VisitingOrder(p), {{2, -2}, {5, -5}, {19, -19}}, "list");
    EXPECT_TRUE(VisitingOrder(HoleListParams{}).holes.empty());
}

// edgeEnds holds the running hole count at the end of each of the four edges. A 3 x 2 outline has
// 3 holes on the bottom, 1 more on the right, 2 more on the top and none left for the last edge:
// {3, 4, 6, 6}. A full array expects no entries.
struct RectangleCase {
    const char* name;
    HoleRectangleParams params;
    Points holes;
    std::vector<size_t> edgeEnds;
};

class RectangleOrder : public testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleOrder, StartsBottomLeftAndVisitsEveryHoleOnce)
{
    const auto& c = GetParam();
    const auto got = VisitingOrder(c.params);
    ExpectPoints(got, c.holes, c.name);
    EXPECT_EQ(got.edgeEnds, c.edgeEnds) << c.name;
}

// Outlines run counter-clockwise and leave out the inner holes: 3 x 3 gives 8. Full arrays go row
// by row, turning back at each row end, so the second row of the 3 x 3 case runs from X 2 to X 0.
// Patterns 1 and 7 both expect the full array.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RectangleOrder,
    testing::Values(
        RectangleCase{"top-left outline", Rectangle(0, 2, 1, 3, 2, 0),
                      {{0, -1}, {1, -1}, {2, -1}, {2, 0}, {1, 0}, {0, 0}}, {3, 4, 6, 6}},
        RectangleCase{"top-left full", Rectangle(0, 2, 1, 3, 2, 1),
                      {{0, -1}, {1, -1}, {2, -1}, {2, 0}, {1, 0}, {0, 0}}, {}},
        RectangleCase{"bottom-left outline", Rectangle(3, 2, 2, 3, 3, 0),
                      {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}, {3, 5, 7, 8}},
        RectangleCase{"bottom-left full", Rectangle(3, 2, 2, 3, 3, 7),
                      {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}, {}},
        RectangleCase{"top-right", Rectangle(1, 2, 1, 2, 2, 0), {{-2, -1}, {0, -1}, {0, 0}, {-2, 0}}, {2, 3, 4, 4}},
        RectangleCase{"centre", Rectangle(2, 2, 1, 2, 2, 0), {{-1, -0.5}, {1, -0.5}, {1, 0.5}, {-1, 0.5}}, {2, 3, 4, 4}},
        RectangleCase{"bottom-right", Rectangle(4, 2, 1, 2, 2, 1), {{-2, 0}, {0, 0}, {0, 1}, {-2, 1}}, {}},
        // An unknown reference point puts the whole box at zero, whatever the start point.
        RectangleCase{"unknown reference", [] {
                          // With every corner at zero, each later hole shows just its edge's step:
                          // +2 in X, +1 in Y, then -2 in X.
                          auto p = Rectangle(9, 2, 1, 2, 2, 0);
                          p.Xstart = 5;
                          p.Ystart = 5;
                          return p;
                      }(),
                      {{0, 0}, {2, 0}, {0, 1}, {-2, 0}}, {2, 3, 4, 4}}),
    CaseName<RectangleCase>);

// The turn is about the start point (1, 1). The corner (3, 2) is offset by (2, 1), which 90
// degrees turns into (-1, 2), hence X 0 Y 3 in the third hole line.
TEST(HolePattern, RectangleTurnsDrilledPositionsAndSaysSoEvenWithoutComments)
{
    HoleRectangleParams p = Rectangle(3, 2, 1, 2, 2, 0);
    p.Xstart = 1;
    p.Ystart = 1;
    p.RotAngle = 90;
    p.Depth = -0.1;
    JobSetup job;
    job.Rapid = 1;
    ToolRecord tool;
    tool.Feed = 5;
    opHoleRectangle op(p);
    op.GenerateGCode(job, tool);
    EXPECT_EQ(op.GetGcodeText(),
              "(Rotated around X,Y orign by 90.0000 degrees)\r\n"
              "G00 Z1.0000 \r\n"
              "G81 X 1.0000  Y 1.0000  Z -0.1000  R 0.0000  F 5.0000 \r\n"
              "X 1.0000  Y 3.0000 \r\n"
              "X 0.0000  Y 3.0000 \r\n"
              "X 0.0000  Y 1.0000 \r\n"
              "G80\r\n");
    // At zero degrees the rotation line must vanish and the same corner stay at (3, 2).
    p.RotAngle = 0;
    opHoleRectangle straight(p);
    straight.GenerateGCode(job, tool);
    EXPECT_EQ(straight.GetGcodeText().find("Rotated"), std::string::npos);
    EXPECT_NE(straight.GetGcodeText().find("X 3.0000  Y 2.0000 \r\n"), std::string::npos);
}

// The written circle shows the rounded constants: the last X is a negative zero.
TEST(HolePattern, BoltCircleTextWithHeader)
{
    HoleCircleParams p;
    p.Num = 4;
    p.Dia = 2;
    p.Depth = -0.25;
    // The circle's header shows no peck, unlike those of the other three patterns, and G81 has no
    // Q word. The R 0.1000 in the text is the top of work at 0 plus the clearance.
    p.Peck = 0.1;
    JobSetup job;
    job.UseGcodeComments = true;
    job.Rapid = 0.5;
    job.Clear = 0.1;
    ToolRecord tool;
    tool.Feed = 8;
    opHoleCircle op(p);
    op.GenerateGCode(job, tool);
    EXPECT_EQ(op.GetGcodeText(),
              "(***Hole Circle***)\r\n"
              "(Xcen:  0.0000  Ycen: 0.0000  Num: 04  Dia: 2.0000  )\r\n"
              "(StAng:  0.0000  Ztop: 0.0000  Depth: -0.2500  )\r\n"
              "G00 Z0.5000 \r\n"
              "G81 X 1.0000  Y 0.0000  Z -0.2500  R 0.1000  F 8.0000 \r\n"
              "X 0.0000  Y 1.0000 \r\n"
              "X -1.0000  Y 0.0000 \r\n"
              "X -0.0000  Y -1.0000 \r\n"
              "G80\r\n");
}

// Hole counts are padded to two digits, so 3 prints as 03 while 12 stays as it is. The job leaves
// Rapid at its default, which gives the Z0.0000 start move.
TEST(HolePattern, HeadersOfLineListAndRectangle)
{
    JobSetup job;
    job.UseGcodeComments = true;
    ToolRecord tool;
    HoleLineParams line;
    line.Xstart = 1;
    line.Ystart = 2;
    line.Num = 3;
    line.Inc = 0.5;
    line.Angle = 0.7854;
    line.Ztop = 0.1;
    line.Depth = -1;
    line.Peck = 0.2;
    line.Type = 99;  // nothing after the start move: the header stands out
    opHoleLine l(line);
    l.GenerateGCode(job, tool);
    EXPECT_EQ(l.GetGcodeText(),
              "(***Line of Holes***)\r\n"
              "(Xstart:  1.0000  Ystart: 2.0000  Num: 03  Inc: 0.5000  )\r\n"
              "(Angle:  0.7854  Ztop: 0.1000  Depth: -1.0000  Peck: 0.2000  )\r\n"
              "G00 Z0.0000 \r\n");

    HoleListParams list;
    list.Ztop = 0.1;
    list.Depth = -1;
    list.Peck = 0.2;
    opHoleList li(list);
    li.GenerateGCode(job, tool);
    // No used entry: no hole is written, not even one at X0 Y0.
    EXPECT_EQ(li.GetGcodeText(),
              "(***List of Holes***)\r\n"
              "( Ztop: 0.1000  Depth: -1.0000  Peck: 0.2000  )\r\n");

    HoleRectangleParams rect = Rectangle(3, 1, 1, 12, 3, 0);
    rect.Xstart = -1;
    rect.Ystart = 2;
    rect.Ztop = 0.1;
    rect.Depth = -1;
    rect.Peck = 0.2;
    rect.Type = 99;
    opHoleRectangle r(rect);
    r.GenerateGCode(job, tool);
    EXPECT_EQ(r.GetGcodeText(),
              "(***Rectangle of Holes***)\r\n"
              "(Xstart:  -1.0000  Ystart: 2.0000  NumLength: 12  NumWidth: 03  )\r\n"
              "(Ztop: 0.1000  Depth: -1.0000  Peck: 0.2000  )\r\n"
              "G00 Z0.0000 \r\n");
}

// Hand drilling ends with G80 when there are holes, so this shows that an empty list drops the
// closing code as well as the start move.
TEST(HolePattern, EmptyListWithoutCommentsWritesNothing)
{
    HoleListParams list;
    list.Type = kHoleHandDrill;
    opHoleList op(list);
    JobSetup job;
    ToolRecord tool;
    op.GenerateGCode(job, tool);
    EXPECT_EQ(op.GetGcodeText(), "");
}

}  // namespace
