#pragma once
// One planner block and the ring queue that holds them. A block is a value: the segment's
// geometry, its velocity and acceleration figures, what the run pass has done of it, and a copy
// of the machine state it was queued with. Units: program units, seconds; velocities are units
// per second (`_v`), accelerations units per second squared (`_a`), distances `_d`.
#include "core/interp/PoseMath.h"
#include "core/machine/MachineState.h"

#include <array>

class GcodeContainer;

// What a block is.
enum TrajSegmentType : int {
    kSegmentSync = 0,    // no motion; carries a kind code
    kSegmentLine = 1,    // feed line, follows the feed override
    kSegmentRapid = 2,   // rapid line, follows the rapid override
    kSegmentArc = 3,     // circle or helix in XYZ, line in ABC
    kSegmentDwell = 4,   // target: seconds
    kSegmentMarker = 5,  // two-step marker
    kSegmentAux = 6,     // auxiliary action with its record
};

// A planner block without motion that switches an enable flag when the planner reaches it.
struct TrajAuxRecord {
    static constexpr int kNone = -1;
    static constexpr int kFeedHold = 0;
    static constexpr int kFeedOverride = 1;
    static constexpr int kSpindleOverride = 2;

    int kind = kNone;
    int value = 0;
    int reserved = 0;
    char text[80] = {};
};
static_assert(sizeof(TrajAuxRecord) == 92);

// What the run pass has made of a block.
enum TrajBlockState : int {
    kBlockNew = -1,
    kBlockDone = 1,
    kBlockAccelerating = 2,
    kBlockCruising = 3,
    kBlockDecelerating = 4,
    kBlockHeld = 5,  // at rest with the feed scale at 0
};

struct TrajBlock {
    static constexpr int kExactPath = 1;  // stops at its end
    static constexpr int kContinuous = 2;  // blends into the next block

    double cycle_t = 0.0;
    double target = 0.0;  // length, or dwell seconds
    double requested_v = 0.0;
    double feed_scale = 1.0;
    double second_scale = 1.0;
    bool follows_override = true;
    double max_a = 0.0;
    double blend_v = 0.0;
    double blend_a = 0.0;
    double velocity_limit = 0.0;  // highest velocity anywhere in the block (the look-ahead's)
    double step_d = 0.0;          // travel of the last run step
    double progress = 0.0;        // distance (or dwell time) done
    double current_v = 0.0;
    double current_a = 0.0;
    int run_state = kBlockNew;
    int type = kSegmentLine;
    int block_number = 0;
    int path_mode = kContinuous;
    pose_line line;     // XYZ
    pose_line rotary;   // ABC taken as a 3-vector
    pose_circle circle;
    double xyz_length = 0.0;
    double abc_length = 0.0;
    double velocity_source = 0.0;
    double accel_source = 0.0;
    double rotary_velocity_source = 0.0;
    double rotary_accel_source = 0.0;
    std::array<double, 3> direction{};  // azimuth, polar angle in [0, 2 pi), length
    std::array<double, 6> end_position{};
    double requested_feed = -10.0;
    double blend_velocity_limit = 0.0;  // highest velocity the block may run, overrides included
    double feed_per_rev = -1.0;
    bool probing = false;
    MachineState state;  // as it was when the block was queued
    int source_line = -1;
    const GcodeContainer* source = nullptr;
    int container_number = 0;
    bool spindle_sync = false;
    int kind_code = 0;
    int move_tag = -1;  // the move text
    int marker_value = 0;
    TrajAuxRecord aux;

    bool IsMotion() const { return type == kSegmentLine || type == kSegmentRapid || type == kSegmentArc; }
};

// The slots of a planner's queue, allocated once for a fixed number of blocks. A slot becomes a
// copy of the block defaults when the queue first reaches it: a block is some 9 KB, and the
// memory of slots never reached is never touched (the queue fills its slots in order from the
// first, so slots are made in order too).
class TrajBlockStorage {
public:
    TrajBlockStorage(int size, const TrajBlock& defaults);
    ~TrajBlockStorage();
    TrajBlockStorage(const TrajBlockStorage&) = delete;
    TrajBlockStorage& operator=(const TrajBlockStorage&) = delete;

    int Size() const { return size; }
    // Slot i, 0 <= i < Size(); made (with those before it) when first reached.
    TrajBlock& operator[](int i);
    // Slot i, which the queue has reached before.
    const TrajBlock& operator[](int i) const { return blocks[i]; }

private:
    TrajBlock defaults;
    int size;
    int made = 0;  // slots 0 to made - 1 hold blocks
    TrajBlock* blocks;
};

// A ring queue over storage given at set-up; it never allocates.
class TrajQueue {
public:
    // -1 for a capacity <= 0 (or above the storage's size) or no storage.
    int Init(int capacity, TrajBlockStorage* storage);
    int Clear();
    // -1 without storage or when full.
    int Push(const TrajBlock& block);
    // Block i from the front; null (and -1 in *error) outside 0..count-1.
    TrajBlock* At(int i, int* error = nullptr);
    const TrajBlock* At(int i, int* error = nullptr) const;
    int Count() const { return count; }
    int Capacity() const { return capacity; }
    bool IsFull() const { return full != 0; }
    // Drops n blocks from the front: 0 (n < 1 changes nothing), -1 when fewer are queued.
    int Drop(int n);
    // A copy of the front block, which leaves the queue; -1 in *error (and a block with kind
    // code -1) when empty.
    TrajBlock Pop(int* error = nullptr);
    TrajBlock* Last(int* error = nullptr) { return At(count - 1, error); }
    bool IsNearlyFull() const { return capacity > 10 ? count >= capacity - 10 : full != 0; }

private:
    TrajBlockStorage* storage = nullptr;
    int capacity = 0;
    int count = 0;
    int start = 0;
    int tail = 0;
    int full = 0;
};
