/*
 * Executes a G-code program line by line on a real interpreter and canonical runner, and turns
 * each segment the runner draws into a move of a trace that can be compared with a reference. For
 * each line the interpreter fills the canon's queue, the settings are read from that queue, and
 * only then does the runner empty it into the recording callback. The callback pairs each segment
 * with the settings queued for it and chains it to the previous end point, so the queue reader,
 * the position and the trace live for the whole program. A separate comparison checks one recorded
 * move against an expected one.
 */
#include "tests/core/interp/DrawnMoves.h"

#include "core/controller/Controller.h"
#include "core/exec/CanonRunner.h"
#include "core/interp/Canon.h"
#include "core/interp/InterpreterErrors.h"
#include "core/interp/MillInterpreter.h"
#include "core/interp/lathe/LatheInterpreter.h"
#include "core/machine/CoreToolTable.h"
#include "core/program/GcodeString.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>

namespace DrawnMoves {
namespace {

using Rs274Reference::Move;
using Rs274Reference::MoveKind;

// The plane as its G-code times ten: a normal along Z gives 170 (G17), along Y 180 (G18),
// otherwise 190 (G19). The sign does not matter, so {0, 0, -1} is 170 too.
int PlaneOf(const std::array<double, 3>& normal)
{
    return normal[2] != 0 ? 170 : normal[1] != 0 ? 180 : 190;
}

// Leaves out each axis whose component in skipped is not zero, so a normal of {0, 0, 1} compares X
// and Y only. The default of all zeros compares all three.
void ExpectNear(pose_cart ours, pose_cart expected, double tolerance, const std::string& what,
                pose_cart skipped = {0, 0, 0})
{
    if (skipped.x == 0) {
        EXPECT_NEAR(ours.x, expected.x, tolerance) << what << " X";
    }
    if (skipped.y == 0) {
        EXPECT_NEAR(ours.y, expected.y, tolerance) << what << " Y";
    }
    if (skipped.z == 0) {
        EXPECT_NEAR(ours.z, expected.z, tolerance) << what << " Z";
    }
}

// The settings and events our interpreter gives the machine for a line, read before the
// runner carries out the line's queue: the spindle direction and coolant the line switched at
// once (as a run does where no M-code macro takes the code), then the queue's commands in
// order, each move the runner draws from it taking the settings in force at its place.
class QueuedSettings {
public:
    // Settings carry over from line to line, so a feed set once holds for later moves. The values
    // taken from the state come first and the queue's own commands then override them from their
    // place on.
    void Read(Canon& canon, const MachineState& state, Rs274Reference::Trace& trace)
    {
        using Rs274Reference::EventKind;
        settings.per_revolution = state.parameters[kFeedModeParameter] == kPerRevolution;
        settings.direction = state.spindle_direction == kClockwise          ? 1
                           : state.spindle_direction == kCounterClockwise ? -1
                                                                          : 0;
        settings.mist = state.mist_on;
        settings.flood = state.flood_on;
        // An event's place is the index of the move that follows it. With 5 moves drawn and 2 of
        // this line still pending, a dwell is put at 7, before the move of that index.
        const auto event = [&](EventKind kind, double seconds = 0) {
            trace.events.push_back({kind, seconds, trace.moves.size() + pending.size()});
        };
        for (const std::unique_ptr<CanonCommand>& command : canon.Queue()) {
            const double value = command->PeekValue(0);
            switch (command->GetType()) {
            case TV_CANON_STRAIGHT_FEED:
            case TV_CANON_STRAIGHT_TRAVERSE:
            case TV_CANON_ARC_FEED:
            case TV_CANON_THREAD_MOVE: pending.push_back(settings); break;
            // A rigid tap is drawn as two moves, so it needs two entries. The number pushed for a
            // command must equal the segments the runner draws from it, or later moves take the
            // settings of another place.
            case TV_CANON_RIGID_TAP: pending.insert(pending.end(), 2, settings); break;
            case TV_CANON_SET_FEED_RATE: settings.feed = value; break;
            case TV_CANON_SPINDLE_SPEED: settings.speed = value; break;
            case TV_CANON_SPINDLE_CW: settings.direction = 1; break;
            case TV_CANON_SPINDLE_CCW: settings.direction = -1; break;
            case TV_CANON_SPINDLE_STOP: settings.direction = 0; break;
            case TV_CANON_MIST_ON: settings.mist = true; break;
            case TV_CANON_MIST_OFF: settings.mist = false; break;
            case TV_CANON_FLOOD_ON: settings.flood = true; break;
            case TV_CANON_FLOOD_OFF: settings.flood = false; break;
            case TV_CANON_FEED_OVERRIDE_ENABLE: settings.feed_override = value != 0; break;
            case TV_CANON_SPINDLE_OVERRIDE_ENABLE: settings.speed_override = value != 0; break;
            case TV_CANON_DWELL: event(EventKind::Dwell, value); break;
            case TV_CANON_STOP: event(EventKind::Stop); break;
            case TV_CANON_OP_STOP: event(EventKind::OptionalStop); break;
            case TV_CANON_END: event(EventKind::End); break;
            default: break;
            }
        }
    }

    // The settings of the next move drawn.
    Rs274Reference::Settings Next()
    {
        // A segment without an entry of its own gets the settings in force at the end of the line.
        if (pending.empty()) return settings;
        const Rs274Reference::Settings next = pending.front();
        pending.pop_front();
        return next;
    }

private:
    static constexpr int kFeedModeParameter = 4005;
    static constexpr double kPerRevolution = 950;
    static constexpr int kClockwise = 2, kCounterClockwise = 3;  // the state's spindle directions

    Rs274Reference::Settings settings;
    std::deque<Rs274Reference::Settings> pending;
};

}  // namespace

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line: "G0 X1\nM30\n" gives two lines, and empty text gives
    // none.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

Rs274Reference::Trace Of(const std::vector<std::string>& program, Machine machine,
                         const std::vector<double>& tool_radii, const std::vector<double>& tool_lengths)
{
    const bool lathe = machine != Machine::kMill;
    Controller controller;
    MachineState state;
    GcodeString source{&controller};
    std::string text;
    // One newline per program line keeps the source's line numbers equal to the indexes in
    // program, which goto_line relies on below.
    for (const std::string& line : program) text += line + "\n";
    source.SetUtf8(text);  // where jumps and sub-program calls find their lines
    Canon canon{&controller, &state};
    std::unique_ptr<MillInterpreter> dialect;
    if (lathe) dialect = std::make_unique<LatheInterpreter>(&canon, &source, &state);
    else dialect = std::make_unique<MillInterpreter>(&canon, &source, &state);
    MillInterpreter& interp = *dialect;
    state.diameter_mode = machine == Machine::kDiameterLathe;
    state.machine_mode = machine == Machine::kDiameterLathe ? 1 : machine == Machine::kRadiusLathe ? 2 : 0;
    interp.init_modal_state(210, 10.0, 0, 0, 0);
    // The two lists may differ in length; a tool beyond the end of one keeps the value it had for
    // that field.
    for (std::size_t i = 0; i < tool_radii.size(); ++i)
        interp.set_tool_value(CoreToolTable::TOOL_RADIUS, int(i + 1), tool_radii[i]);
    for (std::size_t i = 0; i < tool_lengths.size(); ++i)
        interp.set_tool_value(CoreToolTable::TOOL_Z_OFFSET, int(i + 1), tool_lengths[i]);

    Rs274Reference::Trace trace;
    pose_cart position{0, 0, 0};
    QueuedSettings queued;
    const auto record = [&](const CanonSegment& s) {
        Move move;
        move.settings = queued.Next();
        move.start = position;
        // Bit 0 of the mask is X, bit 1 Y and bit 2 Z. A mask of 5 takes X and Z from the segment
        // and keeps the previous Y.
        const auto axis = [&s](int index, double previous) { return (s.mask >> index & 1) ? s.end[index] : previous; };
        move.end = {axis(0, position.x), axis(1, position.y), axis(2, position.z)};
        move.a = s.end[3];
        move.b = s.end[4];
        move.c = s.end[5];
        if (s.straight) {
            move.kind = s.rapid ? MoveKind::Traverse : MoveKind::Feed;
        } else {
            move.kind = MoveKind::Arc;
            move.centre = {s.centre[0], s.centre[1], s.centre[2]};
            move.normal = {s.normal[0], s.normal[1], s.normal[2]};
            move.plane = PlaneOf(s.normal);
            move.turn = s.turns;
        }
        // The next move starts here, and its masked-out axes take their values from here.
        position = move.end;
        trace.moves.push_back(move);
    };
    int line = 0;
    // Counts executions, not lines of text, so a loop's body counts again on each pass.
    for (int executed = 0; line < int(program.size()); ++line) {
        if (++executed > kMostLinesExecuted) {
            trace.error = "line " + std::to_string(line + 1) + ": more than " + std::to_string(kMostLinesExecuted) +
                          " lines executed";
            return trace;
        }
        const int result = interp.rs274ngc_execute(program[std::size_t(line)].c_str(), line, false, 0);
        const bool jump = result == GCodeInterpreter::kJump;
        // A jump is let through before the success test. Result 2 ends the trace with an error
        // even when IsLineResultSuccess accepts it.
        if (!jump && (!IsLineResultSuccess(result) || result == 2)) {
            char text[2048];
            get_error_text(result, text, sizeof text);
            trace.error = "line " + std::to_string(line + 1) + ": " + text;
            return trace;
        }
        // The runner's callback takes one pending entry per segment, so the line's settings must
        // be waiting before Run. The place of an event also counts on none of this line's moves
        // being drawn yet.
        queued.Read(canon, state, trace);
        CanonRunner runner(controller, canon, controller.GetTrajectoryControl(), true, &line, &state, -1, nullptr,
                           &source);
        runner.SetSegmentSink(record);
        runner.Run();
        // The loop's ++line follows, so a jump to index 12 stores 11 here. The line's own queue
        // has already run by then.
        if (jump) line = interp.goto_line - 1;
        // Tested after the runner, so what the closing line queued is still part of the trace.
        if (result == 1 || result == 3) break;  // program end, closing "%"
    }
    return trace;
}

void ExpectSame(const Move& ours, const Move& expected, const std::string& at)
{
    // The reference's move decides the tolerance, because its printed digits are the coarser side.
    const double tolerance = expected.inch ? kInchTolerance : kMillimetreTolerance;
    EXPECT_EQ(ours.kind, expected.kind) << at;
    ExpectNear(ours.end, expected.end, tolerance, at + " end");
    // Rotary axes are degrees on both sides, printed to 0.0001.
    EXPECT_NEAR(ours.a, expected.a, kMillimetreTolerance) << at << " A";
    EXPECT_NEAR(ours.b, expected.b, kMillimetreTolerance) << at << " B";
    EXPECT_NEAR(ours.c, expected.c, kMillimetreTolerance) << at << " C";
    // The expected kind decides: if an arc was expected and ours is straight, the arc fields are
    // still compared and reported.
    if (expected.kind != MoveKind::Arc) return;
    EXPECT_EQ(ours.plane, expected.plane) << at;
    EXPECT_EQ(ours.turn, expected.turn) << at;
    // Passing the normal leaves out the centre's coordinate along it: for an arc in XY only X and
    // Y are compared.
    ExpectNear(ours.centre, expected.centre, tolerance, at + " centre", expected.normal);
}

}  // namespace DrawnMoves
