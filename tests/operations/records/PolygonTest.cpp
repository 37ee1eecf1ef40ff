#include "OperationTestSupport.h"
#include "operations/records/opPolygon.h"

#include <cmath>

namespace {

// Values: X, Y, Dia, Form, NumSides, StartAngle, Direction, InOut, Ztop, Zdepth, Zstep, SpiralStep, StepOver.
std::string Polygon(const std::string& values)
{
    return "21|1|POLYGON|" + values;
}

TEST(PolygonJobLine, RoundTripKeepsTheValuesInOrder)
{
    ExpectRoundTrip(Polygon("1.0000|-2.0000|3.5000|1|6|15.0000|1|3|0.1000|-0.4000|0.1000|1|45.0000"));
    ExpectRoundTrip("21|0|POLYGON|0.0000|0.0000|1.0000|0|8|0.0000|0|2|0.0000|-0.1000|0.1000|0|50.0000");
    auto op = CreateOperationFromJobLine(Polygon("1|-2|3.5|7|6|15|-3|3|0.1|-0.4|0.1|2|45"));
    ASSERT_NE(op, nullptr);
    const auto& p = *static_cast<PolygonParams*>(op->GetData());
    EXPECT_EQ(p.Form, 7);
    EXPECT_EQ(p.NumSides, 6);
    EXPECT_EQ(p.Direction, -3);
    EXPECT_TRUE(p.SpiralStep);
    EXPECT_EQ(p.StepOver, 45);
}

TEST(PolygonValidation, FirstFailingCheckWins)
{
    ShapeJob s;  // tool 0.25
    const std::pair<const char*, const char*> cases[] = {
        {"0|0|1|0|2|0|0|0|0|-1|0|0|50", "Polygon Must have more than 2 sides"},
        {"0|0|1|0|-5|0|0|0|0|-1|0.1|0|50", "Polygon Must have more than 2 sides"},
        {"0|0|0.25|0|3|0|0|1|0|-1|0|0|50", "Tool dia larger than pocket"},
        // A triangle through the corners of a circle of 0.45 has its sides 0.1125 from the
        // centre: room for a tool of 0.25 outside only. Round a circle of 0.45 it has room inside.
        {"0|0|0.45|1|3|0|0|0|0|-1|0.1|0|50", "Tool dia larger than pocket"},
        {"0|0|0.45|1|3|0|0|3|0|-1|0.1|0|50", "Tool dia larger than pocket"},
        {"0|0|0.45|1|3|0|0|1|0|-1|0.1|0|50", ""},
        {"0|0|0.45|0|3|0|0|0|0|-1|0.1|0|50", ""},
        {"0|0|1|0|3|0|0|0|0|-1|0.00009|0|50", "Cut depth must be larger than Zero"},
        {"0|0|1|0|3|0|0|0|1.5|-1|0.1|0|50", "Rapid height is below top of work"},
        {"0|0|1|0|3|0|0|0|0|0|0.1|0|50", "Z finish must be less than Z start"},
        {"0|0|1|0|3|0|0|3|0|-1|0.1|0|0", ""},
    };
    for (auto [values, message] : cases) EXPECT_EQ(s.Check(Polygon(values)), message) << values;
}

class PolygonGCode : public ShapeGCode {};

TEST_P(PolygonGCode, ExactText)
{
    EXPECT_EQ(Written(), GetParam().gcode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonGCode,
    testing::Values(
        // On the line of a circumscribed triangle, clockwise from 90 degrees: 90, -30, -150.
        GCodeCase{"TriangleOnTheLineClockwise", Polygon("0|0|2|1|3|90|0|2|0|-0.2|0.2|0|50"), 0, true,
                  "(***Polygon***)\r\n"
                  "( Cut on Line  defined by  Circumscribed Circle  cut in  CW direction)\r\n"
                  "(Xorign: 0.0000  Yorign: 0.0000  Dia: 2.0000  )\r\n"
                  "(03  Sides, Start Angle: 90.0000 )\r\n"
                  "(Ztop: 0.0000  Zdepth: -0.2000  Zstep: 0.2000 )\r\n"
                  "(will make  1.0000  cuts of:  0.2000 )\r\n"
                  "G00 Z1.0000 \r\n"
                  "X0.0000 Y1.0000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z-0.2000 F5.00 \r\n"
                  "X0.8660 Y-0.5000 \r\n"
                  "X-0.8660 \r\n"
                  "X0.0000 Y1.0000 \r\n"
                  "G00 Z1.0000 \r\n"},
        // Inside an inscribed square, counter-clockwise, ramping 20 degrees along the first side:
        // the vertices lie 1/cos 45 out and the tool centre r/sin 45 inside them.
        GCodeCase{"SquareInsideCounterClockwiseRamped", Polygon("1|1|2|0|4|0|1|0|0|-0.2|0.2|1|50"), 20, false,
                  "G00 Z1.0000 \r\n"
                  "X2.2374 Y1.0000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 X1.7955 Y1.4419 Z-0.1138 F5.00 \r\n"
                  "X2.2374 Y1.0000 Z-0.2000 \r\n"
                  "X1.0000 Y2.2374 F10.00 \r\n"
                  "X-0.2374 Y1.0000 \r\n"
                  "X1.0000 Y-0.2374 \r\n"
                  "X2.2374 Y1.0000 \r\n"
                  "G00 Z1.0000 \r\n"},
        // A pocket: rings one stepover apart, the last on the tool-centre radius.
        GCodeCase{"SquarePocketRings", Polygon("0|0|1|1|4|0|0|3|0|-0.2|0.2|0|50"), 0, false,
                  "G00 Z1.0000 \r\n"
                  "X0.0000 Y0.0000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z-0.2000 F5.00 \r\n"
                  "X0.1250 F10.00 \r\n"
                  "X0.0000 Y-0.1250 \r\n"
                  "X-0.1250 Y-0.0000 \r\n"
                  "X-0.0000 Y0.1250 \r\n"
                  "X0.1250 Y0.0000 \r\n"
                  "X0.2500 \r\n"
                  "X0.0000 Y-0.2500 \r\n"
                  "X-0.2500 Y-0.0000 \r\n"
                  "X-0.0000 Y0.2500 \r\n"
                  "X0.2500 Y0.0000 \r\n"
                  "X0.3232 \r\n"
                  "X0.0000 Y-0.3232 \r\n"
                  "X-0.3232 Y-0.0000 \r\n"
                  "X-0.0000 Y0.3232 \r\n"
                  "X0.3232 Y0.0000 \r\n"
                  "G00 Z1.0000 \r\n"},
        // A ramped pocket in two passes: each helix starts over the centre at the clearance
        // above the floor cut last (the top first), not at the rapid height.
        GCodeCase{"PocketHelixStartsAtTheClearance", Polygon("0|0|1|1|4|0|0|3|0|-0.2|0.1|0|100"), 20, false,
                  "G00 Z1.0000 \r\n"
                  "X0.0000 Y0.0000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 X0.1125 F5.00 \r\n"
                  "G02 X0.0525 Y0.0995 Z-0.1000 I-0.1125 \r\n"
                  "G01 X0.0000 Y0.0000 F10.00 \r\n"
                  "X0.2500 \r\n"
                  "X0.0000 Y-0.2500 \r\n"
                  "X-0.2500 Y-0.0000 \r\n"
                  "X-0.0000 Y0.2500 \r\n"
                  "X0.2500 Y0.0000 \r\n"
                  "X0.3232 \r\n"
                  "X0.0000 Y-0.3232 \r\n"
                  "X-0.3232 Y-0.0000 \r\n"
                  "X-0.0000 Y0.3232 \r\n"
                  "X0.3232 Y0.0000 \r\n"
                  "G00 Z1.0000 \r\n"
                  "X0.0000 \r\n"
                  "Z0.0000 \r\n"
                  "G01 X0.1125 F5.00 \r\n"
                  "G02 X0.0525 Y0.0995 Z-0.2000 I-0.1125 \r\n"
                  "G01 X0.0000 Y0.0000 F10.00 \r\n"
                  "X0.2500 \r\n"
                  "X0.0000 Y-0.2500 \r\n"
                  "X-0.2500 Y-0.0000 \r\n"
                  "X-0.0000 Y0.2500 \r\n"
                  "X0.2500 Y0.0000 \r\n"
                  "X0.3232 \r\n"
                  "X0.0000 Y-0.3232 \r\n"
                  "X-0.3232 Y-0.0000 \r\n"
                  "X-0.0000 Y0.3232 \r\n"
                  "X0.3232 Y0.0000 \r\n"
                  "G00 Z1.0000 \r\n"},
        // Without a stepover: the entry and the move to the centre, no rings.
        GCodeCase{"PocketWithoutStepover", Polygon("0|0|1|1|4|0|0|3|0|-0.2|0.2|0|0"), 0, false,
                  "G00 Z1.0000 \r\n"
                  "X0.0000 Y0.0000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z-0.2000 F5.00 \r\n"
                  "G00 Z1.0000 \r\n"},
        // Fewer than three sides make no polygon.
        GCodeCase{"TwoSidesWriteNothing", Polygon("0|0|1|1|2|0|0|3|0|-0.2|0.2|0|50"), 0, true, ""},
        GCodeCase{"NoSidesWriteNothing", Polygon("0|0|1|0|0|0|0|0|0|-0.2|0.2|0|50"), 0, false, ""}),
    CaseName<GCodeCase>);

TEST(PolygonGCode, HalfAnglesAreExactForSideCountsThatDoNotDivide180)
{
    ShapeJob s;
    // On the line of an inscribed octagon of diameter 10 the first vertex lies 10 / (2 cos 22.5)
    // from the centre.
    const std::string text = s.GCode(Polygon("0|0|10|0|8|0|1|2|0|-0.2|0.2|0|50"));
    EXPECT_EQ(text.substr(0, 34), "G00 Z1.0000 \r\nX5.4120 Y0.0000 \r\nZ0");
    EXPECT_NEAR(10 / (2 * std::cos(22.5 * M_PI / 180)), 5.4120, 5e-5);
    // Inside a heptagon the tool centre keeps r / sin(0.5 * 900/7 degrees) from each side.
    const std::string inside = s.GCode(Polygon("0|0|10|1|7|0|1|0|0|-0.2|0.2|0|50"));
    const double u = 5 - 0.125 / std::sin(0.5 * 900.0 / 7 * M_PI / 180);
    char expected[64];
    std::snprintf(expected, sizeof expected, "X%.4f Y0.0000 \r\n", u);
    EXPECT_NE(inside.find(expected), std::string::npos) << inside;
}

// A triangle through the corners of a circle of 0.9 has its sides 0.225 from the centre: the
// pocket's entry helix keeps the tool (radius 0.125) 0.1 from the centre, not 0.1125.
TEST(PolygonGCode, PocketEntryHelixFitsBetweenTheSides)
{
    ShapeJob s;
    s.tool.RampAngle = 20;
    const std::string text = s.GCode(Polygon("0|0|0.9|1|3|0|0|3|0|-0.2|0.2|0|50"));
    EXPECT_NE(text.find("G01 X0.1000 F5.00 \r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("X0.1125"), std::string::npos) << text;
}

TEST(PolygonGCode, ZStepBecomesTheStepUsed)
{
    ShapeJob s;
    auto op = s.Generated(Polygon("0|0|1|1|4|0|0|2|0|-0.2|0.5|0|50"));
    EXPECT_EQ(static_cast<PolygonParams*>(op->GetData())->Zstep, 0.2);
}

}  // namespace
