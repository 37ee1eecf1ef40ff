#pragma once
// The spindle of one controller: speed ranges, commanded, sensor and derived speeds, override,
// constant surface speed, direction with its output signals, orientation and run hours.
// Result codes are the exported interface's (core/ApiResult.h).
#include "core/platform/qlThread.h"

#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <array>
#include <atomic>
#include <memory>

class Controller;
class Spindle;

// Wakes the spindle's waiters when it fires; nothing starts it.
class SpindleTimer : public wxTimer {
public:
    explicit SpindleTimer(Spindle& owner) : owner(owner) {}
    void Notify() override;

private:
    Spindle& owner;
};

// Looks at the effective command every kPeriodMs on the toolkit's event loop, so that a
// change of it is seen there (Spindle::NoteCommandRPM).
class SpindleChangedTimer : public wxTimer {
public:
    static constexpr int kPeriodMs = 50;
    explicit SpindleChangedTimer(Spindle& owner) : owner(owner) {}
    void Notify() override;

private:
    Spindle& owner;
};

struct SpindleRange {
    double MaxRPM = 0.0;         // highest commanded speed in this range
    double MinRPM = 0.0;         // lowest commanded speed in this range
    double MotorAccel = 0.0;     // kept for callers
    double MotorRatio = 1.0;     // readable only
    double FeedbackRatio = 1.0;  // sensor RPM to true spindle RPM
    double AccelTime = 0.0;      // kept for callers
    double DecelTime = 0.0;      // kept for callers
    bool Reversed = false;       // this range swaps the forward and reverse outputs
};

class Spindle {
public:
    static constexpr int kRangeCount = 20;
    // Output signals of the direction.
    static constexpr int kSignalOn = 1141;
    static constexpr int kSignalForward = 1142;
    static constexpr int kSignalReverse = 1143;

    // The timers exist only where a toolkit application's event loop can run them: built on
    // its main thread, the changed-timer starts at once.
    Spindle();
    ~Spindle();
    Spindle(const Spindle&) = delete;
    Spindle& operator=(const Spindle&) = delete;

    void SetController(Controller* owner);

    // The command after override and the current range's limits (and the CSS limit in CSS mode).
    double GetCommandRPM();
    // 0, or Refused in CSS mode; a speed outside the range is capped and reported.
    int SetCommandRPM(double rpm);
    double GetTrueRPM() const;
    double GetSensorRPM() const { return sensor_rpm; }
    void SetSensorRPM(double rpm);
    double GetMotorRPM();
    double GetMotorRPMFromTrue();

    int GetCurrentRange() const { return current_range; }
    int SetRange(int range);

    // Range values: BadRange for a range outside 0..19 (out untouched), BadArgument for a
    // refused value.
    int SetMaxRPM(int range, double rpm);
    int SetMinRPM(int range, double rpm);
    int SetFeedbackRatio(int range, double ratio);
    int SetMotorAccel(int range, double accel);
    int SetAccelTime(int range, double time);
    int SetDecelTime(int range, double time);
    int SetReverse(int range, bool reversed);
    int GetMaxRPM(int range, double& out);
    int GetMinRPM(int range, double& out);
    int GetFeedbackRatio(int range, double& out);
    int GetMotorAccel(int range, double& out);
    int GetMotorRatio(int range, double& out);
    int GetAccelTime(int range, double& out);
    int GetDecelTime(int range, double& out);
    int GetReverse(int range, bool& out);

    int SetMotorMaxRPM(double rpm);
    int GetMotorMaxRPM(double& out);
    int SetOverride(double factor);
    int GetOverride(double& out);
    int SetOverrideEnabled(bool on);
    bool IsOverrideEnabled();

    void SetCSSMode(int mode);
    bool IsCSSMode();
    void SetCSSLimit(double rpm);
    void SetSurfaceSpeed(double speed);
    // Commanded RPM for a diameter under constant surface speed; Refused outside CSS mode.
    int CalcCSSToRPM(double diameter, bool inch);

    // direction 0 stop, 1 forward, -1 reverse; BadArgument for anything else. The wait flag
    // is accepted for the callers that pass it and not used.
    int SetDirection(int direction, bool wait = false);
    int GetDirection() const { return direction; }
    void Orient(double angle, int direction);
    void WakeWaiters();

    bool IsAtSpeed(double percent);
    bool IsAtSpeedWithin(double fraction, double rpm);
    double GetAtSpeedPercent();
    void SetAtSpeedPercent(double percent);
    void SetStabilizeTolerance(double fraction);
    double GetStabilizeTolerance();
    void SetStabilizeWait(bool on);

    double GetSpindleHours();
    void SetSpindleHours(double hours);
    // The whole hours in a run of that many milliseconds: a stop adds only these to the
    // spindle hours.
    static double WholeHours(long milliseconds);

    // The changed-timer's look: the effective command becomes the last one seen when it
    // differs. The last effective command the timer saw (0 before it saw any).
    void NoteCommandRPM();
    double GetLastSeenCommandRPM() const { return last_seen_rpm; }
    bool HasTimers() const { return changed_timer != nullptr; }
    bool IsChangedTimerRunning() const { return changed_timer && changed_timer->IsRunning(); }

private:
    static bool IsRange(int range) { return range >= 0 && range < kRangeCount; }
    template <typename Field, typename Value>
    int ReadRange(int range, Field field, Value& out);
    template <typename Field, typename Value>
    int WriteRange(int range, Field field, Value value);
    // Stores a new commanded RPM and mirrors it into the controller's machine state.
    void StoreCommand(double rpm);
    // The controller's state lock (null without a controller): taken before data_mutex.
    qlMutex* StateLock();
    void SetOutput(int signal, bool on);

    qlMutex change_mutex;
    qlCondition change_condition{&change_mutex};
    double css_limit = 9999999.0;
    double commanded_rpm = 0.0;
    std::atomic<double> sensor_rpm{0.0};      // read without the data mutex
    std::atomic<int> current_range{0};        // read without the data mutex
    double surface_speed = 0.0;
    std::array<SpindleRange, kRangeCount> ranges{};
    std::atomic<int> direction{0};            // read without the data mutex
    double motor_max_rpm = 0.0;
    double override_factor = 1.0;
    Controller* controller = nullptr;
    wxStopWatch run_stopwatch;
    double spindle_hours = 0.0;
    int css_mode = 0;
    // Fifth in the core's lock order (Controller.h): a call that needs the controller's state
    // lock as well takes it first, and nothing that takes the state, recorder, queue or
    // planner lock is called under this one. The change mutex is a leaf: nothing is locked
    // under it.
    mutable qlMutex data_mutex;
    double at_speed_tolerance = 0.0;   // fraction
    double stabilize_tolerance = 0.01;  // fraction
    bool stabilize_wait = false;
    std::atomic<bool> oriented{false};
    bool override_enabled = true;
    std::atomic<double> last_seen_rpm{0.0};
    std::unique_ptr<SpindleTimer> timer;
    std::unique_ptr<SpindleChangedTimer> changed_timer;
};
