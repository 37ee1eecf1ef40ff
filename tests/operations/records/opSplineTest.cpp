#include "operations/records/opSpline.h"
#include "tests/operations/EmitterFixture.h"

namespace {

using Spline = EmitterTest;

TEST_F(Spline, JobLinesRoundTrip)
{
    ExpectRoundTrips({"17|1|SPLINE|0.0000|1.0000|0.2500|2|0.0000|-0.1000|0.1000",
                      "17|0|SPLINE|-3.0000|-1.2500|0.3125|12|0.5000|-0.7500|0.0400"},
                     {"17|1|GEAR|0|1|0.25|2|0|-0.1|0.1", "10|1|SPLINE|0|1|0.25|2|0|-0.1|0.1"});
}

TEST_F(Spline, ValidationFirstFailingCheckWins)
{
    SplineParams valid;
    valid.X2 = 1;
    valid.SlotWidth = 0.25;  // as wide as the tool is accepted
    valid.NumTeeth = 2;
    valid.Zdepth = -0.5;
    valid.Zstep = 0.1;
    using P = SplineParams;
    ExpectValidation<opSpline, P>(
        valid, job, tool,
        {{[](P& p, JobSetup&, ToolRecord&) { p.Zstep = 0, p.Ztop = 5; }, "Cut depth must be larger than Zero"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Ztop = 1.1, p.NumTeeth = 0; }, "Rapid height is below edge of work"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Zdepth = 0, p.NumTeeth = 0; }, "Z finish must be less than Z start"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Zdepth = 0.5; }, "Z finish must be less than Z start"},
         {[](P& p, JobSetup&, ToolRecord&) { p.NumTeeth = -1, p.X2 = 0; }, "Number of teeth must be greater than zero"},
         {[](P& p, JobSetup&, ToolRecord&) { p.X2 = 0; }, "X1 must be different than X2"},
         {[](P& p, JobSetup&, ToolRecord& t) { p.X1 = 2, t.ToolDia = 1; }, "X1 must be less than X2"},
         {[](P&, JobSetup&, ToolRecord& t) { t.ToolDia = 0.2501; }, "Slot width must be greater than tool diameter"}});
}

TEST_F(Spline, CutsOneKeywayPerSplineAndTurnsTheShaftBetween)
{
    // A slot as wide as the tool: the keyway has no room for rings and its finish pass has no
    // radius, so each slot is its centre line cut back and forth, all in finite numbers.
    job.UseGcodeComments = true;
    const std::string slotComments =
        "(***Keyway Slot***)\r\n"
        "(Xorign: 0.0000  Yorign: 0.0000  Length: 1.0000  Angle: 0.0000  SlotWidth: 0.2500  )\r\n"
        "(Finish Pass: 0.0000 )\r\n"
        "(Ztop: 0.0000  Zdepth: -0.1000  Zstep: 0.1000 )\r\n"
        "(will make  1.0000  cuts of:  0.1000 )\r\n";
    const std::string slotCut = "Z0.1000 \r\nG01 Z-0.1000 F3.00 \r\nX1.0000 \r\nX0.0000 F9.00 \r\nX1.0000 \r\n"
                                "G00 Z1.0000 \r\n";
    EXPECT_EQ(Generate("17|1|SPLINE|0|1|0.25|2|0|-0.1|0.1"),
              "(***Spline***)\r\n"
              "(X1: 0.0000  X2: 1.0000  Slot Width: 0.2500 Num Teeth: 02  )\r\n"
              "(Ztop: 0.0000  Depth: -0.1000  Cut: 0.1000 )\r\n"
              "(will make  1.0000  cuts of:  0.1000 )\r\n"
              "G00 X0.0000 Y0.0000 Z1.0000 \r\n"
              "G0 A 00 \r\n" +
                  slotComments + slotCut + "G0 A 180.0000 \r\n" + slotComments + "X0.0000 \r\n" + slotCut +
                  "G0 A 360.0000 \r\n");
}

TEST_F(Spline, FourSplinesIndexAQuarterTurnEach)
{
    const std::string text = Generate("17|1|SPLINE|0|1|0.5|4|0|-0.1|0.1");
    std::vector<std::string> index;
    for (size_t at = text.find("G0 A "); at != std::string::npos; at = text.find("G0 A ", at + 1))
        index.push_back(text.substr(at, text.find("\r\n", at) - at));
    EXPECT_EQ(index, (std::vector<std::string>{"G0 A 00 ", "G0 A 90.0000 ", "G0 A 180.0000 ", "G0 A 270.0000 ",
                                               "G0 A 360.0000 "}));
    size_t slots = 0;
    for (size_t at = text.find("G03"); at != std::string::npos; at = text.find("G03", at + 1)) ++slots;
    EXPECT_EQ(slots, 4u * 2 * 2);  // each slot: one ring and the finish pass, two rounded ends each
}

// The passes run from the top of the work, wherever Z zero is: on the shaft axis the top is
// above zero and the final depth may be zero or above.
TEST_F(Spline, StepIsMeasuredFromTheTop)
{
    struct Case {
        const char* strategy;
        const char* top;
        const char* depth;
        double step;
    };
    for (Case c : {Case{"Equal ", "0", "-0.3", 0.15}, Case{"Equal ", "-0.2", "-0.3", 0.1},
                   Case{"Equal ", "0.5", "-0.3", 0.2}, Case{"Equal ", "0.5", "0", 0.5 / 3}, Case{"", "0.5", "0", 0.2},
                   Case{"Equal ", "0.5", "0.2", 0.15}}) {
        SetZStepStrategy(c.strategy);
        auto op = Read(std::string("17|1|SPLINE|0|1|0.5|1|") + c.top + "|" + c.depth + "|0.2");
        op->GenerateGCode(job, tool);
        EXPECT_DOUBLE_EQ(static_cast<SplineParams*>(op->GetData())->Zstep, c.step) << c.top << " " << c.depth;
    }
    SetZStepStrategy("");
}

// Ztop 0.5, Zdepth 0, Zstep 0.1: five passes of 0.1 down to Z 0, in both strategies, and no
// number in the text or the saved line that is not finite.
TEST_F(Spline, AboveTheAxisCutsFromTheTopDownToZero)
{
    job.UseGcodeComments = true;
    for (const char* strategy : {"Equal ", " As Entered"}) {
        SCOPED_TRACE(strategy);
        SetZStepStrategy(strategy);
        auto op = Read("17|1|SPLINE|0|1|0.5|1|0.5|0|0.1");
        op->GenerateGCode(job, tool);
        const std::string text = op->GetGcodeText();
        EXPECT_NE(text.find("(Ztop: 0.5000  Depth: 0.0000  Cut: 0.1000 )\r\n(will make  5.0000  cuts of:  0.1000 )"),
                  std::string::npos)
            << text;
        std::vector<std::string> plunges;
        for (size_t at = text.find("G01 Z"); at != std::string::npos; at = text.find("G01 Z", at + 1))
            plunges.push_back(text.substr(at, text.find(' ', at + 4) - at));
        EXPECT_EQ(plunges, (std::vector<std::string>{"G01 Z0.4000", "G01 Z0.3000", "G01 Z0.2000", "G01 Z0.1000",
                                                     "G01 Z0.0000"}));
        EXPECT_EQ(text.find("inf"), std::string::npos);
        EXPECT_EQ(op->GetJobLine(), "SPLINE|0.0000|1.0000|0.5000|1|0.5000|0.0000|0.1000");
        EXPECT_EQ(op->Validate(job, &tool), "");
    }
    SetZStepStrategy("");
}

TEST_F(Spline, NoSplinesWritesOnlyTheStart)
{
    EXPECT_EQ(Generate("17|1|SPLINE|0|1|0.5|0|0|-0.1|0.1"), "G00 X0.0000 Y0.0000 Z1.0000 \r\nG0 A 00 \r\n");
}

}  // namespace
