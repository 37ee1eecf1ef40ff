/*
 * Turns an error number into English text by position alone: the number is the index of a string
 * in one constant array, and nothing is searched. A failing operation's number travels out through
 * its callers, and get_error_text is the step that turns it into characters in a buffer the caller
 * owns. The array is constant and the function keeps no state between calls, so calls may come in
 * any order, and from several threads if each has its own buffer. The function filters the number
 * before indexing, while code that reads the array directly has to bring its own range check.
 */
#include "core/interp/InterpreterErrors.h"

#include <algorithm>
#include <cstring>

// The place of a row is its number; the trailing comments are for the reader and the compiler does
// not check them. A row inserted before 229 would make that number show "N value not defined", so
// new texts go at the end, together with a higher kInterpreterMessageCount. Too many rows do not
// compile, but too few leave null pointers at the end, which strlen cannot take. A forgotten comma
// has the same effect: the two neighbouring literals join into one, each later text moves down by
// one number and the last row becomes null.
const std::array<const char*, kInterpreterMessageCount> error_messages = {
    "No error",  // 0
    "No error",  // 1
    "No error",  // 2
    "No error",  // 3
    "A file is already open",  // 4
    "All axes missing with g92",  // 5
    "All axes missing with motion code",  // 6
    "Arc radius too small to reach end point",  // 7
    "Argument to acos out of range",  // 8
    "Argument to asin out of range",  // 9
    "Attempt to divide by zero",  // 10
    "Attempt to raise negative to non integer power",  // 11
    "Bad character used",  // 12
    "Bad format unsigned integer",  // 13
    "Bad number format",  // 14
    "Bug bad g code modal group 0",  // 15
    "Bug code not g0 or g1",  // 16
    "Bug code not g17 g18 or g19",  // 17
    "Bug code not g20 or g21",  // 18
    "Bug code not g28 or g30",  // 19
    "Bug code not g2 or g3",  // 20
    "Bug code not g40 g41 or g42",  // 21
    "Bug code not g43 or g49",  // 22
    "Bug code not g4 g10 g28 g30 g53 or g92 series",  // 23
    "Bug code not g61 g61 1 or g64",  // 24
    "Bug code not g90 or g91",  // 25
    "Bug code not g93 or g94",  // 26
    "Bug code not g98 or g99",  // 27
    "Bug code not in g92 series",  // 28
    "Bug code not in range g54 to g593",  // 29
    "Bug code not m0 m1 m2 m30 m60",  // 30
    "Bug distance mode not g90 or g91",  // 31
    "Bug function should not have been called",  // 32
    "Bug in tool radius comp",  // 33
    "Bug plane not xy yz or xz",  // 34
    "Bug side not right or left",  // 35
    "Bug unknown motion code",  // 36
    "Bug unknown operation",  // 37
    "Cannot change axis offsets with cutter radius comp",  // 38
    "Cannot change units with cutter radius comp",  // 39
    "Cannot create backup file",  // 40
    "Cannot do g1 with zero feed rate",  // 41
    "Cannot do zero repeats of cycle",  // 42
    "Cannot make arc with zero feed rate",  // 43
    "Cannot move rotary axes during probing",  // 44
    "Cannot open backup file",  // 45
    "Cannot open variable file",  // 46
    "Cannot probe in inverse time feed mode",  // 47
    "Cannot probe with cutter radius comp on",  // 48
    "Cannot probe with zero feed rate",  // 49
    "Cannot put a b in canned cycle",  // 50
    "Cannot put a c in canned cycle",  // 51
    "Cannot put an a in canned cycle",  // 52
    "Cannot turn cutter radius comp on out of xy plane",  // 53
    "Cannot turn cutter radius comp on when on",  // 54
    "Cannot use a word",  // 55
    "Cannot use axis values with g80",  // 56
    "Cannot use axis values without a g code that uses them",  // 57
    "Cannot use b word",  // 58
    "Cannot use c word",  // 59
    "Cannot use g28 or g30 with cutter radius comp",  // 60
    "Cannot use g53 incremental",  // 61
    "Cannot use g53 with cutter radius comp",  // 62
    "Cannot use two g codes that both use axis values",  // 63
    "Cannot use xz plane with cutter radius comp",  // 64
    "Cannot use yz plane with cutter radius comp",  // 65
    "Command too long",  // 66
    "Concave corner with cutter radius comp",  // 67
    "Coordinate system index parameter 5220 out of range",  // 68
    "Current point same as end point of arc",  // 69
    "Cutter gouging with cutter radius comp",  // 70
    "D word with no g41 or g42",  // 71
    "Dwell time missing with g4",  // 72
    "Dwell time p word missing with g82",  // 73
    "Dwell time p word missing with g86",  // 74
    "Dwell time p word missing with g88",  // 75
    "Dwell time p word missing with g89",  // 76
    "Equal sign missing in parameter setting",  // 77
    "F word missing with inverse time arc move",  // 78
    "F word missing with inverse time g1 move",  // 79
    "File ended with no percent sign",  // 80
    "File ended with no percent sign or program end",  // 81
    "File name too long",  // 82
    "File not open",  // 83
    "G code out of range",  // 84
    "H word with no g43",  // 85
    "I word given for arc in yz plane",  // 86
    "I word missing with g87",  // 87
    "I word with no g2 or g3 or g87 to use it",  // 88
    "J word given for arc in xz plane",  // 89
    "J word missing with g87",  // 90
    "J word with no g2 or g3 or g87 to use it",  // 91
    "K word given for arc in xy plane",  // 92
    "K word missing with g87",  // 93
    "K word with no g2 or g3 or g87 to use it",  // 94
    "L word with no canned cycle or g10",  // 95
    "Left bracket missing after slash with atan",  // 96
    "Left bracket missing after unary operation name",  // 97
    "Line number greater than 99999",  // 98
    "Line with g10 does not have l2",  // 99
    "M code greater than 99",  // 100
    "Mixed radius ijk format for arc",  // 101
    "Multiple a words on one line",  // 102
    "Multiple b words on one line",  // 103
    "Multiple c words on one line",  // 104
    "Multiple d words on one line",  // 105
    "Multiple f words on one line",  // 106
    "Multiple h words on one line",  // 107
    "Multiple i words on one line",  // 108
    "Multiple j words on one line",  // 109
    "Multiple k words on one line",  // 110
    "Multiple l words on one line",  // 111
    "Multiple p words on one line",  // 112
    "Multiple q words on one line",  // 113
    "Multiple r words on one line",  // 114
    "Multiple s words on one line",  // 115
    "Multiple t words on one line",  // 116
    "Multiple x words on one line",  // 117
    "Multiple y words on one line",  // 118
    "Multiple z words on one line",  // 119
    "Must use g0 or g1 with g53",  // 120
    "Negative argument to sqrt",  // 121
    "Negative d word tool radius index used",  // 122
    "Negative f word used",  // 123
    "Negative g code used",  // 124
    "Negative h word tool length offset index used",  // 125
    "Negative l word used",  // 126
    "Negative m code used",  // 127
    "Negative or zero q value used",  // 128
    "Negative p word used",  // 129
    "Negative spindle speed used",  // 130
    "Negative tool id used",  // 131
    "Nested comment found",  // 132
    "No characters found in reading real value",  // 133
    "No digits found where real number should be",  // 134
    "Non integer value for integer",  // 135
    "Null missing after newline",  // 136
    "Offset index missing",  // 137
    "P value not an integer with g10 l2",  // 138
    "P value out of range with g10 l2",  // 139
    "P word with no g4 g10 g82 g86 g88 g89",  // 140
    "Parameter file out of order",  // 141
    "Parameter number out of range",  // 142
    "Q word missing with g83",  // 143
    "Q word with no g83",  // 144
    "Queue is not empty after probing",  // 145
    "R clearance plane unspecified in cycle",  // 146
    "R i j k words all missing for arc",  // 147
    "R less than x in cycle in yz plane",  // 148
    "R less than y in cycle in xz plane",  // 149
    "R less than z in cycle in xy plane",  // 150
    "R word with no g code that uses it",  // 151
    "Radius to end of arc differs from radius to start",  // 152
    "Radius too small to reach end point",  // 153
    "Required parameter missing",  // 154
    "Selected tool slot number too large",  // 155
    "Slash missing after first atan argument",  // 156
    "Spindle not turning clockwise in g84",  // 157
    "Spindle not turning in g86",  // 158
    "Spindle not turning in g87",  // 159
    "Spindle not turning in g88",  // 160
    "Sscanf failed",  // 161
    "Start point too close to probe point",  // 162
    "Too many m codes on line",  // 163
    "Tool length offset index too big",  // 164
    "Tool max too large",  // 165
    "Tool radius index too big",  // 166
    "Tool radius not less than arc radius with comp",  // 167
    "Two g codes used from same modal group",  // 168
    "Two m codes used from same modal group",  // 169
    "Unable to open file",  // 170
    "Unclosed comment found",  // 171
    "Unclosed expression",  // 172
    "Unknown g code used",  // 173
    "Unknown m code used",  // 174
    "Unknown operation",  // 175
    "Unknown operation name starting with a",  // 176
    "Unknown operation name starting with m",  // 177
    "Unknown operation name starting with o",  // 178
    "Unknown operation name starting with x",  // 179
    "Unknown word starting with a",  // 180
    "Unknown word starting with c",  // 181
    "Unknown word starting with e",  // 182
    "Unknown word starting with f",  // 183
    "Unknown word starting with l",  // 184
    "Unknown word starting with r",  // 185
    "Unknown word starting with s",  // 186
    "Unknown word starting with t",  // 187
    "Unknown word where unary operation could be",  // 188
    "X and y words missing for arc in xy plane",  // 189
    "X and z words missing for arc in xz plane",  // 190
    "X value unspecified in yz plane canned cycle",  // 191
    "X y and z words all missing with g38 2",  // 192
    "Y and z words missing for arc in yz plane",  // 193
    "Y value unspecified in xz plane canned cycle",  // 194
    "Z value unspecified in xy plane canned cycle",  // 195
    "Zero or negative argument to ln",  // 196
    "Zero radius arc",  // 197
    "F word missing in thread command",  // 198
    "No sub set",  // 199
    "S word missing for G96",  // 200
    "S word missing for G97",  // 201
    "R word missing for G68 command",  // 202
    "A or B missing for G68 command",  // 203
    "G43 not supported in Turn",  // 204
    "Multiple E words in block",  // 205
    "Comp Started with Arc infeed error",  // 206
    "No Error",  // 207
    "No Error",  // 208
    "Cutter comp not suported",  // 209
    "Feature not supported",  // 210
    "Spindle not turning counterclockwise in g74",  // 211
    "Spindle not turning clockwise in g84.2",  // 212
    "Spindle not turning counterclockwise in g84.3",  // 213
    "No Error",  // 214
    "No spindle speed set in g95 mode",  // 215
    "Macro",  // 216
    "No Spindle Speed in G95 Mode",  // 217
    "Scale active during G28 / G30",  // 218
    "Scale active during G92 / G52",  // 219
    "Scale active during parameter Setting",  // 220
    "Unknown word starting with g",  // 221
    "Unknown operation name starting with e",  // 222
    "Unknown operation name starting with n",  // 223
    "Unknown operation name starting with g",  // 224
    "Unknown operation name starting with l",  // 225
    "Multiple IFs on one line",  // 226
    "Expected THEN or GOTO after IF",  // 227
    "N value not defined",  // 228
    "Goto line",  // 229
    "Multipl WHILEs on one line",  // 230
    "Expected DO after WHILE",  // 231
    "Expected integer after DO",  // 232
    "WHILE nested too deep",  // 233
    "WHILE without matching END",  // 234
    "Expected integer after END",  // 235
    "END without matching WHILE",  // 236
    "P word missing with G65 or M98",  // 237
    "Unidirectional Approch In G2 G3 Error",  // 238
    "Subroutine file not found",  // 239
    "No Z position in G92 cycle",  // 240
    "No X position in G92 cycle",  // 241
    "No X or Z move in G76 cycle",  // 242
    "No Q, first pass depth in G76 Cycle",  // 243
    "No P, thread height in G76 Cycle",  // 244
    "",  // 245: returned by no operation
    "Checking Spindle Speed",  // 246
    "No P word with M66",  // 247
    "L word out of range with M66",  // 248
    "P word out of range with M66",  // 249
    "Q word out of range with M66",  // 250
    "Single line G76 not supported",  // 251
    "A word with U word not supported",  // 252
    "B word with V word not supported",  // 253
    "C word with W word not supported",  // 254
    "SETVN malformed",  // 255
    "SETVN index out of range",  // 256
    "The End",  // 257
    "Value not finite",  // 258
    "Sub program calls nested too deep",  // 259
    "Integer value out of range",  // 260
};

// Works in a fixed order: reject a buffer that cannot be written, clear it, filter the number,
// then copy. Because the clearing comes before the filter, a number without a text still leaves a
// valid empty string, and a caller can print the buffer without testing a result. The exception is
// a null buffer or a size of 0, where nothing is written at all. The size counts the terminator,
// so a buffer of 8 bytes holds at most 7 characters of text. A longer text is cut without notice.
void get_error_text(int code, char* buffer, unsigned size)
{
    // A size of 0 has to leave here: size is unsigned, so size - 1 further down would wrap to the
    // largest unsigned value and the copy would no longer be limited by the buffer. A null pointer
    // must not reach memset either, whatever size comes with it.
    if (buffer == nullptr || size == 0)
        return;
    // Clears the whole buffer, not just its first byte, because the copy below adds no terminator
    // of its own: the zero after the last copied character comes from here. It also removes the
    // rest of a longer text when the caller uses the same buffer again.
    std::memset(buffer, 0, size);
    // This has to stand before the table access, since operator[] of std::array makes no range
    // check and a negative number would become a huge unsigned index. The lower bound covers
    // negative numbers as well as 0 to 2, which stay empty although the table has rows for them.
    // The upper bound follows the table when it grows: with 261 rows, 260 passes and 261 does not.
    // The end marker lies inside the range and so needs its own test: 256 and 258 go on to the
    // copy, 257 returns.
    if (code < 3 || code >= kInterpreterMessageCount || code == kErrorTableEnd)
        return;
    // The index is now between 3 and the last row. The pointer refers to a string literal that
    // lives as long as the program, so there is nothing to free. Some rows share a text, such as
    // 207 and 208, so the number cannot be found again from the text.
    const char* text = error_messages[code];
    // Copies the shorter of the text and the room left beside the terminator. Number 10, "Attempt
    // to divide by zero", has 25 characters: with a size of 64 all 25 are copied, with a size of 8
    // min(25, 7) gives "Attempt", and with a size of 1 nothing is copied and the string stays
    // empty. The template argument is spelled out because strlen gives a size_t and size - 1 an
    // unsigned, and std::min cannot deduce one type from two different ones.
    std::memcpy(buffer, text, std::min<size_t>(std::strlen(text), size - 1));
}
