// The spindle-speed check and the canonical runner's wait for it (code 143): the check polls
// the spindle until it turns at its command and wakes the waiting runner.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/controller/spindleSpeedCheckThread.h"
#include "core/exec/CanonRunner.h"
#include "core/interp/Canon.h"
#include "core/machine/MachineState.h"
#include "tests/core/ControllerFixture.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The command is 500 RPM forward with a 2 % tolerance, so the spindle counts as at speed from 490
// to 510 RPM, and a test only has to move the sensor speed.
class SpindleSpeedCheckTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // The maximum comes before the command: a range never set has a maximum of 0 and would
        // clamp the 500 to 0.
        ASSERT_EQ(tvSpindleSetMaxRPM(kInstance, 0, 1000), 0);
        ASSERT_EQ(tvSpindleSetCommandRPM(kInstance, 500), 0);
        // Set on the spindle itself, because tvSpindleSetDirection refuses to turn it while the
        // machine is not enabled.
        ASSERT_EQ(C().GetSpindle().SetDirection(1), 0);
        C().GetSpindle().SetAtSpeedPercent(2.0);
    }

    Controller& C() { return *ControllerTable::Find(kInstance); }

    // Code 143 through the runner, as a run loop hands it over.
    void RunWaitCommand()
    {
        MachineState state;
        Canon canon{nullptr, &state};
        canon.WaitSpindleAtSpeed(0, 0, 0);
        int line = 0;
        CanonRunner runner(C(), canon, C().GetTrajectoryControl(), false, &line, &state, 0, nullptr, nullptr);
        while (std::unique_ptr<CanonCommand> command = canon.TakeFront()) ASSERT_TRUE(runner.Execute(*command));
    }

    // Reading a message takes it off the log, so a call also empties the log for the next check.
    std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        char buffer[512];
        while (tvCntlGetLastLogMsg(kInstance, buffer, sizeof buffer) == 0) lines.push_back(buffer);
        return lines;
    }

    // Brings the spindle's sensor to the speed after a while, on another thread.
    std::future<void> SensorReaches(double rpm)
    {
        // std::launch::async forces a real thread; a deferred task would run only at get(), after
        // the wait that needs it. The caller has to keep the future, since the destructor of a
        // discarded one blocks until the task is done.
        return std::async(std::launch::async, [this, rpm] {
            std::this_thread::sleep_for(50ms);
            C().GetSpindle().SetSensorRPM(rpm);
        });
    }
};

TEST_F(SpindleSpeedCheckTest, TheCheckEndsOnceTheSpindleTurnsWithinItsTolerance)
{
    C().GetSpindle().SetSensorRPM(480);  // 4 % short of 500, outside 2 %
    // Read before the sensor thread starts, so that its 50 ms sleep lies wholly inside the
    // measured time.
    const auto start = std::chrono::steady_clock::now();
    std::future<void> sensor = SensorReaches(492);
    EXPECT_TRUE(C().WaitSpindleAtSpeed());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    sensor.get();
    // Already there: no poll waits.
    EXPECT_TRUE(C().WaitSpindleAtSpeed());
}

TEST_F(SpindleSpeedCheckTest, ACancelledCheckEndsWithoutTheSpindleAtSpeed)
{
    // Declared before the future, whose destructor waits for the task, so the flag outlives the
    // thread that reads it.
    std::atomic<bool> cancel{false};
    std::future<bool> check = std::async(std::launch::async, [&] { return C().WaitSpindleAtSpeed(&cancel); });
    EXPECT_EQ(check.wait_for(100ms), std::future_status::timeout) << "a spindle at rest is not at 500 RPM";
    cancel = true;
    EXPECT_FALSE(check.get());
}

TEST_F(SpindleSpeedCheckTest, TheRunnersSpindleWaitLastsUntilTheSpindleIsAtSpeed)
{
    ASSERT_EQ(tvCntlSetLogging(kInstance, 1), 0);
    LogLines();
    // The switch is off: the command is consumed and nothing waits.
    RunWaitCommand();
    EXPECT_TRUE(LogLines().empty());

    C().SetWaitForSpindle(true);
    const auto start = std::chrono::steady_clock::now();
    std::future<void> sensor = SensorReaches(500);
    RunWaitCommand();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    sensor.get();
    // One line opens the wait and one closes it; the polls in between log nothing.
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("Waiting on spindle speed check, target RPM = 500..."), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("Waiting on spindle speed check is done!"), std::string::npos) << log[1];
}

TEST_F(SpindleSpeedCheckTest, ShuttingTheControllerDownEndsASpindleWait)
{
    Controller& controller = C();
    controller.SetWaitForSpindle(true);
    std::future<bool> wait = std::async(std::launch::async, [&] { return controller.WaitForSpindleSpeed(); });
    ASSERT_EQ(wait.wait_for(100ms), std::future_status::timeout);
    controller.Shutdown();
    ASSERT_EQ(wait.wait_for(10s), std::future_status::ready);
    // True although no sensor speed was set: a wait ended by the shutdown does not answer false as
    // a cancelled check does, so the result alone does not prove that the spindle is at speed.
    EXPECT_TRUE(wait.get());
    ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance);
}

}  // namespace
