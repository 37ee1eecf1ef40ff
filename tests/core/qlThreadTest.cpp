/*
 * Checks that a qlMutex belongs to a thread and counts its locks, and that qlMutexLocker accepts a
 * null mutex. Ownership shows only from outside, so the tests probe with TryLock on a second
 * thread while the test thread holds the mutex.
 */
#include "core/qlThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

// Runs f on another thread and returns its result.
template <class F>
auto OnOtherThread(F f)
{
    // get() blocks until f has finished, so each probe is complete before the test thread goes on.
    return std::async(std::launch::async, f).get();
}

TEST(qlMutex, OwnerReentersAndReleasesAsOftenAsItLocked)
{
    qlMutex mutex;
    ASSERT_EQ(mutex.Lock(), qlMUTEX_NO_ERROR);
    ASSERT_EQ(mutex.Lock(), qlMUTEX_NO_ERROR);
    ASSERT_EQ(mutex.TryLock(), qlMUTEX_NO_ERROR);
    EXPECT_EQ(OnOtherThread([&] { return mutex.TryLock(); }), qlMUTEX_BUSY);
    EXPECT_EQ(mutex.Unlock(), qlMUTEX_NO_ERROR);
    EXPECT_EQ(mutex.Unlock(), qlMUTEX_NO_ERROR);
    // Three locks less two unlocks leave one, so other threads are still kept out.
    EXPECT_EQ(OnOtherThread([&] { return mutex.TryLock(); }), qlMUTEX_BUSY);
    EXPECT_EQ(mutex.Unlock(), qlMUTEX_NO_ERROR);
    EXPECT_EQ(OnOtherThread([&] {
                  // The probe has to unlock on its own thread, since an unlock by a non-owner
                  // fails.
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
    std::atomic<bool> inside{false};
    std::atomic<bool> overlap{false};
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            qlMutexLocker outer(&mutex);
            qlMutexLocker inner(&mutex);
            // exchange returns the old value: true means another thread is between here and the
            // reset below.
            if (inside.exchange(true))
                overlap = true;
            // A plain long, guarded by the mutex alone; 3 threads of 2000 rounds must give 6000.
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

}  // namespace
