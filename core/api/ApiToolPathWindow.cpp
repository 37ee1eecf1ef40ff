// Exported tool-path window functions: windows placed into the caller's host windows (passed
// as wxWidgets window ids), their update, view, zoom and mouse-click signalling. GUI thread.
#include "core/api/ApiFrame.h"
#include "core/toolpath/ToolPath.h"
#include "core/tvApi.h"

namespace {

// body(recorder) for an initialised instance; -18 when the controller has no recorder.
template <typename Body, typename... Pointer>
int CallRecorder(int instance, Body&& body, const Pointer*... required)
{
    // The pointers that a body writes through are passed on to Call behind it; for calls without
    // output the pack is empty.
    return ApiFrame::Call(
        instance,
        [&](Controller& controller) {
            // The recorder is looked up anew for each call, since Controller::Shutdown destroys
            // it.
            ToolPath* path = controller.GetToolPath();
            return path ? body(*path) : ApiResult::Refused;
        },
        required...);
}

}  // namespace

TV_API int tvToolPathCreate(int inst, int hostWindowId)
{
    // The id goes to the recorder unchanged, and the delete, update, view and zoom calls name
    // their window by the same kind of id.
    return CallRecorder(inst, [&](ToolPath& path) { return path.CreateToolPathWindow(hostWindowId); });
}

TV_API int tvToolPathDelete(int inst, int hostWindowId)
{
    return CallRecorder(inst, [&](ToolPath& path) { return path.DeleteToolPathWindow(hostWindowId); });
}

TV_API int tvToolPathUpdate(int inst, int hostWindowId)
{
    return CallRecorder(inst, [&](ToolPath& path) { return path.UpdateToolPathWindow(hostWindowId); });
}

TV_API int tvToolPathSetView(int inst, int hostWindowId, int view)
{
    return CallRecorder(inst, [&](ToolPath& path) { return path.SetView(hostWindowId, view); });
}

TV_API int tvToolPathSetZoom(int inst, int hostWindowId, double zoom)
{
    return CallRecorder(inst, [&](ToolPath& path) {
        // CallRecorder passes no number to the frame, so NaN and infinity are stopped here with
        // BadArgument. Zero and negative zooms go on to SetZoom. Without a recorder the answer is
        // Refused even for NaN, because this test is part of the body.
        return std::isfinite(zoom) ? path.SetZoom(hostWindowId, zoom) : ApiResult::BadArgument;
    });
}

TV_API int tvToolPathResetView(int inst, int hostWindowId, int view)
{
    return CallRecorder(inst, [&](ToolPath& path) { return path.ResetView(hostWindowId, view); });
}

TV_API int tvToolPathSetSignalMouseClicks(int inst, int flag)
{
    return CallRecorder(inst, [&](ToolPath& path) {
        // Any nonzero flag switches the signalling on.
        path.SetSignalMouseClicks(flag != 0);
        return ApiResult::Ok;
    });
}

TV_API int tvToolPathIsSignalMouseClicks(int inst, int* flag)
{
    return CallRecorder(
        inst,
        [&](ToolPath& path) {
            // The flag starts as false and is copied out whatever the status, so a failure that
            // leaves it untouched gives the caller 0.
            bool on = false;
            const int result = path.IsSignalMouseClicks(on);
            *flag = on ? 1 : 0;
            return result;
        },
        flag);
}

TV_API int tvToolPathGetLeftMouseDn(int inst, double* x, double* y, double* z)
{
    // The body dereferences all three pointers, so all three are listed as required; a pointer
    // missing from that list would be used without the frame knowing of it.
    return CallRecorder(inst, [&](ToolPath& path) { return path.GetLeftMouseDn(*x, *y, *z); }, x, y, z);
}

TV_API int tvToolPathGetLeftMouseUp(int inst, double* x, double* y, double* z)
{
    // The release point is read on its own, with its own status, independently of the press point.
    return CallRecorder(inst, [&](ToolPath& path) { return path.GetLeftMouseUp(*x, *y, *z); }, x, y, z);
}
