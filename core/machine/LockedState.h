#pragma once
// A machine state with its controller's state lock held for the object's life. The preview's
// generation worker runs the controller's state line by line under that lock, so every other
// thread reaches the state only through one of these.
#include "core/machine/MachineState.h"
#include "core/platform/qlThread.h"

#include <utility>

class LockedState {
public:
    // `find` names the state once the lock is held.
    template <typename Find>
    LockedState(qlMutex& mutex, Find&& find) : LockedState(mutex, nullptr, std::forward<Find>(find))
    {
    }
    // With `inner` (when given) locked after `mutex`.
    template <typename Find>
    LockedState(qlMutex& mutex, qlMutex* inner, Find&& find) : lock(&mutex), inner_lock(inner), state(find())
    {
    }
    LockedState(const LockedState&) = delete;
    LockedState& operator=(const LockedState&) = delete;

    MachineState& operator*() const { return state; }
    MachineState* operator->() const { return &state; }

private:
    qlMutexLocker lock;
    qlMutexLocker inner_lock;
    MachineState& state;
};
