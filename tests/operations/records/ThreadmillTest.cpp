/*
 * Checks the thread mill operation: its job line, the order of its validation and the helix it
 * writes. Side and milling direction pick the arc, G02 for outside climb or inside conventional
 * and G03 for the other two; the hand then decides whether the helix runs down from the top or up
 * from the depth. The expected positions rely on ShapeJob's tool, 0.25 across, unless a test
 * changes it.
 */
#include "OperationTestSupport.h"
#include "operations/records/opThreadmill.h"
#include "tests/support/CaseName.h"

namespace {

using test_cases::PrintTo;

// Values: Xcen, Ycen, Diameter, Pitch, Ztop, Zdepth, InOut, Hand, Dizi.
std::string Thread(const std::string& values)
{
    return "11|1|THREAD|" + values;
}

TEST(ThreadmillJobLine, RoundTripKeepsTheValuesInOrder)
{
    ExpectRoundTrip(Thread("1.0000|-2.0000|12.0000|1.7500|0.0000|-15.0000|1|1|0"));
    auto op = CreateOperationFromJobLine(Thread("1|-2|12|1.75|0|-15|0|3|1"));
    ASSERT_NE(op, nullptr);
    const auto& t = *static_cast<ThreadMillParams*>(op->GetData());
    EXPECT_EQ(t.Pitch, 1.75);
    EXPECT_EQ(t.Zdepth, -15);
    EXPECT_EQ(t.Hand, 3);
    EXPECT_EQ(t.Dizi, 1);
}

TEST(ThreadmillValidation, FirstFailingCheckWins)
{
    ShapeJob s;
    // Row one has its top above the rapid height 1 and also its depth above its top; row two has
    // that depth fault and a pitch of 0. The message each one gets shows which check runs first.
    const std::pair<const char*, const char*> cases[] = {
        {"0|0|1|1|2|5|0|0|0", "Rapid height is below top of work"},
        {"0|0|1|0|0|0.5|0|0|0", "Zdepth is below top of work"},
        {"0|0|1|0|0|0|0|0|0", "Pitch must be larger than Zero"},
        {"0|0|1|-1.5|0|-3|0|0|0", "Pitch must be larger than Zero"},
        {"0|0|1|1.5|0|0|0|0|0", ""},  // equal heights pass
        {"0|0|1|1.5|0|-3|1|1|1", ""},
        // The tool is 0.25 across: inside it needs a wider thread, outside it does not.
        {"0|0|0.25|1.5|0|-3|0|0|0", "Tool diameter must be smaller than the thread diameter"},
        {"0|0|0.2|1.5|0|-3|0|1|1", "Tool diameter must be smaller than the thread diameter"},
        {"0|0|0.2|1.5|0|-3|1|0|0", ""},
    };
    for (auto [values, message] : cases) EXPECT_EQ(s.Check(Thread(values)), message) << values;
}

struct ThreadCase {
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Completes the job line after the shared values. InOut 1 is outside and 0 inside; Hand 0 is
    // right, the tested 1 and 2 left; Dizi 0 is climb, the tested 1 and -1 conventional.
    const char* sideHandMill;  // InOut|Hand|Dizi
    const char* gcode;
};

class ThreadmillGCode : public testing::TestWithParam<ThreadCase> {};

// Metric, pitch 1 from 0 to -3.5: three turns, one lead short of the far end. Outside the tool
// approaches 1.5 tool radii beyond the thread and cuts on R + r; inside from the centre on R - r.
TEST_P(ThreadmillGCode, EachCaseStartsAndTurnsItsOwnWay)
{
    ShapeJob s;
    s.job.Units = 1;
    EXPECT_EQ(s.GCode(Thread(std::string("0|0|1|1|0|-3.5|") + GetParam().sideHandMill)), GetParam().gcode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadmillGCode,
    testing::Values(
        ThreadCase{"OutsideRightClimb", "1|0|0",
                   "(Thread is Outside  Right hand Climb Dizi)\r\nG00 Z1.0000 \r\nX0.0000 Y0.7500 \r\nZ0.0000 \r\n"
                   "G01 Y0.6250 F10.00 \r\nG02 Z-1.0000 J-0.6250 \r\nZ-2.0000 J-0.6250 \r\nZ-3.0000 J-0.6250 \r\n"
                   "G00 Y0.7500 \r\nZ1.0000 \r\n"},
        ThreadCase{"OutsideRightConventional", "1|0|1",
                   "(Thread is Outside  Right hand Conventional Dizi)\r\nG00 Z1.0000 \r\nX0.0000 Y0.7500 \r\n"
                   "Z-3.5000 \r\nG01 Y0.6250 F10.00 \r\nG03 Z-2.5000 J-0.6250 \r\nZ-1.5000 J-0.6250 \r\n"
                   "Z-0.5000 J-0.6250 \r\nG00 Y0.7500 \r\nZ1.0000 \r\n"},
        ThreadCase{"OutsideLeftClimb", "1|1|0",
                   "(Thread is Outside  Left hand Climb Dizi)\r\nG00 Z1.0000 \r\nX0.0000 Y0.7500 \r\nZ-3.5000 \r\n"
                   "G01 Y0.6250 F10.00 \r\nG02 Z-2.5000 J-0.6250 \r\nZ-1.5000 J-0.6250 \r\nZ-0.5000 J-0.6250 \r\n"
                   "G00 Y0.7500 \r\nZ1.0000 \r\n"},
        ThreadCase{"OutsideLeftConventional", "1|1|1",
                   "(Thread is Outside  Left hand Conventional Dizi)\r\nG00 Z1.0000 \r\nX0.0000 Y0.7500 \r\n"
                   "Z0.0000 \r\nG01 Y0.6250 F10.00 \r\nG03 Z-1.0000 J-0.6250 \r\nZ-2.0000 J-0.6250 \r\n"
                   "Z-3.0000 J-0.6250 \r\nG00 Y0.7500 \r\nZ1.0000 \r\n"},
        ThreadCase{"InsideRightClimb", "0|0|0",
                   "(Thread is Inside  Right hand Climb Dizi)\r\nG00 Z1.0000 \r\nX0.0000 Y0.0000 \r\nZ-3.5000 \r\n"
                   "G01 Y0.3750 F10.00 \r\nG03 Z-2.5000 J-0.3750 \r\nZ-1.5000 J-0.3750 \r\nZ-0.5000 J-0.3750 \r\n"
                   "G00 Y0.0000 \r\nZ1.0000 \r\n"},
        ThreadCase{"InsideRightConventional", "0|0|1",
                   "(Thread is Inside  Right hand Conventional Dizi)\r\nG00 Z1.0000 \r\nX0.0000 Y0.0000 \r\n"
                   "Z0.0000 \r\nG01 Y0.3750 F10.00 \r\nG02 Z-1.0000 J-0.3750 \r\nZ-2.0000 J-0.3750 \r\n"
                   "Z-3.0000 J-0.3750 \r\nG00 Y0.0000 \r\nZ1.0000 \r\n"},
        ThreadCase{"InsideLeftClimb", "0|2|0",
                   "(Thread is Inside  Left hand Climb Dizi)\r\nG00 Z1.0000 \r\nX0.0000 Y0.0000 \r\nZ0.0000 \r\n"
                   "G01 Y0.3750 F10.00 \r\nG03 Z-1.0000 J-0.3750 \r\nZ-2.0000 J-0.3750 \r\nZ-3.0000 J-0.3750 \r\n"
                   "G00 Y0.0000 \r\nZ1.0000 \r\n"},
        ThreadCase{"InsideLeftConventional", "0|1|-1",
                   "(Thread is Inside  Left hand Conventional Dizi)\r\nG00 Z1.0000 \r\nX0.0000 Y0.0000 \r\n"
                   "Z-3.5000 \r\nG01 Y0.3750 F10.00 \r\nG02 Z-2.5000 J-0.3750 \r\nZ-1.5000 J-0.3750 \r\n"
                   "Z-0.5000 J-0.3750 \r\nG00 Y0.0000 \r\nZ1.0000 \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThreadmillGCode, InchPitchIsThreadsPerInchWithComments)
{
    ShapeJob s;
    s.job.UseGcodeComments = true;
    // The lead is 1 / 20 = 0.05 and the span of 0.12 holds 2.4 of them, so two whole turns climb
    // from -0.12 to -0.07 and -0.02.
    EXPECT_EQ(s.GCode(Thread("1|2|1|20|0|-0.12|0|0|0")),
              "(***Thread Dizi***)\r\n"
              "(Xcen: 1.0000  Ycen: 2.0000  Diameter: 1.0000  Pitch: 20.0000  )\r\n"
              "(Depth: -0.1200  Ztop: 0.0000 )\r\n"
              "(Thread is Inside  Right hand Climb Dizi)\r\n"
              "G00 Z1.0000 \r\n"
              "X1.0000 Y2.0000 \r\n"
              "Z-0.1200 \r\n"
              "G01 Y2.3750 F10.00 \r\n"
              "G03 Z-0.0700 J-0.3750 \r\n"
              "Z-0.0200 J-0.3750 \r\n"
              "G00 Y2.0000 \r\n"
              "Z1.0000 \r\n");
}

TEST(ThreadmillGCode, WithoutALeadOrASpanNoHelixIsWritten)
{
    ShapeJob s;
    const std::string noHelix =
        "(Thread is Outside  Right hand Climb Dizi)\r\nG00 Z1.0000 \r\nX0.0000 Y0.7500 \r\nZ0.0000 \r\n"
        "G01 Y0.6250 F10.00 \r\nG00 Y0.7500 \r\nZ1.0000 \r\n";
    // Both unit settings run because a pitch of 0 is a zero lead in metric but a division by zero
    // as threads per inch.
    for (int units : {0, 1}) {
        s.job.Units = units;
        EXPECT_EQ(s.GCode(Thread("0|0|1|0|0|-3|1|0|0")), noHelix) << units;
        EXPECT_EQ(s.GCode(Thread("0|0|1|0|0|0|1|0|0")), noHelix) << units;
        EXPECT_EQ(s.GCode(Thread("0|0|1|-1|0|-3|1|0|0")), noHelix) << units;
    }
    // Metric matters here: as threads per inch, a pitch of 4 would be a lead of 0.25 and the span
    // of 3 would hold 12 turns.
    s.job.Units = 1;
    EXPECT_EQ(s.GCode(Thread("0|0|1|4|0|-3|1|0|0")), noHelix);  // span below one lead
}

TEST(ThreadmillGCode, ToolAsWideAsAnInsideThreadWritesNoArcs)
{
    ShapeJob s;
    s.job.Units = 1;
    s.tool.ToolDia = 1;
    // The path radius is 0.5 - 0.5 = 0, and an arc with a zero J describes no circle. The tool
    // only goes to the start height and back by rapid. Validation refuses this size, but the
    // generator must cope with it unvalidated.
    EXPECT_EQ(s.GCode(Thread("0|0|1|1|0|-3|0|0|1")),
              "(Thread is Inside  Right hand Conventional Dizi)\r\nG00 Z1.0000 \r\nX0.0000 Y0.0000 \r\n"
              "Z0.0000 \r\nZ1.0000 \r\n");
}

}  // namespace
