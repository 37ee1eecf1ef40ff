// Surfacing from seeded random parameters, metric and inch, turned and placed by every reference
// point, run through the reference interpreter: each program runs to its end, faces the stock
// down to the final depth and no deeper, and leaves none of the stock's top standing.
#include "operations/records/opSurface.h"
#include "tests/operations/GeneratedCuts.h"
#include "tests/operations/RectangleOutline.h"
#include "tests/operations/paths/CoverCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace random_surfaces {


constexpr std::uint32_t kSeeds = 30;
// What the program's four decimals may take off a depth, in the job's units.
constexpr double kTolerance = 1.5e-4;

class RandomSurfaces : public EmitterTest {};

TEST_F(RandomSurfaces, FaceTheWholeStockDownToTheirDepth)
{
    std::vector<GeneratedCuts::Cut> cuts;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededDraw draw(seed);
        const bool inch = seed % 2 == 1;
        const double unit = inch ? 1 : 25.4;
        SurfaceParams p;
        p.Length = draw.Typed(0.2 * unit, 4 * unit);
        p.Width = draw.Typed(0.2 * unit, 4 * unit);
        p.Xorign = draw.Typed(-2 * unit, 2 * unit);
        p.Yorign = draw.Typed(-2 * unit, 2 * unit);
        p.Orign = draw.Below(5);
        p.Ztop = draw.Below(2) ? 0 : draw.Typed(-0.1 * unit, 0.1 * unit);
        p.Zdepth = p.Ztop - draw.Typed(0.001 * unit, 0.1 * unit);
        p.Zstep = std::max(1e-4, std::round((p.Ztop - p.Zdepth) * draw.Between(0.05, 1.2) * 1e4) / 1e4);
        p.StepOver = std::round(draw.Between(1, 99));  // the dialog's slider
        p.RotAngle = draw.Below(2) ? 0 : draw.Typed(-180, 180);
        job.Units = inch ? 0 : 1;
        job.Rapid = p.Ztop + 0.5 * unit;
        job.Clear = 0.04 * unit;
        tool.ToolDia = std::max(inch ? 0.004 : 0.1, std::round(p.Width * draw.Between(0.02, 1.5) * 1e4) / 1e4);
        SetZStepStrategy(draw.Below(2) ? "Equal " : "");
        std::ostringstream name;
        name << "seed " << seed << (inch ? " inch" : " mm") << ": " << p.Length << " x " << p.Width << " reference "
             << p.Orign << " turned " << p.RotAngle << " depth " << p.Ztop << " to " << p.Zdepth << " step "
             << p.Zstep << " tool " << tool.ToolDia << " step over " << p.StepOver;

        opSurface op(p);
        ASSERT_EQ(op.Validate(job, &tool), "");
        op.GenerateGCode(job, tool);
        const double mm = inch ? GeneratedCuts::kMillimetresPerInch : 1, radius = tool.ToolDia / 2;
        cuts.push_back({name.str(), {op.GetGcodeText(), inch}, [=](const Rs274Reference::Trace& trace) {
                            std::string problems = GeneratedCuts::DepthProblems(trace, p.Ztop * mm, p.Zdepth * mm,
                                                                                p.Zstep * mm, kTolerance * mm);
                            // The tool's centre may reach the stock grown by its radius (round at
                            // the corners): the uncut part of what it may reach shrunk back by the
                            // radius is stock left standing.
                            const RectangleOutline::Box b =
                                RectangleOutline::BoxOf(p.Xorign, p.Yorign, p.Length, p.Width, p.Orign);
                            const std::vector<WallCheck::Contour> reach{RectangleOutline::Outline(
                                {b.xmin - radius, b.xmax + radius, b.ymin - radius, b.ymax + radius}, radius,
                                {p.Xorign, p.Yorign}, p.RotAngle)};
                            const CoverCheck::Uncut uncut = CoverCheck::UncutArea(reach, trace, radius, p.Zdepth, inch);
                            if (uncut.area >= radius * radius * 1e-4) problems += "left standing:\n" + uncut.Describe();
                            return problems;
                        }});
    }
    GeneratedCuts::ExpectEachClean(cuts);
}

}  // namespace random_surfaces
