// The exported Tool and Fixture functions: the tool table and the work offsets of the
// controller's machine state, and their files.
#include "core/api/ApiFrame.h"
#include "core/machine/CoreToolTable.h"
#include "core/platform/IntValue.h"
#include "core/tvApi.h"

#include <wx/strconv.h>

using ApiFrame::Call;
using ApiFrame::TextIn;
using namespace CoreToolTable;

namespace {

// A path in the local code page; a text that is not valid there is tried as UTF-8.
wxString LocalTextIn(const char* text)
{
    const wxString local(text, wxConvLibc);
    return local.empty() ? TextIn(text) : local;
}

// On a lathe, the offsets in effect follow a change to the values of the tool they belong to.
void ReapplyLatheOffsets(MachineState& state, int tool)
{
    if (tool != TruncateClamped(*state.length_offset_number) || (state.machine_mode != 1 && state.machine_mode != 2))
        return;
    const auto value = [&](int index) {
        double v = 0.0;
        GetValue(state, index, tool, v);
        return v;
    };
    *state.tool_offset_z = value(TOOL_Z_OFFSET) + value(TOOL_Z_WEAR);
    *state.tool_offset_y = value(TOOL_Y_OFFSET) + value(TOOL_Y_WEAR);
    double wear = value(TOOL_X_WEAR);
    if (value(TOOL_TYPE) == -1.0) wear = -wear;
    if (state.diameter_mode) wear *= 0.5;
    *state.tool_offset_x = value(TOOL_X_OFFSET) + wear;
}

// A tool-number parameter (#2029, #2031) of the state in force.
int ToolNumber(int inst, int* tool, int parameter)
{
    return ApiFrame::Answer(inst, tool,
                            [&](Controller& c) { return TruncateClamped(c.LockStateInForce()->parameters[parameter]); });
}

// A load of a tool or fixture file by its decoded name; an empty name is refused.
int LoadFile(int inst, const char* path, const wxString& name, int (Controller::*load)(const wxString&))
{
    return Call(
        inst, [&](Controller& c) { return name.empty() ? ApiResult::BadArgument : (c.*load)(name); }, path);
}

}  // namespace

TV_API int tvToolLoadFile(int inst, const char* path)
{
    return LoadFile(inst, path, path ? LocalTextIn(path) : wxString(), &Controller::LoadToolTable);
}

TV_API int tvToolSaveFile(int inst)
{
    return Call(inst, [](Controller& c) { return c.SaveToolTable(); });
}

TV_API int tvToolGetData(int inst, int index, int tool, double* value)
{
    return Call(
        inst,
        [&](Controller& c) {
            double read = 0.0;
            const int status = GetValue(*c.LockCurrentState(), index, tool, read);
            if (status == ApiResult::Ok) *value = read;
            return status;
        },
        value);
}

TV_API int tvToolSetData(int inst, int index, int tool, double value)
{
    return ApiFrame::CallWithNumber(inst, value, [&](Controller& c) {
        const LockedState state = c.LockCurrentState();
        const int status = SetValue(*state, index, tool, value);
        if (status == ApiResult::Ok) ReapplyLatheOffsets(*state, tool);
        return status;
    });
}

TV_API int tvToolGetDesc(int inst, int tool, char* buffer, int len)
{
    return ApiFrame::CallTextOut(inst, buffer, len, [&](Controller& c, wxString& text) {
        return GetDescription(*c.LockCurrentState(), tool, text);
    });
}

TV_API int tvToolSetDesc(int inst, int tool, const char* description)
{
    return Call(
        inst,
        [&](Controller& c) {
            const wxString text = TextIn(description);
            ApiFrame::LogCall(c, [&] { return wxString::Format("API: tvToolSetDesc() Tool:%i, Desc:%s.", tool, text); });
            return SetDescription(*c.LockCurrentState(), tool, text);
        },
        description);
}

TV_API int tvToolGetCurrent(int inst, int* tool)
{
    return ToolNumber(inst, tool, 2029);
}

TV_API int tvToolGetSelected(int inst, int* tool)
{
    return ToolNumber(inst, tool, 2031);
}

TV_API int tvToolSetCurrent(int inst, int tool)
{
    return Call(inst, [&](Controller& c) {
        const LockedState state = c.LockStateInForce();
        // 0 is the empty spindle.
        if (tool != 0 && !IsTool(*state, tool)) return ApiResult::BadArgument;
        if (TruncateClamped(*state->current_tool) != tool) {
            *state->current_tool = tool;
            c.SendMsg(MSG_TOOL_CHANGED, tool, 0);
        }
        return ApiResult::Ok;
    });
}

TV_API int tvFixtureLoadFile(int inst, const char* path)
{
    return LoadFile(inst, path, TextIn(path), &Controller::LoadFixtures);
}

TV_API int tvFixtureSaveFile(int inst)
{
    return Call(inst, [](Controller& c) { return c.SaveFixtures(); });
}
