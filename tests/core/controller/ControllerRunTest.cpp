// The controller's enable switch, parts counters, dry-run test, program-source registry and
// run timers, and the # parameters the timers answer.
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "tests/core/ControllerFixture.h"

#include <chrono>
#include <cfloat>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

namespace {

class ControllerRunTest : public ControllerFixture {
protected:
    Controller& C() { return *ControllerTable::Find(kInstance); }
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
    // Lets the stopwatches move on by a visible amount.
    static void Pass() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
};

TEST_F(ControllerRunTest, OnlyTheFirstSwitchOnRunsTheResetCodes)
{
    EXPECT_FALSE(C().IsEnabled());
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
    for (const double timeout : {0.0, std::numeric_limits<double>::infinity(), 1e300}) {
        auto waiting = std::async(std::launch::async, [&] { return tvSignalWait(kInstance, 1, 1, timeout); });
        EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
            << timeout << ": the wait ended before it was woken";
        // Every switch off wakes the waits there are; the first may come before the wait.
        while (waiting.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) C().Enable(false);
        EXPECT_NE(waiting.get(), ApiResult::TimedOut) << timeout;
        Enable(true);
    }
}

TEST_F(ControllerRunTest, PartsCountsAreSetInPairs)
{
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
    ASSERT_GE(Parameter(3001), 30.0) << "the cycle stopwatch runs from construction";
    ASSERT_EQ(tvCntlSetPoundVar(kInstance, 3002, 1200.25), 0);
    C().StartRunTimers();
    EXPECT_LT(Parameter(3001), 30.0);
    EXPECT_NEAR(Parameter(3002), 1200.25, 0.001) << "hours beyond a 32-bit millisecond count are kept";
    double runTime = -1.0;
    ASSERT_EQ(tvCntlGetRunTime(kInstance, &runTime), 0);
    EXPECT_LT(runTime, 0.3);
}

TEST_F(ControllerRunTest, StoredHoursThatAreNoCountStartFromZero)
{
    const struct {
        double stored;
        double kept;  // #3002 as stored after the start
    } cases[] = {{-DBL_MAX, 0.0}, {-5.0, -5.0}, {HUGE_VAL, HUGE_VAL}};
    for (const auto& c : cases) {
        Reinit();
        ASSERT_EQ(tvCntlSetPoundVar(kInstance, 3002, c.stored), 0);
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
    C().StartRunTimers();
    const double running = Parameter(3001);
    EXPECT_GE(running, 30.0) << "a second start leaves running timers alone";
    C().PauseRunTimers();
    const double cycle = Parameter(3001);
    const double hours = Parameter(3002);
    Pass();
    EXPECT_EQ(Parameter(3001), cycle);
    EXPECT_EQ(Parameter(3002), hours);
    C().PauseRunTimers();
    C().StartRunTimers();
    Pass();
    EXPECT_GE(Parameter(3001), cycle + 30.0) << "resumed where it stood";
}

TEST_F(ControllerRunTest, TheInterpreterReadsTheSameTimers)
{
    ASSERT_EQ(tvCntlSetPoundVar(kInstance, 3002, 7.5), 0);
    C().StartRunTimers();
    C().PauseRunTimers();
    ASSERT_EQ(tvCntlSetResetCodes(kInstance, "#510=#3001\n#511=#3002\n"), 0);
    ASSERT_EQ(tvCntlReset(kInstance), 0);
    EXPECT_EQ(Parameter(510), Parameter(3001));
    EXPECT_EQ(Parameter(511), Parameter(3002));
    EXPECT_NEAR(Parameter(511), 7.5, 0.001);
}

}  // namespace
