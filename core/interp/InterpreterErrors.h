#pragma once
// The interpreters' error texts. Every interpreter operation reports failure as a number that
// indexes one table shared by all dialects; a few numbers are line results, not errors, and
// carry a neutral text (0 to 3 "No error", 207 and 208 "No Error", 229 "Goto line",
// 246 "Checking Spindle Speed").
#include <array>

constexpr int kErrorTableEnd = 257;  // "The End": a marker without a text
// Errors of this system after the marker.
constexpr int kErrorValueNotFinite = 258;    // a word, parameter or move value is NaN or infinite
constexpr int kErrorCallsTooDeep = 259;      // sub-program and macro calls nested beyond the limit
constexpr int kErrorIntegerOutOfRange = 260;  // a value that must be an integer is beyond the int range

constexpr int kInterpreterMessageCount = 261;
extern const std::array<const char*, kInterpreterMessageCount> error_messages;

// Copies the text of an error number into buffer (size bytes, always terminated after being
// zero-filled). Numbers 3 to 256 and from 258 to the end of the table have a text; any other
// number gives an empty text.
void get_error_text(int code, char* buffer, unsigned size);
