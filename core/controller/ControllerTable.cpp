#include "core/controller/ControllerTable.h"

#include "core/controller/Controller.h"

#include <array>
#include <atomic>

namespace {
// Slots are atomic so that calls on one instance never race with creating another.
std::array<std::atomic<Controller*>, ControllerTable::kSize> slots{};
}  // namespace

Controller* ControllerTable::Find(int instance)
{
    if (!IsInstance(instance)) return nullptr;
    Controller* controller = slots[instance];
    return controller && controller->IsInitialised() ? controller : nullptr;
}

void ControllerTable::Store(int instance, std::unique_ptr<Controller> controller)
{
    delete slots[instance].exchange(controller.release());
}

std::unique_ptr<Controller> ControllerTable::Take(int instance)
{
    return std::unique_ptr<Controller>(slots[instance].exchange(nullptr));
}
