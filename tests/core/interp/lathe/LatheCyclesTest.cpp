// The lathe's canned cycles: the turning cycles along Z and X and the drilling cycles on the
// mill's bodies, as the moves they queue.
#include "tests/core/interp/lathe/LatheRig.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The short names keep the move tables below readable. They are also compared with the codes of
// raw queued commands, so they must stay equal to those.
constexpr int R = LatheRig::kRapid, F = LatheRig::kFeed;

void ExpectMoves(const std::vector<LatheMove>& got, const std::vector<LatheMove>& want)
{
    // A wrong count leaves the helper here, before an index can run past the shorter list, but the
    // calling test goes on. The small tolerance below absorbs the rounding of repeated additions
    // and subtractions.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, want[i].code) << "move " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << "move " << i;
        EXPECT_NEAR(got[i].z, want[i].z, 1e-12) << "move " << i;
    }
}

// Pecks of 0.3 reach -0.3, -0.6 and -0.9, and the last feed covers the remaining 0.1. After each
// peck the tool rapids out to R and back to 0.01 above the depth reached, so to -0.29 after the
// first. The two closing rapids go to R and to the start level, which are both 0 here.
TEST(LatheTurningCycles, G83PecksFromTheRLevelAndBacksOffShortOfEachDepth)
{
    LatheRig rig(false);
    rig.interp.init_modal_state(200, 10.0, 0, 0, 0);
    // A feed per revolution is refused while parameter 2132 is zero, so a speed is given after the
    // new initialisation.
    rig.P(2132) = 500;
    ASSERT_EQ(rig.Line("F0.01"), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G83 Z-1 R0 Q0.3"), 0);
    const double c = 0.01;
    ExpectMoves(rig.Moves(), {{R, 0, 0},
                              {F, 0, -0.3}, {R, 0, 0}, {R, 0, -0.3 + c},
                              {F, 0, -0.6}, {R, 0, 0}, {R, 0, -0.6 + c},
                              {F, 0, -0.9}, {R, 0, 0}, {R, 0, -0.9 + c},
                              {F, 0, -1.0}, {R, 0, 0}, {R, 0, 0}});
}

// Pecks of 0.25 reach -0.75 after three, and the fourth would end exactly at the bottom. It must
// merge with the final feed, or a fifth feed of no length would appear.
TEST(LatheTurningCycles, G83LeavesOutTheLastPeckWhenTheDepthIsAWholeNumberOfPecks)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Line("F0.1"), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G83 Z-1 R0 Q0.25"), 0);
    int feeds = 0;
    for (const LatheMove& m : rig.Moves()) feeds += m.code == F;
    EXPECT_EQ(feeds, 4);  // three pecks and the bottom
    ASSERT_EQ(rig.Line("G83 Z-1 R0 Q0"), 0);  // the whole depth at once
    // The new count expects the second cycle's feed alone, so it relies on Moves having taken the
    // first cycle's commands off the queue.
    feeds = 0;
    for (const LatheMove& m : rig.Moves()) feeds += m.code == F;
    EXPECT_EQ(feeds, 1);
}

// From Z5, R-1 puts the R level at 4, and W-3 counted from there puts the bottom at 1. The tool
// retracts to 4 and then to the start at 5, so the cycle leaves the position unchanged.
TEST(LatheTurningCycles, G83MeasuresRFromTheStartAndWFromR)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F0.1", "G0 X0 Z5"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G83 W-3 R-1 Q0"), 0);
    ExpectMoves(rig.Moves(), {{R, 0, 5}, {R, 0, 4}, {F, 0, 1}, {R, 0, 4}, {R, 0, 5}});
    EXPECT_EQ(rig.P(5023), 5);
}

// The feed out is set to 0.4 and then put back to 0.2. Comparing the doubles exactly works because
// doubling a binary floating-point number does not round.
TEST(LatheTurningCycles, G85ReturnsAtTwiceTheFeedAndRestoresIt)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F0.2", "G0 X0 Z0"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G85 Z-2 R0 P0.5"), 0);
    std::vector<double> feeds;
    for (const QueuedCommand& c : rig.Take(TV_CANON_SET_FEED_RATE)) feeds.push_back(c.values[0]);
    EXPECT_EQ(feeds, (std::vector<double>{0.4, 0.2}));
    EXPECT_EQ(rig.P(2134), 0.2);
}

// Z stays at -3 while X goes from 10 to 4. R0 makes the start the R level, so a single rapid comes
// before the feed, but the retracts to R and to the start are both queued.
TEST(LatheTurningCycles, G87DrillsAlongXWithTheToolsDirection)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F0.1", "G0 X10 Z-3"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G87 X4 R0 Q0"), 0);
    ExpectMoves(rig.Moves(), {{R, 10, -3}, {F, 4, -3}, {R, 10, -3}, {R, 10, -3}});
}

TEST(LatheTurningCycles, G84TapsInAndOutWithTheSpindleReversedAndM29AsksForARigidTap)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F1", "M3", "G0 X0 Z5"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G84 Z-5 R0"), 0);
    std::vector<int> spindle;
    std::vector<LatheMove> moves;
    // Take empties the queue, so moves and spindle commands have to be sorted out of one pass over
    // it.
    for (const QueuedCommand& c : rig.Take()) {
        if (c.code == TV_CANON_SPINDLE_CW || c.code == TV_CANON_SPINDLE_CCW) spindle.push_back(c.code);
        if (c.code == R || c.code == F) moves.push_back({c.code, c.values[0], c.values[2]});
    }
    ExpectMoves(moves, {{R, 0, 5}, {F, 0, -5}, {F, 0, 5}, {R, 0, 5}});
    // The spindle was turning clockwise after M3: it reverses at the bottom for the way out, and
    // the original direction is restored at the end.
    EXPECT_EQ(spindle, (std::vector<int>{TV_CANON_SPINDLE_CCW, TV_CANON_SPINDLE_CW}));
    ASSERT_EQ(rig.Line("M29"), 0);
    EXPECT_EQ(rig.Line("G84 Z-5 R0"), kErrorFeatureNotSupported);  // no rigid tapping here
}

// The start is X0 and the step 0.5, so the first hole is at 0.5 and the third at 1.5; stepping
// after each hole would give 0, 0.5 and 1. The last check shows that the cycle stays the active
// motion.
TEST(LatheDrillingCycles, G81Point1RepeatsWithTheUIncrementBeforeEachHole)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F0.1", "G17", "G0 X0 Y0 Z2"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G81.1 Z-1 R1 U0.5 L3"), 0);
    std::vector<double> holes;
    for (const LatheMove& m : rig.Moves())
        if (m.code == F) holes.push_back(m.x);
    EXPECT_EQ(holes, (std::vector<double>{0.5, 1.0, 1.5}));
    EXPECT_EQ(rig.P(4001), 811);
}

TEST(LatheDrillingCycles, TappingAndBoringCodesKeepToTheirPlanes)
{
    for (const auto& [plane, line] : {std::pair{"G17", "G84.1 Z-1 R1"}, std::pair{"G18", "G84.2 Y-1 R1"},
                                      std::pair{"G17", "G86.1 Z-1 R1 P1"}, std::pair{"G19", "G84.3 X-1 R1"}}) {
        // A new rig for each pair, so that neither the plane nor a cycle of the previous pair is
        // still active.
        LatheRig rig(false);
        ASSERT_EQ(rig.Line(plane), 0);
        EXPECT_EQ(rig.Line(line), kErrorBugFunctionShouldNotHaveBeenCalled) << plane << " " << line;
    }
}

// A drilling cycle block in each plane with every word a body may need, from above the hole.
struct PlaneCase {
    const char* select;
    const char* axis;  // the drilling axis
};
constexpr PlaneCase kPlaneXY{"G17", "Z"}, kPlaneZX{"G18", "Y"}, kPlaneYZ{"G19", "X"};

// For the ZX plane and G81.1 the last line reads "G81.1 Y-1 R2 P0.5 Q0.5 I0.1 J0.1 K-0.5". The
// spindle is started because several cycles refuse to run with it stopped, and the preference is
// set for the rigid tap of G84.2. A failure during the set-up is returned as if it were the
// cycle's result, so the caller's comparison reports it.
int RunCycle(const PlaneCase& plane, const std::string& code, const std::string& r = "R2")
{
    LatheRig rig(false);
    rig.controller.preferences.enable_step_dir_rtap = true;
    const int setUp = rig.Lines({"F0.1", plane.select, "G98.1", "M3 S500", "G0 X5 Y5 Z5"});
    if (setUp != 0) return setUp;
    return rig.Line(code + " " + plane.axis + "-1 " + r + " P0.5 Q0.5 I0.1 J0.1 K-0.5");
}

// G84.1 and G86.1 leave out the XY plane, G84.2 runs in that plane alone, and G84.3 runs in none.
// Both outcomes are checked for every code, so adding a plane to a cycle means changing its row
// here.
TEST(LatheDrillingCycles, EachCodeRunsInItsPlanesAndIsRefusedInTheOthers)
{
    const struct {
        const char* code;
        bool xy, zx, yz;
    } codes[] = {
        {"G73.1", true, true, true},   {"G81.1", true, true, true},  {"G82.1", true, true, true},
        {"G83.1", true, true, true},   {"G84.1", false, true, true}, {"G84.2", true, false, false},
        {"G84.3", false, false, false}, {"G85.1", true, true, true},  {"G86.1", false, true, true},
        {"G87.1", true, true, true},   {"G88.1", true, true, true},  {"G89.1", true, true, true},
    };
    for (const auto& c : codes) {
        for (const auto& [plane, runs] :
             {std::pair{kPlaneXY, c.xy}, std::pair{kPlaneZX, c.zx}, std::pair{kPlaneYZ, c.yz}}) {
            SCOPED_TRACE(std::string(c.code) + " " + plane.select);
            EXPECT_EQ(RunCycle(plane, c.code), runs ? 0 : kErrorBugFunctionShouldNotHaveBeenCalled);
        }
    }
}

// R is an absolute level in these cycles, unlike the turning cycles: R-2 lies below the bottom at
// -1 although the start is at 5. Equal levels, as with R-1, are accepted.
TEST(LatheDrillingCycles, ACycleWhoseRLevelLiesBelowItsBottomIsRefusedNamingThePlane)
{
    for (const auto& [plane, error] : {std::pair{kPlaneXY, kErrorRLessThanZInCycleInXyPlane},
                                       std::pair{kPlaneZX, kErrorRLessThanYInCycleInXzPlane},
                                       std::pair{kPlaneYZ, kErrorRLessThanXInCycleInYzPlane}}) {
        SCOPED_TRACE(plane.select);
        EXPECT_EQ(RunCycle(plane, "G81.1", "R-2"), error);
        EXPECT_EQ(RunCycle(plane, "G81.1", "R-1"), 0) << "R at the bottom drills nothing, but is no error";
    }
}

TEST(LatheDrillingCycles, APlaneThatIsNoneOfTheThreeIsRefusedBeforeAnyMove)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F0.1", "G17", "G0 X5 Y5 Z5"}), 0);
    rig.Take();
    // Parameter 4002 holds the plane's code times ten, 170, 180 or 190. Writing it directly
    // produces a plane that those three codes do not give.
    rig.P(4002) = 175;
    EXPECT_EQ(rig.Line("G81.1 Z-1 R2"), kErrorBugPlaneNotXyYzOrXz);
    EXPECT_STREQ(rig.state.error_stack[0].data(), "convert_cycle");
    EXPECT_TRUE(rig.Moves().empty());
}

// The first block fails because no dwell is remembered yet. The second stores 0.5, which the
// third, written without P, picks up.
TEST(LatheDrillingCycles, G82Point1OutsideTheXYPlaneWantsPFirstAndRemembersItAfter)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F0.1", "G18", "G0 X0 Y5 Z0"}), 0);
    EXPECT_EQ(rig.Line("G82.1 Y-1 R2"), kErrorDwellTimePWordMissingWithG82);
    ASSERT_EQ(rig.Line("G82.1 Y-1 R2 P0.5"), 0);
    ASSERT_EQ(rig.Line("G82.1 Y-2 R2"), 0);
    EXPECT_EQ(rig.state.cycle_dwell, 0.5);
}

TEST(LatheDrillingCycles, ARotaryWordTurnsTheAxisBeforeTheCycle)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F0.1", "G17", "G0 X0 Y0 Z2"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G81.1 Z-1 R1 A20"), 0);
    const auto feeds = rig.Take(TV_CANON_STRAIGHT_FEED);
    ASSERT_FALSE(feeds.empty());
    // The first feed already carries A20 while Z is still at the starting 2: the axis turns above
    // the part, before the tool goes down.
    EXPECT_EQ(feeds[0].values[3], 20);
    EXPECT_EQ(feeds[0].values[2], 2);
}

// The commands of a lathe drilling cycle as short texts: moves as their kind and their level on
// the drilling axis (`axis`: 0 X, 1 Y, 2 Z), "SYNC" only where no spindle wait follows it.
std::vector<std::string> Steps(LatheRig& rig, int axis)
{
    // Take empties the queue, so a second call on the same rig describes only what was queued
    // since the first.
    const std::vector<QueuedCommand> commands = rig.Take();
    std::vector<std::string> steps;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const QueuedCommand& c = commands[i];
        const auto level = [&] {
            std::ostringstream text;
            // Stream output drops trailing zeros, so a level of 5.0 gives "T5" and -0.5 gives
            // "F-0.5". The expected lists depend on this format.
            text << c.values[std::size_t(axis)];
            return text.str();
        };
        switch (c.code) {
        case TV_CANON_STRAIGHT_TRAVERSE: steps.push_back("T" + level()); break;
        case TV_CANON_STRAIGHT_FEED: steps.push_back("F" + level()); break;
        case TV_CANON_DWELL: steps.push_back("DWELL"); break;
        case TV_CANON_SPINDLE_STOP: steps.push_back("STOP SPINDLE"); break;
        case TV_CANON_SPINDLE_CW: steps.push_back("CW"); break;
        case TV_CANON_SPINDLE_CCW: steps.push_back("CCW"); break;
        case TV_CANON_STOP: steps.push_back("PROGRAM STOP"); break;
        case TV_CANON_HOLD: steps.push_back("HOLD"); break;
        case TV_CANON_RIGID_TAP: {
            std::ostringstream text;
            // These two values are read from fixed places, whatever axis was passed in.
            text << "RIGID " << c.values[2] << " " << c.values[3];
            steps.push_back(text.str());
            break;
        }
        case TV_CANON_SYNC:
            // The size test must come first, because a SYNC at the end of the queue has no next
            // command to look at.
            if (i + 1 == commands.size() || commands[i + 1].code != TV_CANON_WAIT_SPINDLE) steps.push_back("SYNC");
            break;
        // Other commands, such as feed rates and spindle waits, are dropped, so they can change
        // without breaking the expected lists.
        default: break;
        }
    }
    return steps;
}

TEST(LatheDrillingCycles, G88Point1BoresDwellsStopsTheSpindleAndStopsTheProgram)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F0.1", "G17", "M3", "G0 X0 Y0 Z2"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G88.1 Z-1 R1 P0.5"), 0);
    // No move follows the feed to -1: the program stops with the tool at the bottom and the
    // spindle still, and the spindle command comes after the stop.
    EXPECT_EQ(Steps(rig, 2), (std::vector<std::string>{"T2", "T1", "F-1", "DWELL", "STOP SPINDLE", "PROGRAM STOP", "CW"}));
    ASSERT_EQ(rig.Line("M5"), 0);
    EXPECT_EQ(rig.Line("G88.1 Z-1 R1 P0.5"), kErrorSpindleNotTurningInG88);
}

TEST(LatheDrillingCycles, G86Point1AndG87Point1BoreWithoutTheMillsSynchronisations)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F0.1", "G18", "M3", "G0 X0 Y5 Z0"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G86.1 Y-1 R2 P0.5"), 0);
    // Steps would show a SYNC that has no spindle wait after it, so a list without one also proves
    // that none was queued.
    EXPECT_EQ(Steps(rig, 1), (std::vector<std::string>{"T5", "T2", "F-1", "DWELL", "STOP SPINDLE", "T2", "CW"}));
    ASSERT_EQ(rig.Line("M4"), 0);
    ASSERT_EQ(rig.Line("G86.1 Y-1 R2 P0.5"), 0);
    EXPECT_EQ(Steps(rig, 1).back(), "CCW") << "the spindle turns again as it turned";

    ASSERT_EQ(rig.Lines({"G80", "G17", "M3", "G0 X0 Y0 Z5"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G87.1 X1 Y0 Z-1 R1 I0.1 J0 K-0.5"), 0);
    // The drilling-axis levels hide the sideways moves by I0.1, which appear as a level repeated
    // by a second traverse. The tool goes down to R at 1, shifts, passes the hole with the spindle
    // stopped, shifts back at -1 and cuts upwards to K at -0.5. The same steps in reverse bring it
    // out again, and only then does the spindle restart.
    EXPECT_EQ(Steps(rig, 2), (std::vector<std::string>{"T5", "T1", "T1", "STOP SPINDLE", "T-1", "T-1", "CW", "F-0.5",
                                                       "F-1", "STOP SPINDLE", "T-1", "T1", "T1", "CW"}));
    ASSERT_EQ(rig.Line("M5"), 0);
    EXPECT_EQ(rig.Line("G87.1 X1 Y0 Z-1 R1 I0.1 J0 K-0.5"), kErrorSpindleNotTurningInG87);
}

TEST(LatheDrillingCycles, G84Point2TapsBackToRThenRapidsToTheClearLevel)
{
    LatheRig rig(false);
    rig.controller.preferences.enable_step_dir_rtap = true;
    ASSERT_EQ(rig.Lines({"F0.1", "G17", "G98.1", "M3", "G0 X0 Y0 Z5"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G84.2 Z-1 R1"), 0);
    const std::vector<std::string> steps = Steps(rig, 2);
    // The length has to be sure before the first three entries are copied and the last one is
    // read. What lies between them is left open.
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(steps.begin(), steps.begin() + 3)),
              (std::vector<std::string>{"T5", "T1", "RIGID -1 1"}));
    EXPECT_EQ(steps.back(), "T5") << "the rapid to the clear level comes after the whole tap";
    ASSERT_EQ(rig.Line("M4"), 0);
    EXPECT_EQ(rig.Line("G84.2 Z-1 R1"), kErrorSpindleNotTurningClockwiseInG842);
}

TEST(LatheDrillingCycles, G84Point1TapsInReversesTheSpindleAndTapsOut)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"F0.1", "G19", "G98.1", "M3", "G0 X5 Y0 Z0"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G84.1 X-1 R2"), 0);
    // With G98.1 active, the feed out runs straight to the clear level 5 and does not stop at R,
    // which is 2. The spindle is stopped before each change of direction.
    EXPECT_EQ(Steps(rig, 0),
              (std::vector<std::string>{"T5", "T2", "F-1", "STOP SPINDLE", "CCW", "F5", "STOP SPINDLE", "CW"}));
    ASSERT_EQ(rig.Line("M4"), 0);
    EXPECT_EQ(rig.Line("G84.1 X-1 R2"), kErrorSpindleNotTurningClockwiseInG84);
}

TEST(LatheDrillingCycles, G83Point1PecksDownBackToRAndToJustShortOfEachDepth)
{
    LatheRig rig(false);
    rig.interp.init_modal_state(200, 10.0, 0, 0, 0);  // an inch machine
    ASSERT_EQ(rig.Lines({"G20", "F0.1", "G17", "G0 X0 Y0 Z1"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G83.1 Z-0.5 R0.1 Q0.2"), 0);
    // The clearance is a float widened to double. It differs from 0.01 by about 2e-10, more than
    // the 1e-12 that ExpectMoves allows, so a plain 0.01 would fail.
    const double c = double(0.01f);
    std::vector<LatheMove> want = {{R, 0, 1}, {R, 0, 0.1}};
    // From R at 0.1, pecks of 0.2 reach -0.1 and -0.3. The next would reach the bottom at -0.5, so
    // it is written as the final feed, with no return towards the hole after it.
    for (const double depth : {0.1 - 0.2, 0.1 - 0.2 - 0.2})
        want.insert(want.end(), {{F, 0, depth}, {R, 0, 0.1}, {R, 0, depth + c}});
    want.insert(want.end(), {{F, 0, -0.5}, {R, 0, 0.1}});
    ExpectMoves(rig.Moves(), want);
}

TEST(LatheDrillingCycles, G73Point1BacksOffByTheChipBreakRetractAsItStandsInMillimetres)
{
    LatheRig rig(false);
    ASSERT_EQ(rig.Lines({"G21", "F0.1", "G17", "G0 X0 Y0 Z5"}), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G73.1 Z-10 R1 Q4"), 0);
    const double retract = rig.state.peck_retract;  // 0.025
    // The clearance is converted to millimetres, 0.254, while the retract is used as it stands.
    // After the first peck to -3 the tool therefore backs off to -2.975 and then to -2.746.
    const double c = double(0.01f) * 25.4;
    std::vector<LatheMove> want = {{R, 0, 5}, {R, 0, 1}};
    for (const double depth : {1.0 - 4.0, 1.0 - 4.0 - 4.0})
        want.insert(want.end(), {{F, 0, depth}, {R, 0, depth + retract}, {R, 0, depth + c}});
    want.insert(want.end(), {{F, 0, -10}, {R, 0, 1}});
    ExpectMoves(rig.Moves(), want);
    EXPECT_NEAR(retract, 0.025, 1e-7);
}

}  // namespace
