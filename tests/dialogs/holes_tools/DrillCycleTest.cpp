/*
 * Checks how a hole cycle depends on the tool in use and on the cut that makes the hole. A stored
 * cycle is first turned into one that the tool can do, and the cycle then decides the picture and
 * whether the hole diameter is read. For milled and pocketed holes the values are checked as well,
 * giving an error text or an empty string. The tests share no state; they use plain tool records
 * and need no dialog.
 */
#include "dialogs/holes_tools/DrillCycle.h"

#include <gtest/gtest.h>

namespace {

// Type 1 is the tap in these tests and type 0 the mill. The diameter of 0.25 is what the milled
// holes are measured against.
ToolRecord Tool(int toolType)
{
    ToolRecord t;
    t.ToolType = toolType;
    t.ToolDia = 0.25;
    return t;
}

TEST(DrillCycle, ATapTapsOnlyAndAnyOtherToolDoesAllButTapping)
{
    const ToolRecord mill = Tool(0), tap = Tool(1);
    struct Case {
        int stored;
        const ToolRecord* tool;
        int shown;
    };
    // With a tap every stored cycle becomes tapping. With a mill, tapping and the unknown numbers
    // -1 and 9 fall back to drilling. Without a tool the stored cycle stays.
    const Case cases[] = {
        {kHolePeck, &mill, kHolePeck},    {kHolePocketed, &mill, kHolePocketed},
        {kHoleTapped, &mill, kHoleDrill}, {kHoleDrill, &tap, kHoleTapped},
        {kHoleMilled, &tap, kHoleTapped}, {-1, &mill, kHoleDrill},
        {9, &mill, kHoleDrill},           {kHoleDeep, nullptr, kHoleDeep},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrillCycle::AllowedCycle(c.stored, c.tool), c.shown) << c.stored << " with tool type " << (c.tool ? c.tool->ToolType : -1);
        EXPECT_TRUE(DrillCycle::Allowed(c.shown, c.tool));
    }
    EXPECT_FALSE(DrillCycle::Allowed(kHoleTapped, &mill));
    EXPECT_FALSE(DrillCycle::Allowed(kHoleDrill, &tap));
}

TEST(DrillCycle, PicturesAndTheHoleDiameterFollowTheCycle)
{
    for (int cycle : {kHoleDrill, kHoleDeep, kHolePeck, kHoleHandDrill}) {
        EXPECT_EQ(DrillCycle::PictureOf(cycle), DrillCycle::Picture::Drilling);
        EXPECT_FALSE(DrillCycle::ReadsHoleDiameter(cycle));
    }
    for (int cycle : {kHoleMilled, kHolePocketed}) {
        EXPECT_EQ(DrillCycle::PictureOf(cycle), DrillCycle::Picture::Milled);
        EXPECT_TRUE(DrillCycle::ReadsHoleDiameter(cycle));
    }
    EXPECT_EQ(DrillCycle::PictureOf(kHoleTapped), DrillCycle::Picture::Tapping);
    // The hole patterns refuse a tapped hole without a diameter, so the field stays open for it.
    EXPECT_TRUE(DrillCycle::ReadsHoleDiameter(kHoleTapped));
}

TEST(DrillCycle, AMilledHoleIsCheckedByTheCutThatMillsIt)
{
    JobSetup job;
    // The rapid height that a hole's top must not exceed: 0 passes, 1.5 is refused.
    job.Rapid = 1;
    const ToolRecord tool = Tool(0);
    struct Case {
        const char* name;
        DrillCycle::MilledHole hole;
        const char* message;
    };
    // The last four numbers are diameter, top, bottom and peck. A diameter equal to the tool's is
    // already refused, but not for a drilled hole. A depth of 100 at 0.0001 a pass makes 1,000,000
    // passes, which is too many.
    const Case cases[] = {
        {"circle as wide as the tool", {kHoleMilled, 1, 2, 0.25, 0, -0.5, 0.1}, "Tool Diameter larger than circle diameter"},
        {"pocket as wide as the tool", {kHolePocketed, 1, 2, 0.25, 0, -0.5, 0.1}, "Tool dia larger than pocket"},
        {"drilled hole as wide as the tool", {kHoleDrill, 1, 2, 0.25, 0, -0.5, 0.1}, ""},
        {"circle wider than the tool", {kHoleMilled, 1, 2, 0.5, 0, -0.5, 0.1}, ""},
        {"pocket wider than the tool", {kHolePocketed, 1, 2, 0.5, 0, -0.5, 0.1}, ""},
        {"circle without a peck", {kHoleMilled, 1, 2, 0.5, 0, -0.5, 0}, "Cut depth must be larger than Zero"},
        {"pocket with its top above the rapid height", {kHolePocketed, 1, 2, 0.5, 1.5, -0.5, 0.1},
         "Rapid height is below top of work"},
        {"circle of a million passes", {kHoleMilled, 1, 2, 0.5, 0, -100, 0.0001},
         "Too many passes: Cut depth is too small for the depth"},
    };
    for (const Case& c : cases) EXPECT_EQ(DrillCycle::CheckMilledHole(c.hole, job, &tool), c.message) << c.name;
}

}  // namespace
