// What one operation may make: validation refuses a record whose numbers would make more passes,
// rings, rows, teeth, sides, turns or lines than Limits.h allows, and the writer stops an emitter
// handed such a record anyway, leaving no text.
#include "operations/base/Limits.h"
#include "operations/writer/GCodeWriter.h"
#include "tests/operations/EmitterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double U = UnknownValue;

// One record, the tool values that bear on its limit, and the message validation must give. An
// empty message means the record is accepted and must also produce G-code. Many rows come in
// pairs, one at or inside a limit and one beyond it, so that a limit moved either way is noticed.
struct LimitCase {
    const char* name;
    std::string line;  // a complete job-file line
    double toolDia;
    double rampAngle;
    std::string message;
    double tapReps = 0;  // the tool is a tap with these repetitions when not 0
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class OperationLimits : public testing::TestWithParam<LimitCase> {
protected:
    JobSetup job;
    ToolRecord tool;

    OperationLimits()
    {
        // The strategy is shared state and decides how many passes a depth and step make, so it is
        // set before the counts below are relied on.
        SetZStepStrategy("");
        job.Rapid = 1;
        job.Clear = 0.1;
        tool.ToolDia = GetParam().toolDia;
        tool.RampAngle = GetParam().rampAngle;
        tool.Feed = 9;
        tool.Plunge = 3;
        // The tap rows need a tool whose other tap values pass validation, so that the repetitions
        // alone decide: kMaxTapRepeats is accepted and one more is refused.
        if (GetParam().tapReps != 0) {
            tool.ToolType = 1;
            tool.TapReps = GetParam().tapReps;
            tool.TapPitch = 20;
            tool.TapRPM = 300;
            job.MaxFeed = 100;
        }
    }
};

// Generation runs even after validation has refused the record, because the writer has to hold the
// limits by itself. The text must then be empty rather than cut short, while an accepted record
// must give some text with finite numbers only.
TEST_P(OperationLimits, ValidationRefusesWhatMeetsALimitAndGenerationThenWritesNothing)
{
    auto op = CreateOperationFromJobLine(GetParam().line);
    // Asserted, since the lines below use the operation; a row whose job line does not parse ends
    // here instead of crashing.
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->Validate(job, &tool), GetParam().message);
    op->GenerateGCode(job, tool);
    const std::string& gcode = op->GetGcodeText();
    // The two sides agree when exactly one of text and message is empty. Only the first 300
    // characters are shown on failure, since the text may run to a great many lines.
    EXPECT_EQ(gcode.empty(), !GetParam().message.empty()) << gcode.substr(0, 300);
    EXPECT_TRUE(AllFinite(gcode));
}

// The rows work by arithmetic on the job line. The first circle goes from 0 to -1 in steps of
// 0.0001, which is 10,000 passes and accepted; the next goes to -1.0001, one pass more, and is
// refused. The coordinate rows do the same at 1000000 and 1000000.0001, and the gear rows at 1000
// and 1001 teeth. The 1 in the second field enables the operation.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperationLimits,
    testing::Values(
        LimitCase{"circle_passes_at_the_limit", "5|1|CIRCLE|0|0|4|0|0|0|-1|0.0001|0|50", 1, 0, ""},
        LimitCase{"circle_one_pass_more", "5|1|CIRCLE|0|0|4|0|0|0|-1.0001|0.0001|0|50", 1, 0, kTooManyPasses},
        LimitCase{"circle_far_out", "5|1|CIRCLE|1000000.0001|0|4|0|0|0|-1|0.5|0|50", 1, 0,
                  std::string("Xorign") + kOutOfRange},
        LimitCase{"circle_at_the_edge_of_the_range", "5|1|CIRCLE|1000000|0|4|0|0|0|-1|0.5|0|50", 1, 0, ""},
        LimitCase{"circle_pocket_rings_at_the_limit", "7|1|CIRCLEPOCKET|0|0|200|0|0|-0.1|0.1|1", 1, 0, ""},
        LimitCase{"circle_pocket_too_many_rings", "7|1|CIRCLEPOCKET|0|0|1000|0|0|-0.1|0.1|1", 1, 0, kTooManyRings},
        LimitCase{"circle_pocket_helix_of_a_small_angle", "7|1|CIRCLEPOCKET|0|0|2|0|0|-0.1|0.1|50", 1, 0.01, ""},
        LimitCase{"circle_pocket_helix_of_a_tiny_angle", "7|1|CIRCLEPOCKET|0|0|2|0|0|-0.1|0.1|50", 1, 0.0001,
                  kTooManyRampTurns},
        LimitCase{"link_too_deep", "16|1|LINK|0|0|3|1|1|0.75|1|0|-72000|0.1", 0.25, 0, kTooManyPasses},
        LimitCase{"keyway_slot_too_wide_for_its_tool", "3|1|KEYWAYSLOT|0|0|2|0|100|0|0|-0.1|0.1", 0.001, 0,
                  kTooManyRings},
        LimitCase{"arc_slot_too_wide_for_its_tool", "4|1|ARCSLOT|0|0|10|100|0|90|0|-0.1|0.1", 0.001, 0, kTooManyRings},
        LimitCase{"arc_slot_ramp_of_a_tiny_angle", "4|1|ARCSLOT|0|0|10|2|0|90|0|-1|1", 1, 0.0001, kTooManyRampTurns},
        LimitCase{"gear_cut_too_thin", "10|1|GEAR|0|2|3|4|0|10|0.0001", 1, 0, kTooManyPasses},
        LimitCase{"gear_of_a_thousand_teeth", "10|1|GEAR|0|2|3|1000|0|0.1|0.1", 1, 0, ""},
        LimitCase{"gear_of_more_teeth", "10|1|GEAR|0|2|3|1001|0|0.1|0.1", 1, 0, kTooManyTeeth},
        LimitCase{"spline_of_more_teeth", "17|1|SPLINE|0|1|2|1001|0|-0.1|0.1", 1, 0, kTooManyTeeth},
        LimitCase{"polygon_of_a_thousand_sides", "21|1|POLYGON|0|0|20|0|1000|0|0|2|0|-0.1|0.1|0|50", 1, 0, ""},
        LimitCase{"polygon_of_more_sides", "21|1|POLYGON|0|0|20|0|1001|0|0|2|0|-0.1|0.1|0|50", 1, 0, kTooManySides},
        LimitCase{"polygon_pocket_too_many_rings", "21|1|POLYGON|0|0|1000|0|6|0|0|3|0|-0.1|0.1|0|1", 1, 0,
                  kTooManyRings},
        LimitCase{"polygon_ramp_of_a_tiny_angle", "21|1|POLYGON|0|0|20|0|6|0|0|2|0|-1|1|0|50", 1, 0.0001,
                  kTooManyRampTurns},
        LimitCase{"thread_of_too_many_turns", "11|1|THREAD|0|0|0.5|10000|0|-2|0|0|0", 0.25, 0, kTooManyTurns},
        LimitCase{"surface_of_too_many_rows", "18|1|SURFACE|10|1000|0|0|0|0|-0.1|0.1|1|0", 1, 0, kTooManyRows},
        LimitCase{"rectangle_pocket_too_many_rings", "8|1|RECTPOCKET|0|0|1000|1000|3|0|-0.1|0.1|1|0|0|0", 1, 0,
                  kTooManyRings},
        LimitCase{"rectangle_pocket_helix_of_a_tiny_angle", "8|1|RECTPOCKET|0|0|3|1|3|0|-0.25|0.1|50|0|0|1",
                  0.25, 0.0001, kTooManyRampTurns},
        LimitCase{"tapped_holes_at_the_repeat_limit", "14|1|HOLELINE|0|0|2|1|0|-0.5|0.1|6|0.25|0", 0.25, 0, "",
                  kMaxTapRepeats},
        LimitCase{"tapped_holes_one_repeat_more", "14|1|HOLELINE|0|0|2|1|0|-0.5|0.1|6|0.25|0", 0.25, 0,
                  kTooManyTapRepeats, kMaxTapRepeats + 1},
        LimitCase{"deep_holes_at_the_peck_limit", "14|1|HOLELINE|0|0|2|1|0|-1.2322|0.0002|1|0.25|0", 0.25, 0, ""},
        LimitCase{"deep_holes_half_a_peck_more", "14|1|HOLELINE|0|0|2|1|0|-1.2323|0.0002|1|0.25|0", 0.25, 0,
                  kTooManyPecks},
        LimitCase{"milled_holes_too_many_lines", "12|1|HOLECIRCLE|0|0|100000|100|0|-1|0.01|4|2|0", 1, 0,
                  kTooManyLines},
        LimitCase{"turned_hole_rectangle_of_too_many_holes", "15|1|HOLERCTANGLE|1|2|4|3|1000|101|2|1|-0.25|0.05|1|0|0|-15",
                  1, 0, kTooManyHoles},
        LimitCase{"hole_rectangle_of_no_columns", "15|1|HOLERCTANGLE|1|2|4|3|-2147483648|4|2|1|-0.25|0.05|1|0|0|0", 1, 0,
                  "Must have more than 1 hole in Length"}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

class WriterLimits : public testing::Test {
protected:
    // Declared before the writer, which is constructed with it: members are initialized in the
    // order of their declaration.
    std::string out;
    GCodeWriter w{out};
    JobSetup job;
    ToolRecord tool;

    void SetUp() override
    {
        tool.ToolDia = 0.25;
        tool.Plunge = 3;
        tool.Feed = 9;
        tool.RampAngle = 1e-9;  // a ramp that would need millions of legs
    }
};

TEST_F(WriterLimits, StopsAtTheLineLimitAndWritesNothingMore)
{
    // Reaching the limit is allowed; it is the line after it that stops the writer.
    for (long long i = 0; i < kMaxLines; ++i) w.AppendLine("M0");
    EXPECT_FALSE(w.Stopped());
    w.AppendLine("M1");
    EXPECT_EQ(w.StopReason(), kTooManyLines);
    // Every line is "M0" with its CR and LF, four bytes, so a refused line that was still written
    // would make the text longer than this.
    EXPECT_EQ(out.size(), static_cast<size_t>(kMaxLines) * 4);
    EXPECT_FALSE(w.LinearMove(0, 1, 2, 3));
    EXPECT_EQ(out.size(), static_cast<size_t>(kMaxLines) * 4);
    // Clears the text as well as the stop and the line count: the line that follows is the whole
    // text.
    w.Reset();
    EXPECT_FALSE(w.Stopped());
    w.AppendLine("M2");
    EXPECT_EQ(out, "M2\r\n");
}

TEST_F(WriterLimits, ATrialRunCountsWithoutKeepingText)
{
    // Lines count towards the same limit although none is kept, so a result that is too long can
    // be found without building it.
    w.CountOnly();
    for (long long i = 0; i <= kMaxLines; ++i) w.AppendLine("M0");
    EXPECT_EQ(out, "");
    EXPECT_EQ(w.StopReason(), kTooManyLines);
}

TEST_F(WriterLimits, NonFiniteNumbersStopTheWriterInsteadOfBeingWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Gives the writer a known position first, so that the refused move differs from an accepted
    // one only in its bad number. The same is done after each reset.
    w.LinearMove(0, 0, 0, 0);
    EXPECT_FALSE(w.LinearMove(1, nan, 1, U));
    EXPECT_EQ(w.StopReason(), kNotFinite);
    w.Reset();
    w.LinearMove(0, 0, 0, 0);
    EXPECT_FALSE(w.ArcMove(2, 1, 1, U, inf, 0));
    EXPECT_TRUE(w.Stopped());
    w.Reset();
    w.LinearMove(0, 0, 0, 0);
    // The move itself is finite here; the bad feed is caught when the move that would carry it is
    // made.
    w.SetFeed(-inf);
    EXPECT_FALSE(w.LinearMove(1, 1, 1, U));
    EXPECT_TRUE(w.Stopped());
    // Only the opening rapid since the last reset is there: a refused move leaves no partial line
    // behind.
    EXPECT_EQ(out, "G00 X0.0000 Y0.0000 Z0.0000 \r\n");
}

TEST_F(WriterLimits, EntriesOfATinyRampAngleStopInsteadOfWritingMillionsOfLegs)
{
    ArcRamp arc{1, 0, -1, 0, -1, 0, false, -1};
    w.LinearMove(0, 1, 0, 0);
    w.RampAlongArc(arc, job, tool);
    EXPECT_EQ(w.StopReason(), kTooManyRampTurns);

    // The first stop reason is kept until a reset, so without this the next check would pass on
    // the reason left by the arc ramp.
    w.Reset();
    w.LinearMove(0, 0, 0, 0);
    w.HelixDown(HelixEntry{0, 0, true, -1, 1}, job, tool, 0.1, 0);
    EXPECT_EQ(w.StopReason(), kTooManyRampTurns);

    w.Reset();
    w.LinearMove(0, 0, 0, 0);
    LineRamp line{0, 0, 1, 0, -1};
    w.ZigZagRamp(line, job, tool);
    EXPECT_EQ(w.StopReason(), kTooManyRampTurns);
    // Together with the reason this shows that the number of legs is judged before they are
    // written, not discovered by running into the line limit.
    EXPECT_LT(out.size(), 200u);
}

TEST_F(WriterLimits, ACountWithinItsLimitPassesAndNaNDoesNot)
{
    EXPECT_TRUE(w.WithinLimit(10, 10, "x"));
    EXPECT_TRUE(w.WithinLimit(-5, 10, "x"));  // makes nothing
    EXPECT_FALSE(w.Stopped());
    // NaN compares false with every number, so a test of the form "count > limit" would let it
    // through; it has to be refused on purpose.
    EXPECT_FALSE(w.WithinLimit(std::nan(""), 10, "not a number"));
    EXPECT_EQ(w.StopReason(), "not a number");
    EXPECT_FALSE(w.WithinLimit(11, 10, "later reason"));
    EXPECT_EQ(w.StopReason(), "not a number");  // the first reason stays
}

}  // namespace
