/*
 * Checks the trace reader against three sources: captured rs274 output in the corpus folder, lines
 * typed into the tests, and a fresh run of the installed rs274. The captured and typed cases go
 * straight to ParseTrace and need no rs274. The live cases go through Run, and their fixture skips
 * them when the program is not on PATH. Captured arcs are also swept with the project's circle
 * routines, so that both sides agree on plane, centre and sense of turn.
 */
#include "tests/core/interp/Rs274Reference.h"

#include "common/TextFile.h"
#include "core/interp/CircleGeometry.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using test_cases::PrintTo;

using Rs274Reference::Move;
using Rs274Reference::MoveKind;
using Rs274Reference::Trace;

// The build has to define DEVIZEV_INTERP_DATA_DIR. A program and its captured output share a stem
// here, NAME.ngc and NAME.canon, and the tests pair them by that.
const std::filesystem::path kCorpus = std::filesystem::path(DEVIZEV_INTERP_DATA_DIR) / "ngc";

// EXPECT is used because gtest's ASSERT macros work only in functions that return void. An
// unreadable file therefore fails the test without stopping it, and the caller goes on with the
// lines it got.
std::vector<std::string> Lines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(TextFile::ReadLines(file.string(), lines, error)) << error;
    return lines;
}

// Puts the lines back together with a newline after each, the last one included.
std::string Text(const std::filesystem::path& file)
{
    std::string text;
    for (const std::string& line : Lines(file)) text += line + "\n";
    return text;
}

// What rs274 printed for a program of the corpus when it was written.
Trace Captured(const std::string& program)
{
    return Rs274Reference::ParseTrace(Lines(kCorpus / (program + ".canon")));
}

// Compares axis by axis, so the tolerance is no limit on the distance between the points. A
// tolerance of 0 asks for equal values.
void ExpectNear(pose_cart actual, pose_cart expected, double tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Straight moves give only kind and end; the defaulted members are compared for arcs alone.
struct ExpectedMove {
    MoveKind kind;
    pose_cart end;
    pose_cart centre{};
    int plane = 0;
    int turn = 0;
};

// The name selects the .canon file, and the moves must list every move of that program in order,
// because the test compares the counts too.
struct TraceCase {
    std::string name;  // the program
    std::vector<ExpectedMove> moves;
};

// Short names keep the table readable. In a row such as {A, {3, 4, -10}, {2, 3, -10}, 170, -1} the
// start is the end of the row before, here (1, 2, -10), so the arc is half a circle about (2, 3).
constexpr MoveKind T = MoveKind::Traverse, F = MoveKind::Feed, A = MoveKind::Arc;

// End points worked out by hand from the programs: machine coordinates in millimetres.
const TraceCase kTraces[] = {
    {"work_offsets",
     {{T, {10, 20, 0}},
      {F, {-4, 6, 2}},
      {F, {100, 0, 2}},
      {F, {0, -50, -10}},
      {T, {1, 2, -10}},
      {A, {3, 4, -10}, {2, 3, -10}, 170, -1},
      {T, {-1, -2, -3}},
      {F, {4, 3, -3}}}},
    {"units_inch", {{T, {25.4, 12.7, 0}}, {F, {63.5, -6.35, -2.54}}, {F, {10, 10, 0}}, {T, {0, 0, 0}}}},
    {"g92_offsets",
     {{T, {10, 10, 0}},
      {F, {15, 15, 0}},
      {A, {10, 20, 0}, {10, 15, 0}, 170, 1},
      {F, {5, 5, 0}},
      {F, {20, -10, 0}},
      {F, {0, 0, 0}}}},
    {"arcs_xz",
     {{T, {10, 2, 0}},
      {A, {0, 2, 10}, {0, 2, 0}, 180, -1},
      {A, {-10, 2, 0}, {0, 2, 0}, 180, 1},
      {A, {-20, 2, 0}, {-15, 2, 0}, 180, -1},
      {A, {-10, 2, 0}, {-15, 2, 0}, 180, 1}}},
    {"arcs_yz",
     {{T, {3, 10, 0}},
      {A, {3, 0, 10}, {3, 0, 0}, 190, 1},
      {A, {3, -10, 0}, {3, 0, 0}, 190, -1},
      {A, {3, -20, 0}, {3, -15, 0}, 190, 1},
      {A, {3, -10, 0}, {3, -15, 0}, 190, -1}}},
    {"comments_and_words", {{T, {1, 2, 3}}, {F, {4, 5, 3}}, {F, {6, 7, 8}}, {T, {0, 0, 0}}}},
};

class Rs274CapturedTrace : public testing::TestWithParam<TraceCase> {};

// Walks the trace and the table side by side. Each start is compared with the end of the move
// before, from the origin on, which shows that no movement was lost between two calls.
TEST_P(Rs274CapturedTrace, MachineEndPointsAndArcs)
{
    const Trace trace = Captured(GetParam().name);
    ASSERT_EQ(trace.error, "");
    const std::vector<ExpectedMove>& expected = GetParam().moves;
    // Has to stop the test when the counts differ, since the loop indexes both lists with the same
    // i.
    ASSERT_EQ(trace.moves.size(), expected.size());
    pose_cart start{0, 0, 0};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i));
        const Move& m = trace.moves[i];
        EXPECT_EQ(m.kind, expected[i].kind);
        ExpectNear(m.start, start, 1e-9, "start");
        ExpectNear(m.end, expected[i].end, 1e-9, "end");
        if (m.kind == MoveKind::Arc) {
            ExpectNear(m.centre, expected[i].centre, 1e-9, "centre");
            EXPECT_EQ(m.plane, expected[i].plane);
            EXPECT_EQ(m.turn, expected[i].turn);
        }
        // Takes the end from the trace and not from the table, so one wrong end point is not
        // reported again as a wrong start.
        start = m.end;
    }
}

INSTANTIATE_TEST_SUITE_P(Rs274Reference, Rs274CapturedTrace, testing::ValuesIn(kTraces), CaseName<TraceCase>);

// units_inch changes its units on the way: the flag is set for move 0, clear for move 2 and set
// again for move 3, so it has to be stored with each move.
TEST(Rs274Reference, UnitsAndFramesAreKeptPerMove)
{
    const Trace trace = Captured("units_inch");
    ASSERT_EQ(trace.moves.size(), 4u);
    EXPECT_TRUE(trace.moves[0].inch);
    EXPECT_FALSE(trace.moves[2].inch);
    EXPECT_TRUE(trace.moves[3].inch);

    // The program-frame end leaves the offsets out.
    const Trace offsets = Captured("work_offsets");
    // The two ends differ by (-5, 5, 1), which is what the offsets in force add to the program's
    // (1, 1, 1).
    ExpectNear(offsets.moves[1].program_end, {1, 1, 1}, 1e-9, "G55 program end");
    ExpectNear(offsets.moves[1].end, {-4, 6, 2}, 1e-9, "G55 machine end");
}

// Every arc the reference printed must close on its end point when the circle library sweeps it:
// the plane, the normal, the sense of the turn and the centre read from the trace agree with ours.
TEST(Rs274Reference, CapturedArcsCloseWithOurCircles)
{
    // Counts the arcs over all captures; the minimum at the end keeps the test from passing when
    // the folder holds few arcs or none.
    int arcs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        if (entry.path().extension() != ".canon") continue;
        const Trace trace = Rs274Reference::ParseTrace(Lines(entry.path()));
        SCOPED_TRACE(entry.path().filename().string());
        ASSERT_EQ(trace.error, "");
        for (const Move& m : trace.moves) {
            if (m.kind != MoveKind::Arc) continue;
            ++arcs;
            SCOPED_TRACE("call " + std::to_string(m.call));
            pose_circle circle;
            // Has to succeed before the circle is used below. The empty braces leave the rotary
            // part of both poses at its default.
            ASSERT_EQ(pose_circle_init({m.start, {}}, {m.end, {}}, m.centre, m.normal, m.turn, &circle),
                      PoseStatus::Ok);
            pose_cart end;
            pose_circle_point(circle, circle.angle, &end);
            // Looser than the 1e-9 used elsewhere, because start, end and centre come from rounded
            // printed values and the two radii of an arc need not match exactly.
            ExpectNear(end, m.end, 1e-3, "swept end");
            double radius;
            // A second routine works out the same arc from plane and turn instead of the normal.
            // Its sweep must be positive for clockwise arcs too, and its radius must match that of
            // the circle above.
            const double sweep = cgeo_arc_angle(m.start, m.end, m.centre, m.turn, m.plane, &radius);
            EXPECT_GT(sweep, 0);
            EXPECT_NEAR(radius, circle.radius, 1e-9);
        }
    }
    EXPECT_GE(arcs, 20);
}

// A full circle ends where it starts in its plane, so a sweep worked out from the end points alone
// could come out as 0. Moves 1 to 5 must give exactly one turn, with no tolerance.
TEST(Rs274Reference, FullCirclesSweepOnce)
{
    const Trace trace = Captured("full_circles");
    ASSERT_EQ(trace.error, "");
    ASSERT_EQ(trace.moves.size(), 6u);
    for (std::size_t i = 1; i < trace.moves.size(); ++i) {
        const Move& m = trace.moves[i];
        double radius;
        EXPECT_EQ(cgeo_arc_angle(m.start, m.end, m.centre, m.turn, m.plane, &radius), kPoseTwoPi) << i;
    }
    // The helix returns to its X and Y while Z changes, and it still counts as one turn.
    ExpectNear(trace.moves[3].end, {10, 0, -5}, 1e-9, "helix end");
}

// The error is compared as a whole, so rewording a message in ParseTrace means changing it here as
// well.
struct BadTrace {
    std::string name;
    std::vector<std::string> lines;
    std::string error;
};

// A value that is no number gives the same message as a missing one: the x in ARC_FEED is reported
// as "expected 9 numbers". In the first case a good line comes before the bad one, and in the last
// the first group has one value where three are needed.
const BadTrace kBadTraces[] = {
    {"not a call", {"    1 N..... USE_LENGTH_UNITS(CANON_UNITS_MM)", "garbage"}, "unreadable line: garbage"},
    {"too few values", {"    3 N..... STRAIGHT_FEED(1.0000, 2.0000)"}, "call 3 STRAIGHT_FEED: expected 6 numbers"},
    {"not a number", {"    4 N..... ARC_FEED(1, 2, 3, 4, x, 6, 7, 8, 9)"}, "call 4 ARC_FEED: expected 9 numbers"},
    {"rotated frame", {"    5 N..... SET_XY_ROTATION(30.0000)"},
     "call 5 SET_XY_ROTATION: a rotated coordinate system is not followed"},
    {"other plane", {"    6 N..... SELECT_PLANE(CANON_PLANE_UV)"}, "call 6 SELECT_PLANE: a plane other than XY, XZ or YZ"},
    {"speed without value", {"    7 N..... SET_SPINDLE_SPEED(0)"}, "call 7 SET_SPINDLE_SPEED: expected 2 numbers"},
    {"dwell without seconds", {"    8 N..... DWELL()"}, "call 8 DWELL: expected 1 numbers"},
    {"tool offset without values", {"    9 N..... USE_TOOL_LENGTH_OFFSET(0.0000, 1.0000)"},
     "call 9 USE_TOOL_LENGTH_OFFSET: expected the offsets"},
};

class Rs274BadTrace : public testing::TestWithParam<BadTrace> {};

TEST_P(Rs274BadTrace, EndsWithAClearError)
{
    EXPECT_EQ(Rs274Reference::ParseTrace(GetParam().lines).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Rs274Reference, Rs274BadTrace, testing::ValuesIn(kBadTraces), CaseName<BadTrace>);

// The skipped calls have arguments that ReadNumbers would refuse: quoted text with a comma and
// brackets, and two values separated by a blank. They pass because ParseTrace reads numbers only
// for the calls it uses. Block numbers such as N20, followed by several blanks, must be split
// correctly too.
TEST(Rs274Reference, CallsThatDoNotMoveAreSkipped)
{
    const Trace trace = Rs274Reference::ParseTrace({
        "   1 N..... COMMENT(\"a, b (c)\")",
        "   2 N10    MESSAGE(\" x\")",
        "   3 N..... SET_SPINDLE_MODE(0 0.0000)",
        "   4 N20    STRAIGHT_FEED(1.0000, -2.0000, 3.0000, 4.0000, 5.0000, 6.0000)",
    });
    ASSERT_EQ(trace.error, "");
    ASSERT_EQ(trace.moves.size(), 1u);
    EXPECT_EQ(trace.moves[0].call, 4);
    // With no units or offset calls the factor is 1 and the offsets are 0, so the printed values
    // must come through unchanged.
    ExpectNear(trace.moves[0].end, {1, -2, 3}, 0, "end");
    EXPECT_EQ(trace.moves[0].c, 6);
}

// Feeds are read in millimetres a minute (or a revolution) whatever the units they were printed
// in; each move keeps the spindle, coolant and overrides in force when it starts; dwells and
// stops come between the moves; the tool length offset lifts the machine Z of later moves.
TEST(Rs274Reference, SettingsAndEventsAreKeptPerMove)
{
    const Trace trace = Rs274Reference::ParseTrace({
        "   1 N..... USE_LENGTH_UNITS(CANON_UNITS_INCHES)",
        "   2 N..... SET_FEED_RATE(10.0000)",
        "   3 N..... SET_SPINDLE_SPEED(0, 1200.0000)",
        "   4 N..... START_SPINDLE_COUNTERCLOCKWISE(0)",
        "   5 N..... FLOOD_ON()",
        "   6 N..... DISABLE_FEED_OVERRIDE()",
        "   7 N..... USE_TOOL_LENGTH_OFFSET(0.0000 0.0000 1.5000, 0.0000 0.0000 0.0000, 0.0000 0.0000 0.0000)",
        "   8 N..... STRAIGHT_FEED(1.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)",
        "   9 N..... DWELL(0.5000)",
        "  10 N..... SET_FEED_MODE(0, 1)",
        "  11 N..... SET_FEED_RATE(0.0100)",
        "  12 N..... STOP_SPINDLE_TURNING(0)",
        "  13 N..... FLOOD_OFF()",
        "  14 N..... MIST_ON()",
        "  15 N..... OPTIONAL_PROGRAM_STOP()",
        "  16 N..... STRAIGHT_TRAVERSE(2.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)",
        "  17 N..... PROGRAM_END()",
    });
    ASSERT_EQ(trace.error, "");
    ASSERT_EQ(trace.moves.size(), 2u);
    const Rs274Reference::Settings& first = trace.moves[0].settings;
    // 10 inches a minute times 25.4.
    EXPECT_NEAR(first.feed, 254, 1e-9);
    EXPECT_FALSE(first.per_revolution);
    // The speed is the last of the two printed values.
    EXPECT_EQ(first.speed, 1200);
    EXPECT_EQ(first.direction, -1);
    EXPECT_TRUE(first.flood);
    EXPECT_FALSE(first.feed_override);
    // No call touched this one, so it keeps its default.
    EXPECT_TRUE(first.speed_override);
    // X is 1 inch, 25.4 mm. Z is 0 plus the tool length of 1.5 inches, 38.1 mm.
    ExpectNear(trace.moves[0].end, {25.4, 0, 38.1}, 1e-9, "offset end");
    const Rs274Reference::Settings& second = trace.moves[1].settings;
    // 0.01 inch a revolution times 25.4; the conversion is the same in both feed modes.
    EXPECT_NEAR(second.feed, 0.254, 1e-9);
    EXPECT_TRUE(second.per_revolution);
    EXPECT_EQ(second.direction, 0);
    EXPECT_FALSE(second.flood);
    EXPECT_TRUE(second.mist);
    ASSERT_EQ(trace.events.size(), 3u);
    EXPECT_EQ(trace.events[0].kind, Rs274Reference::EventKind::Dwell);
    EXPECT_EQ(trace.events[0].seconds, 0.5);
    // The dwell and the optional stop both fall between the two moves, so both count 1 move before
    // them; the program end counts 2.
    EXPECT_EQ(trace.events[0].moves, 1u);
    EXPECT_EQ(trace.events[1].kind, Rs274Reference::EventKind::OptionalStop);
    EXPECT_EQ(trace.events[1].moves, 1u);
    EXPECT_EQ(trace.events[2].kind, Rs274Reference::EventKind::End);
    EXPECT_EQ(trace.events[2].moves, 2u);
}

// A skip in SetUp also keeps the test body from running, so the tests below can rely on a path
// that is not empty.
class Rs274Live : public testing::Test {
protected:
    void SetUp() override
    {
        rs274 = Rs274Reference::FindRs274();
        if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    }
    std::string rs274;
};

// The installed reference still prints what was captured for every program of the corpus.
TEST_F(Rs274Live, CorpusRunsAsCaptured)
{
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        if (entry.path().extension() != ".ngc") continue;
        ++programs;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(kCorpus / (name + ".canon"))) << "no captured trace";
        const Trace live = Rs274Reference::Run(rs274, Text(entry.path()));
        const Trace captured = Captured(name);
        ASSERT_EQ(live.error, "");
        // Comes before the loop, which uses the index on both lists.
        ASSERT_EQ(live.moves.size(), captured.moves.size());
        for (std::size_t i = 0; i < live.moves.size(); ++i) {
            EXPECT_EQ(live.moves[i].kind, captured.moves[i].kind) << i;
            ExpectNear(live.moves[i].end, captured.moves[i].end, 1e-9, "end");
            ExpectNear(live.moves[i].centre, captured.moves[i].centre, 1e-9, "centre");
            EXPECT_EQ(live.moves[i].turn, captured.moves[i].turn) << i;
        }
    }
    EXPECT_GE(programs, 11);
}

// The arc starts at X1 with its centre 5 further on, at X6. The start is thus 5 away from the
// centre but the end at X0 is 6, and rs274 refuses it. The G1 before it was already printed and
// must still be in the trace.
TEST_F(Rs274Live, ReportsTheReferencesError)
{
    const Trace arc = Rs274Reference::Run(rs274, "G21 F10\nG1 X1\nG2 X0 Y0 I5\nM2\n");
    // Searches for part of the text, because the error also holds the other lines rs274 printed,
    // such as the offending block.
    EXPECT_NE(arc.error.find("Radius to end of arc differs from radius to start"), std::string::npos) << arc.error;
    ASSERT_EQ(arc.moves.size(), 1u);  // the moves before the error
    // This program has neither M2 nor percent signs, which rs274 reports at the end of the file.
    const Trace unended = Rs274Reference::Run(rs274, "G0 X1\n");
    EXPECT_NE(unended.error.find("File ended with no percent sign or program end"), std::string::npos)
        << unended.error;
}

// The program goes to rs274 as a file: characters a shell would act on are plain text.
TEST_F(Rs274Live, ProgramTextNeverReachesAShell)
{
    const Trace trace = Rs274Reference::Run(rs274, "(quote ' \" $HOME `false` ; | & > x)\nG0 X1\nM2\n");
    EXPECT_EQ(trace.error, "");
    ASSERT_EQ(trace.moves.size(), 1u);
    // The program does not choose its units, and X1 is expected as 1 mm; read as inches it would
    // be 25.4.
    EXPECT_EQ(trace.moves[0].end.x, 1);
}

}  // namespace
