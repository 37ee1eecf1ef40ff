// The canonical layer: what each operation queues, what scan mode and a running generation
// skip, and the effects that happen at once.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/machine/MachineState.h"
#include "core/exec/TrajectoryControl.h"
#include "core/interp/Canon.h"
#include "tests/core/ControllerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A plain record of one command, so that a test can still compare its contents after the command
// itself is destroyed.
struct Queued {
    int code;
    std::vector<double> values;
    std::string text;
    bool has_state;
};

// Takes every queued command off, front first.
std::vector<Queued> Drain(Canon& canon)
{
    // Ends when TakeFront answers null for an empty queue. Each command belongs to the loop's
    // unique_ptr and is deleted at the end of its pass. Argument blocks are not recorded, so tests
    // that need them take the command themselves.
    std::vector<Queued> out;
    while (std::unique_ptr<CanonCommand> command = canon.TakeFront()) {
        // Type, text and state are read first; the values follow by popping, which empties the
        // command. Testing ValueCount before each pop keeps the empty value out of the list.
        Queued q{command->GetType(), {}, std::string(command->GetUtf8Text()), command->GetMachineState() != nullptr};
        while (command->ValueCount() > 0) q.values.push_back(command->PopValue());
        out.push_back(q);
    }
    return out;
}

class CanonTest : public ControllerFixture {
protected:
    // Looks the controller up in the table on each call and dereferences the result at once, so
    // the fixture must have an instance registered under kInstance.
    Controller& controller() { return *ControllerTable::Find(kInstance); }
    // Handed by address to each Canon of a test, separate from the controller's own CurrentState.
    // Tests of immediate effects look at the latter.
    MachineState state;
};

// Each row runs one operation on a new Canon and expects exactly one command. A new operation is
// covered by adding a row with its code, its values in queue order and its text. Motion rows such
// as G1, G0, arc, thread and rigid tap end with the extra tag value; the probe and homing rows do
// not.
TEST_F(CanonTest, EachOperationQueuesItsCodeAndValuesInOrder)
{
    const double tag = -1.0;  // no move tags without a motion back end
    // The row "macro with arguments" captures this array by reference, so it has to be declared
    // before the table and live through the loop. The captured lambda is also why operations are
    // stored as std::function. Its 2.5 values are not compared here, since Drain leaves argument
    // blocks out.
    double arguments[CanonCommand::kArgumentCount];
    std::fill(std::begin(arguments), std::end(arguments), 2.5);
    struct Case {
        const char* name;
        std::function<void(Canon&)> operation;
        int code;
        std::vector<double> values;
        std::string text;
    } cases[] = {
        {"G1", [](Canon& c) { c.StraightFeed(1, 2, 3, 4, 5, 6, 1, 63, 2, Canon::kFeedKind); }, 1,
         {1, 2, 3, 4, 5, 6, 1, 63, 2, 1, tag}, ""},
        {"G0", [](Canon& c) { c.StraightTraverse(1, 2, 3, 4, 5, 6, 1, 63, 2); }, 2, {1, 2, 3, 4, 5, 6, 1, 63, 2, tag}, ""},
        {"feed", [](Canon& c) { c.SetFeedRate(120); }, 3, {120}, ""},
        {"arc: mask before system", [](Canon& c) { c.ArcFeed(1, 2, 3, 4, -1, 5, 6, 7, 8, 63, 2, 3); }, 4,
         {1, 2, 3, 4, -1, 5, 6, 7, 8, 63, 2, 3, tag}, ""},
        {"code 5", [](Canon& c) { c.Queue5(7); }, 5, {7}, ""},
        {"dwell", [](Canon& c) { c.Dwell(1.5); }, 6, {1.5}, ""},
        {"spindle cw waits", [](Canon& c) { c.StartSpindleCW(true); }, 7, {1}, ""},
        {"spindle ccw", [](Canon& c) { c.StartSpindleCCW(false); }, 8, {0}, ""},
        {"spindle stop", [](Canon& c) { c.StopSpindle(true); }, 9, {1}, ""},
        {"G61", [](Canon& c) { c.SetMotionControlMode(610); }, 10, {610}, ""},
        {"G21", [](Canon& c) { c.UseLengthUnits(210); }, 11, {210}, ""},
        {"flood off", [](Canon& c) { c.FloodOff(); }, 114, {}, ""},
        {"flood on", [](Canon& c) { c.FloodOn(); }, 115, {}, ""},
        {"mist on", [](Canon& c) { c.MistOn(); }, 116, {}, ""},
        {"mist off", [](Canon& c) { c.MistOff(); }, 117, {}, ""},
        {"home", [](Canon& c) { c.HomeAxis(2); }, 122, {2}, ""},
        {"code 123", [](Canon& c) { c.Queue123(1); }, 123, {1}, ""},
        {"code 124", [](Canon& c) { c.Queue124(2); }, 124, {2}, ""},
        {"thread", [](Canon& c) { c.ThreadMove(1, 2, 3, 4, 5, 6, 7); }, 125, {1, 2, 3, 4, 5, 6, 7, tag}, ""},
        {"G96", [](Canon& c) { c.CssOn(); }, 126, {}, ""},
        {"G97", [](Canon& c) { c.CssOff(); }, 127, {}, ""},
        {"G80", [](Canon& c) { c.CycleCancel(); }, 131, {}, ""},
        {"code 135", [](Canon& c) { c.Queue135(1, 2, 3, 4, 5, 6); }, 135, {1, 2, 3, 4, 5, 6}, ""},
        {"G50", [](Canon& c) { c.UpdateCssLimit(); }, 136, {}, ""},
        {"tap start", [](Canon& c) { c.TapStart(false); }, 138, {}, ""},
        {"tap end", [](Canon& c) { c.TapEnd(false); }, 139, {}, ""},
        {"tap start alternate", [](Canon& c) { c.TapStart(true); }, 140, {}, ""},
        {"tap end alternate", [](Canon& c) { c.TapEnd(true); }, 141, {}, ""},
        {"rigid tap", [](Canon& c) { c.RigidTap(1, 2, -3, 4, 5, 6, 7, 1, 63, 2); }, 142,
         {1, 2, -3, 4, 5, 6, 7, 1, 63, 2, tag}, ""},
        {"orient ignores its values", [](Canon& c) { c.WaitSpindleAtSpeed(1, 2, 3); }, 143, {}, ""},
        {"spindle wait", [](Canon& c) { c.QueueSpindleWait(); }, 143, {}, ""},
        {"G43", [](Canon& c) { c.UseToolLengthOffset(1.5, 0); }, 516, {1.5, 0}, ""},
        {"G54", [](Canon& c) { c.SetOriginOffsets(1, 2, 3, 4, 5, 6, 540); }, 517, {1, 2, 3, 4, 5, 6, 540}, ""},
        {"M0", [](Canon& c) { c.ProgramStop(); }, 519, {}, ""},
        {"M1", [](Canon& c) { c.OptionalProgramStop(); }, 520, {}, ""},
        {"M2", [](Canon& c) { c.ProgramEnd(); }, 521, {}, ""},
        {"M98", [](Canon& c) { c.CallSub(1000, 3, -1, nullptr, nullptr); }, 526, {1000, 3, -1}, ""},
        {"file call", [](Canon& c) { c.CallSubFile("sub.tap", 1, 20, nullptr, nullptr); }, 526, {-1, 1, 20}, "sub.tap"},
        {"M99", [](Canon& c) { c.ReturnSub(12); }, 527, {12}, ""},
        {"macro", [](Canon& c) { c.RunMacro("probe", {1, 2, 3, 4, 5, 6, 7, 8}); }, 528, {1, 2, 3, 4, 5, 6, 7, 8}, "probe"},
        {"M47 macro", [](Canon& c) { c.RunMCodeMacro(1047, {}); }, 528, {0, 0, 0, 0, 0, 0, 0, 0}, "m1047"},
        {"G31", [](Canon& c) { c.StraightProbe(1, 2, 3, 4, 5, 6, 2); }, 529, {1, 2, 3, 4, 5, 6, 2}, ""},
        {"code 551", [](Canon& c) { c.Queue551(-1); }, 551, {-1}, ""},
        {"rewind", [](Canon& c) { c.ProgramRewind(); }, 552, {}, ""},
        {"comment", [](Canon& c) { c.Comment("(drill \xC3\xA9)"); }, 553, {}, "(drill \xC3\xA9)"},
        {"comment in Latin-1", [](Canon& c) { c.Comment("caf\xE9"); }, 553, {}, "caf\xC3\xA9"},
        {"code 554", [](Canon& c) { c.Queue554(); }, 554, {}, ""},
        {"sync", [](Canon& c) { c.Sync(); }, 555, {}, ""},
        {"macro with arguments", [&](Canon& c) { c.QueueMacro("mymacro", arguments, nullptr); }, 557, {}, "mymacro"},
        {"M code macro", [](Canon& c) { c.QueueMCodeMacro(30, nullptr, nullptr); }, 557, {}, "m30"},
        {"G88 hold", [](Canon& c) { c.WaitForCycleStart("Press Cycle Start to resume."); }, 558, {},
         "Press Cycle Start to resume."},
        {"M66", [](Canon& c) { c.WaitInput(3, 1, 2.5); }, 559, {3, 1, 2.5}, ""},
        {"count part", [](Canon& c) { c.CountPart(30); }, 560, {30}, ""},
        {"feed hold off", [](Canon& c) { c.DisableFeedHold(); }, 561, {0}, ""},
        {"feed hold on", [](Canon& c) { c.EnableFeedHold(); }, 561, {1}, ""},
        {"feed override off", [](Canon& c) { c.DisableFeedOverride(); }, 562, {0}, ""},
        {"feed override on", [](Canon& c) { c.EnableFeedOverride(); }, 562, {1}, ""},
        {"spindle override off", [](Canon& c) { c.DisableSpindleOverride(); }, 563, {0}, ""},
        {"spindle override on", [](Canon& c) { c.EnableSpindleOverride(); }, 563, {1}, ""},
        {"S", [](Canon& c) { c.SetSpindleSpeed(1200); }, 118, {1200}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new layer for each row keeps one operation's command from showing up in the next row's
        // count.
        Canon canon(&controller(), &state);
        c.operation(canon);
        const std::vector<Queued> queued = Drain(canon);
        // ASSERT rather than EXPECT, because the lines below index element 0 and must not run on
        // an empty list.
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].code, c.code);
        EXPECT_EQ(queued[0].values, c.values);
        EXPECT_EQ(queued[0].text, c.text);
        // Holds for every row because state copying is on unless SetStateCopied(false) was called.
        EXPECT_TRUE(queued[0].has_state);
    }
}

TEST_F(CanonTest, SubProgramCallsCarryTheirArgumentBlock)
{
    Canon canon(&controller(), &state);
    double arguments[CanonCommand::kArgumentCount];
    int flags[CanonCommand::kArgumentCount] = {};
    // Slot 0 alone is given: it gets 4.0 and flag 1, while the others stay vacant with flag 0.
    // Both arrays are copied into the command, where the integer flag 1 reads back as 1.0.
    std::fill(std::begin(arguments), std::end(arguments), CanonCommand::kVacant);
    arguments[0] = 4.0;
    flags[0] = 1;
    canon.CallSub(9, 1, -1, arguments, flags);
    std::unique_ptr<CanonCommand> command = canon.TakeFront();
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->HasArgs());
    EXPECT_EQ(command->GetArgs()[0], 4.0);
    EXPECT_EQ(command->GetArgFlags()[0], 1.0);
    // A call by number carries no text. CallSubFile, which queues the same code 526, puts the file
    // name there and -1 in place of the number.
    EXPECT_FALSE(command->HasText());
}

// The first group must leave the queue empty; the second must still queue everything, since moves,
// calls, returns, program end and rewind decide where the scan goes next. An operation moved
// between the groups changes what a scan sees.
TEST_F(CanonTest, ScanModeSkipsMachineActionsButKeepsWhatTheScanFollows)
{
    Canon canon(&controller(), &state);
    canon.SetScanMode(true);
    canon.StartSpindleCW(false);
    canon.StartSpindleCCW(false);
    canon.StopSpindle(false);
    canon.SetSpindleSpeed(500);
    canon.FloodOff();
    canon.MistOff();
    canon.ProgramStop();
    canon.OptionalProgramStop();
    canon.Comment("skipped");
    canon.WaitForCycleStart("skipped");
    canon.ChangeTool(3);
    EXPECT_TRUE(canon.Empty());

    canon.StraightFeed(1, 0, 0, 0, 0, 0, 1, 63, 0, 1);
    canon.CallSub(1000, 1, -1, nullptr, nullptr);
    canon.ReturnSub(-1);
    canon.ProgramEnd();
    canon.ProgramRewind();
    std::vector<int> codes;
    for (const Queued& q : Drain(canon)) codes.push_back(q.code);
    // The codes come out in call order: feed 1, call 526, return 527, program end 521, rewind 552.
    EXPECT_EQ(codes, (std::vector<int>{1, 526, 527, 521, 552}));
    // Nothing the spindle speed would set happened.
    EXPECT_NE(*controller().CurrentState().spindle_speed, 500.0);
}

TEST_F(CanonTest, WhileGeneratingSpindleAndToolChangeQueueNothing)
{
    Canon canon(&controller(), &state);
    // This switch belongs to the controller, unlike scan mode, which is set on the layer. It stops
    // spindle and tool change operations but lets coolant through, so FloodOff is the single
    // command counted below.
    controller().SetToolPathGenerating(true);
    canon.StartSpindleCW(true);
    canon.StopSpindle(false);
    canon.SetSpindleSpeed(800);
    canon.ChangeTool(4);
    EXPECT_TRUE(canon.Empty());
    canon.FloodOff();  // skipped in scan mode only
    EXPECT_EQ(canon.Size(), 1u);
    // The flag lives in the controller and would outlast this Canon, so the test puts it back.
    controller().SetToolPathGenerating(false);
}

// A tool change has no code of its own: it is queued as a macro command named "m6", whatever the
// tool number. The pending flag is already false when ChangeTool returns, although the macro has
// only been queued and not run.
TEST_F(CanonTest, ChangeToolQueuesTheM6MacroAndFinishesAtOnce)
{
    Canon canon(&controller(), &state);
    canon.ChangeTool(5);
    const std::vector<Queued> queued = Drain(canon);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].code, TV_CANON_MACRO);
    EXPECT_EQ(queued[0].text, "m6");
    EXPECT_FALSE(controller().IsToolChangePending());
}

// SetSpindleSpeed acts at once on the controller's CurrentState, not on the state given to the
// Canon, and modal group 12 decides which field receives the value.
TEST_F(CanonTest, SpindleSpeedGoesToTheControllersStateAndSpindle)
{
    MachineState& current = controller().CurrentState();
    Canon canon(&controller(), &state);
    // Starting from a known 0.0 lets the last check show that the G96 call left spindle_speed
    // alone.
    canon.SetSpindleSpeed(0.0);
    EXPECT_EQ(*current.spindle_speed, 0.0);

    *current.modal_group[12] = 960.0;  // G96: the value is a surface speed
    // With group 12 at 960 the 250 goes to surface_speed, and spindle_speed keeps the 0.0 of the
    // first call.
    canon.SetSpindleSpeed(250.0);
    EXPECT_EQ(*current.surface_speed, 250.0);
    EXPECT_EQ(*current.spindle_speed, 0.0);
}

// Besides queuing codes 562 and 563, these operations set the controller's flags before anything
// is taken from the queue. Switching off first and then on makes both changes visible whatever the
// flags were at the start.
TEST_F(CanonTest, OverrideEnablesSwitchTheControllersFlagsAtOnce)
{
    MachineState& current = controller().CurrentState();
    Canon canon(&controller(), &state);
    canon.DisableFeedOverride();
    canon.DisableSpindleOverride();
    EXPECT_FALSE(current.feed_override_enabled);
    EXPECT_FALSE(current.spindle_override_enabled);
    canon.EnableFeedOverride();
    canon.EnableSpindleOverride();
    EXPECT_TRUE(current.feed_override_enabled);
    EXPECT_TRUE(current.spindle_override_enabled);
}

TEST_F(CanonTest, MessagesGoToTheErrorListAndQueueNothing)
{
    Canon canon(&controller(), &state);
    canon.Message("Tool 3 not found \xC3\xA9");
    EXPECT_TRUE(canon.Empty());
    char buffer[128];
    // The message is read back through the controller's public call: 0 means a text was found, and
    // the two-byte character must come back unchanged.
    ASSERT_EQ(tvCntlGetLastError(kInstance, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Tool 3 not found \xC3\xA9");
}

TEST_F(CanonTest, HomingAndFlagsOfTheLayer)
{
    Canon canon(&controller(), &state);
    EXPECT_FALSE(canon.IsScanMode());
    EXPECT_TRUE(canon.IsMacrosEnabled());
    EXPECT_FALSE(canon.IsMotionPending());
    // Queuing the homing command is enough to set the pending flag; nothing has to take or run the
    // command first.
    canon.HomeAxis(0);
    EXPECT_TRUE(canon.IsMotionPending());
    EXPECT_EQ(canon.GetInstance(), kInstance);
    // Macro operations still queue with macros disabled.
    canon.SetMacrosEnabled(false);
    canon.QueueMCodeMacro(3, nullptr, nullptr);
    // The homing command and the macro, neither of them taken yet.
    EXPECT_EQ(canon.Size(), 2u);
}

// A controller whose Z-direction marking is on (nothing in the system switches it on).
class ZMarkingController : public Controller {
public:
    // Derives from Controller in order to set the flag from inside the class.
    ZMarkingController() { z_direction_marking = true; }
};

// With the marking on, each move queues first a command without a state telling whether it
// rises or falls from the current Z (#5023): an arc by the coordinate along its axis. Off, the
// default, moves queue only themselves.
TEST(CanonZDirection, MovesAreMarkedRisingOrFallingOnlyWhenTheSwitchIsOn)
{
    MachineState state;
    // The height that each move below is compared with.
    state.parameters[5023] = 2.0;
    Controller plain;
    EXPECT_FALSE(plain.IsZDirectionMarking());
    Canon quiet(&plain, &state);
    quiet.StraightFeed(0, 0, 5, 0, 0, 0, 1, 63, 0, 1);
    const std::vector<Queued> alone = Drain(quiet);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].code, TV_CANON_STRAIGHT_FEED);

    ZMarkingController marking;
    Canon canon(&marking, &state);
    // Compared with 2.0, the feed to 5 rises and the rapid to -1 falls; the marker's value is the
    // target Z itself.
    canon.StraightFeed(0, 0, 5, 0, 0, 0, 1, 63, 0, 1);
    canon.StraightTraverse(0, 0, -1, 0, 0, 0, 1, 63, 0);
    // The sixth argument, 2.0, is the coordinate along the axis and equals #5023, so the arc
    // neither rises nor falls and its marker has code 0 and no values. Taking the third argument,
    // 0.5, would give a falling mark. Comparing with the rapid's -1 would give a rising one: the
    // reference stays the state's parameter, not the last queued move.
    canon.ArcFeed(1, 0, 0.5, 0, 1, 2.0, 0, 0, 0, 63, 1, 0);
    const std::vector<Queued> queued = Drain(canon);
    // Three moves with a marker in front of each: even positions hold markers, odd positions the
    // moves.
    ASSERT_EQ(queued.size(), 6u);
    const struct {
        int code;
        std::vector<double> values;
        int move;
    } expected[] = {{TV_CANON_Z_ABOVE, {5.0}, TV_CANON_STRAIGHT_FEED},
                    {TV_CANON_Z_BELOW, {-1.0}, TV_CANON_STRAIGHT_TRAVERSE},
                    {0, {}, TV_CANON_ARC_FEED}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(queued[2 * i].code, expected[i].code) << i;
        EXPECT_EQ(queued[2 * i].values, expected[i].values) << i;
        EXPECT_FALSE(queued[2 * i].has_state) << i;
        EXPECT_EQ(queued[2 * i + 1].code, expected[i].move) << i;
    }
}

// The name depends on how many layers are alive. The second layer beside the first gets another
// name; once both are gone, a new layer gets the first name again. A name therefore identifies a
// layer only during its lifetime. The layers here work with a null controller.
TEST(CanonLayerTest, NamesCountTheLayersAliveAndRepeatAfterOnesAreDestroyed)
{
    MachineState state;
    std::string first;
    {
        Canon a(nullptr, &state);
        first = a.GetName();
        Canon b(nullptr, &state);
        EXPECT_NE(first, std::string(b.GetName()));
    }
    Canon again(nullptr, &state);
    EXPECT_EQ(std::string(again.GetName()), first);
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(first.rfind("CANON", 0), 0u);
}

// The Z is kept in each layer and set when a rapid is queued, before the command is taken. If it
// were shared between layers, the 4.5 of the first would show up in the second.
TEST(CanonLayerTest, CurrentZIsTheLastRapidOfTheLayerItself)
{
    MachineState state;
    Canon one(nullptr, &state);
    Canon two(nullptr, &state);
    one.StraightTraverse(0, 0, 4.5, 0, 0, 0, 1, 63, 0);
    EXPECT_EQ(one.GetCurrentZ(), 4.5);
    EXPECT_EQ(two.GetCurrentZ(), 0.0);  // another interpreter's rapid does not move this one
    one.StraightFeed(0, 0, -1, 0, 0, 0, 1, 63, 0, 1);  // feeds do not count
    EXPECT_EQ(one.GetCurrentZ(), 4.5);
    EXPECT_EQ(one.GetProbeX(), 0.0);
    EXPECT_EQ(one.GetProbeTripped(), 1.0);
    // True while this layer still holds an untaken rapid and feed, so it answers a different
    // question from Empty().
    EXPECT_TRUE(one.IsQueueEmpty());
}

// TakeFrontForReuse lends a command that the layer still owns. The borrowed pointer is good until
// the next take, which frees the object for recycling. The test fills a command with everything it
// can hold, gets the same object back through that path and checks that nothing is left over.
TEST(CanonLayerTest, ARecycledCommandKeepsNothingOfItsEarlierUse)
{
    MachineState state;
    Canon canon(nullptr, &state);
    double arguments[CanonCommand::kArgumentCount];
    int flags[CanonCommand::kArgumentCount] = {};
    std::fill(std::begin(arguments), std::end(arguments), 2.5);
    flags[3] = 1;
    canon.CallSubFile("sub.ngc", 2, 7, arguments, flags);
    CanonCommand* used = canon.TakeFrontForReuse();
    ASSERT_TRUE(used && used->HasText() && used->HasArgs() && used->GetMachineState());
    // A file call holds three values, here -1, 2 and 7, so the fourth pop is the underflow.
    for (int i = 0; i < 4; ++i) used->PopValue();  // one too many: an underflow counted
    ASSERT_EQ(used->PopUnderflows(), 1);
    // The first command is still on loan, so this one needs another object. Taking it ends the
    // loan of the first and makes that one available.
    canon.Dwell(1);
    CanonCommand* next = canon.TakeFrontForReuse();
    ASSERT_TRUE(next);
    EXPECT_NE(next, used) << "the command taken before is kept until the next take";
    EXPECT_EQ(next->GetType(), TV_CANON_DWELL);

    // With copying off the new command brings no state to overwrite the old one, so the null
    // checked below shows that recycling itself cleared it.
    canon.SetStateCopied(false);
    canon.StraightTraverse(1, 2, 3, 4, 5, 6, 1, 63, 0);
    // TakeFront, unlike TakeFrontForReuse, hands over ownership, so this object leaves the
    // recycling for good.
    std::unique_ptr<CanonCommand> reused = canon.TakeFront();
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused.get(), used) << "the recycled command is reused";
    EXPECT_EQ(reused->GetType(), TV_CANON_STRAIGHT_TRAVERSE);
    EXPECT_FALSE(reused->HasText());
    EXPECT_FALSE(reused->HasArgs());
    EXPECT_EQ(reused->GetArgFlags()[3], 0.0);
    EXPECT_EQ(reused->GetMachineState(), nullptr);
    EXPECT_EQ(reused->PopUnderflows(), 0);
    std::vector<double> values;
    while (reused->ValueCount() > 0) values.push_back(reused->PopValue());
    // The nine arguments of the rapid and then the tag -1.0, with none of the earlier call's
    // values in front.
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5, 6, 1, 63, 0, -1.0}));
    // On an empty queue the lending form answers null too, as TakeFront does.
    EXPECT_EQ(canon.TakeFrontForReuse(), nullptr);
}

TEST(CanonLayerTest, ClearDeletesEveryQueuedCommand)
{
    MachineState state;
    Canon canon(nullptr, &state);
    canon.Dwell(1);
    canon.ProgramEnd();
    canon.Clear();
    EXPECT_TRUE(canon.Empty());
    EXPECT_EQ(canon.TakeFront(), nullptr);
}

}  // namespace
