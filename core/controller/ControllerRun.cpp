// The controller's enable switch, its run timers and its registry of program sources.
#include "core/controller/Controller.h"

#include <wx/thread.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace {

constexpr double kMillisecondsPerHour = 3600000.0;
constexpr int kHoursParameter = 3002;

}  // namespace

int Controller::Enable(bool on)
{
    if (!on) {
        // Switching the machine off is its emergency stop: the motion halts at once.
        StopMotion(true);
        EndRun();
        spindle.WakeWaiters();
        qlMutexLocker lock(&signal_wait_mutex);
        signal_wait_condition.Broadcast();
    }
    // One change at a time: the previous one has ended before the next starts.
    if (enable_thread.joinable()) enable_thread.join();
    try {
        enable_thread = std::thread([this, on] { SetEnabled(on); });
    } catch (const std::system_error&) {
        return wxTHREAD_NO_RESOURCE;
    }
    return wxTHREAD_NO_ERROR;
}

void Controller::SetEnabled(bool on)
{
    enabled = on;
    SetOutputSignal(SIGNAL_ENABLED, on);
    PostMsg(MSG_ENABLE_CHANGED, on ? 1 : 0, 0, 0);
    SendMsg(MSG_ENABLE_CHANGED, on ? 1 : 0, 0);
    if (on && !first_enable_done.exchange(true)) RunResetCodes(GetResetCodes());
}

void Controller::StartRunTimers()
{
    // The state lock comes before the timers' own, as everywhere.
    const LockedState state = LockCurrentState();
    const qlMutexLocker lock(&run_timers_mutex);
    if (run_timers_started) {
        if (run_timers_paused) {
            cycle_stopwatch.Resume();
            hours_stopwatch.Resume();
            run_timers_paused = false;
        }
        return;
    }
    double& stored = state->parameters[kHoursParameter];
    if (stored == MachineState::kVacant) stored = 0.0;
    // What no count of hours can be starts from 0. The hours are kept apart from the
    // stopwatch, whose millisecond count cannot carry a long machine life.
    hours_base = std::isfinite(stored) && stored > 0.0 ? stored : 0.0;
    cycle_stopwatch.Start(0);
    hours_stopwatch.Start(0);
    run_timers_started = true;
}

void Controller::PauseRunTimers()
{
    const qlMutexLocker lock(&run_timers_mutex);
    if (!run_timers_started || run_timers_paused) return;
    cycle_stopwatch.Pause();
    hours_stopwatch.Pause();
    run_timers_paused = true;
}

long Controller::CycleMilliseconds() const
{
    const qlMutexLocker lock(&run_timers_mutex);
    return cycle_stopwatch.Time();
}

long Controller::UptimeMilliseconds() const
{
    const qlMutexLocker lock(&run_timers_mutex);
    return uptime_stopwatch.Time();
}

double Controller::HoursCounted() const
{
    const qlMutexLocker lock(&run_timers_mutex);
    return hours_base + double(hours_stopwatch.Time()) / kMillisecondsPerHour;
}

void Controller::RegisterContainer(GcodeContainer* container)
{
    const qlMutexLocker lock(&registry_mutex);
    registered_containers.push_back(container);
}

void Controller::UnregisterContainer(GcodeContainer* container)
{
    const qlMutexLocker lock(&registry_mutex);
    const auto found = std::ranges::find(registered_containers, container);
    if (found != registered_containers.end()) registered_containers.erase(found);
}

void Controller::ClearContainers()
{
    const qlMutexLocker lock(&registry_mutex);
    registered_containers.clear();
}

int Controller::GetRegisteredContainerCount()
{
    const qlMutexLocker lock(&registry_mutex);
    return int(registered_containers.size());
}
