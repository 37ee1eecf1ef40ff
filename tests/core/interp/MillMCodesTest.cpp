// The mill's M codes, S and T words, tool length offsets and probe moves: the commands a line
// queues and the machine state it leaves, in a preview and on a line run for the machine.
#include "tests/core/interp/MillRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One program line and everything it should leave behind. An empty queued list is a claim in
// itself: the line must queue nothing at all.
struct CodeCase {
    const char* line;
    std::vector<QueuedCommand> queued;  // every command, in order
    // Looks at the machine state after the line has run. It may be nullptr when the queue alone
    // settles the case.
    std::function<void(MillRig&)> check;
};

// Runs each case on a fresh rig, so modes set by one line cannot reach the next. A failed ASSERT
// returns from this helper only: the remaining cases are skipped, but the calling test carries on
// after the call.
void RunCodeCases(const std::vector<CodeCase>& cases, bool live)
{
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.line);
        MillRig rig;
        ASSERT_EQ(rig.interp.rs274ngc_execute(c.line, 0, live, 0), 0);
        const std::vector<QueuedCommand> queued = rig.Take();
        // Must stop here on a mismatch, because the loop below indexes both lists by the same i.
        ASSERT_EQ(queued.size(), c.queued.size());
        for (std::size_t i = 0; i < queued.size(); ++i) {
            EXPECT_EQ(queued[i].code, c.queued[i].code) << "command " << i;
            EXPECT_EQ(queued[i].values, c.queued[i].values) << "command " << i;
        }
        if (c.check) c.check(rig);
    }
}

// The names of the macros queued, oldest first.
std::vector<std::string> MacroNames(Canon& canon)
{
    std::vector<std::string> names;
    // Taking from the front empties the whole queue, and commands that are not macros are dropped
    // on the way. A second call therefore sees only what was queued after the first.
    while (auto command = canon.TakeFront())
        if (command->GetType() == TV_CANON_MACRO || command->GetType() == TV_CANON_MACRO_ARGS)
            names.push_back(command->GetText().utf8_string());
    return names;
}

TEST(MillMCodesTest, PreviewChangesTheStateAndQueuesWhatThePathNeeds)
{
    // Run with live false. The spindle codes show up only in the state, as 2 for M3, 3 for M4 and
    // 1 for M5, while S and the override switches do queue commands.
    RunCodeCases({
        {"M3", {}, [](MillRig& r) { EXPECT_EQ(r.state.spindle_direction, 2); }},
        {"M4", {}, [](MillRig& r) { EXPECT_EQ(r.state.spindle_direction, 3); }},
        {"M5", {}, [](MillRig& r) { EXPECT_EQ(r.state.spindle_direction, 1); }},
        {"M7", {}, [](MillRig& r) { EXPECT_TRUE(r.state.mist_on); }},
        {"M8", {}, [](MillRig& r) { EXPECT_TRUE(r.state.flood_on); }},
        {"M9", {{TV_CANON_MIST_OFF, {}}, {TV_CANON_FLOOD_OFF, {}}},
         [](MillRig& r) { EXPECT_FALSE(r.state.mist_on || r.state.flood_on); }},
        // A coolant code hides the output code: its bad P is never looked at.
        {"M8 M64 P99", {}, [](MillRig& r) { EXPECT_TRUE(r.state.flood_on); }},
        {"M29", {}, [](MillRig& r) { EXPECT_TRUE(r.interp.cycle_flag); }},
        {"M62 P3", {}, nullptr},
        {"M64 P63", {}, nullptr},
        {"M66 P1 L2 Q5", {}, nullptr},  // waits only for the machine
        {"M47", {{TV_CANON_MACRO, {0, 0, 0, 0, 0, 0, 0, 0}}, {TV_CANON_REWIND, {}}}, nullptr},
        {"M48", {{TV_CANON_FEED_OVERRIDE_ENABLE, {1}}, {TV_CANON_SPINDLE_OVERRIDE_ENABLE, {1}}}, nullptr},
        {"M49", {{TV_CANON_FEED_OVERRIDE_ENABLE, {0}}, {TV_CANON_SPINDLE_OVERRIDE_ENABLE, {0}}}, nullptr},
        {"M46 P2.5", {}, [](MillRig& r) {
             // P both switches the approach on and gives its distance, so the two are checked
             // together.
             EXPECT_TRUE(r.interp.g81_approach.on);
             EXPECT_EQ(r.interp.g81_approach.distance, 2.5);
         }},
        {"M96 P7", {}, [](MillRig& r) { EXPECT_EQ(r.state.last_m96_p, 7); }},
        {"M97 P8", {}, [](MillRig& r) { EXPECT_EQ(r.state.last_m97_p, 8); }},
        {"M61", {}, nullptr},
        {"M120 X3", {}, nullptr},  // macro M codes run only for the machine
        {"S1200", {{TV_CANON_SPINDLE_SPEED, {1200}}}, [](MillRig& r) { EXPECT_EQ(r.P(2132), 1200); }},
        {"T5", {}, [](MillRig& r) { EXPECT_EQ(r.P(2031), 5); }},
        {"D3", {}, [](MillRig& r) { EXPECT_EQ(r.P(2028), 3); }},
        {"(plain words)", {{TV_CANON_COMMENT, {}}}, nullptr},
    }, false);
}

TEST(MillMCodesTest, LinesRunForTheMachineOfferCodesToMacrosThenActThemselves)
{
    // The first value of a wait is P plus one, so P0 gives 1 and P63 gives 64. The second is L, 0
    // when absent, and the third is the time-out from Q.
    RunCodeCases({
        {"M66 P1", {{TV_CANON_WAIT_INPUT, {2, 0, 0}}}, nullptr},
        {"M66 P0 L2 Q5", {{TV_CANON_WAIT_INPUT, {1, 2, 5}}}, nullptr},
        // A wait for an input without a time-out still ends: after an hour.
        {"M66 P63 L1", {{TV_CANON_WAIT_INPUT, {64, 1, 3600}}}, nullptr},
        {"M120 X3", {{TV_CANON_MACRO_ARGS, {}}}, nullptr},
    }, true);

    // One rig serves all the lines below, because the spindle direction and the macro queue are
    // followed from line to line.
    MillRig rig;
    ASSERT_EQ(rig.interp.rs274ngc_execute("M3", 0, true, 0), 0);
    EXPECT_EQ(rig.controller.GetSpindle().GetDirection(), 1);
    // Two codes on one line each offer their own macro, spindle before coolant: m4, then m8.
    ASSERT_EQ(rig.interp.rs274ngc_execute("M4 M8", 1, true, 0), 0);
    EXPECT_EQ(rig.controller.GetSpindle().GetDirection(), -1);
    ASSERT_EQ(rig.interp.rs274ngc_execute("M5 M7", 2, true, 0), 0);
    EXPECT_EQ(rig.controller.GetSpindle().GetDirection(), 0);
    // Reading the names also empties the queue, which the preview check below relies on to find no
    // macro left over.
    EXPECT_EQ(MacroNames(rig.canon), (std::vector<std::string>{"m3", "m4", "m8", "m5", "m7"}));

    // A preview calls neither the macros nor the spindle.
    ASSERT_EQ(rig.Line("M3"), 0);
    // M5 left the direction at 0, so a preview M3 that reached the spindle would show here as 1.
    EXPECT_EQ(rig.controller.GetSpindle().GetDirection(), 0);
    EXPECT_TRUE(MacroNames(rig.canon).empty());
}

TEST(MillMCodesTest, BadWordsOfOutputsWaitsToolsAndCallsAreErrors)
{
    // Many cases sit just past a limit: P63 is accepted elsewhere in these tests and P64 is
    // refused, and Q3601 is one second over the hour. T, D and H words report a negative number
    // and one too large with different errors.
    const struct {
        const char* line;
        int error;
    } cases[] = {
        {"M66", 247}, {"M66 P64", 249}, {"M66 P-1", 249}, {"M66 P1 L5", 248}, {"M66 P1 L-1", 248},
        {"M66 P1 Q-1", 250}, {"M66 P1 L1 Q3601", 250},
        // Outputs take the inputs' range.
        {"M64", 247}, {"M64 P64", 249}, {"M65 P-1", 249}, {"M62 P70", 249}, {"M63", 247},
        {"T300", 155}, {"T-1", 131}, {"D-1", 122}, {"D300", 166},
        {"G43 H-2", 125}, {"G43 H300", 164}, {"G44 H256", 164},
        {"M98", 199}, {"M98 P100", 239}, {"M98 P-1", 129}, {"M98 P100 L-2", 126}, {"M98 P100 Q-3", 128},
        {"M98 (/no/such/folder/sub.nc)", 239},
        {"G31", 192}, {"G31 Z-1 B5", 44},
        {"G4 P86401", 142},  // a dwell longer than a day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        MillRig rig;
        // Run as for the machine, since a wait queues nothing in a preview.
        EXPECT_EQ(rig.interp.rs274ngc_execute(c.line, 0, true, 0), c.error);
    }
}

TEST(MillMCodesTest, PartsAreCountedOncePerBlock)
{
    // off goes to #6700 and code to #6710. With off at 1 a plain M30 no longer counts, but a code
    // of 30 makes it count again; M98 is not counted even when code names it.
    const struct {
        double off, code;
        const char* line;
        std::vector<QueuedCommand> counted;
    } cases[] = {
        {0, 0, "M2", {{TV_CANON_COUNT_PART, {2}}}},
        {0, 0, "M30", {{TV_CANON_COUNT_PART, {30}}}},
        {1, 0, "M30", {}},
        {1, 30, "M30", {{TV_CANON_COUNT_PART, {30}}}},
        {0, 30, "M30", {{TV_CANON_COUNT_PART, {30}}}},  // configured and M30: one part, not two
        {1, 8, "M8", {{TV_CANON_COUNT_PART, {8}}}},
        {0, 98, "M98 P1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        MillRig rig;
        // Gives M98 P1 a program O1 to call, one that returns at once.
        rig.source.SetText("O1\nM99\n");
        rig.P(6700) = c.off;
        rig.P(6710) = c.code;
        // The result is not checked because it differs by case: a program end such as M30 returns
        // 1, not 0.
        rig.Line(c.line);
        const auto counted = rig.Take(TV_CANON_COUNT_PART);
        ASSERT_EQ(counted.size(), c.counted.size());
        if (!counted.empty()) {
            // Comparing the first entry is enough, as no case expects more than one count.
            EXPECT_EQ(counted[0].values, c.counted[0].values);
        }
    }
}

TEST(MillMCodesTest, M46WithoutPSwitchesTheApproachOffAndOnlyForItsOwnInterpreter)
{
    // Two rigs alive at once show that the approach belongs to the interpreter and is not shared
    // between them.
    MillRig one, two;
    ASSERT_EQ(one.Line("M46 P3"), 0);
    EXPECT_TRUE(one.interp.g81_approach.on);
    EXPECT_FALSE(two.interp.g81_approach.on);
    ASSERT_EQ(one.Line("M46 P0"), 0);
    EXPECT_FALSE(one.interp.g81_approach.on);
    // Switched on again first, so that the bare M46 has something to switch off. P0 and a missing
    // P must have the same effect.
    ASSERT_EQ(one.Line("M46 P3"), 0);
    ASSERT_EQ(one.Line("M46"), 0);
    EXPECT_FALSE(one.interp.g81_approach.on);
}

TEST(MillMCodesTest, ScanModeEndsAtM30WithoutTouchingTheState)
{
    MillRig rig;
    rig.canon.SetScanMode(true);
    // A running spindle is set up so that a reset would show: an ordinary M30 would bring this
    // back to 1.
    rig.state.spindle_direction = 2;
    // Scan mode returns 0 here, where an ordinary M30 returns 1.
    EXPECT_EQ(rig.Line("M30"), 0);
    EXPECT_FALSE(rig.state.program_ended);
    EXPECT_EQ(rig.state.spindle_direction, 2);
    const auto queued = rig.Take();
    // Count, end and rewind are all that is left; the macro, spindle stop and coolant commands of
    // an ordinary M30 are absent.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].code, TV_CANON_COUNT_PART);
    EXPECT_EQ(queued[1].code, TV_CANON_END);
    EXPECT_EQ(queued[2].code, TV_CANON_REWIND);
}

TEST(MillMCodesTest, M30EndsTheProgramAndResetsWhatItsSwitchesSay)
{
    MillRig rig;
    // These two switches and the values below are set before the end, so that each reset changes
    // something: #5030 goes from 4 to 0 and #4007 from 410 to 400.
    rig.state.clear_axis_offsets_at_end = true;
    rig.state.comp_off_at_end = true;
    rig.P(5030) = 4;
    rig.P(4007) = 410;
    ASSERT_EQ(rig.Line("M3 M8"), 0);
    // M8 turned on only the flood, so mist is set by hand to have both coolants on.
    rig.state.mist_on = true;
    // Drops what M3 and M8 queued, leaving only the commands of M30 for the exact list below.
    rig.Take();
    EXPECT_EQ(rig.Line("M30"), 1);
    EXPECT_TRUE(rig.state.program_ended);
    EXPECT_EQ(rig.state.spindle_direction, 1);
    EXPECT_FALSE(rig.state.mist_on || rig.state.flood_on);
    EXPECT_EQ(rig.P(5030), 0);
    EXPECT_EQ(rig.P(4007), 400);
    EXPECT_EQ(rig.P(5157), MillInterpreter::kUnset);
    std::vector<int> codes;
    for (const auto& command : rig.Take()) codes.push_back(command.code);
    // The order matters: the part is counted and the macro offered first, then spindle and coolant
    // stop, and only then come the end and the rewind.
    EXPECT_EQ(codes, (std::vector<int>{TV_CANON_COUNT_PART, TV_CANON_MACRO, TV_CANON_SPINDLE_STOP,
                                       TV_CANON_MIST_OFF, TV_CANON_FLOOD_OFF, TV_CANON_END, TV_CANON_REWIND}));
}

// Tool 3: length 1.5 with wear 0.25; X 0.5 with wear 0.1, Y 0.2.
void SetTool3(MillRig& rig, double type)
{
    // Each tool has ten variables, so those of tool 3 start at 7801 and its type is in 7810.
    const int base = 7771 + 10 * 3;
    rig.P(base + 0) = 0.5;
    rig.P(base + 1) = 0.1;
    rig.P(base + 2) = 0.2;
    rig.P(base + 4) = 1.5;
    rig.P(base + 5) = 0.25;
    rig.P(base + 9) = type;
}

TEST(MillMCodesTest, ToolLengthOffsetsComeFromTheToolTableAndMoveTheTool)
{
    // The tool number comes from H, then #2032, then #2029; H0 skips #2032, so 7 there is ignored
    // and tool 3 is used. Length plus wear gives 1.5 + 0.25 = 1.75. G44 negates it, and for type 2
    // also sets X to -(0.5 + 0.1) = -0.6 and Y to -0.2.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        double type;
        double offset_index, spindle_tool;  // #2032 and #2029 before the lines
        double x, y, z;  // #2033, #2036, #2035
        double index, group;
    } cases[] = {
        {"G43 with H", {"G43 H3"}, 0, 0, 0, 0, 0, 1.75, 3, 430},
        {"G43 takes #2032", {"G43"}, 0, 3, 5, 0, 0, 1.75, 3, 430},
        {"G43 takes the tool in the spindle", {"G43"}, 0, 0, 3, 0, 0, 1.75, 3, 430},
        {"G43 H0 takes the tool in the spindle", {"G43 H0"}, 0, 7, 3, 0, 0, 1.75, 3, 430},
        {"G43 of an empty tool", {"G43 H7"}, 0, 0, 0, 0, 0, 0, 7, 430},
        {"G44 of a type-0 tool", {"G44 H3"}, 0, 0, 0, 0, 0, -1.75, 3, 440},
        {"G44 of another type", {"G44 H3"}, 2, 0, 0, -0.6, -0.2, -1.75, 3, 440},
        {"G49 cancels", {"G43 H3", "G49"}, 0, 0, 0, 0, 0, 0, 0, 490},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MillRig rig;
        SetTool3(rig, c.type);
        rig.P(2032) = c.offset_index;
        rig.P(2029) = c.spindle_tool;
        for (const std::string& line : c.lines) ASSERT_EQ(rig.Line(line), 0) << line;
        EXPECT_DOUBLE_EQ(rig.P(2033), c.x);
        EXPECT_DOUBLE_EQ(rig.P(2036), c.y);
        EXPECT_DOUBLE_EQ(rig.P(2035), c.z);
        // The tool number found is written back to #2032, even when it came from the spindle, and
        // G49 clears it to 0.
        EXPECT_EQ(rig.P(2032), c.index);
        EXPECT_EQ(rig.P(4008), c.group);
    }

    MillRig rig;
    SetTool3(rig, 0);
    ASSERT_EQ(rig.Lines({"G43 H3", "G0 X1 Z0"}), 0);
    const auto rapids = rig.Take(TV_CANON_STRAIGHT_TRAVERSE);
    // Two lines but one rapid: G43 alone moves nothing, and the offset arrives with the next move.
    ASSERT_EQ(rapids.size(), 1u);
    // Programmed Z0 plus the offset of 1.75.
    EXPECT_DOUBLE_EQ(rapids[0].values[2], 1.75);
    EXPECT_EQ(rapids[0].values[8], 3);  // the move carries the offset index
    ASSERT_EQ(rig.Line("G49"), 0);
    const auto cancel = rig.Take(TV_CANON_TOOL_LENGTH_OFFSET);
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0].values, (std::vector<double>{0, 0}));

    MillRig empty;
    // With no H word G44 turns to the tool in the spindle, and a negative number there is refused.
    empty.P(2029) = -1;
    EXPECT_EQ(empty.Line("G44"), 137);
}

TEST(MillMCodesTest, ToolChangeQueuesTheM6MacroWithTheSelectedTool)
{
    MillRig rig;
    // Unlike M3, M6 queues its macro in a preview too.
    ASSERT_EQ(rig.Line("T4 M6"), 0);
    EXPECT_EQ(rig.P(2031), 4);
    EXPECT_EQ(MacroNames(rig.canon), (std::vector<std::string>{"m6"}));
}

TEST(MillMCodesTest, ProbeMovesFeedToTheEndAndGoOnFromThere)
{
    MillRig rig;
    ASSERT_EQ(rig.Lines({"G0 X1 Y2 Z3", "G31.2 Z-5"}), 0);
    auto queued = rig.Take();
    // The rapid and the three probe commands read below must all be there before they are indexed.
    ASSERT_GE(queued.size(), 4u);
    queued.erase(queued.begin());  // the rapid
    EXPECT_EQ(queued[0].code, TV_CANON_STRAIGHT_PROBE);
    // X1 and Y2 carry over from the rapid, as the probe line names only Z.
    EXPECT_EQ(queued[0].values, (std::vector<double>{1, 2, -5, 0, 0, 0, 2}));
    EXPECT_EQ(queued[1].code, TV_CANON_STRAIGHT_FEED);
    EXPECT_EQ(queued[1].values[2], -5);
    EXPECT_EQ(queued[1].values[9], 7);  // the probe's segment kind
    EXPECT_EQ(queued[2].code, TV_CANON_SYNC);
    // The mode groups hold ten times the G number, as 430 does for G43, so 10 means that the probe
    // leaves G1 in force.
    EXPECT_EQ(rig.P(4001), 10);
    // A preview reads no probe result: the next move starts at the probe's end.
    ASSERT_EQ(rig.Line("G1 X4"), 0);
    const auto feeds = rig.Take(TV_CANON_STRAIGHT_FEED);
    ASSERT_EQ(feeds.size(), 1u);
    // G1 names only X, so its Z shows where the interpreter believes the probe ended.
    EXPECT_EQ(feeds[0].values[2], -5);

    EXPECT_EQ(rig.Line("G31 A10"), 0);  // a rotary probe is a probe move too
    ASSERT_EQ(rig.Take(TV_CANON_STRAIGHT_PROBE).size(), 1u);

    // A line run for the machine asks for the probe result before the next line.
    EXPECT_EQ(rig.interp.rs274ngc_execute("G31 Z-6", 0, true, 0), GCodeInterpreter::kProbePending);

    // Each case spoils one condition of a rig that can otherwise probe, as the moves above passed
    // without an F word. The refusal comes in a preview already.
    const struct {
        const char* name;
        std::function<void(MillRig&)> set;
        int error;
    } refusals[] = {
        {"inverse time", [](MillRig& r) { r.P(4005) = 930; }, 47},
        {"compensation on", [](MillRig& r) { r.P(4007) = 410; }, 48},
        {"no feed", [](MillRig& r) { r.P(2134) = 0; }, 49},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        MillRig probe;
        r.set(probe);
        EXPECT_EQ(probe.Line("G31 Z-1"), r.error);
    }
}

}  // namespace
