// The exported ToolPath functions: generation, its progress and records, and the display
// settings the controller keeps.
#include "core/api/ApiFrame.h"
#include "core/toolpath/ToolPath.h"
#include "core/tvApi.h"

#include <wx/intl.h>

using ApiFrame::Answer;
using ApiFrame::Call;

namespace {

// A file run is in progress and not held in a macro: the executor's interpreter is in use.
bool IsFileRunning(StateNumber state)
{
    // State 150 counts as running, while 108, 109 and 199 do not. Controller::IsFileRunning tests
    // the same numbers, so a change to one has to be made in the other.
    return state >= 100 && state <= 198 && state != 108 && state != 109;
}

// body(recorder) for a controller that has its recorder; -18 without one.
template <typename Body>
int WithToolPath(int inst, Body&& body)
{
    return Call(inst, [&](Controller& c) {
        // Controller::Init makes the ToolPath and Shutdown drops it, so the pointer is fetched and
        // tested within the call and not kept between calls.
        ToolPath* toolPath = c.GetToolPath();
        return toolPath ? body(c, *toolPath) : ApiResult::Refused;
    });
}

// One colour of the controller's toolpath settings and its value in or out.
using ColorField = std::atomic<int> ToolPathColors::*;
// The member pointer picks the colour, so one template serves every group of settings, whatever
// its size.
struct ColorIn {
    ColorField field;
    int value;
};
// The counterpart for reading: out is the caller's variable that receives the colour named by
// field.
struct ColorOut {
    ColorField field;
    unsigned* out;
};

template <typename... In>
int SetColors(int inst, In... colors)
{
    // The fold stores the colours one after another from left to right. Each store is atomic but
    // the group is not, so a reader on another thread may see a new top colour beside an old
    // bottom one.
    return Call(inst, [&](Controller& c) {
        ((c.colors.*colors.field = colors.value), ...);
        return ApiResult::Ok;
    });
}

// Colours pass through unchanged as 24-bit values.
template <typename... Out>
int GetColors(int inst, Out... colors)
{
    // The out pointers are expanded twice: once in the body, which writes through them, and once
    // as arguments to Call.
    return Call(
        inst,
        [&](Controller& c) {
            ((*colors.out = static_cast<unsigned>(c.colors.*colors.field)), ...);
            return ApiResult::Ok;
        },
        colors.out...);
}

}  // namespace

TV_API int tvToolPathGenerate(int inst)
{
    return WithToolPath(inst, [](Controller& c, ToolPath& toolPath) {
        ApiFrame::LogCall(c, [] { return wxString(_("API: tvToolPathGenerate() called.")); });
        // Generation drives the file executor's interpreter, which a running program is using.
        // Controller::CycleStart guards the other direction by stopping a generation before it
        // starts a run.
        if (IsFileRunning(c.GetState())) return ApiResult::Refused;
        return toolPath.RequestGenerate();
    });
}

TV_API int tvToolPathGenerateAbort(int inst)
{
    return WithToolPath(inst, [](Controller& c, ToolPath& toolPath) {
        const int result = toolPath.GenerateAbort();
        // The flag is cleared whatever the abort answered. While it is set,
        // Controller::SetLastError can treat errors as belonging to the preview and send no
        // message for them.
        c.SetToolPathGenerating(false);
        return result;
    });
}

TV_API int tvToolPathGeneratedPercent(int inst, double* percent)
{
    // This goes through Answer and not WithToolPath, so a controller without a recorder reports
    // 0.0 instead of a refusal.
    return Answer(inst, percent, [](Controller& c) {
        return c.GetToolPath() ? static_cast<double>(c.GetToolPath()->GetGeneratedPercent()) : 0.0;
    });
}

TV_API int tvToolPathGetGenerating(int inst, int* flag)
{
    // The controller answers false in MDI states 200 to 298 other than 207 and 208, even when a
    // preview is under way, so 0 does not prove that generation has ended.
    return Answer(inst, flag, [](Controller& c) { return c.IsGeneratingToolPath() ? 1 : 0; });
}

TV_API int tvToolPathGetExecution(int inst, int line, void** record, int* size)
{
    return WithToolPath(inst, [&](Controller&, ToolPath& toolPath) {
        constexpr int kRecordSize = sizeof(ToolPathDisplayRecord);
        // A null record asks for the size alone, and the line is then not looked at. size may be
        // null in both forms of the call.
        if (!record) {
            if (size) *size = kRecordSize;
            return ApiResult::Ok;
        }
        // The result points into the recorder's own data and is no copy; the caller must neither
        // write to it nor free it.
        const ToolPathDisplayRecord* found = toolPath.GetFinishedRecord(line);
        // The records are mapped read-only; the interface hands them out untyped.
        *record = const_cast<ToolPathDisplayRecord*>(found);
        if (size) *size = kRecordSize;
        // When the line has no finished record, *record has been set to null and the size is still
        // filled in.
        return found ? ApiResult::Ok : ApiResult::NothingThere;
    });
}

TV_API int tvToolPathSetBackColor(int inst, int top, int bottom)
{
    // Each value is tied to its field by the pair, so the order of the pairs matters only for the
    // order of the stores.
    return SetColors(inst, ColorIn{&ToolPathColors::background_top, top},
                     ColorIn{&ToolPathColors::background_bottom, bottom});
}

TV_API int tvToolPathGetBackColor(int inst, unsigned* top, unsigned* bottom)
{
    return GetColors(inst, ColorOut{&ToolPathColors::background_top, top},
                     ColorOut{&ToolPathColors::background_bottom, bottom});
}

TV_API int tvToolPathSetPathColor(int inst, int rapid, int line, int arc, int highlight)
{
    return SetColors(inst, ColorIn{&ToolPathColors::rapid, rapid}, ColorIn{&ToolPathColors::line, line},
                     ColorIn{&ToolPathColors::arc, arc}, ColorIn{&ToolPathColors::highlight, highlight});
}

TV_API int tvToolPathGetPathColor(int inst, unsigned* rapid, unsigned* line, unsigned* arc, unsigned* highlight)
{
    // Each pointer must stand beside its own field: all four are unsigned*, so the compiler would
    // not notice a swap.
    return GetColors(inst, ColorOut{&ToolPathColors::rapid, rapid}, ColorOut{&ToolPathColors::line, line},
                     ColorOut{&ToolPathColors::arc, arc}, ColorOut{&ToolPathColors::highlight, highlight});
}

TV_API int tvToolPathSetAxisColor(int inst, int axis, int limit)
{
    return SetColors(inst, ColorIn{&ToolPathColors::axis, axis}, ColorIn{&ToolPathColors::limit, limit});
}

TV_API int tvToolPathGetAxisColor(int inst, unsigned* axis, unsigned* limit)
{
    return GetColors(inst, ColorOut{&ToolPathColors::axis, axis}, ColorOut{&ToolPathColors::limit, limit});
}

TV_API int tvToolPathSetDrawLimits(int inst, int flag)
{
    return Call(inst, [&](Controller& c) {
        // Any nonzero flag turns the limits on; after setting 5 the getter reports 1.
        c.colors.show_limit = flag != 0;
        return ApiResult::Ok;
    });
}

TV_API int tvToolPathGetDrawLimits(int inst, int* flag)
{
    return Answer(inst, flag, [](Controller& c) { return c.colors.show_limit ? 1 : 0; });
}

TV_API int tvToolPathSetFollowMode(int inst, int mode)
{
    return WithToolPath(inst, [&](Controller&, ToolPath& toolPath) {
        // Only 1 turns following on. Other values, 2 or -1 included, turn it off, unlike the flags
        // that are tested against 0.
        toolPath.SetFollowMode(mode == 1);
        return ApiResult::Ok;
    });
}

TV_API int tvToolPathGetFollowMode(int inst, int* mode)
{
    // Reading works without a recorder and gives 0 with Ok, whereas setting the mode is then
    // refused.
    return Call(
        inst,
        [&](Controller& c) {
            *mode = c.GetToolPath() && c.GetToolPath()->GetFollowMode() ? 1 : 0;
            return ApiResult::Ok;
        },
        mode);
}
