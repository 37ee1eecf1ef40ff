#pragma once
// How much one operation may make. A real shop job stays orders of magnitude below each limit
// (some thousands of passes per operation at the very most); the limits keep a mistyped or
// corrupted value from hanging the program or filling memory. Validation refuses a record that
// meets one, naming what to change, and an emitter handed such a record anyway stops there and
// writes no motion at all (see GCodeWriter::Stop).

// Every number of a record, of the job and of the tool, in any unit this program uses: lengths,
// angles, feeds and speeds all stay far below, and within it every sum and product is finite.
inline constexpr double kMaxMagnitude = 1e6;

// Depth passes of one cut, and cuts of one gear tooth.
inline constexpr double kMaxPasses = 10000;
// Rings that widen a slot or clear a pocket, and rows of a surfacing.
inline constexpr double kMaxRings = 10000;
// Gear teeth and splines round one blank.
inline constexpr int kMaxTeeth = 1000;
// Sides of one polygon.
inline constexpr int kMaxSides = 1000;
// Turns of one thread, and helix turns or ramp legs of one entry move.
inline constexpr double kMaxTurns = 10000;
// Holes of one pattern.
inline constexpr long long kMaxHoles = 100000;
// Repetitions of one tapping block (a tap's L word): the controller queues at most 20,000
// commands for one canned-cycle block and counts 20 for each tapped hole.
inline constexpr int kMaxTapRepeats = 1000;
// Pecks down one G83 or G73 hole: the controller counts three commands a peck besides the 20 of
// the hole, at most 20,000 for the block.
inline constexpr double kMaxPecks = 6660;
// G-code lines of one operation. The largest real operations (a deep pocket, a wide surfacing)
// write some tens of thousands of lines; a million lines is about 40 MB of text that is written
// and previewed in about a second, while a runaway record would write gigabytes.
inline constexpr long long kMaxLines = 1000000;

// The messages of the limits.
inline constexpr const char* kTooManyPasses = "Too many passes: Cut depth is too small for the depth";
inline constexpr const char* kTooManyRings = "Too many rings: Step Over or tool diameter too small for the size";
inline constexpr const char* kTooManyRows = "Too many rows: Step Over or tool diameter too small for the width";
inline constexpr const char* kTooManyTeeth = "Too many teeth";
inline constexpr const char* kTooManySides = "Too many sides";
inline constexpr const char* kTooManyTurns = "Too many thread turns: Pitch is too small for the depth";
inline constexpr const char* kTooManyRampTurns = "Too many ramp turns: RampAngle is too small for the descent";
inline constexpr const char* kTooManyHoles = "Too many holes";
inline constexpr const char* kTooManyTapRepeats =
    "Too many tap repetitions: the tap's Number Reps must be at most 1000";
inline constexpr const char* kTooManyPecks = "Too many pecks: Z Step/Peck is too small for the depth";
inline constexpr const char* kTooManyLines = "Too many G-code lines for one operation";
inline constexpr const char* kNotFinite = "A position of the operation is not a finite number";
// Follows the field's name.
inline constexpr const char* kOutOfRange = " is out of range";
