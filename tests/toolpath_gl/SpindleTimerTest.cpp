// The spindle's toolkit timers: made where the application's event loop runs them, and the
// changed-timer's look at the command taken there.
#include "core/controller/Spindle.h"
#include "tests/support/WxApp.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(SpindleTimers, TheChangedTimerSeesANewCommandOnTheEventLoop)
{
    WxTestApp app;
    Spindle spindle;
    ASSERT_TRUE(spindle.HasTimers());
    EXPECT_TRUE(spindle.IsChangedTimerRunning());
    ASSERT_EQ(spindle.SetMaxRPM(0, 1000), 0);
    ASSERT_EQ(spindle.SetCommandRPM(700), 0);
    EXPECT_EQ(spindle.GetLastSeenCommandRPM(), 0.0) << "seen only when the timer fires";
    // The toolkit's timers fire from a running event loop.
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (spindle.GetLastSeenCommandRPM() != 700.0 && std::chrono::steady_clock::now() < deadline) {
        if (loop.Pending()) loop.Dispatch();
        else std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(spindle.GetLastSeenCommandRPM(), 700.0);

    // A spindle made away from the event loop's thread has no timers to fire.
    std::thread([] {
        Spindle elsewhere;
        EXPECT_FALSE(elsewhere.HasTimers());
    }).join();
}

}  // namespace
