/*
 * Pins the job line, the validation order and the exact G-code of gear cutting with an indexed A
 * axis. Each tooth is cut in equal steps along Y, with a pass in X and a retract per step, and
 * then A turns by 360 divided by the tooth count. Most tests feed a job line to Generate and
 * compare the whole text, so a changed space or a repeated feed word fails them.
 */
#include "operations/records/opGear.h"
#include "tests/operations/EmitterFixture.h"

namespace {

using Gear = EmitterTest;

TEST_F(Gear, JobLinesRoundTrip)
{
    // The second list breaks the pairing of type number and tag in turn: 10 with SPLINE, then 17
    // with GEAR.
    ExpectRoundTrips({"10|1|GEAR|0.0000|2.0000|3.0000|4|0|0.1000|0.0500",
                      "10|0|GEAR|-1.5000|-4.0000|2.2500|37|3|0.0625|0.0100"},
                     {"10|1|SPLINE|0|2|3|4|0|0.1|0.05", "17|1|GEAR|0|2|3|4|0|0.1|0.05"});
}

TEST_F(Gear, ValidationFirstFailingCheckWins)
{
    GearParams valid;
    valid.Xend = 2;
    valid.Diameter = 3;
    valid.NumTeeth = 4;
    valid.Depth = 0.1;
    valid.Cut = 0.05;
    using P = GearParams;
    // Each case but the last also breaks the rule checked next, so swapping two neighbouring
    // checks changes a message. The limits lie slightly above zero: a cut of 0.00009 and a rapid
    // height of 0.0009 are both refused.
    ExpectValidation<opGear, P>(
        valid, job, tool,
        {{[](P& p, JobSetup& j, ToolRecord&) { p.Cut = 0.00009, j.Rapid = 0; }, "Cut depth must be larger than Zero"},
         {[](P& p, JobSetup& j, ToolRecord&) { j.Rapid = 0.0009, p.NumTeeth = 0; }, "Rapid height is below edge of work"},
         {[](P& p, JobSetup&, ToolRecord&) { p.NumTeeth = 0, p.Xend = 0; }, "Number of teeth must be greater than zero"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Xend = 0, p.Diameter = 0; }, "Xstart must be different than Xend"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Diameter = 0; }, "Diameter must be greater than zero"}});
}

// The three cuts of one tooth, 0.1 deep in cuts of at most 0.05, from the retract at Y -1.
constexpr const char* kTooth =
    "G01 Y0.0333 \r\nX2.0000 \r\nG00 Y-1.0000 \r\nX0.0000 \r\n"
    "G01 Y0.0667 \r\nX2.0000 \r\nG00 Y-1.0000 \r\nX0.0000 \r\n"
    "G01 Y0.1000 \r\nX2.0000 \r\nG00 Y-1.0000 \r\nX0.0000 \r\n";

TEST_F(Gear, CutsEachToothThenIndexesTheAAxis)
{
    job.UseGcodeComments = true;
    std::string first = kTooth;
    first.insert(first.find("\r\n"), "F9.00 ");  // the feed is written once
    // The number of cuts is the whole part of depth / cut, plus one: 0.1 / 0.05 gives 2, so 3 cuts
    // of 0.0333. Four teeth index by 90 degrees, and the turn after the last tooth brings A to
    // 360.
    auto op = Read("10|1|GEAR|0|2|3|4|0|0.1|0.05");
    op->GenerateGCode(job, tool);
    const std::string expected = std::string("(***Gear***)\r\n"
                                             "(Xstart: 0.0000  Xend: 2.0000  Diameter: 3.0000 Num Teeth: 04  )\r\n"
                                             "(Setup: 00  Depth: 0.1000  Cut: 0.0500 )\r\n"
                                             "(will make 03  cuts of:  0.0333 )\r\n"
                                             "G00 X0.0000 Y-1.0000 \r\n"
                                             "G0 A 00 \r\n") +
                                 first + "G0 A 90.0000 \r\n" + kTooth + "G0 A 180.0000 \r\n" + kTooth +
                                 "G0 A 270.0000 \r\n" + kTooth + "G0 A 360.0000 \r\n";
    EXPECT_EQ(op->GetGcodeText(), expected);
    // Generating again gives the same text and leaves the job's rapid height alone.
    op->GenerateGCode(job, tool);
    EXPECT_EQ(op->GetGcodeText(), expected);
    EXPECT_EQ(job.Rapid, 1);
}

TEST_F(Gear, SetupThreeCutsTowardsMinusYAndExactDivisionAddsACut)
{
    // Here 0.1 / 0.1 gives 1, plus one makes 2 cuts of 0.05. Setup 3 mirrors Y: the retract is at
    // +1 and the cuts go to -0.05 and -0.1. Two teeth index by 180 degrees.
    EXPECT_EQ(Generate("10|1|GEAR|0|-2|3|2|3|0.1|0.1"),
              "G00 X0.0000 Y1.0000 \r\n"
              "G0 A 00 \r\n"
              "G01 Y-0.0500 F9.00 \r\nX-2.0000 \r\nG00 Y1.0000 \r\nX0.0000 \r\n"
              "G01 Y-0.1000 \r\nX-2.0000 \r\nG00 Y1.0000 \r\nX0.0000 \r\n"
              "G0 A 180.0000 \r\n"
              "G01 Y-0.0500 \r\nX-2.0000 \r\nG00 Y1.0000 \r\nX0.0000 \r\n"
              "G01 Y-0.1000 \r\nX-2.0000 \r\nG00 Y1.0000 \r\nX0.0000 \r\n"
              "G0 A 360.0000 \r\n");
}

TEST_F(Gear, ANegativeDepthCutsIntoTheBlankAsThePositiveOneInEverySetup)
{
    for (const char* setup : {"0", "3"}) {
        SCOPED_TRACE(setup);
        const std::string line = std::string("10|1|GEAR|0|-2|3|2|") + setup + "|";
        EXPECT_EQ(Generate(line + "-0.1|0.1"), Generate(line + "0.1|0.1"));
    }
}

TEST_F(Gear, NoDepthCutsOnceAtTheSurfaceAndNeverMovesZ)
{
    // Zero depth still gives 0 + 1 = 1 cut, at Y0, and a single tooth indexes straight to 360.
    const std::string text = Generate("10|1|GEAR|0|2|3|1|1|0|0.05");
    EXPECT_EQ(text, "G00 X0.0000 Y-1.0000 \r\nG0 A 00 \r\nG01 Y0.0000 F9.00 \r\nX2.0000 \r\nG00 Y-1.0000 \r\n"
                    "X0.0000 \r\nG0 A 360.0000 \r\n");
    EXPECT_EQ(text.find('Z'), std::string::npos);
}

TEST_F(Gear, CutWithoutDepthWritesNothingRatherThanEndlessOrNonFiniteCuts)
{
    for (const char* cut : {"0", "-0.05"}) {
        // With comments on, an empty result shows that even the header lines are held back.
        job.UseGcodeComments = true;
        EXPECT_EQ(Generate(std::string("10|1|GEAR|0|2|3|4|0|0.1|") + cut), "") << cut;
    }
}

}  // namespace
