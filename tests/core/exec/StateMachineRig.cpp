/*
 * Brings a controller into a chosen state through real events and records what the state machine's
 * actions call. Enter creates the machine and posts the events that PathTo lists for the state.
 * HookedController answers the hooks for signals, motion, messages and macros itself and writes
 * each call as one line of text into a list guarded by a mutex. Tests read that list with
 * TakeCalls or WasCalled, and the log with DrainLog or DrainActions.
 */
#include "tests/core/exec/StateMachineRig.h"

#include <algorithm>
#include <map>

namespace state_rig {

// Keep in step with the table in PathTo, which holds a path for each of these 26 states.
const StateNumber kAllStates[26] = {
    kStateIdle,          kStateHolding,          kStateJogging,         kStateDryRun,
    kStateHoming,        kStateConfig,           kStateFileRunning,     kStateFileHold,
    kStateFileProbing,   kStateFileProbeHold,    kStateFileThreading,   kStateFileThreadHold,
    kStateFileHoldJogging, kStateFileTapping,    kStateFileMacroHold,   kStateFileMacroJogging,
    kStateFileSingleBlock, kStateMdiRunning,     kStateMdiHold,         kStateMdiProbing,
    kStateMdiProbeHold,  kStateMdiThreading,     kStateMdiThreadHold,   kStateMdiTapping,
    kStateMdiMacroHold,  kStateMdiMacroJogging,
};

const std::vector<int>& PathTo(StateNumber state)
{
    // The paths start from Idle, whose own path is empty. A probe hold, for example, needs the
    // run, then the probe, then the feed hold. The map is static, so the returned reference stays
    // valid; a state without an entry makes at() throw.
    static const std::map<StateNumber, std::vector<int>> paths = {
        {kStateIdle, {}},
        {kStateHolding, {evtStartCycle, evtHold}},
        {kStateJogging, {evtStartJog}},
        {kStateDryRun, {evtStartDryRun}},
        {kStateHoming, {evtStartHome}},
        {kStateConfig, {evtStartConfig}},
        {kStateFileRunning, {evtStartCycle}},
        {kStateFileHold, {evtStartCycle, evtFeedHold}},
        {kStateFileProbing, {evtStartCycle, evtStartProbe}},
        {kStateFileProbeHold, {evtStartCycle, evtStartProbe, evtFeedHold}},
        {kStateFileThreading, {evtStartCycle, evtStartThread}},
        {kStateFileThreadHold, {evtStartCycle, evtStartThread, evtFeedHold}},
        {kStateFileHoldJogging, {evtStartCycle, evtFeedHold, evtStartJog}},
        {kStateFileTapping, {evtStartCycle, evtStartTap}},
        {kStateFileMacroHold, {evtStartCycle, evtMacroHoldStart}},
        {kStateFileMacroJogging, {evtStartCycle, evtMacroHoldStart, evtStartJog}},
        {kStateFileSingleBlock, {evtStartCycle, evtStartSb}},
        {kStateMdiRunning, {evtStartMDI}},
        {kStateMdiHold, {evtStartMDI, evtFeedHold}},
        {kStateMdiProbing, {evtStartMDI, evtStartProbe}},
        {kStateMdiProbeHold, {evtStartMDI, evtStartProbe, evtFeedHold}},
        {kStateMdiThreading, {evtStartMDI, evtStartThread}},
        {kStateMdiThreadHold, {evtStartMDI, evtStartThread, evtFeedHold}},
        {kStateMdiTapping, {evtStartMDI, evtStartTap}},
        {kStateMdiMacroHold, {evtStartMDI, evtMacroHoldStart}},
        {kStateMdiMacroJogging, {evtStartMDI, evtMacroHoldStart, evtStartJog}},
    };
    return paths.at(state);
}

bool Enter(Controller& controller, StateNumber state)
{
    // A new machine starts in Idle, so the path fits whatever state the previous step left behind.
    StateMachineCreate(&controller, controller.GetInstance(), 6);
    // The results of the events are not looked at; a refused event shows up as a wrong final state
    // below.
    for (const int event : PathTo(state)) controller.PostEvent(event);
    EXPECT_EQ(controller.GetState(), state) << "on the way to " << StateMachineGetStateName(state);
    return controller.GetState() == state;
}

std::vector<std::string> DrainLog(Controller& controller)
{
    std::vector<std::string> lines;
    wxString line;
    // Each call takes one line out of the log, and a nonzero result ends the loop once it is
    // empty.
    while (controller.GetLastLogMsg(line) == 0) {
        const std::string text = line.utf8_string();
        const size_t stamp = text.find(" - ");
        // Cuts at the first " - " only, so "stamp - a - b" becomes "a - b". A line without the
        // separator is kept whole.
        lines.push_back(stamp == std::string::npos ? text : text.substr(stamp + 3));
    }
    return lines;
}

std::vector<std::string> DrainActions(Controller& controller)
{
    std::vector<std::string> lines = DrainLog(controller);
    // Drops the lines about attempted transitions, leaving what the actions themselves logged.
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("Attempt transition"); });
    return lines;
}

}  // namespace state_rig

HookedController::HookedController(const std::string& profileBase, int instance)
{
    Init(wxString::FromUTF8(profileBase), instance);
}

HookedController::~HookedController()
{
    // Done here rather than left to the base class, because hooks called during the shutdown still
    // reach this class while its members exist.
    if (IsInitialised()) Shutdown();
}

void HookedController::Record(const std::string& call) const
{
    // Hooks can be called from more than one thread, so each access to the list takes this lock.
    const std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
}

std::vector<std::string> HookedController::TakeCalls()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Reads and empties the list under one lock, so no call recorded in between is lost.
    return std::exchange(calls, {});
}

bool HookedController::WasCalled(const std::string& call)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Matches the whole text of a call, arguments included, and leaves the list as it is.
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

bool HookedController::GetInputSignal(int signal) const
{
    Record("GetInputSignal " + std::to_string(signal));
    return std::find(inputs_on.begin(), inputs_on.end(), signal) != inputs_on.end();
}

bool HookedController::SetOutputSignal(int signal, int state) const
{
    Record("SetOutputSignal " + std::to_string(signal) + " " + std::to_string(state));
    return true;
}

int HookedController::MotionStartProbe() const
{
    Record("MotionStartProbe");
    return start_probe_result;
}

int HookedController::MotionCycleStart() const
{
    Record("MotionCycleStart");
    // Runs after Record has released the lock, so the callback may itself use TakeCalls or
    // WasCalled.
    if (on_cycle_start) on_cycle_start();
    return 0;
}

void HookedController::PostMsg(int code, int, int, int) const
{
    // Only the code is recorded; the other arguments do not show in comparisons.
    Record("PostMsg " + std::to_string(code));
}

void HookedController::SendMsg(int code, int, int) const
{
    Record("SendMsg " + std::to_string(code));
}

int HookedController::CallEventMacro(const wxString& name, int type, std::initializer_list<double> arguments) const
{
    std::string call = "CallEventMacro " + name.utf8_string() + " " + std::to_string(type) + " (";
    // Separates arguments by spaces, with none after the bracket: {3} gives "(3)", an empty list
    // "()". int() cuts off fractions, so 2.7 would be recorded as 2.
    for (const double argument : arguments) call += (call.back() == '(' ? "" : " ") + std::to_string(int(argument));
    Record(call + ")");
    return 0;
}

void HookedControllerTest::SetUp()
{
    controller = std::make_unique<HookedController>((home.Path() / "Qls").string(), kInstance);
    // A failure here is fatal, so the test body does not run without its program.
    ASSERT_EQ(controller->LoadGcodeString(kProgram), 0);
}
