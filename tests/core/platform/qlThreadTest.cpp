/*
 * Tests the thread primitives: a re-entrant mutex with its scoped locker, a counting semaphore and
 * a condition tied to a mutex. Since the mutex lets its owner in again, the tests judge whether it
 * is held by trying it from a second thread. The condition tests share a fixture whose flag is
 * read and written under the mutex, and waiting requires the caller to hold that mutex.
 */
#include "core/platform/qlThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

// Runs f on another thread and returns its result.
template <class F>
auto OnOtherThread(F f)
{
    // The async policy forces a real second thread; the default policy could run f on the calling
    // thread, where a TryLock by the owner would succeed. Calling get waits for f to finish.
    return std::async(std::launch::async, f).get();
}

TEST(qlMutex, OwnerReentersAndReleasesAsOftenAsItLocked)
{
    qlMutex mutex;
    // Three acquisitions need three releases: after two the mutex is still busy for others, and
    // the third frees it.
    ASSERT_EQ(mutex.Lock(), qlMUTEX_NO_ERROR);
    ASSERT_EQ(mutex.Lock(), qlMUTEX_NO_ERROR);
    ASSERT_EQ(mutex.TryLock(), qlMUTEX_NO_ERROR);
    EXPECT_EQ(OnOtherThread([&] { return mutex.TryLock(); }), qlMUTEX_BUSY);
    EXPECT_EQ(mutex.Unlock(), qlMUTEX_NO_ERROR);
    EXPECT_EQ(mutex.Unlock(), qlMUTEX_NO_ERROR);
    EXPECT_EQ(OnOtherThread([&] { return mutex.TryLock(); }), qlMUTEX_BUSY);
    EXPECT_EQ(mutex.Unlock(), qlMUTEX_NO_ERROR);
    EXPECT_EQ(OnOtherThread([&] {
                  // The helper thread must release what it took before it ends, as no other thread
                  // can unlock on its behalf.
                  int r = mutex.TryLock();
                  mutex.Unlock();
                  return r;
              }),
              qlMUTEX_NO_ERROR);
}

TEST(qlMutex, UnlockByNonOwnerFailsAndLeavesItHeld)
{
    qlMutex mutex;
    EXPECT_EQ(mutex.Unlock(), qlMUTEX_FAILURE);
    mutex.Lock();
    EXPECT_EQ(OnOtherThread([&] { return mutex.Unlock(); }), qlMUTEX_FAILURE);
    EXPECT_EQ(OnOtherThread([&] { return mutex.TryLock(); }), qlMUTEX_BUSY);
    EXPECT_EQ(mutex.Unlock(), qlMUTEX_NO_ERROR);
}

TEST(qlMutex, LockWaitsForTheOwnerAndExcludesOthers)
{
    qlMutex mutex;
    long counter = 0;
    // Set while a thread is in the guarded part, so finding it already set means two threads were
    // inside at once. It is atomic so that a failing mutex can be detected without a data race on
    // the flag itself.
    std::atomic<bool> inside{false};
    std::atomic<bool> overlap{false};
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            qlMutexLocker outer(&mutex);
            qlMutexLocker inner(&mutex);
            if (inside.exchange(true))
                overlap = true;
            // A plain long protected by the mutex alone; lost updates would leave it below 3 x
            // 2000 = 6000.
            ++counter;
            inside = false;
        }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(counter, 6000);
}

TEST(qlMutexLocker, NullMutexIsNotLocked)
{
    qlMutexLocker locker(nullptr);
    EXPECT_FALSE(locker.IsLocked());
}

TEST(qlSemaphore, CountsPostsUpToItsMaximum)
{
    // Starts at 1 of at most 2: one post reaches 2, the next overflows and leaves the count at 2,
    // and two waits bring it to 0, where trying is busy and a timed wait runs out.
    qlSemaphore semaphore(1, 2);
    ASSERT_TRUE(semaphore.IsOk());
    EXPECT_EQ(semaphore.Post(), qlSEMAPHORE_NO_ERROR);
    EXPECT_EQ(semaphore.Post(), qlSEMAPHORE_OVERFLOW);
    EXPECT_EQ(semaphore.TryWait(), qlSEMAPHORE_NO_ERROR);
    EXPECT_EQ(semaphore.Wait(), qlSEMAPHORE_NO_ERROR);
    EXPECT_EQ(semaphore.TryWait(), qlSEMAPHORE_BUSY);
    EXPECT_EQ(semaphore.WaitTimeout(10), qlSEMAPHORE_TIMEOUT);
    std::thread poster([&] { semaphore.Post(); });
    EXPECT_EQ(semaphore.Wait(), qlSEMAPHORE_NO_ERROR);
    poster.join();
}

TEST(qlThreadPrimitives, EveryOperationOnAFailedCreationAnswersNotInitialised)
{
    // The pairs are a negative start, a start above the maximum and a negative maximum.
    for (auto [initial, maximum] : {std::pair{-1, 0}, std::pair{3, 2}, std::pair{0, -5}}) {
        qlSemaphore semaphore(initial, maximum);
        EXPECT_FALSE(semaphore.IsOk());
        EXPECT_EQ(semaphore.Wait(), qlSEMAPHORE_NOT_INITIALISED);
        EXPECT_EQ(semaphore.TryWait(), qlSEMAPHORE_NOT_INITIALISED);
        EXPECT_EQ(semaphore.WaitTimeout(5), qlSEMAPHORE_NOT_INITIALISED);
        EXPECT_EQ(semaphore.Post(), qlSEMAPHORE_NOT_INITIALISED);
    }
    qlCondition condition(nullptr);
    EXPECT_FALSE(condition.IsOk());
    EXPECT_EQ(condition.Wait(), qlCONDITION_NOT_INITIALISED);
    EXPECT_EQ(condition.WaitTimeout(5), qlCONDITION_NOT_INITIALISED);
    EXPECT_EQ(condition.WaitUntil([] { return false; }, 5), qlCONDITION_NOT_INITIALISED);
    EXPECT_EQ(condition.Signal(), qlCONDITION_NOT_INITIALISED);
    EXPECT_EQ(condition.Broadcast(), qlCONDITION_NOT_INITIALISED);
}

// The mutex is declared before the condition because members are built in that order and the
// condition receives its address.
class qlConditionTest : public testing::Test {
protected:
    qlMutex mutex;
    qlCondition condition{&mutex};
    bool ready = false;  // guarded by mutex

    // True when the mutex is held by this thread: another thread cannot take it.
    bool HeldHere()
    {
        return OnOtherThread([&] { return mutex.TryLock(); }) == qlMUTEX_BUSY;
    }
};

TEST_F(qlConditionTest, TimedOutWaitHoldsTheMutexAgainAndLeavesNoWaiterBehind)
{
    qlMutexLocker lock(&mutex);
    EXPECT_EQ(condition.WaitTimeout(10), qlCONDITION_TIMEOUT);
    EXPECT_TRUE(HeldHere());
    // Had the timed-out wait stayed counted, this signal would be kept for the next wait.
    EXPECT_EQ(condition.Signal(), qlCONDITION_NO_ERROR);
    // The signal had no waiter and is not stored, so this wait times out like the first.
    EXPECT_EQ(condition.WaitTimeout(10), qlCONDITION_TIMEOUT);
    EXPECT_EQ(condition.WaitUntil([] { return false; }, 10), qlCONDITION_TIMEOUT);
    EXPECT_TRUE(HeldHere());
}

TEST_F(qlConditionTest, WaitWithoutHoldingTheMutexFails)
{
    // No lock is taken first, and both calls must report that instead of waiting.
    EXPECT_EQ(condition.Wait(), qlCONDITION_FAILURE);
    EXPECT_EQ(condition.WaitTimeout(10), qlCONDITION_FAILURE);
}

TEST_F(qlConditionTest, SignalWakesAWaiterThatHoldsTheMutexSeveralTimes)
{
    std::thread waiter([&] {
        // The waiter holds two levels. The wait has to give up both, or the main thread could not
        // take the mutex to set the flag, and must restore both before it returns.
        qlMutexLocker outer(&mutex);
        qlMutexLocker inner(&mutex);
        EXPECT_EQ(condition.WaitUntil([&] { return ready; }, 60000), qlCONDITION_NO_ERROR);
        EXPECT_TRUE(ready);
        EXPECT_TRUE(HeldHere());
        EXPECT_EQ(mutex.Unlock(), qlMUTEX_NO_ERROR);  // both levels came back
        EXPECT_TRUE(HeldHere());
        // Takes back the level just released, so that the two lockers each find one to unlock.
        EXPECT_EQ(mutex.Lock(), qlMUTEX_NO_ERROR);
    });
    {
        qlMutexLocker lock(&mutex);
        ready = true;
        condition.Signal();
    }
    waiter.join();
}

TEST_F(qlConditionTest, BroadcastOnShutdownWakesEveryWaiter)
{
    constexpr int count = 3;
    int entered = 0;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < count; ++i)
        waiters.emplace_back([&] {
            qlMutexLocker lock(&mutex);
            ++entered;
            while (!ready)
                condition.Wait();
            ++woken;
        });
    // A waiter gives up the mutex only inside its wait, so once all have entered, all wait.
    while (true) {
        // The lock lasts one round only, so waiters that have not yet entered get their chance
        // between rounds.
        qlMutexLocker lock(&mutex);
        if (entered == count) {
            ready = true;
            EXPECT_EQ(condition.Broadcast(), qlCONDITION_NO_ERROR);
            break;
        }
    }
    // Leaving the loop has released the mutex. Joining while still holding it would hang, since
    // each woken waiter must retake it to return from its wait.
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken, count);
    qlMutexLocker lock(&mutex);
    // With all waiters gone, neither the broadcast nor this signal may leave a wake-up behind for
    // the wait that follows.
    EXPECT_EQ(condition.Signal(), qlCONDITION_NO_ERROR);
    EXPECT_EQ(condition.WaitTimeout(10), qlCONDITION_TIMEOUT);
}

}  // namespace
