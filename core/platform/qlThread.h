#pragma once
// The core's own thread primitives. Every lock in the core is one of these; each call returns
// a small result code instead of throwing, so callers in the exported functions never unwind.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Result codes of qlMutex.
enum : int {
    qlMUTEX_NO_ERROR = 0,
    qlMUTEX_NOT_INITIALISED = 1,
    qlMUTEX_BUSY = 3,  // TryLock found it held by another thread
    qlMUTEX_FAILURE = 6,  // e.g. unlocked by a thread that does not own it
};

// A recursive mutex: the owning thread may lock it again and must unlock it as often (the
// spindle's data mutex and the profile mutex re-enter it).
class qlMutex {
public:
    explicit qlMutex(int kind = 0);
    qlMutex(const qlMutex&) = delete;
    qlMutex& operator=(const qlMutex&) = delete;

    bool IsOk() const { return true; }
    // Inline: the preview's worker takes locks it already holds several times a line, and
    // such a lock is only a count.
    int Lock()
    {
        const auto self = std::this_thread::get_id();
        if (owner.load(std::memory_order_relaxed) == self) {
            ++depth;
            return qlMUTEX_NO_ERROR;
        }
        held.lock();
        owner.store(self, std::memory_order_relaxed);
        depth = 1;
        return qlMUTEX_NO_ERROR;
    }
    int TryLock();
    int Unlock()
    {
        if (owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) return qlMUTEX_FAILURE;
        if (--depth > 0) return qlMUTEX_NO_ERROR;
        owner.store({}, std::memory_order_relaxed);
        held.unlock();
        return qlMUTEX_NO_ERROR;
    }

private:
    friend class qlCondition;
    // Gives up every level the calling thread holds and returns how many that were; Restore
    // takes them back. A condition wait uses this, so a re-entered mutex cannot block the
    // signalling thread.
    int ReleaseAll();
    void Restore(int levels);

    // The first level takes `held`; further levels of its owner only count. The owner is
    // atomic because other threads read it to learn that they are not the owner.
    std::mutex held;
    std::atomic<std::thread::id> owner{};
    int depth = 0;  // read and written only by the owner
};

// Locks in the constructor; the destructor unlocks only when that lock succeeded. Inline, as
// the mutex's own: the preview's worker takes locks it holds already several times a line.
class qlMutexLocker {
public:
    explicit qlMutexLocker(qlMutex* mutex) : mutex(mutex) { locked = mutex && mutex->Lock() == qlMUTEX_NO_ERROR; }
    ~qlMutexLocker()
    {
        if (locked) mutex->Unlock();
    }
    qlMutexLocker(const qlMutexLocker&) = delete;
    qlMutexLocker& operator=(const qlMutexLocker&) = delete;

    bool IsLocked() const { return locked; }

private:
    bool locked = false;
    qlMutex* mutex;
};

// Result codes of qlSemaphore.
enum : int {
    qlSEMAPHORE_NO_ERROR = 0,
    qlSEMAPHORE_NOT_INITIALISED = 1,
    qlSEMAPHORE_BUSY = 2,  // TryWait found the count 0
    qlSEMAPHORE_TIMEOUT = 3,
    qlSEMAPHORE_OVERFLOW = 4,  // Post at the maximum count
    qlSEMAPHORE_FAILURE = 5,
};

class qlSemaphore {
public:
    // A maximum of 0 means no limit (the largest int). A negative count, or an initial count
    // above the maximum, leaves the semaphore not initialised.
    qlSemaphore(int initialCount = 0, int maxCount = 0);
    qlSemaphore(const qlSemaphore&) = delete;
    qlSemaphore& operator=(const qlSemaphore&) = delete;

    bool IsOk() const { return ok; }
    int Wait();
    int TryWait();
    int WaitTimeout(int milliseconds);  // a negative time-out counts as 0
    int Post();

private:
    bool ok;
    int count;
    int maxCount;
    std::mutex guard;
    std::condition_variable posted;
};

// Result codes of qlCondition.
enum : int {
    qlCONDITION_NO_ERROR = 0,  // signalled
    qlCONDITION_NOT_INITIALISED = 1,
    qlCONDITION_TIMEOUT = 2,
    qlCONDITION_FAILURE = 3,  // e.g. waiting without holding the mutex
};

// A condition on a qlMutex that the waiters hold. Wait gives up the mutex while it sleeps and
// holds it again on return, whatever the result; a mutex locked several times is given up
// and taken back at every level. A signal with no waiter is lost, so waiters test their
// predicate: WaitUntil does that with a bound.
class qlCondition {
public:
    explicit qlCondition(qlMutex* mutex);  // a null mutex leaves it not initialised
    qlCondition(const qlCondition&) = delete;
    qlCondition& operator=(const qlCondition&) = delete;

    bool IsOk() const { return mutex != nullptr; }
    int Wait();
    int WaitTimeout(int milliseconds);  // a negative time-out counts as 0
    int Signal();  // wakes one waiter
    int Broadcast();  // wakes every thread waiting now

    // Waits until ready() holds (tested with the mutex held) or the time is up: 0 when
    // ready, 2 on time-out, else the failing wait's result.
    template <class Ready>
    int WaitUntil(Ready ready, int milliseconds);

private:
    int WaitFor(std::chrono::milliseconds timeout, bool bounded);

    qlMutex* mutex;
    std::mutex guard;
    std::condition_variable woken;
    int waiters = 0;  // threads inside a wait that no signal has picked yet
    int wakeups = 0;  // signals given to waiters that have not yet woken
};

template <class Ready>
int qlCondition::WaitUntil(Ready ready, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    while (!ready()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return qlCONDITION_TIMEOUT;
        const int result = WaitFor(left, true);
        if (result != qlCONDITION_NO_ERROR && result != qlCONDITION_TIMEOUT)
            return result;
    }
    return qlCONDITION_NO_ERROR;
}
