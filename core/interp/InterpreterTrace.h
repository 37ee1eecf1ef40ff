#pragma once
// The checks of the interpreter's operations: each returns at once, starting the error trace
// with the operation's own name or appending it to a callee's trace. Operation names are the
// function names, so __func__ names them.
#include "core/platform/IntValue.h"
#include "core/interp/InterpreterErrors.h"

#define INTERP_ERROR(code) return trace_error((code), __func__)
#define INTERP_CHECK(condition, code)                                  \
    do {                                                               \
        if (condition) return trace_error((code), __func__);           \
    } while (0)
// Passes any non-zero result on: errors and the results that end reading (1, 229).
#define INTERP_PASS(call)                                              \
    do {                                                               \
        if (const int status_ = (call); status_ != 0)                  \
            return trace_pass(status_, __func__);                      \
    } while (0)
// Starts the trace with this operation's name when a helper that traces nothing fails.
#define INTERP_START(call)                                             \
    do {                                                               \
        if (const int status_ = (call); status_ != 0)                  \
            return trace_error(status_, __func__);                     \
    } while (0)
// Truncates a double into the int `out`, or fails with `code` for a value no int holds (NaN,
// an infinity, beyond the int range): no conversion is left undefined.
#define INTERP_INT(value, out, code) INTERP_CHECK(!TruncateToInt((value), (out)), (code))
