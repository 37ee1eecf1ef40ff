// Circle cuts and circular pockets from seeded random parameters, metric and inch, run through
// the reference interpreter: each program runs to its end, cuts down to the final depth and no
// deeper, keeps the tool's centre on its side of the circle at the tool's radius, and a pocket
// leaves nothing standing within the tool's reach.
#include "operations/params/CircleParams.h"
#include "tests/core/interp/Rs274Reference.h"
#include "tests/operations/EmitterFixture.h"
#include "tests/operations/SeededDraw.h"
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

constexpr double kMillimetresPerInch = 25.4;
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
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    int cut = 0;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededDraw draw(seed);
        const bool inch = seed % 2 == 1;
        const double unit = inch ? 1 : kMillimetresPerInch, mm = inch ? kMillimetresPerInch : 1;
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
        SCOPED_TRACE(name.str());

        std::ostringstream line;
        line.precision(10);
        line << "5|1|CIRCLE|0|0|" << c.Dia << "|" << c.Direction << "|" << c.InOut << "|0|" << c.Zdepth << "|"
             << c.Zstep << "|0|" << c.StepOver;
        auto op = Read(line.str());
        ASSERT_NE(op, nullptr);
        if (!op->Validate(job, &tool).empty()) continue;
        ++cut;
        op->GenerateGCode(job, tool);
        const auto trace =
            Rs274Reference::Run(rs274, (inch ? "G20" : "G21") + std::string(" G17 G90\n") + op->GetGcodeText() + "M2\n");
        ASSERT_EQ(trace.error, "");

        const double toolRadius = tool.ToolDia / 2 * mm, circleRadius = c.Dia / 2 * mm, depth = c.Zdepth * mm;
        double deepestCut = 0, past = 0;
        for (const auto& m : trace.moves) {
            EXPECT_GE(std::min(m.start.z, m.end.z), depth - kTolerance) << "call " << m.call;
            if (m.kind == MoveKind::Traverse) continue;
            deepestCut = std::min(deepestCut, m.end.z);
            if (std::max(m.start.z, m.end.z) >= -kTolerance) continue;
            for (double d : DistancesAlong(m)) past = std::max(past, PastTheWall(c.InOut, d, circleRadius, toolRadius));
        }
        EXPECT_NEAR(deepestCut, depth, kTolerance);
        EXPECT_LE(past, kTolerance);
        if (c.InOut != kPocket) continue;
        const double r = c.Dia / 2, radius = tool.ToolDia / 2;
        const std::vector<WallCheck::Contour> circle{{WallCheck::ArcWall({r, 0}, {-r, 0}, {0, 0}, true, 1),
                                                      WallCheck::ArcWall({-r, 0}, {r, 0}, {0, 0}, true, 2)}};
        const CoverCheck::Uncut uncut = CoverCheck::UncutArea(circle, trace, radius, c.Zdepth, inch);
        EXPECT_LT(uncut.area, radius * radius * 1e-4) << uncut.Describe();
    }
    EXPECT_GT(cut, static_cast<int>(kSeeds) / 2);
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
