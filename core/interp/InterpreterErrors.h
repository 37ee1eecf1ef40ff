#pragma once
// The interpreters' error texts. Every interpreter operation reports failure as a number that
// indexes one table shared by all dialects; a few numbers are line results, not errors, and
// carry a neutral text (0 to 3 "No error", 207 and 208 "No Error", 229 "Goto line",
// 246 "Checking Spindle Speed").
#include <array>

constexpr int kInterpreterMessageCount = 258;
extern const std::array<const char*, kInterpreterMessageCount> error_messages;

// Copies the text of an error number into buffer (size bytes, always terminated after being
// zero-filled). Numbers 3 to 256 have a text; any other number gives an empty text.
void get_error_text(int code, char* buffer, unsigned size);
