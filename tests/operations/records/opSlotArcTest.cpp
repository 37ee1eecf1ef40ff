/*
 * Pins the arc slot: job lines, the order of its checks, and a toolpath that cuts the centre line
 * first and then widens it in closed rings. The fixture's tool is 0.25 wide, so a ring can lie at
 * most (SlotWidth - 0.25) / 2 from the centre line. Expected texts are written out in full where
 * the numbers matter. Where degenerate input is the point, the test looks for finite numbers and
 * missing arcs instead. The step used is written back into the record, so that test holds on to
 * the operation rather than calling Generate.
 */
#include "operations/records/opSlotArc.h"
#include "tests/operations/EmitterFixture.h"

namespace {

using ArcSlot = EmitterTest;

TEST_F(ArcSlot, JobLinesRoundTrip)
{
    ExpectRoundTrips({"4|1|ARCSLOT|0.0000|0.0000|1.0000|0.5000|0.0000|90.0000|0.0000|-0.2000|0.1000",
                      "4|0|ARCSLOT|-1.5000|2.2500|3.0000|0.3750|-45.0000|-270.0000|0.1250|-0.7500|0.0500"},
                     {"4|1|KEYWAYSLOT|0|0|1|0.5|0|90|0|-0.2|0.1", "3|1|ARCSLOT|0|0|1|0.5|0|90|0|-0.2|0.1"});
}

TEST_F(ArcSlot, ValidationFirstFailingCheckWins)
{
    ArcSlotParams valid;
    valid.Radius = 1;
    valid.SlotWidth = 0.5;
    valid.ArcAngle = 90;
    valid.Zdepth = -0.2;
    valid.Zstep = 0.1;
    using P = ArcSlotParams;
    // The first three changes also break a later rule, so a reordered check shows up as the wrong
    // message. A tool exactly as wide as the slot is refused.
    ExpectValidation<opSlotArc, P>(
        valid, job, tool,
        {{[](P& p, JobSetup& j, ToolRecord&) { p.Zstep = 0.00009, j.Rapid = -1; }, "Cut depth must be larger than Zero"},
         {[](P& p, JobSetup& j, ToolRecord&) { p.Ztop = 2, j.Rapid = 1.5; }, "Rapid height is below top of work"},
         {[](P& p, JobSetup&, ToolRecord& t) { p.Zdepth = 0, t.ToolDia = 1; }, "Z finish must be less than Z start"},
         {[](P&, JobSetup&, ToolRecord& t) { t.ToolDia = 0.5; }, "Slot must be wider than tool diameter"}});
}

TEST_F(ArcSlot, RampsAlongTheCentreLineThenWidensRingByRing)
{
    job.UseGcodeComments = true;
    // The room beside the centre line is (0.5 - 0.25) / 2 = 0.125, so one ring at radii 0.875 and
    // 1.125 is enough. It ends at the far end of the slot, which is why the next pass lifts and
    // returns to the start before it plunges.
    const std::string pass =
        "G03 X0.0000 Y1.0000 I-1.0000 \r\n"     // the centre line, counter-clockwise
        "G01 X0.0000 Y0.8750 \r\n"              // one ring of half the tool diameter
        "G02 X0.8750 Y0.0000 I-0.0000 J-0.8750 \r\n"
        "G03 X1.1250 I0.1250 \r\n"              // round the end at the start
        "X0.0000 Y1.1250 I-1.1250 \r\n"
        "X0.0000 Y0.8750 I-0.0000 J-0.1250 \r\n";  // round the far end
    EXPECT_EQ(Generate("4|1|ARCSLOT|0|0|1|0.5|0|90|0|-0.2|0.1"),
              "(***Arc Slot***)\r\n"
              "(Xcen: 0.0000  Ycen: 0.0000  Radius: 1.0000  SlotWidth: 0.5000  )\r\n"
              "(StAngle: 0.0000  ArcAngle: 90.0000 )\r\n"
              "(Ztop: 0.0000  Zdepth: -0.2000  Zstep: 0.1000 )\r\n"
              "(will make  2.0000  cuts of:  0.1000 )\r\n"
              "G00 Z1.0000 \r\nX1.0000 Y0.0000 \r\nZ0.1000 \r\n"
              "G01 Z-0.1000 F3.00 \r\n" +  // no ramp angle: straight down at the plunge feed
                  pass + "G00 Z1.0000 \r\nX1.0000 Y0.0000 \r\nZ0.0000 \r\nG01 Z-0.2000 \r\n" + pass +
                  "G00 Z1.0000 \r\n");
}

TEST_F(ArcSlot, SlightlyWiderSlotTakesTwoRingsAndRampsAtThePlungeFeed)
{
    tool.RampAngle = 10;
    tool.Feed = 20;  // never written: the whole slot runs at the plunge feed
    // The room is (0.55 - 0.25) / 2 = 0.15, more than half the tool diameter, so it is split into
    // two rings 0.075 apart. The ramp is 0.625 long, an angle of 0.3125 at radius 2, and G02
    // retraces it at depth to level the floor before the full centre line.
    EXPECT_EQ(Generate("4|1|ARCSLOT|0|0|2|0.55|0|45|0|-0.1|0.1"),
              "G00 Z1.0000 \r\n"
              "X2.0000 Y0.0000 \r\n"
              "Z0.1000 \r\n"
              "G03 X1.9031 Y0.6149 Z-0.1000 I-2.0000 F3.00 \r\n"  // ramp cut to 2.5 tool diameters
              "G02 X2.0000 Y0.0000 I-1.9031 J-0.6149 \r\n"
              "G03 X1.4142 Y1.4142 I-2.0000 \r\n"
              "G01 X1.3612 Y1.3612 \r\n"  // ring at 0.3 tool diameters
              "G02 X1.9250 Y0.0000 I-1.3612 J-1.3612 \r\n"
              "G03 X2.0750 I0.0750 \r\n"
              "X1.4672 Y1.4672 I-2.0750 \r\n"
              "X1.3612 Y1.3612 I-0.0530 J-0.0530 \r\n"
              "G01 X1.3081 Y1.3081 \r\n"  // ring at 0.6 tool diameters
              "G02 X1.8500 Y0.0000 I-1.3081 J-1.3081 \r\n"
              "G03 X2.1500 I0.1500 J0.0000 \r\n"
              "X1.5203 Y1.5203 I-2.1500 \r\n"
              "X1.3081 Y1.3081 I-0.1061 J-0.1061 \r\n"
              "G00 Z1.0000 \r\n");
}

TEST_F(ArcSlot, StepUsedIsWrittenBackIntoTheRecord)
{
    SetZStepStrategy("Equal ");
    auto op = Read("4|1|ARCSLOT|0|0|1|0.5|0|90|0|-1|0.3");
    op->GenerateGCode(job, tool);
    // 1 / 0.3 is rounded up to four passes of 0.25. The cast is unchecked, so the type must match
    // the operation that was read.
    EXPECT_EQ(static_cast<ArcSlotParams*>(op->GetData())->Zstep, 0.25);
    EXPECT_EQ(op->GetJobLine(), "ARCSLOT|0.0000|0.0000|1.0000|0.5000|0.0000|90.0000|0.0000|-1.0000|0.2500");
}

TEST_F(ArcSlot, WithoutRadiusOrToolDiameterItWritesNoRings)
{
    // A slot of radius 0 has no direction to widen along; a tool without diameter would need
    // endless rings. Neither may write non-finite numbers.
    tool.RampAngle = 10;
    // Even with a ramp angle set, radius 0 offers no arc to ramp along, so the entry is a straight
    // plunge.
    EXPECT_EQ(Generate("4|1|ARCSLOT|1|2|0|0.55|0|90|0|-0.1|0.1"),
              "G00 Z1.0000 \r\nX1.0000 Y2.0000 \r\nZ0.1000 \r\nG01 Z-0.1000 F3.00 \r\nG00 Z1.0000 \r\n");
    tool.ToolDia = 0;
    const std::string text = Generate("4|1|ARCSLOT|0|0|1|0.5|0|90|0|-0.1|0.1");
    EXPECT_TRUE(AllFinite(text)) << text;
    // A ring begins with G02 along its inner edge, so text without G02 holds no ring.
    EXPECT_EQ(text.find("G02"), std::string::npos) << text;
}

}  // namespace
