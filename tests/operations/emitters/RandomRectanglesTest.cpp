// Rectangle cuts and rectangular pockets from seeded random parameters, metric and inch, turned
// and placed by every reference point, run through the reference interpreter: each program runs
// to its end, cuts down to the final depth and no deeper, keeps the tool on its side of the
// outline at the tool's radius (on the outline for a groove), and a pocket leaves nothing
// standing within the tool's reach.
#include "operations/records/opPocketRectangle.h"
#include "operations/records/opRectangle.h"
#include "tests/operations/GeneratedCuts.h"
#include "tests/operations/RectangleOutline.h"
#include "tests/operations/paths/CoverCheck.h"
#include "tests/operations/paths/WallCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace random_rectangles {

using RectangleOutline::BoxOf;
using RectangleOutline::Outline;

constexpr std::uint32_t kSeeds = 40;
// What the program's four decimals may take off a distance, in the job's units.
constexpr double kTolerance = 1.5e-4;

// The counter-clockwise cut's lead arcs of the tool's radius end 0.6 of the diameter off the
// side they join: no quarter circle, each runs past the side by this share of the radius.
constexpr double kLeadArcOvershoot = 2.1e-4;

enum Side { kInside = 0, kOutside = 1, kGroove = 2, kPocket = 3 };

// One drawn rectangle: its record, the job and the tool, and how to name it in a failure.
struct Drawn {
    RectangleParams p;
    JobSetup job;
    ToolRecord tool;
    std::string name;
};

Drawn Draw(std::uint32_t seed)
{
    SeededDraw draw(seed);
    Drawn d;
    const bool inch = seed % 2 == 1;
    const double unit = inch ? 1 : 25.4;
    RectangleParams& p = d.p;
    p.Xorign = draw.Typed(-2 * unit, 2 * unit);
    p.Yorign = draw.Typed(-2 * unit, 2 * unit);
    p.Length = draw.Typed(0.2 * unit, 3 * unit);
    p.Width = draw.Typed(0.2 * unit, 3 * unit);
    const double smaller = std::min(p.Length, p.Width);
    p.CorR = draw.Below(3) == 0 ? 0 : draw.Typed(0, 0.49 * smaller);
    p.Direction = draw.Below(2);
    p.Orign = draw.Below(5);
    p.InOut = draw.Below(4);
    p.Ztop = draw.Below(2) ? 0 : draw.Typed(-0.1 * unit, 0.1 * unit);
    p.Zdepth = p.Ztop - draw.Typed(0.002 * unit, 0.3 * unit);
    p.Zstep = std::max(1e-4, std::round((p.Ztop - p.Zdepth) * draw.Between(0.05, 1.2) * 1e4) / 1e4);
    p.RotAngle = draw.Below(2) ? 0 : draw.Typed(-180, 180);
    p.StepOver = draw.Typed(2, 95);
    d.job.Units = inch ? 0 : 1;
    d.job.Rapid = p.Ztop + 0.5 * unit;
    d.job.Clear = 0.04 * unit;
    // A third of the tools are nearly half as wide as the smaller side, the widest an inside cut
    // takes: its lead arcs and entry helix then have the least room.
    const double share = draw.Below(3) ? draw.Between(0.03, 0.6) : draw.Between(0.475, 0.5);
    d.tool.ToolDia = std::max(inch ? 0.004 : 0.1, std::round(smaller * share * 1e4) / 1e4);
    d.tool.RampAngle = std::vector<double>{0, 0.5, 1, 3, 10, 45}[draw.Below(6)];
    d.tool.Feed = 9;
    d.tool.Plunge = 3;
    std::ostringstream name;
    name << "seed " << seed << (inch ? " inch" : " mm") << ": " << p.Length << " x " << p.Width << " corner "
         << p.CorR << " side " << p.InOut << " direction " << p.Direction << " reference " << p.Orign << " turned "
         << p.RotAngle << " depth " << p.Ztop << " to " << p.Zdepth << " step " << p.Zstep << " tool "
         << d.tool.ToolDia << " ramp " << d.tool.RampAngle << " step over " << p.StepOver;
    d.name = name.str();
    return d;
}

// The programs of the drawn rectangle, cut as a rectangle and, for the pocket choice, as the
// rectangular pocket of the same values, with what is wrong with their traces; those its
// validation refuses are left out.
void AddCuts(const Drawn& d, std::vector<GeneratedCuts::Cut>& cuts)
{
    const RectangleParams& p = d.p;
    std::vector<std::unique_ptr<Operation>> ops;
    ops.push_back(std::make_unique<opRectangle>(p));
    if (p.InOut == kPocket)
        ops.push_back(std::make_unique<opPocketRectangle>(RectPocketParams{p.Xorign, p.Yorign, p.Length, p.Width,
                                                                           p.Orign, p.Ztop, p.Zdepth, p.Zstep,
                                                                           p.StepOver, p.CorR, p.RotAngle,
                                                                           p.Direction}));
    const bool inch = d.job.Units == 0;
    const double mm = inch ? GeneratedCuts::kMillimetresPerInch : 1, radius = d.tool.ToolDia / 2;
    const std::vector<WallCheck::Contour> walls{Outline(BoxOf(p.Xorign, p.Yorign, p.Length, p.Width, p.Orign),
                                                        p.InOut == kGroove ? 0 : p.CorR, {p.Xorign, p.Yorign},
                                                        p.RotAngle)};
    const auto side = p.InOut == kOutside  ? WallCheck::Side::Outside
                      : p.InOut == kGroove ? WallCheck::Side::OnTheLine
                                           : WallCheck::Side::Inside;
    for (auto& op : ops) {
        ToolRecord tool = d.tool;
        if (!op->Validate(d.job, &tool).empty()) continue;
        op->GenerateGCode(d.job, tool);
        cuts.push_back({d.name, {op->GetGcodeText(), inch}, [=](const Rs274Reference::Trace& trace) {
                            std::string problems = GeneratedCuts::DepthProblems(trace, p.Ztop * mm, p.Zdepth * mm,
                                                                                p.Zstep * mm, kTolerance * mm);
                            problems += WallCheck::Check(walls, trace, side, radius, p.Ztop, inch,
                                                         kTolerance + kLeadArcOvershoot * radius);
                            if (p.InOut != kPocket) return problems;
                            const CoverCheck::Uncut uncut = CoverCheck::UncutArea(walls, trace, radius, p.Zdepth, inch);
                            if (uncut.area >= radius * radius * 1e-4) problems += "left standing:\n" + uncut.Describe();
                            return problems;
                        }});
    }
}

class RandomRectangles : public EmitterTest {};

TEST_F(RandomRectangles, CutToTheirDepthOnTheirSideOfTheOutline)
{
    std::vector<GeneratedCuts::Cut> cuts;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SetZStepStrategy(seed % 3 ? "" : "Equal ");
        AddCuts(Draw(seed), cuts);
    }
    EXPECT_GT(cuts.size(), kSeeds / 2);
    GeneratedCuts::ExpectEachClean(cuts);
}

// Rectangles with the least room an inside cut or a pocket's step allows.
struct TightCase {
    const char* name;
    double length, width, corner;
    int direction, side;
    double tool, stepOver;
};

void PrintTo(const TightCase& c, std::ostream* os) { *os << c.name; }

class TightRectangles : public testing::TestWithParam<TightCase> {};

TEST_P(TightRectangles, KeepTheToolOnItsSideAndLeaveNothingStanding)
{
    const TightCase& c = GetParam();
    Drawn d;
    d.p.Length = c.length, d.p.Width = c.width, d.p.CorR = c.corner;
    d.p.Direction = c.direction, d.p.InOut = c.side, d.p.Orign = 2;
    d.p.Zdepth = -3, d.p.Zstep = 1, d.p.StepOver = c.stepOver;
    d.job.Units = 1, d.job.Rapid = 10, d.job.Clear = 1;
    d.tool.ToolDia = c.tool, d.tool.RampAngle = 3, d.tool.Feed = 300, d.tool.Plunge = 100;
    d.name = c.name;
    std::vector<GeneratedCuts::Cut> cuts;
    AddCuts(d, cuts);
    EXPECT_FALSE(cuts.empty());
    GeneratedCuts::ExpectEachClean(cuts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TightRectangles,
    testing::Values(
        // The counter-clockwise cut's entry helix lies 0.6 of the diameter above the bottom side:
        // as wide as the width allowed it reached 0.05 of the diameter into the top side.
        TightCase{"CounterClockwiseInsideJustTwoDiametersWide", 60, 20.2, 0, 1, kInside, 10, 50},
        TightCase{"ClockwiseInsideJustTwoDiametersWide", 60, 20.2, 0, 0, kInside, 10, 50},
        // Its lead-out to 0.6 of the diameter up bulged 0.02 of the radius past the right side.
        TightCase{"CounterClockwiseInsideJustTwoDiametersLong", 20.1, 60, 0, 1, kInside, 10, 50},
        TightCase{"CounterClockwiseInsideRoundedJustTwoDiametersLong", 20.1, 60, 6, 1, kInside, 10, 50},
        // Square rings 0.92 of the diameter apart left a pin beyond every corner.
        TightCase{"PocketStepping92PercentOfTheTool", 70, 46.8, 0, 0, kPocket, 10, 92},
        TightCase{"PocketStepping100PercentOfTheTool", 60, 40, 0, 1, kPocket, 10, 100},
        TightCase{"RoundedPocketStepping92PercentOfTheTool", 47, 22.3, 8, 1, kPocket, 2.7, 93.85}),
    [](const testing::TestParamInfo<TightCase>& info) { return std::string(info.param.name); });

}  // namespace random_rectangles
