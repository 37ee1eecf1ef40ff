/*
 * Runs the `rs274` interpreter as a child process and turns the text it prints into moves and
 * events. Run writes the program into a temporary folder, Interpret spawns rs274 there under a
 * machine-wide lock and waits for it, and ParseTrace reads the resulting canon file line by line.
 * ParseTrace carries two pieces of state from call to call: a Frame (units, offsets, plane, last
 * position) and the Settings. Setting and frame calls update them, and each move takes a copy, so
 * the order of the lines decides what a move means.
 */
#include "tests/core/interp/Rs274Reference.h"

#include "common/Numbers.h"
#include "common/TextFile.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

// POSIX leaves this declaration to the program; Interpret passes it on so that rs274 runs with the
// environment of the test.
extern char** environ;

namespace Rs274Reference {
namespace {

// The cast to unsigned char matters: isspace is undefined for negative char values, which bytes
// above 127 are where char is signed.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// "   12 N..... NAME(arguments)": the call number, the name and the text between the brackets.
struct Call {
    // The two views point into the line given to SplitCall, so a Call must not outlive that
    // string.
    int number = 0;
    std::string_view name;
    std::string_view arguments;
};

// Peels the line from the left: number, N word, then the name up to the first bracket. The
// arguments run from that first bracket to the closing one at the very end, so commas and brackets
// inside a comment's text stay part of them. On false, the call may be partly filled.
bool SplitCall(std::string_view line, Call& call)
{
    line = Trim(line);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || !Numbers::ParseInt(line.substr(0, blank), call.number)) return false;
    line = Trim(line.substr(blank));
    if (line.empty() || line.front() != 'N') return false;  // the block's N word, "N....." without
    const std::size_t name = line.find(' ');
    if (name == std::string_view::npos) return false;
    line = Trim(line.substr(name));
    const std::size_t open = line.find('(');
    if (open == std::string_view::npos || line.back() != ')') return false;
    call.name = line.substr(0, open);
    // The 2 stands for both brackets: "DWELL()" has 7 characters with the bracket at 5, which
    // leaves 7 - 5 - 2 = 0 for the arguments.
    call.arguments = line.substr(open + 1, line.size() - open - 2);
    return !call.name.empty();
}

// Reads comma-separated numbers and fails on the first item that is empty or no number, so "" and
// "1," are both refused. The values read before a failure stay in the vector.
bool ReadNumbers(std::string_view arguments, std::vector<double>& values)
{
    values.clear();
    while (true) {
        const std::size_t comma = arguments.find(',');
        // Without a comma the position is npos, and substr then takes everything that is left.
        const std::string_view item = Trim(arguments.substr(0, comma));
        double value;
        if (item.empty() || !Numbers::ParseDouble(item, value)) return false;
        values.push_back(value);
        if (comma == std::string_view::npos) return true;
        arguments.remove_prefix(comma + 1);
    }
}

// Positions as rs274 prints them are in the program's units and in the active coordinate
// system; the machine position adds the work offset and the G92/G52 offset.
struct Frame {
    // Millimetres for one printed unit. The offsets below are converted when they are read, so a
    // later change of units leaves them as they are.
    double to_mm = 1;
    pose_cart work, g92;
    double tool_z = 0;  // the tool length offset
    int plane = 170;
    pose_cart position;  // machine, millimetres; rs274 starts at the origin

    pose_cart Millimetres(double x, double y, double z) const { return {x * to_mm, y * to_mm, z * to_mm}; }
    // Expects millimetres already: convert with Millimetres first, or the offsets are added in a
    // different unit. The tool length acts on Z alone.
    pose_cart Machine(pose_cart program) const
    {
        return {program.x + work.x + g92.x, program.y + work.y + g92.y, program.z + work.z + g92.z + tool_z};
    }
};

pose_cart Normal(int plane)
{
    return plane == 170 ? pose_cart{0, 0, 1} : plane == 180 ? pose_cart{0, 1, 0} : pose_cart{1, 0, 0};
}

// An arc's printed values: end (first, second), centre (first, second), rotation, end along the
// axis. The plane fixes which axes first, second and axis are: XY, ZX with Y, YZ with X.
void ReadArc(const std::vector<double>& v, Frame& frame, Move& move)
{
    // v[4] is the rotation and v[6] to v[8] are the rotary axes; the caller has checked that nine
    // values are there.
    const double first = v[0], second = v[1], c_first = v[2], c_second = v[3], axis = v[5];
    pose_cart end, centre;
    const pose_cart start = frame.position;
    switch (frame.plane) {
    case 170:
        end = frame.Millimetres(first, second, axis);
        // The 0 is only a placeholder for the axis the arc does not print a centre for. Machine
        // adds the offsets to it too, so the next line replaces it with the start's coordinate,
        // which also holds for a helix.
        centre = frame.Machine(frame.Millimetres(c_first, c_second, 0));
        centre.z = start.z;
        break;
    case 180:
        // In this plane the first printed axis is Z and the second is X. An end printed as first
        // 10, second 0 and axis 2 becomes x 0, y 2, z 10.
        end = frame.Millimetres(second, axis, first);
        centre = frame.Machine(frame.Millimetres(c_second, 0, c_first));
        centre.y = start.y;
        break;
    default:
        end = frame.Millimetres(axis, first, second);
        centre = frame.Machine(frame.Millimetres(0, c_first, c_second));
        centre.x = start.x;
        break;
    }
    move.program_end = end;
    move.centre = centre;
    move.turn = static_cast<int>(v[4]);
    move.plane = frame.plane;
    move.normal = Normal(frame.plane);
    move.a = v[6];
    move.b = v[7];
    move.c = v[8];
}

// "USE_TOOL_LENGTH_OFFSET(x y z, ...)": the Z of the first group.
bool ReadToolLengthZ(std::string_view arguments, double& z)
{
    // Values inside a group are separated by blanks and groups by commas, so ReadNumbers cannot
    // read this call. A first group with fewer than three numbers makes the stream fail.
    std::istringstream first{std::string(arguments.substr(0, arguments.find(',')))};
    double x, y;
    return bool(first >> x >> y >> z);
}

// A call that changes the settings the next moves run under; false for any other.
bool ReadSetting(std::string_view name, const std::vector<double>& v, double to_mm, Settings& settings)
{
    // Only the first three names read the values, and ParseTrace has checked their count by then.
    // For the others the vector may still hold an earlier call's numbers, so a new setting that
    // needs values must also join ParseTrace's count check.
    if (name == "SET_FEED_RATE") settings.feed = v.at(0) * to_mm;
    else if (name == "SET_FEED_MODE") settings.per_revolution = v.at(1) == 1;
    else if (name == "SET_SPINDLE_SPEED") settings.speed = v.back();
    else if (name == "START_SPINDLE_CLOCKWISE") settings.direction = 1;
    else if (name == "START_SPINDLE_COUNTERCLOCKWISE") settings.direction = -1;
    else if (name == "STOP_SPINDLE_TURNING") settings.direction = 0;
    else if (name == "MIST_ON" || name == "MIST_OFF") settings.mist = name == "MIST_ON";
    else if (name == "FLOOD_ON" || name == "FLOOD_OFF") settings.flood = name == "FLOOD_ON";
    else if (name == "ENABLE_FEED_OVERRIDE" || name == "DISABLE_FEED_OVERRIDE")
        settings.feed_override = name == "ENABLE_FEED_OVERRIDE";
    else if (name == "ENABLE_SPEED_OVERRIDE" || name == "DISABLE_SPEED_OVERRIDE")
        settings.speed_override = name == "ENABLE_SPEED_OVERRIDE";
    else return false;
    return true;
}

std::optional<EventKind> EventOf(std::string_view name)
{
    if (name == "DWELL") return EventKind::Dwell;
    if (name == "PROGRAM_STOP") return EventKind::Stop;
    if (name == "OPTIONAL_PROGRAM_STOP") return EventKind::OptionalStop;
    if (name == "PROGRAM_END") return EventKind::End;
    return std::nullopt;
}

std::string Problem(const Call& call, const std::string& what)
{
    return "call " + std::to_string(call.number) + " " + std::string(call.name) + ": " + what;
}

}  // namespace

// Stops at the first error but returns the moves and events read up to there. A call that no
// branch knows is skipped, though its line must still have the shape SplitCall expects.
Trace ParseTrace(const std::vector<std::string>& lines)
{
    Trace trace;
    Frame frame;
    Settings settings;
    std::vector<double> v;
    for (const std::string& line : lines) {
        if (Trim(line).empty()) continue;
        Call call;
        if (!SplitCall(line, call)) {
            trace.error = "unreadable line: " + line;
            return trace;
        }
        const std::string_view name = call.name;
        const bool straight = name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED" || name == "STRAIGHT_PROBE";
        const bool arc = name == "ARC_FEED";
        const bool offset = name == "SET_G5X_OFFSET" || name == "SET_G92_OFFSET";
        const bool two = name == "SET_FEED_MODE" || name == "SET_SPINDLE_SPEED";
        const bool one = name == "SET_XY_ROTATION" || name == "SET_FEED_RATE" || name == "DWELL";
        if (straight || arc || offset || one || two) {
            // SET_G5X_OFFSET has one value more than SET_G92_OFFSET because another number comes
            // before its X, which is why its offset is read from v[1] and not v[0].
            const std::size_t needed = arc ? 9 : name == "SET_G5X_OFFSET" ? 7 : straight || offset ? 6 : two ? 2 : 1;
            if (!ReadNumbers(call.arguments, v) || v.size() < needed) {
                trace.error = Problem(call, "expected " + std::to_string(needed) + " numbers");
                return trace;
            }
        }
        if (name == "USE_LENGTH_UNITS") {
            if (call.arguments == "CANON_UNITS_MM") frame.to_mm = 1;
            else if (call.arguments == "CANON_UNITS_INCHES") frame.to_mm = 25.4;
            else if (call.arguments == "CANON_UNITS_CM") frame.to_mm = 10;
            else {
                trace.error = Problem(call, "unknown units");
                return trace;
            }
        } else if (name == "SELECT_PLANE") {
            if (call.arguments == "CANON_PLANE_XY") frame.plane = 170;
            else if (call.arguments == "CANON_PLANE_XZ") frame.plane = 180;
            else if (call.arguments == "CANON_PLANE_YZ") frame.plane = 190;
            else {
                trace.error = Problem(call, "a plane other than XY, XZ or YZ");
                return trace;
            }
        } else if (name == "SET_XY_ROTATION") {
            // Frame.Machine only adds offsets, so a rotation other than 0 would give wrong
            // positions for later moves.
            if (v[0] != 0) {
                trace.error = Problem(call, "a rotated coordinate system is not followed");
                return trace;
            }
        } else if (name == "SET_G5X_OFFSET") {
            // Changing an offset leaves frame.position alone: the machine has not moved, only the
            // program's coordinates have been renamed.
            frame.work = frame.Millimetres(v[1], v[2], v[3]);
        } else if (name == "SET_G92_OFFSET") {
            frame.g92 = frame.Millimetres(v[0], v[1], v[2]);
        } else if (name == "USE_TOOL_LENGTH_OFFSET") {
            if (!ReadToolLengthZ(call.arguments, frame.tool_z)) {
                trace.error = Problem(call, "expected the offsets");
                return trace;
            }
            frame.tool_z *= frame.to_mm;
        } else if (ReadSetting(name, v, frame.to_mm, settings)) {
            continue;
        } else if (const std::optional<EventKind> kind = EventOf(name)) {
            // Of the events only DWELL has its numbers read; for the others v may hold those of an
            // earlier call.
            const double seconds = kind == EventKind::Dwell ? v[0] : 0.0;
            // The size of the move list places the event: 1 means after the first move and before
            // the second.
            trace.events.push_back({*kind, seconds, trace.moves.size(), call.number});
        } else if (straight || arc) {
            Move move;
            move.call = call.number;
            move.settings = settings;
            move.inch = frame.to_mm != 1;
            move.start = frame.position;
            move.work = frame.work;
            if (arc) {
                move.kind = MoveKind::Arc;
                ReadArc(v, frame, move);
            } else {
                move.kind = name == "STRAIGHT_TRAVERSE" ? MoveKind::Traverse
                          : name == "STRAIGHT_FEED"     ? MoveKind::Feed
                                                        : MoveKind::Probe;
                move.program_end = frame.Millimetres(v[0], v[1], v[2]);
                move.a = v[3];
                move.b = v[4];
                move.c = v[5];
            }
            // ReadArc needs the old position for the centre, so the position moves on only after
            // both branches are done. The next move then starts exactly where this one ends.
            move.end = frame.Machine(move.program_end);
            frame.position = move.end;
            trace.moves.push_back(move);
        }
    }
    return trace;
}

// With key 'D', the values 0.5 and 0.25 give "T1 P1 D0.5000" and "T2 P2 D0.2500"; finer digits are
// rounded to four decimals.
std::string ToolTable(char key, const std::vector<double>& inches)
{
    std::string table;
    for (std::size_t t = 1; t <= inches.size(); ++t) {
        char line[64];
        std::snprintf(line, sizeof line, "T%zu P%zu %c%.4f\n", t, t, key, inches[t - 1]);
        table += line;
    }
    return table;
}

// Takes the first folder on PATH with an executable rs274. Empty entries are skipped, and an unset
// PATH is treated like an empty one.
std::string FindRs274()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        const std::string candidate = (std::filesystem::path(folder) / "rs274").string();
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// rs274 keeps state in a resource shared by every copy on the machine: two copies running at
// once can crash. Test programs run in parallel, so each run holds this lock file's lock.
class Rs274Lock {
public:
    // O_CLOEXEC keeps the descriptor out of the spawned rs274. A flock belongs to the open file,
    // so an inherited copy could hold the lock after the parent has closed its own.
    Rs274Lock() : fd(open("/tmp/devizev-rs274.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        // A signal can interrupt the wait for the lock, so the call is repeated as long as it
        // fails with EINTR.
        if (fd >= 0)
            while (flock(fd, LOCK_EX) < 0 && errno == EINTR) {
            }
    }
    ~Rs274Lock()
    {
        // Closing the descriptor releases the lock.
        if (fd >= 0) close(fd);
    }
    // A copy would close the same descriptor a second time.
    Rs274Lock(const Rs274Lock&) = delete;
    Rs274Lock& operator=(const Rs274Lock&) = delete;

private:
    int fd;
};

int Interpret(const std::string& rs274, const std::filesystem::path& folder, const std::string& program,
              const std::string& canon, const std::string& messages, double* cpu_seconds,
              std::string_view tool_table)
{
    // Declared first and thus destroyed last, so the lock is held until the child has been waited
    // for.
    const Rs274Lock lock;
    const std::string tools = (folder / "tool.tbl").string();
    const std::string parameters = (folder / "parameters.var").string();  // rs274 writes it back
    std::string error;
    // A file that cannot be written gives -1, like a failed spawn, and Run then reports that rs274
    // cannot be started.
    if (!TextFile::WriteAtomically(tools, std::string(tool_table), error) || !TextFile::WriteAtomically(parameters, "", error)) return -1;

    // Arguments go to rs274 as they are: no shell sees them.
    std::vector<std::string> args{rs274, "-t", tools, "-v", parameters, "-g", program, canon};
    std::vector<char*> argv;
    // argv holds pointers into the strings of args, so args must neither change nor go away before
    // the spawn. The list has to end with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Error output joins descriptor 1 after that has been opened on the messages file; in the
    // other order it would go to the test's own output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, rs274.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not signal failure with -1.
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    // wait4 collects the exit status and the processor time of just this child, and is repeated
    // when a signal interrupts it.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (cpu_seconds)
        *cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return status;
}

Trace Run(const std::string& rs274, std::string_view program, std::string_view tool_table)
{
    const TempDir dir;
    const std::string ngc = dir.Write("program.ngc", program);
    const std::string canon = (dir.Path() / "canon.txt").string();
    const std::string messages = (dir.Path() / "messages.txt").string();
    const int status = Interpret(rs274, dir.Path(), ngc, canon, messages, nullptr, tool_table);
    Trace trace;
    if (status < 0) {
        trace.error = "cannot start " + rs274;
        return trace;
    }

    std::vector<std::string> lines;
    std::string error;
    if (TextFile::ReadLines(canon, lines, error))
        trace = ParseTrace(lines);
    else
        trace.error = error;
    // Reached on a non-zero exit code and also when a signal ended rs274. The canon file has been
    // parsed by now, so the moves before the failure stay in the trace while rs274's own message
    // replaces any error from parsing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // rs274 prints "executing", then the error and the offending block.
        std::vector<std::string> said;
        TextFile::ReadLines(messages, said, error);
        std::string message;
        for (const std::string& line : said)
            if (line != "executing") message += (message.empty() ? "" : "\n") + line;
        // This is the raw wait status: on Linux, exit code 1 without a message reads "rs274 ended
        // with status 256".
        trace.error = message.empty() ? "rs274 ended with status " + std::to_string(status) : message;
    }
    return trace;
}

}  // namespace Rs274Reference
