/*
 * Covers the rectangle (operation 6) and the rectangular pocket (operation 8) from job line to
 * G-code. Most tests start from a job line, so the order of its values matters throughout and
 * differs between the two. Round trips fix that order, validation tables fix which message a
 * faulty line gets, and exact texts fix the paths. The operations meet where a rectangle's cut
 * choice is 3, a pocket: it must then write what the pocket operation writes. Further tests look
 * at what generating does to the stored step and at pockets too small for their tool.
 */
#include "OperationTestSupport.h"
#include "operations/records/opPocketRectangle.h"
#include "operations/records/opRectangle.h"

namespace {

// Values: X, Y, Length, Width, CorR, Direction, Orign, InOut, Ztop, Zdepth, Zstep, RotAngle, StepOver.
std::string Rect(const std::string& values)
{
    // The number 6 and the tag belong together, and the 1 between them is the enabled flag. The
    // caller passes the values alone, with or without a final bar.
    return "6|1|RECTANGLE|" + values;
}

// Values: X, Y, Length, Width, Orign, Ztop, Zdepth, Zstep, StepOver, CorR, RotAngle, Direction.
std::string Pocket(const std::string& values)
{
    return "8|1|RECTPOCKET|" + values;
}

// The lines for the round trip carry four decimals because that is how they are written back;
// shorter numbers would read the same but not compare equal.
TEST(RectangleJobLine, RoundTripsKeepEveryValueInOrder)
{
    ExpectRoundTrip(Rect("1.2500|-2.0000|3.0000|1.5000|0.2500|1|4|2|0.1000|-0.5000|0.1250|15.0000|40.0000"));
    ExpectRoundTrip(Pocket("1.0000|2.0000|3.0000|1.0000|2|0.0000|-0.2000|0.0500|50.0000|0.2500|-30.0000|1"));
    // Neighbouring values differ, so two fields read in the wrong order show up in the checks
    // below. The short forms and the missing final bar must be accepted too.
    auto op = CreateOperationFromJobLine(Rect("1|2|3|4|0.5|1|2|3|0.1|-0.5|0.125|15|40"));
    ASSERT_NE(op, nullptr);
    const auto& r = *static_cast<RectangleParams*>(op->GetData());
    EXPECT_EQ(r.CorR, 0.5);
    EXPECT_EQ(r.Direction, 1);
    EXPECT_EQ(r.Orign, 2);
    EXPECT_EQ(r.InOut, 3);
    EXPECT_EQ(r.StepOver, 40);
    // In this order the origin comes fifth and the corner radius tenth, while the rectangle has
    // the corner radius fifth and the origin seventh.
    auto p = CreateOperationFromJobLine(Pocket("1|2|3|4|2|0|-1|0.1|50|0.3|45|1"));
    ASSERT_NE(p, nullptr);
    const auto& q = *static_cast<RectPocketParams*>(p->GetData());
    EXPECT_EQ(q.Orign, 2);
    EXPECT_EQ(q.StepOver, 50);
    EXPECT_EQ(q.CorR, 0.3);
    EXPECT_EQ(q.RotAngle, 45);
    EXPECT_EQ(q.Direction, 1);
    // Each number is paired with the other operation's tag and far too few values, and nothing may
    // be created from it.
    EXPECT_EQ(CreateOperationFromJobLine("8|1|RECTANGLE|1|2"), nullptr);
    EXPECT_EQ(CreateOperationFromJobLine("6|1|RECTPOCKET|1|2"), nullptr);
}

struct RectangleCase {
    const char* line;
    // An empty message means that the line is accepted.
    const char* message;
};

// Prints the line and the message a case expects, since these cases have no names to tell them
// apart.
void PrintTo(const RectangleCase& c, std::ostream* os)
{
    *os << c.line << " -> \"" << c.message << '"';
}

class RectangleValidation : public testing::TestWithParam<RectangleCase> {};

// Some lines break more than one rule, and the message shows which check comes first. Moving a
// check in the operation can therefore fail a case though the rule itself is unchanged.
TEST_P(RectangleValidation, FirstFailingCheckWins)
{
    ShapeJob s;  // tool 0.25, rapid height 1
    EXPECT_EQ(s.Check(GetParam().line), GetParam().message) << GetParam().line;
}

// The first line has both a tiny step and a top above the rapid height, and the step is reported.
// Limits are strict: a pocket 0.25 long is refused for the 0.25 tool, and so is a corner radius of
// 0.3 on a width of 0.6, even for an outside cut. With a corner radius of 0.25 the inside needs
// more than 0.25 + 2 x 0.25 = 0.75, so 0.6 fails. The last line has a top of 5 and no step but is
// switched off, and a disabled operation is not checked.
INSTANTIATE_TEST_SUITE_P(
    Rectangle, RectangleValidation,
    testing::Values(
        RectangleCase{"6|1|RECTANGLE|0|0|2|1|0|0|3|0|2|-1|0.00009|0|0", "Cut depth must be larger than Zero"},
        RectangleCase{"6|1|RECTANGLE|0|0|2|1|0|0|3|0|2|-1|0.1|0|0", "Rapid height is below top of work"},
        RectangleCase{"6|1|RECTANGLE|0|0|2|1|0|0|3|0|0|0|0.1|0|0", "Z finish must be less than Z top of material"},
        RectangleCase{"6|1|RECTANGLE|0|0|2|1|0|0|3|3|0|-1|0.1|0|1", "Step Over must be greater than 1"},
        // A pocket needs room beside the tool on both sides.
        RectangleCase{"6|1|RECTANGLE|0|0|0.25|1|0|0|3|3|0|-1|0.1|0|50", "Length must be greater than tool diameter"},
        RectangleCase{"6|1|RECTANGLE|0|0|2|0.2|0|0|3|3|0|-1|0.1|0|50", "Width must be larger than tool diameter"},
        RectangleCase{"6|1|RECTANGLE|0|0|2|1|0|0|3|3|0|-1|0.1|0|50", ""},
        // An inside rectangle with sharp corners needs no corner radius, but room for the tool.
        RectangleCase{"6|1|RECTANGLE|0|0|2|1|0|0|3|0|0|-1|0.1|0|0", ""},
        RectangleCase{"6|1|RECTANGLE|0|0|0.1|0.1|0|0|3|0|0|-1|0.1|0|0", "Length must be greater than tool diameter"},
        RectangleCase{"6|1|RECTANGLE|0|0|2|0.45|0|0|3|0|0|-1|0.1|0|0", "Width must be larger than tool diameter"},
        RectangleCase{"6|1|RECTANGLE|0|0|2|1|0.1|0|3|0|0|-1|0.1|0|0", "Corner radis must be larger than tool radius"},
        RectangleCase{"6|1|RECTANGLE|0|0|0.45|1|0.15|0|3|0|0|-1|0.1|0|0", "Length must be greater than tool diameter"},
        RectangleCase{"6|1|RECTANGLE|0|0|0.6|1|0.3|0|3|0|0|-1|0.1|0|0", "Corner radius must be less than one half Length"},
        RectangleCase{"6|1|RECTANGLE|0|0|2|0.6|0.3|0|3|1|0|-1|0.1|0|0", "Corner radius must be less than one half Width"},
        RectangleCase{"6|1|RECTANGLE|0|0|2|0.45|0.15|0|3|0|0|-1|0.1|0|0", "Width must be larger than tool diameter"},
        RectangleCase{"6|1|RECTANGLE|0|0|2|0.6|0.25|0|3|0|0|-1|0.1|0|0",
                  "Width must be larger than tool diameter + 2 x Corner radius"},
        RectangleCase{"6|1|RECTANGLE|0|0|0.6|2|0.25|0|3|0|0|-1|0.1|0|0",
                  "Length must be larger than tool diameter + 2 x Corner radius"},
        // Outside and groove cuts are never refused for their size against the tool.
        RectangleCase{"6|1|RECTANGLE|0|0|0.1|0.1|0.04|0|3|1|0|-1|0.1|0|0", ""},
        RectangleCase{"6|1|RECTANGLE|0|0|0.1|0.1|0|0|3|2|0|-1|0.1|0|0", ""},
        RectangleCase{"6|0|RECTANGLE|0|0|2|1|0|0|3|0|5|-1|0|0|0", ""}));

// With the 0.25 tool, twice the diameter is 0.5, so 0.49 is refused. A corner radius of 0.2 plus
// the tool radius 0.125 makes 0.325, more than the 0.3 that half of 0.6 allows. The last line has
// a corner radius equal to the tool radius, which is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Pocket, RectangleValidation,
    testing::Values(RectangleCase{"8|1|RECTPOCKET|0|0|2|1|3|0|-1|0|50|0|0|0", "Cut depth must be larger than Zero"},
                    RectangleCase{"8|1|RECTPOCKET|0|0|2|1|3|1.5|-1|0.1|50|0|0|0", "Rapid height is below top of work"},
                    RectangleCase{"8|1|RECTPOCKET|0|0|2|1|3|0|0.5|0.1|50|0|0|0",
                              "Z finish must be less than Z top of material"},
                    RectangleCase{"8|1|RECTPOCKET|0|0|0.49|1|3|0|-1|0.1|50|0|0|0",
                              "Length must be larger than tool diameter times 2"},
                    RectangleCase{"8|1|RECTPOCKET|0|0|2|0.49|3|0|-1|0.1|50|0|0|0",
                              "Width must be larger than tool diameter times 2"},
                    RectangleCase{"8|1|RECTPOCKET|0|0|2|1|3|0|-1|0.1|50|0.1|0|0",
                              "Corner radius must be larger than tool radius"},
                    RectangleCase{"8|1|RECTPOCKET|0|0|2|0.6|3|0|-1|0.1|50|0.2|0|0",
                              "Corner radius plus tool radius must be smaller than half of width"},
                    RectangleCase{"8|1|RECTPOCKET|0|0|0.6|2|3|0|-1|0.1|50|0.2|0|0",
                              "Corner radius plus tool radius must be smaller than half of Length"},
                    // The stepover is not a matter of validation: 0 cuts the slot only.
                    RectangleCase{"8|1|RECTPOCKET|0|0|2|1|3|0|-1|0.1|0|0.125|0|0", ""}));

// After its name and job line, a case gives the ramp angle in degrees and whether G-code comments
// are on, then the expected text.
class RectangleGCode : public ShapeGCode {};

// The whole text is compared, line ends included. That also fixes where an unchanged coordinate is
// left out and where it is repeated, as in the rotated groove.
TEST_P(RectangleGCode, ExactText)
{
    EXPECT_EQ(Written(), GetParam().gcode);
}

// In the ramped groove the first pass sinks 0.1 over 0.1 / sin 10° = 0.5759. The second has 0.2 to
// sink, which would take 1.1518, so it turns at 0.625, 0.1085 deep, and sinks the rest on the way
// back. In the rotated groove the corner 0,1 lies at -2,1 from the origin 2,0; 90 degrees make
// that -1,-2, so the cut starts at 1,-2. In the wide pocket the step is half of 0.25, so the rings
// lie 0.125 apart, and the last has corners of 0.25 - 0.125 = 0.125.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectangleGCode,
    testing::Values(
        // Inside, clockwise, from the bottom-left corner, sharp: arc lead-in and lead-out of radius r.
        GCodeCase{"InsideClockwiseSharp", "6|1|RECTANGLE|0|0|2|1|0|0|3|0|0|-0.2|0.2|0|0", 0, false,
                  "G00 Z1.0000 \r\n"
                  "X1.0000 Y0.7500 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z-0.2000 F5.00 \r\n"
                  "X0.8750 F10.00 \r\n"
                  "G02 X1.0000 Y0.8750 I0.1250 J0.0000 \r\n"
                  "G01 X1.8750 \r\n"
                  "Y0.1250 \r\n"
                  "X0.1250 \r\n"
                  "Y0.8750 \r\n"
                  "X1.0000 \r\n"
                  "G02 X1.1250 Y0.7500 I0.0000 J-0.1250 \r\n"
                  "G00 Z1.0000 \r\n"},
        // Outside, counter-clockwise, about the centre: corners of radius CorR + r.
        GCodeCase{"OutsideCounterClockwiseRounded", "6|1|RECTANGLE|1|1|2|1|0.25|1|2|1|0|-0.2|0.2|0|0", 0, false,
                  "G00 Z1.0000 \r\n"
                  "X0.3750 Y0.2250 \r\n"
                  "Z0.1000 \r\n"
                  "X0.2500 \r\n"
                  "G01 Z-0.2000 F5.00 \r\n"
                  "X0.1250 F10.00 \r\n"
                  "G02 X0.2500 Y0.3750 I0.1225 J0.0250 \r\n"
                  "G01 X1.7500 \r\n"
                  "G03 X2.1250 Y0.7500 I-0.0000 J0.3750 \r\n"
                  "G01 Y1.2500 \r\n"
                  "G03 X1.7500 Y1.6250 I-0.3750 J-0.0000 \r\n"
                  "G01 X0.2500 \r\n"
                  "G03 X-0.1250 Y1.2500 I0.0000 J-0.3750 \r\n"
                  "G01 Y0.7500 \r\n"
                  "G03 X0.2500 Y0.3750 I0.3750 J0.0000 \r\n"
                  "G02 X0.3750 Y0.2250 I0.0025 J-0.1250 \r\n"
                  "G00 Z1.0000 \r\n"},
        // Groove from the top-left corner in two passes, ramping 10 degrees along the top edge;
        // the corner radius is ignored.
        GCodeCase{"GrooveRampsAlongTheFirstEdge", "6|1|RECTANGLE|0|1|2|1|0.3|0|0|2|0|-0.2|0.1|0|0", 10, false,
                  "G00 Z1.0000 \r\n"
                  "X0.0000 Y1.0000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z0.0000 F10.00 \r\n"
                  "X0.5759 Z-0.1000 F5.00 \r\n"
                  "X0.0000 \r\n"
                  "X2.0000 F10.00 \r\n"
                  "Y0.0000 \r\n"
                  "X0.0000 \r\n"
                  "Y1.0000 \r\n"
                  "G00 Z1.0000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z0.0000 \r\n"
                  "X0.6250 Z-0.1085 F5.00 \r\n"
                  "X0.0000 Z-0.2000 \r\n"
                  "X2.0000 F10.00 \r\n"
                  "Y0.0000 \r\n"
                  "X0.0000 \r\n"
                  "Y1.0000 \r\n"
                  "G00 Z1.0000 \r\n"},
        // Rotated 90 degrees about the bottom-right corner; the fractional pass count cuts the
        // final depth in the last pass.
        GCodeCase{"GrooveRotatedWithComments", "6|1|RECTANGLE|2|0|2|1|0|0|4|2|0|-0.3|0.2|90|0", 0, true,
                  "(***Cut Rectangle***)\r\n"
                  "(Groove)\r\n"
                  "(Xorign: 2.0000  Yorign: 0.0000  Length 2.0000  Width: 1.0000  CorR: 0.0000  InOut: 02  )\r\n"
                  "(Ztop: 0.0000  Zdepth: -0.3000  Zstep: 0.2000 )\r\n"
                  "(will make  2.5000  cuts of:  0.2000 )\r\n"
                  "(Rotated around X,Y orign by 90.0000 degrees)\r\n"
                  "G00 Z1.0000 \r\n"
                  "X1.0000 Y-2.0000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z0.0000 F10.00 \r\n"
                  "Z-0.2000 F5.00 \r\n"
                  "X1.0000 Y0.0000 \r\n"
                  "X2.0000 Y0.0000 \r\n"
                  "X2.0000 Y-2.0000 \r\n"
                  "X1.0000 Y-2.0000 \r\n"
                  "G00 Z1.0000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z0.0000 F10.00 \r\n"
                  "Z-0.3000 F5.00 \r\n"
                  "X1.0000 Y0.0000 \r\n"
                  "X2.0000 Y0.0000 \r\n"
                  "X2.0000 Y-2.0000 \r\n"
                  "X1.0000 Y-2.0000 \r\n"
                  "G00 Z1.0000 \r\n"},
        // Without comments the rotation is silent; a direction other than 0 and 1 cuts nothing.
        GCodeCase{"UnknownDirectionCutsNothing", "6|1|RECTANGLE|2|0|2|1|0|2|4|2|0|-0.3|0.2|90|0", 0, false,
                  "G00 Z1.0000 \r\n"},
        // A wide pocket: slot along the middle, two square rings, then a ring on the boundary
        // whose corners end in the pocket's corner radius (the ring between has radius 0).
        GCodeCase{"WidePocketClockwise", "8|1|RECTPOCKET|0|0|3|1|3|0|-0.2|0.2|50|0.25|0|0", 0, false,
                  "G00 Z1.0000 \r\n"
                  "X0.5000 Y0.5000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z-0.2000 F5.00 \r\n"
                  "X2.5000 F10.00 \r\n"
                  "X2.6250 Y0.3750 \r\n"
                  "X0.3750 \r\n"
                  "Y0.6250 \r\n"
                  "X2.6250 \r\n"
                  "Y0.3750 \r\n"
                  "X2.7500 Y0.2500 \r\n"
                  "X0.2500 \r\n"
                  "Y0.7500 \r\n"
                  "X2.7500 \r\n"
                  "Y0.2500 \r\n"
                  "Y0.1250 \r\n"
                  "X0.2500 \r\n"
                  "G02 X0.1250 Y0.2500 J0.1250 \r\n"
                  "G01 Y0.7500 \r\n"
                  "G02 X0.2500 Y0.8750 I0.1250 \r\n"
                  "G01 X2.7500 \r\n"
                  "G02 X2.8750 Y0.7500 J-0.1250 \r\n"
                  "G01 Y0.2500 \r\n"
                  "G02 X2.7500 Y0.1250 I-0.1250 \r\n"
                  "G00 Z-0.1000 \r\n"
                  "Z1.0000 \r\n"},
        // A square pocket is a tall one with a slot of no length; it starts at the rapid height
        // like a wide one, and its rotation comment is written whatever the comment flag.
        GCodeCase{"SquarePocketCounterClockwiseRotated", "8|1|RECTPOCKET|0|0|1|1|3|0|-0.2|0.3|50|0|30|1", 0, false,
                  "(Rotated around X,Y orign by 30.0000 degrees)\r\n"
                  "G00 Z1.0000 \r\n"
                  "X0.1830 Y0.6830 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z-0.2000 F5.00 \r\n"
                  "X0.2288 Y0.8538 F10.00 \r\n"
                  "X0.0123 Y0.7288 \r\n"
                  "X0.1373 Y0.5123 \r\n"
                  "X0.3538 Y0.6373 \r\n"
                  "X0.2288 Y0.8538 \r\n"
                  "X0.2745 Y1.0245 \r\n"
                  "X-0.1585 Y0.7745 \r\n"
                  "X0.0915 Y0.3415 \r\n"
                  "X0.5245 Y0.5915 \r\n"
                  "X0.2745 Y1.0245 \r\n"
                  "X0.3203 Y1.1953 \r\n"
                  "X-0.3292 Y0.8203 \r\n"
                  "X0.0458 Y0.1708 \r\n"
                  "X0.6953 Y0.5458 \r\n"
                  "X0.3203 Y1.1953 \r\n"
                  "G00 Z-0.1000 \r\n"
                  "Z1.0000 \r\n"},
        // No stepover: the slot alone, in every pass.
        GCodeCase{"PocketWithoutStepoverCutsTheSlot", "8|1|RECTPOCKET|0|0|2|1|3|0|-0.2|0.1|0|0|0|0", 0, false,
                  "G00 Z1.0000 \r\n"
                  "X0.5000 Y0.5000 \r\n"
                  "Z0.1000 \r\n"
                  "G01 Z-0.1000 F5.00 \r\n"
                  "X1.5000 F10.00 \r\n"
                  "G00 Z0.0000 \r\n"
                  "X0.5000 \r\n"
                  "G01 Z-0.2000 F5.00 \r\n"
                  "X1.5000 F10.00 \r\n"
                  "G00 Z-0.1000 \r\n"
                  "Z1.0000 \r\n"}),
    CaseName<GCodeCase>);

// Both lines describe one pocket, each in its own order of values. The rectangle's cut choice 3 is
// what sends it down the pocket's path. Parameterised cases run as "Cases/RectangleGCode", so a
// plain TEST may use the suite name.
TEST(RectangleGCode, PocketChoiceWritesThePocketAndKeepsItsZStep)
{
    ShapeJob s;
    // Comments are switched on before anything is generated. Otherwise the search for the
    // rectangle's own heading further down would find nothing in either case and prove nothing.
    s.job.UseGcodeComments = true;
    auto rect = s.Generated("6|1|RECTANGLE|0|0|3|1|0.25|1|3|3|0|-0.25|0.1|20|50");
    auto pocket = s.Generated("8|1|RECTPOCKET|0|0|3|1|3|0|-0.25|0.1|50|0.25|20|1");
    // Both results are used through pointers from here on, so the test stops if either line gave
    // no operation.
    ASSERT_TRUE(rect && pocket);
    EXPECT_EQ(rect->GetGcodeText(), pocket->GetGcodeText());
    EXPECT_EQ(rect->GetGcodeText().find("Cut Rectangle"), std::string::npos);
    EXPECT_EQ(static_cast<RectangleParams*>(rect->GetData())->Zstep, 0.1);
    // As entered: 0.25 / 0.1 gives 3.5 passes of 0.1; equal passes would change the step.
    EXPECT_EQ(static_cast<RectPocketParams*>(pocket->GetData())->Zstep, 0.1);
}

// A step deeper than the whole cut is brought down to the cut: 0.5 becomes 0.2. The new value is
// stored in the record, not just used for the moves.
TEST(RectangleGCode, ZStepBecomesTheStepUsed)
{
    ShapeJob s;
    auto rect = s.Generated("6|1|RECTANGLE|0|0|2|1|0|0|3|1|0|-0.2|0.5|0|0");
    auto pocket = s.Generated("8|1|RECTPOCKET|0|0|3|1|3|0|-0.2|0.5|50|0|0|0");
    EXPECT_EQ(static_cast<RectangleParams*>(rect->GetData())->Zstep, 0.2);
    EXPECT_EQ(static_cast<RectPocketParams*>(pocket->GetData())->Zstep, 0.2);
    // The pattern is the end of the line: step, rotation and step-over. The depth cannot match by
    // mistake, because a minus sign stands between its bar and the digits.
    EXPECT_NE(rect->GetJobLine().find("|0.2000|0.0000|0.0000"), std::string::npos) << rect->GetJobLine();
}

// The sizes leave no room beside the slot, or even less than the tool needs, and one line has a
// negative step-over. Generating must still end in ordinary numbers, for the rectangle's pocket
// choice as well.
TEST(RectangleGCode, PocketNoWiderThanTheToolWritesOnlyFiniteNumbers)
{
    ShapeJob s;
    for (const char* line : {"8|1|RECTPOCKET|0|0|2|0.25|3|0|-0.2|0.1|50|0|0|0",
                             "8|1|RECTPOCKET|0|0|0.2|0.2|3|0|-0.2|0.1|50|0|0|1",
                             "8|1|RECTPOCKET|0|0|2|1|3|0|-0.2|0.1|-20|0|0|0",
                             "6|1|RECTANGLE|0|0|0.25|0.25|0|0|3|3|0|-0.2|0.1|0|50"}) {
        const std::string text = s.GCode(line);
        // Without this check an operation that wrote nothing would pass the two searches below.
        EXPECT_FALSE(text.empty()) << line;
        EXPECT_EQ(text.find("nan"), std::string::npos) << line;
        EXPECT_EQ(text.find("inf"), std::string::npos) << line;
    }
}

}  // namespace
