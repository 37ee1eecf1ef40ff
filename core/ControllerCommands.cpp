// Controller commands of the interpreters, the run loops and the value interface: work
// offsets by fixture, the program line, single block, the feed-hold and feed-override locks.
#include "core/ApiResult.h"
#include "core/Controller.h"
#include "core/FixtureTable.h"
#include "core/GcodeExec.h"
#include "core/IntValue.h"
#include "core/Traj.h"
#include "core/TrajectoryControl.h"

#include <algorithm>

namespace {
constexpr int kFeedHoldLocked = 1;      // bit 0 of #3004
constexpr int kFeedOverrideLocked = 2;  // bit 1 of #3004
}  // namespace

int Controller::GetFixtureOffset(const MachineState* state, int fixture, int axis, double* value)
{
    // A negative number marks a fixture or axis outside the table and must be caught before it is
    // used as an index.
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

int Controller::SetGcodeLine(int line, bool force)
{
    const int count = file_source.GetLineCount();
    // A line past the end becomes the last one and is reported even if unchanged: with 10 lines,
    // 12 becomes 9. With no lines it becomes -1, which the max below raises to 0.
    if (line >= count) {
        line = count - 1;
        force = true;
    }
    line = std::max(line, 0);
    file_exec->SetCurrentLine(line);
    if (line == 0) file_exec->SetLastExecutedLine(-1);
    // The planner's current block carries its own copy of the state, so its line number has to be
    // set as well.
    if (TrajBlock* block = trajectory->GetTraj()->GetCurrentBlock()) block->state.line_number = line;
    if (line != last_reported_line || force) {
        last_reported_line = line;
        SendMsg(MSG_LINE_CHANGED, line, IsFileRunning() ? 1 : 0);
    }
    return ApiResult::Ok;
}

int Controller::SetSingleBlock(bool on)
{
    // The executor may refuse, so the output is switched only after it has accepted.
    if (file_exec->SetSingleBlock(on) != ApiResult::Ok) return ApiResult::Refused;
    SetOutputSignal(SIGNAL_SINGLE_BLOCK, on);
    return ApiResult::Ok;
}

bool Controller::FeedHold()
{
    if (TruncateClamped(current_state->parameters[3004]) & kFeedHoldLocked) {
        // Remembers the refused request, so that SetFeedHoldEnabled can carry it out once the lock
        // goes.
        feed_hold_pending = true;
        SetLastError("Feed Hold disabled by CNTL2");
        return false;
    }
    // When the event is not taken, a pending request stays pending.
    if (PostEvent(evtFeedHold, __FILE__, __LINE__) != 1) return false;
    feed_hold_pending = false;
    return true;
}

void Controller::SetFeedHoldEnabled(bool on)
{
    double& controlWord = current_state->parameters[3004];
    if (!on) {
        saved_control_word = TruncateClamped(controlWord);
        controlWord = saved_control_word | kFeedHoldLocked;
        return;
    }
    // The lock bit has to be cleared before FeedHold is called, since FeedHold tests the same
    // parameter and would refuse again.
    controlWord = saved_control_word & ~kFeedHoldLocked;
    if (feed_hold_pending) FeedHold();
}

void Controller::SetFeedOverrideEnabled(bool on)
{
    double& controlWord = current_state->parameters[3004];
    saved_control_word = TruncateClamped(controlWord);
    // Only bit 1 changes: a word of 1 becomes 3 when locked and 1 again when unlocked, so the
    // feed-hold lock is kept.
    controlWord = on ? saved_control_word & ~kFeedOverrideLocked : saved_control_word | kFeedOverrideLocked;
    // The flag follows the request: switching on after a lock enables the override again.
    current_state->feed_override_enabled = on;
}

int Controller::FeatureNotAvailable()
{
    return SetLastError("Feature not avalable");
}
