// Circle cuts and circular pockets from seeded random parameters, metric and inch, run through
// the reference interpreter: each program runs to its end, cuts down to the final depth and no
// deeper, and keeps the tool's centre on its side of the circle at the tool's radius.
#include "operations/params/CircleParams.h"
#include "tests/operations/EmitterFixture.h"
#include "tests/operations/SeededDraw.h"
#include "tests/operations/emitters/TracedMoves.h"
#include "tests/operations/paths/CoverCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace random_circles {

using Rs274Reference::MoveKind;
using TracedMoves::kMillimetresPerInch;
using TracedMoves::kTolerance;

constexpr std::uint32_t kSeeds = 24;

// How far the tool's centre, d millimetres from the circle's centre, is past its side.
double PastTheWall(int inOut, double d, double circleRadius, double toolRadius)
{
    switch (inOut) {
    case 1: return circleRadius + toolRadius - d;
    case 2: return std::fabs(d - circleRadius);
    default: return d - (circleRadius - toolRadius);
    }
}

class RandomCircles : public EmitterTest {};

TEST_F(RandomCircles, CutToTheirDepthInsideTheirWalls)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    struct Cut {
        std::string name;
        CircleParams circle;
        double toolDia;
    };
    std::vector<Cut> cuts;
    std::vector<TracedMoves::Program> programs;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededDraw draw(seed);
        const bool inch = seed % 2 == 1;
        const double unit = inch ? 1 : kMillimetresPerInch;
        CircleParams c;
        c.Dia = draw.Typed(0.1 * unit, 2 * unit);
        c.Direction = draw.Below(2);
        c.InOut = draw.Below(4);
        c.Zdepth = -draw.Typed(0.002 * unit, 0.3 * unit);
        c.Zstep = std::max(1e-4, std::round(-c.Zdepth * draw.Between(0.05, 1.2) * 1e4) / 1e4);
        c.StepOver = draw.Typed(2, 99);
        job.Units = inch ? 0 : 1;
        job.Rapid = 0.5 * unit;
        job.Clear = 0.04 * unit;
        tool.ToolDia = std::max(inch ? 0.004 : 0.1, std::round(c.Dia * draw.Between(0.02, 0.9) * 1e4) / 1e4);
        tool.RampAngle = std::vector<double>{0, 0.5, 1, 3, 10, 45}[draw.Below(6)];
        SetZStepStrategy(draw.Below(2) ? "Equal " : "");
        std::ostringstream name;
        name << "seed " << seed << ": Dia " << c.Dia << " side " << c.InOut << " depth " << c.Zdepth << " step "
             << c.Zstep << " tool " << tool.ToolDia << " ramp " << tool.RampAngle << " step over " << c.StepOver;

        std::ostringstream line;
        line.precision(10);
        line << "5|1|CIRCLE|0|0|" << c.Dia << "|" << c.Direction << "|" << c.InOut << "|0|" << c.Zdepth << "|"
             << c.Zstep << "|0|" << c.StepOver;
        auto op = Read(line.str());
        ASSERT_NE(op, nullptr);
        if (!op->Validate(job, &tool).empty()) continue;
        op->GenerateGCode(job, tool);
        cuts.push_back({name.str(), c, tool.ToolDia});
        programs.push_back({inch, job.Rapid, "", op->GetGcodeText()});
    }
    EXPECT_GT(programs.size(), kSeeds / 2);
    const auto traces = TracedMoves::RunEach(rs274, programs);
    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(cuts[i].name);
        const auto& trace = traces[i];
        const CircleParams& c = cuts[i].circle;
        ASSERT_EQ(trace.error, "");
        const double mm = programs[i].inch ? kMillimetresPerInch : 1;
        const double toolRadius = cuts[i].toolDia / 2 * mm, circleRadius = c.Dia / 2 * mm, depth = c.Zdepth * mm;
        const TracedMoves::Reach reach = TracedMoves::ReachOf(trace.moves);
        EXPECT_GE(reach.lowest, depth - kTolerance);
        EXPECT_NEAR(reach.deepestCut, depth, kTolerance);
        double past = 0;
        for (const auto& m : trace.moves) {
            if (m.kind == MoveKind::Traverse || std::max(m.start.z, m.end.z) >= -kTolerance) continue;
            for (const auto& p : TracedMoves::Along(m, 1))
                past = std::max(past, PastTheWall(c.InOut, std::hypot(p.x, p.y), circleRadius, toolRadius));
        }
        EXPECT_LE(past, kTolerance);
    }
}

// A fine tool stepping over a fortieth of its diameter starts the pocket with half circles a
// thousandth of a millimetre across, which the reference refuses as arcs without radius.
TEST_F(RandomCircles, APocketOfTinyStepsRunsToItsEnd)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    job.Units = 1;
    job.Rapid = 10;
    job.Clear = 1;
    tool.ToolDia = 0.1;
    auto op = Read("7|1|CIRCLEPOCKET|6.547|3.633|3.6683|1|0|-2|2|2.537");
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->Validate(job, &tool), "");
    op->GenerateGCode(job, tool);
    EXPECT_EQ(Rs274Reference::Run(rs274, "G21 G17 G90\n" + op->GetGcodeText() + "M2\n").error, "");
}

// Pockets whose rings end on their boundary, the sums that put them there off by their last
// bits. The last ring's circle would miss the boundary's, and the pocket come out undersized
// where it was left out; or, a ring already standing on the boundary, the last arc shrank to a
// sliver that a controller cuts as a whole circle, round outside the pocket into its wall. Each
// is cleared to its wall and no further.
TEST_F(RandomCircles, APocketWhoseRingsEndOnItsBoundaryIsClearedToItsWall)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    struct Case {
        const char* name;
        bool inch;
        double x, dia, tool;
    } cases[] = {
        {"three steps out on the left", true, -0.7689, 0.3048, 0.0762},
        {"half a step out on the right, the tool at the centre", false, -62.5, 0.3, 0.2},
        {"the first half ring out on the boundary", true, -0.6764, 0.315, 0.21},
    };
    std::vector<TracedMoves::Program> programs;
    for (const Case& c : cases) {
        const double unit = c.inch ? 1 : kMillimetresPerInch;
        job.Units = c.inch ? 0 : 1;
        job.Rapid = 0.5 * unit;
        job.Clear = 0.04 * unit;
        tool.ToolDia = c.tool;
        std::ostringstream line;
        line << "7|1|CIRCLEPOCKET|" << c.x << "|0.0045|" << c.dia << "|0|0|-0.1|0.1|50";
        auto op = Read(line.str());
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(op->Validate(job, &tool), "") << c.name;
        op->GenerateGCode(job, tool);
        programs.push_back({c.inch, job.Rapid, "", op->GetGcodeText()});
    }
    const auto traces = TracedMoves::RunEach(rs274, programs);
    for (size_t i = 0; i < programs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + "\n" + programs[i].gcode);
        ASSERT_EQ(traces[i].error, "");
        const double radius = c.tool / 2, scale = c.inch ? kMillimetresPerInch : 1;
        double past = 0;
        for (const auto& m : traces[i].moves)
            for (const auto& p : TracedMoves::Along(m, scale))
                if (p.z < 0) past = std::max(past, std::hypot(p.x - c.x, p.y - 0.0045) - (c.dia / 2 - radius));
        EXPECT_LE(past, TracedMoves::kArcRounding) << "into the wall";
        const auto uncut =
            CoverCheck::UncutArea({WallCheck::Circle({c.x, 0.0045}, c.dia / 2)}, traces[i], radius, -0.1, c.inch);
        EXPECT_GT(uncut.movesAtDepth, 0);
        // What cusps and the program's four decimals may leave.
        EXPECT_LT(uncut.area, radius * radius * 1e-4) << uncut.Describe();
    }
}

}  // namespace random_circles
