/*
 * Answers questions about a hole's cycle number and the current tool, keeping no state of its own.
 * The tap test decides which cycles are allowed, and the milled test decides which picture is
 * shown and whether the diameter counts. CheckMilledHole copies the hole into circle or pocket
 * parameters and returns what that operation's Validate says.
 */
#include "dialogs/holes_tools/DrillCycle.h"

#include "operations/records/opCircle.h"
#include "operations/records/opPocketCircle.h"

namespace DrillCycle {
namespace {

constexpr double kPocketStepOver = 50;

}  // namespace

bool IsMilled(int cycle)
{
    return cycle == kHoleMilled || cycle == kHolePocketed;
}

bool ReadsHoleDiameter(int cycle)
{
    return IsMilled(cycle) || cycle == kHoleTapped;
}

bool IsTap(const ToolRecord* tool)
{
    return tool && tool->IsTap();
}

// No tool counts as not a tap, so a null tool allows every cycle from 0 up to but not including
// kHoleTapped.
bool Allowed(int cycle, const ToolRecord* tool)
{
    return IsTap(tool) ? cycle == kHoleTapped : cycle >= 0 && cycle < kHoleTapped;
}

int AllowedCycle(int cycle, const ToolRecord* tool)
{
    if (IsTap(tool)) return kHoleTapped;
    // Numbers out of range, such as -1, also become kHoleDrill.
    return Allowed(cycle, tool) ? cycle : kHoleDrill;
}

Picture PictureOf(int cycle)
{
    if (IsMilled(cycle)) return Picture::Milled;
    if (cycle == kHoleTapped) return Picture::Tapping;
    return Picture::Drilling;
}

std::string CheckMilledHole(const MilledHole& hole, const JobSetup& job, const ToolRecord* tool)
{
    if (hole.cycle == kHoleMilled) {
        CircleParams circle;
        circle.Xorign = hole.x;
        circle.Yorign = hole.y;
        circle.Dia = hole.holeDia;
        // 0 selects the inside cut.
        circle.InOut = 0;
        circle.Ztop = hole.ztop;
        circle.Zdepth = hole.depth;
        circle.Zstep = hole.peck;
        return opCircle(circle).Validate(job, tool);
    }
    if (hole.cycle == kHolePocketed) {
        CirclePocketParams pocket;
        pocket.Xorign = hole.x;
        pocket.Yorign = hole.y;
        pocket.Dia = hole.holeDia;
        pocket.Ztop = hole.ztop;
        pocket.Zdepth = hole.depth;
        pocket.Zstep = hole.peck;
        pocket.StepOver = kPocketStepOver;
        return opPocketCircle(pocket).Validate(job, tool);
    }
    return {};
}

}  // namespace DrillCycle
