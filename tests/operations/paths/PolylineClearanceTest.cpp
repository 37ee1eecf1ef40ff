// Polyline programs checked as a machine would run them: every polyline reproducer and a table
// of random contours go through the operation, and what it writes through rs274; each cutting
// move must keep the tool radius from every wall of the exact contour (WallCheck.h), or the
// operation must be refused.
#include "CoverCheck.h"
#include "WallCheck.h"
#include "common/TextFile.h"
#include "geometry/cam/model/Contour.h"
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/Tolerance.h"
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/paths/PocketPathBuilder.h"
#include "operations/records/opPolyline.h"
#include "operations/writer/GCodeWriter.h"
#include "tests/operations/EmitterFixture.h"
#include "tests/operations/GeneratedCuts.h"
#include "tests/operations/PolylineShapes.h"
#include "tests/operations/SeededDraw.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::filesystem::path kReproDir = std::filesystem::path(DEVIZEV_TEST_DATA_DIR) / ".." / ".." / "app" / "data" / "repro";

constexpr int kJobSettingsType = 1, kToolType = 2, kPolylineType = 22;
constexpr int kInside = 0, kOutside = 1, kOnTheLine = 2, kPocket = 3;
// What the program's four decimals take off a distance, in the job's units.
constexpr double kTolerance = 3e-4;

// A refusal names the entity at fault, or says the tool finds no room at all.
bool NamesItsReason(const std::string& message)
{
    return message.starts_with("Entity ") || message == kToolTooLarge || message == kNoToolpath || message == kTooManyRings;
}

WallCheck::Side SideOf(const PolylineParams& p)
{
    return p.InOut == kOutside ? WallCheck::Side::Outside : p.InOut == kOnTheLine ? WallCheck::Side::OnTheLine : WallCheck::Side::Inside;
}

// The program of one polyline with its units and heights, run through rs274 and checked; the
// refusal when the operation refuses it.
struct Outcome {
    std::string refusal;
    std::string problems;
};

Outcome CutAndCheck(const PolylineParams& record, const JobSetup& job, ToolRecord tool)
{
    opPolyline op(record);
    Outcome outcome;
    outcome.refusal = op.Validate(job, &tool);
    if (!outcome.refusal.empty()) return outcome;
    op.GenerateGCode(job, tool);
    const std::string& gcode = op.GetGcodeText();
    if (gcode.empty()) {
        outcome.problems = "no program";
        return outcome;
    }
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) return outcome;
    const std::string units = job.Units == 1 ? "G21" : "G20";
    const auto trace = Rs274Reference::Run(rs274, units + " G17 G90 G40 G49 G80\n" + gcode + "M2\n");
    if (!trace.error.empty()) {
        outcome.problems = "rs274: " + trace.error;
        return outcome;
    }
    const PolylineParams& p = static_cast<const opPolyline&>(op).Params();
    outcome.problems = WallCheck::Check(WallCheck::Contours(p), trace, SideOf(p), tool.ToolDia / 2, p.Ztop,
                                        job.Units != 1, kTolerance);
    return outcome;
}

// --- Arcs as the program's four decimals leave them ----------------------------------------

struct ArcCase {
    const char* name;
    geo_point start, end, centre;
    int direction;     // +1 counter-clockwise
    const char* gcode; // after the feed to the start
};
using test_cases::PrintTo;

class PolylineArcOutput : public testing::TestWithParam<ArcCase> {};

// An arc whose ends or radius four decimals cannot tell apart would run as a full circle or
// stop the controller ("Zero-radius arc"); past half a turn rounding could do the same.
TEST_P(PolylineArcOutput, NeverWritesAnArcTheDecimalsCannotTell)
{
    const ArcCase& c = GetParam();
    std::string out;
    GCodeWriter writer(out);
    writer.LinearMove(1, c.start.x, c.start.y, -1);
    geo_edge* edge = geo_edge_new_arc_center(&c.centre, &c.start, &c.end, c.direction);
    ASSERT_NE(edge, nullptr);
    geo_list* uses = geo_list_new();
    geo_list_append(uses, cam_edge_use_new(nullptr, edge, 1));
    cam_contour* contour = cam_contour_new(nullptr, uses);
    PocketPathBuilder::WriteContour(writer, contour, -1);
    cam_contour_free(contour);
    EXPECT_EQ(out.substr(out.find("\r\n") + 2), c.gcode);
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, PolylineArcOutput,
    testing::Values(
        ArcCase{"ChordBelowTheLastDecimal", {1, 0}, {0.99999999955, 0.00003}, {0, 0}, 1, "Y0.0000 \r\n"},
        ArcCase{"RadiusBelowTheLastDecimal", {1, 0}, {1.00003, 0.00003}, {1, 0.00003}, 1, "X1.0000 Y0.0000 \r\n"},
        ArcCase{"SagittaBelowHalfTheLastDecimal", {0, 0}, {0.002, 0}, {0.001, -0.05}, -1, "X0.0020 \r\n"},
        ArcCase{"AlmostAFullTurn", {1, 0}, {0.99999999955, -0.00003}, {0, 0}, 1,
                "G03 X-1.0000 Y0.0000 I-1.0000 \r\nX1.0000 Y-0.0000 I1.0000 \r\n"},
        ArcCase{"AQuarterTurn", {1, 0}, {0, 1}, {0, 0}, 1, "G03 X0.0000 Y1.0000 I-1.0000 \r\n"}),
    CaseName<ArcCase>);

// An arc so flat that the kernel takes it as straight has no radius, and the kernel gives its end
// as its centre: it is written as its chord (halving it about that centre never ended).
TEST(PolylineArcOutputOfAFlatArc, IsItsChordAtEitherTolerance)
{
    for (double tolerance : {1e-12, 1e-6}) {
        SCOPED_TRACE(tolerance);
        geo_set_tolerance(tolerance);
        std::string out;
        GCodeWriter writer(out);
        const geo_point start = {2.069946756, 0.9031914448}, end = {2.069974797, 0.9031914409};
        writer.LinearMove(1, start.x, start.y, -1);
        geo_list* uses = geo_list_new();
        geo_list_append(uses, cam_edge_use_new(nullptr, geo_edge_new_arc_bulge(&start, &end, tolerance / 8), 1));
        cam_contour* contour = cam_contour_new(nullptr, uses);
        PocketPathBuilder::WriteContour(writer, contour, -1);
        cam_contour_free(contour);
        EXPECT_EQ(out.substr(out.find("\r\n") + 2), "X2.0700 Y0.9032 \r\n");
        geo_set_tolerance(1e-12);
    }
}

// --- The reproducers -------------------------------------------------------------------------

struct ReproCase {
    const char* name;
    const char* file;
    const char* refusal;  // the start of the refusal, or empty when the program must be cut
};

class PolylineReproducers : public testing::TestWithParam<ReproCase> {
protected:
    ~PolylineReproducers() override { SetZStepStrategy(""); }
};

// The job settings, tool and polyline of a reproducer file; `found` false when it holds no
// polyline or cannot be read.
struct ReproJob {
    JobSetup job;
    ToolRecord tool;
    PolylineParams record;
    bool found = false;
};

ReproJob LoadRepro(const char* file)
{
    ReproJob loaded;
    std::vector<std::string> lines;
    std::string error;
    if (!TextFile::ReadLines((kReproDir / file).string(), lines, error)) return loaded;
    for (const auto& line : lines) {
        const auto op = CreateOperationFromJobLine(line);
        if (!op) continue;
        if (op->Type() == kJobSettingsType) loaded.job = *static_cast<JobSetup*>(op->GetData());
        if (op->Type() == kToolType) loaded.tool = *static_cast<ToolRecord*>(op->GetData());
        if (op->Type() == kPolylineType) {
            loaded.record = *static_cast<PolylineParams*>(op->GetData());
            loaded.found = true;
        }
    }
    return loaded;
}

TEST_P(PolylineReproducers, AreCutClearOfEveryWallOrRefusedNamingTheEntity)
{
    const ReproJob loaded = LoadRepro(GetParam().file);
    ASSERT_TRUE(loaded.found);
    SetZStepStrategy(loaded.job.Strategy);
    const Outcome outcome = CutAndCheck(loaded.record, loaded.job, loaded.tool);
    if (*GetParam().refusal) {
        EXPECT_TRUE(outcome.refusal.starts_with(GetParam().refusal)) << outcome.refusal;
        return;
    }
    EXPECT_EQ(outcome.refusal, "");
    EXPECT_EQ(outcome.problems, "");
}

const std::vector<ReproCase> kReproCases = {
    {"FullCircleR043Inch", "polyline_fullcircle-r0.43in.job", ""},
    {"FullCircleR19Inch", "polyline_fullcircle-r1.9in.job", ""},
    {"SelfCrossingIsland", "polyline_island-selfcrossing-cut-through.job", "Entity "},
    {"LeadInGouge", "polyline_lead-in-gouge-0.77mm.job", ""},
    {"LeadOutGouge", "polyline_lead-out-gouge-mm.job", ""},
    {"SelfCrossingOuter", "polyline_selfcrossing-outer-accepted.job", "Entity "},
    // Its step-over of 0.11 % would make some 26,000 rings.
    {"SlowRings", "polyline_slow-45s-rings.job", kTooManyRings},
    {"SpikeInsideProfile", "polyline_spike-inside-profile.job", ""},
    // The pocket's rings over a notch in the wall held an arc the kernel takes as straight (its
    // end as centre), which the writer halved without end.
    {"ArcEndingAtItsCentre", "polyline_hang_arc-ending-at-its-centre-split-forever.job", ""},
    // An excursion out to a ring's corner where an island meets the ring cut the island.
    {"PocketRingsBesideIsland", "polyline_refused_pocket-rings-nick-island.job", ""},
    // An inside profile with an island within the tool's reach of the wall runs round the island.
    {"InsideProfileIslandNearWall", "polyline_refused_inside-profile-island-near-wall.job", ""},
};

INSTANTIATE_TEST_SUITE_P(Files, PolylineReproducers, testing::ValuesIn(kReproCases), CaseName<ReproCase>);

TEST(PolylineReproducerFiles, EveryPolylineReproducerIsInTheTable)
{
    std::vector<std::string> files, listed;
    for (const auto& entry : std::filesystem::directory_iterator(kReproDir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("polyline_") && name.ends_with(".job")) files.push_back(name);
    }
    for (const auto& c : kReproCases) listed.push_back(c.file);
    std::sort(files.begin(), files.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(files, listed);
}

// Pockets of the reproducer files cut through to depth: every bit of the region the tool can
// reach is cut at depth.
struct CoverCase {
    const char* name;
    const char* file;
};

class PolylinePocketCover : public testing::TestWithParam<CoverCase> {
protected:
    ~PolylinePocketCover() override { SetZStepStrategy(""); }
};

// What a pocket's program, run through rs274, leaves standing within the tool's reach at
// depth; rs274's error, when it fails, in `error`.
struct Cover {
    CoverCheck::Uncut uncut;
    double allowed = 0;
    std::string error;
};

Cover CutAndCover(const PolylineParams& record, const JobSetup& job, ToolRecord tool, const std::string& rs274)
{
    opPolyline op(record);
    Cover cover;
    cover.error = op.Validate(job, &tool);
    if (!cover.error.empty()) return cover;
    op.GenerateGCode(job, tool);
    const bool inch = job.Units != 1;
    const auto trace = Rs274Reference::Run(rs274, std::string(inch ? "G20" : "G21") + " G17 G90 G40 G49 G80\n" +
                                                      op.GetGcodeText() + "M2\n");
    cover.error = trace.error;
    const PolylineParams& p = op.Params();
    const double radius = tool.ToolDia / 2;
    // What cusps and the program's four decimals may leave: well under a square of a hundredth
    // of the radius. A ring lost beside an island left 0.3 of the radius squared.
    cover.allowed = radius * radius * 1e-4;
    cover.uncut = CoverCheck::UncutArea(WallCheck::Contours(p), trace, radius, p.Zdepth, inch);
    return cover;
}

TEST_P(PolylinePocketCover, LeavesNoMaterialStandingWithinTheToolsReach)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    const ReproJob loaded = LoadRepro(GetParam().file);
    ASSERT_TRUE(loaded.found);
    SetZStepStrategy(loaded.job.Strategy);
    const Cover cover = CutAndCover(loaded.record, loaded.job, loaded.tool, rs274);
    ASSERT_EQ(cover.error, "");
    EXPECT_GT(cover.uncut.movesAtDepth, 0);
    EXPECT_LT(cover.uncut.area, cover.allowed) << cover.uncut.Describe();
}

INSTANTIATE_TEST_SUITE_P(Files, PolylinePocketCover,
                         testing::Values(CoverCase{"FullCircleR19Inch", "polyline_fullcircle-r1.9in.job"},
                                         CoverCase{"FullCircleR043Inch", "polyline_fullcircle-r0.43in.job"},
                                         CoverCase{"LeadInGouge", "polyline_lead-in-gouge-0.77mm.job"},
                                         CoverCase{"LeadOutGouge", "polyline_lead-out-gouge-mm.job"}),
                         CaseName<CoverCase>);

// --- Islands in the tool's way ---------------------------------------------------------------

struct IslandCase {
    const char* name;
    PolylineParams record;
    double tool;
    bool inch;
    const char* refusal;  // empty when the program must be cut
    bool orCut = false;   // a program cut clear of every wall will do as well
};

PolylineParams WithIsland(int inOut, std::initializer_list<PolylineEntity> island)
{
    using namespace PolylineShapes;
    PolylineParams p = Record({.Direction = 1, .InOut = inOut, .Zdepth = -1, .Zstep = 1},
                              {Open(0, 0), Line(40, 0), Line(40, 30), Line(0, 30), Close()});
    int slot = 5;
    for (const PolylineEntity& e : island) p.Entities[slot++] = e;
    return p;
}

class PolylineIslands : public testing::TestWithParam<IslandCase> {};

// Islands are material the user keeps: an inside profile runs round one that comes within the
// tool's reach of the wall; a cut that would still come near one is refused naming it.
TEST_P(PolylineIslands, AreNeverCutInto)
{
    using namespace PolylineShapes;
    const IslandCase& c = GetParam();
    JobSetup job;
    job.Units = c.inch ? 0 : 1, job.Rapid = c.inch ? 1 : 10, job.Clear = c.inch ? 0.1 : 1;
    ToolRecord tool;
    tool.ToolDia = c.tool, tool.Feed = 300, tool.Plunge = 100;
    const Outcome outcome = CutAndCheck(c.record, job, tool);
    if (!c.orCut || !outcome.refusal.empty()) {
        EXPECT_EQ(outcome.refusal, c.refusal);
    }
    EXPECT_EQ(outcome.problems, "");
}

using namespace PolylineShapes;
INSTANTIATE_TEST_SUITE_P(
    Shapes, PolylineIslands,
    testing::Values(
        // The profile runs round the island where it stands within the tool's reach of the wall.
        IslandCase{"InsideProfileRoundAnIslandNearTheWall",
                   WithIsland(kInside, {Open(1, 10), Line(5, 10), Line(5, 14), Line(1, 14), Close()}), 6, false, ""},
        // An island in a corner, near both walls: the profile goes round it there.
        IslandCase{"InsideProfileRoundAnIslandInACorner",
                   WithIsland(kInside, {Open(1, 1), Line(5, 1), Line(5, 5), Line(1, 5), Close()}), 6, false, ""},
        IslandCase{"InsideProfileClearOfAnIsland",
                   WithIsland(kInside, {Open(15, 10), Line(20, 10), Line(20, 15), Line(15, 15), Close()}), 6, false, ""},
        IslandCase{"PocketRoundAnIslandNearTheWall",
                   WithIsland(kPocket, {Open(1, 10), Line(5, 10), Line(5, 14), Line(1, 14), Close()}), 6, false, ""},
        // The rows' region, grown round the island by the offsets, let a row pass 0.003 in too
        // near it.
        IslandCase{"RowsLinkedAcrossAnIslandCorner",
                   [] {
                       PolylineParams p = Record({.Direction = 0, .InOut = kPocket, .ZigSpiral = 0, .ZigAngle = 136,
                                                  .Finish = 0.026, .Zdepth = -0.1, .Zstep = 0.1, .StepOver = 58},
                                                 {Open(0.5558, -0.0127), ArcAbout(0.3796, 0.3415, 0.9671, 0.4128, false),
                                                  Line(-0.3292, 0.6741), Line(-0.6402, 0.3443), Line(-0.6809, -0.1468),
                                                  Line(-0.0274, -0.8830), ArcAbout(0.4772, -0.9111, 0.1087, -2.9845, false),
                                                  Close(), Open(0.0706, 0.0062), Line(0.0376, 0.0989), Line(-0.0709, 0.1007),
                                                  Line(-0.0708, -0.0489), Line(-0.0021, -0.0448), Close()});
                       return p;
                   }(),
                   0.3681, true,
                   "Entity 10 (Line) of an island lies within the tool radius of the cut: the tool would cut into it",
                   true}),
    CaseName<IslandCase>);

// --- Pockets as rs274 runs them -------------------------------------------------------------

struct RasterRowsCase {
    const char* name;
    PolylineParams record;
    // The rows at depth: each height with the extent along x the tool centre reaches there.
    std::map<double, std::pair<double, double>> rows;
};

// A millimetre pocket cut with a tool of radius 1: its program run through rs274, every move
// checked against the walls. The test ends there when rs274 is missing or the cut fails.
class PolylinePocketProgram : public testing::Test {
protected:
    void Cut(const PolylineParams& record)
    {
        JobSetup job;
        job.Units = 1, job.Rapid = 10, job.Clear = 1;
        ToolRecord tool;
        tool.ToolDia = 2, tool.Feed = 300, tool.Plunge = 100;
        opPolyline op(record);
        ASSERT_EQ(op.Validate(job, &tool), "");
        op.GenerateGCode(job, tool);
        const std::string rs274 = Rs274Reference::FindRs274();
        if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
        trace = Rs274Reference::Run(rs274, "G21 G17 G90 G40 G49 G80\n" + op.GetGcodeText() + "M2\n");
        ASSERT_EQ(trace.error, "");
        p = op.Params();
        EXPECT_EQ(WallCheck::Check(WallCheck::Contours(p), trace, SideOf(p), 1, p.Ztop, false, kTolerance), "");
    }
    bool Ended() const { return IsSkipped() || HasFatalFailure(); }

    Rs274Reference::Trace trace;
    PolylineParams p;
};

class PolylineRasterRows : public PolylinePocketProgram, public testing::WithParamInterface<RasterRowsCase> {};

// The tool (radius 1, rows 1 apart) cuts every row of the pocket as one straight feed along x
// at its height, from wall to wall, and nothing else along x; rs274 runs the program and every
// move keeps clear of the walls.
TEST_P(PolylineRasterRows, CutEveryRowWallToWallAndKeepClear)
{
    const RasterRowsCase& c = GetParam();
    Cut(c.record);
    if (Ended()) return;
    std::map<double, std::pair<double, double>> rows;
    for (const auto& m : trace.moves) {
        if (m.kind != Rs274Reference::MoveKind::Feed || m.start.z > p.Zdepth + 1e-9 || std::fabs(m.end.y - m.start.y) > 1e-9 ||
            std::fabs(m.end.x - m.start.x) < 1e-9)
            continue;
        auto [at, fresh] = rows.try_emplace(std::round(m.start.y * 1e4) / 1e4, std::min(m.start.x, m.end.x), std::max(m.start.x, m.end.x));
        at->second = {std::min({at->second.first, m.start.x, m.end.x}), std::max({at->second.second, m.start.x, m.end.x})};
    }
    EXPECT_EQ(rows, c.rows);
}

std::map<double, std::pair<double, double>> RowsOf(std::initializer_list<std::tuple<double, double, double, double>> spans)
{
    std::map<double, std::pair<double, double>> rows;
    for (const auto& [y0, y1, x0, x1] : spans)
        for (double y = y0; y <= y1; ++y) rows[y] = {x0, x1};
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PolylineRasterRows,
    testing::Values(
        // One cut from the inner corner to the left wall splits the L: the foot's rows run
        // the whole width, the upright's its own.
        RasterRowsCase{"LShape",
                       Record({.Direction = 1, .InOut = kPocket, .ZigSpiral = 0, .Zdepth = -1, .Zstep = 1, .StepOver = 50},
                              {Open(0, 0), Line(16, 0), Line(16, 6), Line(6, 6), Line(6, 14), Line(0, 14), Close()}),
                       RowsOf({{1, 5, 1, 15}, {6, 13, 1, 5}})},
        // Cuts through the island's top and bottom: the rows beside it stop at it.
        RasterRowsCase{"RectangleWithAnIsland",
                       Record({.Direction = 1, .InOut = kPocket, .ZigSpiral = 0, .Zdepth = -1, .Zstep = 1, .StepOver = 50},
                              {Open(0, 0), Line(20, 0), Line(20, 16), Line(0, 16), Close(), Open(8, 6), Line(12, 6),
                               Line(12, 10), Line(8, 10), Close()}),
                       [] {
                           auto rows = RowsOf({{1, 5, 1, 19}, {11, 15, 1, 19}});
                           for (double y = 6; y <= 10; ++y) rows[y] = {1, 19}; // left and right of the island together
                           return rows;
                       }()},
        // Cuts from the inner corners part the base from the arms; the base leads on into an
        // arm through the cut they share. The rows of the two arms show together.
        RasterRowsCase{"UShape",
                       Record({.Direction = 1, .InOut = kPocket, .ZigSpiral = 0, .Zdepth = -1, .Zstep = 1, .StepOver = 50},
                              {Open(0, 0), Line(30, 0), Line(30, 20), Line(20, 20), Line(20, 8), Line(10, 8),
                               Line(10, 20), Line(0, 20), Close()}),
                       RowsOf({{1, 19, 1, 29}})}),
    CaseName<RasterRowsCase>);

// A square 22 wide round a wide island, pocketed in rings with a tool of radius 1 and a
// stepover of 1.5: the rings part into a strip below the island and one above, where the
// seams of the rings inside lie farther than a stepover from those outside. rs274 runs the
// program, every move keeps clear of the walls and the island, and both strips and the ring
// along the wall are cut at depth.
TEST_F(PolylinePocketProgram, RingsRoundAWideIslandAreCutClearOfTheIslandAndTheWalls)
{
    Cut(Record({.Direction = 1, .InOut = kPocket, .ZigSpiral = 1, .Zdepth = -1, .Zstep = 1, .StepOver = 75},
               {Open(0, 0), Line(22, 0), Line(22, 22), Line(0, 22), Close(), Open(6, 9), Line(16, 9), Line(16, 13),
                Line(6, 13), Close()}));
    if (Ended()) return;
    // The narrowest rings of the strips lie at y 6.5 to 7 and 15 to 15.5; the ring along the
    // wall at 1 and 21.
    std::map<double, int> rowsAtDepth;
    for (const auto& m : trace.moves)
        if (m.kind == Rs274Reference::MoveKind::Feed && m.start.z <= p.Zdepth + 1e-9 && std::fabs(m.end.y - m.start.y) < 1e-9)
            ++rowsAtDepth[std::round(m.start.y * 1e4) / 1e4];
    for (double y : {1.0, 6.5, 7.0, 15.0, 15.5, 21.0})
        EXPECT_GT(rowsAtDepth[y], 0) << y;
}

// A disc of radius 8 rastered with a tool of radius 1, rows 1.8 apart, then cut round its wall:
// rs274 runs the program and every move keeps clear of the wall. The arcs at depth along the
// wall (the raster's joins between rows and its rounds over the top and bottom rows, then the
// ring) turn through two turns at most: the ring takes one, and the raster's share stays below
// one, as it would not if a join ran the long way round.
TEST_F(PolylinePocketProgram, RasterJoinsInADiscRunTheShortWayAlongItsWall)
{
    Cut(Record({.Direction = 1, .InOut = kPocket, .ZigSpiral = 0, .Zdepth = -1, .Zstep = 1, .StepOver = 90},
               {Open(8, 0), ArcAbout(-8, 0, 0, 0, true), ArcAbout(8, 0, 0, 0, true), Close()}));
    if (Ended()) return;
    constexpr double kCentreRadius = 7;
    double turned = 0;
    for (const auto& m : trace.moves) {
        if (m.kind != Rs274Reference::MoveKind::Arc || m.start.z > p.Zdepth + 1e-9 ||
            std::hypot(m.centre.x, m.centre.y) > 1e-3 || std::fabs(std::hypot(m.start.x, m.start.y) - kCentreRadius) > 1e-3)
            continue;
        const double from = std::atan2(m.start.y, m.start.x), to = std::atan2(m.end.y, m.end.x);
        double turn = std::remainder(m.turn > 0 ? to - from : from - to, 2 * std::numbers::pi);
        if (turn <= 0) turn += 2 * std::numbers::pi;
        turned += turn + (std::abs(m.turn) - 1) * 2 * std::numbers::pi;
    }
    EXPECT_GT(turned, 2 * std::numbers::pi);
    EXPECT_LE(turned, 4 * std::numbers::pi + 1e-3);
}

// --- Random contours -------------------------------------------------------------------------

// A star-shaped contour about (cx, cy): corners at rising angles, some sides bulged into arcs.
void AddContour(SeededDraw& draw, PolylineParams& p, int& slot, double cx, double cy, double size, int corners, bool arcs)
{
    // Corners spread round the centre, so the sides never cross.
    std::vector<double> angles;
    const double share = 2 * std::numbers::pi / corners;
    for (int k = 0; k < corners; ++k) angles.push_back((k + draw.Between(-0.3, 0.3)) * share);
    std::vector<WallCheck::Pt> points;
    for (double a : angles) {
        const double r = size * draw.Between(0.45, 1);
        points.push_back({std::round((cx + r * std::cos(a)) * 1e4) / 1e4, std::round((cy + r * std::sin(a)) * 1e4) / 1e4});
    }
    p.Entities[slot++] = {kPolylineOpen, points[0].x, points[0].y};
    for (int k = 1; k <= corners; ++k) {
        const WallCheck::Pt a = points[k - 1], b = points[k % corners];
        if (arcs && draw.Below(3) == 0) {
            // A bulge of up to a quarter of the chord, either way.
            const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2, dx = b.x - a.x, dy = b.y - a.y;
            const double chord = std::hypot(dx, dy), bulge = draw.Between(-0.15, 0.15) * chord;
            if (std::fabs(bulge) > 0.02 * chord) {
                const double h = (chord * chord / 4 - bulge * bulge) / (2 * bulge);
                const double ccx = mx - h * dy / chord, ccy = my + h * dx / chord;
                p.Entities[slot++] = {bulge > 0 ? kPolylineCcwAbsCentre : kPolylineCwAbsCentre, b.x, b.y, ccx, ccy};
                continue;
            }
        }
        p.Entities[slot++] = k == corners ? PolylineEntity{kPolylineClose} : PolylineEntity{kPolylineLine, b.x, b.y};
    }
    if (p.Entities[slot - 1].type != kPolylineClose) p.Entities[slot++] = {kPolylineClose};
}

struct RandomCase {
    PolylineParams record;
    JobSetup job;
    ToolRecord tool;
};

RandomCase MakeRandomCase(std::uint32_t seed, int mode)
{
    SeededDraw draw(seed);
    RandomCase c;
    const bool inch = seed % 2 == 1;
    const double size = inch ? draw.Between(0.5, 2) : draw.Between(10, 50);
    c.job.Units = inch ? 0 : 1;
    c.job.Rapid = inch ? 1 : 20;
    c.job.Clear = inch ? 0.1 : 2;
    c.job.Strategy = "Equal ";
    c.tool.ToolDia = std::round(size * draw.Between(0.05, 0.35) * 1e4) / 1e4;
    c.tool.Feed = inch ? 20 : 500;
    c.tool.Plunge = inch ? 10 : 200;
    PolylineParams& p = c.record;
    p.Direction = draw.Below(2);
    p.InOut = mode == 4 ? kPocket : mode;
    p.ZigSpiral = mode == kPocket ? 1 : 0;
    p.ZigAngle = std::round(draw.Between(0, 180));
    p.Finish = mode >= kPocket ? std::round(size * draw.Between(0, 0.03) * 1e4) / 1e4 : 0;
    p.Ztop = 0;
    p.Zdepth = inch ? -0.1 : -2;
    p.Zstep = inch ? 0.1 : 2;
    p.StepOver = std::round(draw.Between(30, 80));
    int slot = 0;
    AddContour(draw, p, slot, 0, 0, size, 4 + draw.Below(5), true);
    if (draw.Below(5) < 2) AddContour(draw, p, slot, size * draw.Between(-0.05, 0.05), size * draw.Between(-0.05, 0.05), size * 0.12, 3 + draw.Below(3), false);
    return c;
}

constexpr const char* kModeNames[] = {"inside", "outside", "on the line", "rings", "rows"};

TEST(PolylineRandomContours, AreCutClearOfEveryWallOrRefusedNamingTheReason)
{
    constexpr int kSeedsPerMode = 40;
    std::vector<GeneratedCuts::Cut> cuts;
    int refused = 0;
    for (int mode = 0; mode < 5; ++mode)
        for (std::uint32_t seed = 1; seed <= kSeedsPerMode; ++seed) {
            const std::uint32_t caseSeed = seed * 7919 + mode;
            RandomCase c = MakeRandomCase(caseSeed, mode);
            const std::string name = std::string(kModeNames[mode]) + ", seed " + std::to_string(caseSeed) + ", tool " +
                                     std::to_string(c.tool.ToolDia) + (c.job.Units == 1 ? " mm" : " in") +
                                     ": 22|1|" + opPolyline(c.record).GetJobLine();
            SetZStepStrategy(c.job.Strategy);
            opPolyline op(c.record);
            if (const std::string refusal = op.Validate(c.job, &c.tool); !refusal.empty()) {
                EXPECT_TRUE(NamesItsReason(refusal)) << name << "\n" << refusal;
                ++refused;
                continue;
            }
            op.GenerateGCode(c.job, c.tool);
            EXPECT_NE(op.GetGcodeText(), "") << name;
            const PolylineParams record = op.Params();
            const bool inch = c.job.Units != 1;
            cuts.push_back({name, {op.GetGcodeText(), inch}, [record, radius = c.tool.ToolDia / 2, inch](const auto& trace) {
                                return WallCheck::Check(WallCheck::Contours(record), trace, SideOf(record), radius,
                                                        record.Ztop, inch, kTolerance);
                            }});
        }
    SetZStepStrategy("");
    // Most random contours are cut: refusing is no way round the check.
    EXPECT_GT(cuts.size(), 3u * refused) << cuts.size() << " cut, " << refused << " refused";
    GeneratedCuts::ExpectEachClean(cuts);
}

// One of the random contours' ring pockets: an island near a corner of the wall that points
// into the pocket. Between a ring round that corner and the island a lobe of the region
// vanished at the next ring without the region splitting and left 0.32 of the radius squared
// standing; the pocket now finds that rest. The innermost ring's offset by the radius is a thin
// sliver of less area than the point tolerance (PocketRingOffset): were it dropped as no area,
// 0.004 of the radius squared would stay standing in the ring's middle.
TEST(PolylineRandomPocketCover, RingsBetweenAWallCornerAndAnIslandLeaveNoMaterialStanding)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    const RandomCase c = MakeRandomCase(174221, kPocket);
    SetZStepStrategy(c.job.Strategy);
    const Cover cover = CutAndCover(c.record, c.job, c.tool, rs274);
    SetZStepStrategy("");
    ASSERT_EQ(cover.error, "");
    EXPECT_LT(cover.uncut.area, cover.allowed) << cover.uncut.Describe();
}

}  // namespace
