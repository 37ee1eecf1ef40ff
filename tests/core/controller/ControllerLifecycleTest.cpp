// A controller's life through the exported functions: init, use, cleanup and init again.
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "tests/core/ControllerFixture.h"

#include <wx/app.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class ControllerLifecycleTest : public ControllerFixture {};

TEST_F(ControllerLifecycleTest, AFreshControllerIsIdleDisabledAndNotLogging)
{
    Controller& c = *ControllerTable::Find(kInstance);
    EXPECT_EQ(c.GetState(), 0);
    EXPECT_FALSE(c.IsEnabled());
    EXPECT_FALSE(c.IsGeneratingToolPath());
    int logging = -1;
    tvCntlGetLogging(kInstance, &logging);
    EXPECT_EQ(logging, 0);
    ASSERT_NE(c.GetFileExec(), nullptr);
    ASSERT_NE(c.GetMdiExec(), nullptr);
    ASSERT_NE(c.GetToolPath(), nullptr);
}

TEST_F(ControllerLifecycleTest, InitAfterCleanupStartsFromANewProfileRead)
{
    // Each round reads what the round before wrote. Round 0 finds no entry, gets the default 0 and
    // writes 1; after Reinit round 1 reads 1 and writes 2. A value lost in cleanup, or a stale
    // profile kept across it, breaks the sequence.
    for (int round = 0; round < 3; ++round) {
        int value = -1;
        ASSERT_EQ(tvProfileGetInt(kInstance, "Round", "Count", &value, 0), 0);
        EXPECT_EQ(value, round);
        ASSERT_EQ(tvProfileWriteInt(kInstance, "Round", "Count", round + 1), 0);
        tvSpindleSetMaxRPM(kInstance, 0, 1000.0 + round);
        tvSpindleSetCommandRPM(kInstance, 500.0);
        // Left unread on purpose, to show that pending errors end with the old controller while
        // the maximum RPM set above is carried over.
        tvCntlSetLastError(kInstance, "left behind");
        Reinit();
        char error[32];
        EXPECT_EQ(tvCntlGetLastError(kInstance, error, sizeof error), ApiResult::NothingThere);
        EXPECT_STREQ(error, "") << "a new controller starts with an empty error list";
        double max = 0.0;
        tvSpindleGetMaxRPM(kInstance, 0, &max);
        EXPECT_EQ(max, 1000.0 + round);
    }
}

TEST_F(ControllerLifecycleTest, ApiCallsLogTheirLinesOnlyWhileLoggingIsOn)
{
    char line[256];
    // Made while logging is off, so it must leave no line behind. Otherwise that line would come
    // out ahead of the one that reports logging switched on.
    tvSpindleSetRange(kInstance, 25);
    EXPECT_EQ(tvCntlGetLastLogMsg(kInstance, line, sizeof line), ApiResult::NothingThere);
    ASSERT_EQ(tvCntlSetLogging(kInstance, 1), 0);
    ASSERT_EQ(tvCntlGetLastLogMsg(kInstance, line, sizeof line), 0);
    EXPECT_NE(std::string(line).find(" - Loggging Enabled."), std::string::npos) << line;

    // This call and the next are turned down, yet both are expected in the log: a call is logged
    // whatever its result.
    EXPECT_EQ(tvSpindleSetRange(kInstance, 25), ApiResult::BadRange);
    EXPECT_EQ(tvSpindleSetDirectionWait(kInstance, 1), ApiResult::Refused);
    tvSpindleSetMaxRPM(kInstance, 2, 1500.0);
    const char* expected[] = {
        " - API: tvSpindleSetRange(inst = 0, range = 25) called.",
        " - API: tvSpindleSetDirectionWait(inst = 0, dir = 1) called.",
        " - API: tvSpindleSetMaxRPM(inst = 0, range = 2, RPM = 1500.0000) called.",
    };
    for (const char* text : expected) {
        ASSERT_EQ(tvCntlGetLastLogMsg(kInstance, line, sizeof line), 0);
        const std::string got = line;
        // Only the end of the line is compared, since the log puts text of its own in front of the
        // message.
        EXPECT_EQ(got.substr(got.size() - std::string(text).size()), text);
    }
    // Nothing is left, so the three calls produced exactly one line each.
    EXPECT_EQ(tvCntlGetLastLogMsg(kInstance, line, sizeof line), ApiResult::NothingThere);
}

TEST_F(ControllerLifecycleTest, ErrorsDrainInOrderAndRepeatTheLastWhenEmpty)
{
    for (const char* text : {"one", "two", "three"}) tvCntlSetLastError(kInstance, text);
    char error[16];
    for (const char* text : {"one", "two", "three"}) {
        ASSERT_EQ(tvCntlGetLastError(kInstance, error, sizeof error), 0);
        EXPECT_STREQ(error, text);
    }
    EXPECT_EQ(tvCntlGetLastError(kInstance, error, sizeof error), ApiResult::NothingThere);
    // The buffer is filled even though the result says nothing is there, so the result and not the
    // text tells whether an error is new.
    EXPECT_STREQ(error, "three");

    // While a toolpath is generated an error only replaces the last text.
    ControllerTable::Find(kInstance)->SetToolPathGenerating(true);
    // The error is not queued, hence NothingThere below, but it does replace "three" as the text
    // that is repeated.
    tvCntlSetLastError(kInstance, "generating");
    EXPECT_EQ(tvCntlGetLastError(kInstance, error, sizeof error), ApiResult::NothingThere);
    EXPECT_STREQ(error, "generating");
}

// Instances 1 to 5 started, used and cleaned up three times, each on a thread of its own.
void LiveSideBySide(const std::filesystem::path& home, const std::function<void(int inst)>& use)
{
    std::vector<std::thread> threads;
    // The instance number is captured by value because the loop changes it, while the folder and
    // the callback are captured by reference and stay valid because the threads are joined before
    // this function returns.
    for (int inst = 1; inst < 6; ++inst)
        threads.emplace_back([&home, &use, inst] {
            const std::string profile = (home / ("Machine" + std::to_string(inst))).string();
            for (int round = 0; round < 3; ++round) {
                // A successful init returns the instance number, not 0. A failed assertion here
                // leaves only this lambda, which ends the remaining rounds of its own thread and
                // not those of the others.
                ASSERT_EQ(tvCntlInit(profile.c_str(), inst), inst);
                use(inst);
                ASSERT_EQ(tvCntlCleanup(inst), 0);
            }
        });
    for (auto& t : threads) t.join();
}

TEST_F(ControllerLifecycleTest, SeveralInstancesLiveSideBySideOnTheirOwnThreads)
{
    LiveSideBySide(home.Path(), [](int inst) {
        tvSpindleSetMaxRPM(inst, 0, 100.0 * inst);
        // Far above the maximum, so the command is cut to it: instance 3 reads back 300. As each
        // instance has a different maximum, a value shared between threads would show.
        tvSpindleSetCommandRPM(inst, 1e6);
        double rpm = 0.0;
        tvSpindleGetCommandRPM(inst, &rpm);
        EXPECT_EQ(rpm, 100.0 * inst);
    });
}

// With an application object the display file's folder comes from the toolkit, which reads
// the environment through one buffer for all threads (a race the thread sanitizer reports).
TEST_F(ControllerLifecycleTest, SeveralInstancesStartSideBySideUnderAnApplicationObject)
{
    struct Application {
        Application()
        {
            wxApp::SetInstance(&app);
            app.SetAppName("DevIzev");
        }
        // Clears the global pointer before the member it points to is destroyed, also when the
        // assertion below leaves the test early.
        ~Application() { wxApp::SetInstance(nullptr); }
        wxApp app;
    } application;
    ASSERT_NE(wxTheApp, nullptr);
    // The callback is empty because only init and cleanup matter here.
    LiveSideBySide(home.Path(), [](int) {});
}

}  // namespace
