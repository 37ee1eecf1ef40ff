/*
 * Checks the circle operation: its job line, the order of its validation and the G-code for
 * inside, outside, groove and pocket cuts. Most tests start from one sound record, change a few
 * values of the record or the fixture's tool, then validate or generate. Generating can also write
 * the depth step back into the operation's record, so several tests read Params() afterwards or
 * generate twice. The last test calls the emitter directly on a writer that has already moved.
 */
#include "operations/records/opCircle.h"
#include "tests/operations/records/OperationTest.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

using test_cases::PrintTo;

// A sound record for the fixture's tool, 1 across: 0.5 deep in two passes of 0.25. inOut is 0 for
// inside, 1 outside, 2 groove and 3 pocket. Centre, direction and spiral keep their defaults,
// which the expected programs show as 0,0, clockwise and no spiral.
CircleParams Circle(int inOut)
{
    CircleParams c;
    c.Dia = 4;
    c.InOut = inOut;
    c.Ztop = 0;
    c.Zdepth = -0.5;
    c.Zstep = 0.25;
    c.StepOver = 50;
    return c;
}

using CircleCut = OperationTest;

TEST(CircleJobLine, RoundTripKeepsEveryField)
{
    CircleParams c = Circle(3);
    c.Xorign = 1.5;
    c.Yorign = -2;
    c.Direction = 1;
    c.SpiralStep = true;
    ExpectJobLineRoundTrip(opCircle(c), "CIRCLE|1.5000|-2.0000|4.0000|1|3|0.0000|-0.5000|0.2500|1|50.0000");
}

TEST(CircleJobLine, SpiralStepIsSetOnlyByAPositiveToken)
{
    // The flag is read as a number greater than 0, so 2 sets it and -1 does not. The 0 in the
    // line's second place makes the operation disabled.
    for (auto [token, spiral] : {std::pair{"2", true}, {"1", true}, {"0", false}, {"-1", false}}) {
        auto op = CreateOperationFromJobLine(std::string("5|0|CIRCLE|0|0|4|0|0|0|-1|0.5|") + token + "|50");
        ASSERT_NE(op, nullptr);
        EXPECT_FALSE(op->IsEnabled());
        EXPECT_EQ(static_cast<CircleParams*>(op->GetData())->SpiralStep, spiral) << token;
    }
    // The name goes with type 7, not 5, and the line stops after three values. It must give no
    // operation, although CIRCLEPOCKET begins with CIRCLE.
    EXPECT_EQ(CreateOperationFromJobLine("5|1|CIRCLEPOCKET|0|0|4"), nullptr);
}

using CircleCheckCase = ::CheckCase<CircleParams>;

// OperationTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class CircleValidation : public OperationTest, public testing::WithParamInterface<CircleCheckCase> {};

TEST_P(CircleValidation, FirstFailingCheckWins)
{
    const auto& c = GetParam();
    CircleParams rec = Circle(0);
    // The change may edit the fixture's tool as well as the record. gtest builds a new fixture for
    // each case, so the edit does not reach the next one.
    c.change(rec, tool);
    EXPECT_EQ(opCircle(rec).Validate(job, &tool), c.message) << c.name;
}

// Cases with several faults fix the order: tap, step, heights, step-over, then tool size against a
// pocket. The clearance plane is top plus 0.1 and must stay under the rapid height 1: a top of
// 0.85 puts it at 0.95 and passes, a top of 1 puts it at 1.1 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Checks, CircleValidation,
    testing::Values(
        CircleCheckCase{"sound inside cut", [](CircleParams&, ToolRecord&) {}, ""},
        CircleCheckCase{"step too small", [](CircleParams& r, ToolRecord&) { r.Zstep = 0.00009; },
                  "Cut depth must be larger than Zero"},
        CircleCheckCase{"step before heights",
                  [](CircleParams& r, ToolRecord&) { r.Zstep = 0, r.Ztop = 2, r.Zdepth = 3; },
                  "Cut depth must be larger than Zero"},
        CircleCheckCase{"top above rapid", [](CircleParams& r, ToolRecord&) { r.Ztop = 1.5; },
                  "Rapid height is below top of work"},
        CircleCheckCase{"top at rapid", [](CircleParams& r, ToolRecord&) { r.Ztop = 1; },
                  "Rapid Height must be above the Clearance Height"},
        CircleCheckCase{"clearance plane under the rapid height", [](CircleParams& r, ToolRecord&) { r.Ztop = 0.85; }, ""},
        CircleCheckCase{"no depth", [](CircleParams& r, ToolRecord&) { r.Zdepth = 0; }, "Z finish must be less than Z start"},
        CircleCheckCase{"pocket step over", [](CircleParams& r, ToolRecord&) { r.InOut = 3, r.StepOver = 1; },
                  "Step Over must be greater than 1"},
        CircleCheckCase{"depth before step over",
                  [](CircleParams& r, ToolRecord&) { r.InOut = 3, r.StepOver = 1, r.Zdepth = 0; },
                  "Z finish must be less than Z start"},
        CircleCheckCase{"inside tool too large", [](CircleParams&, ToolRecord& t) { t.ToolDia = 4; },
                  "Tool Diameter larger than circle diameter"},
        CircleCheckCase{"outside with a large tool", [](CircleParams& r, ToolRecord& t) { r.InOut = 1, t.ToolDia = 5; }, ""},
        CircleCheckCase{"groove with a large tool", [](CircleParams& r, ToolRecord& t) { r.InOut = 2, t.ToolDia = 5; }, ""},
        CircleCheckCase{"pocket tool too large", [](CircleParams& r, ToolRecord& t) { r.InOut = 3, t.ToolDia = 4; },
                  "Tool dia larger than pocket"},
        CircleCheckCase{"step over before pocket tool",
                  [](CircleParams& r, ToolRecord& t) { r.InOut = 3, r.StepOver = 0.5, t.ToolDia = 4; },
                  "Step Over must be greater than 1"},
        CircleCheckCase{"sound pocket", [](CircleParams& r, ToolRecord&) { r.InOut = 3; }, ""},
        CircleCheckCase{"pocket step over of the whole tool", [](CircleParams& r, ToolRecord&) { r.InOut = 3, r.StepOver = 100; }, ""},
        CircleCheckCase{"pocket step over above 100", [](CircleParams& r, ToolRecord&) { r.InOut = 3, r.StepOver = 150; },
                  "Step Over must not be greater than 100"},
        // Only the pocket reads the step-over.
        CircleCheckCase{"inside cut ignores the step over", [](CircleParams& r, ToolRecord&) { r.StepOver = 150; }, ""},
        // Before any check that reads the tool's size: a tap has no cutting side.
        CircleCheckCase{"a tap cannot mill", [](CircleParams& r, ToolRecord& t) { t.ToolType = 1, t.ToolDia = 5, r.Zstep = 0; },
                  "The current tool is a tap, which cannot mill: change to a milling tool first"}),
    CaseName<CircleCheckCase>);

TEST_F(CircleCut, ValidationDisabledOrWithoutToolSkipsWhatItCannotCheck)
{
    CircleParams rec = Circle(0);
    ToolRecord big;
    big.ToolDia = 5;
    opCircle op(rec);
    // Without a tool the checks that need its size are left out, but the record's own values are
    // sound here, so the message is empty.
    EXPECT_EQ(op.Validate(job, nullptr), "");
    rec.Zstep = 0;
    opCircle bad(rec);
    bad.SetEnabled(false);
    // Two faults at once, a step of 0 and a tool of 5 in a circle of 4, are both passed over
    // because the operation is disabled.
    EXPECT_EQ(bad.Validate(job, &big), "");
}

struct EmitCase {
    const char* name;
    void (*change)(CircleParams&, ToolRecord&);
    const char* gcode;
    // The step in the record after generating. A step deeper than the cut comes back as the whole
    // depth, 1 becoming 0.5, while a spiral keeps the entered one.
    double zstepAfter;
};

class CircleEmit : public CircleCut, public testing::WithParamInterface<EmitCase> {};

TEST_P(CircleEmit, WritesTheExpectedProgram)
{
    const auto& c = GetParam();
    CircleParams rec = Circle(0);
    c.change(rec, tool);
    opCircle op(rec);
    EXPECT_EQ(Generate(op), c.gcode) << c.name;
    EXPECT_EQ(op.Params().Zstep, c.zstepAfter) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Branches, CircleEmit,
    testing::Values(
        // Straight plunges (no ramp angle), one full clockwise circle at each pass, straight retract.
        EmitCase{"inside, two passes", [](CircleParams&, ToolRecord&) {},
                 "G00 Z1.0000 \r\nX1.5000 Y0.0000 \r\nZ0.1000 \r\nG01 Z0.0000 F3.00 \r\n"
                 "Z-0.2500 \r\nG02 X-1.5000 I-1.5000 F9.00 \r\nX1.5000 I1.5000 \r\n"
                 "G01 Z-0.5000 F3.00 \r\nG02 X-1.5000 I-1.5000 F9.00 \r\nX1.5000 I1.5000 \r\nG00 Z1.0000 \r\n",
                 0.25},
        // A tool wider than the radius leaves no core: a quarter circle takes it off the wall,
        // turning the way it cut.
        EmitCase{"inside, large tool, counter-clockwise",
                 [](CircleParams& r, ToolRecord& t) { t.ToolDia = 2.5, r.Direction = 1, r.Zstep = 1; },
                 "G00 Z1.0000 \r\nX0.7500 Y0.0000 \r\nZ0.1000 \r\nG01 Z0.0000 F3.00 \r\n"
                 "Z-0.5000 \r\nG03 X-0.7500 I-0.7500 F9.00 \r\nX0.7500 I0.7500 \r\n"
                 "X0.3750 Y0.3750 I-0.3750 J-0.0000 \r\nG00 Z1.0000 \r\n",
                 0.5},
        EmitCase{"inside, large tool, clockwise",
                 [](CircleParams& r, ToolRecord& t) { t.ToolDia = 2.5, r.Zstep = 1; },
                 "G00 Z1.0000 \r\nX0.7500 Y0.0000 \r\nZ0.1000 \r\nG01 Z0.0000 F3.00 \r\n"
                 "Z-0.5000 \r\nG02 X-0.7500 I-0.7500 F9.00 \r\nX0.7500 I0.7500 \r\n"
                 "X0.3750 Y-0.3750 I-0.3750 J0.0000 \r\nG00 Z1.0000 \r\n",
                 0.5},
        // One helix of the entered step per turn straight to the depth, then one circle.
        EmitCase{"outside, spiral",
                 [](CircleParams& r, ToolRecord&) { r.InOut = 1, r.SpiralStep = true, r.Zstep = 0.2; },
                 "G00 Z1.0000 \r\nX2.5000 Y0.0000 \r\nZ0.1000 \r\nG01 Z0.0000 F3.00 \r\n"
                 "G02 Z-0.2000 I-2.5000 \r\nZ-0.4000 I-2.5000 \r\nX-2.5000 Y-0.0000 Z-0.5000 I-2.5000 \r\n"
                 "X2.5000 Y0.0000 I2.5000 J0.0000 F9.00 \r\nX-2.5000 Y-0.0000 I-2.5000 J-0.0000 \r\n"
                 "G00 Z1.0000 \r\n",
                 0.2},
        // A depth of three steps that the division makes a hair less (0.3 / 0.1): three whole
        // turns of helix, the last not written as a straight plunge.
        EmitCase{"outside, spiral of three steps",
                 [](CircleParams& r, ToolRecord&) { r.InOut = 1, r.SpiralStep = true, r.Zdepth = -0.3, r.Zstep = 0.1; },
                 "G00 Z1.0000 \r\nX2.5000 Y0.0000 \r\nZ0.1000 \r\nG01 Z0.0000 F3.00 \r\n"
                 "G02 Z-0.1000 I-2.5000 \r\nZ-0.2000 I-2.5000 \r\nZ-0.3000 I-2.5000 \r\n"
                 "X-2.5000 I-2.5000 F9.00 \r\nX2.5000 I2.5000 \r\nG00 Z1.0000 \r\n",
                 0.1},
        // The tool centre on the line; the ramp angle gives a part turn of helix.
        EmitCase{"groove, ramped",
                 [](CircleParams& r, ToolRecord& t) { r.InOut = 2, r.Zstep = 1, t.RampAngle = 10; },
                 "G00 Z1.0000 \r\nX2.0000 Y0.0000 \r\nZ0.1000 \r\nG01 Z0.0000 F3.00 \r\n"
                 "G02 X0.2615 Y-1.9828 Z-0.5000 I-2.0000 \r\nX-0.2615 Y1.9828 I-0.2615 J1.9828 F9.00 \r\n"
                 "X0.2615 Y-1.9828 I0.2615 J-1.9828 \r\nG00 Z1.0000 \r\n",
                 0.5},
        EmitCase{"unknown side writes nothing", [](CircleParams& r, ToolRecord&) { r.InOut = 4; }, "", 0.25},
        // Any direction but 0 and 1 gives an arc code that writes no arc, up to the int's end.
        EmitCase{"direction at the end of the int's range writes no arc",
                 [](CircleParams& r, ToolRecord&) { r.Direction = std::numeric_limits<int>::max(); },
                 "G00 Z1.0000 \r\nX1.5000 Y0.0000 \r\nZ0.1000 \r\nG01 Z0.0000 F3.00 \r\nZ-0.2500 \r\nZ-0.5000 \r\n"
                 "G00 Z1.0000 \r\n",
                 0.25}),
    CaseName<EmitCase>);

TEST_F(CircleCut, CommentsAndFractionalPassesAsEntered)
{
    job.UseGcodeComments = true;
    CircleParams rec = Circle(0);
    rec.Xorign = 1;
    rec.Yorign = 2;
    rec.Zdepth = -2.5;
    rec.Zstep = 1;
    opCircle op(rec);
    // The header counts 2.5 / 1 plus 1 = 3.5 cuts, but three passes are made: -1, -2 and the rest
    // to -2.5. The final depth is not cut a second time, as it is when surfacing.
    EXPECT_EQ(Generate(op),
              "(***Cut Circle***)\r\n(Inside)\r\n(Xorign: 1.0000  Yorign: 2.0000  Dia: 4.0000 Dir: 00  )\r\n"
              "(Ztop: 0.0000  Zdepth: -2.5000  Zstep: 1.0000 )\r\n(will make  3.5000  cuts of:  1.0000 )\r\n"
              "G00 Z1.0000 \r\nX2.5000 Y2.0000 \r\nZ0.1000 \r\nG01 Z0.0000 F3.00 \r\n"
              "Z-1.0000 \r\nG02 X-0.5000 I-1.5000 F9.00 \r\nX2.5000 I1.5000 \r\n"
              "G01 Z-2.0000 F3.00 \r\nG02 X-0.5000 I-1.5000 F9.00 \r\nX2.5000 I1.5000 \r\n"
              "G01 Z-2.5000 F3.00 \r\nG02 X-0.5000 I-1.5000 F9.00 \r\nX2.5000 I1.5000 \r\nG00 Z1.0000 \r\n");
}

TEST_F(CircleCut, SideLinesAndUnknownSideComments)
{
    job.UseGcodeComments = true;
    for (auto [inOut, line] : {std::pair{1, "(Outside)\r\n"}, {2, "(Groove)\r\n"}}) {
        opCircle op(Circle(inOut));
        // The title line is 18 characters plus its line end, so the side line starts at 20.
        EXPECT_EQ(Generate(op).substr(20, std::string(line).size()), line);
    }
    opCircle op(Circle(7));
    // With an unknown side the header has no side line, and no move follows it.
    EXPECT_EQ(Generate(op),
              "(***Cut Circle***)\r\n(Xorign: 0.0000  Yorign: 0.0000  Dia: 4.0000 Dir: 00  )\r\n"
              "(Ztop: 0.0000  Zdepth: -0.5000  Zstep: 0.2500 )\r\n(will make  2.0000  cuts of:  0.2500 )\r\n");
}

TEST_F(CircleCut, APocketCircleClearsTheCircleAndKeepsItsStep)
{
    SetZStepStrategy("Equal ");
    CircleParams rec = Circle(3);
    rec.Zstep = 0.3;  // Equal passes would make it 0.25
    opCircle pocket(rec);
    const std::string text = Generate(pocket);
    // The pocket keeps the entered 0.3 even though the equal strategy is set.
    EXPECT_EQ(pocket.Params().Zstep, 0.3);
    EXPECT_NE(text.find("G02 X0.2500 I0.1250 F9.00 \r\n"), std::string::npos) << text;  // first ring
    // The same record as an inside cut does get 0.5 / 2 = 0.25, which shows that the strategy was
    // in force for the pocket too.
    rec.InOut = 0;
    opCircle cut(rec);
    Generate(cut);
    EXPECT_EQ(cut.Params().Zstep, 0.25);
}

// Equal passes write the step back as depth / passes, which for the least step can fall a
// rounding under it: the operation must stay valid at the next regeneration.
TEST_F(CircleCut, AnEqualStepOfTheLeastDepthStaysValidOnceWrittenBack)
{
    SetZStepStrategy("Equal ");
    CircleParams rec = Circle(0);
    rec.Zdepth = -0.3;
    rec.Zstep = 0.0001;
    opCircle op(rec);
    ASSERT_EQ(op.Validate(job, &tool), "");
    const std::string first = Generate(op);
    EXPECT_LT(op.Params().Zstep, 0.0001) << "written back as 0.3 / 3000";
    // The check has to allow for the rounding, or an operation accepted once would be refused
    // after its own generation changed the step.
    EXPECT_EQ(op.Validate(job, &tool), "");
    // Dividing the depth by the slightly smaller step must not round up to a 3,001st pass.
    // Comparing inside EXPECT_TRUE keeps two programs of this length out of a failure message.
    EXPECT_TRUE(Generate(op) == first) << "the same 3,000 passes";
    // The allowance covers a rounding only: a step a tenth under the least one is still refused.
    rec.Zstep = 0.00009;
    EXPECT_EQ(opCircle(rec).Validate(job, &tool), "Cut depth must be larger than Zero");
}

TEST_F(CircleCut, EmitterFollowsTheCallersContractFromAnyWriterState)
{
    // A hole cycle calls the emitter with a writer that already moved and with its own record.
    std::string out;
    GCodeWriter w(out);
    w.SetFeed(20);
    // Leaves the writer down at Z-3, away from the circle, with a feed of 20. Clearing the text
    // afterwards does not reset the position and feed the writer remembers.
    w.LinearMove(1, 7, 7, -3);
    out.clear();
    CircleParams rec = Circle(1);
    EXPECT_TRUE(w.EmitCutCircle(rec, job, tool));
    // The retract to the rapid height must come before the move in X and Y, or the tool would
    // cross the work at Z-3. The start is X2.5, the radius 2 plus the tool radius 0.5.
    EXPECT_EQ(out.substr(0, 29), "G00 Z1.0000 \r\nX2.5000 Y0.0000");
    EXPECT_EQ(w.curZ, job.Rapid);
    // The feed is left at the tool's, not put back to 20, so a caller that needs its own feed has
    // to set it again.
    EXPECT_EQ(w.feed, tool.Feed);
}

}  // namespace
