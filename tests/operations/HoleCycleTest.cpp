/*
 * Pins down the G-code of drilled and tapped holes by comparing the whole generated text, so a
 * changed blank, decimal or line order fails as well as a wrong number. The parameterized test
 * feeds each table row into the same job, tool and line of holes, generates, and expects a shared
 * opening rapid followed by the row's text. Two single tests cover what the table does not: a list
 * of holes with a gap in its slots, and tap values left unset. Nothing is validated first, so odd
 * types and zeros reach the generator as they stand.
 */
#include "operations/opHolePatterns.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Two holes on a line along X, from (1, 2) to (3, 2), through every drilled cycle.
struct CycleCase {
    const char* name;
    int type;
    // Both matter only to the type 6 rows. Hand 0 expects the right-hand codes, while 1 and 7 both
    // expect left-hand ones; holder 1 expects a floating tap, while 0 and 2 expect a rigid one.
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
    // Feed and plunge differ so that the expected F 12.5000 shows which of them a line of holes
    // drills at.
    tool.Feed = 12.5;
    tool.Plunge = 3;
    tool.TapHand = c.tapHand;
    tool.TapHolder = c.tapHolder;
    tool.TapRPM = 500;
    tool.TapPitch = 0.05;
    tool.TapReps = 1;
    tool.TapDwell = 0.5;
    // Unlike the dwell of 0.5, so the J word tells which one was written: J 0.5000 for the
    // right-hand rigid tap, J 300.0000 for the left-hand one.
    tool.TapRetRPM = 300;
    HoleLineParams p;
    p.Xstart = 1;
    p.Ystart = 2;
    p.Num = 2;
    // The second hole lies at X 1 + 2 = 3, and Y stays 2 because no angle is set.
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
        // Taps: R is the clearance alone, the feed is rpm x pitch with two decimals; G94 once.
        CycleCase{"floating right-hand tap", 6, 0, 1,
                  "G94\r\n"
                  "G84 X 1.0000  Y 2.0000  Z -0.5000  R 0.1000  L 1.0000  F 25.00 \r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        CycleCase{"floating left-hand tap", 6, 1, 1,
                  "G94\r\n"
                  "G74 X 1.0000  Y 2.0000  Z -0.5000  R 0.1000  L 1.0000  F 25.00 \r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        CycleCase{"rigid right-hand tap dwells", 6, 0, 0,
                  "G84.2 X 1.0000  Y 2.0000  Z -0.5000  R 0.1000  L 1.0000  F 25.00  J 0.5000 \r\n"
                  "X 3.0000  Y 2.0000 \r\n"
                  "G80\r\n"},
        CycleCase{"rigid left-hand tap gives the retract speed", 6, 7, 2,
                  "G84.3 X 1.0000  Y 2.0000  Z -0.5000  R 0.1000  L 1.0000  F 25.00  J 300.0000 \r\n"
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
    // Slots 0 to 3 keep their defaults, so this also shows that empty slots before a hole neither
    // write lines nor end the list.
    p.Holes[4] = {-1.25, 0.5, true};
    opHoleList op(p);
    op.GenerateGCode(job, tool);
    EXPECT_EQ(op.GetGcodeText(),
              "G00 Z2.0000 \r\n"
              "G81 X -1.2500  Y 0.5000  Z -1.0000  R 0.0500  F 7.5000 \r\n"
              "G80\r\n");
}

TEST(HoleCycle, ZeroTapValuesAreWrittenAsTheyAre)
{
    JobSetup job;
    ToolRecord tool;
    // Selects the floating tap, hence G84 without a J word. The speed and pitch stay unset, and
    // their product is still written, as F 0.00.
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
