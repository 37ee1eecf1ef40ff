// The exported hand-wheel, soft-limit and signal functions, and the dry run to a line.
#include "core/api/ApiFrame.h"
#include "core/platform/IntValue.h"
#include "core/exec/Traj.h"
#include "core/exec/TrajectoryControl.h"
#include "core/tvApi.h"

#include <wx/intl.h>

using ApiFrame::Call;

namespace {

// body(slot) for a slot 0..11 whose required pointers are given; -2 otherwise.
template <typename Body, typename... Pointer>
int WithSlot(int inst, int mpg, Body&& body, const Pointer*... required)
{
    return Call(
        inst,
        [&](Controller& c) {
            MpgSlot* slot = c.FindMpgSlot(mpg);
            return slot ? body(c, *slot) : ApiResult::BadArgument;
        },
        required...);
}

// A slot's value out.
template <typename T>
int AnswerSlot(int inst, int mpg, T* out, std::atomic<T> MpgSlot::*field)
{
    return WithSlot(
        inst, mpg,
        [&](Controller&, MpgSlot& slot) {
            *out = slot.*field;
            return ApiResult::Ok;
        },
        out);
}

// A slot's value in, stored without a range check but finite.
int StoreSlot(int inst, int mpg, double value, std::atomic<double> MpgSlot::*field)
{
    return WithSlot(inst, mpg, [&](Controller&, MpgSlot& slot) {
        // The slot has been found by now, so an unknown slot and a non-finite value both answer
        // BadArgument and neither changes a stored value.
        if (!std::isfinite(value)) return ApiResult::BadArgument;
        slot.*field = value;
        return ApiResult::Ok;
    });
}

bool IsSignal(int signal)
{
    // Two separate ranges of 64 numbers each; 65 and 1049, just outside them, are refused.
    return (signal >= 1 && signal <= 64) || (signal >= 1050 && signal <= 1113);
}

}  // namespace

TV_API int tvMpgSetAxis(int inst, int mpg, int axis)
{
    return WithSlot(inst, mpg, [&](Controller& c, MpgSlot&) {
        // Anything but -1 to 11 or the jog channel is refused before the controller is told, so
        // the slot keeps its previous axis.
        if (!((axis >= -1 && axis <= 11) || axis == MpgSlot::kJogChannel)) return ApiResult::BadArgument;
        c.SetMpgAxis(mpg, axis);
        return ApiResult::Ok;
    });
}

TV_API int tvMpgGetAxis(int inst, int mpg, int* axis)
{
    return AnswerSlot(inst, mpg, axis, &MpgSlot::axis);
}

TV_API int tvMpgSetInc(int inst, int mpg, double increment)
{
    return WithSlot(inst, mpg, [&](Controller&, MpgSlot& slot) {
        // -1 is the one negative increment accepted, so -0.5 is refused. The finite test is needed
        // because NaN would pass both comparisons.
        if (!std::isfinite(increment) || (increment < 0.0 && increment != -1.0)) return ApiResult::BadArgument;
        slot.increment = increment;
        return ApiResult::Ok;
    });
}

TV_API int tvMpgGetInc(int inst, int mpg, double* increment)
{
    // AnswerSlot does not fit here because the result depends on the value read. The increment is
    // written in both cases, so a stored -1 arrives together with UnknownValueId.
    return WithSlot(
        inst, mpg,
        [&](Controller&, MpgSlot& slot) {
            *increment = slot.increment;
            // -1 asks for the axis's own increment, a value this system does not have.
            return *increment == -1.0 ? ApiResult::UnknownValueId : ApiResult::Ok;
        },
        increment);
}

TV_API int tvMpgSetAccel(int inst, int mpg, double accel)
{
    return StoreSlot(inst, mpg, accel, &MpgSlot::accel);
}

TV_API int tvMpgGetAccel(int inst, int mpg, double* accel)
{
    return AnswerSlot(inst, mpg, accel, &MpgSlot::accel);
}

TV_API int tvMpgSetRate(int inst, int mpg, double rate)
{
    return StoreSlot(inst, mpg, rate, &MpgSlot::rate);
}

TV_API int tvMpgGetRate(int inst, int mpg, double* rate)
{
    return AnswerSlot(inst, mpg, rate, &MpgSlot::rate);
}

TV_API int tvMpgSetCountsPerDetent(int inst, int mpg, int counts)
{
    return WithSlot(inst, mpg, [&](Controller& c, MpgSlot&) {
        // -1 is the lowest count accepted, and 0 passes too.
        if (counts < -1) return ApiResult::BadArgument;
        c.SetMpgCountsPerDetent(mpg, counts);
        return ApiResult::Ok;
    });
}

TV_API int tvMpgGetCountsPerDetent(int inst, int mpg, int* counts)
{
    return AnswerSlot(inst, mpg, counts, &MpgSlot::counts_per_detent);
}

TV_API int tvMpgMoveCounts(int inst, int mpg, int delta)
{
    return Call(inst, [&](Controller& c) {
        // The enabled state is tested before the slot, so a disabled controller answers Refused
        // even for a slot number that does not exist.
        if (!c.IsEnabled()) return ApiResult::Refused;
        // The slot is checked before it is read.
        const MpgSlot* slot = c.FindMpgSlot(mpg);
        // From here on the slot can be read without a further test, both for the planner move and
        // for its rate and acceleration.
        if (!slot) return ApiResult::BadArgument;
        // Without a trajectory control there is no planner to move; the controller's own
        // MpgMoveCounts below still runs and gives the result.
        Traj* traj = c.GetTrajectoryControl() ? c.GetTrajectoryControl()->GetTraj() : nullptr;
        // Only a slot on the jog channel also moves the planner. The increment is cast to double
        // before it is multiplied by delta, so a large product does not overflow an integer.
        if (slot->axis == MpgSlot::kJogChannel && traj)
            traj->MpgMoveCounts(static_cast<double>(TruncateClamped(slot->increment)) * delta, mpg, slot->rate,
                                slot->accel);
        ApiFrame::LogCall(c, [&] {
            return wxString::Format(_("API: tvMpgMoveCounts(inst = %d, mpg = %d, delta = %d"), inst, mpg, delta);
        });
        return c.MpgMoveCounts(mpg, delta);
    });
}

TV_API int tvSoftLimitSetState(int inst, int, int)
{
    return Call(inst, [](Controller&) { return ApiResult::UnknownValueId; });
}

TV_API int tvSoftLimitGetState(int inst, int, int* state)
{
    return Call(inst, [](Controller&) { return ApiResult::UnknownValueId; }, state);
}

TV_API int tvSoftLimitMaxMinsClear(int inst)
{
    return Call(inst, [](Controller& c) {
        c.ClearSoftLimits();
        return ApiResult::Ok;
    });
}

TV_API int tvSignalWait(int inst, int signal, int mode, double timeout)
{
    return Call(inst, [&](Controller& c) {
        // Writing the test as !(timeout >= 0.0) refuses NaN as well as negative times; a timeout
        // of 0 passes. Bad arguments are reported before the enabled state is looked at.
        if (mode < 0 || mode > 4 || !(timeout >= 0.0) || !IsSignal(signal)) return ApiResult::BadArgument;
        if (!c.IsEnabled()) return ApiResult::NotEnabled;
        const bool timedOut = c.WaitSignal(signal, mode, timeout);
        // The controller may have been disabled during the wait, so the state is read again, and
        // NotEnabled then takes precedence over TimedOut.
        if (!c.IsEnabled()) return ApiResult::NotEnabled;
        return timedOut ? ApiResult::TimedOut : ApiResult::Ok;
    });
}

TV_API int tvCntlDryRunToEntity(int inst, int line)
{
    // Only an answer of exactly 1 from the dry run counts as success; any other value becomes
    // Refused.
    return Call(inst, [&](Controller& c) { return c.DryRunToLine(line) == 1 ? ApiResult::Ok : ApiResult::Refused; });
}
