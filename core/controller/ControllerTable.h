#pragma once
// The process-wide table of the six controller instances that the exported functions address.
// tvCntlInit fills a slot and tvCntlCleanup empties it; the caller orders those two against
// every other call on the same instance.
#include <memory>

class Controller;

class ControllerTable {
public:
    static constexpr int kSize = 6;

    static bool IsInstance(int instance) { return instance >= 0 && instance < kSize; }
    // The initialised controller of the instance, or null.
    static Controller* Find(int instance);
    // Stores a controller into the instance's slot; a controller left there that is not
    // initialised is destroyed.
    static void Store(int instance, std::unique_ptr<Controller> controller);
    // Takes the controller out of its slot.
    static std::unique_ptr<Controller> Take(int instance);
};
