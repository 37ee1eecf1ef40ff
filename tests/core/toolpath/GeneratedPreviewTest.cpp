// Generated programs through the preview against the reference interpreter (rs274): seeded
// pieces (PieceGenerator.h) are generated into display records and built into vertex arrays,
// and what the canvas draws must be what rs274 says the machine does: every move in order, of
// its kind and colour, ending where rs274 ends it (within the records' single precision and
// rs274's four printed decimals), arcs about rs274's centre in its direction, drawn as chords
// that stay within the chord tolerance of rs274's circle, helices rising along it.
//
// The picture's frame: a move is drawn in the coordinate system it was made in (the G54 to G59
// offset taken off, G92 and G52 offsets not), so where a program changes its coordinate system
// the path jumps to where the machine is in the new one, and the next move starts there. Rotary
// axes are compared modulo a turn (a fresh profile takes them the nearest way), and only where
// the record carries them.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/toolpath/ToolPath.h"
#include "tests/core/interp/DrawnMoves.h"
#include "tests/core/interp/PieceGenerator.h"
#include "tests/core/interp/Rs274Reference.h"
#include "tests/core/toolpath/GenerationFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using GeneratedPieces::kReset;
using GeneratedPieces::PieceGenerator;
using Rs274Reference::Move;
using Rs274Reference::MoveKind;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Chords stray at most this part of the path's largest extent from their arcs.
constexpr double kChordsPerExtent = 20000.0;
// What a single-precision coordinate may lose, relative to its size.
constexpr double kFloatRounding = 2.4e-7;
// rs274 prints four decimals: a centre and a start each rounded by half a unit in both
// coordinates put a radius off by up to the square root of two units, and the drawn points'
// own rounding adds to that.
constexpr double kPrintedRadius = 2.0;

using Point = std::array<double, 3>;

// The plane's two axes and its normal axis.
struct Plane {
    int u, v, w;
};

Plane PlaneOf(const Move& move)
{
    if (move.normal.z != 0) return {0, 1, 2};
    if (move.normal.y != 0) return {2, 0, 1};
    return {1, 2, 0};
}

int ModeOf(const ToolPathDisplayRecord& record)
{
    return record.IsStraight() ? (record.IsRapid() ? 0 : 1) : 2;
}

int ModeOf(const Move& move)
{
    return move.kind == MoveKind::Traverse ? 0 : move.kind == MoveKind::Feed ? 1 : 2;
}

// The largest extent of the machine's path, arcs' full circles included.
double PathExtent(std::span<const Move> moves)
{
    Point low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    auto widen = [&](int axis, double lo, double hi) {
        low[axis] = std::min(low[axis], lo);
        high[axis] = std::max(high[axis], hi);
    };
    for (const Move& m : moves) {
        const Point end{m.end.x, m.end.y, m.end.z};
        for (int axis = 0; axis < 3; ++axis) widen(axis, end[axis], end[axis]);
        if (m.kind != MoveKind::Arc) continue;
        const Plane p = PlaneOf(m);
        const Point centre{m.centre.x, m.centre.y, m.centre.z}, start{m.start.x, m.start.y, m.start.z};
        const double radius = std::hypot(start[p.u] - centre[p.u], start[p.v] - centre[p.v]);
        for (int axis : {p.u, p.v}) widen(axis, centre[axis] - radius, centre[axis] + radius);
    }
    double extent = 0;
    for (int axis = 0; axis < 3; ++axis) extent = std::max(extent, high[axis] - low[axis]);
    return extent;
}

// What the canvas draws of a generation: the records, and the vertices of the arrays built from
// them, compared with rs274's moves.
class DrawnPath {
public:
    DrawnPath(const ToolPathArrays& arrays, std::vector<ToolPathDisplayRecord> records, const ToolPathColors& colours,
              double unitMillimetres)
        : arrays(arrays), records(std::move(records)), unit(unitMillimetres),
          colours{std::uint32_t(colours.rapid), std::uint32_t(colours.line), std::uint32_t(colours.arc)}
    {
    }

    // Record j is drawn as the reference's move j, for every record; the chord tolerance is
    // that of the reference's path.
    void ExpectMoves(std::span<const Move> moves)
    {
        ASSERT_EQ(records.size(), moves.size());
        ASSERT_EQ(arrays.first_vertex.size(), records.size());
        chord_tolerance = PathExtent(moves) / unit / kChordsPerExtent;
        for (std::size_t j = 0; j < records.size() && !testing::Test::HasFailure(); ++j) {
            SCOPED_TRACE("move " + std::to_string(j) + " (line " + std::to_string(records[j].source_line + 1) + ")");
            ExpectMove(j, moves[j], j > 0 && moves[j - 1].inch);
        }
    }

private:
    // A move's point in the drawn frame and unit: machine millimetres less the work offset.
    Point Drawn(pose_cart machine, const Move& move) const
    {
        return {(machine.x - move.work.x) / unit, (machine.y - move.work.y) / unit, (machine.z - move.work.z) / unit};
    }
    Point Vertex(std::size_t i) const
    {
        const ToolPathVertex& v = arrays.vertices.at(i);
        return {v.x, v.y, v.z};
    }

    // `startInInches`: the move before was printed in inches, and so the start.
    void ExpectMove(std::size_t j, const Move& move, bool startInInches)
    {
        const ToolPathDisplayRecord& record = records[j];
        const bool inch = move.inch || startInInches;
        const double printed = (inch ? DrawnMoves::kInchTolerance : DrawnMoves::kMillimetreTolerance) / unit;
        auto tolerance = [printed](double value) { return printed + std::fabs(value) * kFloatRounding; };
        EXPECT_EQ(ModeOf(record), ModeOf(move)) << "kind";

        // The record's vertices: a joint vertex where the mode changes, then its own points.
        const bool joint = j > 0 && ModeOf(records[j - 1]) != ModeOf(record);
        const std::size_t first = std::size_t(arrays.first_vertex[j]) + (joint ? 1 : 0) + (j == 0 ? 1 : 0);
        const std::size_t last =
            j + 1 < records.size() ? std::size_t(arrays.first_vertex[j + 1]) - 1 : arrays.vertices.size() - 1;
        for (std::size_t i = first; i <= last; ++i) EXPECT_EQ(arrays.vertices[i].colour, colours[ModeOf(move)]) << i;

        const Point end = Drawn(move.end, move), start = Drawn(move.start, move);
        auto at = [&](const Point& point, const Point& expected) {
            for (int axis = 0; axis < 3; ++axis)
                if (std::fabs(point[axis] - expected[axis]) > tolerance(expected[axis])) return false;
            return true;
        };
        const Point drawnEnd = Vertex(last);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(drawnEnd[axis], end[axis], tolerance(end[axis])) << "end " << "XYZ"[axis];
            if (record.coordinate_system != 0) {
                EXPECT_NEAR(record.end[axis], end[axis], tolerance(end[axis])) << "record";
            }
        }
        // The move starts where the path is, or after a change of frame with a jump there (the
        // first starts at the work origin, a program's start, which rs274 does not know).
        const bool jumps = j > 0 && !at(Vertex(first - 1), start);
        if (jumps) {
            EXPECT_LT(first, last) << "no jump to the start";
            EXPECT_TRUE(at(Vertex(first), start)) << "drawn from elsewhere than where the machine starts";
        }
        const double rotary[3] = {move.a, move.b, move.c};
        for (int axis = 0; axis < 3; ++axis) {
            if (record.AxisMask() >> (3 + axis) & 1) {
                // Degrees, printed to four decimals whatever the units.
                EXPECT_NEAR(std::remainder(record.end[3 + axis] - rotary[axis], 360.0), 0.0,
                            DrawnMoves::kMillimetreTolerance + std::fabs(rotary[axis]) * kFloatRounding)
                    << "ABC"[axis];
            }
        }
        if (move.kind != MoveKind::Arc) return;

        const Plane p = PlaneOf(move);
        const Point centre = Drawn(move.centre, move);
        EXPECT_EQ(record.IsCounterClockwise(), move.turn > 0) << "direction";
        EXPECT_EQ(std::abs(move.turn), 1);
        const float normal[3] = {float(move.normal.x), float(move.normal.y), float(move.normal.z)};
        for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(record.normal[axis], normal[axis]) << "normal";
        for (int axis : {p.u, p.v}) EXPECT_NEAR(record.centre[axis], centre[axis], tolerance(centre[axis])) << "centre";
        ExpectChords(jumps ? first : first - 1, last, start, end, centre, move.turn > 0 ? 1 : -1, p, printed);
    }

    // The drawn points from `from` to `to` follow rs274's arc from start to end about the
    // centre: each on the circle (or between the radii of an end a little off it), turning
    // its way by steps whose chords stay within the tolerance, the whole sweep, the axial
    // coordinate rising with the angle.
    void ExpectChords(std::size_t from, std::size_t to, const Point& start, const Point& end, const Point& centre,
                      int turn, Plane p, double printed) const
    {
        const double r0 = std::hypot(start[p.u] - centre[p.u], start[p.v] - centre[p.v]);
        const double r1 = std::hypot(end[p.u] - centre[p.u], end[p.v] - centre[p.v]);
        const double size = std::max({std::fabs(centre[p.u]), std::fabs(centre[p.v]), r0, r1});
        const double slack = kPrintedRadius * printed + size * 2 * kFloatRounding;
        // An arc within the tolerance of its chord may be drawn as the chord; an arc that ends
        // on its start within rs274's printing may be a full turn or almost none.
        const bool chord = std::max(r0, r1) <= chord_tolerance + slack;
        const bool closes = std::hypot(end[p.u] - start[p.u], end[p.v] - start[p.v]) < 2 * printed;
        double sweep = turn * (std::atan2(end[p.v] - centre[p.v], end[p.u] - centre[p.u]) -
                               std::atan2(start[p.v] - centre[p.v], start[p.u] - centre[p.u]));
        while (sweep <= 0) sweep += kTwoPi;
        double covered = 0.0;
        double before = std::atan2(start[p.v] - centre[p.v], start[p.u] - centre[p.u]);
        for (std::size_t i = from; i <= to; ++i) {
            const Point point = Vertex(i);
            const double radius = std::hypot(point[p.u] - centre[p.u], point[p.v] - centre[p.v]);
            EXPECT_GE(radius, std::min(r0, r1) - slack) << "point " << i - from << " inside the circle";
            EXPECT_LE(radius, std::max(r0, r1) + slack) << "point " << i - from << " outside the circle";
            const double angle = std::atan2(point[p.v] - centre[p.v], point[p.u] - centre[p.u]);
            const double step = std::remainder(turn * (angle - before), kTwoPi);
            before = angle;
            if (i == from || chord) continue;
            EXPECT_GE(step, -slack / std::max(r0, slack)) << "point " << i - from << " turns back";
            EXPECT_LE(std::max(r0, r1) * (1 - std::cos(step / 2)), chord_tolerance * 1.01 + slack)
                << "chord to point " << i - from << " strays";
            covered += step;
        }
        if (!chord && !closes) {
            // Each end's angle as printed is off by up to the printing over the radius.
            EXPECT_NEAR(covered, sweep, 1e-6 + 2 * slack / std::min(r0, r1)) << "sweep";
        }
        const Point drawnEnd = Vertex(to);
        EXPECT_NEAR(drawnEnd[p.w], end[p.w], printed + std::fabs(end[p.w]) * kFloatRounding) << "helix";
    }

    const ToolPathArrays& arrays;
    std::vector<ToolPathDisplayRecord> records;
    double unit;
    std::uint32_t colours[3];
    double chord_tolerance = 0.0;
};

class GeneratedPreviewTest : public GenerationFixture {
protected:
    void SetUp() override
    {
        GenerationFixture::SetUp();
        rs274 = Rs274Reference::FindRs274();
        if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    }

    Controller& Cntl() { return *ControllerTable::Find(kInstance); }

    // Generates the program and builds its arrays: they draw the moves, rs274's of the program
    // (those before its error, when it stops on one). The number of records made.
    int ExpectDrawn(const std::string& program, std::span<const Move> moves)
    {
        const int count = Generate(program);
        error = LastError();
        if (count == 0 || static_cast<std::size_t>(count) > moves.size()) {
            EXPECT_LE(static_cast<std::size_t>(count), moves.size()) << error;
            return count;
        }
        std::vector<ToolPathDisplayRecord> records;
        for (int j = 0; j < count; ++j) records.push_back(Record(j));
        ToolPath& path = *Cntl().GetToolPath();
        const bool ready = path.IsPathReady();
        const int lines = static_cast<int>(std::count(program.begin(), program.end(), '\n')) + 1;
        EXPECT_EQ(path.BuildGLArrays({lines}), 0);
        path.SetPathReady(ready);  // the rebuild lowers it: the tests ask what the generation left
        LastError();  // no GL context: no vertex buffer objects, said in the error list
        int units = 0;
        EXPECT_EQ(tvCntlGetUnitsDefault(kInstance, &units), 0);
        DrawnPath(path.GetArrays(), std::move(records), Cntl().GetColors(), units == 200 ? 25.4 : 1.0)
            .ExpectMoves(moves.first(static_cast<std::size_t>(count)));
        return count;
    }

    // Each program draws the next of the moves rs274 makes of the reference program, which
    // holds the same moves for all of them, one after another; together they draw all of them.
    // `check` is called after each program's generation, with its index.
    void ExpectEachDrawsItsShare(const std::vector<std::string>& programs, const std::string& referenceProgram,
                                 const std::function<void(std::size_t)>& check)
    {
        reference = Rs274Reference::Run(rs274, referenceProgram);
        ASSERT_EQ(reference.error, "");
        const std::span<const Move> moves(reference.moves);
        std::size_t next = 0;
        for (std::size_t k = 0; k < programs.size() && !HasFailure(); ++k) {
            SCOPED_TRACE("program " + std::to_string(k) + ":\n" + programs[k]);
            next += static_cast<std::size_t>(ExpectDrawn(programs[k], moves.subspan(next)));
            check(k);
        }
        if (!HasFailure()) {
            EXPECT_EQ(next, moves.size());
        }
    }

    std::string rs274;
    Rs274Reference::Trace reference;
    std::string error;  // what the generation said
};

// Seeds of their own: the differential tests of the interpreter start at 1.
constexpr unsigned kFirstSeed = 5001;

// A long program of fifteen hundred generated pieces, each from its reset: every move drawn as
// rs274 makes it, one display record each.
TEST_F(GeneratedPreviewTest, ALongProgramOfPiecesIsDrawnAsTheReferenceMovesIt)
{
    constexpr unsigned kPieces = 1500;
    std::string program;
    for (unsigned seed = kFirstSeed; seed < kFirstSeed + kPieces; ++seed)
        program += kReset + PieceGenerator(seed).Piece();
    program += "M30\n";
    reference = Rs274Reference::Run(rs274, program);
    ASSERT_EQ(reference.error, "");
    EXPECT_EQ(ExpectDrawn(program, reference.moves), static_cast<int>(reference.moves.size()));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(Cntl().GetToolPath()->IsPathReady());
    EXPECT_EQ(std::filesystem::file_size(Cntl().GetToolPath()->GetDisplayFilePath()),
              reference.moves.size() * sizeof(ToolPathDisplayRecord));
}

std::string Text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Pieces with a line that both interpreters refuse put in at a place of their own: the moves
// before that line are drawn, none of it or after it, the error names the line and no path is
// made ready. rs274 draws the pieces up to their errors in one program.
TEST_F(GeneratedPreviewTest, PiecesStoppedByAnErrorShowTheMovesBeforeItAndNameTheLine)
{
    static const char* const kRefused[] = {"G7.7 X1",        "G1 X[1/0]",    "G1 X1 #101=[1/0]",
                                           "G2 X1 Y1 I1 R1", "G17 G2 X1 K1", "G1 X[sqrt[-1]]"};
    constexpr unsigned kPieces = 60;
    const int resetLines = static_cast<int>(DrawnMoves::LinesOf(kReset).size());
    std::vector<std::string> programs;
    std::vector<int> refusedLines;
    std::string before;
    for (unsigned seed = kFirstSeed; seed < kFirstSeed + kPieces; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::string> lines = DrawnMoves::LinesOf(PieceGenerator(seed).Piece());
        const std::size_t at = random() % (lines.size() + 1);
        before += kReset + Text({lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(at)});
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), kRefused[random() % std::size(kRefused)]);
        programs.push_back(kReset + Text(lines) + "M2\n");
        refusedLines.push_back(resetLines + static_cast<int>(at) + 1);
    }
    ExpectEachDrawsItsShare(programs, before + "M2\n", [&](std::size_t k) {
        EXPECT_EQ(error.rfind("Line " + std::to_string(refusedLines[k]) + ": ", 0), 0u) << error;
        EXPECT_FALSE(Cntl().GetToolPath()->IsPathReady());
    });
}

// Pieces ended early by M2 or M30, alone or after a move of their line, with more moves after:
// the moves up to the end are drawn, none after it.
TEST_F(GeneratedPreviewTest, PiecesEndedEarlyShowTheMovesUpToTheirEnd)
{
    // An end, and the move of its line as rs274 draws it in a program that goes on.
    static const std::pair<const char*, const char*> kEnds[] = {
        {"M2", ""}, {"M30", ""}, {"G0 X1 M2", "G0 X1\n"}, {"G1 X2 Y1 M30", "G1 X2 Y1\n"}};
    constexpr unsigned kPieces = 60;
    std::vector<std::string> programs;
    std::string upToTheEnds;
    for (unsigned seed = kFirstSeed; seed < kFirstSeed + kPieces; ++seed) {
        const auto& [end, move] = kEnds[seed % std::size(kEnds)];
        const std::string piece = kReset + PieceGenerator(seed).Piece();
        programs.push_back(piece + end + "\n" + PieceGenerator(seed + kPieces).Piece() + "M2\n");
        upToTheEnds += piece + move;
    }
    ExpectEachDrawsItsShare(programs, upToTheEnds + "M2\n", [&](std::size_t) {
        EXPECT_EQ(error, "");
        EXPECT_TRUE(Cntl().GetToolPath()->IsPathReady());
    });
}

}  // namespace
