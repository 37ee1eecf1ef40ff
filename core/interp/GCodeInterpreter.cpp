/*
 * Runs one program line for every dialect and keeps the bookkeeping around it: error trace, undo
 * copy and stored active codes. The execute_line overloads and execute_lexed refuse a NUL byte,
 * then meet in rs274ngc_execute, which reads the text into the state's block, hands it to the
 * dialect's execute_block and takes back the queued commands if a value fault shows up.
 * LexedLine::Lex does the text-only part beforehand, and its result is recognised by the address
 * of its text. Shared state lives in the MachineState, so the codes stored after a line depend on
 * its block still being there.
 */
#include "core/interp/GCodeInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterErrors.h"
#include "core/interp/InterpreterTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Copies text into buffer (size bytes): at most size-1 characters, always terminated.
void CopyText(std::string_view text, char* buffer, int size)
{
    // With size at least 1 known here, size - 1 below cannot wrap when it is cast to an unsigned
    // type.
    if (buffer == nullptr || size < 1) return;
    const auto count = std::min<std::size_t>(text.size(), std::size_t(size - 1));
    if (count > 0) std::memcpy(buffer, text.data(), count);  // an empty view may hold no pointer
    buffer[count] = '\0';
}

// The capacity bounds the search, so an array filled to its last byte without a zero is still read
// correctly. The view points into that array and lasts only as long as its contents do.
std::string_view TextOf(const char* text, std::size_t capacity)
{
    return {text, ::strnlen(text, capacity)};
}

// The blanks the reader drops from a line.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The characters a line may have between G and 41 or 42 as the reader takes them: blanks,
// leading zeros and a plus sign.
bool IsBetween(char c)
{
    return IsBlank(c) || c == '0' || c == '+';
}

// Whether a line may turn cutter compensation on: it gives G41 or G42, or a parameter or an
// expression, whose value the text does not tell. A comment that names them answers yes too,
// which costs only a copy. Every line of a preview passes here: only the characters that can
// begin such a word stop the first loop.
bool MayStartCompensation(const char* text)
{
    static constexpr auto kStops = [] {
        std::array<bool, 256> stops{};
        // The terminating zero is a stop too, so the inner loop needs no separate end test.
        for (const unsigned char c : {'\0', '#', '[', 'g', 'G'}) stops[c] = true;
        return stops;
    }();
    for (const char* p = text;; ++p) {
        while (!kStops[static_cast<unsigned char>(*p)]) ++p;
        if (*p == '\0') return false;
        if (*p == '#' || *p == '[') return true;
        const char* q = p + 1;
        while (IsBetween(*q)) ++q;
        if (*q != '4') {
            // Steps back one because the loop's ++p follows: the scan resumes at the character
            // that broke the match, which may itself begin a word. In "G0G41" the first G skips
            // the 0, stops at the second G, and that one then matches.
            p = q - 1;
            continue;
        }
        ++q;
        while (IsBlank(*q)) ++q;
        if (*q == '1' || *q == '2') return true;
        p = q - 1;
    }
}

}  // namespace

void LexedLine::Lex()
{
    lexed = false;
    // Set before the length test, because keeps_line_start uses this flag even for a line that
    // stays unlexed.
    may_start_compensation = MayStartCompensation(text.c_str());
    // As the reader takes it: up to the first zero, refused from the line length on.
    const std::size_t size = ::strnlen(text.c_str(), MachineState::kLineLength);
    if (size >= std::size_t(MachineState::kLineLength)) return;
    // The original's zero and one more: normalising ends the line with two.
    normalised.assign(text.c_str(), size);
    normalised.push_back('\0');
    lexed = GCodeInterpreter::normalise_line(normalised.data()) == 0;
}

bool IsLineResultSuccess(int result)
{
    switch (result) {
    case 0: case 1: case 2: case 3: case 207: case 208: case 229: case 246:
        return true;
    default:
        return false;
    }
}

GCodeInterpreter::GCodeInterpreter(Canon* canonIn, GcodeContainer* sourceIn, MachineState* state)
    : machine_state(state), source(sourceIn), canon(canonIn)
{
    // Replaces the zeros of the member initialisers, since 0 is a valid group number and would not
    // mean "none".
    g_group_table.fill(-1);
    m_group_table.fill(-1);
    macro_args.fill(kEmpty);
    cancel_modal_macro();
}

GCodeInterpreter::~GCodeInterpreter() = default;

CanonHost* GCodeInterpreter::Host() const
{
    return canon ? canon->GetHost() : nullptr;
}

void GCodeInterpreter::cancel_modal_macro()
{
    g66_active = false;
    g661_active = false;
    modal_macro_number = -1;
    modal_macro_repeat = -1;
    modal_macro_extra = -1;
    modal_macro_calling = false;
    modal_macro_args.fill(kEmpty);
    modal_macro_arg_given.fill(0);
}

int GCodeInterpreter::trace_error(int code, const char* name)
{
    auto& trace = machine_state->error_stack;
    machine_state->error_stack_count = 0;
    CopyText(name, trace[0].data(), MachineState::kErrorNameLength);
    machine_state->error_stack_count = 1;
    // An empty name follows the last filled entry here and in trace_pass, so the list ends visibly
    // even for a reader that ignores the count.
    trace[1][0] = '\0';
    return code;
}

int GCodeInterpreter::trace_pass(int code, const char* name)
{
    int& count = machine_state->error_stack_count;
    // A full trace drops further names but still passes the code on. From the last permitted
    // count, the empty name below lands at index kErrorStackDepth, so the table needs that extra
    // entry.
    if (count < 0 || count >= MachineState::kErrorStackDepth) return code;
    auto& trace = machine_state->error_stack;
    CopyText(name, trace[count].data(), MachineState::kErrorNameLength);
    ++count;
    trace[count][0] = '\0';
    return code;
}

bool GCodeInterpreter::scan_mode() const
{
    return canon != nullptr && canon->IsScanMode();
}

int GCodeInterpreter::check_call_depth(int calls)
{
    const std::size_t depth = source != nullptr ? source->GetCallStack().size() : 0;
    // A negative count is tested first because the cast would turn it into a huge number. With 31
    // calls on the stack one more makes 32 and passes; with 32 it is refused.
    INTERP_CHECK(calls < 0 || depth + std::size_t(calls) > kMaxCallDepth, kErrorCallsTooDeep);
    return 0;
}

int GCodeInterpreter::check_repeat_word(const GCodeBlock& block)
{
    int repeat = 0;
    INTERP_CHECK(block.Has(GCodeBlock::L) && !TruncateToInt(block.l_value, repeat), kErrorIntegerOutOfRange);
    return 0;
}

int GCodeInterpreter::check_line_bytes(std::string_view text, int line_index, int source_value)
{
    if (text.find('\0') == std::string_view::npos) return 0;
    // A refused line never reaches rs274ngc_execute, which normally sets these two, so they are
    // set here for the error to point at the right line.
    machine_state->line_number = line_index;
    machine_state->container_number = source_value;
    INTERP_ERROR(kErrorNulByteInLine);
}

int GCodeInterpreter::execute_line(const wxString& text, int line_index, bool live, int source_value)
{
    // The named buffer keeps the converted bytes alive for the whole call. Its length is passed on
    // explicitly so that a NUL inside the text is seen.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (const int refused = check_line_bytes({utf8.data(), utf8.length()}, line_index, source_value)) return refused;
    return rs274ngc_execute(utf8.data(), line_index, live, source_value);
}

int GCodeInterpreter::execute_line(const std::string& text, int line_index, bool live, int source_value)
{
    if (const int refused = check_line_bytes(text, line_index, source_value)) return refused;
    return rs274ngc_execute(text.c_str(), line_index, live, source_value);
}

int GCodeInterpreter::execute_lexed(const LexedLine& line, int line_index, bool live, int source_value)
{
    if (const int refused = check_line_bytes(line.text, line_index, source_value)) return refused;
    lexed_line = &line;
    // The text must be passed as this very pointer: lexed_for compares addresses, so a copy would
    // be treated as an ordinary line.
    const int result = rs274ngc_execute(line.text.c_str(), line_index, live, source_value);
    lexed_line = nullptr;
    return result;
}

int GCodeInterpreter::rs274ngc_execute(const char* text, int line_index, bool live, int source_value)
{
    live_run = live;
    if (canon == nullptr) return kNoCanon;
    MachineState& state = *machine_state;
    state.line_number = line_index;
    state.container_number = source_value;
    state.exact_stop_line = false;
    const bool backed_up = keeps_line_start(text);
    // Taken after the line and container numbers are set, so restoring the copy cannot bring back
    // those of the previous line.
    if (backed_up) state_backup = state;
    if (text != nullptr && text[0] == '/' && state.block_delete) return 0;

    const int read = rs274ngc_read(text);
    // Results 1 and 2 from the reader let the line go on to execution. Any other nonzero result, a
    // "%" line's 3 included, leaves before anything is queued.
    if (read != 0 && read != kProgramEnd && read != kProbePending) return trace_pass(read, __func__);
    tool_length_cancelled = false;
    apply_line_settings();
    expand_message(state.block);
    if (state.line_length == 0) return 0;

    // Marks where this line's commands begin. If 120 are queued now and 125 after execution, a
    // value fault keeps the first 120.
    const std::size_t queued = canon->Size();
    // Discards a fault left from earlier work, so that the check after execution answers for this
    // line alone.
    canon->TakeValueFault();
    const int status = execute_block(state.block, state);
    // Nothing NaN or infinite reaches the machine, nor a move that the display record cannot
    // hold: the line's commands and its changes to the machine state go with its error.
    if (const int fault = canon->TakeValueFault(); fault != 0) {
        canon->KeepFirst(queued);
        // Without a copy the line's changes stay in the state, and undoing them is up to the
        // caller that switched line backups off.
        if (backed_up) static_cast<MachineWorkingValues&>(state) = state_backup;
        return trace_error(fault, __func__);
    }
    // Comes before the status test, so the active codes follow a line that execute_block refused
    // as well. When deferred, only the sequence number needs saving here.
    if (active_codes_deferred) {
        active_codes_due = true;
        active_codes_sequence = state.sequence_number;
    } else {
        store_active_codes(state);
    }
    if (status != 0 && status != kProgramEnd && status != kProbePending) return trace_pass(status, __func__);
    return status;
}

void GCodeInterpreter::store_active_codes(MachineState& state)
{
    store_active_g_codes(&state.block, state);
    store_active_m_codes(&state.block, state);
    store_active_settings(state);
}

void GCodeInterpreter::store_deferred_active_codes()
{
    if (!active_codes_due) return;
    active_codes_due = false;
    // Lines read since then were empty: they moved only the sequence number, which the codes
    // take as it was after that line.
    MachineState& state = *machine_state;
    // The store sees the older number and the current one is put back afterwards: with 40 saved
    // and 50 current, the codes take 40 and the state ends at 50 again.
    const int now = std::exchange(state.sequence_number, active_codes_sequence);
    store_active_codes(state);
    state.sequence_number = now;
}

bool GCodeInterpreter::compensation_on() const
{
    // The parameter holds the G code times ten, so 400 is G40, while 410 or 420 counts as on.
    return machine_state->parameters.Held<4007>() != 400;
}

bool GCodeInterpreter::keeps_line_start(const char* text) const
{
    // A null text answers yes here, which also keeps it away from MayStartCompensation, where it
    // would be dereferenced.
    if (line_backups || looks_ahead_every_move || text == nullptr || compensation_on()) return true;
    const LexedLine* lexed = lexed_for(text);
    return lexed != nullptr ? lexed->may_start_compensation : MayStartCompensation(text);
}

Canon* GCodeInterpreter::get_canon()
{
    return canon;
}

MachineState* GCodeInterpreter::get_machine_state()
{
    return machine_state;
}

int GCodeInterpreter::gcSetGroup(int code, int group)
{
    INTERP_CHECK(code > 9999, kErrorGCodeOutOfRange);
    INTERP_CHECK(code < 0, kErrorNegativeGCodeUsed);
    // A group outside the table would index past the block's group array when read.
    INTERP_CHECK(group < -1 || group >= GCodeBlock::kGroupCount, kErrorGCodeOutOfRange);
    // Codes from 1000 to 9999 pass the checks but have no table entry, so for them the call
    // returns 0 and changes nothing. Group -1 takes a code out of its group.
    if (code < kGTableSize) g_group_table[code] = group;
    return 0;
}

void GCodeInterpreter::get_active_g_codes(int* out)
{
    for (std::size_t i = 0; i < machine_state->active_g_codes.size(); ++i)
        out[i] = int(machine_state->active_g_codes[i]);
}

void GCodeInterpreter::get_active_m_codes(int* out)
{
    std::copy(machine_state->active_m_codes.begin(), machine_state->active_m_codes.end(), out);
}

void GCodeInterpreter::get_active_settings(double* out)
{
    std::copy(machine_state->active_settings.begin(), machine_state->active_settings.end(), out);
}

void GCodeInterpreter::get_error_text(int code, char* buffer, int size)
{
    // The leading :: picks the free function; without it the name would resolve to this member and
    // call itself. A size of zero or less leaves the buffer untouched.
    if (size > 0) ::get_error_text(code, buffer, unsigned(size));
}

void GCodeInterpreter::get_file_name(char* buffer, unsigned size)
{
    if (buffer == nullptr || size == 0) return;
    const auto name = TextOf(machine_state->file_name.data(), machine_state->file_name.size());
    // A name that does not fit whole gives an empty string instead of a cut one: ten characters
    // need a size of at least 11. The cap keeps a large unsigned size positive as an int.
    CopyText(name.size() < size ? name : std::string_view(), buffer, int(std::min<unsigned>(size, 1u << 30)));
}

int GCodeInterpreter::get_line_length()
{
    return machine_state->line_length;
}

void GCodeInterpreter::get_line_text(char* buffer, int size)
{
    const auto text = TextOf(machine_state->line_text.data(), machine_state->line_text.size());
    CopyText(size < 2 ? std::string_view() : text, buffer, size);
}

int GCodeInterpreter::get_sequence_number()
{
    return machine_state->sequence_number;
}

void GCodeInterpreter::get_stack_name(int index, char* buffer, int size)
{
    const bool filled = index >= 0 && index < machine_state->error_stack_count && index < 20;
    const auto& trace = machine_state->error_stack;
    CopyText(filled ? TextOf(trace[index].data(), trace[index].size()) : std::string_view(), buffer, size);
}

// Converts from the units in force (#4006) to the default ones (#3005), 200 being inch and 210 mm.
// With 200 in force and 210 as default, 1 becomes 25.4; the other way round, 25.4 becomes 1.
double GCodeInterpreter::to_default_units(double length)
{
    const double units = machine_state->parameters[4006];
    const double setup = machine_state->parameters[3005];
    if (units == setup) return length;
    if (setup != 200) return length * 25.4;
    return length * 0.03937007874015748;
}

int GCodeInterpreter::plane_point_to_absolute(double plane, double p, double q, double r, double& x, double& y,
                                              double& z)
{
    double ox, oy, oz, oa, ob, oc;
    get_current_offsets(ox, oy, oz, oa, ob, oc);
    // p and q lie in the plane and r is along its normal, in the cyclic order of the axes. Any
    // plane other than 170 and 190 is taken as 180, where (1, 2, 3) gives x 2, y 3, z 1 before the
    // offsets are added.
    if (plane == 170) {
        x = p, y = q, z = r;
    } else if (plane == 190) {
        x = r, y = p, z = q;
    } else {
        x = q, y = r, z = p;
    }
    x += ox;
    y += oy;
    z += oz;
    return 0;
}
