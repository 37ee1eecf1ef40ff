// Keyway and arc slots from seeded random parameters, metric and inch, run through the reference
// interpreter: each program runs to its end, cuts down to the final depth a step at a time and
// no deeper, keeps the tool inside the slot's outline at the tool radius, entries included, and
// at the final depth leaves nothing standing within the tool's reach (see SlotChecks.h).
#include "operations/records/opSlotArc.h"
#include "operations/records/opSlotLinear.h"
#include "tests/operations/emitters/SlotChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

namespace random_slots {

using SlotChecks::SlotProblems;

constexpr std::uint32_t kSeeds = 40;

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
