/*
 * Pins the job lines, validation messages and G-code of the link operation, which mills round the
 * outside of two circles joined by a straight band. The toolpath tests adjust the fixture's job
 * and tool, pass a job line to Generate and compare the resulting text, so a changed digit or a
 * swapped move fails. The expected numbers rest on a tool of diameter 0.25, whose centre runs
 * 0.125 outside the part. Generation can change the fixture's tool, so two tests read its ramp
 * angle afterwards.
 */
#include "operations/records/opLink.h"
#include "tests/operations/EmitterFixture.h"

namespace {

using Link = EmitterTest;

TEST_F(Link, JobLinesRoundTrip)
{
    ExpectRoundTrips({"16|1|LINK|0.0000|0.0000|3.0000|1.0000|1.0000|0.7500|1|0.0000|-0.2000|0.1000",
                      "16|0|LINK|-1.2500|2.0000|4.5000|0.5000|0.3750|0.2500|0|0.1000|-0.4000|0.0500"},
                     {"16|1|GEAR|0|0|3|1|1|0.75|1|0|-0.2|0.1", "5|1|LINK|0|0|3|1|1|0.75|1|0|-0.2|0.1"});
}

TEST_F(Link, ValidationFirstFailingCheckWins)
{
    LinkParams valid;
    valid.Length = 3;
    valid.Width = 1;
    valid.R1 = 1;
    valid.R2 = 0.75;
    valid.Direction = 1;
    valid.Zdepth = -0.2;
    valid.Zstep = 0.1;
    using P = LinkParams;
    // Changes that break two rules pin the order of the checks: Zstep -1 with Width 9 must report
    // the depth step, not the width. With R1 1 and R2 0.75 the width limits are 2 and 1.5, so 1.6
    // passes the first and trips the second. Length 0.25 equals R1 - R2 and is refused.
    ExpectValidation<opLink, P>(
        valid, job, tool,
        {{[](P& p, JobSetup&, ToolRecord&) { p.Zstep = -1, p.Width = 9; }, "Cut depth must be larger than Zero"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Ztop = 1.5, p.Zdepth = 2; }, "Rapid height is below top of work"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Zdepth = 0.1, p.Width = 9; }, "Z finish must be less than Z top of material"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Width = 2.01; }, "Width must be less than 2 times R1"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Width = 1.6; }, "Width must be less than 2 time R2"},
         // The second circle within the first, or to its left: no link round them to follow.
         {[](P& p, JobSetup&, ToolRecord&) { p.Length = 0.25; }, "Length must be larger than the difference of R1 and R2"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Length = -3; }, "Length must be larger than the difference of R1 and R2"}});
    LinkParams full = valid;
    full.Width = 1.5;  // exactly the second circle's diameter
    // These checks also pass with a null tool, unlike those of the keyway slot.
    EXPECT_EQ(opLink(full).Validate(job, nullptr), "");
}

TEST_F(Link, CounterClockwiseGoesDownTheFirstCircleFirstAndNeverLiftsBetweenPasses)
{
    job.UseGcodeComments = true;
    // The band edge lies at 0.5 + 0.125 = 0.625 and the offset circles have radii 1.125 and 0.875.
    // They meet at X = sqrt(1.125^2 - 0.625^2) = 0.9354 and X = 3 - sqrt(0.875^2 - 0.625^2) =
    // 2.3876. The lap closes on its start, which is why the next pass can feed straight down.
    const std::string lap =
        "G03 X0.9354 Y-0.6250 I1.1250 J0.0000 \r\n"  // to the bottom band edge
        "G01 X2.3876 \r\n"
        "G03 X3.8750 Y0.0000 I0.6124 J0.6250 \r\n"    // round the second circle
        "X2.3876 Y0.6250 I-0.8750 J0.0000 \r\n"
        "G01 X0.9354 \r\n"
        "G03 X-1.1250 Y0.0000 I-0.9354 J-0.6250 \r\n";  // back to the start
    EXPECT_EQ(Generate("16|1|LINK|0|0|3|1|1|0.75|1|0|-0.2|0.1"),
              "(***Link***)\r\n"
              "(Xorign: 0.0000  Yorign: 0.0000  Length 3.0000  Width: 1.0000  R1: 1.0000  R2: 0.7500  )\r\n"
              "(Ztop: 0.0000  Zdepth: -0.2000  Zstep: 0.1000 )\r\n"
              "(will make  2.0000  cuts of:  0.1000 )\r\n"
              "G00 Z1.0000 \r\n"
              "X-1.1250 Y0.0000 \r\n"
              "G01 Z0.1000 F9.00 \r\n"
              "Z0.0000 \r\n"
              "Z-0.1000 \r\n" +
                  lap + "G01 Z-0.2000 \r\n" + lap + "G00 Z1.0000 \r\n");
}

TEST_F(Link, ClockwiseRampsAlongTheFirstCircleThroughTheTopEdge)
{
    tool.RampAngle = 10;
    // The ramp covers 0.625 of arc at radius 1.125, then G03 retraces it at full depth to level
    // the sloping floor before the lap starts.
    EXPECT_EQ(Generate("16|1|LINK|0|0|3|1|1|0.75|0|0|-0.1|0.1"),
              "G00 Z1.0000 \r\n"
              "X-1.1250 Y0.0000 \r\n"
              "G01 Z0.1000 F9.00 \r\n"
              "Z0.0000 \r\n"
              "G02 X-0.9558 Y0.5933 Z-0.1000 I1.1250 J-0.0000 \r\n"
              "G03 X-1.1250 Y0.0000 I0.9558 J-0.5933 \r\n"
              "G02 X0.9354 Y0.6250 I1.1250 J-0.0000 \r\n"
              "G01 X2.3876 \r\n"
              "G02 X3.8750 Y0.0000 I0.6124 J-0.6250 \r\n"
              "X2.3876 Y-0.6250 I-0.8750 J-0.0000 \r\n"
              "G01 X0.9354 \r\n"
              "G02 X-1.1250 Y0.0000 I-0.9354 J0.6250 \r\n"
              "G00 Z1.0000 \r\n");
    EXPECT_EQ(tool.RampAngle, 10);
}

TEST_F(Link, BandAsWideAsTheFirstCircleMeetsItAtItsTopAndBottom)
{
    tool.RampAngle = 10;
    // The offset radius 0.5 + 0.125 equals the band edge 0.5 + 0.125, so the root in the corner
    // formula is zero and the corners fall at X 0.
    const std::string text = Generate("16|1|LINK|0|0|3|1|0.5|0.75|1|0|-0.1|0.1");
    EXPECT_NE(text.find("G03 X0.0000 Y-0.6250 I0.6250 J-0.0000 \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("G03 X-0.6250 Y0.0000 I-0.0000 J-0.6250 \r\n"), std::string::npos) << text;
}

TEST_F(Link, EntryWithoutACentreFlattensTheCurrentToolsRampAngle)
{
    // A first circle of no offset radius: the entry finds no arc, plunges and leaves the
    // caller's tool at 90 degrees, so later operations plunge too.
    tool.RampAngle = 10;
    // R1 -0.125 plus the tool radius 0.125 gives radius 0, and the band edge -0.125 + 0.125 is 0
    // too. The lap shrinks to the centre line and the second circle, from 3 - 0.875 = 2.125 to
    // 3.875.
    EXPECT_EQ(Generate("16|1|LINK|0|0|3|-0.25|-0.125|0.75|1|0|-0.1|0.1"),
              "G00 Z1.0000 \r\n"
              "X0.0000 Y0.0000 \r\n"
              "G01 Z0.1000 F9.00 \r\n"
              "Z0.0000 \r\n"
              "Z-0.1000 \r\n"
              "X2.1250 \r\n"
              "G03 X3.8750 I0.8750 \r\n"
              "X2.1250 I-0.8750 \r\n"
              "G01 X0.0000 \r\n"
              "G00 Z1.0000 \r\n");
    EXPECT_EQ(tool.RampAngle, 90);
}

TEST_F(Link, UnknownDirectionOrUnmeetableBandStopsAfterTheApproach)
{
    struct Case {
        const char* line;
        const char* text;
    } cases[] = {
        {"16|1|LINK|0|0|3|1|1|0.75|2|0|-0.1|0.1", "G00 Z1.0000 \r\nX-1.1250 Y0.0000 \r\nG01 Z0.1000 F9.00 \r\nZ0.0000 \r\n"},
        // A negative band wider than the circles: the corners would be non-finite.
        {"16|1|LINK|0|0|3|-3|-1|0.75|1|0|-0.1|0.1", "G00 Z1.0000 \r\nX0.8750 Y0.0000 \r\nG01 Z0.1000 F9.00 \r\nZ0.0000 \r\n"},
    };
    for (const auto& c : cases) {
        auto op = Read(c.line);
        // Validation accepts both lines, so the emitter itself has to stop. In the second, the
        // band edge -1.5 + 0.125 = -1.375 exceeds the circle's 0.875 in size, which would put a
        // negative number under the root.
        EXPECT_EQ(op->Validate(job, &tool), "") << c.line;
        EXPECT_EQ(Generate(c.line), c.text) << c.line;
    }
}

}  // namespace
