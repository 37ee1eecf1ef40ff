#pragma once
// The core's own thread primitives. Every lock in the core is one of these; each call returns
// a small result code instead of throwing, so callers in the exported functions never unwind.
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
    int Lock();
    int TryLock();
    int Unlock();

private:
    friend class qlCondition;
    // Gives up every level the calling thread holds and returns how many that were; Restore
    // takes them back. A condition wait uses this, so a re-entered mutex cannot block the
    // signalling thread.
    int ReleaseAll();
    void Restore(int depth);

    std::mutex guard;
    std::condition_variable freed;
    std::thread::id owner;
    int depth = 0;
};

// Locks in the constructor; the destructor unlocks only when that lock succeeded.
class qlMutexLocker {
public:
    explicit qlMutexLocker(qlMutex* mutex);
    ~qlMutexLocker();
    qlMutexLocker(const qlMutexLocker&) = delete;
    qlMutexLocker& operator=(const qlMutexLocker&) = delete;

    bool IsLocked() const { return locked; }

private:
    bool locked = false;
    qlMutex* mutex;
};
