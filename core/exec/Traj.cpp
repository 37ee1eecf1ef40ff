#include "core/exec/Traj.h"

#include "core/interp/CircleGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
constexpr double kTwoPi = 6.2831854820251465;
constexpr double kLengthZero = 1e-6;       // a line shorter than this moves only rotary axes
constexpr double kRestVelocity = 1e-4;     // slower than this a held block counts as at rest
constexpr double kMpgScale = 10000.0;      // hand-wheel counts to axis-planner distance
constexpr int kPathControlParameter = 4015;  // ten times G61 or G64
constexpr double kExactPathCode = 610.0;
constexpr double kUnlimited = std::numeric_limits<double>::infinity();
constexpr int kRoundingSteps = 4;  // corrections of the closed-form cycle count
constexpr int kSpindleSyncKind = 4;       // the kind code of a spindle-synchronised move
constexpr double kSecondsPerMinute = 60.0;

pose_pose At(double x, double y, double z)
{
    pose_pose pose;
    pose.tran = {x, y, z};
    return pose;
}

pose_cart Unit(pose_cart v)
{
    pose_cart out{1.0, 0.0, 0.0};
    pose_cart_unit(v, &out);
    return out;
}

int PathModeOf(const MachineState* state)
{
    return state && state->parameters[kPathControlParameter] == kExactPathCode ? TrajBlock::kExactPath
                                                                             : TrajBlock::kContinuous;
}
}  // namespace

Traj::Traj(double cycle, MachineState* state)
    : machine_state(state),
      axis_planner(std::make_unique<AxisPlanner>(cycle, 200.0 / cycle, 20.0 / cycle, 0))
{
    axis_planner->SetMode(AxisPlanner::kDistanceMode);
}

Traj::~Traj() = default;

int Traj::InitRunState()
{
    const qlMutexLocker lock(&mutex);
    cycle_t = path_v = path_a = velocity_limit = blend_velocity_limit = rotary_a = 0.0;
    feed_scale = remembered_feed_scale = rapid_scale = remembered_rapid_scale = 1.0;
    held = false;
    executed_position = {};
    probing = false;
    move_text = -1;
    return ResetRun();
}

void Traj::InitQueue()
{
    SetupQueue(kQueueCapacity);
}

int Traj::SetupQueue(int capacity)
{
    const qlMutexLocker lock(&mutex);
    if (capacity <= 0) capacity = 32;
    capacity = std::min(capacity, kStorageSize);
    requested_capacity = capacity;
    if (queue.Init(capacity, &storage) < 0) return -1;
    return InitRunState();
}

int Traj::ResetRun()
{
    const qlMutexLocker lock(&mutex);
    queue.Clear();
    // What was queued and not executed is gone: planning goes on from where the machine is.
    planning_start = commanded_position = executed_position;
    next_block_number = executing_block_number = 0;
    path_mode = TrajBlock::kContinuous;
    idle = 1;
    queued_count = executing_count = 0;
    aborting = kRunning;
    probing = spindle_sync = false;
    feed_scale = remembered_feed_scale;
    move_text = -1;
    run_v = 0.0;
    room.Broadcast();
    return 0;
}

int Traj::InitBlock(TrajBlock* block, const MachineState* state, int line, int kind) const
{
    if (!block) return -1;
    // The prototype's state is copied by reference to its pages.
    if (state) {
        *block = prototype;
        block->state = *state;
    } else {
        const MachineState kept = block->state;
        *block = prototype;
        block->state = kept;
    }
    block->source_line = line == -1 ? block->state.line_number : line;
    block->source = block->state.line_source;
    block->kind_code = kind;
    return 0;
}

int Traj::SetRunPassOptions(const RunPassOptions& options)
{
    const auto measure = [](double v) { return std::isfinite(v) && v >= 0.0; };
    if (!measure(options.blend_angle_limit) || !measure(options.path_tolerance)) return -1;
    const qlMutexLocker lock(&mutex);
    run_pass_options = options;
    return 0;
}

Traj::RunPassOptions Traj::GetRunPassOptions() const
{
    const qlMutexLocker lock(&mutex);
    return run_pass_options;
}

int Traj::SetCvAngleStopEnabled(bool on)
{
    const qlMutexLocker lock(&mutex);
    cv_angle_stop_enabled = on;
    return 0;
}

int Traj::SetCvAngleStop(double degrees)
{
    const qlMutexLocker lock(&mutex);
    cv_angle_stop = degrees;
    return 0;
}

int Traj::SetCvDistanceEnabled(bool on)
{
    const qlMutexLocker lock(&mutex);
    cv_distance_enabled = on;
    return 0;
}

bool Traj::IsCvAngleStopEnabled() const { const qlMutexLocker lock(&mutex); return cv_angle_stop_enabled; }
double Traj::GetCvAngleStop() const { const qlMutexLocker lock(&mutex); return cv_angle_stop; }
bool Traj::IsCvDistanceEnabled() const { const qlMutexLocker lock(&mutex); return cv_distance_enabled; }

// --- Overrides and holds ---

int Traj::SetFeedOverride(double fraction)
{
    if (!std::isfinite(fraction)) return -1;
    const qlMutexLocker lock(&mutex);
    stored_feed_override = fraction;
    return ApplyFeedOverrideLocked(fraction);
}

int Traj::SetRapidOverride(double fraction)
{
    if (!std::isfinite(fraction)) return -1;
    const qlMutexLocker lock(&mutex);
    stored_rapid_override = fraction;
    return ApplyRapidOverrideLocked(fraction);
}

double Traj::GetFeedOverride() const { const qlMutexLocker lock(&mutex); return stored_feed_override; }
double Traj::GetRapidOverride() const { const qlMutexLocker lock(&mutex); return stored_rapid_override; }

int Traj::ApplyFeedOverride(double fraction)
{
    if (!std::isfinite(fraction)) return -1;
    const qlMutexLocker lock(&mutex);
    return ApplyFeedOverrideLocked(fraction);
}

int Traj::ApplyRapidOverride(double fraction)
{
    if (!std::isfinite(fraction)) return -1;
    const qlMutexLocker lock(&mutex);
    return ApplyRapidOverrideLocked(fraction);
}

int Traj::ApplyFeedOverrideLocked(double fraction)
{
    double f = std::max(fraction, 0.0);
    if (held) {
        remembered_feed_scale = f;
        f = 0.0;
    }
    for (int i = 0; i < queue.Count(); ++i) {
        TrajBlock& block = *queue.At(i);
        if (block.type == kSegmentLine || block.type == kSegmentArc) block.feed_scale = block.follows_override ? f : 1.0;
    }
    return 0;
}

int Traj::ApplyRapidOverrideLocked(double fraction)
{
    double r = std::max(fraction, 0.0);
    if (held) {
        remembered_rapid_scale = r;
        r = 0.0;
    }
    rapid_scale = r;
    for (int i = 0; i < queue.Count(); ++i)
        if (TrajBlock& block = *queue.At(i); block.type == kSegmentRapid) block.feed_scale = r;
    return 0;
}

int Traj::StartFeedHold()
{
    const qlMutexLocker lock(&mutex);
    if (held) return 0;
    remembered_feed_scale = feed_scale;
    remembered_rapid_scale = rapid_scale;
    ApplyFeedOverrideLocked(0.0);
    ApplyRapidOverrideLocked(0.0);
    held = true;
    return 0;
}

int Traj::EndFeedHold()
{
    const qlMutexLocker lock(&mutex);
    if (!held) return 0;
    held = false;
    feed_scale = remembered_feed_scale = stored_feed_override;
    rapid_scale = remembered_rapid_scale = stored_rapid_override;
    ApplyRapidOverrideLocked(stored_rapid_override);
    ApplyFeedOverrideLocked(stored_feed_override);
    return 0;
}

int Traj::ResyncOverrides()
{
    const qlMutexLocker lock(&mutex);
    held = false;
    feed_scale = remembered_feed_scale = stored_feed_override;
    rapid_scale = remembered_rapid_scale = stored_rapid_override;
    return 0;
}

bool Traj::IsHolding() const
{
    const qlMutexLocker lock(&mutex);
    if (queue.Count() == 0) return held;
    return held && queue.At(0)->run_state == kBlockHeld;
}

int Traj::Stop(bool emergency)
{
    const qlMutexLocker lock(&mutex);
    aborting = kBraking;
    // The blocks go, so the hold that held them goes too.
    held = false;
    feed_scale = remembered_feed_scale = stored_feed_override;
    rapid_scale = remembered_rapid_scale = stored_rapid_override;
    if (emergency) run_v = 0.0;
    // Braking needs motion under way, which runs at the front of the queue.
    if (run_v == 0.0 || queue.Count() == 0 || !queue.At(0)->IsMotion()) FinishStop();
    return 0;
}

void Traj::FinishStop()
{
    queue.Clear();
    planning_start = commanded_position = executed_position;
    run_v = 0.0;
    idle = 1;
    queued_count = 0;
    aborting = kStopped;
    room.Broadcast();
}

bool Traj::EndStop(const std::function<bool()>& give_up, int slice_ms)
{
    const qlMutexLocker lock(&mutex);
    while (aborting == kBraking) {
        if (give_up && give_up()) return false;
        room.WaitUntil([this] { return aborting != kBraking; }, slice_ms);
    }
    aborting = kRunning;
    return true;
}

bool Traj::IsStopped() const { const qlMutexLocker lock(&mutex); return aborting != kRunning; }

bool Traj::IsHeldFlag() const { const qlMutexLocker lock(&mutex); return held; }

std::array<double, 6> Traj::GetHoldPosition() const
{
    const qlMutexLocker lock(&mutex);
    return commanded_position;
}

// --- Queries ---

int Traj::GetCurrentPosition(int axis, double* out) const
{
    const qlMutexLocker lock(&mutex);
    const bool known = axis >= 0 && axis < 6;
    if (out) *out = known ? commanded_position[std::size_t(axis)] : 0.0;
    return known ? 0 : -1;
}

std::array<double, 6> Traj::GetExecutedPosition() const { const qlMutexLocker lock(&mutex); return executed_position; }
int Traj::GetQueueCount() const { const qlMutexLocker lock(&mutex); return queue.Count(); }
bool Traj::IsQueueFull() const { const qlMutexLocker lock(&mutex); return queue.IsFull(); }

TrajBlock* Traj::GetCurrentBlock()
{
    const qlMutexLocker lock(&mutex);
    return queue.At(0);
}

std::vector<TrajBlock> Traj::CopyQueue() const
{
    const qlMutexLocker lock(&mutex);
    std::vector<TrajBlock> blocks;
    blocks.reserve(std::size_t(queue.Count()));
    for (int i = 0; i < queue.Count(); ++i) blocks.push_back(*queue.At(i));
    return blocks;
}

void Traj::SetCurrentBlockLine(int line)
{
    const qlMutexLocker lock(&mutex);
    if (TrajBlock* block = queue.At(0)) block->state.line_number = line;
}

double Traj::GetRemainingDistance() const
{
    const qlMutexLocker lock(&mutex);
    double distance = 0.0;
    for (int i = 0; i < queue.Count() && queue.At(i)->IsMotion(); ++i)
        distance += queue.At(i)->target - queue.At(i)->progress;
    return distance;
}

int Traj::IsIdle() const { const qlMutexLocker lock(&mutex); return idle; }
int Traj::GetExecutingBlockNumber() const { const qlMutexLocker lock(&mutex); return executing_block_number; }
double Traj::GetRunVelocity() const { const qlMutexLocker lock(&mutex); return run_v; }
int Traj::GetDwellCount() const { const qlMutexLocker lock(&mutex); return dwell_count; }

// --- Single block ---

bool Traj::SetSingleBlock(bool on)
{
    single_block = on;
    return true;
}

bool Traj::IsSingleBlock() const { return single_block; }

bool Traj::SetSingleBlockStop(bool on)
{
    const qlMutexLocker lock(&mutex);
    single_block_stop_armed = on;
    if (!on) return true;
    // The first block at rest that starts a new line is the next block boundary.
    int previous = -10;
    for (int i = 0; i < queue.Count(); ++i) {
        const TrajBlock& block = *queue.At(i);
        if (block.current_v == 0.0 && block.state.line_number != previous) {
            single_block_stop_line = block.state.line_number;
            break;
        }
        previous = block.state.line_number;
    }
    return true;
}

bool Traj::IsSingleBlockStopArmed() const { const qlMutexLocker lock(&mutex); return single_block_stop_armed; }
int Traj::GetSingleBlockStopLine() const { const qlMutexLocker lock(&mutex); return single_block_stop_line; }

// --- Run state ---

namespace {
// Stores a positive value; -1 and the value kept otherwise.
int SetPositive(double& member, double value)
{
    if (!(value > 0.0)) return -1;
    member = value;
    return 0;
}
}  // namespace

int Traj::SetCycleTime(double t) { const qlMutexLocker lock(&mutex); return SetPositive(cycle_t, t); }
int Traj::SetPathVelocity(double v) { const qlMutexLocker lock(&mutex); return SetPositive(path_v, v); }
int Traj::SetPathAccel(double a) { const qlMutexLocker lock(&mutex); return SetPositive(path_a, a); }
int Traj::SetVelocityLimit(double v) { const qlMutexLocker lock(&mutex); return SetPositive(velocity_limit, v); }
int Traj::SetBlendVelocityLimit(double v) { const qlMutexLocker lock(&mutex); return SetPositive(blend_velocity_limit, v); }
int Traj::SetRequestedFeed(double v) { const qlMutexLocker lock(&mutex); return SetPositive(requested_feed, v); }

int Traj::SetFeedPerRev(double feed)
{
    const qlMutexLocker lock(&mutex);
    feed_per_rev = feed;
    return 0;
}

int Traj::SetPathMode(int mode)
{
    const qlMutexLocker lock(&mutex);
    if (mode != TrajBlock::kExactPath && mode != TrajBlock::kContinuous) return -1;
    path_mode = mode;
    return 0;
}

int Traj::SetNextBlockNumber(int number)
{
    const qlMutexLocker lock(&mutex);
    next_block_number = number;
    return 0;
}

bool Traj::SetProbing(bool on) { const qlMutexLocker lock(&mutex); probing = on; return true; }
bool Traj::SetSpindleSync(bool on) { const qlMutexLocker lock(&mutex); spindle_sync = on; return true; }
bool Traj::SetMoveText(int tag) { const qlMutexLocker lock(&mutex); move_text = tag; return true; }
double Traj::GetCycleTime() const { const qlMutexLocker lock(&mutex); return cycle_t; }
double Traj::GetPathAccel() const { const qlMutexLocker lock(&mutex); return path_a; }
double Traj::GetPathVelocity() const { const qlMutexLocker lock(&mutex); return path_v; }
int Traj::GetPathMode() const { const qlMutexLocker lock(&mutex); return path_mode; }
int Traj::GetMoveText() const { const qlMutexLocker lock(&mutex); return move_text; }

// --- Builders ---

void Traj::FillFromRunState(TrajBlock& block, bool rapid) const
{
    SetBlockCycleTime(&block, cycle_t);
    SetBlockVelocitySource(&block, path_v);
    SetBlockAccelSource(&block, path_a);
    SetBlockRotaryVelocitySource(&block, blend_velocity_limit);
    SetBlockRotaryAccelSource(&block, rotary_a);
    SetBlockVelocityLimit(&block, velocity_limit);
    SetBlockRequestedFeed(&block, requested_feed);
    SetBlockBlendVelocityLimit(&block, blend_velocity_limit);
    SetBlockFeedPerRev(&block, feed_per_rev);
    SetBlockNumber(&block, next_block_number);
    SetBlockMoveText(&block, move_text);
    block.follows_override = block.state.feed_override_enabled;
    // The applied scale, then the stored override unless that is refused (negative); a block
    // queued during a hold waits with the others until the hold ends.
    if (!(block.follows_override || rapid)) {
        SetBlockFeedScale(&block, 1.0);
        return;
    }
    SetBlockFeedScale(&block, rapid ? rapid_scale : feed_scale);
    SetBlockFeedScale(&block, rapid ? stored_rapid_override : stored_feed_override);
    if (held) SetBlockFeedScale(&block, 0.0);
}

namespace {

double Distance(const pose_line& line)
{
    const pose_cart& a = line.start.tran;
    const pose_cart& b = line.end.tran;
    return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
}

// A feed or rapid line: what its lengths make of the sources.
int StraightSegment(TrajBlock* block, int type, const pose_line& xyz, const pose_line& abc)
{
    if (!block) return -1;
    block->type = type;
    block->line = xyz;
    block->rotary = abc;
    block->xyz_length = Distance(xyz);
    block->abc_length = Distance(abc);
    if (block->rotary_accel_source <= 0.0 && block->accel_source > 0.0) block->rotary_accel_source = block->accel_source;
    if (block->rotary_velocity_source <= 0.0 && block->velocity_source > 0.0)
        block->rotary_velocity_source = block->velocity_source;
    if (block->xyz_length < kLengthZero) {
        block->target = block->abc_length;
        block->max_a = block->rotary_accel_source;
        block->requested_v = type == kSegmentLine ? block->velocity_source : block->rotary_velocity_source;
    } else {
        block->target = block->xyz_length;
        block->requested_v = block->velocity_source;
        block->max_a = block->abc_length > kLengthZero
                           ? std::min(block->rotary_accel_source * block->xyz_length / block->abc_length,
                                      block->accel_source)
                           : block->accel_source;
    }
    block->progress = 0.0;
    return 0;
}

// A block without motion of that type and target.
int StillSegment(TrajBlock* block, int type, double target)
{
    if (!block) return -1;
    block->type = type;
    block->target = target;
    block->progress = 0.0;
    return 0;
}

}  // namespace

int Traj::SetLineSegment(TrajBlock* block, const pose_line& xyz, const pose_line& abc)
{
    return StraightSegment(block, kSegmentLine, xyz, abc);
}

int Traj::SetRapidSegment(TrajBlock* block, const pose_line& xyz, const pose_line& abc)
{
    return StraightSegment(block, kSegmentRapid, xyz, abc);
}

int Traj::SetArcSegment(TrajBlock* block, const pose_circle& circle, const pose_line& abc)
{
    if (!block) return -1;
    block->type = kSegmentArc;
    block->circle = circle;
    block->rotary = abc;
    // The helix's rise is not counted.
    block->xyz_length = block->target = circle.radius * circle.angle;
    block->abc_length = Distance(abc);
    block->max_a = block->accel_source;
    block->requested_v = block->velocity_source;
    block->progress = 0.0;
    return 0;
}

int Traj::SetDwellSegment(TrajBlock* block, double seconds)
{
    return StillSegment(block, kSegmentDwell, seconds);
}

int Traj::SetSyncSegment(TrajBlock* block)
{
    return StillSegment(block, kSegmentSync, 0.0);
}

int Traj::SetAuxSegment(TrajBlock* block, const TrajAuxRecord& record)
{
    if (StillSegment(block, kSegmentAux, 0.0) < 0) return -1;
    block->aux = record;
    return 0;
}

namespace {

enum class Range { kPositive, kNotNegative, kAny };

int SetFigure(TrajBlock* block, double TrajBlock::*member, double value, Range range)
{
    if (!block || !std::isfinite(value)) return -1;
    if ((range == Range::kPositive && !(value > 0.0)) || (range == Range::kNotNegative && value < 0.0)) return -1;
    block->*member = value;
    return 0;
}

template <class T>
int SetMember(TrajBlock* block, T TrajBlock::*member, T value)
{
    if (!block) return -1;
    block->*member = value;
    return 0;
}

}  // namespace

int Traj::SetBlockCycleTime(TrajBlock* block, double seconds)
{
    return SetFigure(block, &TrajBlock::cycle_t, seconds, Range::kPositive);
}

int Traj::SetBlockVelocitySource(TrajBlock* block, double v)
{
    return SetFigure(block, &TrajBlock::velocity_source, v, Range::kNotNegative);
}

int Traj::SetBlockAccelSource(TrajBlock* block, double a)
{
    return SetFigure(block, &TrajBlock::accel_source, a, Range::kPositive);
}

int Traj::SetBlockRotaryVelocitySource(TrajBlock* block, double v)
{
    return SetFigure(block, &TrajBlock::rotary_velocity_source, v, Range::kNotNegative);
}

int Traj::SetBlockRotaryAccelSource(TrajBlock* block, double a)
{
    return SetFigure(block, &TrajBlock::rotary_accel_source, a, Range::kNotNegative);
}

int Traj::SetBlockVelocityLimit(TrajBlock* block, double v)
{
    return SetFigure(block, &TrajBlock::velocity_limit, v, Range::kAny);
}

int Traj::SetBlockRequestedFeed(TrajBlock* block, double v)
{
    return SetFigure(block, &TrajBlock::requested_feed, v, Range::kNotNegative);
}

int Traj::SetBlockBlendVelocityLimit(TrajBlock* block, double v)
{
    return SetFigure(block, &TrajBlock::blend_velocity_limit, v, Range::kNotNegative);
}

int Traj::SetBlockFeedPerRev(TrajBlock* block, double feed)
{
    return SetFigure(block, &TrajBlock::feed_per_rev, feed, Range::kAny);
}

int Traj::SetBlockFeedScale(TrajBlock* block, double fraction)
{
    return SetFigure(block, &TrajBlock::feed_scale, fraction, Range::kNotNegative);
}

int Traj::SetBlockBlendVelocity(TrajBlock* block, double v)
{
    return SetFigure(block, &TrajBlock::blend_v, v, Range::kAny);
}

int Traj::SetBlockBlendAccel(TrajBlock* block, double a)
{
    return SetFigure(block, &TrajBlock::blend_a, a, Range::kAny);
}

int Traj::SetBlockNumber(TrajBlock* block, int number) { return SetMember(block, &TrajBlock::block_number, number); }

int Traj::SetBlockPathMode(TrajBlock* block, int mode)
{
    if (mode != TrajBlock::kExactPath && mode != TrajBlock::kContinuous) return -1;
    return SetMember(block, &TrajBlock::path_mode, mode);
}

int Traj::SetBlockMoveText(TrajBlock* block, int tag) { return SetMember(block, &TrajBlock::move_tag, tag); }
int Traj::SetBlockMarkerValue(TrajBlock* block, int value) { return SetMember(block, &TrajBlock::marker_value, value); }
int Traj::SetBlockProbing(TrajBlock* block, bool on) { return SetMember(block, &TrajBlock::probing, on); }
int Traj::SetBlockSpindleSync(TrajBlock* block, bool on) { return SetMember(block, &TrajBlock::spindle_sync, on); }

void Traj::LineSegment(TrajBlock& block, const std::array<double, 6>& target) const
{
    const std::array<double, 6>& s = planning_start;
    pose_line xyz, abc;
    pose_line_init(At(s[0], s[1], s[2]), At(target[0], target[1], target[2]), &xyz);
    pose_line_init(At(s[3], s[4], s[5]), At(target[3], target[4], target[5]), &abc);
    if (block.type == kSegmentRapid) SetRapidSegment(&block, xyz, abc);
    else SetLineSegment(&block, xyz, abc);
    const double dx = target[0] - s[0], dy = target[1] - s[1], dz = target[2] - s[2];
    double azimuth = std::atan2(dy, dx);
    double polar = std::atan2(std::hypot(dx, dy), dz);
    if (azimuth < 0.0) azimuth += kTwoPi;
    if (polar < 0.0) polar += kTwoPi;
    block.direction = {azimuth, polar, block.xyz_length};
}

int Traj::PushBlock(TrajBlock& block)
{
    if (queue.Push(block) < 0) return -1;
    idle = 0;
    if (single_block_stop_armed && single_block_stop_line == -1) single_block_stop_line = block.state.line_number;
    return 0;
}

int Traj::AddMotion(TrajBlock& block, const std::array<double, 6>& target)
{
    block.end_position = target;
    if (PushBlock(block) < 0) return -1;
    commanded_position = planning_start = target;
    queued_count = queue.Count();
    ++next_block_number;
    PlanVelocitiesLocked();
    return 0;
}

int Traj::AddLine(const std::array<double, 6>& target, const MachineState* state, int line, int kind)
{
    const qlMutexLocker lock(&mutex);
    if (aborting != kRunning) return -1;
    TrajBlock block = prototype;
    InitBlock(&block, state, line, kind);
    block.type = kSegmentLine;
    FillFromRunState(block, false);
    SetBlockProbing(&block, probing);
    SetBlockSpindleSync(&block, spindle_sync);
    SetBlockPathMode(&block, path_mode);
    if (block.probing) {
        SetBlockPathMode(&block, TrajBlock::kExactPath);
        probing = false;  // one probing line per request
    }
    LineSegment(block, target);
    return AddMotion(block, target);
}

int Traj::AddRapid(const std::array<double, 6>& target, const MachineState* state, int line, int kind)
{
    const qlMutexLocker lock(&mutex);
    if (aborting != kRunning) return -1;
    TrajBlock block = prototype;
    InitBlock(&block, state, line, kind);
    block.type = kSegmentRapid;
    FillFromRunState(block, true);
    SetBlockProbing(&block, probing);
    SetBlockPathMode(&block, TrajBlock::kExactPath);
    if (block.probing) probing = false;
    LineSegment(block, target);
    return AddMotion(block, target);
}

int Traj::AddArc(const std::array<double, 6>& target, const std::array<double, 3>& centre,
                 const std::array<double, 3>& normal, int turn, const MachineState* state, int line, int kind)
{
    const qlMutexLocker lock(&mutex);
    if (aborting != kRunning) return -1;
    TrajBlock block = prototype;
    InitBlock(&block, state, line, kind);
    block.type = kSegmentArc;
    FillFromRunState(block, false);
    SetBlockPathMode(&block, path_mode);
    const std::array<double, 6>& s = planning_start;
    pose_circle circle;
    pose_line abc;
    pose_circle_init(At(s[0], s[1], s[2]), At(target[0], target[1], target[2]), {centre[0], centre[1], centre[2]},
                     {normal[0], normal[1], normal[2]}, turn, &circle);
    pose_line_init(At(s[3], s[4], s[5]), At(target[3], target[4], target[5]), &abc);
    SetArcSegment(&block, circle, abc);
    return AddMotion(block, target);
}

int Traj::AddSync(const MachineState* state, int line, int kind)
{
    return AddSyncBlock(state, line, kind, PathModeOf(state));
}

int Traj::AddExactSync(const MachineState* state, int line, int kind)
{
    return AddSyncBlock(state, line, kind, TrajBlock::kExactPath);
}

int Traj::AddSyncBlock(const MachineState* state, int line, int kind, int mode)
{
    const qlMutexLocker lock(&mutex);
    if (aborting != kRunning) return -1;
    TrajBlock block = prototype;
    InitBlock(&block, state, line, kind);
    SetBlockCycleTime(&block, cycle_t);
    SetBlockMoveText(&block, move_text);
    SetSyncSegment(&block);
    SetBlockPathMode(&block, mode);
    block.end_position = commanded_position;
    if (PushBlock(block) < 0) return -1;
    PlanVelocitiesLocked();
    return 0;
}

// A marker and an auxiliary block are synchronisation blocks made into what they are.
int Traj::AddMarker(int value, const MachineState* state, int line, int kind)
{
    const qlMutexLocker lock(&mutex);
    if (AddSyncBlock(state, line, kind, TrajBlock::kExactPath) < 0) return -1;
    TrajBlock& block = *queue.Last();
    StillSegment(&block, kSegmentMarker, 0.0);
    SetBlockMarkerValue(&block, value);
    SetBlockNumber(&block, next_block_number++);
    queued_count = queue.Count();
    return 0;
}

int Traj::AddAux(const MachineState* state, const TrajAuxRecord* record, int line, int kind)
{
    const qlMutexLocker lock(&mutex);
    if (AddSyncBlock(state, line, kind, PathModeOf(state)) < 0) return -1;
    SetAuxSegment(queue.Last(), record ? *record : TrajAuxRecord{});
    return 0;
}

int Traj::AddDwell(double seconds, const MachineState* state, int line, int kind)
{
    const qlMutexLocker lock(&mutex);
    if (aborting != kRunning) return -1;
    TrajBlock block = prototype;
    InitBlock(&block, state, line, kind);
    SetBlockCycleTime(&block, cycle_t);
    SetDwellSegment(&block, std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0);
    SetBlockPathMode(&block, TrajBlock::kExactPath);
    block.end_position = commanded_position;
    // A dwell sets no single-block stop line.
    if (queue.Push(block) < 0) return -1;
    idle = 0;
    ++dwell_count;
    PlanVelocitiesLocked();
    return 0;
}

bool Traj::WaitForRoom(const std::function<bool()>& stop, int slice_ms)
{
    const qlMutexLocker lock(&mutex);
    while (queue.IsFull()) {
        if (stop && stop()) return false;
        room.WaitUntil([this] { return !queue.IsFull(); }, slice_ms);
    }
    return true;
}

bool Traj::WaitUntilEmpty(const std::function<bool()>& stop, int slice_ms)
{
    const qlMutexLocker lock(&mutex);
    while (queue.Count() > 0) {
        if (stop && stop()) return false;
        room.WaitUntil([this] { return queue.Count() == 0; }, slice_ms);
    }
    return true;
}

void Traj::SetAuxHandler(std::function<void(const TrajAuxRecord&)> handler)
{
    const qlMutexLocker lock(&mutex);
    aux_handler = std::move(handler);
}

// --- Velocity planning ---
//
// Motion is executed in cycles of T seconds. A cycle runs at one velocity w and covers w T;
// from one cycle to the next the velocity changes by at most a T. The run pass and the
// look-ahead share one rule for what "can still stop" means: the cycles that brake by a T each
// must cover no more than the distance left. Braking from w to a point that may be passed at u
// takes the cycles w, w - a T, ..., down to the last one above u, all of which must end before
// the point. With k cycles above u the highest start is u + k a T, and they cover
//     reach(k) = T k (u + a T (k + 1) / 2).
// For the largest k with reach(k) <= D, the start may still rise within the next interval as
// long as its k + 1 cycles fit: T ((k + 1) w - a T k (k + 1) / 2) <= D. A cycle at or below u
// may cross the point. Counting the cycles exactly (rather than with the continuous
// v^2 = 2 a d) is what keeps a chain of short blocks from entering a block faster than its
// cycles can brake.

double Traj::MaxVelocityBefore(double distance_d, double pass_v, double a, double T)
{
    if (!(a > 0.0 && T > 0.0) || distance_d <= 0.0) return pass_v;
    const double aT = a * T;
    const auto reach = [&](double k) { return T * k * (pass_v + aT * (k + 1.0) / 2.0); };
    const double b = T * pass_v + aT * T / 2.0;
    double k = std::max(0.0, std::floor((-b + std::sqrt(b * b + 2.0 * aT * T * distance_d)) / (aT * T)));
    for (int i = 0; i < kRoundingSteps && k > 0.0 && reach(k) > distance_d; ++i) k -= 1.0;
    for (int i = 0; i < kRoundingSteps && reach(k + 1.0) <= distance_d; ++i) k += 1.0;
    const double within = (distance_d + aT * T * k * (k + 1.0) / 2.0) / (T * (k + 1.0));
    return std::clamp(within, pass_v + k * aT, pass_v + (k + 1.0) * aT);
}

double Traj::BrakingDistance(double v, double a, double T)
{
    if (v <= 0.0) return 0.0;
    if (!(a > 0.0 && T > 0.0)) return kUnlimited;
    const double m = std::ceil(v / (a * T)) - 1.0;  // later cycles still above 0
    return T * (m * v - a * T * m * (m + 1.0) / 2.0);
}

// A spindle-synchronised move follows its own spindle at no override; a move in feed per
// revolution follows the spindle with the feed override.
double Traj::CruiseVelocity(const TrajBlock& block, double spindle_rpm, double sync_spindle_rpm)
{
    double v = block.kind_code == kSpindleSyncKind
                   ? std::fabs(sync_spindle_rpm) * block.feed_per_rev * block.second_scale / kSecondsPerMinute
               : block.feed_per_rev > 0.0
                   ? std::fabs(spindle_rpm) * block.feed_scale * block.feed_per_rev / kSecondsPerMinute
                   : block.feed_scale * block.requested_v;
    if (block.blend_velocity_limit > 0.0) v = std::min(v, block.blend_velocity_limit);
    return std::max(v, 0.0);
}

// The velocity with which the path may turn from `out` into `in`: turning by theta in one cycle
// changes the velocity vector by 2 v sin(theta / 2), which must stay within a T.
double Traj::CornerVelocity(const TrajBlock& out, const TrajBlock& in) const
{
    const pose_cart leaving = BlockOrientation(out, out.target);
    const pose_cart entering = BlockOrientation(in, 0.0);
    double dot = 1.0;
    pose_cart_dot(leaving, entering, &dot);
    const double theta = std::acos(std::clamp(dot, -1.0, 1.0));
    if (cv_angle_stop_enabled && theta * 180.0 / std::numbers::pi > cv_angle_stop) return 0.0;
    const double half = std::sin(theta / 2.0);
    if (half <= 0.0) return kUnlimited;
    const double T = in.cycle_t > 0.0 ? in.cycle_t : out.cycle_t;
    return std::min(out.max_a, in.max_a) * T / (2.0 * half);
}

namespace {

// The block as a segment of the corner-angle measure, in the XY plane.
cgeo_segment CornerSegment(const TrajBlock& block)
{
    std::array<double, 6> end{};
    Traj::BlockEndPoint(block, &end);
    cgeo_segment segment;
    segment.kind = block.type;
    segment.start = block.type == kSegmentArc ? block.circle.start.tran : block.line.start.tran;
    segment.end = {end[0], end[1], end[2]};
    segment.centre = block.circle.center;
    segment.ccw = block.circle.normal.z > 0.0;
    return segment;
}

}  // namespace

bool Traj::CornerAllowsBlend(int i) const
{
    if (!run_pass_options.corner) return true;
    const TrajBlock* out = queue.At(i);
    const TrajBlock* in = queue.At(i + 1);
    if (in && in->path_mode != TrajBlock::kContinuous) return false;
    // Without a next block the angle counts as 3.14 degrees.
    constexpr double kNoNextBlockDeg = 3.14;
    const double angle = out && in ? cgeo_corner_angle_deg(CornerSegment(*out), CornerSegment(*in)) : kNoNextBlockDeg;
    return angle <= run_pass_options.blend_angle_limit;
}

double Traj::JunctionVelocity(int i, double spindle_rpm, double sync_spindle_rpm) const
{
    const TrajBlock* out = queue.At(i);
    const TrajBlock* in = queue.At(i + 1);
    if (!out || !in || !in->IsMotion() || out->path_mode != TrajBlock::kContinuous || !CornerAllowsBlend(i))
        return 0.0;
    return std::min(
        {CruiseVelocity(*in, spindle_rpm, sync_spindle_rpm), in->velocity_limit, CornerVelocity(*out, *in)});
}

bool Traj::PlanVelocities()
{
    const qlMutexLocker lock(&mutex);
    return PlanVelocitiesLocked();
}

// From the end of the queue back to its front: the last block must stop at its end, every
// other may be entered no faster than lets it reach the next one's limit (or its corner, or a
// stop before a block without motion) within its own length.
bool Traj::PlanVelocitiesLocked()
{
    const int n = queue.Count();
    if (n == 0) return false;
    double next_v = 0.0;  // limit of block i + 1
    for (int i = n - 1; i >= 0; --i) {
        TrajBlock& block = *queue.At(i);
        if (!block.IsMotion()) {
            block.velocity_limit = next_v = 0.0;
            continue;
        }
        double pass_v = 0.0;
        if (i + 1 < n && block.path_mode == TrajBlock::kContinuous && queue.At(i + 1)->IsMotion())
            pass_v = std::min(next_v, CornerVelocity(block, *queue.At(i + 1)));
        const double T = block.cycle_t > 0.0 ? block.cycle_t : cycle_t;
        double v = MaxVelocityBefore(block.target, pass_v, block.max_a, T);
        if (block.blend_velocity_limit > 0.0) v = std::min(v, block.blend_velocity_limit);
        block.velocity_limit = next_v = v;
    }
    return true;
}

void Traj::Retire()
{
    queue.Drop(1);
    ++executing_count;
    if (queue.Count() == 0) idle = 1;
    room.Broadcast();
}

// Blocks without motion at the front run once the motion before them has stopped. False when
// the pass ends here (queue empty, a dwell still counting, a single-block stop or a source
// change).
bool Traj::RunFrontNonMotion(double spindle_rpm, double sync_spindle_rpm, int* result)
{
    for (TrajBlock* block = queue.At(0); block; block = queue.At(0)) {
        if (single_block_stop_armed && run_v == 0.0 && block->run_state == kBlockNew &&
            block->state.line_number == single_block_stop_line) {
            *result = kRunSingleBlockStop;
            return false;
        }
        if (block->IsMotion()) return true;
        run_v = 0.0;
        executing_block_number = block->block_number;
        RunBlockCycle(block, spindle_rpm, sync_spindle_rpm);
        if (block->run_state != kBlockDone) return false;
        const bool sourceChange = block->type == kSegmentSync && block->kind_code == kSyncSourceChange;
        Retire();
        if (sourceChange) {
            *result = kRunSourceChange;
            return false;
        }
    }
    run_v = 0.0;
    return false;
}

bool Traj::CanStep(const TrajBlock& block)
{
    return block.cycle_t > 0.0 && block.max_a > 0.0 && (block.requested_v > 0.0 || block.feed_per_rev > 0.0);
}

// The velocity of the block's next cycle: what is asked of it (less the velocity an overlapping
// blend takes), within its velocity limit and `bound_v`, reached from its velocity of the last
// cycle by at most its acceleration up (less the blend's) or down, never backwards.
Traj::CycleVelocity Traj::NextVelocity(const TrajBlock& block, double spindle_rpm, double sync_spindle_rpm,
                                       double bound_v)
{
    const double T = block.cycle_t;
    const double a = block.max_a;
    const double v = block.current_v;
    const double asked = std::min(CruiseVelocity(block, spindle_rpm, sync_spindle_rpm), block.velocity_limit);
    const double u = asked - block.blend_v;
    CycleVelocity next{std::min(u, bound_v), u < bound_v};
    next.v = std::min(next.v, v + std::max(a - block.blend_a, 0.0) * T);
    next.v = std::max({next.v, v - a * T, 0.0});
    return next;
}

// The cycle's travel at velocity `next` along the block: its step, progress, velocity,
// acceleration and state; at its target the block is done, at rest. The travel it leaves.
double Traj::Advance(TrajBlock& block, double travel_d, const CycleVelocity& next, double accel)
{
    const double remaining = block.target - block.progress;
    if (travel_d >= remaining) {
        block.step_d = std::max(remaining, 0.0);
        block.progress = block.target;
        block.current_v = block.current_a = 0.0;
        block.run_state = kBlockDone;
        return travel_d - block.step_d;
    }
    block.step_d = travel_d;
    block.progress += travel_d;
    if (accel > 0.0)
        block.run_state = kBlockAccelerating;
    else if (accel < 0.0)
        block.run_state = next.by_request && block.run_state != kBlockDecelerating ? kBlockAccelerating
                                                                                   : kBlockDecelerating;
    else
        block.run_state = next.v < kRestVelocity && block.feed_scale < kRestVelocity ? kBlockHeld : kBlockCruising;
    block.current_v = next.v;
    block.current_a = accel;
    return 0.0;
}

// The rest of a cycle's travel, left at `next` by the block before, run on into the block it
// blends into. The junction lets the block before pass at up to one cycle of its acceleration
// above the block's limit; the block takes no more than one cycle of its own above it, for the
// rest of the cycle's time. Where its acceleration is far smaller (a short XYZ travel beside a
// long rotary turn), it could not shed the rest for thousands of cycles.
double Traj::EnterBlend(TrajBlock& block, double travel_d, const CycleVelocity& next, double accel)
{
    const CycleVelocity entering{std::min(next.v, block.velocity_limit + block.max_a * block.cycle_t),
                                 next.by_request};
    if (entering.v >= next.v) return Advance(block, travel_d, next, accel);
    run_v = entering.v;
    return Advance(block, travel_d * entering.v / next.v, entering, accel - (next.v - entering.v) / block.cycle_t);
}

int Traj::RunBlockCycle(TrajBlock* block, double spindle_rpm, double sync_spindle_rpm) const
{
    if (!block) return -1;
    // On its own a block must stop at its target.
    const double T = block->cycle_t;
    const double bound = MaxVelocityBefore(block->target - block->progress, 0.0, block->max_a, T);
    return RunBlockCycle(block, spindle_rpm, sync_spindle_rpm, bound, nullptr);
}

int Traj::RunBlockCycle(TrajBlock* block, double spindle_rpm, double sync_spindle_rpm, double bound_v,
                        double* left_d) const
{
    if (left_d) *left_d = 0.0;
    if (!block) return -1;
    if (block->run_state == kBlockDone) {
        block->current_v = block->current_a = 0.0;
        return 0;
    }
    const double T = block->cycle_t;
    switch (block->type) {
    case kSegmentSync:
    case kSegmentDwell:
        // Without a cycle time there is no time to count: the block is over at once.
        block->progress += std::max(T, 0.0);
        block->run_state = T <= 0.0 || block->progress >= block->target ? kBlockDone : kBlockCruising;
        return 0;
    case kSegmentAux:
        if (block->aux.kind == TrajAuxRecord::kSpindleOverride && aux_handler) aux_handler(block->aux);
        block->run_state = kBlockDone;
        return 0;
    case kSegmentMarker:
        if (block->progress > 0.0) block->run_state = kBlockDone;
        block->progress += 1.0;
        return 0;
    default: break;
    }
    if (!CanStep(*block)) return -1;
    const CycleVelocity next = NextVelocity(*block, spindle_rpm, sync_spindle_rpm, bound_v);
    const double left = Advance(*block, next.v * T, next, (next.v - block->current_v) / T);
    if (left_d) *left_d = left;
    return 0;
}

// One cycle: the front block runs at the highest velocity that every limit allows (its own
// step, and for each junction ahead the velocity it may be passed with, until one is far enough
// to brake for; a stop asks for none), then the rest of the cycle's travel goes on into the
// blocks it blends into.
int Traj::RunPass(double spindle_rpm, double sync_spindle_rpm)
{
    const qlMutexLocker lock(&mutex);
    if (run_pass_options.block_limit && executing_block_number > kRunPassBlockLimit) return kRunBadBlock;
    if (!axis_planner->IsDone()) axis_planner->Step();
    int result = kRunOk;
    // A stop brakes only motion: it runs no block without motion.
    if (aborting == kBraking && (queue.Count() == 0 || !queue.At(0)->IsMotion())) {
        FinishStop();
        return result;
    }
    if (!RunFrontNonMotion(spindle_rpm, sync_spindle_rpm, &result)) return result;

    TrajBlock& front = *queue.At(0);
    if (!CanStep(front)) return kRunBadBlock;
    const double T = front.cycle_t;
    // The block carries the machine's velocity, also across a junction where it stopped, but
    // enters no faster than its own limit: the velocity is in units of its own progress, and
    // where that is a short XYZ travel beside a long rotary one, the last cycle of the block
    // before drove the rotary axes far past theirs.
    front.current_v = front.run_state == kBlockNew ? std::min(run_v, front.velocity_limit) : run_v;
    const bool braking = aborting == kBraking;
    double bound = braking ? 0.0 : kUnlimited;
    double distance_d = front.target - front.progress;
    double brake_a = front.max_a;
    for (int i = 0; i < queue.Count(); ++i) {
        brake_a = std::min(brake_a, queue.At(i)->max_a);
        const double pass_v = JunctionVelocity(i, spindle_rpm, sync_spindle_rpm);
        bound = std::min(bound, MaxVelocityBefore(distance_d, pass_v, brake_a, T));
        const double w = NextVelocity(front, spindle_rpm, sync_spindle_rpm, bound).v;
        if (pass_v <= 0.0 || w * T + BrakingDistance(w, brake_a, T) <= distance_d) break;
        distance_d += queue.At(i + 1)->target;
    }
    const CycleVelocity next = NextVelocity(front, spindle_rpm, sync_spindle_rpm, bound);
    const double accel = (next.v - run_v) / T;
    run_v = next.v;

    double left_d = 0.0;
    RunBlockCycle(&front, spindle_rpm, sync_spindle_rpm, bound, &left_d);
    for (TrajBlock* block = &front; block;) {
        executing_block_number = block->block_number;
        if (block->run_state != kBlockDone) {
            BlockPosition(*block, block->progress, &executed_position);
            break;
        }
        executed_position = block->end_position;
        // The rest of the cycle goes on into the next block only where the path blends.
        const bool blends = JunctionVelocity(0, spindle_rpm, sync_spindle_rpm) > 0.0 &&
                            !(run_pass_options.path && IsOffPath(*block));
        Retire();
        block = blends && left_d > 0.0 ? queue.At(0) : nullptr;
        if (block) left_d = EnterBlend(*block, left_d, next, accel);
    }
    if (braking && (next.v <= 0.0 || queue.Count() == 0)) FinishStop();
    return result;
}

// --- Block geometry ---

void Traj::BlockPosition(const TrajBlock& block, double progress, std::array<double, 6>* out)
{
    pose_cart xyz;
    pose_cart abc;
    const bool arc = block.type == kSegmentArc;
    if (arc) {
        if (block.circle.radius > 0.0) pose_circle_point(block.circle, progress / block.circle.radius, &xyz);
        else xyz = block.circle.start.tran;
    } else if (block.IsMotion() && block.xyz_length >= kLengthZero) {
        pose_pose p;
        pose_line_point(block.line, progress, &p);
        xyz = p.tran;
    } else if (block.IsMotion()) {
        xyz = block.line.start.tran;
    }
    if (block.IsMotion()) {
        abc = block.rotary.start.tran;
        if (block.abc_length > kLengthZero) {
            const double along = arc || block.xyz_length >= kLengthZero
                                     ? (block.target > 0.0 ? progress / block.target : 1.0) * block.abc_length
                                     : progress;
            pose_pose p;
            pose_line_point(block.rotary, along, &p);
            abc = p.tran;
        }
    }
    *out = {xyz.x, xyz.y, xyz.z, abc.x, abc.y, abc.z};
}

void Traj::BlockEndPoint(const TrajBlock& block, std::array<double, 6>* out)
{
    pose_cart xyz;
    if (block.type == kSegmentArc) pose_circle_point(block.circle, block.circle.angle, &xyz);
    else if (block.IsMotion()) xyz = block.line.end.tran;
    const pose_cart& abc = block.rotary.end.tran;
    *out = {xyz.x, xyz.y, xyz.z, abc.x, abc.y, abc.z};
}

double Traj::FractionAfterStep(const TrajBlock* block)
{
    if (!block) return -1.0;
    if (block->target <= 0.0) return 1.0;
    const double covered = block->progress + block->current_v * block->cycle_t;
    return covered >= block->target ? 1.0 : covered / block->target;
}

int Traj::SetBlockFraction(TrajBlock* block, double f)
{
    if (!block || !std::isfinite(f) || f < 0.0) return -1;
    if (f >= 1.0) {
        block->step_d = block->target - block->progress;
        block->progress = block->target;
        block->current_v = block->current_a = 0.0;
        block->run_state = kBlockDone;
        return 0;
    }
    const double T = block->cycle_t;
    const double step = block->target * f - block->progress;
    const double v = T > 0.0 ? step / T : 0.0;
    const double accel = T > 0.0 ? (v - block->current_v) / T : 0.0;
    block->step_d = step;
    block->progress += step;
    block->current_v = v;
    block->current_a = accel;
    block->run_state = accel > 0.0 ? kBlockAccelerating : accel < 0.0 ? kBlockDecelerating : kBlockCruising;
    return 0;
}

pose_cart Traj::BlockOrientation(const TrajBlock& block, double progress)
{
    if (block.type == kSegmentLine || block.type == kSegmentRapid)
        return block.xyz_length >= kLengthZero ? block.line.direction : block.rotary.direction;
    if (block.type != kSegmentArc || block.circle.radius <= 0.0 || block.circle.angle <= 0.0) return {1.0, 0.0, 0.0};
    // The tangent, from two points close on either side of the progress.
    const double angle = progress / block.circle.radius;
    const double delta = std::min(1e-6, block.circle.angle / 2.0);
    const double before = std::clamp(angle - delta, 0.0, block.circle.angle - delta);
    pose_cart p1, p2, d;
    pose_circle_point(block.circle, before, &p1);
    pose_circle_point(block.circle, before + delta, &p2);
    pose_cart_sub(p2, p1, &d);
    return Unit(d);
}

bool Traj::IsOffPath(const TrajBlock& block) const
{
    std::array<double, 6> at{};
    BlockPosition(block, block.progress, &at);
    const std::array<double, 6>& end = block.end_position;
    return std::hypot(end[0] - at[0], end[1] - at[1], end[2] - at[2]) > run_pass_options.path_tolerance;
}

int Traj::MpgMoveCounts(double counts, int slot, double slot_rate, double slot_accel)
{
    const qlMutexLocker lock(&mutex);
    const double distance = std::fabs(counts) * kMpgScale;
    if (slot != last_mpg_slot) {
        last_mpg_slot = slot;
        axis_planner->SetVelocityScale(slot_rate);
        axis_planner->SetAccelScale(slot_accel);
    }
    axis_planner->AddRemaining(distance);
    axis_planner->Start(1);
    return 0;
}
