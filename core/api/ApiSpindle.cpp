// The exported Spindle family.
#include "core/api/ApiFrame.h"
#include "core/tvApi.h"

#include <wx/intl.h>

#include <functional>
#include <type_traits>

using ApiFrame::Call;

namespace {

// A speed or factor of the spindle, from a getter that answers it or one that writes it out.
template <typename Get>
int GetValue(int inst, double* out, Get get)
{
    // The choice is made at compile time from the member's signature. A getter taking a double&
    // writes straight into the caller's variable and its int is the status of the call; for one
    // that returns the number, Answer is given the value and the place to store it. A Spindle
    // getter can therefore change from one form to the other without a change to the exported
    // functions.
    if constexpr (std::is_invocable_v<Get, Spindle&, double&>)
        return Call(inst, [&](Controller& c) { return std::invoke(get, c.GetSpindle(), *out); }, out);
    else
        return ApiFrame::Answer(inst, out, [&](Controller& c) { return std::invoke(get, c.GetSpindle()); });
}

// The range is not checked here: it goes to the getter as given, and the getter's answer becomes
// the result of the call. The pointer type is exact, so a getter made const or given another
// parameter list no longer fits.
int GetRangeValue(int inst, int range, double* out, int (Spindle::*get)(int, double&))
{
    // out is dereferenced only when the body runs, and it is also listed after the body so that
    // Call knows of it. The getter writes directly to the caller's variable, so what is left there
    // after a failure is up to the getter.
    return Call(inst, [&](Controller& c) { return (c.GetSpindle().*get)(range, *out); }, out);
}

// A range value written through one of the spindle's setters; logFormat (inst, range, value)
// is written to the log whatever the setter answers.
int SetRangeValue(int inst, int range, double value, int (Spindle::*set)(int, double),
                  const char* logFormat = nullptr)
{
    // The value is given to the frame as well as captured by the body; calls that take only
    // integers go through plain Call.
    return ApiFrame::CallWithNumber(inst, value, [&](Controller& c) {
        // The answer is kept so that the log line can follow the setter and the caller still gets
        // the setter's status.
        const int result = (c.GetSpindle().*set)(range, value);
        // The format is translated here, at the time of the call, and has to take an int, an int
        // and a double in this order, or the arguments no longer match it.
        if (logFormat)
            ApiFrame::LogCall(c, [&] { return wxString::Format(wxGetTranslation(logFormat), inst, range, value); });
        return result;
    });
}

// Turning on needs an enabled machine; the call is logged under its own name first.
int SetDirection(int inst, int direction, bool wait, const char* logFormat)
{
    // Both exported direction setters end here and differ only in wait and in the text they log.
    return Call(inst, [&](Controller& c) {
        // Logging comes before the enable test, so a refused call leaves its line as well.
        ApiFrame::LogCall(c, [&] { return wxString::Format(wxGetTranslation(logFormat), inst, direction); });
        // Zero skips the test, so the spindle can be stopped on a disabled machine. With the
        // machine disabled, direction 1 or -1 gives Refused, while direction 0 goes on to the
        // spindle.
        if (direction != 0 && !c.IsEnabled()) return ApiResult::Refused;
        return c.GetSpindle().SetDirection(direction, wait);
    });
}

}  // namespace

TV_API int tvSpindleCalcCSSToRPM(int inst, double diameter, int inch)
{
    // inch is a flag: 2 or -1 count the same as 1, and only 0 selects the other unit. The int
    // returned by the spindle is passed on as the result of the call.
    return ApiFrame::CallWithNumber(inst, diameter,
                                    [&](Controller& c) { return c.GetSpindle().CalcCSSToRPM(diameter, inch != 0); });
}

// These six differ only in the member they name; GetValue works out from its signature how the
// number reaches the caller.
TV_API int tvSpindleGetCommandRPM(int inst, double* rpm) { return GetValue(inst, rpm, &Spindle::GetCommandRPM); }
TV_API int tvSpindleGetMotorRPM(int inst, double* rpm) { return GetValue(inst, rpm, &Spindle::GetMotorRPM); }
TV_API int tvSpindleGetTrueRPM(int inst, double* rpm) { return GetValue(inst, rpm, &Spindle::GetTrueRPM); }
TV_API int tvSpindleGetSensorRPM(int inst, double* rpm) { return GetValue(inst, rpm, &Spindle::GetSensorRPM); }
TV_API int tvSpindleGetOverride(int inst, double* factor) { return GetValue(inst, factor, &Spindle::GetOverride); }
TV_API int tvSpindleGetMotorMaxRPM(int inst, double* rpm) { return GetValue(inst, rpm, &Spindle::GetMotorMaxRPM); }

TV_API int tvSpindleSetCommandRPM(int inst, double rpm)
{
    // The command is set first and logged afterwards with four decimals, so 1200.5 appears as
    // 1200.5000; a setter that fails is logged too.
    return ApiFrame::CallWithNumber(inst, rpm, [&](Controller& c) {
        const int result = c.GetSpindle().SetCommandRPM(rpm);
        ApiFrame::LogCall(c, [&] {
            return wxString::Format(_("API: tvSpindleSetCommandRPM(inst = %d, RPM = %.4f) called."), inst, rpm);
        });
        return result;
    });
}

TV_API int tvSpindleSetSensorRPM(int inst, double rpm)
{
    return ApiFrame::CallWithNumber(inst, rpm, [&](Controller& c) {
        // No status is taken from the spindle here, so Ok says only that the body ran.
        c.GetSpindle().SetSensorRPM(rpm);
        return ApiResult::Ok;
    });
}

TV_API int tvSpindleSetOverride(int inst, double factor)
{
    return ApiFrame::CallWithNumber(inst, factor, [&](Controller& c) {
        ApiFrame::LogCall(c, [&] { return wxString::Format(_("API: tvSpindleSetOverride() called, percent == %.2f "), factor); });
        // The log line above is already written when this test refuses, so the log shows attempts
        // and not only changes. The factor does not reach the spindle while the override is
        // disabled.
        if (!c.GetSpindle().IsOverrideEnabled()) {
            // The controller puts the text in its error list, where GetLastError finds it, and
            // sends MSG_ERROR_ADDED unless a tool path is being generated.
            c.SetLastError(_("Spindle Override disabled."));
            return ApiResult::Refused;
        }
        return c.GetSpindle().SetOverride(factor);
    });
}

TV_API int tvSpindleSetMotorMaxRPM(int inst, double rpm)
{
    // The spindle's answer is returned as it is, and unlike the command speed this change writes
    // no log line here.
    return ApiFrame::CallWithNumber(inst, rpm, [&](Controller& c) { return c.GetSpindle().SetMotorMaxRPM(rpm); });
}

TV_API int tvSpindleGetCurrentRange(int inst, int* range)
{
    // The spindle returns the range itself rather than a status, so Answer does the storing.
    return ApiFrame::Answer(inst, range, [](Controller& c) { return c.GetSpindle().GetCurrentRange(); });
}

TV_API int tvSpindleSetRange(int inst, int range)
{
    return Call(inst, [&](Controller& c) {
        // The range is handed over unchecked and the spindle's status is returned; the log line is
        // written for a refused range as well.
        const int result = c.GetSpindle().SetRange(range);
        ApiFrame::LogCall(c, [&] { return wxString::Format(_("API: tvSpindleSetRange(inst = %d, range = %d) called."), inst, range); });
        return result;
    });
}

TV_API int tvSpindleGetDirection(int inst, int* direction)
{
    return ApiFrame::Answer(inst, direction, [](Controller& c) { return c.GetSpindle().GetDirection(); });
}

TV_API int tvSpindleSetDirection(int inst, int direction)
{
    // wxTRANSLATE only marks the literal for the message catalogue; SetDirection looks up the
    // translation when it logs. The two %d take inst and direction.
    return SetDirection(inst, direction, false, wxTRANSLATE("API: tvSpindleSetDirection(inst = %d, dir = %d) called."));
}

TV_API int tvSpindleSetDirectionWait(int inst, int direction)
{
    // The true is passed through to Spindle::SetDirection as its wait argument.
    return SetDirection(inst, direction, true, wxTRANSLATE("API: tvSpindleSetDirectionWait(inst = %d, dir = %d) called."));
}

// For the range functions the result is the getter's status, and the number comes back through the
// last pointer.
TV_API int tvSpindleGetMaxRPM(int inst, int range, double* rpm) { return GetRangeValue(inst, range, rpm, &Spindle::GetMaxRPM); }
TV_API int tvSpindleGetMinRPM(int inst, int range, double* rpm) { return GetRangeValue(inst, range, rpm, &Spindle::GetMinRPM); }
TV_API int tvSpindleGetFeedbackRatio(int inst, int range, double* ratio)
{
    return GetRangeValue(inst, range, ratio, &Spindle::GetFeedbackRatio);
}
TV_API int tvSpindleGetMotorAccel(int inst, int range, double* accel)
{
    return GetRangeValue(inst, range, accel, &Spindle::GetMotorAccel);
}
TV_API int tvSpindleGetAccelTime(int inst, int range, double* time) { return GetRangeValue(inst, range, time, &Spindle::GetAccelTime); }
TV_API int tvSpindleGetDecelTime(int inst, int range, double* time) { return GetRangeValue(inst, range, time, &Spindle::GetDecelTime); }
TV_API int tvSpindleGetMotorRatio(int inst, int range, double* ratio)
{
    return GetRangeValue(inst, range, ratio, &Spindle::GetMotorRatio);
}

TV_API int tvSpindleSetMaxRPM(int inst, int range, double rpm)
{
    // The format's arguments are supplied by SetRangeValue, so its placeholders must stay in the
    // order inst, range, value.
    return SetRangeValue(inst, range, rpm, &Spindle::SetMaxRPM,
                         wxTRANSLATE("API: tvSpindleSetMaxRPM(inst = %d, range = %d, RPM = %.4f) called."));
}

TV_API int tvSpindleSetMinRPM(int inst, int range, double rpm)
{
    return SetRangeValue(inst, range, rpm, &Spindle::SetMinRPM,
                         wxTRANSLATE("API: tvSpindleSetMinRPM(inst = %d, range = %d, RPM = %.4f) called."));
}

TV_API int tvSpindleSetFeedbackRatio(int inst, int range, double ratio)
{
    return SetRangeValue(inst, range, ratio, &Spindle::SetFeedbackRatio,
                         wxTRANSLATE("API: tvSpindleSetFeedbackRatio(inst = %d, range = %d, ratio = %.4f) called."));
}

TV_API int tvSpindleSetMotorAccel(int inst, int range, double accel)
{
    return SetRangeValue(inst, range, accel, &Spindle::SetMotorAccel,
                         wxTRANSLATE("API: tvSpindleSetMotorAccel(inst = %d, range = %d, accel = %.4f) called."));
}

// With no format given, logFormat stays null and SetRangeValue skips the log for these two
// setters.
TV_API int tvSpindleSetAccelTime(int inst, int range, double time) { return SetRangeValue(inst, range, time, &Spindle::SetAccelTime); }
TV_API int tvSpindleSetDecelTime(int inst, int range, double time) { return SetRangeValue(inst, range, time, &Spindle::SetDecelTime); }

TV_API int tvSpindleGetReverse(int inst, int range, int* reversed)
{
    return Call(
        inst,
        [&](Controller& c) {
            // The spindle fills a bool while the interface offers an int, so the flag is read into
            // a local first.
            bool flag = false;
            const int result = c.GetSpindle().GetReverse(range, flag);
            // The caller's variable is written only on success and otherwise keeps its old value.
            if (result == ApiResult::Ok) *reversed = flag ? 1 : 0;
            return result;
        },
        reversed);
}

TV_API int tvSpindleSetReverse(int inst, int range, int reversed)
{
    // Any nonzero value counts as reversed, so a 5 set here is handed to the spindle as true.
    return Call(inst, [&](Controller& c) { return c.GetSpindle().SetReverse(range, reversed != 0); });
}
