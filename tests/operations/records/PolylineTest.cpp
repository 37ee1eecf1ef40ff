/*
 * Takes polylines from their saved text to their G-code, then checks the pocket path builder by
 * itself. Job lines are written, read back and damaged in one place at a time. Contours made of
 * Open, Line, arc and Close entities go through validation, and accepted ones are generated and
 * compared with the whole expected text. Case tables feed the parameterised tests, so a new case
 * is usually a new table row. The G-code tests set up a job and a tool, build an operation from a
 * record and read its text only after GenerateGCode; the builder tests walk its regions and moves
 * directly.
 */
#include "OperationTestSupport.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/Moves.h"
#include "operations/paths/PocketPathBuilder.h"
#include "operations/paths/PolylineShape.h"
#include "operations/records/opPolyline.h"
#include "tests/operations/PolylineShapes.h"
#include "tests/support/CaseName.h"

#include <cmath>
#include <set>

namespace {

using namespace PolylineShapes;

// A unit square from the origin, counter-clockwise, on the line, one pass of 0.1.
PolylineParams Square(Header h = {})
{
    // Close is an entity of its own and draws the fourth side, from 0,1 back to 0,0, so the square
    // fills five slots and needs no last Line.
    return Record(h, {Open(0, 0), Line(1, 0), Line(1, 1), Line(0, 1), Close()});
}

// Each copy brings its own bar, so count is the number of values and of bars alike: Values(2, "0")
// gives "0|0|", and a count of 0 gives an empty string.
std::string Values(int count, const std::string& value)
{
    std::string out;
    for (int i = 0; i < count; ++i) out += value + "|";
    return out;
}

TEST(PolylineJobLine, EveryValueIsFollowedByABarAndReadsBackByteForByte)
{
    const std::string line = FullLine(Square());
    // The prefix covers the nine header values and the six of the Open (type 1 and five numbers),
    // then stops behind type 3 of the first Line. Choices and types are written as whole numbers,
    // measures with four decimals.
    const std::string start = "22|1|POLYLINE|1|2|1|0.0000|0.0000|0.0000|-0.1000|0.1000|50.0000|"
                              "1|0.0000|0.0000|0.0000|0.0000|0.0000|3|";
    EXPECT_EQ(line.substr(0, start.size()), start);
    EXPECT_EQ(line.back(), '|');
    ExpectRoundTrip(line);
    // Cutting five characters removes "22|1|", so the same record is tried once more with its
    // enabled flag at 0.
    ExpectRoundTrip("22|0|" + line.substr(5));
    // Empty slots of older files (0) and of the dialog (-1) both stay as they were.
    std::string older = "22|1|POLYLINE|0|3|0|45.0000|0.0100|0.5000|-0.2500|0.1250|40.0000|"
                        "1|-1.5000|2.2500|0.0000|0.0000|0.0000|7|1.5000|2.2500|0.0000|0.0000|1.5000|"
                        "2|0.0000|0.0000|0.0000|0.0000|0.0000|";
    // Three slots are written out above, hence the start at 3. Nine header values and six per slot
    // have to add up to the 129 that a line must hold, which makes 20 slots.
    for (int slot = 3; slot < PolylineParams::kEntities; ++slot) older += "0|0.0000|0.0000|0.0000|0.0000|0.0000|";
    ExpectRoundTrip(older);
}

TEST(PolylineJobLine, TheLastBarMayBeMissing)
{
    std::string line = FullLine(Square());
    // Only the closing bar goes. The last value itself is still complete, so the reader finds 129
    // values and must not count one too few.
    line.pop_back();
    auto op = CreateOperationFromJobLine(line);
    ASSERT_NE(op, nullptr);
    // GetJobLine begins at the tag, so the number and the enabled flag are put in front again. It
    // writes the final bar even though the text it was read from had none.
    EXPECT_EQ("22|1|" + op->GetJobLine(), line + "|");
}

// The name also becomes part of the test's name through the generator at the end of the table.
// GoogleTest therefore needs it to be unique and made of letters, digits and underscores only.
struct MalformedLine {
    const char* name;
    std::string rest;  // after "22|"
    const char* error;
};

// GoogleTest finds this overload through the namespace of the type and prints the name for a
// failing case. Without it the report would show the raw bytes of the struct.
void PrintTo(const MalformedLine& c, std::ostream* os)
{
    *os << c.name;
}

class PolylineMalformedLine : public testing::TestWithParam<MalformedLine> {};

// The same damaged text enters in two ways. FromJobLine gets what follows the operation number and
// reports a reason; CreateOperationFromJobLine gets the number as well and answers with null
// alone. Both have to refuse.
TEST_P(PolylineMalformedLine, IsRefusedWithItsReason)
{
    std::string error;
    EXPECT_EQ(opPolyline::FromJobLine(GetParam().rest, &error), nullptr);
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(CreateOperationFromJobLine("22|" + GetParam().rest), nullptr);
}

std::string Rest(const PolylineParams& p)
{
    // Three characters are "22|", so the result starts with the enabled flag, the form FromJobLine
    // reads.
    return FullLine(p).substr(3);
}

// The square's line with one value (counted from 1 after the tag) replaced.
std::string WithValue(int index, const std::string& value)
{
    std::string rest = Rest(Square());
    // Nine is the length of "POLYLINE|", which puts start on the first character of value 1.
    size_t start = rest.find("POLYLINE|") + 9;
    // Each round jumps over one bar, index - 1 in total: for value 6, five jumps end on Ztop. The
    // index has to lie between 1 and 129.
    for (int i = 1; i < index; ++i) start = rest.find('|', start) + 1;
    // Only the characters between two bars are exchanged. The bars stay, so the count remains 129
    // and the case fails for its value and not for its length; an empty value leaves two bars side
    // by side.
    return rest.replace(start, rest.find('|', start) - start, value);
}

// Positions count nine header values, then six per entity: value 12 is the Y of the first entity
// (9 + 3), value 16 the Type of the second (9 + 6 + 1). The counts 128 and 130 hold the limit of
// 129 from both sides. A value must be a finite number to its last character, which rules out
// "1.5mm" and "inf". Where a whole number belongs it must also fit an int, which rules out 3.5 and
// 1e20.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolylineMalformedLine,
    testing::Values(
        MalformedLine{"AnotherTag", "1|POLYGON|" + Values(129, "0"), "the tag is not POLYLINE"},
        MalformedLine{"NoValues", "1|POLYLINE", "0 values where 129 belong"},
        MalformedLine{"OneValueShort", "1|POLYLINE|" + Values(128, "0"), "128 values where 129 belong"},
        MalformedLine{"OneValueTooMany", "1|POLYLINE|" + Values(130, "0"),
                      "130 values where 129 belong"},
        MalformedLine{"LettersForANumber", WithValue(6, "abc"),
                      "value 6 (Ztop) is not a number: \"abc\""},
        MalformedLine{"TrailingLetters", WithValue(12, "1.5mm"),
                      "value 12 (Y) is not a number: \"1.5mm\""},
        MalformedLine{"EmptyValue", WithValue(9, ""), "value 9 (StepOver) is not a number: \"\""},
        MalformedLine{"NotFinite", WithValue(7, "inf"), "value 7 (Zdepth) is not a number: \"inf\""},
        MalformedLine{"FractionForAType", WithValue(16, "3.5"),
                      "value 16 (Type) is not a whole number: \"3.5\""},
        MalformedLine{"TypeBeyondAnInt", WithValue(1, "1e20"),
                      "value 1 (Direction) is not a whole number: \"1e20\""},
        MalformedLine{"EnabledFlagNoNumber", "x|" + Rest(Square()).substr(2),
                      "the enabled flag is not a number"}),
    [](const testing::TestParamInfo<MalformedLine>& info) { return std::string(info.param.name); });

// The message is compared as a whole, so its wording and the entity numbers in it are part of what
// a case fixes.
struct ShapeCase {
    const char* name;
    PolylineParams shape;
    const char* message;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PolylineShapeCheck : public testing::TestWithParam<ShapeCase> {};

// The operation refuses the shape with its message, and a record that skipped the check
// writes no G-code at all rather than inf, nan or part of a path.
TEST_P(PolylineShapeCheck, RefusesWithTheMessageAndWritesNothing)
{
    // Job, tool and operation are new for each case, so the empty text expected at the end cannot
    // be affected by an earlier shape.
    ShapeJob s;
    opPolyline op(GetParam().shape);
    EXPECT_EQ(op.Validate(s.job, &s.tool), GetParam().message);
    op.GenerateGCode(s.job, s.tool);
    EXPECT_EQ(op.GetGcodeText(), "");
}

// Entity numbers start at 1, include Open and Close and run on through later contours. In the
// bowtie, entity 4 from 1,0 to 0,1 meets entity 2 at 0.5,0.5; with two contours, entity 7 meets
// entity 3 at 2,1. The short radius fails because 2,0 and 0,2 are 2.83 apart, which takes at least
// 1.414. The end off the circle is 2.236 from the centre 1,1, the start only 1.414. The last case
// is wrong in its depths and in its shape, and the depth message must win.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolylineShapeCheck,
    testing::Values(
        ShapeCase{"Empty", Record({}, {}), "The polyline has no lines or arcs"},
        ShapeCase{"StartsWithALine", Record({}, {Line(1, 0), Line(1, 1), Close()}),
                  "Entity 1 (Line) cannot start a contour: each contour begins with an Open"},
        ShapeCase{"Open", Record({}, {Open(0, 0), Line(1, 0), Line(1, 1)}),
                  "The polyline is not closed: end each contour with a Close"},
        ShapeCase{"LineOfNoLength", Record({}, {Open(0, 0), Line(1, 0), Line(1, 0), Line(1, 1), Close()}),
                  "Entity 3 (Line) cannot join the contour: it has no length"},
        ShapeCase{"RadiusTooShort",
                  Record({}, {Open(0, 0), Line(2, 0), {kPolylineCcwRadius, 0, 2, 0, 0, 1}, Close()}),
                  "Entity 3 (CCW Radius) cannot join the contour: its radius cannot reach its end point"},
        ShapeCase{"RadiusOfZero", Record({}, {Open(0, 0), Line(2, 0), {kPolylineCwRadius, 0, 2, 0, 0, 0}, Close()}),
                  "Entity 3 (CW Radius) cannot join the contour: its radius cannot reach its end point"},
        ShapeCase{"EndOffTheCircle", Record({}, {Open(0, 0), Line(2, 0), ArcAbout(0, 3, 1, 1, true), Close()}),
                  "Entity 3 (CCW ABS Center) cannot join the contour: its end point is not on the circle about "
                  "its centre"},
        ShapeCase{"PointOnArcInLine",
                  Record({}, {Open(0, 0), Line(2, 0), {kPolylinePointOnArc, 0, 2, 1, 1}, Close()}),
                  "Entity 3 (Point on Arc) cannot join the contour: its three points lie on one line"},
        ShapeCase{"OpenInsideAContour", Record({}, {Open(0, 0), Line(1, 0), Open(5, 5), Line(1, 1), Close()}),
                  "Entity 3 (Open) leaves a gap: a contour ends with a Close before the next Open"},
        ShapeCase{"LineAfterAClose",
                  Record({}, {Open(0, 0), Line(1, 0), Line(1, 1), Close(), Line(3, 3), Line(4, 3), Close()}),
                  "Entity 5 (Line) cannot start a contour: each contour begins with an Open"},
        ShapeCase{"ThereAndBack", Record({}, {Open(0, 0), Line(1, 0), Close()}),
                  "A contour of the polyline encloses no area"},
        ShapeCase{"Bowtie", Record({}, {Open(0, 0), Line(1, 1), Line(1, 0), Line(0, 1), Close()}),
                  "Entity 4 (Line) crosses entity 2 (Line): a contour may cross neither itself nor another"},
        ShapeCase{"TwoContoursCrossing",
                  Record({}, {Open(0, 0), Line(2, 0), Line(2, 2), Line(0, 2), Close(), Open(1, 1), Line(3, 1),
                              Line(3, 3), Line(1, 3), Close()}),
                  "Entity 7 (Line) crosses entity 3 (Line): a contour may cross neither itself nor another"},
        ShapeCase{"UnknownType", Record({}, {Open(0, 0), Line(1, 0), {11, 1, 1}, Line(0, 1), Close()}),
                  "Entity 3 has the unknown type 11"},
        ShapeCase{"CutPathUnknown", Square({.InOut = 4}), "Cut Path must be Inside, Outside, Groove or Pocket"},
        ShapeCase{"TooManyRings",
                  Record({.InOut = 3, .StepOver = 1}, {Open(0, 0), Line(1000, 0), Line(1000, 1000), Line(0, 1000), Close()}),
                  "Too many rings: Step Over or tool diameter too small for the size"},
        ShapeCase{"TooManyRows",
                  Record({.InOut = 3, .ZigSpiral = 0, .StepOver = 1},
                         {Open(0, 0), Line(1000, 0), Line(1000, 1000), Line(0, 1000), Close()}),
                  "Too many rings: Step Over or tool diameter too small for the size"},
        ShapeCase{"FinishNegative", Square({.InOut = 3, .Finish = -0.1}), "Finish cannot be negative"},
        ShapeCase{"DepthsBeforeTheShape", Record({.Ztop = 2}, {Open(0, 0), Line(1, 1), Line(1, 0), Line(0, 1), Close()}),
                  "Rapid height is below top of work"}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// A plain TEST can share this suite name because the parameterised cases are registered under
// "Cases/PolylineShapeCheck". The arcs run from 2,0 back to 0,0: a radius of 1.25 reaches, since
// half the chord is 1, and the incremental centre -1,0 is measured from the arc's start, which
// puts it at 1,0.
TEST(PolylineShapeCheck, AcceptsClosedContoursOfEveryEntityKind)
{
    ShapeJob s;
    const PolylineParams shapes[] = {
        Square(),
        // A Close where the contour already came back adds nothing.
        Record({}, {Open(0, 0), Line(1, 0), Line(1, 1), Line(0, 0), Close()}),
        Record({}, {Open(0, 0), Line(2, 0), {kPolylineCwRadius, 0, 0, 0, 0, 1.25}, Close()}),
        Record({}, {Open(0, 0), Line(2, 0), {kPolylinePointOnArc, 0, 0, 1, 1}, Close()}),
        Record({}, {Open(0, 0), Line(2, 0), {kPolylineCcwIncCentre, 0, 0, -1, 0}, Close()}),
        // A blank in the middle is skipped; a second contour inside the first is an island.
        Record({}, {Open(0, 0), Line(4, 0), {kPolylineBlank}, Line(4, 4), Line(0, 4), Close(), Open(1, 1),
                    Line(1, 2), Line(2, 2), Close()}),
    };
    // The shapes in this loop have no names, so the job line is printed to tell which one was
    // refused.
    for (const PolylineParams& p : shapes) EXPECT_EQ(opPolyline(p).Validate(s.job, &s.tool), "") << FullLine(p);
}

// Turned round, the contour runs 2,0 then 2,2 then 1,2, and the arc from there to 0,1 becomes a
// G03. Its centre 1,1 lies one below the arc's start, hence J-1.0000 and no I. A word that stays
// the same from one move to the next is left out, so changing one point can alter the lines after
// it too.
TEST(PolylineGCode, OnTheLineFollowsTheContourInTheChosenDirection)
{
    ShapeJob s;  // rapid 1, clearance 0.1, tool feed 10, plunge 5
    s.job.UseGcodeComments = true;
    // Drawn clockwise, cut counter-clockwise: the closed contour is turned round, its arc
    // with it. Passes as entered: 0.15, then the rest.
    opPolyline op(Record({.Direction = 1, .Zdepth = -0.2, .Zstep = 0.15},
                         {Open(0, 0), Line(0, 1), ArcAbout(1, 2, 1, 1, false), Line(2, 2), Line(2, 0), Close()}));
    // The comment's 2.3333 is 0.2 / 0.15 + 1, and its whole part is the two passes seen below. The
    // second stops at the final depth of 0.2 instead of going on to 0.3.
    op.GenerateGCode(s.job, s.tool);
    EXPECT_EQ(op.GetGcodeText(),
              "(***Polyline***)\r\n"
              "( Cut on Line  cut in  CCW direction)\r\n"
              "(Ztop: 0.0000  Zdepth: -0.2000  Zstep: 0.1500 )\r\n"
              "(will make  2.3333  cuts of:  0.1500 )\r\n"
              "G00 Z1.0000 \r\n"
              "X0.0000 Y0.0000 \r\n"
              "Z0.1000 \r\n"
              "G01 Z-0.1500 F5.00 \r\n"
              "X2.0000 F10.00 \r\n"
              "Y2.0000 \r\n"
              "X1.0000 \r\n"
              "G03 X0.0000 Y1.0000 J-1.0000 \r\n"
              "G01 Y0.0000 \r\n"
              "G00 Z1.0000 \r\n"
              "Z0.1000 \r\n"
              "G01 Z-0.2000 F5.00 \r\n"
              "X2.0000 F10.00 \r\n"
              "Y2.0000 \r\n"
              "X1.0000 \r\n"
              "G03 X0.0000 Y1.0000 J-1.0000 \r\n"
              "G01 Y0.0000 \r\n"
              "G00 Z1.0000 \r\n");
    // Generating must leave the entered step in the record. Two equal passes would have turned it
    // into 0.1.
    EXPECT_EQ(static_cast<PolylineParams*>(op.GetData())->Zstep, 0.15);
}

}  // namespace

namespace {

// A 6 mm tool (feed 300, plunge 100) in a job with rapids at 10 and a clearance of 1.
struct MillJob {
    JobSetup job;
    ToolRecord tool;
    MillJob()
    {
        // The expected texts below repeat these numbers as Z10.0000, Z1.0000, F300.00 and F100.00,
        // so changing one here means changing them all there.
        job.Units = 1, job.Rapid = 10, job.Clear = 1;
        tool.ToolDia = 6, tool.Feed = 300, tool.Plunge = 100;
    }
    std::string GCode(const PolylineParams& p)
    {
        opPolyline op(p);
        // A refused shape shows up here with its message, next to the mismatch in the text. It has
        // to be EXPECT, because the ASSERT macros return without a value and this function returns
        // a string.
        EXPECT_EQ(op.Validate(job, &tool), "");
        op.GenerateGCode(job, tool);
        return op.GetGcodeText();
    }
};

// The 10 x 8 rectangle shrunk by the tool radius and the finish (3 + 0.5) leaves the ring
// 3.5..6.5 x 3.5..4.5, too narrow for a second one a step-over (3) inside; it starts at its
// first corner. The finishing profile runs at the tool radius, 3..7 x 3..5, from the middle of
// its first side, coming in and going out on quarter arcs of D / 20 = 0.3 from inside. Both run
// the way the direction of cut asks.
using test_cases::PrintTo;

struct FinishedPocketCase {
    const char* name;
    // 1 cuts counter-clockwise and 0 clockwise, as in the record's Direction.
    int direction;
    const char* gcode;
};

class PolylineFinishedPocket : public testing::TestWithParam<FinishedPocketCase> {};

// Depth and step are both 1, so there is a single pass, and the clearing ring and the finishing
// profile each appear once. The tool lifts to the rapid height between them.
TEST_P(PolylineFinishedPocket, ClearsTheShapeLessTheFinishThenTakesTheFinishRoundTheContour)
{
    MillJob m;
    EXPECT_EQ(m.GCode(Record({.Direction = GetParam().direction, .InOut = 3, .ZigSpiral = 1, .Finish = 0.5,
                              .Zdepth = -1, .Zstep = 1},
                             {Open(0, 0), Line(10, 0), Line(10, 8), Line(0, 8), Close()})),
              GetParam().gcode);
}

// Counter-clockwise, the finish starts at 4.7,3.3 and turns about 5,3.3 down to 5,3, the middle of
// the first side, which gives I0.3000. After the round it leaves about the same centre to 5.3,3.3,
// which gives J0.3000. Clockwise swaps the two ends and uses G02. The clearing ring starts at
// 3.5,3.5 either way and differs only in which side it takes first.
INSTANTIATE_TEST_SUITE_P(Directions, PolylineFinishedPocket,
                         testing::Values(FinishedPocketCase{"CounterClockwise", 1,
                                                            "G00 Z10.0000 \r\n"
                                                            "X3.5000 Y3.5000 \r\n"
                                                            "Z1.0000 \r\n"
                                                            "G01 Z-1.0000 F100.00 \r\n"
                                                            "X6.5000 F300.00 \r\n"
                                                            "Y4.5000 \r\n"
                                                            "X3.5000 \r\n"
                                                            "Y3.5000 \r\n"
                                                            "G00 Z10.0000 \r\n"
                                                            "X4.7000 Y3.3000 \r\n"
                                                            "Z1.0000 \r\n"
                                                            "G01 Z-1.0000 F100.00 \r\n"
                                                            "G03 X5.0000 Y3.0000 I0.3000 F300.00 \r\n"
                                                            "G01 X7.0000 \r\n"
                                                            "Y5.0000 \r\n"
                                                            "X3.0000 \r\n"
                                                            "Y3.0000 \r\n"
                                                            "X5.0000 \r\n"
                                                            "G03 X5.3000 Y3.3000 J0.3000 \r\n"
                                                            "G00 Z10.0000 \r\n"},
                                         FinishedPocketCase{"Clockwise", 0,
                                                            "G00 Z10.0000 \r\n"
                                                            "X3.5000 Y3.5000 \r\n"
                                                            "Z1.0000 \r\n"
                                                            "G01 Z-1.0000 F100.00 \r\n"
                                                            "Y4.5000 F300.00 \r\n"
                                                            "X6.5000 \r\n"
                                                            "Y3.5000 \r\n"
                                                            "X3.5000 \r\n"
                                                            "G00 Z10.0000 \r\n"
                                                            "X5.3000 Y3.3000 \r\n"
                                                            "Z1.0000 \r\n"
                                                            "G01 Z-1.0000 F100.00 \r\n"
                                                            "G02 X5.0000 Y3.0000 I-0.3000 F300.00 \r\n"
                                                            "G01 X3.0000 \r\n"
                                                            "Y5.0000 \r\n"
                                                            "X7.0000 \r\n"
                                                            "Y3.0000 \r\n"
                                                            "X5.0000 \r\n"
                                                            "G02 X4.7000 Y3.3000 J0.3000 \r\n"
                                                            "G00 Z10.0000 \r\n"}),
                         CaseName<FinishedPocketCase>);

TEST(PolylineGCode, InsideAndOutsideProfilesRunOnTheirOwnSides)
{
    // The 20 x 10 rectangle: inside, clockwise, the tool centre runs 3..17 x 3..7 from the
    // middle of the top side, its leads inside; outside, counter-clockwise, it runs 3 beyond
    // every side, round the corners on arcs of the tool radius, its leads outside.
    MillJob m;
    // Going in, the tool turns about 10,6.7 from 9.7,6.7 up to 10,7. Lead and contour are both
    // clockwise here, because the free side lies within the contour.
    PolylineParams p = Record({.Direction = 0, .InOut = 0, .Zdepth = -1, .Zstep = 1},
                              {Open(0, 0), Line(20, 0), Line(20, 10), Line(0, 10), Close()});
    EXPECT_EQ(m.GCode(p),
              "G00 Z10.0000 \r\n"
              "X9.7000 Y6.7000 \r\n"
              "Z1.0000 \r\n"
              "G01 Z-1.0000 F100.00 \r\n"
              "G02 X10.0000 Y7.0000 I0.3000 F300.00 \r\n"
              "G01 X17.0000 \r\n"
              "Y3.0000 \r\n"
              "X3.0000 \r\n"
              "Y7.0000 \r\n"
              "X10.0000 \r\n"
              "G02 X10.3000 Y6.7000 J-0.3000 \r\n"
              "G00 Z10.0000 \r\n");
    // The same record is used again with only the side and the direction changed. The leads are
    // still G02 while the contour is now counter-clockwise: outside, they have to curve away from
    // the part, about 0,-3.3. At the first corner the tool turns about 20,0 itself, from 20,-3 to
    // 23,0, hence J3.0000.
    p.InOut = 1, p.Direction = 1;
    EXPECT_EQ(m.GCode(p),
              "G00 Z10.0000 \r\n"
              "X-0.3000 Y-3.3000 \r\n"
              "Z1.0000 \r\n"
              "G01 Z-1.0000 F100.00 \r\n"
              "G02 X0.0000 Y-3.0000 I0.3000 F300.00 \r\n"
              "G01 X20.0000 \r\n"
              "G03 X23.0000 Y0.0000 J3.0000 \r\n"
              "G01 Y10.0000 \r\n"
              "G03 X20.0000 Y13.0000 I-3.0000 \r\n"
              "G01 X0.0000 \r\n"
              "G03 X-3.0000 Y10.0000 J-3.0000 \r\n"
              "G01 Y0.0000 \r\n"
              "G03 X0.0000 Y-3.0000 I3.0000 \r\n"
              "G02 X0.3000 Y-3.3000 J-0.3000 \r\n"
              "G00 Z10.0000 \r\n");
}

// Contour passes leave regions behind and no moves, so the results are read from the region lists
// instead of a move list.
TEST(PocketPathBuilder, ContourPassesFindTheCornersTheToolCannotReach)
{
    // A 10 x 10 square and a tool of radius 1: in each corner the square less a quarter disc.
    std::string scratch;
    GCodeWriter writer(scratch);
    ToolRecord tool;
    tool.ToolDia = 2;
    PocketPathBuilder b(writer, JobSetup{}, tool);
    b.SetCurrentPoint({0, 0});
    // The last point equals the start, so four lines close the square. That makes the four edges
    // counted at the end.
    for (geo_point p : {geo_point{10, 0}, geo_point{10, 10}, geo_point{0, 10}, geo_point{0, 0}}) b.AddLineTo(p);
    // Building twice on one builder shows that results are replaced: a second run that added to
    // the first would report eight regions.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        b.Build(50, 0, true, kContourPasses);
        // The area check below walks this list and would pass without comparing anything if it
        // were empty, so a wrong count ends the test.
        ASSERT_EQ(geo_list_count(b.ContourPassRegions()), 4);
        // The tool's circle touches both sides at distance 1 from the corner. What it misses is a
        // 1 x 1 square less a quarter disc of radius 1, 1 - 0.7854 = 0.2146.
        constexpr double kCornerArea = 1 - 3.141592653589793 / 4;
        for (geo_list_node* n = geo_list_first(b.ContourPassRegions()); n; n = geo_node_next(n))
            EXPECT_NEAR(cam_region_area(static_cast<const cam_region*>(geo_node_data(n))), kCornerArea, 1e-6);
        // Without extra edges there is nothing to intersect, and no moves are made.
        EXPECT_EQ(geo_list_count(b.IntersectionRegions()), 0);
        EXPECT_EQ(b.GetMoveList(kContourPasses), nullptr);
    }
    // The shape is whole for the strategies that follow.
    EXPECT_EQ(b.EdgeCount(), 4);
    // Rings are built on the same builder to show that the contour passes used up none of its
    // edges.
    b.Build(50, 0, true, kPocketRings);
    EXPECT_NE(b.GetMoveList(kPocketRings), nullptr);
}

TEST(PocketPathBuilder, AStepOverAboveTheToolDiameterIsTakenAsTheDiameter)
{
    // Rows 2 apart at 100 %, and at 150 % too: a wider step would leave ridges standing.
    std::string scratch;
    GCodeWriter writer(scratch);
    ToolRecord tool;
    tool.ToolDia = 2;
    // A new builder for each percentage keeps the edges and moves of one measurement out of the
    // next.
    auto rowsAt = [&](double percent) {
        PocketPathBuilder b(writer, JobSetup{}, tool);
        b.SetCurrentPoint({0, 0});
        for (geo_point p : {geo_point{20, 0}, geo_point{20, 20}, geo_point{0, 20}, geo_point{0, 0}}) b.AddLineTo(p);
        // The angle is set before Build so that the rows run along x. The count below relies on
        // that, since it tells rows apart by their y.
        b.SetAngle(0);
        b.Build(percent, 0, true, kPocketRaster);
        // The rows are the cuts along x of the zig-zag contours, told apart by their height.
        std::set<double> rows;
        // A missing list counts as no rows, so the comparison with 11 fails instead of the loop
        // reading through null.
        const cam_move_list* list = b.GetMoveList(kPocketRaster);
        for (geo_list_node* n = list ? geo_list_first(list->moves) : nullptr; n; n = geo_node_next(n)) {
            const auto* move = static_cast<const cam_move*>(geo_node_data(n));
            if (move->type != CAM_MOVE_CONTOUR) continue;
            const auto* contour = static_cast<const cam_contour*>(move->payload);
            for (geo_list_node* u = geo_list_first(contour->uses); u; u = geo_node_next(u)) {
                geo_point a, e;
                const auto* use = static_cast<const cam_edge_use*>(geo_node_data(u));
                // Both end points must be obtained before they are compared, which the order of
                // the && terms ensures. Equal heights pick the edges along x, and the length above
                // 1 leaves out short pieces. The height is then rounded to a millionth, so tiny
                // differences fall together and the set counts a row once however many edges lie
                // on it.
                if (cam_edge_use_start_point(use, &a) && cam_edge_use_end_point(use, &e) && std::fabs(a.y - e.y) < 1e-9 &&
                    std::fabs(a.x - e.x) > 1)
                    rows.insert(std::round(a.y * 1e6));
            }
        }
        return rows.size();
    };
    // The rows 2 apart through the middle, from 2 to 18, and round the top and bottom at 1
    // and 19, the tool radius inside.
    EXPECT_EQ(rowsAt(100), 11u);
    // At 150 % the rows would be 3 apart; the equal count shows that the step was held at the tool
    // diameter of 2.
    EXPECT_EQ(rowsAt(150), rowsAt(100));
    // A step-over of 0 is taken as 25 %. The next check, more rows at 25 % than at 50 %, shows
    // that the percentage does change the spacing below the limit.
    EXPECT_EQ(rowsAt(0), rowsAt(25));
    EXPECT_GT(rowsAt(25), rowsAt(50));
}

}  // namespace
