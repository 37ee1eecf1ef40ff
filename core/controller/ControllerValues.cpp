// Controller values by id, the # parameter access from outside the interpreter with its
// computed parameters, and the machine-state readers of the run loops.
#include "common/Numbers.h"
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerValue.h"
#include "core/machine/FixtureTable.h"
#include "core/program/GcodeContainer.h"
#include "core/exec/GcodeExec.h"
#include "core/platform/IntValue.h"
#include "core/toolpath/ToolPath.h"
#include "core/exec/TrajectoryControl.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsAxis(int axis)
{
    return axis >= 0 && axis < FixtureTable::kAxisCount;
}

// A date or time text with its separators removed, read as a number: "2024-05-07" is 20240507.
double TextAsNumber(wxString text, char separator)
{
    // Leading zeros vanish in the number: "09:05:07" becomes "090507" and reads as 90507.
    text.Replace(wxString(separator), "");
    double number = 0.0;
    Numbers::ParseDouble(text.utf8_string(), number);
    return number;
}

// The fixture of a coordinate-system number as #4014 holds it (1 = G54), or -1 outside the table.
int FixtureOfNumber(double number)
{
    // The result counts from 0, so 3 gives fixture 2, while 0 gives -1.
    const int n = TruncateClamped(number);
    return n >= 1 && n <= FixtureTable::kFixtureCount ? n - 1 : -1;
}

// The parts counters mirrored into a second parameter: #3901 and #6711, #3902 and #6713.
int MirroredParameter(int number)
{
    // The pairs are listed in both directions, so a write to either number finds its partner; -1
    // means the number has none.
    switch (number) {
    case 3901: return 6711;
    case 3902: return 6713;
    case 6711: return 3901;
    case 6713: return 3902;
    default: return -1;
    }
}

// Overrides are fractions; what is not one would reach every planned speed.
bool IsOverride(double fraction)
{
    // Infinity would pass the comparison alone, so finiteness is tested too; 0.0 is accepted.
    return std::isfinite(fraction) && fraction >= 0.0;
}

}  // namespace

double GetStateToolOffset(int kind, const MachineState* state)
{
    if (!state) return 0.0;
    switch (kind) {
    case 0: return *state->tool_offset_x;
    case 1: return *state->tool_offset_y;
    case 2: return *state->tool_offset_z;
    default: return 0.0;
    }
}

double GetStateCommonOffset(int axis, const MachineState* state)
{
    // The null and axis tests must come first, as the offset is read through a pointer held in the
    // state's array.
    return state && IsAxis(axis) ? *state->common_offset[axis] : 0.0;
}

wxString FormatDateString(const wxDateTime& date)
{
    // GetParameter strips the "-" from this text to compute #3011, so a change of layout here
    // changes that number too.
    return date.Format("%Y-%m-%d");
}

wxString FormatTimeString(const wxDateTime& date)
{
    return date.Format("%H:%M:%S");
}

double Controller::GetActiveFixtureOffset(int axis, const MachineState* state)
{
    // Stays 0.0 for a null state, which is never searched for its #4014.
    double offset = 0.0;
    if (state) FixtureTable::ReadOffset(state, FixtureOfNumber(state->parameters[4014]), axis, &offset);
    return offset;
}

// Holds state_mutex throughout and gathers the answer in a local. The caller's value is written
// only at the end, so every error return leaves it as it was.
int Controller::GetValue(int id, int index, double* value)
{
    if (!value) return ApiResult::BadArgument;
    const qlMutexLocker lock(&state_mutex);
    Traj& planner = *trajectory->GetTraj();
    double result = 0.0;
    switch (id) {
    case CV_BLOCK_DELETE:
        if (index < 0 || index >= int(block_delete.size())) return ApiResult::BadArgument;
        result = block_delete[index] ? 1.0 : 0.0;
        break;
    case CV_MACHINE_TYPE: result = current_state->machine_mode; break;
    case CV_MOTION_PERIOD: result = motion_period; break;
    case CV_DISPLAY_INDEX:
        // The callback can be handed a null block; -1.0 then stands for no move.
        result = planner.ReadCurrentBlock([](const TrajBlock* block) { return block ? block->move_tag : -1.0; });
        break;
    case CV_FEED_OVERRIDE: result = planner.GetFeedOverride(); break;
    // An axis out of range reads as 0.0 with Ok here, whereas CV_AXIS_SCALE answers BadValueIndex.
    case CV_INTERP_POSITION: result = IsAxis(index) ? *current_state->end_point[index] : 0.0; break;
    case CV_LINE_NUMBER: result = CurrentLine(); break;
    // Without a program source the count stays 0.0 and the call still succeeds.
    case CV_LINE_COUNT: if (GcodeContainer* source = current_source) result = source->GetLineCount(); break;
    case CV_LINE_SOURCE: result = CurrentLineSource(); break;
    case CV_PARAMETER: {
        const int status = GetParameter(index, result);
        if (status != ApiResult::Ok) return status;
        break;
    }
    case CV_GENERATED_PERCENT: result = tool_path->GetGeneratedPercent(); break;
    case CV_OPTIONAL_STOP: result = optional_stop ? 1.0 : 0.0; break;
    case CV_GENERATING: result = IsGeneratingToolPath() ? 1.0 : 0.0; break;
    case CV_RAPID_OVERRIDE: result = planner.GetRapidOverride(); break;
    case CV_SINGLE_BLOCK: result = planner.IsSingleBlock() ? 1.0 : 0.0; break;
    case CV_FOLLOW_MODE: result = tool_path->GetFollowMode() ? 1.0 : 0.0; break;
    case CV_OUTPUT: return ApiResult::Ok;
    case CV_TOOL_OFFSET:
        // Kinds 3 to 6 pass this test and get 0.0 from the default case of GetStateToolOffset; 7
        // is refused.
        if (index < 0 || index > 6) return ApiResult::BadValueIndex;
        // The locked state is a temporary that lasts until the end of this statement, so its
        // address must not be kept for later use.
        result = GetStateToolOffset(index, &*LockStateInForce());
        break;
    case CV_AXIS_SCALE:
        if (!IsAxis(index)) return ApiResult::BadValueIndex;
        result = current_state->axis_scale[index];
        break;
    default:
        // The run flags have no case of their own and are picked out by range: id 2049 reads
        // run_flags[1].
        if (id < CV_RUN_FLAG_1 || id > CV_RUN_FLAG_3) return ApiResult::UnknownValueId;
        result = run_flags[id - CV_RUN_FLAG_1] ? 1.0 : 0.0;
        break;
    }
    *value = result;
    return ApiResult::Ok;
}

// Holds state_mutex for the whole write. Ids that can only be read have no case here and end in
// UnknownValueId. The switches differ in what counts as on: -1.0 turns single block on but
// optional stop off.
int Controller::SetValue(int id, int index, double value)
{
    const qlMutexLocker lock(&state_mutex);
    Traj& planner = *trajectory->GetTraj();
    switch (id) {
    case CV_RESERVED: return ApiResult::Ok;
    case CV_BLOCK_DELETE:
        if (index < 0 || index >= int(block_delete.size())) return ApiResult::BadArgument;
        block_delete[index] = value > 0.0;
        // One signal stands for all levels, so it is worked out from the whole array: clearing
        // level 2 while level 5 is on leaves it on.
        SetOutputSignal(SIGNAL_BLOCK_DELETE, std::ranges::any_of(block_delete, [](bool on) { return on; }));
        return ApiResult::Ok;
    case CV_MACHINE_TYPE:
        return TruncateToInt(value, current_state->machine_mode) ? ApiResult::Ok : ApiResult::BadArgument;
    case CV_DISPLAY_INDEX: {
        int displayIndex = 0;
        // Converted into a local first, so the toolpath is not touched when the conversion fails.
        if (!TruncateToInt(value, displayIndex)) return ApiResult::BadArgument;
        tool_path->SetDisplayIndex(displayIndex);
        return ApiResult::Ok;
    }
    // The range test comes before the planner sees the value; after it, the planner's own status
    // is returned.
    case CV_FEED_OVERRIDE: return IsOverride(value) ? planner.SetFeedOverride(value) : ApiResult::BadArgument;
    case CV_PARAMETER: return SetParameter(index, value);
    case CV_OPTIONAL_STOP:
        optional_stop = value > 0.0;
        SetOutputSignal(SIGNAL_OPTIONAL_STOP, optional_stop);
        return ApiResult::Ok;
    case CV_RAPID_OVERRIDE: return IsOverride(value) ? planner.SetRapidOverride(value) : ApiResult::BadArgument;
    case CV_SINGLE_BLOCK: return SetSingleBlock(value != 0.0);
    case CV_LINE_NUMBER:
        // A line past the end is the last one; NaN and a negative line are none.
        if (std::isnan(value) || value <= -1.0) return ApiResult::BadArgument;
        return GetState() == kStateIdle ? SetGcodeLine(TruncateClamped(value), false) : ApiResult::Refused;
    case CV_FOLLOW_MODE: tool_path->SetFollowMode(value == 1.0); return ApiResult::Ok;
    case CV_AXIS_SCALE:
        if (!IsAxis(index)) return ApiResult::BadValueIndex;
        current_state->axis_scale[index] = value;
        return ApiResult::Ok;
    default: return ApiResult::UnknownValueId;
    }
}

// Goes through SetValue to get state_mutex, which SetParameter does not take itself.
int Controller::WriteParameter(int number, double value)
{
    return SetValue(CV_PARAMETER, number, value);
}

std::pair<int, int> Controller::CurrentLineAndSource()
{
    // CurrentLine and CurrentLineSource do not take this mutex themselves, so it is taken here for
    // both.
    const qlMutexLocker lock(&state_mutex);
    return {CurrentLine(), CurrentLineSource()};
}

// While a file runs, the line comes from the planner's current block. With no block, or when no
// file runs, -1 leads to the line file_exec reports.
int Controller::CurrentLine()
{
    int line = -1;
    if (IsFileRunning())
        line = trajectory->GetTraj()->ReadCurrentBlock(
            [](const TrajBlock* block) { return block ? block->state.line_number : -1; });
    return line == -1 ? file_exec->GetCurrentLine() : line;
}

int Controller::CurrentLineSource()
{
    int source = -1;
    if (IsFileRunning())
        source = trajectory->GetTraj()->ReadCurrentBlock(
            [](const TrajBlock* block) { return block ? block->state.container_number : -1; });
    // Copied once so that the test and the call below use the same pointer. With neither a block
    // nor a program the result stays -1.
    const GcodeContainer* program = current_source;
    if (source == -1 && program) source = program->GetActiveNumber();
    return source;
}

int Controller::GetParameter(int number, double& value)
{
    // A refused number leaves the caller's value unwritten.
    if (!MachineState::IsParameterNumber(number)) return ApiResult::BadArgument;
    // These numbers are computed on each read, so whatever the parameter table holds for them is
    // not seen through here.
    switch (number) {
    case 3001: value = double(UptimeMilliseconds()); break;
    case 3002: value = HoursCounted(); break;
    case 3011: value = TextAsNumber(FormatDateString(wxDateTime::Now()), '-'); break;
    case 3012: value = TextAsNumber(FormatTimeString(wxDateTime::Now()), ':'); break;
    case 3100: value = MachineState::kVacant; break;
    case 3101: value = 3.141592653589793; break;
    case 3102: value = 2.718281828459045; break;
    default:
        value = MachineState::ReadBackValue(number, LockStateInForce()->parameters[number]);
        break;
    }
    return ApiResult::Ok;
}

// Expects state_mutex to be held, as SetValue does. Stores the value, then its copies, and
// announces the number and its mirror.
int Controller::SetParameter(int number, double value)
{
    // The extra test keeps #0 from being written, whatever IsParameterNumber says of it.
    if (number < 1 || !MachineState::IsParameterNumber(number)) return ApiResult::BadArgument;
    ParameterBlock& parameters = current_state->parameters;
    parameters[number] = value;
    // A write into the active coordinate system's offsets also reaches its copy at #4140.
    const int first = FixtureTable::ParameterNumber(FixtureOfNumber(parameters[4014]), 0);
    // If first is 5221, a write to #5223 is the third axis and also lands in #4142. A negative
    // first means there is no range to compare with.
    if (first >= 0 && number >= first && number < first + FixtureTable::kAxisCount)
        parameters[4140 + number - first] = value;
    // Sent after the store, so a receiver that reads the parameter in response finds the new
    // value.
    SendMsg(MSG_PARAMETER_CHANGED, number, 0);
    if (const int mirrored = MirroredParameter(number); mirrored >= 0) {
        // Written directly, not by calling SetParameter again: the pairs point at each other, so
        // that would recurse without end. Writing 5 to #3901 sets #6711 to 5 as well.
        parameters[mirrored] = value;
        SendMsg(MSG_PARAMETER_CHANGED, mirrored, 0);
    }
    return ApiResult::Ok;
}
