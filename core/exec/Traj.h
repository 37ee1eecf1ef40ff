#pragma once
// The motion planner of a trajectory control. Every move, synchronisation point, dwell and
// auxiliary action of a real run becomes a block in a ring queue, in program order. After each
// motion block a backward look-ahead (PlanVelocities) bounds the velocity of every queued
// block so that the chain can always stop at the end of the queue; the run pass (RunPass),
// called once per motion cycle by whatever drives the machine, executes the queue and retires
// finished blocks. The planner also holds the overrides, the feed hold, the single-block
// stop and the hand-wheel's single-axis planner.
//
// Thread safety: every operation takes the planner's lock, so the run loop (the builders), the
// driver of the run pass, the state actions (holds) and the exported functions (overrides,
// queries) may call it from their own threads. GetCurrentBlock hands out a pointer into the
// storage: hold Mutex() for as long as it is used.
#include "core/exec/AxisPlanner.h"
#include "core/exec/TrajBlock.h"
#include "core/platform/qlThread.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Traj {
public:
    static constexpr int kStorageSize = 1024;
    static constexpr int kQueueCapacity = kStorageSize - 1;
    // Run pass results.
    static constexpr int kRunOk = 0;
    static constexpr int kRunSingleBlockStop = 1;
    static constexpr int kRunSourceChange = 3;
    static constexpr int kRunBadBlock = -1;
    static constexpr int kSyncSourceChange = 14;

    // The axis planner runs at the controller's cycle period.
    Traj(double cycle_t, MachineState* state);
    virtual ~Traj();
    Traj(const Traj&) = delete;
    Traj& operator=(const Traj&) = delete;

    qlMutex& Mutex() { return mutex; }

    // Set-up and reset.
    int InitRunState();
    void InitQueue();
    int SetupQueue(int capacity);
    // Empties the queue and starts planning from where executed motion stands; the hold, the
    // overrides, the commanded position and the single-block settings stay. Wakes whoever
    // waits for room.
    int ResetRun();
    int InitBlock(TrajBlock* block, const MachineState* state, int line, int kind) const;

    // A stop: the motion under way brakes at its blocks' acceleration (an emergency stop halts
    // it at once), then the queue empties and the commanded position becomes where the machine
    // stopped. A hold ends with it. The builders refuse from the stop until EndStop, so that a
    // run loop still reading the stopped program queues nothing more.
    int Stop(bool emergency);
    // Waits while a stop brakes, until it has run out or `give_up` holds (asked at least every
    // `slice_ms`); then the builders queue again. False when given up.
    bool EndStop(const std::function<bool()>& give_up, int slice_ms = 100);
    // Between a stop and EndStop.
    bool IsStopped() const;

    // Checks the run pass can make; none is made at construction. With `corner`, the path
    // blends into the next block only where that block blends too (continuous path) and the
    // corner between them (cgeo_corner_angle_deg) is at most `blend_angle_limit` degrees; with
    // `path`, only where the block ends within `path_tolerance` of its geometry's end
    // (IsOffPath); with `block_limit`, the pass fails (kRunBadBlock) once the executing block
    // number passes kRunPassBlockLimit.
    struct RunPassOptions {
        bool corner = false;
        bool path = false;
        bool block_limit = false;
        double blend_angle_limit = 0.0;  // degrees
        double path_tolerance = 0.0;
    };
    static constexpr int kRunPassBlockLimit = 500;
    // -1 (nothing changed) for a limit or tolerance that is not a finite number >= 0.
    int SetRunPassOptions(const RunPassOptions& options);
    RunPassOptions GetRunPassOptions() const;

    // Blending settings the controller loads from its profile.
    int SetCvAngleStopEnabled(bool on);
    int SetCvAngleStop(double degrees);
    int SetCvDistanceEnabled(bool on);
    bool IsCvAngleStopEnabled() const;
    double GetCvAngleStop() const;
    bool IsCvDistanceEnabled() const;

    // Overrides as fractions (1.0 = 100 %). Set stores and applies; a negative fraction is
    // stored as given and applied as 0; NaN or an infinity is refused (-1), changing nothing.
    int SetFeedOverride(double fraction);
    int SetRapidOverride(double fraction);
    double GetFeedOverride() const;
    double GetRapidOverride() const;
    int ApplyFeedOverride(double fraction);
    int ApplyRapidOverride(double fraction);

    // Feed hold: the queued moves slow to a stop at the maximum acceleration and wait.
    int StartFeedHold();
    int EndFeedHold();
    // Out of a hold without touching the queued blocks (after a reset).
    int ResyncOverrides();
    // Held and at rest (or nothing queued and the hold set).
    bool IsHolding() const;
    bool IsHeldFlag() const;
    std::array<double, 6> GetHoldPosition() const;

    // Queries.
    // The commanded position (the end of the last queued move) of axis 0..5; another axis
    // writes 0 and answers -1.
    int GetCurrentPosition(int axis, double* out) const;
    std::array<double, 6> GetExecutedPosition() const;
    int GetQueueCount() const;
    bool IsQueueFull() const;
    // The block at the front of the queue, or null; hold Mutex() while using it.
    TrajBlock* GetCurrentBlock();
    // `read`(the front block, or null) under the lock: what another thread may read of a block
    // that the run pass retires and a builder overwrites.
    template <class Read>
    auto ReadCurrentBlock(Read&& read) const
    {
        const qlMutexLocker lock(&mutex);
        return read(queue.At(0));
    }
    // Copies of the queued blocks, front first.
    std::vector<TrajBlock> CopyQueue() const;
    // Moves the front block to another program line (the run's line was moved).
    void SetCurrentBlockLine(int line);
    // Distance of queued motion still to run before the first block without motion.
    double GetRemainingDistance() const;
    int IsIdle() const;
    int GetExecutingBlockNumber() const;
    double GetRunVelocity() const;
    int GetDwellCount() const;

    // Single block.
    bool SetSingleBlock(bool on);
    bool IsSingleBlock() const;
    bool SetSingleBlockStop(bool on);
    bool IsSingleBlockStopArmed() const;
    int GetSingleBlockStopLine() const;

    // Run state the trajectory control loads before each builder; -1 (value kept) when refused.
    int SetCycleTime(double t);
    int SetPathVelocity(double v);
    int SetPathAccel(double a);
    int SetVelocityLimit(double v);
    int SetBlendVelocityLimit(double v);
    int SetRequestedFeed(double v);
    int SetFeedPerRev(double feed);
    int SetPathMode(int mode);
    int SetNextBlockNumber(int number);
    bool SetProbing(bool on);
    bool SetSpindleSync(bool on);
    bool SetMoveText(int tag);
    double GetCycleTime() const;
    double GetPathAccel() const;
    double GetPathVelocity() const;
    int GetPathMode() const;
    int GetMoveText() const;

    // Builders: 0, or -1 when the queue is full or the planner aborts (nothing queued then).
    int AddLine(const std::array<double, 6>& target, const MachineState* state, int line, int kind);
    int AddRapid(const std::array<double, 6>& target, const MachineState* state, int line, int kind);
    int AddArc(const std::array<double, 6>& target, const std::array<double, 3>& centre,
               const std::array<double, 3>& normal, int turn, const MachineState* state, int line, int kind);
    int AddSync(const MachineState* state, int line, int kind);
    int AddAux(const MachineState* state, const TrajAuxRecord* record, int line, int kind);
    int AddDwell(double seconds, const MachineState* state, int line, int kind);
    // A synchronisation block that always stops the path (exact path), and a marker block
    // carrying a value, which counts as a block of the queue like a move.
    int AddExactSync(const MachineState* state, int line, int kind);
    int AddMarker(int value, const MachineState* state, int line, int kind);

    // Segment setters: the block's type, geometry and the figures that follow from them, the
    // progress back at 0; -1 only without a block. A line that moves XYZ less than 1e-6 is
    // measured in ABC, with the rotary figures (a rapid one at the rotary velocity source).
    static int SetLineSegment(TrajBlock* block, const pose_line& xyz, const pose_line& abc);
    static int SetRapidSegment(TrajBlock* block, const pose_line& xyz, const pose_line& abc);
    static int SetArcSegment(TrajBlock* block, const pose_circle& circle, const pose_line& abc);
    static int SetDwellSegment(TrajBlock* block, double seconds);
    static int SetSyncSegment(TrajBlock* block);
    static int SetAuxSegment(TrajBlock* block, const TrajAuxRecord& record);

    // Block setters: each stores one figure of a block and answers 0, or -1 with the block as it
    // was when there is no block or the value is refused (not a finite number, or out of the
    // range given). The builders fill their blocks through them, so a run-state figure a block
    // cannot take leaves the block's default.
    static int SetBlockCycleTime(TrajBlock* block, double seconds);          // > 0
    static int SetBlockVelocitySource(TrajBlock* block, double v);           // >= 0
    static int SetBlockAccelSource(TrajBlock* block, double a);              // > 0
    static int SetBlockRotaryVelocitySource(TrajBlock* block, double v);     // >= 0
    static int SetBlockRotaryAccelSource(TrajBlock* block, double a);        // >= 0
    static int SetBlockVelocityLimit(TrajBlock* block, double v);            // any
    static int SetBlockRequestedFeed(TrajBlock* block, double v);            // >= 0
    static int SetBlockBlendVelocityLimit(TrajBlock* block, double v);       // >= 0
    static int SetBlockFeedPerRev(TrajBlock* block, double feed);            // any
    static int SetBlockFeedScale(TrajBlock* block, double fraction);         // >= 0
    static int SetBlockBlendVelocity(TrajBlock* block, double v);            // any
    static int SetBlockBlendAccel(TrajBlock* block, double a);               // any
    static int SetBlockNumber(TrajBlock* block, int number);
    static int SetBlockPathMode(TrajBlock* block, int mode);                 // exact path or continuous
    static int SetBlockMoveText(TrajBlock* block, int tag);
    static int SetBlockMarkerValue(TrajBlock* block, int value);
    static int SetBlockProbing(TrajBlock* block, bool on);
    static int SetBlockSpindleSync(TrajBlock* block, bool on);

    // One cycle of one block, the block step of the run pass: a motion block runs at the
    // velocity asked of it (the feed or, per revolution, the spindle's; a spindle-synchronised
    // move its own spindle's), within its velocity limit and acceleration and less an overlapping
    // blend's share, as fast as still lets it stop at its target; each cycle covers its velocity
    // times the cycle time and the block is done, at rest, where that reaches the target. A dwell
    // or synchronisation block counts its cycle time, a marker finishes at its second step, an
    // auxiliary block hands a spindle-override record to the aux handler. -1 without a block, or
    // for a motion block without acceleration, requested velocity or cycle time.
    int RunBlockCycle(TrajBlock* block, double spindle_rpm, double sync_spindle_rpm) const;

    // Waits until the queue has room for one more block, the queue is reset or `stop` holds;
    // true when there is room. `stop` is asked at least every `slice_ms`.
    bool WaitForRoom(const std::function<bool()>& stop, int slice_ms = 100);
    // Waits until every queued block has been executed or `stop` holds; true when empty.
    bool WaitUntilEmpty(const std::function<bool()>& stop, int slice_ms = 100);

    // The backward look-ahead over the whole queue; false when the queue is empty.
    bool PlanVelocities();
    // One motion cycle of the queue; spindle speeds in revolutions per minute (s1 for feed per
    // revolution, s2 for spindle-synchronised moves). A run-pass result.
    int RunPass(double spindle_rpm, double sync_spindle_rpm);
    // Called by the run pass for an auxiliary block (set by the controller).
    void SetAuxHandler(std::function<void(const TrajAuxRecord&)> handler);

    // Block geometry.
    static void BlockPosition(const TrajBlock& block, double progress, std::array<double, 6>* out);
    // Where the block's geometry ends: XYZ the line's end or the circle's point at its whole
    // sweep (the origin for a block without motion), ABC its rotary line's end.
    static void BlockEndPoint(const TrajBlock& block, std::array<double, 6>* out);
    // The fraction of its target that the block would have covered after one more cycle at its
    // velocity: 1.0 when that cycle finishes it or it has no length, -1.0 without a block.
    static double FractionAfterStep(const TrajBlock* block);
    // Puts the block at fraction f of its target: the progress, the cycle's step and velocity
    // from the change, the state done at f >= 1 (at rest, at its target), else accelerating,
    // cruising or decelerating as the velocity rose, stayed or fell. -1 (nothing changed)
    // without a block or for f not a finite number >= 0.
    static int SetBlockFraction(TrajBlock* block, double f);
    static pose_cart BlockOrientation(const TrajBlock& block, double progress);
    bool IsOffPath(const TrajBlock& block) const;

    // Hand-wheel: counts x 10,000 join the axis planner's remaining distance. A new slot sets
    // its rate and acceleration as the axis planner's scales (-1 for an unknown slot).
    int MpgMoveCounts(double counts, int slot, double slot_rate, double slot_accel);
    const AxisPlanner& GetAxisPlanner() const { return *axis_planner; }

    // Velocity a block may run at now: the requested velocity times its feed scale (or the
    // spindle speed times the feed per revolution; a spindle-synchronised move the second
    // spindle's speed times it, without the override), within its blend velocity limit.
    static double CruiseVelocity(const TrajBlock& block, double spindle_rpm, double sync_spindle_rpm);
    // Highest velocity of one cycle, `distance_d` before a point to be passed at no more than
    // `pass_v`, from which cycles braking by `a` T each can still get there: each cycle covers
    // its velocity times T, and every cycle above `pass_v` ends before the point.
    static double MaxVelocityBefore(double distance_d, double pass_v, double a, double cycle_t);
    // Distance the cycles from `v` braking by `a` T each cover before the velocity reaches 0.
    static double BrakingDistance(double v, double a, double cycle_t);

private:
    // With the lock held.
    int AddMotion(TrajBlock& block, const std::array<double, 6>& target);
    int PushBlock(TrajBlock& block);
    int ApplyFeedOverrideLocked(double fraction);
    int ApplyRapidOverrideLocked(double fraction);
    void FillFromRunState(TrajBlock& block, bool rapid) const;
    void LineSegment(TrajBlock& block, const std::array<double, 6>& target) const;
    int AddSyncBlock(const MachineState* state, int line, int kind, int mode);
    // Velocity at which block i may pass into block i + 1: 0 where the chain must stop.
    double JunctionVelocity(int i, double spindle_rpm, double sync_spindle_rpm) const;
    double CornerVelocity(const TrajBlock& out, const TrajBlock& in) const;
    // The corner option's test of the junction of block i and the next one.
    bool CornerAllowsBlend(int i) const;
    bool PlanVelocitiesLocked();
    bool RunFrontNonMotion(double spindle_rpm, double sync_spindle_rpm, int* result);
    // A block step's velocity, and whether what is asked of the block (rather than the bound)
    // limited it.
    struct CycleVelocity {
        double v;
        bool by_request;
    };
    static bool CanStep(const TrajBlock& block);
    static CycleVelocity NextVelocity(const TrajBlock& block, double spindle_rpm, double sync_spindle_rpm,
                                      double bound_v);
    double EnterBlend(TrajBlock& block, double travel_d, const CycleVelocity& next, double accel);
    static double Advance(TrajBlock& block, double travel_d, const CycleVelocity& next, double accel);
    // The block step within `bound_v`, the velocity the queue ahead allows; `left_d` (if given)
    // receives the cycle's travel past the block's target.
    int RunBlockCycle(TrajBlock* block, double spindle_rpm, double sync_spindle_rpm, double bound_v,
                      double* left_d) const;
    void Retire();
    // The end of a stop's braking: the queue empties where the machine stands.
    void FinishStop();

    mutable qlMutex mutex;
    qlCondition room{&mutex};  // broadcast whenever blocks leave the queue
    MachineState* machine_state;
    std::function<void(const TrajAuxRecord&)> aux_handler;

    bool cv_angle_stop_enabled = false;
    double cv_angle_stop = 0.0;  // degrees
    bool cv_distance_enabled = false;
    RunPassOptions run_pass_options;

    std::unique_ptr<AxisPlanner> axis_planner;
    int last_mpg_slot = -1;

    TrajBlock prototype;  // the defaults of every block
    TrajBlockStorage storage{kStorageSize, prototype};
    TrajQueue queue;
    int requested_capacity = 0;

    // Run state.
    double cycle_t = 0.0;
    double path_v = 0.0;
    double feed_scale = 1.0;
    double remembered_feed_scale = 1.0;
    double rapid_scale = 1.0;
    double remembered_rapid_scale = 1.0;
    double path_a = 0.0;
    double velocity_limit = 0.0;
    double blend_velocity_limit = 0.0;
    double rotary_a = 0.0;
    int next_block_number = 0;
    int executing_block_number = 0;
    int path_mode = TrajBlock::kContinuous;
    std::array<double, 6> executed_position{};
    std::array<double, 6> planning_start{};
    int idle = 1;
    int queued_count = 0;
    int executing_count = 0;
    // Builders refuse while a stop brakes and after it until EndStop.
    enum StopPhase { kRunning, kBraking, kStopped };
    StopPhase aborting = kRunning;
    bool held = false;
    double requested_feed = 0.0;
    std::array<double, 6> commanded_position{};
    bool single_block_stop_armed = false;
    int single_block_stop_line = 0;
    double feed_per_rev = 0.0;
    std::atomic<bool> single_block{false};
    bool probing = false;
    bool spindle_sync = false;
    int move_text = -1;
    double run_v = 0.0;  // velocity of the last run cycle
    int dwell_count = 0;

    double stored_feed_override = 1.0;
    double stored_rapid_override = 1.0;
};
