// Keyway and arc slots from seeded random parameters, metric and inch, run through the reference
// interpreter: each program runs to its end, cuts down to the final depth a step at a time and
// no deeper, keeps the tool inside the slot's outline at the tool radius, entries included, and
// at the final depth leaves nothing standing within the tool's reach.
//
// A slot is everything within half its width of its centre line (a segment, or an arc run
// counter-clockwise from its start angle): the tool stays inside at its radius where its centre
// keeps within the room, half the width less the radius, of that line, which is the on-the-line
// check with the room as its tolerance.
#include "operations/records/opSlotArc.h"
#include "operations/records/opSlotLinear.h"
#include "tests/operations/GeneratedCuts.h"
#include "tests/operations/paths/CoverCheck.h"
#include "tests/operations/paths/WallCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <string>

namespace random_slots {

using WallCheck::Pt;

constexpr std::uint32_t kSeeds = 40;
// What the program's four decimals take off a distance, in the job's units.
constexpr double kTolerance = 3e-4;

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

Pt Along(Pt from, double distance, double angle)
{
    return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle)};
}

// The keyway's centre line, from its origin along its angle.
WallCheck::Wall CentreLine(const KeywaySlotParams& p)
{
    const Pt origin{p.Xorign, p.Yorign};
    return {false, origin, Along(origin, p.Length, Radians(p.Angle)), {}, 0, 0, 0, 1};
}

// The arc slot's centre line: from the start angle counter-clockwise to the end, whatever the
// sign of the arc angle; a whole turn when a non-zero arc angle ends where it began.
WallCheck::Wall CentreLine(const ArcSlotParams& p)
{
    const Pt centre{p.Xcen, p.Ycen};
    double sweep = std::fmod(p.ArcAngle, 360);
    if (sweep < 0) sweep += 360;
    if (sweep == 0 && p.ArcAngle != 0) sweep = 360;
    const Pt start = Along(centre, p.Radius, Radians(p.StAngle));
    return {true, start, Along(centre, p.Radius, Radians(p.StAngle + p.ArcAngle)), centre, std::fabs(p.Radius),
            WallCheck::Angle(start, centre), Radians(sweep), 1};
}

// The outline of the slot round its centre line: along one side, round the far end, back along
// the other side and round the near end. Only where it does not overlap itself: a keyway, or an
// arc slot whose inner side has a radius and whose ends keep apart.
std::vector<WallCheck::Contour> Outline(const WallCheck::Wall& line, double width)
{
    const double h = width / 2;
    if (!line.arc) {
        const double a = std::atan2(line.b.y - line.a.y, line.b.x - line.a.x), right = a - std::numbers::pi / 2;
        const Pt a0 = Along(line.a, h, right), b0 = Along(line.b, h, right);
        const Pt b1 = Along(line.b, -h, right), a1 = Along(line.a, -h, right);
        return {{{false, a0, b0, {}, 0, 0, 0, 1}, WallCheck::ArcWall(b0, b1, line.b, true, 2),
                 {false, b1, a1, {}, 0, 0, 0, 3}, WallCheck::ArcWall(a1, a0, line.a, true, 4)}};
    }
    // The ends bulge into the gap between them: they meet across less than half a turn.
    const double gap = 2 * std::numbers::pi - line.sweep;
    const bool endsApart = gap >= std::numbers::pi || 2 * line.r * std::sin(gap / 2) > width;
    if (line.r <= h || !endsApart) return {};
    const double a0 = line.a0, a1 = line.a0 + line.sweep;
    const Pt outer0 = Along(line.c, line.r + h, a0), outer1 = Along(line.c, line.r + h, a1);
    const Pt inner1 = Along(line.c, line.r - h, a1), inner0 = Along(line.c, line.r - h, a0);
    WallCheck::Wall outer{true, outer0, outer1, line.c, line.r + h, a0, line.sweep, 1};
    WallCheck::Wall inner{true, inner1, inner0, line.c, line.r - h, a1, -line.sweep, 3};
    return {{outer, WallCheck::ArcWall(outer1, inner1, line.b, true, 2), inner, WallCheck::ArcWall(inner0, outer0, line.a, true, 4)}};
}

// What is wrong with a slot's trace: its depths, a cut outside the slot at the tool radius, or
// (where the outline is simple) material left standing at the depth: the tool reaches every bit
// of a slot.
template <class Record>
std::string SlotProblems(const Record& p, const ToolRecord& tool, const GeneratedCuts::Units& units,
                         const Rs274Reference::Trace& trace)
{
    const double mm = units.mm, radius = tool.ToolDia / 2, width = p.SlotWidth;
    std::string problems =
        GeneratedCuts::DepthProblems(trace, p.Ztop * mm, p.Zdepth * mm, p.Zstep * mm, kTolerance * mm);
    const WallCheck::Wall line = CentreLine(p);
    problems += GeneratedCuts::FeedProblems(trace, units, [&](const Rs274Reference::Move& m) {
        // The arc slot is cut at the plunge feed throughout; the keyway's rings, off its centre
        // line, at the cutting feed.
        if (line.arc) return tool.Plunge;
        const Pt middle{(m.start.x + m.end.x) / 2 / mm, (m.start.y + m.end.y) / 2 / mm};
        return WallCheck::Distance(line, middle) > kTolerance ? tool.Feed : GeneratedCuts::PlungeDown(m, tool, units);
    });
    problems += WallCheck::Check({{line}}, trace, WallCheck::Side::OnTheLine, radius, p.Ztop, units.inch,
                                 width / 2 - radius + kTolerance);
    const auto outline = Outline(line, width);
    if (outline.empty()) return problems;
    const auto uncut =
        CoverCheck::UncutArea(outline, trace, radius, p.Zdepth, units.inch, CoverCheck::Margin(radius, kTolerance));
    if (uncut.movesAtDepth == 0 || uncut.area >= radius * radius * 1e-4) problems += "left standing:\n" + uncut.Describe();
    return problems;
}

class RandomSlots : public EmitterTest {
protected:
    // Cuts the slot when it is valid, for a check of its trace; expects the refusal it earns.
    template <class Op, class Record>
    void Cut(const Record& p, const std::string& what, const GeneratedCuts::Units& units, const std::string& expectedRefusal)
    {
        Op op(p);
        std::ostringstream name;
        name << what << ", tool " << tool.ToolDia << ", ramp " << tool.RampAngle << (units.inch ? ", inch" : ", mm") << ": "
             << op.GetWholeJobLine();
        const std::string refusal = op.Validate(job, &tool);
        EXPECT_EQ(refusal, expectedRefusal) << name.str();
        if (!refusal.empty()) return;
        op.GenerateGCode(job, tool);
        cuts.push_back({name.str(), {op.GetGcodeText(), units.inch}, [=, tool = tool](const Rs274Reference::Trace& trace) {
                            return SlotProblems(p, tool, units, trace);
                        }});
    }

    std::vector<GeneratedCuts::Cut> cuts;
};

TEST_F(RandomSlots, CutToTheirDepthInsideTheirOutlineAndClearItAtTheDepth)
{
    int drawn = 0;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed, drawn += 2) {
        SeededDraw draw(seed);
        const GeneratedCuts::Units units(seed);
        const double unit = units.unit;
        GeneratedCuts::SetUnits(job, units);

        KeywaySlotParams k;
        k.Xorign = draw.Typed(-unit, unit);
        k.Yorign = draw.Typed(-unit, unit);
        k.Length = draw.Typed(0.01 * unit, 3 * unit);
        k.Angle = draw.Typed(-360, 360);
        k.SlotWidth = draw.Typed(0.05 * unit, unit);
        k.Ztop = GeneratedCuts::DrawTop(draw, units);
        GeneratedCuts::DrawDepths(draw, units, k.Ztop, k.Zdepth, k.Zstep);
        GeneratedCuts::DrawTool(draw, units, k.SlotWidth, 0.1, 1.05, tool);
        // An allowance the finish pass takes in one ring: no wider than half the tool.
        const double room = (k.SlotWidth - tool.ToolDia) / 2;
        k.Finish = draw.Below(3) == 0 ? 0 : draw.Typed(0, std::max(0.0, std::min(room, tool.ToolDia / 2)));
        Cut<opSlotLinear>(k, "seed " + std::to_string(seed), units,
                          tool.ToolDia >= k.SlotWidth ? "Slot width must be more than tool diameter" : "");

        ArcSlotParams a;
        a.Xcen = draw.Typed(-unit, unit);
        a.Ycen = draw.Typed(-unit, unit);
        a.Radius = draw.Typed(-3 * unit, 3 * unit);
        a.SlotWidth = draw.Typed(0.05 * unit, unit);
        a.StAngle = draw.Typed(-360, 360);
        a.ArcAngle = draw.Typed(-400, 400);
        a.Ztop = GeneratedCuts::DrawTop(draw, units);
        GeneratedCuts::DrawDepths(draw, units, a.Ztop, a.Zdepth, a.Zstep);
        GeneratedCuts::DrawTool(draw, units, a.SlotWidth, 0.1, 1.05, tool);
        Cut<opSlotArc>(a, "seed " + std::to_string(seed), units, tool.ToolDia >= a.SlotWidth ? "Slot must be wider than tool diameter" : "");
    }
    EXPECT_GT(cuts.size(), static_cast<size_t>(drawn) / 2);
    GeneratedCuts::ExpectEachClean(cuts);
}

// Slots the generated checks found cut wrong, with the job and tool they were cut with.
struct SlotCase {
    const char* name;
    const char* line;
    double tool, ramp;
    bool inch;
    const char* refusal;  // empty when the slot must be cut
};

const SlotCase kSlotCases[] = {
    // Its ends coincide: a round hole the width of the slot, not a ring round the arc's centre.
    {"ArcSlotSweepingNothing", "4|1|ARCSLOT|0.2|-0.1|1|0.5|30|0|0|-0.2|0.1", 0.25, 10, true, ""},
    // Its ends lie 0.00002 apart, which the decimals write as one point: its ramp ran whole turns
    // round the arc's centre.
    {"ArcSlotShorterThanTheDecimals", "4|1|ARCSLOT|0|0|11.5|0.5|0|0.0001|0|-0.002|0.002", 0.25, 45, true, ""},
    // A negative radius puts the ends opposite their angles; the rings rounded the ends into
    // the slot and left its ends standing.
    {"ArcSlotOfNegativeRadius", "4|1|ARCSLOT|1|2|-20|6|30|100|0|-3|1.5", 3, 3, false, ""},
    {"ArcSlotOfNegativeRadiusThroughTheZeroAngle", "4|1|ARCSLOT|0|0|-1.2|0.3|-100|-250|0|-0.1|0.1", 0.125, 0, true, ""},
    // A whole ring ends where it begins: its ramp runs along the ring, not along nothing.
    {"ArcSlotOfAWholeTurn", "4|1|ARCSLOT|0|0|2|0.5|30|360|0|-0.1|0.1", 0.25, 3, true, ""},
    {"ArcSlotOfTwoWholeTurnsBack", "4|1|ARCSLOT|5|5|40|10|0|-720|0|-3|1", 5, 1, false, ""},
    // Its rings step 0.0001 inch out: the end of a round end's half circle was written on its
    // centre, an arc without radius that the controller refuses.
    {"KeywayWithRingsOfATenThousandth", "3|1|KEYWAYSLOT|-0.1424|0.8279|2.0609|301.8147|0.1019|0.0007|0.0561|0.0404|0.0129",
     0.1003, 45, true, ""},
    // A negative allowance would take the roughing rings past the slot's sides.
    {"KeywayWithANegativeFinish", "3|1|KEYWAYSLOT|0|0|1|0|0.5|-0.05|0|-0.1|0.1", 0.25, 0, true, "Finish Pass cannot be negative"},
};

TEST_F(RandomSlots, FoundCutWrongAreCutInsideTheirOutlineOrRefused)
{
    for (const SlotCase& c : kSlotCases) {
        const GeneratedCuts::Units units(c.inch ? 1 : 2);
        GeneratedCuts::SetUnits(job, units);
        tool.ToolDia = c.tool;
        tool.RampAngle = c.ramp;
        auto op = Read(c.line);
        ASSERT_NE(op, nullptr) << c.name;
        if (op->Type() == opSlotArc::kType) {
            Cut<opSlotArc>(*static_cast<ArcSlotParams*>(op->GetData()), c.name, units, c.refusal);
        } else {
            Cut<opSlotLinear>(*static_cast<KeywaySlotParams*>(op->GetData()), c.name, units, c.refusal);
        }
    }
    GeneratedCuts::ExpectEachClean(cuts);
}

}  // namespace random_slots
