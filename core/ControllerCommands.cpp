// Controller commands of the interpreters, the run loops and the value interface: work
// offsets by fixture, single block, the feed-override lock.
#include "core/ApiResult.h"
#include "core/Controller.h"
#include "core/FixtureTable.h"
#include "core/GcodeExec.h"
#include "core/IntValue.h"

int Controller::GetFixtureOffset(const MachineState* state, int fixture, int axis, double* value)
{
    const int number = FixtureTable::ParameterNumber(fixture, axis);
    if (!state || !value || number < 0) return ApiResult::BadArgument;
    *value = state->parameters[number];
    return ApiResult::Ok;
}

int Controller::SetFixtureOffset(MachineState* state, int fixture, int axis, double value)
{
    const int number = FixtureTable::ParameterNumber(fixture, axis);
    if (!state || number < 0) return ApiResult::BadArgument;
    state->parameters[number] = value;
    return ApiResult::Ok;
}

int Controller::SetSingleBlock(bool on)
{
    if (file_exec->SetSingleBlock(on) != ApiResult::Ok) return ApiResult::Refused;
    SetOutputSignal(SIGNAL_SINGLE_BLOCK, on);
    return ApiResult::Ok;
}

void Controller::SetFeedOverrideEnabled(bool on)
{
    constexpr int kFeedOverrideLocked = 2;  // bit 1 of #3004
    double& controlWord = current_state->parameters[3004];
    saved_control_word = TruncateClamped(controlWord);
    controlWord = on ? saved_control_word & ~kFeedOverrideLocked : saved_control_word | kFeedOverrideLocked;
    // The flag follows the request: switching on after a lock enables the override again.
    current_state->feed_override_enabled = on;
}

int Controller::FeatureNotAvailable()
{
    return SetLastError("Feature not avalable");
}
