/*
 * Pins the straight keyway slot: job lines, the order of its checks, and a path that cuts the
 * centre line, widens it in rings and ends with a finish pass at full depth. The tool is 0.25
 * wide, so the finish pass runs (SlotWidth - 0.25) / 2 from the centre line, while roughing rings
 * stay inside that by the Finish allowance. One ring is shared as a constant by the tests whose
 * slot lies along X.
 */
#include "operations/records/opSlotLinear.h"
#include "tests/operations/EmitterFixture.h"

namespace {

using KeywaySlot = EmitterTest;

TEST_F(KeywaySlot, JobLinesRoundTrip)
{
    ExpectRoundTrips({"3|1|KEYWAYSLOT|0.0000|0.0000|1.0000|0.0000|0.5000|0.0100|0.0000|-0.2000|0.1000",
                      "3|0|KEYWAYSLOT|-2.5000|1.2500|3.0000|30.0000|0.3750|0.0000|0.5000|-0.5000|0.2500"},
                     {"3|1|ARCSLOT|0|0|1|0|0.5|0|0|-0.2|0.1", "3|1|keywayslot|0|0|1|0|0.5|0|0|-0.2|0.1"});
}

TEST_F(KeywaySlot, ValidationFirstFailingCheckWins)
{
    KeywaySlotParams valid;
    valid.Length = 1;
    valid.SlotWidth = 0.5;
    valid.Zdepth = -0.2;
    valid.Zstep = 0.1;
    using P = KeywaySlotParams;
    // Several changes break two rules at once, such as Length 0 with a negative Finish, and the
    // earlier check must be the one reported. A tool of 0.5 equals the slot width and is refused.
    ExpectValidation<opSlotLinear, P>(
        valid, job, tool,
        {{[](P& p, JobSetup&, ToolRecord&) { p.Zstep = 0; }, "Cut depth must be larger than Zero"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Ztop = 1.01, p.Zdepth = 2; }, "Rapid height is below top of work"},
         {[](P& p, JobSetup&, ToolRecord& t) { p.Zdepth = 0, t.ToolDia = 1; }, "Z finish must be less than Z start"},
         {[](P& p, JobSetup&, ToolRecord& t) { t.ToolDia = 0.5, p.Length = 0; },
          "Slot width must be more than tool diameter"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Length = 0, p.Finish = -0.01; }, "Length must be larger than zero"},
         {[](P& p, JobSetup&, ToolRecord&) { p.Finish = -0.01; }, "Finish Pass cannot be negative"}});
    opSlotLinear op(valid);
    // Unlike the link, this operation needs a tool to validate and reports a null one with its own
    // message.
    EXPECT_EQ(op.Validate(job, nullptr), "Bad parameter passed!");
}

// One ring (or the finish pass) at 0.125 from the centre line from (0, 0) to (1, 0).
constexpr const char* kRing =
    "X0.0000 \r\n"
    "G03 Y-0.1250 J-0.1250 \r\n"
    "G01 X1.0000 \r\n"
    "G03 Y0.1250 J0.1250 \r\n";

TEST_F(KeywaySlot, PlungesWithoutRampAngleCutsRingsThenFinishes)
{
    job.UseGcodeComments = true;
    // The shared ring opens with a bare X word and relies on G01 still being in force from the
    // move to Y0.1250. After a ring the mode is G03, so the finish pass below has to put G01 in
    // front of it.
    const std::string pass = std::string("X1.0000 \r\n"  // centre line at the plunge feed
                                         "Y0.1250 F9.00 \r\n") +
                             kRing;
    EXPECT_EQ(Generate("3|1|KEYWAYSLOT|0|0|1|0|0.5|0|0|-0.2|0.1"),
              "(***Keyway Slot***)\r\n"
              "(Xorign: 0.0000  Yorign: 0.0000  Length: 1.0000  Angle: 0.0000  SlotWidth: 0.5000  )\r\n"
              "(Finish Pass: 0.0000 )\r\n"
              "(Ztop: 0.0000  Zdepth: -0.2000  Zstep: 0.1000 )\r\n"
              "(will make  2.0000  cuts of:  0.1000 )\r\n"
              "G00 Z1.0000 \r\nX0.0000 Y0.0000 \r\nZ0.1000 \r\nG01 Z-0.1000 F3.00 \r\n" +
                  pass + "G00 Z1.0000 \r\nX0.0000 Y0.0000 \r\nZ0.0000 \r\nG01 Z-0.2000 F3.00 \r\n" + pass +
                  "G01 " + kRing +  // finish 0: the last ring again at full depth
                  "G00 Z1.0000 \r\n");
}

TEST_F(KeywaySlot, RampsZigZagAndFinishesTheAllowance)
{
    tool.RampAngle = 30;
    // From Z0.1 to Z-0.1 at 30 degrees the sloping leg is 0.2 / sin(30 degrees) = 0.4 long, less
    // than the slot. The return to Y0 at full depth levels the floor, and the full-length cut
    // follows at the milling feed. With the slot turned to 90 degrees, the rings step out towards
    // -X.
    EXPECT_EQ(Generate("3|1|KEYWAYSLOT|0|0|1|90|0.6|0.05|0|-0.1|0.1"),
              "G00 Z1.0000 \r\n"
              "X0.0000 Y0.0000 \r\n"
              "Z0.1000 \r\n"
              "G01 X0.0000 Y0.4000 Z-0.1000 F3.00 \r\n"  // a part leg at the ramp's slope
              "X0.0000 Y0.0000 \r\n"
              "X0.0000 Y1.0000 F9.00 \r\n"
              "X-0.1250 \r\n"  // the one roughing ring: (0.6 - 0.1 - 0.25) / 2
              "X-0.1250 Y0.0000 \r\n"
              "G03 X0.1250 Y-0.0000 I0.1250 J-0.0000 \r\n"
              "G01 X0.1250 Y1.0000 \r\n"
              "G03 X-0.1250 I-0.1250 \r\n"
              "G01 X-0.1750 \r\n"  // the finish pass: (0.6 - 0.25) / 2
              "X-0.1750 Y0.0000 \r\n"
              "G03 X0.1750 Y-0.0000 I0.1750 J-0.0000 \r\n"
              "G01 X0.1750 Y1.0000 \r\n"
              "G03 X-0.1750 I-0.1750 \r\n"
              "G00 Z1.0000 \r\n");
}

TEST_F(KeywaySlot, AllowanceLeavingNoRoomWritesNoRoughingRings)
{
    // 2 x Finish equal to or beyond SlotWidth - ToolDia leaves no room for a ring; only the
    // centre line and the finish pass are cut, with finite numbers.
    for (const char* finish : {"0.125", "0.2"}) {
        // SlotWidth - ToolDia is 0.25: a finish of 0.125 uses up exactly that, and 0.2 would need
        // 0.4.
        const std::string text = Generate(std::string("3|1|KEYWAYSLOT|0|0|1|0|0.5|") + finish + "|0|-0.1|0.1");
        // The single ring here is the finish pass, at 0.125 for both allowances, because its
        // offset does not depend on Finish.
        EXPECT_EQ(text, std::string("G00 Z1.0000 \r\nX0.0000 Y0.0000 \r\nZ0.1000 \r\nG01 Z-0.1000 F3.00 \r\n"
                                    "X1.0000 \r\nY0.1250 F9.00 \r\n") +
                            kRing + "G00 Z1.0000 \r\n")
            << finish;
    }
}

}  // namespace
