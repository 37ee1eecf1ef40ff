/*
 * Implements a recursive mutex, a counting semaphore and a condition that works with that mutex.
 * The condition sleeps on its own guard, not on the qlMutex: a wait gives up all levels of the
 * mutex, sleeps until a wakeup is granted, then takes the levels back. Under the guard, the
 * waiters and wakeups counts together equal the threads inside a wait, and signalling moves
 * threads from the first count to the second.
 */
#include "core/platform/qlThread.h"

#include <climits>

qlMutex::qlMutex(int /*kind*/) {}

int qlMutex::TryLock()
{
    const auto self = std::this_thread::get_id();
    // Relaxed order is enough: only this thread stores its own id, so a match proves ownership.
    // This must precede try_lock, which is undefined on a std::mutex the caller already holds.
    if (owner.load(std::memory_order_relaxed) == self) {
        ++depth;
        return qlMUTEX_NO_ERROR;
    }
    if (!held.try_lock())
        return qlMUTEX_BUSY;
    owner.store(self, std::memory_order_relaxed);
    depth = 1;
    return qlMUTEX_NO_ERROR;
}

int qlMutex::ReleaseAll()
{
    if (owner.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return 0;
    const int levels = depth;
    depth = 0;
    // Cleared before the unlock; afterwards it could wipe out the id stored by the next owner.
    owner.store({}, std::memory_order_relaxed);
    held.unlock();
    return levels;
}

void qlMutex::Restore(int levels)
{
    if (levels == 0)
        return;
    held.lock();
    owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    depth = levels;
}

qlSemaphore::qlSemaphore(int initialCount, int maxCount)
    : count(initialCount), maxCount(maxCount == 0 ? INT_MAX : maxCount)
{
    // The parameter hides the member, so this-> is needed to test the converted limit: 0 has
    // become INT_MAX by now.
    ok = this->maxCount > 0 && initialCount >= 0 && initialCount <= this->maxCount;
}

int qlSemaphore::Wait()
{
    if (!ok)
        return qlSEMAPHORE_NOT_INITIALISED;
    std::unique_lock lock(guard);
    // The predicate covers spurious wakeups and a count already taken by another thread.
    posted.wait(lock, [this] { return count > 0; });
    --count;
    return qlSEMAPHORE_NO_ERROR;
}

int qlSemaphore::TryWait()
{
    // A zero time-out tests the count without waiting for a post; only the time-out code is
    // translated.
    const int result = WaitTimeout(0);
    return result == qlSEMAPHORE_TIMEOUT ? qlSEMAPHORE_BUSY : result;
}

int qlSemaphore::WaitTimeout(int milliseconds)
{
    if (!ok)
        return qlSEMAPHORE_NOT_INITIALISED;
    std::unique_lock lock(guard);
    if (!posted.wait_for(lock, std::chrono::milliseconds(std::max(milliseconds, 0)), [this] { return count > 0; }))
        return qlSEMAPHORE_TIMEOUT;
    --count;
    return qlSEMAPHORE_NO_ERROR;
}

int qlSemaphore::Post()
{
    if (!ok)
        return qlSEMAPHORE_NOT_INITIALISED;
    {
        std::lock_guard lock(guard);
        if (count == maxCount)
            return qlSEMAPHORE_OVERFLOW;
        ++count;
    }
    posted.notify_one();
    return qlSEMAPHORE_NO_ERROR;
}

qlCondition::qlCondition(qlMutex* mutex) : mutex(mutex) {}

int qlCondition::Wait()
{
    return WaitFor({}, false);
}

int qlCondition::WaitTimeout(int milliseconds)
{
    return WaitFor(std::chrono::milliseconds(std::max(milliseconds, 0)), true);
}

int qlCondition::WaitFor(std::chrono::milliseconds timeout, bool bounded)
{
    if (!mutex)
        return qlCONDITION_NOT_INITIALISED;
    std::unique_lock lock(guard);
    // Counted as a waiter before the mutex is given up, so a signal sent as soon as the
    // mutex is free reaches this thread.
    const int held = mutex->ReleaseAll();
    // The caller doesn't own the mutex; leaving here keeps the counts untouched.
    if (held == 0)
        return qlCONDITION_FAILURE;
    ++waiters;
    const auto signalled = [this] { return wakeups > 0; };
    bool woke = true;
    if (bounded)
        woke = woken.wait_for(lock, timeout, signalled);
    else
        woken.wait(lock, signalled);
    // A signalled thread was already taken out of waiters by the signaller, so it only uses up its
    // wakeup. A timed-out one is still counted and removes itself.
    if (woke)
        --wakeups;
    else
        --waiters;
    // The guard must go first: Restore may block on a mutex whose holder is in Signal, waiting for
    // this guard.
    lock.unlock();
    mutex->Restore(held);
    return woke ? qlCONDITION_NO_ERROR : qlCONDITION_TIMEOUT;
}

int qlCondition::Signal()
{
    if (!mutex)
        return qlCONDITION_NOT_INITIALISED;
    {
        std::lock_guard lock(guard);
        if (waiters == 0)
            return qlCONDITION_NO_ERROR;
        --waiters;
        ++wakeups;
    }
    woken.notify_one();
    return qlCONDITION_NO_ERROR;
}

int qlCondition::Broadcast()
{
    if (!mutex)
        return qlCONDITION_NOT_INITIALISED;
    {
        std::lock_guard lock(guard);
        // Added, not assigned, to keep wakeups not yet consumed: 3 waiters and 1 pending wakeup
        // become 0 and 4.
        wakeups += waiters;
        waiters = 0;
    }
    woken.notify_all();
    return qlCONDITION_NO_ERROR;
}
