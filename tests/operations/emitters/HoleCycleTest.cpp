#include "operations/base/DepthPasses.h"
#include "operations/emitters/HoleCycle.h"
#include "operations/records/opHolePatterns.h"
#include "tests/core/interp/Rs274Reference.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using test_cases::PrintTo;

// Two holes on a line along X, from (1, 2) to (3, 2), through every drilled cycle.
struct CycleCase {
    const char* name;
    int type;
    int tapHand, tapHolder;
    const char* text;
};

class HoleCycleLines : public testing::TestWithParam<CycleCase> {};

TEST_P(HoleCycleLines, FirstHoleFollowingHolesAndClosingCode)
{
    const auto& c = GetParam();
    JobSetup job;
    job.Rapid = 1;
    job.Clear = 0.1;
    ToolRecord tool;
    tool.Feed = 12.5;
    tool.Plunge = 3;
    tool.TapHand = c.tapHand;
    tool.TapHolder = c.tapHolder;
    tool.TapRPM = 500;
    tool.TapPitch = 0.05;
    tool.TapReps = 1;
    tool.TapDwell = 0.5;
    tool.TapRetRPM = 300;
    HoleLineParams p;
    p.Xstart = 1;
    p.Ystart = 2;
    p.Num = 2;
    p.Inc = 2;
    p.Depth = -0.5;
    p.Peck = 0.2;
    p.Type = c.type;
    p.Ztop = 0.25;
    opHoleLine op(p);
    op.GenerateGCode(job, tool);
    EXPECT_EQ(op.GetGcodeText(), std::string("G00 Z1.0000 \r\n") + c.text) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Types, HoleCycleLines,
    testing::Values(
        // R is the top of the work plus the clearance; the drilling feed has four decimals.
        CycleCase{"drill", 0, 0, 0,
                  "G81 X 1.0000  Y 2.0000  Z -0.5000  R 0.3500  F 12.5000 \r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        CycleCase{"deep", 1, 0, 0,
                  "G83 X 1.0000  Y 2.0000  Z -0.5000  R 0.3500  Q 0.2000  F 12.5000 \r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        CycleCase{"peck", 2, 0, 0,
                  "G73 X 1.0000  Y 2.0000  Z -0.5000  R 0.3500  Q 0.2000  F 12.5000 \r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        // No Z motion at the holes, yet the cycle is still closed.
        CycleCase{"hand drill", 3, 0, 0,
                  "G00 X 1.0000  Y 2.0000 \r\n"
                  "M01\r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "M01\r\n"
                  "G80\r\n"},
        // Taps: R is the top of the work plus the clearance too, the feed is rpm x pitch with two
        // decimals; G94 once.
        CycleCase{"floating right-hand tap", 6, 0, 1,
                  "G94\r\n"
                  "G84 X 1.0000  Y 2.0000  Z -0.5000  R 0.3500  L 1.0000  F 25.00 \r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        CycleCase{"floating left-hand tap", 6, 1, 1,
                  "G94\r\n"
                  "G74 X 1.0000  Y 2.0000  Z -0.5000  R 0.3500  L 1.0000  F 25.00 \r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        CycleCase{"rigid right-hand tap dwells", 6, 0, 0,
                  "G84.2 X 1.0000  Y 2.0000  Z -0.5000  R 0.3500  L 1.0000  F 25.00  J 0.5000 \r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        CycleCase{"rigid left-hand tap gives the retract speed", 6, 7, 2,
                  "G84.3 X 1.0000  Y 2.0000  Z -0.5000  R 0.3500  L 1.0000  F 25.00  J 300.0000 \r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        CycleCase{"negative type: no first-hole line", -1, 0, 0,
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        CycleCase{"unknown type: only the start move", 7, 0, 0, ""}),
    CaseName<CycleCase>);

TEST(HoleCycle, OneHoleClosesAtOnceAndTheListDrillsAtThePlungeRate)
{
    JobSetup job;
    job.Rapid = 2;
    job.Clear = 0.05;
    ToolRecord tool;
    tool.Feed = 40;
    tool.Plunge = 7.5;
    HoleListParams p;
    p.Depth = -1;
    p.Ztop = 0;
    p.Holes[4] = {-1.25, 0.5, true};
    opHoleList op(p);
    op.GenerateGCode(job, tool);
    EXPECT_EQ(op.GetGcodeText(),
              "G00 Z2.0000 \r\n"
              "G81 X -1.2500  Y 0.5000  Z -1.0000  R 0.0500  F 7.5000 \r\n"
              "G80\r\n");
}

// Two holes 2 apart, from (0, 0), on a raised top of work (0.25 above zero, clearance 0.1),
// tapped by a floating right-hand 20 threads-per-inch tap at 500 rpm: it feeds 25 in/min.
// The reference interpreter knows G84 of the tapping cycles; the table above shows the others
// take the same R and L.
constexpr double kTapTop = 0.25, kTapClear = 0.1, kTapDepth = -0.5, kTapStep = 2, kMmPerInch = 25.4;

JobSetup TapJob()
{
    JobSetup job;
    job.Rapid = 1;
    job.Clear = kTapClear;
    job.MaxFeed = 100;
    return job;
}

ToolRecord FloatingTap(double reps)
{
    ToolRecord tool;
    tool.TapHolder = 1;
    tool.ToolType = 1;
    tool.TapRPM = 500;
    tool.TapPitch = 20;
    tool.TapReps = reps;
    return tool;
}

opHoleLine TwoTappedHoles()
{
    HoleLineParams p;
    p.Num = 2;
    p.Inc = kTapStep;
    p.Depth = kTapDepth;
    p.Type = kHoleTapped;
    p.HoleDia = 0.25;
    p.Ztop = kTapTop;
    return opHoleLine(p);
}

Rs274Reference::Trace RunTapped(const std::string& rs274, const std::string& program)
{
    return Rs274Reference::Run(rs274, "G20 G17 G90 G40 G49 G80\nS500 M3\n" + program + "M2\n");
}

// The tool's rapids stop at the clearance above the top of the work, never in the work.
TEST(HoleCycle, ATapRapidsNoLowerThanTheClearanceAboveTheWork)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    JobSetup job = TapJob();
    ToolRecord tool = FloatingTap(1);
    opHoleLine op = TwoTappedHoles();
    op.GenerateGCode(job, tool);
    ASSERT_NE(op.GetGcodeText().find(" F 25.00 \r\n"), std::string::npos) << op.GetGcodeText();
    const auto trace = RunTapped(rs274, op.GetGcodeText());
    ASSERT_EQ(trace.error, "") << op.GetGcodeText();
    double lowest = 1e300;
    for (const auto& m : trace.moves)
        if (m.kind == Rs274Reference::MoveKind::Traverse) lowest = std::min(lowest, m.end.z);
    EXPECT_NEAR(lowest, (kTapTop + kTapClear) * kMmPerInch, 1e-3) << op.GetGcodeText();
}

// The tap's repetitions are the first hole's L word, with four decimals. Each count the pattern
// accepts keeps its program and the reference taps the first hole that many times and the
// second once; each that the reference refuses, or that leaves a hole untapped, is refused.
struct TapWordCase {
    const char* name;
    double reps;
    const char* word;  // the L word as written
    int taps;          // of the first hole, when accepted
};

class TapRepetitions : public testing::TestWithParam<TapWordCase> {};

TEST_P(TapRepetitions, TapEveryHoleOnTheReferenceOrAreRefused)
{
    const auto& c = GetParam();
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    JobSetup job = TapJob();
    ToolRecord tool = FloatingTap(c.reps);
    opHoleLine op = TwoTappedHoles();
    const std::string refusal = op.Validate(job, &tool);
    op.GenerateGCode(job, tool);
    const std::string& program = op.GetGcodeText();
    EXPECT_EQ(program, std::string("G00 Z1.0000 \r\n"
                                   "G94\r\n"
                                   "G84 X 0.0000  Y 0.0000  Z -0.5000  R 0.3500  L ") +
                           c.word + "  F 25.00 \r\n"
                                    "X 2.0000  Y 0.0000 \r\n"
                                    "G80\r\n");

    const auto trace = RunTapped(rs274, program);
    int taps[2] = {0, 0};
    for (const auto& m : trace.moves) {
        const bool down = m.kind == Rs274Reference::MoveKind::Feed &&
                          std::fabs(m.end.z - kTapDepth * kMmPerInch) < 1e-3 && std::fabs(m.end.y) < 1e-3;
        for (int hole = 0; hole < 2; ++hole)
            if (down && std::fabs(m.end.x - hole * kTapStep * kMmPerInch) < 1e-3) ++taps[hole];
    }
    if (c.taps > 0) {
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(trace.error, "");
        EXPECT_EQ(taps[0], c.taps);
        EXPECT_EQ(taps[1], 1);
    } else {
        EXPECT_EQ(refusal, kTapRepsMessage);
        EXPECT_TRUE(trace.error != "" || taps[0] == 0 || taps[1] == 0) << "the reference tapped both holes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Taps, TapRepetitions,
    testing::Values(TapWordCase{"none as a new tool holds", 0, "0.0000", 0},
                    TapWordCase{"negative", -1, "-1.0000", 0},
                    TapWordCase{"half", 0.5, "0.5000", 0},
                    TapWordCase{"written below one", 0.99994, "0.9999", 0},
                    TapWordCase{"written as one from below", 0.99996, "1.0000", 1},
                    TapWordCase{"once", 1, "1.0000", 1},
                    TapWordCase{"written as one from above", 1.00004, "1.0000", 1},
                    TapWordCase{"one and a half", 1.5, "1.5000", 0},
                    TapWordCase{"twice", 2, "2.0000", 2},
                    TapWordCase{"two and a half", 2.5, "2.5000", 0},
                    TapWordCase{"three times", 3, "3.0000", 3},
                    TapWordCase{"a thousand times", 1000, "1000.0000", 1000}),
    CaseName<TapWordCase>);

// The tool holds threads per inch in an inch job and the pitch in a metric one; an inch value
// below 1 is no thread count but a pitch in inches.
struct TapFeedCase {
    const char* name;
    int units;
    double pitch, rpm;
    const char* feed;
};

class TapFeeds : public testing::TestWithParam<TapFeedCase> {};

TEST_P(TapFeeds, FollowTheJobsUnits)
{
    const auto& c = GetParam();
    ToolRecord tool;
    tool.TapPitch = c.pitch;
    tool.TapRPM = c.rpm;
    EXPECT_EQ(FormatFeedRate(TapFeed(tool, c.units)), std::string(c.feed) + " ");
}

INSTANTIATE_TEST_SUITE_P(
    Taps, TapFeeds,
    testing::Values(TapFeedCase{"inch 20 threads per inch", 0, 20, 300, "15.00"},
                    TapFeedCase{"inch one thread per inch", 0, 1, 300, "300.00"},
                    TapFeedCase{"inch pitch below 1 in inches", 0, 0.05, 500, "25.00"},
                    TapFeedCase{"metric M8 pitch", 1, 1.25, 500, "625.00"},
                    TapFeedCase{"metric coarse pitch above 1", 1, 3, 200, "600.00"},
                    TapFeedCase{"no pitch", 0, 0, 300, "0.00"}),
    CaseName<TapFeedCase>);

// The emitter writes what the record holds; the pattern's checks refuse such a tap.
TEST(HoleCycle, ZeroTapValuesAreWrittenAsTheyAre)
{
    JobSetup job;
    ToolRecord tool;
    tool.TapHolder = 1;
    HoleLineParams p;
    p.Num = 1;
    p.Type = kHoleTapped;
    p.HoleDia = 0.25;
    opHoleLine op(p);
    op.GenerateGCode(job, tool);
    EXPECT_EQ(op.GetGcodeText(),
              "G00 Z0.0000 \r\n"
              "G94\r\n"
              "G84 X 0.0000  Y 0.0000  Z 0.0000  R 0.0000  L 0.0000  F 0.00 \r\n"
              "G80\r\n");
}

}  // namespace

namespace {

ToolRecord EndMill()
{
    ToolRecord tool;
    tool.ToolDia = 0.25;
    tool.Feed = 10;
    tool.Plunge = 5;
    return tool;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A pocketed hole: one circular pocket at half the tool's diameter between rings, clockwise.
TEST(HoleCycle, PocketedHoleIsAClockwiseCircularPocket)
{
    JobSetup job;
    job.Rapid = 1;
    job.Clear = 0.1;
    HoleLineParams p;
    p.Num = 1;
    p.Depth = -0.5;
    p.Peck = 1;
    p.Type = kHolePocketed;
    p.HoleDia = 0.75;
    ToolRecord tool = EndMill();
    opHoleLine op(p);
    op.GenerateGCode(job, tool);
    EXPECT_EQ(op.GetGcodeText(),
              "G00 Z1.0000 \r\n"
              "X0.0000 Y0.0000 \r\n"
              "Z0.1000 \r\n"
              "G01 Z-0.5000 F5.00 \r\n"
              "G02 X0.0625 I0.0312 F10.00 \r\n"
              "X-0.1250 I-0.0938 \r\n"
              "X0.1875 I0.1562 \r\n"
              "X-0.2500 I-0.2188 \r\n"
              "X0.2500 I0.2500 \r\n"
              "X-0.2500 I-0.2500 \r\n"
              "G00 Z-0.4000 \r\n"
              "Z1.0000 \r\n");
}

// Milled holes of a turned outline: the writer turns the circle moves, and an empty line
// follows each of the four edges, the empty fourth edge of a 2 x 2 array included.
TEST(HoleCycle, MilledOutlineIsTurnedAndSplitByEdges)
{
    HoleRectangleParams r;
    r.NumLength = 2;
    r.NumWidth = 2;
    r.Length = 2;
    r.Width = 1;
    r.Orign = 3;
    r.Depth = -0.2;
    r.Peck = 1;
    r.Type = kHoleMilled;
    r.HoleDia = 1;
    r.RotAngle = 90;
    JobSetup job;
    job.Rapid = 1;
    job.Clear = 0.1;
    ToolRecord tool = EndMill();
    opHoleRectangle op(r);
    op.GenerateGCode(job, tool);
    const std::string hole =
        "Z0.1000 \r\n"
        "G01 Z0.0000 F5.00 \r\n"
        "Z-0.2000 \r\n";
    EXPECT_EQ(op.GetGcodeText(),
              "(Rotated around X,Y orign by 90.0000 degrees)\r\n"
              "G00 Z1.0000 \r\n"
              "X0.0000 Y0.3750 \r\n" + hole +
              "G02 X-0.0000 Y-0.3750 I-0.0000 J-0.3750 F10.00 \r\n"
              "X0.0000 Y0.3750 I0.0000 J0.3750 \r\n"
              "G00 Z1.0000 \r\n"
              "X0.0000 Y2.3750 \r\n" + hole +
              "G02 X0.0000 Y1.6250 I-0.0000 J-0.3750 F10.00 \r\n"
              "X0.0000 Y2.3750 I0.0000 J0.3750 \r\n"
              "G00 Z1.0000 \r\n"
              "\r\n"
              "X-1.0000 \r\n" + hole +
              "G02 X-1.0000 Y1.6250 I-0.0000 J-0.3750 F10.00 \r\n"
              "X-1.0000 Y2.3750 I-0.0000 J0.3750 \r\n"
              "G00 Z1.0000 \r\n"
              "\r\n"
              "X-1.0000 Y0.3750 \r\n" + hole +
              "G02 X-1.0000 Y-0.3750 I-0.0000 J-0.3750 F10.00 \r\n"
              "X-1.0000 Y0.3750 I-0.0000 J0.3750 \r\n"
              "G00 Z1.0000 \r\n"
              "\r\n"
              "\r\n");
    // The full array and the drilled types write no edge lines.
    r.Pattern = 1;
    opHoleRectangle full(r);
    full.GenerateGCode(job, tool);
    EXPECT_EQ(full.GetGcodeText().find("\r\n\r\n"), std::string::npos);
}

// Every milled hole is an inside cut of its own with the circle's comments; no canned cycle is
// opened or closed, and the hole record keeps its peck although the cuts adjust their step.
TEST(HoleCycle, MilledHolesAreInsideCutsOneByOne)
{
    SetZStepStrategy("Equal ");
    JobSetup job;
    job.Rapid = 1;
    job.Clear = 0.1;
    job.UseGcodeComments = true;
    HoleCircleParams p;
    p.Num = 3;
    p.Dia = 4;
    p.Depth = -0.5;
    p.Peck = 0.3;
    p.Type = kHoleMilled;
    p.HoleDia = 1;
    ToolRecord tool = EndMill();
    opHoleCircle op(p);
    const std::string line = op.GetJobLine();
    op.GenerateGCode(job, tool);
    SetZStepStrategy("");
    const std::string& text = op.GetGcodeText();
    EXPECT_EQ(text.rfind("(***Hole Circle***)\r\n", 0), 0u);
    EXPECT_EQ(Count(text, "(***Cut Circle***)\r\n(Inside)\r\n"), 3u);
    EXPECT_EQ(Count(text, "Zstep: 0.2500 )"), 3u);  // equal passes of the 0.5 depth
    EXPECT_EQ(Count(text, "G02 "), 6u);              // clockwise, two passes a hole
    EXPECT_EQ(Count(text, "G03 "), 0u);
    EXPECT_EQ(Count(text, "G80"), 0u);
    EXPECT_NE(text.find("(Xorign: -1.0000  Yorign: 1.7321  Dia: 1.0000 Dir: 00  )"), std::string::npos);
    EXPECT_EQ(op.GetJobLine(), line);
}

}  // namespace
