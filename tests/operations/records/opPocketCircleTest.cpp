/*
 * Pins the circular pocket: its job line, the order and limits of its checks, and the toolpath of
 * growing half circles followed by a finishing circle. Tests start from one sound record and alter
 * single fields, so each expected text can be traced back to a few numbers. The tool is 1 wide,
 * which keeps its centre within Dia / 2 - 0.5 of the pocket's centre. Generating also writes the
 * depth step actually used back into the operation's record, so tests that check it keep the
 * operation and read its parameters after Generate. The last test bypasses the operation and calls
 * the writer directly.
 */
#include "operations/records/opPocketCircle.h"
#include "tests/operations/records/OperationTest.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Sound baseline: the tool centre may go out to radius 1.5, and a step over of 50 percent moves
// the rings 0.5 per turn.
CirclePocketParams Pocket()
{
    CirclePocketParams p;
    p.Dia = 4;
    p.Ztop = 0;
    p.Zdepth = -0.5;
    p.Zstep = 0.25;
    p.StepOver = 50;
    return p;
}

using CirclePocket = OperationTest;

TEST(CirclePocketJobLine, RoundTripKeepsEveryField)
{
    CirclePocketParams p = Pocket();
    p.Xorign = -1.25;
    p.Yorign = 3;
    p.Direction = 1;
    const std::string line = "CIRCLEPOCKET|-1.2500|3.0000|4.0000|1|0.0000|-0.5000|0.2500|50.0000";
    ExpectJobLineRoundTrip(opPocketCircle(p), line);
    // The first 13 characters are the name and its separator, so the same numbers are offered
    // under another name, which type 7 must refuse.
    EXPECT_EQ(CreateOperationFromJobLine("7|1|CIRCLE|" + line.substr(13)), nullptr);
}

using PocketCheckCase = ::CheckCase<CirclePocketParams>;

// Googletest builds a new fixture for each case, so a tool changed by one case does not carry over
// to the next.
class CirclePocketValidation : public OperationTest, public testing::WithParamInterface<PocketCheckCase> {};

TEST_P(CirclePocketValidation, FirstFailingCheckWins)
{
    const auto& c = GetParam();
    CirclePocketParams rec = Pocket();
    c.change(rec, tool);
    EXPECT_EQ(opPocketCircle(rec).Validate(job, &tool), c.message) << c.name;
}

// Cases with two faults fix the order: a tool of 5 together with Zstep 0 must report the tool. The
// pairs around a limit fix which side it belongs to: a step over of 100 passes and 100.01 fails,
// while 0.5 passes and 0 fails. Ztop 2 comes with Zdepth 1 so that the depth order stays valid and
// the rapid height is the one fault.
INSTANTIATE_TEST_SUITE_P(
    Checks, CirclePocketValidation,
    testing::Values(
        PocketCheckCase{"sound", [](CirclePocketParams&, ToolRecord&) {}, ""},
        PocketCheckCase{"tool as wide as the pocket", [](CirclePocketParams&, ToolRecord& t) { t.ToolDia = 4; },
                  "Tool dia larger than pocket"},
        PocketCheckCase{"tool before depths", [](CirclePocketParams& r, ToolRecord& t) { t.ToolDia = 5, r.Zstep = 0; },
                  "Tool dia larger than pocket"},
        PocketCheckCase{"step too small", [](CirclePocketParams& r, ToolRecord&) { r.Zstep = 0.00005; },
                  "Cut depth must be larger than Zero"},
        PocketCheckCase{"top above rapid", [](CirclePocketParams& r, ToolRecord&) { r.Ztop = 2, r.Zdepth = 1; },
                  "Rapid height is below top of work"},
        PocketCheckCase{"no depth", [](CirclePocketParams& r, ToolRecord&) { r.Zdepth = 0.5; },
                  "Z finish must be less than Z start"},
        PocketCheckCase{"rings of no width", [](CirclePocketParams& r, ToolRecord&) { r.StepOver = 0; },
                  "Step Over must be larger than Zero"},
        PocketCheckCase{"negative step over", [](CirclePocketParams& r, ToolRecord&) { r.StepOver = -10; },
                  "Step Over must be larger than Zero"},
        PocketCheckCase{"small step over", [](CirclePocketParams& r, ToolRecord&) { r.StepOver = 0.5; }, ""},
        PocketCheckCase{"step over of the whole tool", [](CirclePocketParams& r, ToolRecord&) { r.StepOver = 100; }, ""},
        // Rings farther apart than the tool leave material between them and at the wall.
        PocketCheckCase{"step over above 100", [](CirclePocketParams& r, ToolRecord&) { r.StepOver = 100.01; },
                  "Step Over must not be greater than 100"},
        PocketCheckCase{"a tap cannot mill", [](CirclePocketParams&, ToolRecord& t) { t.ToolType = 1; },
                  "The current tool is a tap, which cannot mill: change to a milling tool first"}),
    CaseName<PocketCheckCase>);

// The example pocket: rings at X+0.25, X-0.5, X+0.75, X-1.0, X+1.25, the last one ending
// exactly on the boundary at, then the finishing circle of radius 1.5, at both passes.
TEST_F(CirclePocket, RingsFromTheCentreOutAtEveryPass)
{
    opPocketCircle op(Pocket());
    const char* pass =
        "G02 X0.2500 I0.1250 F9.00 \r\nX-0.5000 I-0.3750 \r\nX0.7500 I0.6250 \r\nX-1.0000 I-0.8750 \r\n"
        "X1.2500 I1.1250 \r\nX-1.5000 I-1.3750 \r\nX1.5000 I1.5000 \r\nX-1.5000 I-1.5000 \r\n";
    // Between passes the tool lifts 0.1 above the floor just cut, -0.25 + 0.1 = -0.15, and returns
    // to the centre before it plunges again.
    EXPECT_EQ(Generate(op), std::string("G00 Z1.0000 \r\nX0.0000 Y0.0000 \r\nZ0.1000 \r\nG01 Z-0.2500 F3.00 \r\n") +
                                pass + "G00 Z-0.1500 \r\nX0.0000 \r\nG01 Z-0.5000 F3.00 \r\n" + pass +
                                "G00 Z-0.4000 \r\nZ1.0000 \r\n");
    EXPECT_EQ(op.Params().Zstep, 0.25);
}

// Counter-clockwise with a helix entry: the last ring crosses the boundary above the X line
// when it runs towards -X.
TEST_F(CirclePocket, LastRingStopsWhereItCrossesTheBoundary)
{
    CirclePocketParams p = Pocket();
    p.Direction = 1;
    p.StepOver = 40;
    p.Zstep = 1;
    tool.RampAngle = 5;
    opPocketCircle op(p);
    // The helix has radius 0.45 and drops 2 * pi * 0.45 * sin(5 degrees) = 0.2464 per turn, so
    // from Z0.1 it takes two full turns and a part turn to reach -0.5. The ring after X1.4 would
    // end at -1.6, beyond 1.5. Its centre is at -0.1 and its radius 1.5, so it crosses the
    // boundary at X-0.05, where the finishing circle takes over.
    EXPECT_EQ(Generate(op),
              "G00 Z1.0000 \r\nX0.0000 Y0.0000 \r\nZ0.1000 \r\nG01 X0.4500 F3.00 \r\n"
              "G03 Z-0.1464 I-0.4500 \r\nZ-0.3929 I-0.4500 \r\nX-0.4128 Y0.1792 Z-0.5000 I-0.4500 \r\n"
              "G01 X0.0000 Y0.0000 F9.00 \r\n"
              "G03 X0.2000 I0.1000 \r\nX-0.4000 I-0.3000 \r\nX0.6000 I0.5000 \r\nX-0.8000 I-0.7000 \r\n"
              "X1.0000 I0.9000 \r\nX-1.2000 I-1.1000 \r\nX1.4000 I1.3000 \r\n"
              "X-0.0500 Y1.4992 I-1.5000 J0.0000 \r\n"
              "X0.0500 Y-1.4992 I0.0500 J-1.4992 \r\nX-0.0500 Y1.4992 I-0.0500 J1.4992 \r\n"
              "G00 Z-0.4000 \r\nZ1.0000 \r\n");
    // A step of 1 is more than the whole depth and comes back as the depth, 0.5.
    EXPECT_EQ(op.Params().Zstep, 0.5);
}

TEST_F(CirclePocket, NarrowPocketWithComments)
{
    job.UseGcodeComments = true;
    CirclePocketParams p = Pocket();
    p.Dia = 1.2;  // room for less than half a step: one ring, ending on the boundary
    p.Zdepth = -0.3;
    p.Zstep = 0.3;
    opPocketCircle op(p);
    // The boundary has radius 0.6 - 0.5 = 0.1 and the first ring radius 0.125 about X0.125. They
    // cross where 0.25 * X = 0.1^2, at X0.04 and Y0.0917.
    EXPECT_EQ(Generate(op),
              "(***Circlular Pocket***)\r\n(Xorign: 0.0000  Yorign: 0.0000  Dia: 1.2000  StepOver: 50.0000  )\r\n"
              "(Direction: 00  Ztop: 0.0000  Zdepth: -0.3000  Zstep: 0.3000 )\r\n"
              "(will make  1.0000  cuts of:  0.3000 )\r\n"
              "G00 Z1.0000 \r\nX0.0000 Y0.0000 \r\nZ0.1000 \r\nG01 Z-0.3000 F3.00 \r\n"
              "G02 X0.0400 Y0.0917 I0.1250 F9.00 \r\nX-0.0400 Y-0.0917 I-0.0400 J-0.0917 \r\n"
              "X0.0400 Y0.0917 I0.0400 J0.0917 \r\nG00 Z-0.2000 \r\nZ1.0000 \r\n");
}

struct RingCase {
    double dia, stepOver;
    long arcs;  // rings and the two halves of the finishing circle, in one pass
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// RingCase; without it a failing case is shown as raw bytes.
void PrintTo(const RingCase& c, std::ostream* os)
{
    *os << "diameter " << c.dia << ", step over " << c.stepOver << '%';
}

class CirclePocketRings : public CirclePocket, public testing::WithParamInterface<RingCase> {};

TEST_P(CirclePocketRings, CountFollowsTheStepOver)
{
    const auto& c = GetParam();
    CirclePocketParams p = Pocket();
    p.Dia = c.dia;
    p.StepOver = c.stepOver;
    // A step deeper than the pocket gives a single pass, so the arcs are counted once.
    p.Zstep = 1;
    opPocketCircle op(p);
    const std::string text = Generate(op);
    EXPECT_EQ(std::count(text.begin(), text.end(), 'I'), c.arcs) << c.dia << " " << c.stepOver << "\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, CirclePocketRings,
                         testing::Values(RingCase{4, 50, 8}, RingCase{4, 40, 10}, RingCase{4, 100, 5},
                                         RingCase{1.2, 50, 3}, RingCase{10, 50, 20}));

TEST_F(CirclePocket, EqualPassesReplaceTheStep)
{
    SetZStepStrategy("Equal ");
    CirclePocketParams p = Pocket();
    p.Zstep = 0.3;
    opPocketCircle op(p);
    const std::string text = Generate(op);
    // 0.5 / 0.3 is rounded up to two passes, each 0.25 deep.
    EXPECT_EQ(op.Params().Zstep, 0.25);
    EXPECT_NE(text.find("G01 Z-0.2500 F3.00"), std::string::npos);
}

// The hole cycles call the emitter with records of their own; values that validation refuses
// must still give finite, bounded output.
TEST_F(CirclePocket, UnsoundRecordsNeverWriteUndefinedCoordinates)
{
    std::string out;
    GCodeWriter w(out);
    // The first two leave the finishing circle a radius of zero or less; the last two give rings
    // that never grow outwards.
    for (auto [dia, stepOver] : {std::pair{1.0, 50.0}, {0.5, 50.0}, {4.0, 0.0}, {4.0, -20.0}}) {
        w.Reset();
        CirclePocketParams p = Pocket();
        p.Dia = dia;
        p.StepOver = stepOver;
        EXPECT_TRUE(w.EmitCirclePocket(p, job, tool));
        // Looks for any letter of nan or inf. This works while G-code comments are off, since
        // their text contains both letters.
        EXPECT_EQ(out.find_first_of("ni"), std::string::npos) << dia << " " << stepOver << "\n" << out;
        // Even for these records the writer must end at the rapid height.
        EXPECT_EQ(w.curZ, job.Rapid);
    }
}

}  // namespace
