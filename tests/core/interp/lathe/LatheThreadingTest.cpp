// The lathe's threading cycles G92 and G76, the turning pass G90.2 and the thread move G32.
#include "tests/core/interp/lathe/LatheRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int R = LatheRig::kRapid, F = LatheRig::kFeed, T = LatheRig::kThread;

// The lists are compared in order. The default tolerance suits ends that follow exactly from the
// program; a caller whose expected values are typed to twelve decimals passes a wider one.
void ExpectMoves(const std::vector<LatheMove>& got, const std::vector<LatheMove>& want, double tolerance = 1e-12)
{
    // A fatal failure leaves only this helper, before the loop could index past the shorter list;
    // the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, want[i].code) << "move " << i;
        EXPECT_NEAR(got[i].x, want[i].x, tolerance) << "move " << i;
        EXPECT_NEAR(got[i].z, want[i].z, tolerance) << "move " << i;
    }
}

// A radius lathe at X12 Z2 cutting a thread of lead 1.5.
struct ThreadRig : LatheRig {
    // In radius mode the X words are the X of the queued moves, so expected values can be read
    // straight off the program.
    ThreadRig() : LatheRig(false)
    {
        EXPECT_EQ(Lines({"G18", "F1.5", "G0 X12 Z2"}), 0);
        // Drops the setup's own moves, so index 0 in a test is the first move of its cycle.
        Take();
    }
};

TEST(LatheG92, AStraightThreadEndsOnePullOutShortAndLeavesOutward)
{
    ThreadRig rig;
    ASSERT_EQ(rig.Line("G92 X10 Z-20"), 0);
    // The thread stops one lead short, at -20 + 1.5 = -18.5, and the pull-out then gains 1.5 in X
    // while it runs to Z-20. Both rapids after it lead back to the start point.
    ExpectMoves(rig.Moves(), {{R, 10, 2}, {T, 10, -18.5}, {T, 11.5, -20}, {R, 12, -20}, {R, 12, 2}});
    // 4001 holds the motion code times ten, so G92 reads 920 and G90.2 reads 902.
    EXPECT_EQ(rig.P(4001), 920);
}

TEST(LatheG92, ThePullOutIsClampedToATenthAndTwelvePointSevenLeads)
{
    // With the lead of 1.5 the limits are 0.1 * 1.5 = 0.15 and 12.7 * 1.5 = 19.05. The thread to
    // Z-40 is long enough to hold the larger one.
    for (const auto& [leads, pull_out] : {std::pair{0.0, 0.15}, std::pair{50.0, 19.05}}) {
        ThreadRig rig;
        rig.P(5130) = leads;
        ASSERT_EQ(rig.Line("G92 X10 Z-40"), 0);
        const auto moves = rig.Moves();
        ASSERT_EQ(moves.size(), 5u);
        EXPECT_NEAR(moves[1].z, -40 + pull_out, 1e-12);
        EXPECT_NEAR(moves[2].x, 10 + pull_out, 1e-12);
    }
}

TEST(LatheG92, ABlockWithOnlyXRepeatsTheThreadAtTheRememberedZAndTaper)
{
    ThreadRig rig;
    ASSERT_EQ(rig.Lines({"G92 X10 Z-20 R-1", "X9.5"}), 0);
    const auto moves = rig.Moves();
    ASSERT_EQ(moves.size(), 10u);
    // A pass is five moves, so the second begins at index 5. Its start is X9.5 with the remembered
    // R-1 added: 8.5.
    EXPECT_DOUBLE_EQ(moves[5].x, 8.5);  // the taper start of the second pass
    EXPECT_DOUBLE_EQ(moves[7].z, -20);
}

TEST(LatheG92, AnotherMotionForgetsTheThreadAndNoZIsThenRefused)
{
    ThreadRig rig;
    ASSERT_EQ(rig.Lines({"G92 X10 Z-20", "G0 X12 Z2"}), 0);
    rig.Take();
    EXPECT_EQ(rig.Line("G92 X10"), kErrorNoZPositionInG92Cycle);
    EXPECT_EQ(rig.Line("G92 Z-10"), kErrorNoXPositionInG92Cycle);
    EXPECT_TRUE(rig.Moves().empty());
}

TEST(LatheG92, AThreadOfNoLengthIsRefused)
{
    ThreadRig rig;
    // Z2 is where the rig already stands, and it gives the same error as a missing Z.
    EXPECT_EQ(rig.Line("G92 X10 Z2"), kErrorNoZPositionInG92Cycle);
    EXPECT_TRUE(rig.Moves().empty());
}

TEST(LatheG90Point2, OneTurningPassInAndBack)
{
    ThreadRig rig;
    ASSERT_EQ(rig.Line("G90.2 X10 Z-20 R-0.5"), 0);
    // R shifts the start of the cut, 10 - 0.5 = 9.5. The cut is a plain feed that runs the full
    // length to Z-20, with no pull-out.
    ExpectMoves(rig.Moves(), {{R, 9.5, 2}, {F, 10, -20}, {F, 12, -20}, {R, 12, 2}});
    EXPECT_EQ(rig.P(4001), 902);
}

TEST(LatheG76, TheSettingsBlockStoresTheCycleAndMovesNothing)
{
    ThreadRig rig;
    // P is read as three pairs of digits: 02 finishing passes, 10 tenths of a lead of pull-out
    // (stored as 1.0) and a thread angle of 60 degrees.
    ASSERT_EQ(rig.Line("G76 P021060 Q0.1 R0.02 K3"), 0);
    EXPECT_EQ(rig.P(5142), 2);
    EXPECT_EQ(rig.P(5144), 1.0);
    EXPECT_EQ(rig.P(5143), 60);
    EXPECT_EQ(rig.P(5140), 0.1);
    EXPECT_EQ(rig.P(5141), 0.02);
    EXPECT_EQ(rig.P(5145), 3);
    EXPECT_TRUE(rig.Moves().empty());
}

// An outside thread of height 0.92 from X12 Z2 to the root at X9.5 Z-20, lead 1.5: first cut
// 0.4, then 0.4/sqrt(2) and what is left down to the allowance of 0.05, each pass started
// further along Z by tan(30 degrees) times its increment (flank infeed), then one finishing pass.
TEST(LatheG76, AThreadIsCutInDecreasingPassesDownTheFlank)
{
    ThreadRig rig;
    ASSERT_EQ(rig.Lines({"G76 P011060 Q0.1 R0.05 K0", "G76 X9.5 Z-20 P0.92 Q0.4"}), 0);
    // With tan(30 degrees) = 0.57735, z2 is 2 - 0.282843 * 0.57735. The third cut takes the
    // remaining 0.87 - 0.682843 = 0.187157, which gives z3; the finishing pass starts there too.
    const double z2 = 1.836700712324, z3 = 1.728645420856;
    // The crest is at 9.5 + 0.92 = 10.42, so the first pass runs at 10.02. The pull-out rises by
    // the thread height, 10.02 + 0.92 = 10.94, and the rapid that ends a pass already goes to the
    // next one's starting Z.
    ExpectMoves(rig.Moves(),
                {{R, 10.02, 2},         {T, 10.02, -18.5},      {T, 10.94, -20},        {R, 12, -20},
                 {R, 12, z2},           {R, 9.737157287525, z2}, {T, 9.737157287525, -18.5},
                 {T, 10.657157287525, -20}, {R, 12, -20},   {R, 12, z3},            {R, 9.55, z3},
                 {T, 9.55, -18.5},      {T, 10.47, -20},        {R, 12, -20},           {R, 12, z3},
                 {R, 9.5, z3},          {T, 9.5, -18.5},        {T, 10.42, -20},        {R, 12, -20},
                 {R, 12, z3}},
                1e-9);
}

// The same thread in each infeed mode: where each roughing pass starts (X, and Z from the start).
TEST(LatheG76, TheInfeedModesChooseDecreasingOrConstantCutsOnOneOrAlternateFlanks)
{
    struct Start {
        double x, shift;
    };
    // Indexed by K. Modes 0 and 1 decrease the cuts, 2 and 3 keep 0.4 until the last; odd modes
    // alternate flanks. In mode 3 the second pass shifts by 0.4 * 0.57735 = 0.23094 and the third,
    // 0.07 deep, comes back by 0.040415 to 0.190526.
    const std::vector<Start> modes[4] = {
        {{10.02, 0}, {9.737157287525, -0.163299287676}, {9.55, -0.271354579144}},
        {{10.02, 0}, {9.737157287525, 0.163299287676}, {9.55, 0.055243996207}},
        {{10.02, 0}, {9.62, -0.230940067357}, {9.55, -0.271354579144}},
        {{10.02, 0}, {9.62, 0.230940067357}, {9.55, 0.190525555569}},
    };
    for (int mode = 0; mode < 4; ++mode) {
        ThreadRig rig;
        // P starts with 00, so no finishing pass follows and the move count is five times the
        // roughing passes.
        ASSERT_EQ(rig.Line("G76 P001060 Q0.1 R0.05 K" + std::to_string(mode)), 0);
        ASSERT_EQ(rig.Line("G76 X9.5 Z-20 P0.92 Q0.4"), 0);
        const auto moves = rig.Moves();
        ASSERT_EQ(moves.size(), 5 * modes[mode].size()) << mode;
        for (std::size_t pass = 0; pass < modes[mode].size(); ++pass) {
            EXPECT_NEAR(moves[5 * pass].x, modes[mode][pass].x, 1e-9) << mode << " " << pass;
            EXPECT_NEAR(moves[5 * pass].z, 2 + modes[mode][pass].shift, 1e-9) << mode << " " << pass;
        }
    }
}

TEST(LatheG76, TheThreadBlockRefusesWhatItCannotCut)
{
    struct Case {
        const char* line;
        int error;
    };
    // A Z equal to the start is refused although X would move, and Q0 counts as a missing Q. The
    // last case pairs a huge height with a tiny first cut.
    for (const Case& c : {Case{"G76 X9.5 Z-20 P0.9 Q0.4 I1", kErrorSingleLineG76NotSupported},
                          Case{"G76 X9.5 Z-20 Q0.4", kErrorNoPThreadHeightInG76Cycle},
                          Case{"G76 X9.5 Z-20 P0.9", kErrorNoQFirstPassDepthInG76Cycle},
                          Case{"G76 X9.5 Z2 P0.9 Q0.4", kErrorNoXOrZMoveInG76Cycle},
                          Case{"G76 X9.5 Z-20 P0.9 Q0", kErrorNoQFirstPassDepthInG76Cycle},
                          Case{"G76 X9.5 Z-20 P1000 Q0.0000001", kErrorCommandTooLong}}) {
        ThreadRig rig;
        // 5140 is where the settings block keeps its Q; zero leaves no stored value to affect
        // these cases.
        rig.P(5140) = 0;
        EXPECT_EQ(rig.Line(c.line), c.error) << c.line;
        EXPECT_TRUE(rig.Moves().empty()) << c.line;
    }
}

TEST(LatheG76, AKWordInTheThreadBlockIsIgnored)
{
    ThreadRig rig;
    ASSERT_EQ(rig.Line("G76 X9.5 Z-20 P0.9 Q0.4 K1"), 0);
    EXPECT_FALSE(rig.Moves().empty());
}

TEST(LatheG76, TheSettingsBlockRefusesAPWordOfMoreThanSixDigits)
{
    ThreadRig rig;
    // Three pairs of digits hold at most 999999.
    EXPECT_EQ(rig.Line("G76 P1234567"), kErrorIntegerOutOfRange);
}

TEST(LatheG32, AThreadMoveWithoutFeedIsRefusedAndNothingQueued)
{
    ThreadRig rig;
    ASSERT_EQ(rig.Line("G32 X10 Z-5"), 0);
    // G32 is a single thread move, without the approach, pull-out or return of the cycles.
    ExpectMoves(rig.Moves(), {{T, 10, -5}});
    ASSERT_EQ(rig.Line("F0"), 0);
    rig.Take();
    // The refusal shares its error code with a G1 at zero feed.
    EXPECT_EQ(rig.Line("G32 Z-10"), kErrorCannotDoG1WithZeroFeedRate);
    EXPECT_TRUE(rig.Moves().empty());
}

}  // namespace
