#pragma once
// The reference interpreter of the differential tests: `rs274` from Debian's linuxcnc-uspace is
// a stand-alone RS274NGC interpreter that prints the canonical machining calls of a program,
// one a line ("   12 N..... STRAIGHT_FEED(1.0000, 2.0000, ...)"). This runs it on a program and
// reads back every straight move and arc in machine coordinates and millimetres, with what the
// machine is told besides the path (feed, spindle, coolant, overrides, dwells and stops), so
// that our own interpreter's moves can be compared with them.
#include "core/interp/PoseMath.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Rs274Reference {

enum class MoveKind { Traverse, Feed, Arc, Probe };

// What the machine runs a move under besides its path.
struct Settings {
    double feed = 0;              // millimetres a minute (an inverse-time move's own), or a revolution
    bool per_revolution = false;  // G95
    double speed = 0;             // the spindle's, revolutions a minute
    int direction = 0;            // 1 clockwise, -1 counter-clockwise, 0 stopped
    bool mist = false;
    bool flood = false;
    bool feed_override = true;    // M48 on, M49 off
    bool speed_override = true;
};

// What the machine is told between moves that is no lasting setting.
enum class EventKind { Dwell, Stop, OptionalStop, End };

struct Event {
    EventKind kind = EventKind::Dwell;
    double seconds = 0;       // a dwell's
    std::size_t moves = 0;    // the moves before it
    int call = 0;             // the call's number in rs274's output
};

struct Move {
    MoveKind kind = MoveKind::Feed;
    int call = 0;        // the call's number in rs274's output
    bool inch = false;   // printed in inches: its values were rounded to 0.0001 inch
    pose_cart start;     // machine coordinates in millimetres (work and G92/G52 offsets added)
    pose_cart end;
    pose_cart program_end;  // the end in the active coordinate system, millimetres
    pose_cart work;         // the work offset (G54 to G59.3) in force, millimetres
    double a = 0, b = 0, c = 0;  // rotary axes as printed
    // Arcs only. The centre's coordinate along the normal is the start's.
    pose_cart centre;
    pose_cart normal;    // (0, 0, 1) for G17, (0, 1, 0) for G18, (1, 0, 0) for G19
    int plane = 0;       // 170, 180 or 190
    int turn = 0;        // rs274's rotation: > 0 counter-clockwise about the normal, |turn| passes
    Settings settings;   // in force when the move starts
};

struct Trace {
    std::vector<Move> moves;
    std::vector<Event> events;
    std::string error;   // empty when rs274 ran the program to its end and the trace was read whole
};

// Reads the lines rs274 printed. Only the calls that move, change the frame of the moves (units,
// plane, work, G92 and tool length offsets), change the settings or are events are looked at;
// an unreadable line, a call with too few values or an XY rotation (not followed here) ends
// the trace with an error.
Trace ParseTrace(const std::vector<std::string>& lines);

// A tool table for rs274: tool n (from 1) in pocket n with the n-th value, in inches, under the
// key ('D' diameters, 'Z' lengths).
std::string ToolTable(char key, const std::vector<double>& inches);

// The path of rs274 on PATH, or empty when it is not installed.
std::string FindRs274();

// Runs rs274 on a program file with the tool table (lines as "T1 P1 D0.5 ;comment"; rs274
// reads the diameters in inches) and an empty parameter file of its own,
// written into the folder: the trace goes to the canon file, what it says to the messages file.
// The wait status of rs274, or -1 when it could not be started; the processor time it took
// (user and system) goes to cpu_seconds when that is given.
int Interpret(const std::string& rs274, const std::filesystem::path& folder, const std::string& program,
              const std::string& canon, const std::string& messages, double* cpu_seconds = nullptr,
              std::string_view tool_table = {});

// Runs rs274 on the program in a fresh temporary folder, with the tool table (lines as
// "T1 P1 D0.5 ;comment"; rs274 reads the diameters in inches) and an empty parameter file of
// its own, and reads its trace. On failure the error holds rs274's message.
Trace Run(const std::string& rs274, std::string_view program, std::string_view tool_table = {});


}  // namespace Rs274Reference
