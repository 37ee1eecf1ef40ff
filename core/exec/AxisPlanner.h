#pragma once
// Plans the motion of one axis in steps of one cycle: a signed velocity that rises and falls
// with a bounded acceleration towards a goal distance (distance mode) or towards a target
// velocity (velocity mode). The planner owns one for hand-wheel moves, whose counts pile up in
// its remaining distance; `Step` executes them.
class AxisPlanner {
public:
    static constexpr int kVelocityMode = 1;
    static constexpr int kDistanceMode = 2;

    // Negative limits are taken by their size.
    AxisPlanner(double cycle_t, double max_v, double max_a, int id);

    void SetVelocityScale(double scale);
    void SetAccelScale(double scale);
    // n != 0: motion is requested and the effective maximum velocity is multiplied by n.
    void Start(int n);
    // At rest where it stands: goal, stop goal and reset position become the position.
    void Reset();
    bool SetLimits(double cycle_t, double max_v, double max_a);

    // Time and position at which the axis stops if it brakes now.
    double StopTime() const;
    double StopPosition() const;
    // The largest velocity from which the axis can still stop within the remaining distance.
    bool NextVelocity(double* out) const;
    // One planning step: the new velocity. Only the velocity changes; Step moves the axis.
    double Update();
    // Update, then the position and the remaining distance advance by one cycle's travel.
    double Step();
    bool IsDone();
    bool IsVelocityDone() const { return mode != kVelocityMode || done; }
    // Goal `x` within period `r`, one period beyond where the axis would stop.
    void SetRolloverGoal(double x, double r);

    int GetId() const { return id; }
    int GetMode() const { return mode; }
    void SetMode(int value) { mode = value; }
    double GetPosition() const { return position; }
    double GetVelocity() const { return velocity_v; }
    double GetGoal() const { return goal; }
    double GetRemaining() const { return remaining_d; }
    void AddRemaining(double distance) { remaining_d += distance; }
    double GetMaxVelocity() const { return max_v; }
    double GetMaxAccel() const { return max_a; }
    double GetEffectiveMaxVelocity() const { return effective_max_v; }
    double GetEffectiveMaxAccel() const { return effective_max_a; }
    bool IsDoneFlag() const { return done; }
    bool IsRunning() const { return running; }
    bool IsDecelerating() const { return decelerating; }
    bool IsAccelerating() const { return accelerating; }
    double GetVelocityScale() const { return velocity_scale; }
    double GetAccelScale() const { return accel_scale; }
    double GetStopGoal() const { return stop_goal; }

private:
    int id;
    double cycle_t;
    double position = 0.0;
    double max_v;
    double max_a;
    double velocity_v = 0.0;
    double goal = 0.0;
    double remaining_d = 0.0;
    int mode = 0;
    double effective_max_v;
    double effective_max_a;
    bool done = true;
    double stop_goal = 0.0;
    bool decelerating = false;
    bool accelerating = false;
    double tolerance_d = 1e-7;
    double reset_position = 0.0;
    double velocity_scale = 1.0;
    double accel_scale = 1.0;
    bool running = false;
};
