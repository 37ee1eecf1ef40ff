#pragma once
// Driving a controller's state machine in tests: the events that lead from Idle to each of the
// 26 states, the action lines of the log, and a controller whose back-end hooks the test
// answers and records (the actions reach the back end only through them).
#include "core/controller/Controller.h"
#include "core/exec/StateMachine.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace state_rig {

// Every state number the machine reports.
extern const StateNumber kAllStates[26];

// The events that lead from Idle to the state, with a program loaded and the back end idle.
const std::vector<int>& PathTo(StateNumber state);

// Starts the controller's machine again in Idle (no exit actions run) and posts the path to
// the state; false (with a test failure) when the machine did not get there.
bool Enter(Controller& controller, StateNumber state);

// The log's pending lines without their time stamps.
std::vector<std::string> DrainLog(Controller& controller);
// The same, without the "Attempt transition" lines: the actions, refusals and other texts.
std::vector<std::string> DrainActions(Controller& controller);

}  // namespace state_rig

// A controller on a profile in `folder` with the instance's state-machine slot, whose hooks
// answer as the test sets and record what they were asked.
class HookedController : public Controller {
public:
    HookedController(const std::string& profileBase, int instance);
    // Shuts down while the hooks are still this class's: the exit actions call them.
    ~HookedController();

    bool GetInputSignal(int signal) const override;
    bool SetOutputSignal(int signal, int state) const override;
    bool IsMotionBusy() const override { return motion_busy; }
    int MotionStartProbe() const override;
    int MotionCycleStart() const override;
    void PostMsg(int code, int p1, int p2, int p3) const override;
    void SendMsg(int code, int p1, int p2) const override;
    int CallEventMacro(const wxString& name, int type, std::initializer_list<double> arguments) const override;

    // The answers.
    std::vector<int> inputs_on;
    bool motion_busy = false;
    int start_probe_result = 0;
    // Runs inside the cycle-start hook, i.e. inside a transition.
    std::function<void()> on_cycle_start;

    // "GetInputSignal 184", "SetOutputSignal 1121 0", "MotionStartProbe", "MotionCycleStart",
    // "PostMsg 1004", "SendMsg 1001", "CallEventMacro probeon 2 (2)", in the order asked.
    std::vector<std::string> TakeCalls();
    bool WasCalled(const std::string& call);

private:
    void Record(const std::string& call) const;

    mutable std::mutex mutex;
    mutable std::vector<std::string> calls;
};

// A test with a hooked controller of its own on instance 0, a three-line program loaded.
class HookedControllerTest : public ::testing::Test {
protected:
    static constexpr int kInstance = 0;
    static constexpr const char* kProgram = "G0 X1\nG0 X2\nG0 X3\n";

    void SetUp() override;
    HookedController& C() { return *controller; }

    TempHome home;
    std::unique_ptr<HookedController> controller;
};
