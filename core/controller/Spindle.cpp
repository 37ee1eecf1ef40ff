/*
 * Keeps a spindle's commanded speed, ranges, override and surface-speed mode, and drives its
 * direction outputs through the controller. The stored command is already clamped to the range;
 * GetCommandRPM applies override and limits afresh at each read, so a changed override or limit
 * shows without storing a new command. data_mutex guards these settings and is taken again by
 * nested calls, so it must allow the same thread to re-enter. Where the machine state's lock is
 * needed too, it is taken first. Changes of direction wake the threads waiting on
 * change_condition.
 */
#include "core/controller/Spindle.h"

#include "core/ApiResult.h"
#include "core/controller/Controller.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/thread.h>

#include <algorithm>
#include <cmath>

namespace {

// A speed limit of a range: finite and not below 0.
bool IsSpeed(double rpm)
{
    // NaN fails the first comparison, infinity the second test.
    return rpm >= 0.0 && std::isfinite(rpm);
}
constexpr double kPi = 3.141592653589793;
constexpr double kMillisecondsPerHour = 3600000.0;
}  // namespace

void SpindleTimer::Notify()
{
    owner.WakeWaiters();
}

void SpindleChangedTimer::Notify()
{
    owner.NoteCommandRPM();
}

Spindle::Spindle()
{
    run_stopwatch.Start();
    // A toolkit timer runs on its application's event loop, and only there can one be made.
    if (wxTheApp && wxThread::IsMain()) {
        // Made elsewhere than on the main thread, or without an application, the spindle has null
        // timers and no periodic NoteCommandRPM.
        timer = std::make_unique<SpindleTimer>(*this);
        changed_timer = std::make_unique<SpindleChangedTimer>(*this);
        changed_timer->Start(SpindleChangedTimer::kPeriodMs, wxTIMER_CONTINUOUS);
    }
}

Spindle::~Spindle() = default;

void Spindle::NoteCommandRPM()
{
    const double rpm = GetCommandRPM();
    if (rpm != last_seen_rpm) last_seen_rpm = rpm;
}

double Spindle::WholeHours(long milliseconds)
{
    // Counts full hours only: 5400000 ms (an hour and a half) gives 1, and 3599999 ms gives 0.
    return milliseconds > 0 ? std::floor(double(milliseconds) / kMillisecondsPerHour) : 0.0;
}

void Spindle::SetController(Controller* owner)
{
    controller = owner;
}

double Spindle::GetCommandRPM()
{
    qlMutexLocker lock(&data_mutex);
    const SpindleRange& range = ranges[current_range];
    // With 1000 commanded, a factor of 1.2 and a MaxRPM of 1100, the product 1200 comes back as
    // 1100. The override is not written into commanded_rpm, so switching it off gives 1000 again.
    double rpm = override_enabled ? commanded_rpm * override_factor : commanded_rpm;
    if (rpm > range.MaxRPM) rpm = range.MaxRPM;
    if (range.MinRPM > rpm) rpm = range.MinRPM;
    // Applied last, so in surface-speed mode the limit wins even over a higher MinRPM.
    if (css_mode == 1 && rpm > css_limit) rpm = css_limit;
    return rpm;
}

int Spindle::SetCommandRPM(double rpm)
{
    if (!std::isfinite(rpm)) return ApiResult::BadArgument;
    bool capped = false;
    double clamped = 0.0;
    {
        qlMutexLocker lock(&data_mutex);
        // In surface-speed mode CalcCSSToRPM sets the speed, so a direct command is refused.
        if (css_mode == 1) return ApiResult::Refused;
        const SpindleRange& range = ranges[current_range];
        // The sign is dropped, as direction belongs to SetDirection: -500 commands 500.
        const double asked = std::fabs(rpm);
        clamped = asked > range.MaxRPM ? range.MaxRPM : asked;
        if (range.MinRPM > clamped) clamped = range.MinRPM;
        // Being raised counts as capped too. In a range of 100 to 3000, asking 5000 stores 3000
        // and asking 50 stores 100; both leave the message and still answer Ok.
        capped = asked > range.MaxRPM || clamped > asked;
    }
    // The error list has its own lock; it is not taken while holding the data mutex.
    if (capped && controller) controller->SetLastError(_("Spindle speed capped by current range!"));
    // Called after data_mutex is released, because StoreCommand takes the state lock first;
    // holding data_mutex here would reverse that order and could deadlock with SetRange.
    StoreCommand(clamped);
    return ApiResult::Ok;
}

void Spindle::StoreCommand(double rpm)
{
    // The speed and the machine state's copy of it change together, under both locks.
    const qlMutexLocker stateLock(StateLock());
    const qlMutexLocker lock(&data_mutex);
    // An unchanged speed leaves the machine state untouched as well.
    if (rpm == commanded_rpm) return;
    commanded_rpm = rpm;
    if (!controller) return;
    MachineState& state = controller->CurrentState();
    if (*state.spindle_speed != rpm) {
        *state.spindle_speed = rpm;
        state.commanded_rpm = rpm;
    }
}

qlMutex* Spindle::StateLock()
{
    return controller ? &controller->StateMutex() : nullptr;
}

double Spindle::GetTrueRPM() const
{
    // The range's ratio is written under the data lock.
    const qlMutexLocker lock(&data_mutex);
    // A ratio of 0.5 turns a sensor reading of 2000 into 1000.
    return ranges[current_range].FeedbackRatio * sensor_rpm;
}

void Spindle::SetSensorRPM(double rpm)
{
    sensor_rpm = std::fabs(rpm);
}

double Spindle::GetMotorRPM()
{
    qlMutexLocker lock(&data_mutex);
    const double max = ranges[current_range].MaxRPM;
    // Scales the range onto the motor: 1500 commanded in a range up to 3000, with a motor maximum
    // of 6000, gives 3000. A MaxRPM of 0 answers 0 instead of dividing by it. GetCommandRPM locks
    // data_mutex again inside this lock.
    return max > 0.0 ? GetCommandRPM() * motor_max_rpm / max : 0.0;
}

double Spindle::GetMotorRPMFromTrue()
{
    qlMutexLocker lock(&data_mutex);
    const double max = ranges[current_range].MaxRPM;
    // The same scaling as GetMotorRPM, from the measured speed, which the range limits do not
    // clamp.
    return max > 0.0 ? GetTrueRPM() * motor_max_rpm / max : 0.0;
}

int Spindle::SetRange(int range)
{
    if (!IsRange(range)) return ApiResult::BadRange;
    const qlMutexLocker stateLock(StateLock());
    const qlMutexLocker lock(&data_mutex);
    current_range = range;
    const SpindleRange& limits = ranges[range];
    // Clamps the stored command, not the overridden speed. A command of 4000 entering a range up
    // to 1500 becomes 1500, and stays 1500 on return to the former range.
    double clamped = commanded_rpm;
    if (clamped > limits.MaxRPM) clamped = limits.MaxRPM;
    if (clamped < limits.MinRPM) clamped = limits.MinRPM;
    // The machine state's speed follows, so programs read the speed the spindle commands.
    StoreCommand(clamped);
    return ApiResult::Ok;
}

template <typename Field, typename Value>
int Spindle::ReadRange(int range, Field field, Value& out)
{
    // The field is a pointer to member, so one body serves the getters below. On a bad range `out`
    // keeps its old value.
    qlMutexLocker lock(&data_mutex);
    if (!IsRange(range)) return ApiResult::BadRange;
    out = ranges[range].*field;
    return ApiResult::Ok;
}

template <typename Field, typename Value>
int Spindle::WriteRange(int range, Field field, Value value)
{
    qlMutexLocker lock(&data_mutex);
    if (!IsRange(range)) return ApiResult::BadRange;
    ranges[range].*field = value;
    return ApiResult::Ok;
}

int Spindle::SetMaxRPM(int range, double rpm)
{
    // A bad range passes this test on purpose, so that WriteRange answers BadRange even when the
    // speed is bad too. The other range setters do the same. The stored command is not clamped
    // anew here; GetCommandRPM applies the new limit when read.
    if (IsRange(range) && !IsSpeed(rpm)) return ApiResult::BadArgument;
    return WriteRange(range, &SpindleRange::MaxRPM, rpm);
}

int Spindle::SetMinRPM(int range, double rpm)
{
    if (IsRange(range) && !IsSpeed(rpm)) return ApiResult::BadArgument;
    return WriteRange(range, &SpindleRange::MinRPM, rpm);
}

int Spindle::SetFeedbackRatio(int range, double ratio)
{
    // Zero is refused here, unlike for the speed limits: it would make GetTrueRPM read 0 at any
    // sensor speed.
    if (IsRange(range) && !(ratio > 0.0 && std::isfinite(ratio))) return ApiResult::BadArgument;
    return WriteRange(range, &SpindleRange::FeedbackRatio, ratio);
}

int Spindle::SetMotorAccel(int range, double accel)
{
    if (IsRange(range) && !(accel > 0.0 && std::isfinite(accel))) return ApiResult::BadArgument;
    return WriteRange(range, &SpindleRange::MotorAccel, accel);
}

int Spindle::SetAccelTime(int range, double time)
{
    if (IsRange(range) && !std::isfinite(time)) return ApiResult::BadArgument;
    return WriteRange(range, &SpindleRange::AccelTime, time);
}

int Spindle::SetDecelTime(int range, double time)
{
    if (IsRange(range) && !std::isfinite(time)) return ApiResult::BadArgument;
    return WriteRange(range, &SpindleRange::DecelTime, time);
}
// Takes effect at the next SetDirection, which reads the flag when it chooses the output.
int Spindle::SetReverse(int range, bool reversed) { return WriteRange(range, &SpindleRange::Reversed, reversed); }
int Spindle::GetMaxRPM(int range, double& out) { return ReadRange(range, &SpindleRange::MaxRPM, out); }
int Spindle::GetMinRPM(int range, double& out) { return ReadRange(range, &SpindleRange::MinRPM, out); }
int Spindle::GetFeedbackRatio(int range, double& out) { return ReadRange(range, &SpindleRange::FeedbackRatio, out); }
int Spindle::GetMotorAccel(int range, double& out) { return ReadRange(range, &SpindleRange::MotorAccel, out); }
int Spindle::GetMotorRatio(int range, double& out) { return ReadRange(range, &SpindleRange::MotorRatio, out); }
int Spindle::GetAccelTime(int range, double& out) { return ReadRange(range, &SpindleRange::AccelTime, out); }
int Spindle::GetDecelTime(int range, double& out) { return ReadRange(range, &SpindleRange::DecelTime, out); }
int Spindle::GetReverse(int range, bool& out) { return ReadRange(range, &SpindleRange::Reversed, out); }

int Spindle::SetMotorMaxRPM(double rpm)
{
    if (!std::isfinite(rpm)) return ApiResult::BadArgument;
    qlMutexLocker lock(&data_mutex);
    motor_max_rpm = rpm;
    return ApiResult::Ok;
}

int Spindle::GetMotorMaxRPM(double& out)
{
    qlMutexLocker lock(&data_mutex);
    out = motor_max_rpm;
    return ApiResult::Ok;
}

int Spindle::SetOverride(double factor)
{
    if (!std::isfinite(factor)) return ApiResult::BadArgument;
    qlMutexLocker lock(&data_mutex);
    // A plain multiplier, so 1.2 means 120 percent; it counts only while the override is enabled.
    override_factor = factor;
    return ApiResult::Ok;
}

int Spindle::GetOverride(double& out)
{
    qlMutexLocker lock(&data_mutex);
    out = override_factor;
    return ApiResult::Ok;
}

int Spindle::SetOverrideEnabled(bool on)
{
    {
        qlMutexLocker lock(&data_mutex);
        if (on == override_enabled) return ApiResult::Ok;
        override_enabled = on;
    }
    // Re-issue the outputs of a turning spindle; SetDirection takes the data mutex itself.
    const int turning = direction;
    // Passing the present direction switches the direction output off and on again, while
    // kSignalOn and the running stopwatch stay as they are.
    if (turning != 0) SetDirection(turning);
    return ApiResult::Ok;
}

bool Spindle::IsOverrideEnabled()
{
    qlMutexLocker lock(&data_mutex);
    return override_enabled;
}

void Spindle::SetCSSMode(int mode)
{
    qlMutexLocker lock(&data_mutex);
    // Values other than 1 turn the mode off.
    css_mode = mode == 1 ? 1 : 0;
}

bool Spindle::IsCSSMode()
{
    qlMutexLocker lock(&data_mutex);
    return css_mode == 1;
}

void Spindle::SetCSSLimit(double rpm)
{
    qlMutexLocker lock(&data_mutex);
    css_limit = rpm;
}

void Spindle::SetSurfaceSpeed(double speed)
{
    qlMutexLocker lock(&data_mutex);
    surface_speed = speed;
}

int Spindle::CalcCSSToRPM(double diameter, bool inch)
{
    const qlMutexLocker stateLock(StateLock());
    const qlMutexLocker lock(&data_mutex);
    if (css_mode != 1) return ApiResult::Refused;
    const double k = inch ? 12.0 : 100.0;
    // With inch set, a surface speed of 300 at diameter 2 gives 300 * 12 / (2 * pi), about 573. As
    // the diameter shrinks the result grows without bound, which is why the limits below are
    // needed; fabs lets a negative diameter count like a positive one.
    double rpm = std::fabs(surface_speed * k / (diameter * kPi));
    const SpindleRange& range = ranges[current_range];
    rpm = std::min(rpm, css_limit);
    if (rpm > range.MaxRPM) rpm = range.MaxRPM;
    // MinRPM comes last here, so the stored speed can exceed css_limit: a limit of 500 and a
    // MinRPM of 600 store 600, which GetCommandRPM then reads as 500.
    if (range.MinRPM > rpm) rpm = range.MinRPM;
    StoreCommand(rpm);
    return ApiResult::Ok;
}

void Spindle::SetOutput(int signal, bool on)
{
    if (controller) controller->SetOutputSignal(signal, on);
}

int Spindle::SetDirection(int requested, bool /*wait*/)
{
    if (requested != 0 && requested != 1 && requested != -1) return ApiResult::BadArgument;
    // The exchange clears the flag as it reads it, so one Orient is cancelled once, by the next
    // valid request, a stop included. The macro runs before the outputs change and without
    // data_mutex held.
    if (oriented.exchange(false) && controller)
        controller->CallSpindleToolMacro("spindleorientcancel", 4, {}, 0);
    int previous = 0;
    bool reversed = false;
    {
        qlMutexLocker lock(&data_mutex);
        // The former direction tells a start or stop from a repeat or a reversal further down.
        previous = direction.exchange(requested);
        reversed = ranges[current_range].Reversed;
    }
    // Comes after the new direction is stored, so a woken thread sees it.
    WakeWaiters();
    // Both directions go off before one goes on, so a reversal does not hold the two outputs on
    // together.
    SetOutput(kSignalForward, false);
    SetOutput(kSignalReverse, false);
    if (requested == 0) {
        SetOutput(kSignalOn, false);
        // A repeated stop adds no hours. A run of 2.5 hours adds 2.
        if (previous != 0) {
            qlMutexLocker lock(&data_mutex);
            run_stopwatch.Pause();
            spindle_hours += WholeHours(run_stopwatch.Time());
        }
        return ApiResult::Ok;
    }
    // In a reversed range a request for 1 becomes -1 and switches on kSignalReverse, while
    // `direction` keeps the 1 that was asked for.
    const int effective = reversed ? -requested : requested;
    SetOutput(effective == 1 ? kSignalForward : kSignalReverse, true);
    // Only a start from standstill resets the stopwatch; going straight from 1 to -1 counts as one
    // run.
    if (previous == 0) {
        SetOutput(kSignalOn, true);
        qlMutexLocker lock(&data_mutex);
        run_stopwatch.Start(0);
    }
    return ApiResult::Ok;
}

void Spindle::Orient(double angle, int turn)
{
    // Makes the next SetDirection run the cancelling macro.
    oriented = true;
    if (controller) controller->CallSpindleToolMacro("spindleorient", 4, {angle, double(turn)}, 0);
}

void Spindle::WakeWaiters()
{
    // Uses its own mutex, so waiters and the timer do not contend with readers of the speed
    // settings.
    qlMutexLocker lock(&change_mutex);
    change_condition.Broadcast();
}

bool Spindle::IsAtSpeed(double percent)
{
    const double target = GetCommandRPM();
    const double actual = GetTrueRPM();
    // A percent of 0 or less falls back to 1 percent. At a target of 1000, 5 accepts 950 to 1050
    // and 0 accepts 990 to 1010.
    const double fraction = percent / 100.0 > 0.0 ? percent / 100.0 : 0.01;
    const double tolerance = target * fraction;
    if (direction != 0) return target - tolerance <= actual && actual <= target + tolerance;
    // A stopped spindle is at speed when it turns at 1 rpm or less, whatever the command.
    return 0.0 <= actual && actual <= 1.0;
}

bool Spindle::IsAtSpeedWithin(double fraction, double rpm)
{
    // Takes a fraction, not a percent, and judges the caller's speed instead of the sensor's.
    // There is no fallback as in IsAtSpeed: a fraction of 0 accepts the exact target only.
    if (direction == 0) return 0.0 <= rpm && rpm <= 1.0;
    const double target = GetCommandRPM();
    return target - target * fraction <= rpm && rpm <= target * fraction + target;
}

double Spindle::GetAtSpeedPercent()
{
    qlMutexLocker lock(&data_mutex);
    // Held as a fraction, so a percent of 5 is stored as 0.05 and multiplied back here.
    return at_speed_tolerance * 100.0;
}

void Spindle::SetAtSpeedPercent(double percent)
{
    qlMutexLocker lock(&data_mutex);
    at_speed_tolerance = percent / 100.0;
}

void Spindle::SetStabilizeTolerance(double fraction)
{
    qlMutexLocker lock(&data_mutex);
    stabilize_tolerance = fraction;
}

double Spindle::GetStabilizeTolerance()
{
    qlMutexLocker lock(&data_mutex);
    return stabilize_tolerance;
}

void Spindle::SetStabilizeWait(bool on)
{
    qlMutexLocker lock(&data_mutex);
    stabilize_wait = on;
}

double Spindle::GetSpindleHours()
{
    qlMutexLocker lock(&data_mutex);
    // Excludes the run in progress, which SetDirection adds at the stop.
    return spindle_hours;
}

void Spindle::SetSpindleHours(double hours)
{
    qlMutexLocker lock(&data_mutex);
    // Replaces the total; hours of a run still going are added on top of it at the stop.
    spindle_hours = hours;
}
