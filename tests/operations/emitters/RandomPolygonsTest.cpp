// Regular polygons from seeded random parameters, metric and inch, run through the reference
// interpreter: each program runs to its end, cuts down to the final depth a step at a time and
// no deeper, keeps the tool's centre the tool radius from the sides on its side of them (or on
// them), and a pocket leaves nothing standing within the tool's reach.
#include "tests/operations/GeneratedCuts.h"
#include "operations/records/opPolygon.h"
#include "tests/operations/paths/CoverCheck.h"
#include "tests/operations/paths/WallCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <string>

namespace random_polygons {


constexpr std::uint32_t kSeeds = 40;
constexpr int kInside = 0, kOutside = 1, kOnTheLine = 2, kPocket = 3;
// What the program's four decimals take off a distance, in the job's units.
constexpr double kTolerance = 3e-4;

// The sides from the centre, the circle and the first corner: the corners lie on the circle
// when it passes through them, 1 / cos(180 / N degrees) farther out when it touches the sides.
WallCheck::Contour Sides(const PolygonParams& p)
{
    const int n = p.NumSides;
    const double corner = p.Form != 0 ? p.Dia / 2 : p.Dia / (2 * std::cos(std::numbers::pi / n));
    auto at = [&](int k) {
        const double a = p.StartAngle * std::numbers::pi / 180 + 2 * std::numbers::pi * k / n;
        return WallCheck::Pt{p.Xorign + corner * std::cos(a), p.Yorign + corner * std::sin(a)};
    };
    WallCheck::Contour sides;
    for (int k = 0; k < n; ++k) sides.push_back({false, at(k), at(k + 1), {}, 0, 0, 0, k + 1});
    return sides;
}

// The refusal a polygon earns: a tool as wide as the circle, or inside the outline one as wide
// as the circle that touches the sides.
std::string ExpectedRefusal(const PolygonParams& p, double tool)
{
    const double touching = p.Form != 0 ? p.Dia * std::cos(std::numbers::pi / p.NumSides) : p.Dia;
    const bool within = p.InOut == kInside || p.InOut == kPocket;
    return tool >= p.Dia || (within && tool >= touching) ? "Tool dia larger than pocket" : "";
}

WallCheck::Side SideOf(const PolygonParams& p)
{
    return p.InOut == kOutside ? WallCheck::Side::Outside : p.InOut == kOnTheLine ? WallCheck::Side::OnTheLine : WallCheck::Side::Inside;
}

class RandomPolygons : public EmitterTest {
protected:
    // A polygon of the seed, with the job's units and heights and the tool drawn for it.
    PolygonParams Draw(SeededDraw& draw, const GeneratedCuts::Units& units)
    {
        const double unit = units.unit;
        PolygonParams p;
        p.Xorign = draw.Typed(-unit, unit);
        p.Yorign = draw.Typed(-unit, unit);
        p.Dia = draw.Typed(0.1 * unit, 2 * unit);
        p.Form = draw.Below(2);
        p.NumSides = 3 + draw.Below(10);
        p.StartAngle = draw.Typed(-360, 360);
        p.Direction = draw.Below(2);
        p.InOut = draw.Below(4);
        p.Ztop = GeneratedCuts::DrawTop(draw, units);
        GeneratedCuts::DrawDepths(draw, units, p.Ztop, p.Zdepth, p.Zstep);
        p.StepOver = draw.Typed(2, 99);
        GeneratedCuts::SetUnits(job, units);
        GeneratedCuts::DrawTool(draw, units, p.Dia, 0.02, 0.9, tool);
        return p;
    }
};

TEST_F(RandomPolygons, CutToTheirDepthClearOfTheirSidesAndPocketsLeaveNothingStanding)
{
    std::vector<GeneratedCuts::Cut> cuts;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededDraw draw(seed);
        const GeneratedCuts::Units units(seed);
        const PolygonParams p = Draw(draw, units);
        opPolygon op(p);
        std::ostringstream name;
        name << "seed " << seed << ", tool " << tool.ToolDia << ", ramp " << tool.RampAngle << (units.inch ? ", inch" : ", mm")
             << ": " << op.GetWholeJobLine();
        const std::string refusal = op.Validate(job, &tool);
        EXPECT_EQ(refusal, ExpectedRefusal(p, tool.ToolDia)) << name.str();
        if (!refusal.empty()) continue;
        op.GenerateGCode(job, tool);
        const double radius = tool.ToolDia / 2;
        cuts.push_back({name.str(), {op.GetGcodeText(), units.inch}, [=, tool = tool](const Rs274Reference::Trace& trace) {
                            const double mm = units.mm;
                            std::string problems = GeneratedCuts::DepthProblems(trace, p.Ztop * mm, p.Zdepth * mm,
                                                                                p.Zstep * mm, kTolerance * mm);
                            problems += GeneratedCuts::FeedProblems(trace, units, [&](const Rs274Reference::Move& m) {
                                return GeneratedCuts::PlungeDown(m, tool, units);
                            });
                            const std::vector<WallCheck::Contour> walls{Sides(p)};
                            problems += WallCheck::Check(walls, trace, SideOf(p), radius, p.Ztop, units.inch, kTolerance);
                            if (p.InOut != kPocket) return problems;
                            // All the tool could cut, the corners it cannot reach aside, but well
                            // under a square of a hundredth of the radius.
                            const auto uncut = CoverCheck::UncutArea(walls, trace, radius, p.Zdepth, units.inch,
                                                                     CoverCheck::Margin(radius, kTolerance));
                            if (uncut.movesAtDepth == 0 || uncut.area >= radius * radius * 1e-4)
                                problems += "left standing:\n" + uncut.Describe();
                            return problems;
                        }});
    }
    EXPECT_GT(cuts.size(), kSeeds / 2);
    GeneratedCuts::ExpectEachClean(cuts);
}

}  // namespace random_polygons
