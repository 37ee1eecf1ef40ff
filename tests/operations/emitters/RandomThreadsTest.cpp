// Milled threads from seeded random parameters, metric and inch, inside and outside, right and
// left hand, climb and conventional, run through the reference interpreter with the spindle
// turning clockwise (M3). Every turn of the helix is a full circle about the thread's axis on
// which the tool's edge runs on the thread's diameter, and advances by the lead; the helix's
// hand and the way the cutter meets the material are worked out from the turns themselves:
// seen from +Z, a right-hand helix turns clockwise going down and counter-clockwise going up;
// a cutter turning clockwise climbs where the material lies on the right of its path, outside
// an inner wall going counter-clockwise round, inside a boss going clockwise. The helix runs
// from one end of the thread towards the other, as many whole leads as the thread's length
// holds, and the tool never crosses the thread's diameter.
#include "operations/records/opThreadmill.h"
#include "tests/operations/GeneratedCuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace random_threads {

using Rs274Reference::MoveKind;
using TracedMoves::kMillimetresPerInch;
using TracedMoves::kTolerance;

// The eight kinds of thread, by (inside ? 4 : 0) + (left hand ? 2 : 0) + (conventional ? 1 : 0).
constexpr std::uint32_t kKinds = 8;
constexpr std::uint32_t kSeeds = 4 * kKinds;

// A thread as milled: its record and the tool's diameter.
struct ThreadCut {
    std::string name;
    ThreadMillParams thread;
    double toolDia = 0;
};

// The thread's turns in rs274's trace of its program.
void ExpectTurns(const Rs274Reference::Trace& trace, const ThreadCut& cut, bool inch)
{
    const ThreadMillParams& p = cut.thread;
    // In the job's units. The tool's edge runs on the thread's diameter, its centre inside it for
    // an inner thread and outside for an outer one.
    const bool inside = p.InOut == 0;
    const double scale = inch ? kMillimetresPerInch : 1, lead = inch ? 1 / p.Pitch : p.Pitch;
    const double tolerance = std::max(kTolerance / scale, TracedMoves::kArcRounding);
    const double radius = p.Diameter / 2 + (inside ? -1 : 1) * cut.toolDia / 2;
    // Whole leads between the top and the depth; a length within rounding of a whole number of
    // leads may give that number or one fewer.
    const double leads = (p.Ztop - p.Zdepth) / lead;
    const double turnsAtMost = std::floor(leads + 1e-9), turnsAtLeast = std::floor(leads - 1e-9);
    int turns = 0, descending = 0;
    double lastEnd = NAN, past = 0;
    for (const auto& m : trace.moves) {
        const double z0 = m.start.z / scale, z1 = m.end.z / scale;
        EXPECT_GE(std::min(z0, z1), p.Zdepth - tolerance) << "call " << m.call;
        for (const auto& q : TracedMoves::Along(m, scale)) {
            if (q.z >= p.Ztop - TracedMoves::kHalfLastDecimal) continue;
            const double fromAxis = std::hypot(q.x - p.Xcen, q.y - p.Ycen);
            past = std::max(past, inside ? fromAxis - radius : radius - fromAxis);
        }
        if (m.kind != MoveKind::Arc) continue;
        ++turns;
        SCOPED_TRACE("call " + std::to_string(m.call));
        EXPECT_EQ(m.settings.direction, 1);
        EXPECT_EQ(std::abs(m.turn), 1);
        EXPECT_NEAR(m.centre.x / scale, p.Xcen, tolerance);
        EXPECT_NEAR(m.centre.y / scale, p.Ycen, tolerance);
        EXPECT_NEAR(std::hypot(m.start.x / scale - p.Xcen, m.start.y / scale - p.Ycen), radius, tolerance);
        EXPECT_NEAR(std::hypot(m.end.x - m.start.x, m.end.y - m.start.y) / scale, 0, tolerance) << "not a full turn";
        EXPECT_NEAR(std::fabs(z1 - z0), lead, tolerance);
        EXPECT_LE(std::max(z0, z1), p.Ztop + tolerance);
        // Each turn begins where the last ended; the first at the end the helix leaves.
        if (turns == 1) EXPECT_NEAR(z0, z1 < z0 ? p.Ztop : p.Zdepth, tolerance);
        else EXPECT_NEAR(z0, lastEnd, tolerance);
        lastEnd = z1;
        descending += z1 < z0;
        const bool counterClockwise = m.turn > 0, up = z1 > z0;
        EXPECT_EQ(counterClockwise == up, p.Hand == 0) << "hand";
        EXPECT_EQ(counterClockwise == inside, p.Dizi == 0) << "climb";
    }
    EXPECT_LE(past, tolerance) << "past the thread's diameter";
    EXPECT_GE(turns, turnsAtLeast);
    EXPECT_LE(turns, turnsAtMost);
    EXPECT_TRUE(descending == 0 || descending == turns) << "the helix changes direction";
}

class RandomThreads : public EmitterTest {};

// Each kind of thread, metric and inch: each of them twice.
TEST_F(RandomThreads, TurnOnceALeadWithTheirHandAndMilling)
{
    std::vector<GeneratedCuts::Cut> cuts;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededDraw draw(seed);
        const std::uint32_t kind = seed % kKinds;
        const bool inch = seed / kKinds % 2 == 1;
        const double unit = inch ? 1 : kMillimetresPerInch;
        ThreadMillParams p;
        p.InOut = kind & 4 ? 0 : 1;
        p.Hand = kind & 2 ? 1 : 0;
        p.Dizi = kind & 1 ? 1 : 0;
        p.Xcen = draw.Typed(-unit, unit), p.Ycen = draw.Typed(-unit, unit);
        p.Diameter = draw.Typed(0.1 * unit, 2.5 * unit);
        // A metric job gives the lead in millimetres, an inch job threads per inch.
        p.Pitch = inch ? 4 + draw.Below(77) / 2.0 : draw.Typed(0.2, 4);
        const double lead = inch ? 1 / p.Pitch : p.Pitch;
        p.Ztop = draw.Typed(-0.2 * unit, 0.2 * unit);
        // Now and then shorter than a lead.
        p.Zdepth = p.Ztop - draw.Typed(0, lead * (draw.Below(8) ? 12 : 1));
        const bool inside = p.InOut == 0;
        job.Units = inch ? 0 : 1;
        job.Clear = draw.Typed(0.01 * unit, 0.08 * unit);
        job.Rapid = p.Ztop + job.Clear + draw.Typed(0.02 * unit, 0.4 * unit);
        tool.ToolDia = draw.Typed(0.02 * unit, 0.5 * unit);
        if (inside) tool.ToolDia = std::round(p.Diameter * draw.Between(0.1, 0.95) * 1e4) / 1e4;
        std::ostringstream name;
        name << "seed " << seed << ": " << (inside ? "inside" : "outside") << (p.Hand ? " left" : " right")
             << (p.Dizi ? " conventional" : " climb") << " diameter " << p.Diameter << " pitch " << p.Pitch
             << " top " << p.Ztop << " depth " << p.Zdepth << " tool " << tool.ToolDia;

        opThreadmill op(p);
        if (!op.Validate(job, &tool).empty()) continue;
        op.GenerateGCode(job, tool);
        ASSERT_TRUE(AllFinite(op.GetGcodeText())) << name.str();
        const ThreadCut cut = {name.str(), p, tool.ToolDia};
        cuts.push_back({cut.name, {op.GetGcodeText(), inch, job.Rapid, "S1000 M3\n"},
                        [cut, inch](const Rs274Reference::Trace& trace) {
                            ExpectTurns(trace, cut, inch);
                            return std::string();
                        }});
    }
    EXPECT_GT(cuts.size(), kSeeds / 2);
    GeneratedCuts::ExpectEachClean(cuts);
}

}  // namespace random_threads
