#include "core/exec/StateMachine.h"

#include <array>
#include <atomic>

namespace {
constexpr int kSlots = 6;
// The controller each slot's machine belongs to; null for an empty slot.
std::array<std::atomic<Controller*>, kSlots> machines{};
std::atomic<int> length{0};

bool IsSlot(int index)
{
    return index >= 0 && index < length;
}
}  // namespace

void StateMachineCreate(Controller* controller, int index, int count)
{
    length = count < kSlots ? count : kSlots;
    if (!IsSlot(index)) return;
    Controller* empty = nullptr;
    machines[index].compare_exchange_strong(empty, controller);
}

void StateMachineDestroy(int index)
{
    if (IsSlot(index)) machines[index] = nullptr;
}

StateNumber StateMachineGetState(int /*index*/)
{
    return kStateIdle;
}

wxString StateMachineGetStateName(StateNumber state)
{
    return state == kStateIdle ? wxString("Idle") : wxString::Format("State %d", state);
}

wxString StateMachineGetEventName(StateEventId event)
{
    switch (event) {
    case evtFeedHold: return "evtFeedHold";
    case evtStartProbe: return "evtStartProbe";
    case evtStartTap: return "evtStartTap";
    case evtStopTap: return "evtStopTap";
    case evtStartDryRun: return "evtStartDryRun";
    case evtStartConfig: return "evtStartConfig";
    case evtStopConfig: return "evtStopConfig";
    }
    return wxString::Format("Event %d", static_cast<int>(event));
}

int StateMachinePostEvent(int /*index*/, StateEventId /*event*/)
{
    return 0;
}
