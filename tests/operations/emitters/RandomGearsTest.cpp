// Gears from seeded random parameters, metric and inch, every axis set-up, run through the
// reference interpreter. The blank turns on the A axis along X, its surface at Y 0; set-ups 0
// to 2 cut towards +Y, 3 and above towards -Y, from a retract the job's rapid height off the
// surface. Each tooth is cut once, 360 / teeth on from the one before, starting at A 0; the
// axis turns only with the cutter back at the retract and ends a whole turn on. Each tooth is
// cut from Xstart to Xend, never past either, in cuts no deeper than the record's Cut each, down
// to the tooth's depth and no deeper, at the tool's feed; Z never moves.
#include "operations/records/opGear.h"
#include "tests/operations/GeneratedCuts.h"
#include "tests/operations/emitters/IndexedCuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace random_gears {

using Rs274Reference::MoveKind;

constexpr std::uint32_t kSeeds = 48;
// What the program's four decimals take off a distance, in the job's units.
constexpr double kTolerance = 3e-4;
// The first set-up that cuts towards -Y: the dialog's last, though a record may hold any.
constexpr int kTowardsMinusY = 3;

// What is wrong with the stretches of X the cuts at a tooth's depth run along (millimetres):
// empty when they join up from lo to hi.
std::string CoverProblems(std::vector<std::pair<double, double>> spans, double lo, double hi, double tolerance)
{
    std::sort(spans.begin(), spans.end());
    double reached = lo;
    for (const auto& [from, to] : spans) {
        if (from > reached + tolerance) break;
        reached = std::max(reached, to);
    }
    if (reached >= hi - tolerance) return {};
    std::ostringstream out;
    out << "the depth is cut from X " << lo << " to " << reached << " only, not to " << hi << "\n";
    return out.str();
}

// What is wrong with the trace of a gear.
std::string GearProblems(const GearParams& p, const JobSetup& job, const ToolRecord& tool, const GeneratedCuts::Units& units,
                         const Rs274Reference::Trace& trace)
{
    const double mm = units.mm, tolerance = kTolerance * mm;
    // How far into the blank a point lies, millimetres: past the surface towards the cuts.
    const double towards = p.Setup >= kTowardsMinusY ? -1 : 1;
    auto into = [&](const pose_cart& q) { return q.y * towards; };
    const auto clear = [&](const pose_cart& q) { return into(q) <= -job.Rapid * mm + tolerance; };
    // Every set-up cuts a depth of either sign into the blank.
    const double depth = std::fabs(p.Depth) * mm;
    const double lo = std::min(p.Xstart, p.Xend) * mm, hi = std::max(p.Xstart, p.Xend) * mm;
    std::ostringstream out;
    for (const auto& m : trace.moves) {
        if (m.end.z != 0) out << "call " << m.call << " moves Z\n";
        // A turn of the A axis alone is judged with the turns.
        const bool moves = m.start.x != m.end.x || m.start.y != m.end.y;
        if (m.kind == MoveKind::Traverse && moves && !clear(m.end)) out << "call " << m.call << " rapids into the work\n";
    }
    return out.str() + IndexedCuts::Problems(trace, p.NumTeeth, clear, [&](const Rs274Reference::Trace& tooth) {
               // The tooth's moves with the depth into the blank as their Z, for the depth check.
               Rs274Reference::Trace deep = tooth;
               std::vector<std::pair<double, double>> atDepth;
               std::ostringstream past;
               for (auto& m : deep.moves) {
                   m.start.z = -into(m.start), m.end.z = -into(m.end);
                   if (m.kind == MoveKind::Traverse) continue;
                   const auto span = std::minmax(m.start.x, m.end.x);
                   if (span.first < lo - tolerance || span.second > hi + tolerance)
                       past << "call " << m.call << " cuts from X " << span.first << " to " << span.second << "\n";
                   if (std::fabs(m.start.z + depth) <= tolerance && std::fabs(m.end.z + depth) <= tolerance)
                       atDepth.push_back(span);
               }
               return GeneratedCuts::DepthProblems(deep, 0, -depth, p.Cut * mm, tolerance) +
                      GeneratedCuts::FeedProblems(tooth, units, [&](const Rs274Reference::Move&) { return tool.Feed; }) +
                      past.str() + CoverProblems(std::move(atDepth), lo, hi, tolerance);
           });
}

using RandomGears = EmitterTest;

TEST_F(RandomGears, CutEachToothOnceToItsDepthAndTurnOnlyClearOfTheBlank)
{
    std::vector<GeneratedCuts::Cut> cuts;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededDraw draw(seed);
        const GeneratedCuts::Units units(seed);
        const double unit = units.unit;
        GeneratedCuts::SetUnits(job, units);
        job.Rapid = draw.Typed(0.002 * unit, 0.5 * unit);
        tool.Feed = draw.Typed(0.5 * unit, 40 * unit);

        GearParams p;
        p.Xstart = draw.Typed(-unit, unit);
        p.Xend = draw.Typed(-3 * unit, 3 * unit);
        p.Diameter = draw.Typed(0.2 * unit, 6 * unit);
        p.NumTeeth = draw.Below(4) == 0 ? 1 + draw.Below(4) : 5 + draw.Below(120);
        p.Setup = draw.Below(kTowardsMinusY + 2);
        double bottom = 0;
        GeneratedCuts::DrawDepths(draw, units, 0, bottom, p.Cut);
        p.Depth = -bottom;
        // Now and then no depth at all, and a depth typed negative.
        if (draw.Below(8) == 0) p.Depth = 0;
        else if (draw.Below(4) == 0) p.Depth = bottom;
        opGear op(p);
        std::ostringstream what;
        what << "seed " << seed << ", rapid " << job.Rapid << ", feed " << tool.Feed;
        GeneratedCuts::CutWhenValid(cuts, op, job, tool, units, what.str(),
                                    [=, job = job, tool = tool](const Rs274Reference::Trace& trace) {
                                        return GearProblems(p, job, tool, units, trace);
                                    });
    }
    EXPECT_GT(cuts.size(), kSeeds * 3 / 4);
    GeneratedCuts::ExpectEachClean(cuts);
}

}  // namespace random_gears
