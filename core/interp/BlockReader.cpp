// The block reader: one line of text into the machine state's block.
#include "core/interp/GCodeInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Every word looked for has two letters at least: most lines differ from it in one of them
// (a G code's "g" from "goto"), and no comparison is called for those.
bool StartsWith(const char* line, int position, std::string_view word)
{
    return line[position] == word[0] && line[position + 1] == word[1] &&
           std::strncmp(line + position, word.data(), word.size()) == 0;
}

// A number of at most this many digits is an exact integer over a power of ten of at most
// 10^15: one division rounds it as the full conversion does, and most G-code numbers are so.
constexpr int kExactDigits = 15;
constexpr double kPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// ASCII letters lowered directly: the words of a line read the same in every locale, and the
// locale is asked only about the bytes of other characters.
char LowerCase(char c)
{
    if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 ? c : char(std::tolower(byte));
}

// The digits 0 to 9, which are the only digits in every locale: no call to ask the locale.
bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What normalising does with a byte outside a comment: copies it lowered, drops it (a blank),
// or looks closer (the line's end, a line feed, a comment, a byte the locale lowers).
enum class Normalising : unsigned char { Copy, Drop, Look };

constexpr auto kNormalising = [] {
    std::array<Normalising, 256> kinds{};
    for (int c = 0x80; c < 256; ++c) kinds[std::size_t(c)] = Normalising::Look;
    for (const unsigned char c : {'\0', '\n', '('}) kinds[c] = Normalising::Look;
    for (const unsigned char c : {' ', '\t', '\r'}) kinds[c] = Normalising::Drop;
    return kinds;
}();

// ASCII lowered, as LowerCase lowers it.
constexpr auto kLowered = [] {
    std::array<char, 256> lowered{};
    for (int c = 0; c < 256; ++c) lowered[std::size_t(c)] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    return lowered;
}();

}  // namespace

int GCodeInterpreter::rs274ngc_read(const char* line)
{
    MachineState& state = *machine_state;
    if (state.probe_pending) {
        INTERP_CHECK(!canon->IsQueueEmpty(), kErrorQueueIsNotEmptyAfterProbing);
        set_probe_data(state);
        state.probe_pending = false;
    }
    // The interpreter reads no program file of its own: every line is handed in.
    INTERP_CHECK(line == nullptr, kErrorFileNotOpen);
    const int read = read_text(line, state.line_text.data(), state.block_text.data(), state.line_length);
    if (read != 0 && read != kProbePending) return read == kPercentLine ? read : trace_pass(read, __func__);
    if (state.line_length != 0) INTERP_PASS(parse_line(state.block_text.data(), state.block, state));
    return read;
}

int GCodeInterpreter::read_text(const char* command, char* raw, char* block_text, int& length)
{
    MachineState& state = *machine_state;
    const std::size_t size = ::strnlen(command, MachineState::kLineLength);
    INTERP_CHECK(size >= std::size_t(MachineState::kLineLength), kErrorCommandTooLong);
    std::memcpy(raw, command, size + 1);
    if (const LexedLine* lexed = lexed_for(command); lexed != nullptr && lexed->lexed) {
        // With the string's terminating zero, which normalising may have written to.
        std::memcpy(block_text, lexed->normalised.data(), lexed->normalised.size() + 1);
    } else {
        std::memcpy(block_text, command, size + 1);
        INTERP_PASS(close_and_downcase(block_text));
    }
    ++state.sequence_number;
    state.setting_count = 0;
    const bool only_slash = std::strcmp(block_text, "/") == 0;
    length = (block_text[0] == '\0' || only_slash) ? 0 : int(std::strlen(block_text));
    return block_text[0] == '/' ? kProbePending : 0;
}

int GCodeInterpreter::close_and_downcase(char* line)
{
    INTERP_START(normalise_line(line));
    return 0;
}

int GCodeInterpreter::normalise_line(char* line)
{
    int out = 0;
    for (int in = 0;; ++in) {
        const auto c = static_cast<unsigned char>(line[in]);
        // Most bytes of a line are copied lowered or dropped: one look-up decides.
        switch (kNormalising[c]) {
        case Normalising::Copy: line[out++] = kLowered[c]; continue;
        case Normalising::Drop: continue;
        case Normalising::Look: break;
        }
        if (c == '\0') break;
        if (c == '\n') {
            if (line[in + 1] != '\0') return kErrorNullMissingAfterNewline;
        } else if (c == '(') {
            // A comment is copied as it is, up to its closing bracket.
            line[out++] = '(';
            for (++in; line[in] != ')'; ++in) {
                if (line[in] == '\0') return kErrorUnclosedCommentFound;
                if (line[in] == '(') return kErrorNestedCommentFound;
                line[out++] = line[in];
            }
            line[out++] = ')';
        } else {
            line[out++] = LowerCase(char(c));
        }
    }
    line[out] = '\0';
    line[out + 1] = '\0';
    return 0;
}

int GCodeInterpreter::parse_line(char* line, GCodeBlock& block, MachineState& state)
{
    reset_block(block);
    INTERP_PASS(read_items(block, line, state.parameters));
    INTERP_PASS(enhance_block(block, state));
    INTERP_PASS(check_items(block, state));
    return 0;
}

int GCodeInterpreter::reset_block(GCodeBlock& block)
{
    block.Reset();
    macro_arg_given.fill(0);
    return 0;
}

int GCodeInterpreter::read_items(GCodeBlock& block, char* line, ParameterBlock& parameters)
{
    int position = line[0] == '/' ? 1 : 0;
    if (line[position] == 'n') INTERP_PASS(read_line_number(line, position, block));
    if (StartsWith(line, position, "if")) INTERP_PASS(read_if(line, position, block, parameters));
    if (StartsWith(line, position, "goto")) INTERP_PASS(read_goto(line, position, block, parameters));
    if (StartsWith(line, position, "while")) INTERP_PASS(read_while(line, position, block, parameters));
    if (StartsWith(line, position, "end")) INTERP_PASS(read_end(line, position, block, parameters));
    if (StartsWith(line, position, "setvn")) INTERP_PASS(read_setvn(line, position, block, parameters));
    while (line[position] != '\0') INTERP_PASS(read_one_item(line, position, block, parameters));
    return 0;
}

int GCodeInterpreter::read_one_item(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    using Reader = int (GCodeInterpreter::*)(char*, int&, GCodeBlock&, ParameterBlock&);
    static constexpr Reader kLetters[26] = {
        &GCodeInterpreter::read_a, &GCodeInterpreter::read_b, &GCodeInterpreter::read_c,
        &GCodeInterpreter::read_d, &GCodeInterpreter::read_e, &GCodeInterpreter::read_f,
        &GCodeInterpreter::read_g, &GCodeInterpreter::read_h, &GCodeInterpreter::read_i,
        &GCodeInterpreter::read_j, &GCodeInterpreter::read_k, &GCodeInterpreter::read_l,
        &GCodeInterpreter::read_m, nullptr,                   &GCodeInterpreter::read_o,
        &GCodeInterpreter::read_p, &GCodeInterpreter::read_q, &GCodeInterpreter::read_r,
        &GCodeInterpreter::read_s, &GCodeInterpreter::read_t, &GCodeInterpreter::read_u,
        &GCodeInterpreter::read_v, &GCodeInterpreter::read_w, &GCodeInterpreter::read_x,
        &GCodeInterpreter::read_y, &GCodeInterpreter::read_z,
    };
    const char c = line[position];
    Reader reader = nullptr;
    switch (c) {
    case '#': reader = &GCodeInterpreter::read_parameter_setting; break;
    case '(': reader = &GCodeInterpreter::read_comment; break;
    case '[': reader = &GCodeInterpreter::read_setvn_parameter_setting; break;
    case '%': case ':': case ';':
        position += int(std::strlen(line + position));
        return 0;
    default:
        if (c >= 'a' && c <= 'z') reader = kLetters[c - 'a'];
    }
    if (reader == nullptr) return trace_error(kErrorBadCharacterUsed, "read_one_item");
    INTERP_PASS((this->*reader)(line, position, block, parameters));
    return 0;
}

int GCodeInterpreter::read_comment(char* line, int& position, GCodeBlock& block, ParameterBlock&)
{
    INTERP_CHECK(line[position] != '(', kErrorBugFunctionShouldNotHaveBeenCalled);
    const char* start = line + position + 1;
    const char* end = std::strchr(start, ')');
    const std::size_t length = end ? std::size_t(end - start) : std::strlen(start);
    const std::size_t kept = std::min<std::size_t>(length, block.comment.size() - 1);
    std::memcpy(block.comment.data(), start, kept);
    block.comment[kept] = '\0';
    position += int(length) + (end ? 2 : 1);
    return 0;
}

int GCodeInterpreter::read_line_number(char* line, int& position, GCodeBlock& block)
{
    INTERP_CHECK(line[position] != 'n', kErrorBugFunctionShouldNotHaveBeenCalled);
    ++position;
    int number = 0;
    INTERP_PASS(read_integer_unsigned(line, position, number));
    INTERP_CHECK(number > 9999999, kErrorLineNumberGreaterThan99999);
    block.line_number = number;
    machine_state->parameters[4114] = number;
    set_macro_arg(14, number);
    return 0;
}

int GCodeInterpreter::read_integer_unsigned(char* line, int& position, int& value)
{
    const char* start = line + position;
    const char* end = start;
    while (IsDecimalDigit(*end)) ++end;
    INTERP_CHECK(end == start, kErrorBadFormatUnsignedInteger);
    const auto [ptr, error] = std::from_chars(start, end, value);
    INTERP_CHECK(error != std::errc() || ptr != end, kErrorSscanfFailed);
    position += int(end - start);
    return 0;
}

int GCodeInterpreter::read_integer_value(char* line, int& position, int& value, ParameterBlock& parameters)
{
    double real = 0.0;
    INTERP_PASS(read_real_value(line, position, real, parameters, false));
    const double whole = std::floor(real);
    // Outside the int range no value can be an index or a count.
    INTERP_CHECK(!(whole >= -2147483648.0 && whole < 2147483647.0), kErrorNonIntegerValueForInteger);
    if (real - whole > 0.9999) {
        value = int(whole) + 1;
        return 0;
    }
    INTERP_CHECK(real - whole > 0.0001, kErrorNonIntegerValueForInteger);
    value = int(whole);
    return 0;
}

int GCodeInterpreter::read_real_number(char* line, int& position, double& value, bool implied_decimal)
{
    const char* start = line + position;
    const char* p = start;
    if (*p == '+') ++p, ++start;
    else if (*p == '-') ++p;
    INTERP_CHECK(*p == '\0', kErrorNoDigitsFoundWhereRealNumberShouldBe);
    INTERP_CHECK(p == start && *p != '.' && !IsDecimalDigit(*p), kErrorBadNumberFormat);
    // The whole part's digits, then the fraction's after one point: a tight loop each.
    std::uint64_t mantissa = 0;  // wraps past 19 digits, where it is not used
    const char* whole = p;
    while (IsDecimalDigit(*p)) mantissa = mantissa * 10 + std::uint64_t(*p++ - '0');
    int digits = int(p - whole);
    int decimals = 0;
    const bool point = *p == '.';
    if (point) {
        const char* fraction = ++p;
        while (IsDecimalDigit(*p)) mantissa = mantissa * 10 + std::uint64_t(*p++ - '0');
        decimals = int(p - fraction);
        digits += decimals;
    }
    INTERP_CHECK(digits == 0, kErrorNoDigitsFoundWhereRealNumberShouldBe);
    if (digits <= kExactDigits) {
        value = double(mantissa) / kPowersOfTen[decimals];
        if (*start == '-') value = -value;
    } else {
        // from_chars never consults the locale: the point is always the decimal separator.
        const auto [ptr, error] = std::from_chars(start, p, value);
        INTERP_CHECK(error != std::errc() || ptr != p, kErrorSscanfFailed);
    }
    position = int(p - line);
    if (implied_decimal && !point && machine_state->least_increment_input)
        value /= machine_state->parameters[4006] == 200 ? 10000.0 : 1000.0;
    return 0;
}
