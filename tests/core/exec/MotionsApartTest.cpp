// A preview's moves kept apart from the command queue record what the queued commands record:
// the same segments, in the same order, with the machine state as it stands when the runner
// records them, whatever else the lines queue, stop, call, jump to or refuse.
#include "core/exec/CanonRunner.h"
#include "core/interp/InterpreterErrors.h"
#include "tests/core/interp/MillRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A segment as the display runner hands it on, with the state a record reads beside it.
struct RecordedMove {
    CanonSegment segment;
    int line_number, sequence_number, container_number;
    double feed, distance_mode, work_system;
    bool comp_used;

    bool operator==(const RecordedMove& other) const
    {
        const CanonSegment& a = segment;
        const CanonSegment& b = other.segment;
        return a.straight == b.straight && a.end == b.end && a.centre == b.centre && a.normal == b.normal &&
               a.turns == b.turns && a.rapid == b.rapid && a.system == b.system && a.mask == b.mask &&
               a.index == b.index && line_number == other.line_number &&
               sequence_number == other.sequence_number && container_number == other.container_number &&
               feed == other.feed && distance_mode == other.distance_mode && work_system == other.work_system &&
               comp_used == other.comp_used;
    }
};

std::ostream& operator<<(std::ostream& out, const RecordedMove& m)
{
    out << (m.segment.straight ? "line" : "arc") << " to";
    for (const double v : m.segment.end) out << ' ' << v;
    return out << " at line " << m.line_number << " sequence " << m.sequence_number << " feed " << m.feed;
}

// What a preview of the program records, run as the generation runs it: each line executed,
// then its commands run for the display; a jump runs nothing; an error or the end stops.
struct PreviewRun {
    std::vector<RecordedMove> moves;
    int last_result = 0;
};

PreviewRun RunPreview(const std::string& program, bool motionsApart)
{
    MillRig rig;
    rig.canon.SetStateCopied(false);
    rig.canon.SetMotionsApart(motionsApart);
    rig.interp.set_line_backups(false);
    rig.source.SetText(wxString::FromUTF8(program));
    PreviewRun run;
    int line = 0;
    CanonRunner runner(rig.controller, rig.canon, nullptr, true, &line, &rig.state, -1, nullptr, &rig.source);
    runner.SetSegmentSink([&](const CanonSegment& segment) {
        const MachineState& s = rig.state;
        run.moves.push_back({segment, s.line_number, s.sequence_number, s.container_number, *s.feed_rate,
                             *s.modal_group[2], rig.P(5220), s.comp_used});
    });
    constexpr int kLineBound = 1000;
    for (int executed = 0; executed < kLineBound; ++executed) {
        wxString text;
        if (rig.source.GetLine(line, text) != 0) break;
        const int result = rig.interp.rs274ngc_execute(text.utf8_str().data(), line, false, 0);
        run.last_result = result;
        if (result == GCodeInterpreter::kJump) {
            line = rig.interp.goto_line;
            continue;
        }
        if (!IsLineResultSuccess(result)) break;
        runner.Run();
        ++line;
        if (result == GCodeInterpreter::kProgramEnd) break;
    }
    rig.canon.Clear();
    return run;
}

TEST(MotionsApart, RecordWhatTheQueuedCommandsRecord)
{
    // #2 = 3e38: twice that is beyond a display record's float.
    const std::string huge = "#2=3" + std::string(38, '0') + "\n";
    const struct {
        const char* what;
        std::string program;
        bool refused = false;  // a line of it is refused
    } programs[] = {
        {"moves and arcs in three planes",
         "G21 G90 G17 F500\nG0 X1 Y2 Z3\nG1 X5\nG2 X10 I2.5 J0\nG18 G3 X5 Z3 I-2.5 K0\nG19 G2 Y4 Z5 J1 K0\nG17 X0\n"
         "M2\n"},
        {"a move before the end that resets the modes",
         "G55 G91 G1 X1 F100\nG1 X1 Y1 M2\n"},
        {"commands queued before and after a move", "G0 X1\nF200 G1 X3\nG1 X4 M5\nG1 X5 M0\nS100 M3 G0 Z2\nM30\n"},
        {"a canned cycle's several moves", "G0 Z5\nG81 X1 Y1 Z-1 R1 F100\nX2\nG91 X3 L2\nG80\nG90 G0 X0\n"},
        {"cutter compensation's held moves", "G0 X0 Y0\nG41 D1 G1 X10 F100\nY10\nX0\nG40 X-5\nM2\n"},
        {"a sub-program called and returned from",
         "G0 X1\nM98 P100\nG0 X9\nM30\nO100\nG1 X5 Y5 F10\nM99\n"},
        {"a loop of jumps", "#1=0\nN10 G1 X#1 F10\n#1=[#1+1]\nIF [#1 LT 3] GOTO 10\nG0 X-1\nM2\n"},
        {"a move that leaves the range of a record", huge + "G91 G0 X#2\nG1 X2 F10\nX#2\nX1\n", true},
        {"a cycle whose later move leaves them", huge + "G0 Z5\nG91 G81 X#2 Z-1 R1 L3 F10\nG80\n", true},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.what);
        const PreviewRun queued = RunPreview(p.program, false);
        const PreviewRun apart = RunPreview(p.program, true);
        EXPECT_FALSE(queued.moves.empty());
        EXPECT_EQ(apart.last_result, queued.last_result);
        EXPECT_EQ(IsLineResultSuccess(queued.last_result), !p.refused);
        EXPECT_EQ(apart.moves, queued.moves);
    }
}

TEST(MotionsApart, CountAndGoLikeQueuedCommands)
{
    MachineState state;
    Canon canon(nullptr, &state);
    canon.SetMotionsApart(true);
    canon.StraightTraverse(1, 2, 3, 0, 0, 0, 1, 63, 0);
    canon.StraightFeed(4, 5, 6, 0, 0, 0, 1, 63, 0, 1);
    EXPECT_FALSE(canon.Empty());
    EXPECT_TRUE(canon.HasMotionsApart());
    EXPECT_EQ(canon.Size(), 2u);
    canon.Dwell(1);  // a command after them is queued, and so is every move after it
    canon.StraightFeed(7, 8, 9, 0, 0, 0, 1, 63, 0, 1);
    EXPECT_EQ(canon.Size(), 4u);
    EXPECT_EQ(canon.Queue().size(), 2u);

    canon.KeepFirst(3);  // the moves kept apart come first
    EXPECT_EQ(canon.Size(), 3u);
    EXPECT_EQ(canon.Queue().front()->GetType(), TV_CANON_DWELL);
    canon.KeepFirst(1);
    EXPECT_EQ(canon.Size(), 1u);
    EXPECT_TRUE(canon.Queue().empty());
    std::vector<CanonMotion>& taken = canon.TakeMotionsApart();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].code, TV_CANON_STRAIGHT_TRAVERSE);
    EXPECT_TRUE(canon.Empty());

    canon.StraightFeed(1, 1, 1, 0, 0, 0, 1, 63, 0, 1);
    canon.Clear();
    EXPECT_TRUE(canon.Empty());
    EXPECT_FALSE(canon.HasMotionsApart());
    canon.SetMotionsApart(false);
    canon.StraightFeed(1, 1, 1, 0, 0, 0, 1, 63, 0, 1);
    EXPECT_FALSE(canon.HasMotionsApart());
    EXPECT_EQ(canon.Queue().size(), 1u);
}

// Whether a move is kept apart or queued, a value that is NaN or infinite marks the layer,
// wherever it stands among the move's values; one beyond a float's range (which the display
// record would hold as infinite) marks it too; the largest and smallest floats, the smallest
// double and signed zeros do not.
TEST(MotionsApart, MarkNonFiniteAndBeyondRecordValuesAsQueuedCommandsDo)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double odd[] = {kInf, -kInf, std::numeric_limits<double>::quiet_NaN()};
    const double beyond[] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), 1e250,
                             -3.5e38};
    const double fine[] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                           std::numeric_limits<double>::denorm_min(), -0.0};
    MachineState state;
    for (const bool apart : {false, true}) {
        Canon canon(nullptr, &state);
        canon.SetMotionsApart(apart);
        for (int position = 0; position < 6; ++position) {
            for (const double value : odd) {
                double v[6] = {1, 2, 3, 4, 5, 6};
                v[position] = value;
                canon.StraightTraverse(v[0], v[1], v[2], v[3], v[4], v[5], 1, 63, 0);
                EXPECT_EQ(canon.TakeValueFault(), kErrorValueNotFinite) << apart << " traverse " << position << ' ' << value;
                canon.ArcFeed(v[0], v[1], v[2], v[3], 1, v[4], v[5], 0, 0, 63, 1, 0);
                EXPECT_EQ(canon.TakeValueFault(), kErrorValueNotFinite) << apart << " arc " << position << ' ' << value;
            }
            for (const double value : beyond) {
                double v[6] = {1, 2, 3, 4, 5, 6};
                v[position] = value;
                canon.StraightFeed(v[0], v[1], v[2], v[3], v[4], v[5], 1, 63, 0, 1);
                EXPECT_EQ(canon.TakeValueFault(), kErrorValueBeyondRecordRange) << apart << " feed " << position << ' ' << value;
                canon.ArcFeed(v[0], v[1], v[2], v[3], 1, v[4], v[5], 0, 0, 63, 1, 0);
                EXPECT_EQ(canon.TakeValueFault(), kErrorValueBeyondRecordRange) << apart << " arc " << position << ' ' << value;
            }
            for (const double value : fine) {
                double v[6] = {1, 2, 3, 4, 5, 6};
                v[position] = value;
                canon.StraightFeed(v[0], v[1], v[2], v[3], v[4], v[5], 1, 63, 0, 1);
                canon.ArcFeed(v[0], v[1], v[2], v[3], 1, v[4], v[5], 0, 0, 63, 1, 0);
                EXPECT_EQ(canon.TakeValueFault(), 0) << apart << ' ' << position << ' ' << value;
            }
        }
        canon.Dwell(kInf);
        EXPECT_EQ(canon.TakeValueFault(), kErrorValueNotFinite);
        EXPECT_EQ(canon.TakeValueFault(), 0) << "the mark is cleared";
        canon.Dwell(1e300);  // no move: nothing of it reaches a display record
        EXPECT_EQ(canon.TakeValueFault(), 0);
    }
}

}  // namespace
