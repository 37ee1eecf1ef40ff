// Events posted from several threads at once while others read the state: one machine takes
// them one at a time (run under ThreadSanitizer to see that nothing is shared unguarded).
#include "core/controller/ControllerTable.h"
#include "core/exec/StateMachine.h"
#include "core/tvApi.h"

#include "tests/core/ControllerFixture.h"
#include "tests/core/exec/StateMachineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

bool IsReported(StateNumber state)
{
    return std::find(std::begin(state_rig::kAllStates), std::end(state_rig::kAllStates), state) !=
           std::end(state_rig::kAllStates);
}

class StateMachineThreadTest : public ControllerFixture {};

TEST_F(StateMachineThreadTest, EventsFromSeveralThreadsAreTakenOneAtATime)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X1\nG0 X2\n"), 0);
    ASSERT_EQ(tvCntlSetLogging(kInstance, 1), 0);
    Controller& controller = *ControllerTable::Find(kInstance);
    constexpr int kPosters = 4;
    constexpr int kPostsEach = 400;
    std::atomic<int> handled{0};
    std::atomic<bool> done{false};
    std::atomic<int> unreported{0};

    std::vector<std::thread> threads;
    for (int poster = 0; poster < kPosters; ++poster)
        threads.emplace_back([&, poster] {
            unsigned seed = 12345u + unsigned(poster);
            for (int post = 0; post < kPostsEach; ++post) {
                seed = seed * 1103515245u + 12345u;
                // Every event number and one on either side of them.
                const int event = int((seed >> 16) % (kStateEventCount + 2)) - 1;
                if (controller.PostEvent(event, __FILE__, __LINE__) == kEventHandled) ++handled;
            }
        });
    std::thread reader([&] {
        char text[256];
        while (!done) {
            int state = -1;
            if (tvCntlGetState(kInstance, &state) != 0 || !IsReported(state)) ++unreported;
            int flag = 0;
            tvCntlIsInCycle(kInstance, &flag);
            tvCntlGetLastLogMsg(kInstance, text, sizeof text);
        }
    });
    for (std::thread& t : threads) t.join();
    done = true;
    reader.join();

    EXPECT_GT(handled, 0);
    EXPECT_EQ(unreported, 0);
    EXPECT_TRUE(IsReported(controller.GetState()));
    // The machine still answers as its table says.
    ASSERT_TRUE(state_rig::Enter(controller, kStateIdle));
    EXPECT_EQ(tvCntlConfigStart(kInstance), 0);
    EXPECT_EQ(controller.GetState(), kStateConfig);
}

}  // namespace
