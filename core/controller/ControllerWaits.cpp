// The controller's waits and counters that the canonical runner uses. Every wait has a bound
// or tests the shutdown flag, so a run loop never outlives its controller.
#include "core/controller/Controller.h"

#include "core/controller/spindleSpeedCheckThread.h"
#include "core/platform/IntValue.h"

#include <wx/filename.h>

#include <chrono>
#include <thread>

namespace {
constexpr int kWaitSliceMs = 100;  // open-ended waits look at shutdown this often
constexpr double kLongestTimedWaitSeconds = 365.0 * 24 * 3600;
constexpr int kSignalWaitResult = 5399;
constexpr int kTotalParts = 6712;
constexpr int kPartsCount = 3901;
constexpr int kPartsCountCopy = 6711;
constexpr int kPartsRequired = 3902;
constexpr int kPartsRequiredCopy = 6713;

// Waits on the condition (its mutex held by the caller) until `done` holds.
template <class Done>
void WaitSliced(qlCondition& condition, Done done)
{
    while (!done()) condition.WaitUntil(done, kWaitSliceMs);
}
}  // namespace

int Controller::PostEvent(int event, const char* sourceFile, int sourceLine)
{
    if (IsLogging()) {
        const wxString stateName = StateMachineGetStateName(GetState());
        const wxString eventName = StateMachineGetEventName(event);
        if (sourceFile)
            Log(wxString::Format("Attempt transition from \"%s\" on event \"%s\" %s:%d", stateName, eventName,
                                 wxFileName(wxString::FromUTF8(sourceFile)).GetFullName(), sourceLine));
        else
            Log(wxString::Format("Attempt transition from \"%s\" on event \"%s\"", stateName, eventName));
    }
    wxString refusal;
    const int result = StateMachineProcessEvent(this, instance, event, &refusal);
    if (!refusal.empty()) Log(refusal);
    return result;
}

void Controller::CountPart()
{
    const LockedState state = LockCurrentState();
    state->parameters[kTotalParts] += 1.0;
    state->parameters[kPartsCount] += 1.0;
    state->parameters[kPartsCountCopy] = state->parameters[kPartsCount];
    for (int number : {kTotalParts, kPartsCount, kPartsCountCopy}) SendMsg(MSG_PARAMETER_CHANGED, number, 0);
}

void Controller::SetPartsCount(int count, bool required)
{
    const LockedState state = LockCurrentState();
    for (const int number : {required ? kPartsRequired : kPartsCount, required ? kPartsRequiredCopy : kPartsCountCopy}) {
        state->parameters[number] = count;
        SendMsg(MSG_PARAMETER_CHANGED, number, 0);
    }
}

bool Controller::WaitSignal(int signal, int mode, double timeout)
{
    if (mode < 0 || mode > 4 || timeout < 0.0) return false;
    const bool on = GetInputSignal(signal);
    if (mode == 0 || (mode == 3 && on) || (mode == 4 && !on)) {
        LockCurrentState()->parameters[kSignalWaitResult] = on ? 1.0 : 0.0;
        return false;
    }
    // The condition is broadcast when the controller is disabled or shut down, and by a back
    // end when the waited signal changes. The state lock is not held while waiting.
    qlMutexLocker lock(&signal_wait_mutex);
    // A timeout no clock can count to waits until woken, as 0 does.
    const bool unlimited = timeout == 0.0 || timeout > kLongestTimedWaitSeconds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    bool timedOut = false;
    while (!shutting_down) {
        const int slice = unlimited ? kWaitSliceMs
                                    : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           deadline - std::chrono::steady_clock::now())
                                                           .count());
        if (slice <= 0) {
            timedOut = true;
            break;
        }
        if (signal_wait_condition.WaitTimeout(std::min(slice, kWaitSliceMs)) == qlCONDITION_NO_ERROR) break;
    }
    if (timedOut) LockCurrentState()->parameters[kSignalWaitResult] = -1.0;
    return timedOut;
}

bool Controller::WaitSpindleAtSpeed(const std::atomic<bool>* cancel)
{
    for (int poll = 0; poll < kSpindlePolls; ++poll) {
        if (shutting_down || (cancel && *cancel)) return false;
        if (spindle.IsAtSpeed(spindle.GetAtSpeedPercent())) {
            qlMutexLocker lock(&spindle_speed_mutex);
            ++spindle_at_speed_signals;
            spindle_speed_condition.Broadcast();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kSpindlePollMs));
    }
    return false;
}

bool Controller::WaitForSpindleSpeed()
{
    if (!wait_for_spindle) return true;
    // Joined after the mutex is given back: the check takes it to broadcast.
    spindleSpeedCheckThread check(*this);
    bool done = false;
    {
        // The check starts with the mutex held, so its broadcast cannot come before the wait.
        qlMutexLocker lock(&spindle_speed_mutex);
        Log(wxString::Format(_("Waiting on spindle speed check, target RPM = %d..."),
                             TruncateClamped(spindle.GetCommandRPM())));
        const unsigned seen = spindle_at_speed_signals;
        check.Run();
        spindle_speed_condition.WaitUntil(
            [&] { return spindle_at_speed_signals != seen || shutting_down.load(); }, kSpindleWaitMs);
        done = spindle_at_speed_signals != seen;
    }
    Log(done ? _("Waiting on spindle speed check is done!") : _("Waiting on spindle speed check timed out!"));
    return done || shutting_down;
}

void Controller::WaitMotionCondition(int milliseconds)
{
    qlMutexLocker lock(&motion_mutex);
    const unsigned seen = motion_signals;
    motion_condition.WaitUntil([&] { return motion_signals != seen || shutting_down.load(); }, milliseconds);
}

void Controller::SignalMotionCondition()
{
    SetOutputSignal(SIGNAL_STOP_LOCK, false);
    qlMutexLocker lock(&motion_mutex);
    ++motion_signals;
    motion_condition.Broadcast();
}

void Controller::WaitRunCondition()
{
    qlMutexLocker lock(&run_mutex);
    const unsigned seen = run_signals;
    WaitSliced(run_condition, [&] {
        return run_signals != seen || shutting_down.load() || !GetInputSignal(SIGNAL_MACRO_RUN);
    });
}

void Controller::BroadcastCycleStart()
{
    qlMutexLocker lock(&cycle_start_mutex);
    ++cycle_starts;
    cycle_start_condition.Broadcast();
}

void Controller::BroadcastIdle()
{
    qlMutexLocker lock(&idle_mutex);
    idle_condition.Broadcast();
    BroadcastCycleStart();
}

void Controller::BroadcastMacroHold()
{
    qlMutexLocker lock(&macro_hold_mutex);
    macro_hold_condition.Broadcast();
}

void Controller::ReleaseHold()
{
    qlMutexLocker lock(&run_mutex);
    ++run_signals;
    run_condition.Broadcast();
}

void Controller::WaitCycleStart()
{
    qlMutexLocker lock(&cycle_start_mutex);
    const unsigned seen = cycle_starts;
    WaitSliced(cycle_start_condition,
               [&] { return cycle_starts != seen || shutting_down.load() || canon_abort.load(); });
}

void Controller::WakeWaits()
{
    // Every wait tests the shutdown flag; the broadcasts only make them see it at once.
    for (auto [mutex, condition] : {std::pair{&cycle_start_mutex, &cycle_start_condition},
                                    std::pair{&motion_mutex, &motion_condition}, std::pair{&run_mutex, &run_condition},
                                    std::pair{&signal_wait_mutex, &signal_wait_condition},
                                    std::pair{&spindle_speed_mutex, &spindle_speed_condition}}) {
        qlMutexLocker lock(mutex);
        condition->Broadcast();
    }
}
