// Circle cuts and circular pockets from seeded random parameters, metric and inch, run through
// the reference interpreter: each program runs to its end, cuts down to the final depth a step at
// a time and no deeper, keeps the tool's centre on its side of the circle at the tool's radius,
// and a pocket leaves nothing standing within the tool's reach.
#include "tests/operations/GeneratedCuts.h"
#include "operations/params/CircleParams.h"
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

// What the four decimals of an inch program may take off a distance, in millimetres.
constexpr double kTolerance = 3e-3;
constexpr std::uint32_t kSeeds = 24;
constexpr int kPocket = 3;

// The distances from the circle's centre (the origin) of points along a move, ends included.
std::vector<double> DistancesAlong(const Rs274Reference::Move& m)
{
    constexpr int kSteps = 64;
    std::vector<double> out;
    const double r = std::hypot(m.start.x - m.centre.x, m.start.y - m.centre.y);
    const double a0 = std::atan2(m.start.y - m.centre.y, m.start.x - m.centre.x);
    double sweep = std::atan2(m.end.y - m.centre.y, m.end.x - m.centre.x) - a0;
    if (m.turn > 0 && sweep <= 0) sweep += 2 * std::numbers::pi;
    if (m.turn < 0 && sweep >= 0) sweep -= 2 * std::numbers::pi;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        if (m.kind == MoveKind::Arc)
            out.push_back(std::hypot(m.centre.x + r * std::cos(a0 + sweep * t), m.centre.y + r * std::sin(a0 + sweep * t)));
        else
            out.push_back(std::hypot(m.start.x + (m.end.x - m.start.x) * t, m.start.y + (m.end.y - m.start.y) * t));
    }
    return out;
}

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
    std::vector<GeneratedCuts::Cut> cuts;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededDraw draw(seed);
        const GeneratedCuts::Units units(seed);
        const double unit = units.unit;
        CircleParams c;
        c.Dia = draw.Typed(0.1 * unit, 2 * unit);
        c.Direction = draw.Below(2);
        c.InOut = draw.Below(4);
        GeneratedCuts::DrawDepths(draw, units, 0, c.Zdepth, c.Zstep);
        c.StepOver = draw.Typed(2, 99);
        GeneratedCuts::SetUnits(job, units);
        GeneratedCuts::DrawTool(draw, units, c.Dia, 0.02, 0.9, tool);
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
        const double mm = units.mm, radius = tool.ToolDia / 2, toolRadius = radius * mm;
        cuts.push_back({name.str(), {op->GetGcodeText(), units.inch}, [=](const Rs274Reference::Trace& trace) {
                            double past = 0;
                            for (const auto& m : trace.moves) {
                                if (m.kind == MoveKind::Traverse || std::max(m.start.z, m.end.z) >= -kTolerance) continue;
                                for (double d : DistancesAlong(m))
                                    past = std::max(past, PastTheWall(c.InOut, d, c.Dia / 2 * mm, toolRadius));
                            }
                            std::string problems = GeneratedCuts::DepthProblems(trace, 0, c.Zdepth * mm, c.Zstep * mm, kTolerance);
                            if (past > kTolerance) problems += "past the wall by " + std::to_string(past) + "\n";
                            if (c.InOut != kPocket) return problems;
                            const double r = c.Dia / 2;
                            const std::vector<WallCheck::Contour> circle{
                                {WallCheck::ArcWall({r, 0}, {-r, 0}, {0, 0}, true, 1),
                                 WallCheck::ArcWall({-r, 0}, {r, 0}, {0, 0}, true, 2)}};
                            const auto uncut = CoverCheck::UncutArea(circle, trace, radius, c.Zdepth, units.inch);
                            if (uncut.area >= radius * radius * 1e-4) problems += "left standing:\n" + uncut.Describe();
                            return problems;
                        }});
    }
    EXPECT_GT(cuts.size(), kSeeds / 2);
    GeneratedCuts::ExpectEachClean(cuts);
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

}  // namespace random_circles
