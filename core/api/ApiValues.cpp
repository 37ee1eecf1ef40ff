// The exported value functions: tvCntlGetValue and tvCntlSetValue and the narrower getters
// and setters over them.
#include "core/api/ApiFrame.h"
#include "core/controller/ControllerValue.h"
#include "core/platform/IntValue.h"
#include "core/tvApi.h"

using ApiFrame::Call;

namespace {

int GetDouble(int inst, int id, int index, double* value)
{
    // The controller writes straight into the caller's variable, and its status is the result.
    return Call(inst, [&](Controller& c) { return c.GetValue(id, index, value); }, value);
}

int GetInt(int inst, int id, int index, int* value)
{
    return Call(
        inst,
        [&](Controller& c) {
            // Controller::GetValue deals in doubles, so integer values are read into a local and
            // converted.
            double read = 0.0;
            const int status = c.GetValue(id, index, &read);
            // On any other status the caller's variable keeps its old value.
            if (status == ApiResult::Ok) *value = TruncateClamped(read);
            return status;
        },
        value);
}

int Set(int inst, int id, int index, double value)
{
    // Integer settings arrive here already converted to double, which holds every 32-bit int
    // exactly.
    return ApiFrame::CallWithNumber(inst, value, [&](Controller& c) { return c.SetValue(id, index, value); });
}

}  // namespace

TV_API int tvCntlGetValue(int inst, int id, int index, double* value)
{
    // The caller chooses the id here; the narrower functions below fix it and use index for the
    // level, axis or number they deal with.
    return GetDouble(inst, id, index, value);
}

TV_API int tvCntlSetValue(int inst, int id, int index, double value)
{
    return Set(inst, id, index, value);
}

TV_API int tvCntlGetBlockDelete(int inst, int level, int* on)
{
    return GetInt(inst, CV_BLOCK_DELETE, level, on);
}

TV_API int tvCntlSetBlockDelete(int inst, int level, int on)
{
    // The number is passed on as given, so an on of 2 reaches SetValue as 2.0.
    return Set(inst, CV_BLOCK_DELETE, level, on);
}

TV_API int tvCntlGetOptionalStop(int inst, int* on)
{
    // The value has no parts to choose from, so the index is fixed at 0.
    return GetInt(inst, CV_OPTIONAL_STOP, 0, on);
}

TV_API int tvCntlSetOptionalStop(int inst, int on)
{
    return Set(inst, CV_OPTIONAL_STOP, 0, on);
}

TV_API int tvCntlGetSingleBlock(int inst, int* on)
{
    return GetInt(inst, CV_SINGLE_BLOCK, 0, on);
}

TV_API int tvCntlSetSingleBlock(int inst, int on)
{
    // Any nonzero is reduced to 1.0 first, so -1 and 7 both arrive at SetValue as 1.0.
    return Set(inst, CV_SINGLE_BLOCK, 0, on != 0 ? 1.0 : 0.0);
}

TV_API int tvCntlGetPoundVar(int inst, int number, double* value)
{
    return GetDouble(inst, CV_PARAMETER, number, value);
}

TV_API int tvCntlSetPoundVar(int inst, int number, double value)
{
    // The variable's number serves as the index, and neither it nor the value is checked against a
    // range here.
    return Set(inst, CV_PARAMETER, number, value);
}

TV_API int tvCntlGcodeInterpGetPos(int inst, int axis, double* position)
{
    return GetDouble(inst, CV_INTERP_POSITION, axis, position);
}

TV_API int tvCntlGetDistToGo(int inst, int axis, double* distance)
{
    return GetDouble(inst, CV_DIST_TO_GO, axis, distance);
}

TV_API int tvCntlGetToolOffset(int inst, int kind, double* offset)
{
    return GetDouble(inst, CV_TOOL_OFFSET, kind, offset);
}

TV_API int tvCntlGetGcodeLineNbr(int inst, int* line)
{
    return GetInt(inst, CV_LINE_NUMBER, 0, line);
}

TV_API int tvCntlSetGcodeLineNbr(int inst, double line)
{
    // The setter takes a double though the getter gives an int; a fraction is not removed here but
    // goes on to SetValue.
    return Set(inst, CV_LINE_NUMBER, 0, line);
}

TV_API int tvCntlGetGcodeLineCount(int inst, int* count)
{
    return GetInt(inst, CV_LINE_COUNT, 0, count);
}
