// Numbered and named parameters: references, settings inside a line, and writes.
#include "core/interp/GCodeInterpreter.h"

#include "common/Numbers.h"
#include "core/interp/BackEndHooks.h"
#include "core/interp/CanonHost.h"
#include "core/interp/VariableNameTable.h"
#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <wx/datetime.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int kMacroAlarm = 3000;
constexpr int kControl1 = 3003;
constexpr int kControl2 = 3004;
constexpr int kMacroMessage = 3006;
constexpr int kReadOnlyAlarm = 116;

// A named system variable: the name after "#", its number, the bit it names (-1 none), and
// whether a bracketed index follows.
struct SystemVariable {
    std::string_view name;
    int number;
    int bit;
    bool indexed;
};

// Names are matched as prefixes and the first hit wins, so a longer name must stand before one
// that begins it: with "_e" ahead of "_empty", the latter would be read as "_e" followed by
// "mpty".
constexpr SystemVariable kSystemVariables[] = {
    {"_empty", 3100, -1, false}, {"_pi", 3101, -1, false},   {"_e", 3102, -1, false},
    {"_cntl1", 3003, -1, false}, {"_m_sbk", 3003, 0, false}, {"_m_mst", 3003, 1, false},
    {"_m_fin", 3003, 1, false},  {"_cntl2", 3004, -1, false}, {"_m_fhd", 3004, 0, false},
    {"_m_ov", 3004, 1, false},   {"_m_est", 3004, 2, false}, {"_setdt", 3005, -1, false},
    {"_mrimg", 3007, -1, false}, {"_prstr", 3008, -1, false}, {"_date", 3011, -1, false},
    {"_time", 3012, -1, false},  {"_prtsa", 3901, -1, false}, {"_prtsn", 3902, -1, false},
    {"_bufb", 4102, -1, false},  {"_bufd", 4107, -1, false}, {"_bufe", 4108, -1, false},
    {"_buff", 4109, -1, false},  {"_bufg", 4000, -1, true},  {"_bufh", 4111, -1, false},
    {"_bufm", 4113, -1, false},  {"_bufn", 4114, -1, false}, {"_bufs", 4119, -1, false},
    {"_buft", 4120, -1, false},  {"_absio", 5000, -1, true}, {"_absmt", 5020, -1, true},
    {"_absot", 5040, -1, true},  {"_abskp", 5060, -1, true}, {"_wzcmn", 5200, -1, true},
    {"_wzg54", 5221, -1, true},  {"_wzg55", 5241, -1, true}, {"_wzg56", 5261, -1, true},
    {"_wzg57", 5281, -1, true},  {"_wzg58", 5301, -1, true}, {"_wzg59", 5321, -1, true},
    {"_wzp", 7001, -1, true},
};

// Only write_parameter asks this. Code that stores straight into the parameter block, as
// convert_modal_macro does with #4012, is not held back, which is how the modal codes in this
// range get updated.
bool IsReadOnly(int number)
{
    switch (number) {
    case 3001: case 3002: case 3005: case 3007: case 3008: case 3011: case 3012:
        return true;
    default:
        return number >= 4001 && number <= 4022;
    }
}

// A date or time text with its separators removed, as a number: 2024-01-31 is 20240131.
double DigitsOf(const wxString& text)
{
    double value = 0.0;
    for (const auto c : text)
        if (c >= '0' && c <= '9') value = value * 10.0 + (c - '0');
    return value;
}

}  // namespace

// Expects position on the "#" and leaves it behind the reference. The number comes either from a
// bracketed expression or from read_parameter_index, and both ways meet in the same range check.
int GCodeInterpreter::read_parameter(char* line, int& position, double& value, ParameterBlock& parameters)
{
    INTERP_CHECK(line[position] != '#', kErrorBugFunctionShouldNotHaveBeenCalled);
    ++position;
    int number = 0;
    int bit = -1;
    if (line[position] == '[') {
        double index = 0.0;
        INTERP_PASS(read_real_expression(line, position, index, parameters));
        // The range is tested on the double, because converting an out-of-range double to int is
        // undefined. The negated form also refuses NaN. The fraction is dropped afterwards, so
        // #[100.9] is #100.
        INTERP_CHECK(!(index > -1.0 && index < MachineState::kParameterCount), kErrorParameterNumberOutOfRange);
        number = int(index);
    } else {
        INTERP_PASS(read_parameter_index(line, position, number, bit, parameters));
    }
    INTERP_CHECK(!MachineState::IsParameterNumber(number), kErrorParameterNumberOutOfRange);
    value = parameter_value(number, bit);
    return 0;
}

// Tries the host's variable names first, then the system names, then a plain number; a host name
// therefore hides a system variable of the same spelling. The resulting number is not
// range-checked here, so callers must do it.
int GCodeInterpreter::read_parameter_index(char* line, int& position, int& number, int& bit, ParameterBlock& parameters)
{
    bit = -1;
    if (CanonHost* host = Host(); host != nullptr && !host->VariableNames().Empty()) {
        const auto match = host->VariableNames().Find(line + position);
        if (match.length != 0) {
            position += int(match.length);
            number = match.number;
            return 0;
        }
    }
    if (line[position] == '_') {
        for (const auto& variable : kSystemVariables) {
            if (std::strncmp(line + position, variable.name.data(), variable.name.size()) != 0) continue;
            position += int(variable.name.size());
            number = variable.number;
            // The bit goes out with the number, since several names share one parameter: "_m_ov"
            // is bit 1 of #3004.
            bit = variable.bit;
            if (!variable.indexed) return 0;
            // This name carries a system number before its bracket: _wzp3[2] is 7001 + 20 * 2 + 2,
            // or #7043. The bound on k keeps the multiplication from overflowing.
            if (variable.number == 7001) {
                int k = 0;
                INTERP_PASS(read_integer_unsigned(line, position, k));
                // Extended system k holds #7001 + 20 (k - 1) onwards.
                INTERP_CHECK(k < 1 || k > MachineState::kParameterCount / 20, kErrorParameterNumberOutOfRange);
                number += 20 * (k - 1);
            }
            double index = 0.0;
            INTERP_PASS(read_real_expression(line, position, index, parameters));
            // Negative indexes pass here as long as their size is in range; whether the sum is a
            // parameter is the caller's check. Fractions are cut, so _wzg54[2.9] is #5223.
            INTERP_CHECK(!(std::fabs(index) < MachineState::kParameterCount), kErrorParameterNumberOutOfRange);
            number += int(index);
            return 0;
        }
    }
    INTERP_PASS(read_integer_value(line, position, number, parameters));
    return 0;
}

double GCodeInterpreter::parameter_value(int number, int bit) const
{
    // The const view matters: indexing the block as non-const may copy a shared page just to read
    // it.
    const double stored = std::as_const(machine_state->parameters)[number];
    switch (number) {
    case 3001: return Host() ? double(Host()->UptimeMilliseconds()) : 0.0;
    case 3002: return Host() ? Host()->HoursCounted() : 0.0;
    case kControl1:
    case kControl2:
        // A name that stands for one bit reads as 0 or 1: with 5 stored, bit 2 gives 1 and bit 1
        // gives 0. Without a bit the whole word is returned.
        return bit < 0 ? stored : double((TruncateClamped(stored) >> bit) & 1);
    case 3011: return DigitsOf(wxDateTime::Now().Format("%Y-%m-%d"));
    // The time loses its leading zeros as a number: 09:05:07 reads as 90507.
    case 3012: return DigitsOf(wxDateTime::Now().Format("%H:%M:%S"));
    case 3100: return kEmpty;
    case 3101: return 3.141592653589793;
    case 3102: return 2.718281828459045;
    default: return MachineState::ReadBackValue(number, stored);
    }
}

int GCodeInterpreter::read_setting_value(char* line, int& position, double& value, ParameterBlock& parameters,
                                         std::string& comment)
{
    // The rest of the line is the value; one that is an expression without its own brackets
    // gets them, so #1=#2+1 reads as #1=[#2+1]. A comment stays behind the value.
    std::string rest(line + position);
    // The comment is split off before the operator search, so a hyphen or slash in its text cannot
    // cause brackets to be added.
    const auto open = rest.find('(');
    comment = open == std::string::npos ? std::string() : rest.substr(open);
    std::string value_text = rest.substr(0, open);
    const bool starts = !value_text.empty() && value_text.front() == '[';
    const bool ends = !value_text.empty() && value_text.back() == ']';
    // A bracket at one end only belongs to part of the value: [1+2]*3 must become [[1+2]*3], or
    // reading would stop after the first bracket.
    bool bracket = starts != ends;
    if (!starts && !ends) {
        // The word operators are matched in lower case only. A leading sign counts as an operator
        // too, so -5 becomes [-5], which has the same value.
        for (const char* op : {"ne", "eq", "ge", "le", "gt", "lt", "-", "/", "*", "+"})
            bracket = bracket || value_text.find(op) != std::string::npos;
    }
    if (bracket) {
        const std::string rewritten = "[" + value_text + "]" + comment;
        // The line buffer holds the longest line plus the two brackets; refuse rather than
        // write past it.
        INTERP_CHECK(position + rewritten.size() + 2 > std::size_t(MachineState::kBlockTextLength),
                     kErrorCommandTooLong);
        std::memcpy(line + position, rewritten.c_str(), rewritten.size() + 1);
        // This puts a second zero behind the string's own terminator; the 2 in the length check
        // makes room for both.
        line[position + rewritten.size() + 1] = '\0';
    }
    INTERP_PASS(read_real_value(line, position, value, parameters, false));
    // Only the text between the parentheses is handed back: (tool broken) gives "tool broken". If
    // the closing one is missing, the count stays huge and everything after the opening one is
    // taken.
    if (!comment.empty()) comment = comment.substr(1, comment.find(')') - 1);
    return 0;
}

// Settings wait in the queue until apply_line_settings stores them in order, so for a number set
// twice the later value stays. The bounds check comes before the writes and keeps them inside both
// arrays.
int GCodeInterpreter::queue_setting(int number, double value)
{
    MachineState& state = *machine_state;
    INTERP_CHECK(state.setting_count < 0 || state.setting_count >= MachineState::kSettingQueueSize,
                 kErrorCommandTooLong);
    state.setting_numbers[state.setting_count] = number;
    state.setting_values[state.setting_count] = value;
    ++state.setting_count;
    return 0;
}

// Reads the target up to and including "=", leaving position on the value. The bracketed form is
// [#100]=, the other #100=.
int GCodeInterpreter::read_setting_target(char* line, int& position, int& number, int& bit, ParameterBlock& parameters,
                                          bool bracketed)
{
    if (bracketed) {
        INTERP_CHECK(line[position] != '[', kErrorBugFunctionShouldNotHaveBeenCalled);
        ++position;
    }
    INTERP_CHECK(line[position] != '#', kErrorBugFunctionShouldNotHaveBeenCalled);
    ++position;
    INTERP_PASS(read_parameter_index(line, position, number, bit, parameters));
    INTERP_CHECK(!MachineState::IsParameterNumber(number), kErrorParameterNumberOutOfRange);
    if (bracketed) {
        INTERP_CHECK(line[position] != ']', kErrorSETVNMalformed);
        ++position;
    }
    INTERP_CHECK(line[position] != '=', kErrorEqualSignMissingInParameterSetting);
    ++position;
    return 0;
}

int GCodeInterpreter::read_parameter_setting(char* line, int& position, GCodeBlock&, ParameterBlock& parameters)
{
    int number = 0;
    int bit = -1;
    INTERP_PASS(read_setting_target(line, position, number, bit, parameters, false));
    double value = 0.0;
    std::string comment;
    INTERP_PASS(read_setting_value(line, position, value, parameters, comment));
    // These two numbers are commands and are never queued as settings: #3006=12(check tool) shows
    // code 12 with the text "check tool". A scan shows nothing and stops nothing, yet returns the
    // same result.
    if (number == kMacroAlarm || number == kMacroMessage) {
        int code = 0;
        INTERP_INT(value, code, kErrorIntegerOutOfRange);
        if (!scan_mode()) {
            if (canon != nullptr) canon->ProgramStop();
            if (CanonHost* host = Host()) {
                const wxString text = wxString::FromUTF8(comment.c_str());
                if (number == kMacroAlarm) host->MacroAlarm(code, text);
                else host->MacroMessage(code, text);
            }
        }
        return kProgramEnd;  // the alarm ends the reading of the line
    }
    if ((number == kControl1 || number == kControl2) && bit >= 0) {
        // The queue holds whole values, so a single bit is merged into the current word first.
        // With 5 in #3004, _m_ov=1 queues 7 and _m_fhd=0 queues 4; any value other than 0 sets the
        // bit.
        const int current = TruncateClamped(parameters[number]);
        value = double(value != 0.0 ? (current | (1 << bit)) : (current & ~(1 << bit)));
    }
    INTERP_PASS(queue_setting(number, value));
    return 0;
}

int GCodeInterpreter::write_parameter(int number, double value)
{
    // A scan neither stores through this path nor notifies the host, so looking ahead raises no
    // alarms and sends no change messages.
    if (scan_mode()) return 0;
    INTERP_CHECK(!MachineState::IsParameterNumber(number), kErrorParameterNumberOutOfRange);
    ParameterBlock& parameters = machine_state->parameters;
    const ParameterBlock& values = parameters;  // reading copies no shared page
    const int first = TruncateClamped(values[6031]);
    const int last = TruncateClamped(values[6032]);
    // The protection applies only when both limits lie within 500 to 999. With 600 and 650, a
    // write to #620 raises the alarm and one to #651 goes through; limits in reverse order protect
    // nothing.
    if (first >= 500 && first <= 999 && last >= 500 && last <= 999 && number >= first && number <= last) {
        if (CanonHost* host = Host())
            host->MacroAlarm(kReadOnlyAlarm, wxString::Format("Common var %d is marked as Read Only", number));
        return 1;
    }
    // Unlike the protected range, a read-only number is skipped silently and counts as success.
    if (IsReadOnly(number)) return 0;
    parameters[number] = value;
    // The active work offset's axis values are mirrored into #4140 to #4145.
    const int system = TruncateClamped(values[4014]);
    // Systems 1 to 6 start at #5221 and later ones at #7001, each 20 numbers apart. With system 2
    // active the base is 5241, so writing #5243 also sets #4142. Only the first six numbers of a
    // system are mirrored.
    if (system >= 1 && system <= MachineState::kParameterCount / 20) {
        const int k = system - 1;
        const int base = k < 6 ? 5221 + 20 * k : 7001 + 20 * (k - 6);
        if (number >= base && number < base + 6 && MachineState::IsParameterNumber(base + 5))
            parameters[4140 + number - base] = value;
    }
    CanonHost* host = Host();
    if (host != nullptr) host->Hooks().SendMsg(MSG_PARAMETER_CHANGED, number, 0);
    // Each pair is listed in both directions, so the partner is stored directly; calling
    // write_parameter for it would bounce between the two numbers without end.
    static constexpr std::pair<int, int> kMirrors[] = {{3901, 6711}, {3902, 6713}, {6711, 3901}, {6713, 3902}};
    for (const auto& [from, to] : kMirrors) {
        if (number != from) continue;
        parameters[to] = value;
        if (host != nullptr) host->Hooks().SendMsg(MSG_PARAMETER_CHANGED, to, 0);
    }
    return 0;
}

int GCodeInterpreter::apply_line_settings()
{
    MachineState& state = *machine_state;
    // A line's setting always stores its value, also in a read-only or protected number; the
    // writer then adds the protected-range alarm and the mirrors. While scanning only the
    // value is stored, so parameter arithmetic works ahead.
    for (int i = 0; i < state.setting_count; ++i) {
        const int number = state.setting_numbers[i];
        const double value = state.setting_values[i];
        state.parameters[number] = value;
        // The result is dropped on purpose of order: the value is already stored, and a protected
        // number raises its alarm without keeping the line's remaining settings from being
        // applied.
        write_parameter(number, value);
    }
    return 0;
}

void GCodeInterpreter::expand_message(GCodeBlock& block)
{
    if (block.comment[0] == '\0') return;
    // The comment is read as a line: a reference reads up to the closing bracket.
    std::array<char, GCodeBlock::kCommentSize + 2> text{};
    // The buffer is zero-filled and longer than the comment, so the text stays terminated and
    // looking one character ahead remains inside it.
    std::memcpy(text.data(), block.comment.data(), block.comment.size());
    std::string expanded;
    bool replaced = false;
    for (int position = 0; text[position] != '\0';) {
        // Only the bracketed form is replaced; a plain #100 in a message stays as written.
        if (text[position] != '#' || text[position + 1] != '[') {
            expanded += text[position++];
            continue;
        }
        double value = 0.0;
        const int start = position;
        // A reference that cannot be read does not fail the line: it shows as zero. Position may
        // have stopped anywhere inside it, so it is set behind the next closing bracket, or to the
        // end of the text if there is none.
        if (read_parameter(text.data(), position, value, machine_state->parameters) != 0) {
            value = 0.0;
            const char* close = std::strchr(text.data() + start, ']');
            position = close ? int(close - text.data()) + 1 : int(std::strlen(text.data()));
        }
        expanded += value == kEmpty ? std::string("NIL") : Numbers::Fixed(value, 6);
        replaced = true;
    }
    if (!replaced) return;
    // Values can be longer than their references, so the text is cut to leave one byte for the
    // terminator.
    expanded.resize(std::min<std::size_t>(expanded.size(), block.comment.size() - 1));
    std::memcpy(block.comment.data(), expanded.c_str(), expanded.size() + 1);
}
