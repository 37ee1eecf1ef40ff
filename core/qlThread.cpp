/*
 * Builds a recursive lock from an owner id and a depth, both changed only under a plain mutex. The
 * lock is held while depth is above 0, not while that mutex is. A release that brings depth to 0
 * wakes one waiter, which tests depth again.
 */
#include "core/qlThread.h"

qlMutex::qlMutex(int /*kind*/) {}

int qlMutex::Lock()
{
    std::unique_lock lock(guard);
    const auto self = std::this_thread::get_id();
    if (depth > 0 && owner == self) {
        ++depth;
        return qlMUTEX_NO_ERROR;
    }
    // The wait lets go of guard while it sleeps, so the owner can enter Unlock.
    freed.wait(lock, [this] { return depth == 0; });
    owner = self;
    depth = 1;
    return qlMUTEX_NO_ERROR;
}

int qlMutex::TryLock()
{
    std::lock_guard lock(guard);
    const auto self = std::this_thread::get_id();
    if (depth > 0 && owner != self)
        return qlMUTEX_BUSY;
    owner = self;
    ++depth;
    return qlMUTEX_NO_ERROR;
}

int qlMutex::Unlock()
{
    {
        std::lock_guard lock(guard);
        if (depth == 0 || owner != std::this_thread::get_id())
            return qlMUTEX_FAILURE;
        if (--depth > 0)
            return qlMUTEX_NO_ERROR;
        owner = {};
    }
    freed.notify_one();
    return qlMUTEX_NO_ERROR;
}

int qlMutex::ReleaseAll()
{
    int held;
    {
        std::lock_guard lock(guard);
        if (depth == 0 || owner != std::this_thread::get_id())
            return 0;
        held = depth;
        depth = 0;
        owner = {};
    }
    freed.notify_one();
    return held;
}

void qlMutex::Restore(int held)
{
    if (held == 0)
        return;
    std::unique_lock lock(guard);
    // Unlike Lock, this has no owner check: a thread still holding the lock would wait for itself.
    freed.wait(lock, [this] { return depth == 0; });
    owner = std::this_thread::get_id();
    depth = held;
}

qlMutexLocker::qlMutexLocker(qlMutex* mutex) : mutex(mutex)
{
    locked = mutex && mutex->Lock() == qlMUTEX_NO_ERROR;
}

qlMutexLocker::~qlMutexLocker()
{
    if (locked)
        mutex->Unlock();
}
