#pragma once
// Codes of the canonical commands an interpreter queues, and the results of running a queue.
#include <cstdint>

// The code of a queued CanonCommand. Codes not listed here are never built; the runner
// discards them.
enum CanonCode : int {
    TV_CANON_NONE = 0,  // a command left without a code
    TV_CANON_STRAIGHT_FEED = 1,
    TV_CANON_STRAIGHT_TRAVERSE = 2,
    TV_CANON_SET_FEED_RATE = 3,
    TV_CANON_ARC_FEED = 4,
    TV_CANON_CODE_5 = 5,
    TV_CANON_DWELL = 6,
    TV_CANON_SPINDLE_CW = 7,
    TV_CANON_SPINDLE_CCW = 8,
    TV_CANON_SPINDLE_STOP = 9,
    TV_CANON_MOTION_CONTROL_MODE = 10,
    TV_CANON_LENGTH_UNITS = 11,
    TV_CANON_CODE_12 = 12,
    TV_CANON_CODE_13 = 13,
    TV_CANON_FLOOD_OFF = 114,
    TV_CANON_FLOOD_ON = 115,
    TV_CANON_MIST_ON = 116,
    TV_CANON_MIST_OFF = 117,
    TV_CANON_SPINDLE_SPEED = 118,
    TV_CANON_HOME_AXIS = 122,
    TV_CANON_CODE_123 = 123,
    TV_CANON_CODE_124 = 124,
    TV_CANON_THREAD_MOVE = 125,
    TV_CANON_CSS_ON = 126,
    TV_CANON_CSS_OFF = 127,
    TV_CANON_CODE_128 = 128,
    TV_CANON_CODE_129 = 129,
    TV_CANON_CYCLE_CANCEL = 131,
    TV_CANON_Z_ABOVE = 133,
    TV_CANON_Z_BELOW = 134,
    TV_CANON_CODE_135 = 135,
    TV_CANON_SET_CSS_LIMIT = 136,
    TV_CANON_ORIENT_SPINDLE = 137,
    TV_CANON_TAP_START = 138,
    TV_CANON_TAP_END = 139,
    TV_CANON_TAP_START_ALT = 140,
    TV_CANON_TAP_END_ALT = 141,
    TV_CANON_RIGID_TAP = 142,
    TV_CANON_WAIT_SPINDLE = 143,
    TV_CANON_TOOL_LENGTH_OFFSET = 516,
    TV_CANON_SET_ORIGIN_OFFSETS = 517,
    TV_CANON_STOP = 519,
    TV_CANON_OP_STOP = 520,
    TV_CANON_END = 521,
    TV_CANON_SUB_CALL = 526,
    TV_CANON_SUB_RETURN = 527,
    TV_CANON_MACRO = 528,
    TV_CANON_STRAIGHT_PROBE = 529,
    TV_CANON_CODE_551 = 551,
    TV_CANON_REWIND = 552,
    TV_CANON_COMMENT = 553,
    TV_CANON_CODE_554 = 554,
    TV_CANON_SYNC = 555,
    TV_CANON_MACRO_ARGS = 557,
    TV_CANON_HOLD = 558,
    TV_CANON_WAIT_INPUT = 559,
    TV_CANON_COUNT_PART = 560,
    TV_CANON_FEED_HOLD_ENABLE = 561,
    TV_CANON_FEED_OVERRIDE_ENABLE = 562,
    TV_CANON_SPINDLE_OVERRIDE_ENABLE = 563,
    TV_CANON_CODE_999 = 999,
};

// The result of running a queue, a 16-bit signed number. The results of stop, optional stop,
// end, rewind and hold carry the names of the commands that produce them, so they live in a
// namespace of their own: CanonRun::TV_CANON_END is -3, TV_CANON_END the code 521.
using CanonRunResult = std::int16_t;

namespace CanonRun {
enum : CanonRunResult {
    CANON_RUN_OK = 0,               // every command ran
    TV_CANON_REWIND = -1,           // rewind; a later end in the same batch keeps it
    TV_CANON_RERUN = -2,            // a sub-program return found the call stack empty
    TV_CANON_END = -3,              // program end
    CANON_RUN_CODE_999 = -4,
    TV_CANON_STOP = -5,             // program stop, refused tapping, bad sub-program number
    TV_CANON_OP_STOP = -6,          // optional stop
    CANON_RUN_MOTION_REFUSED = -9,  // the motion back end refused a move
    CANON_RUN_NOTHING = -10,        // the queue was empty, or the run was aborted
    TV_CANON_HOLD = -14,            // a hold ended with cycle start
    CANON_RUN_PROBE_ACTIVE = -17,   // the probe input was already on
    CANON_RUN_SCAN_EMPTY = 1,       // the scan runner found the queue empty
};
}  // namespace CanonRun
