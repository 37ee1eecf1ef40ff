#pragma once
// The base of the G-code interpreter dialects (mill, lathe, tangential knife, 3D printer): an
// RS274NGC-style interpreter with Fanuc-style macros. It holds what the dialects share (the
// block reader, expressions and parameters, macro statements and modal macro calls, the error
// texts) and execute_line, which runs one line. A dialect fills the pure operations and the
// modal-group tables.
//
// Every operation returns 0, a line result or an error number whose text get_error_text
// gives; nothing is thrown. An operation that finds an error starts the machine state's error
// trace with its own name; every caller that passes it on appends its name.
//
// The interpreter owns none of the objects it works on: the machine state, the program source
// and the canonical layer. It reaches the controller only through its layer's host (Host()).
// One thread uses an interpreter at a time.
#include "core/program/GcodeContainer.h"
#include "core/machine/MachineState.h"
#include "core/machine/GCodeBlock.h"

#include <wx/string.h>

#include <array>
#include <string>
#include <string_view>

class Canon;
class CanonHost;

// Line results that are not errors: 0 executed (or empty, or skipped), 1 program end, 2 let
// the queued probe move finish, 3 a "%" line, 207 M0, 208 M1, 229 jump to goto_line, 246
// check the spindle speed and execute the line again. Every other result is an error.
bool IsLineResultSuccess(int result);

// A line read and lexed ahead of the interpreter, possibly on another thread: lexing depends on
// no modal state. `normalised` is the line as the block reader reads it (blanks dropped, letters
// lowered outside comments, then two zeros), valid when `lexed` is set; a line that cannot be
// lexed so (too long, or a fault the reader reports) is left to the reader, which reports it.
struct LexedLine {
    std::string text;  // UTF-8, as read from the program
    std::string normalised;
    bool lexed = false;
    bool may_start_compensation = false;  // the line may turn cutter compensation on

    // Lexes `text` into the rest.
    void Lex();
};

class GCodeInterpreter {
public:
    static constexpr double kEmpty = MachineStateValues::kVacant;  // #3100, "_empty"
    static constexpr int kArgumentCount = 34;                     // macro arguments #0 to #33
    static constexpr int kGTableSize = 1000;                       // G codes times ten, 0 to 999
    static constexpr int kMTableSize = 100;                        // M codes 0 to 99
    // Sub-program and macro calls nest at most this deep, as controllers allow a few dozen.
    static constexpr std::size_t kMaxCallDepth = 32;
    // Line results (the rest are error numbers).
    static constexpr int kNoCanon = -1;
    static constexpr int kProgramEnd = 1;
    static constexpr int kProbePending = 2;
    static constexpr int kPercentLine = 3;
    static constexpr int kJump = 229;

    GCodeInterpreter(Canon* canon, GcodeContainer* source, MachineState* machine_state);
    virtual ~GCodeInterpreter();
    GCodeInterpreter(const GCodeInterpreter&) = delete;
    GCodeInterpreter& operator=(const GCodeInterpreter&) = delete;

    // Executes one line: the text (converted to UTF-8), its index in the program source, whether
    // it runs for the machine, and the source's active container number. The reader ends a line
    // at a NUL byte, so a line holding one is refused (kErrorNulByteInLine) rather than cut
    // short; rs274ngc_execute takes the text up to its first NUL byte.
    int execute_line(const wxString& text, int line_index, bool live, int source_value);
    int execute_line(const std::string& text, int line_index, bool live, int source_value);
    int rs274ngc_execute(const char* text, int line_index, bool live, int source_value);
    // The same for a line lexed ahead: the same results, errors and state as its text gives.
    int execute_lexed(const LexedLine& line, int line_index, bool live, int source_value);

    // Puts the modal macro (G66, G66.1) back to "none".
    void cancel_modal_macro();

    // On unless a preview generates: a generation ends at a refused line and puts the whole
    // state back itself, so the state before a line is then kept only where a look-ahead scan
    // of that line starts from it.
    void set_line_backups(bool on) { line_backups = on; }
    // Off unless a preview generates: the active codes (active_g_codes, active_m_codes,
    // active_settings) are then stored only by store_deferred_active_codes, which the
    // generation calls before another thread may read the state, instead of after every line.
    void set_active_codes_deferred(bool on) { active_codes_deferred = on; }
    // Stores the active codes as the last line that ran would have stored them; nothing when
    // no line has run since the last store.
    void store_deferred_active_codes();

    // Virtual operations, in slot order.
    virtual Canon* get_canon();
    virtual MachineState* get_machine_state();
    // Default length units (200 inch, 210 mm), initial feed and the A, B, C rollover switches.
    virtual int init_modal_state(int units_code, double feed_rate, int rollover_a, int rollover_b,
                                 int rollover_c) = 0;
    virtual int gcSetGroup(int code, int group);
    virtual void get_active_g_codes(int* out);     // 26 values
    virtual void get_active_m_codes(int* out);     // 7 values
    virtual void get_active_settings(double* out);  // sequence number, feed, speed
    virtual void get_error_text(int code, char* buffer, int size);
    virtual void get_file_name(char* buffer, unsigned size);
    virtual int get_line_length();
    virtual void get_line_text(char* buffer, int size);
    virtual int get_sequence_number();
    // Entry index of the error trace; empty for an index outside the filled entries.
    virtual void get_stack_name(int index, char* buffer, int size);
    virtual int get_tool_description(int tool, wxString& text) = 0;
    virtual int get_tool_value(int index, int tool, double& value) = 0;
    virtual int set_tool_description(int tool, const wxString& text) = 0;
    virtual int set_tool_value(int index, int tool, double value) = 0;
    virtual int get_fixture_value(int axis, int fixture, double& value) = 0;
    virtual int set_fixture_value(int axis, int fixture, double value) = 0;
    virtual int set_current_position(double x, double y, double z, double a, double b, double c) = 0;
    virtual int get_current_offsets(double& x, double& y, double& z, double& a, double& b, double& c) = 0;
    virtual void scan_to_line(int line) = 0;
    virtual double to_default_units(double length);
    virtual int convert_modal_macro(int code, GCodeBlock& block, MachineState& state);
    virtual int plane_point_to_absolute(double plane, double p, double q, double r, double& x, double& y,
                                        double& z);
    // Reads and parses a line into the machine state's block (the same in every dialect).
    virtual int rs274ngc_read(const char* line);
    virtual int execute_block(GCodeBlock& block, MachineState& state) = 0;
    virtual int store_active_g_codes(const GCodeBlock* block, MachineState& state) = 0;
    virtual int store_active_m_codes(const GCodeBlock* block, MachineState& state) = 0;
    virtual int store_active_settings(MachineState& state) = 0;
    virtual int execute_binary(double& left, int op, double right);
    virtual int execute_binary1(double& left, int op, double right);
    virtual int execute_binary2(double& left, int op, double right);
    virtual int execute_unary(double& value, int op);
    virtual int operator_precedence(int op);
    virtual int close_and_downcase(char* line);
    // close_and_downcase without tracing: 0 or the error.
    static int normalise_line(char* line);
    // The readers take the normalised line, the position of the next character (moved past
    // what they read), the block being filled and the parameter array (#0 at index 0).
    virtual int read_comment(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_a(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_atan(char* line, int& position, double& value, ParameterBlock& parameters);
    virtual int read_b(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_c(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_d(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_e(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_end(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_f(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_g(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_goto(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_h(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_i(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_if(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_integer_unsigned(char* line, int& position, int& value);
    virtual int read_integer_value(char* line, int& position, int& value, ParameterBlock& parameters);
    virtual int read_items(GCodeBlock& block, char* line, ParameterBlock& parameters);
    virtual int read_j(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_k(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_l(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_line_number(char* line, int& position, GCodeBlock& block);
    virtual int read_m(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_o(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    // The same in every dialect.
    virtual int read_one_item(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_operation(char* line, int& position, int& op);
    virtual int read_operation_unary(char* line, int& position, int& op);
    virtual int read_p(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_parameter(char* line, int& position, double& value, ParameterBlock& parameters);
    // bit is -1 when the reference names no bit.
    virtual int read_parameter_index(char* line, int& position, int& number, int& bit, ParameterBlock& parameters);
    virtual int read_parameter_setting(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_setvn_parameter_setting(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_q(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_r(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_real_expression(char* line, int& position, double& value, ParameterBlock& parameters);
    virtual int read_real_number(char* line, int& position, double& value, bool implied_decimal);
    virtual int read_real_value(char* line, int& position, double& value, ParameterBlock& parameters,
                                bool implied_decimal);
    virtual int read_s(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_setvn(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_t(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    // Takes the command text (the interpreter has no program file of its own) into raw and
    // normalises it into block_text.
    virtual int read_text(const char* command, char* raw, char* block_text, int& length);
    virtual int read_u(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_unary(char* line, int& position, double& value, ParameterBlock& parameters);
    virtual int read_v(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_w(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_while(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_x(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_y(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    virtual int read_z(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);

    // The dialect's completion and checks of a parsed block, and its read-back of a probe.
    virtual int enhance_block(GCodeBlock& block, MachineState& state) = 0;
    virtual int check_items(GCodeBlock& block, MachineState& state) = 0;
    virtual int set_probe_data(MachineState& state) = 0;

    // Not virtual.
    int parse_line(char* line, GCodeBlock& block, MachineState& state);
    int reset_block(GCodeBlock& block);
    // Writes a parameter as a conversion does: nothing in scan mode, 142 out of range, the
    // protected common variables are refused with alarm 116 (result 1), read-only numbers are
    // ignored; mirrors and the work-offset copy follow.
    int write_parameter(int number, double value);
    // The value a reference to #number (and bit) reads; the number must be in range.
    double parameter_value(int number, int bit) const;
    bool is_binary_operator(const char* line, int position) const;

    // Members.
    std::array<int, kGTableSize> g_group_table{};  // group of each G code times ten; -1 none
    std::array<int, kMTableSize> m_group_table{};  // group of each M code; -1 none
    // The controller behind the canonical layer; null without a layer or host.
    CanonHost* Host() const;
    MachineState* machine_state;
    GcodeContainer* source;  // callers may point it at another program
    Canon* canon;            // a line cannot execute without it
    bool live_run = true;
    bool tool_length_cancelled = false;
    bool cycle_flag = false;
    int goto_line = -1;  // line index to continue at after result 229
    // The machine state as it was before the current line, but its error trace (which the
    // error of a restored line rewrites).
    MachineWorkingValues state_backup;
    // A dialect whose every move looks ahead to the next one (the knife's direction) sets it.
    bool looks_ahead_every_move = false;
    std::array<double, kArgumentCount> macro_args{};
    std::array<int, kArgumentCount> macro_arg_given{};
    std::array<double, kArgumentCount> modal_macro_args{};
    std::array<int, kArgumentCount> modal_macro_arg_given{};
    int modal_macro_number = -1;
    int modal_macro_repeat = -1;
    int modal_macro_extra = -1;
    bool modal_macro_calling = false;
    bool g66_active = false;
    bool g661_active = false;

protected:
    // Error trace: trace_error starts it with the operation's name and returns code;
    // trace_pass appends the name of an operation that passes code on (up to the depth limit).
    int trace_error(int code, const char* name);
    int trace_pass(int code, const char* name);

    bool scan_mode() const;
    // Cutter compensation in force: #4007 is not G40.
    bool compensation_on() const;
    // The macro argument n takes value and counts as given.
    void set_macro_arg(int n, double value)
    {
        macro_args[n] = value;
        macro_arg_given[n] = 1;
    }
    // 0, or 259 when `calls` more sub-program or macro calls would nest deeper than
    // kMaxCallDepth.
    int check_call_depth(int calls = 1);
    // 0, or kErrorIntegerOutOfRange for an L word (a call's repeat count) beyond the int range,
    // which, clamped, would repeat the call until a line limit stopped it.
    int check_repeat_word(const GCodeBlock& block);

    // The E word as a length (a 3D printer's filament) rather than a whole number.
    int read_e_length(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);

private:
    struct WordRule;
    // Moves past the word's letter (read_a without looking) and checks that the block has no
    // such word yet; 0, 32 or the repeat error, without tracing.
    int enter_word(char* line, int& position, const GCodeBlock& block, char letter, GCodeBlock::Flag flag,
                   int repeat_error) const;
    int read_word(const WordRule& rule, char* line, int& position, GCodeBlock& block, ParameterBlock& parameters);
    // The target of a setting, "#n=" or, bracketed, "[#name]=": its number and bit.
    int read_setting_target(char* line, int& position, int& number, int& bit, ParameterBlock& parameters, bool bracketed);
    int read_setting_value(char* line, int& position, double& value, ParameterBlock& parameters, std::string& comment);
    int queue_setting(int number, double value);
    int jump_to_line_number(int number, const char* name);
    int call_modal_macro(const double* arguments, const int* given);
    int apply_line_settings();
    void expand_message(GCodeBlock& block);
    // Whether the state before the line is kept: always with line backups; without them where
    // the line may scan ahead (compensation on, or turned on by the line, or a knife).
    bool keeps_line_start(const char* text) const;

    bool line_backups = true;
    bool active_codes_deferred = false;
    bool active_codes_due = false;   // a line ran since the active codes were last stored
    int active_codes_sequence = 0;   // the sequence number of that line
    // Stores the active codes from the block the line ran and the state it left.
    void store_active_codes(MachineState& state);
    // 0, or the refusal of a line whose text holds a NUL byte, at that line.
    int check_line_bytes(std::string_view text, int line_index, int source_value);
    const LexedLine* lexed_line = nullptr;  // the line execute_lexed runs, while it runs
    // The lexed line when `text` is its text (not a line that runs within it); else null.
    const LexedLine* lexed_for(const char* text) const
    {
        return lexed_line != nullptr && text == lexed_line->text.c_str() ? lexed_line : nullptr;
    }
};
