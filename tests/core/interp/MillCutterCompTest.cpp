// Cutter radius compensation of the mill: the exact moves queued for whole contours under G41
// and G42 (outside corners rounded about the programmed corner, inside corners cut at the
// crossing of the offset paths, lead-in and lead-out), the look-ahead scan that finds the next
// move, G40.2, radius and side selection, and the compensation errors.
#include "core/interp/CutterCompCorners.h"
#include "core/interp/InterpreterErrors.h"
#include "tests/support/CaseName.h"
#include "tests/core/interp/MillRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using test_cases::PrintTo;

// A queued move: a straight feed or traverse to (x, y, z), or an arc to (x, y) in plane order
// about (cx, cy) with its turn and axis end.
struct QueuedMove {
    int code;
    double x, y, z;
    double cx = 0, cy = 0;
    int turn = 0;
};

QueuedMove Feed(double x, double y, double z = 0)
{
    return {TV_CANON_STRAIGHT_FEED, x, y, z};
}

QueuedMove Rapid(double x, double y, double z = 0)
{
    return {TV_CANON_STRAIGHT_TRAVERSE, x, y, z};
}

QueuedMove Arc(double x, double y, double cx, double cy, int turn, double z = 0)
{
    return {TV_CANON_ARC_FEED, x, y, z, cx, cy, turn};
}

// A mill with tool 1 of radius 1 whose program runs line by line from its source, so that the
// look-ahead scan reads the lines after the current one.
struct CompRig : MillRig {
    CompRig() { interp.set_tool_value(7, 1, 1.0); }

    // The queued moves, oldest first.
    std::vector<QueuedMove> Moves()
    {
        std::vector<QueuedMove> moves;
        for (const auto& command : Take()) {
            const auto& v = command.values;
            if (command.code == TV_CANON_ARC_FEED)
                moves.push_back(Arc(v[0], v[1], v[2], v[3], int(v[4]), v[5]));
            else if (command.code == TV_CANON_STRAIGHT_FEED || command.code == TV_CANON_STRAIGHT_TRAVERSE)
                moves.push_back({command.code, v[0], v[1], v[2]});
        }
        return moves;
    }
};

void ExpectMoves(const std::vector<QueuedMove>& actual, const std::vector<QueuedMove>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QueuedMove& a = actual[i];
        const QueuedMove& e = expected[i];
        SCOPED_TRACE(testing::Message() << "move " << i);
        EXPECT_EQ(a.code, e.code);
        EXPECT_NEAR(a.x, e.x, 1e-9);
        EXPECT_NEAR(a.y, e.y, 1e-9);
        EXPECT_NEAR(a.z, e.z, 1e-9);
        EXPECT_NEAR(a.cx, e.cx, 1e-9);
        EXPECT_NEAR(a.cy, e.cy, 1e-9);
        EXPECT_EQ(a.turn, e.turn);
    }
}

struct ContourCase {
    const char* name;
    std::string program;
    std::vector<QueuedMove> moves;
};

class MillCompContour : public ::testing::TestWithParam<ContourCase> {};

TEST_P(MillCompContour, QueuesTheOffsetPath)
{
    // A preview keeps no line's starting state but where the line may look ahead: the path is
    // the same.
    for (const bool lineBackups : {true, false}) {
        SCOPED_TRACE(lineBackups ? "with line backups" : "without line backups");
        CompRig rig;
        rig.interp.set_line_backups(lineBackups);
        ASSERT_EQ(rig.Run(GetParam().program), 0);
        ExpectMoves(rig.Moves(), GetParam().moves);
    }
}

// The square (0, 0) (0, 10) (10, 10) (10, 0) run clockwise, entered from (-5, -5) and left there.
const std::string kSquareCw = "Y10\nX10\nY0\nX0\nG40 G1 X-5 Y-5\n";
// sqrt(24) / 5 and 1 / 5: where the tangent from (-5, 0) touches the unit circle.
const double kTouchX = -0.2;
const double kTouchY = -std::sqrt(24.0) / 5;
// 1 / sqrt(5): a component of the unit direction (1, -2) / sqrt(5).
const double kFifth = 1 / std::sqrt(5.0);

INSTANTIATE_TEST_SUITE_P(
    Contours, MillCompContour,
    ::testing::Values(
        // G41 keeps the tool outside the clockwise square: every corner is rounded about the
        // programmed corner; the lead-in ends at the first side's offset start, the lead-out
        // leaves from the last side's offset end.
        ContourCase{"SquareLeftOutside",
                    "G0 X-5 Y-5\nG41 D1\nG1 X0 Y0 F100\n" + kSquareCw,
                    {Rapid(-5, -5), Feed(-1, 0), Feed(-1, 10), Arc(0, 11, 0, 10, -1), Feed(10, 11),
                     Arc(11, 10, 10, 10, -1), Feed(11, 0), Arc(10, -1, 10, 0, -1), Feed(0, -1), Feed(-5, -5)}},
        // G42 keeps it inside: the corners end where the offset sides cross; lead-in and
        // lead-out are tangent to the tool circle about (0, 0) and joined to the side by an arc.
        ContourCase{"SquareRightInside",
                    "G0 X-5 Y-5\nG42 D1\nG1 X0 Y0 F100\n" + kSquareCw,
                    {Rapid(-5, -5), Feed(0.6, -0.8), Arc(1, 0, 0, 0, 1), Feed(1, 9), Feed(9, 9), Feed(9, 1),
                     Feed(0, 1), Arc(-0.8, 0.6, 0, 0, 1), Feed(-5, -5)}},
        // An L run clockwise under G41: its concave corner at (10, 10) is cut at (11, 11).
        ContourCase{"LShapeLeft",
                    "G0 X-5 Y0\nG41 D1\nG1 X0 Y0 F100\nY20\nX10\nY10\nX20\nY0\nX0\nG40 G1 X-5 Y0\n",
                    {Rapid(-5, 0), Feed(-1, 0), Feed(-1, 20), Arc(0, 21, 0, 20, -1), Feed(10, 21),
                     Arc(11, 20, 10, 20, -1), Feed(11, 11), Feed(20, 11), Arc(21, 10, 20, 10, -1), Feed(21, 0),
                     Arc(20, -1, 20, 0, -1), Feed(0, -1), Arc(kTouchX, kTouchY, 0, 0, -1), Feed(-5, 0)}},
        // The same L under G42 runs inside it: the concave corner becomes outside and is rounded.
        ContourCase{"LShapeRight",
                    "G0 X-5 Y-5\nG42 D1\nG1 X0 Y0 F100\nY20\nX10\nY10\nX20\nY0\nX0\nG40 G1 X-5 Y-5\n",
                    {Rapid(-5, -5), Feed(0.6, -0.8), Arc(1, 0, 0, 0, 1), Feed(1, 19), Feed(9, 19), Feed(9, 10),
                     Arc(10, 9, 10, 10, 1), Feed(19, 9), Feed(19, 1), Feed(0, 1), Arc(-0.8, 0.6, 0, 0, 1),
                     Feed(-5, -5)}},
        // Tangent arcs join without corners: the semicircle about (5, 10) runs at radius 6.
        ContourCase{"ArcBetweenSides",
                    "G0 X-5 Y0\nG41 D1\nG1 X0 Y0 F100\nY10\nG2 X10 Y10 I5 J0\nG1 Y0\nX0\nG40 G1 X-5 Y0\n",
                    {Rapid(-5, 0), Feed(-1, 0), Feed(-1, 10), Arc(11, 10, 5, 10, -1), Feed(11, 0),
                     Arc(10, -1, 10, 0, -1), Feed(0, -1), Arc(kTouchX, kTouchY, 0, 0, -1), Feed(-5, 0)}},
        // Counter-clockwise under G41 the tool runs inside the arc of radius 1 about (10, 1),
        // which is as large as the tool: the arc keeps a radius of 0.0000001.
        ContourCase{"ArcAsLargeAsTheTool",
                    "G0 X0 Y-5\nG41 D1\nG1 X0 Y0 F100\nX10\nG3 X11 Y1 I0 J1\nG1 Y10\nG40 G1 X5 Y10\n",
                    {Rapid(0, -5), Feed(-std::sqrt(24.0) / 5, -0.2), Arc(0, 1, 0, 0, -1), Feed(10, 1),
                     Arc(10.0000001, 1, 10, 1, 1), Feed(10, 10), Feed(5, 10)}},
        // G40.2 extends the sides of a corner to their crossing while that needs at most the
        // radius; a sharper outside corner is closed by three feeds: on by the radius past the
        // offset end, to the radius before the next offset start, onto it.
        ContourCase{"G40_2InsideAndRightAngle",
                    "G0 X-5 Y-5\nG40.2 G41 D1\nG1 X0 Y0 F100\nY10\nX10\n",
                    {Rapid(-5, -5), Feed(-1, 0), Feed(-1, 11), Feed(10, 11)}},
        ContourCase{"G40_2SharpOutsideCorner",
                    "G0 X-5 Y-5\nG40.2 G41 D1\nG1 X0 Y0 F100\nY10\nX5 Y0\n",
                    {Rapid(-5, -5), Feed(-1, 0), Feed(-1, 10), Feed(-1, 11), Feed(kFifth, 10 + 3 * kFifth),
                     Feed(2 * kFifth, 10 + kFifth), Feed(5 + 2 * kFifth, kFifth)}},
        // Collinear sides meet at their common offset point without a corner arc.
        ContourCase{"CollinearSides",
                    "G0 X-5 Y-5\nG41 D1\nG1 X0 Y0 F100\nY5\nY10\nX10\nG40 G1 X10 Y20\n",
                    {Rapid(-5, -5), Feed(-1, 0), Feed(-1, 5), Feed(-1, 10), Arc(0, 11, 0, 10, -1), Feed(10, 11),
                     Feed(10, 20)}},
        // G40 and the program's end without a lead-out: the last side, or arc, ends at its own
        // offset end.
        ContourCase{"SideEndsWithG40AndTheProgramEnd",
                    "G0 X-5 Y-5\nG41 D1\nG1 X0 Y0 F100\nY10\nX10\nG40\nM2\n",
                    {Rapid(-5, -5), Feed(-1, 0), Feed(-1, 10), Arc(0, 11, 0, 10, -1), Feed(10, 11)}},
        ContourCase{"ArcEndsWithG40AndTheProgramEnd",
                    "G0 X-5 Y0\nG41 D1\nG1 X0 Y0 F100\nY10\nG2 X10 Y10 I5 J0\nG40\nM2\n",
                    {Rapid(-5, 0), Feed(-1, 0), Feed(-1, 10), Arc(11, 10, 5, 10, -1)}},
        // A modal line after G40 that the compensation would refuse leaves the lead-out found.
        ContourCase{"UnitsRepeatedAfterG40",
                    "G0 X-5 Y-5\nG41 D1\nG1 X0 Y0 F100\nY10\nX10\nY0\nX0\nG40\nG21\nG1 X-5 Y-5\n",
                    {Rapid(-5, -5), Feed(-1, 0), Feed(-1, 10), Arc(0, 11, 0, 10, -1), Feed(10, 11),
                     Arc(11, 10, 10, 10, -1), Feed(11, 0), Arc(10, -1, 10, 0, -1), Feed(0, -1), Feed(-5, -5)}},
        ContourCase{"PlaneChangeAfterG40BeforeTheProgramEnd",
                    "G0 X-5 Y-5\nG41 D1\nG1 X0 Y0 F100\nY10\nX10\nG40\nG18\nM2\n",
                    {Rapid(-5, -5), Feed(-1, 0), Feed(-1, 10), Arc(0, 11, 0, 10, -1), Feed(10, 11)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The look-ahead of a line that starts the compensation begins from the line's own start,
// however the line spells it: the incremental moves would land elsewhere from another start.
TEST(MillComp, ALineThatStartsCompensationKeepsItsStartWithoutLineBackups)
{
    const char* starts[] = {
        "G41 D1 G1 X5 Y5 F100",  "g 4 1 d1 g1 x5 y5 f100",       "G041 D1 G1 X5 Y5 F100",
        "G+41 D1 G1 X5 Y5 F100", "#1=41\nG#1 D1 G1 X5 Y5 F100", "G[40+1] D1 G1 X5 Y5 F100",
    };
    const std::string square = "Y10\nX10\nY-10\nX-10\nG40 G1 X-5 Y-5\n";
    for (const char* start : starts) {
        SCOPED_TRACE(start);
        const std::string program = "G91 G0 X-5 Y-5\n" + std::string(start) + "\n" + square;
        CompRig kept;
        CompRig previewed;
        previewed.interp.set_line_backups(false);
        ASSERT_EQ(kept.Run(program), 0);
        ASSERT_EQ(previewed.Run(program), 0);
        const std::vector<QueuedMove> moves = kept.Moves();
        ASSERT_GT(moves.size(), 5u);
        ExpectMoves(previewed.Moves(), moves);
    }
}

TEST(MillComp, RadiusComesFromTheDWordTheSpindleToolOrAPWord)
{
    CompRig rig;
    rig.interp.set_tool_value(7, 3, 0.5);
    rig.interp.set_tool_value(8, 3, 0.25);
    rig.P(2029) = 3;
    ASSERT_EQ(rig.Line("G41 D0"), 0);
    EXPECT_EQ(rig.P(2034), 0.75);
    EXPECT_EQ(rig.P(2028), 3);
    EXPECT_EQ(rig.P(4007), 410);
    EXPECT_TRUE(rig.state.comp_used);

    ASSERT_EQ(rig.Line("G42 P0.25"), 0);
    EXPECT_EQ(rig.P(2034), 0.25);
    EXPECT_EQ(rig.P(2027), 0.25);
    EXPECT_EQ(rig.P(4007), 420);

    ASSERT_EQ(rig.Line("G40"), 0);
    EXPECT_EQ(rig.P(2034), 0);
    EXPECT_EQ(rig.P(2028), 0);
    EXPECT_EQ(rig.P(4007), 400);
    EXPECT_EQ(rig.P(5157), MillInterpreter::kUnset);
    EXPECT_TRUE(rig.state.comp_exit_pending);
}

TEST(MillComp, NegativeRadiusSwapsTheSide)
{
    CompRig rig;
    rig.interp.set_tool_value(7, 2, -1.0);
    ASSERT_EQ(rig.Line("G41 D2"), 0);
    EXPECT_EQ(rig.P(2034), 1.0);
    EXPECT_EQ(rig.P(4007), 420);
    EXPECT_EQ(rig.P(2017), 420);
}

TEST(MillComp, AxisMoveFirstKeepsThePlanePointAndTheNextMoveIsALaterOne)
{
    CompRig rig;
    ASSERT_EQ(rig.Run("G0 X-5 Y-5\nG41 D1\nG1 Z-1 F100\nX0 Y0\nY10\nG40 G1 X-5 Y10\n"), 0);
    // The plunge stays on the plane point; the lead-in, solved as a later move with an offset
    // start, ends where its offset crosses the first side's offset.
    ExpectMoves(rig.Moves(), {Rapid(-5, -5), Feed(-5, -5, -1), Feed(-1, std::sqrt(2.0) - 1, -1), Feed(-1, 10, -1),
                              Feed(-5, 10, -1)});
}

// The inside corner of an L ends the side at the crossing of the offset sides, where the tool
// then plunges: not at the next side's offset start, a radius into the side just cut.
TEST(MillComp, AxisMoveAtAnInsideCornerGoesStraightDown)
{
    CompRig rig;
    ASSERT_EQ(rig.Run("G0 X-5 Y0\nG41 D1\nG1 X0 Y0 F100\nY20\nX10\nY10\nZ-1\nX20\nG40 G1 X25 Y5\n"), 0);
    const std::vector<QueuedMove> moves = rig.Moves();
    ASSERT_GE(moves.size(), 9u);
    ExpectMoves({moves[6], moves[7], moves[8]}, {Feed(11, 11), Feed(11, 11, -1), Feed(20, 11, -1)});
}

TEST(MillComp, LookAheadPassesOverAxisMovesBetweenSides)
{
    CompRig rig;
    ASSERT_EQ(rig.Run("G0 X-5 Y-5\nG41 D1\nG1 X0 Y0 F100\nY10\nZ-1\nZ-2\nX10\nG40 G1 X10 Y20\n"), 0);
    // The corner at (0, 10) is rounded although two plunges stand between its sides.
    ExpectMoves(rig.Moves(), {Rapid(-5, -5), Feed(-1, 0), Feed(-1, 10), Arc(0, 11, 0, 10, -1), Feed(0, 11, -1),
                              Feed(0, 11, -2), Feed(10, 11, -2), Feed(10, 20, -2)});
}

TEST(MillComp, LastMoveOfTheProgramEndsAtItsOffsetEnd)
{
    CompRig rig;
    ASSERT_EQ(rig.Run("G0 X-5 Y-5\nG41 D1\nG1 X0 Y0 F100\nY10\n"), 0);
    ExpectMoves(rig.Moves(), {Rapid(-5, -5), Feed(-1, 0), Feed(-1, 10)});
}

struct CompErrorCase {
    const char* name;
    std::string program;
    int error;
    const char* trace;  // the first entry of the error trace
};

class MillCompError : public ::testing::TestWithParam<CompErrorCase> {};

TEST_P(MillCompError, ProgramStopsWithTheError)
{
    CompRig rig;
    EXPECT_EQ(rig.Run(GetParam().program), GetParam().error);
    EXPECT_STREQ(rig.state.error_stack[0].data(), GetParam().trace);
    for (const QueuedMove& move : rig.Moves()) {
        EXPECT_TRUE(std::isfinite(move.x) && std::isfinite(move.y) && std::isfinite(move.z));
        EXPECT_TRUE(std::isfinite(move.cx) && std::isfinite(move.cy));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MillCompError,
    ::testing::Values(
        CompErrorCase{"ArcAsFirstMove", "G0 X-5 Y0\nG41 D1\nG2 X5 Y0 I5 J0 F100\n", 206, "convert_arc_comp_start"},
        CompErrorCase{"ArcAfterCompensationEnds",
                  "G0 X-5 Y0\nG41 D1\nG1 X0 Y0 F100\nY10\nG40 G2 X10 Y10 I5 J0\n", 206, "convert_straight_comp2"},
        CompErrorCase{"FirstMoveGoesNowhere", "G41 D1\nG1 X0 Y0 Z0 F100\n", 211, "advanced_straight_comp"},
        CompErrorCase{"ArcSmallerThanTheTool",
                  "G0 X0 Y-5\nG41 D1\nG1 X0 Y0 F100\nX10\nG3 X10.5 Y0.5 I0 J0.5\n", 70, "convert_arc_comp"},
        // The lead-in starts inside the tool circle about the first corner: no tangent exists.
        CompErrorCase{"LeadInInsideTheToolCircle", "G0 X-0.5 Y-0.5\nG42 D1\nG1 X0 Y0 F100\nY10\n", 70,
                  "advanced_straight_comp"},
        CompErrorCase{"MachineCoordinates", "G0 X-5 Y0\nG41 D1\nG1 X0 Y0 F100\nG53 G1 X5\n", 62, "convert_straight"},
        // A slot narrower than the tool: the side's offset would end past the end of the
        // slot's offset bottom, or (as wide as the radius) the bottom's offset would end behind
        // where the tool reached it.
        CompErrorCase{"SlotHalfAsWideAsTheRadius",
                  "G0 X-5 Y-5\nG41 D1\nG1 X0 Y0 F100\nX10\nY0.5\nX0\nG40 G1 X-5 Y5\n", 70,
                  "convert_straight_comp2"},
        CompErrorCase{"SlotAsWideAsTheRadius",
                  "G0 X-5 Y-5\nG41 D1\nG1 X0 Y0 F100\nX10\nY1.5\nX0\nG40 G1 X-5 Y5\n", 70,
                  "convert_straight_comp2"},
        // A short arc with the tool inside, then a sharp turn towards the tool: the offset of
        // the next side passes below the arc's offset circle.
        CompErrorCase{"ArcTooShortForTheCornerAfterIt",
                  "G0 X-5 Y-5\nG41 D1\nG1 X0 Y0 F100\nX10\nG3 X10.868241 Y0.075961 I0 J5\nG1 X1 Y2\n"
                  "G40 G1 X-5 Y5\n",
                  70, "convert_arc_comp"}),
    [](const auto& info) { return std::string(info.param.name); });

// The look-ahead of an incremental arc runs the arc again from its own start, whatever the
// compensated move left for the next line: the contour is the absolute one's.
TEST(MillComp, IncrementalArcsFindTheirNextMoveLikeAbsoluteOnes)
{
    const std::string lead_in = "G0 X-5 Y-5\nG42 D1\nG1 X0 Y0 F100\n", lead_out = "G40 G1 X30 Y-10\n";
    CompRig absolute, incremental;
    ASSERT_EQ(absolute.Run(lead_in + "G2 X10 Y0 R5\nG2 X15 Y-5 R5\nG1 X25\n" + lead_out), 0);
    ASSERT_EQ(incremental.Run(lead_in + "G91\nG2 X10 Y0 R5\nG2 X5 Y-5 R5\nG1 X10\nG90\n" + lead_out), 0);
    const std::vector<QueuedMove> moves = absolute.Moves();
    // The second arc turns away from the tool: its corner is rounded about (10, 0).
    ASSERT_EQ(moves.size(), 9u);
    ExpectMoves({moves[3], moves[4]}, {Arc(9, 0, 5, 0, -1), Arc(10, -1, 10, 0, 1)});
    ExpectMoves(incremental.Moves(), moves);
}

// A side that runs back along the one before it, written incrementally, turns by a half turn
// within the rounding of its words: the tool goes round the far end instead of cutting across.
TEST(MillComp, SideRunningBackRoundsTheFarEnd)
{
    CompRig rig;
    ASSERT_EQ(rig.Run("G0 X-20.4181 Y57.4874\nG91\nG41 D1 G1 X6.7918 Y-9.5429 F100\nX-38.3007 Y-24.246\n"
                      "X38.3007 Y24.246\nG90\nG40 G1 X-10.9914 Y45.4693\n"),
              0);
    const std::vector<QueuedMove> moves = rig.Moves();
    // The unit normal on the left of the way out, from the far end (-51.927, 23.6985).
    const double length = std::hypot(38.3007, 24.246), nx = 24.246 / length, ny = -38.3007 / length;
    ASSERT_EQ(moves.size(), 8u);
    ExpectMoves({moves[3]}, {Feed(-51.927 + nx, 23.6985 + ny)});
    const QueuedMove& round = moves[4];
    EXPECT_EQ(round.code, TV_CANON_ARC_FEED);
    EXPECT_NEAR(round.cx, -51.927, 1e-9);
    EXPECT_NEAR(round.cy, 23.6985, 1e-9);
    EXPECT_EQ(round.turn, -1);
    // The way back is the rounded reverse of the way out.
    EXPECT_NEAR(round.x, -51.927 - nx, 1e-6);
    EXPECT_NEAR(round.y, 23.6985 - ny, 1e-6);
}

TEST(MillComp, OtherCompensationCodeIsRefused)
{
    CompRig rig;
    EXPECT_EQ(rig.interp.convert_cutter_compensation(430, rig.state.block, rig.state), 21);
    EXPECT_STREQ(rig.state.error_stack[0].data(), "convert_cutter_compensation");
}

TEST(MillComp, PendingEndPointBelongsToItsInterpreter)
{
    // Without a program source nothing is scanned: the later move's end stays pending.
    CompRig first;
    ASSERT_EQ(first.Lines({"G41 D1", "G1 X0 Y0 Z-3 F100", "G1 X10"}), 0);
    ASSERT_EQ(first.interp.pending_comp_point, (std::array<double, 3>{10, 0, -3}));

    // An incremental move of another interpreter on the same thread keeps its own Z.
    CompRig second;
    ASSERT_EQ(second.Lines({"G41 D1", "G1 X0 Y1 F100", "G91 X10"}), 0);
    for (const QueuedMove& move : second.Moves()) EXPECT_EQ(move.z, 0);
}

// The tip orientations 1 to 8 sign the radius along the plane's two axes; the tips between
// (5 to 8) offset along one axis only, any other orientation along none.
TEST(MillCompTurning, NoseOffsetsFollowTheTipOrientation)
{
    const struct {
        int tip;
        double first, second;  // in radii
    } cases[] = {{1, -1, -1}, {2, -1, 1}, {3, 1, 1}, {4, 1, -1}, {5, 0, -1}, {6, -1, 0},
                 {7, 0, 1},   {8, 1, 0},  {0, 0, 0}, {9, 0, 0},  {-1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        EXPECT_EQ(MillInterpreter::nose_offset_first(c.tip, 0.4), c.first * 0.4);
        EXPECT_EQ(MillInterpreter::nose_offset_second(c.tip, 0.4), c.second * 0.4);
    }
}

// A tool of radius 1 in the XZ plane, compensating on the side given, its programmed point at
// the origin.
struct TurningRig : CompRig {
    explicit TurningRig(int side)
    {
        EXPECT_EQ(Line("G18"), 0);
        P(4007) = side;
        P(2034) = 1.0;
        P(5157) = P(5158) = P(5159) = 0;
    }
    // An arc from the programmed point to X1 Z0 by its R word.
    int ArcCheck(int code, double radius)
    {
        GCodeBlock block;
        block.Set(GCodeBlock::R);
        block.r_number = radius;
        return interp.convert_arc_comp2(code, block, state, 1, 0, 0, 0, 0, 0);
    }
};

// Error 167 is the check's answer for an arc radius not beyond the tool's, except where the tool
// runs outside the arc: G3 under G41 and G2 under G42.
TEST(MillCompTurning, ArcCheckRefusesAnArcNoLargerThanTheToolOnItsInside)
{
    const struct {
        int side, code;
        double radius;
        int error;
    } cases[] = {
        {410, 20, 0.8, 167}, {410, 20, 1.0, 167}, {410, 20, 1.5, 0}, {410, 30, 0.8, 0},
        {420, 30, 0.8, 167}, {420, 30, 1.0, 167}, {420, 30, 1.0000001, 0}, {420, 20, 0.8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "G" << c.code / 10 << " side " << c.side << " R" << c.radius);
        TurningRig rig(c.side);
        ASSERT_EQ(rig.ArcCheck(c.code, c.radius), c.error);
        // Only a checked arc moves the programmed point; nothing is queued.
        EXPECT_EQ(rig.P(5157), c.error == 0 ? 1.0 : 0.0);
        EXPECT_TRUE(rig.Take().empty());
    }
}

TEST(MillCompTurning, ArcCheckPassesTheCentresErrorOn)
{
    TurningRig rig(410);
    rig.P(5157) = 1;  // the arc would end where it starts
    EXPECT_EQ(rig.ArcCheck(20, 2), kErrorCurrentPointSameAsEndPointOfArc);
    EXPECT_STREQ(rig.state.error_stack[0].data(), "arc_data_r");
    EXPECT_STREQ(rig.state.error_stack[1].data(), "convert_arc_comp2");
}

// The first straight move ends where the tangent from the current point touches the circle of
// the tool's radius about the programmed end: on the left of the move (+Z going +X in the plane
// order X, Z) under G41, on the right under G42. From inside that circle it stops the radius
// short of the end on the line from the current point.
TEST(MillCompTurning, FirstStraightMoveEndsOnTheTangentPoint)
{
    const double touch = std::sqrt(1 - 0.1 * 0.1);  // the radius stands at acos(1 / 10) from the line
    const struct {
        int side;
        double from_x, x, z;
    } cases[] = {{410, 0, 9.9, touch}, {420, 0, 9.9, -touch}, {410, 10.5, 11, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " from X" << c.from_x);
        TurningRig rig(c.side);
        rig.P(5021) = c.from_x, rig.P(5022) = 3, rig.P(5023) = 0;
        GCodeBlock block;
        block.Set(GCodeBlock::X);
        block.Set(GCodeBlock::Z);
        ASSERT_EQ(rig.interp.advanced_straight_comp1(10, block, rig.state, 10, 3, 0, 0, 0, 0), 0);
        const auto feeds = rig.Take(TV_CANON_STRAIGHT_FEED);
        ASSERT_EQ(feeds.size(), 1u);
        const std::vector<double>& v = feeds[0].values;
        EXPECT_NEAR(v[0], c.x, 1e-12);
        EXPECT_NEAR(v[2], c.z, 1e-12);
        EXPECT_EQ(v[1], 3);
        EXPECT_EQ(v[7], 1 + 4);  // the axis words X and Z
        EXPECT_EQ(rig.P(5157), 10);
        EXPECT_EQ(rig.P(5159), 0);
    }
}

TEST(MillCompTurning, FirstStraightMoveRefusesNoSideAndAnArc)
{
    TurningRig off(400);
    GCodeBlock block;
    EXPECT_EQ(off.interp.advanced_straight_comp1(10, block, off.state, 10, 0, 0, 0, 0, 0),
              kErrorBugSideNotRightOrLeft);
    TurningRig left(410);
    EXPECT_EQ(left.interp.advanced_straight_comp1(20, block, left.state, 10, 0, 0, 0, 0, 0), kErrorBugCodeNotG0OrG1);
    EXPECT_TRUE(left.Take().empty());
}

TEST(MillCompTurning, ArcLeadInWarningReachesTheErrorListAndTheHookDoesNothing)
{
    CompRig rig;
    EXPECT_EQ(rig.interp.warn_no_arc_leadin(), 0);
    wxString text;
    ASSERT_EQ(rig.controller.GetLastError(text), 0);
    EXPECT_EQ(text, " No G41/G42 Arc Leadins ");
    EXPECT_EQ(rig.interp.no_op_comp_hook(), 0);
}

// Offset circles at an inside corner that do not meet, and a tangent from inside the tool
// circle, are reported as gouging instead of giving points that are not numbers.
TEST(CompCornerSolver, UnjoinableCornersReportGouging)
{
    CompCorner arcs;
    arcs.start = {1.5, 0, 0};
    arcs.centre = {0, 0, 0};
    arcs.end = arcs.corner = {1.45, std::sqrt(1.5 * 1.5 - 1.45 * 1.45), 0};
    arcs.straight = arcs.next_straight = false;
    arcs.turn = arcs.next_turn = 1;
    arcs.next_centre = {2.9, 0, 0};
    arcs.next_end = {1.4, 0, 0};
    arcs.radius = 1;
    arcs.side = CompCorner::kLeft;
    EXPECT_TRUE(comp_corner_solve_b(arcs));
    EXPECT_EQ(arcs.error, 70);
    EXPECT_TRUE(std::isfinite(arcs.end.x) && std::isfinite(arcs.end.y));

    CompCorner lead_in;
    lead_in.start = {-0.5, -0.5, 0};
    lead_in.end = lead_in.corner = {0, 0, 0};
    lead_in.next_end = {0, 10, 0};
    lead_in.radius = 1;
    lead_in.side = CompCorner::kRight;
    lead_in.end_mode = CompCorner::kFirstMove;
    EXPECT_TRUE(comp_corner_solve_b(lead_in));
    EXPECT_EQ(lead_in.error, 70);
    EXPECT_TRUE(std::isfinite(lead_in.end.x) && std::isfinite(lead_in.end.y));
}

TEST(CompCornerSolver, NextStraightMoveWithoutLengthChangesNothing)
{
    CompCorner corner;
    corner.start = {0, 0, 0};
    corner.end = corner.corner = corner.next_end = {10, 0, 0};
    corner.radius = 1;
    EXPECT_FALSE(comp_corner_solve_b(corner));
    EXPECT_FALSE(comp_corner_solve_a(corner));
    EXPECT_EQ(corner.end.y, 0);
}

}  // namespace
