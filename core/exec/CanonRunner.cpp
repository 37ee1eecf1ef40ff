/*
 * Drains a queue of machining commands, popping each command's values in the order they were
 * appended and turning them into planner calls, machine actions or preview segments. `Run` takes
 * commands from the layer and hands them to `Execute`, which picks a handler; handlers leave the
 * batch's outcome in `result`. In normal mode a move is offered to the motion hook first and to
 * the planner after that, with a state copied under the state lock. In display mode moves end in
 * the segment sink instead. `Scan` walks a queue with its own loop, recording a look-ahead move
 * and borrowing a runner for sub-program calls.
 */
#include "core/exec/CanonRunner.h"

#include "core/exec/ExecHost.h"
#include "core/program/GcodeContainer.h"
#include "core/platform/IntValue.h"
#include "core/machine/MachineState.h"
#include "core/exec/TrajectoryControl.h"
#include "core/interp/Canon.h"
#include "core/machine/ToolPathDisplayRecord.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace {
// Group numbers count from 1 while `modal_group` counts from 0, so readers subtract one: group 2
// is entry 1.
constexpr int kGroupPlane = 2;           // #4002
constexpr int kGroupCoordinateSystem = 14;  // #4014
constexpr int kProbeStateWaitMs = 5000;  // polled every millisecond
constexpr int kPollSliceMs = 100;        // waits test shutdown and abort this often

struct Plane {
    int code;
    std::array<double, 3> normal;
};

// The plane of #4002: 180 (XZ) and 190 (YZ); any other value is XY.
int PlaneCode(const MachineState* state)
{
    // The entries are pointers, so a missing state and an unset entry both end in the XY default
    // of 170. The comparison is exact, which suits whole G-code numbers held as doubles.
    const double* plane = state ? state->modal_group[kGroupPlane - 1] : nullptr;
    if (plane && *plane == 180.0) return 180;
    if (plane && *plane == 190.0) return 190;
    return 170;
}

std::array<double, 3> PlaneNormal(int plane)
{
    if (plane == 180) return {0.0, 1.0, 0.0};
    if (plane == 190) return {1.0, 0.0, 0.0};
    return {0.0, 0.0, 1.0};
}

// Places (first, second | axis) of a plane into X, Y, Z.
std::array<double, 3> PlacePoint(int plane, double first, double second, double axis)
{
    // In the XZ plane the first value is X, the second Z, and the axis value is Y: (180, 10, 5, 2)
    // becomes {10, 2, 5}. For 190 the same values become {2, 10, 5}. End and centre both go
    // through here, so they keep the same axis order.
    if (plane == 180) return {first, axis, second};
    if (plane == 190) return {axis, first, second};
    return {first, second, axis};
}

// A move counts in a scan when it leaves the start within the plane.
bool LeavesStart(int plane, double x, double y, double z, double startX, double startY, double startZ)
{
    // The comparison is exact and leaves out the axis normal to the plane. In XY, a plunge from
    // (0, 0, 10) to (0, 0, 2) returns false, while the smallest change in X returns true.
    if (plane == 180) return x != startX || z != startZ;
    if (plane == 190) return z != startZ || y != startY;
    return x != startX || y != startY;
}

// Overwrites the direction and shape bits together with both points, so nothing of an earlier move
// mixes with the new one. The rapid bit is cleared and not set again, so a traverse is recorded
// like a feed.
void WriteLookAhead(ToolPathDisplayRecord& record, bool straight, const std::array<double, 3>& end,
                    const std::array<double, 3>& centre, bool counterClockwise)
{
    // Bit 3 (compensation on) belongs to the interpreter and is kept.
    std::uint8_t flags = record.flags & ~(ToolPathDisplayRecord::kStraight | ToolPathDisplayRecord::kRapid |
                                          ToolPathDisplayRecord::kCounterClockwise);
    if (straight) flags |= ToolPathDisplayRecord::kStraight;
    if (counterClockwise) flags |= ToolPathDisplayRecord::kCounterClockwise;
    record.flags = flags;
    for (int i = 0; i < 3; ++i) {
        record.end[i] = static_cast<float>(end[i]);
        record.centre[i] = static_cast<float>(centre[i]);
    }
}

// The values come from a queued command or a move kept apart (CanonMotion): both pop them in
// the order they were appended.
template <typename Values>
std::array<double, 6> PopAxes(Values& command)
{
    // The order is X, Y, Z, A, B, C. Popping uses the values up, so this can run once per command
    // and must come before the values that follow the axes are read.
    std::array<double, 6> axes{};
    for (double& value : axes) value = command.PopValue();
    return axes;
}

// An integer value of a command; a missing value (or one no int holds) is clamped, never
// converted undefined.
template <typename Values>
int PopInt(Values& command)
{
    return TruncateClamped(command.PopValue());
}

// A straight move's values, as StraightFeed and StraightTraverse append them.
struct StraightValues {
    // X, Y, Z, A, B, C, as `PopAxes` returns them.
    std::array<double, 6> target;
    int system;
    int mask;
    int index;
    int kind;  // 2 for a rapid, which carries none
    // Goes to the planner as the move's text once the motion hook has accepted the move, and only
    // when above zero; a preview does not use it.
    double tag;
};

// Each line consumes the next value, so the lines must keep the order in which the values were
// appended. A rapid has no kind: popping one would take the tag in its place and leave nothing for
// `tag`.
template <typename Values>
StraightValues PopStraight(Values& command, bool rapid)
{
    StraightValues move{};
    move.target = PopAxes(command);
    move.system = PopInt(command);
    move.mask = PopInt(command);
    move.index = PopInt(command);
    move.kind = rapid ? 2 : PopInt(command);
    move.tag = command.PopValue();
    return move;
}

// The centre, normal and turns stay empty for a straight move. Kind and tag are left out, as only
// the planner path uses them.
CanonSegment StraightSegment(const StraightValues& move, bool rapid)
{
    return {true, move.target, {}, {}, 0, rapid ? 1 : 0, move.system, move.mask, move.index};
}

// An arc's values, as ArcFeed appends them.
struct ArcValues {
    // These are plane coordinates, not X and Y; they get their real axes in `ArcSegment`, once the
    // plane is known.
    double first_end, second_end, first_centre, second_centre;
    // The sign gives the direction: `Scan` records an arc with turns above zero as
    // counterclockwise.
    int turns;
    double axis_end, a, b, c;
    int mask, system, index;
    double tag;
};

// The turns sit between the centre and the axis end, and the mask comes before the system, the
// reverse of a straight move. `Scan` reads the first six values in this same order, so a change
// here must be made there too.
template <typename Values>
ArcValues PopArc(Values& command)
{
    ArcValues arc{};
    arc.first_end = command.PopValue();
    arc.second_end = command.PopValue();
    arc.first_centre = command.PopValue();
    arc.second_centre = command.PopValue();
    arc.turns = PopInt(command);
    arc.axis_end = command.PopValue();
    arc.a = command.PopValue();
    arc.b = command.PopValue();
    arc.c = command.PopValue();
    arc.mask = PopInt(command);
    arc.system = PopInt(command);
    arc.index = PopInt(command);
    arc.tag = command.PopValue();
    return arc;
}

// The arc placed in X, Y, Z by the plane of `state`.
CanonSegment ArcSegment(const ArcValues& arc, const MachineState* state)
{
    // One plane serves end, centre and normal, so the three agree. The centre borrows the axis
    // value of the end: in plane 180 with end (10, 5), centre (4, 5) and axis end 2, the end is
    // {10, 2, 5}, the centre {4, 2, 5} and the normal {0, 1, 0}.
    const int plane = PlaneCode(state);
    const std::array<double, 3> end = PlacePoint(plane, arc.first_end, arc.second_end, arc.axis_end);
    return {false,
            {end[0], end[1], end[2], arc.a, arc.b, arc.c},
            PlacePoint(plane, arc.first_centre, arc.second_centre, arc.axis_end),
            PlaneNormal(plane),
            arc.turns,
            0,
            arc.system,
            arc.mask,
            arc.index};
}

// The runner's state as the planner keeps it with a block (none without a state). A run's
// state is the controller's, which other threads change under the state lock, so the copy is
// taken under it; the planner's own lock comes after that one.
class StateForPlanner {
public:
    // The lock lasts only as long as the constructor, so the planner call that follows is made
    // without it.
    StateForPlanner(ExecHost& controller, const MachineState* state)
    {
        if (!state) return;
        const qlMutexLocker lock(&controller.StateMutex());
        copy.emplace(*state);
    }
    // The pointer leads into this object, so the object must stay in scope until the planner call
    // has returned.
    MachineState* Get() { return copy ? &*copy : nullptr; }

private:
    std::optional<MachineState> copy;
};

}  // namespace

// The controller, the layer and the abort flags are held by reference or pointer and must outlive
// the runner; a flag raised during the batch is therefore seen at the next test. Without a
// caller's line counter the runner's own spare one is used, so `line_counter` can be dereferenced
// without a test.
CanonRunner::CanonRunner(ExecHost& owner, Canon& canon, TrajectoryControl* trajectoryControl, bool displayMode,
                         int* lineCounter, MachineState* machineState, int sourceLine, int* resumeLine,
                         GcodeContainer* programContainer)
    : controller(owner), layer(canon), canon_abort(owner.CanonAbortFlag()),
      generation_abort(displayMode ? owner.GenerationAbortFlag() : nullptr), trajectory(trajectoryControl),
      display(displayMode),
      line_counter(lineCounter ? lineCounter : &spare_line), state(machineState), source_line(sourceLine),
      resume_line(resumeLine), container(programContainer)
{
}

bool CanonRunner::Aborted() const
{
    // An idle machine stops a normal run but not a preview, which may run while the machine is
    // idle. The generation flag is null in normal mode, so its test comes before the dereference.
    return canon_abort || (!display && controller.GetState() == kStateIdle) ||
           (generation_abort && *generation_abort);
}

// The result is that of the last command that set one. A stop or an end sets it without leaving
// the loop, so the commands queued behind it are still carried out; only an abort or a false from
// `Execute` leaves early.
CanonRunResult CanonRunner::Run()
{
    if (layer.Empty()) return CanonRun::CANON_RUN_NOTHING;
    while (!layer.Empty()) {
        if (Aborted()) {
            layer.Clear();
            return CanonRun::CANON_RUN_NOTHING;
        }
        // Moves kept apart are recorded before the queued commands. The loop then starts over, so
        // that emptiness and abort are tested again before a queued command is taken.
        if (display && layer.HasMotionsApart()) {
            if (!AppendMotionsApart()) return CanonRun::CANON_RUN_NOTHING;
            continue;
        }
        // A preview's commands come and go a line at a time: the next line reuses them.
        std::unique_ptr<CanonCommand> owned = display ? nullptr : layer.TakeFront();
        // In normal mode `owned` keeps the command alive until the round ends; in a preview the
        // layer keeps it and the pointer is only borrowed. A null command is skipped.
        CanonCommand* command = display ? layer.TakeFrontForReuse() : owned.get();
        if (command && !Execute(*command)) break;
    }
    return result;
}

bool CanonRunner::AppendMotionsApart()
{
    // The state as it stands after the line, as for the line's queued commands.
    for (CanonMotion& motion : layer.TakeMotionsApart()) {
        // Tested before each move, since one line may have left several. Segments already handed
        // to the sink stay there after an abort.
        if (Aborted()) {
            layer.Clear();
            return false;
        }
        Append(MotionSegment(motion, state));
    }
    return true;
}

CanonSegment CanonRunner::MotionSegment(CanonMotion& motion, const MachineState* state)
{
    // The flag decides how many values are popped, so it must be known before `PopStraight` runs.
    // A code that is neither arc nor traverse is read as a straight feed. The motion's values are
    // used up, so a motion can be converted once.
    const bool rapid = motion.code == TV_CANON_STRAIGHT_TRAVERSE;
    return motion.code == TV_CANON_ARC_FEED ? ArcSegment(PopArc(motion), state)
                                            : StraightSegment(PopStraight(motion, rapid), rapid);
}

void CanonRunner::AbortBatch()
{
    layer.Clear();
}

void CanonRunner::Append(const CanonSegment& segment)
{
    if (segment_sink) segment_sink(segment);
}

void CanonRunner::WriteResumeLine()
{
    // Both pointers are optional, and the lock is taken only when there is something to copy.
    // Callers must not depend on the resume line being changed.
    if (!resume_line || !state) return;
    const qlMutexLocker lock(&controller.StateMutex());
    *resume_line = state->line_number;
}

// A non-null `centre` selects the full arc hook, which also needs `normal` and `turns`; otherwise
// the linear hook gets the target alone. On refusal the caller must return without moving the
// planner, as the result is already set.
bool CanonRunner::MotionHookRefused(const double* target, const CanonCommand& command, double tag,
                                    const double* centre, const double* normal, int turns)
{
    bool refused;
    if (centre) {
        // The arc hook wants a start point, taken from the planner's current position; it stays at
        // zero without a planner.
        double start[3] = {0.0, 0.0, 0.0};
        if (trajectory && trajectory->GetTraj())
            for (int axis = 0; axis < 3; ++axis) trajectory->GetTraj()->GetCurrentPosition(axis, &start[axis]);
        refused = controller.Hooks().MotionMoveFull(start, target, centre, normal, turns, wxString(), command.GetMachineState());
    } else {
        refused = controller.Hooks().MotionMoveLinear(target, wxString(), command.GetMachineState());
    }
    if (refused) {
        result = CanonRun::CANON_RUN_MOTION_REFUSED;
        return true;
    }
    // Set only after the hook has accepted the move and before the caller gives that move to the
    // planner, so a refused move leaves no text behind. A tag of zero or less changes nothing.
    if (tag > 0.0 && trajectory) trajectory->SetMoveText(TruncateClamped(tag));
    return false;
}

void CanonRunner::Move(CanonCommand& command, bool rapid)
{
    // The values are popped before the modes part, as both need them.
    const StraightValues move = PopStraight(command, rapid);
    if (display) {
        Append(StraightSegment(move, rapid));
        return;
    }
    // The hook is asked even without a planner, so it must come first in this test.
    if (MotionHookRefused(move.target.data(), command, move.tag) || !trajectory) return;
    // A feed carries the state of its own block; a rapid goes with the runner's state.
    StateForPlanner copy(controller, rapid ? state : nullptr);
    MachineState* blockState = rapid ? copy.Get() : command.GetMachineState();
    const std::array<double, 6>& target = move.target;
    // The feed is the one the planner holds now, set by the last feed-rate command, so the order
    // of the queue matters. The layer is marked as having motion pending only when the planner
    // reports true.
    if (trajectory->StraightMove(target[0], target[1], target[2], target[3], target[4], target[5],
                                 trajectory->GetFeed(), rapid, blockState, source_line, move.kind))
        layer.SetMotionPending(true);
}

void CanonRunner::Arc(CanonCommand& command)
{
    const ArcValues arc = PopArc(command);
    // The preview's worker holds the state lock already.
    StateForPlanner copy(controller, display ? nullptr : state);
    // The segment and the plane code given to `ArcMove` both come from this one state. Reading the
    // live state twice could pair the points of one plane with the code of another.
    MachineState* arcState = display ? state : copy.Get();
    const CanonSegment segment = ArcSegment(arc, arcState);
    if (display) {
        Append(segment);
        return;
    }
    const std::array<double, 6>& target = segment.end;
    if (MotionHookRefused(target.data(), command, arc.tag, segment.centre.data(), segment.normal.data(),
                          arc.turns) ||
        !trajectory)
        return;
    if (trajectory->ArcMove(target[0], target[1], target[2], arc.a, arc.b, arc.c, segment.centre[0],
                            segment.centre[1], segment.centre[2], trajectory->GetFeed(), PlaneCode(arcState),
                            arc.turns, arcState, source_line, 3))
        layer.SetMotionPending(true);
}

void CanonRunner::ThreadMove(CanonCommand& command)
{
    // A thread move queues only the index and the tag after its axes. A preview therefore takes
    // the coordinate system from the state, or 0 when there is none, and passes all axes as the
    // mask.
    const std::array<double, 6> target = PopAxes(command);
    const int index = PopInt(command);
    const double tag = command.PopValue();
    if (display) {
        const double* system = state ? state->modal_group[kGroupCoordinateSystem - 1] : nullptr;
        Append({true, target, {}, {}, 0, 0, system ? TruncateClamped(*system) : 0, Canon::kAllAxes, index});
        return;
    }
    // The motion back end cuts the thread; the planner only brackets it with the sync flag.
    if (MotionHookRefused(target.data(), command, tag) || !trajectory) return;
    trajectory->SetSpindleSync(true);
    trajectory->SetSpindleSync(false);
}

void CanonRunner::RigidTap(CanonCommand& command)
{
    // Bottom and top come before A, B and C, so `PopAxes` would misread this command. A preview
    // records two straight moves: down to the bottom, then back to the top at the same X and Y.
    const double x = command.PopValue();
    const double y = command.PopValue();
    const double bottom = command.PopValue();
    const double top = command.PopValue();
    const double a = command.PopValue();
    const double b = command.PopValue();
    const double c = command.PopValue();
    const int system = PopInt(command);
    const int mask = PopInt(command);
    const int index = PopInt(command);
    const double tag = command.PopValue();
    if (display) {
        Append({true, {x, y, bottom, a, b, c}, {}, {}, 0, 0, system, mask, index});
        Append({true, {x, y, top, a, b, c}, {}, {}, 0, 0, system, mask, index});
        return;
    }
    const std::array<double, 6> target{x, y, bottom, a, b, c};
    // The return value is not needed: a refusal is already in `result`, and no planner move
    // follows.
    MotionHookRefused(target.data(), command, tag);
}

void CanonRunner::Spindle(CanonCommand& command, int direction)
{
    // The wait flag is the command's only value read here; the direction comes from the command
    // type, as 1, -1 or 0 for stop. The planner sync is queued after the spindle has been
    // switched.
    const bool wait = command.PopValue() != 0.0;
    if (display) return;
    controller.SwitchSpindle(direction, wait);
    if (direction == 1) ++controller.GetStatistics().m3;
    if (direction == -1) ++controller.GetStatistics().m4;
    QueueSync(direction == 1    ? TrajectoryControl::kSyncSpindleForward
              : direction == -1 ? TrajectoryControl::kSyncSpindleReverse
                                : TrajectoryControl::kSyncSpindleStop);
}

void CanonRunner::Tap(int event, const wxString& refusal)
{
    if (display) return;
    // Only a return of 1 means that the event was taken. Otherwise the refusal is logged and
    // shown, and the batch ends with a stop result.
    if (controller.PostEvent(static_cast<StateEventId>(event), __FILE__, __LINE__) == 1) return;
    controller.Log(refusal);
    controller.SetLastError(refusal);
    result = CanonRun::TV_CANON_STOP;
}

void CanonRunner::Hold(CanonCommand& command)
{
    // The text is shown and sent before the wait, so the operator can read it while the run stands
    // still. A preview neither shows it nor waits, but still writes the resume line.
    if (!display) {
        controller.LogAt(__FILE__, __LINE__, "Waiting for Start Cycle: TV_CANON_HOLD.");
        const wxString text = command.GetText();
        controller.SetLastError(text);
        controller.Hooks().MotionSend(text, nullptr);
        controller.WaitCycleStart();
        result = CanonRun::TV_CANON_HOLD;
    }
    WriteResumeLine();
}

bool CanonRunner::Probe(CanonCommand& command)
{
    const std::array<double, 6> target = PopAxes(command);
    const int probe = PopInt(command);
    controller.SetProbeTarget(target, probe);
    if (!display) {
        using namespace std::chrono_literals;
        // In single block the probe waits here until the machine leaves that state or the
        // controller shuts down.
        if (controller.Hooks().GetInputSignal(SIGNAL_SINGLE_BLOCK))
            while (controller.GetState() == kStateFileSingleBlock && !controller.IsShuttingDown())
                std::this_thread::sleep_for(10ms);
        // A probe signal that is active before the move ends the batch. The queue is cleared so
        // that no later command runs without a probe result, and the false return makes `Run`
        // leave its loop.
        if (controller.Hooks().GetInputSignal(ProbeInputSignal(probe))) {
            controller.SetLastError("Probing signal active!  Cannot continue.");
            controller.Log("Probe signal active while trying to start probe cycle!");
            result = CanonRun::CANON_RUN_PROBE_ACTIVE;
            AbortBatch();
            return false;
        }
        if (controller.PostEvent(evtStartProbe, __FILE__, __LINE__) != 1) {
            controller.SetLastError("Can't transition from RUNNING to PROBING");
        } else {
            // The probing state follows the taken event at once; a machine that never gets
            // there does not hold the run for longer than kProbeStateWaitMs.
            for (int waited = 0; waited < kProbeStateWaitMs; ++waited) {
                const StateNumber now = controller.GetState();
                if (now == kStateFileProbing || now == kStateMdiProbing || controller.IsShuttingDown()) break;
                std::this_thread::sleep_for(1ms);
            }
        }
    }
    // Without a back end that probes by itself the planner runs the probe move.
    if (trajectory) {
        trajectory->SetProbing(true);
        QueueSync(TrajectoryControl::kSyncProbe);
    }
    controller.SetProbeDone(false);
    return true;
}

void CanonRunner::QueueSubSync(int changed)
{
    // 1 means that the source changed. Callers sort out negative values first, so what remains is
    // a plain sync.
    QueueSync(changed == 1 ? TrajectoryControl::kSyncSourceChange : TrajectoryControl::kSyncPlain);
}

void CanonRunner::QueueSync(int syncCode)
{
    // Most handlers call this without testing for a planner themselves. The state is copied at the
    // time of the call, so changes to the state must be made before it.
    if (!trajectory) return;
    StateForPlanner copy(controller, state);
    trajectory->QueueSync(copy.Get(), source_line, syncCode);
}

void CanonRunner::CallSub(CanonCommand& command)
{
    const int number = PopInt(command);
    const int repeat = PopInt(command);
    const int label = PopInt(command);
    // `arguments` points into this local array and is valid only within this method; null tells
    // the container that the call gave no arguments.
    const std::array<double, CanonCommand::kArgumentCount> given = command.GivenArgs();
    const double* arguments = command.HasArgs() ? given.data() : nullptr;
    const bool named = command.HasText();
    // A name takes precedence, so a negative number matters only without one: number -1 with a
    // text goes on, number -1 alone stops the batch.
    if (!named && number < 0) {
        controller.SetLastError("Invalid sub program number.  Can't continue.");
        result = CanonRun::TV_CANON_STOP;
        return;
    }
    // Starting at -1 makes a missing container or state end like a sub-program that was not found.
    int changed = -1;
    if (container && state) {
        // A run changes the controller's state here, which other threads read under this lock.
        const qlMutexLocker lock(&controller.StateMutex());
        changed = container->CallSub(named ? command.GetText() : wxString(), number, repeat, label, *state,
                                     *line_counter, arguments);
    }
    if (changed < 0) {
        // Running on past a call that found nothing would cut the program's own lines.
        controller.SetLastError("Sub program not found.  Can't continue.");
        result = CanonRun::TV_CANON_STOP;
        return;
    }
    // The state lock has been released by now, and `QueueSync` takes it again for its copy, which
    // thus holds the state after the call.
    QueueSubSync(changed);
}

void CanonRunner::ReturnSub(CanonCommand& command)
{
    const int target = PopInt(command);
    int changed = -1;
    if (container && state) {
        const qlMutexLocker lock(&controller.StateMutex());
        // `Scan` passes false as the last argument to keep the frame; a run passes true.
        changed = container->ReturnSub(*state, *line_counter, target, true);
    }
    // With no caller to return to, or no container or state, the batch ends as a rerun and no sync
    // is queued.
    if (changed < 0) {
        result = CanonRun::TV_CANON_RERUN;
        return;
    }
    QueueSubSync(changed);
}

void CanonRunner::OverrideEnable(CanonCommand& command, int kind, const char* text)
{
    const int value = PopInt(command);
    if (display || !trajectory) return;
    TrajAuxRecord record;
    record.kind = kind;
    record.value = value;
    std::strncpy(record.text, text, sizeof(record.text) - 1);
    trajectory->QueueAux(command.GetMachineState(), &record, source_line, -1);
}

bool CanonRunner::Execute(CanonCommand& command)
{
    // Each case pops just the values its command carries. Only the probe can return false; other
    // failures are told through `result`.
    switch (command.GetType()) {
    case TV_CANON_STRAIGHT_FEED: Move(command, false); break;
    case TV_CANON_STRAIGHT_TRAVERSE: Move(command, true); break;
    case TV_CANON_SET_FEED_RATE: {
        const double feed = command.PopValue();
        if (trajectory) trajectory->SetFeed(feed);
        break;
    }
    case TV_CANON_ARC_FEED: Arc(command); break;
    case TV_CANON_DWELL: {
        // The time is capped in seconds before it is turned into milliseconds, so a huge value
        // cannot reach the conversion: 2.5 becomes 2500. Zero or a negative time is still queued
        // to the planner but causes no wait.
        const double seconds = command.PopValue();
        if (trajectory && !display) {
            StateForPlanner copy(controller, state);
            trajectory->QueueDwell(seconds, copy.Get(), source_line);
        }
        // Without a motion back end to signal the dwell's end, the wait lasts the dwell time.
        if (!display && seconds > 0.0)
            controller.WaitMotionCondition(TruncateClamped(std::min(seconds, Canon::kMaxDwellSeconds) * 1000.0));
        break;
    }
    case TV_CANON_SPINDLE_CW: Spindle(command, 1); break;
    case TV_CANON_SPINDLE_CCW: Spindle(command, -1); break;
    case TV_CANON_SPINDLE_STOP: Spindle(command, 0); break;
    case TV_CANON_FLOOD_OFF:
    case TV_CANON_FLOOD_ON:
        // One call serves both types: the comparison is true for the on command and false for the
        // off command.
        if (!display) controller.Hooks().SetOutputSignal(SIGNAL_FLOOD, command.GetType() == TV_CANON_FLOOD_ON);
        break;
    case TV_CANON_MIST_ON:
    case TV_CANON_MIST_OFF:
        if (!display) controller.Hooks().SetOutputSignal(SIGNAL_MIST, command.GetType() == TV_CANON_MIST_ON);
        break;
    case TV_CANON_THREAD_MOVE: ThreadMove(command); break;
    case TV_CANON_CSS_ON: controller.SetSpindleCSSMode(true); break;
    case TV_CANON_CSS_OFF: controller.SetSpindleCSSMode(false); break;
    case TV_CANON_CODE_128: QueueSync(TrajectoryControl::kSyncPlain); break;
    case TV_CANON_SET_CSS_LIMIT:
        // The limit comes from the state, not from the command, so it is read under the state
        // lock.
        if (state) {
            const qlMutexLocker lock(&controller.StateMutex());
            controller.SetSpindleCSSLimit(*state->css_limit);
        }
        controller.SetSpindleCSSMode(true);
        break;
    case TV_CANON_ORIENT_SPINDLE: {
        const double angle = command.PopValue();
        const int direction = PopInt(command);
        if (!display) controller.OrientSpindle(angle, direction);
        break;
    }
    case TV_CANON_TAP_START:
    case TV_CANON_TAP_START_ALT: Tap(evtStartTap, "Can't transition from RUNNING to TAPPING"); break;
    case TV_CANON_TAP_END:
    case TV_CANON_TAP_END_ALT: Tap(evtStopTap, "Can't transition from TAPPING to RUNNING"); break;
    case TV_CANON_RIGID_TAP: RigidTap(command); break;
    // Nothing waits unless the controller's wait-for-spindle switch is on.
    case TV_CANON_WAIT_SPINDLE: controller.WaitForSpindleSpeed(); break;
    case TV_CANON_STOP:
        result = CanonRun::TV_CANON_STOP;
        WriteResumeLine();
        break;
    case TV_CANON_OP_STOP:
        result = CanonRun::TV_CANON_OP_STOP;
        WriteResumeLine();
        break;
    case TV_CANON_END:
        // A rewind outranks an end whichever comes first: rewind then end keeps the rewind, and
        // end then rewind replaces the end.
        if (result != CanonRun::TV_CANON_REWIND) result = CanonRun::TV_CANON_END;
        WriteResumeLine();
        break;
    case TV_CANON_SUB_CALL: CallSub(command); break;
    case TV_CANON_SUB_RETURN: ReturnSub(command); break;
    case TV_CANON_MACRO:
    case TV_CANON_MACRO_ARGS:
        // Only the exact text "m6" is counted; "M6" or "m06" would not be.
        if (command.GetUtf8Text() == "m6") ++controller.GetStatistics().m6;
        break;
    case TV_CANON_STRAIGHT_PROBE: return Probe(command);
    case TV_CANON_REWIND: result = CanonRun::TV_CANON_REWIND; break;
    case TV_CANON_COMMENT:
        if (!display && controller.GetPreferences().comments_in_messages) controller.SetLastError(command.GetText());
        break;
    case TV_CANON_HOLD: Hold(command); break;
    case TV_CANON_WAIT_INPUT: {
        // Input, mode and timeout are popped in this order into named values, since the order in
        // which call arguments are evaluated is not fixed in C++.
        const int input = PopInt(command);
        const int mode = PopInt(command);
        const double timeout = command.PopValue();
        if (!display) controller.WaitSignal(input, mode, timeout);
        break;
    }
    case TV_CANON_COUNT_PART: controller.CountPart(); break;
    case TV_CANON_FEED_HOLD_ENABLE: OverrideEnable(command, TrajAuxRecord::kFeedHold, "Feed Hold Enable"); break;
    case TV_CANON_FEED_OVERRIDE_ENABLE:
        OverrideEnable(command, TrajAuxRecord::kFeedOverride, "Feed Rate Override Enable");
        break;
    case TV_CANON_SPINDLE_OVERRIDE_ENABLE:
        OverrideEnable(command, TrajAuxRecord::kSpindleOverride, "Spindle Rate Override Enable");
        break;
    case TV_CANON_CODE_999: result = CanonRun::CANON_RUN_CODE_999; break;
    default: break;  // the command goes with its values
    }
    return true;
}

CanonRunResult CanonRunner::Scan(ExecHost& controller, Canon* layer, int* lineCounter, MachineState* state,
                                 GcodeContainer* container, double startX, double startY, double startZ, bool* found)
{
    bool spareFound = false;
    bool& recorded = found ? *found : spareFound;
    // Cleared before the early returns, so the caller's flag is valid even when the layer is
    // missing or empty.
    recorded = false;
    if (!layer) return CanonRun::CANON_RUN_SCAN_EMPTY;
    // Held until the scan returns, so the queue and the look-ahead record change together for
    // others that take this lock.
    qlMutexLocker lock(&layer->Mutex());
    if (layer->Empty()) return CanonRun::CANON_RUN_SCAN_EMPTY;

    int spareLine = 0;
    int& line = lineCounter ? *lineCounter : spareLine;
    // Read once, so a sub-program call that changes the state does not change the plane within
    // this scan.
    const int plane = PlaneCode(state);
    CanonRunResult result = CanonRun::CANON_RUN_OK;
    // The sub-program call is the runner's own, without the planner sync.
    CanonRunner calls(controller, *layer, nullptr, true, &line, state, -1, nullptr, container);
    while (std::unique_ptr<CanonCommand> command = layer->TakeFront()) {
        switch (command->GetType()) {
        case TV_CANON_STRAIGHT_FEED:
        case TV_CANON_STRAIGHT_TRAVERSE:
        case TV_CANON_THREAD_MOVE: {
            // Feed, traverse and thread move all begin with the six axes, so one case can serve
            // them; the remaining values are dropped.
            const std::array<double, 6> end = PopAxes(*command);
            while (command->ValueCount() > 0) command->PopValue();
            // Each qualifying move overwrites the last: from X0, moves to X5, X10 and back to X0
            // leave X10 in the record.
            if (LeavesStart(plane, end[0], end[1], end[2], startX, startY, startZ)) {
                WriteLookAhead(layer->LookAhead(), true, {end[0], end[1], end[2]}, {}, false);
                recorded = true;
            }
            break;
        }
        case TV_CANON_ARC_FEED: {
            const double firstEnd = command->PopValue();
            const double secondEnd = command->PopValue();
            const double firstCentre = command->PopValue();
            const double secondCentre = command->PopValue();
            const int turns = PopInt(*command);
            const double axisEnd = command->PopValue();
            // An arc is recorded without the start test, because a full circle ends where it began
            // and would otherwise be missed.
            WriteLookAhead(layer->LookAhead(), false, PlacePoint(plane, firstEnd, secondEnd, axisEnd),
                           PlacePoint(plane, firstCentre, secondCentre, axisEnd), turns > 0);
            recorded = true;
            break;
        }
        case TV_CANON_END:
            if (result != CanonRun::TV_CANON_REWIND) result = CanonRun::TV_CANON_END;
            break;
        case TV_CANON_REWIND: result = CanonRun::TV_CANON_REWIND; break;
        case TV_CANON_SUB_CALL:
            // The borrowed runner shares the line counter and the state, so the call moves both.
            // It has no planner, which makes its sync return at once. Only a result other than OK
            // is taken over, so a successful call does not wipe out an earlier end or rewind.
            calls.Execute(*command);
            if (calls.GetResult() != CanonRun::CANON_RUN_OK) result = calls.GetResult();
            break;
        case TV_CANON_SUB_RETURN: {
            const int target = PopInt(*command);
            // The frame stays: the scan puts the caller's call stack back afterwards.
            if (!container || !state || container->ReturnSub(*state, line, target, false) < 0)
                result = CanonRun::TV_CANON_RERUN;
            break;
        }
        default: break;
        }
    }
    return result;
}
