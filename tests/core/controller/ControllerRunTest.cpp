// The controller's enable switch, parts counters, dry-run test, program-source registry and
// run timers, and the # parameters the timers answer.
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "tests/core/ControllerFixture.h"
#include "tests/support/TempHome.h"

#include <chrono>
#include <cfloat>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <set>
#include <utility>
#include <vector>
#include <thread>

namespace {

class ControllerRunTest : public ControllerFixture {
protected:
    // Looked up on each call, so that no reference to a controller is carried across a Reinit.
    Controller& C() { return *ControllerTable::Find(kInstance); }
    // Reads through the exported getter, so computed parameters such as the timers are answered
    // live; reading the state's array directly gives the stored number. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    double Parameter(int number)
    {
        double value = 0.0;
        EXPECT_EQ(tvCntlGetPoundVar(kInstance, number, &value), ApiResult::Ok) << number;
        return value;
    }
    // Switches the machine and waits until the switch has taken effect.
    void Enable(bool on)
    {
        ASSERT_EQ(C().Enable(on), 0);
        while (C().IsEnabled() != on) std::this_thread::yield();
    }
    double CycleMilliseconds() { return double(C().CycleMilliseconds()); }
    // Lets the stopwatches move on by a visible amount.
    static void Pass() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
};

TEST_F(ControllerRunTest, OnlyTheFirstSwitchOnRunsTheResetCodes)
{
    EXPECT_FALSE(C().IsEnabled());
    // The reset codes count their own runs in #501: 0 becomes 1 at the first switch on, and a
    // second run would make it 2.
    ASSERT_EQ(tvCntlSetResetCodes(kInstance, "#501=[#501+1]\n"), 0);
    ASSERT_EQ(tvCntlSetPoundVar(kInstance, 501, 0.0), 0);
    Enable(true);
    Enable(false);
    Enable(true);
    // One more change, which joins the previous one, so every reset has ended.
    Enable(false);
    EXPECT_EQ(Parameter(501), 1.0);
}

TEST_F(ControllerRunTest, SignalWaitsWithoutALimitLastUntilSwitchingOffWakesThem)
{
    Enable(true);
    // Zero, infinity and a number too large for any clock all have to mean a wait without a limit.
    for (const double timeout : {0.0, std::numeric_limits<double>::infinity(), 1e300}) {
        auto waiting = std::async(std::launch::async, [&] { return tvSignalWait(kInstance, 1, 1, timeout); });
        // Still waiting after 50 ms, which shows that a timeout of 0 does not return at once and
        // that the huge values do not overflow into a short wait.
        EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
            << timeout << ": the wait ended before it was woken";
        // Every switch off wakes the waits there are; the first may come before the wait.
        while (waiting.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) C().Enable(false);
        EXPECT_NE(waiting.get(), ApiResult::TimedOut) << timeout;
        // Switched on again so that the next timeout starts from an enabled machine.
        Enable(true);
    }
}

TEST_F(ControllerRunTest, PartsCountsAreSetInPairs)
{
    // The flag chooses the pair: false writes the parts made, #3901 and #6711, and true the parts
    // required, #3902 and #6713. CountPart below raises only the first pair.
    C().SetPartsCount(12, false);
    C().SetPartsCount(40, true);
    EXPECT_EQ(Parameter(3901), 12.0);
    EXPECT_EQ(Parameter(6711), 12.0);
    EXPECT_EQ(Parameter(3902), 40.0);
    EXPECT_EQ(Parameter(6713), 40.0);
    C().CountPart();
    EXPECT_EQ(Parameter(3901), 13.0);
    EXPECT_EQ(Parameter(3902), 40.0);
}

TEST_F(ControllerRunTest, AnIdleMachineIsNoDryRun)
{
    EXPECT_FALSE(C().IsDryRun());
}

TEST_F(ControllerRunTest, RegistryRemovesTheFirstOfRepeatedRegistrations)
{
    GcodeContainer* program = &C().GetFileSource();
    GcodeContainer* text = &C().GetStringSource();
    EXPECT_EQ(C().GetRegisteredContainerCount(), 0);
    // The same source is registered twice and both entries are kept, so a single removal takes the
    // count from three to two.
    C().RegisterContainer(program);
    C().RegisterContainer(text);
    C().RegisterContainer(program);
    C().UnregisterContainer(program);
    EXPECT_EQ(C().GetRegisteredContainerCount(), 2);
    C().UnregisterContainer(&C().GetMdiSource());
    EXPECT_EQ(C().GetRegisteredContainerCount(), 2) << "a source never registered changes nothing";
    C().ClearContainers();
    EXPECT_EQ(C().GetRegisteredContainerCount(), 0);
}

TEST_F(ControllerRunTest, FirstStartRestartsTheCycleAndCarriesTheStoredHours)
{
    Pass();
    // Shows that at least 30 ms have built up, so the smaller reading after the start can only
    // come from a restart.
    ASSERT_GE(CycleMilliseconds(), 30.0) << "the cycle stopwatch runs from construction";
    // 1200.25 hours are 4,320,900,000 ms, more than the 4,294,967,295 an unsigned 32-bit count can
    // hold, so a narrower counter would give a much smaller number. The hours have to be stored
    // before the first start, which takes them up.
    ASSERT_EQ(tvCntlSetPoundVar(kInstance, 3002, 1200.25), 0);
    C().StartRunTimers();
    EXPECT_LT(CycleMilliseconds(), 30.0);
    EXPECT_NEAR(Parameter(3002), 1200.25, 0.001) << "hours beyond a 32-bit millisecond count are kept";
    double runTime = -1.0;
    ASSERT_EQ(tvCntlGetRunTime(kInstance, &runTime), 0);
    EXPECT_LT(runTime, 0.3);
}

// #3001 counts the milliseconds since the controller was initialised, whatever the machine
// does; the run timers stop and start without it.
TEST_F(ControllerRunTest, Parameter3001CountsFromInitialisationWhateverTheRunTimersDo)
{
    // Lets the old controller's time pass 30 ms, so that the low reading after Reinit proves a
    // restart.
    Pass();
    Reinit();
    const double start = Parameter(3001);
    EXPECT_LT(start, 30.0) << "restarted as the controller was initialised again";
    C().PauseRunTimers();
    Pass();
    const double paused = Parameter(3001);
    EXPECT_GE(paused, start + 30.0) << "an idle machine's #3001 runs on";
    C().StartRunTimers();
    Pass();
    EXPECT_GE(Parameter(3001), paused + 30.0);
    // The cycle restarted at a start that came at least 30 ms after initialisation, so it stays
    // behind #3001.
    EXPECT_LT(CycleMilliseconds(), Parameter(3001)) << "the cycle restarted at the first start";
    // Writing it changes nothing a reader sees.
    ASSERT_EQ(tvCntlSetResetCodes(kInstance, "#3001=5\n"), 0);
    ASSERT_EQ(tvCntlReset(kInstance), 0);
    EXPECT_GE(Parameter(3001), paused + 30.0);

    // Held as a reference because the uptime is read from this same object after its shutdown.
    Controller& controller = C();
    controller.Shutdown();
    const long stopped = controller.UptimeMilliseconds();
    Pass();
    EXPECT_EQ(controller.UptimeMilliseconds(), stopped) << "a controller shut down is not up";
    // Initialises the instance again, so the test leaves it as the fixture set it up.
    ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance);
}

TEST_F(ControllerRunTest, StoredHoursThatAreNoCountStartFromZero)
{
    // All three read as about zero hours, but what is stored differs: -DBL_MAX is replaced by 0,
    // while -5 and infinity stay as they were.
    const struct {
        double stored;
        double kept;  // #3002 as stored after the start
    } cases[] = {{-DBL_MAX, 0.0}, {-5.0, -5.0}, {HUGE_VAL, HUGE_VAL}};
    for (const auto& c : cases) {
        // Only a first start takes up the stored hours, so each case needs a new controller.
        Reinit();
        C().CurrentState().parameters[3002] = c.stored;  // the exported setter refuses an infinity
        C().StartRunTimers();
        EXPECT_GE(Parameter(3002), 0.0) << c.stored;
        EXPECT_LT(Parameter(3002), 0.01) << c.stored;
        EXPECT_EQ(C().CurrentState().parameters[3002], c.kept) << c.stored;
    }
}

TEST_F(ControllerRunTest, PauseHoldsBothTimersAndStartResumesThem)
{
    C().StartRunTimers();
    Pass();
    // Had this start restarted the cycle, the reading below would fall under the 30 ms already
    // passed.
    C().StartRunTimers();
    const double running = CycleMilliseconds();
    EXPECT_GE(running, 30.0) << "a second start leaves running timers alone";
    C().PauseRunTimers();
    const double cycle = CycleMilliseconds();
    const double hours = Parameter(3002);
    Pass();
    // Exact equality is right here: both stopwatches stand still, so 30 ms of sleep may not change
    // a digit.
    EXPECT_EQ(CycleMilliseconds(), cycle);
    EXPECT_EQ(Parameter(3002), hours);
    // A second pause must not disturb the time held, from which the next start goes on.
    C().PauseRunTimers();
    C().StartRunTimers();
    Pass();
    EXPECT_GE(CycleMilliseconds(), cycle + 30.0) << "resumed where it stood";
}

TEST_F(ControllerRunTest, TheInterpreterReadsTheSameTimers)
{
    ASSERT_EQ(tvCntlSetPoundVar(kInstance, 3002, 7.5), 0);
    C().StartRunTimers();
    // Paused so that #3002 stands still and the interpreter's copy can be compared exactly. #3001
    // runs on regardless, so its copy can only be bracketed between a reading before the reset and
    // one after it.
    C().PauseRunTimers();
    ASSERT_EQ(tvCntlSetResetCodes(kInstance, "#510=#3001\n#511=#3002\n"), 0);
    const double before = Parameter(3001);
    ASSERT_EQ(tvCntlReset(kInstance), 0);
    EXPECT_GE(Parameter(510), before);
    EXPECT_LE(Parameter(510), Parameter(3001));
    EXPECT_EQ(Parameter(511), Parameter(3002));
    EXPECT_NEAR(Parameter(511), 7.5, 0.001);
}

}  // namespace

namespace {

// A controller whose back end reads inputs from a set and records the outputs it switches.
class SignalRig : public Controller {
public:
    // Const like the hook it overrides, which is why the mutex and the recorded outputs are
    // mutable. The lock lets signals be asked and switched from a thread other than the test's.
    bool GetInputSignal(int signal) const override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return inputs.count(signal) != 0;
    }
    bool SetOutputSignal(int signal, int state) const override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        outputs.emplace_back(signal, state);
        return true;
    }
    // Also forgets the outputs recorded so far, so each case sees only the switches made after its
    // inputs were set.
    void SetInputs(std::set<int> on)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        inputs = std::move(on);
        outputs.clear();
    }
    // The switches of the outputs a reset may touch, in order.
    std::vector<std::pair<int, int>> AlarmAndBatchOutputs() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::pair<int, int>> kept;
        // Other outputs a reset may switch are left out, so the test does not depend on them.
        for (const auto& output : outputs)
            if (output.first == SIGNAL_MACRO_ALARM || output.first == SIGNAL_RESET) kept.push_back(output);
        return kept;
    }

private:
    mutable std::mutex mutex;
    std::set<int> inputs;
    mutable std::vector<std::pair<int, int>> outputs;
};

// Uses a controller of its own type, initialised directly and not through the exported functions.
// The home folder is declared before the rig and therefore destroyed after it.
class ResetSignalsTest : public testing::Test {
protected:
    static constexpr int kRigInstance = 5;
    void SetUp() override { rig.Init(wxString::FromUTF8((home.Path() / "Rig").string()), kRigInstance); }
    void TearDown() override { rig.Shutdown(); }

    TempHome home;
    SignalRig rig;
};

TEST_F(ResetSignalsTest, AResetEndsTheMacroAlarmAndAFinishedBatchStartsCountingAgain)
{
    // An input that is on makes the reset switch the output of the same number to 0. SIGNAL_RESET
    // also takes the parts made from 7 to 0, while the macro alarm alone leaves them at 7. With
    // both on, the alarm is switched first.
    const struct {
        std::set<int> inputs;
        std::vector<std::pair<int, int>> outputs;
        double parts;  // #3901 and #6711 after the reset
    } cases[] = {
        {{}, {}, 7},
        {{SIGNAL_MACRO_ALARM}, {{SIGNAL_MACRO_ALARM, 0}}, 7},
        {{SIGNAL_RESET}, {{SIGNAL_RESET, 0}}, 0},
        {{SIGNAL_MACRO_ALARM, SIGNAL_RESET}, {{SIGNAL_MACRO_ALARM, 0}, {SIGNAL_RESET, 0}}, 0},
    };
    for (const auto& c : cases) {
        rig.SetPartsCount(7, false);
        rig.SetPartsCount(9, true);
        rig.SetInputs(c.inputs);
        EXPECT_EQ(rig.RunResetCodes("G21\n"), 0);
        EXPECT_EQ(rig.AlarmAndBatchOutputs(), c.outputs) << c.inputs.size();
        // The lock lasts to the end of this pass and is released before the next case sets its
        // counts.
        const LockedState state = rig.LockCurrentState();
        EXPECT_EQ(state->parameters[3901], c.parts);
        EXPECT_EQ(state->parameters[6711], c.parts);
        EXPECT_EQ(state->parameters[3902], 9.0) << "the parts required stay";
    }
}

}  // namespace
