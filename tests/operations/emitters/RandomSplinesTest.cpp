// Splines from seeded random parameters, metric and inch, run through the reference
// interpreter. The shaft turns on the A axis along X; each spline is a keyway along +X from X1
// to X2 on Y 0, as wide as the spline, cut from the top of the work down to its depth in steps
// no deeper than the record's and judged as every keyway is (see SlotChecks.h). Each spline is
// cut once, 360 / splines on from the one before, starting at A 0; the axis turns only with
// the tool at or above the clearance plane over the top of the work, and ends a whole turn on.
#include "operations/records/opSpline.h"
#include "tests/operations/emitters/IndexedCuts.h"
#include "tests/operations/emitters/SlotChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace random_splines {

constexpr std::uint32_t kSeeds = 40;

// The keyway of every spline: along +X from X1 to X2 on Y 0, as wide as the spline, with no
// allowance for a finish pass.
KeywaySlotParams Keyway(const SplineParams& p)
{
    KeywaySlotParams k;
    k.Xorign = p.X1;
    k.Yorign = 0;
    k.Length = p.X2 - p.X1;
    k.Angle = 0;
    k.SlotWidth = p.SlotWidth;
    k.Finish = 0;
    k.Ztop = p.Ztop;
    k.Zdepth = p.Zdepth;
    k.Zstep = p.Zstep;
    return k;
}

// What is wrong with the trace of the splines.
std::string SplineProblems(const SplineParams& p, const JobSetup& job, const ToolRecord& tool,
                           const GeneratedCuts::Units& units, const Rs274Reference::Trace& trace)
{
    const double clearance = (p.Ztop + job.Clear - SlotChecks::kTolerance) * units.mm;
    const KeywaySlotParams keyway = Keyway(p);
    return IndexedCuts::Problems(
        trace, p.NumTeeth, [&](const pose_cart& q) { return q.z >= clearance; },
        [&](const Rs274Reference::Trace& spline) { return SlotChecks::SlotProblems(keyway, tool, units, spline); });
}

using RandomSplines = EmitterTest;

TEST_F(RandomSplines, CutEachSplineOnceToItsDepthInsideItsOutlineAndTurnOnlyClearOfTheShaft)
{
    std::vector<GeneratedCuts::Cut> cuts;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededDraw draw(seed);
        const GeneratedCuts::Units units(seed);
        const double unit = units.unit;
        GeneratedCuts::SetUnits(job, units);

        SplineParams p;
        p.X1 = draw.Typed(-unit, unit);
        p.X2 = p.X1 + draw.Typed(0.01 * unit, 3 * unit);
        p.SlotWidth = draw.Typed(0.05 * unit, 0.6 * unit);
        p.NumTeeth = 1 + draw.Below(24);
        // The top near Z 0, or the shaft's radius above an axis at Z 0.
        p.Ztop = draw.Below(2) ? GeneratedCuts::DrawTop(draw, units) : draw.Typed(0.1 * unit, unit);
        GeneratedCuts::DrawDepths(draw, units, p.Ztop, p.Zdepth, p.Zstep);
        job.Rapid = p.Ztop + draw.Typed(0.05 * unit, 0.5 * unit);
        GeneratedCuts::DrawTool(draw, units, p.SlotWidth, 0.1, 1.05, tool);
        // As wide as the slot now and then: the narrowest slot a spline is cut with.
        if (draw.Below(6) == 0) tool.ToolDia = p.SlotWidth;
        opSpline op(p);
        std::ostringstream what;
        what << "seed " << seed << ", tool " << tool.ToolDia << ", ramp " << tool.RampAngle << ", rapid " << job.Rapid;
        GeneratedCuts::CutWhenValid(cuts, op, job, tool, units, what.str(),
                                    [=, job = job, tool = tool](const Rs274Reference::Trace& trace) {
                                        return SplineProblems(p, job, tool, units, trace);
                                    });
    }
    EXPECT_GT(cuts.size(), kSeeds * 3 / 4);
    GeneratedCuts::ExpectEachClean(cuts);
}

}  // namespace random_splines
